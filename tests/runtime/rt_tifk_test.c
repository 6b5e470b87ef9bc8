/* The transformational kernels at each vector level the processor has:
 * MATMUL and the reductions against plain loops that add in the order of
 * the element-by-element walk.  Without fused multiply-adds every level
 * must give the same bits; with them MATMUL stays within the rounding
 * bound of its sums.  The extents cross the kernels' strips, tiles and
 * blocks and leave tails of every length. */
#include "rtcheck.h"
#include "runtime/lib/qvtifk.h"

#include <math.h>

/* Values in (-1, 1) of 48 random bits, so that products are inexact and
 * a fused multiply-add shows. */
static uint32_t seed = 12345;
/* The unsigned product wraps modulo 2^32, and the shift drops the low 8 bits, which repeat soonest
   in a generator of this kind. The result is a multiple of 2^-24 from 0 up to but not including 1.
   The shared seed makes the data depend on the order of the checks, so adding one changes the
   values that later ones see. */
static double rnd24(void) {
  seed = seed * 1103515245u + 12345u;
  return (double)(seed >> 8) / (double)(1u << 24);
}
/* C does not fix which of the two calls runs first, so the values may differ between compilers.
   The checks hold either way, because the references are computed from the stored arrays. */
static double rnd(void) { return (rnd24() + rnd24() / (double)(1u << 24)) * 2 - 1; }

/* Set once in main before the first check. The loops run from 0 up to and including it, so they
   select no level above what the processor reports. */
static int levels;  /* the highest level of this processor */

/* Matrices are stored by columns: a is n x m, b is m x p and the result n x p. With n = 3, row 1
   of column 2 of a is a[2 * 3 + 1], element 7. */
static void check_matmul_r8(int n, int m, int p) {
  double* a = malloc(sizeof(double) * (size_t)(n * m + 1));
  double* b = malloc(sizeof(double) * (size_t)(m * p + 1));
  double* ref = malloc(sizeof(double) * (size_t)(n * p + 1));
  double* bound = malloc(sizeof(double) * (size_t)(n * p + 1));
  double* c = malloc(sizeof(double) * (size_t)(n * p + 1));
  for (int i = 0; i < n * m; i++) a[i] = rnd();
  for (int i = 0; i < m * p; i++) b[i] = rnd();
  for (int j = 0; j < p; j++)
    for (int i = 0; i < n; i++) {
      double s = 0, t = 0;
      /* The bitwise comparison needs the product rounded before it is added. If the compiler
         contracted the two into one fused operation, the reference itself would change. */
      for (int k = 0; k < m; k++) s += a[k * n + i] * b[j * m + k], t += fabs(a[k * n + i] * b[j * m + k]);
      /* The factor is just above 2^-52, twice the largest relative error of one rounding, since
         the reference and the kernel's result may err in opposite directions. With m = 130 and t =
         40 the bound is about 1.2e-12. */
      ref[j * n + i] = s, bound[j * n + i] = t * m * 2.3e-16;
    }
  for (int lvl = 0; lvl <= levels; lvl++) {
    qvk_vector_level(lvl);
    qvk_matmul(QVK_R8, c, a, b, n, m, p);
    int bad = 0;
    /* memcmp also tells -0 from +0. The negated <= counts a NaN as a difference, which a plain >
       would let pass. */
    for (int i = 0; i < n * p; i++)
      bad += lvl < QVK_AVX2FMA ? memcmp(&c[i], &ref[i], sizeof c[i]) != 0 : !(fabs(c[i] - ref[i]) <= bound[i]);
    if (bad) fprintf(stderr, "MATMUL REAL(8) %d x %d x %d at level %d: %d elements differ\n", n, m, p, lvl, bad);
    CHECK(bad == 0);
  }
  free(a), free(b), free(ref), free(bound), free(c);
}

