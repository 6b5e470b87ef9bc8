// The set-up of scoping units: the entity of each program unit and
// subprogram, its scope with implicit map and attribute table, the dummy
// arguments and the function result, and the procedures of interface bodies.
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "sema/spec/declutil.h"
#include "sema/semmod.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/spans.h"
#include "sema/spec/decl.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace {

// A missing node reads as 0, so nested reads through absent parts of the tree end in 0 without a
// test at each step. set_cell has no such guard and needs a real node.
int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
void set_cell(int32_t node, int k, int32_t v) { ast_cell(static_cast<uint32_t>(node + k)) = v; }
int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }
int32_t bytes_of(int kind) { return entity_kind_info[kind].bytes; }
bool xref_wanted() { return file_options.xref.value == 1 || file_options.attr.value == 1; }
void xref(int32_t node, int usage, EntityId e) {
  if (xref_wanted() && node > 0) xref_reference(node, usage, e.v);
}

// Inserts a nameless entity whose name word is then the given name id.
EntityId insert_named_nameless(int32_t name, int kind) {
  // The name word is filled in after the insertion, so a lookup of that name still finds the
  // entity that already holds it in the scope.
  EntityId e = insert_entity(0, kind, bytes_of(kind));
  sym_word(e, hdr_f::name) = name;
  return e;
}

// The common ending of every per-kind step.
void open_scope(EntityId e) {
  set_sym_ent(e, proc_f::parent_scope, current_scope());
  push_scope(e);
  inherit_implicit_map(e);
  push_attr_table(e);
}

// A main program, module or block data: the outer entity, the scope and the
// inner entity of the same name.
EntityId setup_program_like(int32_t stmt, int kind, int name_cell) {
  if (stmt) set_semantic_stmt_position(stmt);
  int32_t name_node = stmt ? cell(stmt, name_cell) : 0;
  int32_t name = spc_name_id(name_node);
  EntityId e = insert_entity(name, kind, bytes_of(kind));
  if (!e) return NO_ENTITY;
  if (name) xref(name_node, 1, e);
  open_scope(e);
  // The second entity goes into the scope just opened, so the name of the unit is taken inside it
  // as well. Its parent link leads back to the outer entity.
  if (name) {
    EntityId inner = insert_entity(name, kind, bytes_of(kind));
    if (inner) set_sym_ent(inner, proc_f::parent_scope, e);
  }
  return e;
}

using declutil::stmt_name_node;
int32_t stmt_dummy_list(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_SUBROUTINE:
    case AST_RECURSIVE_SUBROUTINE: return cell(stmt, AF_subroutine_stmt_ast_dummy_arg_list);
    case AST_FUNCTION:
    case AST_RECURSIVE_FUNCTION: return cell(stmt, AF_function_stmt_ast_dummy_arg_list);
    default: return 0;
  }
}
bool is_recursive_stmt(int32_t stmt) {
  int k = node_kind(stmt);
  return k == AST_RECURSIVE_SUBROUTINE || k == AST_RECURSIVE_FUNCTION;
}

EntityId setup_external(int32_t stmt, int kind) {
  set_semantic_stmt_position(stmt);
  int32_t name_node = stmt_name_node(stmt);
  int32_t name = spc_name_id(name_node);
  EntityId e = insert_entity(name, kind, bytes_of(kind));
  // A name already taken is reported and no scope is opened, so nothing of this unit is entered
  // under the older entity.
  if (!e) {
    spc_report(msg::NAME_ALREADY_DECLARED, name_node);
    return NO_ENTITY;
  }
  xref(name_node, 1, e);
  add_sym_bits(e, proc_f::procedure_attrs, DEFINED_PROCEDURE | EXTERNAL_PROCEDURE);
  if (is_recursive_stmt(stmt)) add_sym_bits(e, proc_f::procedure_attrs, RECURSIVE_PROCEDURE);
  open_scope(e);
  return e;
}

