// The shared semantic helpers: derived-type equivalence, generic specific
// lists, align dummies, module accessibility, the kind checks and the
// shared constant 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "parser/nodes.h"
#include "parser/parser.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/stmt.h"
#include "sema_testkit.h"

namespace {

// Types, generics and kind expressions are built directly in the symbol table and passed to single
// helpers, without dispatching a statement. Type entities and components can share names because
// they are entered without the duplicate check, which the twin comparisons depend on.
class StmtHelpers : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }
  void TearDown() override {
    // The shared constant is a global that points to a node of the finished test, so it is cleared
    // for the next one.
    ast_int_one_node = 0;
    SemaTest::TearDown();
  }

  // A DERIVED_TYPE entity with the SEQUENCE attribute and the components in
  // order (each a VARIABLE with IS_COMPONENT).
  EntityId seq_type(const char* text, std::initializer_list<EntityId> components, uint32_t attrs = SEQUENCE_DTYPE) {
    EntityId t = insert_entity_nocheck(name(text), DERIVED_TYPE_KIND, 48);
    sym_word(t, dtype_f::type_attrs) = static_cast<int32_t>(attrs);
    set_sym_half(t, dtype_f::num_components, static_cast<int32_t>(components.size()));
    // last is null for the first component, whose cell hangs on the type itself; later cells are
    // chained through next, which keeps the declaration order.
    EntityId last;
    for (EntityId c : components) {
      EntityId cell = insert_entity(0, LIST_KIND, 28);
      set_sym_ent(cell, list_f::symbol_reference, c);
      if (last) set_sym_ent(last, list_f::next, cell);
      else set_sym_ent(t, dtype_f::component_list, cell);
      last = cell;
    }
    return t;
  }
  EntityId component(const char* text, int32_t type_kind, EntityId type = NO_ENTITY) {
    EntityId c = insert_entity_nocheck(name(text), VARIABLE_KIND, 104);
    sym_word(c, var_f::type_kind) = type_kind;
    set_sym_ent(c, var_f::type, type);
    // Components are pointers by default. That is what permits a type to contain itself, directly
    // or through another type.
    sym_word(c, var_f::variable_attrs) = static_cast<int32_t>(IS_COMPONENT | POINTER_OBJECT);
    return c;
  }
  NodeId int_lit(int32_t value) {
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, value);
    EntityId l = create_literal(0, 0x104, at, 4);
    return NodeId(test_node(AST_INT_LITERAL, {tkr(1, 4), l.v, tok("1"), 0}));
  }
  // A NAME node whose token is entered under the name, as the parser leaves it.
  NodeId name_node(const char* text) {
    int32_t t = tok(text);
    token_record(TokenId::from_word(t)).name = name(text);
    return NodeId(test_node(AST_NAME, {0, 0, t}));
  }
  std::vector<int> numbers() {
    std::vector<int> out;
    for (const LoggedText& m : messages()) out.push_back(m.number);
    return out;
  }
};

