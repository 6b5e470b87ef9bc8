// The specification-part driver: the two passes over a scoping unit's
// specification statements with their dispatch tables, the split where
// the executable part begins, construct names and the DATA pass.
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/spec/decl.h"
#include "sema/spec/data.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/storage.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

// A node of 0 or below reads as 0, so chained reads through an absent node end in 0 without
// touching the pool.
int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
// Has no such guard: node must be a real cell index, because the address is formed from it
// directly.
void set_cell(int32_t node, int k, int32_t v) { ast_cell(static_cast<uint32_t>(node + k)) = v; }
int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }
// Token indexes stand for source order here; both passes compare them with last_spec_token.
int32_t first_token(int32_t stmt) { return left_token(NodeId::from_word(stmt)).word(); }

void report_unsupported(int32_t stmt) {
  NodeId n = NodeId::from_word(stmt);
  log_message(msg::STATEMENT_CURRENTLY_NOT_SUPPORTED, token_record(stmt_left_token(n)).pos,
              token_record(stmt_right_token(n)).pos);
}

// Both passes mark possible dummy procedures under this test, so it must be asked while the unit's
// own scope is current.
bool is_scoped_procedure() {
  int k = entity_kind(current_scope());
  return k == SUBROUTINE_KIND || k == FUNCTION_KIND;
}

// Moves the link holding the assignment, and every link after it, from the
// declaration list to the front of the execution list.
void executable_split(int32_t part, int32_t previous_link, int32_t link) {
  // Example: with declarations A B C D, link at C and previous_link at B, and an execution list X
  // Y, the result is declarations A B (count 2) and execution C D X Y (count 4).
  int32_t decl = cell(part, AF_program_part_ast_declaration_construct_list);
  int32_t exec = cell(part, AF_program_part_ast_execution_part_construct_list);
  // A part without an execution list gets an empty head first, so the relinking below has a place
  // to store its ends and count.
  if (exec == 0) {
    exec = new_list_head().word();
    set_cell(part, AF_program_part_ast_execution_part_construct_list, exec);
  }
  int32_t n = 0, last_moved = 0;
  // Counting must come before the relinking: once the last moved link points at the old execution
  // list, this loop would run on into it and count too many.
  for (int32_t l = link; l != 0; l = cell(l, LINK_NEXT)) {
    ++n;
    last_moved = l;
  }
  // The old first link has to be read before LIST_FIRST is overwritten below. LIST_LAST changes
  // just for an empty execution list; otherwise its old last link stays the last.
  if (cell(exec, LIST_COUNT) != 0 && cell(exec, LIST_FIRST) != 0) set_cell(last_moved, LINK_NEXT, cell(exec, LIST_FIRST));
  else set_cell(exec, LIST_LAST, last_moved);
  set_cell(exec, LIST_FIRST, link);
  set_cell(exec, LIST_COUNT, cell(exec, LIST_COUNT) + n);
  // A previous_link of 0 means the assignment was the first declaration, so the head stays in
  // place but becomes an empty list.
  if (previous_link) {
    set_cell(previous_link, LINK_NEXT, 0);
    set_cell(decl, LIST_LAST, previous_link);
  } else {
    set_cell(decl, LIST_FIRST, 0);
    set_cell(decl, LIST_LAST, 0);
  }
  set_cell(decl, LIST_COUNT, cell(decl, LIST_COUNT) - n);
}

// The statement kinds that both dispatch tables treat as one row.
#define TYPE_DECLARATION_CASES                                                                  \
  case AST_INTEGER_STMT:                                                                        \
  case AST_REAL_STMT:                                                                           \
  case AST_DOUBLEPRECISION_STMT:                                                                \
  case AST_COMPLEX_STMT:                                                                        \
  case AST_DOUBLECOMPLEX_STMT:                                                                  \
  case AST_LOGICAL_STMT:                                                                        \
  case AST_CHARACTER_STMT:                                                                      \
  case AST_BYTE_STMT:                                                                           \
  case AST_INTEGER_STAR_STMT:                                                                   \
  case AST_REAL_STAR_STMT:                                                                      \
  case AST_COMPLEX_STAR_STMT:                                                                   \
  case AST_LOGICAL_STAR_STMT
