/* Namelist input and output.  The group is described by its table:
 *   {1, 0, group name address, name length, n,
 *    n * (class word, element size, byte size or the address of the
 *         member's run-time descriptor when class word bit 0x40000000 is
 *         set, member name address, name length, member address)}
 * Output is "&GROUP", one " NAME = values," record per member with the
 * list-directed form of the values, and "/".  Input finds "&group" (in any
 * case), then takes "name = values" in any order, with subscripts and
 * substrings, r*c, null values, "!" comments, and ends at "/". */
#define _POSIX_C_SOURCE 200809L
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/io/qvfio.h"
#include "runtime/io/qvfspec.h"
#include "runtime/rtd.h"

enum { NML_MAX = 100000 };

typedef struct Member {
  int cls;
  int32_t size;     /* one element (one part of a COMPLEX) */
  int32_t clen;     /* CHARACTER length */
  int32_t stride;   /* bytes of one element */
  const int32_t* d; /* descriptor of an array member, else null */
  const char* name;
  int32_t nlen;
  char* addr;
} Member;

static int member_at(QvfStmt* st, const int32_t* t, int32_t i, Member* m) {
  const int32_t* e = t + 5 + 6 * i;
  m->cls = e[0] & 0xff;
  m->size = e[1];
  m->name = (const char*)(intptr_t)e[3];
  m->nlen = e[4];
  m->addr = (char*)(intptr_t)e[5];
  m->d = ((uint32_t)e[0] & 0x40000000u) ? (const int32_t*)(intptr_t)e[2] : NULL;
  int32_t bytes = m->d ? RTD_LENGTH(m->d) : e[2];
  if (m->cls > 5 || m->size <= 0 || bytes <= 0 || !m->name || m->nlen <= 0 || !m->addr ||
      (m->d && rtd_count(m->d) < 0)) {
    qvf_fail(st, m->cls == 6 ? QVF_E_NOT_SUPPORTED : QVF_E_BAD_BLOCK,
             m->cls == 6 ? "derived-type namelist member" : "namelist table");
    return 0;
  }
  m->clen = m->cls == 2 ? bytes : 0;
  m->stride = m->cls == 2 ? bytes : m->cls == 5 ? 2 * m->size : m->size;
  if (m->d && m->cls != 2) m->stride = bytes;
  return 1;
}

static int table_ok(QvfStmt* st, const int32_t* t) {
  if (!t || t[0] != 1 || !t[2] || t[3] <= 0 || t[4] < 0 || t[4] > NML_MAX) {
    qvf_fail(st, QVF_E_BAD_BLOCK, "namelist table");
    return 0;
  }
  return 1;
}

static int put_upper(QvfStmt* st, const char* s, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    char c = (char)toupper((unsigned char)s[i]);
    if (!qvf_put(st, &c, 1)) return 0;
  }
  return 1;
}

static int64_t member_count(const Member* m) { return m->d ? rtd_count(m->d) : 1; }
static char* member_elem(const Member* m, int64_t i) { return m->d ? m->addr + rtd_offset(m->d, i) : m->addr; }

int qvf_nml_write(QvfStmt* st, const int32_t* t) {
  if (!table_ok(st, t)) return -1;
  QvfUnit* u = st->u;
  int delim = u ? u->delim : QVF_SV_NONE;
  /* CHARACTER values are delimited so that the output reads back */
  if (u && delim == QVF_SV_NONE) u->delim = QVF_SV_QUOTE;
  if (qvf_put(st, "&", 1) && put_upper(st, (const char*)(intptr_t)t[2], t[3])) qvf_end_record(st);
  for (int32_t i = 0; i < t[4] && st->status == RC_OK; i++) {
    Member m;
    if (!member_at(st, t, i, &m)) break;
    if (!qvf_put(st, " ", 1) || !put_upper(st, m.name, m.nlen) || !qvf_put(st, " =", 2)) break;
    int64_t n = member_count(&m);
    for (int64_t k = 0; k < n && st->status == RC_OK; k++) {
      st->ld_first = 1;
      qvf_ld_write(st, m.cls, member_elem(&m, k), m.size, m.clen);
    }
    if (st->status == RC_OK && qvf_put(st, ",", 1)) qvf_end_record(st);
  }
  if (st->status == RC_OK && qvf_put(st, "/", 1)) qvf_end_record(st);
  if (u) u->delim = delim;
  return st->status == RC_OK ? 0 : -1;
}

/* ---- input ---- */

static int peekc(QvfStmt* st) { return st->pos < st->rec.len ? (unsigned char)st->rec.p[st->pos] : -2; }
static int is_name_char(int c) { return c >= 0 && (isalnum(c) || c == '_'); }

