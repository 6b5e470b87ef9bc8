// What the driver and the diagnostics use of the statement semantics and
// the module code.  Stand-ins until the semantics are built.
#pragma once
#include "diag/msglog.h"

// Number of modules loaded by USE in the current compilation.
int num_modules_loaded();
// Name (at least 256 bytes) and USE position of module 1 to n.
void module_info(int module, char* name, SRC_POS* pos);
