#include "parser/nesting.h"

int32_t block_stack_depth = 0;
int32_t max_case_values = 0;
