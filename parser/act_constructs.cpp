// Production actions of the WHERE statement and construct, the blocks of
// statements inside constructs, the IF construct and statement, and the
// CASE construct.
//
// A construct node is made by the action of its opening statement, so that
// its label, name and condition are recorded before the body is parsed, and
// completed by the action of the whole construct.  The blocks are filled by
// the placement of their statements (parser/placement.h); the construct
// checks run when the finished construct is placed into its part.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/nesting.h"
#include "parser/placement.h"
#include "parser/prsact.h"
#include "parser/spans.h"

namespace {

void set_span_right(NodeId node, TokenId token) {
  NodeId span = stmt_span(node);
  if (span) set_field(span, FLD_span_ast_right_token, token);
}

// A statement label that the Fortran rules forbid is reported at the
// label and dropped from the statement.
void drop_label(NodeId stmt, int msgno) {
  NodeId label = node_at(stmt, 1);
  if (!label) return;
  log_about(msgno, label);
  set_field(stmt, 1, 0);
}

// The label of the statement that opens a block goes to the front of the
// block's unit label list.
void prepend_label(NodeId block, NodeId stmt) {
  set_field(block, FLD_block_ast_temp_unit_label_list,
            list_prepend_first_field(get_field(block, FLD_block_ast_temp_unit_label_list), stmt));
}

}  // namespace

// ---- Keywords written as one word or two ----

// ELSE WHERE in two words where the lexer did not see the fixed-form
// spelling: "Must be a single keyword, ELSEWHERE."
void elsewhere_two_words_action() {
  join_tokens_action();
  log_at_tokens(msg::K3185_MUST_BE_A_SINGLE_KEYWORD, rhs(1), rhs(2));
}

// ---- WHERE ----

// WHERE (mask) assignment
void where_stmt_action() {
  NodeId assignment = rhs_node(6);
  drop_label(assignment, msg::K3169_ASSIGNMENT_STATEMENT_THAT_IS);
  NodeId node = new_ast_record(AST_WHERE_CONSTRUCT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_where_construct_ast_expr, rhs_node(4));
  set_field(node, FLD_where_construct_ast_assignment_stmt_list, list_append(NO_LIST, assignment));
  set_field(node, FLD_where_construct_ast_else_assignment_stmt_list, new_list_head());
  set_field(node, FLD_where_construct_ast_temp_unit_label_list,
            list_append_first_field(NO_LIST, assignment));
  set_field(node, FLD_where_construct_ast_span, new_span(rhs(2), stmt_right_token(assignment)));
  check_77std_statement(node, "WHERE");
  set_result(node);
}

// WHERE (mask) eos
void where_construct_stmt_action() {
  NodeId node = new_ast_record(AST_WHERE_CONSTRUCT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_where_construct_ast_expr, rhs_node(4));
  set_field(node, FLD_where_construct_ast_span, new_span(rhs(2), NO_TOKEN));
  set_result(node);
}

// where_construct_stmt assignment_list elsewhere_part_opt end_where_stmt
void where_construct_action() {
  NodeId node = rhs_node(1);
  ListId assignments = rhs_list(2);
  NodeId elsewhere = rhs_node(3);
  NodeId end = rhs_node(4);
  set_field(node, FLD_where_construct_ast_assignment_stmt_list, assignments);
  ListId labels = label_list_of(assignments);
  ListId else_list{};
  if (elsewhere) {
    labels = list_append_first_field(labels, elsewhere);
    else_list = get_field(elsewhere, FLD_elsewhere_stmt_ast_assignment_stmt_list);
    labels = list_concat(labels, label_list_of(else_list));
  }
  labels = list_append_first_field(labels, end);
  set_field(node, FLD_where_construct_ast_temp_unit_label_list, labels);
  set_field(node, FLD_where_construct_ast_else_assignment_stmt_list,
            else_list ? else_list : new_list_head());
  set_field(node, FLD_where_construct_ast_end_stmt, end);
  set_span_right(node, stmt_right_token(end));
  if (langlvl_77std()) log_about(msg::K7310_WHERE_CONSTRUCT_IS_NOT, node);
  set_result(node);
}

// label_opt elsewhere_kw eos
void elsewhere_stmt_action() {
  set_result(new_statement_node(AST_ELSEWHERE_STMT, rhs_node(1), rhs(2), rhs(3)));
}

// elsewhere_stmt assignment_list
void elsewhere_part_action() {
  NodeId node = rhs_node(1);
  set_field(node, FLD_elsewhere_stmt_ast_assignment_stmt_list, rhs_list(2));
}

// label_opt endwhere_kw eos
void end_where_stmt_action() {
  set_result(new_statement_node(AST_END_WHERE_STMT, rhs_node(1), rhs(2), rhs(3)));
}

// ---- Blocks ----

