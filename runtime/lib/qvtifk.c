/* The kernels of the transformational intrinsics on contiguous operands
 * (see qvtifk.h).  The loops are written so that the C compiler vectorizes
 * them over independent result elements; the operations on each element
 * stay in the order of the element-by-element walk (no reassociation: the
 * library is built without fast-math and without contraction).  The
 * kernels that carry whole programs exist twice, for SSE2 and, through
 * the target attribute of each function, for AVX2; qvk_vector_level
 * chooses at run time, so that the library still runs on a processor of
 * SSE2 alone.  Only MATMUL's REAL tile uses fused multiply-adds. */
#include "runtime/lib/qvtifk.h"

#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/ops/qvfops.h"

#include <cpuid.h>
#include <immintrin.h>

/* ------------------------------------------------------------ the processor */

/* The widest vector code the processor and the system give us, decided
 * once: AVX2 needs the processor's AVX, AVX2 and OSXSAVE bits and the
 * system's saving of the 256-bit registers (XCR0 bits 1 and 2); FMA adds
 * the processor's FMA bit and is refused by a non-empty YF90_NOFMA other
 * than "0", so that MATMUL's results can be compared bit for bit with the
 * SSE2 code's. */
static int vec_level = -1;

static int detect_level(void) {
  unsigned int a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return QVK_SSE2;
  int avx = (c >> 28) & 1, osxsave = (c >> 27) & 1, fma = (c >> 12) & 1;
  if (!avx || !osxsave) return QVK_SSE2;
  unsigned int lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  (void)hi;
  if ((lo & 6) != 6) return QVK_SSE2;
  if (__get_cpuid_max(0, 0) < 7) return QVK_SSE2;
  __cpuid_count(7, 0, a, b, c, d);
  if (!((b >> 5) & 1)) return QVK_SSE2;
  const char* off = getenv("YF90_NOFMA");
  if (!fma || (off && *off && strcmp(off, "0") != 0)) return QVK_AVX2;
  return QVK_AVX2FMA;
}

int qvk_vector_level(int limit) {
  if (limit >= 0) {
    int top = detect_level();
    vec_level = limit < top ? limit : top;
  } else if (vec_level < 0) {
    vec_level = detect_level();
  }
  return vec_level;
}

/* The code of a function marked so is for AVX2 (and FMA); it runs only
 * when qvk_vector_level says the processor has them. */
#define TARGET_AVX2 __attribute__((target("avx2")))
#define TARGET_FMA __attribute__((target("avx2,fma")))

/* ------------------------------------------------------------ MATMUL */

/* The blocking of the loop kernels (integers, COMPLEX, and the reals when
 * the tiled kernel below has no memory): a block of MM_MB rows of A by
 * MM_KB of its columns (256 KB of REAL(8)) stays in the second-level cache
 * while every column of C passes over it; two columns of C and four of A
 * go together through the inner loop, so that each load of A serves two
 * products and each load and store of C four. */
#define MM_MB 256
#define MM_KB 128

/* Real and integer element types: T the element, U the type of the
 * arithmetic (unsigned, of 32 bits at least, for integers: they wrap, and
 * the store keeps the kind's bits). */
#define MM_REAL(name, ATTR, T, U)                                                                           \
  ATTR static void name(T* restrict c, const T* restrict a, const T* restrict b, ptrdiff_t n, ptrdiff_t m,      \
                   ptrdiff_t p) {                                                                           \
    for (ptrdiff_t kb = 0; kb < m; kb += MM_KB) {                                                         \
      ptrdiff_t ke = kb + MM_KB < m ? kb + MM_KB : m;                                                      \
      for (ptrdiff_t ib = 0; ib < n; ib += MM_MB) {                                                       \
        ptrdiff_t ie = ib + MM_MB < n ? ib + MM_MB : n;                                                    \
        ptrdiff_t j = 0;                                                                                    \
        for (; j + 2 <= p; j += 2) {                                                                        \
          T* restrict c0 = c + j * n;                                                                       \
          T* restrict c1 = c0 + n;                                                                          \
          const T* b0 = b + j * m;                                                                          \
          const T* b1 = b0 + m;                                                                             \
          ptrdiff_t k = kb;                                                                                 \
          for (; k + 4 <= ke; k += 4) {                                                                     \
            U p0 = (U)b0[k], p1 = (U)b0[k + 1], p2 = (U)b0[k + 2], p3 = (U)b0[k + 3];                      \
            U q0 = (U)b1[k], q1 = (U)b1[k + 1], q2 = (U)b1[k + 2], q3 = (U)b1[k + 3];                      \
            const T* restrict a0 = a + k * n;                                                               \
            const T* restrict a1 = a0 + n;                                                                  \
            const T* restrict a2 = a1 + n;                                                                  \
            const T* restrict a3 = a2 + n;                                                                  \
            for (ptrdiff_t i = ib; i < ie; i++) {                                                           \
              U s = (U)c0[i], u = (U)c1[i];                                                                 \
              U x0 = (U)a0[i], x1 = (U)a1[i], x2 = (U)a2[i], x3 = (U)a3[i];                                 \
              s += x0 * p0;                                                                                 \
              u += x0 * q0;                                                                                 \
              s += x1 * p1;                                                                                 \
              u += x1 * q1;                                                                                 \
              s += x2 * p2;                                                                                 \
              u += x2 * q2;                                                                                 \
              s += x3 * p3;                                                                                 \
              u += x3 * q3;                                                                                 \
              c0[i] = (T)s;                                                                                 \
              c1[i] = (T)u;                                                                                 \
            }                                                                                               \
          }                                                                                                 \
          for (; k < ke; k++) {                                                                             \
            U p0 = (U)b0[k], q0 = (U)b1[k];                                                                 \
            const T* restrict a0 = a + k * n;                                                               \
            for (ptrdiff_t i = ib; i < ie; i++) {                                                           \
              c0[i] = (T)((U)c0[i] + (U)a0[i] * p0);                                                        \
              c1[i] = (T)((U)c1[i] + (U)a0[i] * q0);                                                        \
            }                                                                                               \
          }                                                                                                 \
        }                                                                                                   \
        for (; j < p; j++) {                                                                                \
          T* restrict c0 = c + j * n;                                                                       \
          const T* b0 = b + j * m;                                                                          \
          for (ptrdiff_t k = kb; k < ke; k++) {                                                             \
            U p0 = (U)b0[k];                                                                                \
            const T* restrict a0 = a + k * n;                                                               \
            for (ptrdiff_t i = ib; i < ie; i++) c0[i] = (T)((U)c0[i] + (U)a0[i] * p0);                       \
          }                                                                                                 \
        }                                                                                                   \
      }                                                                                                     \
    }                                                                                                       \
  }

