// Stand-ins for what sema/intrin/pending.h declares.
#include "sema/intrin/pending.h"

// Stand-in until S08 (specification semantics I) lands: nothing is
// promoted until the unit's settings are installed.
uint8_t autodbl_settings[60] = {};
// Stand-in until S08 lands.
const uint8_t autodbl_kind_column[17] = {0, 1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 5};
