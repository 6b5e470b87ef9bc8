// The Z-code data tables: opcodes, forms, enumerations, flag lists, the
// HIL type and class maps, and the intrinsic, built-in and run-time tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "hil/hilenums.h"
#include "zcode/zcintr.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"

// Compares the static Z-code tables with values written out here, so a row inserted, lost or moved
// shows up at once. The checks go from plain counts and names to relations between columns, such
// as a row's code against its index or an operand's end against its record's length. They read the
// tables directly and through lookups like zc_name_of and zc_value_of, and need no open
// compilation, no fixture and no order among themselves.
TEST(ZcodeTables, OpcodesAndForms) {
  EXPECT_EQ(zc_enum_size(0), 133);
  EXPECT_EQ(zc_enum_size(1), 44);
  EXPECT_STREQ(zc_name_of(0, 39), "CUP ");
  EXPECT_STREQ(zc_name_of(0, 132), "LAST");
  EXPECT_STREQ(zc_name_of(1, 29), "BUILDE  ");
  // Names are padded to four characters, as in "CUP ". The stream tests rely on this when they cut
  // the opcode out of a dump line as a four-character column.
  for (int op = 0; op < 133; ++op) EXPECT_EQ(strlen(zc_name_of(0, op)), 4u) << op;
  // Operand bytes as the forms give them; -1 where there is no emitter.
  const int oplen[44] = {-1, 0,  4,  8,  1,  8,  12, 8,  8,  12, 20, 36, 8,  12, 16,
                         32, 36, 8,  4,  8,  -1, 12, 40, 32, 24, 0,  4,  12, -1, 24,
                         16, -1, 32, 4,  12, 20, 8,  12, 24, -1, 24, 16, 28, -1};
  for (int f = 0; f < 44; ++f) {
    EXPECT_EQ(kZcForms[f].oplen, oplen[f]) << kZcForms[f].name;
    // Every operand lies inside the record.
    int n = 0;
    const ZcField* fields = zc_form_fields(f, &n);
    for (int i = 0; i < n; ++i) {
      int w = strchr("w", fields[i].type) ? 4 : strchr("hZ", fields[i].type) ? 2
              : fields[i].type == 'N' ? 6 : 1;
      // Offsets count from the start of the record, whose first 4 bytes come before the operands.
      // With 8 operand bytes the record ends at 12, so a four-byte operand may start at 8 but no
      // later.
      EXPECT_LE(fields[i].offset + w, oplen[f] + 4) << kZcForms[f].name << " " << fields[i].label;
    }
  }
  EXPECT_EQ(kZcForms[ZC_FORM_BUILD].fixed, 34);
  EXPECT_EQ(kZcForms[ZC_FORM_BUILDE].fixed, 34);
  EXPECT_EQ(kZcForms[ZC_FORM_BUILDB].fixed, 34);
  EXPECT_EQ(kZcForms[ZC_FORM_BULIT].fixed, 92);
  EXPECT_EQ(kZcForms[ZC_FORM_BULIT0].fixed, 92);
}

TEST(ZcodeTables, Enumerations) {
  // Members of enumerations 0 to 17, then languages and label kinds.
  const int sizes[20] = {133, 44, 37, 14, 6, 4, 5, 8, 19, 4, 4, 4, 5, 4, 4, 19, 12, 5, 13, 7};
  // A nonzero width is the padded name plus its terminator: "CUP " has 4 characters and width 5,
  // "BUILDE  " has 8 and width 9. Enumeration 16, with width 0, has names without padding, such as
  // "plain".
  const int widths[18] = {5, 9, 15, 12, 12, 12, 13, 12, 14, 12, 12, 13, 15, 11, 12, 17, 0, 0};
  for (int e = 0; e < 20; ++e) EXPECT_EQ(zc_enum_size(e), sizes[e]) << e;
  for (int e = 0; e < 18; ++e) EXPECT_EQ(zc_enum_width(e), widths[e]) << e;
  EXPECT_STREQ(zc_name_of(2, 36), "DT_Last       ");
  EXPECT_STREQ(zc_name_of(8, 7), "TAB_LAB      ");
  EXPECT_STREQ(zc_name_of(16, 6), "plain");
  EXPECT_STREQ(zc_name_trimmed(18, 2), "LN_FORTRAN");
  EXPECT_STREQ(zc_name_trimmed(19, 4), "END_LOOP_LAB");
  // The question marks stand for a member without a name as well as for an index out of range:
  // language 0 lies inside its enumeration, -1 is no enumeration, and 133 is one past the last
  // opcode.
  EXPECT_STREQ(zc_name_of(18, 0), "????????");
  EXPECT_STREQ(zc_name_of(-1, 0), "????????");
  EXPECT_STREQ(zc_name_of(0, 133), "????????");
}

