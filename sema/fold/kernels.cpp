// The constant arithmetic kernels and fold_kernel_table.
#include "sema/fold/kernels.h"

#include <cmath>
#include <limits>

#include "sema/fold/literals.h"
#include "support/interr.h"

namespace {

// These numbers are also the indexes of fold_operator_row, so the two must change together. The
// kernels test the code again themselves, since one table row serves several operators.
enum : int32_t {
  OP_POWER = 2, OP_STAR = 3, OP_SLASH = 4, OP_PLUS = 5, OP_MINUS = 6,
  OP_EQ = 8, OP_NE = 9, OP_LT = 10, OP_LE = 11, OP_GT = 12, OP_GE = 13,
  OP_AND = 14, OP_OR = 15, OP_EQV = 16, OP_NEQV = 17, OP_UNARY_MINUS = 24, OP_NOT = 26,
};

bool unary(int32_t op) { return op == OP_UNARY_MINUS || op == OP_NOT; }

// The element loop of every operator kernel: f(first, second, result) for
// each result element; the second operand is not read for a unary operator.
template <class F>
void each(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
          int32_t op, size_t asize, size_t bsize, size_t rsize, F f) {
  const char* pa = static_cast<const char*>(a);
  const char* pb = static_cast<const char*>(b);
  char* pr = static_cast<char*>(r);
  // Strides count elements, not bytes; a stride of 0 reuses one scalar operand for the whole
  // result. For a unary operator sb is not even dereferenced. Results are written densely, and a
  // count of 0 or less writes nothing.
  int64_t step_a = *sa, step_b = unary(op) ? 0 : *sb;
  for (int32_t i = 0; i < *count; ++i)
    f(pa + i * step_a * static_cast<int64_t>(asize), unary(op) ? pb : pb + i * step_b * static_cast<int64_t>(bsize),
      pr + static_cast<int64_t>(i) * rsize);
}

// ---- element types --------------------------------------------------------

template <class T>
struct Int {  // INTEGER(1), (2), (4) and the LOGICAL columns of those sizes
  static constexpr size_t size = sizeof(T);
  // Loads go through memcpy, so the bytes need no alignment, and the value is sign-extended to 64
  // bits for the shared arithmetic.
  static int64_t load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static void store(char* p, uint64_t v) {
    // Keeps the low bits, which gives wraparound in the element's own width: 200 stored as
    // INTEGER(1) reads back as -56.
    T t = static_cast<T>(v);
    std::memcpy(p, &t, sizeof t);
  }
};
// Has the same interface as Int, but leaves the byte layout of an 8-byte value to load_i8 and
// store_i8. The kernels below recognise it by its size of 8.
struct Int8 {
  static constexpr size_t size = 8;
  static int64_t load(const char* p) { return load_i8(p); }
  static void store(char* p, uint64_t v) { store_i8(p, static_cast<int64_t>(v)); }
};

int32_t load_i4(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void store_word(char* p, int32_t v) { std::memcpy(p, &v, 4); }

// One body for the four INTEGER sizes: operands are widened to 64 bits, computed as unsigned so
// that overflow is defined, and cut back by E::store. For INTEGER(1), 127 + 1 is 128 and is stored
// as -128. An operator outside this group leaves the result untouched.
template <class E>
void num_int(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_POWER && op != OP_STAR && op != OP_SLASH && op != OP_PLUS && op != OP_MINUS && op != OP_UNARY_MINUS)
    return;
  // The exponent of a power is read as INTEGER(4) whatever the base is, so the second operand
  // advances in steps of 4 bytes.
  size_t bsize = op == OP_POWER ? 4 : E::size;
  each(a, b, r, count, sa, sb, op, E::size, bsize, E::size, [op](const char* x, const char* y, char* z) {
    int64_t u = E::load(x);
    if (op == OP_UNARY_MINUS) return E::store(z, 0 - static_cast<uint64_t>(u));
    if (op == OP_POWER) {
      int32_t e = load_i4(y);
      if constexpr (E::size == 8) {
        return E::store(z, static_cast<uint64_t>(qvf_pow_i8(&u, &e)));
      } else {
        // Smaller bases use the 32-bit power routine; its result is then reduced to the element's
        // size by the store.
        int32_t base = static_cast<int32_t>(u);
        return E::store(z, static_cast<uint64_t>(static_cast<int64_t>(qvf_pow_i4(&base, &e))));
      }
    }
    int64_t v = E::load(y);
    uint64_t uu = static_cast<uint64_t>(u), vv = static_cast<uint64_t>(v);
    // Division must test 0 and -1 before dividing, since both a zero divisor and INT64_MIN / -1
    // are undefined in C++.
    switch (op) {
      case OP_PLUS: return E::store(z, uu + vv);
      case OP_MINUS: return E::store(z, uu - vv);
      case OP_STAR: return E::store(z, uu * vv);
      default:  // OP_SLASH: toward zero; a zero divisor gives 0, MIN / -1 gives MIN
        if (v == 0) return E::store(z, 0);
        if (v == -1) return E::store(z, 0 - uu);
        return E::store(z, static_cast<uint64_t>(u / v));
    }
  });
}

// Takes operands of the element's size but writes a 4-byte 0 or 1 per comparison, as do the other
// equality and ordering kernels. The result buffer must be sized for that, not for the operands.
template <class E>
void equ_int(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_EQ && op != OP_NE) return;
  each(a, b, r, count, sa, sb, op, E::size, E::size, 4, [op](const char* x, const char* y, char* z) {
    bool eq = E::load(x) == E::load(y);
    // Comparing the two flags covers both operators: for NE, unequal operands give false == false,
    // which stores 1.
    store_word(z, (op == OP_EQ) == eq ? 1 : 0);
  });
}

