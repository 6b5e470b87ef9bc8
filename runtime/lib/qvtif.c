/* The transformational intrinsics that compiled code hands to the run-time
 * library: SUM, PRODUCT, MAXVAL, MINVAL, ALL, ANY, COUNT, MATMUL, CSHIFT,
 * EOSHIFT, SPREAD and TRANSFER on run-time descriptors, and the size
 * routines that give a result temporary its shape first.  The argument
 * positions and what each entry reads are in runtime/lib/qvtif.h.
 *
 * Every array argument comes as the address of its first element and its
 * descriptor; the elements are reached through the descriptor's extents and
 * multipliers (sections need not be contiguous).  An argument that does not
 * conform, or a result descriptor too small for the result, ends the
 * program with a message before any element is touched. */
#include "runtime/lib/qvtif.h"

#include "runtime/lib/qvtifk.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Element types, as the entry names' suffixes give them. */
typedef enum { TI1, TI2, TI4, TI8, TR4, TR8, TR16, TZ8, TZ16, TZ32, TL1, TL2, TL4, TL8, TC } tty;
static const int32_t tsize[] = {1, 2, 4, 8, 4, 8, 16, 8, 16, 32, 1, 2, 4, 8, 0};

static int is_int(tty t) { return t <= TI8; }
static int is_cplx(tty t) { return t >= TZ8 && t <= TZ32; }
static int is_log(tty t) { return t >= TL1 && t <= TL8; }

/* One element's value: integers and logicals in i, REAL(4) and COMPLEX(8)
 * in f, REAL(8) and COMPLEX(16) in d, REAL(16) and COMPLEX(32) in q. */
typedef struct {
  int64_t i;
  float f[2];
  double d[2];
  qvf_r16 q[2];
} num;

static void tif_fail(const char* name, const char* what) {
  fflush(stdout);
  fprintf(stderr, "%s: %s\n", name, what);
  exit(2);
}

/* The element type of a descriptor (integer 13, real 14, complex 15,
 * logical 16 with the element length), else FALLBACK. */
static tty desc_type(const rtd* d, tty fallback) {
  if (!d) return fallback;
  int32_t n = d->length;
  switch (d->data_type) {
  case 13: return n == 1 ? TI1 : n == 2 ? TI2 : n == 8 ? TI8 : n == 4 ? TI4 : fallback;
  case 14: return n == 4 ? TR4 : n == 8 ? TR8 : n == 16 ? TR16 : fallback;
  case 15: return n == 8 ? TZ8 : n == 16 ? TZ16 : n == 32 ? TZ32 : fallback;
  case 16: return n == 1 ? TL1 : n == 2 ? TL2 : n == 8 ? TL8 : n == 4 ? TL4 : fallback;
  case 1:
  case 2:
  case 10: return TC;
  default: return fallback;
  }
}

static num load(tty t, const char* p) {
  num v;
  memset(&v, 0, sizeof v);
  switch (t) {
  case TI1: { int8_t x; memcpy(&x, p, 1); v.i = x; break; }
  case TI2: { int16_t x; memcpy(&x, p, 2); v.i = x; break; }
  case TI4: { int32_t x; memcpy(&x, p, 4); v.i = x; break; }
  case TI8: memcpy(&v.i, p, 8); break;
  case TR4: memcpy(v.f, p, 4); break;
  case TZ8: memcpy(v.f, p, 8); break;
  case TR8: memcpy(v.d, p, 8); break;
  case TZ16: memcpy(v.d, p, 16); break;
  case TR16: memcpy(v.q, p, 16); break;
  case TZ32: memcpy(v.q, p, 32); break;
  case TL1: case TL2: case TL4: case TL8: v.i = (unsigned char)p[0] & 1; break; /* truth is bit 0 */
  case TC: break;
  }
  return v;
}

static void store(tty t, char* p, num v) {
  switch (t) {
  case TI1: { int8_t x = (int8_t)v.i; memcpy(p, &x, 1); break; }
  case TI2: { int16_t x = (int16_t)v.i; memcpy(p, &x, 2); break; }
  case TI4: { int32_t x = (int32_t)v.i; memcpy(p, &x, 4); break; }
  case TI8: memcpy(p, &v.i, 8); break;
  case TR4: memcpy(p, v.f, 4); break;
  case TZ8: memcpy(p, v.f, 8); break;
  case TR8: memcpy(p, v.d, 8); break;
  case TZ16: memcpy(p, v.d, 16); break;
  case TR16: memcpy(p, v.q, 16); break;
  case TZ32: memcpy(p, v.q, 32); break;
  case TL1: case TL2: case TL4: case TL8:
    memset(p, 0, (size_t)tsize[t]);
    p[0] = (char)(v.i & 1);
    break;
  case TC: break;
  }
}

/* A value of numeric type FROM as one of type TO (MATMUL's mixed operands:
 * integers become reals, reals complexes, narrower kinds wider ones). */
static num conv(tty from, tty to, num v) {
  if (from == to) return v;
  num r;
  memset(&r, 0, sizeof r);
  if (is_log(to)) {
    r.i = v.i & 1;
    return r;
  }
  /* The value as REAL(8) and REAL(16) pairs. */
  double d[2] = {0, 0};
  qvf_r16 q[2] = {{0, 0}, {0, 0}};
  int64_t i = 0;
  if (is_int(from) || is_log(from)) {
    i = v.i;
    d[0] = (double)v.i;
    q[0] = qvf_r16_from_i8(&v.i);
  } else if (from == TR4 || from == TZ8) {
    d[0] = v.f[0], d[1] = v.f[1];
    q[0] = qvf_r16_from_r8(&d[0]), q[1] = qvf_r16_from_r8(&d[1]);
  } else if (from == TR8 || from == TZ16) {
    d[0] = v.d[0], d[1] = v.d[1];
    q[0] = qvf_r16_from_r8(&d[0]), q[1] = qvf_r16_from_r8(&d[1]);
  } else {
    q[0] = v.q[0], q[1] = v.q[1];
    d[0] = qvf_r16_to_r8(&q[0]), d[1] = qvf_r16_to_r8(&q[1]);
  }
  if (!is_cplx(from)) d[1] = 0, q[1].hi = q[1].lo = 0;
  switch (to) {
  case TI1: case TI2: case TI4: case TI8:
    r.i = (is_int(from) || is_log(from)) ? i : (int64_t)d[0];
    break;
  case TR4: case TZ8:
    r.f[0] = from == TR16 || from == TZ32 ? qvf_r16_to_r4(&q[0]) : (float)d[0];
    r.f[1] = from == TR16 || from == TZ32 ? qvf_r16_to_r4(&q[1]) : (float)d[1];
    break;
  case TR8: case TZ16: r.d[0] = d[0], r.d[1] = d[1]; break;
  case TR16: case TZ32: r.q[0] = q[0], r.q[1] = q[1]; break;
  default: break;
  }
  return r;
}

