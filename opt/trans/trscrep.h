// The register cost model, scalar replacement and the choice of unroll
// factors: the routines that the passes and loop fusion share.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/analyze/ivatab.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trscr.h"
#include "support/lnklist.h"
#include "support/tree.h"

struct SHELF;
struct IOListRef;

// Walks the tree depth first and calls f(n, loops) at every loop that
// `ends(node)` picks as the innermost loop of a perfect nest, with the n =
// NstSz loops of that nest, outermost first.
template <class P, class F>
void TrForEachNestEnd(TREE_NODE* rootp, P ends, F f) {
  auto* root = reinterpret_cast<LstNode*>(rootp);
  std::vector<LstNode*> stack;
  stack.reserve(100);
  stack.push_back(root);
  while (!stack.empty()) {
    LstNode* node = stack.back();
    stack.pop_back();
    if (IsINode(node) && node != root && node->NstSz > 0 && ends(node)) {
      int32_t n = node->NstSz;
      std::vector<LstNode*> loops((size_t)n);
      LstNode* a = node;
      for (int32_t k = n - 1; k >= 0 && a; --k, a = LstParent(a)) loops[(size_t)k] = a;
      if (loops[0] && IsINode(loops[0])) f(n, loops.data());
    }
    if (node != root && LstNext(node)) stack.push_back(LstNext(node));
    if (LstFirst(node)) stack.push_back(LstFirst(node));
  }
}

// The same at every loop without a loop inside (and, with
// need_flags_clear, whose Flags are 0).
template <class F>
void TrForEachPerfectNest(TREE_NODE* rootp, bool need_flags_clear, F f) {
  TrForEachNestEnd(
      rootp,
      [&](LstNode* node) {
        if (need_flags_clear && node->Flags) return false;
        for (LstNode* c = LstFirst(node); c; c = LstNext(c))
          if (IsINode(c)) return false;
        return true;
      },
      f);
}

// Register cost model.
int RegisterClassOfType(int32_t type);
// 1 when every row of the table has a constant without symbolic or unknown
// parts and at most one loop entry, that entry 0 or 1, and every level from
// first to last occurs in at most one row; offsets[level - first] is then
// the constant of the level's row (0 when it occurs in none).
int SimpleSubscriptOffsets(const SA_TABLE* table, int32_t first, int32_t last, int32_t* offsets);
// The loop sets of a listed reference over the nest whose outermost loop
// is `outer`, through the nest's transformation: the loops its address
// depends on and the loops that step it by +1 or -1 in its contiguous
// dimension.
void TrRefLoopSets(const IOListRef* ref, LstNode* outer, uint32_t* used, uint32_t* unit);
// The text (a definition's assigned reference) of a listed reference.
uint32_t TrRefText(const IOListRef* ref);
bool TrRefIsDef(const IOListRef* ref);

void RegCostArrayRefs(int32_t n, uint32_t loop_set, LINKED_LIST* list, LstNode* outer, SHELF* table, TREE** fixed,
                      TREE** floating, TREE** loadstore);
void RegCostScalars(int32_t n, uint32_t loop_set, int32_t w, SHELF* table, LINKED_LIST* scalars, LstNode* outer,
                    TREE** fixed, TREE** floating);
void RegCostScalarRepUnroll(int32_t n, uint32_t loop_set, int32_t w, SHELF* table, TREE** fixed, TREE** floating);
void RegCostAccumulators(int32_t n, uint32_t loop_set, int32_t w, SHELF* accumulators, TREE** fixed,
                         TREE** floating);

// Scalar replacement.
SHELF* NewScalarRepTable();
SHELF* NewDivideRepTable();
void MergeScalarRepTables(SHELF* table1, SHELF* table2);
void MergeDivideRepTables(SHELF* table1, SHELF* table2);
// Trace line of a shelf of ScrRef elements, under its label.
void DumpScrRefs(const char* label, SHELF* refs);
void DumpScalarRepTable(SHELF* table);
void DumpDivideRepTable(SHELF* table);
void RemoveUnnecessaryBlocking(LstNode* outer);
bool LcfgIsStraightLine(DIRECTED_GRAPH* graph);
void OptimizeScalarRep(TREE* tree, int32_t n, LstNode** loops);
void ExtendScalarRepTable(TREE* tree, LstNode* outer);
void trscalarrep(TREE* tree, TREE_NODE* root);
void trscalrep2(TREE* tree, TREE_NODE* root);

// Choice of unroll factors.
struct UnrollConfiguration {
  double UnrollFactor[kMaxUnrollLoops];
  int32_t TotalUnrollFactor;
  int32_t TotalParallelFactor;
  double Cost;
};
using UnrollComparator = int (*)(const UnrollConfiguration& cur, const UnrollConfiguration& best);
int CompareForRegisterReuse(const UnrollConfiguration& cur, const UnrollConfiguration& best);
int CompareForParallelism(const UnrollConfiguration& cur, const UnrollConfiguration& best);
int CompareForReductions(const UnrollConfiguration& cur, const UnrollConfiguration& best);
// The seven polynomials of the register check and the search, over N loops.
struct UnrollPolynomials {
  TREE *a_ir, *a_fr, *s_ir, *s_fr, *ra_ir, *ra_fr, *ls;
};
void SelectUnrollConfiguration(const UnrollPolynomials& p, int32_t N, uint32_t search, const double* start,
                               const double* upper, const double* counts, const int32_t* exact, uint32_t parallel,
                               uint16_t flags, UnrollComparator cmp, double* out);
void OptimizeLoopUnrolling(TREE* tree, int32_t n, LstNode** loops);
void DumpReductionAccumulatorTable(SHELF* table);
void trunroll(TREE* tree, TREE_NODE* root);
