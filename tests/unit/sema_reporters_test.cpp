// The semantic message reporters and their type, kind and shape texts.
#include <gtest/gtest.h>

#include <string>

#include "parser/spans.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema_testkit.h"

namespace {

// Calls the semantic message reporters directly on small nodes and compares the number and
// complete text of what they log. The helpers make names, operators and operands; a reporter then
// takes its inserts from the node's type word, symbol or token, or from the arguments passed with
// it. Some tests check the text functions alone, without logging. only_message serves tests that
// expect one message or none, while messages returns the whole log where several calls are
// compared in order.
class Reporters : public SemaTest {
 protected:
  int32_t id(const char* text) {
    int32_t t = test_token(text, IDENTIFIER_TK);
    // The name is stored in the token as well, since a node without a symbol can be named in a
    // message only through its token.
    lex_tokens[t].name = name(text);
    return t;
  }
  // A NAME node of a token, with its TKR word and symbol.
  int32_t name_node(const char* text, int64_t tkr_word = 0, EntityId e = NO_ENTITY) {
    return static_cast<int32_t>(test_node(AST_NAME, {tkr_word, e.v, id(text)}));
  }
  // The node kind is always the minus operator, whatever op_text says. Messages quote the operator
  // from its token, so ".neg." works with the same node.
  int32_t unary(const char* op_text, int32_t operand) {
    int32_t op = static_cast<int32_t>(test_node(AST_UNARY_MINUS_OP, {0, 0, test_token(op_text, MINUS_TK)}));
    return static_cast<int32_t>(test_node(AST_UNARY_OP, {0, 0, op, operand, 0}));
  }
  // As with unary, the PLUS node is only a carrier: the token text decides what the message shows,
  // as ".and." and ".plus." do below.
  int32_t binary(const char* op_text, int32_t left, int32_t right) {
    int32_t op = static_cast<int32_t>(test_node(AST_PLUS_OP, {0, 0, test_token(op_text, PLUS_TK)}));
    return static_cast<int32_t>(test_node(AST_BINARY_OP, {0, 0, op, left, right}));
  }
};

TEST_F(Reporters, TypeKindAndShapeTexts) {
  struct Row {
    int32_t type_kind;
    const char* text;
  } rows[] = {{260, "INTEGER(KIND=4)"},   {1281, "CHARACTER(KIND=1)"}, {772, "COMPLEX(KIND=4)"},
              {1792, "derived type"},     {2304, "typeless"},          {0x1FF, "INTEGER(KIND=?" "?)"},
              {0x103, "INTEGER(KIND=?" "?)"}, {0x210, "REAL(KIND=16)"}};
  for (const Row& r : rows) EXPECT_EQ(SemMsgTypeKindText(r.type_kind), r.text) << r.type_kind;
  const std::string unknown(4, '?');
  // 2048 is 0x800, an unknown type with kind 0, so no kind part is added. 0x0A04 has an unknown
  // type too, but its kind 4 is still shown.
  EXPECT_EQ(SemMsgTypeKindText(2048), unknown);
  EXPECT_EQ(SemMsgTypeKindText(0x0A04), unknown + "(KIND=4)");
  EXPECT_EQ(SemMsgKindText(255), "??");
  EXPECT_EQ(SemMsgKindText(3), "??");
  EXPECT_EQ(SemMsgTypeText(6), "BYTE");
  expr_shape s;
  s.rank = 2;
  s.extent[0] = 10;
  // Only -1 stands for an unknown extent and prints as "?". Any other negative value is printed as
  // a number, as -2 shows below.
  s.extent[1] = -1;
  EXPECT_EQ(SemMsgShapeText(s), "(10,?)");
  s.rank = 1;
  s.extent[0] = -2;
  EXPECT_EQ(SemMsgShapeText(s), "(-2)");
}

TEST_F(Reporters, DerivedTypeTextsKeepLongNames) {
  // At 250 characters the name would show up any fixed-size buffer on the way to the text.
  std::string long_name(250, 'q');
  EntityId type = insert_entity(name(long_name.c_str()), DERIVED_TYPE_KIND, 48);
  EntityId v = insert_entity(name("obj"), VARIABLE_KIND, 104);
  set_sym_ent(v, var_f::type, type);
  int32_t node = name_node("obj", tkr(TYPE_DERIVED, 0), v);
  // The same text is reached from three starting points: a node through its symbol, a variable
  // through its type, and the type entity itself. Without an entity the plain "derived type" is
  // used.
  EXPECT_EQ(SemMsgExprTypeText(node), "TYPE(" + long_name + ")");
  EXPECT_EQ(SemMsgEntityTypeText(v), "TYPE(" + long_name + ")");
  EXPECT_EQ(SemMsgEntityTypeText(type), "TYPE(" + long_name + ")");
  EXPECT_EQ(SemMsgEntityTypeText(NO_ENTITY), "derived type");
  SemMsgTypeMustBe(name_node("i", tkr(TYPE_INTEGER, 4)), 0x700, type);
  EXPECT_EQ(only_message(), "6498 Type must be TYPE(" + long_name + ") instead of INTEGER.");
}

TEST_F(Reporters, RankTextsAndTheirPlace) {
  // The node has rank 1, but the message uses the ranks passed in: 1 is required and 0 was found.
  // Rank 0 gets "(scalar)" added.
  SemMsgRankMustBe(name_node("a", tkr(TYPE_REAL, 4, 1)), 1, 0);
  EXPECT_EQ(only_message(), "6506 Rank must be 1 instead of 0(scalar).");
}

TEST_F(Reporters, NameMessagesByEntityKind) {
  struct Row {
    int kind;
    int message;
    const char* text;
  } rows[] = {{CONSTRUCT_NAME_KIND, 5127, "Construct name 'outer' must not be specified here."},
              {LITERAL_KIND, 5128, "Entity name 'outer' must not be specified here."},
              {COMMON_KIND, 5125, "Common block name 'outer' must not be specified here."},
              {PROGRAM_KIND, 5107, "Main program name 'outer' must not be specified here."},
              {GENERIC_OP_KIND, 5121, "Generic identifier OPERATOR(outer) must not be specified here."},
              {HPF_DESCRIPTOR_KIND, 5128, "Entity name 'outer' must not be specified here."}};
  for (const Row& r : rows) {
    // The table is rebuilt for each row so that 'outer' can be entered again with another kind.
    // The message files are closed and reopened because only_message expects a single entry.
    init_symbol_table();
    create_intrinsic_type_entities();
    end_file_messages();
    control_message(CTL_OPEN_FILE, NO_POS, "t.f90", 0);
    control_message(CTL_OPEN_FILE, NO_POS, "t.inc", 1);
    EntityId e = insert_entity(name("outer"), r.kind, 36);
    SemMsgNameNotAllowedByKind(name_node("outer", 0, e));
    EXPECT_EQ(only_message(), std::to_string(r.message) + " " + r.text);
  }
  end_file_messages();
  control_message(CTL_OPEN_FILE, NO_POS, "t.f90", 0);
  control_message(CTL_OPEN_FILE, NO_POS, "t.inc", 1);
  // The node has no symbol here, so the name comes from its token and the general wording is used.
  SemMsgImpliedDoVarKind(name_node("nobody"));
  EXPECT_EQ(only_message(), "5128 Entity name 'nobody' must not be specified here.");
}

TEST_F(Reporters, ValueTruncatedByCount) {
  // A count of 1 has a message of its own, 6012. Larger counts use 6013, which inserts the number.
  SemMsgValueTruncated(name_node("a"), 1);
  SemMsgValueTruncated(name_node("a"), 3);
  auto all = messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].number, 6012);
  EXPECT_EQ(all[1].number, 6013);
  EXPECT_EQ(all[1].text, "Source is longer than target, 3 bytes: value truncated on the left.");
}