static num zero(void) {
  num v;
  memset(&v, 0, sizeof v);
  return v;
}

static num one(tty t) {
  num v = zero();
  v.i = 1, v.f[0] = 1.0f, v.d[0] = 1.0, v.q[0].hi = 1.0;
  (void)t;
  return v;
}

static num add(tty t, num a, num b) {
  num r = zero();
  switch (t) {
  case TI1: case TI2: case TI4: case TI8: r.i = (int64_t)((uint64_t)a.i + (uint64_t)b.i); break;
  case TZ8: r.f[1] = a.f[1] + b.f[1]; /* fall through */
  case TR4: r.f[0] = a.f[0] + b.f[0]; break;
  case TZ16: r.d[1] = a.d[1] + b.d[1]; /* fall through */
  case TR8: r.d[0] = a.d[0] + b.d[0]; break;
  case TZ32: r.q[1] = qvf_r16_add(&a.q[1], &b.q[1]); /* fall through */
  case TR16: r.q[0] = qvf_r16_add(&a.q[0], &b.q[0]); break;
  default: r.i = (a.i | b.i) & 1; break;
  }
  return r;
}

static num mul(tty t, num a, num b) {
  num r = zero();
  switch (t) {
  case TI1: case TI2: case TI4: case TI8: r.i = (int64_t)((uint64_t)a.i * (uint64_t)b.i); break;
  case TR4: r.f[0] = a.f[0] * b.f[0]; break;
  case TR8: r.d[0] = a.d[0] * b.d[0]; break;
  case TR16: r.q[0] = qvf_r16_mul(&a.q[0], &b.q[0]); break;
  case TZ8:
    r.f[0] = a.f[0] * b.f[0] - a.f[1] * b.f[1];
    r.f[1] = a.f[0] * b.f[1] + a.f[1] * b.f[0];
    break;
  case TZ16:
    r.d[0] = a.d[0] * b.d[0] - a.d[1] * b.d[1];
    r.d[1] = a.d[0] * b.d[1] + a.d[1] * b.d[0];
    break;
  case TZ32: {
    qvf_r16 p = qvf_r16_mul(&a.q[0], &b.q[0]), s = qvf_r16_mul(&a.q[1], &b.q[1]);
    qvf_r16 u = qvf_r16_mul(&a.q[0], &b.q[1]), w = qvf_r16_mul(&a.q[1], &b.q[0]);
    r.q[0] = qvf_r16_sub(&p, &s);
    r.q[1] = qvf_r16_add(&u, &w);
    break;
  }
  default: r.i = a.i & b.i & 1; break;
  }
  return r;
}

static int is_nan(tty t, num a) {
  return (t == TR4 && isnan(a.f[0])) || (t == TR8 && isnan(a.d[0])) || (t == TR16 && isnan(a.q[0].hi));
}

/* The sign of A - B for integers and reals (no NaN). */
static int cmp(tty t, num a, num b) {
  switch (t) {
  case TR4: return (a.f[0] > b.f[0]) - (a.f[0] < b.f[0]);
  case TR8: return (a.d[0] > b.d[0]) - (a.d[0] < b.d[0]);
  case TR16: return qvf_r16_cmp(&a.q[0], &b.q[0]);
  default: return (a.i > b.i) - (a.i < b.i);
  }
}

/* The numeric model's largest numbers. */
#define NUM_INT(kind, digits, range, huge, bit_size) static const int64_t HUGE_I##kind = huge##LL;
#define NUM_REAL(kind, digits, precision, range, maxexponent, minexponent, huge_hi, huge_lo, epsilon, tiny) \
  static const double HUGE_R##kind##_HI = huge_hi, HUGE_R##kind##_LO = huge_lo;
#include "runtime/ops/nummodel.def"

/* MAXVAL (SIGN 1) or MINVAL (-1) of no elements: the negative (positive)
 * number of the largest magnitude of the type: -HUGE for reals, -HUGE - 1
 * (the most negative integer) for MAXVAL of integers, as gfortran. */
static num extreme(tty t, int sign) {
  num v = zero();
  int64_t h = t == TI1 ? HUGE_I1 : t == TI2 ? HUGE_I2 : t == TI4 ? HUGE_I4 : HUGE_I8;
  switch (t) {
  case TI1: case TI2: case TI4: case TI8: v.i = sign > 0 ? -h - 1 : h; break;
  case TR4: v.f[0] = (float)(sign > 0 ? -HUGE_R4_HI : HUGE_R4_HI); break;
  case TR8: v.d[0] = sign > 0 ? -HUGE_R8_HI : HUGE_R8_HI; break;
  case TR16:
    v.q[0].hi = sign > 0 ? -HUGE_R16_HI : HUGE_R16_HI;
    v.q[0].lo = sign > 0 ? -HUGE_R16_LO : HUGE_R16_LO;
    break;
  default: break;
  }
  return v;
}

/* ------------------------------------------------------------ shapes */

/* An array argument's shape in Fortran order (dimension 1 first). */
typedef struct {
  int32_t rank;
  int32_t ex[RTD_MAX_RANK];
  int32_t mp[RTD_MAX_RANK];
  int32_t len;
} shape;

/* The shape of D; a null descriptor or one of rank 0 is a scalar. */
static shape shape_of(const char* name, const char* what, const rtd* d) {
  shape s;
  memset(&s, 0, sizeof s);
  if (!d) return s;
  if (d->rank < 0 || d->rank > RTD_MAX_RANK) tif_fail(name, what);
  s.rank = d->rank;
  s.len = d->length;
  for (int32_t f = 0; f < s.rank; f++) {
    const rtd_dim* k = &d->dim[s.rank - 1 - f];
    if (k->ex < 0) {
      s.ex[f] = 0;
    } else {
      s.ex[f] = k->ex;
    }
    s.mp[f] = k->mp;
  }
  return s;
}

static int64_t count_of(const shape* s) {
  int64_t n = 1;
  for (int32_t f = 0; f < s->rank; f++) n *= s->ex[f];
  return n;
}

/* The byte offset of the element whose Fortran-order index (from 0) is I. */
static int64_t offset_of(const shape* s, int64_t i) {
  int64_t off = 0;
  for (int32_t f = 0; f < s->rank; f++) {
    off += (i % s->ex[f]) * (int64_t)s->mp[f];
    i /= s->ex[f];
  }
  return off;
}

