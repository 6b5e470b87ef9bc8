/*
 * Prints what pick returns for 5 and for -5.
 */
#include <stdio.h>
int pick(int*);
int main(void) {
  int a = 5, b = -5;
  printf("%d %d\n", pick(&a), pick(&b));
  return 0;
}
