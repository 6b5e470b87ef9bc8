// Production actions of the procedure statements beside the headings of
// function and subroutine units (parser/act_units.cpp): the type prefixes
// of FUNCTION statements, ENTRY and RETURN, interface blocks and their
// bodies, EXTERNAL, INTRINSIC, and CALL with its arguments.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/placement.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace {

ListId list_or_empty(ListId list) { return list ? list : new_list_head(); }

// A RESULT name that is the procedure's own name.
void check_result_name(NodeId name, NodeId result, int msgno) {
  if (result && name_index_of(result) == name_index_of(name)) log_about(msgno, result);
}

// An interface body is a function or subroutine unit without internal
// subprograms: a missing specification part is an empty one, and the END
// statement is checked against the heading.
NodeId interface_body(int32_t kind) {
  NodeId unit_stmt = rhs_node(1);
  NodeId part = rhs_node(2);
  NodeId end = rhs_node(3);
  NodeId unit = new_ast_record(kind);
  set_field(unit, FLD_unit_ast_unit_stmt, unit_stmt);
  set_field(unit, FLD_unit_ast_program_part, part ? part : new_program_part());
  set_field(unit, FLD_unit_ast_subprogram_list, new_list_head());
  set_field(unit, FLD_unit_ast_end_stmt, end);
  TokenId last = stmt_right_token(end);
  set_field(unit, FLD_unit_ast_span, new_span(stmt_left_token(unit_stmt), last));
  check_end_statement(unit, last);
  return unit;
}

}  // namespace

// ---- Interface bodies ----

// function_stmt specification_part_opt end_function_stmt
void function_interface_body_action() { set_result(interface_body(AST_FUNCTION_UNIT)); }

// subroutine_stmt specification_part_opt end_subroutine_stmt
void subroutine_interface_body_action() { set_result(interface_body(AST_SUBROUTINE_UNIT)); }

// ---- Prefixes ----

// type_spec as a prefix: the declaration node gets its two empty lists.
void type_prefix_action() {
  NodeId type = rhs_node(1);
  int attr_cell = 0;
  int entity_cell = 0;
  switch (kind_of(type)) {
    case AST_CHARACTER_STMT:
      attr_cell = AF_character_stmt_ast_attr_spec_list;
      entity_cell = AF_character_stmt_ast_entity_decl_list;
      break;
    case AST_DOUBLEPRECISION_STMT:
      attr_cell = AF_doubleprecision_stmt_ast_attr_spec_list;
      entity_cell = AF_doubleprecision_stmt_ast_entity_decl_list;
      break;
    case AST_DOUBLECOMPLEX_STMT:
      attr_cell = AF_doublecomplex_stmt_ast_attr_spec_list;
      entity_cell = AF_doublecomplex_stmt_ast_entity_decl_list;
      break;
    case AST_BYTE_STMT:
      attr_cell = AF_byte_stmt_ast_attr_spec_list;
      entity_cell = AF_byte_stmt_ast_entity_decl_list;
      break;
    case AST_TYPE_STMT:
      attr_cell = AF_type_stmt_ast_attr_spec_list;
      entity_cell = AF_type_stmt_ast_entity_decl_list;
      break;
    default:
      attr_cell = AF_intrinsic_declaration_stmt_ast_attr_spec_list;
      entity_cell = AF_intrinsic_declaration_stmt_ast_entity_decl_list;
      break;
  }
  set_field(type, attr_cell, new_list_head());
  set_field(type, entity_cell, new_list_head());
}

// CHARACTER * char_length as a prefix
void character_star_prefix_action() {
  NodeId length = rhs_node(3);
  NodeId node = new_ast_record(AST_CHARACTER_STMT);
  set_field(node, FLD_character_stmt_ast_length_selector, length);
  set_field(node, FLD_character_stmt_ast_attr_spec_list, new_list_head());
  set_field(node, FLD_character_stmt_ast_entity_decl_list, new_list_head());
  set_field(node, FLD_character_stmt_ast_span, new_span(rhs(1), right_token(length)));
  set_result(node);
}

// type_prefix prefix_list: the type comes first.
void type_first_prefix_action() { set_result(list_prepend(rhs_list(2), rhs_node(1))); }

// prefix_list type_prefix prefix_list
void type_between_prefixes_action() {
  ListId list = list_append(rhs_list(1), rhs_node(2));
  set_result(list_concat(list, rhs_list(3)));
}

// ---- ENTRY and RETURN ----

