// Construct nesting: the open DO blocks, DO termination by labels and END
// DO, and the construct checks of IF and CASE.  The program-part placement
// (parser/placement.h) calls these as it places statements.
#pragma once
#include <cstdint>

extern int32_t block_stack_depth;  // open DO blocks on the block stack
extern int32_t max_case_values;    // largest number of case value ranges in one CASE construct

// A DO statement placed into the current part opens its DO_BLOCK, which
// becomes the current part.
uint32_t open_do_block(uint32_t part, uint32_t do_stmt);
// A labelled statement just placed closes the DO loops that end on its
// label; returns the new current part.
uint32_t close_do_blocks_at_label(uint32_t part, uint32_t stmt);
// An END DO statement closes the loop it matches; returns the new current
// part.
uint32_t close_with_end_do(uint32_t part, uint32_t end_do);
// At the end of a part, closes every loop still open; returns the
// PROGRAM_PART.
uint32_t close_do_constructs(uint32_t part);
// The construct-name checks of an IF or CASE construct being placed into
// the current part; they merge the construct's blocks into it.
void check_if_construct(uint32_t part, uint32_t if_construct);
void check_case_construct(uint32_t part, uint32_t case_construct);