/* The result: a scalar when RANK is 0 (the descriptor may then be null),
 * else a descriptor of that rank whose extents are at least WANT's. */
static shape result_shape(const char* name, const rtd* dres, int32_t rank, const int32_t* want) {
  shape s;
  memset(&s, 0, sizeof s);
  if (rank == 0) return s;
  if (!dres || dres->rank != rank) tif_fail(name, "the result's descriptor does not have the result's rank");
  s = shape_of(name, "the result's descriptor is not sound", dres);
  for (int32_t f = 0; f < rank; f++)
    if (s.ex[f] < want[f]) tif_fail(name, "the result's descriptor is too small for the result");
  return s;
}

/* The shape of ARRAY without dimension DIM (from 0). */
static void drop_dim(const shape* a, int32_t dim, int32_t* ex) {
  for (int32_t f = 0, g = 0; f < a->rank; f++)
    if (f != dim) ex[g++] = a->ex[f];
}

/* A SHIFT or BOUNDARY argument: a scalar, or an array of ARRAY's shape
 * without dimension DIM. */
static shape side_shape(const char* name, const char* what, const rtd* d, const shape* a, int32_t dim) {
  shape s = shape_of(name, what, d);
  if (s.rank == 0) return s;
  int32_t ex[RTD_MAX_RANK];
  drop_dim(a, dim, ex);
  if (s.rank != a->rank - 1) tif_fail(name, what);
  for (int32_t f = 0; f < s.rank; f++)
    if (s.ex[f] != ex[f]) tif_fail(name, what);
  return s;
}

/* ------------------------------------------------------------ fast paths */

/* The fast paths take operands whose elements lie one after another in
 * array element order; they read each descriptor once and hand plain
 * loops the elements.  Anything else goes the element-by-element walk. */

/* 1 when the elements of an array of S's multipliers and the extents EX
 * (S's own when EX is null) follow each other at EL bytes. */
static int contiguous(const shape* s, const int32_t* ex, int32_t el) {
  int64_t want = el;
  for (int32_t f = 0; f < s->rank; f++) {
    int32_t e = ex ? ex[f] : s->ex[f];
    if (e == 0) return 1;
    if (e != 1 && s->mp[f] != want) return 0;
    want *= e;
  }
  return 1;
}

/* The bytes an array of S's multipliers and the extents EX (S's when
 * null) touches from its first element P: [*lo, *hi). */
static void span_of(const char* p, const shape* s, const int32_t* ex, int32_t el, const char** lo, const char** hi) {
  int64_t a = 0, b = 0;
  for (int32_t f = 0; f < s->rank; f++) {
    int64_t e = ex ? ex[f] : s->ex[f];
    if (e == 0) {
      *lo = *hi = p;
      return;
    }
    int64_t d = (e - 1) * (int64_t)s->mp[f];
    if (d < 0) a += d; else b += d;
  }
  *lo = p + a;
  *hi = p + b + el;
}

/* 1 when the result's bytes may share storage with an argument's. */
static int overlaps(const char* r, const shape* rs, const int32_t* rex, int32_t rel, const char* x, const shape* xs,
                    int32_t xel) {
  if (!r || !x) return 0;
  const char *rl, *rh, *xl, *xh;
  span_of(r, rs, rex, rel, &rl, &rh);
  span_of(x, xs, 0, xel, &xl, &xh);
  return rl < xh && xl < rh;
}

/* The product of the extents of dimensions [from, to). */
static int64_t extent_product(const shape* s, int32_t from, int32_t to) {
  int64_t n = 1;
  for (int32_t f = from; f < to; f++) n *= s->ex[f];
  return n;
}

/* The elements of an array of S's multipliers and the extents EX (S's
 * when null) from its first element P, in array element order, into a
 * new contiguous buffer (GATHER), or back from one (SCATTER); one counter
 * per dimension, no division.  GATHER gives null when memory runs out. */
static void walk_copy(char* p, const shape* s, const int32_t* ex, int32_t el, char* buf, int to_buf) {
  int32_t rank = s->rank, e[RTD_MAX_RANK];
  int64_t n = 1, idx[RTD_MAX_RANK] = {0}, off = 0;
  for (int32_t f = 0; f < rank; f++) e[f] = ex ? ex[f] : s->ex[f], n *= e[f];
  for (int64_t i = 0; i < n; i++, buf += el) {
    if (to_buf) memcpy(buf, p + off, (size_t)el);
    else memcpy(p + off, buf, (size_t)el);
    for (int32_t f = 0; f < rank; f++) {
      off += s->mp[f];
      if (++idx[f] < e[f]) break;
      off -= idx[f] * (int64_t)s->mp[f];
      idx[f] = 0;
    }
  }
}

static char* gather(const char* p, const shape* s, const int32_t* ex, int32_t el) {
  int64_t n = 1;
  for (int32_t f = 0; f < s->rank; f++) n *= ex ? ex[f] : s->ex[f];
  char* buf = malloc((size_t)(n * el) + 1);
  if (buf) walk_copy((char*)p, s, ex, el, buf, 1);
  return buf;
}

static void scatter(char* p, const shape* s, const int32_t* ex, int32_t el, const char* buf) {
  walk_copy(p, s, ex, el, (char*)buf, 0);
}

/* Moves one element of LEN bytes. */
static inline void copy_elem(char* to, const char* from, int32_t len) {
  switch (len) {
  case 1: *to = *from; break;
  case 4: memcpy(to, from, 4); break;
  case 8: memcpy(to, from, 8); break;
  case 16: memcpy(to, from, 16); break;
  default: memcpy(to, from, (size_t)len); break;
  }
}

/* ------------------------------------------------------------ reductions */

typedef enum { R_SUM, R_PRODUCT, R_MAXVAL, R_MINVAL, R_ALL, R_ANY, R_COUNT } red_op;

/* The reductions: T the result type, ET the element type of ARRAY (the
 * MASK for ALL, ANY and COUNT).  DIM null reduces the whole array. */
