// What the semantic driver calls of the statement semantics.
#pragma once
#include <cstdint>

// Analyses the executable part of a program part with the unit's scope
// current, keeping semantic_position up to date.
void executable_stmts(int32_t program_part);
// The shared INT_LITERAL node of the INTEGER(4) constant 1, given its
// literal entity when it has none yet.
int32_t ast_int_one();