// declare_contained_procedure has already reported the error when it returns nothing, so no second
// message is given here.
EntityId setup_contained(int32_t stmt, int kind) {
  set_semantic_stmt_position(stmt);
  EntityId e = declare_contained_procedure(kind, stmt_name_node(stmt));
  if (!e) return NO_ENTITY;
  add_sym_bits(e, proc_f::procedure_attrs, DEFINED_PROCEDURE);
  // The host is still the current scope at this point. After open_scope the same test would look
  // at the procedure itself.
  add_sym_bits(e, proc_f::procedure_attrs,
               entity_kind(current_scope()) == MODULE_KIND ? MODULE_PROCEDURE : INTERNAL_PROCEDURE);
  if (is_recursive_stmt(stmt)) add_sym_bits(e, proc_f::procedure_attrs, RECURSIVE_PROCEDURE);
  open_scope(e);
  return e;
}

// The interface-body declaration of both variants.
EntityId declare_interface_procedure(int32_t stmt, int kind, int dummy_kind) {
  set_semantic_stmt_position(stmt);
  int32_t name_node = stmt_name_node(stmt);
  int32_t name = spc_name_id(name_node);
  EntityId old = lookup_entity_in_current_scope(name);
  EntityId e;
  if (!old) {
    e = insert_entity(name, kind, bytes_of(kind));
    add_sym_bits(e, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
  } else if (entity_kind(old) == DUMMY_VARIABLE_KIND || entity_kind(old) == DUMMY_PROCEDURE_KIND) {
    // The dummy entity stays in place, because the cells of the argument list refer to it. Only
    // its kind changes, and the procedure is hung behind it in place of the former variable.
    set_entity_kind(old, dummy_kind);
    e = insert_named_nameless(name, kind);
    add_sym_bits(e, proc_f::procedure_attrs, IS_DUMMY_PROCEDURE);
    // OPTIONAL given before the interface body.
    if (sym_bits(old, dummy_f::dummy_arg_attrs) & OPTIONAL_ARG)
      add_sym_bits(e, proc_f::procedure_attrs, IS_OPTIONAL_PROCEDURE);
    set_sym_ent(old, dummy_f::dummy_arg, e);
  } else if (entity_kind(old) == GENERIC_PROCEDURE_KIND) {
    e = insert_named_nameless(name, kind);
    set_sym_ent(old, generic_f::hidden_specific, e);
  } else if (entity_kind(old) == VARIABLE_KIND && (sym_bits(old, var_f::variable_attrs) & IMPLICIT_OBJECT) &&
             (entity_attrs(old) & (PUBLIC_ENTITY | PRIVATE_ENTITY))) {
    e = replace_entity(name, kind, bytes_of(kind), old);
    add_sym_bits(e, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
  } else {
    spc_report(msg::NAME_ALREADY_DECLARED, name_node);
    return NO_ENTITY;
  }
  if (kind == SUBROUTINE_KIND) xref(name_node, 3, e);
  set_sym_ent(e, proc_f::parent_scope, current_scope());
  add_sym_bits(e, proc_f::procedure_attrs, INTERFACE_PROCEDURE);
  if (is_recursive_stmt(stmt)) add_sym_bits(e, proc_f::procedure_attrs, RECURSIVE_PROCEDURE);
  return e;
}

}  // namespace

// The bottom of the scope stack is the default scope. With an empty stack the current scope is
// used instead.
EntityId default_scope_entity() { return symtab.scope_depth > 0 ? symtab.scope_stack[0] : current_scope(); }

EntityId setup_main_program(int32_t stmt) { return setup_program_like(stmt, PROGRAM_KIND, AF_program_stmt_ast_name); }
EntityId setup_module(int32_t stmt) { return setup_program_like(stmt, MODULE_KIND, AF_module_stmt_ast_name); }
// setup_program_like writes a cross reference only for a named unit, so the nameless one is
// entered here.
EntityId setup_block_data(int32_t stmt) {
  EntityId e = setup_program_like(stmt, BLOCKDATA_KIND, AF_blockdata_stmt_ast_name);
  int32_t name_node = stmt ? cell(stmt, AF_blockdata_stmt_ast_name) : 0;
  // A nameless block data is entered under "(block)", at the first token of
  // its statement (or of nothing, without a statement).
  if (e && !name_node && xref_wanted()) {
    int32_t token = stmt ? left_token(NodeId::from_word(stmt)).word() : 0;
    add_xref("(block)", token, 1, e.v, 0);
  }
  return e;
}
EntityId setup_external_subroutine(int32_t stmt) { return setup_external(stmt, SUBROUTINE_KIND); }
EntityId setup_external_function(int32_t stmt) { return setup_external(stmt, FUNCTION_KIND); }
EntityId setup_contained_subroutine(int32_t stmt) { return setup_contained(stmt, SUBROUTINE_KIND); }
EntityId setup_contained_function(int32_t stmt) { return setup_contained(stmt, FUNCTION_KIND); }

// Enters a procedure after CONTAINS in the current scope, which must still be the host. It does
// not open the new scope; setup_contained does that after adding the attributes.
EntityId declare_contained_procedure(int kind, int32_t name_node) {
  int32_t name = spc_name_id(name_node);
  EntityId host = current_scope();
  bool module_host = entity_kind(host) == MODULE_KIND;
  EntityId old = lookup_entity_in_current_scope(name);
  EntityId e;
  if (!old) {
    e = insert_entity(name, kind, bytes_of(kind));
    if (module_host) set_default_accessibility(e, host);
  } else if (entity_kind(old) == VARIABLE_KIND && (sym_bits(old, var_f::variable_attrs) & IMPLICIT_OBJECT) &&
             (entity_attrs(old) & (PUBLIC_ENTITY | PRIVATE_ENTITY))) {
    e = replace_entity(name, kind, bytes_of(kind), old);
  } else if (entity_kind(old) == GENERIC_PROCEDURE_KIND && module_host) {
    e = insert_named_nameless(name, kind);
    set_sym_ent(old, generic_f::hidden_specific, e);
    set_default_accessibility(e, host);
  } else {
    spc_report(msg::NAME_ALREADY_DECLARED, name_node);
    return NO_ENTITY;
  }
  // Inserting or replacing can fail as well, and is then reported in the same way as a clash found
  // by the lookup.
  if (!e) {
    spc_report(msg::NAME_ALREADY_DECLARED, name_node);
    return NO_ENTITY;
  }
  xref(name_node, 1, e);
  return e;
}

EntityId declare_interface_subroutine(int32_t stmt) {
  return declare_interface_procedure(stmt, SUBROUTINE_KIND, DUMMY_SUBROUTINE_KIND);
}
EntityId declare_interface_function(int32_t stmt) {
  return declare_interface_procedure(stmt, FUNCTION_KIND, DUMMY_FUNCTION_KIND);
}

// In Fortran an interface body does not take over the implicit typing of its host, so it starts
// from the default scope: IMPLICIT NONE in the host does not reach it. Other scopes take the maps
// of their parent. The link is copied, not the maps, so both scopes refer to the same ones.
void inherit_implicit_map(EntityId scope) {
  int kind = entity_kind(scope);
  bool interface_body = (kind == SUBROUTINE_KIND || kind == FUNCTION_KIND) &&
                        (sym_bits(scope, proc_f::procedure_attrs) & INTERFACE_PROCEDURE);
  EntityId from = interface_body ? default_scope_entity() : sym_ent(scope, proc_f::parent_scope);
  if (from) set_sym_ent(scope, scope_f::implicit_maps, sym_ent(from, scope_f::implicit_maps));
}

// PARAMETER statements are carried out here because they may stand among the IMPLICIT statements.
// FORMAT and ENTRY get only a language-level check, and other kinds are passed over. The list head
// and its links hold the next link in word 0, and links hold the statement in word 1.
void process_implicit_part(int32_t list) {
  if (list <= 0) return;
  for (int32_t link = cell(list, 0); link != 0; link = cell(link, 0)) {
    int32_t stmt = cell(link, 1);
    switch (node_kind(stmt)) {
      case AST_PARAMETER_STMT:
        set_semantic_stmt_position(stmt);
        spc_parameter_stmt(stmt);
        break;
      case AST_FORMAT_STMT:
        set_semantic_stmt_position(stmt);
        spc_langlvl_check(36, stmt, 1);
        break;
      case AST_ENTRY_STMT:
        set_semantic_stmt_position(stmt);
        spc_langlvl_check(34, stmt, 1);
        break;
      default: break;
    }
  }
}

// Returns the first cell of the argument list, or no entity and a count of 0 when there are no
// arguments. Rejected arguments are neither linked nor counted: (A, A) gives one message and a
// count of 1. A null no_star permits alternate returns; otherwise it is the text put into the
// message. The current scope must be that of the procedure.
EntityId build_dummy_arg_list(int32_t list, int32_t* count_out, const char* no_star) {
  *count_out = 0;
  EntityId first, last;
  EntityId scope = current_scope();
  if (list > 0) {
    for (int32_t link = cell(list, 0); link != 0; link = cell(link, 0)) {
      int32_t element = cell(link, 1);
      int k = node_kind(element);
      int32_t dummy_node = (k == AST_VAL_ARG || k == AST_REF_ARG) ? cell(element, AF_qualified_arg_spec_ast_expr) : element;
      EntityId d;
      if (node_kind(dummy_node) == AST_STAR && no_star) {
        // An alternate return belongs to a subroutine only: a function
        // (or an entry of one) has no result to return its index in.
        spc_report(msg::K5288_ASTERISK_IS_NOT_PERMITTED_HERE, dummy_node, no_star);
        continue;
      }
      if (node_kind(dummy_node) == AST_STAR) {
        // An alternate return is nameless, so several asterisks in one list do not clash. It still
        // takes a cell and is counted: (A, *, B) gives a count of 3.
        d = insert_entity(0, DUMMY_VARIABLE_KIND, bytes_of(DUMMY_VARIABLE_KIND));
        add_sym_bits(d, dummy_f::dummy_arg_attrs, ALT_RETURN);
        add_sym_bits(scope, proc_f::procedure_attrs, HAS_ALT_RETURN);
      } else {
        int32_t name = spc_name_id(dummy_node);
        EntityId old = name ? lookup_entity_in_current_scope(name) : NO_ENTITY;
        // A dummy from an earlier list of the same procedure is used again, as when an ENTRY
        // repeats an argument. IN_CURRENT_ARG_LIST tells this apart from a name given twice in one
        // list, which is an error.
        if (old && entity_kind(old) == DUMMY_VARIABLE_KIND &&
            !(sym_bits(old, dummy_f::dummy_arg_attrs) & IN_CURRENT_ARG_LIST)) {
          d = old;
        } else if (old || !name) {
          spc_report(msg::NAME_ALREADY_DECLARED, dummy_node);
          // The rejected name must not keep a link to an entity. The kind is tested first because
          // this cell belongs to NAME nodes.
          if (node_kind(dummy_node) == AST_NAME) set_cell(dummy_node, AF_name_ast_symref, 0);
          continue;
        } else {
          // Two entities stand for one argument: the dummy holds the name in the scope, and a
          // nameless variable behind it carries the variable attributes. This lets
          // declare_interface_procedure put a procedure in place of the variable later.
          d = insert_entity(name, DUMMY_VARIABLE_KIND, bytes_of(DUMMY_VARIABLE_KIND));
          EntityId v = insert_named_nameless(name, VARIABLE_KIND);
          add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT | IS_DUMMY);
          add_entity_attrs(v, NOT_DEFINED_YET);
          set_sym_ent(d, dummy_f::dummy_arg, v);
          // The word is cleared before the linkage bits go in; doing it later would lose them.
          sym_word(d, dummy_f::dummy_arg_attrs) = 0;
          if (k == AST_VAL_ARG) {
            add_sym_bits(d, dummy_f::dummy_arg_attrs, LINKAGE_VAL);
            spc_langlvl_check(28, element, 1);
          } else if (k == AST_REF_ARG) {
            add_sym_bits(d, dummy_f::dummy_arg_attrs, LINKAGE_REF);
            spc_langlvl_check(29, element, 1);
          }
        }
        add_sym_bits(d, dummy_f::dummy_arg_attrs, IN_CURRENT_ARG_LIST);
        set_cell(dummy_node, AF_name_ast_symref, d.v);
      }
      EntityId c = insert_entity(0, LIST_KIND, bytes_of(LIST_KIND));
      set_sym_ent(c, list_f::symbol_reference, d);
      if (!first) first = c;
      else set_sym_ent(last, list_f::next, c);
      last = c;
      ++*count_out;
    }
  }
  // The mark is valid for one list only. If it stayed set, a later list naming the same dummy
  // would be rejected as a duplicate.
  for (EntityId c = first; c; c = sym_ent(c, list_f::next)) {
    EntityId d = sym_ent(c, list_f::symbol_reference);
    clear_sym_bits(d, dummy_f::dummy_arg_attrs, IN_CURRENT_ARG_LIST);
  }
  return first;
}

