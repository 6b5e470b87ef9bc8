// The stream reader on records made by the compiler's own
// emitters: a good and a damaged record of each form, and whole streams
// whose header counts agree or disagree with what follows them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "zcode/comm.h"
#include "zcode_fixture.h"
#include "zcode/zcdump.h"
#include "zcode/zcintr.h"
#include "zcode/zcread.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"

namespace fs = std::filesystem;

namespace {

class ZcReader : public ZcOpenStreams {
 protected:
  // The header of nine DEF records with the given symbol and literal counts.
  void header(uint32_t syms, uint32_t lits) {
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_SYM, 0, syms);
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_TYP, 0, 0);
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_LIT, 0, lits);
    for (uint32_t t : {ZC_TAB_FN, ZC_TAB_ALI_A, ZC_TAB_ALI_B, ZC_TAB_DBG_SYM, ZC_TAB_DBG_TYP,
                       ZC_TAB_DBG_BLK})
      zc_emit_BU3(ZC_OP_DEF, t, 0, 0);
  }
};

struct FormCase {
  int form, opcode, stream;
};

// One written opcode for each form that has an emitter.
const FormCase kForms[] = {
    {ZC_FORM_BU0, ZC_OP_ADD, 2},      {ZC_FORM_BU1, ZC_OP_INC, 2},
    {ZC_FORM_BU2, ZC_OP_LEX, 2},      {ZC_FORM_BUT, ZC_OP_RND, 2},
    {ZC_FORM_BUT1, ZC_OP_CONV, 2},    {ZC_FORM_BUT2, ZC_OP_CASE, 2},
    {ZC_FORM_BULAB, ZC_OP_LAB, 2},    {ZC_FORM_BUJMP, ZC_OP_UJP, 2},
    {ZC_FORM_BU3, ZC_OP_DEF, 0},      {ZC_FORM_BU5, ZC_OP_LOC, 2},
    {ZC_FORM_BUTEST, ZC_OP_TEST, 0},  {ZC_FORM_BUINFO, ZC_OP_INFO, 0},
    {ZC_FORM_BUDR, ZC_OP_STO, 2},     {ZC_FORM_BUILD, ZC_OP_SYM, 0},
    {ZC_FORM_BUTYP, ZC_OP_SYMT, 0},   {ZC_FORM_BUALI, ZC_OP_SYMA, 0},
    {ZC_FORM_BUDR0, ZC_OP_LOD, 2},    {ZC_FORM_BUCUPD, ZC_OP_CUP, 2},
    {ZC_FORM_BUDATAD, ZC_OP_DATA, 1}, {ZC_FORM_BULIT, ZC_OP_LIT, 0},
    {ZC_FORM_BULIT0, ZC_OP_LIT, 0},   {ZC_FORM_BUCOND, ZC_OP_GEQ, 2},
    {ZC_FORM_BUNAMED, ZC_OP_SRC, 0},  {ZC_FORM_BUILDE, ZC_OP_SYM, 0},
    {ZC_FORM_BU4, ZC_OP_PRIM, 2},     {ZC_FORM_BUILDB, ZC_OP_SYM, 0},
    {ZC_FORM_BU2H, ZC_OP_EB, 2},      {ZC_FORM_BU2HN, ZC_OP_BB, 2},
    {ZC_FORM_BUDR1, ZC_OP_IND, 2},    {ZC_FORM_BU4N, ZC_OP_RMEM, 2},
    {ZC_FORM_BU6, ZC_OP_ARRY, 2},     {ZC_FORM_BU0, ZC_OP_RET, 2},
};

}  // namespace

