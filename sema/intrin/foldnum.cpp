// Folding of the numeric inquiry intrinsics (KIND, BIT_SIZE, DIGITS,
// PRECISION, RADIX, RANGE, MAXEXPONENT, MINEXPONENT, EPSILON, HUGE, TINY)
// from the numeric model of runtime/ops/nummodel.def, and of
// SELECTED_INT_KIND and SELECTED_REAL_KIND through the run-time library.
// Apart from KIND's promotion test and the SELECTED functions, a value
// depends on the type and kind of the argument alone, which is not
// evaluated: the inquiry folds for variables too.
#include <cstring>

#include "sema/entity.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "sema/symtab.h"

using namespace intfold;

namespace {

// Answers the numeric inquiries by looking up the argument's kind in two constant tables, one for
// INTEGER and one for REAL, and writing a column of the matching row at dest. A kind without a row
// gives a null model, and the handler then returns 0 to leave the reference unfolded. Results of
// default INTEGER kind go through store_int, while BIT_SIZE, HUGE, EPSILON and TINY have the kind
// of the argument and use write_integer or write_real. The two SELECTED functions differ: they
// evaluate their arguments and let the run-time library choose the kind.
struct IntModel {
  int kind, digits, range;
  int64_t huge;
  int bit_size;
};
struct RealModel {
  int kind, digits, precision, range, maxexponent, minexponent;
  double huge_hi, huge_lo, epsilon, tiny;
};

// Both tables are expanded from the same .def file, so the macro parameters, the struct members
// and the rows must keep one order. Pasting LL onto huge makes the literal long long before it is
// stored.
constexpr IntModel int_models[] = {
#define NUM_INT(kind, digits, range, huge, bit_size) {kind, digits, range, huge##LL, bit_size},
#include "runtime/ops/nummodel.def"
};
constexpr RealModel real_models[] = {
#define NUM_REAL(kind, digits, precision, range, maxexponent, minexponent, huge_hi, huge_lo, epsilon, tiny) \
  {kind, digits, precision, range, maxexponent, minexponent, huge_hi, huge_lo, epsilon, tiny},
#include "runtime/ops/nummodel.def"
};

const IntModel* int_model(int kind) {
  for (const IntModel& m : int_models)
    if (m.kind == kind) return &m;
  return nullptr;
}
const RealModel* real_model(int kind) {
  for (const RealModel& m : real_models)
    if (m.kind == kind) return &m;
  return nullptr;
}

// The argument's model by its node's type and kind; COMPLEX takes its
// part's REAL model where a handler allows it.
const IntModel* int_model_of(int32_t node) {
  return node_type(node) == TYPE_INTEGER ? int_model(node_kind_byte(node)) : nullptr;
}
// COMPLEX is matched by its kind byte, which is the kind of one part. With complex_too false it
// gives null, so DIGITS, HUGE and TINY do not fold for it, while RANGE passes true.
const RealModel* real_model_of(int32_t node, bool complex_too) {
  int t = node_type(node);
  if (t != TYPE_REAL && !(complex_too && t == TYPE_COMPLEX)) return nullptr;
  return real_model(node_kind_byte(node));
}

// INTEGER(8) is stored as two 4-byte words, high word first: 2^32 + 5 is written as 1 and then 5.
// Smaller kinds copy the first kind bytes of x, which are the low-order ones on a little-endian
// host.
void write_integer(int32_t dest, int kind, int64_t v) {
  uint8_t* p = at(dest);
  if (kind == 8) {
    uint32_t hi = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32), lo = static_cast<uint32_t>(v);
    memcpy(p, &hi, 4);
    memcpy(p + 4, &lo, 4);
  } else {
    uint32_t x = static_cast<uint32_t>(v);
    memcpy(p, &x, static_cast<size_t>(kind));
  }
}

// Kind 4 narrows hi to float and drops lo. Kind 16 is a pair of doubles, hi at offset 0 and lo at
// offset 8; other kinds write hi alone.
void write_real(int32_t dest, int kind, double hi, double lo) {
  uint8_t* p = at(dest);
  if (kind == 4) {
    float f = static_cast<float>(hi);
    memcpy(p, &f, 4);
    return;
  }
  memcpy(p, &hi, 8);
  if (kind == 16) memcpy(p + 8, &lo, 8);
}

}  // namespace

int32_t fold_kind(int32_t* map, int32_t dest, int32_t) {
  int32_t x = map[0];
  int32_t k = node_kind_byte(x);
  EntityId e = node_entity(x);
  // A promoted literal or variable carries the doubled kind in its node, so it is halved to give
  // the kind before promotion: a REAL(4) variable promoted to 8 answers 4. Other expressions have
  // no such mark looked at and answer their node's kind.
  if (e && ((entity_kind(e) == LITERAL_KIND && (sym_bits(e, lit_f::attrs) & LITERAL_IS_PROMOTED)) ||
            (entity_kind(e) == VARIABLE_KIND && (sym_bits(e, var_f::variable_attrs) & IS_PROMOTED))))
    k /= 2;
  store_int(at(dest), k);
  return 1;
}

