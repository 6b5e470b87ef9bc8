// The checks and actions of the conditional compilation facility that the
// semantics call in the pre-pass.  Nodes are AST cell indexes; entities
// signed entity numbers.
#pragma once
#include <cstdint>

// 1 when an expression is valid CCF in a context (113 to 118), else 0.
int ccf_check_expr(int32_t node, int context);
// Checks and performs a CCF assignment statement.
void ccf_assignment(int32_t stmt);
// Checks and prints one output item of a CCF PRINT statement.
void ccf_print(int32_t stmt, int32_t item);
// Evaluates an IF construct's conditions and records the inactive lines.
void ccf_if_construct(int32_t construct);
// Checks of a type declaration statement and of one entity declaration;
// both answer 1.
int ccf_check_type_decl(int32_t stmt);
int ccf_check_attributes(int32_t entity_decl);
// Gives a CCF variable its initial value.
void ccf_declare_variable(int32_t entity, int32_t initial_value, int32_t name_token);