TEST_F(StmtHelpers, SequenceTypesThatPointAtEachOtherAreEquivalent) {
  // Two twin pairs: a has a pointer component of type b and b one of type a,
  // in two scoping units.  The comparison of (a1, a2) meets (b1, b2), which
  // meets (a1, a2) again: a pair under comparison counts as equal.
  EntityId a1 = seq_type("a", {}), b1 = seq_type("b", {});
  EntityId a2 = seq_type("a", {}), b2 = seq_type("b", {});
  auto link = [&](EntityId t, EntityId c) {
    EntityId cell = insert_entity(0, LIST_KIND, 28);
    set_sym_ent(cell, list_f::symbol_reference, c);
    set_sym_ent(t, dtype_f::component_list, cell);
    // The count is kept apart from the list, so adding a cell by hand must also set it.
    set_sym_half(t, dtype_f::num_components, 1);
  };
  link(a1, component("next", DERIVED_TYPE_CODE, b1));
  link(b1, component("back", DERIVED_TYPE_CODE, a1));
  link(a2, component("next", DERIVED_TYPE_CODE, b2));
  link(b2, component("back", DERIVED_TYPE_CODE, a2));
  EXPECT_EQ(is_equiv_type(a1, a2), 1);
  // The cycle is entered at its other type and with the operands swapped; the answer must not
  // depend on either.
  EXPECT_EQ(is_equiv_type(b2, b1), 1);
  EXPECT_EQ(is_equiv_type(a1, b2), 0);  // different names
  // A type with a pointer component of its own type equals its twin.
  EntityId l1 = seq_type("l", {}), l2 = seq_type("l", {});
  link(l1, component("next", DERIVED_TYPE_CODE, l1));
  link(l2, component("next", DERIVED_TYPE_CODE, l2));
  EXPECT_EQ(is_equiv_type(l1, l2), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(StmtHelpers, EquivalenceNeedsSequenceAndEqualComponents) {
  EntityId t1 = seq_type("t", {component("x", 0x104)}), t2 = seq_type("t", {component("x", 0x104)});
  EXPECT_EQ(is_equiv_type(t1, t2), 1);
  EXPECT_EQ(is_equiv_type(t1, t1), 1);
  // From here each twin differs from t1 in one respect: component type, component name, a missing
  // SEQUENCE, or PRIVATE components. One difference is enough to refuse.
  EXPECT_EQ(is_equiv_type(t1, seq_type("t", {component("x", 0x204)})), 0);
  EXPECT_EQ(is_equiv_type(t1, seq_type("t", {component("y", 0x104)})), 0);
  EXPECT_EQ(is_equiv_type(t1, seq_type("t", {component("x", 0x104)}, 0)), 0);
  EXPECT_EQ(is_equiv_type(t1, seq_type("t", {component("x", 0x104)}, SEQUENCE_DTYPE | PRIVATE_DTYPE)), 0);
  // Array components compare their constant bounds.
  EntityId xa = variable("xa", 0x104, {3}), xb = variable("xb", 0x104, {4});
  // The variables were declared under different names; giving both the name x leaves the bounds, 3
  // and 4, as the only difference.
  sym_word(xa, hdr_f::name) = sym_word(xb, hdr_f::name) = name("x");
  EntityId u1 = seq_type("u", {xa}), u2 = seq_type("u", {xb});
  EXPECT_EQ(is_equiv_type(u1, u2), 0);
  // Only the bound changes, in place, and the same two types become equivalent, so the refusal
  // above came from the bound.
  sym_word(sym_ent(xb, var_f::dimension_list), dim_f::constant_upper_bound) = 3;
  EXPECT_EQ(is_equiv_type(u1, u2), 1);
}

TEST_F(StmtHelpers, IntrinsicSpecificsStayBehindUserSpecifics) {
  EntityId g = insert_entity(name("g"), GENERIC_PROCEDURE_KIND, 52);
  auto intrinsic = [&](const char* text) {
    EntityId f = insert_entity(name(text), FUNCTION_KIND, 112);
    sym_word(f, proc_f::procedure_attrs) = static_cast<int32_t>(INTRINSIC_PROCEDURE);
    return f;
  };
  EntityId i1 = intrinsic("i1"), i2 = intrinsic("i2");
  EntityId u1 = insert_entity(name("u1"), SUBROUTINE_KIND, 112), u2 = insert_entity(name("u2"), FUNCTION_KIND, 112);
  // A user specific goes to the front and an intrinsic to the end. The list grows as i1; then u1
  // i1; then u1 i1 i2; then u2 u1 i1 i2.
  add_generic_specific(g, i1);
  add_generic_specific(g, u1);
  add_generic_specific(g, i2);
  add_generic_specific(g, u2);
  std::vector<EntityId> order;
  for (EntityId c = sym_ent(g, generic_f::specific_list); c; c = sym_ent(c, list_f::next))
    order.push_back(sym_ent(c, list_f::symbol_reference));
  EXPECT_EQ(order, (std::vector<EntityId>{u2, u1, i1, i2}));
  // Prepending must leave the tail alone, or the next intrinsic would be linked in the wrong
  // place.
  EXPECT_EQ(sym_ent(sym_ent(g, generic_f::specific_list_tail), list_f::symbol_reference), i2);
  // A defined operator prepends every specific; an empty list's first cell
  // is also its last.
  EntityId op = insert_entity(name(".plus."), GENERIC_OP_KIND, 32);
  add_generic_specific(op, i1);
  EXPECT_EQ(sym_ent(op, generic_f::specific_list), sym_ent(op, generic_f::specific_list_tail));
  // i1 is an intrinsic and was added first, so u2 at the head shows that the new specific went in
  // front.
  add_generic_specific(op, u2);
  EXPECT_EQ(sym_ent(sym_ent(op, generic_f::specific_list), list_f::symbol_reference), u2);
}

TEST_F(StmtHelpers, AlignDummiesHideAndGiveBackAVariable) {
  EntityId local = variable("i", 0x204);
  NodeId i = name_node("i");
  NodeId star = NodeId(test_node(AST_STAR_ALIGN_SOURCE, {tok("*")}));
  NodeId j = name_node("j");
  ListId sources = ListId(test_list({star.word(), i.word(), j.word()}));
  // Each named source gets a temporary integer variable that hides any entity of the same name;
  // the star gets none.
  number_align_dummies(sources);
  EntityId di = lookup_entity(name("i")), dj = lookup_entity(name("j"));
  ASSERT_NE(di, local);
  EXPECT_EQ(sym_word(di, var_f::type_kind), 0x104);
  EXPECT_EQ(sym_word(di, var_f::size), 4);
  EXPECT_EQ(sym_bits(di, var_f::variable_attrs), IS_STMT_ENTITY);
  // The number is the position in the source list. The star takes 1, so i gets 2 and j gets 3.
  EXPECT_EQ(sym_word(di, var_f::hil_dict), 2);  // every source counts
  EXPECT_EQ(sym_word(dj, var_f::hil_dict), 3);
  unbind_align_dummies(sources);
  // The hidden variable is visible again. j named nothing before the numbering, so its lookup is
  // empty afterwards.
  EXPECT_EQ(lookup_entity(name("i")), local);
  EXPECT_FALSE(lookup_entity(name("j")));
}

TEST_F(StmtHelpers, ModuleDefaultAccessibility) {
  EntityId m = insert_entity(name("m"), MODULE_KIND, 64);
  EntityId a = variable("a", 0x104), b = variable("b", 0x104);
  // Without the DEFAULT_PUBLIC flag a module makes its entities private.
  set_default_accessibility(a, m);
  EXPECT_EQ(entity_attrs(a) & (PUBLIC_ENTITY | PRIVATE_ENTITY), PRIVATE_ENTITY);
  sym_word(m, unit_f::flags) = static_cast<int32_t>(DEFAULT_PUBLIC);
  set_default_accessibility(b, m);
  EXPECT_EQ(entity_attrs(b) & (PUBLIC_ENTITY | PRIVATE_ENTITY), PUBLIC_ENTITY);
  EntityId c = variable("c", 0x104);
  // A subroutine is not a module, so c gets neither mark; a null entity is accepted and ignored.
  set_default_accessibility(c, insert_entity(name("s"), SUBROUTINE_KIND, 112));
  set_default_accessibility(NO_ENTITY, m);
  EXPECT_EQ(entity_attrs(c) & (PUBLIC_ENTITY | PRIVATE_ENTITY), 0u);
}

TEST_F(StmtHelpers, KindChecksKeepTheirAcceptedValues) {
  // Without a kind expression each check returns the default kind and logs nothing.
  EXPECT_EQ(check_int_kind(NO_NODE), 4);
  EXPECT_EQ(check_real_kind(NO_NODE), 4);
  EXPECT_EQ(check_char_kind(NO_NODE), 1);
  EXPECT_EQ(check_complex_kind(NO_NODE, 0, 0), 4);
  // A refused value gives the default kind together with a message, so the returned kind alone
  // does not reveal a failure: INTEGER 4 and INTEGER 8 both return 4, and only the second logs
  // 5001.
  struct Row {
    int which;  // 0 int, 1 real, 2 char
    int32_t value;
    int32_t kind;
    bool message;
  } rows[] = {{0, 1, 1, false}, {0, 2, 2, false}, {0, 4, 4, false}, {0, 8, 4, true}, {0, 3, 4, true},
              {1, 4, 4, false}, {1, 8, 8, false}, {1, 16, 4, true}, {2, 1, 1, false}, {2, 5, 5, false},
              {2, 2, 1, true}};
  for (const Row& r : rows) {
    // The log is not cleared between rows, so each row counts only what it added.
    size_t before = messages().size();
    NodeId k = int_lit(r.value);
    int32_t got = r.which == 0 ? check_int_kind(k) : r.which == 1 ? check_real_kind(k) : check_char_kind(k);
    EXPECT_EQ(got, r.kind) << r.which << " " << r.value;
    EXPECT_EQ(messages().size() - before, r.message ? 1u : 0u) << r.which << " " << r.value;
    if (r.message) {
      EXPECT_EQ(messages().back().number, 5001);
    }
  }
  // COMPLEX halves a byte size: the flag, or a COMPLEX*n statement.
  EXPECT_EQ(check_complex_kind(int_lit(16), AST_COMPLEX_STAR_STMT, 0), 8);
  // A plain COMPLEX statement with the flag off takes 8 as the kind of each part and returns it
  // unchanged.
  EXPECT_EQ(check_complex_kind(int_lit(8), AST_COMPLEX_STMT, 0), 8);
  // With the flag on, the 8 is a size in bytes of both parts together, so each part has kind 4.
  EXPECT_EQ(check_complex_kind(int_lit(8), AST_COMPLEX_STMT, 1), 4);
  // Without the flag an IMPLICIT does not halve: 16 is taken as the kind itself, refused, and
  // replaced by 4.
  EXPECT_EQ(check_complex_kind(int_lit(16), AST_IMPLICIT_COMPLEX, 0), 4);
  EXPECT_EQ(messages().back().number, 5001);
}

TEST_F(StmtHelpers, AKindGivenByAVariableIsNotConstant) {
  NodeId n = ref(variable("n", 0x104));
  EXPECT_EQ(check_real_kind(n), 4);
  // Two messages for one fault: the expression is not constant, and then the kind is refused. The
  // default is still returned.
  EXPECT_EQ(numbers(), (std::vector<int>{5087, 5001}));
  EXPECT_EQ(messages()[0].text, "Kind expression cannot be evaluated to a constant value.");
}

TEST_F(StmtHelpers, TheSharedOneIsCompletedOnce) {
  // The node starts with neither type nor entity, as the fixture of the statement tests leaves it.
  ast_int_one_node = static_cast<uint32_t>(test_node(AST_INT_LITERAL, {0, 0, tok("1"), 0}));
  // The first call fills in the type and creates the literal entity, but returns the same node.
  int32_t first = ast_int_one();
  EXPECT_EQ(first, static_cast<int32_t>(ast_int_one_node));
  NodeId one = NodeId::from_word(first);
  EntityId lit(get_field(one, FLD_literal_ast_symref));
  ASSERT_TRUE(lit);
  EXPECT_EQ(get_field(one, FLD_literal_ast_TKR), tkr(1, 4));
  EXPECT_EQ(sym_word(lit, lit_f::type_kind), 0x104);
  EXPECT_EQ(literal_int_value(lit), 1);
  // An unchanged top of the symbol space shows that the second call created no entity, which
  // comparing the returned nodes alone would not show.
  int32_t top = symtab.sym_space_top;
  EXPECT_EQ(ast_int_one(), first);
  EXPECT_EQ(symtab.sym_space_top, top);  // no second literal
}

}  // namespace

namespace {

// The statement tables: the kinds whose labels may be branched to and the
// kinds the walk dispatches.
TEST(StmtTables, BranchTargetsAndDispatchedKinds) {
  // Each entry of the included list expands to one increment, so this counts the lines of the
  // table.
  int targets = 0;
#define BRANCH_TARGET(k) ++targets;
#include "sema/stmt/branchtargets.def"
#undef BRANCH_TARGET
  EXPECT_EQ(targets, 37);
  int branchable = 0;
  // The predicate is asked about every kind number up to the last. Equal totals mean that the
  // table has no duplicate entry and that the predicate accepts no further kind.
  for (int32_t k = 0; k <= AST_KIND_LAST; ++k) branchable += is_branch_target_kind(k);
  EXPECT_EQ(branchable, 37);
  EXPECT_TRUE(is_branch_target_kind(AST_END_SELECT_STMT));
  EXPECT_FALSE(is_branch_target_kind(AST_ENTRY_STMT));
  EXPECT_FALSE(is_branch_target_kind(AST_FORMAT_STMT));
  EXPECT_FALSE(is_branch_target_kind(AST_END_WHERE_STMT));
  // The dispatch table is expanded once more, this time into kind codes; the routine names are
  // dropped, so only the set of kinds is tested.
  std::vector<int32_t> dispatched = {
#define STMT_CHECK(kind, routine) AST_##kind,
#include "sema/stmt/dispatch.def"
#undef STMT_CHECK
  };
  // Adding or removing a dispatched statement kind changes this total, and the branch target total
  // above is separate from it.
  EXPECT_EQ(dispatched.size(), 43u);
  // These kinds must stay out of the table. FORALL, for one, depends on it for the 5198 message.
  for (int32_t refused : {AST_FORALL_CONSTRUCT, AST_BAD_STMT, AST_DISTRIBUTE_DIRECTIVE, AST_ALIGN_DIRECTIVE,
                          AST_ELSE_STMT, AST_END_SELECT_STMT})
    EXPECT_EQ(std::count(dispatched.begin(), dispatched.end(), refused), 0) << refused;
}

}  // namespace
