// The source dump that the Fortran printer asks for and this compiler does
// not offer.
#include <cstdio>

#include "hil/hilfile.h"

int hilsrc(FILE*, int) {
  printf("The function you requested (hilsrc) is not available.\n");
  fflush(stdout);
  return 0;
}