// A statement of a construct's block: it is placed into the current part
// (a DO statement opens a DO block there, a closing statement returns to
// the enclosing part).
void block_statement_action() { set_result(place_statement(rhs_node(1), rhs_node(2))); }

// ---- IF ----

// label_opt IF ( expr ) THEN eos
void if_then_stmt_action() {
  NodeId node = new_ast_record(AST_IF_CONSTRUCT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_if_construct_ast_expr, rhs_node(4));
  set_field(node, FLD_if_construct_ast_else_if_stmt_list, new_list_head());
  set_field(node, FLD_if_construct_ast_span, new_span(rhs(2), NO_TOKEN));
  set_result(node);
}

// label_opt name : IF ( expr ) THEN eos
void named_if_then_stmt_action() {
  NodeId name = rhs_node(2);
  NodeId node = new_ast_record(AST_IF_CONSTRUCT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_if_construct_ast_name, name);
  set_field(node, FLD_if_construct_ast_expr, rhs_node(6));
  set_field(node, FLD_if_construct_ast_else_if_stmt_list, new_list_head());
  set_field(node, FLD_if_construct_ast_span, new_span(rhs(4), NO_TOKEN));
  if (langlvl_77std()) log_about(msg::K7321_CONSTRUCT_NAMES_ARE_NOT, name);
  set_result(node);
}

// label_opt elseif_kw ( expr ) THEN name_opt eos
void else_if_stmt_action() {
  NodeId node = new_statement_node(AST_ELSE_IF_STMT, rhs_node(1), rhs(2), rhs(8));
  set_field(node, FLD_else_if_stmt_ast_expr, rhs_node(4));
  set_field(node, FLD_else_if_stmt_ast_name, rhs_node(7));
  set_result(node);
}

// label_opt ELSE name_opt eos
void else_stmt_action() {
  NodeId node = new_statement_node(AST_ELSE_STMT, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_else_stmt_ast_name, rhs_node(3));
  set_result(node);
}

// label_opt endif_kw name_opt eos
void end_if_stmt_action() {
  NodeId node = new_statement_node(AST_END_IF_STMT, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_end_stmt_ast_name, rhs_node(3));
  set_result(node);
}

namespace {
// The blocks of an IF construct.  The IF_CONSTRUCT node is the parse value
// just below the list of its parts; each ELSE IF or ELSE statement ends
// the block before it (closing the DO loops still open there) and opens
// its own.
NodeId if_construct_below() { return NodeId::from_word(PARSE_STACK[rhs_start - 1]); }

void end_if_block(NodeId part) {
  if (kind_of(part) == AST_DO_BLOCK) close_do_constructs(part);
}

NodeId open_block_of(NodeId stmt, int block_cell) {
  NodeId block = new_block(AST_BLOCK);
  prepend_label(block, stmt);
  set_field(stmt, block_cell, block);
  return block;
}
}  // namespace

// (empty) after IF ... THEN: the block after THEN.
void then_part_action() {
  NodeId block = new_block(AST_BLOCK);
  set_field(if_construct_below(), FLD_if_construct_ast_block, block);
  set_result(block);
}

// then_part else_if_stmt, else_if_parts else_if_stmt
void else_if_part_action() {
  NodeId construct = if_construct_below();
  NodeId else_if = rhs_node(2);
  end_if_block(rhs_node(1));
  set_field(construct, FLD_if_construct_ast_else_if_stmt_list,
            list_append(get_field(construct, FLD_if_construct_ast_else_if_stmt_list), else_if));
  set_result(open_block_of(else_if, AF_else_if_stmt_ast_block));
}

// then_part else_stmt, else_if_parts else_stmt
void else_part_action() {
  NodeId else_stmt = rhs_node(2);
  end_if_block(rhs_node(1));
  set_field(if_construct_below(), FLD_if_construct_ast_else_stmt, else_stmt);
  set_result(open_block_of(else_stmt, AF_else_stmt_ast_block));
}

// if_then_stmt parts end_if_stmt
void if_construct_action() {
  NodeId node = rhs_node(1);
  NodeId end = rhs_node(3);
  end_if_block(rhs_node(2));
  set_field(node, FLD_if_construct_ast_end_stmt, end);
  set_span_right(node, stmt_right_token(end));
}

// label_opt IF ( expr ) action_stmt: an IF construct whose block holds the
// one statement, without END IF.
void logical_if_stmt_action() {
  NodeId action = rhs_node(6);
  drop_label(action, msg::K3170_ACTION_STATEMENT_OF_AN_IF);
  NodeId node = new_ast_record(AST_IF_CONSTRUCT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_if_construct_ast_expr, rhs_node(4));
  NodeId block = new_block(AST_BLOCK);
  place_statement(block, action);
  set_field(node, FLD_if_construct_ast_block, block);
  set_field(node, FLD_if_construct_ast_else_if_stmt_list, new_list_head());
  set_field(node, FLD_if_construct_ast_span, new_span(rhs(2), stmt_right_token(action)));
  set_result(node);
}

