/* REAL(16) and COMPLEX(32) mathematical, rounding and model entries, and
 * the bit and logarithm entries that compiled code calls by value or with
 * two targets (_log, MVBITS).
 *
 * A REAL(16) value is a double-double; each function is computed in
 * binary128 (113 bits, more than the double-double's 106) and the result
 * rounded back to the double-double, so that the larger part is the
 * correctly rounded REAL(8) value and the smaller part the rest.  The model
 * entries follow the REAL(16) model of 106 digits. */
#include <math.h>
#include <quadmath.h>
#include <stdint.h>

#include "runtime/lib/rtlib.h"
#include "runtime/ops/qvfops.h"
#include "runtime/rtproto.h"

static __float128 q_of(const qvf_r16* x) { return (__float128)x->hi + (__float128)x->lo; }

static qvf_r16 dd_of(__float128 q) {
  qvf_r16 r;
  r.hi = (double)q;
  r.lo = isfinite(r.hi) ? (double)(q - (__float128)r.hi) : 0.0;
  return r;
}

#define Q1(name, expr)                  \
  qvf_r16 name(const qvf_r16* a) {      \
    __float128 x = q_of(a);             \
    return dd_of(expr);                 \
  }

#define DEG(x) ((x) * (M_PIq / 180))
Q1(_fkrqacs, acosq(x))
Q1(_fkrqasn, asinq(x))
Q1(_fkrqatn, atanq(x))
Q1(_fkrqcos, cosq(x))
Q1(_fkrqcsd, cosq(DEG(x)))
Q1(_fkrqcsh, coshq(x))
Q1(_fkrqerc, erfcq(x))
Q1(_fkrqerf, erfq(x))
Q1(_fkrqexp, expq(x))
Q1(_fkrqgma, tgammaq(x))
Q1(_fkrqint, truncq(x))
Q1(_fkrqlg1, log10q(x))
Q1(_fkrqlgm, lgammaq(x))
Q1(_fkrqlog, logq(x))
Q1(_fkrqnwn, roundq(x))
Q1(_fkrqsin, sinq(x))
Q1(_fkrqsnd, sinq(DEG(x)))
Q1(_fkrqsnh, sinhq(x))
Q1(_fkrqtan, tanq(x))
Q1(_fkrqtnd, tanq(DEG(x)))
Q1(_fkrqtnh, tanhq(x))

qvf_r16 _fkrqat2(const qvf_r16* y, const qvf_r16* x) { return dd_of(atan2q(q_of(y), q_of(x))); }

/* MOD(A, P): A - INT(A/P) * P, exact in binary128; P = 0 gives 0, as the
 * other kinds do. */
qvf_r16 _fkrqmod(const qvf_r16* a, const qvf_r16* p) {
  qvf_r16 z = {0.0, 0.0};
  if (p->hi == 0.0) return z;
  return dd_of(fmodq(q_of(a), q_of(p)));
}

/* MODULO(A, P): the remainder with the sign of P. */
qvf_r16 _qvqmdlo(const qvf_r16* a, const qvf_r16* p) {
  qvf_r16 z = {0.0, 0.0};
  if (p->hi == 0.0) return z;
  __float128 q = q_of(p), m = fmodq(q_of(a), q);
  if (m != 0 && ((m < 0) != (q < 0))) m += q;
  if (m == 0) m = q < 0 ? -(__float128)0 : (__float128)0;  /* the sign of P */
  return dd_of(m);
}

/* Conversions to integers saturate at the type's range (NaN gives 0). */
static int64_t to_int(__float128 x, int64_t lo, int64_t hi) {
  if (x != x) return 0;
  if (x <= (__float128)lo) return lo;
  if (x >= (__float128)hi) return hi;
  return (int64_t)x;
}

int32_t _fkrqnin(const qvf_r16* a) { return (int32_t)to_int(roundq(q_of(a)), INT32_MIN, INT32_MAX); }
int16_t _qvhqflr(const qvf_r16* a) { return (int16_t)to_int(floorq(q_of(a)), INT16_MIN, INT16_MAX); }
int32_t _qviqflr(const qvf_r16* a) { return (int32_t)to_int(floorq(q_of(a)), INT32_MIN, INT32_MAX); }
int64_t _qvjqflr(const qvf_r16* a) { return to_int(floorq(q_of(a)), INT64_MIN, INT64_MAX); }
int16_t _qvhqclg(const qvf_r16* a) { return (int16_t)to_int(ceilq(q_of(a)), INT16_MIN, INT16_MAX); }
int32_t _qviqclg(const qvf_r16* a) { return (int32_t)to_int(ceilq(q_of(a)), INT32_MIN, INT32_MAX); }
int64_t _qvjqclg(const qvf_r16* a) { return to_int(ceilq(q_of(a)), INT64_MIN, INT64_MAX); }