MM_REAL(mm_i1, , int8_t, uint32_t)
MM_REAL(mm_i2, , int16_t, uint32_t)
MM_REAL(mm_i4, , int32_t, uint32_t)
MM_REAL(mm_i8, , int64_t, uint64_t)
MM_REAL(mm_r4, , float, float)
MM_REAL(mm_r8, , double, double)
/* the integer kernels again for AVX2 (integer products are exact and wrap) */
MM_REAL(mm_i1_v, TARGET_AVX2, int8_t, uint32_t)
MM_REAL(mm_i2_v, TARGET_AVX2, int16_t, uint32_t)
MM_REAL(mm_i4_v, TARGET_AVX2, int32_t, uint32_t)
MM_REAL(mm_i8_v, TARGET_AVX2, int64_t, uint64_t)

/* REAL(4) and REAL(8): a register-tiled kernel.  A block of MC rows of A
 * by KC of its columns is copied into strips of W rows (one vector of the
 * element type per k), four columns of B into vectors that hold each value
 * in every lane; a tile of W rows by 4 columns of C then stays in four
 * vector registers while k runs over the block, each lane adding its
 * products in the order of k.  The copies need memory: 0 when there is
 * none (the caller then uses the loops above). */
#define MM_TILE(name, T, V, W, MC, KC)                                                                   \
  static int name(T* c, const T* a, const T* b, ptrdiff_t n, ptrdiff_t m, ptrdiff_t p) {                 \
    char* mem = malloc(sizeof(V) * ((size_t)(MC / W) * KC + (size_t)KC * 4) + sizeof(V));                 \
    if (!mem) return 0;                                                                                  \
    V* pa = (V*)(void*)(mem + (sizeof(V) - (uintptr_t)mem % sizeof(V)) % sizeof(V));                       \
    V* pb = pa + (size_t)(MC / W) * KC;                                                                  \
    for (ptrdiff_t kb = 0; kb < m; kb += KC) {                                                           \
      ptrdiff_t kl = m - kb < KC ? m - kb : KC;                                                          \
      for (ptrdiff_t ib = 0; ib < n; ib += MC) {                                                         \
        ptrdiff_t il = n - ib < MC ? n - ib : MC, strips = (il + W - 1) / W;                             \
        /* A's block by strips of W rows, k inner; rows past N are zero */                               \
        for (ptrdiff_t s = 0; s < strips; s++)                                                           \
          for (ptrdiff_t k = 0; k < kl; k++) {                                                           \
            V x;                                                                                         \
            const T* col = a + (kb + k) * n + ib + s * W;                                                \
            for (int r = 0; r < W; r++) x[r] = ib + s * W + r < n ? col[r] : (T)0;                       \
            pa[s * kl + k] = x;                                                                          \
          }                                                                                              \
        for (ptrdiff_t jb = 0; jb < p; jb += 4) {                                                        \
          ptrdiff_t jl = p - jb < 4 ? p - jb : 4;                                                        \
          /* B's 4 columns, each value in every lane */                                                 \
          for (ptrdiff_t k = 0; k < kl; k++)                                                             \
            for (int q = 0; q < 4; q++) {                                                                \
              T y = q < jl ? b[(jb + q) * m + kb + k] : (T)0;                                            \
              V v;                                                                                       \
              for (int r = 0; r < W; r++) v[r] = y;                                                      \
              pb[k * 4 + q] = v;                                                                         \
            }                                                                                            \
          for (ptrdiff_t s = 0; s < strips; s++) {                                                       \
            ptrdiff_t i0 = ib + s * W;                                                                   \
            int full = i0 + W <= n && jl == 4;                                                           \
            V c0, c1, c2, c3;                                                                            \
            T* t0 = c + jb * n + i0;                                                                     \
            T tl[4 * W];                                                                                 \
            const T* from = t0;                                                                          \
            ptrdiff_t ld = n;                                                                            \
            if (!full) {                                                                                 \
              for (int q = 0; q < 4; q++)                                                                \
                for (int r = 0; r < W; r++) tl[q * W + r] = q < jl && i0 + r < n ? t0[q * n + r] : (T)0;  \
              from = tl, ld = W;                                                                         \
            }                                                                                            \
            memcpy(&c0, from, sizeof c0), memcpy(&c1, from + ld, sizeof c1);                             \
            memcpy(&c2, from + 2 * ld, sizeof c2), memcpy(&c3, from + 3 * ld, sizeof c3);                \
            const V* xa = pa + s * kl;                                                                   \
            const V* yb = pb;                                                                            \
            for (ptrdiff_t k = 0; k < kl; k++, yb += 4) {                                                \
              V x = xa[k];                                                                               \
              c0 += x * yb[0];                                                                           \
              c1 += x * yb[1];                                                                           \
              c2 += x * yb[2];                                                                           \
              c3 += x * yb[3];                                                                           \
            }                                                                                            \
            T* to = full ? t0 : tl;                                                                      \
            ld = full ? n : W;                                                                           \
            memcpy(to, &c0, sizeof c0), memcpy(to + ld, &c1, sizeof c1);                                 \
            memcpy(to + 2 * ld, &c2, sizeof c2), memcpy(to + 3 * ld, &c3, sizeof c3);                    \
            if (!full)                                                                                   \
              for (int q = 0; q < jl; q++)                                                               \
                for (int r = 0; r < W && i0 + r < n; r++) t0[q * n + r] = tl[q * W + r];                 \
          }                                                                                              \
        }                                                                                                \
      }                                                                                                  \
    }                                                                                                    \
    free(mem);                                                                                           \
    return 1;                                                                                            \
  }

