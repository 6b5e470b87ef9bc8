// Stand-ins until the semantic analysis and the translation into HIL are
// built: analysis finds nothing to say, and each unit becomes one HIL unit
// that holds only its com area, so that object creation has a unit to
// route.
#include "sema/semdrv.h"

#include "hilgen/hilgen.h"

void SemDrvAnalyzeUnit() {}

void SemDrvGenerateHil() { hil_unit_append(init_hilcom()); }

void dump_symbol_table() {}

void print_autodbl_settings() {}
