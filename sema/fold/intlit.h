// INTEGER literal constants: their storage in the value table in the
// literal's kind (raised when the value does not fit), the folding of
// -2147483648 written as a unary minus, and the warning for a raised
// literal given to a default INTEGER target.
#pragma once
#include <cstdint>

// Stores the value of an INT_LITERAL or NEG_INT_LITERAL node in its kind,
// raising the node's kind byte when needed (5609, 5610, 6014, 7133);
// answers the value-table offset.
int32_t store_int_literal(int32_t node);
// 1 when the UNARY_OP node is the unary minus of the literal 2147483648
// without kind parameter, which it folds into INTEGER(4) -2147483648.
int32_t fold_most_negative_int4(int32_t node);
// 6538 for a raised literal without kind parameter given to an INTEGER
// target whose kind is not the default one.
void check_default_kind_fit(int32_t type_kind, int32_t node);