/* Vectors of the SSE2 registers (GNU C). */
typedef double v2d __attribute__((vector_size(16)));
typedef float v4f __attribute__((vector_size(16)));
MM_TILE(tile_r8, double, v2d, 2, 128, 256)
MM_TILE(tile_r4, float, v4f, 4, 256, 256)

/* REAL(4) and REAL(8) with the 256-bit registers, for processors that
 * have AVX2 (and FMA): the same copies of A's block into strips of W rows
 * and of NR columns of B into vectors of one value each, then a tile of W
 * rows by NR columns of C in NR registers while k runs over the block.
 * i386 has eight vector registers: the strip's vector and NR = 7
 * accumulators with the fused multiply-add, the strip's vector, a product
 * and NR = 6 accumulators with a separate multiply and add.  STEP(c, x, y)
 * is c + x * y: without FMA each lane adds its products in the order of k
 * exactly as the SSE2 kernel does, so the results are the same bit for
 * bit; with FMA each product is added unrounded. */
#define MM_AVX(name, ATTR, T, V, W, NR, MC, KC, LOADU, STOREU, STEP)                                     \
  ATTR static int name(T* c, const T* a, const T* b, ptrdiff_t n, ptrdiff_t m, ptrdiff_t p) {            \
    char* mem = malloc(sizeof(V) * ((size_t)(MC / W) * KC + (size_t)KC * NR) + sizeof(V));                \
    if (!mem) return 0;                                                                                  \
    V* pa = (V*)(void*)(mem + (sizeof(V) - (uintptr_t)mem % sizeof(V)) % sizeof(V));                       \
    V* pb = pa + (size_t)(MC / W) * KC;                                                                  \
    for (ptrdiff_t kb = 0; kb < m; kb += KC) {                                                           \
      ptrdiff_t kl = m - kb < KC ? m - kb : KC;                                                          \
      for (ptrdiff_t ib = 0; ib < n; ib += MC) {                                                         \
        ptrdiff_t il = n - ib < MC ? n - ib : MC, strips = (il + W - 1) / W;                             \
        for (ptrdiff_t s = 0; s < strips; s++) {                                                         \
          ptrdiff_t i0 = ib + s * W;                                                                     \
          T* to = (T*)(void*)(pa + s * kl);                                                              \
          if (i0 + W <= n)                                                                               \
            for (ptrdiff_t k = 0; k < kl; k++) memcpy(to + k * W, a + (kb + k) * n + i0, sizeof(V));       \
          else                                                                                           \
            for (ptrdiff_t k = 0; k < kl; k++)                                                           \
              for (int r = 0; r < W; r++) to[k * W + r] = i0 + r < n ? a[(kb + k) * n + i0 + r] : (T)0;  \
        }                                                                                                \
        for (ptrdiff_t jb = 0; jb < p; jb += NR) {                                                       \
          ptrdiff_t jl = p - jb < NR ? p - jb : NR;                                                      \
          T* to = (T*)(void*)pb;                                                                         \
          for (ptrdiff_t k = 0; k < kl; k++)                                                             \
            for (int q = 0; q < NR; q++) {                                                               \
              T y = q < jl ? b[(jb + q) * m + kb + k] : (T)0;                                            \
              for (int r = 0; r < W; r++) to[(k * NR + q) * W + r] = y;                                  \
            }                                                                                            \
          for (ptrdiff_t s = 0; s < strips; s++) {                                                       \
            ptrdiff_t i0 = ib + s * W;                                                                   \
            int full = i0 + W <= n && jl == NR;                                                          \
            T* t0 = c + jb * n + i0;                                                                     \
            T tl[NR * W];                                                                                \
            T* from = t0;                                                                                \
            ptrdiff_t ld = n;                                                                            \
            if (!full) {                                                                                 \
              for (int q = 0; q < NR; q++)                                                               \
                for (int r = 0; r < W; r++) tl[q * W + r] = q < jl && i0 + r < n ? t0[q * n + r] : (T)0;  \
              from = tl, ld = W;                                                                         \
            }                                                                                            \
            V acc[NR];                                                                                   \
            for (int q = 0; q < NR; q++) acc[q] = LOADU(from + q * ld);                                  \
            const V* xa = pa + s * kl;                                                                   \
            const V* yb = pb;                                                                            \
            for (ptrdiff_t k = 0; k < kl; k++, yb += NR) {                                               \
              V x = xa[k];                                                                               \
              for (int q = 0; q < NR; q++) acc[q] = STEP(acc[q], x, yb[q]);                              \
            }                                                                                            \
            for (int q = 0; q < NR; q++) STOREU(from + q * ld, acc[q]);                                  \
            if (!full)                                                                                   \
              for (int q = 0; q < jl; q++)                                                               \
                for (int r = 0; r < W && i0 + r < n; r++) t0[q * n + r] = tl[q * W + r];                 \
          }                                                                                              \
        }                                                                                                \
      }                                                                                                  \
    }                                                                                                    \
    free(mem);                                                                                           \
    return 1;                                                                                            \
  }

