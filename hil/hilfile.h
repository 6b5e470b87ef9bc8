// What object creation uses of the HIL: writing a unit's HIL to a file,
// printing it as Fortran source, releasing it, and the names of the unit's
// source files (its FileTab, hilFileName).
#pragma once
#include <cstdint>
#include <cstdio>

#include "hil/hilcom.h"

// Writes the current unit's HIL (hilComP) to the file `name`.
void hilPut(const char* name);
// Prints the current unit's HIL as Fortran source on `out`; `flags` are
// four bits of the unit's HIL options.
void put_program_unit(FILE* out, int flags);
