// The intrinsic table: its fixed rows, specifics, names and lookup order,
// and the lookup of names under the case, externals, language-level, size
// and promotion options.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "parser/nodes.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intrinsic.h"
#include "sema/spec/spec.h"
#include "sema_testkit.h"

namespace {

// Checks the fixed intrinsic tables and the functions that read them. One group of tests walks
// rows, specifics, keywords and names, and pins their counts, order and numbering, since ids are
// built from those positions. The other group looks names up and follows an id through default
// kinds, scaling and promotion. Options and default kinds are global and take effect at the next
// call, so tests change them between checks; messages add up within a test, and later counts
// include earlier ones.
class IntrinsicTableTest : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    memcpy(saved_settings_, autodbl_settings, sizeof saved_settings_);
  }
  void TearDown() override {
    memcpy(autodbl_settings, saved_settings_, sizeof saved_settings_);
    SemaTest::TearDown();
  }
  int32_t lookup(const char* text) { return lookup_intrinsic(name(text), NO_NODE); }
  // A NAME node whose token reads `text`.
  NodeId name_node(const char* text) {
    // Node, token and looked-up name are made to agree: the node holds the index of the token, and
    // the token's name word is set to the same name that the lookup receives.
    int32_t t = test_token(text, IDENTIFIER_TK);
    lex_tokens[t].name = name(text);
    return NodeId::from_word(static_cast<int32_t>(test_node(AST_NAME, {0, 0, t})));
  }
  int32_t lookup_at(const char* text) { return lookup_intrinsic(name(text), name_node(text)); }
  // The settings of AUTODBL(DBL): REAL and COMPLEX of kinds 4 and 8 promoted.
  static void promote_dbl() {
    // Clearing first leaves just the four entries set below; the table is restored after the test.
    memset(autodbl_settings, 0, sizeof saved_settings_);
    for (int type : {TYPE_REAL, TYPE_COMPLEX})
      for (int kind : {4, 8}) autodbl_settings[type * 6 + autodbl_kind_column[kind]] = 1;
    // The filled table has no effect while this option is 0, as the end of the promotion test
    // shows.
    file_options.autodbl.value = 1;
  }

 private:
  // Its length governs the save, the restore and the clearing of the settings, so it has to span
  // the whole table those steps touch.
  uint8_t saved_settings_[60];
};

// Listed in row order but counted from 0, so row r is at r - 1: the leading 12 belongs to row 1,
// ABS. Adding a specific to a row means changing its number here.
constexpr int kSpecificCounts[INTRINSIC_ROWS] = {
    12, 4, 4, 4, 3, 1, 1, 3, 3, 3, 1, 1, 3, 1, 4, 3, 1, 3, 3, 3, 3, 4, 6, 3, 4, 15, 15, 8, 3, 7, 3, 3, 1, 1,
    1, 15, 2, 2, 9, 4, 1, 2, 1, 3, 3, 7, 3, 3, 3, 7, 2, 1, 6, 6, 5, 5, 1, 5, 4, 1, 15, 5, 4, 5, 5, 4, 4, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 7, 3, 1, 1, 8, 4, 10, 7, 3, 3, 1, 1, 1, 8, 4, 6, 9, 3, 3, 1, 1, 9, 7, 1, 3, 9,
    6, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 11, 6, 6, 6, 3, 1, 1, 3, 3, 1, 1, 1, 1, 1, 8, 4, 7, 3, 3, 1, 3, 1, 7,
    1, 1, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 4, 3, 3, 3, 3, 1, 1, 6, 6, 6, 6, 3, 1, 4, 4, 1, 1, 1, 1, 1, 1};

