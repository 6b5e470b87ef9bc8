// Production actions of program units: main programs, modules, block data,
// functions and subroutines with their headings and END statements, USE,
// CONTAINS, and the program parts that collect a unit's statements.
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/nametab.h"
#include "parser/placement.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace {

// Puts a unit node together: an omitted program part or subprogram list
// becomes an empty one, the span runs from the heading to the END
// statement, and the END statement is checked and placed.
uint32_t assemble_unit(int32_t kind, uint32_t unit_stmt, uint32_t part, uint32_t subprograms,
                       uint32_t end) {
  int32_t left;
  if (unit_stmt != 0)
    left = stmt_left_token(unit_stmt);
  else if (part != 0 || subprograms != 0)
    left = unit_first_token;
  else
    left = stmt_left_token(end);
  if (part == 0) part = new_program_part();
  if (subprograms == 0 || kind == AST_BLOCKDATA_UNIT) subprograms = new_list_head();
  uint32_t unit = new_ast_record(kind);
  ast_cell(unit + AF_unit_ast_unit_stmt) = static_cast<int32_t>(unit_stmt);
  ast_cell(unit + AF_unit_ast_program_part) = static_cast<int32_t>(part);
  ast_cell(unit + AF_unit_ast_subprogram_list) = static_cast<int32_t>(subprograms);
  ast_cell(unit + AF_unit_ast_end_stmt) = static_cast<int32_t>(end);
  int32_t right = stmt_right_token(end);
  ast_cell(unit + AF_unit_ast_span) = static_cast<int32_t>(new_span(left, right));
  check_end_statement(unit, right);
  return unit;
}

// An internal subprogram may not contain internal subprograms of its own:
// they are reported and left out.
void internal_unit(int32_t kind, int msgno) {
  uint32_t unit = assemble_unit(kind, rhs_node(1), rhs_node(2), 0, rhs_node(4));
  if (rhs(3) != 0) log_about(msgno, unit);
  set_result(unit);
}

void module_unit(int32_t kind) {
  set_result(assemble_unit(kind, rhs_node(1), rhs_node(2), rhs_node(3), rhs_node(4)));
}

// Headings: label_opt KEYWORD name eos.
uint32_t heading(int32_t kind, int name_cell) {
  uint32_t node = new_statement_node(kind, rhs_node(1), rhs(2), rhs(4));
  ast_cell(node + name_cell) = rhs(3);
  return node;
}

// END statements: label_opt END eos, and label_opt END-keyword name_opt eos.
uint32_t end_bare(int32_t kind) { return new_statement_node(kind, rhs_node(1), rhs(2), rhs(3)); }

uint32_t end_named(int32_t kind, const char* keyword) {
  uint32_t node = new_statement_node(kind, rhs_node(1), rhs(2), rhs(4));
  ast_cell(node + AF_end_stmt_ast_name) = rhs(3);
  if (keyword != nullptr) check_77std_statement(node, keyword);
  return node;
}

}  // namespace

// ---- Main programs, modules, block data ----

void main_program_bare_action() {
  set_result(assemble_unit(AST_PROGRAM_UNIT, 0, 0, rhs_node(1), rhs_node(2)));
}

void main_program_action() {
  set_result(assemble_unit(AST_PROGRAM_UNIT, 0, rhs_node(1), rhs_node(2), rhs_node(3)));
}

void main_program_named_action() { module_unit(AST_PROGRAM_UNIT); }

void program_stmt_action() { set_result(heading(AST_PROGRAM_STMT, AF_program_stmt_ast_name)); }
void end_program_stmt_action() { set_result(end_bare(AST_END_PROGRAM_STMT)); }
void end_program_named_action() { set_result(end_named(AST_END_PROGRAM_STMT, "END PROGRAM")); }

void module_action() {
  uint32_t unit = assemble_unit(AST_MODULE_UNIT, rhs_node(1), rhs_node(2), rhs_node(3), rhs_node(4));
  if (langlvl_77std()) log_about(7314, unit);  // "Modules are not permitted in standard Fortran."
  set_result(unit);
}