#define STEP_PD(c, x, y) _mm256_add_pd(c, _mm256_mul_pd(x, y))
#define STEP_PS(c, x, y) _mm256_add_ps(c, _mm256_mul_ps(x, y))
#define FMA_PD(c, x, y) _mm256_fmadd_pd(x, y, c)
#define FMA_PS(c, x, y) _mm256_fmadd_ps(x, y, c)
MM_AVX(avx_r8, TARGET_AVX2, double, __m256d, 4, 6, 256, 128, _mm256_loadu_pd, _mm256_storeu_pd, STEP_PD)
MM_AVX(avx_r4, TARGET_AVX2, float, __m256, 8, 6, 512, 128, _mm256_loadu_ps, _mm256_storeu_ps, STEP_PS)
MM_AVX(fma_r8, TARGET_FMA, double, __m256d, 4, 7, 256, 128, _mm256_loadu_pd, _mm256_storeu_pd, FMA_PD)
MM_AVX(fma_r4, TARGET_FMA, float, __m256, 8, 7, 512, 128, _mm256_loadu_ps, _mm256_storeu_ps, FMA_PS)


/* COMPLEX: each element's product (ar br - ai bi, ar bi + ai br) added to
 * the running sum, the real and imaginary parts as the walk computes them.
 * E is the part type; elements are pairs of parts. */
#define MM_CPLX(name, E)                                                                                    \
  static void name(E* restrict c, const E* restrict a, const E* restrict b, ptrdiff_t n, ptrdiff_t m,      \
                   ptrdiff_t p) {                                                                           \
    for (ptrdiff_t kb = 0; kb < m; kb += MM_KB / 2) {                                                     \
      ptrdiff_t ke = kb + MM_KB / 2 < m ? kb + MM_KB / 2 : m;                                              \
      for (ptrdiff_t ib = 0; ib < n; ib += MM_MB) {                                                       \
        ptrdiff_t ie = ib + MM_MB < n ? ib + MM_MB : n;                                                    \
        for (ptrdiff_t j = 0; j < p; j++) {                                                                 \
          E* restrict cj = c + 2 * j * n;                                                                   \
          const E* bj = b + 2 * j * m;                                                                      \
          for (ptrdiff_t k = kb; k < ke; k++) {                                                             \
            E br = bj[2 * k], bi = bj[2 * k + 1];                                                           \
            const E* restrict ak = a + 2 * k * n;                                                           \
            for (ptrdiff_t i = ib; i < ie; i++) {                                                           \
              E ar = ak[2 * i], ai = ak[2 * i + 1];                                                         \
              cj[2 * i] = cj[2 * i] + (ar * br - ai * bi);                                                  \
              cj[2 * i + 1] = cj[2 * i + 1] + (ar * bi + ai * br);                                          \
            }                                                                                               \
          }                                                                                                 \
        }                                                                                                   \
      }                                                                                                     \
    }                                                                                                       \
  }

MM_CPLX(mm_z8, float)
MM_CPLX(mm_z16, double)

/* COMPLEX(8): the register-tiled kernel of the reals for pairs.  An
 * element of A is copied as the vectors (ar, ar) and (ai, ai), one of B as
 * (br, bi) and (bi, -br); then (ar, ar) * (br, bi) - (ai, ai) * (bi, -br)
 * is (ar br - ai bi, ar bi + ai br) exactly as the walk computes the
 * product, and it is added to the element of C, one row of C by four
 * columns held in registers while k runs over the block. */
#define MMZ_MC 64
#define MMZ_KC 128
static int tile_z16(double* c, const double* a, const double* b, ptrdiff_t n, ptrdiff_t m, ptrdiff_t p) {
  char* mem = malloc(sizeof(v2d) * 2 * ((size_t)MMZ_MC * MMZ_KC + (size_t)MMZ_KC * 4) + sizeof(v2d));
  if (!mem) return 0;
  v2d* pa = (v2d*)(void*)(mem + (sizeof(v2d) - (uintptr_t)mem % sizeof(v2d)) % sizeof(v2d));
  v2d* pb = pa + 2 * (size_t)MMZ_MC * MMZ_KC;
  for (ptrdiff_t kb = 0; kb < m; kb += MMZ_KC) {
    ptrdiff_t kl = m - kb < MMZ_KC ? m - kb : MMZ_KC;
    for (ptrdiff_t ib = 0; ib < n; ib += MMZ_MC) {
      ptrdiff_t il = n - ib < MMZ_MC ? n - ib : MMZ_MC;
      for (ptrdiff_t i = 0; i < il; i++)
        for (ptrdiff_t k = 0; k < kl; k++) {
          const double* x = a + 2 * ((kb + k) * n + ib + i);
          v2d re = {x[0], x[0]}, im = {x[1], x[1]};
          pa[2 * (i * kl + k)] = re;
          pa[2 * (i * kl + k) + 1] = im;
        }
      for (ptrdiff_t jb = 0; jb < p; jb += 4) {
        ptrdiff_t jl = p - jb < 4 ? p - jb : 4;
        for (ptrdiff_t k = 0; k < kl; k++)
          for (int q = 0; q < 4; q++) {
            double br = 0, bi = 0;
            if (q < jl) br = b[2 * ((jb + q) * m + kb + k)], bi = b[2 * ((jb + q) * m + kb + k) + 1];
            v2d y = {br, bi}, z = {bi, -br};
            pb[2 * (k * 4 + q)] = y;
            pb[2 * (k * 4 + q) + 1] = z;
          }
        for (ptrdiff_t i = 0; i < il; i++) {
          double* t0 = c + 2 * (jb * n + ib + i);
          v2d c0 = {0, 0}, c1 = {0, 0}, c2 = {0, 0}, c3 = {0, 0};
          memcpy(&c0, t0, sizeof c0);
          if (jl > 1) memcpy(&c1, t0 + 2 * n, sizeof c1);
          if (jl > 2) memcpy(&c2, t0 + 4 * n, sizeof c2);
          if (jl > 3) memcpy(&c3, t0 + 6 * n, sizeof c3);
          const v2d* xa = pa + 2 * i * kl;
          const v2d* yb = pb;
          for (ptrdiff_t k = 0; k < kl; k++, yb += 8) {
            v2d re = xa[2 * k], im = xa[2 * k + 1];
            c0 += re * yb[0] - im * yb[1];
            c1 += re * yb[2] - im * yb[3];
            c2 += re * yb[4] - im * yb[5];
            c3 += re * yb[6] - im * yb[7];
          }
          memcpy(t0, &c0, sizeof c0);
          if (jl > 1) memcpy(t0 + 2 * n, &c1, sizeof c1);
          if (jl > 2) memcpy(t0 + 4 * n, &c2, sizeof c2);
          if (jl > 3) memcpy(t0 + 6 * n, &c3, sizeof c3);
        }
      }
    }
  }
  free(mem);
  return 1;
}

