/*
 * Prints remainder, rounding and unsigned-conversion results in single and double precision, with
 * enough digits to expose last-bit differences.
 */
#include <stdio.h>
float f_mod4(float*, float*), f_rnd4(float*), f_u4(unsigned*);
double f_mod8(double*, double*), f_rnd8(double*), f_u8(unsigned*), f_modc(double*);
int main(void) {
  float a[][2] = {{7.5f, 2.0f}, {-7.5f, 2.0f}, {7.5f, -2.0f}, {5.0f, 5.0f}, {1.0e30f, 3.0f}};
  for (int i = 0; i < 5; ++i) printf("%g ", f_mod4(&a[i][0], &a[i][1]));
  printf("\n");
  double d[][2] = {{-7.25, 2.0}, {1.0e300, 3.0}, {0.3, 0.1}, {-0.0, 1.0}};
  for (int i = 0; i < 4; ++i) printf("%.17g ", f_mod8(&d[i][0], &d[i][1]));
  double by = 2.0;
  printf("%g\n", f_modc(&by));
  /* 0.49999997f is just below one half; adding 0.5 in single precision would already round up to
     1. */
  float r[] = {2.5f, -2.5f, 0.49999997f, -3.7f};
  for (int i = 0; i < 4; ++i) printf("%g ", f_rnd4(&r[i]));
  double s[] = {2.5, -2.5, 4503599627370497.0, -0.5};
  for (int i = 0; i < 4; ++i) printf("%.17g ", f_rnd8(&s[i]));
  printf("\n");
  /* 16777217 is 2^24 + 1, the first positive integer a float cannot hold. */
  unsigned u[] = {0u, 1u, 2147483648u, 4294967295u, 16777217u};
  for (int i = 0; i < 5; ++i) printf("%.9g %.17g ", f_u4(&u[i]), f_u8(&u[i]));
  printf("\n");
  return 0;
}
