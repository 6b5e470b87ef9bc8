/* The "_qv" entries chosen by argument type: MODULO, FLOOR, CEILING, the
 * numeric inquiry functions (from the numeric model the compiler folds
 * with), the REAL model functions, SCALE, SET_EXPONENT and ISHFTC.  Each
 * entry returns the type its table row gives; an inquiry whose row gives a
 * REAL or COMPLEX type returns the integer value in that type (the caller
 * converts it).  Operands come by address; an absent one is a null
 * address. */
#include <float.h>
#include <math.h>
#include <stdint.h>

#include "runtime/ops/qvfops.h"
#include "runtime/rtproto.h"

/* A REAL(16) value is a pair of doubles, hi carrying the leading part and lo the remainder.
   Inquiry results that fit in one double pass 0 for lo; HUGE needs both halves. */
static qvf_r16 r16(double hi, double lo) {
  qvf_r16 r = {hi, lo};
  return r;
}
/* The z8, z16 and z32 helpers wrap a real inquiry result as a COMPLEX value of the entry's type,
   with the imaginary part zero. */
static qvf_z8 z8(double v) {
  qvf_z8 z = {(float)v, 0};
  return z;
}
static qvf_z16 z16(double v) {
  qvf_z16 z = {v, 0};
  return z;
}
/* Each part is itself a hi/lo pair, hence the nested braces: {v, 0} is the real part and {0, 0}
   the imaginary one. */
static qvf_z32 z32(double v) {
  qvf_z32 z = {{v, 0}, {0, 0}};
  return z;
}

/* The numeric model, by kind. */
enum {
/* nummodel.def is expanded twice under different definitions of NUM_INT and NUM_REAL. This pass
   turns the small integer properties into enumerators, so that the INQ rows can use them as
   constants; parameters such as huge and epsilon are ignored here. */
#define NUM_INT(kind, digits, range, huge, bit_size) \
  I##kind##_DIGITS = digits, I##kind##_RANGE = range, I##kind##_BITS = bit_size,
#define NUM_REAL(kind, digits, precision, range, maxexponent, minexponent, huge_hi, huge_lo, epsilon, tiny) \
  R##kind##_DIGITS = digits, R##kind##_PRECISION = precision, R##kind##_RANGE = range,                       \
  R##kind##_MAXEXP = maxexponent, R##kind##_MINEXP = minexponent,
#include "runtime/ops/nummodel.def"
  NUM_END
};
/* The second pass defines what an int enumerator cannot hold: the 64-bit HUGE values, pasted with
   an LL suffix, and the floating-point constants. */
#define NUM_INT(kind, digits, range, huge, bit_size) static const int64_t I##kind##_HUGE = huge##LL;
#define NUM_REAL(kind, digits, precision, range, maxexponent, minexponent, huge_hi, huge_lo, epsilon, tiny) \
  static const double R##kind##_HUGE_HI = huge_hi, R##kind##_HUGE_LO = huge_lo, R##kind##_EPS = epsilon,     \
                      R##kind##_TINY = tiny;
#include "runtime/ops/nummodel.def"

/* MODULO. */
int8_t _qvkmdlo(const int8_t* a, const int8_t* p) {
  /* Both operands are widened so that the INTEGER(4) routine can serve; a modulo is smaller in
     magnitude than its divisor, so the result fits in int8_t again. */
  int32_t x = *a, y = *p;
  return (int8_t)qvf_modulo_i4(&x, &y);
}
int16_t _qvhmdlo(const int16_t* a, const int16_t* p) { return qvf_modulo_i2(a, p); }
int32_t _qvimdlo(const int32_t* a, const int32_t* p) { return qvf_modulo_i4(a, p); }
int64_t _qvjmdlo(const int64_t* a, const int64_t* p) {
  int64_t x = *a, y = *p;
  /* A zero divisor gives 0 instead of a trap. -1 also has to be caught before the division,
     because INT64_MIN % -1 overflows; the modulo by -1 is 0 for every x. */
  if (y == 0 || y == -1) return 0;
  int64_t r = x % y;
  /* C's remainder takes the sign of x, MODULO that of y, so y is added when the signs differ: -7
     and 3 give r = -1 and then 2, while 7 and -3 give 1 and then -2. The addition cannot overflow,
     its operands having opposite signs. */
  return (r != 0 && ((r < 0) != (y < 0))) ? r + y : r;
}
float _qvrmdlo(const float* a, const float* p) { return qvf_modulo_r4(a, p); }
double _qvdmdlo(const double* a, const double* p) { return qvf_modulo_r8(a, p); }

