/* Element operations of the Fortran run-time library; see qvfops.h. */
#include "runtime/ops/qvfops.h"

#include <math.h>
#include <quadmath.h>
#include <stdlib.h>
#include <string.h>

/* ---------------------------------------------------------------- powers */

int32_t qvf_pow_i4(const int32_t* base, const int32_t* exponent) {
  int32_t b = *base, e = *exponent;
  /* A negative power is 1/b**|e| truncated to an integer, so only bases 1 and -1 leave anything
     but 0. The low bit of e gives its parity for negative e too: (-1)**(-3) is -1. */
  if (e < 0) {
    if (b == 1) return 1;
    if (b == -1) return (e & 1) ? -1 : 1;
    return 0;
  }
  /* Binary exponentiation: x runs through b, b**2, b**4 and so on, and r collects those whose bit
     is set in n. For 3**5, n is 101 in binary, so r becomes 3 and then 3 * 81 = 243. Unsigned
     arithmetic makes an overflow wrap modulo 2**32, where signed overflow would be undefined in C. */
  uint32_t r = 1, x = (uint32_t)b, n = (uint32_t)e;
  while (n) {
    if (n & 1) r *= x;
    x *= x;
    n >>= 1;
  }
  return (int32_t)r;
}

int64_t qvf_pow_i8(const int64_t* base, const int32_t* exponent) {
  int64_t b = *base;
  int32_t e = *exponent;
  if (e < 0) {
    if (b == 1) return 1;
    if (b == -1) return (e & 1) ? -1 : 1;
    return 0;
  }
  /* The same square-and-multiply loop as in qvf_pow_i4, wrapping modulo 2**64. */
  uint64_t r = 1, x = (uint64_t)b;
  uint32_t n = (uint32_t)e;
  while (n) {
    if (n & 1) r *= x;
    x *= x;
    n >>= 1;
  }
  return (int64_t)r;
}

/* The magnitude of an exponent, INT32_MIN included. */
static uint32_t exponent_magnitude(int32_t e) { return e < 0 ? 0u - (uint32_t)e : (uint32_t)e; }

float qvf_pow_r4(const float* base, const int32_t* exponent) {
  float r = 1.0f, x = *base;
  uint32_t n = exponent_magnitude(*exponent);
  while (n) {
    if (n & 1) r *= x;
    n >>= 1;
    /* No squaring after the last bit: the result would be unused, yet it could overflow and raise
       a floating-point exception. */
    if (n) x *= x;
  }
  /* The reciprocal is taken once, at the end, so the loop rounds only products. For 2.0**(-3) the
     loop gives 8 and the result is 0.125; an exponent of 0 gives 1 for any base. */
  return *exponent < 0 ? 1.0f / r : r;
}

double qvf_pow_r8(const double* base, const int32_t* exponent) {
  double r = 1.0, x = *base;
  uint32_t n = exponent_magnitude(*exponent);
  while (n) {
    if (n & 1) r *= x;
    n >>= 1;
    if (n) x *= x;
  }
  return *exponent < 0 ? 1.0 / r : r;
}

qvf_r16 qvf_pow_r16(const qvf_r16* base, const int32_t* exponent) {
  qvf_r16 r = {1.0, 0.0}, x = *base;
  uint32_t n = exponent_magnitude(*exponent);
  while (n) {
    if (n & 1) r = qvf_r16_mul(&r, &x);
    n >>= 1;
    if (n) x = qvf_r16_mul(&x, &x);
  }
  /* The power is built for the magnitude first, then inverted with a full double-double division. */
  if (*exponent < 0) {
    qvf_r16 one = {1.0, 0.0};
    r = qvf_r16_div(&one, &r);
  }
  return r;
}

static qvf_z8 z8_mul(qvf_z8 a, qvf_z8 b) {
  qvf_z8 r;
  /* A product of two REAL(4) values fits a double exactly (24 + 24 bits), so rounding occurs only
     in the sum and in the conversion back. */
  r.re = (float)((double)a.re * b.re - (double)a.im * b.im);
  r.im = (float)((double)a.re * b.im + (double)b.re * a.im);
  return r;
}

