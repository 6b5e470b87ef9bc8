#include <stdio.h>
struct { int i; float x[3]; } c;  /* a C tentative definition meets the common */
int main(void) {
  printf("%d %zu\n", c.i, sizeof c);
  return 0;
}
