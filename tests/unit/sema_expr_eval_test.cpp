// The constant-expression evaluator and the shape, length and extent
// queries, on expression trees built by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/query.h"
#include "sema_testkit.h"

namespace {

// Builds trees in the state they have after analysis: type words, entities and literal values are
// filled in by hand, and the evaluator and the queries are called on them directly. A helper that
// takes tkr_word trusts the caller, so a wrong rank or kind there changes what is being tested.
class ExprEval : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);  // offset 0 stays unused
  }

  static NodeId N(uint32_t n) { return NodeId(n); }
  static EntityId symref_of(NodeId n) { return EntityId(ast_cell(n.index() + 2)); }

  int32_t tok(const char* text, int code = IDENTIFIER_TK) { return test_token(text, code); }

  // Literal nodes with their LITERAL entities.
  NodeId int_lit(int64_t v, int kind = 4) {
    // The token text is a fixed "1" whatever the value; evaluation takes the value from the
    // LITERAL entity.
    return N(test_node(AST_INT_LITERAL, {tkr(TYPE_INTEGER, kind), int_literal_entity(v, kind).v, tok("1"), 0}));
  }
  NodeId real_lit(double v, int kind = 4) {
    return N(test_node(AST_REAL_LITERAL, {tkr(TYPE_REAL, kind), real_literal_entity(v, kind).v, tok("1.0"), 0}));
  }
  NodeId char_lit(const char* text) {
    return N(test_node(AST_CHAR_LITERAL, {tkr(TYPE_CHARACTER, 1), char_literal_entity(text).v,
                                          tok(quoted(text).c_str(), CHAR_LITERAL_CONSTANT_TK), 0}));
  }
  // tkr_word is the type of the result and not of the operands, so a comparison of strings passes
  // tkr(4, 4), a LOGICAL.
  NodeId binary(int32_t op, int64_t tkr_word, NodeId l, NodeId r) {
    uint32_t o = test_node(op, {0, 0, tok("op")});
    return N(test_node(AST_BINARY_OP, {tkr_word, 0, o, l.word(), r.word()}));
  }
  NodeId unary(int32_t op, int64_t tkr_word, NodeId x) {
    uint32_t o = test_node(op, {0, 0, tok("op")});
    return N(test_node(AST_UNARY_OP, {tkr_word, 0, o, x.word(), 0}));
  }

  // Variables.
  EntityId variable(const char* text, int32_t type_kind, std::vector<std::pair<int32_t, int32_t>> bounds = {},
                    uint32_t attrs = 0) {
    // Each pair is a lower and an upper bound; no pairs make a scalar.
    return bounded_variable(text, type_kind, bounds, attrs);
  }
  NodeId name_ref(EntityId v, int64_t tkr_word) {
    return N(test_node(AST_NAME, {tkr_word, v.v, tok(entity_name_text(v))}));
  }
  NodeId triplet(NodeId lo, NodeId hi, NodeId st = NO_NODE) {
    return N(test_node(AST_SUBSCRIPT_TRIPLET, {lo.word(), hi.word(), st.word(), 0}));
  }
  NodeId subscripted(EntityId array, int64_t tkr_word, std::initializer_list<int64_t> subs) {
    // The name node gets the type word of the whole reference. For b(:,5) it says rank 1 although
    // b has two dimensions, which the entity still records.
    NodeId n = name_ref(array, tkr_word);
    return N(test_node(AST_SUBSCRIPTED_REF, {tkr_word, array.v, n.word(), test_list(subs), 0}));
  }
  NodeId constructor(int64_t tkr_word, std::initializer_list<int64_t> items) {
    return N(test_node(AST_ARRAY_CONSTRUCTOR,
                       {tkr_word, 0, test_list(items), test_node(AST_SPAN, {tok("(/"), tok("/)")})}));
  }
  NodeId implied_do(int64_t tkr_word, NodeId var, NodeId start, NodeId end, NodeId step,
                    std::initializer_list<int64_t> items) {
    return N(test_node(AST_IMPLIED_DO,
                       {tkr_word, 0, test_list(items), var.word(), start.word(), end.word(), step.word(),
                        test_node(AST_SPAN, {tok("("), tok(")")})}));
  }
  // An INTEGER(4) implied-DO variable and a reference to it.
  EntityId do_var(const char* text, int32_t type_kind = 0x104) {
    // The attribute marks a statement entity, the form in which an analysed tree refers to its
    // loop variable.
    return variable(text, type_kind, {}, IS_STMT_ENTITY);
  }

  static std::vector<int32_t> words(ValueId v, int n) {
    std::vector<int32_t> out;
    // Values are read in steps of four bytes, so this fits 4-byte elements.
    for (int i = 0; i < n; ++i) out.push_back(value_word(v, 4 * i));
    return out;
  }
  // The length is passed explicitly because table bytes have no terminator.
  static std::string chars(ValueId v, int n) { return std::string(reinterpret_cast<char*>(value_bytes(v)), n); }
};