/* The REAL(16) model: its digits and its smallest normal number. */
#define NUM_INT(kind, digits, range, huge, bit_size)
#define NUM_REAL(kind, digits, precision, range, maxexponent, minexponent, huge_hi, huge_lo, epsilon, tiny) \
  static const int R##kind##_DIGITS_ = digits;                                                              \
  static const double R##kind##_TINY_ = tiny;
#include "runtime/ops/nummodel.def"
#define R16_DIGITS R16_DIGITS_
#define R16_TINY R16_TINY_

/* SPACING(X): 2**(EXPONENT(X) - 106), at least TINY. */
qvf_r16 _qvqspcg(const qvf_r16* x) {
  qvf_r16 r = {R16_TINY, 0.0};
  if (x->hi == 0 || !isfinite(x->hi)) {
    if (!isfinite(x->hi)) r.hi = NAN;
    return r;
  }
  double s = ldexp(1.0, _qvqexpn(x) - R16_DIGITS);
  r.hi = s < R16_TINY ? R16_TINY : s;
  return r;
}

/* RRSPACING(X): |FRACTION(X)| * 2**106. */
qvf_r16 _qvqrspg(const qvf_r16* x) {
  qvf_r16 z = {0.0, 0.0};
  if (x->hi == 0) return z;
  if (!isfinite(x->hi)) {
    z.hi = NAN;
    return z;
  }
  qvf_r16 f = _qvqfrct(x);
  if (f.hi < 0) f.hi = -f.hi, f.lo = -f.lo;
  qvf_r16 r = {ldexp(f.hi, R16_DIGITS), ldexp(f.lo, R16_DIGITS)};
  return r;
}

/* NEAREST(X, S): the next model number from X in the direction of S; one
 * step is SPACING(X), half of it when stepping toward zero from a power of
 * two. */
qvf_r16 _qvqnrst(const qvf_r16* x, const qvf_r16* s) {
  if (s->hi == 0 || !isfinite(x->hi)) return *x;
  int up = s->hi > 0;
  if (x->hi == 0) {
    qvf_r16 r = {up ? 0x1p-1074 : -0x1p-1074, 0.0};
    return r;
  }
  qvf_r16 step = _qvqspcg(x);
  qvf_r16 f = _qvqfrct(x);
  int toward_zero = (x->hi > 0) != up;
  if (toward_zero && fabs(f.hi) == 0.5 && f.lo == 0.0 && step.hi > R16_TINY) step.hi /= 2;
  if (!up) step.hi = -step.hi;
  return qvf_r16_add(x, &step);
}

/* COMPLEX(32) functions through the binary128 complex functions. */
static __complex128 c_of(const qvf_z32* z) {
  __complex128 c;
  __real__ c = q_of(&z->re);
  __imag__ c = q_of(&z->im);
  return c;
}
static qvf_z32 z_of(__complex128 c) {
  qvf_z32 z;
  z.re = dd_of(crealq(c));
  z.im = dd_of(cimagq(c));
  return z;
}
#define C1(name, fn) \
  qvf_z32 name(const qvf_z32* a) { return z_of(fn(c_of(a))); }
C1(_fkrrcos, ccosq)
C1(_fkrrexp, cexpq)
C1(_fkrrlog, clogq)
C1(_fkrrsin, csinq)
C1(_fkrrsqt, csqrtq)

/* The run-time environment's natural logarithm, by value. */
double _log(double x) { return _qvdlog(x); }

/* MVBITS(FROM, FROMPOS, LEN, TO, TOPOS): LEN bits of FROM from FROMPOS into
 * TO at TOPOS, the other bits of TO kept.  Positions outside the kind's
 * bits leave TO unchanged (the call is not valid Fortran then). */
#define MVBITS(name, it, ut, bits)                                                                \
  void name(const it* from, const int32_t* frompos, const int32_t* len, it* to, const int32_t* topos) { \
    int32_t fp = *frompos, n = *len, tp = *topos;                                                 \
    if (fp < 0 || n < 0 || tp < 0 || fp + n > bits || tp + n > bits) return;                      \
    if (n == 0) return;                                                                           \
    ut mask = n == bits ? (ut)~(ut)0 : (ut)(((ut)1 << n) - 1);                                     \
    ut field = (ut)(((ut)*from >> fp) & mask);                                                     \
    ut t = (ut)*to;                                                                               \
    t = (ut)((t & (ut) ~(ut)(mask << tp)) | (ut)(field << tp));                                    \
    *to = (it)t;                                                                                  \
  }
MVBITS(_qvkmvbt, int8_t, uint8_t, 8)
MVBITS(_qvhmvbt, int16_t, uint16_t, 16)
MVBITS(_qvimvbt, int32_t, uint32_t, 32)
MVBITS(_qvjmvbt, int64_t, uint64_t, 64)
