/* Elemental evaluators of the Fortran run-time library; see qrlelem.h. */
#include "runtime/ops/qrlelem.h"

#include <math.h>
#include <quadmath.h>
#include <string.h>

#include "runtime/ops/qvfops.h"

/* ------------------------------------------------------ element access */

/* Element idx of an integer vector of w bytes, sign-extended. */
static int64_t ld_int(const void* base, int64_t idx, int w) {
  /* The index counts elements, not bytes. The copies go through memcpy, so an operand needs no
     particular alignment. */
  const char* p = (const char*)base + idx * w;
  switch (w) {
    case 1: {
      int8_t v;
      memcpy(&v, p, 1);
      return v;
    }
    case 2: {
      int16_t v;
      memcpy(&v, p, 2);
      return v;
    }
    case 4: {
      int32_t v;
      memcpy(&v, p, 4);
      return v;
    }
    /* An 8-byte integer is kept as two 4-byte words, the high word first: the value 1 is the words
       0, 1. On a little-endian host that is not the layout of an int64_t, so copying all eight
       bytes at once would swap the halves. */
    default: {
      uint32_t hi, lo;
      memcpy(&hi, p, 4);
      memcpy(&lo, p + 4, 4);
      return (int64_t)(((uint64_t)hi << 32) | lo);
    }
  }
}

/* Stores the low-order w bytes of v as element idx. */
static void st_int(void* base, int64_t idx, int w, int64_t v) {
  char* p = (char*)base + idx * w;
  switch (w) {
    case 1: {
      /* The casts go through unsigned types, so a value that does not fit is cut to its low bits:
         300 is stored in one byte as 44. */
      int8_t x = (int8_t)(uint8_t)(uint64_t)v;
      memcpy(p, &x, 1);
      break;
    }
    case 2: {
      int16_t x = (int16_t)(uint16_t)(uint64_t)v;
      memcpy(p, &x, 2);
      break;
    }
    case 4: {
      int32_t x = (int32_t)(uint32_t)(uint64_t)v;
      memcpy(p, &x, 4);
      break;
    }
    /* High word first, matching ld_int; the two functions must change together. */
    default: {
      uint32_t hi = (uint32_t)((uint64_t)v >> 32), lo = (uint32_t)(uint64_t)v;
      memcpy(p, &hi, 4);
      memcpy(p + 4, &lo, 4);
    }
  }
}

static int32_t ld_i4(const void* base, int64_t idx) { return (int32_t)ld_int(base, idx, 4); }
static void st_i4(void* base, int64_t idx, int32_t v) { st_int(base, idx, 4, v); }

static float ld_r4(const void* base, int64_t idx) {
  float v;
  memcpy(&v, (const char*)base + idx * 4, 4);
  return v;
}
static void st_r4(void* base, int64_t idx, float v) { memcpy((char*)base + idx * 4, &v, 4); }
static double ld_r8(const void* base, int64_t idx) {
  double v;
  memcpy(&v, (const char*)base + idx * 8, 8);
  return v;
}
static void st_r8(void* base, int64_t idx, double v) { memcpy((char*)base + idx * 8, &v, 8); }
/* REAL(16): idx counts 16-byte parts, so the real and imaginary parts of
 * COMPLEX(32) element k are parts 2k and 2k + 1. */
static qvf_r16 ld_r16(const void* base, int64_t idx) {
  qvf_r16 v;
  /* The larger part comes first in memory, the smaller part 8 bytes after it. */
  memcpy(&v.hi, (const char*)base + idx * 16, 8);
  memcpy(&v.lo, (const char*)base + idx * 16 + 8, 8);
  return v;
}
static void st_r16(void* base, int64_t idx, qvf_r16 v) {
  memcpy((char*)base + idx * 16, &v.hi, 8);
  memcpy((char*)base + idx * 16 + 8, &v.lo, 8);
}

/* The loops: k walks the result, ia, ib, id the operands by their steps. */
#define LOOP1 for (int64_t k = 0, ia = 0; k < *n; ++k, ia += *inca)
/* Steps count elements, not bytes. A step of 0 keeps an operand on its first element, which is how
   a scalar is paired with a vector. The result has no step and is filled densely, and *n of zero
   or less runs no iteration. */
#define LOOP2 for (int64_t k = 0, ia = 0, ib = 0; k < *n; ++k, ia += *inca, ib += *incb)
#define LOOP3 for (int64_t k = 0, ia = 0, ib = 0, id = 0; k < *n; ++k, ia += *inca, ib += *incb, id += *incd)

/* One argument list serves the evaluators of one, two and three operands, so that INT_ENTRIES can
   generate them all alike. The loop macros rely on these parameter names. */
#define EVAL_ARGS                                                                                             \
  void *r, const int32_t *n, const void *a, const int32_t *inca, const void *b, const int32_t *incb, const void *d, \
      const int32_t *incd
#define PASS_ARGS r, n, a, inca, b, incb, d, incd
/* A body that uses UNUSED3 reads neither the second nor the third operand, nor their steps; one
   with UNUSED2 ignores just the third. */
#define UNUSED3 (void)b, (void)incb, (void)d, (void)incd
#define UNUSED2 (void)d, (void)incd

/* One body per integer family, the width w (1, 2, 4, 8) its parameter. */
#define INT_ENTRIES(op)                                                            \
  void qrl_##op##_i1(EVAL_ARGS) { op##_int(1, PASS_ARGS); }                         \
  void qrl_##op##_i2(EVAL_ARGS) { op##_int(2, PASS_ARGS); }                         \
  void qrl_##op##_i4(EVAL_ARGS) { op##_int(4, PASS_ARGS); }                         \
  void qrl_##op##_i8(EVAL_ARGS) { op##_int(8, PASS_ARGS); }

