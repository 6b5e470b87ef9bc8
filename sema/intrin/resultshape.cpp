// The result-shape handlers of the foldable intrinsic functions and the
// result-length handlers of the functions whose character length depends
// on their actuals.  Each answers 1 when it stored a known shape or
// length, 0 when it is not known.
#include <cstring>
#include <vector>

#include "parser/nodes.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/query.h"
#include "sema/intrin/handlers.h"
#include "sema/symtab.h"
#include "sema/values.h"

using semexp::rank;

namespace {

NodeId arg(const int32_t* map, int i) { return NodeId::from_word(map[i]); }

bool known_shape(NodeId a, expr_shape* shape) {
  expr_shape s;
  if (!SemExpGetShape(a, &s) || !SemExpShapeKnown(s)) return false;
  *shape = s;
  return true;
}

int32_t scalar(expr_shape* shape) {
  shape->rank = 0;
  return 1;
}

// The value table's top goes back after an evaluation whose value has been
// read.
struct TopMark {
  int32_t top = value_table.value_table_top;
  ~TopMark() { set_value_table_top(top); }
};

// A constant INTEGER(4) scalar.
bool int4_value(NodeId a, int32_t* value) {
  TopMark mark;
  ValueId v;
  if (rank(a) != 0 || !SemExpEvaluate(a, 260, -1, &v)) return false;
  *value = value_word(v, 0);
  return true;
}

// The shape of the first array among the given actuals; all must have a
// known shape.  Rank 0 when none is an array.
int32_t first_array_shape(const int32_t* map, int n, expr_shape* shape) {
  bool all_scalar = true;
  for (int i = 0; i < n; ++i)
    if (rank(arg(map, i)) != 0) all_scalar = false;
  if (all_scalar) return scalar(shape);
  expr_shape s[3];
  for (int i = 0; i < n; ++i)
    if (!known_shape(arg(map, i), &s[i])) return 0;
  for (int i = 0; i < n; ++i)
    if (s[i].rank != 0) {
      *shape = s[i];
      return 1;
    }
  return scalar(shape);
}

// The element size of an actual: its length for CHARACTER, twice its kind
// for COMPLEX, its kind otherwise; -1 when unknown.
int64_t element_bytes(NodeId a) {
  int t = semexp::type(a);
  if (t == TYPE_CHARACTER) return SemExpGetLen(a);
  if (t == TYPE_COMPLEX) return 2 * semexp::kind_byte(a);
  // A structure has no kind byte: its type's size.
  if (t == TYPE_DERIVED) return SemExpGetByteSize(a);
  return semexp::kind_byte(a);
}

int32_t length_of(NodeId a, int32_t* length) {
  int32_t n = SemExpGetLen(a);
  if (n < 0) return 0;
  *length = n;
  return 1;
}

}  // namespace

// ---- shapes ------------------------------------------------------------------------

int32_t result_shape_first(const int32_t* map, expr_shape* shape) {
  return known_shape(arg(map, 0), shape) ? 1 : 0;
}

int32_t result_shape_scalar(const int32_t*, expr_shape* shape) { return scalar(shape); }

int32_t result_shape_two(const int32_t* map, expr_shape* shape) {
  if (!map[1]) return result_shape_first(map, shape);
  return first_array_shape(map, 2, shape);
}

int32_t result_shape_three(const int32_t* map, expr_shape* shape) {
  if (!map[2]) return result_shape_two(map, shape);
  return first_array_shape(map, 3, shape);
}

int32_t result_shape_any(const int32_t* map, expr_shape* shape) {
  for (int i = 0; map[i]; ++i) {
    NodeId a = arg(map, i);
    if (rank(a) != 0) return known_shape(a, shape) ? 1 : 0;
  }
  return scalar(shape);
}

int32_t result_shape_lbound(const int32_t* map, expr_shape* shape) {
  if (map[1]) return scalar(shape);
  shape->rank = 1;
  shape->extent[0] = rank(arg(map, 0));
  return 1;
}

int32_t result_shape_ubound(const int32_t* map, expr_shape* shape) { return result_shape_lbound(map, shape); }

int32_t result_shape_shape(const int32_t* map, expr_shape* shape) {
  shape->rank = 1;
  shape->extent[0] = rank(arg(map, 0));
  return 1;
}

int32_t result_shape_reshape(const int32_t* map, expr_shape* shape) {
  NodeId s = arg(map, 1);
  if (rank(s) != 1) return 0;
  int32_t n = SemExpGetExtent(s, 0);
  if (n < 0 || n > EXPR_SHAPE_EXTENTS) return 0;
  TopMark mark;
  ValueId v;
  if (!SemExpEvaluate(s, 260, -1, &v)) return 0;
  shape->rank = n;
  for (int32_t i = 0; i < n; ++i) shape->extent[i] = value_word(v, 4 * i);
  return 1;
}

int32_t result_shape_transfer(const int32_t* map, expr_shape* shape) {
  NodeId source = arg(map, 0), mold = arg(map, 1);
  if (rank(mold) == 0 && !map[2]) return scalar(shape);
  if (map[2]) {
    int32_t size = 0;
    if (!int4_value(arg(map, 2), &size)) return 0;
    shape->rank = 1;
    shape->extent[0] = size;
    return 1;
  }
  // The elements of the whole source: one for a scalar, the product of
  // every extent for an array (what extent 0 gives).
  int64_t count = SemExpGetExtent(source, 0);
  int64_t from = element_bytes(source), to = element_bytes(mold);
  if (count < 0 || from < 0 || to <= 0) return 0;
  int64_t total = from * count;
  int64_t extent = total / to + (total % to != 0 ? 1 : 0);
  if (extent > INT32_MAX) return 0;
  shape->rank = 1;
  shape->extent[0] = static_cast<int32_t>(extent);
  return 1;
}

// ---- lengths -----------------------------------------------------------------------

int32_t result_length_trim(const int32_t* map, int32_t* length) {
  NodeId s = arg(map, 0);
  int32_t n = SemExpGetLen(s);
  if (n < 0 || rank(s) != 0) return 0;
  TopMark mark;
  ValueId v;
  if (!SemExpEvaluate(s, semexp::type_kind(s), n, &v)) return 0;
  const uint8_t* text = value_bytes(v);
  while (n > 0 && text[n - 1] == ' ') --n;
  *length = n;
  return 1;
}

int32_t result_length_repeat(const int32_t* map, int32_t* length) {
  int32_t copies = 0, n = SemExpGetLen(arg(map, 0));
  if (n < 0 || !int4_value(arg(map, 1), &copies) || copies < 0) return 0;
  int64_t total = int64_t{n} * copies;
  if (total > INT32_MAX) return 0;
  *length = static_cast<int32_t>(total);
  return 1;
}

// ACHAR's result has length 1 whatever its argument, also one that is
// not constant (the DO variable of an implied DO, say): an unknown length
// made a constant constructor of such items fold to the wrong length.
int32_t result_length_achar(const int32_t*, int32_t* length) {
  *length = 1;
  return 1;
}

int32_t result_length_one(const int32_t*, int32_t* length) {
  *length = 1;
  return 1;
}

int32_t result_length_string(const int32_t* map, int32_t* length) { return length_of(arg(map, 0), length); }

int32_t result_length_source(const int32_t* map, int32_t* length) {
  if (semexp::type(arg(map, 0)) != TYPE_CHARACTER) return 0;
  return length_of(arg(map, 0), length);
}

int32_t result_length_mold(const int32_t* map, int32_t* length) {
  if (semexp::type(arg(map, 1)) != TYPE_CHARACTER) return 0;
  return length_of(arg(map, 1), length);
}