bool order(int32_t op, int c) {  // c: -1, 0, 1, or 2 unordered
  // With a NaN operand no ordering holds, so GE is not simply the opposite of LT here; both are
  // false.
  if (c == 2) return false;
  switch (op) {
    case OP_LT: return c < 0;
    case OP_LE: return c <= 0;
    case OP_GT: return c > 0;
    default: return c >= 0;
  }
}
bool is_order(int32_t op) { return op == OP_LT || op == OP_LE || op == OP_GT || op == OP_GE; }

template <class E>
void rel_int(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (!is_order(op)) return;
  each(a, b, r, count, sa, sb, op, E::size, E::size, 4, [op](const char* x, const char* y, char* z) {
    int64_t u = E::load(x), v = E::load(y);
    store_word(z, order(op, u < v ? -1 : u > v ? 1 : 0) ? 1 : 0);
  });
}

bool is_logical(int32_t op) { return op == OP_AND || op == OP_OR || op == OP_EQV || op == OP_NEQV || op == OP_NOT; }

// INTEGER operands are combined bit by bit over their full width, so NOT of 1 is -2. LOGICAL
// columns use log_logical instead, where NOT of 1 is 0.
template <class E>
void log_int(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (!is_logical(op)) return;
  each(a, b, r, count, sa, sb, op, E::size, E::size, E::size, [op](const char* x, const char* y, char* z) {
    uint64_t u = static_cast<uint64_t>(E::load(x));
    if (op == OP_NOT) return E::store(z, ~u);
    uint64_t v = static_cast<uint64_t>(E::load(y));
    switch (op) {
      case OP_AND: return E::store(z, u & v);
      case OP_OR: return E::store(z, u | v);
      case OP_NEQV: return E::store(z, u ^ v);
      default: return E::store(z, ~(u ^ v));
    }
  });
}

// LOGICAL(1), (2), (4); LOGICAL(8) applies the rule to the low words.
uint64_t logical_rule(int32_t op, uint64_t u, uint64_t v) {
  // NOT and EQV test the first operand against zero, while the others work on the bits. With 0 and
  // 1 as truth values EQV comes out right: 0 and 0 give 1 ^ 0 = 1, and 1 and 0 give 0 ^ 0 = 0. The
  // second operand is ignored for NOT.
  switch (op) {
    case OP_NOT: return u == 0 ? 1 : 0;
    case OP_AND: return u & v;
    case OP_OR: return u | v;
    case OP_NEQV: return u ^ v;
    default: return (u == 0 ? 1 : 0) ^ v;
  }
}

template <class E>
void log_logical(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa,
                 const int32_t* sb, const int32_t* opp) {
  int32_t op = *opp;
  if (!is_logical(op)) return;
  each(a, b, r, count, sa, sb, op, E::size, E::size, E::size, [op](const char* x, const char* y, char* z) {
    if constexpr (E::size == 8) {
      // Only the low 32 bits take part, so a value that is nonzero just in its high word counts as
      // false. The result is zero-extended, which leaves its high word 0.
      uint64_t u = static_cast<uint32_t>(load_i8(x)), v = op == OP_NOT ? 0 : static_cast<uint32_t>(load_i8(y));
      store_i8(z, static_cast<int64_t>(static_cast<uint32_t>(logical_rule(op, u, v))));
    } else {
      // The mask removes the copies of the sign bit that E::load put above the element, so the
      // rule sees exactly the element's own bits.
      constexpr uint64_t mask = (uint64_t{1} << (8 * E::size)) - 1;
      uint64_t u = static_cast<uint64_t>(E::load(x)) & mask;
      uint64_t v = op == OP_NOT ? 0 : static_cast<uint64_t>(E::load(y)) & mask;
      E::store(z, logical_rule(op, u, v));
    }
  });
}

// ---- REAL ------------------------------------------------------------------