TEST_F(ZcReader, GoodAndDamagedRecordOfEachForm) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(zc_name_trimmed(1, (uint32_t)c.form));
    uint32_t args[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Names: length 1 at pool offset 0 (the pool below has 4 bytes).
    int n = 0;
    const ZcField* f = zc_form_fields(c.form, &n);
    int k = 0;
    for (int i = 0; i < n; ++i) {
      if (f[i].type == 'N') args[k + 1] = 0;
      k += f[i].type == 'N' ? 2 : (f[i].type == 'z' || f[i].type == 'Z') ? 0 : 1;
    }
    zc_stream(ZC_INIT);
    int32_t start = zc_fileoff[ZC_INIT];
    if (c.form == ZC_FORM_BUALI)
      zc_emit_ali(c.opcode, 1, 0);
    else
      zc_emit_values(c.opcode, c.form, args);
    zc_stream(ZC_POP);
    std::string b = bytes(ZC_INIT).substr((size_t)start);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data());
    ZcRecord r;
    ZcReadError e;
    EXPECT_TRUE(zc_check_record(c.stream, 0, p, b.size(), 4, &r, &e)) << e.what;
    EXPECT_EQ(r.length, b.size());
    // One byte short of its form's length.
    std::string cut = b;
    cut[0] = (char)(b.size() - 1);
    cut.pop_back();
    p = reinterpret_cast<const unsigned char*>(cut.data());
    EXPECT_FALSE(zc_check_record(c.stream, 7, p, cut.size(), 4, &r, &e));
    EXPECT_EQ(e.offset, 7u);
    // In a stream where it never stands.
    p = reinterpret_cast<const unsigned char*>(b.data());
    int other = c.opcode == ZC_OP_DATA ? 2 : c.stream == 2 ? 1 : 1;
    EXPECT_FALSE(zc_check_record(other, 0, p, b.size(), 4, &r, &e));
  }
}

TEST(ZcRecordChecks, Refusals) {
  struct {
    std::string bytes;
    size_t pool;
    const char* what;
  } cases[] = {
      {std::string("\x03\x00\x0d\x01", 4), 0, "record length 3"},
      {std::string("\x04\x00\x0d", 3), 0, "record head cut short"},
      {std::string("\x08\x00\x0d\x01", 4), 0, "record length 8, 4 bytes left"},
      {std::string("\x04\x00\xc8\x01", 4), 0, "unknown opcode 200"},
      {std::string("\x04\x00\x0d\x14", 4), 0, "unknown form 20"},
      {std::string("\x04\x00\x20\x01", 4), 0, "opcode BGN in form BU0"},
      {std::string("\x04\x00\x24\x01", 4), 0, "opcode DEF in form BU0"},
      {std::string("\x04\x00\x40\x01", 4), 0, "opcode KILL is never written"},
      {std::string("\x04\x00\x4e\x01", 4), 0, "opcode CMP is never written"},
      {std::string("\x08\x00\x0d\x01\0\0\0\0", 8), 0, "BU0 record of length 8"},
      {std::string("\x0c\x00\x21\x07\0\0\0\0\x01\0\0\0", 12), 0, "label 0"},
      {std::string("\x10\x00\x7c\x22\0\0\0\0\0\0\x02\0\x03\0\0\0", 16), 4,
       "opcode NAME is never written"},
      {std::string("\x10\x00\x67\x22\0\0\0\0\0\0\x02\0\x03\0\0\0", 16), 4,
       "opcode BLK is never written"},
  };
  for (auto& c : cases) {
    ZcRecord r;
    ZcReadError e;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_FALSE(zc_check_record(2, 0, p, c.bytes.size(), c.pool, &r, &e)) << c.what;
    EXPECT_EQ(e.what, c.what);
  }
  // BB with a name of 2 bytes at 3: inside a pool of 5, outside one of 4.
  std::string bb("\x10\x00\x42\x22\0\0\0\0\0\0\x02\0\x03\0\0\0", 16);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bb.data());
  ZcRecord r;
  ZcReadError e;
  EXPECT_TRUE(zc_check_record(2, 0, p, bb.size(), 5, &r, &e)) << e.what;
  EXPECT_FALSE(zc_check_record(2, 0, p, bb.size(), 4, &r, &e));
  EXPECT_EQ(e.what, "name at 3 length 2 outside the pool of 4 bytes");
  // BUALI: the member count must fit the record.
  std::string ali("\x10\x00\x56\x11\x01\0\0\0\x02\0\0\0\x05\0\0\0", 16);
  p = reinterpret_cast<const unsigned char*>(ali.data());
  EXPECT_FALSE(zc_check_record(0, 0, p, ali.size(), 0, &r, &e));
  EXPECT_EQ(e.what, "2 members in a record of 16 bytes");
  ali[8] = 1;
  EXPECT_TRUE(zc_check_record(0, 0, p, ali.size(), 0, &r, &e)) << e.what;
}

