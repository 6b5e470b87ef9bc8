/*
 * Prints the result of homes, then all of p, so that stores through the pointer show.
 */
#include <stdio.h>
int homes(int* p);
int mix3(int a, int b, int c) { return (a * 7 + b * 3 + c) % 100000; }
int main(void) {
  int p[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int r = homes(p);
  printf("%d", r);
  for (int k = 0; k < 8; ++k) printf(" %d", p[k]);
  printf("\n");
  return 0;
}