template <class T>
T load_f(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void store_f(char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

template <class T>
T neg_f(T x) {  // the sign bit flipped: -(0.0) is -0.0
  return -x;
}

// REAL(4) and REAL(8) arithmetic in the host's own float and double. Unlike the integer kernel it
// does not intercept a zero divisor: the quotient is whatever the floating-point division yields,
// an infinity or a NaN under IEEE rules.
template <class T>
void num_real(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
              const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_POWER && op != OP_STAR && op != OP_SLASH && op != OP_PLUS && op != OP_MINUS && op != OP_UNARY_MINUS)
    return;
  size_t bsize = op == OP_POWER ? 4 : sizeof(T);
  each(a, b, r, count, sa, sb, op, sizeof(T), bsize, sizeof(T), [op](const char* x, const char* y, char* z) {
    T u = load_f<T>(x);
    if (op == OP_UNARY_MINUS) return store_f<T>(z, neg_f(u));
    if (op == OP_POWER) {
      int32_t e = load_i4(y);
      if constexpr (sizeof(T) == 4) return store_f<T>(z, qvf_pow_r4(&u, &e));
      else return store_f<T>(z, qvf_pow_r8(&u, &e));
    }
    T v = load_f<T>(y);
    switch (op) {
      case OP_PLUS: return store_f<T>(z, u + v);
      case OP_MINUS: return store_f<T>(z, u - v);
      case OP_STAR: return store_f<T>(z, u * v);
      default: return store_f<T>(z, u / v);
    }
  });
}

int compare_f(double u, double v) {
  // NaN has to be caught first; otherwise both comparisons below would fail and the pair would
  // pass for equal. REAL(4) operands are widened to double on the way in, which is exact and
  // cannot change the order.
  if (std::isnan(u) || std::isnan(v)) return 2;
  return u < v ? -1 : u > v ? 1 : 0;
}

template <class T>
void equ_real(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
              const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_EQ && op != OP_NE) return;
  each(a, b, r, count, sa, sb, op, sizeof(T), sizeof(T), 4, [op](const char* x, const char* y, char* z) {
    // The language's own == gives the wanted edge cases: NaN equals nothing, so NE is 1 even
    // against itself, and -0.0 equals 0.0.
    bool eq = load_f<T>(x) == load_f<T>(y);
    store_word(z, (op == OP_EQ) == eq ? 1 : 0);
  });
}

template <class T>
void rel_real(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
              const int32_t* opp) {
  int32_t op = *opp;
  if (!is_order(op)) return;
  each(a, b, r, count, sa, sb, op, sizeof(T), sizeof(T), 4, [op](const char* x, const char* y, char* z) {
    store_word(z, order(op, compare_f(load_f<T>(x), load_f<T>(y))) ? 1 : 0);
  });
}

// ---- REAL(16): double-double ----------------------------------------------

void num_r16_op(int32_t op, const char* x, const char* y, char* z) {
  qvf_r16 u = load_r16(x);
  if (op == OP_UNARY_MINUS) return store_r16(z, qvf_r16_neg(&u));
  if (op == OP_POWER) {
    int32_t e = load_i4(y);
    return store_r16(z, qvf_pow_r16(&u, &e));
  }
  qvf_r16 v = load_r16(y);
  switch (op) {
    case OP_PLUS: return store_r16(z, qvf_r16_add(&u, &v));
    case OP_MINUS: return store_r16(z, qvf_r16_sub(&u, &v));
    case OP_STAR: return store_r16(z, qvf_r16_mul(&u, &v));
    default: return store_r16(z, qvf_r16_div(&u, &v));
  }
}

void num_r16(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_POWER && op != OP_STAR && op != OP_SLASH && op != OP_PLUS && op != OP_MINUS && op != OP_UNARY_MINUS)
    return;
  each(a, b, r, count, sa, sb, op, 16, op == OP_POWER ? 4 : 16, 16,
       [op](const char* x, const char* y, char* z) { num_r16_op(op, x, y, z); });
}

void equ_r16(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_EQ && op != OP_NE) return;
  each(a, b, r, count, sa, sb, op, 16, 16, 4, [op](const char* x, const char* y, char* z) {
    qvf_r16 u = load_r16(x), v = load_r16(y);
    bool eq = qvf_r16_cmp(&u, &v) == 0;
    store_word(z, (op == OP_EQ) == eq ? 1 : 0);
  });
}

void rel_r16(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (!is_order(op)) return;
  each(a, b, r, count, sa, sb, op, 16, 16, 4, [op](const char* x, const char* y, char* z) {
    qvf_r16 u = load_r16(x), v = load_r16(y);
    // The comparison result goes to order() unchanged, so qvf_r16_cmp has to keep to the codes -1,
    // 0, 1 and 2 for unordered.
    store_word(z, order(op, qvf_r16_cmp(&u, &v)) ? 1 : 0);
  });
}

// ---- COMPLEX ---------------------------------------------------------------

// COMPLEX(8) and COMPLEX(16): products, sums and the divisor in the widest
// format (long double), each part rounded once when stored.
template <class T>
void num_cplx(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
              const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_POWER && op != OP_STAR && op != OP_SLASH && op != OP_PLUS && op != OP_MINUS && op != OP_UNARY_MINUS)
    return;
  constexpr size_t S = sizeof(T);
  each(a, b, r, count, sa, sb, op, 2 * S, op == OP_POWER ? 4 : 2 * S, 2 * S,
       [op](const char* x, const char* y, char* z) {
         // The real part lies first and the imaginary part directly behind it, S bytes further on;
         // operand and result share this layout.
         T xr = load_f<T>(x), xi = load_f<T>(x + S);
         T re, im;
         if (op == OP_UNARY_MINUS) {
           re = -xr;
           im = -xi;
         } else if (op == OP_POWER) {
           int32_t e = load_i4(y);
           if constexpr (S == 4) {
             qvf_z8 base = {xr, xi}, p = qvf_pow_z8(&base, &e);
             re = p.re;
             im = p.im;
           } else {
             qvf_z16 base = {xr, xi}, p = qvf_pow_z16(&base, &e);
             re = p.re;
             im = p.im;
           }
         } else {
           T yr = load_f<T>(y), yi = load_f<T>(y + S);
           using W = long double;
           switch (op) {
             // Sums and differences need a single rounding and stay in T. The wider type W matters
             // for products and quotients, where several terms are combined.
             case OP_PLUS: re = xr + yr; im = xi + yi; break;
             case OP_MINUS: re = xr - yr; im = xi - yi; break;
             case OP_STAR:
               re = static_cast<T>(W(xr) * W(yr) - W(xi) * W(yi));
               im = static_cast<T>(W(xr) * W(yi) + W(yr) * W(xi));
               break;
             default: {
               // Multiplies by the conjugate and divides by the squared magnitude. For (1,2) /
               // (3,4), d is 25, re is (3 + 8) / 25 = 0.44 and im is (6 - 4) / 25 = 0.08. Squares
               // of large REAL(4) parts would overflow float but fit W.
               W d = W(yr) * W(yr) + W(yi) * W(yi);
               re = static_cast<T>((W(xr) * W(yr) + W(xi) * W(yi)) / d);
               im = static_cast<T>((W(yr) * W(xi) - W(xr) * W(yi)) / d);
             }
           }
         }
         store_f<T>(z, re);
         store_f<T>(z + S, im);
       });
}

