// ENTRY statements and statement-function definitions in pass 1.
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/spec/declutil.h"
#include "sema/spec/decl.h"
#include "sema/spec/globals.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/storage.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

using declutil::bytes_of;
using declutil::cell;
using declutil::node_kind;
using declutil::set_cell;

// A message at the position of a name node's token (both ends the same).
void report_at_token(int message, int32_t name_node) {
  TokenId t = get_field(NodeId::from_word(name_node), FLD_name_ast_token);
  SRC_POS p = token_record(t).pos;
  log_message(message, p, p);
}

// The entity goes in under name 0 and only afterwards gets its name word. It is used where the
// name is already taken in the scope by a partner entity: the result variable of an ENTRY, or the
// statement function itself.
EntityId insert_named_nameless(int32_t name, int kind) {
  EntityId e = insert_entity(0, kind, bytes_of(kind));
  sym_word(e, hdr_f::name) = name;
  return e;
}

// The cell's next link is left for the caller, which either prepends the cell or appends it.
EntityId new_list_cell(EntityId element) {
  EntityId c = insert_entity(0, LIST_KIND, bytes_of(LIST_KIND));
  set_sym_ent(c, list_f::symbol_reference, element);
  return c;
}

// The module-level copy of a module subprogram's entry.
void declare_entry_in_module(EntityId e, int32_t entry_name_node, int32_t name) {
  // The lookups and inserts below work on the current scope, so the subprogram's scope is popped
  // to make the module current. Both ways out push it back, and a new early return must do so too.
  EntityId s = current_scope();
  pop_scope(s);
  EntityId module = current_scope();
  EntityId old = lookup_entity_in_current_scope(name);
  EntityId g;
  bool fresh = false;
  // A module variable that carries PUBLIC or PRIVATE may so far have been named only for its
  // accessibility, so the entry takes its place. Any other entity of that name leaves g null and
  // is reported below.
  if (old && entity_kind(old) == VARIABLE_KIND && (entity_attrs(old) & (PUBLIC_ENTITY | PRIVATE_ENTITY))) {
    g = replace_entity(name, ENTRY_KIND, bytes_of(ENTRY_KIND), old);
  } else if (!old) {
    g = insert_entity(name, ENTRY_KIND, bytes_of(ENTRY_KIND));
    fresh = true;
  }
  if (!g) {
    spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entry_name_node);
    push_scope(s);
    return;
  }
  // Words 0 to 4 stay as the insert or replacement made them for g. From word 5 on, g receives
  // what e holds at this moment, so e must be complete before this function is called.
  for (int w = 5; w < bytes_of(ENTRY_KIND) / 4; ++w) sym_word(g, w) = sym_word(e, w);
  // A replaced variable already had an explicit accessibility, so only a fresh entity takes the
  // module's default.
  if (fresh) set_default_accessibility(g, module);
  // These links follow the copy, so that it cannot overwrite g's. The entry reaches its module
  // copy through parent_scope, and the copy reaches the subprogram's scope through primary_entry.
  set_sym_ent(e, proc_f::parent_scope, g);
  set_sym_ent(g, proc_f::primary_entry, s);
  push_scope(s);
}

}  // namespace

