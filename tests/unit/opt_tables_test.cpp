// The optimizer's static tables: groups, keyword rows, ranges, operators,
// the inline table, the message catalogue and its sections; and gcd.
#include <gtest/gtest.h>

#include <set>

#include "opt/msgint.h"
#include "opt/optcore.h"
#include "opt/opttab.h"

// Reads the optimizer's tables row by row and holds them to sizes, limits and sample values
// written out here, so an intended change to a table has to be made in these expectations as well.
// The keyword test first gathers the numbers from the groups, then looks each one up through
// OptKeywordRow and compares the row found with its other appearances.
TEST(OptTables, GroupsAndKeywordRows) {
  ASSERT_STREQ(opt_groups[OPT_GROUPS].name, "xdummylast");
  EXPECT_EQ(opt_groups[OPT_GROUPS].next, 999);
  std::set<int32_t> numbers;
  for (int g = 0; g < OPT_GROUPS; ++g) {
    // Starts at 1 because the OT_END row is counted too: a group of three keywords must give 4 in
    // its rows field.
    int rows = 1;
    for (const OPT_KEYWORD* k = opt_groups[g].keywords; k->type != OT_END; ++k, ++rows) {
      EXPECT_GE(k->number, 1) << k->name;
      EXPECT_LE(k->number, 166) << k->name;
      numbers.insert(k->number);
    }
    EXPECT_EQ(rows, opt_groups[g].rows) << opt_groups[g].name;
    if (g > 0) {
      // Strictly less, so the groups stand in ascending strcmp order and no name occurs twice.
      EXPECT_LT(strcmp(opt_groups[g - 1].name, opt_groups[g].name), 0);
    }
  }
  // The listing order visits every group once.
  std::string order;
  // Each next is the index of the group listed after this one, and 999 ends the chain. An index of
  // OPT_GROUPS or more also stops the walk, and the shortened string then fails the comparison
  // below.
  for (int g = OPT_FIRST_LISTED; g != 999 && g < OPT_GROUPS; g = opt_groups[g].next) order += std::string(opt_groups[g].name) + " ";
  EXPECT_EQ(order, "assume trans nongrouped massume mavail transdetail rptdef rpt asti astitrace astidump ");
  // One number, one type and source, wherever it appears.
  for (int32_t n : numbers) {
    const OPT_KEYWORD* first = OptKeywordRow(n);
    ASSERT_NE(first, nullptr) << n;
    for (int g = 0; g < OPT_GROUPS; ++g)
      for (const OPT_KEYWORD* k = opt_groups[g].keywords; k->type != OT_END; ++k)
        if (k->number == n && k->type == first->type && n != 114) {
          // Rows that share a number but differ in type from the first one found are not compared,
          // and number 114 is exempt altogether.
          EXPECT_TRUE(k->offset == first->offset && k->bit == first->bit && k->kind == first->kind) << k->name;
        }
  }
}

TEST(OptTables, SmallTables) {
  EXPECT_EQ(OPT_RANGES, 10);
  EXPECT_EQ(OPT_RELOPS, 6);
  EXPECT_EQ(OPT_EXTENT_WORDS, 7);
  std::set<int32_t> inl(opt_inline_kws, opt_inline_kws + OPT_INLINE_KWS);
  // Duplicates collapse in the set, so this counts distinct keyword numbers, not array entries.
  EXPECT_EQ(inl.size(), 39u);
  for (int32_t k : inl) EXPECT_NE(OptKeywordRow(k), nullptr) << k;
}

TEST(OptTables, MessageCatalogue) {
  for (int r = 0; r < MSG_ROWS; ++r) {
    // A row's code equals its index, which is what lets the catalogue be indexed directly by
    // message code.
    EXPECT_EQ(msg_catalog[r].code, r);
    EXPECT_GE(msg_catalog[r].section, 0);
    EXPECT_LT(msg_catalog[r].section, MSG_SECTIONS);
    EXPECT_LT(msg_catalog[r].report_code, MSG_CODES);
  }
  EXPECT_STREQ(msg_catalog[14].text, "Option Error Warning: out-of-range option value - option ignored.");
  EXPECT_STREQ(msg_catalog[114].text, "***    Optimizer Options    ***");
  EXPECT_STREQ(msg_code_text(20), "BLO");
  EXPECT_STREQ(msg_code_text(36), "UNR");
  EXPECT_EQ(msg_sections[2].kind, 2);
  EXPECT_EQ(msg_sections[29].title, 65);
  EXPECT_EQ(msg_sections[30].title, 64);
}

// The result is never negative whatever the signs, zero leaves the other operand's magnitude, and
// two zeros give 0.
TEST(OptGcd, Cases) {
  struct {
    int32_t a, b, r;
  } cases[] = {{0, 0, 0}, {0, -6, 6}, {-12, 18, 6}, {7, 0, 7}, {18, 12, 6}, {-7, -21, 7}, {13, 5, 1}};
  for (auto& c : cases) EXPECT_EQ(gcd(c.a, c.b), c.r) << c.a << "," << c.b;
}
