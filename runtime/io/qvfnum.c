/* Number editing: REAL output in the F, E, D, ES, EN and G forms and the
 * list-directed form, INTEGER and B, O, Z output, and the conversions of
 * input text.  Digits come from the C library's conversions, which are
 * correctly rounded (to nearest, ties to even) in both directions; the
 * numeric locale is never changed, so "." is the decimal point. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "runtime/io/qvfio.h"
#include "runtime/ops/qvfops.h"

#define MAXDIG 120

static void stars(char* out, int32_t w) {
  memset(out, '*', (size_t)w);
  out[w] = 0;
}

/* Right-justifies s (n characters) in w; asterisks when it does not fit. */
static int fit(char* out, int32_t w, const char* s, int32_t n) {
  if (n > w) {
    stars(out, w);
    return 0;
  }
  memset(out, ' ', (size_t)(w - n));
  memcpy(out + (w - n), s, (size_t)n);
  out[w] = 0;
  return 1;
}

/* Up to 9 significant digits of ax > 0 without the C library: ax scaled
 * by a power of ten in extended precision (relative error below 2**-56,
 * far below the 10**-6 margin kept from a rounding tie), then rounded;
 * 0 when the scaled value is too close to a tie to decide, and the caller
 * converts exactly instead. */
static int fast_digits(long double ax, int nsig, char* dig, int* exp) {
  static const long double p10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  if (nsig > 9 || !(ax > 0) || !isfinite(ax)) return 0;
  int e2;
  frexpl(ax, &e2);
  int e10 = (int)floorl((e2 - 1) * 0.30102999566398119521L);
  for (int tries = 0; tries < 3; tries++) {
    int k = nsig - 1 - e10, ak = k < 0 ? -k : k;
    if (ak > 400) return 0;
    long double p = 1;
    while (ak > 27) p *= p10[27], ak -= 27;
    p *= p10[ak];
    long double y = k >= 0 ? ax * p : ax / p;
    if (y < p10[nsig - 1]) {
      e10--;
      continue;
    }
    if (y >= p10[nsig]) {
      e10++;
      continue;
    }
    long double fl = floorl(y), frac = y - fl;
    if (fabsl(frac - 0.5L) < 1e-6L) return 0;
    uint64_t d = (uint64_t)fl + (frac > 0.5L);
    if (d == (uint64_t)p10[nsig]) d = (uint64_t)p10[nsig - 1], e10++;
    for (int i = nsig - 1; i >= 0; i--) dig[i] = (char)('0' + d % 10), d /= 10;
    dig[nsig] = 0;
    *exp = e10 + 1;
    return 1;
  }
  return 0;
}

/* The nsig significant digits of ax >= 0 (finite), rounded, into dig
 * (room for nsig + 1): ax is about 0.DIGITS * 10**exp.  Zero gives zeros
 * and exponent 0.  Any number of digits: the C library's conversion is
 * exact, so digits past the binary value's own expansion are zeros. */
static int sig_digits(long double ax, int nsig, char* dig, int* exp) {
  if (nsig < 1) nsig = 1;
  if (fast_digits(ax, nsig, dig, exp)) return nsig;
  if (ax == 0) {
    memset(dig, '0', (size_t)nsig);
    dig[nsig] = 0;
    *exp = 0;
    return nsig;
  }
  char local[MAXDIG + 32];
  size_t cap = (size_t)nsig + 32;
  char* buf = cap <= sizeof local ? local : malloc(cap);
  if (!buf) { /* no memory for the long form: the digits that fit, then zeros */
    int n = sig_digits(ax, MAXDIG, dig, exp);
    memset(dig + n, '0', (size_t)(nsig - n));
    dig[nsig] = 0;
    return nsig;
  }
  if ((long double)(double)ax == ax) snprintf(buf, cap, "%.*e", nsig - 1, (double)ax);
  else snprintf(buf, cap, "%.*Le", nsig - 1, ax);
  int j = 0;
  char* p = buf;
  for (; *p && *p != 'e'; p++)
    if (*p >= '0' && *p <= '9') dig[j++] = *p;
  dig[j] = 0;
  *exp = (*p == 'e') ? atoi(p + 1) + 1 : 1;
  if (buf != local) free(buf);
  return j;
}