TEST(ZcodeTables, FlagLists) {
  const int sizes[7] = {7, 0, 17, 23, 3, 1, 5};
  for (int l = 0; l < 7; ++l) EXPECT_EQ(zc_flag_list_size(l), sizes[l]) << l;
  // A flag's value is not its place in the matching enumeration: END_LOOP_LAB is member 4 of
  // enumeration 19, but its bit is 1 << 3.
  EXPECT_EQ(zc_value_of(6, "END_LOOP_LAB"), 8u);
  // An unknown name gives 0 and no error, so a misspelt flag name silently adds nothing to a mask.
  EXPECT_EQ(zc_value_of(6, "NO_SUCH"), 0u);
  EXPECT_EQ(zc_value_of(0, "IS_CONSTANT"), 1u << 26);
  EXPECT_EQ(zc_value_of(3, "IMP_DEF16"), 1u << 15);
  EXPECT_EQ(zc_value_of(2, "IS_SEG16"), 1u << 24);
  EXPECT_EQ(zc_value_of(2, ""), 0u);  // the unnamed no-side-effects bit
}

TEST(ZcodeTables, HilMaps) {
  EXPECT_EQ(kZcHilTypes[DT_NULL].dt, ZC_DT_VOID);
  EXPECT_EQ(kZcHilTypes[DT_EXTENDED_COMPLEX].size, 32u);
  EXPECT_EQ(kZcHilTypes[DT_EXTENDED_COMPLEX].align, 16);
  EXPECT_EQ(kZcHilTypes[DT_POINTER].dt, ZC_DT_ADDRESS);
  EXPECT_EQ(kZcHilTypes[DT_COMMON].align, 16);
  EXPECT_EQ(kZcHilClasses[CLASS_DUMMY_ARG], ZC_MT_ARG);
  EXPECT_EQ(kZcHilClasses[CLASS_TAG], ZC_MT_AUTO);
  EXPECT_EQ(kZcHilClasses[CLASS_ALIAS], 0);
}