template <class T>
void equ_cplx(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
              const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_EQ && op != OP_NE) return;
  constexpr size_t S = sizeof(T);
  each(a, b, r, count, sa, sb, op, 2 * S, 2 * S, 4, [op](const char* x, const char* y, char* z) {
    // Both parts must match for equality; a difference or a NaN in either one makes NE true.
    bool eq = load_f<T>(x) == load_f<T>(y) && load_f<T>(x + S) == load_f<T>(y + S);
    store_word(z, (op == OP_EQ) == eq ? 1 : 0);
  });
}

// COMPLEX(32): two double-doubles.
void num_z32(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_POWER && op != OP_STAR && op != OP_SLASH && op != OP_PLUS && op != OP_MINUS && op != OP_UNARY_MINUS)
    return;
  each(a, b, r, count, sa, sb, op, 32, op == OP_POWER ? 4 : 32, 32, [op](const char* x, const char* y, char* z) {
    // The same formulas as num_cplx, written with the double-double routines. They take pointers,
    // so intermediate results need named variables, and each step is rounded on its own instead of
    // once at the end.
    qvf_z32 u = {load_r16(x), load_r16(x + 16)}, w;
    if (op == OP_UNARY_MINUS) {
      w = {qvf_r16_neg(&u.re), qvf_r16_neg(&u.im)};
    } else if (op == OP_POWER) {
      int32_t e = load_i4(y);
      w = qvf_pow_z32(&u, &e);
    } else {
      qvf_z32 v = {load_r16(y), load_r16(y + 16)};
      switch (op) {
        case OP_PLUS: w = {qvf_r16_add(&u.re, &v.re), qvf_r16_add(&u.im, &v.im)}; break;
        case OP_MINUS: w = {qvf_r16_sub(&u.re, &v.re), qvf_r16_sub(&u.im, &v.im)}; break;
        case OP_STAR: {
          qvf_r16 p1 = qvf_r16_mul(&u.re, &v.re), p2 = qvf_r16_mul(&u.im, &v.im);
          qvf_r16 p3 = qvf_r16_mul(&u.re, &v.im), p4 = qvf_r16_mul(&v.re, &u.im);
          w = {qvf_r16_sub(&p1, &p2), qvf_r16_add(&p3, &p4)};
          break;
        }
        default: {
          // The squared magnitude of the divisor is shared by both quotients; nr and ni are the
          // numerators of the real and the imaginary part.
          qvf_r16 d1 = qvf_r16_mul(&v.re, &v.re), d2 = qvf_r16_mul(&v.im, &v.im);
          qvf_r16 d = qvf_r16_add(&d1, &d2);
          qvf_r16 n1 = qvf_r16_mul(&u.re, &v.re), n2 = qvf_r16_mul(&u.im, &v.im);
          qvf_r16 n3 = qvf_r16_mul(&v.re, &u.im), n4 = qvf_r16_mul(&u.re, &v.im);
          qvf_r16 nr = qvf_r16_add(&n1, &n2), ni = qvf_r16_sub(&n3, &n4);
          w = {qvf_r16_div(&nr, &d), qvf_r16_div(&ni, &d)};
        }
      }
    }
    store_r16(z, w.re);
    store_r16(z + 16, w.im);
  });
}

void equ_z32(const void* a, const void* b, void* r, const int32_t* count, const int32_t* sa, const int32_t* sb,
             const int32_t* opp) {
  int32_t op = *opp;
  if (op != OP_EQ && op != OP_NE) return;
  each(a, b, r, count, sa, sb, op, 32, 32, 4, [op](const char* x, const char* y, char* z) {
    qvf_r16 ur = load_r16(x), ui = load_r16(x + 16), vr = load_r16(y), vi = load_r16(y + 16);
    bool eq = qvf_r16_cmp(&ur, &vr) == 0 && qvf_r16_cmp(&ui, &vi) == 0;
    store_word(z, (op == OP_EQ) == eq ? 1 : 0);
  });
}

// ---- conversions -----------------------------------------------------------

