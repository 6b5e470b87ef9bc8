// The name of the program unit at the root of the syntax tree.
#pragma once

// Copies the name (at most 255 characters) into buf, which holds at least
// 256 bytes; the empty text when the unit has no name or no tree was built.
void program_unit_name(char* buf);