/* FLOOR and CEILING: result letter, argument letter. */
#define ROUNDED(name, rt, at, fn) \
  rt name(const at* a) { return (rt)fn((double)*a); }
/* Widening a float to double is exact, so the double floor and ceil serve both argument types.
   Rounding comes before the integer cast, which alone would truncate toward zero: -2.5 gives -3
   from floor, where the cast alone gives -2. */
ROUNDED(_qvhrflr, int16_t, float, floor)
ROUNDED(_qvirflr, int32_t, float, floor)
ROUNDED(_qvjrflr, int64_t, float, floor)
ROUNDED(_qvhdflr, int16_t, double, floor)
ROUNDED(_qvidflr, int32_t, double, floor)
ROUNDED(_qvjdflr, int64_t, double, floor)
ROUNDED(_qvhrclg, int16_t, float, ceil)
ROUNDED(_qvirclg, int32_t, float, ceil)
ROUNDED(_qvjrclg, int64_t, float, ceil)
ROUNDED(_qvhdclg, int16_t, double, ceil)
ROUNDED(_qvidclg, int32_t, double, ceil)
ROUNDED(_qvjdclg, int64_t, double, ceil)

/* Inquiries: the argument is not read. */
#define INQ(name, rt, at, value) \
  rt name(const at* a) {         \
    (void)a;                     \
    return value;                \
  }
INQ(_qvkdgts, int32_t, int8_t, I1_DIGITS)
INQ(_qvhdgts, int32_t, int16_t, I2_DIGITS)
INQ(_qvidgts, int32_t, int32_t, I4_DIGITS)
INQ(_qvjdgts, int32_t, int64_t, I8_DIGITS)
INQ(_qvrdgts, int32_t, float, R4_DIGITS)
INQ(_qvddgts, int32_t, double, R8_DIGITS)
INQ(_qvqdgts, int32_t, qvf_r16, R16_DIGITS)
INQ(_qvrepsl, float, float, (float)R4_EPS)
INQ(_qvdepsl, double, double, R8_EPS)
INQ(_qvqepsl, qvf_r16, qvf_r16, r16(R16_EPS, 0))
INQ(_qvkhuge, int8_t, int8_t, (int8_t)I1_HUGE)
INQ(_qvhhuge, int16_t, int16_t, (int16_t)I2_HUGE)
INQ(_qvihuge, int32_t, int32_t, (int32_t)I4_HUGE)
INQ(_qvjhuge, int64_t, int64_t, I8_HUGE)
INQ(_qvrhuge, float, float, (float)R4_HUGE_HI)
INQ(_qvdhuge, double, double, R8_HUGE_HI)
INQ(_qvqhuge, qvf_r16, qvf_r16, r16(R16_HUGE_HI, R16_HUGE_LO))
INQ(_qvrmaxe, float, float, R4_MAXEXP)
INQ(_qvdmaxe, double, double, R8_MAXEXP)
INQ(_qvqmaxe, qvf_r16, qvf_r16, r16(R16_MAXEXP, 0))
INQ(_qvrmine, float, float, R4_MINEXP)
INQ(_qvdmine, double, double, R8_MINEXP)
INQ(_qvqmine, qvf_r16, qvf_r16, r16(R16_MINEXP, 0))
INQ(_qvrprc, float, float, R4_PRECISION)
INQ(_qvdprc, double, double, R8_PRECISION)
INQ(_qvqprc, qvf_r16, qvf_r16, r16(R16_PRECISION, 0))
INQ(_qvccprc, qvf_z8, qvf_z8, z8(R4_PRECISION))
INQ(_qvczprc, qvf_z16, qvf_z16, z16(R8_PRECISION))
INQ(_qvcqprc, qvf_z32, qvf_z32, z32(R16_PRECISION))
INQ(_qvkrdx, int8_t, int8_t, 2)
INQ(_qvhrdx, int16_t, int16_t, 2)
INQ(_qvirdx, int32_t, int32_t, 2)
INQ(_qvjrdx, int64_t, int64_t, 2)
INQ(_qvrrdx, float, float, 2)
INQ(_qvdrdx, double, double, 2)
INQ(_qvqrdx, qvf_r16, qvf_r16, r16(2, 0))
INQ(_qvkrng, int32_t, int8_t, I1_RANGE)
INQ(_qvhrng, int32_t, int16_t, I2_RANGE)
INQ(_qvirng, int32_t, int32_t, I4_RANGE)
INQ(_qvjrng, int32_t, int64_t, I8_RANGE)
INQ(_qvrrng, int32_t, float, R4_RANGE)
INQ(_qvdrng, int32_t, double, R8_RANGE)
INQ(_qvqrng, int32_t, qvf_r16, R16_RANGE)
INQ(_qvccrng, int32_t, qvf_z8, R4_RANGE)
INQ(_qvczrng, int32_t, qvf_z16, R8_RANGE)
INQ(_qvcqrng, int32_t, qvf_z32, R16_RANGE)
INQ(_qvktiny, int8_t, int8_t, 1)
INQ(_qvhtiny, int16_t, int16_t, 1)
INQ(_qvitiny, int32_t, int32_t, 1)
INQ(_qvjtiny, int64_t, int64_t, 1)
INQ(_qvrtiny, float, float, (float)R4_TINY)
INQ(_qvdtiny, double, double, R8_TINY)
INQ(_qvqtiny, qvf_r16, qvf_r16, r16(R16_TINY, 0))

