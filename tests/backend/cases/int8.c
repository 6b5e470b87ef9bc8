/*
 * Drives externally defined 64-bit integer functions with boundary values and prints the results:
 * conversions first, then comparisons, arithmetic and division. Operands go by address, and 64-bit
 * results come back through a final pointer argument.
 */
#include <stdio.h>
typedef long long i8;
typedef unsigned long long u8;
void f_from4(int*, i8*), f_fromu4(unsigned*, i8*), f_fromx(float*, i8*), f_fromd(double*, i8*);
int f_low(i8*);
float f_tox(i8*);
double f_tod(i8*);
void f_keep(i8*, i8*);
int f_islit(i8*);
int f_equ(i8*, i8*), f_neq(i8*, i8*), f_les(i8*, i8*), f_leq(i8*, i8*), f_grt(i8*, i8*), f_geq(i8*, i8*);
int f_equu(u8*, u8*), f_nequ(u8*, u8*), f_lesu(u8*, u8*), f_lequ(u8*, u8*), f_grtu(u8*, u8*), f_gequ(u8*, u8*);
void f_add(i8*, i8*, i8*), f_sub(i8*, i8*, i8*), f_mpy(i8*, i8*, i8*), f_andi(i8*, i8*, i8*),
    f_ori(i8*, i8*, i8*), f_xori(i8*, i8*, i8*), f_neg(i8*, i8*), f_com(i8*, i8*), f_mix(i8*, i8*);
void f_div(i8*, i8*, i8*), f_mod(i8*, i8*, i8*), f_divu(u8*, u8*, u8*), f_modu(u8*, u8*, u8*);
void f_sq(i8*, i8*), f_rsub(i8*, i8*, i8*);
int main(void) {
  i8 o;
  /* The smallest int is written as a difference because 2147483648 does not fit an int. */
  int a[] = {0, -1, 2147483647, -2147483647 - 1};
  for (int i = 0; i < 4; ++i) { f_from4(&a[i], &o); printf("%lld ", o); }
  unsigned u[] = {0u, 4294967295u};
  for (int i = 0; i < 2; ++i) { f_fromu4(&u[i], &o); printf("%lld ", o); }
  printf("\n");
  /* The last two values lie outside the 64-bit signed range, which ends near 9.22e18; so does
     9.3e18 below. */
  float x[] = {2.9f, -2.9f, 1.0e18f, -1.0e19f, 1.0e30f};
  for (int i = 0; i < 5; ++i) { f_fromx(&x[i], &o); printf("%lld ", o); }
  /* Doubles of this size are 1 apart, so the literal ending in .5 is itself rounded, to
     -4503599627370498 under round-to-nearest-even. */
  double d[] = {4503599627370497.0, -4503599627370497.5, 9.3e18, -0.999};
  for (int i = 0; i < 4; ++i) { f_fromd(&d[i], &o); printf("%lld ", o); }
  printf("\n");
  /* 4294967297 has 1 in both 32-bit halves, -4294967296 has a zero low half, and 9007199254740993
     is 2^53 + 1, which no double holds exactly. */
  i8 q[] = {0, -1, 4294967297LL, -4294967296LL, 9007199254740993LL, 0x0123456789abcdefLL};
  for (int i = 0; i < 6; ++i) printf("%d %.9g %.17g %d | ", f_low(&q[i]), f_tox(&q[i]), f_tod(&q[i]), f_islit(&q[i]));
  printf("\n");
  f_keep(&q[5], &o);
  printf("%llx\n", (u8)o);
  /* Some pairs order differently by signedness: -1 is below 1 as signed but above it as unsigned. */
  i8 p[][2] = {{1, 2}, {2, 1}, {-1, 1}, {4294967296LL, 1}, {-4294967296LL, 4294967295LL}, {5, 5},
               {-9223372036854775807LL - 1, 9223372036854775807LL}};
  for (int i = 0; i < 7; ++i) {
    i8* a = &p[i][0]; i8* b = &p[i][1];
    u8* ua = (u8*)a; u8* ub = (u8*)b;
    printf("%d%d%d%d%d%d %d%d%d%d%d%d\n", f_equ(a, b), f_neq(a, b), f_les(a, b), f_leq(a, b), f_grt(a, b), f_geq(a, b),
           f_equu(ua, ub), f_nequ(ua, ub), f_lesu(ua, ub), f_lequ(ua, ub), f_grtu(ua, ub), f_gequ(ua, ub));
  }
  /* 4294967295 + 1 must carry from the low 32 bits into the high ones. */
  i8 w[][2] = {{1, 2}, {4294967295LL, 1}, {-4294967296LL, 4294967295LL}, {0x0123456789abcdefLL, -77},
               {-9223372036854775807LL - 1, -1}, {123456789012LL, 98765}};
  for (int i = 0; i < 6; ++i) {
    i8 r[8];
    f_add(&w[i][0], &w[i][1], &r[0]);
    f_sub(&w[i][0], &w[i][1], &r[1]);
    f_mpy(&w[i][0], &w[i][1], &r[2]);
    f_andi(&w[i][0], &w[i][1], &r[3]);
    f_ori(&w[i][0], &w[i][1], &r[4]);
    f_xori(&w[i][0], &w[i][1], &r[5]);
    f_neg(&w[i][0], &r[6]);
    f_com(&w[i][0], &r[7]);
    for (int k = 0; k < 8; ++k) printf("%lld ", r[k]);
    f_mix(&w[i][0], &o);
    printf("| %lld\n", o);
  }
  /* Includes a zero divisor and the smallest value by -1, whose quotient 2^63 does not fit. Read
     as unsigned, -1 divided by 2^32 is 4294967295. */
  i8 v[][2] = {{7, 2}, {-7, 2}, {7, -2}, {5, 0}, {-9223372036854775807LL - 1, -1}, {0x0123456789abcdefLL, 1000000007LL},
               {-1, 4294967296LL}};
  for (int i = 0; i < 7; ++i) {
    i8 q, m;
    u8 uq, um;
    f_div(&v[i][0], &v[i][1], &q);
    f_mod(&v[i][0], &v[i][1], &m);
    f_divu((u8*)&v[i][0], (u8*)&v[i][1], &uq);
    f_modu((u8*)&v[i][0], (u8*)&v[i][1], &um);
    printf("%lld %lld %llu %llu\n", q, m, uq, um);
  }
  /* 3037000499 is the largest integer whose square fits in a signed 64-bit value; the square of
     -4294967296 is 2^64 and does not. */
  i8 z[] = {3, -4294967296LL, 3037000499LL};
  for (int i = 0; i < 3; ++i) {
    i8 sq, rs;
    f_sq(&z[i], &sq);
    /* The index wraps, pairing the last value with the first. */
    f_rsub(&z[i], &z[(i + 1) % 3], &rs);
    printf("%lld %lld\n", sq, rs);
  }
  return 0;
}
