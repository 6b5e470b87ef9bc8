/* List-directed items: output in gfortran's layout (a blank at the start
 * of the record, a blank between items except between two character items,
 * fixed widths by kind), and input of values separated by blanks, commas,
 * record ends and "/", with r*c, r* and null values, quoted and bare
 * character values. */
#define _POSIX_C_SOURCE 200809L
#include <stdlib.h>
#include <string.h>

#include "runtime/io/qvfio.h"
#include "runtime/io/qvfspec.h"

/* ---- output ---- */

static int delim_char(QvfStmt* st) {
  if (st->internal || !st->u) return 0;
  return st->u->delim == QVF_SV_APOSTROPHE ? '\'' : st->u->delim == QVF_SV_QUOTE ? '"' : 0;
}

/* Returns 1 once the item is in the record and 0 on a failure. State carries between calls:
   ld_first marks the first item, and ld_char tells the next call whether this one was of character
   class, so both must be settled before the value is written. */
int qvf_ld_write(QvfStmt* st, int cls, const char* a, int32_t size, int32_t len) {
  int is_char = cls == 2;
  int dq = delim_char(st);
  if (st->ld_first) {
    st->ld_first = 0;
    /* The first item gets its blank whatever its class, so undelimited text also starts in the
       second column. */
    if (!qvf_put(st, " ", 1)) return 0;
  } else if (!is_char || !st->ld_char || dq) {
    /* Only two adjacent character items without delimiters run together: 'ab' then 'cd' gives
       abcd, while an integer on either side, or a DELIM setting, brings the blank back. */
    if (!qvf_put(st, " ", 1)) return 0;
  }
  st->ld_char = is_char;
  char buf[160];
  switch (cls) {
  case 0:
  case 3: {
    /* Each width just holds the longest value of its size: -128 takes 4, -32768 takes 6,
       -2147483648 takes 11 and the 8-byte minimum takes 20. The separating blank is therefore not
       part of the width. */
    int w = size == 1 ? 4 : size == 2 ? 6 : size == 8 ? 20 : 11;
    if (cls == 3) w = 4;
    int n = snprintf(buf, sizeof buf, "%*lld", w, (long long)qvf_load_int(a, cls == 3 ? 1 : size));
    return qvf_put(st, buf, n);
  }
  case 1:
    /* Only the lowest bit decides, so a stored 2 prints as F and 3 as T. */
    return qvf_put(st, (qvf_load_int(a, size) & 1) ? "T" : "F", 1);
  case 2:
    if (!dq) return qvf_put(st, a, len);
    if (!qvf_put(st, (char*)&dq, 1)) return 0;
    for (int32_t i = 0; i < len; i++) {
      if (!qvf_put(st, a + i, 1)) return 0;
      /* A delimiter inside the value is doubled, which read_quoted turns back into one: it's
         becomes 'it''s'. */
      if (a[i] == dq && !qvf_put(st, a + i, 1)) return 0;
    }
    return qvf_put(st, (char*)&dq, 1);
  case 4: {
    int kind = size == 4 ? 4 : size == 16 ? 16 : 8;
    int n = qvf_ld_real(buf, qvf_load_real(a, size), kind, 0);
    return qvf_put(st, buf, n);
  }
  case 5: {
    int kind = size == 4 ? 4 : size == 16 ? 16 : 8;
    char re[80], im[80];
    int w = kind == 4 ? 16 : kind == 8 ? 25 : 45;
    int n1 = qvf_ld_real(re, qvf_load_real(a, size), kind, 1);
    int n2 = qvf_ld_real(im, qvf_load_real(a + size, size), kind, 1);
    /* Padding goes before the parenthesis, making the item 2 * w + 3 wide. For kind 4 that is 35,
       so parts of 10 and 12 characters get 10 leading blanks. */
    int lb = 2 * w + 3 - n1 - n2 - 3;
    if (!qvf_put_blanks(st, lb) || !qvf_put(st, "(", 1) || !qvf_put(st, re, n1) || !qvf_put(st, ",", 1) ||
        !qvf_put(st, im, n2) || !qvf_put(st, ")", 1))
      return 0;
    return 1;
  }
  default:
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return 0;
  }
}

/* ---- input ---- */

static int peek(QvfStmt* st) { return st->pos < st->rec.len ? (unsigned char)st->rec.p[st->pos] : -2; }

