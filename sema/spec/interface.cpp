// Interface blocks in both passes: each interface body is a scope of its
// own whose statements go through the declaration handlers of an ordinary
// procedure; a generic block gets its generic entity and is recorded for
// the generic checks after pass 2.
#include "diag/msgnames.h"
#include "parser/astlist.h"
#include "sema/semdrv.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"

using namespace spc_ast;

// The word layout of the generic entities as the module files carry it.
static_assert(generic_f::specific_list == 5 && generic_f::specific_list_tail == 6 && generic_f::host_generic == 7 &&
              generic_f::specific_index == 8 && generic_f::hidden_specific == 12);
// The sizes match the word indices: hidden_specific, word 12, is the last of a generic procedure's
// 13 words. An operator or assignment entity has 8 words and ends with host_generic, word 7, so
// hidden_specific must not be read or written there.
static_assert(GENERIC_PROCEDURE_BYTES == 13 * 4 && GENERIC_OP_BYTES == 8 * 4);
static_assert(proc_f::num_args == 16 && proc_f::arg_list == 17 && proc_f::intrin_name == 22 &&
              proc_f::procedure_attrs == 24 && proc_f::result == 25);

namespace {

// The name id of a generic specification: that of its token (a NAME, an
// operator or the "=" of ASSIGNMENT(=)).
int32_t generic_spec_name(int32_t spec) {
  // The token cell is read through the name layout whatever the kind of specification; without a
  // token the name id is 0.
  int32_t t = cell(spec, AF_name_ast_token);
  return t > 0 ? lex_tokens[t].name : 0;
}

// First pass over one declaration of an interface body, run with the body's scope pushed.
// body_part is handed on so that a nested generic block is recorded in the body's own list, not
// the host's.
void body_pass1(int32_t stmt, int32_t body_part) {
  set_semantic_stmt_position(stmt);
  switch (node_kind(stmt)) {
    case AST_INTEGER_STMT:
    case AST_INTEGER_STAR_STMT:
    case AST_REAL_STMT:
    case AST_REAL_STAR_STMT:
    case AST_DOUBLEPRECISION_STMT:
    case AST_COMPLEX_STMT:
    case AST_COMPLEX_STAR_STMT:
    case AST_DOUBLECOMPLEX_STMT:
    case AST_LOGICAL_STMT:
    case AST_LOGICAL_STAR_STMT:
    case AST_CHARACTER_STMT:
    case AST_BYTE_STMT: spc_type_decl_pass1(stmt); break;
    case AST_IN_INTENT_STMT:
    case AST_OUT_INTENT_STMT:
    case AST_INOUT_INTENT_STMT: spc_intent_stmt(stmt); break;
    case AST_OPTIONAL_STMT: spc_optional_stmt(stmt); break;
    case AST_PUBLIC_STMT:
    case AST_PRIVATE_STMT: spc_access_stmt(stmt); break;
    case AST_VOLATILE_STMT: spc_volatile_stmt(stmt); break;
    case AST_SAVE_STMT: spc_save_stmt(stmt); break;
    case AST_DIMENSION_STMT:
    case AST_VIRTUAL_STMT: spc_dimension_stmt(stmt); break;
    case AST_ALLOCATABLE_STMT: spc_allocatable_stmt(stmt); break;
    case AST_POINTER_STMT: spc_pointer_stmt(stmt); break;
    case AST_INTEGER_POINTER_STMT: spc_integer_pointer_stmt(stmt); break;
    case AST_TARGET_STMT: spc_target_stmt(stmt); break;
    case AST_PARAMETER_STMT: spc_parameter_stmt(stmt); break;
    // Accepted without action: a late IMPLICIT takes effect in body_pass2, where the dummies can
    // be typed again.
    case AST_IMPLICIT_STMT:
    case AST_IMPLICIT_NONE_STMT: break;
    case AST_EXTERNAL_STMT: spc_external_stmt(stmt); break;
    case AST_INTRINSIC_STMT: spc_intrinsic_stmt(stmt); break;
    case AST_COMMON_STMT: common_stmt_pass1(stmt); break;
    case AST_INTERFACE: spc_interface_pass1(stmt, body_part); break;
    case AST_DERIVED_TYPE_DEF: spc_derived_type_pass1(stmt); break;
    case AST_TYPE_STMT: spc_type_stmt_pass1(stmt); break;
    // Statements that may not stand in an interface body are reported here only; the default of
    // body_pass2 stays silent so that the message does not come twice.
    default: spc_report(msg::K4154_STATEMENT_MUST_NOT_BE, stmt); break;
  }
}

// Second pass over the same list. Kinds such as INTENT, OPTIONAL, VOLATILE, EXTERNAL and INTRINSIC
// have no case because body_pass1 has already dealt with them.
void body_pass2(int32_t stmt, int32_t body_unit, int32_t body_part, EntityId procedure) {
  set_semantic_stmt_position(stmt);
  switch (node_kind(stmt)) {
    case AST_INTEGER_STMT:
    case AST_INTEGER_STAR_STMT:
    case AST_REAL_STMT:
    case AST_REAL_STAR_STMT:
    case AST_DOUBLEPRECISION_STMT:
    case AST_COMPLEX_STMT:
    case AST_COMPLEX_STAR_STMT:
    case AST_DOUBLECOMPLEX_STMT:
    case AST_LOGICAL_STMT:
    case AST_LOGICAL_STAR_STMT:
    case AST_CHARACTER_STMT:
    case AST_BYTE_STMT: spc_type_decl_pass2(stmt); break;
    case AST_PUBLIC_STMT:
    case AST_PRIVATE_STMT: spc_access_stmt_pass2(stmt); break;
    case AST_SAVE_STMT: spc_save_stmt_pass2(stmt); break;
    case AST_DIMENSION_STMT:
    case AST_VIRTUAL_STMT: spc_dimension_stmt_pass2(stmt); break;
    case AST_ALLOCATABLE_STMT: spc_allocatable_stmt_pass2(stmt); break;
    case AST_POINTER_STMT: spc_pointer_stmt_pass2(stmt); break;
    case AST_INTEGER_POINTER_STMT: spc_integer_pointer_pass2(stmt); break;
    case AST_TARGET_STMT: spc_target_stmt_pass2(stmt); break;
    case AST_PARAMETER_STMT: spc_parameter_stmt_pass2(stmt); break;
    case AST_IMPLICIT_STMT:
    // By now the dummies and the result have been given types from the earlier map, so the map is
    // changed first and the implicitly typed ones are then re-typed from it.
    case AST_IMPLICIT_NONE_STMT: {
      if (node_kind(stmt) == AST_IMPLICIT_STMT) spc_implicit_stmt(stmt);
      else spc_implicit_none(stmt);
      int32_t unit_stmt = cell(body_unit, AF_unit_ast_unit_stmt);
      // The else branch may assume a function, since spc_interface_pass2 lets only subroutine and
      // function units through.
      if (node_kind(body_unit) == AST_SUBROUTINE_UNIT) retype_subroutine_dummies(unit_stmt, procedure);
      else retype_function_dummies(unit_stmt, procedure);
      break;
    }
    case AST_COMMON_STMT: common_stmt_pass2(stmt); break;
    case AST_INTERFACE: spc_interface_pass2(stmt, body_part); break;
    case AST_DERIVED_TYPE_DEF: spc_derived_type_pass2(stmt); break;
    case AST_TYPE_STMT: spc_type_stmt_pass2(stmt); break;
    default: break;
  }
}

}  // namespace

