// The types of a procedure's dummy arguments and function result between
// the two passes, ENTRY statements in pass 2 and the statement-function
// definitions after pass 2.
#include "diag/msgnames.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/restrict.h"
#include "sema/semspec.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/storage.h"
#include "sema/module/modfile.h"
#include "sema/stmt/helpers.h"
#include "sema/spec/spec.h"
#include "support/interr.h"

using namespace declutil;

namespace {

// Holds for a variable whose derived type is itself PRIVATE; intrinsic types have no type entity
// of that kind and answer false.
bool private_derived(EntityId v) {
  if (!is_variable(v)) return false;
  EntityId t = sym_ent(v, var_f::type);
  return t && entity_kind(t) == DERIVED_TYPE_KIND && (entity_attrs(t) & PRIVATE_ENTITY);
}

}  // namespace

// Shared last step for subroutines, functions and entries: flag says that a dummy argument or the
// result has a PRIVATE type. The module-procedure test looks at the current scope and not at p, so
// the procedure's scope must be current.
void private_type_step(EntityId p, int32_t name_node, int flag) {
  if (!p || !flag) return;
  if (!(sym_bits(current_scope(), proc_f::procedure_attrs) & MODULE_PROCEDURE)) return;
  add_sym_bits(p, proc_f::procedure_attrs, MP_WITH_PRIVATE_ARG);
  // After the message the procedure is made PRIVATE, so later code sees one consistent
  // accessibility.
  if (entity_attrs(p) & PUBLIC_ENTITY) {
    spc_report(msg::K4104_MODULE_PROCEDURE_MUST_NOT_HAVE, name_node, entity_name_text(p));
    clear_entity_attrs(p, PUBLIC_ENTITY);
    add_entity_attrs(p, PRIVATE_ENTITY);
  }
}

namespace {
// A CHARACTER function whose prefix gives a literal length and no kind:
// the result has its type before the IMPLICIT statements are applied, so
// that a length there may ask LEN of it.  The prefix is applied in full
// afterwards as for any function.
void pretype_character_result(int32_t unit, EntityId scope) {
  if (node_kind(unit) != AST_FUNCTION_UNIT) return;
  int32_t stmt = cell(unit, AF_unit_ast_unit_stmt);
  int32_t prefix = cell(stmt, AF_function_stmt_ast_type_declaration_stmt);
  // A kind expression, or a length after the function name, leaves the whole job to
  // spc_function_types.
  if (node_kind(prefix) != AST_CHARACTER_STMT || cell(prefix, AF_character_stmt_ast_expr) ||
      cell(stmt, AF_function_stmt_ast_length))
    return;
  int32_t selector = cell(prefix, AF_character_stmt_ast_length_selector);
  while (node_kind(selector) == AST_PARENTHESIZED_EXPR) selector = cell(selector, AF_parenthesized_expr_ast_expr);
  if (node_kind(selector) != AST_INT_LITERAL) return;
  EntityId r = sym_ent(scope, proc_f::result);
  // A type that the result already has from a declaration is kept.
  if (!is_variable(r) || sym_word(r, var_f::type_kind) != 0) return;
  int32_t length = atoi(token_text(TokenId::from_word(cell(selector, AF_literal_ast_token))));
  // Zero and negative lengths are not pretyped; the full application of the prefix deals with
  // them.
  if (length <= 0) return;
  sym_word(r, var_f::type_kind) = make_type_kind(TYPE_CHARACTER, 1);
  sym_word(r, var_f::constant_length) = length;
  // With kind 1 the size in bytes equals the length: CHARACTER(5) gives constant_length 5 and size
  // 5.
  sym_word(r, var_f::size) = length;
}
}  // namespace

// The order matters: the map inherited from the host comes first, the unit's own IMPLICIT
// statements then change it, and only then are the dummies and the result typed, because those
// without a declared type take theirs from the finished map.
void spc_procedure_types(int32_t unit, EntityId scope) {
  inherit_implicit_map(scope);
  pretype_character_result(unit, scope);
  int32_t part = cell(unit, AF_unit_ast_program_part);
  spc_implicit_part(cell(part, AF_program_part_ast_implicit_part_stmt_list));
  int32_t stmt = cell(unit, AF_unit_ast_unit_stmt);
  if (node_kind(unit) == AST_SUBROUTINE_UNIT) spc_subroutine_types(stmt, scope);
  else if (node_kind(unit) == AST_FUNCTION_UNIT) spc_function_types(stmt, scope);
}

