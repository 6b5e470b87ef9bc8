// Syntax error recovery on the Fortran grammar: the repairs of the
// language definition's examples, with their messages and where they
// stand, and the trees they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"
#include "parser/unitname.h"

namespace {

class FortranRecovery : public GramTest {
 protected:
  // Parses one unit; its messages as "number line:column-line:column".
  std::vector<std::string> repair(const std::string& text) {
    root_ = parse(text);
    return message_places();
  }
  uint32_t root_ = 0;
};

using Places = std::vector<std::string>;

struct Case {
  const char* text;
  Places messages;
  const char* tree;  // a part of the unit's tree
};

TEST_F(FortranRecovery, ExamplesAndTheirMessages) {
  const Case cases[] = {
      // No single deletion repairs the statement: "z + 1" is dropped.
      {"x = y z + 1\nEND\n", {"3154 1:7-1:11"},
       "(ASSIGNMENT_STMT x ASSIGNMENT y) (END_PROGRAM_STMT)"},
      // The missing operand, parenthesis, "/)".
      {"x = y +\nEND\n", {"3133 1:7-1:7"}, "(PLUS_OP y (BAD_EXPRESSION +))"},
      {"x = (y + 1\nEND\n", {"3134 1:10-1:10"}, "(PARENTHESIZED_EXPR (PLUS_OP y 1))"},
      {"x = (/ y, 1\nEND\n", {"3135 1:11-1:11"}, "(ARRAY_CONSTRUCTOR [y 1])"},
      {"SUBROUTINE s\nx = f(1, 2\ny = g(3\nEND\n", {"3134 2:10-2:10", "3134 3:7-3:7"},
       "(ASSIGNMENT_STMT y ASSIGNMENT (SUBSCRIPTED_REF g [3]))"},
      // A statement of commas is dropped whole; the next one is parsed.
      {", , ,\nx = 1\nEND\n", {"3155 1:1-1:1", "3156 1:1-1:6"},
       "[(ASSIGNMENT_STMT x ASSIGNMENT 1) (END_PROGRAM_STMT)]"},
      // One token dropped; the rest of a statement dropped.
      {"x = a*-b\nEND\n", {"3153 1:7-1:7"}, "(STAR_OP a b)"},
      {"l = x<y<z\nEND\n", {"3154 1:8-1:9"}, "(ASSIGNMENT_STMT l ASSIGNMENT (LT_OP x y))"},
      // The unit's END is missing: inserted at the last token.
      {"x = 1\n", {"3157 1:6-1:6"}, "(END_PROGRAM_STMT))"},
      {"SUBROUTINE s\nx = 1\n", {"3157 2:6-2:6"}, "(END_SUBROUTINE_STMT))"},
      // An open module function is closed first, then the module.
      {"MODULE m\nCONTAINS\nFUNCTION f()\nf = 1\n", {"3141 4:6-4:6", "3157 4:6-4:6"},
       "(END_FUNCTION_STMT))] (END_MODULE_STMT))"},
      {"MODULE m\nCONTAINS\nSUBROUTINE s\nx = 1\nEND MODULE\n", {"3140 4:6-4:6"},
       "(END_SUBROUTINE_STMT))] (END_MODULE_STMT))"},
      // END with a name but without its keyword: the keyword is supplied.
      {"SUBROUTINE s\nEND s\n", {"3143 2:1-2:3"}, "(END_SUBROUTINE_STMT s))"},
      {"FUNCTION f()\nEND f\n", {"3144 2:1-2:3"}, "(END_FUNCTION_STMT f))"},
      {"PROGRAM p\nEND p\n", {"3145 2:1-2:3"}, "(END_PROGRAM_STMT p))"},
      {"MODULE m\nEND m\n", {"3146 2:1-2:3"}, "(END_MODULE_STMT m))"},
      {"BLOCK DATA b\nEND b\n", {"3147 2:1-2:3"}, "(END_BLOCKDATA_STMT b))"},
      {"SUBROUTINE h\nCONTAINS\nSUBROUTINE s\nEND s\nEND\n", {"3143 4:1-4:3"},
       "(END_SUBROUTINE_STMT s))] (END_SUBROUTINE_STMT))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repair(c.text), c.messages) << c.text;
    ASSERT_NE(root_, 0u) << c.text;
    EXPECT_NE(shape(root_).find(c.tree), std::string::npos) << c.text << shape(root_);
  }
}

TEST_F(FortranRecovery, Constructs) {
  const Case cases[] = {
      // END statements that close nothing are discarded; a label on one
      // is not recorded.
      {"SUBROUTINE s\nx = 1\n10 END IF\nEND\n", {"3128 3:4-3:10"},
       "[(ASSIGNMENT_STMT x ASSIGNMENT 1) (END_SUBROUTINE_STMT)]"},
      {"SUBROUTINE s\nENDIF\nEND\n", {"3128 2:1-2:6"}, "[(END_SUBROUTINE_STMT)]"},
      {"SUBROUTINE s\nEND SELECT\nEND\n", {"3129 2:1-2:11"}, "[(END_SUBROUTINE_STMT)]"},
      {"SUBROUTINE s\nIF (x) THEN\nEND SELECT\nEND IF\nEND\n", {"3129 3:1-3:11"},
       "(IF_CONSTRUCT x (BLOCK [] [] [] [] [] []) [] (END_IF_STMT))"},
      {"SUBROUTINE s\nEND INTERFACE\nEND\n", {"3130 2:1-2:14"}, "[(END_SUBROUTINE_STMT)]"},
      // A missing END IF, before a unit's END of either form.
      {"SUBROUTINE s\nIF (x) THEN\ny = 1\nEND SUBROUTINE\n", {"3136 3:6-3:6"},
       "(IF_CONSTRUCT x (BLOCK [(ASSIGNMENT_STMT y ASSIGNMENT 1)] [] [] [] [] []) [] (END_IF_STMT))"},
      {"SUBROUTINE s\nIF (x) THEN\ny = 1\nEND\n", {"3136 3:6-3:6"}, "(END_IF_STMT))"},
      // Invalid statements of a logical IF and a WHERE statement.
      {"IF (x) y z w\nEND\n", {"3155 1:10-1:10", "3131 1:8-1:13"},
       "[(IF_CONSTRUCT x (BLOCK [] [] [] [] [] []) []) (END_PROGRAM_STMT)]"},
      {"WHERE (m) y z\nEND\n", {"3155 1:13-1:13", "3132 1:11-1:14"},
       "[(WHERE_CONSTRUCT m [] [] []) (END_PROGRAM_STMT)]"},
      // Missing END WHERE, END SELECT, END INTERFACE and the END of an
      // interface body.
      {"WHERE (m)\na = 1\nEND\n", {"3139 2:6-2:6"},
       "(WHERE_CONSTRUCT m [(ASSIGNMENT_STMT a ASSIGNMENT 1)] [] [] (END_WHERE_STMT))"},
      {"SELECT CASE (i)\nCASE (1)\nx = 1\nEND\n", {"3142 3:6-3:6"}, "(END_SELECT_STMT))"},
      {"INTERFACE\nSUBROUTINE t\nEND\n", {"3137 3:4-3:4", "3157 3:4-3:4"},
       "(END_INTERFACE_STMT))"},
      {"INTERFACE\nSUBROUTINE t\nEND SUBROUTINE\nEND\n", {"3137 3:15-3:15"},
       "(END_INTERFACE_STMT))"},
      {"INTERFACE\nFUNCTION f()\nEND INTERFACE\nEND\n", {"3141 2:13-2:13"},
       "(FUNCTION_UNIT (FUNCTION f [])"},      // A derived-type definition without its END TYPE, before the unit's
      // END and before an executable statement.
      {"SUBROUTINE s\nTYPE t\nINTEGER i\nEND SUBROUTINE\n", {"3138 3:10-3:10"}, "(END_TYPE_STMT)"},
      {"SUBROUTINE s\nTYPE t\nSEQUENCE\nREAL r\nx = 1\nEND\n", {"3138 4:7-4:7"},
       "(END_TYPE_STMT))] [] [] [] [] [] [] [] [] [] [] [(ASSIGNMENT_STMT x ASSIGNMENT 1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repair(c.text), c.messages) << c.text;
    ASSERT_NE(root_, 0u) << c.text;
    EXPECT_NE(shape(root_).find(c.tree), std::string::npos) << c.text << shape(root_);
  }
}

TEST_F(FortranRecovery, WhereWithoutAssignmentUnder77Std) {
  file_options.langlvl.value = kLang77STD;
  Places got = repair("WHERE (m) y z\nEND\n");
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1].substr(0, 4), "3132");
  // 7319 after 3132, with the keyword.
  bool where_insert = false;
  for (size_t i = 2; i < got.size(); ++i)
    if (got[i].rfind("7319 ", 0) == 0 && got[i].find(" WHERE") != std::string::npos)
      where_insert = true;
  EXPECT_TRUE(where_insert) << testing::PrintToString(got);
}

TEST_F(FortranRecovery, UnitThatCannotBeCompleted) {
  // A FORALL construct has no inserted END FORALL: at the end of the tokens
  // nothing completes the unit.  It has no root, and so no name (the
  // driver calls it "main").
  EXPECT_EQ(repair("PROGRAM p\nFORALL (i = 1:2)\na(i) = 1\n"), (Places{"3158 3:9-5:1"}));
  EXPECT_EQ(root_, 0u);
  char name[64] = "x";
  program_unit_name(name);
  EXPECT_STREQ(name, "");
}

uint32_t end_of_unit(uint32_t unit) { return static_cast<uint32_t>(ast_cell(unit + AF_unit_ast_end_stmt)); }

TEST_F(FortranRecovery, InsertedUnitEndHasNoLabelAndNoName) {
  repair("10 x = 1\n");
  uint32_t end = end_of_unit(root_);
  ASSERT_EQ(ast_cell(end), AST_END_PROGRAM_STMT);
  EXPECT_EQ(at(end, AF_end_stmt_ast_label), 0u);
  EXPECT_EQ(at(end, AF_end_stmt_ast_name), 0u);
  // It spans the token before the marker: the last statement's end.
  uint32_t span = at(end, AF_end_stmt_ast_span);
  EXPECT_EQ(lex_tokens[ast_cell(span + 1)].code, EOS_SYMBOL_TK);
  EXPECT_EQ(ast_cell(span + 1), ast_cell(span + 2));
}

TEST_F(FortranRecovery, RetypedEndKeepsItsName) {
  EXPECT_EQ(repair("SUBROUTINE s\nEND s\n"), (Places{"3143 2:1-2:3"}));
  uint32_t end = end_of_unit(root_);
  ASSERT_EQ(ast_cell(end), AST_END_SUBROUTINE_STMT);
  int32_t end_token = 3 + 3;
  EXPECT_EQ(lex_tokens[end_token].code, ENDSUBROUTINE_TK);
  EXPECT_STREQ(text_of(end_token), "end");
}

TEST_F(FortranRecovery, SpanEndsBeforeTheMissingParenthesis) {
  repair("x = f(1, 2\nEND\n");
  // The reference ends at "2", the token after which ")" is missing.
  int found = 0;
  uint32_t part = at(root_, AF_unit_ast_program_part);
  for (uint32_t stmt : elements(at(part, AF_program_part_ast_execution_part_construct_list)))
    if (ast_cell(stmt) == AST_ASSIGNMENT_STMT) {
      uint32_t ref = at(stmt, AF_assignment_stmt_ast_expr);
      ASSERT_EQ(ast_cell(ref), AST_SUBSCRIPTED_REF);
      EXPECT_STREQ(text_of(right_token(ref)), "2");
      ++found;
    }
  EXPECT_EQ(found, 1);
}

TEST_F(FortranRecovery, FollowingUnitIsParsedNormally) {
  EXPECT_FALSE(repair("SUBROUTINE s\nx = (/ 1, , ,\nEND\n").empty());
  EXPECT_EQ(repair("SUBROUTINE t\nx = 1\nEND\n"), Places{});
  EXPECT_NE(shape(root_).find("(SUBROUTINE t [])"), std::string::npos);
  // A unit that ended without a root does not disturb the next either.
  repair("x = f(@EOF_SYMBOL_TK\n");
  EXPECT_EQ(root_, 0u);
  EXPECT_EQ(repair("y = 2\nEND\n"), Places{});
  EXPECT_NE(root_, 0u);
}

}  // namespace
