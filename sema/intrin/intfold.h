// Folding of intrinsic references and the checks of their arguments: the
// entry points that the expression semantics calls, the shared integer
// store, the conversion rows, the evaluator table of the elemental
// intrinsics with its kind-column maps, and the small helpers that the
// handlers share (sema/intrin/fold*.cpp, argcheck.cpp, restricted.cpp).
// The handlers themselves are declared from sema/intrin/handlers.def.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "runtime/ops/qrlelem.h"
#include "sema/symid.h"

// ---- the entry points -------------------------------------------------------

// Evaluates a constant reference to a foldable intrinsic function into the
// value table at *result (count elements, reserved by the caller); 1 when
// every element was written, 0 when the reference is not folded.  At a
// standard language level it reports the non-standard use (7272, 7273).
int32_t fold_intrinsic_ref(NodeId node, ValueId* result, int32_t count);
// Whether the reference may stand in a restricted expression of the mode
// (1: a constant expression); reports 5567 for an intrinsic that may not.
int32_t is_restricted_intrinsic_ref(NodeId node, int32_t mode);
// The type-conversion rows (INT, REAL, DBLE, CMPLX, ...): X (and Y) of the
// map converted to the reference's type_kind.
int32_t fold_conversion(int32_t* map, int32_t dest, int32_t count, int32_t type_kind);
// One element of the default INTEGER kind (the option intsize) at address:
// the low-order bytes of the value, or the two-word INTEGER(8) form.
void store_int(void* address, int32_t value);

// ---- the evaluator table ----------------------------------------------------

enum EvalRow : int {
#define EVAL_ROW(row, id, label, map, c0, c1, c2, c3) EVAL_##id = row,
#include "sema/intrin/evaltable.def"
  EVAL_ROW_COUNT
};
enum EvalSearch : int {
#define EVAL_SEARCH(row, id, label, s0, s1, s2, s3, s4) EVAL_SEARCH_##id = row,
#include "sema/intrin/evaltable.def"
  EVAL_SEARCH_COUNT
};
constexpr int EVAL_COLUMNS = 4;
constexpr int EVAL_SEARCH_SLOTS = 5;

struct elemental_eval_rows {
  qrl_eval_fn rows[EVAL_ROW_COUNT][EVAL_COLUMNS];
  qrl_search_fn search[EVAL_SEARCH_COUNT][EVAL_SEARCH_SLOTS];
};
extern const elemental_eval_rows elemental_eval_table;
// Kind byte to column; an entry of -1 marks no column.  Kind bytes beyond
// the maps have none either.
extern const int8_t int_kind_column[9];
extern const int8_t real_kind_column[17];
// Whether the row is indexed through real_kind_column (else int_kind_column).
bool eval_row_uses_real_map(EvalRow row);
// The evaluator of the row for a kind byte; null when the kind byte has no
// column or the column is empty.
qrl_eval_fn eval_entry(EvalRow row, int kind_byte);
// The string search of the row for the default INTEGER size in bytes (2, 4,
// 8); null for an empty slot.
qrl_search_fn search_entry(EvalSearch row, int int_size);

// ---- helpers shared by the handlers -----------------------------------------

namespace intfold {

constexpr int32_t TK_INT4 = 0x104;
constexpr int32_t TK_LOG4 = 0x404;
constexpr int32_t TK_CHAR1 = 0x501;
// Map slot of the reference's type_kind during a call by fold_intrinsic_ref.
constexpr int MAP_TYPE_KIND = 9;

int node_type(int32_t node);
int node_kind_byte(int32_t node);
int node_rank(int32_t node);
int32_t node_type_kind(int32_t node);
EntityId node_entity(int32_t node);
// 1 for an array argument (its elements walked), 0 for a scalar.
int32_t step_of(int32_t node);
// The argument's constant value converted to type_kind (0: its own) and
// length (-1: its own) in fresh value-table space: its offset, or -1 when
// it is not constant.
int32_t evaluate(int32_t node, int32_t type_kind, int32_t length = -1);
// The address of a value-table offset: read again after anything that may
// take value-table space.
uint8_t* at(int32_t offset);
int32_t read_i4(int32_t offset, int32_t index = 0);
// Fresh value-table space of the byte count.
int32_t take_space(int64_t bytes);
// The default INTEGER kind's byte size.
int32_t int_size();
// The entity of a VARIABLE argument, none otherwise.
EntityId variable_of(int32_t node);
// Whether a VARIABLE argument has bits of variable_attrs.
bool variable_has(int32_t node, uint32_t bits);
// A VARIABLE with deferred, assumed or assumed-size shape.
bool has_open_bounds(int32_t node);
// The trace keyword test of the file's debug-keyword list.
bool debug_keyword(const char* keyword);

}  // namespace intfold
