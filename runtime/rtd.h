/* The run-time descriptor that compiled code passes to the library for an
 * array section, a pointer target or an allocatable: 32-bit little-endian
 * words.  Stored dimension 1 is the last Fortran dimension, so that in
 * Fortran (array element) order the last stored dimension varies fastest.
 * Multipliers are in bytes; a zero extent makes an empty object. */
#ifndef YF90_RUNTIME_RTD_H
#define YF90_RUNTIME_RTD_H
#include <stdint.h>

/* byte 0: kind (2 scalar, 3 array, 4 derived type); byte 1: element type;
 * byte 2: flags; byte 3: 1 */
#define RTD_LENGTH(d) ((d)[1])           /* element length in bytes */
#define RTD_RANK(d) ((d)[2])
#define RTD_RVO(d) ((d)[3])              /* offset of the element with all subscripts 0 */
#define RTD_LB(d, k) ((d)[4 + 3 * ((k) - 1)])      /* stored dimension k, from 1 */
#define RTD_EX(d, k) ((d)[4 + 3 * ((k) - 1) + 1])
#define RTD_MP(d, k) ((d)[4 + 3 * ((k) - 1) + 2])
#define RTD_MAX_RANK 15

/* The number of elements, or -1 when the descriptor is not sound. */
static inline int64_t rtd_count(const int32_t* d) {
  if (!d || RTD_RANK(d) < 0 || RTD_RANK(d) > RTD_MAX_RANK) return -1;
  int64_t n = 1;
  for (int32_t k = 1; k <= RTD_RANK(d); k++) {
    if (RTD_EX(d, k) < 0) return -1;
    n *= RTD_EX(d, k);
    if (n > 0x7fffffff) return -1;
  }
  return n;
}

/* The byte offset of element i (from 0, Fortran order) from the first. */
static inline int64_t rtd_offset(const int32_t* d, int64_t i) {
  int64_t off = 0;
  for (int32_t k = RTD_RANK(d); k >= 1; k--) {
    int32_t ex = RTD_EX(d, k);
    off += (i % ex) * (int64_t)RTD_MP(d, k);
    i /= ex;
  }
  return off;
}
#endif
