// Driver state that the diagnostics read: the phase now running, the lexer
// pass mode, the listing file's name and the time stamps of the file and
// the unit.
#pragma once
#include <cstdint>

#include "diag/trace.h"

// 1 lexical analysis, 2 parse, 3 semantic, 4 HIL generation, 5 ASTI,
// 6 translator; printed by fatal errors and the signal handler.
extern int32_t compiler_phase;

// 1 while the conditional-compilation pre-pass runs, 2 for the normal
// compilation.
extern int32_t ccf_pass_state;

// The listing file of the current source file ("%s.lst" of the source
// name); empty when there is none.
extern char listing_name[264];

// Compilation start and end of the current file, start and end of the
// current unit.
extern TIME_STAMP file_start_stamp;
extern TIME_STAMP file_end_stamp;
extern TIME_STAMP unit_start_stamp;
extern TIME_STAMP unit_end_stamp;