/* COMPLEX(8) with the 256-bit registers: the tile above for two rows of C
 * at once, A's elements of rows i and i + 1 copied as (ar, ar, ar', ar')
 * and (ai, ai, ai', ai'), B's as (br, bi, br, bi) and (bi, -br, bi, -br);
 * each lane computes what the SSE2 tile computes, in the same order. */
#define MMZ_W 2
TARGET_AVX2 static int avx_z16(double* c, const double* a, const double* b, ptrdiff_t n, ptrdiff_t m,
                               ptrdiff_t p) {
  size_t strips_max = MMZ_MC / MMZ_W;
  char* mem = malloc(sizeof(__m256d) * 2 * (strips_max * MMZ_KC + (size_t)MMZ_KC * 4) + sizeof(__m256d));
  if (!mem) return 0;
  __m256d* pa = (__m256d*)(void*)(mem + (sizeof(__m256d) - (uintptr_t)mem % sizeof(__m256d)) % sizeof(__m256d));
  __m256d* pb = pa + 2 * strips_max * MMZ_KC;
  for (ptrdiff_t kb = 0; kb < m; kb += MMZ_KC) {
    ptrdiff_t kl = m - kb < MMZ_KC ? m - kb : MMZ_KC;
    for (ptrdiff_t ib = 0; ib < n; ib += MMZ_MC) {
      ptrdiff_t il = n - ib < MMZ_MC ? n - ib : MMZ_MC, strips = (il + MMZ_W - 1) / MMZ_W;
      for (ptrdiff_t s = 0; s < strips; s++)
        for (ptrdiff_t k = 0; k < kl; k++) {
          double re[4] = {0, 0, 0, 0}, im[4] = {0, 0, 0, 0};
          for (int r = 0; r < MMZ_W; r++) {
            ptrdiff_t i = ib + s * MMZ_W + r;
            if (i >= n) break;
            const double* x = a + 2 * ((kb + k) * n + i);
            re[2 * r] = re[2 * r + 1] = x[0];
            im[2 * r] = im[2 * r + 1] = x[1];
          }
          pa[2 * (s * kl + k)] = _mm256_loadu_pd(re);
          pa[2 * (s * kl + k) + 1] = _mm256_loadu_pd(im);
        }
      for (ptrdiff_t jb = 0; jb < p; jb += 4) {
        ptrdiff_t jl = p - jb < 4 ? p - jb : 4;
        for (ptrdiff_t k = 0; k < kl; k++)
          for (int q = 0; q < 4; q++) {
            double br = 0, bi = 0;
            if (q < jl) br = b[2 * ((jb + q) * m + kb + k)], bi = b[2 * ((jb + q) * m + kb + k) + 1];
            pb[2 * (k * 4 + q)] = _mm256_setr_pd(br, bi, br, bi);
            pb[2 * (k * 4 + q) + 1] = _mm256_setr_pd(bi, -br, bi, -br);
          }
        for (ptrdiff_t s = 0; s < strips; s++) {
          ptrdiff_t i0 = ib + s * MMZ_W;
          int rows = n - i0 < MMZ_W ? (int)(n - i0) : MMZ_W;
          double* t0 = c + 2 * (jb * n + i0);
          double tl[4 * 4] = {0};
          for (int q = 0; q < jl; q++) memcpy(tl + 4 * q, t0 + 2 * q * n, sizeof(double) * 2 * (size_t)rows);
          __m256d c0 = _mm256_loadu_pd(tl), c1 = _mm256_loadu_pd(tl + 4);
          __m256d c2 = _mm256_loadu_pd(tl + 8), c3 = _mm256_loadu_pd(tl + 12);
          const __m256d* xa = pa + 2 * s * kl;
          const __m256d* yb = pb;
          for (ptrdiff_t k = 0; k < kl; k++, yb += 8) {
            __m256d re = xa[2 * k], im = xa[2 * k + 1];
            c0 = _mm256_add_pd(c0, _mm256_sub_pd(_mm256_mul_pd(re, yb[0]), _mm256_mul_pd(im, yb[1])));
            c1 = _mm256_add_pd(c1, _mm256_sub_pd(_mm256_mul_pd(re, yb[2]), _mm256_mul_pd(im, yb[3])));
            c2 = _mm256_add_pd(c2, _mm256_sub_pd(_mm256_mul_pd(re, yb[4]), _mm256_mul_pd(im, yb[5])));
            c3 = _mm256_add_pd(c3, _mm256_sub_pd(_mm256_mul_pd(re, yb[6]), _mm256_mul_pd(im, yb[7])));
          }
          _mm256_storeu_pd(tl, c0), _mm256_storeu_pd(tl + 4, c1);
          _mm256_storeu_pd(tl + 8, c2), _mm256_storeu_pd(tl + 12, c3);
          for (int q = 0; q < jl; q++) memcpy(t0 + 2 * q * n, tl + 4 * q, sizeof(double) * 2 * (size_t)rows);
        }
      }
    }
  }
  free(mem);
  return 1;
}