TEST_F(ExprEval, SectionExtents) {
  EntityId a = variable("a", 0x204, {{1, 10}});
  EntityId b = variable("b", 0x204, {{1, 4}, {1, 8}});
  EntityId v = variable("v", 0x104, {{1, 6}});
  // Traced by hand: 2:10:3 takes 2, 5, 8 and has 3 elements; 10:1 runs the wrong way and has 0;
  // b(:,5) keeps the 4 of its first dimension; a vector subscript brings its own 6.
  struct Row {
    NodeId ref;
    int rank;
    int32_t extent;
  } rows[] = {
      {subscripted(a, tkr(2, 4, 1), {triplet(int_lit(2), int_lit(10), int_lit(3)).word()}), 1, 3},
      {subscripted(a, tkr(2, 4, 1), {triplet(int_lit(10), int_lit(1)).word()}), 1, 0},
      {subscripted(b, tkr(2, 4, 1), {triplet(NO_NODE, NO_NODE).word(), int_lit(5).word()}), 1, 4},
      {subscripted(a, tkr(2, 4, 1), {name_ref(v, tkr(1, 4, 1)).word()}), 1, 6},
      // A zero stride has no extent; nothing is divided by it.
      {subscripted(a, tkr(2, 4, 1), {triplet(int_lit(1), int_lit(10), int_lit(0)).word()}), 1, -1},
  };
  for (const Row& r : rows) {
    expr_shape s;
    // The call succeeds even in the last row; an extent that cannot be told is reported as -1
    // inside the shape.
    EXPECT_EQ(SemExpGetShape(r.ref, &s), 1);
    EXPECT_EQ(s.rank, r.rank);
    // The shape array counts dimensions from 0, while SemExpGetExtent counts them from 1 and takes
    // 0 for the total.
    EXPECT_EQ(s.extent[0], r.extent);
  }
  NodeId scalar = int_lit(3);
  // A scalar answers 1 for the total and for dimensions it does not have.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SemExpGetExtent(scalar, i), 1);
}

TEST_F(ExprEval, AssumedSizeAndBinaryOperationShapes) {
  EntityId d = variable("d", 0x204, {{1, 3}, {1, 1}});
  EntityId last = sym_ent(sym_ent(d, var_f::dimension_list), dim_f::next);
  // Overwriting the flags leaves just the lower bound constant, which together with the extent -1
  // makes this an assumed-size dimension.
  sym_word(last, dim_f::attrs) = static_cast<int32_t>(LOWER_IS_CONSTANT);
  sym_word(last, dim_f::extent) = -1;
  NodeId dref = name_ref(d, tkr(2, 4, 2));
  EXPECT_EQ(SemExpGetExtent(dref, 1), 3);
  EXPECT_EQ(SemExpGetExtent(dref, 2), -1);
  // One unknown dimension makes the total unknown, although the first is known to be 3.
  EXPECT_EQ(SemExpGetExtent(dref, 0), -1);
  EntityId a = variable("a", 0x204, {{1, 7}});
  // The scalar operand has no shape to give, so the 7 must come from the array on whichever side
  // it stands.
  EXPECT_EQ(SemExpGetExtent(binary(AST_PLUS_OP, tkr(2, 4, 1), real_lit(1.0), name_ref(a, tkr(2, 4, 1))), 1), 7);
  EXPECT_EQ(SemExpGetExtent(binary(AST_PLUS_OP, tkr(2, 4, 1), name_ref(a, tkr(2, 4, 1)), real_lit(1.0)), 1), 7);
}

