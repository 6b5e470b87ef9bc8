// Statement labels: one LABEL entity per label of a scoping unit, which
// labelled statements may be branched to, which labels are reachable from
// the statement being checked (a label inside a block only from inside that
// block), and the label references of the branch statements.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

// Size handed to insert_entity; the words define_unit_labels sets must fit in it.
constexpr int32_t LABEL_BYTES = 36;

bool level_90pure() { return (file_options.langlvl.value & 1) != 0; }
int32_t default_integer() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }

int32_t label_name(NodeId label) { return token_record(get_field(label, FLD_label_ast_token)).name; }
// Null until define_unit_labels or ProcessLabel has stored the symref, and after a lookup that
// found nothing.
EntityId label_entity(NodeId label) { return EntityId(get_field(label, FLD_label_ast_symref)); }

// Null elements are skipped, so f can read its node without a test.
template <class F>
void for_each_element(ListId list, F f) {
  for (LinkId l = list_first_link(list); l; l = link_next(l))
    if (NodeId e = link_element(l)) f(e);
}

void set_visibility(ListId list, bool visible) {
  for_each_element(list, [visible](NodeId label) {
    EntityId e = label_entity(label);
    // A label refused as a duplicate received no symref from define_unit_labels, so there is
    // nothing to mark.
    if (!e) return;
    if (visible) add_sym_bits(e, label_f::label_attrs, IS_VISIBLE);
    else clear_sym_bits(e, label_f::label_attrs, IS_VISIBLE);
  });
}

// ProcessLabel must come first: it stores the symref that CheckBranchLabel reads, and without it
// the label would be reported as undefined.
void check_branch(NodeId label) {
  ProcessLabel(label);
  CheckBranchLabel(label);
}

// A statement-function definition is parsed as an assignment; once the
// declarations made it a statement function (its name names one) it is
// not executable, so its label is no branch target.
bool is_stmt_function_definition(NodeId stmt) {
  if (kind_of(stmt) != AST_ASSIGNMENT_STMT) return false;
  NodeId variable = get_field(stmt, FLD_assignment_stmt_ast_variable);
  // An assignment such as x = 1 leaves here; only the form f(i) = ... can define a statement
  // function.
  if (variable.is_null() || kind_of(variable) != AST_SUBSCRIPTED_REF) return false;
  NodeId name = get_field(variable, FLD_subscripted_ref_ast_name);
  EntityId e = name.is_null() ? EntityId() : EntityId(get_field(name, FLD_name_ast_symref));
  // The answer depends on the name's symref, so an unbound name makes the statement an ordinary,
  // executable assignment.
  return e && entity_kind(e) == STMT_FUNCTION_KIND;
}

}  // namespace

// Each BRANCH_TARGET(k) entry of the .def file becomes one case label, so a new branch target is
// added there; a kind listed twice does not compile.
bool is_branch_target_kind(int32_t kind) {
  switch (kind) {
#define BRANCH_TARGET(k) case AST_##k:
#include "sema/stmt/branchtargets.def"
#undef BRANCH_TARGET
      return true;
    default: return false;
  }
}

// Has to run before the branch statements of the unit are checked, as a GOTO may name a label
// further down. Labels start out not visible; show_local_labels turns them on.
void define_unit_labels(ListId unit_label_list) {
  for_each_element(unit_label_list, [](NodeId label) {
    int32_t name = label_name(label);
    // The first definition keeps the entity. Only the current scope is searched, so the same label
    // in an enclosing unit is no duplicate.
    if (lookup_entity_in_current_scope(name)) {
      log_about(msg::K5149_STATEMENT_LABEL_IS_PREVIOUSLY, label);
      return;
    }
    EntityId e = insert_entity(name, LABEL_KIND, LABEL_BYTES);
    if (!e) return;
    NodeId stmt = get_field(label, FLD_label_ast_stmt);
    sym_word(e, label_f::ast_stmt) = stmt.word();
    sym_word(e, label_f::hil_stmt) = 0;
    // Cleared before the bits below are added to it.
    sym_word(e, label_f::label_attrs) = 0;
    int kind = kind_of(stmt);
    if (kind == AST_END_IF_STMT) add_sym_bits(e, label_f::label_attrs, END_IF_LABEL);
    set_field(label, FLD_label_ast_symref, e.v);
    // A label on any other statement, a statement-function definition included, gets neither bit,
    // and a branch to it is then refused with K5193.
    if (is_branch_target_kind(kind) && !is_stmt_function_definition(stmt))
      add_sym_bits(e, label_f::label_attrs, ON_EXECUTABLE);
    else if (kind == AST_FORMAT_STMT) add_sym_bits(e, label_f::label_attrs, ON_FORMAT);
  });
}

