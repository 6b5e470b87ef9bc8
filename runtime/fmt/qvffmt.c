/* FORMAT encoder and decoder; the encoded form is described in qvffmt.h. */
#include "runtime/fmt/qvffmt.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

/* Kind character of each item code; 0 for codes that are not items. */
static const char kind_chars[QVF_FMT_NCODES] = {
    '(', ')', 0,   '/', ':', 'b', 'z', 'P', 's', 'n', 'p', 'T', 'l', 'r', 'X', '$', 'I',
    'B', 'O', 'Z', 'D', 'Q', 'F', 'E', 'N', 'S', 'G', 'L', 'A', 'q', '#', 0,   'H'};

/* Number of fields of each item code (strings: the length). */
static const signed char field_counts[QVF_FMT_NCODES] = {
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 2,
    2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 0, 1, 0, 1};

/* ---- growable byte buffer ---- */

typedef struct Buf {
  char* p;
  int n, cap;
} Buf;

static int buf_reserve(Buf* b, int more) {
  if (b->n + more <= b->cap) return 1;
  int64_t want = (int64_t)b->cap * 2;
  if (want < (int64_t)b->n + more + 1) want = (int64_t)b->n + more + 1;
  if (want < 64) want = 64;
  if (want > INT_MAX) return 0;
  char* q = (char*)realloc(b->p, (size_t)want);
  if (!q) return 0;
  b->p = q;
  b->cap = (int)want;
  return 1;
}

/* ---- encoder state ---- */

/* A number read from the specification. */
enum { NUM_NONE = 0, NUM_CONST = 1, NUM_VFE = 2, NUM_BAD = 3 };
typedef struct Num {
  int kind;     /* NUM_NONE, NUM_CONST, NUM_VFE, or NUM_BAD (already reported) */
  int32_t value;
  int overflow; /* NUM_CONST too large for 32 bits */
  int start;    /* offset of its first character */
} Num;

typedef struct Enc {
  const char* s;
  int n;
  int pos;
  int flags;
  QvfFmtErrorCallback cb;
  int failed; /* out of memory or the callback asked to stop */
  int ended;  /* a string or Hollerith ran to the end: nothing more to say */
  Buf out;
  QvfFmtItem* items;
  int nitems, items_cap;
} Enc;

/* Results of parsing a list. */
enum { LIST_CLOSE = 0, LIST_END = 1 };

static int std_checks(const Enc* e) {
  return (e->flags & (QVF_FMT_F77STD | QVF_FMT_F90STD | QVF_FMT_F90PURE)) != 0;
}

static void report(Enc* e, int code, int item, int offset, int start) {
  if (e->failed || !e->cb) return;
  int ch = offset < e->n ? (unsigned char)e->s[offset] : 0;
  if (e->cb(code, item, offset, ch, start, 0, 0) == 0) e->failed = 1;
}

static void out_of_memory(Enc* e) {
  if (e->failed) return;
  report(e, 36, QVF_FMT_NONE, 0, 0);
  e->failed = 1;
}

static void put_byte(Enc* e, char c) {
  if (!(e->flags & QVF_FMT_ENCODE) || e->failed) return;
  if (!buf_reserve(&e->out, 1)) {
    out_of_memory(e);
    return;
  }
  e->out.p[e->out.n++] = c;
}

static void put_uint(Enc* e, uint32_t v) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  while (k) put_byte(e, digits[--k]);
}

/* A field: constant, VFE reference or nothing. */
static void put_num(Enc* e, const QvfFmtNum* v) {
  if (v->kind == QVF_NUM_CONST) {
    if (v->value < 0) {
      put_byte(e, '-');
      put_uint(e, (uint32_t)0 - (uint32_t)v->value);
    } else {
      put_uint(e, (uint32_t)v->value);
    }
  } else if (v->kind == QVF_NUM_VFE) {
    put_byte(e, '<');
    put_uint(e, (uint32_t)v->value);
  }
}

static const QvfFmtNum absent_num = {QVF_NUM_ABSENT, 0};

