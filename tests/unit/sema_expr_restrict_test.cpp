// Restricted expressions and the CHARACTER length selector.
#include <gtest/gtest.h>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/restrict.h"
#include "sema_testkit.h"

namespace {

class ExprRestrict : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }
  EntityId variable(const char* text, int32_t type_kind, uint32_t attrs = 0) {
    EntityId v = insert_entity(name(text), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = type_kind;
    sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(attrs);
    return v;
  }
  NodeId ref(EntityId v, int64_t tkr_word) {
    int32_t t = tok(entity_name_text(v));
    lex_tokens[t].name = entity_name(v);
    return NodeId(test_node(AST_NAME, {tkr_word, v.v, t}));
  }
  NodeId lit(int32_t type_kind, const void* bytes, int size, const char* text = "1", int negative = 0) {
    ValueId at = get_value_table_space(size);
    memcpy(value_bytes(at), bytes, static_cast<size_t>(size));
    EntityId l = create_literal(0, type_kind, at, size);
    int kind = AST_INT_LITERAL;
    if (type_of(type_kind) == TYPE_REAL) kind = AST_REAL_LITERAL;
    if (negative) kind = AST_NEG_INT_LITERAL;
    return NodeId(test_node(kind, {tkr(type_of(type_kind), kind_of(type_kind)), l.v, tok(text), 0}));
  }
  NodeId int_lit(int32_t v) {
    std::string text = std::to_string(v < 0 ? -v : v);
    return lit(0x104, &v, 4, text.c_str(), v < 0);
  }
  NodeId real_lit(float f) { return lit(0x204, &f, 4, "2.0"); }
  NodeId power(NodeId l, NodeId r, int64_t tkr_word) {
    uint32_t o = test_node(AST_POWER_OP, {0, 0, tok("**")});
    return NodeId(test_node(AST_BINARY_OP, {tkr_word, 0, o, l.word(), r.word()}));
  }
};

TEST_F(ExprRestrict, SpecificationExpressionNames) {
  EXPECT_EQ(is_restricted_expr(ref(variable("n", 0x104, IS_DUMMY), tkr(1, 4)), 0, 0, 0), 1);
  EXPECT_EQ(is_restricted_expr(ref(variable("c", 0x104, IN_COMMON), tkr(1, 4)), 0, 0, 0), 1);
  EXPECT_TRUE(messages().empty());
  EntityId k = variable("k", 0x104);
  EXPECT_EQ(is_restricted_expr(ref(k, tkr(1, 4)), 0, 0, 0), 0);
  EXPECT_EQ(only_message(), "6531 'k' must not be used in a specification expression.");
  EXPECT_EQ(is_restricted_expr(ref(k, tkr(1, 4)), 0, 1, 0), 1);  // locals allowed
  EXPECT_EQ(is_restricted_expr(ref(k, tkr(1, 4)), 1, 0, 0), 0);
  EXPECT_EQ(messages().back().number, 6532);
}

TEST_F(ExprRestrict, ExponentsOfInitializationExpressions) {
  EXPECT_EQ(SemExpIsConstant(power(real_lit(2.0f), real_lit(0.5f), tkr(2, 4))), 0);
  EXPECT_EQ(only_message(), "6534 Exponent must be integer in an initialization expression.");
  EXPECT_EQ(SemExpIsConstant(power(real_lit(2.0f), int_lit(2), tkr(2, 4))), 1);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ExprRestrict, CharacterLengthSelectors) {
  struct Row {
    int32_t value;
    int zerosize;
    int32_t length;
    bool message;
  } rows[] = {{5, 1, 5, false}, {0, 1, 0, false}, {0, 0, 1, true}, {-3, 0, 1, true}, {-3, 1, 0, false}};
  int i = 0;
  for (const Row& r : rows) {
    file_options.zerosize.value = r.zerosize;
    EntityId v = variable(("z" + std::to_string(i++)).c_str(), 0x501);
    size_t before = messages().size();
    NodeId selector = int_lit(r.value);
    ast_cell(selector.index() + 1) = 0;  // not analysed yet
    check_char_length_selector(selector, v);
    EXPECT_EQ(sym_word(v, var_f::constant_length), r.length) << r.value;
    EXPECT_EQ(messages().size(), before + (r.message ? 1 : 0)) << r.value;
  }
  EXPECT_EQ(messages().back().number, 4013);
  // CHARACTER*((5)) is CHARACTER*5.
  NodeId five = int_lit(5);
  ast_cell(five.index() + 1) = 0;
  NodeId inner = NodeId(test_node(AST_PARENTHESIZED_EXPR, {0, 0, five.word(), 0}));
  NodeId outer = NodeId(test_node(AST_PARENTHESIZED_EXPR, {0, 0, inner.word(), 0}));
  EntityId w = variable("w", 0x501);
  check_char_length_selector(outer, w);
  EXPECT_EQ(sym_word(w, var_f::constant_length), 5);
  // A dummy argument's length is taken at run time.
  EntityId n = variable("n", 0x104, IS_DUMMY);
  EntityId s = variable("s", 0x501);
  NodeId nref = ref(n, 0);
  check_char_length_selector(nref, s);
  EXPECT_EQ(sym_word(s, var_f::constant_length), -1);
  EXPECT_EQ(sym_word(s, var_f::expr_length), nref.word());
  file_options.zerosize.value = 1;
}

}  // namespace
