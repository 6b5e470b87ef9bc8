/*
 * Calls host before printing r, so a store through its pointer shows.
 */
#include <stdio.h>
void host(int*);
int m_mp_p1(void), m_mp_p2(void);
int main(void) {
  int r = 0;
  host(&r);
  printf("%d %d %d\n", r, m_mp_p1(), m_mp_p2());
  return 0;
}