/* Blanks, comments and record ends; with commas when skip_commas. */
static int skip_space(QvfStmt* st, int skip_commas) {
  for (;;) {
    int c = peekc(st);
    if (c == ' ' || c == '\t' || (skip_commas && c == ',')) st->pos++;
    else if (c == '!') st->pos = st->rec.len;
    else if (c == -2) {
      if (qvf_read_record(st)) return -1;
    } else return c;
  }
}

/* Finds "&group" or "$group" at the start of a record. */
static int find_group(QvfStmt* st, const char* g, int32_t gl) {
  for (;;) {
    int32_t p = 0;
    while (p < st->rec.len && (st->rec.p[p] == ' ' || st->rec.p[p] == '\t')) p++;
    if (p < st->rec.len && (st->rec.p[p] == '&' || st->rec.p[p] == '$')) {
      int32_t q = p + 1, n = 0;
      while (q + n < st->rec.len && is_name_char((unsigned char)st->rec.p[q + n])) n++;
      if (n == gl) {
        int same = 1;
        for (int32_t i = 0; i < n && same; i++)
          same = toupper((unsigned char)st->rec.p[q + i]) == toupper((unsigned char)g[i]);
        if (same) {
          st->pos = q + n;
          return 0;
        }
      }
    }
    if (qvf_read_record(st)) return -1;
  }
}

/* At the start of a value: 1 a value follows, 0 a name, "/" or "&" ends
 * the values, -1 a condition. */
static int value_follows(QvfStmt* st) {
  if (st->ld_repeat > 0) return 1;
  for (;;) {
    int c = peekc(st);
    if (c == ' ' || c == '\t') st->pos++;
    else if (c == '!') st->pos = st->rec.len;
    else if (c == -2) {
      if (qvf_read_record(st)) return -1;
    } else if (c == ',' && st->ld_sep_before) {
      st->pos++;
      st->ld_sep_before = 0;
    } else break;
  }
  int c = peekc(st);
  if (c == '/' || c == '&' || c == '$') return 0;
  if (!isalpha(c)) return 1;
  int32_t p = st->pos;
  while (p < st->rec.len && is_name_char((unsigned char)st->rec.p[p])) p++;
  for (;;) {
    while (p < st->rec.len && (st->rec.p[p] == ' ' || st->rec.p[p] == '\t')) p++;
    if (p < st->rec.len && st->rec.p[p] == '(') {
      while (p < st->rec.len && st->rec.p[p] != ')') p++;
      if (p < st->rec.len) p++;
      continue;
    }
    break;
  }
  return p < st->rec.len && st->rec.p[p] == '=' ? 0 : 1;
}

/* A subscript triplet part: [lo][:[hi]] in record text. */
typedef struct Range {
  int32_t lo, hi;
  int has_lo, has_hi, colon;
} Range;

static int read_int(QvfStmt* st, int32_t* v) {
  int c = skip_space(st, 0), neg = 0, any = 0;
  int64_t x = 0;
  if (c == '+' || c == '-') neg = c == '-', st->pos++;
  while ((c = peekc(st)) >= '0' && c <= '9') {
    x = x * 10 + (c - '0');
    if (x > 0x7fffffff) x = 0x7fffffff;
    st->pos++;
    any = 1;
  }
  *v = (int32_t)(neg ? -x : x);
  return any;
}

/* "(r, r, ...)" after the name: up to max ranges; the count, or -1. */
static int read_ranges(QvfStmt* st, Range* r, int max) {
  int n = 0;
  st->pos++; /* ( */
  for (;;) {
    if (n == max) return -1;
    Range* x = &r[n++];
    memset(x, 0, sizeof *x);
    x->has_lo = read_int(st, &x->lo);
    if (skip_space(st, 0) == ':') {
      st->pos++;
      x->colon = 1;
      x->has_hi = read_int(st, &x->hi);
    }
    int c = skip_space(st, 0);
    st->pos++;
    if (c == ')') return n;
    if (c != ',') return -1;
  }
}

static int bad_name(QvfStmt* st, const char* what, const char* s, int32_t n) {
  char buf[80];
  snprintf(buf, sizeof buf, "%s '%.*s'", what, (int)(n > 40 ? 40 : n), s);
  qvf_fail(st, QVF_E_NML_NAME, buf);
  return -1;
}

