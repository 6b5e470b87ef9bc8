// Actions of the repair productions.
#include "parser/errprod.h"

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/placement.h"
#include "parser/spans.h"

namespace {
inline int32_t& rhs(int i) { return PARSE_STACK[rhs_start + i - 1]; }

void log_tokens(int msgno, int32_t from, int32_t to) {
  log_message(msgno, lex_tokens[from].pos, lex_tokens[to].pos);
}

// BAD_STMT over the tokens first..last, label 0.
void bad_stmt(int32_t first, int32_t last, int msgno) {
  uint32_t node = new_ast_record(AST_BAD_STMT);
  ast_cell(node + AF_bad_stmt_ast_span) = (int32_t)new_span(first, last);
  log_tokens(msgno, first, last);
  rhs(1) = (int32_t)node;
}

// An END statement node for the marker $1: no label, no name, spanning the
// token the marker carries (the token before it).
void inserted_end(int32_t kind, int msgno) {
  int32_t at = rhs(1);
  uint32_t node = new_ast_record(kind);
  ast_cell(node + AF_end_stmt_ast_span) = (int32_t)new_span(at, at);
  if (msgno != 0) log_tokens(msgno, at, at);
  rhs(1) = (int32_t)node;
}
}  // namespace

void misplaced_end_if_action() { bad_stmt(rhs(2), rhs(5), 3128); }
void misplaced_end_select_action() { bad_stmt(rhs(2), rhs(5), 3129); }
void misplaced_end_interface_action() { bad_stmt(rhs(2), rhs(4), 3130); }

void bad_expression_action() {
  int32_t at = rhs(1);
  log_tokens(3133, at, at);  // "Syntax error: incomplete expression."
  uint32_t node = new_ast_record(AST_BAD_EXPRESSION);
  ast_cell(node + AF_bad_expression_ast_token) = at;
  rhs(1) = (int32_t)node;
}

void missing_rparen_action() { log_tokens(3134, rhs(1), rhs(1)); }
void missing_rbracket_action() { log_tokens(3135, rhs(1), rhs(1)); }

void inserted_end_if_action() { inserted_end(AST_END_IF_STMT, 3136); }
void inserted_end_interface_action() { inserted_end(AST_END_INTERFACE_STMT, 3137); }
void inserted_end_type_action() { inserted_end(AST_END_TYPE_STMT, 3138); }
void inserted_end_where_action() { inserted_end(AST_END_WHERE_STMT, 3139); }
void inserted_end_subroutine_action() { inserted_end(AST_END_SUBROUTINE_STMT, 3140); }
void inserted_end_function_action() { inserted_end(AST_END_FUNCTION_STMT, 3141); }
void inserted_end_select_action() { inserted_end(AST_END_SELECT_STMT, 3142); }

void final_end_program_action() { inserted_end(AST_END_PROGRAM_STMT, 0); }
void final_end_module_action() { inserted_end(AST_END_MODULE_STMT, 0); }
void final_end_block_data_action() { inserted_end(AST_END_BLOCKDATA_STMT, 0); }
void final_end_function_action() { inserted_end(AST_END_FUNCTION_STMT, 0); }
void final_end_subroutine_action() { inserted_end(AST_END_SUBROUTINE_STMT, 0); }

void bad_logical_if_action() {
  uint32_t node = new_ast_record(AST_IF_CONSTRUCT);
  set_stmt_label(node, (uint32_t)rhs(1));
  ast_cell(node + AF_if_construct_ast_expr) = rhs(4);
  ast_cell(node + AF_if_construct_ast_block) = (int32_t)new_block(AST_BLOCK);
  log_tokens(3131, rhs(6), rhs(6));  // "Action statement of this IF statement is invalid."
  ast_cell(node + AF_if_construct_ast_else_if_stmt_list) = (int32_t)new_list_head();
  ast_cell(node + AF_if_construct_ast_span) = (int32_t)new_span(rhs(2), rhs(5));
  rhs(1) = (int32_t)node;
}

void bad_where_stmt_action() {
  log_tokens(3132, rhs(6), rhs(6));  // "Assignment statement must be specified in WHERE statement."
  uint32_t node = new_ast_record(AST_WHERE_CONSTRUCT);
  set_stmt_label(node, (uint32_t)rhs(1));
  ast_cell(node + AF_where_construct_ast_expr) = rhs(4);
  ast_cell(node + AF_where_construct_ast_assignment_stmt_list) = (int32_t)new_list_head();
  ast_cell(node + AF_where_construct_ast_else_assignment_stmt_list) = (int32_t)new_list_head();
  ast_cell(node + AF_where_construct_ast_temp_unit_label_list) = (int32_t)new_list_head();
  ast_cell(node + AF_where_construct_ast_span) = (int32_t)new_span(rhs(2), rhs(5));
  check_77std_statement(node, "WHERE");  // 7319 under LANGLVL(77STD) only
  rhs(1) = (int32_t)node;
}
