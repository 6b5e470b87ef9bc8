#include <stdio.h>
struct d { int a, c; };
struct e { int a, x[3]; };
struct { int k, v[3]; } cb = {1, {10, 20, 30}};
int getcomp(struct d*), getx2(struct e*), getv2(void);
int main(void) {
  struct d d = {1, 2};
  struct e e = {1, {5, 6, 7}};
  printf("%d %d %d\n", getcomp(&d), getx2(&e), getv2());
  return 0;
}