static qvf_z16 z16_mul(qvf_z16 a, qvf_z16 b) {
  qvf_z16 r;
  r.re = a.re * b.re - a.im * b.im;
  r.im = a.re * b.im + b.re * a.im;
  return r;
}

qvf_z8 qvf_pow_z8(const qvf_z8* base, const int32_t* exponent) {
  qvf_z8 r = {1.0f, 0.0f}, x = *base;
  uint32_t n = exponent_magnitude(*exponent);
  while (n) {
    if (n & 1) r = z8_mul(r, x);
    n >>= 1;
    if (n) x = z8_mul(x, x);
  }
  if (*exponent < 0) {
    /* 1/r is the conjugate of r over its squared magnitude. For (0,1)**(-1), r is (0,1) and d is
       1, which gives (0,-1). The double d also holds squares that would overflow REAL(4). */
    double d = (double)r.re * r.re + (double)r.im * r.im;
    qvf_z8 q = {(float)(r.re / d), (float)(-r.im / d)};
    r = q;
  }
  return r;
}

qvf_z16 qvf_pow_z16(const qvf_z16* base, const int32_t* exponent) {
  qvf_z16 r = {1.0, 0.0}, x = *base;
  uint32_t n = exponent_magnitude(*exponent);
  while (n) {
    if (n & 1) r = z16_mul(r, x);
    n >>= 1;
    if (n) x = z16_mul(x, x);
  }
  if (*exponent < 0) {
    double d = r.re * r.re + r.im * r.im;
    qvf_z16 q = {r.re / d, -r.im / d};
    r = q;
  }
  return r;
}

/* Takes addresses, but builds the product in a local r, so the caller may assign it to an operand,
   as the squaring of x does. */
static qvf_z32 z32_mul(const qvf_z32* a, const qvf_z32* b) {
  qvf_z32 r;
  qvf_r16 p1 = qvf_r16_mul(&a->re, &b->re), p2 = qvf_r16_mul(&a->im, &b->im);
  qvf_r16 p3 = qvf_r16_mul(&a->re, &b->im), p4 = qvf_r16_mul(&b->re, &a->im);
  r.re = qvf_r16_sub(&p1, &p2);
  r.im = qvf_r16_add(&p3, &p4);
  return r;
}

qvf_z32 qvf_pow_z32(const qvf_z32* base, const int32_t* exponent) {
  qvf_z32 r = {{1.0, 0.0}, {0.0, 0.0}}, x = *base;
  uint32_t n = exponent_magnitude(*exponent);
  while (n) {
    if (n & 1) r = z32_mul(&r, &x);
    n >>= 1;
    if (n) x = z32_mul(&x, &x);
  }
  if (*exponent < 0) {
    qvf_r16 a = qvf_r16_mul(&r.re, &r.re), b = qvf_r16_mul(&r.im, &r.im);
    qvf_r16 d = qvf_r16_add(&a, &b);
    /* Negating the imaginary part forms the conjugate, which is then divided part by part by the
       squared magnitude d. */
    qvf_r16 ni = qvf_r16_neg(&r.im);
    qvf_z32 q;
    q.re = qvf_r16_div(&r.re, &d);
    q.im = qvf_r16_div(&ni, &d);
    r = q;
  }
  return r;
}

/* ------------------------------------------------------ bits and shifts */

int32_t qvf_ibits(const int32_t* i, const int32_t* pos, const int32_t* len) {
  int32_t p = *pos, l = *len;
  if (p < 0 || l <= 0 || p >= 32) return 0;
  /* The cast to unsigned comes first so that zeros, not copies of the sign, enter from the left. A
     field reaching past bit 31 is thus cut short: I = -1, POS = 28, LEN = 8 gives 15. */
  uint64_t field = (uint64_t)(uint32_t)*i >> p;
  if (l < 32) field &= ((uint64_t)1 << l) - 1;
  return (int32_t)(uint32_t)field;
}

int32_t qvf_ishft(const int32_t* i, const int32_t* shift) {
  int32_t s = *shift;
  uint32_t u = (uint32_t)*i;
  /* C leaves a shift by 32 or more undefined, so these counts are answered here. This also keeps
     INT32_MIN away from the negation below. */
  if (s >= 32 || s <= -32) return 0;
  /* Working on the unsigned u makes the right shift logical: -8 shifted by -1 gives 2147483644,
     not -4. */
  return (int32_t)(s >= 0 ? u << s : u >> -s);
}