TEST_F(ExprEval, ConstructorsCountAndEvaluate) {
  EntityId i = do_var("i");
  NodeId ido = implied_do(tkr(1, 4, 1), name_ref(i, tkr(1, 4)), int_lit(1), int_lit(3), NO_NODE,
                          {name_ref(i, tkr(1, 4)).word()});
  NodeId c = constructor(tkr(1, 4, 1), {int_lit(1).word(), ido.word(), int_lit(9).word()});
  // The implied DO adds its three trips to the two single items: 1 + 3 + 1 = 5.
  EXPECT_EQ(SemExpGetExtent(c, 0), 5);
  ValueId v;
  // A type of 0 and a length of -1 ask for the value as it is, without conversion or padding.
  ASSERT_EQ(SemExpEvaluate(c, 0, -1, &v), 1);
  EXPECT_EQ(words(v, 5), (std::vector<int32_t>{1, 1, 2, 3, 9}));
  // The loop variable has a value only while the constructor is folded. Bits or a value left on
  // the entity would make later references to i look constant.
  EXPECT_FALSE(sym_bits(i, var_f::variable_attrs) & (IS_CONSTANT | INITIALIZED));
  EXPECT_EQ(sym_word(i, var_f::constant_value), 0);

  // (/ ((i, i = 1, j), j = 1, 3) /): the inner count follows j.
  EntityId j = do_var("j");
  NodeId inner = implied_do(tkr(1, 4, 1), name_ref(i, tkr(1, 4)), int_lit(1), name_ref(j, tkr(1, 4)), NO_NODE,
                            {name_ref(i, tkr(1, 4)).word()});
  NodeId outer = implied_do(tkr(1, 4, 1), name_ref(j, tkr(1, 4)), int_lit(1), int_lit(3), NO_NODE, {inner.word()});
  NodeId nested = constructor(tkr(1, 4, 1), {outer.word()});
  // For j = 1, 2, 3 the inner loop has 1, 2 and 3 trips, 6 in all. The count therefore needs a
  // value for j on each outer trip and cannot be a product.
  EXPECT_EQ(SemExpGetExtent(nested, 0), 6);
  ASSERT_EQ(SemExpEvaluate(nested, 0, -1, &v), 1);
  EXPECT_EQ(words(v, 6), (std::vector<int32_t>{1, 1, 2, 1, 2, 3}));

  EntityId u = variable("u", 0x104, {{1, 1}});
  // The bounds 1:1 are still stored, but without the flags they do not count, and one open item
  // makes the whole extent -1.
  sym_word(sym_ent(u, var_f::dimension_list), dim_f::attrs) = 0;  // bounds not constant
  NodeId open = constructor(tkr(1, 4, 1), {int_lit(1).word(), name_ref(u, tkr(1, 4, 1)).word()});
  EXPECT_EQ(SemExpGetExtent(open, 0), -1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ExprEval, ImpliedDoSteps) {
  EntityId i = do_var("i");
  // Wraps one implied DO over the shared variable i in a constructor, so that the cases differ in
  // their bounds and step alone.
  auto ido = [&](NodeId s, NodeId e, NodeId st) {
    return constructor(tkr(1, 4, 1), {implied_do(tkr(1, 4, 1), name_ref(i, tkr(1, 4)), s, e, st,
                                                 {name_ref(i, tkr(1, 4)).word()})
                                          .word()});
  };
  ValueId v;
  // The trips are (1 - 5 + -2) / -2 = 3, with the values 5, 3, 1.
  NodeId down = ido(int_lit(5), int_lit(1), int_lit(-2));
  EXPECT_EQ(SemExpGetExtent(down, 0), 3);
  ASSERT_EQ(SemExpEvaluate(down, 0, -1, &v), 1);
  EXPECT_EQ(words(v, 3), (std::vector<int32_t>{5, 3, 1}));
  // The end lies below the start with the default step, so the loop has no trips, which is a known
  // extent of 0 and not -1.
  EXPECT_EQ(SemExpGetExtent(ido(int_lit(1), int_lit(0), NO_NODE), 0), 0);
  // A zero step gives no trips, and no endless loop.
  EXPECT_EQ(SemExpGetExtent(ido(int_lit(1), int_lit(5), int_lit(0)), 0), 0);
  // Near the top of the range the count is taken in 64 bits: one element.
  NodeId top = ido(int_lit(2147483600), int_lit(2147483647), int_lit(100));
  // The count is (47 + 100) / 100 = 1. Stepping on would give 2147483700, which no longer fits in
  // INTEGER(4).
  EXPECT_EQ(SemExpGetExtent(top, 0), 1);
  ASSERT_EQ(SemExpEvaluate(top, 0, -1, &v), 1);
  EXPECT_EQ(value_word(v, 0), 2147483600);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ExprEval, RealImpliedDoBeyondTheCountLimit) {
  EntityId r = do_var("r", 0x204);
  NodeId c = constructor(tkr(2, 4, 1), {implied_do(tkr(2, 4, 1), name_ref(r, tkr(2, 4)), real_lit(0.0),
                                                   real_lit(3.0e9), NO_NODE, {name_ref(r, tkr(2, 4)).word()})
                                            .word()});
  // From 0.0 to 3.0e9 there would be about three thousand million trips, more than a 32-bit count
  // holds; the extent is then 0 and message 6001 is logged once.
  EXPECT_EQ(SemExpGetExtent(c, 0), 0);
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].number, 6001);
  // A REAL range that counts: 0.5, 1.5, 2.5.
  NodeId ok = constructor(tkr(2, 4, 1), {implied_do(tkr(2, 4, 1), name_ref(r, tkr(2, 4)), real_lit(0.5),
                                                    real_lit(2.5), NO_NODE, {name_ref(r, tkr(2, 4)).word()})
                                             .word()});
  ValueId v;
  // The trips are 2.5 - 0.5 + 1 = 3, so twelve bytes of REAL(4) values can be copied below.
  ASSERT_EQ(SemExpEvaluate(ok, 0, -1, &v), 1);
  float f[3];
  memcpy(f, value_bytes(v), 12);
  EXPECT_EQ(f[0], 0.5f);
  EXPECT_EQ(f[2], 2.5f);
  EXPECT_FALSE(sym_bits(r, var_f::variable_attrs) & IS_CONSTANT);
}