/* One item: repeat, kind and fields (trailing absent ones omitted). */
static void put_item(Enc* e, int code, QvfFmtNum repeat, const QvfFmtNum* f, int nf) {
  if (repeat.kind == QVF_NUM_VFE || (repeat.kind == QVF_NUM_CONST && repeat.value != 1)) {
    put_byte(e, '*');
    put_num(e, &repeat);
  }
  put_byte(e, kind_chars[code]);
  while (nf > 0 && f[nf - 1].kind == QVF_NUM_ABSENT) nf--;
  for (int i = 0; i < nf; i++) {
    if (i) put_byte(e, '.');
    put_num(e, &f[i]);
  }
}

static void put_simple(Enc* e, int code) { put_item(e, code, absent_num, NULL, 0); }

static const char hexdig[] = "0123456789ABCDEF";

/* A string or Hollerith item; `text` holds `len` raw characters, with the
 * delimiter `delim` doubled (0 for Hollerith text). */
static void put_literal(Enc* e, int code, QvfFmtNum repeat, const char* text, int bytes, int len,
                        char delim) {
  QvfFmtNum l = {QVF_NUM_CONST, len};
  put_item(e, code, repeat, &l, 1);
  put_byte(e, '.');
  for (int i = 0; i < bytes; i++) {
    unsigned char c = (unsigned char)text[i];
    if (delim && c == (unsigned char)delim) i++; /* the second of a doubled pair */
    if (c >= 0x20 && c <= 0x7E && c != '~') {
      put_byte(e, (char)c);
    } else {
      put_byte(e, '~');
      put_byte(e, hexdig[c >> 4]);
      put_byte(e, hexdig[c & 15]);
    }
  }
}

static int is_blank(char c) { return c == ' ' || c == '\t'; }
static int is_digit(char c) { return c >= '0' && c <= '9'; }
static char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

static void skip_blanks(Enc* e) {
  while (e->pos < e->n && is_blank(e->s[e->pos])) e->pos++;
}

/* The next significant character (0 at the end); the position stays. */
static char peek(Enc* e) {
  skip_blanks(e);
  return e->pos < e->n ? e->s[e->pos] : 0;
}

/* Finds the end of a variable format expression that begins at `from`:
 * the closing '>' or the stop position; *closed tells which. */
static int vfe_end(const Enc* e, int from, int* closed) {
  int depth = 0;
  for (int i = from; i < e->n; i++) {
    char c = e->s[i];
    if (c == '\'' || c == '"') {
      for (i++; i < e->n && e->s[i] != c; i++) {
      }
      if (i >= e->n) break;
    } else if (c == '(') {
      depth++;
    } else if (c == ')') {
      if (depth == 0) {
        *closed = 0;
        return i;
      }
      depth--;
    } else if (depth == 0 && c == ',') {
      *closed = 0;
      return i;
    } else if (depth == 0 && c == '>') {
      *closed = 1;
      return i;
    }
  }
  *closed = 0;
  return e->n;
}

/* Reads a variable format expression at '<' (the position is on it). */
static void read_vfe(Enc* e, Num* num) {
  int lt = e->pos;
  int closed;
  int end = vfe_end(e, lt + 1, &closed);
  int empty = 1;
  for (int i = lt + 1; i < end; i++)
    if (!is_blank(e->s[i])) empty = 0;
  e->pos = closed ? end + 1 : end;
  if (!(e->flags & QVF_FMT_VFE) || empty) {
    report(e, 14, QVF_FMT_NONE, lt, lt);
    num->kind = NUM_BAD;
    return;
  }
  if (!closed) report(e, 37, QVF_FMT_NONE, end, lt);
  if (e->nitems == e->items_cap) {
    int cap = e->items_cap ? e->items_cap * 2 : 8;
    QvfFmtItem* q = (QvfFmtItem*)realloc(e->items, (size_t)cap * sizeof *q);
    if (!q) {
      out_of_memory(e);
      num->kind = NUM_BAD;
      return;
    }
    e->items = q;
    e->items_cap = cap;
  }
  e->items[e->nitems].offset = lt + 1;
  e->items[e->nitems].length = end - lt + 1;
  e->nitems++;
  num->kind = NUM_VFE;
  num->value = e->nitems;
}

/* Reads an unsigned number or a variable format expression; blanks between
 * the digits do not count. */
