// The lowerings of procedure interfaces, call arguments, pointers,
// allocation and inquiry intrinsics that are not built yet: each leaves its
// item as it is.
#include "opt/augment/augstate.h"

uint32_t AugmentCallArgs(uint32_t) { return 0; }