TEST_F(ExprEval, CharacterOperations) {
  ValueId v;
  NodeId cat = binary(AST_CONCAT_OP, tkr(5, 1), char_lit("AB"), char_lit("CDE"));
  EXPECT_EQ(SemExpGetLen(cat), 5);
  ASSERT_EQ(SemExpEvaluate(cat, 0, -1, &v), 1);
  EXPECT_EQ(chars(v, 5), "ABCDE");
  EXPECT_EQ(SemExpGetLen(N(test_node(AST_SUBSTRING, {tkr(5, 1), 0, char_lit("ABCDE").word(),
                                                     triplet(int_lit(2), int_lit(3)).word(), 0}))),
            2);
  NodeId empty = N(test_node(AST_SUBSTRING, {tkr(5, 1), 0, char_lit("ABCDE").word(), triplet(int_lit(4), int_lit(2)).word(), 0}));
  // The plain formula 2 - 4 + 1 would give -1, the answer for an unknown length; an empty
  // substring has to give 0.
  EXPECT_EQ(SemExpGetLen(empty), 0);
  NodeId sub = N(test_node(AST_SUBSTRING, {tkr(5, 1), 0, char_lit("ABCDE").word(), triplet(int_lit(2), int_lit(4)).word(), 0}));
  ASSERT_EQ(SemExpEvaluate(sub, 0, -1, &v), 1);
  EXPECT_EQ(chars(v, 3), "BCD");
  // Padded and cut to a requested length.
  ASSERT_EQ(SemExpEvaluate(char_lit("AB"), 0x501, 4, &v), 1);
  EXPECT_EQ(chars(v, 4), "AB  ");
  ASSERT_EQ(SemExpEvaluate(char_lit("ABCD"), 0x501, 2, &v), 1);
  EXPECT_EQ(chars(v, 2), "AB");

  // The shorter operand is compared as if padded with blanks: "AB" is below "ABC" because a blank
  // sorts before C, and "AB" equals "AB ".
  struct Row {
    int32_t op;
    const char *a, *b;
    int32_t holds;
  } rows[] = {{AST_LT_OP, "AB", "ABC", 1}, {AST_GT_OP, "B", "AB", 1}, {AST_EQ_OP, "AB", "AB ", 1},
              {AST_NE_OP, "AB", "AB", 0},  {AST_GE_OP, "A", "A", 1},   {AST_LT_OP, "A", "A", 0}};
  for (const Row& r : rows) {
    NodeId cmp = binary(r.op, tkr(4, 4), char_lit(r.a), char_lit(r.b));
    ASSERT_EQ(SemExpEvaluate(cmp, 0, -1, &v), 1);
    EXPECT_EQ(value_word(v, 0), r.holds) << r.a << " " << r.op << " " << r.b;
  }
  // An assumed-length operand has no fixed length.
  EntityId s = variable("s", 0x501, {}, ASSUMED_SIZE_STRING);
  // The 2 of the literal is known, but the sum is not, so the result is -1 and not a partial
  // length.
  EXPECT_EQ(SemExpGetLen(binary(AST_CONCAT_OP, tkr(5, 1), char_lit("AB"), name_ref(s, tkr(5, 1)))), -1);
}

