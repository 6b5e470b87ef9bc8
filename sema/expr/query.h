// Shape, length, extent and byte-size queries on typed expression nodes.
// Unknown quantities are -1 (a CHARACTER constructor without a known element
// length -2); a null node or a node kind outside the lists stops the
// compiler.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/expr/shape.h"
#include "sema/symid.h"

int32_t SemExpGetShape(NodeId node, expr_shape* shape);  // always 1
// Rank 0: 1.  i = 0: the element count (-1 when an extent is unknown or
// the count does not fit 32 bits); i >= 1: extent i.
int32_t SemExpGetExtent(NodeId node, int32_t i);
int64_t SemExpShapeSize(const expr_shape& shape);
int32_t SemExpShapeKnown(const expr_shape& shape);
int32_t SemExpShapesConform(const expr_shape& a, const expr_shape& b);
int32_t SemExpShapesConformAst(NodeId a, NodeId b);
void SemExpEntityShape(EntityId e, expr_shape* shape);
int32_t SemExpEntityElementCount(EntityId e);
NodeId SemExpDataRefShapePart(NodeId data_ref);
int32_t SemExpGetLen(NodeId node);
void SemExpMaxElementLength(NodeId node, int32_t* length);
int32_t SemExpGetByteSize(NodeId node);
int32_t SemExpIsFunctionRef(NodeId node);