// Finds or creates the entity for a generic specification in the current scope and notes it in the
// specification's node. NO_ENTITY means that the name is taken by something that cannot coexist
// with a generic, and that this has been reported.
EntityId declare_generic_spec(int32_t iface, int32_t part) {
  int32_t spec = cell(iface, AF_interface_block_ast_generic_spec);
  ListId list = ListId::from_word(cell(part, AF_program_part_ast_generic_interface_list));
  // The block is recorded before the name is checked, so a block whose name is refused below is in
  // the list too. The head that list_append returns has to be stored back in the part.
  list = list_append(list, NodeId::from_word(iface));
  set_cell(part, AF_program_part_ast_generic_interface_list, list.word());
  int32_t name = generic_spec_name(spec);
  EntityId e = lookup_entity_in_current_scope(name);
  uint32_t saved_attrs = 0;
  if (e && entity_kind(e) == VARIABLE_KIND && (sym_bits(e, var_f::variable_attrs) & IMPLICIT_OBJECT) &&
      (entity_attrs(e) & (PRIVATE_ENTITY | PUBLIC_ENTITY))) {
    saved_attrs = entity_attrs(e);
    trash_entity_in_current_scope(name, e);
    e = NO_ENTITY;
  }
  EntityId hidden;
  if (e) {
    switch (entity_kind(e)) {
      case GENERIC_PROCEDURE_KIND:
      case GENERIC_INTRINSIC_KIND:
      case GENERIC_ASSIGNMENT_KIND:
      case GENERIC_OP_KIND:
        // Further blocks with the same name extend the existing entity. A generic intrinsic
        // extended by a named block becomes an ordinary generic procedure in place, so references
        // to the entity stay valid.
        if (node_kind(spec) == AST_NAME && entity_kind(e) == GENERIC_INTRINSIC_KIND)
          set_entity_kind(e, GENERIC_PROCEDURE_KIND);
        set_cell(spec, 2, e.v);
        return e;
      case SUBROUTINE_KIND:
      case FUNCTION_KIND:
      case ENTRY_KIND:
      case DUMMY_SUBROUTINE_KIND:
      case DUMMY_FUNCTION_KIND:
      case DUMMY_VARIABLE_KIND:
        // A procedure or dummy may share its name with the generic. It is unlinked so that the
        // name leads to the generic, and stays reachable through hidden_specific.
        unlink_entity_name(e);
        hidden = e;
        break;
      default: {
        int32_t t = cell(spec, AF_name_ast_token);
        SRC_POS p = t > 0 ? lex_tokens[t].pos : NO_POS;
        log_message(msg::NAME_ALREADY_DECLARED, p, p);
        return NO_ENTITY;
      }
    }
  }
  // Looked up only after a same-named entity of this scope has been dropped or unlinked, so that
  // the search gets past it to the host's entity.
  EntityId host = lookup_entity(name);
  // Without a hidden procedure of its own, the new generic takes over the one that the host's
  // generic hides, so it is not lost behind two levels of the name.
  if (!hidden && host && entity_kind(host) == GENERIC_PROCEDURE_KIND) hidden = sym_ent(host, generic_f::hidden_specific);
  EntityId g;
  if (node_kind(spec) == AST_NAME) {
    g = insert_entity(name, GENERIC_PROCEDURE_KIND, GENERIC_PROCEDURE_BYTES);
    set_sym_ent(g, generic_f::hidden_specific, hidden);
    add_entity_attrs(g, saved_attrs);
  } else if (node_kind(spec) == AST_DEFINED_ASSIGNMENT) {
    g = insert_entity(name, GENERIC_ASSIGNMENT_KIND, GENERIC_OP_BYTES);
  } else {
    g = insert_entity(name, GENERIC_OP_KIND, GENERIC_OP_BYTES);
  }
  set_sym_ent(g, generic_f::host_generic, host);
  set_cell(spec, 2, g.v);
  return g;
}