TEST_F(ExprEval, ArithmeticAndDivisionByZero) {
  ValueId v;
  // Evaluation descends into the right operand first needed for the sum: 3 * 4 = 12, then 2 + 12 =
  // 14.
  NodeId sum = binary(AST_PLUS_OP, tkr(1, 4), int_lit(2), binary(AST_STAR_OP, tkr(1, 4), int_lit(3), int_lit(4)));
  ASSERT_EQ(SemExpEvaluate(sum, 0, -1, &v), 1);
  EXPECT_EQ(value_word(v, 0), 14);
  // SemExpGetLiteral returns an entity around the folded value, whose integer is read back here.
  EXPECT_EQ(literal_int_value(SemExpGetLiteral(unary(AST_UNARY_MINUS_OP, tkr(1, 4), int_lit(7)), 0x104, 0)), -7);
  // 2 ** 3.0 is not evaluable; 2.0 ** 3 takes the exponent as INTEGER(4).
  EXPECT_EQ(SemExpEvaluate(binary(AST_POWER_OP, tkr(2, 4), int_lit(2), real_lit(3.0)), 0, -1, &v), 0);
  ASSERT_EQ(SemExpEvaluate(binary(AST_POWER_OP, tkr(2, 4), real_lit(2.0), int_lit(3)), 0, -1, &v), 1);
  float f;
  memcpy(&f, value_bytes(v), 4);
  EXPECT_EQ(f, 8.0f);
  // An INTEGER(2) constant compared with 100000 in INTEGER(4).
  ASSERT_EQ(SemExpEvaluate(binary(AST_LT_OP, tkr(4, 4), int_lit(7, 2), int_lit(100000)), 0, -1, &v), 1);
  EXPECT_EQ(value_word(v, 0), 1);
  EXPECT_TRUE(messages().empty());

  NodeId divisor = constructor(tkr(1, 4, 1), {int_lit(1).word(), int_lit(0).word()});
  NodeId dividend = constructor(tkr(1, 4, 1), {int_lit(4).word(), int_lit(6).word()});
  // The first pair, 4 / 1, is fine and the second, 6 / 0, is not; one bad element fails the whole
  // array.
  NodeId quotient = binary(AST_SLASH_OP, tkr(1, 4, 1), dividend, divisor);
  // The failure comes back as the error symbol, which callers can tell from a literal.
  EXPECT_EQ(SemExpGetLiteral(quotient, 0x104, -1), error_symbol());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(only_message(), "6130 Divide by zero attempted.");
  // REAL division by zero is folded without a message.
  EXPECT_EQ(SemExpEvaluate(binary(AST_SLASH_OP, tkr(2, 4), real_lit(1.0), real_lit(0.0)), 0, -1, &v), 1);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ExprEval, NamedConstantsAndConversions) {
  NodeId seven = int_lit(7);
  EntityId k = variable("k", 0x104, {}, IS_CONSTANT | INITIALIZED);
  // A named constant refers to a LITERAL entity, so k shares the stored value of seven.
  set_sym_ent(k, var_f::constant_value, symref_of(seven));
  ValueId v;
  ASSERT_EQ(SemExpEvaluate(name_ref(k, tkr(1, 4)), 0, -1, &v), 1);
  EXPECT_EQ(v.v, sym_word(symref_of(seven), lit_f::value_index));  // not copied
  // 0x208 asks for REAL(8): the integer 7 is converted into a value of eight bytes.
  ASSERT_EQ(SemExpEvaluate(name_ref(k, tkr(1, 4)), 0x208, -1, &v), 1);
  double d;
  memcpy(&d, value_bytes(v), 8);
  EXPECT_EQ(d, 7.0);
  // A variable is not constant.
  EXPECT_EQ(SemExpEvaluate(name_ref(variable("x", 0x104), tkr(1, 4)), 0, -1, &v), 0);
  // A failed evaluation also resets the output, so the value of the call before cannot be mistaken
  // for a result.
  EXPECT_EQ(v.v, 0);
  // The top is noted to prove that calls refused at the start take no space in the value table.
  int32_t top = value_table.value_table_top;
  EXPECT_EQ(SemExpEvaluate(NO_NODE, 0, -1, &v), 0);
  EXPECT_EQ(SemExpEvaluate(seven, ERROR_TYPE_CODE, -1, &v), 0);
  EXPECT_EQ(value_table.value_table_top, top);
}