// Both passes accept these directives without doing anything. Like the macro above, it ends
// without a colon, which the place of use supplies.
#define HPF_DIRECTIVE_CASES                                                                     \
  case AST_DISTRIBUTE_DIRECTIVE:                                                                \
  case AST_ALIGN_DIRECTIVE:                                                                     \
  case AST_PROCESSORS_DIRECTIVE:                                                                \
  case AST_TEMPLATE_DIRECTIVE:                                                                  \
  case AST_DYNAMIC_DIRECTIVE:                                                                   \
  case AST_INHERIT_DIRECTIVE:                                                                   \
  case AST_SEQUENCE_DIRECTIVE:                                                                  \
  case AST_COMBINED_DIRECTIVE

// The pass-1 dispatch of one statement; false when the walk must stop (the
// executable split happened).  *counted is cleared for the statements that
// last_spec_token leaves out.
bool pass1_dispatch(int32_t part, int32_t stmt, int32_t previous_link, int32_t link, bool* counted) {
  switch (node_kind(stmt)) {
    TYPE_DECLARATION_CASES: spc_type_decl_pass1(stmt); break;
    case AST_IN_INTENT_STMT:
    case AST_OUT_INTENT_STMT:
    case AST_INOUT_INTENT_STMT:
      // A nonzero answer from the check skips the statement. Pass 2 asks about feature 39, 40, 42
      // or 43 again with a last argument of 0 before it does its own half of the work.
      if (spc_langlvl_check(37, stmt, 1) == 0) spc_intent_stmt(stmt);
      break;
    case AST_OPTIONAL_STMT:
      if (spc_langlvl_check(38, stmt, 1) == 0) spc_optional_stmt(stmt);
      break;
    case AST_PUBLIC_STMT:
    case AST_PRIVATE_STMT:
      if (spc_langlvl_check(39, stmt, 1) == 0) spc_access_stmt(stmt);
      break;
    case AST_SAVE_STMT: spc_save_stmt(stmt); break;
    case AST_DIMENSION_STMT: spc_dimension_stmt(stmt); break;
    case AST_VIRTUAL_STMT:
      // The answer is ignored here, so the statement is processed as a DIMENSION statement
      // whatever the check finds. STATIC, AUTOMATIC, VOLATILE and integer POINTER follow the same
      // pattern.
      spc_langlvl_check(23, stmt, 1);
      spc_dimension_stmt(stmt);
      break;
    case AST_ALLOCATABLE_STMT:
      if (spc_langlvl_check(40, stmt, 1) == 0) spc_allocatable_stmt(stmt);
      break;
    case AST_POINTER_STMT: spc_pointer_stmt(stmt); break;
    case AST_TARGET_STMT: spc_target_stmt(stmt); break;
    case AST_PARAMETER_STMT: spc_parameter_stmt(stmt); break;
    case AST_EXTERNAL_STMT:
      if (spc_langlvl_check(41, stmt, 1) == 0) spc_external_stmt(stmt);
      break;
    case AST_INTRINSIC_STMT: spc_intrinsic_stmt(stmt); break;
    case AST_STATIC_STMT:
      spc_langlvl_check(21, stmt, 1);
      spc_static_stmt(stmt);
      break;
    case AST_AUTOMATIC_STMT:
      spc_langlvl_check(22, stmt, 1);
      spc_automatic_stmt(stmt);
      break;
    case AST_VOLATILE_STMT:
      spc_langlvl_check(24, stmt, 1);
      spc_volatile_stmt(stmt);
      break;
    case AST_INTEGER_POINTER_STMT:
      spc_langlvl_check(20, stmt, 1);
      spc_integer_pointer_stmt(stmt);
      break;
    case AST_COMMON_STMT: common_stmt_pass1(stmt); break;
    case AST_INTERFACE:
      // In a BLOCK DATA unit the block is refused by its own message, not
      // by the scope rule of the language level.
      if (entity_kind(current_scope()) == BLOCKDATA_KIND) spc_interface_pass1(stmt, part);
      else if (spc_langlvl_check(42, stmt, 1) == 0) spc_interface_pass1(stmt, part);
      break;
    case AST_DATA_STMT:
      // This pass handles the names and pass 2 the objects. Leaving the statement uncounted keeps
      // a DATA statement from raising the limit that pass 2 compares DATA statements with.
      data_stmt_names(stmt);
      *counted = false;
      break;
    case AST_NAMELIST_STMT:
      if (spc_langlvl_check(43, stmt, 1) == 0) spc_namelist_pass1(stmt);
      break;
    case AST_FORMAT_STMT: spc_langlvl_check(36, stmt, 1); break;
    // The entry itself is processed from the part's entry list before the walk starts; this row
    // just makes the check with a last argument of 1.
    case AST_ENTRY_STMT: spc_langlvl_check(34, stmt, 1); break;
    case AST_DERIVED_TYPE_DEF: spc_derived_type_pass1(stmt); break;
    case AST_TYPE_STMT: spc_type_stmt_pass1(stmt); break;
    // Nothing is done here, but these statements still count for last_spec_token. EQUIVALENCE is
    // handled from its own list after the walk, and IMPLICIT in pass 2.
    case AST_EQUIVALENCE_STMT:
    case AST_IMPLICIT_STMT:
    case AST_IMPLICIT_NONE_STMT:
    case AST_POINTER_ASSIGNMENT_STMT:
    HPF_DIRECTIVE_CASES: break;
    case AST_ASSIGNMENT_STMT:
      if (is_stmt_function_def(stmt)) {
        P1_process_stmt_function(stmt);
        *counted = false;
        break;
      }
      // The first assignment that is not a definition starts the executable part. Returning false
      // also keeps its token out of last_spec_token.
      executable_split(part, previous_link, link);
      return false;
    default: report_unsupported(stmt); break;
  }
  return true;
}

