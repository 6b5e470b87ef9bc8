// Stand-in until the Fortran printer is built: there is nothing to print
// yet.
#include "hil/hilfile.h"

void put_program_unit(FILE*, int) {}