static int add_char(QvfStmt* st, int c) {
  if (!qvf_buf_reserve(&st->ld_val, st->ld_val.len + 2)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return 0;
  }
  st->ld_val.p[st->ld_val.len++] = (char)c;
  return 1;
}

static int is_sep(int c) { return c == ' ' || c == '\t' || c == ',' || c == '/' || c == -2; }

/* Reads the rest of a quoted value (the quote consumed); record ends
 * inside it are skipped. */
static int read_quoted(QvfStmt* st, int q) {
  for (;;) {
    int c = peek(st);
    if (c == -2) {
      if (qvf_read_record(st)) return 0;
      continue;
    }
    st->pos++;
    if (c == q) {
      /* The look-ahead stays within the current record, so a quote in its last column closes the
         value even if the next record begins with a quote. */
      if (peek(st) == q) {
        st->pos++;
        if (!add_char(st, q)) return 0;
        continue;
      }
      return 1;
    }
    if (!add_char(st, c)) return 0;
  }
}

/* The next value: 1 with ld_val (or ld_val_null) set, 0 when a "/" ended
 * the input, -1 on a condition. */
static int ld_next(QvfStmt* st) {
  if (st->ld_slash) return 0;
  /* The value or null left by the previous call is reused: 3*7 sets ld_repeat to 2, and the next
     two items take 7 without touching the record. */
  if (st->ld_repeat > 0) {
    st->ld_repeat--;
    return 1;
  }
  for (;;) {
    int c = peek(st);
    if (c == ' ' || c == '\t') {
      st->pos++;
      continue;
    }
    if (c == -2) {
      if (qvf_read_record(st)) return -1;
      continue;
    }
    if (c == ',') {
      st->pos++;
      /* The first comma after a value merely ends that value; a further one stands for a null. In
         "1,,3" the first comma clears the flag and the second yields the null item. */
      if (st->ld_sep_before) {
        st->ld_sep_before = 0;
        continue;
      }
      st->ld_val_null = 1;
      return 1;
    }
    if (c == '/') {
      /* The position stays on the slash, and the flag makes later calls stop here too. */
      st->ld_slash = 1;
      return 0;
    }
    break;
  }
  st->ld_val.len = 0;
  st->ld_val_null = 0;
  st->ld_val_quoted = 0;
  /* a repeat count r* */
  int32_t save = st->pos, r = 0;
  int digits = 0, over = 0;
  while (st->pos < st->rec.len && st->rec.p[st->pos] >= '0' && st->rec.p[st->pos] <= '9') {
    r = r * 10 + (st->rec.p[st->pos] - '0');
    /* Clamping keeps r * 10 + 9 within 32 bits however many digits follow, while over remembers
       that the count was too large. */
    if (r > 100000000) over = 1, r = 100000000;
    st->pos++;
    digits++;
  }
  int repeat = 1;
  if (digits && peek(st) == '*') {
    st->pos++;
    if (r == 0 || over) {
      qvf_fail(st, QVF_E_BAD_REPEAT, NULL);
      return -1;
    }
    repeat = r;
    int c = peek(st);
    if (is_sep(c)) {
      /* ld_val_null stays set while ld_repeat runs down, so 3* leaves three items unchanged. */
      st->ld_val_null = 1;
      st->ld_repeat = repeat - 1;
      st->ld_sep_before = 1;
      return 1;
    }
  } else {
    /* Without a star the digits belong to the value itself, so scanning restarts at the first of
       them. */
    st->pos = save;
  }
  int c = peek(st);
  if (c == '\'' || c == '"') {
    st->pos++;
    st->ld_val_quoted = 1;
    if (!read_quoted(st, c)) return -1;
  } else if (c == '(') {
    /* a complex value, blanks and record ends inside */
    for (;;) {
      int d = peek(st);
      if (d == -2) {
        if (qvf_read_record(st)) return -1;
        continue;
      }
      st->pos++;
      /* Blanks are dropped, so "( 1.5 , -2 )" is stored as "(1.5,-2)" and qvf_ld_read needs no
         blank handling. */
      if (d != ' ' && d != '\t' && !add_char(st, d)) return -1;
      if (d == ')') break;
    }
  } else {
    int32_t end = st->pos;
    while (end < st->rec.len && !is_sep((unsigned char)st->rec.p[end])) end++;
    int32_t n = end - st->pos;
    if (!qvf_buf_reserve(&st->ld_val, n + 1)) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      return -1;
    }
    memcpy(st->ld_val.p, st->rec.p + st->pos, (size_t)n);
    st->ld_val.len = n;
    st->pos = end;
  }
  st->ld_repeat = repeat - 1;
  st->ld_sep_before = 1;
  return 1;
}

