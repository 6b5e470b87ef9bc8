// The handler routines that the intrinsic table names (result type,
// argument check, folding, result shape, result length, restricted check),
// declared from sema/intrin/handlers.def.
#pragma once
#include <cstdint>

#include "sema/intrin/inttable.h"

#define INTRIN_DECL_T(name) int32_t name(const int32_t* map);
#define INTRIN_DECL_A(name) int32_t name(NodeId node, const int32_t* map);
#define INTRIN_DECL_F(name) int32_t name(int32_t* map, int32_t dest, int32_t count);
#define INTRIN_DECL_S(name) int32_t name(const int32_t* map, expr_shape* shape);
#define INTRIN_DECL_L(name) int32_t name(const int32_t* map, int32_t* length);
#define INTRIN_DECL_R(name) int32_t name(const int32_t* map, int32_t mode);
#define INTRIN_HANDLER(slot, name) INTRIN_DECL_##slot(name)
#include "sema/intrin/handlers.def"
#undef INTRIN_HANDLER
