// What object creation uses of the HIL: writing a unit's HIL to a file,
// printing it as Fortran source, releasing it, and the table of the
// source files' names.
#pragma once
#include <cstdint>
#include <cstdio>

#include "hil/hilcom.h"

// Writes the current unit's HIL (hilComP) to the file `name`.
void hilPut(const char* name);
// Releases a unit's HIL.
void hilRelease(HILCOM* unit);
// Prints the current unit's HIL as Fortran source on `out`; `flags` are
// four bits of the unit's HIL options.
void put_program_unit(FILE* out, int flags);

// The current HIL's source-file names by file number, and their count.
extern const char* const* FileTab;
extern int32_t FileTabCount;