// Declares the generic, then each body's procedure, and runs the body's declarations in the
// procedure's scope. Types wait for pass 2, which finds the procedure through the symref cell set
// here.
void spc_interface_pass1(int32_t iface, int32_t part) {
  if (entity_kind(current_scope()) == BLOCKDATA_KIND) {
    spc_report(msg::K4157_AN_INTERFACE_BLOCK_MUST_NOT, iface);
    return;
  }
  int32_t spec = cell(iface, AF_interface_block_ast_generic_spec);
  if (!spec) {
    // MODULE PROCEDURE needs a generic specification. Each such statement is reported, but the
    // bodies of the block are still processed.
    for_each_element_word(cell(iface, AF_interface_block_ast_module_procedure_stmt_list),
                          [](int32_t stmt) { spc_report(msg::K4155_MODULE_PROCEDURE_STATEMENT, stmt); });
  } else if (!declare_generic_spec(iface, part)) {
    // The bodies of a refused generic are not declared. Their symref cells are not set here, and
    // pass 2 skips a body without a procedure.
    return;
  }
  for_each_element_word(cell(iface, AF_interface_block_ast_interface_body_list), [spec](int32_t body) {
    int kind = node_kind(body);
    if (kind != AST_SUBROUTINE_UNIT && kind != AST_FUNCTION_UNIT) {
      spc_report(msg::K4154_STATEMENT_MUST_NOT_BE, body);
      return;
    }
    int32_t stmt = cell(body, AF_unit_ast_unit_stmt);
    EntityId p = kind == AST_SUBROUTINE_UNIT ? declare_interface_subroutine(stmt) : declare_interface_function(stmt);
    if (!p) return;
    // Only bodies of a generic block are marked as specifics; in a plain block the procedure
    // stands for itself.
    if (spec) add_sym_bits(p, proc_f::procedure_attrs, SPECIFIC_PROCEDURE);
    set_cell(body, AF_unit_ast_symref, p.v);
    int32_t body_part = cell(body, AF_unit_ast_program_part);
    // The order matters: the scope must be current before anything is entered in it, and USE and
    // IMPLICIT statements come before the dummies and the result are set up, since they can affect
    // what those names mean.
    push_scope(p);
    inherit_implicit_map(p);
    push_attr_table(p);
    process_use_statements(cell(body_part, AF_program_part_ast_use_stmt_list));
    process_implicit_part(cell(body_part, AF_program_part_ast_implicit_part_stmt_list));
    if (kind == AST_SUBROUTINE_UNIT) setup_subroutine_dummies(stmt, p);
    else setup_function_result(stmt, p);
    for_each_element_word(cell(body_part, AF_program_part_ast_declaration_construct_list),
                          [body_part](int32_t s) { body_pass1(s, body_part); });
    pop_scope(p);
  });
}

