/* The transformational intrinsics on hand-built descriptors, against the
 * values gfortran prints for the same data (the Fortran source is in the
 * comments). */
#include "rtcheck.h"
#include "runtime/lib/qvtif.h"
#include "runtime/lib/qvtifk.h"
#include "runtime/rtd.h"

#include <math.h>

typedef struct {
  rtd h;
  rtd_dim d[7];
} D;

enum { T_INT = 13, T_REAL = 14, T_LOG = 16, T_CHAR = 2 };

/* A contiguous array of RANK dimensions whose extents EX are in Fortran
 * order (dimension 1 first); lower bounds 1. */
static D mk(int type, int32_t len, int32_t rank, const int32_t* ex) {
  D r;
  memset(&r, 0, sizeof r);
  r.h.desc_type = rank ? RTD_ARRAY : RTD_SCALAR;
  r.h.data_type = (uint8_t)type;
  r.h.reserved = 1;
  r.h.length = len;
  r.h.rank = rank;
  int32_t mp = len;
  for (int32_t f = 0; f < rank; f++) {
    r.d[rank - 1 - f].lb = 1;
    r.d[rank - 1 - f].ex = ex[f];
    r.d[rank - 1 - f].mp = mp;
    r.h.rvo -= mp;
    mp *= ex[f];
  }
  return r;
}
static D mk1(int type, int32_t len, int32_t e1) { return mk(type, len, 1, &e1); }
static D mk2(int type, int32_t len, int32_t e1, int32_t e2) {
  int32_t ex[2] = {e1, e2};
  return mk(type, len, 2, ex);
}

static char out[1024];
static const char* fmt_r8(const double* v, int n) {
  out[0] = 0;
  for (int i = 0; i < n; i++) sprintf(out + strlen(out), "%8.2f", v[i]);
  return out;
}
static const char* fmt_i4(const int32_t* v, int n) {
  out[0] = 0;
  for (int i = 0; i < n; i++) sprintf(out + strlen(out), " %d", (int)v[i]);
  return out;
}
static const char* fmt_l4(const int32_t* v, int n) {
  out[0] = 0;
  for (int i = 0; i < n; i++) strcat(out, v[i] & 1 ? "T" : "F");
  return out;
}

/* x(i,j) = 10 i + j + 0.5 for x(3,4); m = x > 22. */
static double x[12];
static int32_t m[12];
static D dx, dm;

/* The error paths: each ends the program with status 2. */
static void bad_mask(void) {
  double r[4];
  D dr = mk1(T_REAL, 8, 4), dbad = mk2(T_LOG, 4, 3, 3);
  int32_t dim = 1;
  _qvsmr8(r, &dr.h, x, &dim, m, &dx.h, 0, &dbad.h);
}
static void small_result(void) {
  double r[3];
  D dr = mk1(T_REAL, 8, 3);
  int32_t dim = 1;
  _qvsmr8(r, &dr.h, x, &dim, 0, &dx.h, 0, 0);
}
static void bad_shift(void) {
  double r[12];
  int32_t s[3] = {0, 0, 0}, dim = 1;
  D dr = mk2(T_REAL, 8, 3, 4), ds = mk1(T_INT, 4, 3);
  _qvcsr8(r, &dr.h, x, s, &dim, &dx.h, &ds.h, 0);
}
static void bad_boundary(void) {
  double r[12], b[2] = {0, 0};
  int32_t s = 1, dim = 1;
  D dr = mk2(T_REAL, 8, 3, 4), db = mk1(T_REAL, 8, 2), dsc = mk(T_INT, 4, 0, 0);
  _qvesr8(r, &dr.h, x, &s, b, &dim, &dx.h, &dsc.h, &db.h, 0);
}
static void bad_matmul(void) {
  int32_t a[6] = {0}, b[6] = {0}, r[4];
  D da = mk2(T_INT, 4, 2, 3), db = mk2(T_INT, 4, 2, 3), dr = mk2(T_INT, 4, 2, 3);
  _qvmmi4(r, &dr.h, a, b, &da.h, &db.h);
}
static void bad_dim(void) {
  double r[4];
  D dr = mk1(T_REAL, 8, 4);
  int32_t dim = 3;
  _qvsmr8(r, &dr.h, x, &dim, 0, &dx.h, 0, 0);
}

