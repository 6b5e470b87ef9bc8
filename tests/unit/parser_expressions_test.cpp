// The expression grammar: precedence and grouping of the eleven levels,
// unary and defined operators, relational spellings, literal constants,
// array constructors, implied DOs, parenthesised lists and designators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"
#include "parser/gramact.h"

namespace {

// Each text is parsed as the right-hand side of an assignment in a complete program unit, so an
// expression passes through the whole parser before its tree is looked at. Messages gather until
// messages() reads them, and reading empties the store, so the order of parses and reads matters.
class Expr : public GramTest {
 protected:
  // The first statement of the unit's execution part.
  uint32_t first_stmt(uint32_t unit) {
    // The path goes from the unit to its program part to the list of executable constructs. An
    // empty list makes at(0) throw, which fails the test instead of yielding a stray node.
    uint32_t part = at(unit, AF_unit_ast_program_part);
    return elements(at(part, AF_program_part_ast_execution_part_construct_list)).at(0);
  }
  // The right-hand side of "x = TEXT".
  uint32_t rhs_of(const std::string& text) {
    // The prefix "x = " takes four columns, so the text starts at column 5; the expected message
    // places count from there.
    uint32_t unit = parse("x = " + text + "\nEND\n");
    // Zero marks a failed parse and is handed on without a recorded failure, because the caller
    // decides how to report it.
    if (unit == 0) return 0;
    return at(first_stmt(unit), AF_assignment_stmt_ast_expr);
  }
  std::string expr(const std::string& text) {
    uint32_t e = rhs_of(text);
    // The marker equals none of the expected shapes, so a failed parse shows up as a readable
    // mismatch.
    return e == 0 ? "no parse" : shape(e);
  }
};

struct Case {
  const char* text;
  const char* shape;
};

TEST_F(Expr, PrecedenceAndGroupingOfTheLevels) {
  // The sign cases differ by what stands next to the minus. In "-1 + y**2**z" the minus meets a
  // bare literal and folds into -1, while in "-2 ** 2" the operand is the whole power, so the
  // minus stays an operator above (POWER_OP 2 2).
  const Case cases[] = {
      // power groups to the right, the others to the left
      {"-1 + y**2**z", "(PLUS_OP -1 (POWER_OP y (POWER_OP 2 z)))"},
      {"x - y - z", "(MINUS_OP (MINUS_OP x y) z)"},
      {"x * y / z", "(SLASH_OP (STAR_OP x y) z)"},
      {"a + b * c ** d", "(PLUS_OP a (STAR_OP b (POWER_OP c d)))"},
      {"a ** b * c", "(STAR_OP (POWER_OP a b) c)"},
      // a sign applies to a whole multiplication operand
      {"-a ** 2", "(UNARY_MINUS_OP (POWER_OP a 2))"},
      {"-a * b + c", "(PLUS_OP (UNARY_MINUS_OP (STAR_OP a b)) c)"},
      {"+x", "(UNARY_PLUS_OP x)"},
      {"-2 ** 2", "(UNARY_MINUS_OP (POWER_OP 2 2))"},
      // concatenation below addition, relations below concatenation
      {"a + b // c // d", "(CONCAT_OP (CONCAT_OP (PLUS_OP a b) c) d)"},
      {"a // b == c", "(EQ_OP (CONCAT_OP a b) c)"},
      {"a == -b", "(EQ_OP a (UNARY_MINUS_OP b))"},
      {"a // -b", "(CONCAT_OP a (UNARY_MINUS_OP b))"},
      // .NOT. binds below the relations, then .AND., .OR., .EQV.
      {".NOT. a < b", "(NOT_OP (LT_OP a b))"},
      {".NOT. -a", "(NOT_OP (UNARY_MINUS_OP a))"},
      {".NOT. a .AND. b", "(AND_OP (NOT_OP a) b)"},
      {"a .AND. .NOT. b", "(AND_OP a (NOT_OP b))"},
      {"a .OR. b .AND. c", "(OR_OP a (AND_OP b c))"},
      {"a .AND. b .AND. c", "(AND_OP (AND_OP a b) c)"},
      {"a .EQV. b .OR. c", "(EQV_OP a (OR_OP b c))"},
      {"a .NEQV. b .EQV. c", "(EQV_OP (NEQV_OP a b) c)"},
      // defined operators: unary the tightest, binary the loosest
      {".neg. a ** b", "(POWER_OP (DEFINED_UNARY_OP a) b)"},
      {"a ** .neg. b", "(POWER_OP a (DEFINED_UNARY_OP b))"},
      {"a .plus. b .EQV. c", "(DEFINED_BINARY_OP a (EQV_OP b c))"},
      {"a .x. b .y. c", "(DEFINED_BINARY_OP (DEFINED_BINARY_OP a b) c)"},
      {".neg. a .plus. .neg. b",
       "(DEFINED_BINARY_OP (DEFINED_UNARY_OP a) (DEFINED_UNARY_OP b))"},
      // parentheses keep their node
      {"(a + b) * c", "(STAR_OP (PARENTHESIZED_EXPR (PLUS_OP a b)) c)"},
      {"-(1)", "(UNARY_MINUS_OP (PARENTHESIZED_EXPR 1))"},
      {"a * (-b)", "(STAR_OP a (PARENTHESIZED_EXPR (UNARY_MINUS_OP b)))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expr(c.text), c.shape) << c.text;
    // Reading the messages inside the loop ties an unexpected one to the text that caused it and
    // leaves the store empty for the next case.
    EXPECT_TRUE(messages().empty()) << c.text;
  }
}

TEST_F(Expr, RelationalSpellingsGiveTheLetterForm) {
  // The columns are the operator as written, the node kind, the text its token must carry after
  // the parse, and the token code. For "<>" that means NE_OP, ".ne." and NE_TK.
  const struct {
    const char* op;
    const char* kind;
    const char* text;
    int code;
  } cases[] = {
      {"==", "EQ_OP", ".eq.", EQ_TK},   {".EQ.", "EQ_OP", ".eq.", EQ_TK},
      {"/=", "NE_OP", ".ne.", NE_TK},   {"<>", "NE_OP", ".ne.", NE_TK},
      {".NE.", "NE_OP", ".ne.", NE_TK}, {"<", "LT_OP", ".lt.", LT_TK},
      {".LT.", "LT_OP", ".lt.", LT_TK}, {"<=", "LE_OP", ".le.", LE_TK},
      {".LE.", "LE_OP", ".le.", LE_TK}, {">", "GT_OP", ".gt.", GT_TK},
      {".GT.", "GT_OP", ".gt.", GT_TK}, {">=", "GE_OP", ".ge.", GE_TK},
      {".GE.", "GE_OP", ".ge.", GE_TK},
  };
  for (auto& c : cases) {
    uint32_t e = rhs_of(std::string("a ") + c.op + " b");
    // The reads below go through e as a node index, so the test has to stop when the parse gave
    // none.
    ASSERT_NE(e, 0u) << c.op;
    EXPECT_EQ(shape(e), std::string("(") + c.kind + " a b)") << c.op;
    // Two steps lead to the token: the operation links to a separate operator node, and that
    // node's token cell is an index into lex_tokens.
    int32_t token = ast_cell(at(e, AF_operation_ast_op) + AF_operator_ast_token);
    EXPECT_STREQ(text_of(token), c.text) << c.op;
    EXPECT_EQ(lex_tokens[token].code, c.code) << c.op;
    // The code is held twice, in the token and in the name entry the token refers to, and the two
    // must agree.
    EXPECT_EQ(name_info[lex_tokens[token].name].code, c.code) << c.op;
  }
}

TEST_F(Expr, EqualSpellingsGiveOneTree) {
  // The first tree is kept as text, so the comparison does not need its nodes to outlive the
  // second parse.
  std::string a = expr("a == b");
  uint32_t letter = rhs_of("a .EQ. b");
  EXPECT_EQ(shape(letter), a);
  EXPECT_STREQ(text_of(ast_cell(at(letter, AF_operation_ast_op) + AF_operator_ast_token)), ".eq.");
}

TEST_F(Expr, MinusFoldsIntoLiterals) {
  uint32_t e = rhs_of("-1");
  ASSERT_NE(e, 0u);
  // No UNARY_MINUS_OP node is made here; the literal itself takes the negative kind, and its token
  // and name entry change code with it.
  EXPECT_EQ(ast_cell(e), AST_NEG_INT_LITERAL);
  int32_t token = ast_cell(e + AF_literal_ast_token);
  EXPECT_EQ(lex_tokens[token].code, NEGATIVE_INT_TK);
  EXPECT_EQ(name_info[lex_tokens[token].name].code, NEGATIVE_INT_TK);
  EXPECT_EQ(extent(e), "1..1");  // the literal starts at its digits

  e = rhs_of("-1.5");
  EXPECT_EQ(ast_cell(e), AST_NEG_REAL_LITERAL);
  EXPECT_EQ(lex_tokens[ast_cell(e + AF_literal_ast_token)].code, NEGATIVE_REAL_TK);
  EXPECT_EQ(expr("-1_8"), "-1_8");
  EXPECT_EQ(expr("-x"), "(UNARY_MINUS_OP x)");
  // A binary minus does not fold: the 1 after it stays a plain positive literal.
  EXPECT_EQ(expr("a - 1"), "(MINUS_OP a 1)");
}

TEST_F(Expr, LiteralConstants) {
  // Letters outside quotes come back in lower case, as in ".TRUE._1", which gives ".true._1", and
  // a doubled apostrophe inside a string stays doubled. In the complex constant the sign of -2.0
  // has folded into its literal.
  const Case cases[] = {
      {"10_4", "10_4"},          {"10_k", "10_k"},       {"2_'ab'", "2_'ab'"},
      {"k_'x'", "k_'x'"},        {".TRUE._1", ".true._1"}, {".FALSE.", ".false."},
      {"1.5e3_8", "1.5e3_8"},    {"'it''s'", "'it''s'"},  {"Z'ff'", "z'ff'"},
      {"B'101' + O'17'", "(PLUS_OP b'101' o'17')"},
      {"(1.0, -2.0)", "(COMPLEX_LITERAL 1.0 -2.0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(expr(c.text), c.shape) << c.text;
  // The loop compares shapes alone, so whatever it reported is read and dropped here.
  messages();
  // The kind parameter is a node of its own: a literal, or a name.
  uint32_t e = rhs_of("10_4");
  EXPECT_EQ(ast_cell(at(e, AF_literal_ast_kind_param)), AST_INT_LITERAL);
  e = rhs_of("10_k");
  EXPECT_EQ(ast_cell(at(e, AF_literal_ast_kind_param)), AST_NAME);
  // The kind stands in front of a string but behind a number, and the span covers it on either
  // side.
  EXPECT_EQ(extent(rhs_of("2_'ab'")), "2..'ab'");
  EXPECT_EQ(extent(rhs_of("10_4")), "10..4");
}

TEST_F(Expr, LanguageLevelOfConstants) {
  // The same text can give a different number at another level: B'101' gives 7159 at 77STD, 7339
  // at 90STD and nothing at 90EXT.
  const struct {
    int32_t level;
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {kLang77STD, "10_4", {7322}},
      {kLang77STD, "10_k", {7322}},
      {kLang90STD, "10_4", {}},
      {kLang77STD, "B'101'", {7159}},
      {kLang90STD, "B'101'", {7339}},
      {kLang90PURE, "Z'ff'", {7339}},
      {kLang90EXT, "B'101'", {}},
      {kLang77STD, "(/ 1, (i, i = 1, 2) /)", {7302}},
      {kLang90STD, "(/ 1 /)", {}},
  };
  for (auto& c : cases) {
    // The level must be set before the parse, since the messages are raised while the text is
    // parsed.
    file_options.langlvl.value = c.level;
    // A language-level message does not reject the text; the tree is still built.
    EXPECT_NE(rhs_of(c.text), 0u) << c.text;
    EXPECT_EQ(messages(), c.expected) << c.text << " at level " << c.level;
  }
}

TEST_F(Expr, ParenthesisedLists) {
  // The number of items picks the node: one item gives PARENTHESIZED_EXPR and two give
  // COMPLEX_LITERAL, even when they are names rather than constants.
  EXPECT_EQ(expr("(a)"), "(PARENTHESIZED_EXPR a)");
  EXPECT_EQ(expr("(a, b)"), "(COMPLEX_LITERAL a b)");
  EXPECT_TRUE(messages().empty());
  // Three parts: an invalid construct that still keeps the first and last.
  EXPECT_EQ(expr("(a, b, c)"), "(COMPLEX_LITERAL a c)");
  // The span covers both parentheses: nine characters from column 5 end at column 13.
  EXPECT_EQ(message_places(), (std::vector<std::string>{"3171 1:5-1:13"}));
  // A DO control after the list makes an implied DO over the parentheses.
  uint32_t e = rhs_of("(a(i), b, i = 1, n)");
  EXPECT_EQ(shape(e), "(IMPLIED_DO [(SUBSCRIPTED_REF a [i]) b] i 1 n)");
  EXPECT_EQ(extent(e), "(..)");
  // An implied DO can itself be an item of another one. The optional step follows the limit, so
  // the outer control prints as i 1 3 2 and the inner one, which has no step, as j 1 2.
  EXPECT_EQ(expr("((a, j = 1, 2), i = 1, 3, 2)"),
            "(IMPLIED_DO [(IMPLIED_DO [a] j 1 2)] i 1 3 2)");
  EXPECT_TRUE(messages().empty());
}

TEST_F(Expr, ArrayConstructors) {
  uint32_t e = rhs_of("(/ 1, 2, (i, i = 3, 9, 2) /)");
  ASSERT_NE(e, 0u);
  EXPECT_EQ(shape(e), "(ARRAY_CONSTRUCTOR [1 2 (IMPLIED_DO [i] i 3 9 2)])");
  EXPECT_EQ(extent(e), "(/../)");
  uint32_t implied = elements(at(e, AF_array_constructor_ast_object_or_value_list)).at(2);
  EXPECT_EQ(extent(implied), "(..)");
  // Inside a constructor the parenthesised forms keep their meaning: a pair is still a complex
  // literal, and a DO control still turns the list into an implied DO.
  EXPECT_EQ(expr("(/ (a, b), (c, i = 1, n) /)"),
            "(ARRAY_CONSTRUCTOR [(COMPLEX_LITERAL a b) (IMPLIED_DO [c] i 1 n)])");
  // A nested constructor remains a node of its own and is not flattened into the outer list.
  EXPECT_EQ(expr("(/ (/ 1 /) /)"), "(ARRAY_CONSTRUCTOR [(ARRAY_CONSTRUCTOR [1])])");
}

TEST_F(Expr, Designators) {
  // Shapes leave out absent triplet parts, so "::3" prints (SUBSCRIPT_TRIPLET 3) although the 3 is
  // its stride, and "2:" prints (SUBSCRIPT_TRIPLET 2) for a lower bound. The printed text alone
  // does not tell which part is present.
  const Case cases[] = {
      {"f()", "(SUBSCRIPTED_REF f [])"},
      {"f(1, k = 2)", "(SUBSCRIPTED_REF f [1 (KEYWORD k 2)])"},
      {"a(1:n:2, :, ::3, 2:)",
       "(SUBSCRIPTED_REF a [(SUBSCRIPT_TRIPLET 1 n 2) (SUBSCRIPT_TRIPLET) (SUBSCRIPT_TRIPLET 3) "
       "(SUBSCRIPT_TRIPLET 2)])"},
      {"x%y%z", "(DATA_REF (DATA_REF x y) z)"},
      {"x%y(1)%z", "(DATA_REF (DATA_REF x (SUBSCRIPTED_REF y [1])) z)"},
      {"s(i)(2:3)", "(SUBSTRING (SUBSCRIPTED_REF s [i]) (SUBSCRIPT_TRIPLET 2 3))"},
      {"'abc'(2:3)", "(SUBSTRING 'abc' (SUBSCRIPT_TRIPLET 2 3))"},
  };
  for (const Case& c : cases) EXPECT_EQ(expr(c.text), c.shape) << c.text;
  EXPECT_TRUE(messages().empty());
  // Spans: an empty list covers its parentheses; a triplet without a lower
  // bound starts at its colon or "::".
  uint32_t e = rhs_of("f( )");
  EXPECT_EQ(extent(e), "f..)");
  e = rhs_of("a(::2)");
  uint32_t triplet = elements(at(e, AF_subscripted_ref_ast_section_subscript_list)).at(0);
  EXPECT_EQ(extent(triplet), "::..2");
  e = rhs_of("a(:)");
  triplet = elements(at(e, AF_subscripted_ref_ast_section_subscript_list)).at(0);
  // The lone colon is both the first and the last token of this triplet.
  EXPECT_EQ(extent(triplet), ":..:");
  // A substring range of one expression is reported and kept as a range.
  EXPECT_EQ(expr("s(i)(2)"), "(SUBSTRING (SUBSCRIPTED_REF s [i]) (SUBSCRIPT_TRIPLET 2))");
  // The loop's messages were already read above, so this list holds just what the last parse
  // reported.
  EXPECT_EQ(messages(), (std::vector<int>{3194}));
}

// Keywords are names wherever a name may stand.
TEST_F(Expr, KeywordsAsNames) {
  // A keyword used as a name prints like any other name, in lower case. In "(BLOCK, DATA = 1,
  // STAT)" DATA is the DO variable and STAT the limit.
  const Case cases[] = {
      {"END + DO * IF", "(PLUS_OP end (STAR_OP do if))"},
      {"PROGRAM(MODULE, USE = ONLY)", "(SUBSCRIPTED_REF program [module (KEYWORD use only)])"},
      {"CONTAINS%FUNCTION%RESULT", "(DATA_REF (DATA_REF contains function) result)"},
      {"(/ (BLOCK, DATA = 1, STAT) /)", "(ARRAY_CONSTRUCTOR [(IMPLIED_DO [block] data 1 stat)])"},
      {"ALLOCATE(NULLIFY:DEALLOCATE) // OPERATOR", "(CONCAT_OP (SUBSCRIPTED_REF allocate "
                                                  "[(SUBSCRIPT_TRIPLET nullify deallocate)]) operator)"},
  };
  for (const Case& c : cases) EXPECT_EQ(expr(c.text), c.shape) << c.text;
  EXPECT_TRUE(messages().empty());
}

TEST_F(Expr, FormsThatDoNotParse) {
  // A sign only begins an additive operand; relations do not chain.
  for (const char* text : {"a * -b", "a ** -b", "a + -b", "x < y < z", "- -a", "-.NOT. a"}) {
    parse(std::string("x = ") + text + "\nEND\n");
    std::vector<int> m = messages();
    // The next lines read m[0], so an empty list has to end the test here.
    ASSERT_FALSE(m.empty()) << text;
    // The first message alone is checked, against a range of three numbers, which leaves open how
    // many more follow a syntax error.
    EXPECT_GE(m[0], 3153) << text;
    EXPECT_LE(m[0], 3155) << text;
  }
}

// A unary operation over an operand that is itself a unary operation whose
// operator binds no tighter: the grammar makes none of these, the
// extension grammar may.
TEST_F(Expr, PrecedenceCheckOfOperands) {
  // The nodes below are built by hand and passed straight to the functions that make operations,
  // since parse() cannot produce these combinations.
  ast_test_reset();
  // All operator nodes share the same token text and code, so the node kind is what sets their
  // precedence.
  auto op = [](int32_t kind) { return test_node(kind, {0, 0, test_token("o", 1)}); };
  auto name = [](const char* text) { return test_node(AST_NAME, {0, 0, test_token(text, IDENTIFIER_TK)}); };
  uint32_t neg = unary_operation(op(AST_MINUS_OP), name("a"));
  // The node was made as AST_MINUS_OP; unary_operation() turns it into the unary kind, whose
  // precedence of 8 the checks below rely on.
  EXPECT_EQ(ast_cell(at(neg, AF_operation_ast_op)), AST_UNARY_MINUS_OP);
  binary_operation(name("b"), op(AST_STAR_OP), neg);  // 9 >= 8
  // This read also empties the store, which the check for no messages further down depends on.
  EXPECT_EQ(messages(), (std::vector<int>{3159}));
  binary_operation(name("b"), op(AST_EQ_OP), neg);  // 6 < 8
  unary_operation(op(AST_NOT_OP), neg);              // 5 < 8
  EXPECT_TRUE(messages().empty());
  uint32_t inner_not = unary_operation(op(AST_NOT_OP), name("c"));
  unary_operation(op(AST_MINUS_OP), inner_not);  // 8 >= 5
  EXPECT_EQ(messages(), (std::vector<int>{3159}));
  // The ends of the scale are 11 for the tightest operator and 1 for the loosest; pointer
  // assignment, which is no expression operator, gives 0.
  EXPECT_EQ(operator_precedence(AST_DEFINED_UNARY_OP), 11);
  EXPECT_EQ(operator_precedence(AST_DEFINED_BINARY_OP), 1);
  EXPECT_EQ(operator_precedence(AST_POINTER_ASSIGNMENT), 0);
}

}  // namespace
