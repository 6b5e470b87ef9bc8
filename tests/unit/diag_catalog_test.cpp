// The message catalogue: its data file and its lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diag/msgcat.h"
#include "diag/msgnames.h"

namespace {

// Holds a catalogue row as the data file gives it, so the lookup functions can be checked against
// the table itself.
struct Row {
  int number;
  char letter;
  const char* text;
};
// The data file is included inside the initialiser, where each MSG line expands to one braced row.
// The vector is static, so it is built on the first call and shared by the tests.
const std::vector<Row>& rows() {
  static const std::vector<Row> all = {
#define MSG(number, letter, text) {number, letter, text},
#include "diag/messages.def"
#undef MSG
  };
  return all;
}

// Two rows of component 30 are placeholders with wording of their own, so they are recognised by
// number.
bool is_placeholder(const Row& r) {
  return strcmp(r.text, "Dummy") == 0 || r.number == 30000 || r.number == 30005;
}

}  // namespace

TEST(Catalogue, RowCountsPerComponent) {
  const std::map<int, int> expected = {{1, 28},  {2, 141}, {3, 235}, {4, 558},
                                       {5, 614}, {6, 544}, {7, 340}, {30, 6}};
  std::map<int, int> seen;
  // The thousands of a number give the component and the rest the row within it: 2094 is row 94 of
  // component 2.
  for (const Row& r : rows()) ++seen[r.number / 1000];
  EXPECT_EQ(seen, expected);
  for (auto [comp, count] : expected) EXPECT_EQ(msg_component_rows(comp), count) << comp;
  // Counting rows of an unknown component gives 0, whereas looking up a text there ends the
  // process.
  EXPECT_EQ(msg_component_rows(8), 0);
  EXPECT_EQ(rows().size(), 2466u);
}

TEST(Catalogue, NumbersAreUniqueAndDenseFromZero) {
  std::map<int, std::set<int>> indexes;
  for (const Row& r : rows()) {
    // The insertion reports false for a number already seen, which exposes duplicates.
    EXPECT_TRUE(indexes[r.number / 1000].insert(r.number % 1000).second) << r.number;
  }
  for (auto& [comp, set] : indexes) {
    EXPECT_EQ(*set.begin(), 0) << comp;
    // With duplicates ruled out, a first index of 0 and a last index of size minus one leave no
    // room for gaps: six rows must be 0 to 5.
    EXPECT_EQ(*set.rbegin(), (int)set.size() - 1) << comp;
  }
}

TEST(Catalogue, TextsAndPlaceholders) {
  int texts = 0, dummies = 0;
  for (const Row& r : rows()) {
    if (strcmp(r.text, "Dummy") == 0) ++dummies;
    if (!is_placeholder(r)) ++texts;
    if (is_placeholder(r)) {
      EXPECT_EQ(r.letter, 'U') << r.number;
    }
    EXPECT_NE(strchr("IWLESUR", r.letter), nullptr) << r.number;
    // Compares two conditions, so it fails both if another row has the letter R and if 30003 lacks
    // it.
    EXPECT_EQ(r.letter == 'R', r.number == 30003) << r.number;
  }
  // The 1009 texts, the 1455 dummies and the two special placeholders add up to the 2466 rows.
  EXPECT_EQ(texts, 1009);
  EXPECT_EQ(dummies, 1455);
  // Row 0 of every component and a few placeholders inside the ranges.
  for (int n : {1000, 2000, 3000, 4000, 5000, 6000, 7000, 2005, 2093, 4550, 6526, 7283})
    EXPECT_STREQ(msg_text(n), "Dummy") << n;
  EXPECT_STREQ(msg_text(30000), "Dummy Message don't use this.");
  EXPECT_STREQ(msg_text(30005), "Last one - don't use this either.");
  EXPECT_STRNE(msg_text(2004), "Dummy");
  EXPECT_STRNE(msg_text(2094), "Dummy");
}

TEST(Catalogue, Lookups) {
  // Texts come back unformatted, with %s still in place for the caller to fill.
  EXPECT_STREQ(msg_text(30003), "%s  ");
  EXPECT_EQ(msg_severity(30003), 'R');
  EXPECT_STREQ(msg_text(2094), "ZRQ Quarling FORTRAN 90 Compiler  Version 00.00.00 --- %s");
  EXPECT_EQ(msg_severity(2094), 'W');
  EXPECT_STREQ(msg_text(2044), "Option '%s' is not a valid option on Linux.");
  EXPECT_STREQ(msg_text(2045), "Option '%s' is only allowed on Linux.");
  // A maintenance note after a text is not part of it.
  EXPECT_STREQ(msg_text(4053), "Must be an specification expression.");
  EXPECT_STREQ(msg_text(5552), "The absolute value of \"SHIFT\" must be less than or equal to %s.");
  EXPECT_EQ(msg_severity(7339), 'L');
  EXPECT_STREQ(msg_text(6065), "%VAL must not be specified as an array subscript of '%s'.");
}

TEST(Catalogue, Identifiers) {
  // An identifier joins the component digit and the row padded to three digits, so 3001 gives
  // KRC3-001. Component 30 appears as 9.
  const std::pair<int, const char*> cases[] = {
      {2094, "KRC2-094"}, {7339, "KRC7-339"}, {30003, "KRC9-003"},
      {3001, "KRC3-001"}, {1000, "KRC1-000"}, {6526, "KRC6-526"}};
  for (auto [n, id] : cases) EXPECT_STREQ(msg_id(n), id) << n;
  // Both calls return the same buffer, so the second overwrites the first; a caller that needs two
  // identifiers at once must copy one.
  const char* first = msg_id(2094);
  const char* second = msg_id(3001);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "KRC3-001");
}

// The names are generated from the table: one per row, from the text's
// words, with the number where the text is long, the name is shared or the
// text has no word.
TEST(Catalogue, NamesComeFromTheTable) {
  EXPECT_EQ(msg::kNameCount, (int)rows().size());
  // Rows 2003 and 2138 share the same words, so both names carry their number; 5185 is named by
  // its number alone.
  const std::pair<int, int> cases[] = {{msg::MUST_BE_A_CONSTANT_EXPRESSION, 1022},
                                       {msg::SYNTAX_ERROR_TOKEN_IGNORED, 3153},
                                       {msg::K4010_LENGTH_SPECIFIER_IS_NOT, 4010},
                                       {msg::K2003_OBJECT_FILE_CREATED, 2003},
                                       {msg::K2138_OBJECT_FILE_CREATED, 2138},
                                       {msg::K5185, 5185},
                                       {msg::K1000_DUMMY, 1000},
                                       {msg::K30005_LAST_ONE_DONT_USE_THIS, 30005}};
  for (auto [name, number] : cases) EXPECT_EQ(name, number);
  EXPECT_STREQ(msg_text(msg::SYNTAX_ERROR_TOKEN_IGNORED), "Syntax error: token ignored.");
}

TEST(CatalogueDeath, UnknownComponentIsFatal) {
  // The call runs in a child process, so its exit does not end the test run; the message is
  // matched against stderr.
  EXPECT_EXIT(msg_text(8001), testing::ExitedWithCode(255), "terminating compiler: Unknown component id");
  EXPECT_EXIT(msg_severity(31000), testing::ExitedWithCode(255), "Unknown component id");
}
