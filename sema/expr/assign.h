// Assignment, pointer assignment and the compatibility of values with
// targets.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

int32_t SemExpAssignment(NodeId statement);
int32_t SemExpPointerAssignment(NodeId statement);
int32_t SemExpIsAssignable(NodeId value, NodeId target, int32_t target_type_kind, EntityId target_entity);
int32_t SemExpCheckValueForEntity(NodeId value, EntityId entity, int32_t length, int32_t context);
EntityId SemExpDerivedType(NodeId node);
int32_t SemExpFindVectorSubscript(NodeId node, NodeId* subscript);
// The names other parts use for the same two routines.
inline EntityId SemExpCharLength(NodeId node) { return SemExpDerivedType(node); }
inline int32_t SemExpFindArrayArgument(NodeId node, NodeId* subscript) { return SemExpFindVectorSubscript(node, subscript); }