static void reduce(const char* name, red_op op, tty t, char* res, const rtd* dres, const char* array,
                   const int32_t* dim, const char* mask, const rtd* darray, const rtd* dmask) {
  if (!darray) tif_fail(name, "the array argument has no descriptor");
  tty et = op == R_ALL || op == R_ANY || op == R_COUNT ? desc_type(darray, TL4) : desc_type(darray, t);
  shape a = shape_of(name, "the array argument's descriptor is not sound", darray);
  if (a.rank < 1) tif_fail(name, "the array argument is not an array");
  int32_t d = -1;
  if (dim) {
    if (*dim < 1 || *dim > a.rank) tif_fail(name, "DIM is not a dimension of the array");
    d = *dim - 1;
  }
  /* MASK: absent, a scalar, or an array of ARRAY's shape. */
  shape m;
  memset(&m, 0, sizeof m);
  tty mt = TL4;
  if (mask) {
    m = shape_of(name, "MASK's descriptor is not sound", dmask);
    mt = desc_type(dmask, TL4);
    if (m.rank != 0) {
      if (m.rank != a.rank) tif_fail(name, "MASK does not conform to the array");
      for (int32_t f = 0; f < a.rank; f++)
        if (m.ex[f] != a.ex[f]) tif_fail(name, "MASK does not conform to the array");
    }
    if (!is_log(mt)) mt = TL4;
  }
  int32_t rex[RTD_MAX_RANK] = {0};
  int32_t rrank = d < 0 ? 0 : a.rank - 1;
  if (rrank) drop_dim(&a, d, rex);
  shape r = result_shape(name, dres, rrank, rex);
  shape rr; /* the result's own extents in the walk */
  memset(&rr, 0, sizeof rr);
  rr.rank = rrank;
  for (int32_t f = 0; f < rrank; f++) rr.ex[f] = rex[f], rr.mp[f] = r.mp[f];
  /* The fast path: SUM, PRODUCT, MAXVAL and MINVAL of an array of the
   * result's type without a MASK array: the kernel on the array, or on a
   * contiguous copy of it, into the result or a buffer scattered into it. */
  if (op <= R_MINVAL && et == t && t <= TZ32 && (!mask || (m.rank == 0 && (load(mt, mask).i & 1)))) {
    int32_t el = tsize[t];
    char *owna = 0, *ownr = 0;
    const char* src = array;
    char* dst = res;
    if (!contiguous(&a, 0, el)) src = owna = gather(array, &a, 0, el);
    if (!contiguous(&rr, 0, el) || (!owna && overlaps(res, &rr, 0, el, array, &a, el)))
      dst = ownr = malloc((size_t)(count_of(&rr) * el) + 1);
    int64_t lo = d < 0 ? 1 : extent_product(&a, 0, d), n = d < 0 ? count_of(&a) : a.ex[d];
    int64_t hi = d < 0 ? 1 : extent_product(&a, d + 1, a.rank);
    static const int kop[] = {QVK_SUM, QVK_PRODUCT, QVK_MAXVAL, QVK_MINVAL};
    int done = src && dst && qvk_reduce(kop[op], (int)t, dst, src, lo, n, hi);
    if (done && ownr) scatter(res, &rr, 0, el, ownr);
    free(owna);
    free(ownr);
    if (done) return;
  }
  /* The walk: OUTER result elements, each over INNER elements of ARRAY. */
  shape inner, outer_a, outer_m;
  memset(&inner, 0, sizeof inner);
  memset(&outer_a, 0, sizeof outer_a);
  memset(&outer_m, 0, sizeof outer_m);
  int64_t n_outer, n_inner;
  if (d < 0) {
    n_outer = 1;
    n_inner = count_of(&a);
  } else {
    n_outer = count_of(&rr);
    n_inner = a.ex[d];
    outer_a.rank = outer_m.rank = a.rank - 1;
    for (int32_t f = 0, g = 0; f < a.rank; f++)
      if (f != d) outer_a.ex[g] = outer_m.ex[g] = a.ex[f], outer_a.mp[g] = a.mp[f], outer_m.mp[g] = m.mp[f], g++;
  }
  int scalar_mask = mask && m.rank == 0;
  int mask_all_false = scalar_mask && !(load(mt, mask).i & 1);
  for (int64_t o = 0; o < n_outer; o++) {
    int64_t abase = d < 0 ? 0 : offset_of(&outer_a, o);
    int64_t mbase = d < 0 || !mask || scalar_mask ? 0 : offset_of(&outer_m, o);
    num acc = zero();
    int found = 0, nan_seen = 0;
    if (op == R_PRODUCT || op == R_ALL) acc = one(t);
    for (int64_t k = 0; k < n_inner && !mask_all_false; k++) {
      int64_t aoff = d < 0 ? offset_of(&a, k) : abase + k * (int64_t)a.mp[d];
      if (mask && !scalar_mask) {
        int64_t moff = d < 0 ? offset_of(&m, k) : mbase + k * (int64_t)m.mp[d];
        if (!(load(mt, mask + moff).i & 1)) continue;
      }
      num x = load(et, array + aoff);
      switch (op) {
      case R_SUM: acc = add(t, acc, conv(et, t, x)); break;
      case R_PRODUCT: acc = mul(t, acc, conv(et, t, x)); break;
      case R_MAXVAL:
      case R_MINVAL:
        if (is_nan(t, x)) {
          nan_seen = 1;
          if (!found) acc = x;
        } else if (!found || cmp(t, x, acc) * (op == R_MAXVAL ? 1 : -1) > 0) {
          acc = x, found = 1;
        }
        break;
      case R_ALL:
        if (!(x.i & 1)) acc.i = 0;
        break;
      case R_ANY:
        if (x.i & 1) acc.i = 1;
        break;
      case R_COUNT:
        if (x.i & 1) acc.i++;
        break;
      }
    }
    if ((op == R_MAXVAL || op == R_MINVAL) && !found && !nan_seen) acc = extreme(t, op == R_MAXVAL ? 1 : -1);
    store(t, res + (rrank ? offset_of(&rr, o) : 0), acc);
  }
}

/* The size routines' common step: RES of rank RANK gets the extents EX,
 * lower bounds 1 and the multipliers of contiguous elements. */
static int32_t set_shape(const char* name, rtd* dres, int32_t rank, const int32_t* ex, int32_t len) {
  if (!dres || dres->rank != rank) tif_fail(name, "the result's descriptor does not have the result's rank");
  if (dres->length > 0) len = dres->length;
  int64_t mp = len, rvo = 0, n = 1;
  for (int32_t f = 0; f < rank; f++) {
    rtd_dim* k = &dres->dim[rank - 1 - f];
    k->lb = 1;
    k->ex = ex[f];
    k->mp = (int32_t)mp;
    rvo -= mp;
    mp *= ex[f];
    n *= ex[f];
    if (mp > 0x7fffffff) tif_fail(name, "the result is too large");
  }
  dres->rvo = (int32_t)rvo;
  return (int32_t)n;
}

int32_t _qvsmsz(rtd* dres, const rtd* darray, int32_t dim, const rtd* dmask) {
  (void)dmask;
  const char* name = "SUM";
  shape a = shape_of(name, "the array argument's descriptor is not sound", darray);
  if (dim < 1 || dim > a.rank) tif_fail(name, "DIM is not a dimension of the array");
  int32_t ex[RTD_MAX_RANK];
  drop_dim(&a, dim - 1, ex);
  return set_shape(name, dres, a.rank - 1, ex, a.len);
}

