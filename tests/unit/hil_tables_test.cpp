// The HIL's generated tables: counts and fixed positions.
#include <gtest/gtest.h>

#include <cstring>

#include "hil/hilenums.h"

// The groups sit back to back in one list of names, so a group's base is the base before it plus
// that group's count: 0 + 63 = 63, 63 + 4 = 67, and so on to 777 + 15 = 792 names in total. Adding
// one value to an early group therefore shifts the base of the groups behind it.
TEST(HilTables, NameTablesHoldEveryGroupAtItsBase) {
  const struct {
    HilEnumGroup group;
    uint32_t base, count;
  } groups[] = {
      {HIL_GROUP_OP_, 0, 63},           {HIL_GROUP_DECLARE_KIND_, 63, 4},    {HIL_GROUP_EXIT_KIND_, 67, 12},
      {HIL_GROUP_CHOICE_KIND_, 79, 14}, {HIL_GROUP_IO_KIND_, 93, 31},        {HIL_GROUP_IO_KEYWORD_, 124, 61},
      {HIL_GROUP_PRAGMA_KIND_, 185, 34}, {HIL_GROUP_PRAGMA_KEYWORD_, 219, 46}, {HIL_GROUP_STMT_KIND_, 265, 13},
      {HIL_GROUP_SRC_KIND_, 278, 102},  {HIL_GROUP_DT_, 380, 30},            {HIL_GROUP_CLASS_, 410, 15},
      {HIL_GROUP_DICT_KIND_, 425, 4},   {HIL_GROUP_ALLVAR_, 429, 17},        {HIL_GROUP_ALIAS_KIND_, 446, 3},
      {HIL_GROUP_INIT_KIND_, 449, 5},   {HIL_GROUP_DESC_KIND_, 454, 8},      {HIL_GROUP_HIL_TABLE_, 462, 8},
      {HIL_GROUP_IF_, 470, 304},        {HIL_GROUP_SOURCE_LANG_, 774, 3},    {HIL_GROUP_DATA_TYPE_, 777, 15},
  };
  // The rows above name 21 groups, so a group added to the enum stops the test here until it gets
  // a row.
  ASSERT_EQ(HIL_GROUP_COUNT, 21u);
  for (const auto& g : groups) {
    EXPECT_EQ(hilEnumBase[g.group], g.base) << g.base;
    EXPECT_EQ(hilEnumCount[g.group], g.count) << g.base;
  }
  // These indexes count across groups, not within one. The short name is the full name without its
  // group prefix, but for SOURCE_LANG_ the underscore stays: "SOURCE_LANG_C" gives "_C".
  const struct {
    uint32_t index;
    const char *full, *shrt;
  } names[] = {
      {0, "OP_NOOP", "NOOP"},         {14, "OP_STRUCT_ASSIGN", "STRUCT_ASSIGN"}, {62, "OP_LAST", "LAST"},
      {63, "DECLARE_KIND_FORMAT", "FORMAT"}, {470, "IF_F_ABORT", "F_ABORT"},   {772, "IF_F_LEADZ", "F_LEADZ"},
      {773, "IF_LAST", "LAST"},        {774, "SOURCE_LANG_UNKNOWN", "_UNKNOWN"}, {776, "SOURCE_LANG_C", "_C"},
      {791, "DATA_TYPE_LAST", "LAST"},
  };
  for (const auto& n : names) {
    EXPECT_STREQ(hilEnumNames[n.index], n.full);
    EXPECT_STREQ(hilEnumShortNames[n.index], n.shrt);
  }
  // An enum value is the position inside its group, which ties it to the name rows above: 470 +
  // 302 = 772 is IF_F_LEADZ. SRC_KIND_LAST is 101 because the group's 102 names start at 0.
  EXPECT_EQ(IF_F_LEADZ, 302u);
  EXPECT_EQ(SRC_KIND_LAST, 101u);
}

TEST(HilTables, TypeSizes) {
  // One entry fewer than the 30 names of the DT_ group, so the last value of that group must not
  // be used as an index here.
  EXPECT_EQ(sizeof hilTypeSize / sizeof hilTypeSize[0], 29u);
  EXPECT_EQ(hilTypeSize[DT_EXTENDED_COMPLEX], 32u);
  EXPECT_EQ(hilTypeSize[DT_MBCS_CHARACTER], 2u);
  EXPECT_EQ(hilTypeSize[DT_FORTRAN_CHARACTER], 1u);
  // Four bytes whatever the width of a host pointer, so sizeof on a host pointer is no substitute
  // for this entry.
  EXPECT_EQ(hilTypeSize[DT_POINTER], 4u);
  // An aggregate has no size by type alone; 0 must not be taken as its real length.
  EXPECT_EQ(hilTypeSize[DT_AGGREGATE], 0u);
}