/* SELECTED_INT_KIND, SELECTED_REAL_KIND. */
#define SIKD(name, t)                        \
  int32_t name(const t* r) {                 \
    int32_t v = (int32_t)*r;                 \
    return qvf_selected_int_kind(&v);        \
  }
SIKD(_qvksikd, int8_t)
SIKD(_qvhsikd, int16_t)
SIKD(_qvisikd, int32_t)
SIKD(_qvjsikd, int64_t)
#define SRKD(name, t)                                          \
  int32_t name(const t* p, const t* r) {                       \
    int32_t pv = p ? (int32_t)*p : 0, rv = r ? (int32_t)*r : 0; \
    return qvf_selected_real_kind(p ? &pv : 0, r ? &rv : 0);   \
  }
SRKD(_qvksrkd, int8_t)
SRKD(_qvhsrkd, int16_t)
SRKD(_qvisrkd, int32_t)
SRKD(_qvjsrkd, int64_t)

/* The REAL model functions of REAL(4) and REAL(8).  EXPONENT and FRACTION
 * follow x = FRACTION(x) * 2**EXPONENT(x), 0.5 <= |FRACTION| < 1. */
int32_t _qvrexpn(const float* x) {
  int e = 0;
  /* Zero and non-finite values are answered before frexpf, which leaves the exponent unspecified
     for Inf and NaN. Other values take frexpf's exponent: 8.0 is 0.5 * 2^4, so the result is 4. */
  if (*x == 0 || !isfinite(*x)) return *x == 0 ? 0 : INT32_MAX;
  frexpf(*x, &e);
  return e;
}
int32_t _qvdexpn(const double* x) {
  int e = 0;
  if (*x == 0 || !isfinite(*x)) return *x == 0 ? 0 : INT32_MAX;
  frexp(*x, &e);
  return e;
}
/* The exponent is discarded and the sign kept: -6.0 gives -0.75. Zero, Inf and NaN come back from
   frexpf as they are. */
float _qvrfrct(const float* x) {
  int e;
  return frexpf(*x, &e);
}
double _qvdfrct(const double* x) {
  int e;
  return frexp(*x, &e);
}
/* Just the sign of s matters, not its size. The step must be taken by nextafterf in REAL(4), since
   a neighbour found in double would round back to x. */
float _qvrnrst(const float* x, const float* s) {
  if (*s == 0) return *x;
  return nextafterf(*x, *s > 0 ? INFINITY : -INFINITY);
}
double _qvdnrst(const double* x, const double* s) {
  if (*s == 0) return *x;
  return nextafter(*x, *s > 0 ? INFINITY : -INFINITY);
}
float _qvrspcg(const float* x) {
  if (*x == 0) return (float)R4_TINY;
  /* The unit in the last place of x: for 1.0 the exponent is 1, and with 24 digits the result is
     2^-23. For Inf and NaN the exponent is INT32_MAX, and ldexpf overflows to +Inf. */
  float s = ldexpf(1.0f, _qvrexpn(x) - R4_DIGITS);
  /* Near the bottom of the range s becomes subnormal or zero; TINY is the lower bound of the
     result, as it is for x = 0. */
  return s < (float)R4_TINY ? (float)R4_TINY : s;
}
double _qvdspcg(const double* x) {
  if (*x == 0) return R8_TINY;
  double s = ldexp(1.0, _qvdexpn(x) - R8_DIGITS);
  return s < R8_TINY ? R8_TINY : s;
}
/* |x| divided by its power of two and scaled by the digits, so x's own exponent drops out: 1.0 has
   fraction 0.5 and gives 0.5 * 2^24 = 2^23. */