static void check_matmul_r4(int n, int m, int p) {
  float* a = malloc(sizeof(float) * (size_t)(n * m + 1));
  float* b = malloc(sizeof(float) * (size_t)(m * p + 1));
  float* ref = malloc(sizeof(float) * (size_t)(n * p + 1));
  float* c = malloc(sizeof(float) * (size_t)(n * p + 1));
  double* bound = malloc(sizeof(double) * (size_t)(n * p + 1));
  for (int i = 0; i < n * m; i++) a[i] = (float)rnd();
  for (int i = 0; i < m * p; i++) b[i] = (float)rnd();
  for (int j = 0; j < p; j++)
    for (int i = 0; i < n; i++) {
      float s = 0;
      double t = 0;
      /* The sum s stays in single precision like the kernel's, while t uses double, where the
         product of two 24-bit significands is exact. */
      for (int k = 0; k < m; k++) s += a[k * n + i] * b[j * m + k], t += fabs((double)a[k * n + i] * b[j * m + k]);
      /* Here the factor is just above 2^-23, the single-precision counterpart of the REAL(8)
         bound. */
      ref[j * n + i] = s, bound[j * n + i] = t * m * 1.2e-7;
    }
  for (int lvl = 0; lvl <= levels; lvl++) {
    qvk_vector_level(lvl);
    qvk_matmul(QVK_R4, c, a, b, n, m, p);
    int bad = 0;
    for (int i = 0; i < n * p; i++)
      bad += lvl < QVK_AVX2FMA ? memcmp(&c[i], &ref[i], sizeof c[i]) != 0 : !(fabs((double)c[i] - ref[i]) <= bound[i]);
    if (bad) fprintf(stderr, "MATMUL REAL(4) %d x %d x %d at level %d: %d elements differ\n", n, m, p, lvl, bad);
    CHECK(bad == 0);
  }
  free(a), free(b), free(ref), free(bound), free(c);
}

/* COMPLEX(8): (ar br - ai bi, ar bi + ai br) added to the sum, at every
 * level bit for bit (no fused operations). */
static void check_matmul_z16(int n, int m, int p) {
  /* An element takes two doubles, real part first, so element e lies at 2 * e and 2 * e + 1. */
  double* a = malloc(sizeof(double) * 2 * (size_t)(n * m + 1));
  double* b = malloc(sizeof(double) * 2 * (size_t)(m * p + 1));
  double* ref = malloc(sizeof(double) * 2 * (size_t)(n * p + 1));
  double* c = malloc(sizeof(double) * 2 * (size_t)(n * p + 1));
  for (int i = 0; i < 2 * n * m; i++) a[i] = rnd();
  for (int i = 0; i < 2 * m * p; i++) b[i] = rnd();
  for (int j = 0; j < p; j++)
    for (int i = 0; i < n; i++) {
      double sr = 0, si = 0;
      for (int k = 0; k < m; k++) {
        const double *x = a + 2 * (k * n + i), *y = b + 2 * (j * m + k);
        /* Both parts are complete before they are added to the sums. Adding the four products to
           sr and si one at a time would round differently and break the bitwise match. */
        double re = x[0] * y[0] - x[1] * y[1], im = x[0] * y[1] + x[1] * y[0];
        sr += re, si += im;
      }
      ref[2 * (j * n + i)] = sr, ref[2 * (j * n + i) + 1] = si;
    }
  for (int lvl = 0; lvl <= levels; lvl++) {
    qvk_vector_level(lvl);
    qvk_matmul(QVK_Z16, c, a, b, n, m, p);
    int bad = 0;
    for (int i = 0; i < 2 * n * p; i++) bad += memcmp(&c[i], &ref[i], sizeof c[i]) != 0;
    if (bad) fprintf(stderr, "MATMUL COMPLEX(8) %d x %d x %d at level %d: %d parts differ\n", n, m, p, lvl, bad);
    CHECK(bad == 0);
  }
  free(a), free(b), free(ref), free(c);
}