int32_t qvf_ishftc(const int32_t* i, const int32_t* shift, const int32_t* size) {
  int32_t n = *size, s = *shift;
  uint32_t u = (uint32_t)*i;
  if (n <= 0 || n > 32 || s > n || s < -n) return *i;
  /* A right rotation by k is a left rotation by n - k: with n = 8, a shift of -3 becomes 5. */
  if (s < 0) s += n;
  /* From here on s lies in 1 to n - 1, so neither s nor n - s can reach 32, which would be an
     undefined shift. */
  if (s == 0 || s == n) return *i;
  uint32_t mask = n == 32 ? 0xffffffffu : ((1u << n) - 1);
  uint32_t field = u & mask;
  /* Bits pushed out at the top of the field re-enter at its bottom, and bits above the field are
     kept. I = 0x1A5 with SHIFT = 4, SIZE = 8 rotates 0xA5 to 0x5A and returns 0x15A. */
  field = ((field << s) | (field >> (n - s))) & mask;
  return (int32_t)((u & ~mask) | field);
}

/* ------------------------------------------------------------ characters */

int32_t qvf_char_cmp(const char* a, const int32_t* la, const char* b, const int32_t* lb) {
  int32_t na = *la > 0 ? *la : 0, nb = *lb > 0 ? *lb : 0;
  /* The common length (memcmp orders by unsigned characters, as here),
   * then the rest of the longer against blanks. */
  int32_t m = na < nb ? na : nb, k = 0;
  /* Long operands go to memcmp; when they are equal over m, k = m makes the byte loop below do
     nothing. */
  if (m >= 16) {
    int c = memcmp(a, b, (size_t)m);
    if (c) return c < 0 ? -1 : 1;
    k = m;
  }
  for (; k < m; ++k)
    if (a[k] != b[k]) return (unsigned char)a[k] < (unsigned char)b[k] ? -1 : 1;
  /* At most one of the two tail loops runs, as k already equals the shorter length. "ab" equals
     "ab  ", while "a" followed by a tab is less than "a", since a tab sorts below a blank. */
  for (; k < na; ++k)
    if (a[k] != ' ') return (unsigned char)a[k] < (unsigned char)' ' ? -1 : 1;
  for (; k < nb; ++k)
    if (b[k] != ' ') return (unsigned char)' ' < (unsigned char)b[k] ? -1 : 1;
  return 0;
}

void qvf_char_assign(char* target, const int32_t* lt, const char* source, const int32_t* ls) {
  int32_t nt = *lt > 0 ? *lt : 0, ns = *ls > 0 ? *ls : 0;
  int32_t n = ns < nt ? ns : nt;
  /* memmove, because source and target may overlap, as when a string is assigned to a shifted part
     of itself. A longer source is cut off at nt. */
  if (n > 0) memmove(target, source, (size_t)n);
  if (nt > n) memset(target + n, ' ', (size_t)(nt - n));
}

/* ------------------------------------------------------- internal READ */

/* The statement of the last internal READ: its record. */
static const char* ird_record;
/* Set by qvf_ird_begin, read by qvf_ird_real and cleared by qvf_ird_end; one record is current at
   a time for the whole program. */
static int32_t ird_length;

void qvf_ird_begin(const char* record, const int32_t* length) {
  /* Only the address is kept, so the record must stay in place and unchanged until its items have
     been read. */
  ird_record = record;
  ird_length = *length > 0 ? *length : 0;
}

void qvf_ird_end(void) {
  /* A qvf_ird_real after this finds length 0, hence an empty field, and stores zero. */
  ird_record = 0;
  ird_length = 0;
}

/* Splits a binary128 value into the double-double nearest to it. */
static qvf_r16 r16_from_quad(__float128 q) {
  qvf_r16 r;
  r.hi = (double)q;
  /* For an infinity the subtraction below would give a NaN lower part. */
  if (!isfinite(r.hi)) {
    r.lo = 0.0;
    return r;
  }
  r.lo = (double)(q - (__float128)r.hi);
  return r;
}