int32_t _qvalsz(rtd* dres, const rtd* dmask, int32_t dim) {
  const char* name = "ALL";
  shape a = shape_of(name, "MASK's descriptor is not sound", dmask);
  if (dim < 1 || dim > a.rank) tif_fail(name, "DIM is not a dimension of the array");
  int32_t ex[RTD_MAX_RANK];
  drop_dim(&a, dim - 1, ex);
  return set_shape(name, dres, a.rank - 1, ex, 4);
}

/* MATMUL's result extents; the ranks and the inner extents are checked. */
static int32_t matmul_shape(const char* name, const shape* a, const shape* b, int32_t* ex) {
  if (a->rank < 1 || a->rank > 2 || b->rank < 1 || b->rank > 2 || (a->rank == 1 && b->rank == 1))
    tif_fail(name, "the arguments do not have the ranks of a matrix product");
  int32_t inner_a = a->rank == 2 ? a->ex[1] : a->ex[0];
  if (inner_a != b->ex[0]) tif_fail(name, "the arguments' extents do not agree");
  if (a->rank == 2 && b->rank == 2) {
    ex[0] = a->ex[0], ex[1] = b->ex[1];
    return 2;
  }
  ex[0] = a->rank == 1 ? b->ex[1] : a->ex[0];
  return 1;
}

int32_t _qvmmsz(rtd* dres, const rtd* da, const rtd* db) {
  const char* name = "MATMUL";
  shape a = shape_of(name, "the first argument's descriptor is not sound", da);
  shape b = shape_of(name, "the second argument's descriptor is not sound", db);
  int32_t ex[2];
  int32_t rank = matmul_shape(name, &a, &b, ex);
  return set_shape(name, dres, rank, ex, a.len);
}

/* TRANSFER's result elements: SIZE when given, else enough elements of
 * MOLD's length to hold SOURCE. */
static int64_t source_bytes(const char* name, const rtd* dsource, int32_t fallback) {
  shape s = shape_of(name, "SOURCE's descriptor is not sound", dsource);
  int32_t len = dsource && dsource->length > 0 ? dsource->length : fallback;
  return count_of(&s) * len;
}

int32_t _qvtfsz(rtd* dres, const rtd* dsource, const rtd* dmold, const int32_t* size) {
  const char* name = "TRANSFER";
  int32_t len = dres && dres->length > 0 ? dres->length : dmold && dmold->length > 0 ? dmold->length : 1;
  int64_t n;
  if (size) {
    n = *size < 0 ? 0 : *size;
  } else {
    int64_t bytes = source_bytes(name, dsource, len);
    n = (bytes + len - 1) / len;
  }
  if (n > 0x7fffffff) tif_fail(name, "the result is too large");
  int32_t ex[1] = {(int32_t)n};
  return set_shape(name, dres, 1, ex, len);
}

/* ------------------------------------------------------------ MATMUL */

/* An operand as a contiguous ROWS x COLS matrix of type T: the argument
 * itself when it is one, else a copy (*own set) with each element
 * converted as the walk converts it; null when memory runs out.  A vector
 * argument is a matrix of one row (the first operand) or one column. */
static const char* mm_operand(tty t, tty tx, const char* px, const shape* x, int32_t rows, int32_t cols,
                              char** own) {
  *own = 0;
  if (tx == t && contiguous(x, 0, tsize[t])) return px;
  size_t sz = (size_t)tsize[t];
  char* buf = malloc((size_t)rows * (size_t)cols * sz + 1);
  if (!buf) return 0;
  int64_t rmp = x->rank == 2 ? x->mp[0] : 0, cmp = x->rank == 2 ? x->mp[1] : x->mp[0];
  if (x->rank == 1 && cols == 1) rmp = x->mp[0], cmp = 0;
  char* to = buf;
  for (int32_t j = 0; j < cols; j++)
    for (int32_t i = 0; i < rows; i++, to += sz) store(t, to, conv(tx, t, load(tx, px + i * rmp + j * cmp)));
  *own = buf;
  return buf;
}

/* MATMUL of numeric operands through the blocked kernel: the operands
 * contiguous (or copied so, converted to the result's type), the result
 * written in place when it is contiguous and shares no storage with them,
 * else through a buffer.  0 when it cannot (a LOGICAL product, no
 * memory): the caller then walks the elements. */
static int matmul_fast(tty t, char* res, const shape* r, int32_t rank, const char* pa, const char* pb,
                       const shape* a, const shape* b, tty ta, tty tb, int32_t n, int32_t m, int32_t p) {
  if (t > TZ32 || is_log(ta) || is_log(tb) || ta == TC || tb == TC) return 0;
  int32_t sz = tsize[t];
  int32_t rex[2] = {rank == 2 ? n : (a->rank == 1 ? p : n), p};
  int direct = contiguous(r, rex, sz) && !overlaps(res, r, rex, sz, pa, a, tsize[ta]) &&
               !overlaps(res, r, rex, sz, pb, b, tsize[tb]);
  char *owna, *ownb, *ownc = 0;
  const char* ka = mm_operand(t, ta, pa, a, n, m, &owna);
  const char* kb = ka ? mm_operand(t, tb, pb, b, m, p, &ownb) : 0;
  char* kc = res;
  if (kb && !direct) kc = ownc = malloc((size_t)n * (size_t)p * (size_t)sz + 1);
  if (!ka || !kb || !kc) {
    free(owna);
    if (ka) free(ownb);
    return 0;
  }
  qvk_matmul((int)t, kc, ka, kb, n, m, p);
  if (!direct) {
    /* element (i, j) of the product, or element i or j of a vector */
    for (int32_t j = 0; j < p; j++)
      for (int32_t i = 0; i < n; i++) {
        int64_t o = rank == 2 ? (int64_t)i * r->mp[0] + (int64_t)j * r->mp[1] : (int64_t)(a->rank == 1 ? j : i) * r->mp[0];
        memcpy(res + o, kc + ((size_t)j * (size_t)n + (size_t)i) * (size_t)sz, (size_t)sz);
      }
  }
  free(owna);
  free(ownb);
  free(ownc);
  return 1;
}