TEST(ZcodeTables, IntrinsicMethodTable) {
  int methods[8] = {0};
  for (int i = 0; i < IF_TAB_COUNT; ++i) {
    // The end marker lies inside the table, not at its end: the rows after it still carry their
    // own index as code.
    if (i == IF_TAB_END_ROW) {
      EXPECT_EQ(if_tab[i].code, -1);
      continue;
    }
    EXPECT_EQ(if_tab[i].code, i);
    // Only rows before the end marker are counted. The method indexes an array of eight, so a
    // method number above 7 needs a larger array here.
    if (i < IF_TAB_END_ROW) ++methods[if_tab[i].method];
    EXPECT_EQ(if_tab[i].bif_id, 0);
  }
  const int want[8] = {0, 118, 27, 71, 17, 67, 1, 2};
  // Slot 0 is left out of the comparison. A new intrinsic row before the marker raises one of
  // these counts.
  for (int m = 1; m < 8; ++m) EXPECT_EQ(methods[m], want[m]) << m;
  // The rows follow the IF_ codes.
#define IFCODE(N, C)                                   \
  {                                                    \
    std::string lower = #N;                            \
    for (char& c : lower) c = (char)tolower(c);        \
    EXPECT_EQ(if_tab[C].fortran_name, lower) << C;     \
  }
#include "support/ifcodes.def"
#undef IFCODE
  EXPECT_STREQ(if_tab[306].lib_name, "_qvimdlo");
  EXPECT_STREQ(if_tab[312].lib_name, "_qvirflr");
  EXPECT_STREQ(if_tab[317].lib_name, "_qvhqflr");
  EXPECT_STREQ(if_tab[404].lib_name, "_qvrscle");
  EXPECT_STREQ(if_tab[405].lib_name, "_qvrjscle");
  EXPECT_STREQ(if_tab[433].lib_name, "_qviscan");
  EXPECT_STREQ(if_tab[433].alt_name, "_qviscan");
  EXPECT_EQ(if_tab[433].arg_method, 2);
  EXPECT_EQ(if_tab[451].result_type, 0);
  const IF_TAB_ENTRY& sig = if_tab[IF_F_SIGNAL];
  EXPECT_STREQ(sig.lib_name, "");
  EXPECT_STREQ(sig.alt_name, "#SIGNAL");
  EXPECT_STREQ(if_tab[IF_F_LOG10].lib_name, "");  // the LOG10 row as given
  EXPECT_EQ(if_tab[IF_F_DREAL].arg_method, 1);
  EXPECT_EQ(if_tab[IF_F_DBLE].arg_method, 2);
  EXPECT_EQ(if_tab[IF_F_TRIM].method, 6);
}

TEST(ZcodeTables, BuiltInsAndRunTimeRoutines) {
  // The id must equal the index, so a row put in the middle fails here from that row on.
  for (int i = 0; i < BIF_TAB_COUNT; ++i) EXPECT_EQ(bif_tab[i].id, i);
  for (int i = 0; i < RTE_TAB_COUNT; ++i) EXPECT_EQ(rte_tab[i].id, i);
  EXPECT_STREQ(bif_tab[38].name, "__memcpy");
  EXPECT_EQ(bif_tab[38].result_type, 26);
  EXPECT_EQ(bif_tab[62].cls, 1);
  EXPECT_EQ(bif_tab[62].result_type, 10);
  EXPECT_EQ(bif_tab[16].cls, 0);
  EXPECT_STREQ(bif_tab[82].name, "");
  EXPECT_STREQ(rte_tab[2].name, "#LABEND");
  EXPECT_EQ(rte_tab[2].params, -1);
  EXPECT_STREQ(rte_tab[33].name, "free");
}

TEST(ZcodeTables, HashAndMathConstants) {
  EXPECT_EQ(lib_name_hash("abc", 3), 14u);
  // One character by hand: 97 * 128 = 12416, and 12416 - 400 * 31 = 16.
  EXPECT_EQ(lib_name_hash("a", 1), (97u * 128) % 31);
  unsigned char b[16];
  // The result is the number of bytes written: 16 for a pair of doubles, 8 for a single double, 0
  // for an id without a constant.
  ASSERT_EQ(math_constant_bytes(1, b), 16);
  double hi, lo;
  memcpy(&hi, b, 8);  // the target's order is the host's: little-endian
  memcpy(&lo, b + 8, 8);
  EXPECT_EQ(hi, 57.29577951308232);
  // The low half is the part of 180/pi that the high double cannot hold, so it is tiny and may be
  // negative.
  EXPECT_EQ(lo, -1.9878495670576287e-15);
  unsigned char c[16];
  ASSERT_EQ(math_constant_bytes(0, c), 8);
  // The 8-byte constant has the same bits as the high half of the pair, so both precisions start
  // from the same rounded value.
  EXPECT_EQ(memcmp(b, c, 8), 0);
  EXPECT_EQ(math_constant_bytes(4, c), 0);
}
