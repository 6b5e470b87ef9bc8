/*
 * Prints the members of c, which another object must define.
 */
#include <stdio.h>
extern struct { int i; float x[3]; } c;
int main(void) {
  printf("%d %.1f %.1f %.1f\n", c.i, c.x[0], c.x[1], c.x[2]);
  return 0;
}
