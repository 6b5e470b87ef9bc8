// Z-code output of a compilation as object creation drives it: open the
// four channels, translate each unit, finish the streams and run the back
// end over them.
#pragma once
#include "hil/hilcom.h"
#include "zcode/channels.h"

// Opens the four Z-code channels of the compilation of `source_name`
// (flags: ZC_FLAG_KEEP, ZC_FLAG_SHARED, ZC_FLAG_SYSLINK); `unit` is the
// first unit.  Returns 0.
int zc_open(int flags, const char* source_name, HILCOM* unit);

// Makes `unit` current and translates its HIL into Z-code on the open
// channels.  Returns 0.
int hw_unit(void* record, HILCOM* unit, int first_last, int zero);

// Completes the Z-code and, with ZC_FLAG_OBJECT or ZC_FLAG_LISTING, runs
// the back-end program, which writes the object file `object_name` and
// the assembler listing `base` + ".asm"; then closes the channels,
// removing them unless ZC_FLAG_KEEP is given.  Returns the back end's
// result (0 when it was not run or succeeded).
int zc_finish(int flags, const char* base, const char* object_name);

// The back-end program: the value of KELPA, else "tq32.exe" beside the
// compiler, else "tq32.exe" on PATH.
const char* zc_backend_program();