int32_t fold_bit_size(int32_t* map, int32_t dest, int32_t) {
  const IntModel* m = int_model(node_kind_byte(map[0]));
  if (!m) return 0;
  // The result has the argument's own kind, not the default one, hence write_integer rather than
  // store_int.
  write_integer(dest, m->kind, m->bit_size);
  return 1;
}

int32_t fold_digits(int32_t* map, int32_t dest, int32_t) {
  if (const IntModel* m = int_model_of(map[0])) {
    store_int(at(dest), m->digits);
    return 1;
  }
  if (const RealModel* m = real_model_of(map[0], false)) {
    store_int(at(dest), m->digits);
    return 1;
  }
  return 0;
}

int32_t fold_precision(int32_t* map, int32_t dest, int32_t) {
  // The kind byte alone selects the row, so a COMPLEX argument answers with the precision of its
  // parts.
  const RealModel* m = real_model(node_kind_byte(map[0]));
  if (!m) return 0;
  store_int(at(dest), m->precision);
  return 1;
}

int32_t fold_maxexponent(int32_t* map, int32_t dest, int32_t) {
  const RealModel* m = real_model(node_kind_byte(map[0]));
  if (!m) return 0;
  store_int(at(dest), m->maxexponent);
  return 1;
}

int32_t fold_minexponent(int32_t* map, int32_t dest, int32_t) {
  const RealModel* m = real_model(node_kind_byte(map[0]));
  if (!m) return 0;
  store_int(at(dest), m->minexponent);
  return 1;
}

int32_t fold_range(int32_t* map, int32_t dest, int32_t) {
  if (const IntModel* m = int_model_of(map[0])) {
    store_int(at(dest), m->range);
    return 1;
  }
  if (const RealModel* m = real_model_of(map[0], true)) {
    store_int(at(dest), m->range);
    return 1;
  }
  return 0;
}

int32_t fold_radix(int32_t* map, int32_t dest, int32_t) {
  int t = node_type(map[0]);
  // The kind plays no part here: each INTEGER or REAL argument has radix 2.
  if (t != TYPE_INTEGER && t != TYPE_REAL) return 0;
  store_int(at(dest), 2);
  return 1;
}

int32_t fold_epsilon(int32_t* map, int32_t dest, int32_t) {
  const RealModel* m = real_model(node_kind_byte(map[0]));
  if (!m) return 0;
  // The low double is zero because the table holds epsilon as one double, and it matters just for
  // kind 16.
  write_real(dest, m->kind, m->epsilon, 0.0);
  return 1;
}

int32_t fold_huge(int32_t* map, int32_t dest, int32_t) {
  if (const IntModel* m = int_model_of(map[0])) {
    write_integer(dest, m->kind, m->huge);
    return 1;
  }
  if (const RealModel* m = real_model_of(map[0], false)) {
    // HUGE of kind 16 needs both doubles of the table, unlike EPSILON and TINY.
    write_real(dest, m->kind, m->huge_hi, m->huge_lo);
    return 1;
  }
  return 0;
}

int32_t fold_tiny(int32_t* map, int32_t dest, int32_t) {
  const RealModel* m = real_model_of(map[0], false);
  if (!m) return 0;
  write_real(dest, m->kind, m->tiny, 0.0);
  return 1;
}

int32_t fold_selected_int_kind(int32_t* map, int32_t dest, int32_t) {
  // Unlike the inquiries, this needs the argument's value, so a reference whose argument is not
  // constant stays unfolded.
  int32_t r = evaluate(map[0], TK_INT4);
  if (r < 0) return 0;
  int32_t value = read_i4(r), kind;
  qrl_selected_int_kind(&value, &kind);
  store_int(at(dest), kind);
  return 1;
}

int32_t fold_selected_real_kind(int32_t* map, int32_t dest, int32_t) {
  // An offset of -1 means the argument is absent, which is kept apart from a present argument
  // whose value is 0. The library receives null for an absent one and a pointer to the value
  // otherwise.
  int32_t p = -1, r = -1, pv = 0, rv = 0, kind;
  if (map[0] && (p = evaluate(map[0], TK_INT4)) < 0) return 0;
  if (map[1] && (r = evaluate(map[1], TK_INT4)) < 0) return 0;
  if (p >= 0) pv = read_i4(p);
  if (r >= 0) rv = read_i4(r);
  qrl_selected_real_kind(p >= 0 ? &pv : nullptr, r >= 0 ? &rv : nullptr, &kind);
  store_int(at(dest), kind);
  return 1;
}
