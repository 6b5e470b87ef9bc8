// Stand-ins until the semantic analysis is built: analysis finds nothing
// to say.
#include "sema/semdrv.h"

void SemDrvAnalyzeUnit() {}

void dump_symbol_table() {}

void print_autodbl_settings() {}
