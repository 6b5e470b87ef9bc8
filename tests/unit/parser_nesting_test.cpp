// DO loops closed by their terminal labels, by END DO and by the end of a
// part, with the block and nonblock kinds and the nesting messages; the
// construct names of IF and CASE constructs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"
#include "parser/nesting.h"

namespace {

class Nesting : public OutlineTest {};

struct Case {
  const char* source;
  const char* outline;
  std::vector<int> messages;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.source; }

class DoTermination : public Nesting, public testing::WithParamInterface<Case> {};

TEST_P(DoTermination, ClosesTheLoopsAndReports) {
  const Case& c = GetParam();
  uint32_t unit = parse(c.source);
  EXPECT_EQ(outline(unit), c.outline);
  EXPECT_EQ(messages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, DoTermination,
    testing::Values(
        // One loop ending on a CONTINUE of its own stays a block DO.
        Case{"DO 10 i = 1, n\n10 CONTINUE\nEND\n", "DO_CONSTRUCT{CONTINUE_STMT} END_PROGRAM_STMT", {}},
        Case{"DO 10, i = 1, n\n10 CONTINUE\nEND\n", "DO_CONSTRUCT{CONTINUE_STMT} END_PROGRAM_STMT", {}},
        // Any other terminal statement, or a shared one, makes them nonblock.
        Case{"DO 10 i = 1, n\n10 a(i) = 0\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{ASSIGNMENT_STMT} END_PROGRAM_STMT", {}},
        Case{"DO 10 i = 1, n\nDO 10 j = 1, n\n10 CONTINUE\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{NONBLOCK_DO_CONSTRUCT{CONTINUE_STMT}} END_PROGRAM_STMT", {}},
        Case{"DO 10 i = 1, n\n10 IF (x) a = 1\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{IF_CONSTRUCT{ASSIGNMENT_STMT}} END_PROGRAM_STMT", {}},
        Case{"DO 10 i = 1, n\n10 WHERE (m) a = 0\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{WHERE_CONSTRUCT} END_PROGRAM_STMT", {}},
        // A branch must not end a loop, which is still closed.
        Case{"DO 10 i = 1, n\n10 GOTO 20\n20 CONTINUE\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{GOTO_STMT} CONTINUE_STMT END_PROGRAM_STMT", {3175}},
        Case{"DO 10 i = 1, n\n10 RETURN\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{RETURN_STMT} END_PROGRAM_STMT", {3175}},
        // A named loop must end with END DO.
        Case{"l: DO 10 i = 1, n\n10 CONTINUE\nEND\n", "DO_CONSTRUCT{CONTINUE_STMT} END_PROGRAM_STMT",
             {3206}},
        // Loops that end out of order: the inner ones end here too.
        Case{"DO 10 i = 1, n\nDO 20 j = 1, n\n10 CONTINUE\n20 CONTINUE\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{NONBLOCK_DO_CONSTRUCT{CONTINUE_STMT}} CONTINUE_STMT END_PROGRAM_STMT",
             {3234}},
        Case{"DO 10 i = 1, n\nDO j = 1, n\n10 CONTINUE\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{NONBLOCK_DO_CONSTRUCT{CONTINUE_STMT}} END_PROGRAM_STMT", {3234}},
        // END DO closes the innermost loop, or the one it names by label
        // or by name.
        Case{"DO i = 1, n\nEND DO\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT", {}},
        Case{"DO 10 i = 1, n\n10 ENDDO\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT", {}},
        Case{"DO i = 1, n\n10 END DO\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT", {}},
        Case{"DO 10 i = 1, n\nEND DO\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT",
             {3209, 3232}},
        Case{"a: DO i = 1, n\nEND DO\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT",
             {3208, 3232}},
        Case{"a: DO i = 1, n\nEND DO b\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT",
             {3208, 3232}},
        Case{"DO i = 1, n\nEND DO b\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT",
             {3207, 3232}},
        Case{"a: DO 10 i = 1, n\n10 END DO\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT",
             {3208, 3231}},
        Case{"a: DO 10 i = 1, n\nEND DO a\nEND\n", "DO_CONSTRUCT{END_DO_STMT} END_PROGRAM_STMT",
             {3209, 3233}},
        Case{"outer: DO i = 1, n\nDO j = 1, n\nEND DO outer\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{NONBLOCK_DO_CONSTRUCT{END_DO_STMT}} END_PROGRAM_STMT", {3176}},
        Case{"outer: DO i = 1, n\nDO 20 j = 1, n\nEND DO outer\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{NONBLOCK_DO_CONSTRUCT{END_DO_STMT}} END_PROGRAM_STMT", {3209}},
        Case{"DO 10 i = 1, n\nDO 10 j = 1, n\n10 END DO\nEND\n",
             "NONBLOCK_DO_CONSTRUCT{NONBLOCK_DO_CONSTRUCT{END_DO_STMT}} END_PROGRAM_STMT", {3176}},
        // An END DO without a loop is left out.
        Case{"END DO\nEND\n", "END_PROGRAM_STMT", {3161}},
        Case{"IF (x) THEN\nEND DO\nEND IF\nEND\n", "IF_CONSTRUCT{} END_IF_STMT END_PROGRAM_STMT",
             {3161}},
        // Loops still open at the end of the part or of a construct's block.
        Case{"DO\nDO\nEND DO\nEND\n", "DO_CONSTRUCT{DO_CONSTRUCT{END_DO_STMT}} END_PROGRAM_STMT",
             {3180}},
        Case{"DO 10 i = 1, n\nEND\n", "DO_CONSTRUCT{} END_PROGRAM_STMT", {3179}},
        Case{"DO 10 i = 1, n\nIF (x) THEN\n10 CONTINUE\nEND IF\nEND\n",
             "DO_CONSTRUCT{IF_CONSTRUCT{CONTINUE_STMT} END_IF_STMT} END_PROGRAM_STMT", {3178}},
        Case{"IF (x) THEN\nDO i = 1, n\nELSE\nDO 10 j = 1, n\nEND IF\n10 CONTINUE\nEND\n",
             "IF_CONSTRUCT{DO_CONSTRUCT{}}|{DO_CONSTRUCT{}} END_IF_STMT CONTINUE_STMT END_PROGRAM_STMT",
             {3180, 3179}},
        Case{"SELECT CASE (k)\nCASE (1)\nDO\nCASE DEFAULT\nEND SELECT\nEND\n",
             "CASE_CONSTRUCT<{DO_CONSTRUCT{}}|{}> END_PROGRAM_STMT", {3180}},
        // A loop inside a construct ends inside it.
        Case{"IF (x) THEN\nDO 10 i = 1, n\n10 CONTINUE\nEND IF\nEND\n",
             "IF_CONSTRUCT{DO_CONSTRUCT{CONTINUE_STMT}} END_IF_STMT END_PROGRAM_STMT", {}}));

// Loops nested deeper than the block stack's first allocation: it grows,
// and every loop is closed by its own END DO or, left open, by the end.
TEST_F(Nesting, DeepNesting) {
  std::string open, close;
  for (int i = 0; i < 150; ++i) {
    open += "DO\n";
    close += "END DO\n";
  }
  uint32_t unit = parse(open + close + "END\n");
  EXPECT_EQ(messages(), std::vector<int>{});
  std::string expected;
  for (int i = 0; i < 150; ++i) expected += "DO_CONSTRUCT{";
  expected += "END_DO_STMT";
  for (int i = 0; i < 149; ++i) expected += "} END_DO_STMT";
  expected += "} END_PROGRAM_STMT";
  EXPECT_EQ(outline(unit), expected);
  EXPECT_EQ(block_stack_depth, 0);
  parse(open + "END\n");
  EXPECT_EQ(messages(), std::vector<int>(150, 3180));
  EXPECT_EQ(block_stack_depth, 0);
}

// The messages' places: 3175 at the statement, 3180 over the DO statement
// of the loop left open, 3161 at the END DO.
TEST_F(Nesting, MessagesArePlaced) {
  parse("DO 10 i = 1, n\n10 GOTO 20\n20 CONTINUE\nEND\n");
  EXPECT_EQ(message_places(), std::vector<std::string>{"3175 2:4-2:11"});
  parse("DO\nDO\nEND DO\nEND\n");
  EXPECT_EQ(message_places(), std::vector<std::string>{"3180 1:1-1:3"});
  parse("x = 1\nEND DO\nEND\n");
  EXPECT_EQ(message_places(), std::vector<std::string>{"3161 2:1-2:7"});
}

// A loop closed by its terminal label spans to that statement, one closed
// by END DO to the END DO; the labels and FORMAT statements of a block
// reach the program part.
TEST_F(Nesting, ClosedLoopsSpanTheirBodyAndMergeTheirLists) {
  uint32_t unit = parse("DO 10 i = 1, n\n20 FORMAT @FORMAT_SPECIFICATION_TK '(i5)'\n10 CONTINUE\nDO j = 1, 2\nEND DO\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{});
  std::vector<uint32_t> stmts = statements(unit);
  ASSERT_EQ(stmts.size(), 3u);
  uint32_t body = at(stmts[0], AF_do_construct_ast_block);
  std::vector<uint32_t> inner = elements(at(body, AF_block_ast_execution_part_construct_list));
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(stmt_right_token(stmts[0]), stmt_right_token(inner[1]));
  uint32_t second = at(stmts[1], AF_do_construct_ast_block);
  uint32_t end_do = elements(at(second, AF_block_ast_execution_part_construct_list)).at(0);
  EXPECT_EQ(stmt_right_token(stmts[1]), stmt_right_token(end_do));
  uint32_t part = part_of(unit);
  EXPECT_EQ(elements(at(part, AF_program_part_ast_format_stmt_list)).size(), 1u);
  EXPECT_EQ(labels(at(part, AF_program_part_ast_unit_label_list)), "20 10");
  EXPECT_EQ(labels(at(part, AF_program_part_ast_local_label_list)), "");
  EXPECT_EQ(labels(at(body, AF_block_ast_local_label_list)), "10");
  EXPECT_EQ(text_of(at(at(stmts[0], AF_do_construct_ast_temp_do_label), AF_label_ast_token)),
            std::string("10"));
  EXPECT_EQ(at(body, AF_block_ast_temp_do_label), at(stmts[0], AF_do_construct_ast_temp_do_label));
}

// Names on the statements of IF and CASE constructs.
TEST_F(Nesting, ConstructNames) {
  const Case cases[] = {
      {"IF (x) THEN\nEND IF x\nEND\n", "IF_CONSTRUCT{} END_IF_STMT END_PROGRAM_STMT", {3200}},
      {"a: IF (x) THEN\nEND IF\nEND\n", "IF_CONSTRUCT{} END_IF_STMT END_PROGRAM_STMT", {3201}},
      {"a: IF (x) THEN\nEND IF b\nEND\n", "IF_CONSTRUCT{} END_IF_STMT END_PROGRAM_STMT", {3201}},
      {"a: IF (x) THEN\nELSE IF (y) THEN a\nELSE a\nEND IF a\nEND\n",
       "IF_CONSTRUCT{}|{}|{} END_IF_STMT END_PROGRAM_STMT", {}},
      {"a: IF (x) THEN\nELSE IF (y) THEN b\nELSE c\nEND IF a\nEND\n",
       "IF_CONSTRUCT{}|{}|{} END_IF_STMT END_PROGRAM_STMT", {3198, 3199}},
      {"IF (x) THEN\nELSEIF (y) THEN b\nEND IF\nEND\n",
       "IF_CONSTRUCT{}|{} END_IF_STMT END_PROGRAM_STMT", {3198}},
      {"SELECT CASE (k)\nCASE DEFAULT\nCASE DEFAULT\nEND SELECT\nEND\n",
       "CASE_CONSTRUCT<{}|{}> END_PROGRAM_STMT", {3205}},
      {"SELECT CASE (k)\nCASE (1) x\nEND SELECT\nEND\n", "CASE_CONSTRUCT<{}> END_PROGRAM_STMT",
       {3202}},
      {"s: SELECT CASE (k)\nCASE (1) s\nCASE (2) t\nEND SELECT s\nEND\n",
       "CASE_CONSTRUCT<{}|{}> END_PROGRAM_STMT", {3202}},
      {"SELECT CASE (k)\nEND SELECT x\nEND\n", "CASE_CONSTRUCT<> END_PROGRAM_STMT", {3203}},
      {"s: SELECT CASE (k)\nEND SELECT\nEND\n", "CASE_CONSTRUCT<> END_PROGRAM_STMT", {3204}},
  };
  for (const Case& c : cases) {
    uint32_t unit = parse(c.source);
    EXPECT_EQ(outline(unit), c.outline) << c.source;
    EXPECT_EQ(messages(), c.messages) << c.source;
  }
  // 3200 and 3201 are placed at the END IF, 3198 at the name.
  parse("IF (x) THEN\nEND IF x\nEND\n");
  EXPECT_EQ(message_places(), std::vector<std::string>{"3200 2:1-2:9"});
  parse("IF (x) THEN\nELSE IF (y) THEN bb\nEND IF\nEND\n");
  EXPECT_EQ(message_places(), std::vector<std::string>{"3198 2:18-2:19"});
}

// The construct names and the labels of the statements inside constructs
// reach the part's lists; the case values are counted.
TEST_F(Nesting, ConstructsFeedThePartsLists) {
  uint32_t unit = parse(
      "10 a: IF (x) THEN\n20 y = 1\n30 ELSE IF (z) THEN\n40 ELSE\n50 END IF a\n"
      "60 b: SELECT CASE (k)\n70 CASE (1, 3:, :9, 5:7)\n80 CASE (2)\n90 END SELECT b\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{});
  uint32_t part = part_of(unit);
  EXPECT_EQ(labels(at(part, AF_program_part_ast_unit_label_list)), "10 20 30 40 50 60 70 80 90");
  EXPECT_EQ(labels(at(part, AF_program_part_ast_local_label_list)), "10 50 60");
  std::string names;
  for (uint32_t n : elements(at(part, AF_program_part_ast_construct_name_list)))
    names += shape(n) + " ";
  EXPECT_EQ(names, "a b ");
  EXPECT_EQ(max_case_values, 5);
  uint32_t case_construct = statements(unit).at(2);
  EXPECT_EQ(labels(at(case_construct, AF_case_construct_ast_local_label_list)), "60");
}

}  // namespace