// Gives each dummy variable that still lacks a type its implicit one, and reports through flag
// whether any has a PRIVATE derived type. The flag is cleared on entry, so results of several
// lists must be combined by the caller.
void type_dummy_arguments(int32_t list, int* flag) {
  *flag = 0;
  for_each_element_word(list, [&](int32_t element) {
    int k = node_kind(element);
    // An argument wrapped in a VAL or REF qualifier is replaced by the expression inside it.
    if (k == AST_VAL_ARG || k == AST_REF_ARG) element = cell(element, AF_qualified_arg_spec_ast_expr);
    // Entries that are not names, such as the star of an alternate return, have no entity to type.
    if (node_kind(element) != AST_NAME) return;
    EntityId d(cell(element, AF_name_ast_symref));
    if (!d || !is_dummy_kind(entity_kind(d))) return;
    EntityId v = sym_ent(d, dummy_f::dummy_arg);
    if (is_variable(v) && sym_word(v, var_f::type_kind) == 0) {
      apply_implicit_type(v);
      clear_entity_attrs(v, NOT_DEFINED_YET);
    }
    // Tested after the implicit typing, since an IMPLICIT statement can name a derived type too.
    // Promotion likewise needs the final type.
    if (private_derived(v)) *flag = 1;
    if (file_options.autodbl.value && is_variable(v)) promote_entry(v);
    if (v) xref(element, 3, v);
  });
}

void spc_subroutine_types(int32_t stmt, EntityId scope) {
  // Messages from the steps below are placed at this statement.
  set_semantic_stmt_position(stmt);
  int flag = 0;
  type_dummy_arguments(cell(stmt, AF_subroutine_stmt_ast_dummy_arg_list), &flag);
  private_type_step(scope, stmt_name_node(stmt), flag);
}

void spc_function_types(int32_t stmt, EntityId scope) {
  set_semantic_stmt_position(stmt);
  int flag = 0;
  type_dummy_arguments(cell(stmt, AF_function_stmt_ast_dummy_arg_list), &flag);
  EntityId r = sym_ent(scope, proc_f::result);
  int32_t result_node = cell(stmt, AF_function_stmt_ast_result_name);
  // Without a RESULT clause the function name itself stands for the result variable.
  if (!result_node) result_node = cell(stmt, AF_function_stmt_ast_name);
  if (!is_variable(r)) return;
  xref(result_node, 1, r);
  int32_t prefix = cell(stmt, AF_function_stmt_ast_type_declaration_stmt);
  int32_t length = cell(stmt, AF_function_stmt_ast_length);
  if (!prefix) {
    // The map's type as apply_implicit_type gives it to a variable: the
    // CHARACTER length, the default kinds, the class and the promotion.
    if (sym_word(r, var_f::type_kind) == 0) apply_implicit_type(r);
  } else if (node_kind(prefix) == AST_TYPE_STMT) {
    int32_t type_name = cell(prefix, AF_type_stmt_ast_name);
    // The type name is resolved here and not when the prefix was first met, so a type that the
    // function's own specification part defines can be found.
    EntityId t = lookup_entity(spc_name_id(type_name));
    if (t && entity_kind(t) == DERIVED_TYPE_KIND) {
      sym_word(r, var_f::type_kind) = DERIVED_TYPE_CODE;
      set_sym_ent(r, var_f::type, t);
      sym_word(r, var_f::size) = sym_word(t, dtype_f::size);
    } else {
      // The result has no type, as a variable of an undefined type in a
      // type declaration has none: its uses are refused, never compiled
      // with a type of no size.
      spc_report(msg::K4007_THE_TYPE_MUST_BE_EITHER, type_name);
      sym_word(r, var_f::type_kind) = ERROR_TYPE_CODE;
      clear_entity_attrs(r, NOT_DEFINED_YET);
    }
  } else if (is_type_decl_stmt(node_kind(prefix))) {
    int pk = node_kind(prefix);
    int32_t kind;
    // CHARACTER takes its kind from the prefix. For other types a length after the name, as in
    // REAL FUNCTION f*8, wins over the prefix and is passed with the flag 1. BYTE, DOUBLE
    // PRECISION and DOUBLE COMPLEX carry no kind expression, so 0 is passed for them.
    if (pk == AST_CHARACTER_STMT) kind = type_stmt_kind(pk, cell(prefix, AF_character_stmt_ast_expr), 0);
    else if (length) kind = type_stmt_kind(pk, length, 1);
    else kind = type_stmt_kind(pk, pk == AST_BYTE_STMT || pk == AST_DOUBLEPRECISION_STMT || pk == AST_DOUBLECOMPLEX_STMT
                                       ? 0
                                       : cell(prefix, AF_intrinsic_declaration_stmt_ast_expr),
                               0);
    apply_type_spec(r, prefix, 0, kind);
    // In CHARACTER*4 FUNCTION f*10 the length after the name overrides the prefix. It has to come
    // after apply_type_spec, which sets the length from the prefix, and the size is then brought
    // into line with it.
    if (pk == AST_CHARACTER_STMT && length) {
      check_char_length_selector(NodeId::from_word(length), r);
      sym_word(r, var_f::size) = sym_word(r, var_f::constant_length);
    }
  }
  // Runs last because the result's own type counts as well as the dummies'.
  private_type_step(scope, stmt_name_node(stmt), flag || private_derived(r));
}