// Expects the scope of the subroutine to be current. The name is entered there before the
// arguments, so a dummy with the name of the subroutine itself is reported as already declared.
void setup_subroutine_dummies(int32_t stmt, EntityId s) {
  set_semantic_stmt_position(stmt);
  int32_t name = spc_name_id(stmt_name_node(stmt));
  EntityId inner = insert_entity(name, SUBROUTINE_KIND, bytes_of(SUBROUTINE_KIND));
  // The name may already be taken in this scope, since USE statements are processed earlier. A
  // nameless entity then keeps the links below valid.
  if (!inner) inner = insert_named_nameless(name, SUBROUTINE_KIND);
  sym_word(inner, proc_f::procedure_attrs) = sym_word(s, proc_f::procedure_attrs);
  set_sym_ent(inner, proc_f::parent_scope, s);
  int32_t count = 0;
  EntityId list = build_dummy_arg_list(stmt_dummy_list(stmt), &count);
  // The inner and the outer entity share one list, so a change to a dummy is seen through both.
  set_sym_ent(inner, proc_f::arg_list, list);
  set_sym_half(inner, proc_f::num_args, count);
  set_sym_ent(s, proc_f::arg_list, list);
  set_sym_half(s, proc_f::num_args, count);
}

// With a RESULT clause the function name still means the function inside its own body, so it can
// call itself by name. FUNCTION F(X) RESULT(R) enters R as a variable and F as a function. Without
// the clause F is the result variable, and the inner function entity is nameless.
void setup_function_result(int32_t stmt, EntityId f) {
  set_semantic_stmt_position(stmt);
  int32_t fname = spc_name_id(cell(stmt, AF_function_stmt_ast_name));
  int32_t result_node = cell(stmt, AF_function_stmt_ast_result_name);
  EntityId result, inner;
  if (result_node) {
    // This must be set before the attributes are copied to the inner entity below, so that both
    // carry it.
    add_sym_bits(f, proc_f::procedure_attrs, HAS_RESULT_NAME);
    int32_t rname = spc_name_id(result_node);
    result = insert_entity(rname, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
    if (!result) result = insert_named_nameless(rname, VARIABLE_KIND);
    inner = insert_entity(fname, FUNCTION_KIND, bytes_of(FUNCTION_KIND));
    if (!inner) inner = insert_named_nameless(fname, FUNCTION_KIND);
    set_cell(result_node, AF_name_ast_symref, result.v);
  } else {
    result = insert_entity(fname, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
    if (!result) result = insert_named_nameless(fname, VARIABLE_KIND);
    inner = insert_named_nameless(fname, FUNCTION_KIND);
  }
  set_sym_ent(inner, proc_f::result, result);
  sym_word(inner, proc_f::procedure_attrs) = sym_word(f, proc_f::procedure_attrs);
  set_sym_ent(inner, proc_f::parent_scope, f);
  // The links run both ways: the function leads to its result, and the result leads back to the
  // inner function entity.
  set_sym_ent(result, var_f::function, inner);
  add_sym_bits(result, var_f::variable_attrs, RESULT_OBJECT);
  // Without a type on the FUNCTION statement the result counts as implicitly typed, until a
  // declaration in the body says otherwise.
  if (!cell(stmt, AF_function_stmt_ast_type_declaration_stmt))
    add_sym_bits(result, var_f::variable_attrs, IMPLICIT_OBJECT);
  set_sym_ent(f, proc_f::result, result);
  int32_t count = 0;
  // The result is entered before the arguments, so a dummy with the same name is reported. The
  // text passed here makes an asterisk in the list an error.
  EntityId list = build_dummy_arg_list(stmt_dummy_list(stmt), &count, "FUNCTION");
  set_sym_ent(f, proc_f::arg_list, list);
  set_sym_half(f, proc_f::num_args, count);
  set_sym_ent(inner, proc_f::arg_list, list);
  set_sym_half(inner, proc_f::num_args, count);
}

// Opens the scope for one unit and then fills it in a fixed order: the scope-wide flags, the USE
// statements, the implicit part, and last the dummies and the function result. These later steps
// work on the current scope, so they depend on the set-up having pushed it.
void spc_setup_scope(int32_t unit) {
  EntityId before = current_scope();
  int kind = node_kind(unit);
  int32_t stmt = cell(unit, AF_unit_ast_unit_stmt);
  // Read before the set-up changes the current scope. It decides whether a subprogram is external
  // or contained in a host.
  bool outermost = entity_kind(before) == DEFAULT_SCOPE_KIND;
  switch (kind) {
    case AST_PROGRAM_UNIT: setup_main_program(stmt); break;
    case AST_MODULE_UNIT: setup_module(stmt); break;
    case AST_BLOCKDATA_UNIT: setup_block_data(stmt); break;
    case AST_SUBROUTINE_UNIT:
      if (!stmt) return;
      outermost ? setup_external_subroutine(stmt) : setup_contained_subroutine(stmt);
      break;
    case AST_FUNCTION_UNIT:
      if (!stmt) return;
      outermost ? setup_external_function(stmt) : setup_contained_function(stmt);
      break;
    default: return;
  }
  EntityId s = current_scope();
  // An unchanged scope means that the set-up failed. Going on would put the flags, USE names and
  // dummies of this unit into its host.
  if (s == before) return;
  int32_t part = cell(unit, AF_unit_ast_program_part);
  // global_save reads this flag at the end of the scope, when the declarations that must be exempt
  // from SAVE are known.
  if ((part && cell(part, AF_program_part_ast_save_stmt)) || file_options.save.value)
    add_entity_attrs(s, GLOBAL_SAVE);
  if (kind == AST_MODULE_UNIT) {
    int32_t access = part ? cell(part, AF_program_part_ast_private_or_public_stmt) : 0;
    // A module is public by default unless its accessibility statement says PRIVATE.
    // spc_module_accessibility later applies this to names that have no accessibility of their
    // own.
    if (!access || node_kind(access) == AST_PUBLIC_STMT) add_sym_bits(s, unit_f::flags, DEFAULT_PUBLIC);
  }
  if (part) {
    process_use_statements(cell(part, AF_program_part_ast_use_stmt_list));
    int32_t implicit = cell(part, AF_program_part_ast_implicit_part_stmt_list);
    if (implicit && cell(implicit, 2) != 0) process_implicit_part(implicit);
  }
  // The arguments come after USE and PARAMETER, so their names are checked against what those have
  // already entered in the scope.
  if (kind == AST_SUBROUTINE_UNIT) setup_subroutine_dummies(stmt, s);
  else if (kind == AST_FUNCTION_UNIT) setup_function_result(stmt, s);
}