static Num read_num(Enc* e) {
  Num num = {NUM_NONE, 0, 0, 0};
  skip_blanks(e);
  num.start = e->pos;
  if (e->pos < e->n && e->s[e->pos] == '<') {
    read_vfe(e, &num);
    return num;
  }
  if (e->pos >= e->n || !is_digit(e->s[e->pos])) return num;
  int64_t v = 0;
  num.kind = NUM_CONST;
  while (e->pos < e->n && is_digit(e->s[e->pos])) {
    if (v <= INT32_MAX) v = v * 10 + (e->s[e->pos] - '0');
    e->pos++;
    skip_blanks(e);
  }
  if (v > INT32_MAX) {
    num.overflow = 1;
    v = 0;
  }
  num.value = (int32_t)v;
  return num;
}

static QvfFmtNum as_field(const Num* n) {
  QvfFmtNum f = {QVF_NUM_ABSENT, 0};
  if (n->kind == NUM_CONST && !n->overflow) {
    f.kind = QVF_NUM_CONST;
    f.value = n->value;
  } else if (n->kind == NUM_VFE) {
    f.kind = QVF_NUM_VFE;
    f.value = n->value;
  }
  return f;
}

/* A positive field (w, e, r, n): a constant 0 or one too large is invalid. */
static int bad_positive(const Num* n) {
  return n->kind == NUM_CONST && (n->overflow || n->value == 0);
}

static int is_const(const QvfFmtNum* f) { return f->kind == QVF_NUM_CONST; }

/* ---- edit descriptors ---- */

/* Width, digits and exponent of a data edit descriptor; `letter` is the
 * offset of its first letter. */
static void data_fields(Enc* e, int code, int letter, QvfFmtNum* f) {
  Num w = read_num(e);
  if (w.kind == NUM_NONE) {
    if (code != QVF_FMT_A) report(e, 9, code, letter, letter);
  } else if (bad_positive(&w)) {
    report(e, 21, code, w.start, letter);
    w.kind = NUM_NONE;
  }
  f[0] = as_field(&w);
  if (code == QVF_FMT_L || code == QVF_FMT_A) return;

  int integer = code == QVF_FMT_I || code == QVF_FMT_B || code == QVF_FMT_O || code == QVF_FMT_Z;
  if (peek(e) == '.') {
    e->pos++;
    Num d = read_num(e);
    if (d.kind == NUM_NONE)
      report(e, integer ? 16 : 18, code, e->pos, letter);
    else if (d.kind == NUM_CONST && d.overflow)
      report(e, integer ? 22 : 23, code, d.start, letter);
    f[1] = as_field(&d);
  } else if (!integer && w.kind != NUM_NONE) {
    report(e, 17, code, e->pos, letter);
  }
  if (integer) {
    if (is_const(&f[0]) && is_const(&f[1]) && f[1].value > f[0].value)
      report(e, 31, code, letter, letter);
    return;
  }

  if (code == QVF_FMT_E || code == QVF_FMT_EN || code == QVF_FMT_ES || code == QVF_FMT_G) {
    char c = upper(peek(e));
    int at = e->pos;
    int exp = 0;
    if (c == 'E' || c == 'D' || c == 'Q') {
      /* The letter begins an exponent part when a number follows it (or,
       * for E, nothing more of the item); otherwise it is the next
       * descriptor. */
      e->pos++;
      char n = peek(e);
      e->pos = at;
      if (is_digit(n) || n == '<' || (c == 'E' && (n == 0 || n == ',' || n == ')'))) exp = 1;
    }
    if (exp) {
      e->pos++;
      if (c != 'E' && std_checks(e)) report(e, c == 'D' ? 40 : 41, code, at, letter);
      Num x = read_num(e);
      if (x.kind == NUM_NONE)
        report(e, 19, code, e->pos, letter);
      else if (bad_positive(&x)) {
        report(e, 24, code, x.start, letter);
        x.kind = NUM_NONE;
      }
      f[2] = as_field(&x);
    }
  }
  if (is_const(&f[0])) {
    int32_t wv = f[0].value;
    int dk = is_const(&f[1]), ek = is_const(&f[2]);
    if (dk && f[1].value > wv)
      report(e, 32, code, letter, letter);
    else if (ek && f[2].value > wv)
      report(e, 33, code, letter, letter);
    else if (dk && ek && (int64_t)f[1].value + f[2].value > wv)
      report(e, 34, code, letter, letter);
  }
}