// Handles an ENTRY while its enclosing function or subroutine is the current scope; in any other
// scope nothing is done.
void P2_process_entry(int32_t entry) {
  set_semantic_stmt_position(entry);
  int32_t name_node = cell(entry, AF_entry_stmt_ast_entry_name);
  int32_t result_node = cell(entry, AF_entry_stmt_ast_result_name);
  int32_t token_node = result_node ? result_node : name_node;
  EntityId scope = current_scope();
  EntityId r;
  bool function = entity_kind(scope) == FUNCTION_KIND;
  if (function) {
    // No ENTRY is expected inside an internal procedure at this point, so finding one is fatal.
    if (sym_bits(scope, proc_f::procedure_attrs) & INTERNAL_PROCEDURE) fatal_error("Internal error: P2_process_entry");
    // Only the current scope is searched, so a host variable of the same name is not taken for the
    // entry's result.
    r = lookup_entity_in_current_scope(spc_name_id(token_node));
    if (!is_variable(r)) return;
    if (entity_attrs(r) & NOT_DEFINED_YET) {
      apply_implicit_type(r);
      clear_entity_attrs(r, NOT_DEFINED_YET);
    }
    xref(token_node, 1, r);
    add_sym_bits(r, var_f::variable_attrs, RESULT_OBJECT);
  } else if (entity_kind(scope) == SUBROUTINE_KIND) {
    if (sym_bits(scope, proc_f::procedure_attrs) & INTERNAL_PROCEDURE) fatal_error("Internal error: P2_process_entry");
    // A RESULT clause has no meaning on a subroutine's entry, and the statement is left
    // unprocessed.
    if (result_node) return;
  } else {
    return;
  }
  EntityId e(cell(name_node, AF_name_ast_symref));
  if (!e) return;
  int flag = 0;
  type_dummy_arguments(cell(entry, AF_entry_stmt_ast_dummy_arg_list), &flag);
  // r is set only for functions, hence the guard before its type is examined.
  private_type_step(sym_ent(e, proc_f::parent_scope), name_node, flag || (function && private_derived(r)));
  mark_possible_dummy_procedures(e);
}

void spc_stmt_functions(int32_t part) {
  for_each_element_word(cell(part, AF_program_part_ast_stmt_function_list),
                        [](int32_t assignment) { spc_stmt_function_pass2(assignment); });
}

// Completes a statement function: types its result, brings its dummies into view, checks the body
// and stores it. Assignments whose name is not bound to a statement function are passed over.
void spc_stmt_function_pass2(int32_t assignment) {
  set_semantic_stmt_position(assignment);
  int32_t variable = cell(assignment, AF_assignment_stmt_ast_variable);
  int32_t name_node = cell(variable, AF_subscripted_ref_ast_name);
  EntityId s(cell(name_node, AF_name_ast_symref));
  if (!s || entity_kind(s) != STMT_FUNCTION_KIND) return;
  EntityId r = sym_ent(s, sfunc_f::result);
  if (!is_variable(r)) return;
  if (sym_word(r, var_f::type_kind) == 0) {
    apply_implicit_type(r);
    clear_entity_attrs(r, NOT_DEFINED_YET);
  }
  // The message does not stop the work; the dummies and the body are still processed.
  if (vattrs(r) & POINTER_OBJECT) spc_report(msg::K4492_STATEMENT_FUNCTION_RESULT_CAN, name_node);
  xref(name_node, 1, s);
  for (EntityId c = sym_ent(s, sfunc_f::arg_list); c; c = sym_ent(c, list_f::next)) {
    EntityId st = sym_ent(c, list_f::symbol_reference);
    // The dummies become visible under their names so that the body refers to them and not to host
    // variables. Each is popped at the end, so no return may be added between the two loops.
    redeclare_host_variable(st);
    if (file_options.autodbl.value) promote_entry(st);
  }
  // With an error type there is nothing to check the body against, so it is neither analyzed nor
  // stored.
  if (sym_word(r, var_f::type_kind) == ERROR_TYPE_CODE) {
    spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, name_node, name_text_of(name_token(name_node)));
  } else {
    NodeId body = NodeId::from_word(cell(assignment, AF_assignment_stmt_ast_expr));
    // Names in the body get their types before the expression check, which relies on them.
    // function_expr is set only if both checks succeed.
    type_stmt_func_body_names(body.word());
    if (SemExpCheckContext(body, 60, 0) && SemExpCheckValueForEntity(body, r, -1, 60))
      sym_word(s, sfunc_f::function_expr) = body.word();
  }
  for (EntityId c = sym_ent(s, sfunc_f::arg_list); c; c = sym_ent(c, list_f::next))
    pop_name_binding(entity_name(sym_ent(c, list_f::symbol_reference)));
}