TEST_F(IntrinsicTableTest, RowsAndTheirSpecifics) {
  int total = 0;
  // Rows are numbered from 1. Row 0 stays blank, which lets an id of 0 mean that a name is no
  // intrinsic.
  for (int r = 1; r <= INTRINSIC_ROWS; ++r) {
    const intrinsic_row& row = intrinsic_row_entry(r);
    EXPECT_NE(row.name, 0) << r;
    EXPECT_EQ(row.specific_count, kSpecificCounts[r - 1]) << intrinsic_name(row.name);
    for (int n = 0; n < row.specific_count; ++n) {
      const intrinsic_specific& s = intrinsic_specific_entry(r, n);
      EXPECT_NE(s.name, 0) << r << " " << n;
      EXPECT_GE(s.intrinsic_code, 0);
      EXPECT_LT(s.intrinsic_code, F_CODE_COUNT);
      // An alias of 0 means none; otherwise it must be the id of a generic and not of another
      // specific.
      if (s.alias) {
        EXPECT_TRUE(is_generic_intrinsic_id(s.alias)) << r << " " << n;
      }
    }
    // The entry just behind the last specific has name 0, so a reader can stop there without
    // knowing the count.
    EXPECT_EQ(intrinsic_specific_entry(r, row.specific_count).name, 0);
    EXPECT_LE(row.specific_count, INTRIN_MAX_SPECIFICS);
    total += row.specific_count;
  }
  EXPECT_EQ(total, INTRINSIC_SPECIFICS);
  EXPECT_EQ(intrinsic_row_entry(0).name, 0);
  EXPECT_EQ(intrinsic_row_entry(171).name, 0);
  EXPECT_STREQ(intrinsic_name(intrinsic_row_entry(1).name), "ABS");
  EXPECT_STREQ(intrinsic_name(intrinsic_row_entry(130).name), "SIN");
  EXPECT_STREQ(intrinsic_name(intrinsic_row_entry(170).name), "SYSTEM");
  // Pins the ends of the code list: it runs from 0 to 302, which makes 303 codes. A code inserted
  // anywhere would shift the later ones.
  EXPECT_EQ(F_ABORT, 0);
  EXPECT_EQ(F_LEADZ, 302);
  EXPECT_EQ(F_CODE_COUNT, 303);
}

TEST_F(IntrinsicTableTest, RowFieldsAndSpecificFields) {
  const intrinsic_row& abs = intrinsic_row_entry(1);
  // This position gives the id 1 * 256 + 5 = 261 when ABS is used with the usual kinds.
  EXPECT_EQ(abs.default_specific, 5);
  // -1 says there is no KIND= argument; positions count from 0, so CMPLX below has 2 for its
  // third.
  EXPECT_EQ(abs.kind_position, -1);
  EXPECT_EQ(abs.flags, INTR_ELEMENTAL | INTR_F77 | INTR_F90 | INTR_HIL_ARGS | INTR_FOLDABLE);
  EXPECT_EQ(abs.fold, &fold_abs);
  EXPECT_EQ(abs.result_shape, &result_shape_first);
  EXPECT_EQ(abs.result_type, nullptr);
  const intrinsic_specific& iabs = intrinsic_specific_entry(1, 3);
  EXPECT_STREQ(intrinsic_name(iabs.name), "iabs");
  EXPECT_EQ(iabs.intrinsic_code, F_IABS);
  EXPECT_EQ(iabs.result, 0x104);
  EXPECT_EQ(iabs.arguments[0], 0x104);
  EXPECT_EQ(iabs.flags, INTR_SPEC_F77 | INTR_SPEC_F90 | INTR_SPEC_NAME_ONLY);
  // The specific sits in the row of ABS but points to the generic of row 2, which is why looking
  // up "iabs" gives 2 * 256 + 255 = 767 and not an id of row 1.
  EXPECT_EQ(iabs.alias, make_intrinsic_id(2, INTRIN_GENERIC));
  // CMPLX: KIND= third, the argument check of its own, COMMON_KIND.
  const intrinsic_row& cmplx = intrinsic_row_entry(26);
  EXPECT_EQ(cmplx.kind_position, 2);
  EXPECT_TRUE(cmplx.flags & INTR_CHECK_HANDLER);
  EXPECT_TRUE(cmplx.flags & INTR_COMMON_KIND);
  EXPECT_TRUE(cmplx.flags & INTR_F77_DEFAULT_KIND);
  // LBOUND: every handler letter but L; the CVMG rows share one check.
  EXPECT_EQ(intrinsic_row_entry(69).flags & 0x1a81u,
            INTR_TYPE_HANDLER | INTR_CHECK_HANDLER | INTR_FOLDABLE | INTR_RESTRICTED_HANDLER);
  EXPECT_EQ(intrinsic_row_entry(157).check_args, intrinsic_row_entry(161).check_args);
  // The special type codes: default kind, length-1 CHARACTER, actual
  // argument's type, procedure argument, the error type.
  EXPECT_EQ(intrinsic_specific_entry(24, 0).result, 0x1ff);
  EXPECT_EQ(intrinsic_specific_entry(3, 2).result, INTR_CHAR1_LEN1);
  EXPECT_EQ(intrinsic_specific_entry(89, 0).result, INTR_ARG_TYPE_BASE);
  EXPECT_EQ(intrinsic_specific_entry(169, 0).arguments[1], INTR_PROCEDURE_ARG);
  EXPECT_EQ(intrinsic_specific_entry(155, 0).result, 2048);
  EXPECT_EQ(intrinsic_specific_entry(155, 0).flags, INTR_SPEC_POINTER);
  EXPECT_EQ(intrinsic_specific_entry(162, 0).flags, INTR_SPEC_DEFAULT_RESULT | 0x8000000u);
  // b19, b24 and b27 as they stand.
  EXPECT_TRUE(intrinsic_row_entry(37).flags & 0x80000);
  EXPECT_TRUE(intrinsic_row_entry(157).flags & 0x1000000);
  EXPECT_TRUE(intrinsic_row_entry(163).flags & 0x8000000);
  // With -1 the row has no default specific, so code that completes a generic id must handle this
  // case before using the value as a position.
  EXPECT_EQ(intrinsic_row_entry(115).default_specific, -1);  // __REAL
}

