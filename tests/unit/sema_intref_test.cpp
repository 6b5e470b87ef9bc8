// Intrinsic references on hand-built trees: result type, kind and rank by
// the row's handler or the elemental rule, the RESHAPE shape check, the
// shape and length handlers, and the argument checks of Check_Args.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intref.h"
#include "sema/intrin/intrinsic.h"
#include "sema/stmt/procref.h"
#include "sema_testkit.h"

namespace {

// Builds small parse trees by hand and runs the intrinsic code over them, either through a
// resolved reference or by calling a handler directly. On the first path reference() resolves the
// generic, and result_of() takes the specific that resolving left in the name node and returns the
// packed type, kind and rank word. On the second path a test fills a zeroed argument map, one node
// word per argument position, with 0 for an absent argument. Messages pile up within a test, so a
// later expectation includes the earlier numbers.
class IntRef : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);  // offset 0 stays unused
  }
  void TearDown() override {
    procref_reset_unit();
    SemaTest::TearDown();
  }
  static NodeId N(uint32_t n) { return NodeId(n); }
  // An identifier token also gets its text recorded as a name in the token record; a token of
  // another code, such as the one char_lit() makes, does not.
  int32_t tk(const char* text, int code = IDENTIFIER_TK) {
    int32_t t = test_token(text, code);
    if (code == IDENTIFIER_TK) token_record(TokenId::from_word(t)).name = name(text);
    return t;
  }
  // The token reads "1" whatever v is. The value sits in the literal entity, so int_lit(5) stands
  // for 5 only through that entity.
  NodeId int_lit(int32_t v, int kind = 4) {
    return N(test_node(AST_INT_LITERAL, {tkr(TYPE_INTEGER, kind), int_literal_entity(v, kind).v, tk("1"), 0}));
  }
  NodeId real_lit(float v) { return N(test_node(AST_REAL_LITERAL, {tkr(TYPE_REAL, 4), real_literal_entity(v).v, tk("1.0"), 0})); }
  NodeId char_lit(const char* text) {
    return N(test_node(AST_CHAR_LITERAL, {tkr(TYPE_CHARACTER, 1), char_literal_entity(text).v,
                                          tk(quoted(text).c_str(), CHAR_LITERAL_CONSTANT_TK), 0}));
  }
  // The rank is read from the symbol at this moment, so a rank set by hand, as in deferred(), must
  // be in place before the node is built.
  NodeId name_ref(EntityId v) {
    int32_t t = sym_word(v, var_f::type_kind);
    return N(test_node(AST_NAME, {tkr(type_of(t), kind_of(t), sym_half(v, var_f::rank)), v.v, tk(entity_name_text(v))}));
  }
  // A function reference to the intrinsic generic of the name, resolved.
  NodeId reference(const char* text, std::initializer_list<NodeId> actuals) {
    // The name node starts with an empty entity slot, which resolving has to fill for result_of()
    // to work. A failed EXPECT does not end the test, so a reference comes back even then.
    int32_t id = lookup_intrinsic(name(text), NO_NODE);
    EntityId g = enter_intrinsic(id, name(text), NO_ENTITY);
    NodeId n = N(test_node(AST_NAME, {0, 0, tk(text)}));
    ListId list = new_list_head();
    for (NodeId a : actuals) list_append(list, a);
    EXPECT_EQ(resolve_procedure_ref(n, list, g), 1) << text;
    return N(test_node(AST_FUNCTION_REF, {0, 0, n.word(), list.word(), 0}));
  }
  // Gives -1 when the name node holds no entity, which keeps an unresolved reference apart from a
  // result word.
  static int32_t result_of(NodeId ref) {
    EntityId f(field(get_field(ref, FLD_function_ref_ast_name), 2));
    if (!f) return -1;
    int32_t w = 0;
    Intrinsic_Result(&w, sym_word(f, proc_f::intrin_id), ref);
    return w;
  }
  // A rank-1 allocatable array without known extent.
  EntityId deferred(const char* text, int32_t type_kind) {
    // No extents are passed to variable(), so the rank and the one dimension record are added by
    // hand; next 0 ends the list after that record.
    EntityId v = variable(text, type_kind, {}, ALLOCATABLE_ARRAY | DEFERRED_SHAPE_ARRAY);
    set_sym_half(v, var_f::rank, 1);
    EntityId d = alloc_sym_record(DIMENSION_KIND, 52);
    sym_word(d, dim_f::next) = 0;
    set_sym_ent(v, var_f::dimension_list, d);
    return v;
  }
  static std::vector<int> numbers() {
    std::vector<int> out;
    for (const LoggedText& m : messages()) out.push_back(m.number);
    return out;
  }
};

