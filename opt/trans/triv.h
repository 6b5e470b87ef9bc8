// Induction variables of a perfect nest's innermost body (K = K + C with C
// the same in every trip of the nest) whose reads there are rewritten from
// the indexes of the loops around them, so that the nest may be reordered:
// the updates themselves stay, since the same steps in any order leave K
// with the same value after the nest.
#pragma once
#include <cstdint>

struct LstNode;

// Whether the innermost body of the perfect nest of n loops from `outer`
// updates the scalar `var` once per trip as such an induction variable,
// and every other read of it there has a value the Analyzer describes
// over the loops, written from their indexes and from variables that
// nothing in the unit changes.
bool TrIvSubstitutable(LstNode* outer, int32_t n, uint32_t var);

// Whether every induction variable that the nest's dependence vectors left
// out is still one that can be rewritten (the nest may then be reordered).
bool TrIvReady(LstNode* outer);

// Rewrites the reads of those induction variables in the nest's innermost
// body (once per nest; later calls do nothing).
void TrIvSubstitute(LstNode* outer);
