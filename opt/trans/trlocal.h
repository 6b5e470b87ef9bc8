// The locality pass and the memory cost model's view of a nest's array
// references.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/analyze/ivatab.h"
#include "opt/trans/trcost.h"
#include "opt/trans/trlst.h"
#include "support/lnklist.h"

// One array of a nest and the subscript tables of its references (a null
// table is a reference without a usable one).
struct DLArray {
  uint32_t var;
  std::vector<const SA_TABLE*> tables;
};

int SameSubscripts(const SA_TABLE* a, const SA_TABLE* b, int32_t distance);
// DimSize and DimStride of dimensions 1..rank (dimension 1 contiguous);
// -1 where not a known constant.
void ComputeDimensionInfo(uint32_t var, ArrayCoeffType* size, ArrayCoeffType* stride);
// dl and dp of the references of the n loops (outermost at level first,
// iteration counts ic) under the inverse minv of the transformation
// (nullptr: the nest as written), with the block-size bounds and the
// efficiency factors of the last array.
void Compute_DL_DP_Arrays(int32_t n, const double* ic, int32_t first, const int64_t* minv, uint32_t loop_set,
                          const std::vector<DLArray>& arrays, TREE** dl, TREE** dp, int32_t* bmax,
                          double* cache_factor, double* tlb_factor);
// The same for the references of an IO list under the unimodular matrix m
// of the nest and its inverse minv (both nullptr: the nest as written); the
// iteration counts of the transformed loops go to ic when it is given.
void Compute_DL_DP(int32_t n, LstNode** loops, const int32_t* m, const int32_t* minv, uint32_t loop_set,
                   LINKED_LIST* list, TREE** dl, TREE** dp, int32_t* bmax, double* ic, double* cache_factor,
                   double* tlb_factor);
// Chooses the loop order and blocking of the n-loop perfect nest loops[]
// (outermost first) and records them on its outermost loop.
void OptimizeLocality(TREE* tree, int32_t n, LstNode** loops, int block_flag, int skew_flag);
// Recomputes the block sizes of the blocking step of the nest's
// transformation (after fusion has formed the nest).
void AdjustBlockSizes(TREE* tree, LstNode* outer);
void trlocality(TREE* tree, TREE_NODE* root);
