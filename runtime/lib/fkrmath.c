/* The mathematical entries of the intrinsic procedures for REAL(4),
 * REAL(8), COMPLEX(8), COMPLEX(16) and INTEGER(4) operands, on the C math
 * library (REAL(8) EXP, LOG and LOG10, and REAL(4) EXP, on our own,
 * qvexplog.c), and the exponentiation entries.  Each REAL(4) entry computes in
 * REAL(4) (what the program computes by the standard's rules); an entry
 * whose result type is REAL(8) widens that value exactly.  Operands come by
 * address. */
#include <complex.h>
#include <math.h>
#include <stdint.h>

#include "runtime/lib/rtlib.h"
#include "runtime/ops/qvfops.h"
#include "runtime/rtproto.h"

#define PI_180 0.017453292519943295

static float complex cz8(const qvf_z8* z) { return CMPLXF(z->re, z->im); }
static double complex cz16(const qvf_z16* z) { return CMPLX(z->re, z->im); }
static qvf_z8 zc8(float complex c) {
  qvf_z8 z = {crealf(c), cimagf(c)};
  return z;
}
static qvf_z16 zc16(double complex c) {
  qvf_z16 z = {creal(c), cimag(c)};
  return z;
}

/* One-operand REAL entries: name, result type, operand type, expression of x. */
#define FKR1(name, rt, at, expr) \
  rt name(const at* xp) {        \
    at x = *xp;                  \
    return (rt)(expr);           \
  }
#define FKR2(name, rt, at, expr)           \
  rt name(const at* xp, const at* yp) {    \
    at x = *xp, y = *yp;                   \
    return (rt)(expr);                     \
  }

FKR1(_fkrsacs, float, float, acosf(x))
FKR1(_fkrsasn, float, float, asinf(x))
FKR1(_fkrsatn, float, float, atanf(x))
FKR2(_fkrsat2, float, float, atan2f(x, y))
FKR1(_fkrscos, float, float, cosf(x))
FKR1(_fkrscsd, float, float, (float)cos(x * PI_180))
FKR1(_fkrscsh, float, float, coshf(x))
FKR1(_fkrssin, float, float, sinf(x))
FKR1(_fkrssnd, float, float, (float)sin(x * PI_180))
FKR1(_fkrssnh, float, float, sinhf(x))
FKR1(_fkrstan, float, float, tanf(x))
FKR1(_fkrstnd, float, float, (float)tan(x * PI_180))
FKR1(_fkrstnh, float, float, tanhf(x))
FKR1(_fkrssqt, float, float, sqrtf(x))
FKR1(_fkrsgma, float, float, tgammaf(x))
FKR1(_fkrsint, float, float, truncf(x))
FKR1(_fkrsnwn, float, float, roundf(x))
FKR1(_fkrsexp, double, float, (float)_qvdexp(x)) /* correctly rounded for every float */
FKR1(_fkrslog, double, float, logf(x))
FKR1(_fkrslg1, double, float, log10f(x))
FKR1(_fkrserf, double, float, erff(x))
FKR1(_fkrserc, double, float, erfcf(x))
FKR1(_fkrslgm, double, float, lgammaf(x))
float _fkrsmod(const float* a, const float* p) { return qvf_mod_r4(a, p); }
float _fkrsdim(const float* a, const float* b) { return qvf_dim_r4(a, b); }
float _fkrssgn(const float* a, const float* b) { return qvf_sign_r4(a, b); }
int32_t _fkrsnin(const float* a) { return qvf_nint_r4(a); }