/* INTEGER(4) and INTEGER(8): wrapped products and sums at every level. */
static void check_matmul_int(int n, int m, int p) {
  int32_t *a = malloc(sizeof(int32_t) * (size_t)(n * m + 1)), *b = malloc(sizeof(int32_t) * (size_t)(m * p + 1));
  int32_t* c = malloc(sizeof(int32_t) * (size_t)(n * p + 1));
  int64_t *a8 = malloc(sizeof(int64_t) * (size_t)(n * m + 1)), *b8 = malloc(sizeof(int64_t) * (size_t)(m * p + 1));
  int64_t* c8 = malloc(sizeof(int64_t) * (size_t)(n * p + 1));
  /* The scaled value stays within int32_t, so the cast is defined. The factors 977 and 1013 push
     the 64-bit operands past 32 bits, up to about 2.1e12, so that their products overflow 64 bits
     as well. */
  for (int i = 0; i < n * m; i++) a[i] = (int32_t)(rnd() * 2147483647.0), a8[i] = (int64_t)a[i] * 977;
  for (int i = 0; i < m * p; i++) b[i] = (int32_t)(rnd() * 2147483647.0), b8[i] = (int64_t)b[i] * 1013;
  for (int lvl = 0; lvl <= levels; lvl++) {
    qvk_vector_level(lvl);
    qvk_matmul(QVK_I4, c, a, b, n, m, p);
    qvk_matmul(QVK_I8, c8, a8, b8, n, m, p);
    int bad = 0;
    for (int j = 0; j < p; j++)
      for (int i = 0; i < n; i++) {
        /* Unsigned accumulators wrap by definition, where signed overflow would be undefined. The
           sums are converted back to signed only for the comparison. */
        uint32_t s = 0;
        uint64_t s8 = 0;
        for (int k = 0; k < m; k++)
          s += (uint32_t)a[k * n + i] * (uint32_t)b[j * m + k], s8 += (uint64_t)a8[k * n + i] * (uint64_t)b8[j * m + k];
        bad += c[j * n + i] != (int32_t)s || c8[j * n + i] != (int64_t)s8;
      }
    if (bad) fprintf(stderr, "MATMUL INTEGER %d x %d x %d at level %d: %d elements differ\n", n, m, p, lvl, bad);
    CHECK(bad == 0);
  }
  free(a), free(b), free(c), free(a8), free(b8), free(c8);
}

/* SUM, PRODUCT, MAXVAL and MINVAL of REAL(8) over the middle dimension of
 * LO x N x HI, every level against the walk's order, bit for bit. */
static void check_reduce_r8(int lo, int n, int hi, int zeros) {
  int count = lo * n * hi;
  /* The extra element keeps the request above zero bytes when an extent is 0, as for 1 x 0 x 5. */
  double* a = malloc(sizeof(double) * (size_t)(count + 1));
  double* ref = malloc(sizeof(double) * (size_t)(lo * hi + 1));
  double* r = malloc(sizeof(double) * (size_t)(lo * hi + 1));
  /* Factors between 0.99 and 1.01 keep a long PRODUCT finite: even 1.01^1000 is only about 21000.
     With zeros set, only the signs vary. */
  for (int i = 0; i < count; i++) a[i] = zeros ? (rnd() < 0 ? -0.0 : 0.0) : 1 + rnd() * 0.01;
  /* This loop and the op >= QVK_MAXVAL test below rely on the four codes being consecutive, in the
     order SUM, PRODUCT, MAXVAL, MINVAL. */
  for (int op = QVK_SUM; op <= QVK_MINVAL; op++) {
    for (int h = 0; h < hi; h++)
      for (int i = 0; i < lo; i++) {
        double acc = op == QVK_SUM ? 0 : op == QVK_PRODUCT ? 1 : op == QVK_MAXVAL ? -INFINITY : INFINITY;
        /* Over an empty dimension the answer is the largest finite magnitude, not the infinity
           that a non-empty walk starts from. */
        if (n == 0 && op >= QVK_MAXVAL) acc = op == QVK_MAXVAL ? -1.7976931348623157e308 : 1.7976931348623157e308;
        for (int k = 0; k < n; k++) {
          double x = a[(h * n + k) * lo + i];
          /* Signs of zero count here too: starting from +0, a sum of zeros stays +0 even if all
             are -0, while a product is -0 when the number of -0 factors is odd. */
          if (op == QVK_SUM) acc += x;
          else if (op == QVK_PRODUCT) acc *= x;
          else if (op == QVK_MAXVAL ? x > acc : x < acc) acc = x;
        }
        ref[h * lo + i] = acc;
      }
    for (int lvl = 0; lvl <= levels; lvl++) {
      qvk_vector_level(lvl);
      /* A return of 1 means that the kernel delivered the results, 0 that it left them to the
         caller. */
      CHECK(qvk_reduce(op, QVK_R8, r, a, lo, n, hi) == 1);
      int bad = 0;
      for (int i = 0; i < lo * hi; i++) bad += memcmp(&r[i], &ref[i], sizeof r[i]) != 0;
      if (bad) fprintf(stderr, "reduction %d of %d x %d x %d at level %d: %d elements differ\n", op, lo, n, hi, lvl, bad);
      CHECK(bad == 0);
    }
  }
  /* A NaN sends MAXVAL and MINVAL back to the walk at every level. */
  if (count > 0) {
    /* The last element is the one a kernel reaches in its tail, such as element 12999 of 1 x 1000
       x 13. This must follow the loop over the operations, since it spoils their data. */
    a[count - 1] = NAN;
    for (int lvl = 0; lvl <= levels; lvl++) {
      qvk_vector_level(lvl);
      CHECK(qvk_reduce(QVK_MAXVAL, QVK_R8, r, a, lo, n, hi) == 0);
      CHECK(qvk_reduce(QVK_MINVAL, QVK_R8, r, a, lo, n, hi) == 0);
    }
  }
  free(a), free(ref), free(r);
}