/* The MATMUL kernels of REAL(8) and REAL(4), at the widest vector code the
 * processor has without fused multiply-adds, against the element-by-element
 * sum from k = 1 upwards: equal to the bit, on values that round, over
 * extents that leave partial strips of rows, a partial group of columns
 * and two blocks of k.  (rt_tifk_test.c checks the fused kernels within
 * the rounding bound.) */
static void matmul_exact(void) {
  enum { N = 133, M = 300, P = 7 };
  static double a[N * M], b[M * P], c[N * P], w[N * P];
  static float af[N * M], bf[M * P], cf[N * P], wf[N * P];
  uint32_t x = 12345;
  for (int i = 0; i < N * M; i++) {
    x = x * 1103515245u + 12345u;
    a[i] = (double)(x >> 8) / 16777216.0 - 0.3;
    af[i] = (float)a[i];
  }
  for (int i = 0; i < M * P; i++) {
    x = x * 1103515245u + 12345u;
    b[i] = (double)(x >> 8) / 8388608.0 + 0.1;
    bf[i] = (float)b[i];
  }
  for (int j = 0; j < P; j++)
    for (int i = 0; i < N; i++) {
      double s = 0;
      float t = 0;
      for (int k = 0; k < M; k++) {
        s += a[i + k * N] * b[k + j * M];
        t += af[i + k * N] * bf[k + j * M];
      }
      w[i + j * N] = s;
      wf[i + j * N] = t;
    }
  int level = qvk_vector_level(-1);
  qvk_vector_level(level < QVK_AVX2 ? level : QVK_AVX2);
  qvk_matmul(QVK_R8, c, a, b, N, M, P);
  qvk_matmul(QVK_R4, cf, af, bf, N, M, P);
  qvk_vector_level(level);
  CHECK(memcmp(c, w, sizeof c) == 0);
  CHECK(memcmp(cf, wf, sizeof cf) == 0);
}

