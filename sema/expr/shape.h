// The shape of an expression: its rank and up to 20 extents, each -1 when
// it is not fixed at compile time.
#pragma once
#include <cstdint>

constexpr int EXPR_SHAPE_EXTENTS = 20;

struct expr_shape {
  int32_t rank = 0;
  int32_t extent[EXPR_SHAPE_EXTENTS] = {};
};
