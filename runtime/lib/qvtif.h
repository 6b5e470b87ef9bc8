/* The transformational intrinsics of the run-time library.
 *
 * Names: "_qv" + the intrinsic's code + the result type's suffix: sm SUM,
 * pr PRODUCT, mx MAXVAL, mn MINVAL, al ALL, an ANY, cn COUNT, mm MATMUL,
 * cs CSHIFT, es EOSHIFT; suffixes i1 i2 i4 i8 (INTEGER kinds), r4 r8 r16,
 * x8 x16 x32 (COMPLEX by byte size), l1 l2 l4 l8 (LOGICAL kinds), c
 * (CHARACTER and derived types).  SPREAD is "_spread_" and TRANSFER
 * "_qvtfi1", whatever the type.
 *
 * Argument positions.  Compiled code calls these as subroutines: the
 * result comes first, then its descriptor, then the intrinsic's arguments
 * in Fortran order, then one descriptor word per argument in the same
 * order.  For an intrinsic of n arguments:
 *
 *   A0          the address of the result's first element (of the scalar
 *               result when the result is a scalar)
 *   A1          the result's descriptor (null, or rank 0, for a scalar)
 *   A2 .. An+1  the arguments: the address of each (an array's first
 *               element), 0 for an absent one
 *   An+2 ..     the arguments' descriptors, in the same order; 0 for a
 *               scalar passed without one.  Scalar SHIFT and BOUNDARY of
 *               CSHIFT and EOSHIFT, scalar SOURCE of SPREAD and SOURCE and
 *               MOLD of TRANSFER come with a descriptor of rank 0 that
 *               gives their element type and length.
 *
 * So SUM(ARRAY, DIM, MASK) is _qvsm..(res, dres, array, dim, mask, darray,
 * ddim, dmask), ALL(MASK, DIM) is _qval..(res, dres, mask, dim, dmask,
 * ddim), MATMUL(A, B) is _qvmm..(res, dres, a, b, da, db), CSHIFT(ARRAY,
 * SHIFT, DIM) is _qvcs..(res, dres, array, shift, dim, darray, dshift,
 * ddim), EOSHIFT(ARRAY, SHIFT, BOUNDARY, DIM) is _qves..(res, dres, array,
 * shift, boundary, dim, darray, dshift, dboundary, ddim), SPREAD(SOURCE,
 * DIM, NCOPIES) and TRANSFER(SOURCE, MOLD, SIZE) likewise.  Scalars (DIM,
 * NCOPIES, SIZE) come by address.
 *
 * The size routines, called before the intrinsic when its result is a
 * compiler temporary whose shape is known only at run time, fill the
 * result's descriptor (lower bounds 1, the multipliers of contiguous
 * elements of the descriptor's Length, RVO) and return the number of
 * elements; the descriptor must already have the result's rank.  Their
 * arguments: _qvsmsz(dres, darray, DIM by value, dmask) for SUM, PRODUCT,
 * MAXVAL and MINVAL; _qvalsz(dres, dmask, DIM by value) for ALL, ANY and
 * COUNT; _qvmmsz(dres, da, db) for MATMUL; _qvtfsz(dres, dsource, dmold,
 * &SIZE or 0) for TRANSFER.
 *
 * Elements: an array argument's elements are reached from the address of
 * its first element through the descriptor's extents and multipliers, so a
 * section need not be contiguous; the lower bounds and RVO are not read.
 * The element type of an argument is its descriptor's DataType and Length
 * where the entry's name does not fix it (MATMUL's operands, the MASK of
 * ALL, ANY and COUNT).
 *
 * Errors end the program with status 2 and a message on standard error,
 * before anything is written: a MASK, SHIFT or BOUNDARY of other extents
 * than its array, a DIM outside the array's rank, MATMUL's inner extents
 * unequal, and a result descriptor of another rank or with an extent
 * smaller than the result's. */
#ifndef YF90_RUNTIME_QVTIF_H
#define YF90_RUNTIME_QVTIF_H
#include <stdint.h>

#include "runtime/ops/qvfops.h"
#include "runtime/rtd.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVTIF_RED(stem, sfx)                                                                        \
  void _qv##stem##sfx(void* res, rtd* dres, const void* array, const int32_t* dim, const void* mask,   \
                      const rtd* darray, const rtd* ddim, const rtd* dmask);
#define QVTIF_LOG(stem, sfx) \
  void _qv##stem##sfx(void* res, rtd* dres, const void* mask, const int32_t* dim, const rtd* dmask, const rtd* ddim);
#define QVTIF_MM(stem, sfx) \
  void _qvmm##sfx(void* res, rtd* dres, const void* a, const void* b, const rtd* da, const rtd* db);
#define QVTIF_CS(stem, sfx)                                                                       \
  void _qvcs##sfx(void* res, rtd* dres, const void* array, const void* shift, const int32_t* dim,   \
                  const rtd* darray, const rtd* dshift, const rtd* ddim);
#define QVTIF_ES(stem, sfx)                                                                          \
  void _qves##sfx(void* res, rtd* dres, const void* array, const void* shift, const void* boundary,    \
                  const int32_t* dim, const rtd* darray, const rtd* dshift, const rtd* dboundary,       \
                  const rtd* ddim);
#define QVTIF_INT(X, s) X(s, i1) X(s, i2) X(s, i4) X(s, i8)
#define QVTIF_ORD(X, s) QVTIF_INT(X, s) X(s, r4) X(s, r8) X(s, r16)
#define QVTIF_NUM(X, s) QVTIF_ORD(X, s) X(s, x8) X(s, x16) X(s, x32)
#define QVTIF_LOGS(X, s) X(s, l1) X(s, l2) X(s, l4) X(s, l8)

QVTIF_NUM(QVTIF_RED, sm)
QVTIF_NUM(QVTIF_RED, pr)
QVTIF_ORD(QVTIF_RED, mx)
QVTIF_ORD(QVTIF_RED, mn)
QVTIF_LOGS(QVTIF_LOG, al)
QVTIF_LOGS(QVTIF_LOG, an)
QVTIF_INT(QVTIF_LOG, cn)
QVTIF_NUM(QVTIF_MM, mm)
QVTIF_LOGS(QVTIF_MM, mm)
QVTIF_NUM(QVTIF_CS, cs)
QVTIF_LOGS(QVTIF_CS, cs)
QVTIF_CS(cs, c)
QVTIF_NUM(QVTIF_ES, es)
QVTIF_LOGS(QVTIF_ES, es)
QVTIF_ES(es, c)

void _spread_(void* res, rtd* dres, const void* source, const int32_t* dim, const int32_t* ncopies,
              const rtd* dsource, const rtd* ddim, const rtd* dncopies);
void _qvtfi1(void* res, rtd* dres, const void* source, const void* mold, const int32_t* size,
             const rtd* dsource, const rtd* dmold, const rtd* dsize);

int32_t _qvsmsz(rtd* dres, const rtd* darray, int32_t dim, const rtd* dmask);
int32_t _qvalsz(rtd* dres, const rtd* dmask, int32_t dim);
int32_t _qvmmsz(rtd* dres, const rtd* da, const rtd* db);
int32_t _qvtfsz(rtd* dres, const rtd* dsource, const rtd* dmold, const int32_t* size);

#undef QVTIF_RED
#undef QVTIF_LOG
#undef QVTIF_MM
#undef QVTIF_CS
#undef QVTIF_ES

#ifdef __cplusplus
}
#endif
#endif
