// Construct-nesting state that the parse of every unit starts afresh.
#pragma once
#include <cstdint>

extern int32_t block_stack_depth;  // open DO blocks on the block stack
extern int32_t max_case_values;    // largest number of case value ranges in one CASE construct