static int special(char* out, int32_t w, long double x, int plus) {
  const char* t;
  char s[16];
  if (isnan(x)) t = "NaN";
  else {
    int neg = signbit(x) != 0;
    const char* name = (w - (neg || plus) >= 8) ? "Infinity" : "Inf";
    snprintf(s, sizeof s, "%s%s", neg ? "-" : (plus ? "+" : ""), name);
    t = s;
  }
  return fit(out, w, t, (int32_t)strlen(t));
}

/* Exponent part: letter (0 for none when the exponent needs 3 digits
 * without an e), sign and digits; returns 0 when it does not fit. */
static int exponent_text(char* s, int letter, int32_t e, int ex) {
  int a = ex < 0 ? -ex : ex;
  char sign = ex < 0 ? '-' : '+';
  if (e < 0) {
    if (a <= 99) return sprintf(s, "%c%c%02d", letter, sign, a);
    if (a <= 999) return sprintf(s, "%c%03d", sign, a);
    return 0;
  }
  if (e > 24) return 0; /* never fits a field of this library's records */
  int lim = 1;
  for (int i = 0; i < e && lim < 1000000000; i++) lim *= 10;
  if (e < 10 && a >= lim) return 0;
  return snprintf(s, 32, "%c%c%0*d", letter, sign, (int)e, a);
}

/* Assembles sign, integer digits, fraction and exponent, dropping the
 * optional leading zero when there is no room or it is not wanted. */
static int assemble(char* out, int32_t w, int neg, int plus, const char* ip, const char* fp, const char* ex,
                    int noleadzero) {
  char local[256];
  size_t need = strlen(ip) + strlen(fp) + strlen(ex) + 8;
  char* buf = need <= sizeof local ? local : malloc(need);
  if (!buf) {
    stars(out, w);
    return 0;
  }
  int n = 0;
  if (neg) buf[n++] = '-';
  else if (plus) buf[n++] = '+';
  int lead = (ip[0] == 0);
  if (!lead) {
    strcpy(buf + n, ip);
    n += (int)strlen(ip);
  } else {
    buf[n++] = '0';
  }
  buf[n++] = '.';
  strcpy(buf + n, fp);
  n += (int)strlen(fp);
  strcpy(buf + n, ex);
  n += (int)strlen(ex);
  const char* s = buf;
  if (lead && (noleadzero || n > w)) {
    /* remove the optional zero */
    memmove(buf + (neg || plus), buf + (neg || plus) + 1, (size_t)(n - (neg || plus)));
    n--;
  }
  int r = fit(out, w, s, n);
  if (buf != local) free(buf);
  return r;
}

static int edit_f(char* out, int32_t w, int32_t d, int k, int plus, int noleadzero, long double x, int kind) {
  int neg = signbit(x) != 0;
  long double ax = fabsl(x);
  int32_t p = d + k;
  if (p < 0) p = 0;
  int ak = k < 0 ? -k : k;
  /* the digits of the value with p decimals; a REAL(4) or REAL(8) has at
   * most 309 integer digits, a double-double at most 4933 */
  size_t cap = (size_t)p + (kind == 16 ? 4940 : 320) + (size_t)ak + (size_t)d + 8;
  char local[3 * 700];
  char* mem = cap * 3 <= sizeof local ? local : malloc(cap * 3);
  if (!mem) {
    stars(out, w);
    return 0;
  }
  char *s = mem, *ip = mem + cap, *fp = mem + 2 * cap;
  if (kind == 16) snprintf(s, cap, "%.*Lf", (int)p, ax);
  else snprintf(s, cap, "%.*f", (int)p, (double)ax);
  /* the point moved by k: the digits in place, the point position */
  char* dot = strchr(s, '.');
  int ilen = dot ? (int)(dot - s) : (int)strlen(s);
  if (dot) memmove(dot, dot + 1, strlen(dot + 1) + 1);
  int nd = (int)strlen(s);
  int point = ilen + k;
  int ni = 0, nf = 0;
  for (int i = 0; i < point; i++) {
    char c = (i >= 0 && i < nd) ? s[i] : '0';
    if (ni == 0 && c == '0') continue; /* leading zeros */
    ip[ni++] = c;
  }
  ip[ni] = 0;
  for (int i = point; nf < d; i++) fp[nf++] = (i >= 0 && i < nd) ? s[i] : '0';
  fp[nf] = 0;
  if (ni == 0 && d == 0) ip[0] = '0', ip[1] = 0; /* "0." */
  int r = assemble(out, w, neg, plus, ip, fp, "", noleadzero);
  if (mem != local) free(mem);
  return r;
}

