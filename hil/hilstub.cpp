// Stand-ins until the HIL files and the Fortran printer are built: there is
// nothing to write or print yet.
#include "hil/hilfile.h"

void hilPut(const char*) {}

void put_program_unit(FILE*, int) {}
