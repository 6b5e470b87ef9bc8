// Invariant IF motion: a structured IF whose condition does not change in
// a DO loop is taken out of it; the loop is copied, the original keeps the
// true branches, the copy the false branches, and the IF chooses between
// the two loops.  Also the statement copier shared with loop unrolling.
#pragma once
#include <cstdint>

#include "hil/hiltext.h"

struct InvIfCandidates;

// The candidates of the unit (after constant propagation and dead stores).
InvIfCandidates* AnInvIf1();
// Unswitches the chosen candidates within the budget; 1 when something
// changed.  Frees the candidates.
int AnInvIf2(InvIfCandidates* candidates);

// A copy of a statement whose text operands are copied by `copier` (with
// `callback`); statement links are copied as they are.  0 for DECLARE.
uint32_t CopyStmtWithTexts(uint32_t stmt, HilTextId (*copier)(HilTextId, HilCopyCallback), HilCopyCallback callback);

// Told of every call item that a copy duplicates (the call graph of the
// interprocedural step keeps its edge lists by it); none outside it.
extern void (*InvIfCallCopiedHook)(uint32_t old_item, uint32_t new_item);