// A value in transit between two columns: an integer, or a REAL pair of
// parts as double-doubles; `narrow` keeps a REAL(4) source exact and tells
// the INTEGER(4) to REAL(4) rule apart.
struct Num {
  // Exactly one of the two forms is meaningful: i when is_int is set, otherwise re and im. The
  // column records where the value came from, because integer sources of different sizes are
  // rounded by different rules.
  bool is_int;
  int64_t i;
  qvf_r16 re, im;
  int column;
};

// The order is relied upon: write_num treats columns up to COL_I8 as integers, the table is laid
// out by these numbers, and the SUF macros name them. column_size is indexed the same way.
constexpr int COL_I1 = 0, COL_I2 = 1, COL_I4 = 2, COL_I8 = 3, COL_R4 = 4, COL_R8 = 5, COL_R16 = 6, COL_Z8 = 7,
              COL_Z16 = 8, COL_Z32 = 9;
constexpr size_t column_size[10] = {1, 2, 4, 8, 4, 8, 16, 8, 16, 32};

Num read_num(int col, const char* p) {
  // Zero initialisation leaves is_int false, so just the integer cases set it. A REAL source keeps
  // an imaginary part of zero, which lets it be written to a COMPLEX target directly.
  Num n{};
  n.column = col;
  qvf_r16 zero = {0.0, 0.0};
  n.im = zero;
  switch (col) {
    case COL_I1: n.is_int = true; n.i = Int<int8_t>::load(p); break;
    case COL_I2: n.is_int = true; n.i = Int<int16_t>::load(p); break;
    case COL_I4: n.is_int = true; n.i = Int<int32_t>::load(p); break;
    case COL_I8: n.is_int = true; n.i = load_i8(p); break;
    case COL_R4: n.re = {load_f<float>(p), 0.0}; break;
    case COL_R8: n.re = {load_f<double>(p), 0.0}; break;
    case COL_R16: n.re = load_r16(p); break;
    case COL_Z8: n.re = {load_f<float>(p), 0.0}; n.im = {load_f<float>(p + 4), 0.0}; break;
    case COL_Z16: n.re = {load_f<double>(p), 0.0}; n.im = {load_f<double>(p + 8), 0.0}; break;
    default: n.re = load_r16(p); n.im = load_r16(p + 16); break;
  }
  return n;
}

// INTEGER(4) to REAL(4): toward minus infinity at 24 significant bits.
float i4_to_r4(int32_t v) {
  // For a negative v the complement counts the significant bits. 16777217 needs 25 bits, so the
  // lowest is cleared and 16777216 results; -16777217 goes to -16777218, downward as well. The
  // cast is then exact.
  uint32_t m = static_cast<uint32_t>(v >= 0 ? v : ~v);
  int bits = 0;
  while (bits < 32 && (m >> bits)) ++bits;
  if (bits > 24) v = static_cast<int32_t>(static_cast<uint32_t>(v) & ~((1u << (bits - 24)) - 1));
  return static_cast<float>(v);
}

// A REAL part to INTEGER(4): truncated; out of range or NaN gives INT_MIN.
int32_t real_to_i4(const qvf_r16& x) {
  // The range test is made on the 64-bit result, before it is narrowed. A NaN is tested
  // separately, so the outcome does not depend on what qvf_r16_to_i8 returns for it.
  int64_t t = qvf_r16_to_i8(&x);
  if (std::isnan(x.hi) || t < INT32_MIN || t > INT32_MAX) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// One part of REAL kind 4, 8 or 16 from a Num's part (`from_int` for an
// integer source).
float part_r4(const Num& n, const qvf_r16& part) {
  if (n.is_int) {
    if (n.column == COL_I8) {
      // i8_to_r8 expects two words with the high one first. An INTEGER(8) thus reaches REAL(4)
      // through double and is rounded twice, whereas INTEGER(4) is rounded downward and the
      // smaller integers are exact.
      int32_t w[2] = {static_cast<int32_t>(static_cast<uint64_t>(n.i) >> 32), static_cast<int32_t>(n.i)};
      double d;
      i8_to_r8(w, &d);
      return static_cast<float>(d);
    }
    if (n.column == COL_I4) return i4_to_r4(static_cast<int32_t>(n.i));
    return static_cast<float>(n.i);
  }
  return qvf_r16_to_r4(&part);
}
double part_r8(const Num& n, const qvf_r16& part) {
  if (n.is_int) {
    if (n.column == COL_I8) {
      int32_t w[2] = {static_cast<int32_t>(static_cast<uint64_t>(n.i) >> 32), static_cast<int32_t>(n.i)};
      double d;
      i8_to_r8(w, &d);
      return d;
    }
    return static_cast<double>(n.i);
  }
  // Drops the low half of the double-double; for sources of kind 4 or 8 that half is zero, so
  // nothing is lost.
  return part.hi;
}
qvf_r16 part_r16(const Num& n, const qvf_r16& part) {
  if (n.is_int) return qvf_r16_from_i8(&n.i);
  return part;
}

void write_num(int col, const Num& n, char* p) {
  // From a COMPLEX source an integer target takes the real part alone; n.im is not looked at.
  if (col <= COL_I8) {
    int64_t v;
    if (n.is_int) {
      v = n.i;
    } else if (col == COL_I8) {
      // Sources with a low half need the double-double conversion, as the high half alone could
      // truncate to a different integer. Narrower REAL sources are complete in hi and use
      // r8_to_i8.
      if (n.column == COL_R16 || n.column == COL_Z32) {
        v = qvf_r16_to_i8(&n.re);
      } else {
        int32_t w[2];
        r8_to_i8(&n.re.hi, w);
        v = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(w[0])) << 32) |
                                 static_cast<uint32_t>(w[1]));
      }
    } else {
      // REAL to INTEGER(1) or (2) passes through INTEGER(4) and then loses its upper bits: 300.7
      // becomes 300, stored in one byte as 44, and 3.0e9 becomes INT32_MIN, whose low byte is 0.
      v = real_to_i4(n.re);
    }
    switch (col) {
      case COL_I1: return Int<int8_t>::store(p, static_cast<uint64_t>(v));
      case COL_I2: return Int<int16_t>::store(p, static_cast<uint64_t>(v));
      case COL_I4: return Int<int32_t>::store(p, static_cast<uint64_t>(v));
      default: return store_i8(p, v);
    }
  }
  switch (col) {
    case COL_R4: return store_f<float>(p, part_r4(n, n.re));
    case COL_R8: return store_f<double>(p, part_r8(n, n.re));
    case COL_R16: return store_r16(p, part_r16(n, n.re));
    case COL_Z8:
      store_f<float>(p, part_r4(n, n.re));
      return store_f<float>(p + 4, n.is_int ? 0.0f : qvf_r16_to_r4(&n.im));
    case COL_Z16:
      store_f<double>(p, part_r8(n, n.re));
      return store_f<double>(p + 8, n.is_int ? 0.0 : n.im.hi);
    default: {
      store_r16(p, part_r16(n, n.re));
      qvf_r16 zero = {0.0, 0.0};
      return store_r16(p + 16, n.is_int ? zero : n.im);
    }
  }
}