void spc_interface_pass2(int32_t iface, int32_t) {
  // Pass 1 has already reported a block inside BLOCK DATA, so this pass leaves quietly.
  if (entity_kind(current_scope()) == BLOCKDATA_KIND) return;
  for_each_element_word(cell(iface, AF_interface_block_ast_interface_body_list), [](int32_t body) {
    EntityId p(cell(body, AF_unit_ast_symref));
    int kind = node_kind(body);
    if (!p || (kind != AST_SUBROUTINE_UNIT && kind != AST_FUNCTION_UNIT)) return;
    int32_t stmt = cell(body, AF_unit_ast_unit_stmt);
    int32_t body_part = cell(body, AF_unit_ast_program_part);
    push_scope(p);
    // The map must be complete before the dummies and the result get their types: first the
    // inherited map, then the body's implicit part, then the typing. An IMPLICIT among the later
    // declarations needs the re-typing in body_pass2.
    inherit_implicit_map(p);
    spc_implicit_part(cell(body_part, AF_program_part_ast_implicit_part_stmt_list));
    if (kind == AST_SUBROUTINE_UNIT) spc_subroutine_types(stmt, p);
    else spc_function_types(stmt, p);
    for_each_element_word(cell(body_part, AF_program_part_ast_declaration_construct_list),
                          [body, body_part, p](int32_t s) { body_pass2(s, body, body_part, p); });
    // Runs after the whole declaration list, because a later statement may still complete a name
    // that an earlier one introduced.
    check_scope_declarations();
    // A generic block nested in the body was collected in the body's own
    // list; it is completed here, in the body's scope.
    check_generic_interfaces(body_part);
    pop_scope(p);
    // Storage is laid out last, once the types and sizes of the body's entities are settled, and
    // with the host's scope current again.
    SemDrvStorageLayout(body);
  });
}