void qvf_ird_real(void* item, const int32_t* kind, const int32_t* size) {
  /* The scan starts at the head of the record on each call and stores no position, so repeated
     calls read the same first field. */
  int32_t k = 0, n = ird_length;
  const char* s = ird_record ? ird_record : "";
  while (k < n && (s[k] == ' ' || s[k] == '\t')) ++k;
  int32_t end = k;
  while (end < n && s[end] != ' ' && s[end] != ',' && s[end] != '/' && s[end] != '\t') ++end;
  int32_t len = end - k;
  char small[64];
  /* The field is copied because strtof and its relatives need a terminating null, which the record
     need not have. Up to 63 characters fit on the stack. */
  char* field = len < (int32_t)sizeof small ? small : (char*)malloc((size_t)len + 1);
  /* When malloc fails, the item is left unwritten. */
  if (!field) return;
  for (int32_t j = 0; j < len; ++j) {
    char c = s[k + j];
    /* The C conversions do not know the Fortran exponent letters D and Q: 1.5D3 is read as 1.5e3. */
    field[j] = (c == 'd' || c == 'D' || c == 'q' || c == 'Q') ? 'e' : c;
  }
  field[len] = 0;
  /* Only decimal numbers: digits, sign, point and exponent. */
  int ok = len > 0;
  /* Without this test the C conversions would also accept inf, nan and hexadecimal numbers; such
     fields give zero. */
  for (int32_t j = 0; j < len && ok; ++j)
    ok = (field[j] >= '0' && field[j] <= '9') || field[j] == '.' || field[j] == '+' || field[j] == '-' ||
         field[j] == 'e' || field[j] == 'E';
  char* stop = field;
  if (*kind == 4 && *size >= 4) {
    float v = ok ? strtof(field, &stop) : 0.0f;
    /* A field that converts only in part, such as 1.2.3, counts as zero, not as its leading
       number. */
    if (!ok || *stop) v = 0.0f;
    memcpy(item, &v, 4);
  } else if (*kind == 8 && *size >= 8) {
    double v = ok ? strtod(field, &stop) : 0.0;
    if (!ok || *stop) v = 0.0;
    memcpy(item, &v, 8);
  } else if (*kind == 16 && *size >= 16) {
    qvf_r16 v = {0.0, 0.0};
    if (ok) {
      __float128 q = strtoflt128(field, &stop);
      if (!*stop) v = r16_from_quad(q);
    }
    /* Byte copies, as the item need not be aligned. If kind and size match none of the branches,
       nothing is stored. */
    memcpy(item, &v.hi, 8);
    memcpy((char*)item + 8, &v.lo, 8);
  }
  if (field != small) free(field);
}

/* --------------------------------------------------- AINT, ANINT, NINT */

double qvf_aint_r4(const float* a) { return trunc((double)*a); }
double qvf_aint_r8(const double* a) { return trunc(*a); }
double qvf_anint_r4(const float* a) { return round((double)*a); }
double qvf_anint_r8(const double* a) { return round(*a); }

static int32_t nint_of(double x) {
  /* round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. */
  double r = round(x);
  /* Written as a negated range test so that a NaN fails it too. Converting such values to int32_t
     would be undefined. */
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return (int32_t)r;
}
int32_t qvf_nint_r4(const float* a) { return nint_of((double)*a); }
int32_t qvf_nint_r8(const double* a) { return nint_of(*a); }

/* ------------------------------------------------- DIM, SIGN, MOD, MODULO */

int32_t qvf_dim_i4(const int32_t* a, const int32_t* b) {
  /* The difference can exceed the INTEGER(4) range; in unsigned arithmetic it wraps: 2147483647
     and -1 give -2147483648. */
  return *a > *b ? (int32_t)((uint32_t)*a - (uint32_t)*b) : 0;
}
float qvf_dim_r4(const float* a, const float* b) { return *a > *b ? *a - *b : 0.0f; }
double qvf_dim_r8(const double* a, const double* b) { return *a > *b ? *a - *b : 0.0; }

