// The Scalarizer's utilities that the HIL's builders use: immediates,
// literal values and element sizes of arrays, and their registration as
// the HIL's services (hil/hilsvc.h).
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

HilTextId ScNewImmediate(int32_t value, uint32_t type);
int32_t ScLiteralValue(HilDictId literal);
int32_t ScGetArrayElemSize(HilDictId array, HilTextId* size_text);

// Registers the routines above with the HIL; the compiler does it once at
// start-up.
void ScRegisterHilServices();
