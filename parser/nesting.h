// Construct nesting: the open DO blocks, DO termination by labels and END
// DO, and the construct checks of IF and CASE.  The program-part placement
// (parser/placement.h) calls these as it places statements.
//
// While a DO loop is open its DO_BLOCK is the current part; the part that
// encloses it waits on the block stack.  The DO construct of an open block
// is the last statement of the enclosing part's execution list.
#pragma once
#include <cstdint>

#include "parser/handles.h"

extern int32_t block_stack_depth;  // open DO blocks on the block stack
extern int32_t max_case_values;    // largest number of case value ranges in one CASE construct

constexpr int32_t BLOCK_STACK_GROWTH = 64;

// A DO statement placed into the current part opens its DO_BLOCK, which
// becomes the current part.
NodeId open_do_block(NodeId part, NodeId do_stmt);
// A labelled statement just placed closes the DO loops that end on its
// label; returns the new current part.
NodeId close_do_blocks_at_label(NodeId part, NodeId stmt);
// An END DO statement closes the loop it matches; returns the new current
// part.
NodeId close_with_end_do(NodeId part, NodeId end_do);
// At the end of a part, closes every loop still open; returns the
// PROGRAM_PART (or the construct's BLOCK).
NodeId close_do_constructs(NodeId part);
// The construct-name checks of an IF or CASE construct being placed into
// the current part; they merge the construct's blocks into it.
void check_if_construct(NodeId part, NodeId if_construct);
void check_case_construct(NodeId part, NodeId case_construct);

// The steps of the above, for their tests.
// The innermost-to-outermost run of open DO blocks from the current part;
// the outermost whose terminal label is the statement's label, else 0.
NodeId find_do_block_for_label(NodeId part, NodeId stmt);
// The DO_BLOCK that the END DO closes, or 0 (with its messages).
NodeId match_end_do(NodeId part, NodeId end_do);
// Merges the block into the part on top of the block stack and lets its DO
// construct's span end with the block's last statement.  The caller pops.
void close_do_block(NodeId block);
// Adds BLOCK_STACK_GROWTH entries of capacity to the block stack.
void reallocate_block_stack();
