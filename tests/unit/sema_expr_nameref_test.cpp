// Name references: what a use makes of a name, the conversions of dummies
// and externals, self-reference, and the host-association prediction.
#include <gtest/gtest.h>

#include <string>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/nameref.h"
#include "sema/intrin/intrinsic.h"
#include "sema_testkit.h"

namespace {

// Checks how the first use of a name settles what it is, and how later uses respect that.
// reference_name treats a name as a variable, reference_function and reference_subroutine as a
// procedure, and reference_or_predict_name may place it in the host scope before its real use is
// known. They all work on the shared symbol table and scope stack, often by changing an entity's
// kind in place, so the order of calls within a test is what is being tested. A scope entered with
// enter_scope must be popped by the test, innermost first.
class ExprNameRef : public SemaTest {
 protected:
  NodeId nm(const char* text) { return name_node(text); }
  // A scope entity of the kind pushed as the current scope, its host the
  // current one.
  EntityId enter_scope(const char* text, int kind, uint32_t procedure_attrs = 0) {
    EntityId s = insert_entity(name(text), kind, 112);
    // The host is read from the current scope, so this has to come before push_scope makes the new
    // entity current.
    set_sym_ent(s, proc_f::parent_scope, current_scope());
    // Sharing the host's implicit maps gives undeclared names in the new scope the same default
    // types.
    set_sym_ent(s, proc_f::implicit_maps, sym_ent(current_scope(), scope_f::implicit_maps));
    sym_word(s, proc_f::procedure_attrs) = static_cast<int32_t>(procedure_attrs);
    push_scope(s);
    return s;
  }
  // A dummy argument whose variable is implicitly typed and used nowhere.
  EntityId dummy(const char* text) {
    EntityId d = insert_entity(name(text), DUMMY_VARIABLE_KIND, 36);
    // A dummy is a pair: the named dummy entity and, behind dummy_arg, the variable that carries
    // the type. The variable is entered without a name and the name is written in afterwards,
    // before the implicit type is derived from it.
    EntityId v = insert_entity(0, VARIABLE_KIND, 104);
    sym_word(v, hdr_f::name) = name(text);
    apply_implicit_type(v);
    add_sym_bits(v, var_f::variable_attrs, IS_DUMMY);
    set_sym_ent(d, dummy_f::dummy_arg, v);
    return d;
  }
  static int32_t list_length_of(EntityId v) {
    int32_t n = 0;
    for (EntityId c = sym_ent(v, var_f::spec_expr_refs); c; c = sym_ent(c, list_f::next)) ++n;
    return n;
  }
};

TEST_F(ExprNameRef, VariableFirstStaysAVariable) {
  EntityId v = reference_name(nm("x"));
  ASSERT_TRUE(v);
  EXPECT_EQ(entity_kind(v), VARIABLE_KIND);
  // This mark is what makes the later reference_function call return the variable instead of
  // turning x into a function.
  EXPECT_TRUE(entity_attrs(v) & MUST_BE_VARIABLE);
  EXPECT_TRUE(sym_bits(v, var_f::variable_attrs) & IS_REFERENCED);
  EXPECT_EQ(sym_word(v, var_f::type_kind), 0x204);
  EXPECT_EQ(reference_function(name("x"), NO_NODE), v);  // an array element or substring
  EXPECT_TRUE(messages().empty());
}

TEST_F(ExprNameRef, FunctionFirstBecomesAnExternalFunction) {
  EntityId f = reference_function(name("g"), NO_NODE);
  ASSERT_TRUE(f);
  EXPECT_EQ(entity_kind(f), FUNCTION_KIND);
  EXPECT_EQ(entity_name(f), name("g"));
  EXPECT_TRUE(sym_bits(f, proc_f::procedure_attrs) & EXTERNAL_PROCEDURE);
  EntityId v = sym_ent(f, proc_f::result);
  EXPECT_EQ(lookup_entity(name("g")), v);  // the name is bound to the result variable
  EXPECT_EQ(sym_word(v, var_f::type_kind), 0x204);
  EXPECT_EQ(reference_function(name("g"), NO_NODE), f);
  // A CALL of a name already used as a function converts nothing and hands back the result
  // variable.
  EXPECT_EQ(reference_subroutine(name("g"), NO_NODE), v);  // for the caller to report
}

TEST_F(ExprNameRef, SelfReferenceOfAFunction) {
  struct Row {
    uint32_t attrs;
    int32_t recur;
    bool message;
  } rows[] = {{DEFINED_PROCEDURE, 0, true},
              {DEFINED_PROCEDURE, 1, false},
              {DEFINED_PROCEDURE | RECURSIVE_PROCEDURE | HAS_RESULT_NAME, 0, false}};
  for (const Row& row : rows) {
    // The reference changes the attributes of f, so each row starts from a new symbol table and an
    // empty message log.
    init_symbol_table();
    create_intrinsic_type_entities();
    end_file_messages();
    control_message(CTL_OPEN_FILE, NO_POS, "t.f90", 0);
    control_message(CTL_OPEN_FILE, NO_POS, "t.inc", 1);
    file_options.recur.value = row.recur;
    EntityId f = enter_scope("f", FUNCTION_KIND, row.attrs);
    // Entered after the scope is pushed, so the name f inside the function is bound to its result
    // variable.
    EntityId v = insert_entity(name("f"), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = 0x204;
    // The links run both ways: from the variable a call finds the function, and from the function
    // a use as a variable finds the result.
    set_sym_ent(v, var_f::function, f);
    set_sym_ent(f, proc_f::result, v);
    EXPECT_EQ(reference_function(name("f"), NO_NODE), f);
    // only_message() gives an empty string when nothing was logged, which the two rows without a
    // message rely on.
    EXPECT_EQ(only_message(),
              row.message ? "5611 A procedure which invokes itself must be declared with the RECURSIVE attribute." : "");
    // The attribute is set in all three rows, including the one where its absence was reported.
    EXPECT_TRUE(sym_bits(f, proc_f::procedure_attrs) & RECURSIVE_PROCEDURE);
    // The name as a variable is the result.
    EXPECT_EQ(reference_name(nm("f")), v);
    pop_scope(f);
  }
}

TEST_F(ExprNameRef, InitializedFunctionResult) {
  EntityId f = insert_entity(0, FUNCTION_KIND, 112);
  EntityId v = insert_entity(name("h"), VARIABLE_KIND, 104);
  sym_word(v, var_f::type_kind) = 0x204;
  init_function(f, v);
  add_sym_bits(v, var_f::variable_attrs, INITIALIZED);
  EXPECT_EQ(reference_function(name("h"), NO_NODE), f);
  EXPECT_EQ(only_message(), "4038 Function result must not be initialized.");
  // The attribute is removed once it has been reported, and the reference still yields the
  // function.
  EXPECT_FALSE(sym_bits(v, var_f::variable_attrs) & INITIALIZED);
}

TEST_F(ExprNameRef, DummiesBecomeProcedures) {
  EntityId x = dummy("x");
  EntityId s = reference_subroutine(name("x"), NO_NODE);
  ASSERT_TRUE(s);
  EXPECT_EQ(entity_kind(s), SUBROUTINE_KIND);
  EXPECT_EQ(entity_kind(x), DUMMY_SUBROUTINE_KIND);
  // The dummy entity stays and changes kind, and its dummy_arg now points to a new subroutine in
  // place of the variable.
  EXPECT_EQ(sym_ent(x, dummy_f::dummy_arg), s);
  EXPECT_EQ(sym_bits(s, proc_f::procedure_attrs), EXTERNAL_PROCEDURE | IS_DUMMY_PROCEDURE);
  // A second CALL finds the converted dummy and returns the same subroutine.
  EXPECT_EQ(reference_subroutine(name("x"), NO_NODE), s);

  EntityId y = dummy("y");
  EntityId d = sym_ent(y, dummy_f::dummy_arg);
  EntityId f = reference_function(name("y"), NO_NODE);
  ASSERT_TRUE(f);
  EXPECT_EQ(entity_kind(f), FUNCTION_KIND);
  EXPECT_EQ(entity_kind(y), DUMMY_FUNCTION_KIND);
  // For a function the old variable is kept as the result, so the type it already had carries
  // over.
  EXPECT_EQ(sym_ent(f, proc_f::result), d);
  EXPECT_TRUE(sym_bits(f, proc_f::procedure_attrs) & IS_DUMMY_PROCEDURE);
  EXPECT_EQ(reference_function(name("y"), NO_NODE), f);

  // A dummy used as a variable first stays one.
  EntityId z = dummy("z");
  EntityId zv = reference_name(nm("z"));
  EXPECT_EQ(zv, sym_ent(z, dummy_f::dummy_arg));
  // The test sets this mark itself, so the call below depends on the mark alone and not on
  // reference_name having set it.
  add_entity_attrs(zv, MUST_BE_VARIABLE);
  EXPECT_EQ(reference_function(name("z"), NO_NODE), zv);
  EXPECT_EQ(entity_kind(z), DUMMY_VARIABLE_KIND);
}

TEST_F(ExprNameRef, DummyProcedureKeepsItsDeclaredType) {
  EntityId p = insert_entity(name("p"), DUMMY_PROCEDURE_KIND, 36);
  EntityId x = insert_entity(0, EXTERNAL_KIND, 112);
  sym_word(x, proc_f::type_kind) = 0x104;
  set_sym_ent(p, dummy_f::dummy_arg, x);
  EntityId f = reference_function(name("p"), NO_NODE);
  // The external entity is converted in place, so pointers to it stay valid.
  EXPECT_EQ(f, x);
  EXPECT_EQ(entity_kind(f), FUNCTION_KIND);
  EXPECT_EQ(entity_kind(p), DUMMY_FUNCTION_KIND);
  EntityId v = sym_ent(f, proc_f::result);
  EXPECT_EQ(sym_word(v, var_f::type_kind), 0x104);  // not the implicit REAL of p
  EXPECT_EQ(sym_bits(f, proc_f::procedure_attrs) & (IS_DUMMY_PROCEDURE | EXTERNAL_PROCEDURE),
            IS_DUMMY_PROCEDURE | EXTERNAL_PROCEDURE);
}

TEST_F(ExprNameRef, ExternalsBecomeFunctionsOrSubroutines) {
  EntityId e = insert_entity(name("e"), EXTERNAL_KIND, 112);
  sym_word(e, proc_f::procedure_attrs) = static_cast<int32_t>(ON_EXTERNAL_STMT);
  EXPECT_EQ(reference_function(name("e"), NO_NODE), e);
  EXPECT_EQ(entity_kind(e), FUNCTION_KIND);
  // Compared for equality: the mark from the EXTERNAL statement survives and only
  // EXTERNAL_PROCEDURE is added.
  EXPECT_EQ(sym_bits(e, proc_f::procedure_attrs), ON_EXTERNAL_STMT | EXTERNAL_PROCEDURE);
  EntityId v = sym_ent(e, proc_f::result);
  EXPECT_EQ(entity_name(v), name("e"));
  EXPECT_EQ(sym_word(v, var_f::type_kind), 0x204);
  EntityId s = insert_entity(name("s"), EXTERNAL_KIND, 112);
  // This one has no EXTERNAL statement mark, and the CALL still converts the entity in place.
  EXPECT_EQ(reference_subroutine(name("s"), NO_NODE), s);
  EXPECT_EQ(entity_kind(s), SUBROUTINE_KIND);
}

TEST_F(ExprNameRef, IntrinsicsEnteredOnFirstReference) {
  EntityId f = reference_function(name("sqrt"), NO_NODE);
  ASSERT_TRUE(f);
  EXPECT_NE(entity_kind(f), VARIABLE_KIND);
  // An intrinsic subroutine is entered by a CALL, not by a function
  // reference.
  EntityId s = reference_subroutine(name("random_number"), NO_NODE);
  ASSERT_TRUE(s);
  EXPECT_EQ(entity_kind(s), GENERIC_INTRINSIC_KIND);
  EXPECT_TRUE(sym_bits(s, generic_f::procedure_attrs) & INTRINSIC_PROCEDURE);
  // date_and_time is an intrinsic subroutine, so a function reference does not bring the intrinsic
  // in.
  EntityId g = reference_function(name("date_and_time"), NO_NODE);
  ASSERT_TRUE(g);
  EXPECT_EQ(entity_kind(g), FUNCTION_KIND);  // an external function of that name
  EXPECT_TRUE(sym_bits(g, proc_f::procedure_attrs) & EXTERNAL_PROCEDURE);
}

TEST_F(ExprNameRef, HostAssociationPrediction) {
  EntityId host = enter_scope("h", SUBROUTINE_KIND);
  // Prediction needs this nesting: c is an internal procedure of h, so a name not yet declared in
  // c may belong to h.
  EntityId inner = enter_scope("c", SUBROUTINE_KIND, INTERNAL_PROCEDURE);
  NodeId first = nm("t");
  EntityId t = reference_or_predict_name(first);
  ASSERT_TRUE(t);
  // The new variable is owned by the host, although c is the current scope.
  EXPECT_EQ(entity_owner(t), host);
  EXPECT_TRUE(aux_attrs(t) & INSERTED_BY_PREDICTION);
  EXPECT_TRUE(entity_attrs(t) & MUST_BE_VARIABLE);
  // The node is recorded on the variable's spec_expr_refs list, one cell for each predicted
  // reference.
  EXPECT_EQ(list_length_of(t), 1);
  NodeId second = nm("t");
  EXPECT_EQ(reference_or_predict_name(second), t);
  EXPECT_EQ(list_length_of(t), 2);
  // New cells go to the front, so the head of the list is the second node.
  EXPECT_EQ(sym_word(sym_ent(t, var_f::spec_expr_refs), list_f::symbol_reference), second.word());
  EXPECT_EQ(reference_name(nm("t")), t);
  // An ordinary reference finds the predicted variable and confirms it, which clears the mark.
  EXPECT_FALSE(aux_attrs(t) & INSERTED_BY_PREDICTION);
  // Leaving c makes h current again, so that the dummy n below is entered in the host.
  pop_scope(inner);

  // A dummy of the host in a bound of the contained procedure is the
  // dummy's variable, unchanged.
  EntityId n = dummy("n");
  EntityId again = enter_scope("c2", SUBROUTINE_KIND, INTERNAL_PROCEDURE);
  EntityId nv = reference_or_predict_name(nm("n"));
  EXPECT_EQ(nv, sym_ent(n, dummy_f::dummy_arg));
  // Unlike t above, n already existed, so the reference does not commit it to being a variable and
  // it could still become a procedure.
  EXPECT_FALSE(entity_attrs(nv) & MUST_BE_VARIABLE);
  pop_scope(again);

  // In an interface body the name stays the body's own.
  EntityId body = enter_scope("b", SUBROUTINE_KIND, INTERFACE_PROCEDURE);
  // An interface body has no host association by default, so u is entered in the body itself and
  // is no prediction.
  EntityId u = reference_or_predict_name(nm("u"));
  ASSERT_TRUE(u);
  EXPECT_EQ(entity_owner(u), body);
  EXPECT_FALSE(aux_attrs(u) & INSERTED_BY_PREDICTION);
  pop_scope(body);
  pop_scope(host);
}

TEST_F(ExprNameRef, GenericIntrinsicOnIntrinsicStatement) {
  int32_t id = lookup_intrinsic(name("abs"), NO_NODE);
  ASSERT_NE(id, 0);
  EntityId g = enter_intrinsic(id, name("abs"), NO_ENTITY);
  ASSERT_EQ(entity_kind(g), GENERIC_INTRINSIC_KIND);
  // Stands for an INTRINSIC statement naming abs, which allows the bare name to be used without
  // arguments.
  add_sym_bits(g, generic_f::procedure_attrs, ON_INTRINSIC_STMT);
  EntityId s = reference_name(nm("abs"));
  ASSERT_TRUE(s);
  // The bare name yields a function entity in place of the generic one, and the statement's mark
  // is carried over to it.
  EXPECT_EQ(entity_kind(s), FUNCTION_KIND);
  EXPECT_TRUE(sym_bits(s, proc_f::procedure_attrs) & ON_INTRINSIC_STMT);
}

}  // namespace