FKR1(_fkrdacs, double, double, acos(x))
FKR1(_fkrdasn, double, double, asin(x))
FKR1(_fkrdatn, double, double, atan(x))
FKR2(_fkrdat2, double, double, atan2(x, y))
FKR1(_fkrdcos, double, double, cos(x))
FKR1(_fkrdcsd, double, double, cos(x * PI_180))
FKR1(_fkrdcsh, double, double, cosh(x))
FKR1(_fkrdsin, double, double, sin(x))
FKR1(_fkrdsnd, double, double, sin(x * PI_180))
FKR1(_fkrdsnh, double, double, sinh(x))
FKR1(_fkrdtan, double, double, tan(x))
FKR1(_fkrdtnd, double, double, tan(x * PI_180))
FKR1(_fkrdtnh, double, double, tanh(x))
FKR1(_fkrdsqt, double, double, sqrt(x))
FKR1(_fkrdgma, double, double, tgamma(x))
FKR1(_fkrdint, double, double, trunc(x))
FKR1(_fkrdnwn, double, double, round(x))
FKR1(_fkrdexp, double, double, _qvdexp(x))
FKR1(_fkrdlog, double, double, _qvdlog(x))
FKR1(_fkrdlg1, double, double, _qvdlg1(x))
FKR1(_fkrderf, double, double, erf(x))
FKR1(_fkrderc, double, double, erfc(x))
FKR1(_fkrdlgm, double, double, lgamma(x))
double _fkrdmod(const double* a, const double* p) { return qvf_mod_r8(a, p); }
double _fkrddim(const double* a, const double* b) { return qvf_dim_r8(a, b); }
double _fkrdsgn(const double* a, const double* b) { return qvf_sign_r8(a, b); }
int32_t _fkrdnin(const double* a) { return qvf_nint_r8(a); }

/* The specific functions that compiled code expands inline, for passing
 * them as actual arguments.  Integer results wrap; MOD by zero is 0. */
int32_t _fkriabs(const int32_t* a) { return *a < 0 ? (int32_t)(0u - (uint32_t)*a) : *a; }
float _fkrsabs(const float* a) { return fabsf(*a); }
double _fkrdabs(const double* a) { return fabs(*a); }
float _fkrcabs(const qvf_z8* z) { return cabsf(cz8(z)); }
float _fkraimg(const qvf_z8* z) { return z->im; }
qvf_z8 _fkrconj(const qvf_z8* z) {
  qvf_z8 r = {z->re, -z->im};
  return r;
}
double _fkrdprd(const float* a, const float* b) { return (double)*a * (double)*b; }
int32_t _fkrimod(const int32_t* a, const int32_t* p) { return *p == 0 || *p == -1 ? 0 : *a % *p; }
int32_t _fkrlen(const char* c, int32_t length) {
  (void)c;
  return length;
}

/* LEADZ of each integer kind: the zero bits before the first one bit. */
static int32_t leadz_of(uint64_t v, int32_t bits) {
  int32_t n = 0;
  for (uint64_t m = (uint64_t)1 << (bits - 1); m && !(v & m); m >>= 1) ++n;
  return n;
}
int32_t _fkrleadz1(const int8_t* a) { return leadz_of((uint8_t)*a, 8); }
int32_t _fkrleadz2(const int16_t* a) { return leadz_of((uint16_t)*a, 16); }
int32_t _fkrleadz4(const int32_t* a) { return leadz_of((uint32_t)*a, 32); }
int32_t _fkrleadz8(const int64_t* a) { return leadz_of((uint64_t)*a, 64); }

int32_t _fkridim(const int32_t* a, const int32_t* b) { return qvf_dim_i4(a, b); }
int32_t _fkrisgn(const int32_t* a, const int32_t* b) { return qvf_sign_i4(a, b); }
int32_t _fkribits(const int32_t* i, const int32_t* pos, const int32_t* len) { return qvf_ibits(i, pos, len); }
int32_t _fkrishft(const int32_t* i, const int32_t* shift) { return qvf_ishft(i, shift); }

qvf_z8 _fkrtcos(const qvf_z8* z) { return zc8(ccosf(cz8(z))); }
qvf_z8 _fkrtsin(const qvf_z8* z) { return zc8(csinf(cz8(z))); }
qvf_z8 _fkrtexp(const qvf_z8* z) { return zc8(cexpf(cz8(z))); }
qvf_z8 _fkrtlog(const qvf_z8* z) { return zc8(clogf(cz8(z))); }
qvf_z8 _fkrtsqt(const qvf_z8* z) { return zc8(csqrtf(cz8(z))); }
qvf_z16 _fkrecos(const qvf_z16* z) { return zc16(ccos(cz16(z))); }
qvf_z16 _fkresin(const qvf_z16* z) { return zc16(csin(cz16(z))); }
qvf_z16 _fkreexp(const qvf_z16* z) { return zc16(cexp(cz16(z))); }
qvf_z16 _fkrelog(const qvf_z16* z) { return zc16(clog(cz16(z))); }
qvf_z16 _fkresqt(const qvf_z16* z) { return zc16(csqrt(cz16(z))); }

