// The phase state that every layer reads: the phase now running and the
// table of the phases, the lexer pass mode, the listing file's name and
// the time stamps of the file and the unit.
#pragma once
#include <cstdint>

#include "support/trace.h"

// The phases, numbered as compiler_phase holds them (support/phases.def).
enum COMPILER_PHASE : int32_t {
  PHASE_NONE = 0,
#define PHASE(id, number, timer, quit, text) PHASE_##id = number,
#include "support/phases.def"
#undef PHASE
};

struct PHASE_ROW {
  int32_t number;
  const char* timer;  // the phase timer's name
  int32_t quit;       // the lowest fe_quit level at which the phase runs
  const char* text;   // printed when the compiler stops in the phase
};
// The row of a phase, or nullptr for a number that is not a phase.
const PHASE_ROW* phase_row(int32_t phase);
// Shorthands for the row's columns (the phase must exist).
inline const char* phase_timer(COMPILER_PHASE phase) { return phase_row(phase)->timer; }
inline int32_t phase_quit(COMPILER_PHASE phase) { return phase_row(phase)->quit; }

// 1 lexical analysis, 2 parse, 3 semantic, 4 HIL generation, 5 ASTI,
// 6 translator; printed by fatal errors and the signal handler.
extern int32_t compiler_phase;

// The statement being analysed (source file, line, column): the semantic
// phase's text prints it.  The statement passes keep it up to date.
struct SEMANTIC_POSITION {
  int32_t file;
  int32_t line;
  int32_t column;
};
extern SEMANTIC_POSITION semantic_position;

// Writes the text of the current compiler phase on standard output.
void print_compiler_phase();
// The same text into buf (cut to size - 1 characters and NUL-terminated);
// returns its length, 0 for a phase without a text.  It calls nothing that
// a signal handler may not call.
int compiler_phase_text(char* buf, int size);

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
