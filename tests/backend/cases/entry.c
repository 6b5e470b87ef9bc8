/*
 * Prints f for two arguments and g for one pair, all passed by address.
 */
#include <stdio.h>
float f(float*);
float g(float*, float*);
int main(void) {
  float x = 1.25f, y = 3.0f, z = 0.5f;
  printf("%.2f %.2f %.2f\n", f(&x), g(&y, &z), f(&y));
  return 0;
}
