// The evaluator table of the elemental intrinsics (sema/intrin/evaltable.def)
// and its kind-column maps.  The evaluators are the run-time library's
// (runtime/ops/qrlelem.c).
#include "sema/intrin/intfold.h"

#define NONE nullptr

const elemental_eval_rows elemental_eval_table = {
    {
#define EVAL_ROW(row, id, label, map, c0, c1, c2, c3) {c0, c1, c2, c3},
#include "sema/intrin/evaltable.def"
    },
    {
#define EVAL_SEARCH(row, id, label, s0, s1, s2, s3, s4) {s0, s1, s2, s3, s4},
#include "sema/intrin/evaltable.def"
    },
};

#undef NONE

// Every kind byte in range that names no kind of its own shares column 0,
// as the maps have it.
const int8_t int_kind_column[9] = {0, 0, 1, 0, 2, 0, 0, 0, 3};
const int8_t real_kind_column[17] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2};

namespace {
constexpr bool uses_real_map[EVAL_ROW_COUNT] = {
#define EVAL_ROW(row, id, label, map, c0, c1, c2, c3) EVAL_MAP_##map,
#define EVAL_MAP_int false
#define EVAL_MAP_real true
#include "sema/intrin/evaltable.def"
#undef EVAL_MAP_int
#undef EVAL_MAP_real
};
}  // namespace

bool eval_row_uses_real_map(EvalRow row) { return row >= 0 && row < EVAL_ROW_COUNT && uses_real_map[row]; }

qrl_eval_fn eval_entry(EvalRow row, int kind_byte) {
  if (row < 0 || row >= EVAL_ROW_COUNT || kind_byte < 0) return nullptr;
  int column;
  if (uses_real_map[row]) {
    if (kind_byte >= static_cast<int>(sizeof real_kind_column)) return nullptr;
    column = real_kind_column[kind_byte];
  } else {
    if (kind_byte >= static_cast<int>(sizeof int_kind_column)) return nullptr;
    column = int_kind_column[kind_byte];
  }
  if (column < 0) return nullptr;
  return elemental_eval_table.rows[row][column];
}

qrl_search_fn search_entry(EvalSearch row, int int_size) {
  int slot = int_size / 2;
  if (row < 0 || row >= EVAL_SEARCH_COUNT || slot < 0 || slot >= EVAL_SEARCH_SLOTS) return nullptr;
  return elemental_eval_table.search[row][slot];
}
