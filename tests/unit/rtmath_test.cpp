// The run-time library's REAL(8) EXP, LOG and LOG10 (runtime/lib/qvexplog.c),
// built for the host with the flags of the i386 library (SSE2 double
// arithmetic, no contraction): their error against the host's extended
// precision on many arguments, exact ties and special values, and the
// i386 build's results on the same arguments bit for bit.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "runtime/lib/rtlib.h"
#include "tests/runtime/explog_points.h"

namespace {

uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

enum Fn { EXP, LOG, LOG10 };
const char* const kFnName[] = {"exp", "log", "log10"};
double ours(Fn f, double x) { return f == EXP ? _qvdexp(x) : f == LOG ? _qvdlog(x) : _qvdlg1(x); }
long double extended(Fn f, double x) { return f == EXP ? expl(x) : f == LOG ? logl(x) : log10l(x); }
double quad(Fn f, double x) { return static_cast<double>(f == EXP ? expq(x) : f == LOG ? logq(x) : log10q(x)); }

// The correctly rounded result: the extended-precision value rounded to
// double, unless it lies too near a midpoint of doubles for its own error,
// then the binary128 value's.
double correctly_rounded(Fn f, double x) {
  long double ref = extended(f, x);
  double d = static_cast<double>(ref);
  if (!std::isfinite(d) || d == 0) return quad(f, x);
  long double other = ref > d ? std::nextafter(d, INFINITY) : std::nextafter(d, -INFINITY);
  long double mid = (static_cast<long double>(d) + other) / 2;
  if (std::fabs(ref - mid) <= std::fabs(ref) * 0x1p-60L) return quad(f, x);
  return d;
}

// The error of got in units of the last place of the exact value (the
// extended-precision one); an overflow to Inf is exact when the exact
// value rounds to Inf.
double ulp_error(Fn f, double x, double got) {
  long double ref = extended(f, x);
  if (std::isnan(got) || std::isnan(ref)) return std::isnan(got) && std::isnan(ref) ? 0 : 1e9;
  if (std::isinf(got) || std::isinf(ref)) {
    if (got == ref) return 0;
    return std::isinf(got) && f == EXP && ref >= 0x1p1024L - 0x1p970L ? 0 : 1e9;
  }
  int e;
  std::frexp(static_cast<double>(ref), &e);
  long double ulp = std::ldexp(1.0L, std::max(e - 53, -1074));
  if (ref == 0) ulp = 0x1p-1074L;
  return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / ulp);
}

struct Range {
  const char* name;
  Fn f;
  std::function<double(uint64_t)> arg;  // an argument from 64 random bits
};

double unit(uint64_t u) { return static_cast<double>(u >> 11) * 0x1p-53; }
double pattern(uint64_t u) { return explog_double(u); }
double near1(uint64_t u) { return 1 + std::ldexp(unit(u) - 0.5, -5 - static_cast<int>(u % 40)); }
// the ends of LOG's table, where z's subinterval changes with the exponent
double table_ends(uint64_t u) { return (u & 1 ? 0.70703125 : 1.4140625) * (1 + 0x1p-12 * (unit(u) - 0.5)); }

TEST(RtMath, ErrorBelowAHalfUlpAndAFewHundredths) {
  const Range ranges[] = {
      {"exp, the whole range", EXP, [](uint64_t u) { return -745.2 + 1455.0 * unit(u); }},
      {"exp, [-1, 1]", EXP, [](uint64_t u) { return -1 + 2 * unit(u); }},
      {"exp, near 0", EXP, [](uint64_t u) { return std::ldexp(unit(u) - 0.5, -static_cast<int>(u % 50)); }},
      {"exp, near overflow", EXP, [](uint64_t u) { return 700 + 9.79 * unit(u); }},
      {"exp, subnormal results", EXP, [](uint64_t u) { return -745.14 + 37 * unit(u); }},
      {"exp, any bits", EXP, pattern},
      {"log, any positive bits", LOG, [](uint64_t u) { return pattern(u >> 1); }},
      {"log, subnormal arguments", LOG, [](uint64_t u) { return pattern(u >> 12); }},
      {"log, [0.5, 2]", LOG, [](uint64_t u) { return 0.5 + 1.5 * unit(u); }},
      {"log, near 1", LOG, near1},
      {"log, near the table's ends", LOG, table_ends},
      {"log10, any positive bits", LOG10, [](uint64_t u) { return pattern(u >> 1); }},
      {"log10, [0.5, 2]", LOG10, [](uint64_t u) { return 0.5 + 1.5 * unit(u); }},
      {"log10, near 1", LOG10, near1},
  };
  uint64_t state = 0x0123456789abcdefULL;
  const int n = 200000;
  double worst_all = 0;
  for (const Range& r : ranges) {
    double worst = 0, worst_x = 0;
    int rounded = 0;
    for (int j = 0; j < n; ++j) {
      double x = r.arg(explog_next(&state));
      double got = ours(r.f, x);
      double e = ulp_error(r.f, x, got);
      if (e > worst) worst = e, worst_x = x;
      double cr = correctly_rounded(r.f, x);
      if (bits(got) == bits(cr) || (std::isnan(got) && std::isnan(cr)))
        ++rounded;
    }
    std::printf("%-28s max error %.4f ULP (at %a), correctly rounded %.3f%%\n", r.name, worst, worst_x,
                100.0 * rounded / n);
    EXPECT_LT(worst, 0.52) << r.name << " at " << worst_x;
    EXPECT_GT(rounded, n * 0.998) << r.name;
    worst_all = std::max(worst_all, worst);
  }
  std::printf("largest error %.4f ULP\n", worst_all);
}

