// What the production actions of the grammar areas share: the right-hand
// side of the production being reduced, and the operations on expressions
// that several areas apply.
#pragma once
#include <cstdint>

#include "parser/nodes.h"
#include "parser/parser.h"

// $i of the production being reduced (1-based); $$ is rhs(1).
inline int32_t& rhs(int i) { return PARSE_STACK[rhs_start + i - 1]; }
inline uint32_t rhs_node(int i) { return static_cast<uint32_t>(PARSE_STACK[rhs_start + i - 1]); }
inline void set_result(uint32_t node) { PARSE_STACK[rhs_start] = static_cast<int32_t>(node); }

// The precedence of an operator kind (11 the tightest, 0 for none).
int operator_precedence(int32_t kind);
// A unary operation of an operator node over an operand: a plus or minus
// becomes unary, a minus over an integer or real literal is folded into a
// negative literal.
uint32_t unary_operation(uint32_t op, uint32_t operand);
uint32_t binary_operation(uint32_t left, uint32_t op, uint32_t right);
// The operator node of an intrinsic operator token; relational tokens are
// given their letter form (code and text) first.
uint32_t operator_from_token(int32_t token);
// A literal becomes negative: its token is re-coded and entered again.
void make_negative_literal(uint32_t literal);
