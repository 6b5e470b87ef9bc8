/* Character operations and the character intrinsics. */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/lib/rtlib.h"
#include "runtime/ops/qvfops.h"

static int32_t clamp0(int32_t n) { return n > 0 ? n : 0; }

static int overlaps(const char* a, int32_t la, const char* b, int32_t lb) {
  uintptr_t a0 = (uintptr_t)a, b0 = (uintptr_t)b;
  return la > 0 && lb > 0 && a0 < b0 + (uintptr_t)lb && b0 < a0 + (uintptr_t)la;
}

static void* scratch(size_t n) {
  void* p = malloc(n ? n : 1);
  if (!p) {
    fflush(stdout);
    fprintf(stderr, "yf90: run-time error: not enough memory\n");
    exit(2);
  }
  return p;
}

void _krcConcat(int32_t count, char* target, int32_t length, ...) {
  int32_t pieces = (count - 3) / 2;
  int32_t tlen = clamp0(length);
  if (tlen == 0) return;
  va_list ap;
  /* When a piece overlaps the target (s(2:5) = s(1:4), s = s(2:)//'x'),
   * the value is built in scratch storage from the pieces as they are and
   * then stored: every piece is read before anything is written. */
  int overlap = 0;
  va_start(ap, length);
  for (int32_t k = 0; k < pieces; k++) {
    const char* p = va_arg(ap, const char*);
    int32_t n = va_arg(ap, int32_t);
    if (overlaps(p, clamp0(n), target, tlen)) overlap = 1;
  }
  va_end(ap);
  char small[256];
  char* out = target;
  if (overlap) out = tlen <= (int32_t)sizeof small ? small : scratch((size_t)tlen);
  int32_t at = 0;
  va_start(ap, length);
  for (int32_t k = 0; k < pieces && at < tlen; k++) {
    const char* p = va_arg(ap, const char*);
    int32_t n = clamp0(va_arg(ap, int32_t));
    if (n > tlen - at) n = tlen - at;
    memmove(out + at, p, (size_t)n);
    at += n;
  }
  va_end(ap);
  if (at < tlen) memset(out + at, ' ', (size_t)(tlen - at));
  if (out != target) {
    memcpy(target, out, (size_t)tlen);
    if (out != small) free(out);
  }
}

/* One side of a comparison of concatenations: its pieces, read as one
 * string that goes on with blanks. */
typedef struct {
  va_list* ap;
  int32_t left; /* pieces not yet begun */
  const char* p;
  int32_t n;
} piece_cursor;

static int cursor_next(piece_cursor* c, unsigned char* ch) {
  while (c->n == 0 && c->left > 0) {
    c->p = va_arg(*c->ap, const char*);
    c->n = clamp0(va_arg(*c->ap, int32_t));
    c->left--;
  }
  if (c->n == 0) {
    *ch = ' ';
    return 0;
  }
  *ch = (unsigned char)*c->p++;
  c->n--;
  return 1;
}

int32_t _krcConcatCmp(int32_t count, int32_t nright, ...) {
  int32_t pieces = (count - 2) / 2;
  if (nright < 0) nright = 0;
  if (nright > pieces) nright = pieces;
  /* Two walks over the same arguments: one for each side. */
  va_list ar, al;
  va_start(ar, nright);
  va_copy(al, ar);
  for (int32_t k = 0; k < nright; k++) {
    (void)va_arg(al, const char*);
    (void)va_arg(al, int32_t);
  }
  piece_cursor r = {&ar, nright, 0, 0}, l = {&al, pieces - nright, 0, 0};
  int32_t result = 0;
  for (;;) {
    unsigned char cl, cr;
    int more_l = cursor_next(&l, &cl), more_r = cursor_next(&r, &cr);
    if (!more_l && !more_r) break;
    if (cl != cr) {
      result = cl < cr ? -1 : 1;
      break;
    }
  }
  va_end(al);
  va_end(ar);
  return result;
}

