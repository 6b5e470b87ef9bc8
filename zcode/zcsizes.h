// The data sizes of dictionary entries and reference expressions that the
// Z-code translation asks the Scalarizer's size routines for.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// A constant byte size, or a negative number with the size as a text item
// in *size_text (0 when none could be built).
int32_t ScGetDictDataSize(HilDictId entry, HilTextId* size_text);
int32_t ScGetExprDataSize(HilTextId text, uint32_t type, HilTextId* size_text);
