// Routines and data of other parts of the semantic analysis that the
// intrinsic procedures use and that are not built yet.  Each has a stand-in
// in pending.cpp.
#pragma once
#include <cstdint>

// Stand-in until S08 (specification semantics I) lands: the automatic
// promotion settings of the current program unit, one byte per type 0 to 9
// and kind column (kinds 0, 1, 2, 4, 8, 16): 0 none, 1 PROMOTE, 2 PAD.
extern uint8_t autodbl_settings[60];
// Stand-in until S08 lands: the kind column of a kind 0 to 16.
extern const uint8_t autodbl_kind_column[17];