static int edit_e(char* out, const QvfRealFmt* f, long double x, int letter) {
  int neg = signbit(x) != 0;
  long double ax = fabsl(x);
  int32_t d = f->d, w = f->w;
  /* digits, integer part and fraction: d + 1 digits and the point moved by
   * the scale factor (|k| <= d + 1 here), d + 3 for EN, and EN's first 40
   * digits */
  char local[3 * (MAXDIG + 8)], ex[32];
  size_t cap = d < 40 ? 48 : (size_t)d + 8;
  char* mem = cap <= MAXDIG + 8 ? local : malloc(3 * cap);
  if (!mem) {
    stars(out, w);
    return 0;
  }
  char *dig = mem, *ip = mem + cap, *fp = mem + 2 * cap;
  int e10, n, r;
  if (f->code == QVF_FMT_ES) {
    sig_digits(ax, d + 1, dig, &e10);
    ip[0] = dig[0], ip[1] = 0;
    strcpy(fp, dig + 1);
    n = ax == 0 ? 0 : e10 - 1;
  } else if (f->code == QVF_FMT_EN) {
    /* the exponent of the value itself, then the digits for it */
    sig_digits(ax, 40, dig, &e10);
    int sci = ax == 0 ? 0 : e10 - 1; /* zero: one digit before the point */
    int m = ((sci % 3) + 3) % 3;
    sig_digits(ax, d + 1 + m, dig, &e10);
    if (ax != 0 && e10 - 1 != sci) { /* rounding carried into the next power */
      sci = e10 - 1;
      m = ((sci % 3) + 3) % 3;
      sig_digits(ax, d + 1 + m, dig, &e10);
    }
    memcpy(ip, dig, (size_t)m + 1);
    ip[m + 1] = 0;
    strcpy(fp, dig + m + 1);
    n = sci - m;
  } else {
    int k = f->scale;
    if (k <= 0) {
      if (k <= -d) {
        stars(out, w);
        r = 0;
        goto done;
      }
      sig_digits(ax, d + k, dig, &e10);
      ip[0] = 0;
      memset(fp, '0', (size_t)(-k));
      strcpy(fp - k, dig);
      n = ax == 0 ? 0 : e10 - k;
    } else {
      if (k >= d + 2) {
        stars(out, w);
        r = 0;
        goto done;
      }
      sig_digits(ax, d + 1, dig, &e10);
      memcpy(ip, dig, (size_t)k);
      ip[k] = 0;
      strcpy(fp, dig + k);
      n = ax == 0 ? 0 : e10 - k;
    }
  }
  if (!exponent_text(ex, letter, f->e, n)) {
    stars(out, w);
    r = 0;
  } else {
    r = assemble(out, w, neg, f->plus, ip, fp, ex, f->noleadzero);
  }
done:
  if (mem != local) free(mem);
  return r;
}