/* Exponentiation. */
int32_t _fkrixpi(const int32_t* b, const int32_t* e) { return qvf_pow_i4(b, e); }
float _fkrsxpi(const float* b, const int32_t* e) { return qvf_pow_r4(b, e); }
/* A constant exponent of 0.5, 0.25 or 1.5 is a square root, two of them or
   the base times one: the value the compiled code computes in line, with
   pow's results for the special bases (+0 for -0, +Inf for -Inf, the
   invalid operation's NaN for a negative base). */
static float pow_root_r4(float x, float e) {
  if (x == -INFINITY) return INFINITY;
  if (x == 0) return 0;
  float s = sqrtf(x);
  return e == 0.5f ? s : e == 0.25f ? sqrtf(s) : x * s;
}
static double pow_root_r8(double x, double e) {
  if (x == -INFINITY) return INFINITY;
  if (x == 0) return 0;
  double s = sqrt(x);
  return e == 0.5 ? s : e == 0.25 ? sqrt(s) : x * s;
}
float _fkrsxps(const float* b, const float* e) {
  if (*e == 0.5f || *e == 0.25f || *e == 1.5f) return pow_root_r4(*b, *e);
  return powf(*b, *e);
}
double _fkrdxpi(const double* b, const int32_t* e) { return qvf_pow_r8(b, e); }
double _fkrdxpd(const double* b, const double* e) {
  if (*e == 0.5 || *e == 0.25 || *e == 1.5) return pow_root_r8(*b, *e);
  return pow(*b, *e);
}
double _fkrqxpi(const qvf_r16* b, const int32_t* e) {
  qvf_r16 r = qvf_pow_r16(b, e);
  return qvf_r16_to_r8(&r);
}
double _fkrqxpq(const qvf_r16* b, const qvf_r16* e) { return pow(qvf_r16_to_r8(b), qvf_r16_to_r8(e)); }
qvf_z8 _fkrtxpi(const qvf_z8* b, const int32_t* e) { return qvf_pow_z8(b, e); }
qvf_z8 _fkrtxpt(const qvf_z8* b, const qvf_z8* e) {
  if (e->re == 0 && e->im == 0) return zc8(1.0f);
  return zc8(cpowf(cz8(b), cz8(e)));
}
qvf_z16 _fkrexpi(const qvf_z16* b, const int32_t* e) { return qvf_pow_z16(b, e); }
qvf_z16 _fkrexpe(const qvf_z16* b, const qvf_z16* e) {
  if (e->re == 0 && e->im == 0) return zc16(1.0);
  return zc16(cpow(cz16(b), cz16(e)));
}
qvf_z32 _fkrrxpi(const qvf_z32* b, const int32_t* e) { return qvf_pow_z32(b, e); }
/* COMPLEX(32) to a COMPLEX(32) power in REAL(8) precision. */
qvf_z32 _fkrrxpr(const qvf_z32* b, const qvf_z32* e) {
  qvf_z16 bb = {qvf_r16_to_r8(&b->re), qvf_r16_to_r8(&b->im)};
  qvf_z16 ee = {qvf_r16_to_r8(&e->re), qvf_r16_to_r8(&e->im)};
  qvf_z16 r = _fkrexpe(&bb, &ee);
  qvf_z32 out;
  out.re = qvf_r16_from_r8(&r.re);
  out.im = qvf_r16_from_r8(&r.im);
  return out;
}
int32_t _qviipow(const int32_t* b, const int32_t* e) { return qvf_pow_i4(b, e); }
double _pow(const double* b, const double* e) { return pow(*b, *e); }
qvf_r16 _qpow(const qvf_r16* b, const qvf_r16* e) {
  double r = _fkrqxpq(b, e);
  return qvf_r16_from_r8(&r);
}
qvf_z16 _qvzzow(const qvf_z16* b, const qvf_z16* e) { return _fkrexpe(b, e); }
qvf_z32 _qvxxow(const qvf_z32* b, const qvf_z32* e) { return _fkrrxpr(b, e); }

int32_t _hpfprocs(void) { return 1; }
