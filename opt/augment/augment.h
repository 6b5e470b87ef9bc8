// Code Augmentation: the optimizer pass that rewrites a HIL unit into the
// form that the Z-code generation expects (hidden arguments, run-time
// descriptors, allocation calls, stack save/restore and the like).
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Runs Code Augmentation over the current HIL unit; 0 on success, a
// non-zero failure code that ends the optimizer driver otherwise.
int AugmentUnit();

// The dictionary entry of an external routine that returns an address, and
// of an external subroutine (for a generated call by name), in the
// procedure that owns the unit's routine symbols.
HilDictId MakeExternalPtrFuncSym(const char* name);
HilDictId MakeExternalFuncSym(const char* name);
