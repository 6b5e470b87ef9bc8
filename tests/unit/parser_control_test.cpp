// The nodes of WHERE, IF and CASE constructs, of the DO statement and its
// loop controls, of the branches and the simple control statements, and
// their language-level messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"

namespace {

class Control : public OutlineTest {
 protected:
  // The first statement of "TEXT" followed by END, in the compact form.
  std::string first(const std::string& text) {
    uint32_t unit = parse(text + "\nEND\n");
    // Neither of these texts can equal a parenthesized shape, so a failed parse shows up as a
    // mismatch in the row that caused it.
    if (unit == 0) return "no parse";
    std::vector<uint32_t> stmts = statements(unit);
    return stmts.empty() ? "no statement" : shape(stmts[0]);
  }
};

// One row of a table: source lines without the final END, the shape of the first statement, and
// the message numbers in the order they are issued. LanguageLevel leaves the shape empty and does
// not compare it.
struct Case {
  const char* text;
  const char* shape;
  std::vector<int> messages;
};

// Just the first statement of each text is compared; lines such as "10 CONTINUE" after a branch
// are there to define its label. An absent optional field leaves no trace in a shape, while an
// empty list prints as []. That is why "3:" and ":9" both show a CASE_VALUE_RANGE with a single
// value: the shape does not tell a lower bound from an upper one.
TEST_F(Control, StatementNodes) {
  const Case cases[] = {
      // DO statements and their loop controls
      {"DO 10 i = 1, n\n10 CONTINUE",
       "(DO_CONSTRUCT (LABEL 10) (ITERATION i 1 n) (DO_BLOCK (LABEL 10) [(CONTINUE_STMT)] [(LABEL 10)] "
       "[] [] [] []))",
       {}},
      {"DO i = 1, n, 2\nEND DO",
       "(DO_CONSTRUCT (ITERATION i 1 n 2) (DO_BLOCK [(END_DO_STMT)] [] [] [] [] []))", {}},
      {"DO WHILE (x .GT. 0)\nEND DO",
       "(DO_CONSTRUCT (WHILE (GT_OP x 0)) (DO_BLOCK [(END_DO_STMT)] [] [] [] [] []))", {}},
      {"DO 10, WHILE (x)\n10 CONTINUE",
       "(DO_CONSTRUCT (LABEL 10) (WHILE x) (DO_BLOCK (LABEL 10) [(CONTINUE_STMT)] [(LABEL 10)] [] [] "
       "[] []))",
       {}},
      {"DO\nEND DO", "(DO_CONSTRUCT (DO_BLOCK [(END_DO_STMT)] [] [] [] [] []))", {}},
      {"outer: DO i = 1, 2\nEND DO outer",
       "(DO_CONSTRUCT outer (ITERATION i 1 2) (DO_BLOCK [(END_DO_STMT outer)] [] [] [] [] []))", {}},
      // a keyword as the DO variable
      {"DO WHILE = 1, 2\nEND DO",
       "(DO_CONSTRUCT (ITERATION while 1 2) (DO_BLOCK [(END_DO_STMT)] [] [] [] [] []))", {}},
      // branches
      {"GO TO 10\n10 CONTINUE", "(GOTO_STMT (LABEL 10))", {}},
      {"GOTO (10, 20), i + 1\n10 CONTINUE\n20 CONTINUE",
       "(COMPUTED_GOTO_STMT [(LABEL 10) (LABEL 20)] (PLUS_OP i 1))", {}},
      {"GO TO (10) k\n10 CONTINUE", "(COMPUTED_GOTO_STMT [(LABEL 10)] k)", {}},
      {"ASSIGN 10 TO k\n10 CONTINUE", "(ASSIGN_STMT (LABEL 10) k)", {}},
      {"GO TO k", "(ASSIGNED_GOTO_STMT k [])", {}},
      {"GO TO k, (10, 20)", "(ASSIGNED_GOTO_STMT k [(LABEL 10) (LABEL 20)])", {}},
      {"GO TO k (10)", "(ASSIGNED_GOTO_STMT k [(LABEL 10)])", {}},
      {"IF (x) 10, 20, 30",
       "(ARITHMETIC_IF_STMT x (LABEL 10) (LABEL 20) (LABEL 30))", {}},
      {"CYCLE", "(CYCLE_STMT)", {}},
      {"EXIT outer", "(EXIT_STMT outer)", {}},
      {"CONTINUE", "(CONTINUE_STMT)", {}},
      {"STOP", "(STOP_STMT)", {}},
      {"STOP 12", "(STOP_STMT 12)", {}},
      {"PAUSE 'wait'", "(PAUSE_STMT 'wait')", {}},
      // IF constructs and the logical IF
      {"IF (x) GO TO 10\n10 CONTINUE",
       "(IF_CONSTRUCT x (BLOCK [(GOTO_STMT (LABEL 10))] [] [] [] [] []) [])", {}},
      {"IF (x) 10 CONTINUE", "(IF_CONSTRUCT x (BLOCK [(CONTINUE_STMT)] [] [] [] [] []) [])", {3170}},
      {"IF (a) THEN\ny = 1\nELSE IF (b) THEN\ny = 2\nELSE\ny = 3\nEND IF",
       "(IF_CONSTRUCT a (BLOCK [(ASSIGNMENT_STMT y ASSIGNMENT 1)] [] [] [] [] []) "
       "[(ELSE_IF_STMT b (BLOCK [(ASSIGNMENT_STMT y ASSIGNMENT 2)] [] [] [] [] []))] "
       "(ELSE_STMT (BLOCK [(ASSIGNMENT_STMT y ASSIGNMENT 3)] [] [] [] [] [])) (END_IF_STMT))",
       {}},
      {"IF (a) THEN\nELSEIF (b) THEN\nELSEIF (c) THEN\nENDIF",
       "(IF_CONSTRUCT a (BLOCK [] [] [] [] [] []) [(ELSE_IF_STMT b (BLOCK [] [] [] [] [] [])) "
       "(ELSE_IF_STMT c (BLOCK [] [] [] [] [] []))] (END_IF_STMT))",
       {}},
      // CASE constructs
      {"SELECT CASE (k)\nCASE (1, 3:, :9, 5:7)\nCASE DEFAULT\nEND SELECT",
       "(CASE_CONSTRUCT k [(CASE_STMT [(CASE_VALUE 1) (CASE_VALUE_RANGE 3) (CASE_VALUE_RANGE 9) "
       "(CASE_VALUE_RANGE 5 7)] (BLOCK [] [] [] [] [] [])) (CASE_DEFAULT_STMT [] (BLOCK [] [] [] [] [] []))] "
       "[] (END_SELECT_STMT))",
       {}},
      {"SELECTCASE (k)\nCASE (:9)\ny = 1\nENDSELECT",
       "(CASE_CONSTRUCT k [(CASE_STMT [(CASE_VALUE_RANGE 9)] (BLOCK [(ASSIGNMENT_STMT y ASSIGNMENT 1)] "
       "[] [] [] [] []))] [] (END_SELECT_STMT))",
       {}},
      // WHERE
      {"WHERE (m) a = b", "(WHERE_CONSTRUCT m [(ASSIGNMENT_STMT a ASSIGNMENT b)] [] [])", {}},
      {"WHERE (m) 10 a = b", "(WHERE_CONSTRUCT m [(ASSIGNMENT_STMT a ASSIGNMENT b)] [] [])", {3169}},
      {"WHERE (m)\na = b\nELSEWHERE\na = c\nEND WHERE",
       "(WHERE_CONSTRUCT m [(ASSIGNMENT_STMT a ASSIGNMENT b)] [(ASSIGNMENT_STMT a ASSIGNMENT c)] [] "
       "(END_WHERE_STMT))",
       {}},
      {"WHERE (m)\nENDWHERE", "(WHERE_CONSTRUCT m [] [] [] (END_WHERE_STMT))", {}},
      // ELSE WHERE in two words where the lexer saw no fixed-form spelling
      {"WHERE (m)\nELSE WHERE\nEND WHERE", "(WHERE_CONSTRUCT m [] [] [] (END_WHERE_STMT))", {3185}},
      {"WHERE (m)\nELSE WHERE_FIXED\nEND WHERE", "(WHERE_CONSTRUCT m [] [] [] (END_WHERE_STMT))", {}},
  };
  // The messages are compared as well as the shape because some rows recover: a label on the
  // statement of a logical IF draws 3170, yet the node comes out as if the label were not there.
  for (const Case& c : cases) {
    EXPECT_EQ(first(c.text), c.shape) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
}

// A finished block's side lists have moved to the enclosing part: later
// statements of the part do not show through the block's old heads.
TEST_F(Control, MergedBlocksKeepEmptySideLists) {
  uint32_t unit = parse("IF (x) THEN\n10 y = 1\nEND IF\n20 CONTINUE\n30 CONTINUE\nEND\n");
  // The .at(0) throws when the parse gave no statements, which fails the test instead of indexing
  // an empty vector.
  uint32_t block = at(statements(unit).at(0), AF_if_construct_ast_block);
  EXPECT_EQ(labels(at(block, AF_block_ast_temp_unit_label_list)), "");
  // Label 10 stays in the block's local list while it also joins the list of the whole unit. Only
  // the temporary unit list is emptied by the merge, so 20 and 30 must not turn up there.
  EXPECT_EQ(labels(at(block, AF_block_ast_local_label_list)), "10");
  EXPECT_EQ(labels(at(part_of(unit), AF_program_part_ast_unit_label_list)), "10 20 30");
}

// The labels of a WHERE construct's statements, without the WHERE's own.
TEST_F(Control, WhereConstructLabels) {
  uint32_t unit = parse("5 WHERE (m)\n10 a = b\n20 a = c\n30 ELSEWHERE\n35 a = d\n40 END WHERE\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{});
  uint32_t where = statements(unit).at(0);
  // The labels of ELSEWHERE and END WHERE count as well as those of the assignments, in source
  // order. Label 5 stands on the WHERE itself and belongs to the enclosing part.
  EXPECT_EQ(labels(at(where, AF_where_construct_ast_temp_unit_label_list)), "10 20 30 35 40");
  uint32_t part = part_of(unit);
  EXPECT_EQ(labels(at(part, AF_program_part_ast_unit_label_list)), "5 10 20 30 35 40");
  // Labels inside the construct reach the unit's list but not the part's local list, which keeps 5
  // alone.
  EXPECT_EQ(labels(at(part, AF_program_part_ast_local_label_list)), "5");
  // The WHERE statement's assignment loses its label.
  unit = parse("WHERE (m) 10 a = b\nEND\n");
  // "WHERE (m) " fills ten columns, so the label 10 sits in columns 11 and 12.
  EXPECT_EQ(message_places(), std::vector<std::string>{"3169 1:11-1:12"});
  EXPECT_EQ(labels(at(statements(unit).at(0), AF_where_construct_ast_temp_unit_label_list)), "");
  EXPECT_EQ(labels(at(part_of(unit), AF_program_part_ast_unit_label_list)), "");
}

// The spans of constructs run from the opening keyword to the last token
// of their END statement; a logical IF ends with its statement.
TEST_F(Control, ConstructSpans) {
  uint32_t unit = parse("10 IF (x) THEN\ny = 1\nEND IF\nIF (x) y = 2\nEND\n");
  std::vector<uint32_t> stmts = statements(unit);
  // The lines below index up to 2, so a different count has to stop the test here. The logical IF
  // is expected at index 2, and the entry before it ends on the same token as the first construct.
  ASSERT_EQ(stmts.size(), 4u);
  // The span opens at the keyword: the label 10 in front of it is not part of it.
  EXPECT_EQ(text_of(stmt_left_token(stmts[0])), std::string("if"));
  EXPECT_EQ(stmt_right_token(stmts[0]), stmt_right_token(stmts[1]));
  uint32_t block = at(stmts[2], AF_if_construct_ast_block);
  // A logical IF keeps its single statement in the same kind of block as an IF with THEN, so the
  // action is read from the block's execution list.
  uint32_t action = elements(at(block, AF_block_ast_execution_part_construct_list)).at(0);
  EXPECT_EQ(stmt_right_token(stmts[2]), stmt_right_token(action));
  unit = parse("SELECT CASE (k)\nCASE (1)\nEND SELECT\nEND\n");
  uint32_t select = statements(unit).at(0);
  EXPECT_EQ(text_of(stmt_left_token(select)), std::string("select"));
  EXPECT_EQ(stmt_right_token(select),
            stmt_right_token(at(select, AF_case_construct_ast_end_stmt)));
  uint32_t case_stmt = elements(at(select, AF_case_construct_ast_case_stmt_list)).at(0);
  EXPECT_EQ(text_of(stmt_left_token(case_stmt)), std::string("case"));
}

// Language-level messages under LANGLVL(77STD), and none under the
// default level.
TEST_F(Control, LanguageLevel) {
  // Numbers from 7000 up depend on the language level; lower ones report nesting and stay at any
  // level. The labeled and named DO whose END DO lacks the name therefore expects 7321, 7319,
  // 3208, 3232 in the first pass and 3208, 3232 in the second.
  const Case cases[] = {
      {"DO 10 i = 1, n\n10 CONTINUE", "", {}},
      {"DO\nEND DO", "", {7312, 7319}},
      {"outer: DO i = 1, n\nEND DO outer", "", {7321, 7319}},
      {"10 outer: DO i = 1, n\nEND DO", "", {7321, 7319, 3208, 3232}},
      {"DO WHILE (x)\nEND DO", "", {7313, 7319}},
      {"CYCLE", "", {7319}},
      {"EXIT", "", {7319}},
      {"a: IF (x) THEN\nEND IF a", "", {7321}},
      {"SELECT CASE (k)\nEND SELECT", "", {7311}},
      {"WHERE (m) a = b", "", {7319}},
      {"WHERE (m)\nEND WHERE", "", {7310}},
      {"GO TO 10\n10 STOP", "", {}},
  };
  for (const Case& c : cases) {
    // The level is set before each parse because the previous row left it at kLang90EXT.
    file_options.langlvl.value = kLang77STD;
    parse(std::string(c.text) + "\nEND\n");
    EXPECT_EQ(messages(), c.messages) << c.text;
    file_options.langlvl.value = kLang90EXT;
    parse(std::string(c.text) + "\nEND\n");
    // Derives the second pass's expectation from the first by dropping the level messages, which
    // keeps the two from drifting apart.
    std::vector<int> nesting;
    for (int m : c.messages)
      if (m < 7000) nesting.push_back(m);
    EXPECT_EQ(messages(), nesting) << c.text;
  }
  // 7312 at the DO keyword, 7313 at WHILE, 7321 at the name.
  file_options.langlvl.value = kLang77STD;
  parse("DO\nEND DO\nEND\n");
  // The place of 7319 runs to column 7 although END DO fills six: it includes the position just
  // after the statement.
  EXPECT_EQ(message_places(), (std::vector<std::string>{"7312 1:1-1:2", "7319 2:1-2:7 END DO"}));
  parse("DO WHILE (x)\nEND DO\nEND\n");
  // WHILE fills columns 4 to 8 after "DO ". No 7312 comes for this form; it belongs to the DO
  // without a loop control.
  EXPECT_EQ(message_places(), (std::vector<std::string>{"7313 1:4-1:8", "7319 2:1-2:7 END DO"}));
  parse("outer: DO\nEND DO outer\nEND\n");
  EXPECT_EQ(message_places(),
            (std::vector<std::string>{"7321 1:1-1:5", "7312 1:8-1:9", "7319 2:1-2:13 END DO"}));
}

}  // namespace