// 80 of the 133 opcodes are written, each in forms that have an emitter;
// the operators of the expression translator's table are among them.
TEST(ZcRecordChecks, WrittenOpcodes) {
  int written = 0;
  for (int op = 0; op < ZC_OPCODE_COUNT; ++op) {
    if (!zc_opcode_written(op)) continue;
    ++written;
    for (int f = 0; f < ZC_FORM_COUNT; ++f) {
      if (zc_opcode_in_form(op, f)) {
        EXPECT_GE(kZcForms[f].oplen, 0) << zc_name_trimmed(0, (uint32_t)op);
      }
    }
  }
  EXPECT_EQ(ZC_OPCODE_COUNT - written, 53);
  const int operators[] = {
#define ZC_OPTAB(hil, handler, zop) ZC_OP_##zop,
#include "zcode/zcoptab.def"
#undef ZC_OPTAB
  };
  for (int op : operators)
    EXPECT_TRUE(op == ZC_OP_UNK || zc_opcode_written(op)) << zc_name_trimmed(0, (uint32_t)op);
  EXPECT_FALSE(zc_opcode_in_form(ZC_OPCODE_COUNT, ZC_FORM_BU0));
  EXPECT_FALSE(zc_opcode_in_form(ZC_OP_ADD, ZC_FORM_COUNT));
}

// The dump reads records through the same decoding: a BUALI record whose
// member count would wrap the length to 12 bytes is refused by both, and
// the dump reads no member past the record.
TEST(ZcRecordChecks, DumpSharesTheDecoding) {
  std::string s[4];
  s[0] = std::string("\x0c\x00\x56\x11\x01\0\0\0\0\0\0\x40", 12);
  ZcRecord r;
  ZcReadError e;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s[0].data());
  EXPECT_FALSE(zc_check_record(0, 0, p, s[0].size(), 0, &r, &e));
  EXPECT_EQ(e.what, "1073741824 members in a record of 12 bytes");
  std::string all;
  zc_dump_streams(s, [](const char* l, void* c) { *static_cast<std::string*>(c) += l; }, &all);
  EXPECT_NE(all.find("0:0      SYMA BUALI   \n"), std::string::npos) << all;
  EXPECT_NE(all.find("zcdump: stream 0 offset 0: wrong length 12\n"), std::string::npos) << all;
}