/* Skips an invalid edit descriptor up to the next delimiter. */
static void skip_invalid(Enc* e) {
  e->pos++;
  while (e->pos < e->n) {
    char c = e->s[e->pos];
    if (c == ',' || c == '(' || c == ')' || c == '/' || c == ':' || c == '\'' || c == '"' ||
        c == '<')
      break;
    e->pos++;
  }
}

/* May two items follow each other without a comma? */
static int comma_optional(int prev, int next, int next_repeated) {
  if (prev == QVF_FMT_SLASH || prev == QVF_FMT_COLON || next == QVF_FMT_COLON) return 1;
  if (prev == QVF_FMT_DOLLAR || next == QVF_FMT_DOLLAR) return 1;
  if (next == QVF_FMT_SLASH && !next_repeated) return 1;
  if (prev == QVF_FMT_P)
    return next == QVF_FMT_F || next == QVF_FMT_E || next == QVF_FMT_EN || next == QVF_FMT_ES ||
           next == QVF_FMT_D || next == QVF_FMT_G || next == QVF_FMT_QREAL;
  return 0;
}

/* Parses one item at the current position; returns its item code, or
 * QVF_FMT_NONE for something ignored.  *emitted is set when it wrote an
 * item.  `prev` is the previous item when no comma came between.  A "("
 * is written and QVF_FMT_LPAREN returned with the offsets of the "(" and
 * of the item's start in group_at[0] and group_at[1]; the caller parses
 * the group's contents. */
