// The attribute and cross reference section through its tables: references
// stored under names with token positions from a fake token table, the
// section written into memory.
#include <map>

#include "diag/xref.h"
#include "diag_fixture.h"

namespace {

// Token t stands at file 0, line t / 100, column t % 100.
void fake_position(int32_t token, int* file, int* line, int* column) {
  *file = 0;
  *line = token / 100;
  *column = token % 100;
}

// The attribute hook is a plain function and has no way to reach the fixture, so the words come
// through this pointer. It is valid between SetUp and TearDown of one test.
std::map<int32_t, std::string>* fake_words = nullptr;
// Appends the text stored for the entity and leaves the line alone when there is none, so a test
// that fills no words gets entries without attributes.
void fake_attributes(std::string& line, int32_t entity, int32_t) {
  auto it = fake_words->find(entity);
  if (it != fake_words->end()) line += it->second;
}

// Puts the fake hooks in place of the current ones for one test and turns the listing on. A test
// picks its options, adds references and compares the text that section() returns.
class XrefTest : public DiagTest {
 protected:
  XrefHooks saved;
  std::map<int32_t, std::string> words;

  void SetUp() override {
    DiagTest::SetUp();
    saved = xref_hooks();
    fake_words = &words;
    // The first two hooks stay null; the tests supply just positions and attribute texts.
    set_xref_hooks({nullptr, nullptr, fake_position, fake_attributes});
    file_options.generate_listing.value = 1;
    capture_listing();
  }
  void TearDown() override {
    // Some tests store references without writing a section, so the tables are emptied here,
    // before the hooks change back and the words go away.
    xref_reset_unit();
    set_xref_hooks(saved);
    fake_words = nullptr;
    DiagTest::TearDown();
  }
  void options(int xref, int attr, int full = 0) {
    file_options.xref.value = xref;
    file_options.attr.value = attr;
    file_options.xref_full.value = full;
  }
  // Writing empties the tables, so a second call in the same test shows just what was added since
  // the first.
  std::string section() {
    write_xref_section();
    return captured_listing();
  }
  // Pads to the 33 columns of the name field: "a1" gets 31 blanks. The name may have at most 33
  // characters, because the subtraction is unsigned.
  static std::string column(const std::string& name) { return name + std::string(33 - name.size(), ' '); }
  // The start of an entry: a new line and the name column.
  static std::string entry(const std::string& name) {
    std::string text = "\n";
    text += column(name);
    return text;
  }
};

// The acceptance unit: n declared SAVE at 2.20, set at 4.3, read at 5.6;
// ab declared at 3.11 and set at 5.3; a1 declared at 3.8 and read at 5.11;
// the program name declared only.
TEST_F(XrefTest, SectionOfTheAcceptanceUnit) {
  options(1, 1);
  // The key is the entity number given to add_xref. Entity 1 has a text as well, so p is missing
  // from the section because it is declared only, not for want of attributes.
  words = {{1, "Program "}, {2, "Save Integer(4) "}, {3, "Real(4) "}, {4, "Real(4) (1:10) "}};
  add_xref("p", 109, XREF_DECLARE, 1, 0);
  add_xref("n", 220, XREF_DECLARE, 2, 0);
  add_xref("a1", 308, XREF_DECLARE, 3, 0);
  add_xref("ab", 311, XREF_DECLARE, 4, 0);
  add_xref("n", 403, XREF_SET, 2, 0);
  add_xref("ab", 503, XREF_SET, 4, 0);
  add_xref("n", 506, XREF_PLAIN, 2, 0);
  add_xref("a1", 511, XREF_PLAIN, 3, 0);
  std::string blanks(33, ' ');
  EXPECT_EQ(section(),
            "\n>>>>> ATTRIBUTE AND CROSS REFERENCE SECTION <<<<<\n"
            + entry("IDENTIFIER NAME") + "CROSS REFERENCE AND ATTRIBUTES\n"
            + entry("a1") + "Real(4) \n" + blanks + "0-3.8$  0-5.11\n"
            + entry("ab") + "Real(4) (1:10) \n" + blanks + "0-3.11$  0-5.3@\n"
            + entry("n") + "Save Integer(4) \n" + blanks + "0-2.20$  0-4.3@  0-5.6\n");
  EXPECT_EQ(xref_identifier_count(), 0) << "the section empties the tables";
}

TEST_F(XrefTest, HeadingAndEntriesFollowTheOptions) {
  struct Case {
    int xref, attr, full;
    const char* heading;
    // Whether p, which is declared and not used again, gets an entry; the full option decides it.
    bool lists_declared_only;
  } cases[] = {
      {1, 0, 0, "CROSS REFERENCE\n", false},
      {0, 1, 0, "ATTRIBUTES\n", false},
      {1, 1, 1, "CROSS REFERENCE AND ATTRIBUTES\n", true},
  };
  for (const Case& c : cases) {
    options(c.xref, c.attr, c.full);
    add_xref("p", 109, XREF_DECLARE, 1, 0);
    add_xref("x", 205, XREF_PLAIN, 2, 0);
    std::string text = section();
    EXPECT_NE(text.find(column("IDENTIFIER NAME") + c.heading), std::string::npos) << text;
    // The newline and the blank tie the match to a whole name at the start of a line.
    EXPECT_EQ(text.find("\np ") != std::string::npos, c.lists_declared_only) << text;
    EXPECT_NE(text.find("\nx "), std::string::npos) << text;
    // With attributes alone x still has its entry, but no positions.
    EXPECT_EQ(text.find("0-2.5") != std::string::npos, c.xref == 1) << text;
  }
}

TEST_F(XrefTest, WithoutXrefOnlyTheFirstReferenceIsKept) {
  options(0, 1);
  EXPECT_GE(add_xref("v", 101, XREF_DECLARE, 7, 0), 0);
  // Here -1 means that the reference was not stored, as v already has one.
  EXPECT_EQ(add_xref("v", 201, XREF_PLAIN, 7, 0), -1);
  options(1, 0);
  // The option counts at the time of each call: the same name takes a further reference once xref
  // is on.
  EXPECT_GE(add_xref("v", 301, XREF_PLAIN, 7, 0), 0);
}

TEST_F(XrefTest, NamesSortInByteOrder) {
  options(1, 0);
  for (const char* name : {"ab", "a1", "AB", "Z", "9x", "_q"}) add_xref(name, 101, XREF_PLAIN, 1, 0);
  std::string text = section();
  std::vector<size_t> at;
  // The expected order follows the character codes: digits, capitals, underscore, small letters.
  // "a1" comes before "ab" because '1' is below 'b'.
  for (const char* name : {"9x", "AB", "Z", "_q", "a1", "ab"}) at.push_back(text.find(entry(name)));
  // A missing name has to fail here: npos is the largest size_t, so at the end of the vector it
  // would still pass as sorted.
  for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i << text;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
}

// Names whose byte sums all fall near the end of the hash range wrap to the
// table's first slots; after the table grows each is found and listed once.
TEST_F(XrefTest, ThousandsOfNamesAreEachListedOnce) {
  options(1, 0);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    snprintf(name, sizeof name, "v%04d", i);
    names.push_back(name);
    add_xref(name, 101, XREF_PLAIN, i + 1, 0);
  }
  for (const std::string& name : names) ASSERT_GE(xref_find_def(name.c_str()), 0) << name;
  // The second round must find the names already stored; a lookup that missed one would add it
  // again and raise the count above 3000.
  for (const std::string& name : names) add_xref(name.c_str(), 202, XREF_PLAIN, 1, 0);
  EXPECT_EQ(xref_identifier_count(), 3000);
  std::string text = section();
  size_t from = 0;
  for (const std::string& name : names) {
    // The zero-padded names sort in the order of their numbers, so each search can start at the
    // previous entry. A name listed too early is not found.
    size_t p = text.find(entry(name), from);
    ASSERT_NE(p, std::string::npos) << name;
    EXPECT_EQ(text.find(entry(name), p + 1), std::string::npos) << name << " twice";
    from = p;
  }
}