/* ------------------------------------------------------------ bitwise */

static void iand_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 st_int(r, k, w, ld_int(a, ia, w) & ld_int(b, ib, w));
}
static void ior_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 st_int(r, k, w, ld_int(a, ia, w) | ld_int(b, ib, w));
}
static void ieor_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 st_int(r, k, w, ld_int(a, ia, w) ^ ld_int(b, ib, w));
}
static void not_int(int w, EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_int(r, k, w, ~ld_int(a, ia, w));
}
/* Each of these lines expands into four external functions, here qrl_iand_i1 to qrl_iand_i8, which
   pass their width to the static body above. */
INT_ENTRIES(iand)
INT_ENTRIES(ior)
INT_ENTRIES(ieor)
INT_ENTRIES(not)

/* ------------------------------------------------------- single bits */

/* The mask of bit POS: kinds up to 4 bytes work on the widened 32-bit value
 * (positions above 31 give no bit, a negative one acts through its low five
 * bits); INTEGER(8) works on 64 bits alike. */
static uint64_t bit_mask(int w, int32_t pos) {
  /* The upper test must come before the shift: position 64 yields an empty mask, whereas the & 63
     alone would select bit 0. Position -1 selects bit 63. */
  if (w == 8) return pos > 63 ? 0 : (uint64_t)1 << (pos & 63);
  return pos > 31 ? 0 : (uint64_t)(uint32_t)(1u << (pos & 31));
}
/* The widened value of I as the unsigned word the masks apply to. */
static uint64_t widened_bits(int w, int64_t v) { return w == 8 ? (uint64_t)v : (uint64_t)(uint32_t)(int32_t)v; }

/* The result is an INTEGER(4) 0 or 1 whatever the width of I. Narrow kinds are tested in their
   sign-extended form, so for an INTEGER(1) of -1 position 20 still reports a set bit. */
static void btest_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 st_i4(r, k, (widened_bits(w, ld_int(a, ia, w)) & bit_mask(w, ld_i4(b, ib))) != 0);
}
static void ibset_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 st_int(r, k, w, (int64_t)(widened_bits(w, ld_int(a, ia, w)) | bit_mask(w, ld_i4(b, ib))));
}
/* For narrow kinds the complemented mask also has its upper 32 bits set, which does no harm: the
   widened word has zeros there and st_int keeps just the low w bytes. */
static void ibclr_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 st_int(r, k, w, (int64_t)(widened_bits(w, ld_int(a, ia, w)) & ~bit_mask(w, ld_i4(b, ib))));
}
INT_ENTRIES(btest)
INT_ENTRIES(ibset)
INT_ENTRIES(ibclr)

/* ------------------------------------------------------ fields, shifts */

static int64_t ibits64(int64_t i, int32_t pos, int32_t len) {
  /* Returning early keeps the shift below within 0 to 63, outside of which C leaves it undefined. */
  if (pos < 0 || len <= 0 || pos >= 64) return 0;
  uint64_t field = (uint64_t)i >> pos;
  /* A length of 64 or more needs no mask, and shifting 1 by it would be undefined. For i = 52
     (binary 110100), pos 2 and len 3, the shift gives 13 and the mask 7 leaves 5. */
  if (len < 64) field &= ((uint64_t)1 << len) - 1;
  return (int64_t)field;
}
static int64_t ishft64(int64_t i, int32_t s) {
  /* Besides bounding the shift count, this test removes the most negative SHIFT before -s is
     formed, which would overflow. */
  if (s >= 64 || s <= -64) return 0;
  return (int64_t)(s >= 0 ? (uint64_t)i << s : (uint64_t)i >> -s);
}
static int64_t ishftc64(int64_t i, int32_t s, int32_t size) {
  uint64_t u = (uint64_t)i;
  /* A size outside 1 to 64, or a shift larger than the size in either direction, leaves the value
     unchanged. */
  if (size <= 0 || size > 64 || s > size || s < -size) return i;
  /* A right rotation by s is a left rotation by size - s. With size 4, a shift of -1 becomes 3,
     and -4 becomes 0. */
  if (s < 0) s += size;
  /* A full or empty rotation ends here. Going on with s = 0 and size 64 would shift right by 64,
     which is undefined. */
  if (s == 0 || s == size) return i;
  uint64_t mask = size == 64 ? ~(uint64_t)0 : (((uint64_t)1 << size) - 1);
  uint64_t field = u & mask;
  /* Just the low size bits rotate; the rest of the word is put back below. For i = 0xB1, s = 1 and
     size 4, the field 1 becomes 2 and the result is 0xB2. */
  field = ((field << s) | (field >> (size - s))) & mask;
  return (int64_t)((u & ~mask) | field);
}

