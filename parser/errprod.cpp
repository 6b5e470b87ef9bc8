// Actions of the repair productions.
#include "parser/errprod.h"

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/gramact.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/placement.h"
#include "parser/spans.h"

namespace {

// BAD_STMT over the tokens first..last, no label.
void bad_stmt(TokenId first, TokenId last, int msgno) {
  NodeId node = new_ast_record(AST_BAD_STMT);
  // The span runs from the statement's keyword to its last token; the callers leave the label in
  // $1 out of it.
  set_field(node, FLD_bad_stmt_ast_span, new_span(first, last));
  log_at_tokens(msgno, first, last);
  set_result(node);
}

// An END statement node for the marker $1: no label, no name, spanning the
// token the marker carries (the token before it).
void inserted_end(int32_t kind, int msgno) {
  // $1 is also the slot of the result, so the token must be read before set_result overwrites it.
  TokenId at = rhs(1);
  NodeId node = new_ast_record(kind);
  // One field constant serves all the END kinds passed in, so a kind added here must have its span
  // in that same cell.
  set_field(node, FLD_end_stmt_ast_span, new_span(at, at));
  // A msgno of 0 means no message; the final_end actions use it.
  if (msgno != 0) log_at_tokens(msgno, at, at);
  set_result(node);
}
}  // namespace

void misplaced_end_if_action() { bad_stmt(rhs(2), rhs(5), msg::MISPLACED_END_IF_STATEMENT_DISCARDED); }
void misplaced_end_select_action() { bad_stmt(rhs(2), rhs(5), msg::K3129_MISPLACED_END_SELECT_STATEMENT); }
// This production has no name_opt, so its eos is $4 instead of $5.
void misplaced_end_interface_action() { bad_stmt(rhs(2), rhs(4), msg::K3130_MISPLACED_END_INTERFACE); }

void bad_expression_action() {
  // Held in a local because the message and the node both need the token, and the result then
  // replaces it in $1.
  TokenId at = rhs(1);
  log_at_tokens(msg::SYNTAX_ERROR_INCOMPLETE_EXPRESSION, at, at);
  NodeId node = new_ast_record(AST_BAD_EXPRESSION);
  set_field(node, FLD_bad_expression_ast_token, at);
  set_result(node);
}

// Without a set_result call, $1 remains in its slot and so becomes the value of the production.
void missing_rparen_action() { log_at_tokens(msg::K3134_MISSING_INSERTED_AFTER_THIS, rhs(1), rhs(1)); }
void missing_rbracket_action() { log_at_tokens(msg::K3135_MISSING_INSERTED_AFTER_THIS, rhs(1), rhs(1)); }

void inserted_end_if_action() { inserted_end(AST_END_IF_STMT, msg::K3136_MISSING_END_IF_STATEMENT); }
void inserted_end_interface_action() { inserted_end(AST_END_INTERFACE_STMT, msg::K3137_MISSING_END_INTERFACE); }
void inserted_end_type_action() { inserted_end(AST_END_TYPE_STMT, msg::K3138_MISSING_END_TYPE_STATEMENT); }
void inserted_end_where_action() { inserted_end(AST_END_WHERE_STMT, msg::K3139_MISSING_END_WHERE_STATEMENT); }
void inserted_end_subroutine_action() { inserted_end(AST_END_SUBROUTINE_STMT, msg::K3140_MISSING_END_SUBROUTINE); }
void inserted_end_function_action() { inserted_end(AST_END_FUNCTION_STMT, msg::K3141_MISSING_END_FUNCTION_STATEMENT); }
void inserted_end_select_action() { inserted_end(AST_END_SELECT_STMT, msg::K3142_MISSING_END_SELECT_STATEMENT); }

// The final_end actions build nodes of the same form as the inserted_end ones; for functions and
// subroutines even the kind is the same, and only the message differs.
void final_end_program_action() { inserted_end(AST_END_PROGRAM_STMT, 0); }
void final_end_module_action() { inserted_end(AST_END_MODULE_STMT, 0); }
void final_end_block_data_action() { inserted_end(AST_END_BLOCKDATA_STMT, 0); }
void final_end_function_action() { inserted_end(AST_END_FUNCTION_STMT, 0); }
void final_end_subroutine_action() { inserted_end(AST_END_SUBROUTINE_STMT, 0); }

void bad_logical_if_action() {
  NodeId node = new_ast_record(AST_IF_CONSTRUCT);
  // The label is read from $1 here, before set_result stores the construct in that slot.
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_if_construct_ast_expr, rhs_node(4));
  set_field(node, FLD_if_construct_ast_block, new_block(AST_BLOCK));
  // Reported at the marker in $6, which stands where the statement should be.
  log_at_tokens(msg::K3131_ACTION_STATEMENT_OF_THIS_IF, rhs(6), rhs(6));
  // An empty list head, not 0, represents the missing ELSE IF parts.
  set_field(node, FLD_if_construct_ast_else_if_stmt_list, new_list_head());
  // Covers the IF keyword through the closing parenthesis, leaving out the label before it and the
  // marker after it.
  set_field(node, FLD_if_construct_ast_span, new_span(rhs(2), rhs(5)));
  set_result(node);
}

void bad_where_stmt_action() {
  log_at_tokens(msg::K3132_ASSIGNMENT_STATEMENT_MUST_BE, rhs(6),
                rhs(6));
  NodeId node = new_ast_record(AST_WHERE_CONSTRUCT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_where_construct_ast_expr, rhs_node(4));
  // All three lists get a head of their own with no elements, so code that walks the construct
  // finds empty lists and not absent ones.
  set_field(node, FLD_where_construct_ast_assignment_stmt_list, new_list_head());
  set_field(node, FLD_where_construct_ast_else_assignment_stmt_list, new_list_head());
  set_field(node, FLD_where_construct_ast_temp_unit_label_list, new_list_head());
  set_field(node, FLD_where_construct_ast_span, new_span(rhs(2), rhs(5)));
  // Called once the label, lists and span are stored, so the check receives the completed node.
  check_77std_statement(node, "WHERE");  // 7319 under LANGLVL(77STD) only
  set_result(node);
}
