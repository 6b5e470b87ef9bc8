/*
 * Prints the results of four functions without arguments on one line.
 */
#include <stdio.h>
int sumloop(void);
int count0(void);
int dowhile(void);
int nested(void);
int main(void) {
  printf("%d %d %d %d\n", sumloop(), count0(), dowhile(), nested());
  return 0;
}