static void ibits_int(int w, EVAL_ARGS) {
  LOOP3 {
    int64_t i = ld_int(a, ia, w);
    int32_t pos = ld_i4(b, ib), len = ld_i4(d, id);
    if (w == 8) {
      st_int(r, k, w, ibits64(i, pos, len));
    } else {
      /* Kinds of 1, 2 and 4 bytes share the 32-bit helper: the operand goes in sign-extended and
         st_int cuts the result to the kind's width. */
      int32_t i4 = (int32_t)i;
      st_int(r, k, w, qvf_ibits(&i4, &pos, &len));
    }
  }
}
static void ishft_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    int64_t i = ld_int(a, ia, w);
    int32_t s = ld_i4(b, ib);
    if (w == 8) {
      st_int(r, k, w, ishft64(i, s));
    } else {
      int32_t i4 = (int32_t)i;
      st_int(r, k, w, qvf_ishft(&i4, &s));
    }
  }
}
static void ishftc_int(int w, EVAL_ARGS) {
  LOOP3 {
    int64_t i = ld_int(a, ia, w);
    int32_t s = ld_i4(b, ib), size = ld_i4(d, id);
    if (w == 8) {
      st_int(r, k, w, ishftc64(i, s, size));
    } else {
      int32_t i4 = (int32_t)i;
      st_int(r, k, w, qvf_ishftc(&i4, &s, &size));
    }
  }
}
/* Arithmetic right shift by the low five (six for INTEGER(8)) bits of SHIFT,
 * by the width less one for a larger SHIFT. */
static void rshift_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    int64_t i = ld_int(a, ia, w);
    int32_t s = ld_i4(b, ib);
    if (w == 8) {
      /* A negative SHIFT is not rejected but acts through its low six bits, so -1 shifts by 63. */
      int sh = s > 63 ? 63 : (s & 63);
      /* The sign is filled in by complementing, shifting an unsigned word and complementing back,
         since C leaves the right shift of a negative value to the implementation. For -5 by 1:
         ~(-5) is 4, shifted 2, complemented -3. */
      st_int(r, k, w, i < 0 ? (int64_t)~(~(uint64_t)i >> sh) : (int64_t)((uint64_t)i >> sh));
    } else {
      int sh = s > 31 ? 31 : (s & 31);
      int32_t i4 = (int32_t)i;
      st_int(r, k, w, i4 < 0 ? (int32_t)~(~(uint32_t)i4 >> sh) : (int32_t)((uint32_t)i4 >> sh));
    }
  }
}
INT_ENTRIES(ibits)
INT_ENTRIES(ishft)
INT_ENTRIES(ishftc)
INT_ENTRIES(rshift)

/* ILEN: the bit length of I for I >= 0, of NOT I for I < 0.  LEADZ: the
 * leading zero bits of I in the kind's width. */
static int bit_length(uint64_t u) {
  /* Counts the bits up to the highest one set: 0 gives 0, 5 gives 3, a word with its top bit set
     gives 64. */
  int n = 0;
  while (u) {
    ++n;
    u >>= 1;
  }
  return n;
}
/* The complement makes a negative value non-negative without overflow, even the most negative one.
   -8 becomes 7, of length 3; -1 becomes 0, of length 0. */
static void ilen_int(int w, EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    int64_t v = ld_int(a, ia, w);
    st_int(r, k, w, bit_length((uint64_t)(v < 0 ? ~v : v)));
  }
}
/* The mask removes the sign extension of ld_int. An INTEGER(1) of -1 must count as 8 bits and give
   0; unmasked it would count as 64 bits and give -56. */
static void leadz_int(int w, EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    uint64_t u = (uint64_t)ld_int(a, ia, w);
    if (w < 8) u &= ((uint64_t)1 << (8 * w)) - 1;
    st_int(r, k, w, 8 * w - bit_length(u));
  }
}
INT_ENTRIES(ilen)
INT_ENTRIES(leadz)

/* ------------------------------------------------------------ ABS */

static void abs_int(int w, EVAL_ARGS) {
  /* The negation is done unsigned, where it wraps instead of overflowing. The most negative value
     of a kind therefore comes back as itself: -128 in INTEGER(1) becomes 128, whose low byte is
     -128 again. */
  UNUSED3;
  LOOP1 {
    int64_t v = ld_int(a, ia, w);
    st_int(r, k, w, v < 0 ? (int64_t)(0 - (uint64_t)v) : v);
  }
}
INT_ENTRIES(abs)

void qrl_abs_r4(EVAL_ARGS) {
  /* Clears the sign bit in the integer image, so -0 becomes +0 and a NaN keeps its payload. */
  UNUSED3;
  LOOP1 {
    uint32_t u;
    memcpy(&u, (const char*)a + ia * 4, 4);
    u &= 0x7fffffffu;
    memcpy((char*)r + k * 4, &u, 4);
  }
}
void qrl_abs_r8(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    uint64_t u;
    memcpy(&u, (const char*)a + ia * 8, 8);
    u &= 0x7fffffffffffffffull;
    memcpy((char*)r + k * 8, &u, 8);
  }
}
static qvf_r16 r16_abs(qvf_r16 x) {
  /* The sign of the pair is the sign of its larger part. Both parts flip together, because the
     smaller part may have the opposite sign and must keep its relation to the larger one. */
  if (signbit(x.hi)) {
    x.hi = -x.hi;
    x.lo = -x.lo;
  }
  return x;
}
void qrl_abs_r16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r16(r, k, r16_abs(ld_r16(a, ia)));
}

void qrl_abs_z8(EVAL_ARGS) {
  /* Squares of REAL(4) values fit the exponent range of double with room to spare, so neither
     large nor tiny parts need scaling. */
  UNUSED3;
  LOOP1 {
    double re = ld_r4(a, 2 * ia), im = ld_r4(a, 2 * ia + 1);
    st_r4(r, k, (float)sqrt(re * re + im * im));
  }
}
void qrl_abs_z16(EVAL_ARGS) {
  /* With the x87 long double the wider exponent range takes the place of scaling: a part of 1e200
     has the square 1e400, beyond REAL(8) but still finite here. Where long double is no wider than
     double, that protection is lost. */
  UNUSED3;
  LOOP1 {
    long double re = ld_r8(a, 2 * ia), im = ld_r8(a, 2 * ia + 1);
    st_r8(r, k, (double)sqrtl(re * re + im * im));
  }
}