void module_stmt_action() { set_result(heading(AST_MODULE_STMT, AF_module_stmt_ast_name)); }
void end_module_stmt_action() { set_result(end_bare(AST_END_MODULE_STMT)); }
void end_module_named_action() { set_result(end_named(AST_END_MODULE_STMT, nullptr)); }

void block_data_action() {
  set_result(assemble_unit(AST_BLOCKDATA_UNIT, rhs_node(1), rhs_node(2), 0, rhs_node(3)));
}

void block_data_stmt_action() {
  set_result(heading(AST_BLOCKDATA_STMT, AF_blockdata_stmt_ast_name));
}
void end_block_data_stmt_action() { set_result(end_bare(AST_END_BLOCKDATA_STMT)); }
void end_block_data_named_action() {
  set_result(end_named(AST_END_BLOCKDATA_STMT, "END BLOCK DATA"));
}

// ---- Program parts ----

void end_program_part_action() { set_result(end_program_part(rhs_node(1))); }

// A unit without statements: no part, and no marked dummy argument is
// left for the next part to collect.
void empty_program_part_action() {
  clear_dummy_marks();
  rhs(1) = 0;
}

void program_part_from_uses_action() {
  uint32_t part = new_program_part();
  ast_cell(part + AF_program_part_ast_use_stmt_list) = rhs(1);
  set_result(part);
}

void program_part_first_action() { set_result(place_statement(new_program_part(), rhs_node(1))); }

void program_part_next_action() { set_result(place_statement(rhs_node(1), rhs_node(2))); }

// ---- USE ----

void use_stmt_action() {
  uint32_t node = new_statement_node(AST_USE_STMT, rhs_node(1), rhs(2), rhs(5));
  ast_cell(node + AF_use_stmt_ast_name) = rhs(3);
  uint32_t renames = rhs_node(4);
  ast_cell(node + AF_use_stmt_ast_rename_list) =
      static_cast<int32_t>(renames != 0 ? renames : new_list_head());
  check_77std_statement(node, "USE");
  set_result(node);
}

void use_only_stmt_action() {
  uint32_t node = new_statement_node(AST_USE_ONLY_STMT, rhs_node(1), rhs(2), rhs(8));
  ast_cell(node + AF_use_only_stmt_ast_name) = rhs(3);
  uint32_t only = rhs_node(7);
  ast_cell(node + AF_use_only_stmt_ast_only_list) =
      static_cast<int32_t>(only != 0 ? only : new_list_head());
  check_77std_statement(node, "USE");
  set_result(node);
}

// local => use
void rename_action() {
  uint32_t node = new_ast_record(AST_RENAME);
  ast_cell(node + AF_rename_ast_local_name) = rhs(1);
  ast_cell(node + AF_rename_ast_use_name) = rhs(3);
  set_result(node);
}

// ---- CONTAINS ----

// CONTAINS makes no node: its value is the CONTAINS token.
void contains_stmt_action() {
  int32_t token = rhs(2);
  if (langlvl_77std()) log_at_tokens_insert(7319, token, token, "CONTAINS");
  rhs(1) = token;
}

void internal_subprogram_part_action() {
  if (list_length(rhs_node(2)) == 0) log_at_tokens(3148, rhs(1), rhs(1));  // "Missing internal subprograms."
  rhs(1) = rhs(2);
}

void module_subprogram_part_action() {
  if (list_length(rhs_node(2)) == 0) log_at_tokens(3149, rhs(1), rhs(1));  // "Missing module subprograms."
  rhs(1) = rhs(2);
}

void internal_function_action() { internal_unit(AST_FUNCTION_UNIT, 3218); }
void internal_subroutine_action() { internal_unit(AST_SUBROUTINE_UNIT, 3221); }
void module_function_action() { module_unit(AST_FUNCTION_UNIT); }
void module_subroutine_action() { module_unit(AST_SUBROUTINE_UNIT); }

// ---- Functions and subroutines ----

