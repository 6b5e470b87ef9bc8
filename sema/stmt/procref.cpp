// The road of one procedure reference: the argument-count limit, the list
// checks, the choice of a specific for a generic, association or the
// handling of references without explicit interface, and the recursion
// check; besides, the arrangement of actuals by dummy position, the
// statement-function check of actuals and the typeless conversion of an
// actual.
#include "sema/stmt/procref.h"

#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/funcref.h"
#include "sema/expr/handleforms.h"
#include "sema/fold/optype.h"
#include "sema/intrin/intrinsic.h"
#include "sema/symtab.h"
#include "support/options.h"

using semexp::symref;

namespace {

// Entities that stand for a set of specifics: resolve_generic_ref must choose one before the
// actuals can be associated.
bool is_generic_kind(int k) {
  return k == GENERIC_PROCEDURE_KIND || k == GENERIC_INTRINSIC_KIND || k == GENERIC_ASSIGNMENT_KIND ||
         k == GENERIC_OP_KIND;
}

// Kinds with the procedure layout (procedure_attrs, intrin_id, ...).
bool has_procedure_layout(EntityId e) {
  // Callers use this as the guard before reading proc_f fields; in an entity of another kind those
  // offsets belong to a different layout.
  if (!e) return false;
  int k = entity_kind(e);
  return k == SUBROUTINE_KIND || k == FUNCTION_KIND || k == ENTRY_KIND || k == EXTERNAL_KIND;
}

bool any_arg_count(EntityId e) {
  if (!has_procedure_layout(e)) return false;
  int32_t id = sym_word(e, proc_f::intrin_id);
  // An intrin_id of 0 means no intrinsic, and the table must not be indexed with it.
  return id != 0 && (intrinsic_row_entry(intrinsic_row_of(id)).flags & INTR_ANY_ARG_COUNT) != 0;
}

bool cross_referenced() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

}  // namespace

NodeId unwrap_val_ref(NodeId element) {
  int k = semexp::kind(element);
  if (k == AST_VAL_ARG || k == AST_REF_ARG) return get_field(element, FLD_qualified_arg_spec_ast_expr);
  return element;
}

NodeId unwrap_actual(NodeId element) {
  // The keyword is the outer wrapper, so it goes first: n=%VAL(k) becomes %VAL(k) and then k.
  if (semexp::kind(element) == AST_KEYWORD) element = get_field(element, FLD_keyword_arg_spec_ast_actual_arg);
  return unwrap_val_ref(element);
}

bool has_explicit_interface(EntityId p) {
  if (!p) return false;
  int k = entity_kind(p);
  // An EXTERNAL entity has the procedure layout but is left out here, so its references take the
  // implicit-interface route.
  if (k != SUBROUTINE_KIND && k != FUNCTION_KIND && k != ENTRY_KIND) return false;
  return (sym_bits(p, proc_f::procedure_attrs) & (INTERFACE_PROCEDURE | DEFINED_PROCEDURE | INTRINSIC_PROCEDURE)) != 0;
}

