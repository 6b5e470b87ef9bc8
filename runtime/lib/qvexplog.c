/* REAL(8) EXP, LOG and LOG10 by value, in double arithmetic (SSE2 on i386, no
 * fused multiply-add): a table of 128 entries and a short polynomial, with
 * results within about 0.51 ULP of the exact value, so almost always the
 * correctly rounded one.  The tables come from tools/mathtab/genmathtab.c.
 *
 * EXP: x = k ln2/128 + r with |r| <= ln2/256; exp(x) = 2^(k/128) (1 + p(r)),
 * 2^(i/128) from the table as a high part and a tail.
 * LOG: x = 2^k z with z in [0.707, 1.414); z's subinterval gives 1/c with 24
 * bits and log c; log x = k ln2 + log c + log1p(r), r = z/c - 1 computed
 * exactly in two parts.  Near 1 (|x - 1| < 1/64) log1p(x - 1) has a
 * polynomial of its own, its square term summed exactly.
 *
 * Special values as the C library gives them: NaN for NaN and negative
 * arguments of LOG, -Inf at zero, +Inf and 0 beyond EXP's limits, the
 * subnormal range rounded once.  errno is not set.  LOG10 multiplies
 * LOG's result, kept in two parts, by 1/ln10 in two parts. */
#include <emmintrin.h>
#include <stdint.h>

#include "runtime/lib/rtlib.h"
#include "runtime/qvexplog_tab.h"

/* The bits of doubles are taken and changed in the SSE registers: on i386
 * moving them through general registers goes through memory, and a load
 * of a half of a stored double (or a whole double stored in halves) waits
 * for the store. */
static inline __m128i bits_of(double d) { return _mm_castpd_si128(_mm_set_sd(d)); }
static inline double double_of(__m128i b) { return _mm_cvtsd_f64(_mm_castsi128_pd(b)); }
static inline uint32_t low_word(double d) { return (uint32_t)_mm_cvtsi128_si32(bits_of(d)); }
static inline uint32_t high_word(double d) {
  return (uint32_t)_mm_cvtsi128_si32(_mm_srli_epi64(bits_of(d), 32));
}
/* d with its high word less h (as 64-bit integers) */
static inline double less_high(double d, uint32_t h) {
  return double_of(_mm_sub_epi64(bits_of(d), _mm_slli_epi64(_mm_cvtsi32_si128((int)h), 32)));
}
/* d with the `n` (below 32) lowest bits of its significand cleared */
static inline double chop(double d, int n) {
  return _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(d), _mm_castsi128_pd(_mm_set_epi32(0, 0, -1, (int)(~0U << n)))));
}

/* The Taylor coefficients 1/n!, for |r| <= ln2/256 the truncation is below
 * 2^-60 relative. */
#define E2 0.5
#define E3 (1.0 / 6)
#define E4 (1.0 / 24)
#define E5 (1.0 / 120)

/* The result where 2^(k/128) is not a normal double: sbits holds the
 * table's bits plus k << 45, whose exponent field has wrapped around; the
 * value is scaled by 2^1009 or 2^-1022 instead.  tmp is the polynomial. */
static double exp_outside(double tmp, __m128i sbits, int32_t k) {
  if (k > 0) {
    /* 2^1009 times a value below 2^470: overflows only when the result does */
    double scale = double_of(_mm_sub_epi64(sbits, _mm_set_epi32(0, 0, 1009 << 20, 0)));
    return 0x1p1009 * (scale + scale * tmp);
  }
  /* below 2^-1022 the result is subnormal: round it once, at the bit of
   * 2^-1074, by adding 1 (y < 1 then holds the result times 2^1022) */
  double scale = double_of(_mm_add_epi64(sbits, _mm_set_epi32(0, 0, 1022 << 20, 0)));
  double y = scale + scale * tmp;
  if (y < 1.0) {
    double lo = scale - y + scale * tmp;
    double hi = 1.0 + y;
    lo = 1.0 - hi + y + lo;
    y = (hi + lo) - 1.0;
  }
  return 0x1p-1022 * y;
}

QV_SSEREG double _qvdexp(double x) {
  uint32_t abstop = (high_word(x) >> 20) & 0x7ff;
  int outside = 0;
  /* 0x3cb: |x| < 2^-52; 0x408: |x| >= 512; 0x409: |x| >= 1024 */
  if (abstop - 0x3cb >= 0x408 - 0x3cb) {
    if ((int32_t)(abstop - 0x3cb) < 0) {
      /* exp(x) = 1 + x + x^2/2 rounds as 1 + x (x^2/2 is below every
       * distance of 1 + x from a midpoint) except where 1 + x is a tie,
       * which x^2/2 > 0 breaks upward: x = 2^-53 and -3 2^-54 (the tie at
       * x = -2^-54 goes to 1 either way) */
      if (x == 0x1p-53) return 0x1.0000000000001p0;
      if (x == -0x1.8p-53) return 0x1.fffffffffffffp-1;
      return 1.0 + x;
    }
    if (abstop >= 0x409) {
      if (high_word(x) == 0xfff00000U && low_word(x) == 0) return 0.0;
      if (abstop >= 0x7ff) return 1.0 + x; /* NaN, +Inf */
      return (high_word(x) >> 31) ? 0x1p-1022 * 0x1p-1022 : 0x1p1023 * 0x1p1023;
    }
    outside = 1; /* the result may overflow or be subnormal */
  }
  /* k = round(x 128/ln2) by the 1.5 2^52 shift; x - k ln2/128 is exact in
   * its first step (Sterbenz) */
  double ks = qv_exp_invln2n * x + 0x1.8p52;
  uint32_t ki = low_word(ks);
  double kd = ks - 0x1.8p52;
  double r = x + kd * qv_exp_negln2n_hi + kd * qv_exp_negln2n_lo;
  uint32_t i = ki % QV_EXP_N;
  /* the table's bits plus k << 45 (k's low 19 bits from kd's) */
  __m128i sbits =
      _mm_add_epi64(_mm_loadl_epi64((const __m128i*)&qv_exp_tab[i].bits), _mm_slli_epi64(bits_of(ks), 45));
  double r2 = r * r;
  double tmp = qv_exp_tab[i].tail + r + r2 * (E2 + r * E3) + r2 * r2 * (E4 + r * E5);
  if (outside) return exp_outside(tmp, sbits, (int32_t)ki);
  double scale = double_of(sbits);
  return scale + scale * tmp;
}