void function_unit_action() { module_unit(AST_FUNCTION_UNIT); }
void subroutine_unit_action() { module_unit(AST_SUBROUTINE_UNIT); }

void prefix_action() {
  int32_t token = rhs(1);
  int32_t kind = lex_tokens[token].code == RECURSIVE_TK ? AST_RECURSIVE : AST_PURE;
  uint32_t node = new_ast_record(kind);
  ast_cell(node + AF_prefix_ast_token) = token;
  ast_cell(node + AF_prefix_ast_span) = static_cast<int32_t>(new_span(token, token));
  set_result(node);
}

// label_opt prefix_opt FUNCTION name ( dummies ) result_opt eos
void function_stmt_action() {
  uint32_t prefixes = rhs_node(2);
  int32_t first = prefixes != 0 ? first_prefix_token(prefixes) : rhs(3);
  uint32_t node = new_statement_node(AST_FUNCTION, rhs_node(1), first, rhs(9));
  uint32_t name = rhs_node(4), dummies = rhs_node(6), result = rhs_node(8);
  if (dummies == 0) dummies = new_list_head();
  ast_cell(node + AF_function_stmt_ast_name) = static_cast<int32_t>(name);
  ast_cell(node + AF_function_stmt_ast_dummy_arg_list) = static_cast<int32_t>(dummies);
  ast_cell(node + AF_function_stmt_ast_result_name) = static_cast<int32_t>(result);
  if (prefixes != 0) apply_function_prefixes(node, prefixes);
  if (result != 0 && name_index_of(result) == name_index_of(name)) {
    int32_t token = field(result, AF_name_ast_token);
    // "When RESULT is specified, result-name must not be the same as function name."
    log_at_tokens(3216, token, token);
  }
  mark_dummy_names(dummies);
  set_result(node);
}

// label_opt prefix_opt SUBROUTINE name dummies_opt eos
void subroutine_stmt_action() {
  uint32_t prefixes = rhs_node(2);
  int32_t first = prefixes != 0 ? first_prefix_token(prefixes) : rhs(3);
  uint32_t node = new_statement_node(AST_SUBROUTINE, rhs_node(1), first, rhs(6));
  if (prefixes != 0) apply_subroutine_prefixes(node, prefixes);
  uint32_t dummies = rhs_node(5);
  if (dummies == 0) dummies = new_list_head();
  ast_cell(node + AF_subroutine_stmt_ast_name) = rhs(4);
  ast_cell(node + AF_subroutine_stmt_ast_dummy_arg_list) = static_cast<int32_t>(dummies);
  mark_dummy_names(dummies);
  if (prefixes != 0 && langlvl_77std()) log_at_tokens(7317, first, first);
  set_result(node);
}

void result_action() {
  if (langlvl_77std()) log_at_tokens(7318, rhs(1), rhs(4));  // "RESULT is not permitted ..."
  rhs(1) = rhs(3);
}

// An alternate-return dummy argument.
void star_dummy_action() {
  uint32_t node = new_ast_record(AST_STAR);
  ast_cell(node + AF_star_ast_token) = rhs(1);
  set_result(node);
}

void end_function_stmt_action() { set_result(end_bare(AST_END_FUNCTION_STMT)); }
void end_function_named_action() { set_result(end_named(AST_END_FUNCTION_STMT, "END FUNCTION")); }
void internal_end_function_action() {
  // "FUNCTION must be present on the END statement of an internal or module function."
  log_at_tokens(3217, rhs(3), rhs(3));
  end_function_stmt_action();
}

void end_subroutine_stmt_action() { set_result(end_bare(AST_END_SUBROUTINE_STMT)); }
void end_subroutine_named_action() {
  set_result(end_named(AST_END_SUBROUTINE_STMT, "END SUBROUTINE"));
}
void internal_end_subroutine_action() {
  // "SUBROUTINE must be present on the END statement of an internal or module subroutine."
  log_at_tokens(3220, rhs(3), rhs(3));
  end_subroutine_stmt_action();
}