// Returns false just after an executable split, like its pass-1 counterpart. The unit is needed
// for IMPLICIT alone, which retypes the dummies of the unit's own statement.
bool pass2_dispatch(int32_t unit, int32_t part, int32_t stmt, int32_t previous_link, int32_t link) {
  switch (node_kind(stmt)) {
    TYPE_DECLARATION_CASES: spc_type_decl_pass2(stmt); break;
    // These rows have no work left in this walk: ENTRY is processed before it and EQUIVALENCE
    // after it, each from its own list.
    case AST_IN_INTENT_STMT:
    case AST_OUT_INTENT_STMT:
    case AST_INOUT_INTENT_STMT:
    case AST_OPTIONAL_STMT:
    case AST_EXTERNAL_STMT:
    case AST_INTRINSIC_STMT:
    case AST_EQUIVALENCE_STMT:
    case AST_FORMAT_STMT:
    case AST_ENTRY_STMT: break;
    case AST_INTEGER_POINTER_STMT: spc_integer_pointer_pass2(stmt); break;
    case AST_PUBLIC_STMT:
    case AST_PRIVATE_STMT:
      if (spc_langlvl_check(39, stmt, 0) == 0) spc_access_stmt_pass2(stmt);
      break;
    case AST_STATIC_STMT: spc_static_stmt_pass2(stmt); break;
    case AST_AUTOMATIC_STMT: spc_automatic_stmt_pass2(stmt); break;
    case AST_VOLATILE_STMT: spc_volatile_stmt_pass2(stmt); break;
    case AST_SAVE_STMT: spc_save_stmt_pass2(stmt); break;
    case AST_POINTER_STMT: spc_pointer_stmt_pass2(stmt); break;
    case AST_TARGET_STMT: spc_target_stmt_pass2(stmt); break;
    case AST_VIRTUAL_STMT:
    case AST_DIMENSION_STMT: spc_dimension_stmt_pass2(stmt); break;
    case AST_ALLOCATABLE_STMT:
      if (spc_langlvl_check(40, stmt, 0) == 0) spc_allocatable_stmt_pass2(stmt);
      break;
    case AST_PARAMETER_STMT: spc_parameter_stmt_pass2(stmt); break;
    case AST_COMMON_STMT: common_stmt_pass2(stmt); break;
    case AST_INTERFACE:
      if (spc_langlvl_check(42, stmt, 0) == 0) spc_interface_pass2(stmt, part);
      break;
    case AST_DATA_STMT:
      data_stmt_objects(stmt);
      // A DATA statement that begins at token 40 when last_spec_token is 55 has a specification
      // statement after it, and feature 10 is checked. The objects have been processed by then
      // whatever the answer.
      if (first_token(stmt) < last_spec_token) spc_langlvl_check(10, stmt, 1);
      break;
    case AST_NAMELIST_STMT:
      if (spc_langlvl_check(43, stmt, 0) == 0) spc_namelist_pass2(stmt);
      break;
    case AST_DERIVED_TYPE_DEF: spc_derived_type_pass2(stmt); break;
    case AST_TYPE_STMT: spc_type_stmt_pass2(stmt); break;
    case AST_IMPLICIT_STMT:
    case AST_IMPLICIT_NONE_STMT: {
      if (node_kind(stmt) == AST_IMPLICIT_STMT) spc_implicit_stmt(stmt);
      else spc_implicit_none(stmt);
      // The dummies are retyped after the IMPLICIT statement has been processed, and again after
      // each further one. Units other than subroutines and functions skip this.
      int32_t unit_stmt = cell(unit, AF_unit_ast_unit_stmt);
      EntityId scope(cell(unit, AF_unit_ast_symref));
      if (node_kind(unit) == AST_SUBROUTINE_UNIT) retype_subroutine_dummies(unit_stmt, scope);
      else if (node_kind(unit) == AST_FUNCTION_UNIT) retype_function_dummies(unit_stmt, scope);
      break;
    }
    case AST_ASSIGNMENT_STMT:
      if (is_stmt_function_def(stmt)) {
        // The definition is added to the part's statement-function list in source order and also
        // stays in the declaration list. The list that list_append returns must be stored back in
        // the part.
        ListId list = ListId::from_word(cell(part, AF_program_part_ast_stmt_function_list));
        list = list_append(list, NodeId::from_word(stmt));
        set_cell(part, AF_program_part_ast_stmt_function_list, list.word());
        if (first_token(stmt) < last_spec_token) spc_langlvl_check(11, stmt, 1);
        break;
      }
      // Pass 1 already split the list at the first assignment that failed the test, so one that
      // fails here got a different answer then; the test reads the name's entity as it stands now.
      executable_split(part, previous_link, link);
      return false;
    case AST_POINTER_ASSIGNMENT_STMT:
    HPF_DIRECTIVE_CASES: break;
    default: report_unsupported(stmt); break;
  }
  return true;
}

