// The dependence vectors of a perfect loop nest as the transformation
// passes ask for them: one entry, so that the source of the vectors can be
// changed in one place.
#pragma once
#include <cstdint>

#include "opt/dd/ddvec.h"
#include "opt/trans/trlst.h"

// The list (lifetime "asti_t", ended by a vector of DV_END bytes) of the
// loop-carried dependence vectors of the n-loop perfect nest whose
// outermost loop is `outer`, each lexicographically positive.  The answer
// errs towards dependence: a reference the test cannot read gives every
// direction.
DepVectorElem* TrNestDepVectors(TREE* lst, LstNode* outer, int32_t n);

// The nest's vectors as TrNestDepVectors gives them, computed once and kept
// on the outermost loop's record for the later passes of the run.
DepVectorElem* TrCachedNestDepVectors(TREE* lst, LstNode* outer, int32_t n);

// The same test over the HIL of the nest alone (used when the dependence
// services of the SSA form are not registered).
DepVectorElem* TrNestDepVectorsFromHil(LstNode* outer, int32_t n);

// Whether the bounds of `inner`, a loop directly inside `outer`, stay the
// same for every trip of `outer` but through the DO indexes: integer
// expressions of scalars that nothing in `outer` defines, and of DO
// indexes; the step must be a constant.  (What the Analyzer's loop-bounds
// record tells when it is there.)
bool TrInnerBoundsInvariant(LstNode* outer, LstNode* inner);
