// Member chains of aggregates and tags (the FirstChild/Next chains of the
// dictionary): a variable is on one chain at a time, so moving it first
// takes it off the chain it was made on.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Takes v off the chain of its Owner, of the unit's outermost procedure and
// of `also` (the owner entry of the scope that made it: a variable can be
// on that chain with its Owner not yet set), wherever it is found; its Next
// becomes 0.
void chain_unlink(HilDictId v, HilDictId also = HilDictId());
// Puts v at the end of owner's chain (after *last, the chain's last member
// so far, 0 when the chain is empty) and makes owner its Owner; *last
// becomes v.
void chain_append(HilDictId owner, HilDictId v, uint32_t* last, HilDictId also = HilDictId());
