/* The kernels of the transformational intrinsics: plain loops over
 * contiguous operands of one intrinsic type, which runtime/lib/qvtif.c
 * calls once it has decoded the descriptors and found the operands
 * contiguous (or copied them so).
 *
 * Every kernel computes each result element with the same operations in
 * the same order as the element-by-element walk of qvtif.c, so that the
 * fast path and the walk print the same values: MATMUL sums a(i,k) *
 * b(k,j) from k = 1 upwards starting from zero, SUM and PRODUCT take the
 * elements in array element order. */
#ifndef YF90_RUNTIME_QVTIFK_H
#define YF90_RUNTIME_QVTIFK_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Element types, in the order of the entries' suffixes i1 .. x32. */
enum { QVK_I1, QVK_I2, QVK_I4, QVK_I8, QVK_R4, QVK_R8, QVK_R16, QVK_Z8, QVK_Z16, QVK_Z32 };

/* C (N x P) = A (N x M) * B (M x P), column-major and contiguous, C
 * overlapping neither operand.  Cache-blocked for REAL and COMPLEX. */
void qvk_matmul(int t, void* c, const void* a, const void* b, int32_t n, int32_t m, int32_t p);

/* The vector code the kernels choose: SSE2 always, AVX2 where the
 * processor and the system have it, and MATMUL of REAL with fused
 * multiply-adds where the processor has FMA and YF90_NOFMA does not say
 * otherwise.  qvk_vector_level(-1) tells the level; a LIMIT of 0 or more
 * lowers it to at most LIMIT (or back up to what the processor has), for
 * tests that compare the kernels. */
enum { QVK_SSE2, QVK_AVX2, QVK_AVX2FMA };
int qvk_vector_level(int limit);

enum { QVK_SUM, QVK_PRODUCT, QVK_MAXVAL, QVK_MINVAL };

/* A seen as LO x N x HI elements; RES (LO x HI, contiguous) receives the
 * reduction OP over the middle dimension.  Returns 0, with RES left
 * undefined, when the kernel does not take the case (a NaN met by MAXVAL
 * or MINVAL, REAL(16) or COMPLEX ordering): the caller then walks the
 * elements instead. */
int qvk_reduce(int op, int t, void* res, const void* a, int64_t lo, int64_t n, int64_t hi);

#ifdef __cplusplus
}
#endif
#endif