bool is_intrinsic_procedure(EntityId p) {
  if (!p) return false;
  int k = entity_kind(p);
  if (k != SUBROUTINE_KIND && k != FUNCTION_KIND && k != ENTRY_KIND) return false;
  return (sym_bits(p, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE) != 0;
}

int32_t resolve_procedure_ref(NodeId name, ListId args, EntityId entity) {
  // Without an entity k is -1, which matches no generic kind, and the reference is handled as one
  // without explicit interface.
  int k = entity ? entity_kind(entity) : -1;
  int32_t valid = 1;
  if (list_length(args) > static_cast<uint32_t>(MAX_ACTUAL_ARGS)) {
    log_about_insert(msg::K5407_NUMBER_OF_ACTUAL_ARGUMENTS, name, std::to_string(MAX_ACTUAL_ARGS).c_str());
    // The remaining checks still run and may log more, but no later step sets valid back to 1.
    valid = 0;
  }
  bool op = k == GENERIC_OP_KIND || k == GENERIC_ASSIGNMENT_KIND;
  // Defined operators and assignments skip the list check. For the others a failure ends the
  // resolution at once, before a specific is sought.
  if (!op && !check_actual_args(entity, args)) {
    set_field(name, FLD_name_ast_symref, 0);
    return 0;
  }
  if (is_generic_kind(k)) {
    EntityId s = resolve_generic_ref(name, args, entity, NO_ENTITY);
    if (s) {
      if (cross_referenced()) xref_reference(name.word(), 3, entity.v);
      lookup_entity_in_current_scope(entity_name(s));
      // A specific taking any number of arguments, such as one of MAX, cannot have its actuals
      // paired one by one with dummies, so association is skipped.
      if (any_arg_count(s)) {
        set_field(name, FLD_name_ast_symref, s.v);
      } else if (associate_args(name, s, args)) {
        set_field(name, FLD_name_ast_symref, s.v);
      } else {
        set_field(name, FLD_name_ast_symref, 0);
        valid = 0;
      }
    } else {
      // For a defined operator or assignment no message is logged here; the caller learns of the
      // failure from the result 0 and the cleared symref.
      if (!op) log_about(msg::K5446_ACTUAL_ARGUMENTS_DO_NOT_MATCH, name);
      set_field(name, FLD_name_ast_symref, 0);
      valid = 0;
    }
  } else {
    set_field(name, FLD_name_ast_symref, entity.v);
    if (cross_referenced()) xref_reference(name.word(), 3, 0);
    if (has_explicit_interface(entity)) {
      int32_t ok;
      if (any_arg_count(entity)) {
        // The entity is itself a specific here, not a LIST cell, so resolve_max_min_ref only tests
        // whether this one fits.
        ok = resolve_max_min_ref(args, entity, NO_ENTITY, name) ? 1 : 0;
        if (!ok) log_about(msg::K5446_ACTUAL_ARGUMENTS_DO_NOT_MATCH, name);
      } else {
        ok = associate_args(name, entity, args);
      }
      // A reference already invalid (too many actuals) stays invalid.
      if (!ok) {
        valid = 0;
        set_field(name, FLD_name_ast_symref, 0);
      }
    } else {
      check_implicit_interface_args(entity, args);
    }
  }
  // Runs last because it reads the symref stored above: for a generic that is the chosen specific,
  // which may be the unit being compiled. A symref of 0 makes it return at once.
  check_recursion(name);
  return valid;
}

int32_t check_implicit_interface_args(EntityId procedure, ListId args) {
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId e = link_element(l);
    // e keeps the %VAL or %REF wrapper, which the choice of conversion below needs; v is the
    // expression inside it.
    NodeId v = unwrap_val_ref(e);
    int vk = semexp::kind(v);
    if (vk == AST_LABEL) {
      // Only an entity with the procedure layout has procedure_attrs.
      if (has_procedure_layout(procedure)) add_sym_bits(procedure, proc_f::procedure_attrs, HAS_ALT_RETURN);
      continue;
    }
    // With no dummy to compare with, a typed actual is passed as it is; only a typeless one needs
    // a type chosen for it.
    if (semexp::type(v) != TYPE_TYPELESS) continue;
    // Under %VAL the typeless value becomes a default INTEGER. Otherwise it becomes 1281 (0x501,
    // CHARACTER of kind 1) if is_typeless_expr holds, else 260 (0x104, INTEGER(4)).
    if (semexp::kind(e) == AST_VAL_ARG)
      convert_actual_arg(v, make_type_kind(TYPE_INTEGER, default_integer_kind), -1);
    else if (semexp::kind(e) != AST_LABEL)
      convert_actual_arg(v, is_typeless_expr(v.word()) ? 1281 : 260, -1);
  }
  return 1;
}

void check_recursion(NodeId name) {
  EntityId p = symref(name);
  EntityId unit = current_scope();
  if (!has_procedure_layout(p) || !unit) return;
  if (entity_name(p) != entity_name(unit)) return;
  // An intrinsic that shares the unit's name is no recursive call.
  if (sym_word(p, proc_f::intrin_id) != 0) return;
  // Reduces p to the entity that owns the scope: its primary entry if it has one, then, when that
  // has no scope_head, the owner. Only this entity can be compared with the current unit.
  EntityId q = sym_ent(p, proc_f::primary_entry);
  if (!q) q = p;
  if (!sym_ent(q, proc_f::scope_head)) q = entity_owner(q);
  if (q.v >= 0 && q == unit) {
    if (!(sym_bits(q, proc_f::procedure_attrs) & RECURSIVE_PROCEDURE) && !file_options.recur.value)
      log_about(msg::K5611_A_PROCEDURE_WHICH_INVOKES, name);
    // Set even when the recur option suppresses the message. As the test above reads this bit,
    // K5611 is logged at most once for a unit.
    add_sym_bits(q, proc_f::procedure_attrs, RECURSIVE_PROCEDURE);
  }
}

