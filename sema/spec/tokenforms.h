// The derived-type, COMMON and EQUIVALENCE code keeps tokens as words;
// these forms hand them to the declaration routines, which take handles.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"
#include "sema/spec/decl.h"
#include "sema/module/modfile.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/semutl.h"
#include "sema/symid.h"

inline void apply_array_spec(EntityId v, int32_t array_spec, int32_t token) {
  apply_array_spec(v, array_spec, TokenId::from_word(token));
}
inline int give_dimension(EntityId v, int32_t array_spec, int32_t token) {
  return give_dimension(v, array_spec, TokenId::from_word(token));
}
inline int check_pointer_shape(EntityId v, int32_t token) { return check_pointer_shape(v, TokenId::from_word(token)); }
inline void check_initialization(EntityId v, int32_t expr, int32_t token) {
  check_initialization(v, expr, TokenId::from_word(token));
}
