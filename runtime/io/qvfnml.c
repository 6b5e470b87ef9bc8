/* Namelist input and output.  The group is described by its table:
 *   {1, 0, group name address, name length, n,
 *    n * (class word, element size, byte size or the address of the
 *         member's run-time descriptor when class word bit 0x40000000 is
 *         set, member name address, name length, member address)}
 * Output is "&GROUP", one " NAME = values," record per member with the
 * list-directed form of the values, and "/".  Input finds "&group" (in any
 * case), then takes "name = values" in any order, with subscripts and
 * substrings, r*c, null values, "!" comments, and ends at "/".
 *
 * A member of derived type has class 6, its type's table (see qvfdt.c) in
 * place of the element size, and for an array its descriptor.  It is
 * written one record per component, named by its designator
 * (" P%V = 1.5 -2.0,", " PS(2)%K = 5,", nested types component by
 * component), and read by designators (P%V, PS(2)%K, Q%A%K, with
 * subscripts and substrings) or as a whole (P = 5 6.0 7.0: the components'
 * values in order). */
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

/* ---- derived-type members ---- */

enum { NML_DEPTH = 32 };

/* An object of a designator: NT's values (class 6) or an intrinsic
 * type's, one element or an array of them (by descriptor D, or N elements
 * STRIDE bytes apart from ADDR). */
typedef struct Obj {
  int cls;
  int32_t size, clen, stride;
  const int32_t* nt; /* the type's table for class 6 */
  const int32_t* d;
  int64_t n;
  char* addr;
} Obj;

static int bad_dt(QvfStmt* st) {
  qvf_fail(st, QVF_E_BAD_BLOCK, "derived-type table of a namelist member");
  return 0;
}

static int dt_table_ok(QvfStmt* st, const int32_t* t) {
  if (!t || t[0] < 0 || t[0] > NML_MAX || t[1] <= 0) return bad_dt(st);
  return 1;
}

static char* obj_elem(const Obj* o, int64_t i) {
  return o->d ? o->addr + rtd_offset(o->d, i) : o->addr + i * (int64_t)o->stride;
}
static int obj_is_array(const Obj* o) { return o->d != NULL || o->n != 1; }

/* Component I of the type NT of the value at OBJ; checked against the
 * type's size. */
static int component_at(QvfStmt* st, const int32_t* nt, int32_t i, char* obj, Obj* c, const char** name,
                        int32_t* nlen) {
  const int32_t* e = nt + 2 + 6 * i;
  uint32_t word = (uint32_t)e[0];
  memset(c, 0, sizeof *c);
  c->cls = (int)(word & 0xff);
  *name = (const char*)(intptr_t)e[3];
  *nlen = e[4];
  int32_t off = e[5];
  if (c->cls > 6 || !*name || *nlen <= 0 || off < 0 || off >= nt[1]) return bad_dt(st);
  c->addr = obj + off;
  if (word & 0x40000000u) {
    c->d = (const int32_t*)(intptr_t)e[2];
    c->n = qvf_component_span(c->d, off, nt[1]);
    if (c->n < 0) return bad_dt(st);
  }
  if (c->cls == 6) {
    c->nt = (const int32_t*)(intptr_t)e[1];
    if (!dt_table_ok(st, c->nt)) return 0;
    c->size = c->stride = c->nt[1];
    if (c->d) return RTD_LENGTH(c->d) == c->nt[1] ? 1 : bad_dt(st);
    int32_t csize = e[2];
    if (csize <= 0 || (int64_t)off + csize > nt[1] || csize % c->nt[1] != 0) return bad_dt(st);
    c->n = (word & 0x80000000u) ? csize / c->nt[1] : 1;
    return c->n == 1 || (word & 0x80000000u) ? 1 : bad_dt(st);
  }
  c->size = e[1];
  if (c->size <= 0) return bad_dt(st);
  if (c->d) {
    int32_t el = RTD_LENGTH(c->d);
    c->clen = c->cls == 2 ? el : 0;
    c->stride = el;
    return 1;
  }
  int32_t csize = e[2];
  if (csize <= 0 || (int64_t)off + csize > nt[1]) return bad_dt(st);
  /* A CHARACTER array component without a descriptor is one string: the
   * table gives no element length for it. */
  int32_t one = c->cls == 2 ? csize : c->cls == 5 ? 2 * c->size : c->size;
  if (csize % one != 0) return bad_dt(st);
  c->clen = c->cls == 2 ? csize : 0;
  c->stride = one;
  c->n = csize / one;
  return 1;
}