int qvf_edit_real(char* out, const QvfRealFmt* f, long double x, int kind) {
  int32_t w = f->w;
  /* a digit count or scale factor beyond any field this library can make
   * (formats are outside input) */
  if (f->d < 0 || f->d > 100000 || f->scale > 1000 || f->scale < -1000 || f->e > 1000) {
    stars(out, w);
    return 0;
  }
  if (!isfinite(x)) return special(out, w, x, f->plus);
  switch (f->code) {
  case QVF_FMT_F:
    return edit_f(out, w, f->d, f->scale, f->plus, f->noleadzero, x, kind);
  case QVF_FMT_D:
    return edit_e(out, f, x, 'D');
  case QVF_FMT_G: {
    int32_t d = f->d;
    int n = f->e < 0 ? 4 : (int)f->e + 2;
    long double ax = fabsl(x);
    int e10 = 1;
    int use_f = 0;
    if (d == 0) {
      /* Gw.0 has no F form: E editing, as for a magnitude out of range */
      use_f = 0;
    } else if (ax == 0) {
      use_f = !f->gedit77;
      e10 = 1;
    } else {
      /* the exponent of the value rounded to d digits: digits past the
       * first MAXDIG never carry into it */
      char dig[MAXDIG + 2];
      sig_digits(ax, d < 1 ? 1 : d > MAXDIG ? MAXDIG : d, dig, &e10);
      use_f = (e10 >= 0 && e10 <= d);
    }
    if (use_f && w - n > 0) {
      int r = edit_f(out, w - n, d - e10, 0, f->plus, f->noleadzero, x, kind);
      memset(out + (w - n), ' ', (size_t)n);
      out[w] = 0;
      if (!r) stars(out, w);
      return r;
    }
    return edit_e(out, f, x, 'E');
  }
  default:
    return edit_e(out, f, x, 'E');
  }
}

/* gfortran's list-directed layout: REAL(4) in 16 columns with 9 digits,
 * REAL(8) in 25 with 17, REAL(16) in 45 with 36; the F form (followed by
 * blanks in place of an exponent) for magnitudes from 0.1 to 10**d, else
 * one digit, the point, d - 1 digits and the exponent. */
int qvf_ld_real(char* out, long double x, int kind, int trim) {
  int32_t w = kind == 4 ? 16 : kind == 8 ? 25 : 45;
  int32_t d = kind == 4 ? 9 : kind == 8 ? 17 : 36;
  int32_t e = kind == 4 ? 2 : kind == 8 ? 3 : 4;
  char field[64];
  char dig[MAXDIG + 2];
  int neg = signbit(x) != 0;
  long double ax = fabsl(x);
  int len;
  if (!isfinite(x)) {
    const char* t = isnan(x) ? "NaN" : neg ? "-Infinity" : "Infinity";
    len = snprintf(field, sizeof field, "%s", t);
  } else {
    int e10;
    if (ax == 0) e10 = 1, memset(dig, '0', (size_t)d), dig[d] = 0;
    else sig_digits(ax, d, dig, &e10);
    int n = 0;
    if (neg) field[n++] = '-';
    if (ax == 0 || (e10 >= 0 && e10 <= d)) {
      int ni = ax == 0 ? 1 : e10;
      if (ni == 0) field[n++] = '0';
      for (int i = 0; i < ni; i++) field[n++] = dig[i];
      field[n++] = '.';
      for (int i = ni; i < d; i++) field[n++] = dig[i];
      for (int i = 0; i < e + 2 && !trim; i++) field[n++] = ' ';
    } else {
      field[n++] = dig[0];
      field[n++] = '.';
      for (int i = 1; i < d; i++) field[n++] = dig[i];
      int ex = e10 - 1, a = ex < 0 ? -ex : ex;
      n += sprintf(field + n, "E%c%0*d", ex < 0 ? '-' : '+', (int)e, a);
    }
    len = n;
  }
  if (trim) {
    memcpy(out, field, (size_t)len);
    out[len] = 0;
    return len;
  }
  if (len < w) {
    memset(out, ' ', (size_t)(w - len));
    memcpy(out + (w - len), field, (size_t)len);
    len = w;
  } else {
    memcpy(out, field, (size_t)len);
  }
  out[len] = 0;
  return len;
}