// ---- CASE ----

// label_opt construct_name_opt selectcase_kw ( expr ) eos
void select_case_stmt_action() {
  NodeId node = new_ast_record(AST_CASE_CONSTRUCT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_case_construct_ast_name, rhs_node(2));
  set_field(node, FLD_case_construct_ast_expr, rhs_node(5));
  set_field(node, FLD_case_construct_ast_case_stmt_list, new_list_head());
  set_field(node, FLD_case_construct_ast_span, new_span(rhs(3), NO_TOKEN));
  set_result(node);
}

// select_case_stmt case_part_list end_select_stmt
void case_construct_action() {
  NodeId node = rhs_node(1);
  NodeId end = rhs_node(3);
  set_kind(node, AST_CASE_CONSTRUCT);
  set_field(node, FLD_case_construct_ast_end_stmt, end);
  set_span_right(node, stmt_right_token(end));
  if (langlvl_77std()) log_about(msg::K7311_CASE_CONSTRUCT_IS_NOT, node);
}

namespace {
// The blocks of a CASE construct: each CASE statement opens the block that
// the statements after it fill, and ends the block before it.  The
// CASE_CONSTRUCT node is the parse value just below the list of parts.
NodeId open_case_block(NodeId case_stmt) {
  NodeId construct = NodeId::from_word(PARSE_STACK[rhs_start - 1]);
  NodeId block = new_block(AST_BLOCK);
  prepend_label(block, case_stmt);
  set_field(case_stmt, FLD_case_stmt_ast_block, block);
  set_field(construct, FLD_case_construct_ast_case_stmt_list,
            list_append(get_field(construct, FLD_case_construct_ast_case_stmt_list), case_stmt));
  return block;
}
// The end of one CASE block: DO loops still open in it are closed.
void end_case_block(NodeId part) {
  if (kind_of(part) == AST_DO_BLOCK) close_do_constructs(part);
}
}  // namespace

// case_stmt: the first CASE of the construct
void first_case_part_action() { set_result(open_case_block(rhs_node(1))); }

// case_parts case_stmt
void next_case_part_action() {
  end_case_block(rhs_node(1));
  set_result(open_case_block(rhs_node(2)));
}

// case_parts, at END SELECT
void end_case_parts_action() { end_case_block(rhs_node(1)); }

// label_opt CASE case_selector name_opt eos
void case_stmt_action() {
  NodeId node = rhs_node(3);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_case_stmt_ast_name, rhs_node(4));
  auto span = get_field(node, FLD_case_stmt_ast_span);
  set_field(span, FLD_span_ast_left_token, rhs(2));
  set_field(span, FLD_span_ast_right_token, rhs(5));
  set_result(node);
}

// ( case_value_range_list )
void case_selector_action() {
  NodeId node = new_ast_record(AST_CASE_STMT);
  set_field(node, FLD_case_stmt_ast_case_value_range_list, rhs_list(2));
  set_field(node, FLD_case_stmt_ast_span, new_span(NO_TOKEN, NO_TOKEN));
  set_result(node);
}

// DEFAULT
void case_default_action() {
  NodeId node = new_ast_record(AST_CASE_DEFAULT_STMT);
  set_field(node, FLD_case_stmt_ast_case_value_range_list, new_list_head());
  set_field(node, FLD_case_stmt_ast_span, new_span(NO_TOKEN, NO_TOKEN));
  set_result(node);
}

namespace {
// Case values take the cells of a CASE statement, under its record name.
NodeId new_case_value(int32_t kind, NodeId start, NodeId end) {
  NodeId node(new_ast_node(CELLS_case_stmt_ast, "case_stmt_ast"));
  set_kind(node, kind);
  set_field(node, FLD_case_value_range_ast_start_case_value_expr, start);
  set_field(node, FLD_case_value_range_ast_end_case_value_expr, end);
  return node;
}
}  // namespace

void case_value_action() { set_result(new_case_value(AST_CASE_VALUE, rhs_node(1), NO_NODE)); }
void case_range_from_action() {
  set_result(new_case_value(AST_CASE_VALUE_RANGE, rhs_node(1), NO_NODE));
}
void case_range_to_action() {
  set_result(new_case_value(AST_CASE_VALUE_RANGE, NO_NODE, rhs_node(2)));
}
void case_range_action() {
  set_result(new_case_value(AST_CASE_VALUE_RANGE, rhs_node(1), rhs_node(3)));
}

// label_opt endselect_kw name_opt eos
void end_select_stmt_action() {
  NodeId node = new_statement_node(AST_END_SELECT_STMT, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_end_stmt_ast_name, rhs_node(3));
  set_result(node);
}