struct Member;
static int dt_member_ok(QvfStmt* st, struct Member* m, int32_t bytes);

static int member_at(QvfStmt* st, const int32_t* t, int32_t i, Member* m) {
  const int32_t* e = t + 5 + 6 * i;
  m->cls = e[0] & 0xff;
  m->size = e[1];
  m->name = (const char*)(intptr_t)e[3];
  m->nlen = e[4];
  m->addr = (char*)(intptr_t)e[5];
  m->d = ((uint32_t)e[0] & 0x40000000u) ? (const int32_t*)(intptr_t)e[2] : NULL;
  int32_t bytes = m->d ? RTD_LENGTH(m->d) : e[2];
  if (m->cls == 6) return dt_member_ok(st, m, bytes);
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

/* A derived-type member: element size is its type's table, the byte size
 * (or the descriptor's element length) the type's size. */
static int dt_member_ok(QvfStmt* st, Member* m, int32_t bytes) {
  const int32_t* nt = (const int32_t*)(intptr_t)m->size;
  if (!m->name || m->nlen <= 0 || !m->addr || !dt_table_ok(st, nt) || bytes != nt[1] ||
      (m->d && rtd_count(m->d) < 0))
    return bad_dt(st);
  m->clen = 0;
  m->stride = nt[1];
  return 1;
}

static Obj member_obj(const Member* m) {
  Obj o;
  memset(&o, 0, sizeof o);
  o.cls = m->cls;
  o.size = m->size;
  o.clen = m->clen;
  o.stride = m->stride;
  o.d = m->d;
  o.n = m->d ? rtd_count(m->d) : 1;
  o.addr = m->addr;
  if (m->cls == 6) o.nt = (const int32_t*)(intptr_t)m->size, o.size = o.nt[1];
  return o;
}

/* A designator's text as it is written, grown as needed. */
typedef struct Path {
  char* p;
  int32_t len, cap;
} Path;

static int path_add(Path* x, const char* s, int32_t n) {
  if (x->len + n + 1 > x->cap) {
    int32_t cap = (x->len + n + 1) * 2;
    char* q = realloc(x->p, (size_t)cap);
    if (!q) return 0;
    x->p = q, x->cap = cap;
  }
  for (int32_t i = 0; i < n; i++) x->p[x->len++] = (char)toupper((unsigned char)s[i]);
  return 1;
}

/* "(i1,i2,...)" of element K of an array object: Fortran subscripts from
 * the descriptor's bounds, or from 1 for an array without one. */
static int path_subscripts(Path* x, const Obj* o, int64_t k) {
  char buf[24];
  int rank = o->d ? RTD_RANK(o->d) : 1;
  if (!path_add(x, "(", 1)) return 0;
  for (int f = 0; f < rank; f++) {
    int32_t lb = o->d ? RTD_LB(o->d, rank - f) : 1, ex = o->d ? RTD_EX(o->d, rank - f) : (int32_t)o->n;
    int n = snprintf(buf, sizeof buf, "%s%lld", f ? "," : "", (long long)(lb + k % ex));
    k /= ex;
    if (!path_add(x, buf, n)) return 0;
  }
  return path_add(x, ")", 1);
}

/* Writes the value of type NT at OBJ, one record per component of an
 * intrinsic type, named PATH%COMPONENT. */
static int write_dt(QvfStmt* st, Path* path, const int32_t* nt, char* obj, int depth) {
  if (depth > NML_DEPTH) return bad_dt(st);
  for (int32_t i = 0; i < nt[0] && st->status == RC_OK; i++) {
    Obj c;
    const char* name;
    int32_t nlen, keep = path->len;
    if (!component_at(st, nt, i, obj, &c, &name, &nlen)) return 0;
    if (!path_add(path, "%", 1) || !path_add(path, name, nlen)) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      return 0;
    }
    if (c.cls == 6) {
      int32_t at = path->len;
      for (int64_t k = 0; k < c.n && st->status == RC_OK; k++) {
        path->len = at;
        if (obj_is_array(&c) && !path_subscripts(path, &c, k)) {
          qvf_fail(st, QVF_E_NO_MEMORY, NULL);
          return 0;
        }
        if (!write_dt(st, path, c.nt, obj_elem(&c, k), depth + 1)) return 0;
      }
    } else {
      if (!qvf_put(st, " ", 1) || !qvf_put(st, path->p, path->len) || !qvf_put(st, " =", 2)) return 0;
      /* values are separated as in list-directed output: undelimited
       * CHARACTER values follow one another without a separator */
      st->ld_first = 1;
      for (int64_t k = 0; k < c.n && st->status == RC_OK; k++)
        qvf_ld_write(st, c.cls, obj_elem(&c, k), c.size, c.clen);
      if (st->status == RC_OK && qvf_put(st, ",", 1)) qvf_end_record(st);
    }
    path->len = keep;
  }
  return st->status == RC_OK;
}