static int parse_real(QvfStmt* st, const char* s, int32_t n, int32_t size, void* out) {
  int kind = size == 4 ? 4 : size == 16 ? 16 : 8;
  int e = qvf_text_to_real(s, n, kind, 0, 0, 0, 1, out);
  if (e) qvf_fail(st, e, NULL);
  return !e;
}

int qvf_ld_read(QvfStmt* st, int cls, char* a, int32_t size, int32_t len) {
  int r = ld_next(st);
  /* A slash or a null value counts as success and leaves the item's storage as it was; only a
     condition returns 0. */
  if (r <= 0 || st->ld_val_null) return r >= 0;
  const char* v = st->ld_val.p;
  int32_t n = st->ld_val.len;
  if (st->ld_val_quoted && cls != 2) {
    qvf_fail(st, cls == 4 || cls == 5 ? QVF_E_BAD_REAL : cls == 1 ? QVF_E_BAD_LOGICAL : QVF_E_BAD_INTEGER, NULL);
    return 0;
  }
  switch (cls) {
  case 0:
  case 3: {
    int64_t lo, hi, x = 0;
    /* Class 3 is held to the one-byte range whatever size the caller passes. */
    int32_t sz = cls == 3 ? 1 : size;
    lo = sz == 1 ? INT8_MIN : sz == 2 ? INT16_MIN : sz == 8 ? INT64_MIN : INT32_MIN;
    hi = sz == 1 ? INT8_MAX : sz == 2 ? INT16_MAX : sz == 8 ? INT64_MAX : INT32_MAX;
    int e = n ? qvf_text_to_int(v, n, 0, lo, hi, &x) : QVF_E_BAD_INTEGER;
    if (e) {
      qvf_fail(st, e, NULL);
      return 0;
    }
    qvf_store_int(st, a, sz, x);
    return 1;
  }
  case 1: {
    int32_t i = 0;
    /* Only an optional period and the first letter count, so T, .true. and Tuesday all read as
       true. */
    if (i < n && v[i] == '.') i++;
    if (i < n && (v[i] == 'T' || v[i] == 't')) qvf_store_logical(a, size, 1);
    else if (i < n && (v[i] == 'F' || v[i] == 'f')) qvf_store_logical(a, size, 0);
    else {
      qvf_fail(st, QVF_E_BAD_LOGICAL, NULL);
      return 0;
    }
    return 1;
  }
  case 2:
    qvf_char_store(a, len, v, n);
    return 1;
  case 4:
    if (!n) {
      qvf_fail(st, QVF_E_BAD_REAL, NULL);
      return 0;
    }
    return parse_real(st, v, n, size, a);
  case 5: {
    if (n < 5 || v[0] != '(' || v[n - 1] != ')') {
      qvf_fail(st, QVF_E_BAD_COMPLEX, NULL);
      return 0;
    }
    const char* comma = memchr(v, ',', (size_t)n);
    /* Either part being empty is an error, as in "(,12)" or "(12,)". */
    if (!comma || comma == v + 1 || comma == v + n - 2) {
      qvf_fail(st, QVF_E_BAD_COMPLEX, NULL);
      return 0;
    }
    /* For "(1.5,-2)" n is 8 and the comma is at index 4, giving n1 = 3 and n2 = 2. */
    int32_t n1 = (int32_t)(comma - v - 1), n2 = (int32_t)(v + n - 1 - comma - 1);
    /* Both parts are converted here first, so a bad imaginary part does not leave the item half
       changed. */
    char re[16], im[16];
    if (!parse_real(st, v + 1, n1, size, re) || !parse_real(st, comma + 1, n2, size, im)) return 0;
    memcpy(a, re, (size_t)size);
    memcpy(a + size, im, (size_t)size);
    return 1;
  }
  default:
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return 0;
  }
}
