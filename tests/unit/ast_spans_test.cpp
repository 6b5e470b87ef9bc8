// Source spans: left_token and right_token of statements and expressions.
#include <gtest/gtest.h>

#include "ast_test_util.h"
#include "parser/spans.h"

namespace {

class AstSpans : public ::testing::Test {
 protected:
  void SetUp() override { ast_test_reset(); }
  int32_t id(const char* text) { return test_token(text, IDENTIFIER_TK); }
  uint32_t name(int32_t token) { return test_node(AST_NAME, {0, 0, token}); }
};

TEST_F(AstSpans, StatementAndBinaryOperation) {
  // X = A + B
  int32_t x = id("x"), eq = test_token("=", EQUAL_TK), a = id("a"), plus = test_token("+", PLUS_TK),
          b = id("b"), eos = test_token("", EOS_SYMBOL_TK);
  uint32_t sum =
      test_node(AST_BINARY_OP, {0, 0, test_node(AST_PLUS_OP, {0, 0, plus}), name(a), name(b)});
  uint32_t stmt = test_node(AST_ASSIGNMENT_STMT, {0, name(x), test_node(AST_ASSIGNMENT, {0, 0, eq}),
                                                  sum, new_span(x, eos)});
  EXPECT_EQ(stmt_span(stmt), static_cast<uint32_t>(ast_cell(stmt + 5)));
  EXPECT_EQ(left_token(stmt), x);
  EXPECT_EQ(right_token(stmt), eos);
  EXPECT_EQ(stmt_left_token(stmt), x);
  EXPECT_EQ(stmt_right_token(stmt), eos);
  EXPECT_EQ(stmt_span(sum), 0u);
  EXPECT_EQ(left_token(sum), a);
  EXPECT_EQ(right_token(sum), b);
  // -(A + B) * C nests the rule.
  int32_t minus = test_token("-", MINUS_TK), c = id("c");
  uint32_t neg =
      test_node(AST_UNARY_OP, {0, 0, test_node(AST_UNARY_MINUS_OP, {0, 0, minus}), sum, 0});
  uint32_t prod = test_node(AST_BINARY_OP, {0, 0, 0, neg, name(c)});
  EXPECT_EQ(left_token(prod), minus);
  EXPECT_EQ(right_token(prod), c);
}

TEST_F(AstSpans, LiteralsWithKindParameters) {
  // kind_"text" starts at the kind; 1_8 ends at it.
  int32_t k = id("kind"), text = test_token("'text'", CHAR_LITERAL_CONSTANT_TK);
  uint32_t ch = test_node(AST_CHAR_LITERAL, {0, 0, text, name(k)});
  EXPECT_EQ(left_token(ch), k);
  EXPECT_EQ(right_token(ch), text);
  int32_t one = test_token("1", DIGIT_STRING_TK), eight = test_token("8", KIND_PARAM_INT_TK);
  uint32_t kind8 = test_node(AST_INT_LITERAL, {0, 0, eight, 0});
  uint32_t lit = test_node(AST_INT_LITERAL, {0, 0, one, kind8});
  EXPECT_EQ(left_token(lit), one);
  EXPECT_EQ(right_token(lit), eight);
  uint32_t plain = test_node(AST_REAL_LITERAL, {0, 0, one, 0});
  EXPECT_EQ(right_token(plain), one);
}

TEST_F(AstSpans, PartsOfExpressionsAndStatements) {
  int32_t a = id("a"), lp = test_token("(", LPAREN_TK), colon = test_token(":", COLON_TK),
          rp = test_token(")", RPAREN_TK), i = id("i");
  // A triplet takes its extent from its own span, whatever is omitted.
  uint32_t triplet = test_node(AST_SUBSCRIPT_TRIPLET, {0, 0, 0, new_span(colon, colon)});
  EXPECT_EQ(left_token(triplet), colon);
  EXPECT_EQ(right_token(triplet), colon);
  // A(:) starts at the name and ends at its span.
  uint32_t ref =
      test_node(AST_SUBSCRIPTED_REF, {0, 0, name(a), test_list({triplet}), new_span(lp, rp)});
  EXPECT_EQ(left_token(ref), a);
  EXPECT_EQ(right_token(ref), rp);
  // A single-letter LETTER_SPEC ends at its start letter.
  uint32_t letter = test_node(AST_LETTER_SPEC, {i, 0});
  EXPECT_EQ(left_token(letter), i);
  EXPECT_EQ(right_token(letter), i);
  // A shape spec with one bound.
  uint32_t shape = test_node(AST_SHAPE_SPEC, {0, name(i)});
  EXPECT_EQ(left_token(shape), i);
  // An ALLOCATION ends at its array specification's span, and at its name
  // without one.
  uint32_t spec = test_node(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC,
                            {test_list({shape}), new_span(lp, rp)});
  uint32_t alloc = test_node(AST_ALLOCATION, {name(a), spec});
  EXPECT_EQ(left_token(alloc), a);
  EXPECT_EQ(right_token(alloc), rp);
  uint32_t bare = test_node(AST_COMMON_BLOCK_OBJECT, {name(i), 0});
  EXPECT_EQ(right_token(bare), i);
  // A FORALL construct and an EQUIVALENCE set carry spans of their own.
  uint32_t forall = test_node(AST_FORALL_CONSTRUCT, {0, 0, 0, 0, 0, new_span(lp, rp)});
  EXPECT_EQ(left_token(forall), lp);
  uint32_t set = test_node(AST_EQUIVALENCE_SET, {0, 0, new_span(a, i)});
  EXPECT_EQ(right_token(set), i);
  // A BLOCK reaches from its first to its last statement.
  uint32_t s1 = test_node(AST_CONTINUE_STMT, {0, new_span(a, a)});
  uint32_t s2 = test_node(AST_CONTINUE_STMT, {0, new_span(i, i)});
  uint32_t block = test_node(AST_BLOCK, {0, test_list({s1, s2})});
  EXPECT_EQ(left_token(block), a);
  EXPECT_EQ(right_token(block), i);
}

using AstSpansDeath = AstSpans;

TEST_F(AstSpansDeath, StatementSpanOfAnExpressionStops) {
  uint32_t x = name(id("x"));
  EXPECT_EXIT(stmt_left_token(x), ::testing::ExitedWithCode(255), "bad news !!!");
  EXPECT_EXIT(stmt_right_token(x), ::testing::ExitedWithCode(255), "bad news !!!");
}

TEST_F(AstSpansDeath, ShapeWithoutBoundsStops) {
  uint32_t shape = test_node(AST_SHAPE_SPEC, {0, 0});
  EXPECT_EXIT(left_token(shape), ::testing::ExitedWithCode(255), "left_span: no span for shape");
  EXPECT_EXIT(right_token(shape), ::testing::ExitedWithCode(255), "left_span: no span for shape");
}

TEST_F(AstSpansDeath, UnknownKindStops) {
  uint32_t odd = new_ast_node(2, "test");
  ast_cell(odd) = 300;
  testing::internal::CaptureStdout();
  EXPECT_EXIT(left_token(odd), ::testing::ExitedWithCode(255), "bad news !!!");
  testing::internal::GetCapturedStdout();
}

}  // namespace