int32_t qvf_sign_i4(const int32_t* a, const int32_t* b) {
  /* The unsigned negation keeps -2147483648 defined: its magnitude is 2**31, which turns back into
     -2147483648 whichever sign is applied. */
  uint32_t m = *a < 0 ? 0u - (uint32_t)*a : (uint32_t)*a;
  return (int32_t)(*b < 0 ? 0u - m : m);
}
/* copysign looks at the sign bit, so B = -0.0 makes the result negative. */
float qvf_sign_r4(const float* a, const float* b) { return copysignf(fabsf(*a), *b); }
double qvf_sign_r8(const double* a, const double* b) { return copysign(fabs(*a), *b); }

/* P = 0 is answered with 0, where fmodf would give a NaN. Otherwise the result has the sign of A. */
float qvf_mod_r4(const float* a, const float* p) { return *p == 0.0f ? 0.0f : fmodf(*a, *p); }
double qvf_mod_r8(const double* a, const double* p) { return *p == 0.0 ? 0.0 : fmod(*a, *p); }

static int64_t modulo_of(int64_t a, int64_t p) {
  /* INT64_MIN % -1 overflows in C; the remainder by -1 is 0 in any case. */
  if (p == 0 || p == -1) return 0;
  int64_t r = a % p;
  /* C remainders take the sign of A, MODULO that of P. For -7 and 3, r is -1 and becomes 2; for 7
     and -3, r is 1 and becomes -2. The addition cannot overflow, as the signs differ. */
  if (r != 0 && ((r < 0) != (p < 0))) r += p;
  return r;
}
int16_t qvf_modulo_i2(const int16_t* a, const int16_t* p) { return (int16_t)modulo_of(*a, *p); }
int32_t qvf_modulo_i4(const int32_t* a, const int32_t* p) { return (int32_t)modulo_of(*a, *p); }
float qvf_modulo_r4(const float* a, const float* p) {
  if (*p == 0.0f) return 0.0f;
  float r = fmodf(*a, *p);
  if (r != 0.0f && ((r < 0.0f) != (*p < 0.0f))) r += *p;
  /* A - FLOOR(A/P)*P: a zero result has the sign of P */
  return r == 0.0f ? copysignf(0.0f, *p) : r;
}
double qvf_modulo_r8(const double* a, const double* p) {
  if (*p == 0.0) return 0.0;
  double r = fmod(*a, *p);
  if (r != 0.0 && ((r < 0.0) != (*p < 0.0))) r += *p;
  return r == 0.0 ? copysign(0.0, *p) : r;
}

/* --------------------------------------------------------------- INDEX */

int32_t qvf_index(const char* string, const char* substring, const int32_t* back, const int32_t* lstring,
                  const int32_t* lsubstring, const int32_t* unused) {
  (void)unused;
  int32_t n = *lstring > 0 ? *lstring : 0, m = *lsubstring > 0 ? *lsubstring : 0;
  /* After this n - m is not negative. An empty substring matches at once: at 1 going forward, at n
     + 1 with BACK. */
  if (m > n) return 0;
  if (back && *back) {
    /* Positions are tried from the right: "ana" in "banana" gives 4 here and 2 in the forward
       loop. */
    for (int32_t k = n - m; k >= 0; --k)
      if (memcmp(string + k, substring, (size_t)m) == 0) return k + 1;
  } else {
    for (int32_t k = 0; k <= n - m; ++k)
      if (memcmp(string + k, substring, (size_t)m) == 0) return k + 1;
  }
  return 0;
}

/* ------------------------------------------------------ SELECTED kinds */

int32_t qvf_selected_int_kind(const int32_t* r) {
  int32_t v = *r;
  /* The limits are the decimal digits that fit completely: 99 fits one byte but 999 does not. A
     negative R also gives kind 1. */
  if (v <= 2) return 1;
  if (v <= 4) return 2;
  if (v <= 9) return 4;
  if (v <= 18) return 8;
  return -1;
}

int32_t qvf_selected_real_kind(const int32_t* p, const int32_t* r) {
  /* The range does not grow with the kind: 16 has more digits than 8 but a smaller range. So both
     demands must be met by the same column. */
  static const int32_t kinds[3] = {4, 8, 16}, precision[3] = {6, 15, 31}, range[3] = {37, 307, 291};
  int32_t pv = p ? *p : 0, rv = r ? *r : 0;
  int p_ok = 0, r_ok = 0;
  for (int j = 0; j < 3; ++j) {
    if (precision[j] >= pv) p_ok = 1;
    if (range[j] >= rv) r_ok = 1;
    if (precision[j] >= pv && range[j] >= rv) return kinds[j];
  }
  if (!p_ok && !r_ok) return -3;
  if (!p_ok) return -1;
  /* Reached when the range alone fails, and also when each demand is met but by different kinds,
     as with P = 20, R = 300. */
  return -2;
}