TEST_F(XrefTest, LongReferenceListsWrapAt80Columns) {
  for (int attr : {0, 1}) {
    options(1, attr);
    for (int i = 0; i < 40; ++i) add_xref("many", 1000 + i * 100 + 12, i == 0 ? XREF_DECLARE : XREF_PLAIN, 1, 0);
    std::string text = section();
    std::istringstream in(text);
    int lines = 0, items = 0;
    for (std::string line; std::getline(in, line);) {
      EXPECT_LE(line.size(), 80u) << line;
      // Counts the line with the name and the continuation lines, which start with a blank name
      // field.
      if (line.compare(0, 33, std::string(33, ' ')) == 0 || line.compare(0, 5, "many ") == 0) {
        ++lines;
        // "0-" occurs once in each item, at its file number: the line number is followed by a dot
        // and the column by a blank, a mark or the line's end.
        for (size_t p = 0; (p = line.find("0-", p)) != std::string::npos; ++p) ++items;
      }
    }
    EXPECT_EQ(items, 40) << text;
    EXPECT_GT(lines, 3) << text;
  }
}

TEST_F(XrefTest, UniqueNamesShowThePositionOfTheirFirstReference) {
  options(1, 0);
  add_xref("v-12", 305, XREF_DECLARE, 12, 0);
  add_xref("v-12", 406, XREF_PLAIN, 12, 0);
  // The "-12" of the stored name gives way to the first position, token 305 shown as (0-3.5). Both
  // references stay in one entry.
  EXPECT_NE(section().find(entry("v(0-3.5)") + "0-3.5$  0-4.6\n"), std::string::npos);
}

TEST_F(XrefTest, AnotherEntityNumberReplacesTheFirst) {
  options(1, 1);
  words = {{5, "First "}, {6, "Second "}};
  // The option owns its string, so the old one is freed before the copy goes in, and the option is
  // null again at the end to keep the trace out of later tests.
  free(cmd_options.fe_debug_list.value);
  cmd_options.fe_debug_list.value = strdup("ATTR");
  add_xref("w", 101, XREF_PLAIN, 5, 0);
  // The capture starts after the first add, so it holds just what the change from entity 5 to 6
  // prints.
  testing::internal::CaptureStdout();
  add_xref("w", 202, XREF_PLAIN, 6, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "xref: bad dup si - w(6)\n");
  std::string text = section();
  EXPECT_NE(text.find("Second "), std::string::npos) << text;
  EXPECT_EQ(text.find("First "), std::string::npos) << text;
  free(cmd_options.fe_debug_list.value);
  cmd_options.fe_debug_list.value = nullptr;
}

TEST_F(XrefTest, NoSectionWithoutIdentifiersOrListing) {
  options(1, 1);
  EXPECT_EQ(section(), "");
  file_options.generate_listing.value = 0;
  add_xref("x", 101, XREF_PLAIN, 1, 0);
  EXPECT_EQ(section(), "");
  // With the listing off nothing is written, yet the tables are emptied all the same.
  EXPECT_EQ(xref_identifier_count(), 0);
}

}  // namespace