TEST(HilTables, OpcodeRows) {
  EXPECT_EQ(sizeof hilOpTable / sizeof hilOpTable[0], 63u);
  // The text operands are the inclusive range first to last. First 1 with last 0 is the empty
  // range, so a loop over it runs zero times; OP_NEG with 0 and 0 has exactly one. NumFixedOpnds
  // can be larger than the range: OP_IMPLIED_DO has five operands, of which 1 to 4 are text.
  const struct {
    uint32_t op;
    int first, last, fixed, count;
  } rows[] = {
      {OP_NOOP, 1, 0, 0, 0},      {OP_IMMEDIATE, 1, 0, 1, 0}, {OP_R_SUBSCRIPT, 1, 1, 4, 4},
      {OP_L_SUBSTRING, 0, 2, 3, 0}, {OP_CALL, 1, 1, 4, 4},    {OP_NEG, 0, 0, 1, 0},
      {OP_CONCAT, 0, 1, 2, 0},    {OP_CEXPR, 0, 2, 3, 0},     {OP_SECTION, 0, 3, 4, 0},
      {OP_IMPLIED_DO, 1, 4, 5, 0}, {OP_CONSTRUCTOR, 0, 0, 3, 3}, {OP_PALI, 1, 1, 2, 0},
      {OP_LABEL, 1, 0, 1, 0},     {OP_LAST, 1, 0, 0, 0},
  };
  for (const auto& r : rows) {
    const HilOpRow& row = hilOpTable[r.op];
    EXPECT_EQ(row.FirstTextOpnd, r.first) << r.op;
    EXPECT_EQ(row.LastTextOpnd, r.last) << r.op;
    EXPECT_EQ(row.NumFixedOpnds, r.fixed) << r.op;
    EXPECT_EQ(row.CountOpndPos, r.count) << r.op;
  }
  // Operands outside the text range carry another kind of value. OP_PALI's range starts at 1, so
  // its operand 0 is an alias index, and OP_CALL's ends at 1, so its operand 2 is a plain number.
  EXPECT_EQ(hilOpTable[OP_PALI].OpndKind[0], DATA_TYPE_AL_INDEX);
  EXPECT_EQ(hilOpTable[OP_IMMEDIATE].OpndKind[0], DATA_TYPE_int32);
  EXPECT_EQ(hilOpTable[OP_CALL].OpndKind[2], DATA_TYPE_uint32);
  EXPECT_STREQ(hilCountedOpndName[OP_CONSTRUCTOR], "OPND_CONSTR_VAL");
}

TEST(HilTables, KeywordValueKinds) {
  // A histogram of kinds, indexed by the kind itself. A table entry must stay below
  // DATA_TYPE_LAST, or the increment would write behind the array.
  int io[DATA_TYPE_LAST] = {};
  for (uint16_t k : hilIOKeywordKind) ++io[k];
  EXPECT_EQ(io[DATA_TYPE_ST_INDEX], 6);
  EXPECT_EQ(io[DATA_TYPE_DI_INDEX], 1);
  // 6 + 1 + 53 make 60 keywords with a value, one less than the 61 names of the group; the one
  // left over is IO_KEYWORD_LAST, checked next.
  EXPECT_EQ(io[DATA_TYPE_TX_INDEX], 53);
  EXPECT_EQ(hilIOKeywordKind[IO_KEYWORD_LAST], DATA_TYPE_NULL);
  EXPECT_EQ(hilIOKeywordKind[IO_KEYWORD_NML], DATA_TYPE_DI_INDEX);
  int pk[DATA_TYPE_LAST] = {};
  for (uint16_t k : hilPragmaKeywordKind) ++pk[k];
  EXPECT_EQ(pk[DATA_TYPE_DI_INDEX], 5);
  EXPECT_EQ(pk[DATA_TYPE_NAME_INDEX], 14);
  EXPECT_EQ(pk[DATA_TYPE_DE_INDEX], 2);
  EXPECT_EQ(pk[DATA_TYPE_int32], 6);
  // The five counts add up to the group's 46 names: 5 + 14 + 2 + 6 + 19.
  EXPECT_EQ(pk[DATA_TYPE_NULL], 19);  // 18 keywords without a value, and LAST
}