int main(void) {
  matmul_exact();
  for (int j = 1; j <= 4; j++)
    for (int i = 1; i <= 3; i++) {
      x[(i - 1) + 3 * (j - 1)] = i * 10 + j + 0.5;
      m[(i - 1) + 3 * (j - 1)] = x[(i - 1) + 3 * (j - 1)] > 22.0;
    }
  dx = mk2(T_REAL, 8, 3, 4);
  dm = mk2(T_LOG, 4, 3, 4);
  double r4[4], r3[3];
  D dr4 = mk1(T_REAL, 8, 4), dr3 = mk1(T_REAL, 8, 3);
  int32_t one = 1, two = 2;

  /* sum(x, dim=1), sum(x, dim=2), sum(x, dim=1, mask=m) */
  _qvsmr8(r4, &dr4.h, x, &one, 0, &dx.h, 0, 0);
  CHECK_STR(fmt_r8(r4, 4), "   64.50   67.50   70.50   73.50");
  _qvsmr8(r3, &dr3.h, x, &two, 0, &dx.h, 0, 0);
  CHECK_STR(fmt_r8(r3, 3), "   52.00   92.00  132.00");
  _qvsmr8(r4, &dr4.h, x, &one, m, &dx.h, 0, &dm.h);
  CHECK_STR(fmt_r8(r4, 4), "   31.50   55.00   57.00   59.00");
  /* product(x, dim=2) '(3F10.2)' */
  _qvprr8(r3, &dr3.h, x, &two, 0, &dx.h, 0, 0);
  sprintf(out, "%10.2f%10.2f%10.2f", r3[0], r3[1], r3[2]);
  CHECK_STR(out, "  28139.06 278519.061183199.06");
  /* maxval(x, dim=1, mask=m), minval(x, dim=2) */
  _qvmxr8(r4, &dr4.h, x, &one, m, &dx.h, 0, &dm.h);
  CHECK_STR(fmt_r8(r4, 4), "   31.50   32.50   33.50   34.50");
  _qvmnr8(r3, &dr3.h, x, &two, 0, &dx.h, 0, 0);
  CHECK_STR(fmt_r8(r3, 3), "   11.50   21.50   31.50");
  /* A scalar mask .FALSE. selects nothing: sum 0, maxval -HUGE. */
  int32_t f = 0;
  D dsl = mk(T_LOG, 4, 0, 0);
  _qvsmr8(r4, &dr4.h, x, &one, &f, &dx.h, 0, &dsl.h);
  CHECK(r4[0] == 0 && r4[3] == 0);
  _qvmxr8(r4, &dr4.h, x, &one, &f, &dx.h, 0, &dsl.h);
  CHECK(r4[0] == -1.7976931348623157e308);

  /* all(m, dim=1), any(m, dim=2), count(m, dim=1), count(m, dim=2) */
  int32_t l4[4], l3[3], c4[4], c3[3];
  D dl4 = mk1(T_LOG, 4, 4), dl3 = mk1(T_LOG, 4, 3), di4 = mk1(T_INT, 4, 4), di3 = mk1(T_INT, 4, 3);
  _qvall4(l4, &dl4.h, m, &one, &dm.h, 0);
  CHECK_STR(fmt_l4(l4, 4), "FFFF");
  _qvanl4(l3, &dl3.h, m, &two, &dm.h, 0);
  CHECK_STR(fmt_l4(l3, 3), "FTT");
  _qvcni4(c4, &di4.h, m, &one, &dm.h, 0);
  CHECK_STR(fmt_i4(c4, 4), " 1 2 2 2");
  _qvcni4(c3, &di3.h, m, &two, &dm.h, 0);
  CHECK_STR(fmt_i4(c3, 3), " 0 3 4");
  /* A LOGICAL(1) mask read through its descriptor's length. */
  int8_t m1[3] = {1, 0, 1};
  int16_t c2;
  D dm1 = mk1(T_LOG, 1, 3);
  _qvcni2(&c2, 0, m1, &one, &dm1.h, 0);
  CHECK(c2 == 2);

  /* matmul(a, b), matmul(v, b), matmul(a, v); a real matrix times an
   * integer vector gives REAL(4). */
  int32_t a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {1, 0, 2, 1, 3, -1}, v[3] = {1, 2, 3}, p[4];
  D da = mk2(T_INT, 4, 2, 3), db = mk2(T_INT, 4, 3, 2), dv = mk1(T_INT, 4, 3), dp = mk2(T_INT, 4, 2, 2);
  D dp1 = mk1(T_INT, 4, 2);
  _qvmmi4(p, &dp.h, a, b, &da.h, &db.h);
  CHECK_STR(fmt_i4(p, 4), " 11 14 5 8");
  _qvmmi4(p, &dp1.h, v, b, &dv.h, &db.h);
  CHECK_STR(fmt_i4(p, 2), " 7 4");
  _qvmmi4(p, &dp1.h, a, v, &da.h, &dv.h);
  CHECK_STR(fmt_i4(p, 2), " 22 28");
  float fm[4] = {1.5f, 2.0f, 0.5f, 1.0f}, fr[2];
  int32_t iv[2] = {2, 3};
  D dfm = mk2(T_REAL, 4, 2, 2), div = mk1(T_INT, 4, 2), dfr = mk1(T_REAL, 4, 2);
  _qvmmr4(fr, &dfr.h, fm, iv, &dfm.h, &div.h);
  CHECK(fr[0] == 4.5f && fr[1] == 7.0f);

  /* cshift(x, 1, dim=1), cshift(x, -1, dim=2), cshift(x, s, dim=1) */
  double y[12];
  D dy = mk2(T_REAL, 8, 3, 4), dsi = mk(T_INT, 4, 0, 0);
  int32_t minus1 = -1, sh[4] = {1, -1, 2, 0};
  D dsh = mk1(T_INT, 4, 4);
  _qvcsr8(y, &dy.h, x, &one, &one, &dx.h, &dsi.h, 0);
  CHECK_STR(fmt_r8(y, 12), "   21.50   31.50   11.50   22.50   32.50   12.50   23.50   33.50   13.50   24.50   34.50   14.50");
  _qvcsr8(y, &dy.h, x, &minus1, &two, &dx.h, &dsi.h, 0);
  CHECK_STR(fmt_r8(y, 12), "   14.50   24.50   34.50   11.50   21.50   31.50   12.50   22.50   32.50   13.50   23.50   33.50");
  _qvcsr8(y, &dy.h, x, sh, &one, &dx.h, &dsh.h, 0);
  CHECK_STR(fmt_r8(y, 12), "   21.50   31.50   11.50   32.50   12.50   22.50   33.50   13.50   23.50   14.50   24.50   34.50");
  /* eoshift(x, 2, dim=1), eoshift(x, -1, 9.0d0, dim=2) */
  _qvesr8(y, &dy.h, x, &two, 0, &one, &dx.h, &dsi.h, 0, 0);
  CHECK_STR(fmt_r8(y, 12), "   31.50    0.00    0.00   32.50    0.00    0.00   33.50    0.00    0.00   34.50    0.00    0.00");
  double nine = 9.0;
  D dsr = mk(T_REAL, 8, 0, 0);
  _qvesr8(y, &dy.h, x, &minus1, &nine, &two, &dx.h, &dsi.h, &dsr.h, 0);
  CHECK_STR(fmt_r8(y, 12), "    9.00    9.00    9.00   11.50   21.50   31.50   12.50   22.50   32.50   13.50   23.50   33.50");
  /* eoshift(c, 1), eoshift(c, -1, 'zz') of CHARACTER(2) c(3) */
  char c[6] = {'a', 'b', 'c', 'd', 'e', 'f'}, cr[7] = {0};
  D dc = mk1(T_CHAR, 2, 3), dzz = mk(T_CHAR, 2, 0, 0);
  _qvesc(cr, &dc.h, c, &one, 0, 0, &dc.h, &dsi.h, 0, 0);
  CHECK_STR(cr, "cdef  ");
  _qvesc(cr, &dc.h, c, &minus1, "zz", 0, &dc.h, &dsi.h, &dzz.h, 0);
  CHECK_STR(cr, "zzabcd");
  /* A section x(1:3:2, :) read through its multipliers: sum(., dim=1). */
  D dsec = mk2(T_REAL, 8, 2, 4);
  dsec.d[1].mp = 16, dsec.d[0].mp = 24;
  _qvsmr8(r4, &dr4.h, x, &one, 0, &dsec.h, 0, 0);
  CHECK_STR(fmt_r8(r4, 4), "   43.00   45.00   47.00   49.00");

  /* spread(v, 1, 2), spread(v, 2, 2); spread of a scalar */
  int32_t sp[6];
  D dsp = mk2(T_INT, 4, 2, 3), dsp2 = mk2(T_INT, 4, 3, 2);
  _spread_(sp, &dsp.h, v, &one, &two, &dv.h, 0, 0);
  CHECK_STR(fmt_i4(sp, 6), " 1 1 2 2 3 3");
  _spread_(sp, &dsp2.h, v, &two, &two, &dv.h, 0, 0);
  CHECK_STR(fmt_i4(sp, 6), " 1 2 3 1 2 3");
  int32_t seven = 7, three = 3;
  D dsp3 = mk1(T_INT, 4, 3);
  _spread_(sp, &dsp3.h, &seven, &one, &three, &dsi.h, 0, 0);
  CHECK_STR(fmt_i4(sp, 3), " 7 7 7");

  /* transfer(r(1:5:2), 0, 3), transfer(1.0, 0) */
  float rr[5] = {1, 2, 3, 4, 5};
  int32_t t3[3], t1;
  D dsrc = mk1(T_REAL, 4, 3), dt3 = mk1(T_INT, 4, 3), dmold = mk(T_INT, 4, 0, 0), dsf = mk(T_REAL, 4, 0, 0);
  dsrc.d[0].mp = 8;
  _qvtfi1(t3, &dt3.h, rr, &t1, &three, &dsrc.h, &dmold.h, 0);
  CHECK_STR(fmt_i4(t3, 3), " 1065353216 1077936128 1084227584");
  float onef = 1.0f;
  _qvtfi1(&t1, 0, &onef, &t1, 0, &dsf.h, &dmold.h, 0);
  CHECK(t1 == 1065353216);

  /* MAXVAL and MINVAL of no elements: the numeric model's extremes; NaN is
   * passed over unless every element is NaN (as gfortran). */
  int32_t ie, iz = 0;
  D dempty = mk1(T_INT, 4, 0);
  _qvmxi4(&ie, 0, v, &one, 0, &dempty.h, 0, 0);
  CHECK(ie == INT32_MIN);
  _qvmni4(&ie, 0, v, &one, 0, &dempty.h, 0, 0);
  CHECK(ie == INT32_MAX);
  float fe;
  D dfe = mk1(T_REAL, 4, 0);
  _qvmxr4(&fe, 0, rr, &one, 0, &dfe.h, 0, 0);
  CHECK(fe == -3.40282347e38f);
  float nanv[3] = {NAN, 2.0f, NAN};
  D dn = mk1(T_REAL, 4, 3);
  _qvmxr4(&fe, 0, nanv, &one, 0, &dn.h, 0, 0);
  CHECK(fe == 2.0f);
  nanv[1] = NAN;
  _qvmxr4(&fe, 0, nanv, &one, 0, &dn.h, 0, 0);
  CHECK(fe != fe);
  (void)iz;

  /* Other result types: COMPLEX(8) and REAL(16) sums (the double-double
   * keeps 1 + 2**-80), an INTEGER(8) product, a LOGICAL MATMUL. */
  float z[4] = {1, 2, 3, -4}, zs[2];
  D dz = mk1(15, 8, 2);
  _qvsmx8(zs, 0, z, &one, 0, &dz.h, 0, 0);
  CHECK(zs[0] == 4 && zs[1] == -2);
  _qvprx8(zs, 0, z, &one, 0, &dz.h, 0, 0);
  CHECK(zs[0] == 11 && zs[1] == 2); /* (1+2i)(3-4i) */
  qvf_r16 q[2] = {{1.0, 0.0}, {0x1p-80, 0.0}}, qs;
  D dq = mk1(T_REAL, 16, 2);
  _qvsmr16(&qs, 0, q, &one, 0, &dq.h, 0, 0);
  CHECK(qs.hi == 1.0 && qs.lo == 0x1p-80);
  int64_t big[3] = {1000000, 1000000, 3}, pb;
  D dbig = mk1(T_INT, 8, 3);
  _qvpri8(&pb, 0, big, &one, 0, &dbig.h, 0, 0);
  CHECK(pb == 3000000000000LL);
  int32_t la[4] = {1, 0, 0, 1}, lb[2] = {0, 1}, lr[2];
  D dla = mk2(T_LOG, 4, 2, 2), dlb = mk1(T_LOG, 4, 2), dlr = mk1(T_LOG, 4, 2);
  _qvmml4(lr, &dlr.h, la, lb, &dla.h, &dlb.h);
  CHECK(lr[0] == 0 && lr[1] == 1);

  /* The size routines fill a rank-1 temporary's descriptor. */
  D tmp;
  memset(&tmp, 0, sizeof tmp);
  tmp.h.rank = 1, tmp.h.length = 8;
  CHECK(_qvsmsz(&tmp.h, &dx.h, 2, 0) == 3);
  CHECK(tmp.d[0].lb == 1 && tmp.d[0].ex == 3 && tmp.d[0].mp == 8 && tmp.h.rvo == -8);
  tmp.h.length = 4;
  CHECK(_qvalsz(&tmp.h, &dm.h, 1) == 4 && tmp.d[0].ex == 4);
  D tmp2;
  memset(&tmp2, 0, sizeof tmp2);
  tmp2.h.rank = 2, tmp2.h.length = 4;
  CHECK(_qvmmsz(&tmp2.h, &da.h, &db.h) == 4);
  CHECK(tmp2.d[1].ex == 2 && tmp2.d[0].ex == 2 && tmp2.d[0].mp == 8);
  tmp.h.length = 4;
  CHECK(_qvtfsz(&tmp.h, &dsrc.h, &dmold.h, 0) == 3);
  CHECK(_qvtfsz(&tmp.h, &dsrc.h, &dmold.h, &seven) == 7);

  /* Errors end the program before anything is written. */
  struct {
    void (*fn)(void);
    const char* msg;
  } errs[] = {
      {bad_mask, "SUM: MASK does not conform to the array\n"},
      {small_result, "SUM: the result's descriptor is too small for the result\n"},
      {bad_shift, "CSHIFT: SHIFT does not conform to the array\n"},
      {bad_boundary, "EOSHIFT: BOUNDARY does not conform to the array\n"},
      {bad_matmul, "MATMUL: the arguments' extents do not agree\n"},
      {bad_dim, "SUM: DIM is not a dimension of the array\n"},
  };
  for (size_t i = 0; i < sizeof errs / sizeof errs[0]; i++) {
    ChildResult cr2 = run_child(errs[i].fn);
    CHECK(cr2.code == 2);
    CHECK_STR(cr2.err, errs[i].msg);
  }
  return finish("rt_tif");
}
