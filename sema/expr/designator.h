// Designators: names, structure components, substrings and subscripted
// references (array elements and sections, substrings of scalars), with the
// constant checks of substring bounds and subscripts.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

int32_t SemExpName(NodeId node, int32_t context);
int32_t SemExpCheckArrayRef(NodeId node, EntityId entity, int32_t context);
int32_t SemExpComponentRef(NodeId node, int32_t context);
int32_t SemExpSubstring(NodeId node, int32_t context);
int32_t SemExpCheckSubstringRange(NodeId node, int32_t context);

int32_t SemExpSubscriptedRef(NodeId node, int32_t context);
int32_t SemExpClassifyRef(NodeId node, EntityId entity, int32_t context);
int32_t SemExpSubstringOfScalar(NodeId node, EntityId entity, int32_t context);
int32_t SemExpArrayRef(NodeId node, EntityId entity, int32_t context);
int32_t SemExpCheckTriplet(NodeId triplet);
// 0: nothing to report; a subscript node: out of bounds, with the value and
// the dimension's bounds in the outputs; the reference node itself: a fault
// already reported.
NodeId SemExpCheckConstSubscripts(NodeId node, int32_t context, int32_t* value, int32_t* lower, int32_t* upper);

// The cross-reference usage kind of a reference in a context.
int SemExpXrefUsage(int32_t context);