TEST_F(Reporters, OperationsQuietOnErroneousOperands) {
  // An operand of TYPE_ERROR has already been reported, so further messages about it would be
  // noise. The unknown types 2048 and 2049 silence the reporters in the same way.
  int32_t bad = name_node("e", tkr(TYPE_ERROR, 0));
  SemMsgBadOperandType(unary("-", bad));
  SemMsgBadOperandTypes(binary("+", bad, name_node("i", tkr(TYPE_INTEGER, 4))));
  SemMsgOperandTypeMustBe(260, bad);
  SemMsgOperandTypeMustBe(2048, name_node("i", tkr(TYPE_INTEGER, 4)));
  SemMsgTypeKindMustBe(name_node("i"), 2049, 260);
  EXPECT_EQ(only_message(), "");
  // A valid but wrong type does produce a message, which shows that the silence above came from
  // the operands.
  SemMsgBadOperandType(unary("-", name_node("l", tkr(TYPE_LOGICAL, 4))));
  EXPECT_EQ(only_message(), "6029 Invalid operand type of LOGICAL for this operator -.");
}

TEST_F(Reporters, BinaryOperationAndDefinedOperatorTexts) {
  int32_t l = name_node("l", tkr(TYPE_LOGICAL, 4)), i = name_node("i", tkr(TYPE_INTEGER, 4));
  SemMsgBadOperandTypes(binary(".and.", l, i));
  // The number depends on the operand count: 6114 names two types, 6115 one.
  SemMsgDefinedOpNotFound(binary(".plus.", l, i));
  SemMsgDefinedOpNotFound(unary(".neg.", i));
  auto all = messages();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].text, "Invalid operand types of LOGICAL and INTEGER for this operator '.and.'.");
  EXPECT_EQ(all[1].number, 6114);
  EXPECT_EQ(all[1].text, "Defined operator '.plus.' is not found for types LOGICAL and INTEGER.");
  EXPECT_EQ(all[2].number, 6115);
  EXPECT_EQ(all[2].text, "Defined operator '.neg.' is not found for type INTEGER.");
}

