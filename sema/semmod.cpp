// The module table and module files.  Stand-ins until module files are
// built: no module is ever loaded, so a number stays as it is.
#include "sema/semmod.h"

void reset_module_table() {}
void dump_module_table() {}
void module_write(int32_t) {}
int32_t relocate(int32_t entity, int32_t) { return entity; }
