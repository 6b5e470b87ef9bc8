// The Fortran printer: the current unit (hilComP) written back as
// fixed-form Fortran source, and single statements traced into the
// listing.
#pragma once
#include <cstdint>
#include <cstdio>

#include "hil/hilcom.h"

// What put_program_unit returns: the unit was printed, or the source dump
// was written and the caller is to end the compilation (exit code 0)
// through its normal way out.
enum { HILFOR_DONE = 0, HILFOR_QUIT = 1 };

// Prints the current unit on `out`.  With `dump` the HIL source dump comes
// first (with `dump_arg`); with `quit` as well, the printer writes
// "hilfor quitting after source dump" and returns HILFOR_QUIT without
// printing the unit.  `unused` is passed by the callers and not read.
int put_program_unit(FILE* out, int dump, int dump_arg, int quit, int unused);
// The printer's four switches of a unit's HIL options (asti_hilfor0 to
// asti_hilfor3), as put_program_unit's second to fifth arguments take
// them.
struct HilforFlags {
  int dump, dump_arg, quit, unused;
};
HilforFlags hilfor_unit_flags(const HILCOM* unit);
// Whether the unit's I/O is kept as run-time library calls (asti_f77stdio).
bool hilfor_f77stdio(const HILCOM* unit);

// Prints the first output line of statement `s` into the listing, with a
// blank for its leading tab; nothing for a statement that makes no line.
void put_stmt_trace(HilStmtId s);

// The printer's state back to its start (indentation 0, no lines).
void hilfor_reset();