// Walks the declaration constructs of a program part in order, each with
// its statement position set, until f(stmt, previous link, link) answers
// false (the executable split, which may cut the list after the link).
template <class F>
void walk_declarations(int32_t part, F f) {
  // A part without a declaration list gives a first link of 0, and f is not called at all.
  int32_t decl = cell(part, AF_program_part_ast_declaration_construct_list);
  int32_t previous = 0;
  for (int32_t link = decl > 0 ? cell(decl, LIST_FIRST) : 0; link != 0;) {
    // The successor is read before f runs, since f may relink the cells. After a split the loop
    // ends without using it.
    int32_t next = cell(link, LINK_NEXT);
    int32_t stmt = cell(link, LINK_ELEMENT);
    set_semantic_stmt_position(stmt);
    if (!f(stmt, previous, link)) break;
    previous = link;
    link = next;
  }
}

}  // namespace

// The order matters: entries come first, then the declarations in source order, and after them the
// steps that work on the names these declared. The walk may shorten the declaration list, and pass
// 2 then sees the shortened one.
void spc_pass1(int32_t part) {
  // Reset even when there is no part, so no value from an earlier scope remains. No token index
  // lies below -1, so the order checks of pass 2 stay quiet until a statement has been counted.
  last_spec_token = -1;
  if (part <= 0) return;
  for_each_element_word(cell(part, AF_program_part_ast_entry_stmt_list), [](int32_t entry) {
    if (spc_langlvl_check(34, entry, 0) == 0) P1_process_entry(entry);
  });
  walk_declarations(part, [part](int32_t stmt, int32_t previous, int32_t link) {
    int32_t t = first_token(stmt);
    bool counted = true;
    if (!pass1_dispatch(part, stmt, previous, link, &counted)) return false;
    // Keeps the maximum. With INTEGER at token 12, DATA at 41 and REAL at 50 the result is 50, and
    // pass 2 sees 41 < 50; without the REAL it stays 12 and the DATA statement is in order.
    if (counted && t > last_spec_token) last_spec_token = t;
    return true;
  });
  if (is_scoped_procedure()) mark_possible_dummy_procedures(current_scope());
  spc_equivalence_pass1(cell(part, AF_program_part_ast_equivalence_stmt_list));
  // Construct names are entered after the declarations, so a clash between the two is reported at
  // the construct name.
  ProcessConstructNameDef(cell(part, AF_program_part_ast_construct_name_list));
  spc_module_accessibility();
}