/* The exact double-double of a REAL(8) product. */
static qvf_r16 exact_product(double x, double y) {
  qvf_r16 p;
  p.hi = x * y;
  /* The fused multiply-add yields the rounding error of the product in one step. For an infinite
     or NaN product the error term would itself be infinite or NaN, so it is set to zero. */
  p.lo = isfinite(p.hi) ? fma(x, y, -p.hi) : 0.0;
  return p;
}
static qvf_r16 r16_scale(qvf_r16 x, int e) {
  x.hi = ldexp(x.hi, e);
  x.lo = ldexp(x.lo, e);
  return x;
}
/* The square root of a non-negative double-double: one Newton step on the
 * REAL(8) root. */
static qvf_r16 r16_sqrt(qvf_r16 s) {
  qvf_r16 z = {0.0, 0.0};
  /* Written as a negated comparison so that NaN enters too: zero gives zero, while a negative
     value or NaN gives NaN. */
  if (!(s.hi > 0.0)) {
    z.hi = s.hi == 0.0 ? 0.0 : NAN;
    return z;
  }
  /* Infinity has to leave here, because the step below would compute infinity minus infinity. */
  if (isinf(s.hi)) {
    z.hi = s.hi;
    return z;
  }
  /* The result is x + (s - x*x) / (2x). The residual must be taken in double-double, since in
     plain double it would be mostly rounding noise; the small correction itself needs no more than
     double. For s = 2 it is about -9.7e-17. */
  double x = sqrt(s.hi);
  qvf_r16 p = exact_product(x, x);
  qvf_r16 diff = qvf_r16_sub(&s, &p);
  qvf_r16 corr = {diff.hi / (2.0 * x), 0.0};
  qvf_r16 xr = {x, 0.0};
  return qvf_r16_add(&xr, &corr);
}
static qvf_r16 r16_hypot(qvf_r16 re, qvf_r16 im) {
  qvf_r16 z = {0.0, 0.0};
  /* Infinity is tested before NaN, so an infinite part gives infinity even when the other part is
     NaN. */
  if (isinf(re.hi) || isinf(im.hi)) {
    z.hi = INFINITY;
    return z;
  }
  if (isnan(re.hi) || isnan(im.hi)) {
    z.hi = NAN;
    return z;
  }
  double m = fmax(fabs(re.hi), fabs(im.hi));
  /* Zero returns before ilogb, which has no usable exponent for it. */
  if (m == 0.0) return z;
  /* Scaling by the exponent of the larger part brings that part to at least 1 and below 2, so the
     squares cannot overflow. For 3 and 4, e is 2: 0.75 and 1 give the sum 1.5625, the root 1.25
     and, scaled back, 5. */
  int e = ilogb(m);
  re = r16_scale(re, -e);
  im = r16_scale(im, -e);
  qvf_r16 x2 = qvf_r16_mul(&re, &re), y2 = qvf_r16_mul(&im, &im);
  qvf_r16 s = qvf_r16_add(&x2, &y2);
  return r16_scale(r16_sqrt(s), e);
}
void qrl_abs_z32(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r16(r, k, r16_hypot(ld_r16(a, 2 * ia), ld_r16(a, 2 * ia + 1)));
}

/* ---------------------------------------------------- AIMAG, CONJG */

void qrl_aimag_z8(EVAL_ARGS) {
  /* Elements of the operand are 8 bytes, with the imaginary part at offset 4. Copying bytes keeps
     -0 and NaN payloads as they are. */
  UNUSED3;
  LOOP1 memcpy((char*)r + k * 4, (const char*)a + ia * 8 + 4, 4);
}
void qrl_aimag_z16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 memcpy((char*)r + k * 8, (const char*)a + ia * 16 + 8, 8);
}
void qrl_aimag_z32(EVAL_ARGS) {
  UNUSED3;
  LOOP1 memcpy((char*)r + k * 16, (const char*)a + ia * 32 + 16, 16);
}

/* (re, -im): a zero imaginary part gives +0, a zero real part +0; an
 * infinite real part stays itself. */
void qrl_conjg_z8(EVAL_ARGS) {
  /* Adding re - re, which is +0 for a finite value, turns -0 into +0 and leaves other values
     alone; for an infinity the difference would be NaN, hence the test. Compiler options that
     ignore signed zeros, such as -ffast-math, would undo this. */
  UNUSED3;
  LOOP1 {
    float re = ld_r4(a, 2 * ia), im = ld_r4(a, 2 * ia + 1);
    st_r4(r, 2 * k, isinf(re) ? re : re + (re - re));
    st_r4(r, 2 * k + 1, -im + 0.0f);
  }
}
void qrl_conjg_z16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    double re = ld_r8(a, 2 * ia), im = ld_r8(a, 2 * ia + 1);
    st_r8(r, 2 * k, isinf(re) ? re : re + (re - re));
    st_r8(r, 2 * k + 1, -im + 0.0);
  }
}
void qrl_conjg_z32(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    qvf_r16 re = ld_r16(a, 2 * ia), im = ld_r16(a, 2 * ia + 1);
    if (!isinf(re.hi)) {
      /* Both parts are normalised separately, but the larger one alone decides whether the number
         is infinite. */
      re.hi = re.hi + (re.hi - re.hi);
      re.lo = re.lo + (re.lo - re.lo);
    }
    im.hi = -im.hi + 0.0;
    im.lo = -im.lo + 0.0;
    st_r16(r, 2 * k, re);
    st_r16(r, 2 * k + 1, im);
  }
}