// Call before the statements of the block are walked, and hide_local_labels after them, as
// stmt_case_construct does. Hiding an inner block clears only the labels in its own list, so those
// of the enclosing block stay reachable.
void show_local_labels(ListId local_label_list) { set_visibility(local_label_list, true); }
void hide_local_labels(ListId local_label_list) { set_visibility(local_label_list, false); }

// Overwrites the symref, with 0 when the scope has no such label. Nothing is logged here; the
// caller tests the symref.
void ProcessLabel(NodeId label) {
  if (label.is_null()) fatal_error("ProcessLabel");
  set_field(label, FLD_label_ast_symref, lookup_entity_in_current_scope(label_name(label)).v);
}

void CheckBranchLabel(NodeId label) {
  if (label.is_null()) fatal_error("CheckBranchLabel: received a null label Ast\n");
  EntityId e = label_entity(label);
  if (!e) {
    log_about(msg::STATEMENT_LABEL_IS_UNDEFINED, label);
    return;
  }
  // An undefined or non-executable label gets one message and ends the check, while the two tests
  // on visibility and END IF are independent and may both report the same label.
  uint32_t attrs = sym_bits(e, label_f::label_attrs);
  if (!(attrs & ON_EXECUTABLE)) {
    log_about(msg::K5193_STATEMENT_WITH_THIS_LABEL_MUST, label);
    return;
  }
  if (!(attrs & IS_VISIBLE)) log_about(msg::K5160_TRANSFER_OF_CONTROL_TO_A, label);
  if ((attrs & END_IF_LABEL) && level_90pure()) log_about(msg::K7002_TRANSFER_OF_CONTROL_TO_THIS, label);
}

void stmt_goto(NodeId stmt) { check_branch(get_field(stmt, FLD_goto_stmt_ast_goto_label)); }

void stmt_computed_goto(NodeId stmt) {
  SemExpCheckContext(get_field(stmt, FLD_computed_goto_stmt_ast_expr), 38, default_integer());
  // A label listed twice is checked twice, and so reported twice if it is wrong.
  for_each_element(get_field(stmt, FLD_computed_goto_stmt_ast_label_list), check_branch);
}

void stmt_assigned_goto(NodeId stmt) {
  if (level_90pure()) log_about(msg::K7005_THE_ASSIGNED_GO_TO_STATEMENT, stmt);
  SemExpCheckContext(get_field(stmt, FLD_assigned_goto_stmt_ast_name), 20, default_integer());
  // With no labels in the list the loop does nothing, and only the variable is checked.
  for_each_element(get_field(stmt, FLD_assigned_goto_stmt_ast_label_list), check_branch);
}

void stmt_arithmetic_if(NodeId stmt) {
  if (level_90pure()) log_about(msg::K7006_THE_ARITHMETIC_IF_STATEMENT_IS, stmt);
  SemExpCheckContext(get_field(stmt, FLD_arithmetic_if_stmt_ast_expr), 33, default_integer());
  // All three labels must be present, since ProcessLabel treats a null one as an internal error.
  // In IF (k) 10, 10, 20 label 10 is checked twice.
  check_branch(get_field(stmt, FLD_arithmetic_if_stmt_ast_negative_label));
  check_branch(get_field(stmt, FLD_arithmetic_if_stmt_ast_zero_label));
  check_branch(get_field(stmt, FLD_arithmetic_if_stmt_ast_positive_label));
}

void stmt_assign(NodeId stmt) {
  if (level_90pure()) log_about(msg::THE_ASSIGN_STATEMENT_IS_OBSOLESCENT, stmt);
  SemExpCheckContext(get_field(stmt, FLD_assign_stmt_ast_name), 19, default_integer());
  NodeId label = get_field(stmt, FLD_assign_stmt_ast_assign_label);
  ProcessLabel(label);
  EntityId e = label_entity(label);
  if (!e) {
    log_about(msg::STATEMENT_LABEL_IS_UNDEFINED, label);
    return;
  }
  // ASSIGN stores a label without transferring control, so a FORMAT label is accepted too, and
  // neither visibility nor END IF is tested.
  if (!(sym_bits(e, label_f::label_attrs) & (ON_FORMAT | ON_EXECUTABLE)))
    log_about(msg::K5195_STATEMENT_WITH_THIS_LABEL_MUST, label);
}