/* INTEGER(4) SUM and MAXVAL: the wrapped sum at every level. */
static void check_reduce_i4(int lo, int n, int hi) {
  int count = lo * n * hi;
  int32_t* a = malloc(sizeof(int32_t) * (size_t)(count + 1));
  int32_t *s = malloc(sizeof(int32_t) * (size_t)(lo * hi + 1)), *x = malloc(sizeof(int32_t) * (size_t)(lo * hi + 1));
  for (int i = 0; i < count; i++) a[i] = (int32_t)(rnd() * 2147483647.0);
  for (int lvl = 0; lvl <= levels; lvl++) {
    qvk_vector_level(lvl);
    CHECK(qvk_reduce(QVK_SUM, QVK_I4, s, a, lo, n, hi) == 1);
    CHECK(qvk_reduce(QVK_MAXVAL, QVK_I4, x, a, lo, n, hi) == 1);
    for (int h = 0; h < hi; h++)
      for (int i = 0; i < lo; i++) {
        uint32_t acc = 0;
        /* This start value is also the expected MAXVAL of an empty dimension: 5 x 0 x 2 gives ten
           results of INT32_MIN, and ten sums of 0. */
        int32_t big = INT32_MIN;
        for (int k = 0; k < n; k++) {
          int32_t v = a[(h * n + k) * lo + i];
          acc += (uint32_t)v;
          if (v > big) big = v;
        }
        CHECK(s[h * lo + i] == (int32_t)acc);
        CHECK(x[h * lo + i] == big);
      }
  }
  free(a), free(s), free(x);
}

int main(void) {
  levels = qvk_vector_level(-1);
  printf("vector level %d\n", levels);
  /* Rows are n, m, p. The last one, 1 x 300 x 1, is a single dot product. */
  static const int mm[][3] = {{1, 1, 1},   {3, 5, 2},    {7, 9, 13},   {4, 128, 7},  {8, 129, 6},
                              {13, 130, 8}, {259, 131, 15}, {517, 3, 9}, {33, 257, 22}, {1, 300, 1}};
  for (size_t i = 0; i < sizeof mm / sizeof mm[0]; i++) {
    check_matmul_r8(mm[i][0], mm[i][1], mm[i][2]);
    check_matmul_r4(mm[i][0], mm[i][1], mm[i][2]);
    check_matmul_z16(mm[i][0], mm[i][1], mm[i][2]);
    check_matmul_int(mm[i][0], mm[i][1], mm[i][2]);
  }
  /* Rows are lo, n, hi. With lo = 1 the elements of one result are adjacent in memory; with a
     larger lo they lie lo elements apart. The rows with n = 0 test the empty results. */
  static const int rd[][3] = {{1, 1000, 13}, {1, 7, 9}, {3, 5, 7}, {1, 0, 5}, {17, 9, 3}, {1, 3, 8}, {5, 0, 2}};
  for (size_t i = 0; i < sizeof rd / sizeof rd[0]; i++) {
    check_reduce_r8(rd[i][0], rd[i][1], rd[i][2], 0);
    check_reduce_i4(rd[i][0], rd[i][1], rd[i][2]);
  }
  /* +0 and -0 compare equal: MAXVAL and MINVAL keep the first met */
  check_reduce_r8(1, 6, 9, 1);
  /* With lo = 5, neighbouring elements belong to different results, so the first zero met must be
     kept separately for five results at once. */
  check_reduce_r8(5, 6, 3, 1);
  qvk_vector_level(levels);
  return finish("rt_tifk");
}