int32_t _clc(const char* right, int32_t rlen, const char* left, int32_t llen) {
  int32_t lr = clamp0(rlen), ll = clamp0(llen);
  if (lr == 1 && ll == 1) {
    /* one character with one (a substring of length 1 against a
     * constant): no walk */
    unsigned char a = (unsigned char)*left, b = (unsigned char)*right;
    return a < b ? -1 : a > b ? 1 : 0;
  }
  int32_t c = qvf_char_cmp(left, &ll, right, &lr);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void _dconcat(const char* source, int32_t ssize, char* target, int32_t tsize) {
  int32_t t = clamp0(tsize), s = clamp0(ssize);
  if (s > t) s = t;
  memmove(target, source, (size_t)s);
  if (s < t) memset(target + s, ' ', (size_t)(t - s));
}

int32_t _qviltrm(const char* string, int32_t length) {
  int32_t n = clamp0(length);
  /* The trailing blanks four at a time, then one at a time. */
  static const uint32_t blanks4 = 0x20202020u;
  while (n >= 4) {
    uint32_t w;
    memcpy(&w, string + n - 4, 4);
    if (w != blanks4) break;
    n -= 4;
  }
  while (n > 0 && string[n - 1] == ' ') n--;
  return n;
}

/* The compiled call passes the result and its length first, then the
 * argument and its length; a result longer than the argument is padded
 * with blanks, a shorter one takes the argument's first characters. */
static void adjust_out(char* result, int32_t rlen, const char* s, int32_t n, int32_t lead) {
  int32_t r = clamp0(rlen), body = n - lead;
  /* A scratch copy: the result may be the argument itself. */
  char small[256];
  char* tmp = n <= (int32_t)sizeof small ? small : malloc((size_t)n);
  if (!tmp) return;
  memcpy(tmp, s, (size_t)n);
  for (int32_t k = 0; k < r; k++) result[k] = k < body ? tmp[lead + k] : ' ';
  if (tmp != small) free(tmp);
}

void _qvadjtl(char* result, int32_t rlen, const char* string, int32_t length) {
  int32_t n = clamp0(length), lead = 0;
  while (lead < n && string[lead] == ' ') lead++;
  adjust_out(result, rlen, string, n, lead);
}

void _qvadjtr(char* result, int32_t rlen, const char* string, int32_t length) {
  int32_t n = clamp0(length), t = _qviltrm(string, n), r = clamp0(rlen);
  char small[256];
  char* tmp = n <= (int32_t)sizeof small ? small : malloc((size_t)n);
  if (!tmp) return;
  memcpy(tmp, string, (size_t)n);
  /* The adjusted value is N characters: N - T blanks, then the T others. */
  for (int32_t k = 0; k < r; k++) result[k] = k < n - t ? ' ' : k < n ? tmp[k - (n - t)] : ' ';
  if (tmp != small) free(tmp);
}

void _qvrepeat(char* result, int32_t rlen, const char* string, const int32_t* ncopies, int32_t length,
               int32_t unused) {
  (void)unused;
  int32_t n = clamp0(length), r = clamp0(rlen);
  int64_t copies = ncopies && *ncopies > 0 ? *ncopies : 0;
  int64_t total = copies * n;
  for (int64_t k = 0; k < r; k++) result[k] = k < total ? string[k % n] : ' ';
}

int32_t _qviindex(const char* string, const char* substring, const int32_t* back, const int32_t* lstring,
                  const int32_t* lsubstring, const int32_t* unused) {
  return qvf_index(string, substring, back, lstring, lsubstring, unused);
}
static int32_t index_v(const char* s, const char* t, int32_t back, int32_t ls, int32_t lt) {
  return qvf_index(s, t, &back, &ls, &lt, 0);
}
int16_t _qvhindex(const char* s, const char* t, int32_t back, int32_t ls, int32_t lt, int32_t unused) {
  (void)unused;
  return (int16_t)index_v(s, t, back, ls, lt);
}
int64_t _qvjindex(const char* s, const char* t, int32_t back, int32_t ls, int32_t lt, int32_t unused) {
  (void)unused;
  return index_v(s, t, back, ls, lt);
}

/* SCAN (in_set 1) and VERIFY (in_set 0): the first (last with BACK)
 * position whose character is (is not) in SET, else 0. */
static int32_t search(const char* s, const char* set, int32_t back, int32_t ls, int32_t lset, int in_set) {
  int32_t n = clamp0(ls), m = clamp0(lset);
  for (int32_t k = 0; k < n; k++) {
    int32_t i = back ? n - 1 - k : k;
    int found = m > 0 && memchr(set, s[i], (size_t)m) != 0;
    if (found == in_set) return i + 1;
  }
  return 0;
}
/* Compiled calls pass BACK and the two lengths by address (an absent
 * BACK as a null address). */
#define SEARCH(name, rt, in_set)                                                                   \
  rt name(const char* s, const char* set, const int32_t* back, const int32_t* ls, const int32_t* lset, \
          int32_t unused) {                                                                        \
    (void)unused;                                                                                  \
    return (rt)search(s, set, back ? *back : 0, *ls, *lset, in_set);                              \
  }
SEARCH(_qvhscan, int16_t, 1)
SEARCH(_qviscan, int32_t, 1)
SEARCH(_qvjscan, int64_t, 1)
SEARCH(_qvhvrif, int16_t, 0)
SEARCH(_qvivrif, int32_t, 0)
SEARCH(_qvjvrif, int64_t, 0)