/* One "name [(subscripts)] [(substring)] = values". */
static int read_member(QvfStmt* st, const int32_t* t) {
  char name[64];
  int32_t nl = 0;
  int c;
  while (is_name_char(c = peekc(st))) {
    if (nl < (int32_t)sizeof name) name[nl] = (char)c;
    nl++;
    st->pos++;
  }
  if (nl == 0 || nl > (int32_t)sizeof name) return bad_name(st, "invalid namelist name", st->rec.p + st->pos, 1);
  Member m;
  int found = 0;
  for (int32_t i = 0; i < t[4] && !found; i++) {
    const int32_t* e = t + 5 + 6 * i;
    const char* mn = (const char*)(intptr_t)e[3];
    if (e[4] != nl || !mn) continue;
    int same = 1;
    for (int32_t k = 0; k < nl && same; k++) same = toupper((unsigned char)mn[k]) == toupper((unsigned char)name[k]);
    if (same) {
      if (!member_at(st, t, i, &m)) return -1;
      found = 1;
    }
  }
  if (!found) return bad_name(st, "unknown namelist name", name, nl);
  /* the elements named: a section of the array, then a substring */
  int rank = m.d ? RTD_RANK(m.d) : 0;
  int32_t cnt[RTD_MAX_RANK];
  int64_t mp[RTD_MAX_RANK];
  char* base = m.addr;
  int32_t clen = m.clen;
  for (int k = 0; k < rank; k++) {
    int sd = rank - k; /* stored dimension of Fortran dimension k + 1 */
    cnt[k] = RTD_EX(m.d, sd);
    mp[k] = RTD_MP(m.d, sd);
  }
  int64_t total = member_count(&m), first = 0;
  Range r[RTD_MAX_RANK];
  if (skip_space(st, 0) == '(' && rank > 0) {
    int n = read_ranges(st, r, RTD_MAX_RANK);
    if (n != rank) return bad_name(st, "invalid subscripts of", name, nl);
    int section = 0;
    int64_t lin = 0, step = 1;
    total = 1;
    for (int k = 0; k < rank; k++) {
      int32_t l = RTD_LB(m.d, rank - k), h = l + RTD_EX(m.d, rank - k) - 1;
      int32_t a = r[k].has_lo ? r[k].lo : l, b = r[k].colon ? (r[k].has_hi ? r[k].hi : h) : a;
      if (a < l || b > h || b < a) return bad_name(st, "subscript out of range for", name, nl);
      section |= r[k].colon;
      lin += (a - l) * step;
      step *= cnt[k];
    }
    if (section) {
      for (int k = 0; k < rank; k++) {
        int32_t l = RTD_LB(m.d, rank - k), h = l + RTD_EX(m.d, rank - k) - 1;
        int32_t a = r[k].has_lo ? r[k].lo : l, b = r[k].colon ? (r[k].has_hi ? r[k].hi : h) : a;
        base += (int64_t)(a - l) * mp[k];
        cnt[k] = b - a + 1;
        total *= cnt[k];
      }
    } else {
      /* an element: the values go on with the elements after it */
      first = lin;
      total = step - lin;
    }
  }
  if (skip_space(st, 0) == '(' && m.cls == 2) {
    int n = read_ranges(st, r, 1);
    int32_t a = n == 1 && r[0].has_lo ? r[0].lo : 1;
    int32_t b = n == 1 && r[0].colon && r[0].has_hi ? r[0].hi : m.clen;
    if (n != 1 || !r[0].colon || a < 1 || b > m.clen || b < a) return bad_name(st, "invalid substring of", name, nl);
    base += a - 1;
    clen = b - a + 1;
  }
  if (skip_space(st, 0) != '=') return bad_name(st, "no \"=\" after", name, nl);
  st->pos++;
  st->ld_sep_before = 0;
  st->ld_repeat = 0;
  for (int64_t i = 0; i < total; i++) {
    int f = value_follows(st);
    if (f < 0) return -1;
    if (f == 0) break;
    /* element i of the section, the first dimension varying fastest */
    char* p = base;
    int64_t j = first + i;
    for (int k = 0; k < rank; k++) {
      p += (j % cnt[k]) * mp[k];
      j /= cnt[k];
    }
    if (!qvf_ld_read(st, m.cls, p, m.size, clen) || st->status != RC_OK) return -1;
  }
  int f = value_follows(st);
  if (f < 0) return -1;
  if (f == 1) return bad_name(st, "too many values for", name, nl);
  return 0;
}

int qvf_nml_read(QvfStmt* st, const int32_t* t) {
  if (!table_ok(st, t)) return -1;
  if (find_group(st, (const char*)(intptr_t)t[2], t[3])) return -1;
  for (;;) {
    int c = skip_space(st, 1);
    if (c < 0) return -1;
    if (c == '/' || c == '&' || c == '$') return 0; /* "/", "&end", "$end" */
    if (!isalpha(c)) {
      char ch = (char)c;
      return bad_name(st, "invalid namelist input at", &ch, 1);
    }
    if (read_member(st, t)) return -1;
  }
}