static int parse_item(Enc* e, int prev, int* emitted, int* group_at) {
  int start = e->pos;
  int sign = 0;
  char c = e->s[e->pos];
  if (c == '+' || c == '-') {
    sign = c;
    e->pos++;
  }
  Num num = read_num(e);
  if (num.kind == NUM_BAD) {
    /* an invalid expression in place of a count: the descriptor that
     * follows is taken without it */
    num.kind = NUM_NONE;
  }
  if (e->failed) return QVF_FMT_NONE;
  skip_blanks(e);
  if (e->pos >= e->n || e->s[e->pos] == ',' || e->s[e->pos] == ')') {
    if (sign || num.kind != NUM_NONE) report(e, 5, QVF_FMT_REPEAT, start, start);
    return QVF_FMT_NONE;
  }

  int letter = e->pos;
  c = upper(e->s[e->pos]);
  char c2 = 0;
  {
    int save = e->pos;
    e->pos++;
    c2 = upper(peek(e));
    e->pos = save;
  }
  int code = QVF_FMT_NONE, len2 = 0;
  switch (c) {
    case '(': code = QVF_FMT_LPAREN; break;
    case '/': code = QVF_FMT_SLASH; break;
    case ':': code = QVF_FMT_COLON; break;
    case '$': code = QVF_FMT_DOLLAR; break;
    case '\'': case '"': code = QVF_FMT_STRING; break;
    case 'P': code = QVF_FMT_P; break;
    case 'X': code = QVF_FMT_X; break;
    case 'H': code = QVF_FMT_H; break;
    case 'I': code = QVF_FMT_I; break;
    case 'O': code = QVF_FMT_O; break;
    case 'Z': code = QVF_FMT_Z; break;
    case 'F': code = QVF_FMT_F; break;
    case 'D': code = QVF_FMT_D; break;
    case 'G': code = QVF_FMT_G; break;
    case 'L': code = QVF_FMT_L; break;
    case 'A': code = QVF_FMT_A; break;
    case 'T':
      code = c2 == 'L' ? QVF_FMT_TL : c2 == 'R' ? QVF_FMT_TR : QVF_FMT_T;
      len2 = code != QVF_FMT_T;
      break;
    case 'S':
      code = c2 == 'S' ? QVF_FMT_SS : c2 == 'P' ? QVF_FMT_SP : QVF_FMT_S;
      len2 = code != QVF_FMT_S;
      break;
    case 'B':
      code = c2 == 'N' ? QVF_FMT_BN : c2 == 'Z' ? QVF_FMT_BZ : QVF_FMT_B;
      len2 = code != QVF_FMT_B;
      break;
    case 'E':
      code = c2 == 'N' ? QVF_FMT_EN : c2 == 'S' ? QVF_FMT_ES : QVF_FMT_E;
      len2 = code != QVF_FMT_E;
      break;
    case 'Q':
      if (e->flags & QVF_FMT_QCOUNT)
        code = (is_digit(c2) || (c2 == '<' && (e->flags & QVF_FMT_VFE))) ? QVF_FMT_QREAL
                                                                          : QVF_FMT_QCOUNT_ITEM;
      else
        code = QVF_FMT_QREAL;
      break;
    default: break;
  }
  if (code == QVF_FMT_NONE) {
    report(e, 14, QVF_FMT_NONE, letter, start);
    skip_invalid(e);
    return QVF_FMT_NONE;
  }
  e->pos++;
  if (len2) {
    skip_blanks(e);
    e->pos++;
  }

  /* The number before the letter: a scale factor for P, a count for X and
   * H, else a repeat count.  A sign belongs only to a scale factor. */
  if (sign && code != QVF_FMT_P) {
    report(e, 6, QVF_FMT_REPEAT, start, start);
    num.kind = NUM_NONE;
  }
  int repeated = num.kind != NUM_NONE && code != QVF_FMT_P && code != QVF_FMT_X &&
                 code != QVF_FMT_H;
  if (prev != QVF_FMT_NONE && !comma_optional(prev, code, repeated))
    report(e, 8, prev, start, start);

  QvfFmtNum repeat = absent_num;
  QvfFmtNum f[3] = {absent_num, absent_num, absent_num};
  switch (code) {
    case QVF_FMT_T:
    case QVF_FMT_TL:
    case QVF_FMT_TR:
    case QVF_FMT_S:
    case QVF_FMT_SS:
    case QVF_FMT_SP:
    case QVF_FMT_BN:
    case QVF_FMT_BZ:
    case QVF_FMT_COLON:
    case QVF_FMT_DOLLAR:
    case QVF_FMT_QCOUNT_ITEM:
      if (num.kind != NUM_NONE) report(e, 4, code, start, start);
      if (code == QVF_FMT_DOLLAR || code == QVF_FMT_QCOUNT_ITEM) {
        if (std_checks(e)) report(e, 27, code, letter, start);
      }
      if (code == QVF_FMT_T || code == QVF_FMT_TL || code == QVF_FMT_TR) {
        Num n = read_num(e);
        if (n.kind == NUM_NONE) {
          report(e, 12, code, letter, start);
          return code;
        }
        if (n.kind == NUM_BAD) return code;
        if (bad_positive(&n)) {
          report(e, 13, code, n.start, start);
          return code;
        }
        f[0] = as_field(&n);
      }
      put_item(e, code, absent_num, f, field_counts[code]);
      *emitted = 1;
      return code;

    case QVF_FMT_X:
      if (num.kind == NUM_NONE) {
        if (std_checks(e)) report(e, 28, code, letter, start);
        f[0].kind = QVF_NUM_CONST;
        f[0].value = 1;
      } else if (bad_positive(&num)) {
        report(e, 13, code, start, start);
        return code;
      } else {
        f[0] = as_field(&num);
      }
      put_item(e, code, absent_num, f, 1);
      *emitted = 1;
      return code;

    case QVF_FMT_P:
      if (num.kind == NUM_NONE) {
        report(e, sign ? 11 : 10, code, sign ? start : letter, start);
        f[0].kind = QVF_NUM_CONST;
      } else if (num.kind == NUM_CONST && num.overflow) {
        report(e, 11, code, num.start, start);
        f[0].kind = QVF_NUM_CONST;
      } else {
        f[0] = as_field(&num);
        if (sign == '-') {
          if (num.kind == NUM_VFE)
            report(e, 38, code, start, start);
          else
            f[0].value = -f[0].value;
        }
      }
      put_item(e, code, absent_num, f, 1);
      *emitted = 1;
      return code;

    case QVF_FMT_H: {
      /* An H descriptor that is ignored takes the text after it along. */
      if (num.kind == NUM_NONE) {
        report(e, 20, code, letter, start);
        e->pos = letter;
        skip_invalid(e);
        return QVF_FMT_NONE;
      }
      if (num.kind == NUM_VFE) {
        report(e, 42, code, start, start);
        e->pos = letter;
        skip_invalid(e);
        return QVF_FMT_NONE;
      }
      if (num.overflow || num.value == 0) {
        report(e, 3, code, start, start);
        e->pos = letter;
        skip_invalid(e);
        return QVF_FMT_NONE;
      }
      if (num.value > e->n - e->pos) {
        report(e, 26, code, start, start);
        e->pos = e->n;
        e->ended = 1;
        return QVF_FMT_NONE;
      }
      if ((e->flags & QVF_FMT_F90PURE)) report(e, 39, code, start, start);
      put_literal(e, code, absent_num, e->s + e->pos, num.value, num.value, 0);
      e->pos += num.value;
      *emitted = 1;
      return code;
    }

    case QVF_FMT_STRING: {
      char delim = e->s[letter];
      int from = e->pos, len = 0, closed = 0;
      while (e->pos < e->n) {
        if (e->s[e->pos] == delim) {
          if (e->pos + 1 < e->n && e->s[e->pos + 1] == delim) {
            e->pos += 2;
            len++;
            continue;
          }
          closed = 1;
          break;
        }
        e->pos++;
        len++;
      }
      if (num.kind != NUM_NONE) {
        if (bad_positive(&num)) {
          report(e, 6, QVF_FMT_REPEAT, start, start);
        } else {
          if (std_checks(e)) report(e, 30, code, start, start);
          repeat = as_field(&num);
        }
      }
      if (!closed) {
        report(e, 25, code, letter, start);
        e->ended = 1;
      }
      put_literal(e, code, repeat, e->s + from, e->pos - from, len, delim);
      if (closed) e->pos++;
      *emitted = 1;
      return code;
    }

    default:
      break;
  }

  /* Repeatable items: groups, slashes and data edit descriptors. */
  if (num.kind != NUM_NONE) {
    if (bad_positive(&num))
      report(e, 6, QVF_FMT_REPEAT, start, start);
    else
      repeat = as_field(&num);
  }
  if (code == QVF_FMT_LPAREN) {
    put_item(e, code, repeat, NULL, 0);
    group_at[0] = letter;
    group_at[1] = start;
    return code;
  }
  if (code == QVF_FMT_SLASH) {
    put_item(e, code, repeat, NULL, 0);
    *emitted = 1;
    return code;
  }

  if (code == QVF_FMT_QREAL) {
    if (std_checks(e)) report(e, 27, code, letter, start);
  } else if ((e->flags & QVF_FMT_F77STD) &&
             (code == QVF_FMT_B || code == QVF_FMT_O || code == QVF_FMT_Z || code == QVF_FMT_EN ||
              code == QVF_FMT_ES)) {
    report(e, 28, code, letter, start);
  }
  data_fields(e, code, letter, f);
  put_item(e, code, repeat, f, field_counts[code]);
  *emitted = 1;
  return code;
}