static void matmul(const char* name, tty t, char* res, const rtd* dres, const char* pa, const char* pb,
                   const rtd* da, const rtd* db) {
  if (!da || !db) tif_fail(name, "an argument has no descriptor");
  shape a = shape_of(name, "the first argument's descriptor is not sound", da);
  shape b = shape_of(name, "the second argument's descriptor is not sound", db);
  int32_t ex[2];
  int32_t rank = matmul_shape(name, &a, &b, ex);
  shape r = result_shape(name, dres, rank, ex);
  tty ta = desc_type(da, t), tb = desc_type(db, t);
  int32_t n = a.rank == 2 ? a.ex[0] : 1, m = b.ex[0], p = b.rank == 2 ? b.ex[1] : 1;
  if (matmul_fast(t, res, &r, rank, pa, pb, &a, &b, ta, tb, n, m, p)) return;
  for (int32_t j = 0; j < p; j++) {
    for (int32_t i = 0; i < n; i++) {
      num acc = zero();
      for (int32_t k = 0; k < m; k++) {
        int64_t oa = a.rank == 2 ? (int64_t)i * a.mp[0] + (int64_t)k * a.mp[1] : (int64_t)k * a.mp[0];
        int64_t ob = (int64_t)k * b.mp[0] + (b.rank == 2 ? (int64_t)j * b.mp[1] : 0);
        num x = conv(ta, t, load(ta, pa + oa)), y = conv(tb, t, load(tb, pb + ob));
        acc = is_log(t) ? (num){.i = acc.i | (x.i & y.i & 1)} : add(t, acc, mul(t, x, y));
      }
      int64_t or_;
      if (rank == 2)
        or_ = (int64_t)i * r.mp[0] + (int64_t)j * r.mp[1];
      else
        or_ = (int64_t)(a.rank == 1 ? j : i) * r.mp[0];
      store(t, res + or_, acc);
    }
  }
}

/* ------------------------------------------------------------ shifts */

/* The element length of an argument: its descriptor's, else the type's. */
static int32_t elem_len(const rtd* d, tty t) {
  if (d && d->length > 0) return d->length;
  return tsize[t];
}

static int64_t shift_of(const char* name, const char* shift, const rtd* dshift, const shape* ss, int64_t o) {
  if (!shift) tif_fail(name, "SHIFT is absent");
  tty st = desc_type(dshift, TI4);
  if (!is_int(st)) st = TI4;
  return load(st, shift + (ss->rank ? offset_of(ss, o) : 0)).i;
}

/* The shifts of a contiguous array into a contiguous result of the same
 * element length: the array seen as LO x N x HI elements, N along DIM.
 * With a scalar SHIFT every slab of LO elements moves whole (CSHIFT two
 * block copies per HI slice); an array SHIFT moves each line alone. */
static void shift_fast(const char* name, int eo, char* res, const char* array, const char* shift,
                       const char* boundary, const rtd* dshift, const shape* ss, const shape* bs, const shape* a,
                       int32_t d, int32_t len, int fill) {
  int64_t lo = extent_product(a, 0, d), n = a->ex[d], hi = extent_product(a, d + 1, a->rank);
  if (n == 0 || lo * hi == 0) return;
  int64_t slab = lo * len, line = n * slab;
  if (ss->rank == 0) {
    int64_t s = shift_of(name, shift, dshift, ss, 0);
    /* Result slabs [0, n - s) come from [s, n); CSHIFT's others from the
     * start; EOSHIFT's others are BOUNDARY. */
    if (!eo) {
      s %= n;
      if (s < 0) s += n;
    } else if (s >= n || s <= -n) {
      s = n;
    }
    for (int64_t h = 0; h < hi; h++) {
      char* to = res + h * line;
      const char* from = array + h * line;
      if (!eo) {
        memmove(to, from + s * slab, (size_t)((n - s) * slab));
        memmove(to + (n - s) * slab, from, (size_t)(s * slab));
        continue;
      }
      int64_t keep = n - (s < 0 ? -s : s), dst = s < 0 ? -s : 0, src = s < 0 ? 0 : s;
      memmove(to + dst * slab, from + src * slab, (size_t)(keep * slab));
      int64_t b0 = s < 0 ? 0 : keep, b1 = s < 0 ? -s : n;
      for (int64_t i = 0; i < lo; i++) {
        const char* bnd = boundary ? boundary + (bs->rank ? offset_of(bs, i + lo * h) : 0) : 0;
        for (int64_t k = b0; k < b1; k++) {
          if (bnd) copy_elem(to + k * slab + i * len, bnd, len);
          else memset(to + k * slab + i * len, fill, (size_t)len);
        }
      }
    }
    return;
  }
  for (int64_t h = 0; h < hi; h++)
    for (int64_t i = 0; i < lo; i++) {
      int64_t o = i + lo * h, s = shift_of(name, shift, dshift, ss, o);
      const char* bnd = eo && boundary ? boundary + (bs->rank ? offset_of(bs, o) : 0) : 0;
      char* to = res + h * line + i * len;
      const char* from = array + h * line + i * len;
      if (!eo) {
        s %= n;
        if (s < 0) s += n;
      }
      for (int64_t k = 0, f = s; k < n; k++, f++) {
        if (!eo && f >= n) f -= n;
        if (f >= 0 && f < n) copy_elem(to + k * slab, from + f * slab, len);
        else if (bnd) copy_elem(to + k * slab, bnd, len);
        else memset(to + k * slab, fill, (size_t)len);
      }
    }
}