// Must follow pass 1 of the same part, whose last_spec_token it reads. The scope's declarations
// are checked after all statements have been walked and before the equivalences are processed.
void spc_pass2(int32_t unit, int32_t part) {
  if (part <= 0) return;
  for_each_element_word(cell(part, AF_program_part_ast_entry_stmt_list), [](int32_t entry) {
    if (spc_langlvl_check(34, entry, 0) == 0) P2_process_entry(entry);
  });
  walk_declarations(part, [unit, part](int32_t stmt, int32_t previous, int32_t link) {
    return pass2_dispatch(unit, part, stmt, previous, link);
  });
  if (is_scoped_procedure()) mark_possible_dummy_procedures(current_scope());
  check_scope_declarations();
  spc_equivalence_pass2(cell(part, AF_program_part_ast_equivalence_stmt_list));
}

// Decides whether an assignment such as F(X) = ... defines a statement function or stores into an
// array element or substring. The syntax is the same, so the answer rests on what the symbol table
// holds for the name at the time of the call.
bool is_stmt_function_def(int32_t assignment) {
  int32_t variable = cell(assignment, AF_assignment_stmt_ast_variable);
  if (node_kind(variable) != AST_SUBSCRIPTED_REF) return false;
  int32_t name = spc_name_id(cell(variable, AF_subscripted_ref_ast_name));
  EntityId e = lookup_entity(name);
  // An undeclared name cannot be a known array, so the line counts as a definition.
  if (!e) return true;
  int kind = entity_kind(e);
  // Only a variable keeps a rank and a type in these words; any other
  // entity (a procedure, a common block, ...) makes the line a definition,
  // which the statement-function code then refuses.
  if (kind == STMT_FUNCTION_KIND) return true;
  // A dummy variable gives an assignment without a look at its rank.
  if (kind == DUMMY_VARIABLE_KIND) return false;
  if (kind != VARIABLE_KIND) return true;
  // A nonzero rank means an array, so the parentheses hold subscripts.
  if (sym_half(e, var_f::rank) != 0) return false;
  int type = type_of(sym_word(e, var_f::type_kind));
  // A scalar of another type has no substrings, so a parenthesis after its name can only mean a
  // definition.
  if (type != TYPE_CHARACTER && type != TYPE_BYTE) return true;
  int32_t subscripts = cell(variable, AF_subscripted_ref_ast_section_subscript_list);
  int32_t first = subscripts > 0 && cell(subscripts, LIST_FIRST) ? cell(cell(subscripts, LIST_FIRST), LINK_ELEMENT) : 0;
  // For a CHARACTER scalar C, C(1:3) = ... starts with a triplet and is a substring assignment,
  // while C(I) = ... is a definition. An empty list gives node 0, which is no triplet, so it is a
  // definition too.
  return node_kind(first) != AST_SUBSCRIPT_TRIPLET;
}

void ProcessConstructNameDef(int32_t list) {
  for_each_element_word(list, [](int32_t node) {
    if (node_kind(node) != AST_NAME) fatal_error("ProcessConstructNameDef: received an ast node != NAME");
    int32_t name = spc_name_id(node);
    // A null entity is taken as a name already in use: it is reported with the token's text and
    // the node's symref is left alone. The return leaves just the lambda, so the remaining names
    // are still entered.
    EntityId e = insert_entity(name, CONSTRUCT_NAME_KIND, entity_kind_info[CONSTRUCT_NAME_KIND].bytes);
    if (!e) {
      TokenId t = get_field(NodeId::from_word(node), FLD_name_ast_token);
      spc_report(msg::K5202_THE_CONSTRUCT_NAME_WAS_SEEN, node, lex_text + token_record(t).text);
      return;
    }
    set_cell(node, AF_name_ast_symref, e.v);
    // The reference is recorded after the symref has been set, and just for an option value of
    // exactly 1.
    if (file_options.xref.value == 1 || file_options.attr.value == 1) xref_reference(node, 1, 0);
  });
}

// Handles the DATA statements still in the declaration list; those that a split moved to the
// execution list are not visited here. Other statements leave the semantic position unchanged.
void spc_data_stmts(int32_t part) {
  if (part <= 0) return;
  for_each_element_word(cell(part, AF_program_part_ast_declaration_construct_list), [](int32_t stmt) {
    if (node_kind(stmt) == AST_DATA_STMT) {
      set_semantic_stmt_position(stmt);
      sem_data_stmt(stmt);
    }
  });
}