/* ------------------------------------------------- AINT, ANINT, NINT */

static qvf_r16 r16_make(double hi, double lo) {
  qvf_r16 x;
  /* Renormalises the pair: the rounded sum becomes the larger part and what the rounding lost the
     smaller. This is exact when |hi| is at least |lo|, or when hi is zero. */
  x.hi = hi + lo;
  x.lo = isfinite(x.hi) ? lo - (x.hi - hi) : 0.0;
  return x;
}
/* Truncation toward zero of a double-double, exact; -0 gives +0. */
static qvf_r16 r16_aint(qvf_r16 x) {
  if (!isfinite(x.hi)) return x;
  double t = trunc(x.hi);
  /* When the larger part has a fraction, the smaller part is too small to carry the value across a
     whole number, so it can be dropped. Adding 0.0 turns the -0 that trunc gives for -0.25 into
     +0. */
  if (t != x.hi) return r16_make(t + 0.0, 0.0);
  /* With a whole larger part the smaller part decides, rounded towards zero as seen from the sign
     of x. For hi = 5 and lo = -1e-20 the value is just below 5: floor gives -1 and the result is
     4. */
  double adj = x.hi > 0 ? floor(x.lo) : x.hi < 0 ? ceil(x.lo) : 0.0;
  return r16_make(x.hi + 0.0, adj + 0.0);
}
/* Rounding to the nearest whole number, halfway cases away from zero. */
static qvf_r16 r16_anint(qvf_r16 x) {
  if (!isfinite(x.hi)) return x;
  double t = trunc(x.hi);
  if (t != x.hi) {
    double frac = fabs(x.hi - t);
    /* round sees just the larger part. For 2.5 with lo = -1e-20 it gives 3, but the value is below
       the half, so the next test goes back to t = 2. */
    double rounded = round(x.hi);
    /* An exact half in the larger part: the smaller part decides. */
    if (frac == 0.5 && x.lo != 0.0 && ((x.lo < 0) == (x.hi > 0))) rounded = t;
    return r16_make(rounded + 0.0, 0.0);
  }
  /* The larger part is whole here, so the fraction lies in the smaller part. Halves must move away
     from zero by the sign of x, not of lo: for hi = 2^60 and lo = -0.5, floor(lo + 0.5) is 0 and
     the result stays 2^60, where round(lo) would give -1. */
  double lo = x.lo, adj;
  if (lo == trunc(lo)) adj = lo;
  else if (x.hi > 0) adj = floor(lo + 0.5);
  else if (x.hi < 0) adj = ceil(lo - 0.5);
  else adj = round(lo);
  return r16_make(x.hi, adj + 0.0);
}

/* Writes REAL(8) elements although the operand is REAL(4), so the result needs 8 bytes per
   element. The qrl_aint2 entries read that type. */
void qrl_2aint_r4(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    float x = ld_r4(a, ia);
    st_r8(r, k, qvf_aint_r4(&x) + 0.0);
  }
}
void qrl_2aint_r8(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    double x = ld_r8(a, ia);
    st_r8(r, k, qvf_aint_r8(&x) + 0.0);
  }
}
void qrl_2aint_r16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r16(r, k, r16_aint(ld_r16(a, ia)));
}
/* Converts a REAL(8) temporary to the result kind and does no truncation of its own. */
void qrl_aint2_r4(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r4(r, k, (float)ld_r8(a, ia));
}
void qrl_aint2_r8(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r8(r, k, ld_r8(a, ia));
}
void qrl_aint2_r16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r16(r, k, ld_r16(a, ia));
}

void qrl_2anint_r4(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    float x = ld_r4(a, ia);
    st_r8(r, k, qvf_anint_r4(&x));
  }
}
void qrl_2anint_r8(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    double x = ld_r8(a, ia);
    st_r8(r, k, qvf_anint_r8(&x));
  }
}
void qrl_2anint_r16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r16(r, k, r16_anint(ld_r16(a, ia)));
}
/* Unlike qrl_aint2_r4 this rounds the temporary before narrowing it; a value that is already whole
   stays as it is. */
void qrl_anint2_r4(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    double t = ld_r8(a, ia);
    st_r4(r, k, (float)qvf_anint_r8(&t));
  }
}
void qrl_anint2_r8(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    double t = ld_r8(a, ia);
    st_r8(r, k, qvf_anint_r8(&t));
  }
}
void qrl_anint2_r16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_r16(r, k, r16_anint(ld_r16(a, ia)));
}

/* The temporary is INTEGER(4) for REAL(4) and REAL(8) operands, but INTEGER(8) for REAL(16) below. */
void qrl_2nint_r4(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    float x = ld_r4(a, ia);
    st_i4(r, k, qvf_nint_r4(&x));
  }
}
void qrl_2nint_r8(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    double x = ld_r8(a, ia);
    st_i4(r, k, qvf_nint_r8(&x));
  }
}
/* NINT of a REAL(16) into INTEGER(8); outside its range the most negative
 * value, as for the other kinds. */
