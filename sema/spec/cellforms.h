// The DATA and HPF code keeps AST cells as words; these forms hand its
// words to the designator services, the HPF align dummies, the array
// reference check and the array-bound evaluation, which take handles.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/expr/designator.h"
#include "sema/spec/decl.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/semutl.h"
#include "sema/symid.h"

inline int32_t SemUtlEvalSubscripts(int32_t node, section_walk* w) {
  return SemUtlEvalSubscripts(NodeId::from_word(node), w);
}
inline int32_t SemUtlRefInit(int32_t node, ref_walk* r, int32_t* element_size) {
  return SemUtlRefInit(NodeId::from_word(node), r, element_size);
}
inline void number_align_dummies(int32_t align_source_list) {
  number_align_dummies(ListId::from_word(align_source_list));
}
inline void unbind_align_dummies(int32_t align_source_list) {
  unbind_align_dummies(ListId::from_word(align_source_list));
}
inline int32_t SemExpCheckArrayRef(int32_t node, EntityId e, int32_t context) {
  return SemExpCheckArrayRef(NodeId::from_word(node), e, context);
}
inline void eval_array_bound(int32_t is_component, int32_t pointee_mode, int32_t bound, int32_t is_lower,
                             int32_t* value, int32_t* is_constant, int32_t* is_valid, int32_t* expr) {
  ARRAY_BOUND b;
  eval_array_bound(is_component, pointee_mode, bound, is_lower, &b);
  *value = b.value;
  *is_constant = b.is_constant;
  *is_valid = b.is_valid;
  *expr = b.expr;
}
