// The Z-code record writer, the stream stack, the emitters, the symbol,
// type and literal tables and the routine symbols, on real channels in a
// TMP directory of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zcode/zcdump.h"
#include "zcode/zcintr.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode_fixture.h"

namespace fs = std::filesystem;

namespace {

// Drives the emitters and tables through their calls, then decodes the bytes left in a stream and
// checks them against the expected record layout. Emitters append to whichever stream zc_stream
// made current, so a test selects one before emitting; integer literals reach ZC_HEADER without
// such a selection. The stream stack, symbol table and dictionary map are global state shared by
// these calls, and zc_init empties the stack where a test counts pushes from zero. The last test
// hands raw stream bytes to the dumper and looks for its problem messages.
struct Rec {
  uint32_t offset, length;
  int opcode, form;
};

// Builds the value byte by byte, low byte first, so 2C 01 00 00 gives 300 on a host of either byte
// order and at an unaligned offset. The unsigned cast keeps bytes of 0x80 and up from being
// sign-extended. The caller must ensure that at + 4 does not pass the end of b.
uint32_t word(const std::string& b, size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint32_t half(const std::string& b, size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

class ZcWriter : public ZcOpenStreams {
 protected:
  // Steps from header to header by the length in bytes 0 and 1; opcode and form are bytes 2 and 3.
  // Data that follows a record's fixed part is skipped because the length includes it. A tail
  // shorter than 4 bytes ends the walk without an entry.
  std::vector<Rec> records(int stream) {
    std::string b = bytes(stream);
    std::vector<Rec> out;
    for (uint32_t at = 0; at + 4 <= b.size();) {
      Rec r{at, half(b, at), (unsigned char)b[at + 2], (unsigned char)b[at + 3]};
      out.push_back(r);
      // A zero length would leave the offset unchanged and loop forever. The record is stored
      // first, so it still shows up in the count.
      if (r.length == 0) break;
      at += r.length;
    }
    return out;
  }
};

}  // namespace

TEST_F(ZcWriter, RecordLengths) {
  zc_stream(ZC_CODE);
  uint32_t before = zc_record_count;
  zc_emit_BU0(ZC_OP_ADD);
  zc_emit_BUT(ZC_OP_RND, 3);
  zc_emit_ali(ZC_OP_SYMA, 7, 3);
  const uint32_t members[3] = {1, 2, 3};
  // The member bytes belong to the record just emitted, so this call must follow zc_emit_ali
  // directly. It adds nothing to zc_record_count: five calls, four records.
  zc_write_raw(members, sizeof members);
  zc_emit_BU2HN(ZC_OP_BB, 1, 2, 5, 40);
  EXPECT_EQ(zc_record_count, before + 4);
  std::vector<Rec> r = records(ZC_CODE);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].length, 4u);
  EXPECT_EQ(r[1].length, 5u);
  // 12 fixed bytes plus 3 members of 4 bytes each. The member count is at offset 8, and the
  // members are at 12, 16 and 20.
  EXPECT_EQ(r[2].length, 24u);
  EXPECT_EQ(r[2].form, ZC_FORM_BUALI);
  EXPECT_EQ(r[3].length, 16u);
  std::string b = bytes(ZC_CODE);
  EXPECT_EQ(word(b, r[2].offset + 8), 3u);
  EXPECT_EQ(word(b, r[2].offset + 20), 3u);
  EXPECT_EQ(half(b, r[3].offset + 10), 5u);
  EXPECT_EQ(word(b, r[3].offset + 12), 40u);
  EXPECT_EQ(half(b, r[3].offset + 8), 0u);  // reserved bytes are zero
  // Records are packed without padding: 4 + 5 + 24 + 16 = 49 bytes, so the third one starts at the
  // odd offset 9.
  EXPECT_EQ(zc_fileoff[ZC_CODE], (int32_t)b.size());
}

TEST_F(ZcWriter, FixedOpcodesAndInternalMinusOne) {
  zc_stream(ZC_HEADER);
  zc_emit_BUILD(1, 4, 0, 0, 0, ZC_DT_INTEGER, ZC_MT_AUTO, 4, 0, 0);
  zc_emit_BUILDE(1, 0, 0, 1, 2, 0, 0, 0);
  zc_emit_BULIT0(1, ZC_DT_INTEGER, 5, 0, 0, 0);
  std::vector<Rec> r = records(ZC_HEADER);
  ASSERT_EQ(r.size(), 3u);
  // Plain numbers pin the encoding itself, so renumbering an enumerator cannot slip through. BUILD
  // and BUILDE share opcode 34.
  EXPECT_EQ(r[0].opcode, 34);
  EXPECT_EQ(r[1].opcode, 34);
  EXPECT_EQ(r[2].opcode, 92);
  EXPECT_EQ((unsigned char)bytes(ZC_HEADER)[r[1].offset + 17], 1);  // internal 2 - 1
}

