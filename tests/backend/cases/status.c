/*
 * Binds both functions to exact symbol names; ioitem returns 41, then 42, as calls counts up.
 */
#include <stdio.h>
int stat_(void) __asm__("stat");
static int calls;
int ioitem(int* x) __asm__("\"#IOITEM\"");
int ioitem(int* x) { (void)x; return 40 + ++calls; }
int main(void) {
  int r = stat_();
  printf("%d %d\n", r, calls);
  return 0;
}