/* ---------------------------------------------------- REAL(16) (dd) */

static qvf_r16 dd_make(double hi, double lo) {
  qvf_r16 r;
  r.hi = hi;
  /* An infinite or NaN upper part gets a zero lower part, so error terms computed from it do not
     leak into the pair. */
  r.lo = isfinite(hi) ? lo : 0.0;
  return r;
}

static qvf_r16 quick_two_sum(double a, double b) {
  /* Needs |a| >= |b| (or a = 0); then s + lo is exactly a + b. With a = 2**53 and b = 1, s is
     2**53 and lo is 1. The compiler must not reassociate these expressions, or the error term
     vanishes; the same holds for two_sum, split and two_prod. */
  double s = a + b;
  return dd_make(s, b - (s - a));
}

static qvf_r16 two_sum(double a, double b) {
  /* The exact rounding error for operands in either order, at the price of more operations than
     quick_two_sum. */
  double s = a + b, bb = s - a;
  return dd_make(s, (a - (s - bb)) + (b - bb));
}

static void split(double a, double* hi, double* lo) {
  const double thresh = 6.69692879491417e+299, factor = 134217729.0; /* 2^27 + 1 */
  /* Cuts a into two halves short enough for their products to be exact in REAL(8). For huge values
     factor * a could overflow, so they are scaled down by 2**28 and the halves scaled back. */
  if (a > thresh || a < -thresh) {
    double t = factor * (a * 3.7252902984619140625e-09); /* a / 2^28 */
    *hi = t - (t - a * 3.7252902984619140625e-09);
    *lo = a * 3.7252902984619140625e-09 - *hi;
    *hi *= 268435456.0;
    *lo *= 268435456.0;
  } else {
    double t = factor * a;
    *hi = t - (t - a);
    *lo = a - *hi;
  }
}

static qvf_r16 two_prod(double a, double b) {
  double p = a * b, ah, al, bh, bl;
  if (!isfinite(p)) return dd_make(p, 0.0);
  split(a, &ah, &al);
  split(b, &bh, &bl);
  /* The four partial products of the halves, summed from largest to smallest against p, leave the
     rounding error of a * b. */
  return dd_make(p, ((ah * bh - p) + ah * bl + al * bh) + al * bl);
}

qvf_r16 qvf_r16_add(const qvf_r16* a, const qvf_r16* b) {
  qvf_r16 s = two_sum(a->hi, b->hi), t = two_sum(a->lo, b->lo);
  if (!isfinite(s.hi)) return dd_make(s.hi, 0.0);
  /* Upper and lower parts are summed separately and their errors folded in by two
     renormalizations, which keeps digits when the upper parts nearly cancel. */
  double e = s.lo + t.hi;
  s = quick_two_sum(s.hi, e);
  e = s.lo + t.lo;
  return quick_two_sum(s.hi, e);
}

qvf_r16 qvf_r16_neg(const qvf_r16* a) { return dd_make(-a->hi, -a->lo); }

qvf_r16 qvf_r16_sub(const qvf_r16* a, const qvf_r16* b) {
  qvf_r16 nb = qvf_r16_neg(b);
  return qvf_r16_add(a, &nb);
}

qvf_r16 qvf_r16_mul(const qvf_r16* a, const qvf_r16* b) {
  qvf_r16 p = two_prod(a->hi, b->hi);
  if (!isfinite(p.hi)) return p;
  /* The product of the two lower parts is left out: it lies below the precision of the result. */
  double e = p.lo + (a->hi * b->lo + a->lo * b->hi);
  return quick_two_sum(p.hi, e);
}

/* a - q * b for a REAL(8) q. */
static qvf_r16 dd_sub_mul(const qvf_r16* a, double q, const qvf_r16* b) {
  qvf_r16 qd = {q, 0.0};
  qvf_r16 p = qvf_r16_mul(&qd, b);
  return qvf_r16_sub(a, &p);
}

