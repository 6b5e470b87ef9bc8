// Program control calls of the translation: the main program's exit call.
#pragma once
#include "hil/hilcom.h"

// An EVAL (SRC_KIND_F_CALL) of the exit routine "_qvfExit" with the 4-byte
// integer 0; the routine's entry is made once per unit.
HilStmtId ExitRoutineCall();