TEST_F(Reporters, InsertsSuppliedFromTheNode) {
  EntityId arr = insert_entity(name("arr"), VARIABLE_KIND, 104);
  int32_t arr_name = name_node("arr");
  // The token index is read back from the name node so that the span of the reference covers that
  // very token.
  int32_t at = ast_cell(static_cast<uint32_t>(arr_name + AF_name_ast_token));
  int32_t ref = static_cast<int32_t>(
      test_node(AST_SUBSCRIPTED_REF, {tkr(TYPE_REAL, 4), arr.v, arr_name, 0, new_span(at, at)}));
  // The array name comes from the node's symbol; the subscript and both bounds come from the
  // arguments, in the order 11, 1, 10.
  SemMsgSubscriptOutOfBounds(ref, ref, 11, 1, 10);
  SemMsgAssumedSizeWhole(ref);
  SemMsgConstructorValueCount(ref);
  SemMsgNotDefaultIntegerKind(name_node("k", tkr(TYPE_INTEGER, 8)));
  // The found count is passed before the expected one, but the text puts the expected one first: 3
  // instead of 2.
  SemMsgStmtFuncArgCount(ref, 2, 3);
  auto all = messages();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].text, "Subscript 11 is not within array arr declared bounds of 1:10.");
  EXPECT_EQ(all[1].text, "Assumed size array 'arr' must not be referenced here as a whole array.");
  EXPECT_EQ(all[2].text, "Structure constructor for TYPE() must be  instead of .");
  EXPECT_EQ(all[3].text, "Kind must be the default INTEGER kind 4 instead of 8.");
  EXPECT_EQ(all[4].text, "Number of statement function dummy arguments must be 3 instead of 2.");
}

TEST_F(Reporters, ListElementsForSubscriptMessages) {
  int32_t a = name_node("a"), b = name_node("b");
  int32_t list = static_cast<int32_t>(test_list({a, b}));
  int32_t ref = static_cast<int32_t>(test_node(AST_SUBSCRIPTED_REF, {0, 0, name_node("x"), list, 0}));
  // Positions count from 1. A position past the end gives the last element, so a message still has
  // a node to point at; a reference without a list gives 0.
  EXPECT_EQ(SemAstListNth(ref, 1), a);
  EXPECT_EQ(SemAstListNth(ref, 2), b);
  EXPECT_EQ(SemAstListNth(ref, 7), b);
  int32_t empty = static_cast<int32_t>(test_node(AST_SUBSCRIPTED_REF, {0, 0, name_node("y"), 0, 0}));
  EXPECT_EQ(SemAstListNth(empty, 1), 0);
}

}  // namespace
