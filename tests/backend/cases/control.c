/*
 * Prints one line of results for each of five functions called over small argument ranges; aif
 * gets a negative, a zero and a positive value.
 */
#include <stdio.h>
int sel(int*);
int cgo(int*);
int aif(float*);
int agoto(int*);
int calt(int*);
int main(void) {
  for (int k = 0; k <= 6; ++k) printf("%d ", sel(&k));
  printf("\n");
  for (int k = -1; k <= 3; ++k) printf("%d ", cgo(&k));
  printf("\n");
  float xs[] = {-2.5f, 0.0f, 3.0f};
  for (int i = 0; i < 3; ++i) printf("%d ", aif(&xs[i]));
  printf("\n");
  for (int k = 1; k <= 2; ++k) printf("%d ", agoto(&k));
  printf("\n");
  for (int k = 0; k <= 3; ++k) printf("%d ", calt(&k));
  printf("\n");
  return 0;
}