namespace {

// The name node and the argument list of a reference (a FUNCTION_REF or a
// CALL_STMT).
void reference_parts(NodeId reference, NodeId* name, ListId* args) {
  if (semexp::kind(reference) == AST_CALL_STMT) {
    *name = get_field(reference, FLD_call_stmt_ast_name);
    *args = get_field(reference, FLD_call_stmt_ast_actual_arg_spec_list);
  } else {
    *name = get_field(reference, FLD_function_ref_ast_name);
    *args = get_field(reference, FLD_function_ref_ast_actual_arg_spec_list);
  }
}

// Statement functions keep the count in a layout of their own, hence the separate case. An
// unresolved reference, with symref 0, counts as having no dummies.
int32_t num_args_of(EntityId p) {
  if (!p) return 0;
  int k = entity_kind(p);
  if (k == STMT_FUNCTION_KIND) return sym_word(p, sfunc_f::num_args);
  if (!has_procedure_layout(p)) return 0;
  return sym_half(p, proc_f::num_args);
}

}  // namespace

int32_t arrange_map_slots(NodeId reference) {
  NodeId name = NO_NODE;
  ListId args;
  reference_parts(reference, &name, &args);
  int32_t n = num_args_of(symref(name));
  int32_t actuals = static_cast<int32_t>(list_length(args));
  // Both counts matter: with 5 dummies and 2 actuals arrange_actual_args clears 5 slots, and with
  // 2 dummies and 3 positional actuals it writes 3.
  return n > actuals ? n : actuals;
}

void arrange_actual_args(NodeId reference, int32_t* map) {
  NodeId name = NO_NODE;
  ListId args;
  reference_parts(reference, &name, &args);
  int32_t n = num_args_of(symref(name));
  // Only the slots of dummies are cleared; any beyond them are filled by positional actuals.
  for (int32_t i = 0; i < n; ++i) map[i] = 0;
  int32_t i = 0;
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (semexp::kind(e) == AST_KEYWORD) {
      int32_t at = get_field(e, FLD_keyword_arg_spec_ast_arg_index);
      // With dummies a, b, c and the actuals (x, c=z), x goes to map[0] and z to map[2], while
      // map[1] stays 0. An UNMATCHED index is negative and is skipped.
      if (at >= 0) map[at] = get_field(e, FLD_keyword_arg_spec_ast_actual_arg).word();
    } else {
      map[i++] = e.word();
    }
  }
}

int32_t check_stmt_func_call_args(NodeId reference, int32_t a, int32_t b) {
  NodeId name = NO_NODE;
  ListId args;
  reference_parts(reference, &name, &args);
  int32_t result = 1;
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId e = unwrap_actual(link_element(l));
    if (semexp::kind(e) == AST_NAME) continue;
    // The loop goes on after a failure, so each bad actual gets its check.
    if (!SemExpCheckStmtFuncBody(e, a, b)) result = 0;
  }
  return result;
}

int32_t convert_actual_arg(NodeId node, int32_t type_kind, int32_t length) {
  int32_t r = check_conversion(type_kind, length, node.word(), 2);
  // Read after check_conversion, so the retyping applies only if the node still has its old type.
  int from = semexp::type(node), to = type_of(type_kind);
  if (r != 0 && ((from == TYPE_LOGICAL && to == TYPE_INTEGER) || (from == TYPE_INTEGER && to == TYPE_LOGICAL))) {
    // The upper 16 bits of the word are kept. Below them the type sits in the low byte and the
    // kind in the next, the reverse of a code such as 0x104, so type_kind cannot be stored as it
    // stands.
    uint32_t w = semexp::tkr(node) & 0xffff0000u;
    node_cell(node, 1) = static_cast<int32_t>(w | static_cast<uint32_t>(to) | static_cast<uint32_t>(kind_of(type_kind)) << 8);
  }
  return r;
}
