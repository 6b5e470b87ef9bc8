/* The mathematical and type-chosen intrinsic entries and the
 * exponentiation entries, against what gfortran prints for the same
 * expressions. */
#include <float.h>
#include <math.h>

#include "rtcheck.h"
#include "runtime/lib/rtlib.h"
#include "runtime/rtproto.h"

static const char* fmt4(char* buf, double a, double b, double c, double d) {
  snprintf(buf, 64, "%12.6f%12.6f%12.6f%12.6f", a, b, c, d);
  return buf;
}

int main(void) {
  char buf[128];
  /* mod, modulo, i**2, 2**(-1), (-2)**3, 3**j with i = -7, j = 3:
   * "   -1    2   49    0   -8   27" */
  int32_t i = -7, j = 3, two = 2, m1 = -1, m2 = -2, three = 3, zero = 0;
  CHECK(_qvimdlo(&i, &j) == 2);
  CHECK(_fkrixpi(&i, &two) == 49);
  CHECK(_fkrixpi(&two, &m1) == 0);
  CHECK(_fkrixpi(&m2, &three) == -8);
  CHECK(_fkrixpi(&three, &j) == 27);
  CHECK(_fkrixpi(&zero, &m1) == 0);
  CHECK(_qviipow(&three, &j) == 27);
  /* ishft(1,4), ishftc(7,-1,4), ibits(255,2,3): 16 11 7; ishftc(-1,4,8)
   * -1, ishftc(5,1) 10. */
  int32_t one = 1, four = 4, seven = 7, b255 = 255, eight = 8, five = 5, minus1 = -1;
  CHECK(_fkrishft(&one, &four) == 16);
  CHECK(_qvishftc(&seven, &m1, &four) == 11);
  CHECK(_fkribits(&b255, &two, &three) == 7);
  CHECK(_qvishftc(&minus1, &four, &eight) == -1);
  CHECK(_qvishftc(&five, &one, 0) == 10);
  /* SHIFT and SIZE come with the kind of I */
  int8_t k = (int8_t)0x81, k1 = 1;
  CHECK(_qvkshftc(&k, &k1, 0) == 3);
  int16_t h = (int16_t)0x8000, h1 = 1, h4 = 4, hm1 = -1;
  CHECK(_qvhshftc(&h, &h1, 0) == 1);
  CHECK(_qvhshftc(&h, &hm1, 0) == 0x4000);
  h = 0x0009;
  CHECK(_qvhshftc(&h, &h1, &h4) == 0x0003);
  /* sqrt(2.0), exp(2.0), log(2.0), atan2(1.0,-1.0) */
  float s2 = 2.0f, s1 = 1.0f, sm1 = -1.0f;
  CHECK_STR(fmt4(buf, _fkrssqt(&s2), (float)_fkrsexp(&s2), (float)_fkrslog(&s2), _fkrsat2(&s1, &sm1)),
            "    1.414214    7.389056    0.693147    2.356194");
  /* SELECTED_INT_KIND(5) 4, SELECTED_REAL_KIND(10) 8, absent P. */
  int32_t r5 = 5, p10 = 10, r300 = 300;
  CHECK(_qvisikd(&r5) == 4);
  CHECK(_qvisrkd(&p10, 0) == 8);
  CHECK(_qvisrkd(0, &r300) == 8);
  /* SQRT(-1.0) and (-8.0)**(1.0/3) are NaN; printed by the library. */
  float m8 = -8.0f, third = 1.0f / 3;
  CHECK(isnan(_fkrssqt(&sm1)));
  CHECK(isnan(_fkrsxps(&m8, &third)));
  CHECK(_fkrsxpi(&m8, &m1) == -0.125f);
  double d2 = 2.0, dh = 0.5;
  CHECK(_fkrdxpd(&d2, &dh) == sqrt(2.0));
  CHECK(_fkrdxpi(&d2, &m1) == 0.5);
  /* Complex powers: (0,1)**2 = -1; z**0 is 1. */
  qvf_z16 zi = {0, 1}, z0 = {0, 0};
  qvf_z16 r = _fkrexpi(&zi, &two);
  CHECK(r.re == -1 && r.im == 0);
  r = _fkrexpe(&zi, &z0);
  CHECK(r.re == 1 && r.im == 0);
  qvf_z8 c = {3, 4};
  CHECK(_fkrtsqt(&c).re == 2.0f && _fkrtsqt(&c).im == 1.0f);
  /* The REAL(16) powers return REAL(8). */
  qvf_r16 q2 = {2, 0};
  CHECK(_fkrqxpi(&q2, &three) == 8.0);
  /* The model: modulo(-7.5,2.0) 0.5, floor(-2.5) -3, ceiling(-2.5) -2,
   * exponent(8.0) 4, fraction(8.0) 0.5, spacing(1.0) 2**-23,
   * rrspacing(1.0) 8388608, nearest(1.0,-1.0) 0.99999994, scale(1.5,3) 12,
   * set_exponent(3.0,1) 1.5, cosd(60.0) 0.5. */
  float a = -7.5f, p = 2.0f, m25 = -2.5f, x8 = 8.0f, x3 = 3.0f, x15 = 1.5f, x60 = 60.0f;
  CHECK(_qvrmdlo(&a, &p) == 0.5f);
  CHECK(_qvirflr(&m25) == -3 && _qvirclg(&m25) == -2);
  CHECK(_qvrexpn(&x8) == 4 && _qvrfrct(&x8) == 0.5f);
  CHECK(_qvrspcg(&s1) == 0x1p-23f && _qvrrspg(&s1) == 8388608.0f);
  CHECK(_qvrnrst(&s1, &sm1) == 0.99999994f);
  CHECK(_qvrscle(&x15, &three) == 12.0f && _qvrstex(&x3, &one) == 1.5f);
  CHECK(fabsf(_fkrscsd(&x60) - 0.5f) < 1e-7f);
  int64_t jm = -7, jp = 3;
  CHECK(_qvjmdlo(&jm, &jp) == 2);
  /* Inquiries return the value in the row's type. */
  double dd = 0;
  CHECK(_qvddgts(&dd) == 53 && _qvdmaxe(&dd) == 1024.0 && _qvdepsl(&dd) == DBL_EPSILON);
  int32_t ii = 0;
  CHECK(_qvihuge(&ii) == 2147483647 && _qvirng(&ii) == 9);
  qvf_z8 cz = {0, 0};
  CHECK(_qvccprc(&cz).re == 6.0f && _qvccrng(&cz) == 37);
  CHECK(_hpfprocs() == 1);
  /* REAL(16): SQRT(2) squared is 2 to about 2**-104; SIGN, DIM, EXPONENT
   * of a value just below a power of two, FRACTION, SCALE, SET_EXPONENT. */
  qvf_r16 qs = _fkrqsqt(&q2);
  qvf_r16 sq = qvf_r16_mul(&qs, &qs);
  qvf_r16 err = qvf_r16_sub(&sq, &q2);
  CHECK(qs.hi == sqrt(2.0) && qs.lo != 0 && fabs(err.hi) < 0x1p-102);
  qvf_r16 qm = {-3, 0}, q8 = {8, -0x1p-60}, qz = {0, 0};
  CHECK(_fkrqsgn(&q2, &qm).hi == -2 && _fkrqsgn(&qm, &q2).hi == 3);
  CHECK(_fkrqdim(&q2, &qm).hi == 5 && _fkrqdim(&qm, &q2).hi == 0);
  CHECK(_qvqexpn(&q8) == 3 && _qvqexpn(&q2) == 2 && _qvqexpn(&qz) == 0);
  qvf_r16 qf = _qvqfrct(&q8);
  CHECK(qf.hi == 1 && qf.lo == -0x1p-63);
  CHECK(_qvqscle(&q2, &three).hi == 16);
  CHECK(_qvqstex(&q2, &one).hi == 1.0);
  CHECK(isnan(_fkrqsqt(&qm).hi));
  return finish("rt_math_test");
}
