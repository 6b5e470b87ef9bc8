// A stand-in until the Analyzer is built: no structures, nothing changed.
#include "opt/analyze/analyze.h"

#include "opt/astidrvr.h"

AN_STATE AnState;

int Analyzer(uint32_t, uint32_t, int, int) { return 0; }

// The alias dump prints nothing until the alias sets are built.
void dump_full_alias_info() {}