// Builds the ENTRY entity in the scope of the enclosing subprogram. For a function it first finds
// or makes the result variable, because without a RESULT clause that variable owns the name in the
// scope. Each error return comes before the entry's name node gets its entity.
void P1_process_entry(int32_t entry) {
  set_semantic_stmt_position(entry);
  int32_t name_node = cell(entry, AF_entry_stmt_ast_entry_name);
  int32_t result_node = cell(entry, AF_entry_stmt_ast_result_name);
  int32_t result_token_node = result_node ? result_node : name_node;
  int32_t name = spc_name_id(name_node);
  EntityId scope = current_scope();
  EntityId r;
  // An entry point named like its subprogram, or like an earlier entry of
  // it, would give one external name two definitions.
  if (name && name == sym_word(scope, hdr_f::name)) {
    TokenId t = get_field(NodeId::from_word(name_node), FLD_name_ast_token);
    SRC_POS p = token_record(t).pos;
    log_message(entity_kind(scope) == FUNCTION_KIND ? msg::K5111_FUNCTION_NAME_MUST_NOT_BE
                                                    : msg::K5110_SUBROUTINE_NAME_MUST_NOT_BE,
                p, p, declutil::name_text_of(t));
    return;
  }
  switch (entity_kind(scope)) {
    case FUNCTION_KIND: {
      // This is the RESULT name when one is written, else the entry's own name.
      int32_t rname = spc_name_id(result_token_node);
      EntityId old = lookup_entity_in_current_scope(rname);
      if (old && entity_kind(old) != VARIABLE_KIND) {
        report_at_token(msg::K4553_NAME_ALREADY_DECLARED_AND, result_token_node);
        return;
      }
      // A variable already linked to a function or entry is the result of that one, so its name
      // cannot serve as a new entry name. With a RESULT clause the test is skipped, since several
      // entries may name the same result variable.
      if (old && !result_node && sym_ent(old, var_f::function)) {
        TokenId t = get_field(NodeId::from_word(name_node), FLD_name_ast_token);
        SRC_POS p = token_record(t).pos;
        log_message(msg::K5114_ENTRY_POINT_NAME_MUST_NOT, p, p, declutil::name_text_of(t));
        return;
      }
      // An undeclared result starts as an implicit variable, still marked as not defined.
      if (!old) {
        old = insert_entity(rname, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
        add_sym_bits(old, var_f::variable_attrs, IMPLICIT_OBJECT);
        add_entity_attrs(old, NOT_DEFINED_YET);
      }
      add_sym_bits(old, var_f::variable_attrs, RESULT_OBJECT);
      r = old;
      break;
    }
    case SUBROUTINE_KIND:
      if (result_node) {
        report_at_token(msg::K4310_RESULT_VARIABLE_MUST_BE, result_node);
        return;
      }
      break;
    default: fatal_error("Internal error: P1_process_entry");
  }
  bool function = entity_kind(scope) == FUNCTION_KIND;
  EntityId e;
  // Without a RESULT clause the scope's name already belongs to the result variable, so a lookup
  // would find that variable and the entry is inserted beside it. Otherwise the name must still be
  // free in the scope.
  if (function && !result_node) {
    e = insert_named_nameless(entity_name(r), ENTRY_KIND);
  } else {
    if (lookup_entity_in_current_scope(name)) {
      report_at_token(msg::K4553_NAME_ALREADY_DECLARED_AND, name_node);
      return;
    }
    e = insert_entity(name, ENTRY_KIND, bytes_of(ENTRY_KIND));
    if (file_options.xref.value == 1 || file_options.attr.value == 1) xref_reference(name_node, 1, e.v);
  }
  set_cell(name_node, AF_name_ast_symref, e.v);
  // An entry of an external subprogram is an external name of the file.
  if (!(sym_bits(scope, proc_f::procedure_attrs) & MODULE_PROCEDURE) &&
      entity_kind(sym_ent(scope, unit_f::parent_scope)) == DEFAULT_SCOPE_KIND)
    spc_note_global(msg::K5114_ENTRY_POINT_NAME_MUST_NOT, name_node);
  // Result and entry point at each other. The forward link must be in place before
  // associate_entry_result, which reads the result from e.
  if (function) {
    set_sym_ent(e, proc_f::result, r);
    set_sym_ent(r, var_f::function, e);
  }
  uint32_t scope_attrs = sym_bits(scope, proc_f::procedure_attrs);
  add_sym_bits(e, proc_f::procedure_attrs, DEFINED_PROCEDURE);
  if (scope_attrs & RECURSIVE_PROCEDURE) add_sym_bits(e, proc_f::procedure_attrs, RECURSIVE_PROCEDURE);
  add_sym_bits(e, proc_f::procedure_attrs, (scope_attrs & MODULE_PROCEDURE) ? MODULE_PROCEDURE : EXTERNAL_PROCEDURE);
  set_sym_half(e, proc_f::num_args, 0);
  int32_t count = 0;
  EntityId list = build_dummy_arg_list(cell(entry, AF_entry_stmt_ast_dummy_arg_list), &count,
                                       function ? "ENTRY" : nullptr);
  set_sym_ent(e, proc_f::arg_list, list);
  set_sym_half(e, proc_f::num_args, count);
  // The results of a function and of its entries share storage, which an equivalence set of the
  // function expresses.
  if (function) associate_entry_result(e);
  EntityId parent = sym_ent(scope, proc_f::parent_scope);
  // Only an entry whose subprogram has a parent other than the default scope gets a copy there.
  // This step stays last because the copy takes over the attributes, argument list and result set
  // above.
  if (!parent || entity_kind(parent) == DEFAULT_SCOPE_KIND) return;
  declare_entry_in_module(e, name_node, name);
}

// Adds the entry's result to the function's own equivalence set, which is made on the first call
// with the function's result as its one item. For a function F with entries E1 and E2, the list
// ends as the results of E2, E1 and F, with a count of 3.
void associate_entry_result(EntityId e) {
  EntityId f = current_scope();
  EntityId set = sym_ent(f, proc_f::equiv_set);
  if (!set) {
    set = insert_entity(0, EQUIVALENCE_KIND, bytes_of(EQUIVALENCE_KIND));
    add_sym_bits(set, equiv_f::equiv_attributes, FUNCTION_EQUIV);
    // The new set goes to the front of the function's list of sets, ahead of those already there.
    EntityId head = new_list_cell(set);
    set_sym_ent(head, list_f::next, sym_ent(f, proc_f::equiv_head));
    set_sym_ent(f, proc_f::equiv_head, head);
    set_sym_ent(set, equiv_f::item_list, new_list_cell(sym_ent(f, proc_f::result)));
    sym_word(set, equiv_f::count) = 1;
    set_sym_ent(f, proc_f::equiv_set, set);
  }
  EntityId v = sym_ent(e, proc_f::result);
  // Entries that share a RESULT variable, or name the function's own, must not list it twice or
  // raise the count.
  for (EntityId c = sym_ent(set, equiv_f::item_list); c; c = sym_ent(c, list_f::next))
    if (sym_ent(c, list_f::symbol_reference) == v) return;
  EntityId c = new_list_cell(v);
  set_sym_ent(c, list_f::next, sym_ent(set, equiv_f::item_list));
  set_sym_ent(set, equiv_f::item_list, c);
  sym_word(set, equiv_f::count) += 1;
}

// Turns an assignment to a subscripted name into a statement function g and a separate variable v
// that stands for its result. The scope's name belongs to g, while v carries the type. On a
// refused definition the name node's entity is set to 0.
void P1_process_stmt_function(int32_t assignment) {
  set_semantic_stmt_position(assignment);
  int32_t variable = cell(assignment, AF_assignment_stmt_ast_variable);
  int32_t name_node = cell(variable, AF_subscripted_ref_ast_name);
  if (spc_langlvl_check(35, assignment, 1)) {
    set_cell(name_node, AF_name_ast_symref, 0);
    return;
  }
  int32_t name = spc_name_id(name_node);
  EntityId old = lookup_entity_in_current_scope(name);
  EntityId g, v;
  if (!old) {
    g = insert_entity(name, STMT_FUNCTION_KIND, bytes_of(STMT_FUNCTION_KIND));
    v = insert_named_nameless(name, VARIABLE_KIND);
    add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
    add_entity_attrs(v, NOT_DEFINED_YET);
  } else if (entity_kind(old) == VARIABLE_KIND && !(sym_bits(old, var_f::variable_attrs) & RESULT_OBJECT) &&
             sym_half(old, var_f::rank) == 0) {
    if (sym_bits(old, var_f::variable_attrs) & IS_CONSTANT) {
      report_at_token(msg::K4048_THE_PARAMETER_ATTRIBUTE_MUST, name_node);
      set_cell(name_node, AF_name_ast_symref, 0);
      return;
    }
    // These words are read before the change of kind, because the old entity becomes the statement
    // function and v has to carry on its type and attributes.
    int32_t type_kind = sym_word(old, var_f::type_kind);
    int32_t type = sym_word(old, var_f::type);
    int32_t attrs = sym_word(old, var_f::variable_attrs);
    g = change_entity_kind(name, STMT_FUNCTION_KIND, old);
    v = insert_named_nameless(name, VARIABLE_KIND);
    sym_word(v, var_f::type_kind) = type_kind;
    sym_word(v, var_f::type) = type;
    sym_word(v, var_f::variable_attrs) = attrs;
  } else {
    report_at_token(msg::NAME_ALREADY_DECLARED, name_node);
    set_cell(name_node, AF_name_ast_symref, 0);
    return;
  }
  // The list starts empty because the loop appends to it and counts only the arguments it accepts.
  set_sym_half(g, sfunc_f::num_args, 0);
  set_sym_ent(g, sfunc_f::arg_list, NO_ENTITY);
  EntityId last;
  int32_t subscripts = cell(variable, AF_subscripted_ref_ast_section_subscript_list);
  for (int32_t link = subscripts > 0 ? cell(subscripts, LIST_FIRST) : 0; link; link = cell(link, LINK_NEXT)) {
    int32_t element = cell(link, LINK_ELEMENT);
    // A bad argument is reported and left out, and the loop goes on so that the remaining ones are
    // still checked.
    if (node_kind(element) != AST_NAME) {
      spc_report(msg::K4103_STATEMENT_FUNCTION_DUMMY, element);
      continue;
    }
    EntityId st = create_statement_entity(spc_name_id(element));
    if (!st) {
      spc_report(msg::NAME_ALREADY_DECLARED, element);
      continue;
    }
    EntityId c = new_list_cell(st);
    // Appending at the tail keeps the arguments in source order, unlike the equivalence lists,
    // which grow at the front.
    if (!last) set_sym_ent(g, sfunc_f::arg_list, c);
    else set_sym_ent(last, list_f::next, c);
    last = c;
    set_sym_half(g, sfunc_f::num_args, sym_half(g, sfunc_f::num_args) + 1);
  }
  // The body is walked while the dummy names are still bound to their statement entities. The
  // bindings are popped right after, so that later statements see the scope's own meaning of those
  // names.
  stmt_func_body_names(cell(assignment, AF_assignment_stmt_ast_expr));
  for (EntityId c = sym_ent(g, sfunc_f::arg_list); c; c = sym_ent(c, list_f::next))
    pop_name_binding(entity_name(sym_ent(c, list_f::symbol_reference)));
  // The function link and RESULT_OBJECT mark v as a function result, so a later definition that
  // finds such a variable under its name is refused.
  set_sym_ent(v, var_f::function, g);
  add_sym_bits(v, var_f::variable_attrs, IS_REFERENCED | RESULT_OBJECT);
  set_sym_ent(g, sfunc_f::parent_scope, NO_ENTITY);
  set_sym_ent(g, sfunc_f::scope_head, NO_ENTITY);
  set_sym_ent(g, sfunc_f::function_expr, NO_ENTITY);
  set_sym_ent(g, sfunc_f::result, v);
  set_cell(name_node, AF_name_ast_symref, g.v);
}
