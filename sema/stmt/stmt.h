// The semantic checks of the executable statements: the walk over a
// scoping unit's execution part and its dispatch by statement kind, the
// statement labels and branches, DO, CYCLE, EXIT and INDEPENDENT, SELECT
// CASE, and the checkers of ALLOCATE, DEALLOCATE, NULLIFY, IF, WHERE, CALL,
// RETURN, STOP and PAUSE.  Checks log their own numbered messages and go
// on after a failure, so that one statement may give several messages.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"
#include "support/phase.h"

// ---- state (sema/stmt/stmtstate.cpp) ------------------------------------------

// Unit: the number of DO constructs whose body is being walked.
extern int32_t do_construct_depth;
// Unit: the case range array of SELECT CASE checking, one word per case
// value of the largest construct of the unit (max_case_values); taken from
// the heap by executable_stmts and freed before it returns.
extern NodeId* crc;
// The statement being dispatched: the semantic phase's text prints it.
inline SEMANTIC_POSITION& current_stmt_pos = semantic_position;
// File: the result of the conditional-compilation pre-pass once a CCF STOP
// has been executed in it (the lexer's ccf_stop_flag, "ccf_stopped").
extern int32_t ccf_rc;
// Unit: the statements whose checks gave a message of severity E or
// worse: 2 when one of them is a message of the expression checks (6000 to
// 6999: an operator or reference refused), 1 for another, 0 for none.  The
// translation gives a statement of 2, or of 1 with an operand left without
// a type, its label only, since nothing after semantics accepts it.
void note_failed_stmt(NodeId stmt, bool expression_message);
int stmt_failed(int32_t stmt);
// Unit: do_construct_depth, crc (the array is freed) and the failed
// statements.
void stmt_reset_unit();
// File: ccf_rc.
void stmt_reset_file();

// ---- the walk (sema/stmt/walk.cpp) ---------------------------------------------

void executable_stmts(int32_t program_part);
void stmt_dispatch(NodeId stmt);
void walk_stmt_list(ListId list);
void walk_block(NodeId block);
void walk_data_stmts(ListId list);
// True when a reference to the entity may go on; reports 5372 or 5082 at
// the node otherwise.
bool check_entity_usable(EntityId e, NodeId node);
void stmt_entry(NodeId stmt);
void stmt_namelist(NodeId stmt);

// ---- labels and branches (sema/stmt/labels.cpp) ---------------------------------

// True for the statement kinds whose labels may be branched to.
bool is_branch_target_kind(int32_t kind);
void define_unit_labels(ListId unit_label_list);
void show_local_labels(ListId local_label_list);
void hide_local_labels(ListId local_label_list);
void ProcessLabel(NodeId label);
void CheckBranchLabel(NodeId label);
void stmt_goto(NodeId stmt);
void stmt_computed_goto(NodeId stmt);
void stmt_assigned_goto(NodeId stmt);
void stmt_arithmetic_if(NodeId stmt);
void stmt_assign(NodeId stmt);

// ---- DO constructs (sema/stmt/doloop.cpp) ---------------------------------------

void stmt_do(NodeId stmt);
void check_independent_vars(NodeId directive);
void stmt_cycle(NodeId stmt);
void stmt_exit(NodeId stmt);

// ---- SELECT CASE (sema/stmt/selcase.cpp) ----------------------------------------

// Bound cells of a CASE_VALUE node that hold no literal: -1 for a value that
// is not known (not constant, or the case expression was in error).
constexpr int32_t UNKNOWN_CASE_BOUND = -1;
void stmt_case_construct(NodeId stmt);
void stmt_case(NodeId stmt, int type);
int case_low_greater(NodeId a, NodeId b);
int case_low_greater_char(NodeId a, NodeId b);
bool case_range_empty(EntityId low, EntityId high, int type);
int compare_char_literals(EntityId a, EntityId b);
void flag_overlapping_ranges(int32_t j);

// ---- the other statements (sema/stmt/stmts.cpp) ---------------------------------

void stmt_allocate(NodeId stmt);
void stmt_deallocate(NodeId stmt);
void stmt_nullify(NodeId stmt);
void stmt_if_construct(NodeId stmt);
void stmt_where(NodeId stmt);
void stmt_call(NodeId stmt);
void stmt_return(NodeId stmt);
void stmt_stop(NodeId stmt);
void stmt_pause(NodeId stmt);
void check_stop_code(NodeId code);