TEST_F(IntrinsicTableTest, NameTableFixedPositions) {
  const std::pair<int, const char*> fixed[] = {{0, ""},           {1, "----"}, {2, "ABORT"},  {3, "ABS"},
                                               {174, "VERIFY"},   {175, "__DPROD"}, {183, "_qvrtdloc"},
                                               {184, "a"},        {422, "zsqrt"}};
  for (auto& [index, text] : fixed) EXPECT_STREQ(intrinsic_name(index), text) << index;
  // Names ascend by character code from index 1 on: capitals come first, then names starting with
  // an underscore, then small letters. The empty name at 0 lies outside this order.
  for (int i = 2; i < INTRINSIC_NAMES; ++i)
    EXPECT_LT(strcmp(intrinsic_name(i - 1), intrinsic_name(i)), 0) << intrinsic_name(i);
  // An index past the end or below 0 gives an empty string, not a read outside the table.
  EXPECT_STREQ(intrinsic_name(INTRINSIC_NAMES), "");
  EXPECT_STREQ(intrinsic_name(-1), "");
}

TEST_F(IntrinsicTableTest, LookupTableOrderAndKeywordFlags) {
  EXPECT_STREQ(intrinsic_lookup_table[0].name, "_qvrtdloc");
  // Strictly ascending, so a name cannot occur twice.
  for (int i = 1; i < INTRINSIC_LOOKUPS; ++i)
    EXPECT_LT(strcmp(intrinsic_lookup_table[i - 1].name, intrinsic_lookup_table[i].name), 0)
        << intrinsic_lookup_table[i].name;
  for (const auto& e : intrinsic_lookup_table) {
    // Names are stored in small letters, so "SQRT" is found just when case is ignored.
    for (const char* p = e.name; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << e.name;
  }
  std::set<int> flags;
  for (int r = 1; r <= INTRINSIC_ROWS; ++r)
    for (int p = 0; intrinsic_keyword_entry(r, p).name != 0; ++p) flags.insert(intrinsic_keyword_entry(r, p).flags);
  // Collects the distinct flag values over all keywords; a new combination in any row fails here.
  EXPECT_EQ(flags, (std::set<int>{4, 5, 6, 7, 8, 9, 16}));
  EXPECT_EQ(intrinsic_row_entry(165).keyword_count, 0);  // ABORT
  EXPECT_STREQ(intrinsic_name(intrinsic_keyword_entry(100, 3).name), "to");
  EXPECT_EQ(intrinsic_keyword_entry(100, 3).flags, 16);
}

TEST_F(IntrinsicTableTest, LookupOfNames) {
  // The ids show three outcomes: a generic gives position 255, a name such as dsin gives its own
  // specific, 130 * 256 + 1, and internal names such as __iabs give 0 although the table of names
  // holds them.
  const std::pair<const char*, int32_t> cases[] = {
      {"sin", make_intrinsic_id(130, 255)},     {"abs", make_intrinsic_id(1, 255)},
      {"iabs", make_intrinsic_id(2, 255)},      {"float", make_intrinsic_id(116, 255)},
      {"max0", make_intrinsic_id(82, 255)},     {"dprod", make_intrinsic_id(42, 0)},
      {"dsin", make_intrinsic_id(130, 1)},      {"SQRT", make_intrinsic_id(136, 255)},
      {"_qvrtdloc", make_intrinsic_id(155, 255)}, {"zsqrt", make_intrinsic_id(136, 5)},
      {"__iabs", 0},                            {"__real", 0},
      {"real", make_intrinsic_id(114, 255)},    {"notanintrinsic", 0},
  };
  for (auto& [text, id] : cases) EXPECT_EQ(lookup(text), id) << text;
  EXPECT_EQ(only_message(), "");
}

TEST_F(IntrinsicTableTest, LongNames) {
  std::string n250(247, 'x');
  // The name starts with a real intrinsic, so a comparison that stopped after "sin" would wrongly
  // find it. Lengths 250, 251 and 600 are tried.
  n250 = "sin" + n250;
  ASSERT_EQ(n250.size(), 250u);
  EXPECT_EQ(lookup(n250.c_str()), 0);
  EXPECT_EQ(lookup((n250 + "y").c_str()), 0);
  EXPECT_EQ(lookup(std::string(600, 'q').c_str()), 0);
}

TEST_F(IntrinsicTableTest, MixedCaseAndExternals) {
  file_options.mixed.value = 1;
  // With case significant, capitals no longer match the small letters of the table.
  EXPECT_EQ(lookup("SIN"), 0);
  EXPECT_EQ(lookup("sin"), make_intrinsic_id(130, 255));
  file_options.mixed.value = 0;
  // The option holds several names separated by blanks; each is taken out of the lookup, while
  // tan, which is not listed, is still found.
  file_options.externals.value = strdup("cos sin");
  EXPECT_EQ(lookup("sin"), 0);
  EXPECT_EQ(lookup("cos"), 0);
  EXPECT_EQ(lookup("si"), 0);
  EXPECT_EQ(lookup("tan"), make_intrinsic_id(139, 255));
}

TEST_F(IntrinsicTableTest, LanguageLevelMessages) {
  file_options.langlvl.value = 514;  // 90STD
  // The message does not make the lookup fail: the id is returned as usual.
  EXPECT_EQ(lookup_at("acosd"), make_intrinsic_id(5, 255));
  EXPECT_EQ(only_message(), "7266 Use of intrinsic 'acosd' is not permitted in standard Fortran.");
  EXPECT_EQ(lookup("cosd"), make_intrinsic_id(31, 255));  // no node: no message
  EXPECT_EQ(lookup_at("sin"), make_intrinsic_id(130, 255));
  // Still one message, so neither cosd without a node nor the standard name sin added another.
  EXPECT_EQ(messages().size(), 1u);
  file_options.langlvl.value = 258;  // 77STD
  EXPECT_EQ(lookup_at("achar"), make_intrinsic_id(3, 255));
  EXPECT_EQ(lookup_at("dsin"), make_intrinsic_id(130, 1));
  EXPECT_EQ(lookup_at("cdsin"), make_intrinsic_id(130, 4));
  // One message from acosd plus those for achar and cdsin; dsin is accepted at this level.
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[1].text, "Use of intrinsic 'achar' is not permitted in standard Fortran.");
  EXPECT_EQ(messages()[2].text, "Use of intrinsic 'cdsin' is not permitted in standard Fortran.");
  file_options.langlvl.value = 516;  // 90EXT
  EXPECT_EQ(lookup_at("cdsin"), make_intrinsic_id(130, 4));
  EXPECT_EQ(messages().size(), 3u);
}

