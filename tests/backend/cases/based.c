/*
 * Passes structs by address, and t through a pointer to a pointer; pshadow runs after the first
 * printf, so its effect shows only in the second.
 */
#include <stdio.h>
struct d { int a, c; };
struct e { int a, x[3]; };
struct { int k, v[3]; } cb = {1, {10, 20, 30}};
int getcomp(struct d*), getx2(struct e*), getv2(void);
struct t { int a, c, b; };
int pcomp(struct t**);
void pshadow(struct t**);
int main(void) {
  struct d d = {1, 2};
  struct e e = {1, {5, 6, 7}};
  struct t t = {1, 2, 3}, *q = &t;
  printf("%d %d %d %d", getcomp(&d), getx2(&e), getv2(), pcomp(&q));
  pshadow(&q);
  printf(" %d %d\n", t.b, t.c);
  return 0;
}