template <int From, int To>
void cvt(const void* source, const int32_t* source_count, void* target, const int32_t* target_count) {
  const char* s = static_cast<const char*>(source);
  char* t = static_cast<char*>(target);
  // A single source element fills the whole target. Otherwise elements are paired by index up to
  // the target count, so the source must hold at least that many.
  bool broadcast = *source_count == 1 && *target_count != 1;
  // Equal columns are copied as bytes instead of going through Num, so the bit pattern survives
  // unchanged.
  if constexpr (From == To) {
    for (int32_t i = 0; i < *target_count; ++i)
      std::memmove(t + i * column_size[To], s + (broadcast ? 0 : i * column_size[From]), column_size[To]);
  } else {
    for (int32_t i = 0; i < *target_count; ++i) {
      // Each value is read completely before its target is written, but a target wider than its
      // source must not overlap it: writing one element would destroy later sources.
      Num n = read_num(From, s + (broadcast ? 0 : static_cast<int64_t>(i) * column_size[From]));
      write_num(To, n, t + static_cast<int64_t>(i) * column_size[To]);
    }
  }
}

}  // namespace

// ---- the named kernels -----------------------------------------------------

#define OPK(name, impl)                                                                                         \
  void name(const void* a, const void* b, void* r, const int32_t* c, const int32_t* sa, const int32_t* sb, \
            const int32_t* op) {                                                                          \
    impl(a, b, r, c, sa, sb, op);                                                                         \
  }
// Gives the templates plain functions with the signature that the table entries need. The
// implementation is passed as one macro argument, so its template arguments cannot contain a
// top-level comma.
OPK(f_num_i1, num_int<Int<int8_t>>)
OPK(f_num_i2, num_int<Int<int16_t>>)
OPK(f_num_i4, num_int<Int<int32_t>>)
OPK(f_num_i8, num_int<Int8>)
OPK(f_num_r4, num_real<float>)
OPK(f_num_r8, num_real<double>)
OPK(f_num_r16, num_r16)
OPK(f_num_z8, num_cplx<float>)
OPK(f_num_z16, num_cplx<double>)
OPK(f_num_z32, num_z32)
OPK(f_equ_i1, equ_int<Int<int8_t>>)
OPK(f_equ_i2, equ_int<Int<int16_t>>)
OPK(f_equ_i4, equ_int<Int<int32_t>>)
OPK(f_equ_i8, equ_int<Int8>)
OPK(f_equ_r4, equ_real<float>)
OPK(f_equ_r8, equ_real<double>)
OPK(f_equ_r16, equ_r16)
OPK(f_equ_z8, equ_cplx<float>)
OPK(f_equ_z16, equ_cplx<double>)
OPK(f_equ_z32, equ_z32)
OPK(f_rel_i1, rel_int<Int<int8_t>>)
OPK(f_rel_i2, rel_int<Int<int16_t>>)
OPK(f_rel_i4, rel_int<Int<int32_t>>)
OPK(f_rel_i8, rel_int<Int8>)
OPK(f_rel_r4, rel_real<float>)
OPK(f_rel_r8, rel_real<double>)
OPK(f_rel_r16, rel_r16)
OPK(f_log_i1, log_int<Int<int8_t>>)
OPK(f_log_i2, log_int<Int<int16_t>>)
OPK(f_log_i4, log_int<Int<int32_t>>)
OPK(f_log_i8, log_int<Int8>)
OPK(f_log_l1, log_logical<Int<int8_t>>)
OPK(f_log_l2, log_logical<Int<int16_t>>)
OPK(f_log_l4, log_logical<Int<int32_t>>)
OPK(f_log_l8, log_logical<Int8>)
#undef OPK

