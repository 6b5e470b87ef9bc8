// Folding of the array inquiry and reshaping intrinsics: SHAPE, SIZE,
// LBOUND, UBOUND from declared bounds or known shapes, RESHAPE and TRANSFER
// on the byte images of evaluated constants.
#include <cstdio>
#include <cstring>
#include <vector>

#include "diag/msgnames.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/query.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "sema/symtab.h"
#include "support/interr.h"

using namespace intfold;

namespace {

NodeId node_of(int32_t node) { return NodeId::from_word(node); }

// The dimension asked for: 0 without DIM, 1 to the rank of ARRAY, or -1
// when the reference is not folded (DIM not constant, or out of range after
// 5534).
int32_t chosen_dimension(int32_t array, int32_t dim) {
  if (!dim) return 0;
  int32_t v = evaluate(dim, TK_INT4);
  if (v < 0) return -1;
  int32_t d = read_i4(v);
  if (d < 1 || d > node_rank(array)) {
    diag_at(msg::DIMENSION_IS_OUT_OF_RANGE, node_of(dim));
    return -1;
  }
  return d;
}

// One bound of a declared dimension: the constant, else the value of its
// expression; false when there is none or it is not constant.
bool declared_bound(EntityId dim, bool upper, int32_t* value) {
  uint32_t attrs = sym_bits(dim, dim_f::attrs);
  if (attrs & (upper ? UPPER_IS_CONSTANT : LOWER_IS_CONSTANT)) {
    *value = sym_word(dim, upper ? dim_f::constant_upper_bound : dim_f::constant_lower_bound);
    return true;
  }
  int32_t expr = sym_word(dim, upper ? dim_f::expr_upper_bound : dim_f::expr_lower_bound);
  if (!expr) return false;
  int32_t v = evaluate(expr, TK_INT4);
  if (v < 0) return false;
  *value = read_i4(v);
  return true;
}

// LBOUND and UBOUND: never more than count elements are stored; more bounds
// than count leave the reference unfolded.
int32_t fold_bound(bool upper, int32_t* map, int32_t dest, int32_t count) {
  int32_t array = map[0];
  if (!array || has_open_bounds(array)) return 0;
  int32_t d = chosen_dimension(array, map[1]);
  if (d < 0) return 0;
  int32_t e = array;
  if (kind_of(node_of(e)) == AST_DATA_REF) e = get_field(node_of(e), FLD_data_ref_ast_part_ref).word();
  int32_t rank = node_rank(e), stored = 0;
  EntityId v = node_entity(e);
  if (kind_of(node_of(e)) == AST_NAME && v && entity_kind(v) == VARIABLE_KIND) {
    EntityId dim = sym_ent(v, var_f::dimension_list);
    for (int32_t j = 1; j <= rank && dim; ++j, dim = sym_ent(dim, dim_f::next)) {
      if (d != 0 && d != j) continue;
      if (stored >= count) return 0;
      int32_t b;
      if (!declared_bound(dim, upper, &b)) return 0;
      store_int(at(dest) + int64_t{stored++} * int_size(), b);
    }
  } else {
    expr_shape shape;
    if (upper) {
      SemExpGetShape(node_of(e), &shape);
      if (!SemExpShapeKnown(shape)) return 0;
    }
    for (int32_t j = 1; j <= rank; ++j) {
      if (d != 0 && d != j) continue;
      if (stored >= count) return 0;
      int32_t b = 1;
      if (upper) b = j <= EXPR_SHAPE_EXTENTS ? shape.extent[j - 1] : -1;
      if (b < 0) return 0;
      store_int(at(dest) + int64_t{stored++} * int_size(), b);
    }
  }
  return stored == count ? 1 : 0;
}

// The byte size of one element of type_kind for the node's values.
int32_t element_bytes(int32_t node, int32_t type_kind) {
  switch (type_of(type_kind)) {
    case TYPE_DERIVED: return SemExpGetByteSize(node_of(node));
    case TYPE_CHARACTER: return SemExpGetLen(node_of(node));
    case TYPE_COMPLEX: return 2 * kind_of(type_kind);
    default: return kind_of(type_kind);
  }
}

}  // namespace

int32_t fold_shape(int32_t* map, int32_t dest, int32_t count) {
  int32_t source = map[0];
  if (count != node_rank(source)) fatal_error("SHAPE: sizes don't match");
  expr_shape shape;
  SemExpGetShape(node_of(source), &shape);
  if (!SemExpShapeKnown(shape) || has_open_bounds(source)) return 0;
  for (int32_t j = 0; j < count && j < EXPR_SHAPE_EXTENTS; ++j)
    store_int(at(dest) + int64_t{j} * int_size(), shape.extent[j]);
  return count <= EXPR_SHAPE_EXTENTS ? 1 : 0;
}

int32_t fold_size(int32_t* map, int32_t dest, int32_t) {
  int32_t array = map[0];
  if (!array || has_open_bounds(array)) return 0;
  int32_t d = chosen_dimension(array, map[1]);
  if (d < 0) return 0;
  int32_t n = SemExpGetExtent(node_of(array), d);
  if (n < 0) return 0;
  store_int(at(dest), n);
  return 1;
}