/* REAL(16) and COMPLEX(32) through the double-double operations, in the
 * same blocks (the operations are calls, so one column at a time). */
static void mm_r16(qvf_r16* c, const qvf_r16* a, const qvf_r16* b, ptrdiff_t n, ptrdiff_t m, ptrdiff_t p,
                   int cplx) {
  ptrdiff_t w = cplx ? 2 : 1;
  for (ptrdiff_t kb = 0; kb < m; kb += MM_KB / 4) {
    ptrdiff_t ke = kb + MM_KB / 4 < m ? kb + MM_KB / 4 : m;
    for (ptrdiff_t ib = 0; ib < n; ib += MM_MB / 2) {
      ptrdiff_t ie = ib + MM_MB / 2 < n ? ib + MM_MB / 2 : n;
      for (ptrdiff_t j = 0; j < p; j++) {
        qvf_r16* cj = c + w * j * n;
        const qvf_r16* bj = b + w * j * m;
        for (ptrdiff_t k = kb; k < ke; k++) {
          const qvf_r16* ak = a + w * k * n;
          const qvf_r16* y = bj + w * k;
          for (ptrdiff_t i = ib; i < ie; i++) {
            const qvf_r16* x = ak + w * i;
            qvf_r16* s = cj + w * i;
            if (!cplx) {
              qvf_r16 t = qvf_r16_mul(x, y);
              *s = qvf_r16_add(s, &t);
            } else {
              qvf_r16 pr = qvf_r16_mul(&x[0], &y[0]), ss = qvf_r16_mul(&x[1], &y[1]);
              qvf_r16 u = qvf_r16_mul(&x[0], &y[1]), v = qvf_r16_mul(&x[1], &y[0]);
              qvf_r16 re = qvf_r16_sub(&pr, &ss), im = qvf_r16_add(&u, &v);
              s[0] = qvf_r16_add(&s[0], &re);
              s[1] = qvf_r16_add(&s[1], &im);
            }
          }
        }
      }
    }
  }
}

static const int32_t qvk_size[] = {1, 2, 4, 8, 4, 8, 16, 8, 16, 32};

void qvk_matmul(int t, void* c, const void* a, const void* b, int32_t n, int32_t m, int32_t p) {
  /* The sums start from zero (all-zero bytes are zero in every type). */
  memset(c, 0, (size_t)n * (size_t)p * (size_t)qvk_size[t]);
  if (n == 0 || m == 0 || p == 0) return;
  int lvl = qvk_vector_level(-1);
  switch (t) {
  case QVK_I1: (lvl >= QVK_AVX2 ? mm_i1_v : mm_i1)(c, a, b, n, m, p); break;
  case QVK_I2: (lvl >= QVK_AVX2 ? mm_i2_v : mm_i2)(c, a, b, n, m, p); break;
  case QVK_I4: (lvl >= QVK_AVX2 ? mm_i4_v : mm_i4)(c, a, b, n, m, p); break;
  case QVK_I8: (lvl >= QVK_AVX2 ? mm_i8_v : mm_i8)(c, a, b, n, m, p); break;
  case QVK_R4:
    if (!(lvl == QVK_AVX2FMA ? fma_r4 : lvl == QVK_AVX2 ? avx_r4 : tile_r4)(c, a, b, n, m, p))
      mm_r4(c, a, b, n, m, p);
    break;
  case QVK_R8:
    if (!(lvl == QVK_AVX2FMA ? fma_r8 : lvl == QVK_AVX2 ? avx_r8 : tile_r8)(c, a, b, n, m, p))
      mm_r8(c, a, b, n, m, p);
    break;
  case QVK_R16: mm_r16(c, a, b, n, m, p, 0); break;
  case QVK_Z8: mm_z8(c, a, b, n, m, p); break;
  case QVK_Z16:
    if (!(lvl >= QVK_AVX2 ? avx_z16 : tile_z16)(c, a, b, n, m, p)) mm_z16(c, a, b, n, m, p);
    break;
  case QVK_Z32: mm_r16(c, a, b, n, m, p, 1); break;
  default: break;
  }
}

/* ------------------------------------------------------------ reductions */

/* SUM and PRODUCT of a real or integer type: each result element takes
 * the elements in order.  With LO above 1 the result elements of one HI
 * slice run side by side in the inner loop.  With LO 1 each result
 * element is a chain of operations on consecutive elements; CH chains of
 * neighbouring result elements run side by side (each still in order), so
 * that the adder is not left waiting for one chain's last result. */
#define RED_ARITH(name, ATTR, T, U, OP, CH)                                                                 \
  ATTR static void name(T* restrict r, const T* restrict a, ptrdiff_t lo, ptrdiff_t n, ptrdiff_t hi,       \
                        T init) {                                                                           \
    ptrdiff_t h = 0;                                                                                        \
    if (lo == 1 && CH > 1)                                                                                  \
      for (; h + CH <= hi; h += CH) {                                                                       \
        const T* restrict s = a + h * n;                                                                    \
        U acc[CH];                                                                                          \
        for (int q = 0; q < CH; q++) acc[q] = (U)init;                                                      \
        for (ptrdiff_t k = 0; k < n; k++)                                                                   \
          for (int q = 0; q < CH; q++) acc[q] = acc[q] OP (U)s[q * n + k];                                  \
        for (int q = 0; q < CH; q++) r[h + q] = (T)acc[q];                                                  \
      }                                                                                                     \
    for (; h < hi; h++) {                                                                                   \
      const T* restrict s = a + h * lo * n;                                                                 \
      T* restrict rh = r + h * lo;                                                                          \
      if (lo == 1) {                                                                                        \
        U acc = (U)init;                                                                                    \
        for (ptrdiff_t k = 0; k < n; k++) acc = acc OP (U)s[k];                                             \
        rh[0] = (T)acc;                                                                                     \
        continue;                                                                                           \
      }                                                                                                     \
      for (ptrdiff_t i = 0; i < lo; i++) rh[i] = init;                                                      \
      for (ptrdiff_t k = 0; k < n; k++)                                                                     \
        for (ptrdiff_t i = 0; i < lo; i++) rh[i] = (T)((U)rh[i] OP (U)s[k * lo + i]);                       \
    }                                                                                                       \
  }

