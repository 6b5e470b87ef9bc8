/*
 * Runs bifs; show prints at most seven characters of its text.
 */
#include <stdio.h>
void bifs(void);
void show(const char* p) { printf("%.7s\n", p); }
int main(void) {
  bifs();
  return 0;
}
