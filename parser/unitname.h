// The name of the program unit at the root of the syntax tree.
#pragma once

// Copies the name (at most 255 characters) into buf, which holds at least
// 256 bytes; the empty text when the unit has no name or no tree was built.
void program_unit_name(char* buf);

#include "diag/msglog.h"

// True when the unit at the root of the syntax tree is a main program; pos
// gets the position of its first token.
bool program_unit_is_main(SRC_POS* pos);
