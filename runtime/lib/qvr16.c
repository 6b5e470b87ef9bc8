/* REAL(16) entries on the double-double arithmetic of the element
 * operations: SIGN, DIM, SQRT, EXPONENT, FRACTION, SCALE, SET_EXPONENT. */
#include <math.h>
#include <stdint.h>

#include "runtime/ops/qvfops.h"
#include "runtime/rtproto.h"

static qvf_r16 neg(qvf_r16 x) {
  x.hi = -x.hi;
  x.lo = -x.lo;
  return x;
}

qvf_r16 _fkrqsgn(const qvf_r16* a, const qvf_r16* b) {
  qvf_r16 r = *a;
  if (signbit(r.hi) != signbit(b->hi)) r = neg(r);
  return r;
}

qvf_r16 _fkrqdim(const qvf_r16* a, const qvf_r16* b) {
  qvf_r16 zero = {0, 0};
  return qvf_r16_cmp(a, b) == 1 ? qvf_r16_sub(a, b) : zero;
}

/* One Newton step from the REAL(8) root doubles its precision. */
qvf_r16 _fkrqsqt(const qvf_r16* x) {
  qvf_r16 r = {sqrt(x->hi), 0};
  if (x->hi <= 0 || !isfinite(x->hi)) return r;
  qvf_r16 sq = qvf_r16_mul(&r, &r);
  qvf_r16 d = qvf_r16_sub(x, &sq);
  qvf_r16 two_r = {2 * r.hi, 0};
  qvf_r16 corr = qvf_r16_div(&d, &two_r);
  return qvf_r16_add(&r, &corr);
}

int32_t _qvqexpn(const qvf_r16* x) {
  if (x->hi == 0) return 0;
  if (!isfinite(x->hi)) return INT32_MAX;
  int e;
  double f = frexp(x->hi, &e);
  /* hi a power of two and lo pulling toward zero: the value is below it */
  if (fabs(f) == 0.5 && x->lo != 0 && signbit(x->lo) != signbit(x->hi)) e--;
  return e;
}

static qvf_r16 scaled(const qvf_r16* x, int64_t i) {
  int n = i > 4096 ? 4096 : i < -4096 ? -4096 : (int)i;
  qvf_r16 r = {ldexp(x->hi, n), ldexp(x->lo, n)};
  return r;
}

qvf_r16 _qvqfrct(const qvf_r16* x) {
  if (x->hi == 0 || !isfinite(x->hi)) return *x;
  return scaled(x, -(int64_t)_qvqexpn(x));
}

#define SCALE(name, it) \
  qvf_r16 name(const qvf_r16* x, const it* i) { return scaled(x, *i); }
SCALE(_qvqkscle, int8_t)
SCALE(_qvqhscle, int16_t)
SCALE(_qvqscle, int32_t)
SCALE(_qvqjscle, int64_t)
#define STEX(name, it)                                 \
  qvf_r16 name(const qvf_r16* x, const it* i) {        \
    if (x->hi == 0) return *x;                         \
    qvf_r16 f = _qvqfrct(x);                           \
    return scaled(&f, *i);                             \
  }
STEX(_qvqkstex, int8_t)
STEX(_qvqhstex, int16_t)
STEX(_qvqstex, int32_t)
STEX(_qvqjstex, int64_t)
