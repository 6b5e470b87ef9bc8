/*
 * Holds the current unit's pointer and tests its trace option.
 */
#include "hil/hilcom.h"

HILCOM* hilComP = nullptr;

bool hilTraceT() { return hilComP && hilComP->astitrace_t; }
