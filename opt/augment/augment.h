// Code Augmentation: the optimizer pass that rewrites a HIL unit into the
// form that the Z-code generation expects (hidden arguments, run-time
// descriptors, allocation calls, stack save/restore and the like).
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Runs Code Augmentation over the current HIL unit; 0 on success, a
// non-zero failure code that ends the optimizer driver otherwise.
int AugmentUnit();
