// Actions of the repair productions: the productions that accept the marker
// terminals that syntax error recovery inserts.  Each reports the repair in
// the user's terms and leaves a well-formed node, so that the unit's tree
// stays complete.
#pragma once

// Misplaced END IF, END SELECT, END INTERFACE, closed early by END_MARKER_TK:
// a BAD_STMT in place of the statement, whose label is not recorded.
//   label_opt endif_kw name_opt END_MARKER_TK eos
void misplaced_end_if_action();
//   label_opt endselect_kw name_opt END_MARKER_TK eos
void misplaced_end_select_action();
//   label_opt endinterface_kw END_MARKER_TK eos
void misplaced_end_interface_action();

// An operand replaced by SUB_EXPR_MARKER_TK: a BAD_EXPRESSION.
void bad_expression_action();
// A closing parenthesis or "/)" replaced by ERROR_SYMBOL_TK; the value stays
// the token after which it is missing.
void missing_rparen_action();
void missing_rbracket_action();

// END statements that ERROR_SYMBOL_TK stands for, each with its message.
void inserted_end_if_action();
void inserted_end_interface_action();
void inserted_end_type_action();
void inserted_end_where_action();
void inserted_end_subroutine_action();
void inserted_end_function_action();
void inserted_end_select_action();
// END statements of a program unit that FINAL_MARKER_TK stands for; no
// message (recovery has reported the missing END).
void final_end_program_action();
void final_end_module_action();
void final_end_block_data_action();
void final_end_function_action();
void final_end_subroutine_action();

// A logical IF whose statement is invalid (SUB_STMT_MARKER_TK in its place):
// an IF_CONSTRUCT with an empty block.
//   label_opt IF_TK LPAREN_TK expr rparen SUB_STMT_MARKER_TK
void bad_logical_if_action();
// A WHERE statement without its assignment: a WHERE_CONSTRUCT with no
// assignments.
//   label_opt WHERE_TK LPAREN_TK expr RPAREN_TK SUB_STMT_MARKER_TK
void bad_where_stmt_action();