/* A list being parsed: the outermost one, or a group.  Groups are kept on
 * a stack of their own so that deep nesting costs no machine stack. */
enum { AFTER_OPEN, AFTER_COMMA, AFTER_ITEM };
typedef struct Frame {
  int state;
  int prev;   /* item before, when no comma came between */
  int comma;  /* offset of a comma not yet followed by an item, or -1 */
  int inner;  /* an item was written in the list */
  int mark;   /* groups: length of the encoded text before the "(" */
  int letter; /* groups: offset of the "(" */
  int start;  /* groups: offset of the item (its repeat count) */
} Frame;

/* Ends the innermost group: writes its ")", or drops it when empty. */
static void close_group(Enc* e, Frame* st, int* depth) {
  Frame g = st[--*depth];
  Frame* p = &st[*depth - 1];
  if (!g.inner) {
    if (!e->failed) e->out.n = g.mark;
    report(e, 14, QVF_FMT_LPAREN, g.letter, g.start);
    p->prev = QVF_FMT_NONE;
  } else {
    put_simple(e, QVF_FMT_RPAREN);
    p->inner = 1;
    p->prev = QVF_FMT_RPAREN;
  }
  p->state = AFTER_ITEM;
  p->comma = -1;
}

/* Parses the items of the outermost list up to its closing ")" (left on
 * it: LIST_CLOSE) or the end of the text (LIST_END), groups closed. */