void SemExpBadOperation(const void*, const void*, void*, const int32_t*, const int32_t*, const int32_t*,
                        const int32_t*) {
  // Fills the slots for pairs of operator and type that have no kernel, such as ordering of
  // COMPLEX, so that a wrong lookup ends in an error message and not in a call through a null
  // pointer.
  fatal_error("BAD eval operation\n");
}
void SemExpBadConversion(const void*, const int32_t*, void*, const int32_t*) {
  fatal_error("BAD conversion operation to or from character\n");
}

void r8_to_i8(const double* x, int32_t result[2]) {
  double v = *x;
  // The upper bound is excluded because 2**63 is the first double past the largest INTEGER(8). NaN
  // and values out of range give the words of INT64_MIN, high word first.
  if (std::isnan(v) || !(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
    result[0] = INT32_MIN;
    result[1] = 0;
    return;
  }
  double m = std::trunc(std::fabs(v));
  // Splits the magnitude into two 32-bit halves. The scale is a power of two, so multiplying back
  // and subtracting is exact; hd is at most 2**31 and fits its word.
  double hd = std::trunc(m / 4294967296.0);
  uint32_t h = static_cast<uint32_t>(hd);
  uint32_t l = static_cast<uint32_t>(m - hd * 4294967296.0);
  // Two's complement negation over two words: the high word gets a carry only when the low one is
  // 0. For -1.5 the halves are 0 and 1, which become ffffffff and ffffffff, that is -1.
  if (v < 0) {
    h = l != 0 ? ~h : 0u - h;
    l = 0u - l;
  }
  result[0] = static_cast<int32_t>(h);
  result[1] = static_cast<int32_t>(l);
}

void i8_to_r8(const int32_t value[2], double* result) {
  uint32_t h = static_cast<uint32_t>(value[0]), l = static_cast<uint32_t>(value[1]);
  bool negative = h & 0x80000000u;
  // Working on the magnitude makes rounding symmetric in sign. The words of INT64_MIN come out
  // unchanged, and as unsigned they are the correct 2**63.
  if (negative) {  // the magnitude, with the borrow rule
    h = l != 0 ? ~h : 0u - h;
    l = 0u - l;
  }
  uint64_t m = (static_cast<uint64_t>(h) << 32) | l;
  double d = static_cast<double>(m);  // rounded to nearest
  *result = negative ? -d : d;
}

// ---- the table ---------------------------------------------------------------

namespace {
// An entry fills one of the three pointers and leaves the other two null, so a slot may be called
// just through the member that belongs to its part of the table.
constexpr FoldKernel op(FoldOpKernel k, const char* name) { return {k, nullptr, nullptr, name}; }
constexpr FoldKernel cv(FoldCvtKernel k, const char* name) { return {nullptr, k, nullptr, name}; }
constexpr FoldKernel bz(FoldBozKernel k, const char* name) { return {nullptr, nullptr, k, name}; }
#define BAD_OP op(SemExpBadOperation, "SemExpBadOperation")
#define BAD_CVT cv(SemExpBadConversion, "SemExpBadConversion")
#define K(n) op(n, #n)
// Fifteen entries, one full operator row. Row 0 catches operators without a kernel for every
// column.
#define ROW0 BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP
}  // namespace

// The conversion kernels f_cvt_<source>_<target>, named by the suffixes of
// their value columns.
#define SUF0 "i1"
// The digit in each SUF name is the value column, so these strings must follow the order of the
// COL constants.
#define SUF1 "i2"
#define SUF2 "i4"
#define SUF3 "i8"
#define SUF4 "r4"
#define SUF5 "r8"
#define SUF6 "r16"
#define SUF7 "z8"
#define SUF8 "z16"
#define SUF9 "z32"
// The arguments are pasted onto SUF, so they have to be plain digits; a constant such as COL_I4
// would be pasted by its name and not by its value.
#define CVT(s, t) cv(cvt<s, t>, "f_cvt_" SUF##s "_" SUF##t)
#define CVT_ROW(s) \
  CVT(s, 0), CVT(s, 1), CVT(s, 2), CVT(s, 3), CVT(s, 4), CVT(s, 5), CVT(s, 6), CVT(s, 7), CVT(s, 8), CVT(s, 9), BAD_CVT

#define BOZ_ROW(l)                                                                                        \
  bz(f_boz_##l##_i1, "f_boz_" #l "_i1"), bz(f_boz_##l##_i2, "f_boz_" #l "_i2"),                         \
      bz(f_boz_##l##_i4, "f_boz_" #l "_i4"), bz(f_boz_##l##_i8, "f_boz_" #l "_i8"),                     \
      bz(f_boz_##l##_r4, "f_boz_" #l "_r4"), bz(f_boz_##l##_r8, "f_boz_" #l "_r8"),                     \
      bz(f_boz_##l##_r16, "f_boz_" #l "_r16"), bz(f_boz_##l##_z8, "f_boz_" #l "_z8"),                   \
      bz(f_boz_##l##_z16, "f_boz_" #l "_z16"), bz(f_boz_##l##_z32, "f_boz_" #l "_z32"), bz(f_boz_##l##_c, "f_boz_" #l "_c")

// Slots are found by arithmetic, so the order and the row lengths are fixed: 5 rows of 15 operator
// entries, then 121 conversions from slot 75, then 3 rows of 11 typeless entries, 229 in total. An
// inserted entry would shift everything behind it.
const FoldKernel fold_kernel_table[FOLD_KERNEL_SLOTS] = {
    // row 0: no operation
    ROW0,
    // row 1: arithmetic
    BAD_OP, K(f_num_i1), K(f_num_i2), K(f_num_i4), K(f_num_i8), K(f_num_r4), K(f_num_r8), K(f_num_r16),
    K(f_num_z8), K(f_num_z16), K(f_num_z32), K(f_num_i1), K(f_num_i2), K(f_num_i4), K(f_num_i8),
    // row 2: equality
    BAD_OP, K(f_equ_i1), K(f_equ_i2), K(f_equ_i4), K(f_equ_i8), K(f_equ_r4), K(f_equ_r8), K(f_equ_r16),
    K(f_equ_z8), K(f_equ_z16), K(f_equ_z32), K(f_equ_i1), K(f_equ_i2), K(f_equ_i4), K(f_equ_i8),
    // row 3: ordering
    BAD_OP, K(f_rel_i1), K(f_rel_i2), K(f_rel_i4), K(f_rel_i8), K(f_rel_r4), K(f_rel_r8), K(f_rel_r16),
    BAD_OP, BAD_OP, BAD_OP, K(f_rel_i1), K(f_rel_i2), K(f_rel_i4), K(f_rel_i8),
    // row 4: logical
    BAD_OP, K(f_log_i1), K(f_log_i2), K(f_log_i4), K(f_log_i8), BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP, BAD_OP,
    K(f_log_l1), K(f_log_l2), K(f_log_l4), K(f_log_l8),
    // conversions: 11 source by 11 target value columns
    CVT_ROW(0), CVT_ROW(1), CVT_ROW(2), CVT_ROW(3), CVT_ROW(4), CVT_ROW(5), CVT_ROW(6), CVT_ROW(7), CVT_ROW(8),
    CVT_ROW(9), BAD_CVT, BAD_CVT, BAD_CVT, BAD_CVT, BAD_CVT, BAD_CVT, BAD_CVT, BAD_CVT, BAD_CVT, BAD_CVT,
    BAD_CVT,
    // typeless literals: binary, octal, hexadecimal
    BOZ_ROW(b), BOZ_ROW(o), BOZ_ROW(z),
};

// Indexed by the operator code. A 0 selects the row of bad operations, so concatenation, unary
// plus and defined operators must not reach the kernels.
const int32_t fold_operator_row[27] = {
    0, 0, 1, 1, 1, 1, 1, 0,  // 2 POWER .. 6 MINUS; 7 CONCAT
    2, 2,                    // 8 EQ, 9 NE
    3, 3, 3, 3,              // 10 LT .. 13 GE
    4, 4, 4, 4,              // 14 AND .. 17 NEQV
    0, 0, 0, 0, 0, 0,        // 18 .. 23 (23 UNARY_PLUS)
    1,                       // 24 UNARY_MINUS
    0,                       // 25 DEFINED_UNARY
    4,                       // 26 NOT
};

// Seventeen kinds per type, 0 to 16. Column 0 means no kernel, so the numeric columns here are one
// higher than the value columns of the conversions: INTEGER(4) is 3 here and 2 there. BYTE shares
// the column of INTEGER(1).
const uint8_t fold_operator_column[10 * 17] = {
    // type 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // INTEGER
    0, 1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0,
    // REAL
    0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 7,
    // COMPLEX (kind of one part)
    0, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 10,
    // LOGICAL
    0, 11, 12, 0, 13, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0,
    // CHARACTER
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // BYTE
    0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // derived, error, typeless
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

int fold_column_of(int32_t type_kind) {
  int type = (type_kind >> 8) & 0xff, kind = type_kind & 0xff;
  // Keeps the index inside the table; types and kinds beyond it fall into column 0. INTEGER(4)
  // reads entry 1 * 17 + 4 = 21, which holds 3.
  if (type > 9 || kind > 16) return 0;
  return fold_operator_column[type * 17 + kind];
}

void fold_operation(int32_t op, int32_t type_kind, const void* a, const void* b, void* result, int32_t count,
                    int32_t stride_a, int32_t stride_b) {
  // Codes outside the table count as row 0. For PLUS on INTEGER(4) the row is 1 and the column 3,
  // giving slot 15 * 1 + 3 = 18, f_num_i4. The parameters are passed on by address, as the kernels
  // expect.
  int row = op >= 0 && op <= 26 ? fold_operator_row[op] : 0;
  fold_kernel_table[15 * row + fold_column_of(type_kind)].op(a, b, result, &count, &stride_a, &stride_b, &op);
}

void fold_convert(int source_column, int target_column, const void* source, int32_t source_count, void* target,
                  int32_t target_count) {
  // The columns are not checked here, so both must be from 0 to 10, and 10 leads to
  // SemExpBadConversion. INTEGER(4) to REAL(8) is entry 11 * 2 + 5 = 27 of the conversion part.
  fold_kernel_table[FOLD_CVT_BASE + 11 * source_column + target_column].cvt(source, &source_count, target,
                                                                           &target_count);
}