TEST_F(IntrinsicTableTest, UnknownReferenceKindIsFatal) {
  file_options.langlvl.value = 514;
  // The lookup has a message to place, because acosd is refused at this level, and the node it
  // gets is of a kind it does not handle.
  NodeId odd = NodeId::from_word(static_cast<int32_t>(test_node(AST_BINARY_OP, {0, 0, 0, 0, 0})));
  EXPECT_EXIT(lookup_intrinsic(name("acosd"), odd), testing::ExitedWithCode(255),
              "terminating compiler: Unknown type in Is_Intrinsic");
}

TEST_F(IntrinsicTableTest, DefaultKindsAndScaling) {
  EXPECT_EQ(Check4Def(0x1ff), 0x104);
  EXPECT_EQ(Check4Def(0x3ff), 0x304);
  EXPECT_EQ(Check4Def(0x208), 0x208);
  // A code that does not end in 0xff passes through unchanged, even when it is far larger than an
  // ordinary type code.
  EXPECT_EQ(Check4Def(90000), 90000);
  // Type 5 has no default kind to put in place of 0xff, so the call ends the program.
  EXPECT_EXIT(Check4Def(0x5ff), testing::ExitedWithCode(255), "terminating compiler: Check4Def");
  EXPECT_EQ(type_kinds_match(0x1ff, 0x104), 1);
  // A kind of 0 matches any kind of the same type, and a code of 0 on the next line matches any
  // type; otherwise both type and kind must agree.
  EXPECT_EQ(type_kinds_match(0x100, 0x108), 1);
  EXPECT_EQ(type_kinds_match(0, 0x208), 1);
  EXPECT_EQ(type_kinds_match(0x104, 0x108), 0);
  EXPECT_EQ(type_kinds_match(0x104, 0x204), 0);
  EXPECT_EQ(type_kinds_match(0x5ff, 0x5ff), 1);  // no fatal here
  EXPECT_EQ(scale_default_kind(0x208), 0x208);
  // Kinds scale by the default divided by 4. With 8 an integer of 4 becomes 8, and one of 8 would
  // become 16 but is held at 8; a real of 8 becomes 16.
  default_integer_kind = default_logical_kind = 8;
  default_real_kind = 8;
  EXPECT_EQ(Check4Def(0x4ff), 0x408);
  EXPECT_EQ(scale_default_kind(0x104), 0x108);
  EXPECT_EQ(scale_default_kind(0x108), 0x108);  // 16 taken as 8
  EXPECT_EQ(scale_default_kind(0x208), 0x210);
  EXPECT_EQ(scale_default_kind(0x310), 0x310);  // 32 taken as 16
  EXPECT_EQ(scale_default_kind(0x501), 0x501);
  default_integer_kind = 2;
  // The same rule downwards: 4 * 2 / 4 = 2.
  EXPECT_EQ(scale_default_kind(0x104), 0x102);
}