// Exact ties of 1 + x and arguments of few bits near 1, where a lost low
// part turns the rounding the wrong way; powers of two for LOG.
TEST(RtMath, TiesAndPowersOfTwoRoundCorrectly) {
  for (int m = -64; m <= 64; ++m)
    for (int e = 40; e <= 56; ++e) {
      double x = std::ldexp(m, -e);
      EXPECT_EQ(bits(_qvdexp(x)), bits(correctly_rounded(EXP, x))) << "exp(" << m << " 2^-" << e << ")";
      EXPECT_EQ(bits(_qvdlog(1 + x)), bits(correctly_rounded(LOG, 1 + x))) << "log(1 + " << m << " 2^-" << e << ")";
    }
  for (int k = -1074; k <= 1023; ++k) {
    double x = std::ldexp(1.0, k);
    EXPECT_EQ(bits(_qvdlog(x)), bits(correctly_rounded(LOG, x))) << "log(2^" << k << ")";
    EXPECT_EQ(bits(_qvdlog(3 * x / 2)), bits(correctly_rounded(LOG, 3 * x / 2))) << "log(1.5 2^" << k << ")";
    EXPECT_EQ(bits(_qvdlg1(x)), bits(correctly_rounded(LOG10, x))) << "log10(2^" << k << ")";
  }
  // LOG10 of the exact powers of ten is exact; of the others correctly rounded
  for (int k = -307; k <= 308; ++k) {
    double x = std::stod("1e" + std::to_string(k));
    if (k >= 0 && k <= 22)
      EXPECT_EQ(_qvdlg1(x), k) << "log10(1e" << k << ")";
    else
      EXPECT_EQ(bits(_qvdlg1(x)), bits(correctly_rounded(LOG10, x))) << "log10(1e" << k << ")";
  }
  for (int k = -1074; k <= 709; ++k) {
    double x = k;
    EXPECT_LT(ulp_error(EXP, x, _qvdexp(x)), 0.52) << "exp(" << k << ")";
  }
}

// REAL(4) EXP is the REAL(8) one rounded to REAL(4): correctly rounded for
// every float (checked over all of them once; here every 251st).
TEST(RtMath, RealFourExpIsCorrectlyRounded) {
  uint32_t checked = 0, wrong = 0;
  for (uint64_t u = 0; u < (1ULL << 32); u += 251) {
    uint32_t b = static_cast<uint32_t>(u);
    float x;
    std::memcpy(&x, &b, sizeof x);
    if (!(x > -104.0f && x < 88.72f)) continue;  // below FLT_MAX's logarithm
    ++checked;
    float got = static_cast<float>(_qvdexp(x));
    if (got != static_cast<float>(expl(x)) && got != static_cast<float>(expq(x)) && wrong++ < 5)
      ADD_FAILURE() << "exp(" << std::hexfloat << x << ") = " << got;
  }
  EXPECT_GT(checked, 8000000u);
  EXPECT_EQ(wrong, 0u);
}

TEST(RtMath, SpecialValuesAsTheCLibrary) {
  const double inf = INFINITY, nan = NAN, tiny = 0x1p-1074;
  const double exp_args[] = {0.0,     -0.0,     inf,   -inf, nan, tiny, -tiny, 709.8, -746, DBL_MAX, -DBL_MAX,
                             0x1.62e42fefa39efp+9, -0x1.74910d52d3051p+9, -0x1.74910d52d3052p+9,
                             -0x1.6232bdd7abcd2p+9};
  const double log_args[] = {0.0, -0.0, inf, -inf, nan, -1.0, -tiny, tiny, 0x1p-1022, DBL_MAX, 1.0, 0x1.fffffffffffffp-1};
  // the C library's value where it is not finite, else the correctly
  // rounded one (the C library's LOG10 is not always)
  auto same = [](Fn f, double x, double c_library) {
    double got = ours(f, x), want = std::isfinite(c_library) ? correctly_rounded(f, x) : c_library;
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << kFnName[f] << "(" << x << ")";
    else
      EXPECT_EQ(bits(got), bits(want)) << kFnName[f] << "(" << x << ")";
  };
  for (double x : exp_args) same(EXP, x, std::exp(x));
  for (double x : log_args) same(LOG, x, std::log(x)), same(LOG10, x, std::log10(x));
}

// The i386 library prints its results on the shared points; the host build
// of the same source must give the same bits.
TEST(RtMath, TheI386LibraryGivesTheSameBits) {
  FILE* p = popen(YF90_RT_EXPLOG_TEST " --dump", "r");
  ASSERT_NE(p, nullptr);
  uint64_t s = 0x9e3779b97f4a7c15ULL, t = 0x2545f4914f6cdd1dULL;
  unsigned long long e, l, l10;
  uint32_t j = 0, differ = 0;
  while (std::fscanf(p, "%llx %llx %llx", &e, &l, &l10) == 3) {
    double x = explog_point(0, j, &s), y = explog_point(1, j, &t);
    if (e != bits(_qvdexp(x)) || l != bits(_qvdlog(y)) || l10 != bits(_qvdlg1(y))) {
      if (differ++ < 5) ADD_FAILURE() << "point " << j << ": exp(" << x << "), log or log10(" << y << ") differs";
    }
    ++j;
  }
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(j, static_cast<uint32_t>(EXPLOG_POINTS));
  EXPECT_EQ(differ, 0u);
}

}  // namespace