static int parse_list(Enc* e) {
  Frame* st = (Frame*)malloc(8 * sizeof *st);
  int depth = 1, cap = 8, result = LIST_END;
  if (!st) {
    out_of_memory(e);
    return LIST_END;
  }
  Frame outer = {AFTER_OPEN, QVF_FMT_NONE, -1, 0, 0, 0, 0};
  st[0] = outer;
  while (!e->failed && !e->ended) {
    Frame* f = &st[depth - 1];
    skip_blanks(e);
    if (e->pos >= e->n) break;
    char c = e->s[e->pos];
    if (c == ',') {
      if (f->state != AFTER_ITEM) {
        report(e, 7, QVF_FMT_NONE, e->pos, e->pos);
        f->comma = -1;
      } else {
        f->comma = e->pos;
      }
      f->state = AFTER_COMMA;
      f->prev = QVF_FMT_NONE;
      e->pos++;
      continue;
    }
    if (c == ')') {
      if (f->state == AFTER_COMMA && f->comma >= 0) report(e, 7, QVF_FMT_NONE, f->comma, f->comma);
      if (depth == 1) {
        result = LIST_CLOSE;
        break;
      }
      e->pos++;
      close_group(e, st, &depth);
      continue;
    }
    int one = 0, group_at[2] = {0, 0};
    int mark = e->out.n;
    int code = parse_item(e, f->state == AFTER_ITEM ? f->prev : QVF_FMT_NONE, &one, group_at);
    if (code == QVF_FMT_LPAREN) {
      if (depth == cap) {
        Frame* q = cap < INT_MAX / 2 ? (Frame*)realloc(st, (size_t)cap * 2 * sizeof *st) : NULL;
        if (!q) {
          out_of_memory(e);
          break;
        }
        st = q;
        cap *= 2;
      }
      Frame g = {AFTER_OPEN, QVF_FMT_NONE, -1, 0, mark, group_at[0], group_at[1]};
      st[depth++] = g;
      continue;
    }
    if (one) f->inner = 1;
    f->state = AFTER_ITEM;
    f->prev = code;
    f->comma = -1;
  }
  while (depth > 1) close_group(e, st, &depth);
  free(st);
  return result;
}

int QvfEncodeFmt(const char* spec, int spec_len, int flags, QvfFmtErrorCallback callback,
                 int* item_count, QvfFmtItem** items, char** encoded, int* encoded_len) {
  Enc e;
  memset(&e, 0, sizeof e);
  e.s = spec ? spec : "";
  e.n = spec && spec_len > 0 ? spec_len : 0;
  e.flags = flags;
  e.cb = callback;
  if (item_count) *item_count = 0;
  if (items) *items = NULL;
  if (encoded) *encoded = NULL;
  if (encoded_len) *encoded_len = 0;

  skip_blanks(&e);
  if (e.pos >= e.n) {
    report(&e, 1, QVF_FMT_NONE, 0, 0);
    return 0;
  }
  put_byte(&e, '@');
  if (e.s[e.pos] == '(') {
    e.pos++;
  } else {
    report(&e, 2, QVF_FMT_LPAREN, e.pos, e.pos);
  }
  int r = parse_list(&e);
  if (!e.failed && !e.ended) {
    if (r == LIST_END) {
      report(&e, 15, QVF_FMT_END, e.n, e.n);
    } else {
      e.pos++;
      skip_blanks(&e);
      if (e.pos < e.n) report(&e, 35, QVF_FMT_END, e.pos, e.pos);
    }
  }
  if ((flags & QVF_FMT_ENCODE) && !e.failed) {
    if (buf_reserve(&e.out, 1))
      e.out.p[e.out.n] = 0;
    else
      out_of_memory(&e);
  }
  if (e.failed) {
    free(e.out.p);
    free(e.items);
    return 0;
  }
  if (item_count) *item_count = e.nitems;
  if (items)
    *items = e.items;
  else
    free(e.items);
  if (encoded) {
    *encoded = e.out.p;
    if (encoded_len) *encoded_len = e.out.n;
  } else {
    free(e.out.p);
  }
  return 1;
}

