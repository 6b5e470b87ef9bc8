// Restricted expressions: specification and initialization expressions,
// and the CHARACTER length selector of a declaration.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

// mode 1: an initialization expression; mode 0: a specification expression.
int32_t is_restricted_expr(NodeId node, int32_t mode, int32_t allow_local, int32_t in_component);
int32_t SemExpIsScalarIntRestricted(NodeId node, int32_t allow_local);
int32_t SemExpIsConstant(NodeId node);
// Decides the length words of a CHARACTER variable or component.
void check_char_length_selector(NodeId selector, EntityId v);
