#include <stdio.h>
int sumloop(void);
int count0(void);
int main(void) {
  printf("%d %d\n", sumloop(), count0());
  return 0;
}