int qvf_edit_int(char* out, int32_t w, int32_t m, int64_t v, int plus) {
  char digs[32];
  uint64_t a = v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v;
  int nd = 0;
  if (a == 0) {
    if (m == 0) { /* Iw.0 of zero: blanks, whatever the sign control */
      memset(out, ' ', (size_t)w);
      out[w] = 0;
      return 1;
    }
    digs[nd++] = '0';
  }
  /* The digits, the last first: what fits in 32 bits by 32-bit division
   * (the 64-bit one is a call on i386). */
  for (; a > 0xffffffffu; a /= 10) digs[nd++] = (char)('0' + a % 10);
  for (uint32_t a32 = (uint32_t)a; a32; a32 /= 10) digs[nd++] = (char)('0' + a32 % 10);
  int sign = v < 0 || plus;
  if (m > w) m = w;
  if (m > 40) {
    stars(out, w);
    return 0;
  }
  int32_t n = sign + (nd > m ? nd : m);
  if (n > w) {
    stars(out, w);
    return 0;
  }
  /* Right-justified, written from the end (a field is a few characters:
   * no block copy). */
  int32_t at = w;
  out[w] = 0;
  for (int i = 0; i < nd; i++) out[--at] = digs[i];
  while (w - at < m) out[--at] = '0';
  if (sign) out[--at] = v < 0 ? '-' : '+';
  memset(out, ' ', (size_t)at);
  return 1;
}

int qvf_edit_boz(char* out, int32_t w, int32_t m, uint64_t v, int base) {
  char digs[70], s[80];
  int nd = 0;
  const char* hex = "0123456789ABCDEF";
  if (v == 0 && m != 0) digs[nd++] = '0';
  while (v) {
    digs[nd++] = hex[v % (unsigned)base];
    v /= (unsigned)base;
  }
  if (m > w) m = w;
  if (m > 70) {
    stars(out, w);
    return 0;
  }
  int n = 0;
  for (int i = nd; i < m; i++) s[n++] = '0';
  while (nd) s[n++] = digs[--nd];
  return fit(out, w, s, n);
}

/* ---- input ---- */

int qvf_text_to_int(const char* s, int32_t n, int blank_zero, int64_t lo, int64_t hi, int64_t* out) {
  int32_t i = 0;
  while (i < n && s[i] == ' ') i++;
  int neg = 0, any = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  uint64_t v = 0, lim = neg ? (uint64_t)0 - (uint64_t)lo : (uint64_t)hi;
  for (; i < n; i++) {
    char c = s[i];
    if (c == ' ') {
      if (!blank_zero) continue;
      c = '0';
    }
    if (c < '0' || c > '9') return QVF_E_BAD_INTEGER;
    any = 1;
    unsigned dgt = (unsigned)(c - '0');
    if (v > (lim - dgt) / 10) return QVF_E_INT_OVERFLOW;
    v = v * 10 + dgt;
  }
  (void)any;
  *out = neg ? (int64_t)((uint64_t)0 - v) : (int64_t)v;
  return 0;
}

int qvf_text_to_boz(const char* s, int32_t n, int base, int bytes, uint64_t* out) {
  uint64_t v = 0;
  int bits = bytes * 8;
  for (int32_t i = 0; i < n; i++) {
    char c = s[i];
    if (c == ' ') continue;
    int dgt;
    if (c >= '0' && c <= '9') dgt = c - '0';
    else if (c >= 'a' && c <= 'f') dgt = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') dgt = c - 'A' + 10;
    else return QVF_E_BAD_INTEGER;
    if (dgt >= base) return QVF_E_BAD_INTEGER;
    int shift = base == 2 ? 1 : base == 8 ? 3 : 4;
    if (bits < 64 && (v >> (bits - shift)) != 0) return QVF_E_INT_OVERFLOW;
    if (bits == 64 && (v >> (64 - shift)) != 0) return QVF_E_INT_OVERFLOW;
    v = (v << shift) | (uint64_t)dgt;
  }
  *out = v;
  return 0;
}

/* A REAL field: optional sign, digits with an optional point (without one
 * the last implied_d digits are the fraction), an optional exponent (a
 * letter E, D or Q, or a sign alone); blanks are ignored or zeros.  The
 * scale factor applies when there is no exponent.  A field whose mantissa
 * is a point without digits (" .", "+.E2") is zero, as a field of blanks
 * or of a sign alone is; a list-directed value needs a digit.  The number
 * is rebuilt as a C literal and converted once, so the result is
 * correctly rounded. */