static int write_dt_member(QvfStmt* st, const Member* m) {
  Obj o = member_obj(m);
  Path path = {NULL, 0, 0};
  int ok = 1;
  for (int64_t k = 0; k < o.n && ok && st->status == RC_OK; k++) {
    path.len = 0;
    if (!path_add(&path, m->name, m->nlen) || (obj_is_array(&o) && !path_subscripts(&path, &o, k))) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      ok = 0;
      break;
    }
    ok = write_dt(st, &path, o.nt, obj_elem(&o, k), 0);
  }
  free(path.p);
  return ok && st->status == RC_OK;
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
  /* CHARACTER values are delimited so that the output reads back, unless
   * DELIM='NONE' was asked for */
  if (u && delim == QVF_SV_NONE && !u->delim_given) u->delim = QVF_SV_QUOTE;
  if (qvf_put(st, "&", 1) && put_upper(st, (const char*)(intptr_t)t[2], t[3])) qvf_end_record(st);
  for (int32_t i = 0; i < t[4] && st->status == RC_OK; i++) {
    Member m;
    if (!member_at(st, t, i, &m)) break;
    if (m.cls == 6) {
      if (!write_dt_member(st, &m)) break;
      continue;
    }
    if (!qvf_put(st, " ", 1) || !put_upper(st, m.name, m.nlen) || !qvf_put(st, " =", 2)) break;
    int64_t n = member_count(&m);
    st->ld_first = 1;
    for (int64_t k = 0; k < n && st->status == RC_OK; k++) qvf_ld_write(st, m.cls, member_elem(&m, k), m.size, m.clen);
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
    if (p < st->rec.len && st->rec.p[p] == '%') {
      /* a component of a derived-type member's designator */
      p++;
      while (p < st->rec.len && (st->rec.p[p] == ' ' || st->rec.p[p] == '\t')) p++;
      while (p < st->rec.len && is_name_char((unsigned char)st->rec.p[p])) p++;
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

/* ---- designators of derived-type members ---- */

/* One part of a designator: a name and up to two parenthesized lists
 * (subscripts, then a substring). */
typedef struct Seg {
  char name[64];
  int32_t nlen;
  int ng;
  int nr[2];
  Range r[2][RTD_MAX_RANK];
} Seg;

typedef struct Item {
  int cls;
  int32_t size, clen;
  char* p;
} Item;
typedef struct Items {
  Item* v;
  int64_t n, cap;
} Items;

static int items_add(QvfStmt* st, Items* x, int cls, char* p, int32_t size, int32_t clen) {
  if (x->n == x->cap) {
    int64_t cap = x->cap ? 2 * x->cap : 16;
    Item* v = cap > 0x7ffffff ? NULL : realloc(x->v, (size_t)cap * sizeof *v);
    if (!v) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      return -1;
    }
    x->v = v, x->cap = cap;
  }
  Item it = {cls, size, clen, p};
  x->v[x->n++] = it;
  return 0;
}

/* Every intrinsic-type element of the value of type NT at OBJ, in
 * component order. */
static int flatten(QvfStmt* st, const int32_t* nt, char* obj, Items* out, int depth) {
  if (depth > NML_DEPTH) return bad_dt(st) - 1;
  for (int32_t i = 0; i < nt[0]; i++) {
    Obj c;
    const char* name;
    int32_t nlen;
    if (!component_at(st, nt, i, obj, &c, &name, &nlen)) return -1;
    for (int64_t k = 0; k < c.n; k++) {
      int rc = c.cls == 6 ? flatten(st, c.nt, obj_elem(&c, k), out, depth + 1)
                          : items_add(st, out, c.cls, obj_elem(&c, k), c.size, c.clen);
      if (rc) return -1;
    }
  }
  return 0;
}

static int parse_groups(QvfStmt* st, Seg* g) {
  g->ng = 0;
  while (g->ng < 2 && skip_space(st, 0) == '(') {
    int n = read_ranges(st, g->r[g->ng], RTD_MAX_RANK);
    if (n < 0) return bad_name(st, "invalid subscripts of", g->name, g->nlen);
    g->nr[g->ng++] = n;
  }
  return 0;
}

static int eval_seg(QvfStmt* st, Seg* segs, int nseg, int j, const Obj* o, Items* out);

/* The element K of O named by segment J: the rest of the designator from
 * it. */
static int eval_elem(QvfStmt* st, Seg* segs, int nseg, int j, const Obj* o, int64_t k, int gi, Items* out) {
  Seg* g = &segs[j];
  char* p = obj_elem(o, k);
  if (j + 1 < nseg) {
    if (o->cls != 6 || gi < g->ng) return bad_name(st, "not a structure:", g->name, g->nlen);
    Seg* h = &segs[j + 1];
    for (int32_t i = 0; i < o->nt[0]; i++) {
      Obj c;
      const char* name;
      int32_t nlen;
      if (!component_at(st, o->nt, i, p, &c, &name, &nlen)) return -1;
      if (nlen != h->nlen) continue;
      int same = 1;
      for (int32_t q = 0; q < nlen && same; q++)
        same = toupper((unsigned char)name[q]) == toupper((unsigned char)h->name[q]);
      if (same) return eval_seg(st, segs, nseg, j + 1, &c, out);
    }
    return bad_name(st, "unknown component", h->name, h->nlen);
  }
  if (o->cls == 6) {
    if (gi < g->ng) return bad_name(st, "invalid subscripts of", g->name, g->nlen);
    return flatten(st, o->nt, p, out, 0);
  }
  int32_t clen = o->clen;
  if (gi < g->ng) {
    /* a substring */
    const Range* r = g->r[gi];
    int32_t a = r[0].has_lo ? r[0].lo : 1, b = r[0].has_hi ? r[0].hi : o->clen;
    if (o->cls != 2 || g->nr[gi] != 1 || !r[0].colon || gi + 1 < g->ng || a < 1 || b > o->clen || b < a)
      return bad_name(st, "invalid substring of", g->name, g->nlen);
    p += a - 1;
    clen = b - a + 1;
  }
  return items_add(st, out, o->cls, p, o->size, clen);
}

/* Segment J applied to the object O: its subscripts select elements of an
 * array, all of them without subscripts. */
static int eval_seg(QvfStmt* st, Seg* segs, int nseg, int j, const Obj* o, Items* out) {
  Seg* g = &segs[j];
  if (!obj_is_array(o) || g->ng == 0) {
    for (int64_t k = 0; k < o->n; k++)
      if (eval_elem(st, segs, nseg, j, o, k, 0, out)) return -1;
    return 0;
  }
  int rank = o->d ? RTD_RANK(o->d) : 1;
  if (g->nr[0] != rank) return bad_name(st, "invalid subscripts of", g->name, g->nlen);
  int32_t lb[RTD_MAX_RANK], a[RTD_MAX_RANK], b[RTD_MAX_RANK], cur[RTD_MAX_RANK];
  int64_t mult[RTD_MAX_RANK], m = 1;
  for (int f = 0; f < rank; f++) {
    const Range* r = &g->r[0][f];
    int32_t ex = o->d ? RTD_EX(o->d, rank - f) : (int32_t)o->n;
    lb[f] = o->d ? RTD_LB(o->d, rank - f) : 1;
    int32_t hi = lb[f] + ex - 1;
    a[f] = r->has_lo ? r->lo : lb[f];
    b[f] = r->colon ? (r->has_hi ? r->hi : hi) : a[f];
    if (a[f] < lb[f] || b[f] > hi || b[f] < a[f]) return bad_name(st, "subscript out of range for", g->name, g->nlen);
    cur[f] = a[f];
    mult[f] = m;
    m *= ex;
  }
  for (;;) {
    int64_t k = 0;
    for (int f = 0; f < rank; f++) k += (int64_t)(cur[f] - lb[f]) * mult[f];
    if (eval_elem(st, segs, nseg, j, o, k, 1, out)) return -1;
    int f = 0;
    while (f < rank && cur[f] == b[f]) cur[f] = a[f], f++;
    if (f == rank) return 0;
    cur[f]++;
  }
}

/* "name [(subscripts)] {%component [(subscripts)]} [(substring)] =
 * values" of a derived-type member M whose name has been read. */
static int read_dt_member(QvfStmt* st, const Member* m, const char* name, int32_t nl) {
  Seg* segs = calloc(NML_DEPTH + 1, sizeof *segs);
  Items items = {NULL, 0, 0};
  int rc = -1, nseg = 1;
  if (!segs) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return -1;
  }
  memcpy(segs[0].name, name, (size_t)nl);
  segs[0].nlen = nl;
  if (parse_groups(st, &segs[0])) goto done;
  while (skip_space(st, 0) == '%') {
    st->pos++;
    skip_space(st, 0);
    Seg* g = &segs[nseg];
    int c;
    g->nlen = 0;
    while (is_name_char(c = peekc(st))) {
      if (g->nlen < (int32_t)sizeof g->name) g->name[g->nlen] = (char)c;
      g->nlen++;
      st->pos++;
    }
    if (g->nlen == 0 || g->nlen > (int32_t)sizeof g->name || ++nseg > NML_DEPTH) {
      bad_name(st, "invalid designator of", name, nl);
      goto done;
    }
    if (parse_groups(st, g)) goto done;
  }
  if (skip_space(st, 0) != '=') {
    bad_name(st, "no \"=\" after", name, nl);
    goto done;
  }
  st->pos++;
  Obj o = member_obj(m);
  if (eval_seg(st, segs, nseg, 0, &o, &items)) goto done;
  st->ld_sep_before = 0;
  st->ld_repeat = 0;
  for (int64_t i = 0; i < items.n; i++) {
    int f = value_follows(st);
    if (f < 0) goto done;
    if (f == 0) break;
    const Item* it = &items.v[i];
    if (!qvf_ld_read(st, it->cls, it->p, it->size, it->clen) || st->status != RC_OK) goto done;
  }
  int f = value_follows(st);
  if (f < 0) goto done;
  if (f == 1) {
    bad_name(st, "too many values for", name, nl);
    goto done;
  }
  rc = 0;
done:
  free(items.v);
  free(segs);
  return rc;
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
  if (m.cls == 6) return read_dt_member(st, &m, name, nl);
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