// The array a has rank 2. SUM with DIM removes one dimension (2 - 1 = 1) and without DIM gives a
// scalar, while the elemental SIN and MERGE keep rank 2. SHAPE returns a vector whatever the rank
// of its argument.
TEST_F(IntRef, ResultTypeKindRank) {
  EntityId a = variable("a", 0x204, {3, 4});
  EntityId m = variable("m", 0x404, {3, 4});
  EXPECT_EQ(result_of(reference("sum", {name_ref(a), int_lit(1)})), tkr(TYPE_REAL, 4, 1));
  EXPECT_EQ(result_of(reference("sum", {name_ref(a)})), tkr(TYPE_REAL, 4, 0));
  EXPECT_EQ(result_of(reference("sin", {name_ref(a)})), tkr(TYPE_REAL, 4, 2));
  EXPECT_EQ(result_of(reference("count", {name_ref(m)})), tkr(TYPE_INTEGER, 4, 0));
  EXPECT_EQ(result_of(reference("shape", {name_ref(a)})), tkr(TYPE_INTEGER, 4, 1));
  EXPECT_EQ(result_of(reference("merge", {name_ref(a), name_ref(a), name_ref(m)})), tkr(TYPE_REAL, 4, 2));
  EXPECT_TRUE(messages().empty());
}

TEST_F(IntRef, CountStaysInteger4UnderIntsize8) {
  // Set before the reference is built, so that both resolving and Intrinsic_Result run under the
  // changed default.
  default_integer_kind = 8;
  EntityId m = variable("m", 0x404, {3, 4});
  EXPECT_EQ(result_of(reference("count", {name_ref(m)})), tkr(TYPE_INTEGER, 4, 0));
}

TEST_F(IntRef, ReshapeNeedsAConstantSizeShape) {
  EntityId a = variable("a", 0x204, {3, 4});
  EntityId k = deferred("k", 0x104);
  // A refused SHAPE still yields the type and kind of SOURCE, but with rank 0.
  EXPECT_EQ(result_of(reference("reshape", {name_ref(a), name_ref(k)})), tkr(TYPE_REAL, 4, 0));
  EXPECT_EQ(only_message(), "5532 Actual argument must be integer, rank 1 and constant size.");
  EntityId s = variable("s", 0x104, {3});
  // The rank of the result is the extent of SHAPE: s has 3 elements, so the rank is 3, and their
  // values are not needed.
  EXPECT_EQ(result_of(reference("reshape", {name_ref(a), name_ref(s)})), tkr(TYPE_REAL, 4, 3));
}