int qvf_text_to_real(const char* s, int32_t n, int kind, int implied_d, int scale, int blank_zero,
                     int point_needs_digit, void* out) {
  char local[128];
  char* b = (size_t)n + 40 <= sizeof local ? local : malloc((size_t)n + 40);
  if (!b) return QVF_E_NO_MEMORY;
  int32_t i = 0, k = 0;
  while (i < n && s[i] == ' ') i++;
  int neg = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int ndig = 0, point = -1, nfrac = 0;
  int err = 0;
  long exp = 0;
  int has_exp = 0;
  /* special values */
  if (i < n && (s[i] == 'I' || s[i] == 'i' || s[i] == 'N' || s[i] == 'n')) {
    int32_t j = n;
    while (j > i && s[j - 1] == ' ') j--;
    int32_t len = j - i;
    long double v = 0;
    if ((len == 3 || len == 8) && strncasecmp(s + i, "infinity", (size_t)len) == 0) v = INFINITY;
    else if (len >= 3 && strncasecmp(s + i, "nan", 3) == 0) v = NAN;
    else err = QVF_E_BAD_REAL;
    if (!err) {
      if (neg) v = -v;
      if (kind == 4) *(float*)out = (float)v;
      else if (kind == 8) *(double*)out = (double)v;
      else ((double*)out)[0] = (double)v, ((double*)out)[1] = 0;
    }
    if (b != local) free(b);
    return err;
  }
  for (; i < n; i++) {
    char c = s[i];
    if (c == ' ') {
      if (!blank_zero) continue;
      c = '0';
    }
    if (c >= '0' && c <= '9') {
      b[k++] = c;
      ndig++;
      if (point >= 0) nfrac++;
    } else if (c == '.' && point < 0) {
      point = ndig;
    } else if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q' || c == '+' || c == '-') {
      if (c != '+' && c != '-') i++;
      has_exp = 1;
      break;
    } else {
      err = QVF_E_BAD_REAL;
      break;
    }
  }
  if (!err && has_exp) {
    int eneg = 0, edig = 0;
    while (i < n && s[i] == ' ') i++;
    if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    for (; i < n; i++) {
      char c = s[i];
      if (c == ' ') {
        if (!blank_zero) continue;
        c = '0';
      }
      if (c < '0' || c > '9') {
        err = QVF_E_BAD_REAL;
        break;
      }
      edig++;
      if (exp < 100000) exp = exp * 10 + (c - '0');
    }
    if (!edig) err = QVF_E_BAD_REAL;
    if (eneg) exp = -exp;
  }
  if (!err && ndig == 0 && point >= 0 && point_needs_digit) err = QVF_E_BAD_REAL;
  if (err) {
    if (b != local) free(b);
    return err;
  }
  if (ndig == 0) b[k++] = '0';
  /* the decimal exponent of the digit string as an integer */
  long long e10 = exp;
  if (point < 0) e10 -= implied_d;
  else e10 -= nfrac;
  if (!has_exp) e10 -= scale;
  if (e10 > 1000000) e10 = 1000000;
  if (e10 < -1000000) e10 = -1000000;
  /* "e" and the exponent, without the C library's formatting */
  b[k++] = 'e';
  if (e10 < 0) b[k++] = '-', e10 = -e10;
  char ed[24];
  int ne = 0;
  do ed[ne++] = (char)('0' + e10 % 10), e10 /= 10;
  while (e10);
  while (ne) b[k++] = ed[--ne];
  b[k] = 0;
  if (kind == 4) {
    float v = strtof(b, NULL);
    *(float*)out = neg ? -v : v;
  } else if (kind == 8) {
    double v = strtod(b, NULL);
    *(double*)out = neg ? -v : v;
  } else {
    /* the element operations' REAL(16) reader rounds to the full
     * double-double precision */
    int32_t len = k, k16 = 16;
    qvf_r16 v;
    qvf_ird_begin(b, &len);
    qvf_ird_real(&v, &k16, &k16);
    qvf_ird_end();
    if (neg) v.hi = -v.hi, v.lo = -v.lo;
    memcpy(out, &v, sizeof v);
  }
  if (b != local) free(b);
  return 0;
}
