// Construct nesting.  The DO, IF and CASE constructs are not in the grammar
// yet, so no block is ever opened: a part is always the unit's PROGRAM_PART
// and these routines have nothing to close or to check.  A DO statement is
// placed as an executable statement, and an END DO has no loop to close.
#include "parser/nesting.h"

#include "parser/nodes.h"
#include "parser/placement.h"

int32_t block_stack_depth = 0;
int32_t max_case_values = 0;

uint32_t open_do_block(uint32_t part, uint32_t do_stmt) {
  return place_executable(part, do_stmt);
}

uint32_t close_do_blocks_at_label(uint32_t part, uint32_t) { return part; }

uint32_t close_with_end_do(uint32_t part, uint32_t end_do) {
  log_about(3161, end_do);  // "Misplaced END DO statement."
  return part;
}

uint32_t close_do_constructs(uint32_t part) { return part; }

void check_if_construct(uint32_t, uint32_t) {}
void check_case_construct(uint32_t, uint32_t) {}