TEST_F(ZcReader, WholeStreamsAndHeaderCounts) {
  struct {
    uint32_t syms, lits;
    bool extra_eof, code_id_high;
    const char* what;  // "" for good streams
  } cases[] = {
      {1, 1, false, false, ""},
      {2, 1, false, false, "stream 0 offset 0: DEF TAB_SYM counts 2, the stream has 1"},
      {1, 0, false, false, "stream 0 offset 180: literal id 1 outside 1..0"},
      {1, 1, true, false, "stream 2 offset 20: record after EOF"},
      {1, 1, false, true, "stream 2 offset 0: symbol id 2 outside 1..1"},
      {1000000, 1, false, false,
       "stream 0 offset 0: DEF TAB_SYM counts 1000000, more than the stream holds"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    uint32_t name = zc_pool_add(1, "x");
    zc_stream(ZC_HEADER);
    header(c.syms, c.lits);
    zc_emit_BUILD(1, 4, 0, 0, 0, ZC_DT_INTEGER, ZC_MT_STATIC, 4, 1, name);
    zc_emit_BULIT0(1, ZC_DT_INTEGER, 5, 0, 0, 0);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    zc_stream(ZC_INIT);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    zc_stream(ZC_CODE);
    zc_emit_id(ZC_OP_LOD, c.code_id_high ? 2 : 1);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    if (c.extra_eof) zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    std::string s[4] = {bytes(0), bytes(1), bytes(2), std::string(reinterpret_cast<const char*>(zc_pool), zc_pool_size)};
    ZcReadUnit u;
    ZcReadError e;
    bool ok = zc_read_streams(s, &u, &e);
    std::string got = ok ? "" : "stream " + std::to_string(e.stream) + " offset " +
                                    std::to_string(e.offset) + ": " + e.what;
    EXPECT_EQ(got, c.what);
    if (ok) {
      EXPECT_EQ(u.header.symbols, 1u);
      EXPECT_EQ(u.records[0].size(), 11u);
      EXPECT_EQ(u.records[2].size(), 1u);
    }
  }
  // Cut anywhere, the streams are refused and nothing breaks.
  std::string s[4] = {bytes(0), bytes(1), bytes(2), std::string(reinterpret_cast<const char*>(zc_pool), zc_pool_size)};
  for (size_t cut = 0; cut < s[0].size(); ++cut) {
    std::string t[4] = {s[0].substr(0, cut), s[1], s[2], s[3]};
    ZcReadUnit u;
    ZcReadError e;
    EXPECT_FALSE(zc_read_streams(t, &u, &e)) << cut;
  }
}

// A shared block that spilled: the back end reads the block, then the
// spill file, as one stream; a block that did not spill ends at its
// position.
TEST(ZcChannels, SharedBlockAndSpillFile) {
  char tmpl[] = "/tmp/yf90-zcr-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const char* old = getenv("TMP");
  std::string old_tmp = old ? old : "";
  setenv("TMP", tmpl, 1);
  // Named by the process: the test programs run side by side.
  const std::string name = "zcspill" + std::to_string(getpid()) + ".Z1";
  std::string data;
  for (int i = 0; i < 300; ++i) data += (char)('a' + i % 26);
  for (int n : {40, 300}) {
    SCOPED_TRACE(n);
    COMM_STREAM* ch = nullptr;
    ASSERT_EQ(CommTryOpen(name.c_str(), 1, 112, 1, &ch), 0);
    CommWrite(data.data(), n, ch);
    std::string got, why;
    EXPECT_TRUE(zc_read_channel(name.c_str(), true, &got, &why)) << why;
    EXPECT_EQ(got, data.substr(0, (size_t)n));
    CommClose(ch, 1);
    EXPECT_FALSE(zc_read_channel(name.c_str(), true, &got, &why));
  }
  if (old)
    setenv("TMP", old_tmp.c_str(), 1);
  else
    unsetenv("TMP");
  fs::remove_all(tmpl);
}

// The counts that the code stream completes: debugging types (PRIM and the
// other type records, in the header stream or in the code), blocks (BB)
// and procedures (TAB_FN is never 0 when the code enters a procedure).
TEST_F(ZcReader, DebuggingAndProcedureCounts) {
  struct {
    uint32_t fn, dbg_types, blocks;
    const char* what;
  } cases[] = {
      {2, 2, 1, ""},
      {2, 3, 1, "stream 0 offset 112: DEF TAB_DBG_TYP counts 3, the stream has 2"},
      {2, 2, 0, "stream 0 offset 128: DEF TAB_DBG_BLK counts 0, the stream has 1"},
      {0, 2, 1, "stream 0 offset 48: DEF TAB_FN counts 0, the stream has 1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    uint32_t name = zc_pool_add(1, "f");
    zc_stream(ZC_HEADER);
    const uint32_t counts[9][2] = {{ZC_TAB_SYM, 1}, {ZC_TAB_TYP, 0}, {ZC_TAB_LIT, 0},
                                   {ZC_TAB_FN, c.fn}, {ZC_TAB_ALI_A, 0}, {ZC_TAB_ALI_B, 0},
                                   {ZC_TAB_DBG_SYM, 0}, {ZC_TAB_DBG_TYP, c.dbg_types},
                                   {ZC_TAB_DBG_BLK, c.blocks}};
    for (auto& k : counts) zc_emit_BU3(ZC_OP_DEF, k[0], 0, k[1]);
    zc_emit_BU4(ZC_OP_PRIM, 1, ZC_DT_INTEGER, 6, 4);
    zc_emit_BUILD(1, 0, 0, 0, 0, ZC_DT_FUNC, ZC_PT_EXT_EP, 0, 1, name);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    zc_stream(ZC_INIT);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    zc_stream(ZC_CODE);
    zc_emit_id(ZC_OP_ENT, 1);
    zc_emit_BU4(ZC_OP_FUNC, 2, 1, 0, 0);
    zc_emit_BU2HN(ZC_OP_BB, 1, 1, 1, name);
    zc_emit_BU0(ZC_OP_RET);
    zc_emit_id(ZC_OP_END, 1);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    std::string s[4] = {bytes(0), bytes(1), bytes(2),
                        std::string(reinterpret_cast<const char*>(zc_pool), zc_pool_size)};
    ZcReadUnit u;
    ZcReadError e;
    bool ok = zc_read_streams(s, &u, &e);
    std::string got = ok ? "" : "stream " + std::to_string(e.stream) + " offset " +
                                    std::to_string(e.offset) + ": " + e.what;
    EXPECT_EQ(got, c.what);
  }
}
