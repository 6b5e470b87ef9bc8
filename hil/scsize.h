// Data sizes and extents of dictionary entries and reference expressions.
//
// A size that is a compile-time constant comes back as a number; a size
// known only at run time comes back negative, with a text item that
// computes it at run time in *size_text.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Byte size of one data element of an entry (a scalar's size, an array's
// element size), or -1 with the size in *size_text.
int32_t ScGetDictDataSize(HilDictId entry, HilTextId* size_text);
// Byte size of the data that a reference expression of HIL type `type`
// denotes: > 0 a constant; <= 0 not a constant, *size_text then holding the
// size when one could be built (0 otherwise).
int32_t ScGetExprDataSize(HilTextId text, uint32_t type, HilTextId* size_text);
// Element size of an array entry.
int32_t ScGetArrayElemSize(HilDictId array, HilTextId* size_text);
// The first 32-bit value word of a literal entry, as a signed integer.
int32_t ScLiteralValue(HilDictId literal);
// The extents of an array-valued expression: *list gets TxResultRank + 1
// text items ended by 0 (null for rank 0), *all_constant whether every
// extent is a constant.  The list lives in the Scalarizer's scratch
// lifetime.
void ScGetExtentList(HilTextId text, HilTextId** list, int* all_constant);
