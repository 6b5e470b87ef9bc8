/*
 * Runs apply and copyagg before the printf that reads r and bcopy; callfmt calls back through fe
 * and adds 1000.
 */
#include <stdio.h>
int fmthost(void);
void apply(int (*f)(int*), int* r);
int vsq(int);
void copyagg(void);
int addreq(void);
extern char bcopy[8];
int callfmt(int (*fe)(int), int* sp) { return fe(*sp) + 1000; }
static int twice(int* x) { return 2 * *x; }
int main(void) {
  int r = 0;
  apply(twice, &r);
  copyagg();
  printf("%d %d %d %.8s %d\n", fmthost(), r, vsq(-9), bcopy, addreq());
  return 0;
}
