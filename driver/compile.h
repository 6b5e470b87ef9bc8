// The compilation of one source file: the normal compilation loops once
// per program unit through the lexer, the parser, the semantic analysis,
// HIL generation, the optimizer and object creation, each behind its gate,
// writes the unit's listing sections, and after the last unit finishes the
// file's Z-code output, whose back end writes the object file.
#pragma once
#include <cstdint>

#include "support/trace.h"

// Return codes by severity code 0 to 6.
extern const int32_t severity_rc_table[7];

// 1 while the working options ask for interprocedural work (ipa,
// ipa_inline, ipa_userinline, ipa_autoinline or il); recomputed after the
// lexer step of every unit.
extern int32_t ipa_mode;
// A unit of the file ended at or above the option halt.
extern int32_t halted;
// A back-end route of the file succeeded.
extern int32_t object_created;
// Units begun in the file.
extern int32_t unit_number;
// The back-end output names of the file's units (when `object` is set).
extern char* object_pieces;

// Time stamps of the phases of the current unit (the file's and the unit's
// own are in support/phase.h).
extern TIME_STAMP fe_start_stamp;
extern TIME_STAMP fe_end_stamp;
extern TIME_STAMP asti_start_stamp;
extern TIME_STAMP asti_end_stamp;
extern TIME_STAMP createobj_start_stamp;
extern TIME_STAMP createobj_end_stamp;

// Compiles the source file into its object (under the name run_objects
// gives it); returns the file's return code: 0, 1, 4, 8, 12 or 16 by
// severity, 12 when a unit reached halt or the object that was asked for
// was not made, 252 when the source cannot be opened, 255 when the lexer
// cannot start.
int compile_file(const char* source);

// Whether the debug keyword `name` is given on the command line.
bool debug_keyword_given(const char* name);