/* log1p(r) - r + r^2/2 for the main path (|r| < 2^-8): Taylor through r^7,
 * the truncation below 2^-66. */
#define L3 (1.0 / 3)
#define L4 (-1.0 / 4)
#define L5 (1.0 / 5)
#define L6 (-1.0 / 6)
#define L7 (1.0 / 7)
/* and through r^10 near 1 (|r| < 2^-6): the truncation below 2^-63 of r */
#define L8 (-1.0 / 8)
#define L9 (1.0 / 9)
#define L10 (-1.0 / 10)

/* log x as hi + lo, |lo| below about an ULP of hi; false, with the result
 * in *hi, for the special arguments. */
static inline __attribute__((always_inline)) int log_parts(double x, double* hi_out, double* lo_out) {
  uint32_t top = high_word(x);
  if (top - QV_LOG_NEAR1_LO < QV_LOG_NEAR1_HI - QV_LOG_NEAR1_LO) {
    double r = x - 1.0; /* exact */
    /* r^2/2 exactly: rhi^2 with rhi's 26 bits, then the rest */
    double rhi = chop(r, 27);
    double rlo = r - rhi;
    double t = -0.5 * rhi * rhi;
    double hi = r + t;
    double lo = (r - hi) + t;
    lo += -0.5 * rlo * (rhi + r);
    double r2 = r * r;
    double p = r2 * r * (L3 + r * L4 + r2 * (L5 + r * L6) + r2 * r2 * (L7 + r * L8 + r2 * (L9 + r * L10)));
    *hi_out = hi;
    *lo_out = lo + p;
    return 1;
  }
  /* zero, negative, subnormal, Inf and NaN arguments */
  if ((top >> 16) - 0x0010 >= 0x7ff0 - 0x0010) {
    if (((top << 1) | low_word(x)) == 0) return *hi_out = -1.0 / 0.0, 0;
    if (top == 0x7ff00000U && low_word(x) == 0) return *hi_out = x, 0;
    if ((top >> 31) || (top & 0x7ff00000) == 0x7ff00000) return *hi_out = (x - x) / (x - x), 0;
    x = less_high(x * 0x1p52, 52U << 20); /* subnormal: normalize, keep the exponent */
    top = high_word(x);
  }
  /* QV_LOG_OFF's low word is zero: the high words alone give k, i and z */
  uint32_t tmp = top - (uint32_t)(QV_LOG_OFF >> 32);
  uint32_t i = (tmp >> 13) % QV_LOG_N;
  int32_t k = (int32_t)tmp >> 20;
  double z = less_high(x, tmp & 0xfff00000U);
  double invc = qv_log_tab[i].invc;
  /* z's top 29 bits times invc's 24 are exact, and within a factor 2 of 1 */
  double zhi = chop(z, 24);
  double rhi = zhi * invc - 1.0;
  double rlo = (z - zhi) * invc;
  double r = rhi + rlo;
  double kd = (double)k;
  /* k ln2 + log c + rhi summed exactly in two steps, |k ln2| > |log c| >
   * |rhi| */
  double kl = kd * qv_log_ln2_hi;
  double w = kl + qv_log_tab[i].logc_hi;
  double ew = (kl - w) + qv_log_tab[i].logc_hi;
  double hi = w + rhi;
  double lo = (w - hi) + rhi;
  lo += ew + kd * qv_log_ln2_lo + qv_log_tab[i].logc_lo + rlo;
  double r2 = r * r;
  double p = r2 * (-0.5 + r * L3 + r2 * (L4 + r * L5 + r2 * (L6 + r * L7)));
  *hi_out = hi;
  *lo_out = lo + p;
  return 1;
}

QV_SSEREG double _qvdlog(double x) {
  double hi, lo;
  if (!log_parts(x, &hi, &lo)) return hi;
  return hi + lo;
}

/* LOG10: log x times 1/ln10, both as pairs; the product's high part exact
 * (26 bits of log x's by the 26 of 1/ln10's high part).  Exact powers of
 * ten come out exact. */
QV_SSEREG double _qvdlg1(double x) {
  double hi, lo;
  if (!log_parts(x, &hi, &lo)) return hi;
  double s = hi + lo;
  double e = (hi - s) + lo;
  double sh = chop(s, 27);
  double sl = s - sh;
  return sh * qv_log10_inv_hi + (sl * qv_log10_inv_hi + s * qv_log10_inv_lo + e * qv_log10_inv_hi);
}
