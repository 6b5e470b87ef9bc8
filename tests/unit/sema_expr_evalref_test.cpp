// The evaluator's designators of named constants: array elements,
// sections, vector subscripts and structure components.
#include <gtest/gtest.h>

#include <vector>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema_testkit.h"

namespace {

// Folds references to named constants and checks the INTEGER(4) words that come out. A test enters
// a constant whose value is a literal entity over bytes in the value table, builds the AST of a
// reference by hand, and hands it to values(), which analyzes the node and then asks for its
// literal. Array layout comes from the multipliers that constant() writes into the dimension
// entities, so those must be in place before a subscripted reference is evaluated.
class ExprEvalRef : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }
  NodeId nm(const char* text) { return name_node(text); }
  NodeId num(const char* text) { return NodeId(test_node(AST_INT_LITERAL, {0, 0, test_token(text, IDENTIFIER_TK), 0})); }
  static int64_t span(int32_t from) { return test_node(AST_SPAN, {from, test_token(")", IDENTIFIER_TK)}); }
  // A bound or stride left out is passed as NO_NODE, so triplet(NO_NODE, NO_NODE) is a bare colon.
  NodeId triplet(NodeId lo, NodeId hi, NodeId stride = NO_NODE) {
    return NodeId(test_node(AST_SUBSCRIPT_TRIPLET, {lo.word(), hi.word(), stride.word(), span(test_token(":", 0))}));
  }
  NodeId sref(const char* text, std::initializer_list<int64_t> items) {
    NodeId n = nm(text);
    return NodeId(test_node(AST_SUBSCRIPTED_REF, {0, 0, n.word(), test_list(items), span(ast_cell(n.index() + 3))}));
  }
  // The operator is a node of its own, and a stride of -1 is this unary node over the literal 1.
  NodeId minus(NodeId operand) {
    uint32_t op = test_node(AST_UNARY_MINUS_OP, {0, 0, test_token("-", 0)});
    return NodeId(test_node(AST_UNARY_OP, {0, 0, op, operand.word(), 0}));
  }
  NodeId component(NodeId parent, NodeId part) {
    return NodeId(test_node(AST_DATA_REF, {0, 0, parent.word(), part.word(), 0}));
  }
  NodeId constructor(std::initializer_list<int64_t> items) {
    return NodeId(test_node(AST_ARRAY_CONSTRUCTOR, {0, 0, test_list(items), span(test_token("(/", 0))}));
  }
  // A literal of INTEGER(4) words.
  EntityId words(std::initializer_list<int32_t> values, int32_t tk = 0x104) {
    int32_t n = static_cast<int32_t>(values.size()) * 4;
    ValueId at = get_value_table_space(n);
    int32_t i = 0;
    // Word i lies at byte 4 * i, so {10, 20, 30} fills bytes 0, 4 and 8 of a 12-byte literal.
    for (int32_t v : values) set_value_word(at, 4 * i++, v);
    return create_literal(0, tk, at, n);
  }
  // A named constant with the value, its dimensions' byte multipliers set.
  EntityId constant(const char* text, int32_t tk, std::initializer_list<int32_t> extents, EntityId value,
                    int32_t element) {
    EntityId v = variable(text, tk, extents, IS_CONSTANT | INITIALIZED);
    int32_t m = element;
    // The first dimension varies fastest: extents (2, 3) with 4-byte elements give multipliers 4
    // and 8. A scalar has no dimension list and skips the loop.
    for (EntityId d = sym_ent(v, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
      sym_word(d, dim_f::multiplier) = m;
      m *= sym_word(d, dim_f::extent);
    }
    set_sym_ent(v, var_f::constant_value, value);
    return v;
  }
  // The INTEGER(4) values of a constant expression, empty when it is not
  // constant.
  std::vector<int32_t> values(NodeId n) {
    EXPECT_EQ(SemExpAnalyze(n, 0), 1);
    EntityId l = SemExpGetLiteral(n, 0x104, 0);
    std::vector<int32_t> out;
    // A null literal and the error symbol both come back as an empty vector, so an empty result
    // does not tell the two apart.
    if (!l || l == error_symbol()) return out;
    ValueId at(sym_word(l, lit_f::value_index));
    for (int32_t i = 0; i < sym_word(l, lit_f::size) / 4; ++i) out.push_back(value_word(at, 4 * i));
    return out;
  }
};

TEST_F(ExprEvalRef, ElementsAndSections) {
  constant("p", 0x104, {3}, words({10, 20, 30}), 4);
  EXPECT_EQ(values(sref("p", {num("2").word()})), (std::vector<int32_t>{20}));
  EXPECT_EQ(values(sref("p", {triplet(num("1"), num("3"), num("2")).word()})), (std::vector<int32_t>{10, 30}));
  // A negative stride walks down from the first bound, 3, 2, 1, and the values follow in that
  // order.
  EXPECT_EQ(values(sref("p", {triplet(num("3"), num("1"), minus(num("1"))).word()})), (std::vector<int32_t>{30, 20, 10}));
  EXPECT_EQ(values(sref("p", {constructor({num("3").word(), num("1").word()}).word()})),
            (std::vector<int32_t>{30, 10}));
  constant("q", 0x104, {2, 3}, words({1, 2, 3, 4, 5, 6}), 4);
  // Element (2, 3) is at byte 1 * 4 + 2 * 8 = 20, the sixth word.
  EXPECT_EQ(values(sref("q", {num("2").word(), num("3").word()})), (std::vector<int32_t>{6}));
  EXPECT_EQ(values(sref("q", {triplet(NO_NODE, NO_NODE).word(), num("2").word()})), (std::vector<int32_t>{3, 4}));
  EXPECT_TRUE(messages().empty());
  // Not a named constant: not constant.
  variable("r", 0x104, {3});
  EXPECT_TRUE(values(sref("r", {num("1").word()})).empty());
}

TEST_F(ExprEvalRef, Components) {
  EntityId t = type_t();
  EntityId w = constant("w", 0x700, {}, words({7, 9}, 0x700), 8);
  set_sym_ent(w, var_f::type, t);
  // Component b follows the 4-byte a, so its value is the second word.
  EXPECT_EQ(values(component(nm("w"), nm("b"))), (std::vector<int32_t>{9}));
  EntityId arr = constant("arr", 0x700, {3}, words({1, 2, 3, 4, 5, 6}, 0x700), 8);
  set_sym_ent(arr, var_f::type, t);
  // Element 2 starts at byte 8 and b adds 4, which gives byte 12, the fourth word.
  EXPECT_EQ(values(component(sref("arr", {num("2").word()}), nm("b"))), (std::vector<int32_t>{4}));
  // A component of the whole array steps by the 8-byte element, taking bytes 0, 8 and 16.
  EXPECT_EQ(values(component(nm("arr"), nm("a"))), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_TRUE(messages().empty());
}

}  // namespace