/* MAXVAL (GT >) and MINVAL (GT <) of an integer or real type.  Reals start
 * from the infinity of the wrong sign, so that an element of that
 * infinity is still taken; an empty slice gives EMPTY.  Returns 0 when an
 * element is a NaN (the walk decides what a NaN gives).  Each result
 * element keeps the first of equal extremes (of +0 and -0, the first met);
 * with LO 1, CH of them run side by side as in RED_ARITH. */
#define RED_EXT(name, ATTR, T, GT, START, EMPTY, CH)                                                        \
  ATTR static int name(T* restrict r, const T* restrict a, ptrdiff_t lo, ptrdiff_t n, ptrdiff_t hi) {      \
    int nan = 0;                                                                                            \
    ptrdiff_t h = 0;                                                                                        \
    if (lo == 1 && CH > 1)                                                                                  \
      for (; h + CH <= hi; h += CH) {                                                                       \
        const T* restrict s = a + h * n;                                                                    \
        T acc[CH];                                                                                          \
        for (int q = 0; q < CH; q++) acc[q] = n ? START : EMPTY;                                            \
        for (ptrdiff_t k = 0; k < n; k++)                                                                   \
          for (int q = 0; q < CH; q++) {                                                                    \
            T x = s[q * n + k];                                                                             \
            nan |= x != x;                                                                                  \
            acc[q] = x GT acc[q] ? x : acc[q];                                                              \
          }                                                                                                 \
        for (int q = 0; q < CH; q++) r[h + q] = acc[q];                                                     \
      }                                                                                                     \
    for (; h < hi; h++) {                                                                                   \
      const T* restrict s = a + h * lo * n;                                                                 \
      T* restrict rh = r + h * lo;                                                                          \
      if (lo == 1) {                                                                                        \
        T acc = n ? START : EMPTY;                                                                          \
        for (ptrdiff_t k = 0; k < n; k++) {                                                                 \
          T x = s[k];                                                                                       \
          nan |= x != x;                                                                                    \
          acc = x GT acc ? x : acc;                                                                         \
        }                                                                                                   \
        rh[0] = acc;                                                                                        \
        continue;                                                                                           \
      }                                                                                                     \
      for (ptrdiff_t i = 0; i < lo; i++) rh[i] = n ? START : EMPTY;                                          \
      for (ptrdiff_t k = 0; k < n; k++)                                                                     \
        for (ptrdiff_t i = 0; i < lo; i++) {                                                                \
          T x = s[k * lo + i];                                                                              \
          nan |= x != x;                                                                                    \
          rh[i] = x GT rh[i] ? x : rh[i];                                                                   \
        }                                                                                                   \
    }                                                                                                       \
    return !nan;                                                                                            \
  }

/* Each reduction twice: for SSE2, and (name_v) with the 256-bit registers
 * of AVX2, whose loops the C compiler vectorizes over the same independent
 * result elements (integer sums and products also within one element:
 * integer arithmetic wraps, so any order gives the same value). */
