// The I/O statement checks' tables and shared operations: which specifiers
// each statement takes, the constant values of specifiers as the checks
// compare them, and unlinking a specifier from its list.
#include <map>

#include "sema/stmt/io.h"
#include "sema/stmt/iointernal.h"
#include "sema_testkit.h"

using namespace semio;

namespace {

// What each statement accepts: typed or label specifiers per column, the
// WRITE statement's refused-here specifiers, and the positional item.
TEST(IoSpecTable, EachStatementTakesItsSpecifiers) {
  int accepted[COL_COUNT] = {};
  int not_here[COL_COUNT] = {};
  for (int i = 0; i < SPEC_COUNT; ++i) {
    const IoSpecRow& row = io_spec_rows[i];
    EXPECT_EQ(row.kind, FIRST_SPEC + i) << row.ast_name;
    for (int c = 0; c < COL_COUNT; ++c) {
      if (row.cells[c].kind == CELL_TYPED || row.cells[c].kind == CELL_LABEL) ++accepted[c];
      if (row.cells[c].kind == CELL_NOT_HERE) ++not_here[c];
      if (row.kind == AST_NO_IO_KEY) {
        EXPECT_EQ(row.cells[c].kind, CELL_NO_KEY);
      }
      if (row.kind == AST_IOSTAT) {
        EXPECT_EQ(row.cells[c].context, 97);
      }
      if (row.kind == AST_ERR) {
        EXPECT_EQ(row.cells[c].kind, CELL_LABEL);
      }
    }
  }
  // OPEN 13, CLOSE 4, INQUIRE 25 (22 of them variables), positioning 3,
  // READ 12, WRITE 9 and END=, EOR=, SIZE= refused with their own message.
  EXPECT_EQ(accepted[COL_OPEN], 13);
  EXPECT_EQ(accepted[COL_CLOSE], 4);
  EXPECT_EQ(accepted[COL_INQUIRE], 25);
  EXPECT_EQ(accepted[COL_POSITION], 3);
  EXPECT_EQ(accepted[COL_READ], 12);
  EXPECT_EQ(accepted[COL_WRITE], 9);
  EXPECT_EQ(not_here[COL_WRITE], 3);
  EXPECT_EQ(not_here[COL_READ], 0);
  EXPECT_EQ(spec_row(AST_UNIT).cells[COL_READ].context, 110);
  EXPECT_EQ(spec_row(AST_STATUS).cells[COL_CLOSE].context, 73);
  EXPECT_EQ(spec_row(AST_ACCESS).cells[COL_INQUIRE].context, 83);
  EXPECT_STREQ(spec_row(AST_IO_NAME_SPEC).name, "NAME");
  EXPECT_STREQ(spec_row(AST_FILE_SPEC).name, "FILE");
}

class IoValueTest : public SemaTest {
 protected:
  int32_t literal(int32_t kind, const char* lexeme) {
    return static_cast<int32_t>(test_node(kind, {0, 0, tok(lexeme, CHAR_LITERAL_CONSTANT_TK)}));
  }
  int32_t parenthesized(int32_t inner) { return static_cast<int32_t>(test_node(AST_PARENTHESIZED_EXPR, {0, 0, inner})); }
};

TEST_F(IoValueTest, ConstantValuesAreUpperCasedWithTrailingBlanksCut) {
  std::string v = "untouched";
  EXPECT_EQ(io_spec_char_value(-1, v), 0);
  EXPECT_EQ(io_spec_char_value(0, v), 0);
  EXPECT_EQ(v, "untouched");
  struct Case {
    const char* lexeme;
    const char* value;
  } cases[] = {{"'old  '", "OLD"}, {"' old'", " OLD"}, {"'   '", "   "}, {"''", ""}, {"'it''s'", "IT''S"}};
  for (const Case& c : cases) {
    ASSERT_EQ(io_spec_char_value(literal(AST_CHAR_LITERAL, c.lexeme), v), 1) << c.lexeme;
    EXPECT_EQ(v, c.value) << c.lexeme;
  }
  ASSERT_EQ(io_spec_char_value(parenthesized(parenthesized(literal(AST_CHAR_LITERAL, "\"New\""))), v), 1);
  EXPECT_EQ(v, "NEW");
  // A value longer than every accepted word is read whole and matches none.
  std::string long_text = "'" + std::string(40, 'o') + "'";
  ASSERT_EQ(io_spec_char_value(literal(AST_CHAR_LITERAL, long_text.c_str()), v), 1);
  EXPECT_EQ(v.size(), 40u);
  EXPECT_EQ(io_spec_char_value(static_cast<int32_t>(test_node(AST_NAME, {0, 0, tok("s")})), v), 0);
}

TEST_F(IoValueTest, RemovingALinkKeepsTheListWhole) {
  struct Case {
    int removed;  // position of the link removed, -1 for a link of another list
    std::vector<int> left;
  } cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}, {-1, {1, 2, 3}}};
  for (const Case& c : cases) {
    ListId list(test_list({1, 2, 3}));
    ListId other(test_list({9}));
    LinkId link = c.removed < 0 ? list_first_link(other) : list_first_link(list);
    for (int i = 0; i < c.removed; ++i) link = link_next(link);
    remove_list_node(list, link);
    std::vector<int> left;
    for (LinkId l = list_first_link(list); l; l = link_next(l)) left.push_back(link_element(l).word());
    EXPECT_EQ(left, c.left) << c.removed;
    EXPECT_EQ(list_length(list), c.left.size()) << c.removed;
    EXPECT_EQ(list_last_link(list) ? link_element(list_last_link(list)).word() : 0, c.left.back()) << c.removed;
  }
  ListId single(test_list({5}));
  remove_list_node(single, list_first_link(single));
  EXPECT_EQ(list_length(single), 0u);
  EXPECT_TRUE(list_first_link(single).is_null());
  EXPECT_TRUE(list_last_link(single).is_null());
}

}  // namespace
