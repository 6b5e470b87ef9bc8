// The tables of the specification semantics: the attribute compatibility
// matrix, the language-level features and the automatic-promotion rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sema/spec/spec.h"

namespace {

// The diagonal tells whether an attribute goes with itself; INTEGER POINTER is the one entry of 1
// there. Off the diagonal the matrix is symmetric except for PARAMETER and SAVE, so the order of
// the two indexes matters for that pair.
TEST(SpecTables, AttributeMatrixDiagonalAndTheOneAsymmetry) {
  for (int i = 0; i < SPEC_ATTR_COUNT; ++i)
    EXPECT_EQ(attr_compat_matrix[i][i], i == SPEC_ATTR_INTEGER_POINTER ? 1 : 0) << i;
  int asymmetric = 0;
  // Starting j at i + 1 visits each unordered pair once, so the counter counts pairs and not
  // cells.
  for (int i = 0; i < SPEC_ATTR_COUNT; ++i)
    for (int j = i + 1; j < SPEC_ATTR_COUNT; ++j)
      if (attr_compat_matrix[i][j] != attr_compat_matrix[j][i]) {
        ++asymmetric;
        EXPECT_EQ(i, SPEC_ATTR_PARAMETER);
        EXPECT_EQ(j, SPEC_ATTR_SAVE);
      }
  EXPECT_EQ(asymmetric, 1);
  EXPECT_EQ(attr_compat_matrix[SPEC_ATTR_SAVE][SPEC_ATTR_PARAMETER], 1);
  EXPECT_EQ(attr_compat_matrix[SPEC_ATTR_PARAMETER][SPEC_ATTR_SAVE], 0);
  EXPECT_EQ(attr_compat_matrix[SPEC_ATTR_PUBLIC][SPEC_ATTR_STATIC], 0);
  EXPECT_EQ(attr_compat_matrix[SPEC_ATTR_PRIVATE][SPEC_ATTR_STATIC], 1);
  EXPECT_STREQ(attr_text[0], "ALLOCATABLE");
  EXPECT_STREQ(attr_text[15], "INTEGER POINTER");
  EXPECT_STREQ(attr_text[16], "BASED");
}

// The features whose level class restricts them under a langlvl value.
std::string flagged_under(int level) {
  std::string out;
  for (int f = 0; f < LANGLVL_FEATURE_COUNT; ++f) {
    int c = langlvl_feature_table[f].level_class;
    // Levels 1 and 2 select class bit 0x80, level 1 also 0x40, and 0x100 selects 0x20. For
    // example, 0x102 selects 0x80 and 0x20, while 0x204 matches none of the masks and flags
    // nothing.
    if (((level & 3) && (c & 0x80)) || ((level & 1) && (c & 0x40)) || ((level & 0x100) && (c & 0x20)))
      out += std::to_string(f) + " ";
  }
  return out;
}

TEST(SpecTables, LanguageLevelFeatures) {
  EXPECT_EQ(sizeof langlvl_feature_table / sizeof langlvl_feature_table[0], 44u);
  EXPECT_EQ(flagged_under(0x202), "13 19 27 30 ");
  EXPECT_EQ(flagged_under(0x201), "13 19 27 30 ");
  EXPECT_EQ(flagged_under(0x204), "");
  // Compared with 0x202, the added features 0 to 11 come from the 0x100 bit alone.
  EXPECT_EQ(flagged_under(0x102), "0 1 2 3 4 5 6 7 8 9 10 11 13 19 27 30 ");
  for (int f = 0; f < LANGLVL_FEATURE_COUNT; ++f) {
    const LANGLVL_FEATURE_ROW& r = langlvl_feature_table[f];
    // A level message goes with a nonzero class, so a new row needs both or neither.
    EXPECT_EQ(r.level_message, r.level_class ? 7264 : 0) << f;
    if (f > 30) {
      EXPECT_EQ(r.level_class, 0) << f;
    }
  }
  EXPECT_EQ(langlvl_feature_table[34].scope_mask, 0xF860);
  EXPECT_EQ(langlvl_feature_table[39].scope_mask, 0xBF80);
  EXPECT_EQ(langlvl_feature_table[4].scope_message, 4557);
  EXPECT_EQ(langlvl_feature_table[31].scope_message, 4556);
  EXPECT_EQ(langlvl_feature_table[32].text, nullptr);
  EXPECT_STREQ(langlvl_feature_table[10].text, "Use of DATA STATEMENT before other specification statements");
}

TEST(SpecTables, AutodblRowsAndTraceLines) {
  // Each row has ten types of six kind columns, read as type * 6 + column; type 9, column 5 is the
  // last entry, 59.
  EXPECT_EQ(sizeof autodbl_table, 7u * 60u);
  EXPECT_EQ(sizeof autodbl_trace_lines / sizeof autodbl_trace_lines[0], 20u);
  // CHARACTER, BYTE, error and typeless are never promoted or padded, and
  // NONE is all zero.
  for (int r = 0; r < AUTODBL_ROWS; ++r)
    for (int t : {0, 5, 6, 8, 9})
      for (int c = 0; c < 6; ++c) EXPECT_EQ(autodbl_table[r][t * 6 + c], 0);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(autodbl_table[0][i], 0);
  // DBLPAD4: INTEGER 4 PAD, REAL 4 PROMOTE, REAL 8 PAD, derived PROMOTE.
  EXPECT_EQ(autodbl_table[4][1 * 6 + autodbl_kind_column[4]], 2);
  // Entry 1 means PROMOTE and 2 means PAD. REAL is type 2, so its six columns are entries 12 to
  // 17.
  EXPECT_EQ(autodbl_table[4][2 * 6 + autodbl_kind_column[4]], 1);
  EXPECT_EQ(autodbl_table[4][2 * 6 + autodbl_kind_column[8]], 2);
  EXPECT_EQ(autodbl_table[4][7 * 6 + 0], 1);
  // DBL8 promotes REAL 8 alone among the reals.
  EXPECT_EQ(autodbl_table[3][2 * 6 + 3], 0);
  // Kind 8 is in column 4, giving entry 16; its neighbours 15 and 17 stay 0.
  EXPECT_EQ(autodbl_table[3][2 * 6 + 4], 1);
  EXPECT_EQ(autodbl_table[3][2 * 6 + 5], 0);
  EXPECT_STREQ(autodbl_trace_lines[0].format, "Int1      = %s \n");
  EXPECT_STREQ(autodbl_trace_lines[19].format, "Typeless0 = %s \n");
  EXPECT_EQ(autodbl_kind_column[16], 5);
  // A kind without a column of its own maps to column 0, the column also read for derived types
  // above.
  EXPECT_EQ(autodbl_kind_column[3], 0);
}

}  // namespace