void QvfFreeFmt(QvfFmtItem* items, char* encoded) {
  free(items);
  free(encoded);
}

/* ---- decoder ---- */

static int code_of_kind(char k) {
  for (int i = 0; i < QVF_FMT_NCODES; i++)
    if (kind_chars[i] && kind_chars[i] == k) return i;
  return QVF_FMT_NONE;
}

/* A number at *p: digits, "-" digits (when `neg`) or "<" digits. Returns
 * 0 for nothing, 1 for a number, -1 for a damaged one. */
static int dec_num(const char* t, int n, int* p, int neg, QvfFmtNum* out) {
  int i = *p, minus = 0;
  out->kind = QVF_NUM_ABSENT;
  out->value = 0;
  if (i < n && t[i] == '<') {
    out->kind = QVF_NUM_VFE;
    i++;
  } else if (neg && i < n && t[i] == '-') {
    minus = 1;
    i++;
  } else if (!(i < n && is_digit(t[i]))) {
    return 0;
  }
  if (!(i < n && is_digit(t[i]))) return -1;
  int64_t v = 0;
  while (i < n && is_digit(t[i])) {
    v = v * 10 + (t[i++] - '0');
    if (v > INT32_MAX) return -1;
  }
  if (out->kind == QVF_NUM_VFE && v == 0) return -1;
  if (out->kind == QVF_NUM_ABSENT) out->kind = QVF_NUM_CONST;
  out->value = (int32_t)(minus ? -v : v);
  *p = i;
  return 1;
}

static int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int QvfDecodeFmt(const char* enc, int enc_len, int pos, QvfFmtEdit* out) {
  if (!enc || enc_len <= 0) return -1;
  if (pos == 0) {
    if (enc[0] != '@') return -1;
    pos = 1;
  }
  if (pos < 0 || pos > enc_len) return -1;
  if (pos == enc_len) return 0;
  memset(out, 0, sizeof *out);
  int p = pos;
  if (enc[p] == '*') {
    p++;
    if (dec_num(enc, enc_len, &p, 0, &out->repeat) != 1) return -1;
  }
  if (p >= enc_len) return -1;
  int code = code_of_kind(enc[p]);
  if (code == QVF_FMT_NONE) return -1;
  p++;
  out->code = code;
  int nf = field_counts[code];
  for (int i = 0; i < nf; i++) {
    if (i > 0) {
      if (!(p < enc_len && enc[p] == '.')) break;
      p++;
    }
    if (dec_num(enc, enc_len, &p, code == QVF_FMT_P, &out->f[i]) < 0) return -1;
  }
  if (code == QVF_FMT_STRING || code == QVF_FMT_H) {
    if (out->f[0].kind != QVF_NUM_CONST || !(p < enc_len && enc[p] == '.')) return -1;
    p++;
    out->length = out->f[0].value;
    out->text = enc + p;
    for (int32_t k = 0; k < out->length; k++) {
      if (p >= enc_len) return -1;
      if (enc[p] == '~') {
        if (p + 2 >= enc_len || hexval(enc[p + 1]) < 0 || hexval(enc[p + 2]) < 0) return -1;
        p += 3;
      } else {
        p++;
      }
    }
    out->text_bytes = (int32_t)(enc + p - out->text);
  }
  return p;
}

int QvfFmtLiteral(const QvfFmtEdit* item, char* out) {
  int k = 0;
  for (int i = 0; i < item->text_bytes; k++) {
    if (item->text[i] == '~') {
      out[k] = (char)(hexval(item->text[i + 1]) << 4 | hexval(item->text[i + 2]));
      i += 3;
    } else {
      out[k] = item->text[i++];
    }
  }
  return k;
}