TEST(HilTables, IntrinsicSignatures) {
  // The IF_ group has 304 names, but IF_LAST has no signature row, which leaves 303. The loop
  // below stops before IF_LAST for the same reason, and its + 5 steps over the characters "IF_F_",
  // so "IF_F_ABORT" is compared as "ABORT".
  EXPECT_EQ(sizeof hilIntrinsicSig / sizeof hilIntrinsicSig[0], 303u);
  for (uint32_t c = 0; c < IF_LAST; ++c)
    EXPECT_STREQ(hilIntrinsicSig[c].Name, hilEnumNames[hilEnumBase[HIL_GROUP_IF_] + c] + 5);
  struct Arg {
    uint8_t type, size, flags;
  };
  const struct {
    uint32_t code;
    uint8_t rt, rs, n;
    // Five places are enough for the longest row here, IF_F_MVBITS. A flag of 1 marks an optional
    // argument, such as the second one of IF_F_AINT.
    Arg args[5];
  } rows[] = {
      {IF_F_ABORT, DT_NULL, 0, 0, {}},
      {IF_F_ABS, DT_SHORT_FLOAT, 4, 1, {{DT_SHORT_FLOAT, 4, 0}}},
      {IF_F_ACHAR, DT_FORTRAN_CHARACTER, 0, 1, {{DT_LONG_INTEGER, 4, 0}}},
      {IF_F_AINT, DT_SHORT_FLOAT, 4, 2, {{DT_SHORT_FLOAT, 4, 0}, {DT_LONG_INTEGER, 4, 1}}},
      {IF_F_ALLOCATED, DT_LONG_LOGICAL, 4, 1, {{DT_NULL, 0, 0}}},
      {IF_F_CSHIFT, DT_NULL, 0, 3, {{DT_NULL, 0, 0}, {DT_LONG_INTEGER, 4, 0}, {DT_LONG_INTEGER, 4, 1}}},
      {IF_F_DATE_AND_TIME, DT_NULL, 0, 4,
       {{DT_FORTRAN_CHARACTER, 0, 1}, {DT_FORTRAN_CHARACTER, 0, 1}, {DT_FORTRAN_CHARACTER, 0, 1},
        {DT_LONG_INTEGER, 4, 1}}},
      {IF_F_DCMPLX, DT_LONG_COMPLEX, 16, 2, {{DT_LONG_FLOAT, 8, 0}, {DT_LONG_FLOAT, 8, 1}}},
      {IF_F_MVBITS, DT_NULL, 0, 5,
       {{DT_LONG_INTEGER, 4, 0}, {DT_LONG_INTEGER, 4, 0}, {DT_LONG_INTEGER, 4, 0}, {DT_LONG_INTEGER, 4, 0},
        {DT_LONG_INTEGER, 4, 0}}},
      {IF_F_RESHAPE, DT_NULL, 0, 4,
       {{DT_NULL, 0, 0}, {DT_LONG_INTEGER, 4, 0}, {DT_NULL, 0, 1}, {DT_LONG_INTEGER, 4, 1}}},
      {IF_F_NUMBER_OF_PROCESSORS, DT_LONG_INTEGER, 4, 0, {}},
      {IF_F_LEADZ, DT_NULL, 0, 1, {{DT_NULL, 0, 0}}},
  };
  for (const auto& r : rows) {
    const HilIntrinsicSig& s = hilIntrinsicSig[r.code];
    EXPECT_EQ(s.ResultType, r.rt) << s.Name;
    EXPECT_EQ(s.ResultSize, r.rs) << s.Name;
    // An assertion, not an expectation: the loop below reads r.n arguments and would compare
    // unrelated entries if the counts differed.
    ASSERT_EQ(s.NumArgs, r.n) << s.Name;
    for (int i = 0; i < r.n; ++i) {
      EXPECT_EQ(s.Args[i].Type, r.args[i].type) << s.Name << i;
      EXPECT_EQ(s.Args[i].Size, r.args[i].size) << s.Name << i;
      EXPECT_EQ(s.Args[i].Flags, r.args[i].flags) << s.Name << i;
    }
  }
  // The rows without result type and arguments: the derivation from the
  // specifics leaves 66, NUMBER_OF_PROCESSORS among them; its fixed row has
  // a result type, so 65 remain.
  int empty = 0;
  // The comparison adds 0 or 1 per row. IF_F_ABORT counts, while IF_F_CSHIFT does not: its result
  // type is DT_NULL too, but it has three arguments.
  for (const HilIntrinsicSig& s : hilIntrinsicSig) empty += s.ResultType == DT_NULL && s.NumArgs == 0;
  EXPECT_EQ(empty, 65);
  // Derived rows: a named specific's types with the keywords' optional
  // flags; a code reached only through internal rows or non-candidate
  // specifics is empty; candidates that differ give DT_NULL.
  const HilIntrinsicSig& sum = hilIntrinsicSig[IF_F_SUM];
  // Stops the test before Args[1] and Args[2] are read from a row that is too short.
  ASSERT_EQ(sum.NumArgs, 3);
  EXPECT_EQ(sum.Args[1].Type, DT_LONG_INTEGER);
  EXPECT_EQ(sum.Args[1].Flags, 1);
  EXPECT_EQ(sum.Args[2].Type, DT_LONG_LOGICAL);
  EXPECT_EQ(hilIntrinsicSig[IF_F_FLOAT].ResultType, DT_SHORT_FLOAT);
  EXPECT_EQ(hilIntrinsicSig[IF_F_SNGL].NumArgs, 0);
  EXPECT_EQ(hilIntrinsicSig[IF_F_ZSQRT].ResultType, DT_NULL);
  EXPECT_EQ(hilIntrinsicSig[IF_F_MATMUL].NumArgs, 0);
}
