// Production actions shared by many productions, and the actions of the
// goal and start productions.  An action reads the right-hand side at
// PARSE_STACK[rhs_start] .. PARSE_STACK[rhs_start + n - 1] ($1 .. $n) and
// leaves its result in PARSE_STACK[rhs_start] ($$); an action that writes
// nothing leaves $1 as the result.
#pragma once

void empty_action();        // $$ = $1
void zero_action();         // $$ = 0
void copy_2_action();       // $$ = $2
void copy_3_action();       // $$ = $3
void copy_4_action();       // $$ = $4
void empty_list_action();   // $$ = a new empty list head
void list_of_one_action();  // $$ = list_append(0, $1)
void list_append_action();  // $$ = list_append($1, $2)
void list_append_sep_action();  // $$ = list_append($1, $3)
void join_tokens_action();  // token $1 ends where token $2 ends; $$ = $1
void goal_action();         // the goal production: the unit's root into cell 0
void name_node_action();    // $$ = new_name_node($1)
// reset_ast (parser/astpool.h) is the start production's action.