#define RED_ARITH2(name, T, U, OP, CH) RED_ARITH(name, , T, U, OP, CH) RED_ARITH(name##_v, TARGET_AVX2, T, U, OP, CH)
#define RED_EXT2(name, T, GT, START, EMPTY, CH)                                                             \
  RED_EXT(name, , T, GT, START, EMPTY, CH) RED_EXT(name##_v, TARGET_AVX2, T, GT, START, EMPTY, CH)

RED_ARITH2(sum_i1, int8_t, uint32_t, +, 1)
RED_ARITH2(sum_i2, int16_t, uint32_t, +, 1)
RED_ARITH2(sum_i4, int32_t, uint32_t, +, 1)
RED_ARITH2(sum_i8, int64_t, uint64_t, +, 1)
RED_ARITH2(sum_r4, float, float, +, 8)
RED_ARITH2(sum_r8, double, double, +, 8)
RED_ARITH2(prod_i1, int8_t, uint32_t, *, 1)
RED_ARITH2(prod_i2, int16_t, uint32_t, *, 1)
RED_ARITH2(prod_i4, int32_t, uint32_t, *, 1)
RED_ARITH2(prod_i8, int64_t, uint64_t, *, 1)
RED_ARITH2(prod_r4, float, float, *, 8)
RED_ARITH2(prod_r8, double, double, *, 8)
RED_EXT2(max_i1, int8_t, >, INT8_MIN, INT8_MIN, 1)
RED_EXT2(max_i2, int16_t, >, INT16_MIN, INT16_MIN, 1)
RED_EXT2(max_i4, int32_t, >, INT32_MIN, INT32_MIN, 1)
RED_EXT2(max_i8, int64_t, >, INT64_MIN, INT64_MIN, 1)
RED_EXT2(max_r4, float, >, -(float)INFINITY, -FLT_MAX, 4)
RED_EXT2(max_r8, double, >, -(double)INFINITY, -DBL_MAX, 4)
RED_EXT2(min_i1, int8_t, <, INT8_MAX, INT8_MAX, 1)
RED_EXT2(min_i2, int16_t, <, INT16_MAX, INT16_MAX, 1)
RED_EXT2(min_i4, int32_t, <, INT32_MAX, INT32_MAX, 1)
RED_EXT2(min_i8, int64_t, <, INT64_MAX, INT64_MAX, 1)
RED_EXT2(min_r4, float, <, (float)INFINITY, FLT_MAX, 4)
RED_EXT2(min_r8, double, <, (double)INFINITY, DBL_MAX, 4)

/* SUM of COMPLEX: the two parts summed each in order, as pairs. */
#define SUM_CPLX(name, E)                                                                                   \
  static void name(E* restrict r, const E* restrict a, ptrdiff_t lo, ptrdiff_t n, ptrdiff_t hi) {          \
    for (ptrdiff_t h = 0; h < hi; h++) {                                                                    \
      const E* restrict s = a + 2 * h * lo * n;                                                             \
      E* restrict rh = r + 2 * h * lo;                                                                      \
      for (ptrdiff_t i = 0; i < 2 * lo; i++) rh[i] = 0;                                                     \
      for (ptrdiff_t k = 0; k < n; k++)                                                                     \
        for (ptrdiff_t i = 0; i < 2 * lo; i++) rh[i] = rh[i] + s[2 * k * lo + i];                           \
    }                                                                                                       \
  }
SUM_CPLX(sum_z8, float)
SUM_CPLX(sum_z16, double)

/* PRODUCT of COMPLEX: acc * x with the walk's formula. */
#define PROD_CPLX(name, E)                                                                                  \
  static void name(E* restrict r, const E* restrict a, ptrdiff_t lo, ptrdiff_t n, ptrdiff_t hi) {          \
    for (ptrdiff_t h = 0; h < hi; h++) {                                                                    \
      const E* restrict s = a + 2 * h * lo * n;                                                             \
      E* restrict rh = r + 2 * h * lo;                                                                      \
      for (ptrdiff_t i = 0; i < lo; i++) rh[2 * i] = 1, rh[2 * i + 1] = 0;                                  \
      for (ptrdiff_t k = 0; k < n; k++)                                                                     \
        for (ptrdiff_t i = 0; i < lo; i++) {                                                                \
          E ar = rh[2 * i], ai = rh[2 * i + 1];                                                             \
          E xr = s[2 * (k * lo + i)], xi = s[2 * (k * lo + i) + 1];                                         \
          rh[2 * i] = ar * xr - ai * xi;                                                                    \
          rh[2 * i + 1] = ar * xi + ai * xr;                                                                \
        }                                                                                                   \
    }                                                                                                       \
  }
PROD_CPLX(prod_z8, float)
PROD_CPLX(prod_z16, double)

int qvk_reduce(int op, int t, void* res, const void* a, int64_t lo, int64_t n, int64_t hi) {
  if (lo < 0 || n < 0 || hi < 0) return 0;
  ptrdiff_t l = (ptrdiff_t)lo, k = (ptrdiff_t)n, h = (ptrdiff_t)hi;
  int v = qvk_vector_level(-1) >= QVK_AVX2;
  switch (op) {
  case QVK_SUM:
    switch (t) {
    case QVK_I1: (v ? sum_i1_v : sum_i1)(res, a, l, k, h, 0); return 1;
    case QVK_I2: (v ? sum_i2_v : sum_i2)(res, a, l, k, h, 0); return 1;
    case QVK_I4: (v ? sum_i4_v : sum_i4)(res, a, l, k, h, 0); return 1;
    case QVK_I8: (v ? sum_i8_v : sum_i8)(res, a, l, k, h, 0); return 1;
    case QVK_R4: (v ? sum_r4_v : sum_r4)(res, a, l, k, h, 0); return 1;
    case QVK_R8: (v ? sum_r8_v : sum_r8)(res, a, l, k, h, 0); return 1;
    case QVK_Z8: sum_z8(res, a, l, k, h); return 1;
    case QVK_Z16: sum_z16(res, a, l, k, h); return 1;
    default: return 0;
    }
  case QVK_PRODUCT:
    switch (t) {
    case QVK_I1: (v ? prod_i1_v : prod_i1)(res, a, l, k, h, 1); return 1;
    case QVK_I2: (v ? prod_i2_v : prod_i2)(res, a, l, k, h, 1); return 1;
    case QVK_I4: (v ? prod_i4_v : prod_i4)(res, a, l, k, h, 1); return 1;
    case QVK_I8: (v ? prod_i8_v : prod_i8)(res, a, l, k, h, 1); return 1;
    case QVK_R4: (v ? prod_r4_v : prod_r4)(res, a, l, k, h, 1); return 1;
    case QVK_R8: (v ? prod_r8_v : prod_r8)(res, a, l, k, h, 1); return 1;
    case QVK_Z8: prod_z8(res, a, l, k, h); return 1;
    case QVK_Z16: prod_z16(res, a, l, k, h); return 1;
    default: return 0;
    }
  case QVK_MAXVAL:
    switch (t) {
    case QVK_I1: return (v ? max_i1_v : max_i1)(res, a, l, k, h);
    case QVK_I2: return (v ? max_i2_v : max_i2)(res, a, l, k, h);
    case QVK_I4: return (v ? max_i4_v : max_i4)(res, a, l, k, h);
    case QVK_I8: return (v ? max_i8_v : max_i8)(res, a, l, k, h);
    case QVK_R4: return (v ? max_r4_v : max_r4)(res, a, l, k, h);
    case QVK_R8: return (v ? max_r8_v : max_r8)(res, a, l, k, h);
    default: return 0;
    }
  case QVK_MINVAL:
    switch (t) {
    case QVK_I1: return (v ? min_i1_v : min_i1)(res, a, l, k, h);
    case QVK_I2: return (v ? min_i2_v : min_i2)(res, a, l, k, h);
    case QVK_I4: return (v ? min_i4_v : min_i4)(res, a, l, k, h);
    case QVK_I8: return (v ? min_i8_v : min_i8)(res, a, l, k, h);
    case QVK_R4: return (v ? min_r4_v : min_r4)(res, a, l, k, h);
    case QVK_R8: return (v ? min_r8_v : min_r8)(res, a, l, k, h);
    default: return 0;
    }
  default: return 0;
  }
}
