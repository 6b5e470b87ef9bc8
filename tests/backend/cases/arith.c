/*
 * Feeds edge-case operands by address to externally defined integer, complex and double-pair
 * functions and prints what they return. The structs returned by value must match the callee's
 * layout and return convention.
 */
#include <limits.h>
#include <stdio.h>
typedef struct { float re, im; } c8;
typedef struct { double hi, lo; } r16;
signed char f_i1(signed char*);
int f_mod(int*, int*), f_div(int*, int*), f_int(float*), f_shl(int*, int*), f_sra(int*, int*);
c8 cmulf(c8*, c8*), cdivf(c8*, c8*), f_cplx(float*);
float f_cabs(c8*);
r16 f_qadd(r16*, r16*);
typedef struct { r16 re, im; } c32;
c32 f_zmul(c32*, c32*), f_zdiv(c32*, c32*);
r16 f_qabs(r16*);
int main(void) {
  signed char c = 127;
  printf("%d\n", f_i1(&c));
  /* The last two pairs, a zero divisor and INT_MIN by -1, have no defined quotient in C. */
  int p[][2] = {{-7, 3}, {7, -3}, {-7, 2}, {5, 0}, {INT_MIN, -1}};
  for (int i = 0; i < 5; ++i) printf("%d %d\n", f_mod(&p[i][0], &p[i][1]), f_div(&p[i][0], &p[i][1]));
  float xs[] = {3.0e10f, -2.7f, 2.7f};
  for (int i = 0; i < 3; ++i) printf("%d ", f_int(&xs[i]));
  printf("\n");
  /* Mathematically the product is (5,5), and dividing it by b leads back to (1,2). */
  c8 a = {1, 2}, b = {3, -1}, m = cmulf(&a, &b), q = cdivf(&m, &b);
  printf("(%.1f,%.1f) (%.1f,%.1f)\n", m.re, m.im, q.re, q.im);
  c8 t = {3, 4};
  printf("%.1f\n", f_cabs(&t));
  /* Counts 32 and 40 reach or pass the width of int, where C's own shifts are undefined. */
  int v = 5, s[] = {1, 31, 32, 40};
  for (int i = 0; i < 4; ++i) printf("%d ", f_shl(&v, &s[i]));
  int w = -8;
  for (int i = 0; i < 4; ++i) printf("%d ", f_sra(&w, &s[i]));
  printf("\n");
  /* 2^-60 is too small to change 1.0 in one double, so only lo can hold it. */
  r16 x = {1.0, 0.0}, y = {0x1p-60, 0.0}, z = f_qadd(&x, &y);
  printf("%g %g\n", z.hi, z.lo);
  float f = 2.5f;
  c8 k = f_cplx(&f);
  printf("(%.1f,%.1f)\n", k.re, k.im);
  c32 za = {{1, 0}, {2, 0}}, zb = {{3, 0}, {-1, 0}}, zm = f_zmul(&za, &zb);
  c32 zq = f_zdiv(&zm, &zb), zr = f_zdiv(&zm, &za);
  printf("(%g,%g) (%g,%g) (%g,%g)\n", zm.re.hi, zm.im.hi, zq.re.hi, zq.im.hi, zr.re.hi, zr.im.hi);
  r16 nq = {-2.5, -1e-20}, aq = f_qabs(&nq);
  printf("%g %g\n", aq.hi, aq.lo);
  return 0;
}