int32_t fold_lbound(int32_t* map, int32_t dest, int32_t count) { return fold_bound(false, map, dest, count); }
int32_t fold_ubound(int32_t* map, int32_t dest, int32_t count) { return fold_bound(true, map, dest, count); }

int32_t fold_reshape(int32_t* map, int32_t dest, int32_t count) {
  int32_t source = map[0], shape_arg = map[1], pad = map[2], order_arg = map[3];
  int32_t t = map[MAP_TYPE_KIND] ? map[MAP_TYPE_KIND] : node_type_kind(source);
  int32_t src = evaluate(source, t);
  if (src < 0) return 0;
  int32_t f = SemExpGetExtent(node_of(source), 0);
  int32_t shp = evaluate(shape_arg, TK_INT4);
  if (shp < 0 || f < 0) return 0;
  int32_t dims = SemExpGetExtent(node_of(shape_arg), 0);
  // A SHAPE of no elements (SHAPE of a scalar) gives no result to fold.
  if (dims < 1) return 0;
  if (dims > EXPR_SHAPE_EXTENTS) dims = EXPR_SHAPE_EXTENTS;
  int32_t q = 0, padv = -1;
  if (pad) {
    if ((padv = evaluate(pad, t)) < 0) return 0;
    q = SemExpGetExtent(node_of(pad), 0);
    if (q < 0) return 0;
  }
  if ((!pad || q == 0) && f < count) return 0;
  std::vector<int32_t> order(static_cast<size_t>(dims));
  if (order_arg) {
    int32_t ord = evaluate(order_arg, TK_INT4);
    if (ord < 0) return 0;
    if (SemExpGetExtent(node_of(order_arg), 0) != dims) {
      diag_at(msg::K5536_ORDER_MUST_BE_THE_SAME, node_of(order_arg));
      return 0;
    }
    std::vector<bool> seen(static_cast<size_t>(dims) + 1, false);
    for (int32_t i = 0; i < dims; ++i) {
      int32_t o = read_i4(ord, i);
      if (o < 1 || o > dims) {
        diag_at(msg::K5537_ORDER_CONTAINS_AN_OUT_OF, node_of(order_arg));
        return 0;
      }
      if (seen[o]) {
        diag_at(msg::ORDER_CONTAINS_A_DUPLICATE_ENTRY, node_of(order_arg));
        return 0;
      }
      seen[o] = true;
      order[i] = o;
    }
  } else {
    for (int32_t i = 0; i < dims; ++i) order[i] = i + 1;
  }
  std::vector<int64_t> extent(static_cast<size_t>(dims) + 1), mult(static_cast<size_t>(dims) + 1),
      period(static_cast<size_t>(dims) + 1);
  int64_t product = 1;
  for (int32_t i = 1; i <= dims; ++i) {
    extent[i] = read_i4(shp, i - 1);
    // A negative extent is refused; so is a count that is not the shape's.
    if (extent[i] < 0) return 0;
    product *= extent[i];
    if (product > INT32_MAX) return 0;
  }
  if (product != count) return 0;
  int32_t size = element_bytes(source, t);
  if (size < 0 || (pad && element_bytes(pad, t) != size)) return 0;
  mult[1] = 1;
  period[1] = 1;
  for (int32_t i = 2; i <= dims; ++i) {
    mult[i] = extent[i - 1] * mult[i - 1];
    period[i] = period[i - 1] * extent[order[i - 2]];
  }
  bool trace = debug_keyword("reshape");
  for (int64_t k = 0; k < count; ++k) {
    int64_t offset = 0;
    for (int32_t i = 1; i <= dims; ++i) offset += ((k / period[i]) % extent[order[i - 1]]) * mult[order[i - 1]];
    const uint8_t* from = k < f ? at(src) + k * size : at(padv) + ((k - f) % q) * size;
    uint8_t* to = at(dest) + offset * size;
    memmove(to, from, static_cast<size_t>(size));
    if (trace) {
      printf("arg_size=%d copying: '", size);
      for (int32_t b = 0; b < size; ++b) printf("%02x ", from[b]);
      printf("'\n");
    }
  }
  if (trace) {
    printf("Result:\n");
    int64_t bytes = int64_t{count} * size;
    for (int64_t b = 0; b < bytes; ++b) {
      printf("%02x ", at(dest)[b]);
      if (b % 16 == 15) printf("\n");
    }
    printf("\n");
    fflush(stdout);
  }
  return 1;
}

// The result's bytes from the first bytes of SOURCE; a SOURCE shorter than
// the result leaves zero bytes after its own.
int32_t fold_transfer(int32_t* map, int32_t dest, int32_t count) {
  int32_t source = map[0], mold = map[1], size_arg = map[2];
  int32_t src = evaluate(source, 0);
  if (src < 0) return 0;
  if (size_arg && evaluate(size_arg, 0) < 0) return 0;
  int32_t size = element_bytes(mold, node_type_kind(mold));
  int32_t source_size = SemExpGetByteSize(node_of(source));
  int32_t source_count = SemExpGetExtent(node_of(source), 0);
  if (size < 0 || source_size < 0 || source_count < 0) return 0;
  int64_t want = int64_t{count} * size, have = int64_t{source_count} * source_size;
  memset(at(dest), 0, static_cast<size_t>(want));
  memmove(at(dest), at(src), static_cast<size_t>(have < want ? have : want));
  return 1;
}