TEST_F(ZcWriter, StreamStack) {
  EXPECT_EQ(zc_stream(ZC_CODE), ZC_CODE);
  EXPECT_EQ(zc_stream(ZC_HEADER), ZC_HEADER);
  zc_emit_BU0(ZC_OP_POP);
  // A pop returns the stream it goes back to, whereas a push returns the one just selected.
  EXPECT_EQ(zc_stream(ZC_POP), ZC_CODE);
  EXPECT_EQ(zc_file, ZC_CODE);
  EXPECT_EQ(records(ZC_HEADER).size(), 1u);
  zc_init(0, nullptr);
  // Pushing the stream that is already current still takes a stack entry.
  for (int i = 0; i < 98; ++i) zc_stream(ZC_CODE);
  EXPECT_EQ(zc_stream(ZC_INIT), ZC_INIT);  // the 99th push
  EXPECT_EQ(zc_stream_depth(), 99);
}

// Refusals end the process through internal_error (exit code 1); they run
// without channels, since the dying child removes the channels' files.
TEST(ZcRefusals, Messages) {
  zc_init(0, nullptr);
  for (int i = 0; i < 99; ++i) zc_stream(ZC_CODE);
  // The empty pattern matches whatever is printed, so only the exit code is checked.
  EXPECT_EXIT(zc_stream(ZC_CODE), ::testing::ExitedWithCode(1), "");
  // The refused push ran in a child process, so this process still holds 99 entries. Without the
  // reset the pop below would succeed instead of being refused.
  zc_init(0, nullptr);
  EXPECT_EXIT(zc_stream(ZC_POP), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(zc_emit_label({0, ZC_IF_LAB}), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(zc_emit_id(ZC_OP_LOD, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(zc_emit_call(0, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(call_lib(0, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(call_lib(IF_F_ACOS, 1), ::testing::ExitedWithCode(1), "");  // no alternate name
  EXPECT_EXIT(lib_addr(IF_F_SIGNAL), ::testing::ExitedWithCode(1), "");   // no entry name
  EXPECT_EXIT(call_bif(0, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(call_rte(0, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(math_constant(4), ::testing::ExitedWithCode(1), "");
  zc_init(0, nullptr);
}

TEST_F(ZcWriter, EmitterChecks) {
  zc_stream(ZC_CODE);
  zc_emit_call(3, 2);
  std::string b = bytes(ZC_CODE);
  ASSERT_EQ(b.size(), 16u);
  EXPECT_EQ((unsigned char)b[2], ZC_OP_CUP);
  EXPECT_EQ(half(b, 8), 2u);
  EXPECT_EQ(word(b, 12), 0u);
}

TEST_F(ZcWriter, IntegerLiterals) {
  uint32_t a = zc_int_literal(5);
  EXPECT_EQ(zc_int_literal(5), a);
  // 69 is 5 + 64 and shares chain 5 with the literal 5, so lookup has to compare values and not
  // just find the chain.
  uint32_t c = zc_int_literal(69);
  EXPECT_NE(c, a);
  EXPECT_TRUE(zc_int_literal_chain_has(5, 5));
  EXPECT_TRUE(zc_int_literal_chain_has(5, 69));
  std::vector<Rec> r = records(ZC_HEADER);
  // Three requests gave two records, because the repeated 5 reused its literal.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].opcode, ZC_OP_LIT);
  EXPECT_EQ(r[0].form, ZC_FORM_BULIT0);
  std::string b = bytes(ZC_HEADER);
  EXPECT_EQ(word(b, 4), a);
  EXPECT_EQ((unsigned char)b[8], ZC_DT_INTEGER);
  EXPECT_EQ(word(b, 12), 5u);
  // The zero literal of the 4-byte integer type is the integer literal 0;
  // another type gets one BULIT record once.
  EXPECT_EQ(zc_zero_literal(DT_LONG_INTEGER).id, zc_int_literal(0));
  ZC_OPERAND z = zc_zero_literal(DT_LONG_FLOAT);
  EXPECT_EQ(z.kind, ZC_OPND_LIT);
  EXPECT_EQ(zc_zero_literal(DT_LONG_FLOAT).id, z.id);
  // The records are for 5, 69, 0 and the DT_LONG_FLOAT zero; the repeated requests added none.
  EXPECT_EQ(records(ZC_HEADER).size(), 4u);
}

TEST_F(ZcWriter, SymbolTableGrowsAndTemporaries) {
  ZC_SYMBOL* first = zc_new_symbol();
  EXPECT_EQ(first->number, 1u);
  EXPECT_EQ(zc_symbol_capacity, 1000u);
  for (int i = 2; i <= 1000; ++i) zc_new_symbol();
  EXPECT_EQ(zc_symbol_capacity, 1000u);
  ZC_SYMBOL* s = zc_new_symbol();
  EXPECT_EQ(s->number, 1001u);
  EXPECT_EQ(zc_symbol_capacity, 2000u);
  // Symbol pointers must survive growth, since callers hold on to them while the table doubles
  // from 1000 to 2000.
  EXPECT_EQ(zc_symbols[1], first);
  ZC_OPERAND t = zc_new_temp(DT_LONG_INTEGER);
  EXPECT_EQ(t.kind, ZC_OPND_TEMP);
  const ZC_SYMBOL* ts = zc_symbols[t.id];
  EXPECT_EQ(std::string((const char*)zc_pool + ts->name_off, ts->name_len),
            "tmp." + std::to_string(t.id));
  EXPECT_EQ(ts->size, 4u);
  EXPECT_EQ(ts->align, 4);
  EXPECT_EQ(ts->storage_class, ZC_MT_AUTO);
  EXPECT_EQ(ts->flags1, ZC_F1_TOBE_MAPPED | ZC_F1_IS_TEMP);
  EXPECT_EQ(zc_scalar_type(DT_LONG_FLOAT), zc_scalar_type(DT_LONG_FLOAT));
}

TEST_F(ZcWriter, ConstantValuesAndCharacterLengths) {
  zc_tables_reset_unit(256);
  // Makes an immediate operand: the value goes into operand 0 as raw bits, so negative numbers
  // keep their pattern.
  auto imm = [&](int32_t v) {
    HilTextId t = hilCreateText(0, OP_IMMEDIATE);
    hilTxOpnds(hilText(t.raw()))[0] = (uint32_t)v;
    hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
    return t;
  };
  auto bin = [&](uint32_t op, HilTextId a, HilTextId b) {
    HilTextId t = node(op, a, b);
    hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
    return t;
  };
  int32_t v = 0;
  EXPECT_EQ(zc_const_value(bin(OP_DIV, imm(7), imm(0)), &v), 0);
  ASSERT_EQ(zc_const_value(bin(OP_DIV, imm(7), imm(2)), &v), 1);
  EXPECT_EQ(v, 3);
  // The quotient 2147483648 does not fit in 32 bits, so no constant is returned; an overflowing
  // addition wraps instead.
  EXPECT_EQ(zc_const_value(bin(OP_DIV, imm(INT32_MIN), imm(-1)), &v), 0);
  ASSERT_EQ(zc_const_value(bin(OP_ADD, imm(INT32_MAX), imm(1)), &v), 1);
  EXPECT_EQ(v, INT32_MIN);  // integer arithmetic wraps
  HilDictId byte_lit = int_literal(3, DT_BYTE_INTEGER, 1);
  // Guards the direct writes below, which index the map by dictionary number.
  ASSERT_LT(byte_lit.raw(), zc_dict_map_count);
  zc_dict_map[byte_lit.raw()].flags = ZC_MAP_IS_LIT;
  zc_dict_map[byte_lit.raw()].value[0] = 3;
  // Marked as a literal just like word_lit below, yet refused: only the integer type and size
  // differ.
  EXPECT_EQ(zc_const_value(ref(OP_R_VAL, byte_lit, DT_BYTE_INTEGER), &v), 0);
  HilDictId word_lit = int_literal(9);
  zc_dict_map[word_lit.raw()].flags = ZC_MAP_IS_LIT;
  zc_dict_map[word_lit.raw()].value[0] = 9;
  ASSERT_EQ(zc_const_value(ref(OP_R_VAL, word_lit), &v), 1);
  EXPECT_EQ(v, 9);
  // The length of a character value: of b in (a, b), of c in ((c)).
  HilDictId a = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 3, CLASS_AUTO, "a", 0);
  HilDictId b = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 11, CLASS_AUTO, "b", 0);
  HilTextId comma = node(OP_COMMA, ref(OP_R_VAL, a, DT_FORTRAN_CHARACTER),
                         ref(OP_R_VAL, b, DT_FORTRAN_CHARACTER));
  EXPECT_EQ(expr_tmp_size(comma), 11u);
  EXPECT_EQ(expr_tmp_size(node(OP_PAREN, ref(OP_R_VAL, a, DT_FORTRAN_CHARACTER))), 3u);
}

TEST_F(ZcWriter, RoutineSymbols) {
  uint32_t a = lib_entry(LIB_ROUTINE, "_fkrssqt", DT_SHORT_FLOAT, 0);
  EXPECT_EQ(lib_entry(LIB_ROUTINE, "_fkrssqt", DT_SHORT_FLOAT, 0), a);
  EXPECT_EQ(zc_symbol_count, 1u);
  const ZC_SYMBOL* s = zc_symbols[a];
  EXPECT_EQ(s->dt, ZC_DT_FUNC);
  EXPECT_EQ(s->storage_class, ZC_PT_EXT);
  EXPECT_EQ(s->flags1, ZC_F1_NO_SIDE_EFFECTS);
  // An address first, a call later: the call's result type is kept.
  uint32_t p = lib_entry(LIB_ADDR, "_fkrdsqt", 0, 0);
  // Saved by value because the later call changes the type in the same symbol.
  uint32_t void_type = zc_symbols[p]->type;
  EXPECT_EQ(lib_entry(LIB_ROUTINE, "_fkrdsqt", DT_LONG_FLOAT, 0), p);
  EXPECT_NE(zc_symbols[p]->type, void_type);
  uint32_t b = lib_entry(LIB_BIF, "_sqrt", DT_LONG_FLOAT, 0);
  EXPECT_EQ(zc_symbols[b]->flags1, ZC_F1_NO_SIDE_EFFECTS | ZC_F1_IS_BIF | ZC_F1_IS_PROTOTYPED |
                                       ZC_F1_TOBE_MAPPED);
  zc_stream(ZC_CODE);
  call_rte(32, 1);
  // Relies on call_rte having just created a symbol, which makes zc_symbol_count its number.
  EXPECT_EQ(zc_symbols[zc_symbol_count]->nargs, 1u);
  call_bif(62, 1);  // "_sqrt" again: no new symbol
  EXPECT_EQ(zc_symbols[zc_symbol_count]->nargs, 1u);
  EXPECT_EQ(records(ZC_CODE).size(), 2u);
  uint32_t m0 = math_constant(0);
  uint32_t m1 = math_constant(1);
  EXPECT_NE(m0, m1);
  EXPECT_EQ(math_constant(0), m0);
}

TEST_F(ZcWriter, DumpFindsProblems) {
  // Indexed in the order header, data, code, pool. Only the code stream is filled, hence the
  // stream number 2 in the messages.
  std::string s[4];
  zc_stream(ZC_CODE);
  zc_emit_id(ZC_OP_ENT, 1);
  zc_emit_jump(ZC_OP_UJP, {7, ZC_GENERAL_LAB});
  zc_emit_label({3, ZC_IF_LAB});
  zc_emit_label({3, ZC_IF_LAB});
  s[2] = bytes(ZC_CODE);
  std::vector<std::string> lines;
  int n = zc_dump_streams(
      s, [](const char* l, void* c) { static_cast<std::vector<std::string>*>(c)->push_back(l); },
      &lines);
  std::string all;
  for (auto& l : lines) all += l;
  EXPECT_GT(n, 0);
  EXPECT_NE(all.find("label 3 defined twice"), std::string::npos) << all;
  EXPECT_NE(all.find("ENT without END"), std::string::npos) << all;
  // ENT takes the first 8 bytes, which puts the jump at offset 8. The missing EOF is reported at
  // 44, the end of the four records.
  EXPECT_NE(all.find("offset 8: jump to label 7 not in its procedure"), std::string::npos) << all;
  EXPECT_NE(all.find("stream 2 offset 44: no EOF"), std::string::npos) << all;
  EXPECT_NE(all.find("2:0      ENT  BUDR0    id=1"), std::string::npos) << all;
}