float _qvrrspg(const float* x) {
  if (*x == 0) return 0;
  return ldexpf(fabsf(_qvrfrct(x)), R4_DIGITS);
}
double _qvdrspg(const double* x) {
  if (*x == 0) return 0;
  return ldexp(fabs(_qvdfrct(x)), R8_DIGITS);
}
/* Narrows a count of any integer kind to ldexp's int without wrapping. The limits lie far beyond
   the exponent range of a double, so a clamped count still overflows or underflows as the full one
   would. */
static int clampi(int64_t i) { return i > INT32_MAX / 2 ? INT32_MAX / 2 : i < -INT32_MAX / 2 ? -INT32_MAX / 2 : (int)i; }
#define SCALE(name, rt, it, fn) \
  rt name(const rt* x, const it* i) { return fn(*x, clampi(*i)); }
/* The entries with an int32_t count carry no extra letter for its type, unlike the int8_t, int16_t
   and int64_t ones. */
SCALE(_qvrkscle, float, int8_t, ldexpf)
SCALE(_qvrhscle, float, int16_t, ldexpf)
SCALE(_qvrscle, float, int32_t, ldexpf)
SCALE(_qvrjscle, float, int64_t, ldexpf)
SCALE(_qvdkscle, double, int8_t, ldexp)
SCALE(_qvdhscle, double, int16_t, ldexp)
SCALE(_qvdscle, double, int32_t, ldexp)
SCALE(_qvdjscle, double, int64_t, ldexp)
#define STEX(name, rt, it, frac, fn) \
  rt name(const rt* x, const it* i) { return *x == 0 ? 0 : fn(frac(x), clampi(*i)); }
STEX(_qvrkstex, float, int8_t, _qvrfrct, ldexpf)
STEX(_qvrhstex, float, int16_t, _qvrfrct, ldexpf)
STEX(_qvrstex, float, int32_t, _qvrfrct, ldexpf)
STEX(_qvrjstex, float, int64_t, _qvrfrct, ldexpf)
STEX(_qvdkstex, double, int8_t, _qvdfrct, ldexp)
STEX(_qvdhstex, double, int16_t, _qvdfrct, ldexp)
STEX(_qvdstex, double, int32_t, _qvdfrct, ldexp)
STEX(_qvdjstex, double, int64_t, _qvdfrct, ldexp)

/* ISHFTC(I, SHIFT, SIZE): the SIZE rightmost bits rotated; SIZE absent is
 * the bit size.  A SIZE or |SHIFT| out of range leaves I unchanged.  The
 * compiled call gives SHIFT and SIZE the kind of I. */
static uint64_t rotate(uint64_t v, int32_t shift, int32_t size, int bits) {
  /* This test must come first: it also keeps a zero size away from the % below and bounds the
     shift counts. */
  if (size <= 0 || size > bits || shift > size || -shift > size) return v;
  /* Shifting a 64-bit value by 64 is undefined in C, so the full-width mask is written out. */
  uint64_t mask = size == 64 ? ~0ULL : ((1ULL << size) - 1);
  uint64_t field = v & mask;
  /* Brings the shift into 0..size-1 as a left rotation: -1 with size 4 becomes 3, and a shift of
     size or -size becomes 0. */
  int s = ((shift % size) + size) % size;
  /* With v = 0xA3, size 4 and shift 1, the field 3 becomes 6 and the result is 0xA6; shift -1
     gives 0xA9. s = 0 is skipped because the right shift would then be by the whole size,
     undefined at 64. */
  if (s) field = ((field << s) | (field >> (size - s))) & mask;
  return (v & ~mask) | field;
}
#define SHFTC(name, t, ut, bits)                                            \
  t name(const t* i, const t* shift, const t* size) {                      \
    return (t)(ut)rotate((ut)*i, (int32_t)*shift, size ? (int32_t)*size : bits, bits); \
  }
SHFTC(_qvkshftc, int8_t, uint8_t, 8)
SHFTC(_qvhshftc, int16_t, uint16_t, 16)
SHFTC(_qvishftc, int32_t, uint32_t, 32)
SHFTC(_qvjshftc, int64_t, uint64_t, 64)