TEST_F(ExprEval, IntegerValuesAndTheirRange) {
  // The values are INTEGER(8) around the limits of 32 bits. Status 3 means below the range, 2
  // above it and 1 usable; -2147483648 is the lowest value that still fits.
  struct Row {
    int64_t value;
    int32_t status;
    int message;
  } rows[] = {{-2147483649LL, 3, 5608}, {2147483648LL, 2, 5607}, {-2147483648LL, 1, 0}, {12, 1, 0}};
  for (const Row& r : rows) {
    int32_t status = -1;
    SemExpGetIntValue(int_lit(r.value, 8), &status, 1);
    EXPECT_EQ(status, r.status) << r.value;
  }
  std::vector<LoggedText> all = messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].number, 5608);
  EXPECT_EQ(all[1].number, 5607);
  int32_t status = -1;
  EXPECT_EQ(SemExpGetIntValue(int_lit(-5, 2), &status, 1), -5);
  EXPECT_EQ(status, 1);
  // A variable gives the value 0, which is also a valid integer, so only the status 0 shows that
  // there is no constant.
  EXPECT_EQ(SemExpGetIntValue(name_ref(variable("y", 0x104), tkr(1, 4)), &status, 1), 0);
  EXPECT_EQ(status, 0);
  // The operands differ in kind, so the values and not their stored bytes have to be compared.
  EXPECT_EQ(SemExpCompareValues(AST_LT_OP, symref_of(int_lit(3, 2)), symref_of(int_lit(100000))), 1);
  EXPECT_EQ(SemExpCompareValues(AST_EQ_OP, symref_of(int_lit(3, 1)), symref_of(int_lit(4))), 0);
}

TEST_F(ExprEval, ByteSizesAndLiteralHelpers) {
  // A length belongs to CHARACTER expressions; an integer answers 0 here and has its size in
  // SemExpGetByteSize.
  EXPECT_EQ(SemExpGetLen(int_lit(3)), 0);
  EXPECT_EQ(SemExpGetByteSize(int_lit(3)), 4);
  NodeId z = N(test_node(AST_NAME, {tkr(3, 8), 0, tok("z")}));
  // Type 3 of kind 8 has two parts of eight bytes, hence 16.
  EXPECT_EQ(SemExpGetByteSize(z), 16);
  EntityId arr = variable("arr", 0x104, {{1, 3}});
  // Repeats the one value for each element of arr: 3 * 4 = 12 bytes.
  EntityId three = SemExpReplicateLiteral(arr, symref_of(int_lit(5)));
  EXPECT_EQ(sym_word(three, lit_f::size), 12);
  EXPECT_EQ(words(ValueId(sym_word(three, lit_f::value_index)), 3), (std::vector<int32_t>{5, 5, 5}));
  ValueId ab = get_value_table_space(2);
  memcpy(value_bytes(ab), "AB", 2);
  ValueId wide = SemExpWidenString(ab, 2, 1);
  // Each character now takes two bytes with the zero second. The explicit length 4 is needed, or
  // the string would end at the first zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(value_bytes(wide)), 4), std::string("A\0B\0", 4));
  // A single zero among the elements is enough for the answer 1.
  EXPECT_EQ(SemExpHasZeroElement(constructor(tkr(1, 4, 1), {int_lit(1).word(), int_lit(0).word()})), 1);
  EXPECT_EQ(SemExpHasZeroElement(int_lit(3)), 0);
}

}  // namespace
