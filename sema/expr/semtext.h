// Type, kind and shape texts for the inserts of semantic messages.  Each
// routine answers the text; a derived type's name may have up to 250
// characters, so no fixed buffer is involved.
#pragma once
#include <cstdint>
#include <string>

#include "sema/expr/shape.h"
#include "sema/symid.h"

std::string SemMsgTypeText(int type);
std::string SemMsgKindText(int kind);
std::string SemMsgTypeKindText(int32_t type_kind);
std::string SemMsgExprTypeText(int32_t node);
std::string SemMsgExprTypeKindText(int32_t node);
std::string SemMsgEntityTypeText(EntityId e);
std::string SemMsgShapeText(const expr_shape& shape);

// The parts of an expression node's TKR word and its symbol word.
int expr_type(int32_t node);
int expr_kind(int32_t node);
int expr_rank(int32_t node);
EntityId expr_symbol(int32_t node);
// The DERIVED_TYPE entity that types a node of derived type, or 0.
EntityId expr_derived_type(int32_t node);