/* CSHIFT (EO 0) and EOSHIFT (EO 1). */
static void shift_array(const char* name, int eo, tty t, char* res, const rtd* dres, const char* array,
                        const char* shift, const char* boundary, const int32_t* dim, const rtd* darray,
                        const rtd* dshift, const rtd* dboundary) {
  if (!darray) tif_fail(name, "the array argument has no descriptor");
  shape a = shape_of(name, "the array argument's descriptor is not sound", darray);
  if (a.rank < 1) tif_fail(name, "the array argument is not an array");
  int32_t d = dim ? *dim - 1 : 0;
  if (d < 0 || d >= a.rank) tif_fail(name, "DIM is not a dimension of the array");
  shape ss = side_shape(name, "SHIFT does not conform to the array", dshift, &a, d);
  shape bs;
  memset(&bs, 0, sizeof bs);
  if (eo && boundary) bs = side_shape(name, "BOUNDARY does not conform to the array", dboundary, &a, d);
  shape r = result_shape(name, dres, a.rank, a.ex);
  int32_t len = elem_len(darray, t);
  int32_t rlen = t == TC ? elem_len(dres, t) : tsize[t];
  /* A BOUNDARY of CHARACTER or derived type always comes with its
   * descriptor; one without is what the compiler passes for an absent
   * BOUNDARY, and the elements are then blanks or zeros. */
  if (t == TC && !dboundary) boundary = 0;
  int32_t blen = t == TC && boundary ? elem_len(dboundary, t) : len;
  if (t != TC) len = rlen = blen = tsize[t];
  if (t == TC && (len <= 0 || rlen <= 0 || blen <= 0)) tif_fail(name, "the element length is unknown");
  /* CHARACTER elements are padded with blanks, derived-type ones with zeros. */
  int fill = darray->data_type == 2 || darray->data_type == 10 ? ' ' : 0;
  shape oa, orr;
  memset(&oa, 0, sizeof oa);
  memset(&orr, 0, sizeof orr);
  oa.rank = orr.rank = a.rank - 1;
  for (int32_t f = 0, g = 0; f < a.rank; f++)
    if (f != d) oa.ex[g] = orr.ex[g] = a.ex[f], oa.mp[g] = a.mp[f], orr.mp[g] = r.mp[f], g++;
  int64_t n_outer = count_of(&oa), n = a.ex[d];
  if (t != TC || (len == rlen && (!eo || !boundary || blen == rlen))) {
    /* the array, or a contiguous copy, into the result or a buffer */
    char *owna = 0, *ownr = 0;
    const char* src = array;
    char* dst = res;
    if (!contiguous(&a, 0, len)) src = owna = gather(array, &a, 0, len);
    if (!contiguous(&r, a.ex, rlen) || (!owna && overlaps(res, &r, a.ex, rlen, array, &a, len)))
      dst = ownr = malloc((size_t)(count_of(&a) * rlen) + 1);
    if (src && dst) {
      shift_fast(name, eo, dst, src, shift, boundary, dshift, &ss, &bs, &a, d, len, t == TC ? fill : 0);
      if (ownr) scatter(res, &r, a.ex, rlen, ownr);
    }
    free(owna);
    free(ownr);
    if (src && dst) return;
  }
  for (int64_t o = 0; o < n_outer; o++) {
    int64_t s = shift_of(name, shift, dshift, &ss, o);
    int64_t abase = offset_of(&oa, o), rbase = offset_of(&orr, o);
    const char* bnd = boundary ? boundary + (bs.rank ? offset_of(&bs, o) : 0) : 0;
    for (int64_t k = 0; k < n; k++) {
      char* to = res + rbase + k * (int64_t)r.mp[d];
      int64_t from = k + s;
      const char* src;
      int32_t slen = len;
      if (!eo) {
        from %= n;
        if (from < 0) from += n;
        src = array + abase + from * (int64_t)a.mp[d];
      } else if (from >= 0 && from < n) {
        src = array + abase + from * (int64_t)a.mp[d];
      } else if (bnd) {
        src = bnd, slen = blen;
      } else {
        /* No BOUNDARY: zero, .FALSE. or blanks. */
        memset(to, t == TC ? fill : 0, (size_t)rlen);
        continue;
      }
      if (t == TC) {
        int32_t c = slen < rlen ? slen : rlen;
        memmove(to, src, (size_t)c);
        if (c < rlen) memset(to + c, fill, (size_t)(rlen - c));
      } else {
        memmove(to, src, (size_t)rlen);
      }
    }
  }
}

/* ------------------------------------------------------------ SPREAD, TRANSFER */

void _spread_(void* res, rtd* dres, const void* source, const int32_t* dim, const int32_t* ncopies,
              const rtd* dsource, const rtd* ddim, const rtd* dncopies) {
  (void)ddim, (void)dncopies;
  const char* name = "SPREAD";
  if (!dim || !ncopies) tif_fail(name, "DIM or NCOPIES is absent");
  shape s = shape_of(name, "SOURCE's descriptor is not sound", dsource);
  if (s.rank >= RTD_MAX_RANK) tif_fail(name, "SOURCE has too many dimensions");
  int32_t d = *dim - 1;
  if (d < 0 || d > s.rank) tif_fail(name, "DIM is not a dimension of the result");
  int32_t nc = *ncopies < 0 ? 0 : *ncopies;
  int32_t ex[RTD_MAX_RANK];
  for (int32_t f = 0, g = 0; f <= s.rank; f++) ex[f] = f == d ? nc : s.ex[g++];
  shape r = result_shape(name, dres, s.rank + 1, ex);
  int32_t len = dsource && dsource->length > 0 ? dsource->length : dres->length;
  int32_t rlen = dres->length > 0 ? dres->length : len;
  if (len <= 0 || rlen <= 0) tif_fail(name, "the element length is unknown");
  shape rs; /* the result without DIM, walked like SOURCE */
  memset(&rs, 0, sizeof rs);
  rs.rank = s.rank;
  for (int32_t f = 0, g = 0; f <= s.rank; f++)
    if (f != d) rs.ex[g] = s.ex[g], rs.mp[g] = r.mp[f], g++;
  int64_t n = count_of(&s);
  int32_t c = len < rlen ? len : rlen;
  /* The fast path: SOURCE and the result contiguous, of one element length:
   * the result is LO x NCOPIES x HI elements, LO the extents of SOURCE
   * before DIM, and each slab of LO elements is copied NCOPIES times. */
  if (len == rlen) {
    /* SOURCE, or a contiguous copy, into the result or a buffer */
    char *owns = 0, *ownr = 0;
    const char* src = (const char*)source;
    char* dst = (char*)res;
    if (!contiguous(&s, 0, len)) src = owns = gather(src, &s, 0, len);
    if (!contiguous(&r, ex, rlen) || (!owns && overlaps((const char*)res, &r, ex, rlen, src, &s, len)))
      dst = ownr = malloc((size_t)(n * nc * rlen) + 1);
    if (src && dst) {
      int64_t lo = extent_product(&s, 0, d), hi = n && lo ? n / lo : 0, slab = lo * len;
      for (int64_t h = 0; h < hi; h++) {
        const char* from = src + h * slab;
        char* to = dst + h * nc * slab;
        if (lo == 1) {
          for (int32_t k = 0; k < nc; k++) copy_elem(to + (int64_t)k * len, from, len);
        } else {
          for (int32_t k = 0; k < nc; k++) memcpy(to + (int64_t)k * slab, from, (size_t)slab);
        }
      }
      if (ownr) scatter((char*)res, &r, ex, rlen, ownr);
    }
    free(owns);
    free(ownr);
    if (src && dst) return;
  }
  for (int64_t i = 0; i < n; i++) {
    const char* from = (const char*)source + (s.rank ? offset_of(&s, i) : 0);
    char* base = (char*)res + offset_of(&rs, i);
    for (int32_t k = 0; k < nc; k++) {
      char* to = base + (int64_t)k * r.mp[d];
      memmove(to, from, (size_t)c);
      if (c < rlen) memset(to + c, dsource && dsource->data_type == 2 ? ' ' : 0, (size_t)(rlen - c));
    }
  }
}