void qrl_2nint_r16(EVAL_ARGS) {
  UNUSED3;
  LOOP1 {
    qvf_r16 x = r16_anint(ld_r16(a, ia));
    st_int(r, k, 8, qvf_r16_to_i8(&x));
  }
}
/* The low-order bytes of the 4-byte temporary, without a range check. */
void qrl_nint2_i1(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_int(r, k, 1, ld_i4(a, ia));
}
void qrl_nint2_i2(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_int(r, k, 2, ld_i4(a, ia));
}
void qrl_nint2_i4(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_int(r, k, 4, ld_i4(a, ia));
}
/* This entry reads 8-byte elements, high word first, as qrl_2nint_r16 stores them; its three
   siblings read 4-byte ones. */
void qrl_nint2_i8(EVAL_ARGS) {
  UNUSED3;
  LOOP1 st_int(r, k, 8, ld_int(a, ia, 8));
}

/* ---------------------------------------------------------- DIM, SIGN */

static void dim_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    int64_t x = ld_int(a, ia, w), y = ld_int(b, ib, w);
    if (w == 8) {
      /* Subtracting unsigned lets a difference beyond the range wrap instead of overflowing. */
      st_int(r, k, w, x > y ? (int64_t)((uint64_t)x - (uint64_t)y) : 0);
    } else {
      int32_t x4 = (int32_t)x, y4 = (int32_t)y;
      st_int(r, k, w, qvf_dim_i4(&x4, &y4));
    }
  }
}
static void sign_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    int64_t x = ld_int(a, ia, w), y = ld_int(b, ib, w);
    if (w == 8) {
      /* The magnitude is held unsigned, so that of the most negative value fits. A zero Y counts
         as positive: -7 with Y = 0 gives 7, with Y = -2 it gives -7. */
      uint64_t m = x < 0 ? 0 - (uint64_t)x : (uint64_t)x;
      st_int(r, k, w, (int64_t)(y < 0 ? 0 - m : m));
    } else {
      int32_t x4 = (int32_t)x, y4 = (int32_t)y;
      st_int(r, k, w, qvf_sign_i4(&x4, &y4));
    }
  }
}
INT_ENTRIES(dim)
INT_ENTRIES(sign)

void qrl_dim_r4(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    float x = ld_r4(a, ia), y = ld_r4(b, ib);
    st_r4(r, k, qvf_dim_r4(&x, &y));
  }
}
void qrl_dim_r8(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    double x = ld_r8(a, ia), y = ld_r8(b, ib);
    st_r8(r, k, qvf_dim_r8(&x, &y));
  }
}
void qrl_dim_r16(EVAL_ARGS) {
  /* A comparison result of 1 means X is greater; any other result, unordered included, stores
     zero. */
  UNUSED2;
  LOOP2 {
    qvf_r16 x = ld_r16(a, ia), y = ld_r16(b, ib), z = {0.0, 0.0};
    st_r16(r, k, qvf_r16_cmp(&x, &y) == 1 ? qvf_r16_sub(&x, &y) : z);
  }
}
void qrl_sign_r4(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    float x = ld_r4(a, ia), y = ld_r4(b, ib);
    st_r4(r, k, qvf_sign_r4(&x, &y));
  }
}
void qrl_sign_r8(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    double x = ld_r8(a, ia), y = ld_r8(b, ib);
    st_r8(r, k, qvf_sign_r8(&x, &y));
  }
}
void qrl_sign_r16(EVAL_ARGS) {
  /* The sign bit of Y is tested rather than Y < 0, so a Y of -0 makes the result negative. */
  UNUSED2;
  LOOP2 {
    qvf_r16 x = r16_abs(ld_r16(a, ia)), y = ld_r16(b, ib);
    if (signbit(y.hi)) x = qvf_r16_neg(&x);
    st_r16(r, k, x);
  }
}

/* --------------------------------------------------------- MOD, MODULO */

/* The remainder with the quotient truncated toward zero; 0 for a zero
 * divisor and for the most negative value by -1. */
static void mod_int(int w, EVAL_ARGS) {
  /* Any x has remainder 0 by -1, so skipping the division loses nothing and avoids the overflow of
     the most negative INTEGER(8). The result takes the sign of the dividend: -7 by 3 gives -1. */
  UNUSED2;
  LOOP2 {
    int64_t x = ld_int(a, ia, w), y = ld_int(b, ib, w);
    st_int(r, k, w, (y == 0 || y == -1) ? 0 : x % y);
  }
}
static void modulo_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    int64_t x = ld_int(a, ia, w), y = ld_int(b, ib, w);
    if (w == 2) {
      int16_t x2 = (int16_t)x, y2 = (int16_t)y;
      st_int(r, k, w, qvf_modulo_i2(&x2, &y2));
    } else if (w == 8) {
      int64_t m = 0;
      if (y != 0 && y != -1) {
        m = x % y;
        /* Moves a nonzero remainder to the sign of the divisor: -7 by 3 leaves -1 and becomes 2, 7
           by -3 leaves 1 and becomes -2. A zero remainder must stay, or -6 by 3 would give 3. */
        if (m != 0 && ((m < 0) != (y < 0))) m += y;
      }
      st_int(r, k, w, m);
    } else {
      /* Both INTEGER(1) and INTEGER(4) take this path. */
      int32_t x4 = (int32_t)x, y4 = (int32_t)y;
      st_int(r, k, w, qvf_modulo_i4(&x4, &y4));
    }
  }
}
INT_ENTRIES(mod)
INT_ENTRIES(modulo)

