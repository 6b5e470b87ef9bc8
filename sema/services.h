// What the driver and the diagnostics use of the statement semantics and
// the module code.  Stand-ins until the semantics are built.
#pragma once
#include "diag/msglog.h"

// Writes the text of the current compiler phase on standard output.
void print_compiler_phase();
// The same text into buf (cut to size - 1 characters and NUL-terminated);
// returns its length, 0 for a phase without a text.  It calls nothing that
// a signal handler may not call.
int compiler_phase_text(char* buf, int size);

// Number of modules loaded by USE in the current compilation.
int num_modules_loaded();
// Name (at least 256 bytes) and USE position of module 1 to n.
void module_info(int module, char* name, SRC_POS* pos);
