// The result-type handlers of the transformational and array-valued
// intrinsic functions: type, kind and rank from the actuals' TKR words.
// Each takes the argument map by keyword position and answers the result's
// TKR word.  INTEGER results are INTEGER(4); Intrinsic_Result gives them the
// default kind where the specific says so.
#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/operators.h"
#include "sema/expr/query.h"
#include "sema/intrin/handlers.h"
#include "sema/symtab.h"

using semexp::rank;
using semexp::tkr;

namespace {

NodeId arg(const int32_t* map, int i) { return NodeId::from_word(map[i]); }

int32_t word(int type, int kind, int r) {
  return static_cast<int32_t>(static_cast<uint32_t>(type & 0xff) | static_cast<uint32_t>(kind & 0xff) << 8 |
                              static_cast<uint32_t>(r & 0xffff) << 16);
}

// The type and kind of an actual with another rank.
int32_t like(NodeId a, int r) { return word(semexp::type(a), semexp::kind_byte(a), r); }

// The rank of a reduction along DIM: 0 when DIM is absent or the array is a
// vector, else one less than the array's.
int reduced_rank(const int32_t* map, int array, int dim) {
  int r = rank(arg(map, array));
  return !map[dim] || r == 1 ? 0 : r - 1;
}

int32_t arith(const int32_t* map, int r) {
  NodeId a = arg(map, 0), b = arg(map, 1);
  int32_t tk = SemExpArithResultType(semexp::type(a), semexp::type(b), semexp::kind_byte(a), semexp::kind_byte(b));
  return word(type_of(tk), kind_of(tk), r);
}

}  // namespace

// ALL, ANY (MASK, DIM): LOGICAL of MASK's kind.
int32_t result_type_all(const int32_t* map) {
  return word(TYPE_LOGICAL, semexp::kind_byte(arg(map, 0)), reduced_rank(map, 0, 1));
}
int32_t result_type_any(const int32_t* map) { return result_type_all(map); }
// COUNT (MASK, DIM).
int32_t result_type_count(const int32_t* map) { return word(TYPE_INTEGER, 4, reduced_rank(map, 0, 1)); }
// CSHIFT, EOSHIFT (ARRAY, ...).
int32_t result_type_cshift(const int32_t* map) { return like(arg(map, 0), rank(arg(map, 0))); }
int32_t result_type_eoshift(const int32_t* map) { return result_type_cshift(map); }
// DOT_PRODUCT (VECTOR_A, VECTOR_B).
int32_t result_type_dot_product(const int32_t* map) { return arith(map, 0); }
// LEN_TRIM (STRING).
int32_t result_type_len_trim(const int32_t* map) { return word(TYPE_INTEGER, 4, rank(arg(map, 0))); }
// LBOUND, UBOUND (ARRAY, DIM).
int32_t result_type_lbound(const int32_t* map) { return word(TYPE_INTEGER, 4, map[1] ? 0 : 1); }
int32_t result_type_ubound(const int32_t* map) { return result_type_lbound(map); }
// MATMUL (MATRIX_A, MATRIX_B).
int32_t result_type_matmul(const int32_t* map) {
  return arith(map, rank(arg(map, 0)) == 1 || rank(arg(map, 1)) == 1 ? 1 : 2);
}
// MAXLOC, MINLOC.
int32_t result_type_maxloc(const int32_t*) { return word(TYPE_INTEGER, 4, 1); }
int32_t result_type_minloc(const int32_t*) { return word(TYPE_INTEGER, 4, 1); }
// MAXVAL, MINVAL, PRODUCT, SUM (ARRAY, DIM, MASK).
int32_t result_type_maxval(const int32_t* map) { return like(arg(map, 0), reduced_rank(map, 0, 1)); }
int32_t result_type_minval(const int32_t* map) { return result_type_maxval(map); }
int32_t result_type_product(const int32_t* map) { return result_type_maxval(map); }
int32_t result_type_sum(const int32_t* map) { return result_type_maxval(map); }
// PACK (ARRAY, MASK, VECTOR).
int32_t result_type_pack(const int32_t* map) { return like(arg(map, 0), 1); }
// RESHAPE (SOURCE, SHAPE, PAD, ORDER): the rank is SHAPE's element count.
int32_t result_type_reshape(const int32_t* map) {
  NodeId shape = arg(map, 1);
  expr_shape s;
  if (semexp::type(shape) == TYPE_INTEGER && rank(shape) == 1 && SemExpGetShape(shape, &s) && SemExpShapeKnown(s)) {
    int32_t n = SemExpGetExtent(shape, 0);
    if (n >= 0) return like(arg(map, 0), n);
  }
  log_about(msg::K5532_ACTUAL_ARGUMENT_MUST_BE, shape);
  return like(arg(map, 0), 0);
}
// SHAPE (SOURCE).
int32_t result_type_shape(const int32_t*) { return word(TYPE_INTEGER, 4, 1); }
// SPREAD (SOURCE, DIM, NCOPIES).
int32_t result_type_spread(const int32_t* map) { return like(arg(map, 0), rank(arg(map, 0)) + 1); }
// TRANSFER (SOURCE, MOLD, SIZE).
int32_t result_type_transfer(const int32_t* map) {
  NodeId mold = arg(map, 1);
  return like(mold, rank(mold) == 0 && !map[2] ? 0 : 1);
}
// TRANSPOSE (MATRIX).
int32_t result_type_transpose(const int32_t* map) { return like(arg(map, 0), 2); }
// UNPACK (VECTOR, MASK, FIELD).
int32_t result_type_unpack(const int32_t* map) { return like(arg(map, 0), rank(arg(map, 1))); }