TEST_F(IntRef, ShapeHandlers) {
  EntityId b = variable("b", 0x104, {2, 5});
  int32_t map[11] = {};
  expr_shape s;
  // The scalar in the first slot must not matter here: the shape (2, 5) comes from the second
  // argument.
  map[0] = int_lit(5).word();
  map[1] = name_ref(b).word();
  ASSERT_EQ(result_shape_two(map, &s), 1);
  EXPECT_EQ(s.rank, 2);
  EXPECT_EQ(s.extent[0], 2);
  EXPECT_EQ(s.extent[1], 5);
  EntityId k = deferred("k", 0x104);
  map[0] = name_ref(k).word();
  map[1] = 0;
  EXPECT_EQ(result_shape_first(map, &s), 0);  // allocatable: unknown
  // TRANSFER sizes its result by bytes: d holds 2 * 8 = 16 bytes, so a rank-1 REAL(4) MOLD gives
  // 16 / 4 = 4 elements. An explicit SIZE of 3 in the third slot replaces that count.
  EntityId d = variable("d", 0x208, {2});
  map[0] = name_ref(d).word();
  map[1] = real_lit(1.0f).word();
  ASSERT_EQ(result_shape_transfer(map, &s), 1);  // a scalar MOLD: a scalar
  EXPECT_EQ(s.rank, 0);
  map[1] = name_ref(variable("r", 0x204, {1})).word();
  ASSERT_EQ(result_shape_transfer(map, &s), 1);
  EXPECT_EQ(s.rank, 1);
  EXPECT_EQ(s.extent[0], 4);
  map[2] = int_lit(3).word();
  ASSERT_EQ(result_shape_transfer(map, &s), 1);
  EXPECT_EQ(s.extent[0], 3);
  EntityId v = variable("v", 0x204, {7}), w = variable("w", 0x204, {7});
  // The scalar literal comes first, so the handler has to pass over it to find the extent 7 of v.
  int32_t many[11] = {int_lit(1).word(), name_ref(v).word(), name_ref(w).word()};
  ASSERT_EQ(result_shape_any(many, &s), 1);
  EXPECT_EQ(s.rank, 1);
  EXPECT_EQ(s.extent[0], 7);
}

TEST_F(IntRef, LengthHandlers) {
  int32_t map[11] = {};
  int32_t n = -1;
  map[0] = char_lit("ab  ").word();
  ASSERT_EQ(result_length_trim(map, &n), 1);
  EXPECT_EQ(n, 2);
  // The length is the product of string length and copies, 2 * 3 = 6.
  map[0] = char_lit("ab").word();
  map[1] = int_lit(3).word();
  ASSERT_EQ(result_length_repeat(map, &n), 1);
  EXPECT_EQ(n, 6);
  EntityId c = variable("c", 0x501);
  map[0] = name_ref(c).word();
  EXPECT_EQ(result_length_trim(map, &n), 0);  // not a constant
}

TEST_F(IntRef, CheckArgsKindsAndConformance) {
  int32_t id = lookup_intrinsic(name("atan2"), NO_NODE);
  // The specific is picked by number and not through reference(), so the mismatched arguments
  // below go straight to Check_Args.
  int32_t r4 = make_intrinsic_id(intrinsic_row_of(id), 0);
  NodeId at = N(test_node(AST_NAME, {0, 0, tk("atan2")}));
  // Ranks 1 and 2 do not conform, while both kinds fit the REAL(4) specific, so 5541 is the only
  // message.
  EntityId x = variable("x", 0x204, {3}), y = variable("y", 0x204, {2, 2});
  int32_t map[11] = {name_ref(x).word(), name_ref(y).word()};
  EXPECT_EQ(Check_Args(at, r4, map), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5541});
  // Here both arguments are scalars and conform; only the REAL(8) kind of z is wrong for this
  // specific.
  EntityId z = variable("z", 0x208);
  int32_t wrong[11] = {name_ref(z).word(), real_lit(1.0f).word()};
  EXPECT_EQ(Check_Args(at, r4, wrong), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5541, 5423}));
}


TEST_F(IntRef, Fortran77LevelMessages) {
  file_options.langlvl.value = 0x101;  // 77STD
  int32_t id = lookup_intrinsic(name("char"), NO_NODE);
  int32_t i2 = make_intrinsic_id(intrinsic_row_of(id), 1);
  NodeId at = N(test_node(AST_NAME, {0, 0, tk("char")}));
  // An INTEGER(2) array breaks two rules at once, array argument and non-default kind. Both are
  // reported, yet Check_Args returns 1, so these messages do not reject the call.
  EntityId v = variable("v", 0x102, {3});
  int32_t map[11] = {name_ref(v).word()};
  EXPECT_EQ(Check_Args(at, i2, map), 1);
  std::vector<LoggedText> all = messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].number, 7267);
  EXPECT_EQ(all[0].text, "Array valued actual arguments to intrinsic 'char' are not permitted in standard Fortran.");
  EXPECT_EQ(all[1].number, 7269);
  EXPECT_EQ(all[1].text,
            "Passing actual arguments of non-default kind to the intrinsic function 'char' is permitted in standard "
            "Fortran.");
}

}  // namespace
