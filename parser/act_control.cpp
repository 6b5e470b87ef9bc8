// Production actions of the DO statement and its loop controls, END DO,
// CYCLE and EXIT, the GO TO forms, ASSIGN, the arithmetic IF, CONTINUE,
// STOP and PAUSE.
//
// A DO statement is one DO_CONSTRUCT node; placing it opens its DO_BLOCK
// (parser/nesting.h), which the terminal label, an END DO or the end of the
// enclosing part closes again.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/spans.h"

namespace {

// The DO statement of every form: $label, $name, the DO token, the
// terminal label (0 for none), the loop control and the eos token.
NodeId new_do_construct(NodeId label, NodeId name, TokenId do_token, NodeId terminal,
                        NodeId control, TokenId eos) {
  NodeId node = new_statement_node(AST_DO_CONSTRUCT, label, do_token, eos);
  set_field(node, FLD_do_construct_ast_name, name);
  set_field(node, FLD_do_construct_ast_temp_do_label, terminal);
  set_field(node, FLD_do_construct_ast_loop_control, control);
  if (langlvl_77std()) {
    if (name) log_about(msg::K7321_CONSTRUCT_NAMES_ARE_NOT, name);
    if (!control) log_at_tokens(msg::K7312_LOOP_CONTROL_MUST_NOT_BE, do_token, do_token);
  }
  return node;
}

NodeId new_simple_stmt(int32_t kind, int keyword, int eos) {
  return new_statement_node(kind, rhs_node(1), rhs(keyword), rhs(eos));
}

}  // namespace

// ---- DO ----

// label_opt construct_name_opt DO label loop_control eos
void labelled_do_stmt_action() {
  set_result(new_do_construct(rhs_node(1), rhs_node(2), rhs(3), rhs_node(4), rhs_node(5), rhs(6)));
}

// label_opt construct_name_opt DO loop_control_opt eos
void do_stmt_action() {
  set_result(new_do_construct(rhs_node(1), rhs_node(2), rhs(3), NO_NODE, rhs_node(4), rhs(5)));
}

// indep_directive label_opt construct_name_opt DO label loop_control eos
void indep_labelled_do_stmt_action() {
  NodeId node =
      new_do_construct(rhs_node(2), rhs_node(3), rhs(4), rhs_node(5), rhs_node(6), rhs(7));
  set_field(node, FLD_do_construct_ast_indep, rhs_node(1));
  set_result(node);
}

// indep_directive label_opt construct_name_opt DO loop_control eos
void indep_do_stmt_action() {
  NodeId node = new_do_construct(rhs_node(2), rhs_node(3), rhs(4), NO_NODE, rhs_node(5), rhs(6));
  set_field(node, FLD_do_construct_ast_indep, rhs_node(1));
  set_result(node);
}

// comma_opt name = expr , expr step_opt
void iteration_action() {
  NodeId node = new_ast_record(AST_ITERATION);
  set_field(node, FLD_iteration_ast_name, rhs_node(2));
  set_field(node, FLD_iteration_ast_start_expr, rhs_node(4));
  set_field(node, FLD_iteration_ast_end_expr, rhs_node(6));
  set_field(node, FLD_iteration_ast_step_expr, rhs_node(7));
  set_result(node);
}

// comma_opt WHILE ( expr ) rparen
void while_action() {
  NodeId node = new_ast_record(AST_WHILE);
  set_field(node, FLD_while_ast_expr, rhs_node(4));
  if (langlvl_77std()) log_at_tokens(msg::K7313_WHILE_IS_NOT_PERMITTED_IN, rhs(2), rhs(2));
  set_result(node);
}

// label_opt enddo_kw name_opt eos
void end_do_stmt_action() {
  NodeId node = new_simple_stmt(AST_END_DO_STMT, 2, 4);
  set_field(node, FLD_end_stmt_ast_name, rhs_node(3));
  check_77std_statement(node, "END DO");
  set_result(node);
}

// ---- Branches and simple statements ----

// label_opt CYCLE name_opt eos
void cycle_stmt_action() {
  NodeId node = new_simple_stmt(AST_CYCLE_STMT, 2, 4);
  set_field(node, FLD_cycle_stmt_ast_name, rhs_node(3));
  check_77std_statement(node, "CYCLE");
  set_result(node);
}

// label_opt EXIT name_opt eos
void exit_stmt_action() {
  NodeId node = new_simple_stmt(AST_EXIT_STMT, 2, 4);
  set_field(node, FLD_exit_stmt_ast_name, rhs_node(3));
  check_77std_statement(node, "EXIT");
  set_result(node);
}

// label_opt goto_kw label eos
void goto_stmt_action() {
  NodeId node = new_simple_stmt(AST_GOTO_STMT, 2, 4);
  set_field(node, FLD_goto_stmt_ast_goto_label, rhs_node(3));
  set_result(node);
}

// label_opt goto_kw ( label_list ) comma_opt expr eos
void computed_goto_stmt_action() {
  NodeId node = new_simple_stmt(AST_COMPUTED_GOTO_STMT, 2, 8);
  set_field(node, FLD_computed_goto_stmt_ast_label_list, rhs_list(4));
  set_field(node, FLD_computed_goto_stmt_ast_expr, rhs_node(7));
  set_result(node);
}

// label_opt ASSIGN label TO name eos
void assign_stmt_action() {
  NodeId node = new_simple_stmt(AST_ASSIGN_STMT, 2, 6);
  set_field(node, FLD_assign_stmt_ast_assign_label, rhs_node(3));
  set_field(node, FLD_assign_stmt_ast_name, rhs_node(5));
  set_result(node);
}

// label_opt goto_kw name assigned_labels_opt eos
void assigned_goto_stmt_action() {
  NodeId node = new_simple_stmt(AST_ASSIGNED_GOTO_STMT, 2, 5);
  set_field(node, FLD_assigned_goto_stmt_ast_name, rhs_node(3));
  ListId labels = rhs_list(4);
  set_field(node, FLD_assigned_goto_stmt_ast_label_list, labels ? labels : new_list_head());
  set_result(node);
}

// label_opt IF ( expr ) label , label , label eos
void arithmetic_if_stmt_action() {
  NodeId node = new_simple_stmt(AST_ARITHMETIC_IF_STMT, 2, 11);
  set_field(node, FLD_arithmetic_if_stmt_ast_expr, rhs_node(4));
  set_field(node, FLD_arithmetic_if_stmt_ast_negative_label, rhs_node(6));
  set_field(node, FLD_arithmetic_if_stmt_ast_zero_label, rhs_node(8));
  set_field(node, FLD_arithmetic_if_stmt_ast_positive_label, rhs_node(10));
  set_result(node);
}

// label_opt CONTINUE eos
void continue_stmt_action() { set_result(new_simple_stmt(AST_CONTINUE_STMT, 2, 3)); }

// label_opt STOP stop_code_opt eos
void stop_stmt_action() {
  NodeId node = new_simple_stmt(AST_STOP_STMT, 2, 4);
  set_field(node, FLD_stop_stmt_ast_literal, rhs_node(3));
  set_result(node);
}

// label_opt PAUSE stop_code_opt eos
void pause_stmt_action() {
  NodeId node = new_simple_stmt(AST_PAUSE_STMT, 2, 4);
  set_field(node, FLD_pause_stmt_ast_literal, rhs_node(3));
  set_result(node);
}

// The asterisk that stands for a unit, a format or an alternate return.
void star_action() {
  NodeId node = new_ast_record(AST_STAR);
  set_field(node, FLD_star_ast_token, rhs(1));
  set_result(node);
}