void qrl_mod_r4(EVAL_ARGS) {
  /* The zero divisor is answered here, before the helper is called; the test holds for -0 as well. */
  UNUSED2;
  LOOP2 {
    float x = ld_r4(a, ia), y = ld_r4(b, ib);
    st_r4(r, k, y == 0.0f ? 0.0f : qvf_mod_r4(&x, &y));
  }
}
void qrl_mod_r8(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    double x = ld_r8(a, ia), y = ld_r8(b, ib);
    st_r8(r, k, y == 0.0 ? 0.0 : qvf_mod_r8(&x, &y));
  }
}
void qrl_modulo_r4(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    float x = ld_r4(a, ia), y = ld_r4(b, ib);
    st_r4(r, k, qvf_modulo_r4(&x, &y));
  }
}
void qrl_modulo_r8(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    double x = ld_r8(a, ia), y = ld_r8(b, ib);
    st_r8(r, k, qvf_modulo_r8(&x, &y));
  }
}
/* REAL(16) remainders through binary128, whose fmodq is exact. */
static __float128 r16_to_quad(qvf_r16 x) { return (__float128)x.hi + (__float128)x.lo; }
static qvf_r16 r16_from_quad(__float128 q) {
  qvf_r16 x;
  /* The nearest double becomes the larger part and the remainder of the subtraction the smaller,
     which is zeroed when the larger is not finite. */
  x.hi = (double)q;
  x.lo = isfinite(x.hi) ? (double)(q - (__float128)x.hi) : 0.0;
  return x;
}
void qrl_mod_r16(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    qvf_r16 x = ld_r16(a, ia), y = ld_r16(b, ib), z = {0.0, 0.0};
    st_r16(r, k, y.hi == 0.0 ? z : r16_from_quad(fmodq(r16_to_quad(x), r16_to_quad(y))));
  }
}
void qrl_modulo_r16(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    qvf_r16 x = ld_r16(a, ia), y = ld_r16(b, ib), z = {0.0, 0.0};
    if (y.hi == 0.0) {
      st_r16(r, k, z);
      /* The operand steps sit in the loop header, so continue still advances them. */
      continue;
    }
    __float128 p = r16_to_quad(y), m = fmodq(r16_to_quad(x), p);
    if (m != 0 && ((m < 0) != (p < 0))) m += p;
    if (m == 0) m = p < 0 ? -(__float128)0 : (__float128)0;  /* the sign of P */
    st_r16(r, k, r16_from_quad(m));
  }
}

/* ------------------------------------------------------------ MAX, MIN */

/* A bit copy of the chosen operand, so a tie keeps A. */
static void max_int(int w, EVAL_ARGS) {
  /* Operands arrive sign-extended to 64 bits, so one signed comparison serves all four widths. */
  UNUSED2;
  LOOP2 {
    int64_t x = ld_int(a, ia, w), y = ld_int(b, ib, w);
    st_int(r, k, w, x < y ? y : x);
  }
}
static void min_int(int w, EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    int64_t x = ld_int(a, ia, w), y = ld_int(b, ib, w);
    st_int(r, k, w, x > y ? y : x);
  }
}
INT_ENTRIES(max)
INT_ENTRIES(min)

/* REAL: B when A < B (MAX) or A > B (MIN), or when a NaN makes the pair
 * unordered. */
void qrl_max_r4(EVAL_ARGS) {
  /* The negated comparison is true for NaN as well, which makes the outcome depend on operand
     order: MAX(NaN, 1) is 1 and MAX(1, NaN) is NaN. Rewriting it as x < y would change both. */
  UNUSED2;
  LOOP2 {
    float x = ld_r4(a, ia), y = ld_r4(b, ib);
    memcpy((char*)r + k * 4, !(x >= y) ? (const char*)b + ib * 4 : (const char*)a + ia * 4, 4);
  }
}
void qrl_max_r8(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    double x = ld_r8(a, ia), y = ld_r8(b, ib);
    memcpy((char*)r + k * 8, !(x >= y) ? (const char*)b + ib * 8 : (const char*)a + ia * 8, 8);
  }
}
void qrl_max_r16(EVAL_ARGS) {
  /* The comparison yields -1 for less and 2 for unordered; both choose B, as in the REAL(4) and
     REAL(8) forms. */
  UNUSED2;
  LOOP2 {
    qvf_r16 x = ld_r16(a, ia), y = ld_r16(b, ib);
    int32_t c = qvf_r16_cmp(&x, &y);
    st_r16(r, k, (c == -1 || c == 2) ? y : x);
  }
}
void qrl_min_r4(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    float x = ld_r4(a, ia), y = ld_r4(b, ib);
    memcpy((char*)r + k * 4, !(x <= y) ? (const char*)b + ib * 4 : (const char*)a + ia * 4, 4);
  }
}
void qrl_min_r8(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    double x = ld_r8(a, ia), y = ld_r8(b, ib);
    memcpy((char*)r + k * 8, !(x <= y) ? (const char*)b + ib * 8 : (const char*)a + ia * 8, 8);
  }
}
void qrl_min_r16(EVAL_ARGS) {
  UNUSED2;
  LOOP2 {
    qvf_r16 x = ld_r16(a, ia), y = ld_r16(b, ib);
    int32_t c = qvf_r16_cmp(&x, &y);
    st_r16(r, k, (c == 1 || c == 2) ? y : x);
  }
}

/* --------------------------------------------------------------- DPROD */

void qrl_dprod(EVAL_ARGS) {
  /* The operands are widened before multiplying, so the product is exact: two 24-bit significands
     need at most 48 of the 53 bits. Adding 0.0f first turns an operand of -0 into +0. */
  UNUSED2;
  LOOP2 st_r8(r, k, (double)(ld_r4(a, ia) + 0.0f) * (double)(ld_r4(b, ib) + 0.0f));
}
void qrl_qprod(EVAL_ARGS) {
  UNUSED2;
  LOOP2 st_r16(r, k, exact_product(ld_r8(a, ia) + 0.0, ld_r8(b, ib) + 0.0));
}

