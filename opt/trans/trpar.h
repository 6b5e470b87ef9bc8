// The parallel and coalescing passes of the Transformer and the tables
// they use.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/trans/trlst.h"
#include "opt/trans/trstep.h"

// All permutations of q elements for q = 1..5 in lexicographic order, the
// identity first; the block of q starts at entry q! - 1.
struct TrPermTable {
  std::vector<uint16_t> Entries;
  int32_t Factorial[6];
};
const TrPermTable& TrPermutations();

void TrSetParallelParams(int32_t processors, double overhead, double growth, double initial);
// Takes the parameters from the current unit's options (none: unchanged).
void TrParallelParamsFromOptions();
struct TrParallelParams {
  int32_t processors;
  double overhead, growth, initial;
};
TrParallelParams TrCurrentParallelParams();
// Chooses the parallel loops of an n-loop nest after T and appends the
// steps to T; returns the number of parallel loops; *x is the running
// threshold.
int32_t FindParallelLoops(int32_t n, int32_t locality_nest_size, const DepVectorElem* depvects, const double* counts,
                          Transformation** T, double* x, int skew, int32_t processors);
void ParallelPass(TREE* tree, TREE_NODE* root);
void CoalescePass(TREE* tree, TREE_NODE* root);
void CoalesceSequence(Transformation** T);
