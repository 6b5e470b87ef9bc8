/* The REAL(16) and COMPLEX(32) entries (double-doubles), _log and MVBITS,
 * against gfortran's REAL(16) results rounded to the double-double: the
 * larger part and the rest, bit for bit. */
#include "rtcheck.h"
#include "runtime/lib/rtlib.h"
#include "runtime/rtproto.h"

#include <math.h>

static uint64_t bits(double d) {
  uint64_t u;
  memcpy(&u, &d, 8);
  return u;
}
static qvf_r16 dd(double hi) {
  qvf_r16 r = {hi, 0.0};
  return r;
}

int main(void) {
  qvf_r16 one = dd(1.0), two = dd(2.0), m1 = dd(-1.0), half = dd(0.5), g = dd(5.5);
  qvf_r16 a = dd(10.5), p = dd(3.0), b = dd(-7.5);
  /* sin(1), exp(1), log(2), atan2(1,-1), erf(0.5), gamma(5.5), mod(10.5,3),
   * modulo(-7.5,2) */
  struct {
    qvf_r16 got;
    uint64_t hi, lo;
  } rows[] = {
      {_fkrqsin(&one), 0x3FEAED548F090CEEull, 0x3C406374F484E288ull},
      {_fkrqexp(&one), 0x4005BF0A8B145769ull, 0x3CA4D57EE2B1013Aull},
      {_fkrqlog(&two), 0x3FE62E42FEFA39EFull, 0x3C7ABC9E3B39803Full},
      {_fkrqat2(&one, &m1), 0x4002D97C7F3321D2ull, 0x3C9A79394C9E8A0Aull},
      {_fkrqerf(&half), 0x3FE0A7EF5C18EDD2ull, 0x3C75E809F1A31A28ull},
      {_fkrqgma(&g), 0x404A2BE0247739F2ull, 0x3CD696F6BBBDC6AEull},
      {_fkrqmod(&a, &p), 0x3FF8000000000000ull, 0},
      {_qvqmdlo(&b, &two), 0x3FE0000000000000ull, 0},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
    if (bits(rows[i].got.hi) != rows[i].hi || bits(rows[i].got.lo) != rows[i].lo) {
      fprintf(stderr, "row %u: %016llX %016llX\n", (unsigned)i, (unsigned long long)bits(rows[i].got.hi),
              (unsigned long long)bits(rows[i].got.lo));
      failures++;
    }
  }
  /* cosd(60) is 1/2 to the double-double's precision. */
  qvf_r16 sixty = dd(60.0), c = _fkrqcsd(&sixty);
  CHECK(fabs(c.hi - 0.5) < 1e-30 && fabs(c.lo) < 1e-30);
  /* floor(-2.5) -3, ceiling(2.1) 3, nint(2.5) 3, anint(-2.5) -3; the kinds
   * saturate. */
  qvf_r16 x = dd(-2.5), y = dd(2.1), z = dd(2.5), big = dd(1e30);
  CHECK(_qviqflr(&x) == -3 && _qvhqflr(&x) == -3 && _qvjqflr(&x) == -3);
  CHECK(_qviqclg(&y) == 3 && _qvjqclg(&y) == 3 && _qvhqclg(&y) == 3);
  CHECK(_fkrqnin(&z) == 3 && _fkrqnwn(&x).hi == -3.0);
  CHECK(_qviqflr(&big) == INT32_MAX && _qvhqclg(&big) == INT16_MAX);
  /* The model of 106 digits: SPACING(1) 2**-105, RRSPACING(1) 2**105,
   * NEAREST(1, +-1) 1 + 2**-105 and 1 - 2**-106. */
  CHECK(_qvqspcg(&one).hi == 0x1p-105);
  CHECK(_qvqrspg(&one).hi == 0x1p105);
  qvf_r16 up = _qvqnrst(&one, &one), down = _qvqnrst(&one, &m1);
  CHECK(up.hi == 1.0 && up.lo == 0x1p-105);
  CHECK(down.hi == 1.0 && down.lo == -0x1p-106);
  /* COMPLEX(32): sqrt((-4, 0)) = (0, 2); exp((0, 1)) = (cos 1, sin 1). */
  qvf_z32 w = {dd(-4.0), dd(0.0)}, r = _fkrrsqt(&w);
  CHECK(r.re.hi == 0.0 && r.im.hi == 2.0);
  qvf_z32 iu = {dd(0.0), dd(1.0)};
  r = _fkrrexp(&iu);
  CHECK(bits(r.re.hi) == 0x3FE14A280FB5068Cull && bits(r.re.lo) == 0xBC8B71EDCC9344BCull);
  CHECK(bits(r.im.hi) == 0x3FEAED548F090CEEull);
  r = _fkrrlog(&iu);
  CHECK(r.re.hi == 0.0 && bits(r.im.hi) == 0x3FF921FB54442D18ull);

  /* _log by value; MVBITS(from, frompos, len, to, topos) as gfortran:
   * mvbits(7, 0, 2, t, 4) with t = 0 gives 48; mvbits(-1, 0, 32, t, 0)
   * -1; an INTEGER(1) field. */
  CHECK(_log(1.0) == 0.0 && fabs(_log(2.718281828459045) - 1.0) < 1e-15);
  int32_t from = 7, fp = 0, len = 2, tp = 4, t = 0;
  _qvimvbt(&from, &fp, &len, &t, &tp);
  CHECK(t == 48);
  from = -1, len = 32, tp = 0, t = 5;
  _qvimvbt(&from, &fp, &len, &t, &tp);
  CHECK(t == -1);
  int8_t f8 = 0x0F, t8 = (int8_t)0xF0;
  fp = 2, len = 2, tp = 0;
  _qvkmvbt(&f8, &fp, &len, &t8, &tp);
  CHECK(t8 == (int8_t)0xF3);
  int64_t f64 = 1, t64 = 0;
  fp = 0, len = 1, tp = 63;
  _qvjmvbt(&f64, &fp, &len, &t64, &tp);
  CHECK(t64 == INT64_MIN);
  return finish("rt_r16");
}