qvf_r16 qvf_r16_div(const qvf_r16* a, const qvf_r16* b) {
  /* Long division with REAL(8) digits: q1 estimates the quotient, and q2 and q3 come from the
     remainders left after it. A zero divisor or an overflow returns the plain REAL(8) quotient. */
  double q1 = a->hi / b->hi;
  if (!isfinite(q1) || b->hi == 0.0) return dd_make(q1, 0.0);
  qvf_r16 r = dd_sub_mul(a, q1, b);
  double q2 = r.hi / b->hi;
  r = dd_sub_mul(&r, q2, b);
  double q3 = r.hi / b->hi;
  qvf_r16 q = quick_two_sum(q1, q2);
  qvf_r16 t = {q3, 0.0};
  return qvf_r16_add(&q, &t);
}

int32_t qvf_r16_cmp(const qvf_r16* a, const qvf_r16* b) {
  /* 2 means unordered; callers must not take it for "greater". The comparison by hi and then lo
     relies on normalized pairs, where hi is the sum rounded to REAL(8). */
  if (isnan(a->hi) || isnan(b->hi)) return 2;
  if (a->hi < b->hi) return -1;
  if (a->hi > b->hi) return 1;
  if (a->lo < b->lo) return -1;
  if (a->lo > b->lo) return 1;
  return 0;
}

qvf_r16 qvf_r16_from_r8(const double* x) { return dd_make(*x, 0.0); }

qvf_r16 qvf_r16_from_i8(const int64_t* x) {
  double hi = (double)*x;
  /* The rest is exact: |x - hi| < 2^11 and both fit 64 bits here. */
  int64_t rest;
  /* Values near the top round up to 2**63, which does not fit int64_t, so the difference is formed
     in two steps: for 2**63 - 1 the rest is 0 - 1 = -1. */
  if (hi >= 9223372036854775808.0) rest = (int64_t)((uint64_t)*x - (uint64_t)9223372036854775807ull) - 1;
  else rest = *x - (int64_t)hi;
  return quick_two_sum(hi, (double)rest);
}

double qvf_r16_to_r8(const qvf_r16* x) { return x->hi; }

float qvf_r16_to_r4(const qvf_r16* x) {
  float f = (float)x->hi;
  if (!isfinite(f) || x->lo == 0.0) return f;
  /* hi may sit exactly halfway between two REAL(4) values: the lower part
   * then decides the direction. */
  double d = x->hi - (double)f;
  /* The neighbour of f on the side where hi lies; half is the signed distance to the midpoint
     between them. */
  float other = d > 0 ? nextafterf(f, INFINITY) : nextafterf(f, -INFINITY);
  double half = ((double)other - (double)f) / 2;
  /* For hi = 1 + 2**-24 the conversion ties to f = 1. A positive lo puts the value above the
     midpoint, so 1 + 2**-23 is returned; a negative lo keeps 1. */
  if (d == half && ((x->lo > 0) == (half > 0))) return other;
  return f;
}

int64_t qvf_r16_to_i8(const qvf_r16* x) {
  const double two63 = 9223372036854775808.0;
  double hi = x->hi, lo = x->lo;
  if (isnan(hi) || hi > two63 || hi < -two63) return INT64_MIN;
  /* hi = 2**63 is still in range when lo is negative: 2**63 - 1 is held as the pair (2**63, -1). */
  if ((hi == two63 && lo >= 0) || (hi == -two63 && lo < 0)) return INT64_MIN;
  double t = trunc(hi);
  if (t != hi) return (int64_t)t; /* |lo| is below the distance to an integer */
  /* hi is integral; the value is hi + lo, truncated toward zero. */
  uint64_t base = hi == two63 ? (uint64_t)1 << 63 : (uint64_t)(int64_t)hi;
  /* Truncation toward zero means rounding lo down for positive values and up for negative ones: hi
     = 5 with a tiny negative lo gives 4. The unsigned sum lets base hold 2**63 before a negative
     adj brings it into range. */
  double adj = hi > 0 ? floor(lo) : hi < 0 ? ceil(lo) : trunc(lo);
  return (int64_t)(base + (uint64_t)(int64_t)adj);
}