TEST_F(IntrinsicTableTest, DefaultSpecificUnderIntsize) {
  // The ids are looked up once and reused, since they name generics and do not depend on the
  // default kinds.
  int32_t iabs = lookup("iabs"), abs = lookup("abs");
  EXPECT_EQ(default_specific(iabs), 514);
  EXPECT_EQ(default_specific(abs), 261);
  default_integer_kind = default_logical_kind = 8;
  EXPECT_EQ(default_specific(iabs), 515);
  EXPECT_EQ(default_specific(abs), 261);
  default_integer_kind = default_logical_kind = 2;
  EXPECT_EQ(default_specific(iabs), 513);
  // The integer kinds go back to 4 so that the results below come from the real kind alone.
  default_integer_kind = default_logical_kind = 4;
  default_real_kind = 8;
  EXPECT_EQ(default_specific(abs), make_intrinsic_id(1, 6));  // DABS
  // A specific id is scaled too: the result of DPROD, 0x208, becomes 0x210, which is the result of
  // specific 1.
  EXPECT_EQ(default_specific(make_intrinsic_id(42, 0)), make_intrinsic_id(42, 1));  // QPROD
}

TEST_F(IntrinsicTableTest, PromotionOfSpecifics) {
  promote_dbl();
  // Promotion moves REAL(8) to REAL(16), so specific 1 becomes specific 2. The generic on the next
  // line is left for later, when its specific is chosen.
  EXPECT_EQ(lookup_at("dsin"), make_intrinsic_id(130, 2));  // qsin
  EXPECT_EQ(lookup_at("sin"), make_intrinsic_id(130, 255));  // a generic stays
  EXPECT_EQ(only_message(), "");
  EXPECT_EQ(lookup_at("imax1"), make_intrinsic_id(84, 2));
  EXPECT_EQ(only_message(), "5540 Function can not be promoted - no function change made.");
  // The same id without a node is returned without a second message, so the count below stays at
  // 1.
  EXPECT_EQ(promote_intrinsic_specific(make_intrinsic_id(84, 2), NO_NODE), make_intrinsic_id(84, 2));
  EXPECT_EQ(messages().size(), 1u);
  // A generic id is first completed to its default, specific 0, and then promoted to specific 1.
  // Row 115 on the next line has no default, so its id comes back unchanged.
  EXPECT_EQ(promote_intrinsic_specific(make_intrinsic_id(130, 255), NO_NODE), make_intrinsic_id(130, 1));
  EXPECT_EQ(promote_intrinsic_specific(make_intrinsic_id(115, 255), NO_NODE), make_intrinsic_id(115, 255));
  // The table is still filled here, but with the option at 0 dsin keeps specific 1.
  file_options.autodbl.value = 0;
  EXPECT_EQ(lookup_at("dsin"), make_intrinsic_id(130, 1));
}

}  // namespace
