// Literal constants: their type and kind, their value and their entity.
#pragma once
#include <cstdint>

#include "parser/handles.h"

// The value-table offset (any value but 1) when valid, 1 when invalid.  In
// context 15 (a DATA value) no LITERAL entity is made.
int32_t SemExpLiteral(NodeId node, int32_t context);
int32_t SemExpCheckTypelessDigits(NodeId node);