void _qvtfi1(void* res, rtd* dres, const void* source, const void* mold, const int32_t* size,
             const rtd* dsource, const rtd* dmold, const rtd* dsize) {
  (void)mold, (void)dsize;
  const char* name = "TRANSFER";
  shape s = shape_of(name, "SOURCE's descriptor is not sound", dsource);
  int32_t slen = dsource && dsource->length > 0 ? dsource->length : 0;
  int32_t rlen = dres && dres->length > 0 ? dres->length : dmold && dmold->length > 0 ? dmold->length : 0;
  int array_result = size || (dres && dres->rank > 0) || (dmold && dmold->rank > 0);
  /* A scalar result of a zero-length MOLD (CHARACTER(LEN=0)) has no bytes. */
  if (!array_result && rlen <= 0 && dmold && dmold->length == 0 && (!dres || dres->length == 0)) return;
  if (slen <= 0 || rlen <= 0) tif_fail(name, "the element length is unknown");
  int64_t nres = 1;
  shape r;
  memset(&r, 0, sizeof r);
  if (array_result) {
    int64_t want;
    if (size) {
      want = *size < 0 ? 0 : *size;
    } else {
      want = (count_of(&s) * slen + rlen - 1) / rlen;
    }
    if (want > 0x7fffffff) tif_fail(name, "the result is too large");
    int32_t ex[1] = {(int32_t)want};
    r = result_shape(name, dres, 1, ex);
    nres = want;
  }
  /* Byte by byte: SOURCE's elements in order into the result's; what
   * SOURCE does not fill is zero. */
  int64_t total = count_of(&s) * slen, at = 0;
  for (int64_t i = 0; i < nres; i++) {
    char* to = (char*)res + (array_result ? offset_of(&r, i) : 0);
    for (int32_t b = 0; b < rlen; b++, at++) {
      if (at < total) {
        int64_t e = at / slen;
        to[b] = ((const char*)source)[(s.rank ? offset_of(&s, e) : 0) + at % slen];
      } else {
        to[b] = 0;
      }
    }
  }
}

/* ------------------------------------------------------------ the entries */

#define RED_ENTRY(stem, op, label, sfx, t)                                                                  \
  void _qv##stem##sfx(void* res, rtd* dres, const void* array, const int32_t* dim, const void* mask,            \
                      const rtd* darray, const rtd* ddim, const rtd* dmask) {                                   \
    (void)ddim;                                                                                                 \
    reduce(label, op, t, (char*)res, dres, (const char*)array, dim, (const char*)mask, darray, dmask);         \
  }
#define LOG_ENTRY(stem, op, label, sfx, t)                                                                   \
  void _qv##stem##sfx(void* res, rtd* dres, const void* mask, const int32_t* dim, const rtd* dmask,            \
                      const rtd* ddim) {                                                                        \
    (void)ddim;                                                                                                 \
    reduce(label, op, t, (char*)res, dres, (const char*)mask, dim, 0, dmask, 0);                               \
  }
#define MM_ENTRY(sfx, t)                                                                                      \
  void _qvmm##sfx(void* res, rtd* dres, const void* a, const void* b, const rtd* da, const rtd* db) {           \
    matmul("MATMUL", t, (char*)res, dres, (const char*)a, (const char*)b, da, db);                             \
  }
#define CS_ENTRY(sfx, t)                                                                                      \
  void _qvcs##sfx(void* res, rtd* dres, const void* array, const void* shift, const int32_t* dim,              \
                  const rtd* darray, const rtd* dshift, const rtd* ddim) {                                      \
    (void)ddim;                                                                                                 \
    shift_array("CSHIFT", 0, t, (char*)res, dres, (const char*)array, (const char*)shift, 0, dim, darray,     \
                dshift, 0);                                                                                     \
  }
#define ES_ENTRY(sfx, t)                                                                                      \
  void _qves##sfx(void* res, rtd* dres, const void* array, const void* shift, const void* boundary,            \
                  const int32_t* dim, const rtd* darray, const rtd* dshift, const rtd* dboundary,               \
                  const rtd* ddim) {                                                                            \
    (void)ddim;                                                                                                 \
    shift_array("EOSHIFT", 1, t, (char*)res, dres, (const char*)array, (const char*)shift,                    \
                (const char*)boundary, dim, darray, dshift, dboundary);                                         \
  }

#define NUMERIC(X, a, b, c)                                                                                   \
  X(a, b, c, i1, TI1) X(a, b, c, i2, TI2) X(a, b, c, i4, TI4) X(a, b, c, i8, TI8) X(a, b, c, r4, TR4)          \
  X(a, b, c, r8, TR8) X(a, b, c, r16, TR16) X(a, b, c, x8, TZ8) X(a, b, c, x16, TZ16) X(a, b, c, x32, TZ32)
#define ORDERED(X, a, b, c)                                                                                   \
  X(a, b, c, i1, TI1) X(a, b, c, i2, TI2) X(a, b, c, i4, TI4) X(a, b, c, i8, TI8) X(a, b, c, r4, TR4)          \
  X(a, b, c, r8, TR8) X(a, b, c, r16, TR16)
#define LOGICAL(X, a, b, c) X(a, b, c, l1, TL1) X(a, b, c, l2, TL2) X(a, b, c, l4, TL4) X(a, b, c, l8, TL8)
#define INTEGER(X, a, b, c) X(a, b, c, i1, TI1) X(a, b, c, i2, TI2) X(a, b, c, i4, TI4) X(a, b, c, i8, TI8)

NUMERIC(RED_ENTRY, sm, R_SUM, "SUM")
NUMERIC(RED_ENTRY, pr, R_PRODUCT, "PRODUCT")
ORDERED(RED_ENTRY, mx, R_MAXVAL, "MAXVAL")
ORDERED(RED_ENTRY, mn, R_MINVAL, "MINVAL")
LOGICAL(LOG_ENTRY, al, R_ALL, "ALL")
LOGICAL(LOG_ENTRY, an, R_ANY, "ANY")
INTEGER(LOG_ENTRY, cn, R_COUNT, "COUNT")

#define ONE(a, b, c, sfx, t) a(sfx, t)
NUMERIC(ONE, MM_ENTRY, 0, 0)
LOGICAL(ONE, MM_ENTRY, 0, 0)
NUMERIC(ONE, CS_ENTRY, 0, 0)
LOGICAL(ONE, CS_ENTRY, 0, 0)
CS_ENTRY(c, TC)
NUMERIC(ONE, ES_ENTRY, 0, 0)
LOGICAL(ONE, ES_ENTRY, 0, 0)
ES_ENTRY(c, TC)
