/* REAL(8) EXP, LOG and LOG10 of the run-time library on the target: the special
 * values and limits, the entries by address, and with "--dump" the results
 * on the shared points (explog_points.h), which the host unit test compares
 * with its own build bit for bit. */
#include <math.h>

#include "rtcheck.h"
#include "runtime/lib/rtlib.h"
#include "runtime/rtproto.h"
#include "tests/runtime/explog_points.h"

static uint64_t bits(double d) {
  uint64_t u;
  memcpy(&u, &d, sizeof u);
  return u;
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--dump") == 0) {
    uint64_t s = 0x9e3779b97f4a7c15ULL, t = 0x2545f4914f6cdd1dULL;
    for (uint32_t j = 0; j < EXPLOG_POINTS; ++j) {
      double x = explog_point(0, j, &s), y = explog_point(1, j, &t);
      printf("%016llx %016llx %016llx\n", (unsigned long long)bits(_qvdexp(x)), (unsigned long long)bits(_qvdlog(y)),
             (unsigned long long)bits(_qvdlg1(y)));
    }
    return 0;
  }
  /* exp: 1 at +-0 and below 2^-54, e, the overflow and underflow limits */
  CHECK(_qvdexp(0.0) == 1.0 && _qvdexp(-0.0) == 1.0 && _qvdexp(0x1p-1074) == 1.0);
  CHECK(_qvdexp(-0x1p-55) == 1.0 && _qvdexp(-0x1p-54) == 1.0 && _qvdexp(0x1p-53) == 0x1.0000000000001p0);
  CHECK(_qvdexp(-0x1.8p-53) == 0x1.fffffffffffffp-1 && _qvdexp(0x1.8p-52) == 0x1.0000000000002p0);
  CHECK(_qvdexp(1.0) == 0x1.5bf0a8b145769p+1);
  CHECK(_qvdexp(0x1.62e42fefa39efp+9) == 0x1.fffffffffff2ap+1023);
  CHECK(isinf(_qvdexp(0x1.62e42fefa39f0p+9)) && isinf(_qvdexp(1000.0)) && isinf(_qvdexp(INFINITY)));
  CHECK(_qvdexp(-0x1.6232bdd7abcd2p+9) == 0x1.000000000007cp-1022); /* the smallest normal results */
  CHECK(_qvdexp(-0x1.74385446d71c3p+9) == 0x1p-1074 && _qvdexp(-740.0) == 0x55p-1074); /* subnormal */
  CHECK(_qvdexp(-0x1.74910d52d3051p+9) == 0x1p-1074); /* above 2^-1075: rounds up to the least */
  CHECK(_qvdexp(-0x1.74910d52d3052p+9) == 0.0 && _qvdexp(-1000.0) == 0.0 && _qvdexp(-INFINITY) == 0.0);
  CHECK(isnan(_qvdexp(NAN)));
  /* log: 0 at 1, -Inf at +-0, NaN below 0, Inf at Inf; subnormal arguments */
  CHECK(bits(_qvdlog(1.0)) == 0 && _qvdlog(0.0) == -INFINITY && _qvdlog(-0.0) == -INFINITY);
  CHECK(isnan(_qvdlog(-1.0)) && isnan(_qvdlog(-0x1p-1074)) && isnan(_qvdlog(-INFINITY)) && isnan(_qvdlog(NAN)));
  CHECK(_qvdlog(INFINITY) == INFINITY);
  CHECK(_qvdlog(0x1p-1074) == -0x1.74385446d71c3p+9 && _qvdlog(0x1.fffffffffffffp+1023) == 0x1.62e42fefa39efp+9);
  CHECK(_qvdlog(2.0) == 0x1.62e42fefa39efp-1 && _qvdlog(0x1.5bf0a8b145769p+1) == 1.0);
  CHECK(_qvdlog(0x1.fffffffffffffp-1) == -0x1p-53 && _qvdlog(0x1.0000000000001p0) == 0x1.fffffffffffffp-53);
  /* log10: exact at powers of ten, the special values as log's */
  CHECK(_qvdlg1(1000.0) == 3.0 && _qvdlg1(1e-300) == -300.0 && _qvdlg1(1e22) == 22.0 && _qvdlg1(1.0) == 0.0);
  CHECK(_qvdlg1(2.0) == 0x1.34413509f79ffp-2 && _qvdlg1(0x1p-1074) == -0x1.434e6420f4374p+8);
  CHECK(_qvdlg1(0.0) == -INFINITY && isnan(_qvdlg1(-2.0)) && _qvdlg1(INFINITY) == INFINITY);
  /* the entries by address, and _log, give the same */
  double two = 2.0, half = 0.5;
  CHECK(_fkrdexp(&two) == _qvdexp(2.0) && _fkrdlog(&half) == _qvdlog(0.5) && _log(0.5) == _qvdlog(0.5));
  CHECK(_fkrdlg1(&half) == _qvdlg1(0.5));
  /* REAL(4) EXP: the REAL(8) one rounded, widened back exactly */
  float f = 0x1.5b3c52p-14f, g = 2.5f, big = 89.0f, small = -104.0f;
  CHECK(_fkrsexp(&f) == 0x1.00056cp+0 && _fkrsexp(&g) == (double)(float)_qvdexp(2.5));
  CHECK(isinf(_fkrsexp(&big)) && _fkrsexp(&small) == 0.0);
  return failures != 0;
}