/* ------------------------------------------------------- string search */

static int in_set(unsigned char c, const char* set, int32_t len2) {
  /* An empty set contains nothing, so SCAN then finds no character and VERIFY accepts the first
     one it looks at. The result is exactly 0 or 1, because search_chars compares it with want_in. */
  for (int32_t j = 0; j < len2; ++j)
    if ((unsigned char)set[j] == c) return 1;
  return 0;
}

/* The first (last, with BACK) position whose character is (SCAN) or is not
 * (VERIFY) in SET. */
static int32_t search_chars(const char* string, const char* set, const int32_t* back, int32_t len1, int32_t len2,
                            int want_in) {
  if (len1 < 0) len1 = 0;
  if (len2 < 0) len2 = 0;
  /* A null BACK means a forward search. Positions count from 1 in both directions: in "abca" with
     the set "a", SCAN gives 1, or 4 from the back, and VERIFY gives 2, or 3 from the back. */
  if (back && *back) {
    for (int32_t i = len1 - 1; i >= 0; --i)
      if (in_set((unsigned char)string[i], set, len2) == want_in) return i + 1;
  } else {
    for (int32_t i = 0; i < len1; ++i)
      if (in_set((unsigned char)string[i], set, len2) == want_in) return i + 1;
  }
  /* No match, or an empty string, gives 0. */
  return 0;
}
int32_t _qviscan(const char* string, const char* set, const int32_t* back, int32_t len1, int32_t len2,
                 int32_t unused) {
  (void)unused;
  return search_chars(string, set, back, len1, len2, 1);
}
int32_t _qvivrif(const char* string, const char* set, const int32_t* back, int32_t len1, int32_t len2,
                 int32_t unused) {
  (void)unused;
  return search_chars(string, set, back, len1, len2, 0);
}

enum { SEARCH_INDEX, SEARCH_SCAN, SEARCH_VERIFY };

/* The one body of the nine entries: which search, and the result width. */
static void string_search(int which, int w, void* r, const int32_t* n, const char* string, const int32_t* len1,
                          const int32_t* inc1, const char* set, const int32_t* len2, const int32_t* inc2,
                          const int32_t* back, const int32_t* incb) {
  /* Clamped copies serve both as search lengths and as distances between strings, so a negative
     length can neither be searched nor step backwards. */
  int32_t l1 = *len1 > 0 ? *len1 : 0, l2 = *len2 > 0 ? *len2 : 0;
  int64_t s = 0, t = 0, ib = 0;
  for (int64_t k = 0; k < *n; ++k) {
    int32_t flag = 0, zero = 0, pos;
    /* Without BACK the flag stays 0 and incb is not read. */
    if (back) {
      flag = ld_i4(back, ib);
      ib += *incb;
    }
    if (which == SEARCH_INDEX) pos = qvf_index(string + s, set + t, &flag, &l1, &l2, &zero);
    else if (which == SEARCH_SCAN) pos = _qviscan(string + s, set + t, &flag, l1, l2, 0);
    else pos = _qvivrif(string + s, set + t, &flag, l1, l2, 0);
    st_int(r, k, w, pos);
    /* Only the sign of these steps matters: a positive one moves on by one whole string, whatever
       its size, so array elements must lie next to each other. Zero or less reuses the same string
       for all results. */
    if (*inc1 > 0) s += l1;
    if (*inc2 > 0) t += l2;
  }
}

/* Unlike EVAL_ARGS, the string entries carry a length beside each operand, one value for all of
   its elements. */
#define SEARCH_ARGS                                                                                                 \
  void *r, const int32_t *n, const char *string, const int32_t *len1, const int32_t *inc1, const char *set,        \
      const int32_t *len2, const int32_t *inc2, const int32_t *back, const int32_t *incb
#define SEARCH_PASS r, n, string, len1, inc1, set, len2, inc2, back, incb
void qrl_index_i2(SEARCH_ARGS) { string_search(SEARCH_INDEX, 2, SEARCH_PASS); }
void qrl_index_i4(SEARCH_ARGS) { string_search(SEARCH_INDEX, 4, SEARCH_PASS); }
void qrl_index_i8(SEARCH_ARGS) { string_search(SEARCH_INDEX, 8, SEARCH_PASS); }
void qrl_scan_i2(SEARCH_ARGS) { string_search(SEARCH_SCAN, 2, SEARCH_PASS); }
void qrl_scan_i4(SEARCH_ARGS) { string_search(SEARCH_SCAN, 4, SEARCH_PASS); }
void qrl_scan_i8(SEARCH_ARGS) { string_search(SEARCH_SCAN, 8, SEARCH_PASS); }
void qrl_verify_i2(SEARCH_ARGS) { string_search(SEARCH_VERIFY, 2, SEARCH_PASS); }
void qrl_verify_i4(SEARCH_ARGS) { string_search(SEARCH_VERIFY, 4, SEARCH_PASS); }
void qrl_verify_i8(SEARCH_ARGS) { string_search(SEARCH_VERIFY, 8, SEARCH_PASS); }

/* ------------------------------------------------------- SELECTED kinds */

void qrl_selected_int_kind(const int32_t* r, int32_t* result) { *result = qvf_selected_int_kind(r); }
void qrl_selected_real_kind(const int32_t* p, const int32_t* r, int32_t* result) {
  *result = qvf_selected_real_kind(p, r);
}
