/* The arguments on which the REAL(8) EXP and LOG of the i386 run-time
 * library and of its host build are compared bit for bit: special values
 * and limits first, then a fixed pseudo-random sequence over the whole
 * range, near 1 and near the limits.  C, shared by rt_explog_test.c (i386)
 * and the host unit test. */
#ifndef YF90_TESTS_EXPLOG_POINTS_H
#define YF90_TESTS_EXPLOG_POINTS_H
#include <stdint.h>
#include <string.h>

#define EXPLOG_POINTS 200000

static inline double explog_double(uint64_t u) {
  double d;
  memcpy(&d, &u, sizeof d);
  return d;
}
static inline uint64_t explog_next(uint64_t* s) { /* xorshift64 */
  *s ^= *s << 13;
  *s ^= *s >> 7;
  *s ^= *s << 17;
  return *s;
}
/* The j-th argument of EXP (which 0) or LOG (which 1); points are taken in
 * order, j = 0, 1, ..., with one state. */
static inline double explog_point(int which, uint32_t j, uint64_t* s) {
  static const uint64_t specials[] = {
      0x0000000000000000ULL, 0x8000000000000000ULL, 0x0000000000000001ULL, 0x000fffffffffffffULL,
      0x0010000000000000ULL, 0x3ff0000000000000ULL, 0xbff0000000000000ULL, 0x7fefffffffffffffULL,
      0x7ff0000000000000ULL, 0xfff0000000000000ULL, 0x7ff8000000000000ULL, 0x40862e42fefa39efULL,
      0x40862e42fefa39f0ULL, 0xc0874910d52d3051ULL, 0xc0874910d52d3052ULL, 0xc086232bdd7abcd2ULL,
      0x3fefffffffffffffULL, 0x3ff0000000000001ULL, 0x3fe6a00000000000ULL, 0x3ff6a00000000000ULL,
      0x3ca0000000000000ULL, 0xbca8000000000000ULL, 0xbc90000000000000ULL, 0x3cb8000000000000ULL};
  uint32_t nspecial = sizeof specials / sizeof specials[0];
  if (j < nspecial) return explog_double(specials[j]);
  uint64_t u = explog_next(s);
  double unit = (double)(u >> 11) * 0x1p-53; /* [0, 1) */
  switch (j % 4) {
    case 0: /* any bit pattern */
      return explog_double(u);
    case 1: /* the main range */
      return which ? explog_double(u >> 1) : -745.2 + 1455.0 * unit;
    case 2: /* near 0 (EXP) and near 1 (LOG) */
      return which ? 0.96 + 0.08 * unit : -0.04 + 0.08 * unit;
    default: /* near the limits (EXP), subnormal and huge arguments (LOG) */
      if (which) return explog_double((u >> 12) | ((u & 1) ? 0x7fe0000000000000ULL : 0));
      return (u & 1) ? 700.0 + 9.8 * unit : -745.2 + 40.0 * unit;
  }
}
#endif
