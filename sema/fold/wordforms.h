// What the folding calls of the expression semantics and of the intrinsic
// references, in the forms the folding uses (bare node words).
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/query.h"
#include "sema/symid.h"

// The expression semantics on node words.
inline int32_t SemExpEvaluate(int32_t node, int32_t type_kind, int32_t length, int32_t* offset) {
  ValueId value;
  int32_t r = SemExpEvaluate(NodeId::from_word(node), type_kind, length, &value);
  *offset = value.v;
  return r;
}
inline EntityId SemExpGetLiteral(int32_t node, int32_t type_kind, int32_t length) {
  return SemExpGetLiteral(NodeId::from_word(node), type_kind, length);
}
inline EntityId SemExpMakeLiteral(int32_t offset, int32_t type_kind, int32_t length, int32_t node) {
  return SemExpMakeLiteral(ValueId(offset), type_kind, length, NodeId::from_word(node));
}
inline int32_t SemExpGetLen(int32_t node) { return SemExpGetLen(NodeId::from_word(node)); }
inline int32_t SemExpGetByteSize(int32_t node) { return SemExpGetByteSize(NodeId::from_word(node)); }
inline int32_t SemExpCheckContext(int32_t node, int32_t context, int32_t type_kind) {
  return SemExpCheckContext(NodeId::from_word(node), context, type_kind);
}
inline int32_t SemExpIsFunctionRef(int32_t node) { return SemExpIsFunctionRef(NodeId::from_word(node)); }

// The intrinsic references on node words.
#include "sema/intrin/intref.h"
inline int32_t intrinsic_result_source_arg(int32_t node) {
  return intrinsic_result_source_arg(NodeId::from_word(node)).word();
}
inline int32_t check_intrinsic_typeless_args(int32_t type_kind, int32_t length, int32_t node, int32_t mode) {
  return check_intrinsic_typeless_args(type_kind, length, NodeId::from_word(node), mode);
}
