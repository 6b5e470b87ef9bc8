// The parser's state by lifetime.  Every mutable global of the parser is
// listed in parser/prsstate.cpp under its lifetime; parser_reset_unit()
// brings all of the program unit's globals back to their start values
// when a unit begins.  Globals that a file of the parser keeps to itself
// are reset by a small function in that file.
#pragma once

void parser_reset_unit();

// The file-local part (defined in synrecov.cpp).
void synrecov_reset_unit();  // the loop guard and recovery's token indexes