// label_opt ENTRY name entry_suffix_opt eos
void entry_stmt_action() {
  NodeId node = rhs_node(4);
  if (!node) {
    node = new_ast_record(AST_ENTRY_STMT);
    set_field(node, FLD_entry_stmt_ast_dummy_arg_list, new_list_head());
  }
  set_kind(node, AST_ENTRY_STMT);
  set_stmt_label(node, rhs_node(1));
  NodeId name = rhs_node(3);
  set_field(node, FLD_entry_stmt_ast_entry_name, name);
  set_field(node, FLD_entry_stmt_ast_span, new_span(rhs(2), rhs(5)));
  check_result_name(name, get_field(node, FLD_entry_stmt_ast_result_name), msg::K3223_WHEN_RESULT_IS_SPECIFIED);
  mark_dummy_names(get_field(node, FLD_entry_stmt_ast_dummy_arg_list));
  set_result(node);
}

// ( ) result_opt, and ( dummy_list ) result_opt
void entry_suffix_empty_action() {
  NodeId node = new_ast_record(AST_ENTRY_STMT);
  set_field(node, FLD_entry_stmt_ast_dummy_arg_list, new_list_head());
  set_field(node, FLD_entry_stmt_ast_result_name, rhs_node(3));
  set_result(node);
}
void entry_suffix_action() {
  NodeId node = new_ast_record(AST_ENTRY_STMT);
  set_field(node, FLD_entry_stmt_ast_dummy_arg_list, rhs_list(2));
  set_field(node, FLD_entry_stmt_ast_result_name, rhs_node(4));
  set_result(node);
}

// label_opt RETURN expr_opt eos
void return_stmt_action() {
  NodeId node = new_statement_node(AST_RETURN_STMT, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_return_stmt_ast_expr, rhs_node(3));
  set_result(node);
}

// ---- Interface blocks ----

// interface_stmt interface_body_list module_procedure_list end_interface_stmt
void interface_block_action() {
  NodeId node = rhs_node(1);
  NodeId end = rhs_node(4);
  set_field(node, FLD_interface_block_ast_interface_body_list, rhs_list(2));
  set_field(node, FLD_interface_block_ast_module_procedure_stmt_list, rhs_list(3));
  set_field(node, FLD_interface_block_ast_end_stmt, end);
  auto span = get_field(node, FLD_interface_block_ast_span);
  set_field(span, FLD_span_ast_right_token, stmt_right_token(end));
  if (langlvl_77std()) log_about(msg::K7315_INTERFACE_BLOCKS_ARE_NOT, node);
}

// label_opt INTERFACE generic_spec_opt eos
void interface_stmt_action() {
  NodeId node = new_ast_record(AST_INTERFACE);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_interface_block_ast_generic_spec, rhs_node(3));
  set_field(node, FLD_interface_block_ast_span, new_span(rhs(2), NO_TOKEN));
  set_result(node);
}

// label_opt endinterface_kw eos
void end_interface_stmt_action() {
  set_result(new_statement_node(AST_END_INTERFACE_STMT, rhs_node(1), rhs(2), rhs(3)));
}

// label_opt MODULE PROCEDURE name_list eos
void module_procedure_stmt_action() {
  NodeId node = new_statement_node(AST_MODULE_PROCEDURE_STMT, rhs_node(1), rhs(2), rhs(5));
  set_field(node, FLD_module_procedure_stmt_ast_name_list, rhs_list(4));
  set_result(node);
}

// ---- EXTERNAL, INTRINSIC, CALL ----

// label_opt EXTERNAL name_list eos
void external_stmt_action() {
  NodeId node = new_statement_node(AST_EXTERNAL_STMT, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_external_stmt_ast_name_list, rhs_list(3));
  set_result(node);
}

// label_opt INTRINSIC name_list eos
void intrinsic_stmt_action() {
  NodeId node = new_statement_node(AST_INTRINSIC_STMT, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_intrinsic_stmt_ast_name_list, rhs_list(3));
  set_result(node);
}

// label_opt CALL name actual_args_opt eos
void call_stmt_action() {
  NodeId node = new_statement_node(AST_CALL_STMT, rhs_node(1), rhs(2), rhs(5));
  set_field(node, FLD_call_stmt_ast_name, rhs_node(3));
  set_field(node, FLD_call_stmt_ast_actual_arg_spec_list, list_or_empty(rhs_list(4)));
  set_result(node);
}

// name = arg_value
void call_keyword_arg_action() {
  NodeId name = rhs_node(1);
  NodeId node = new_ast_record(AST_KEYWORD);
  set_field(node, FLD_keyword_arg_spec_ast_name, name);
  set_field(node, FLD_keyword_arg_spec_ast_actual_arg, rhs_node(3));
  if (langlvl_77std()) log_about(msg::K7316_KEYWORD_ARGUMENTS_ARE_NOT, name);
  set_result(node);
}
