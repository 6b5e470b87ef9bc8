// The memory cost model, cache efficiency and block size selection of the
// Transformer: distinct lines and pages of a tile as polynomials of the
// block sizes, the loop order they favour, and the block sizes that make a
// tile fit the cache and the TLB.
#pragma once
#include <cstdint>

#include <string>
#include <vector>

#include "support/tree.h"

using ArrayCoeffType = int32_t;

// A coefficient matrix of one reference: rows 1..d (row k the coefficients
// of the n loops in dimension k, dimension 1 the contiguous one) of n
// entries each, stored row-major with row 0 unused.
struct CoeffMatrix {
  int32_t n = 0;
  int32_t d = 0;
  ArrayCoeffType* rows = nullptr;  // (d + 1) * n
  ArrayCoeffType& at(int32_t k, int32_t i) { return rows[k * n + i]; }
  ArrayCoeffType at(int32_t k, int32_t i) const { return rows[k * n + i]; }
};

// The spread of one subscript row over a tile: sum of |a_i|(x_i - 1) over
// the loops of loop_set.
void SubscriptSpanForm(int32_t n, const ArrayCoeffType* row, uint32_t loop_set, double* f);
// The spread of addresses over dimensions 1..k.
void AddressSpanForm(int32_t n, int32_t d, const CoeffMatrix& q, const ArrayCoeffType* stride, int32_t k,
                     uint32_t loop_set, double* f);
int32_t RowGcd(int32_t n, const ArrayCoeffType* row);
// Merges coupled dimensions (a loop index in several dimensions) of q and
// stride into q2 and s2 and points q and stride at them; d shrinks.
void MemcostCheckCoupled(int32_t n, int32_t* d, CoeffMatrix* q, const ArrayCoeffType** stride, CoeffMatrix* q2,
                         ArrayCoeffType* s2);
// The node of tree that gives the distinct lines (of size line_size) of one
// reference.  q2 and s2 are scratch of q's size.
TREE_NODE* MemcostComputeDL(TREE* tree, int32_t n, int32_t d, int32_t line_size, const CoeffMatrix& q,
                            const ArrayCoeffType* stride, uint32_t loop_set, CoeffMatrix* q2, ArrayCoeffType* s2);
// Adds a reference's term to the sum of the tree's terms.
void MemcostAddTerm(TREE* tree, TREE_NODE** sum, int32_t* terms, TREE_NODE* term);
void InitBmax(int32_t n, const double* ic, uint32_t loop_set, int32_t* bmax);
void LimitBmaxByExtent(int32_t n, const double* f, int32_t extent, int32_t* bmax);

void SelectLoopSort(int32_t n, TREE* dl, TREE* dp, int32_t kc, int32_t kt, int32_t* order);
void EstimateMemCostOfPermutation(int32_t n, TREE* dl, TREE* dp, const int32_t* bmax, int32_t kc, int32_t kt,
                                  const int32_t* order, double* mem_cost, int32_t* locality_group_size,
                                  int32_t* tile);

// Cache efficiency and set conflicts.
int32_t FractionFit(int32_t s, int32_t r, int32_t w, int32_t* a, int32_t* b);
void StridedAccessEfficiency(int32_t stride, int32_t elem_size, double* cache_eff, double* tlb_eff);
struct StorageExtent {
  int32_t offset;
  int32_t size;
};
double SetUsageEfficiency(const StorageExtent* vars, int32_t count, int32_t num_sets, int32_t line_size,
                          int32_t assoc);
void ArrayGroupEfficiency(const StorageExtent* vars, int32_t count, double* cache_eff, double* tlb_eff);
// The leading extents that spread an array of the given extents (item 0
// first, the last item the contiguous one) and element size best over the
// cache and the TLB: pad[q] is the amount added to extent q (0 for items
// not tried).  False when nothing is padded.
bool ChooseDimensionPads(int32_t rank, const int32_t* extent, int32_t elem_size, int32_t* pad);
// The pads before members 1..m-1 of a group of arrays (offsets in bytes,
// ascending): pad[p] is the gap inserted before member p (0: none).
void ChooseInterArrayPads(StorageExtent* members, int32_t m, int32_t* pad);

// Set conflicts of the arrays of COMMON blocks: an array whose first line
// falls into a set that already holds assoc arrays is a conflict.
int32_t CountSetConflicts(const StorageExtent* arrays, int32_t count, int32_t num_sets, int32_t block_size,
                          int32_t assoc);
struct SetConflictBlock {
  const char* name;
  std::vector<StorageExtent> arrays;
  std::vector<const char*> names;
};
// Both outs 0, or the first level (cache before TLB) of the first block
// with a conflict set to 1.
void compute_set_conflicts(const std::vector<SetConflictBlock>& blocks, int32_t* cache, int32_t* tlb);

// Block size selection.
double PerIterationCost1(double a, double b, double x);
double PerIterationCost2(double a1, double a2, double a12, double a0, double x1, double x2);
int32_t SolveQuadratic(double a, double b, double c, double* r1, double* r2);
int32_t Block1(double a, double b, double c1, double e1, double c2, double e2, double lo, double hi, double* x);
struct BlockConstraint {
  double c1, c2, c12, rhs;
};
int32_t Block2(double a1, double a2, double a12, double a0, BlockConstraint cache, BlockConstraint tlb, double lo1,
               double hi1, double lo2, double hi2, double* x1, double* x2);
void SelectBlockSizes(int32_t n, TREE* dl, TREE* dp, const int32_t* bmax, int32_t kc, int32_t kt, int32_t* bout,
                      double* mem_cost, int32_t* block_loop_sort);

// The padding pass of the current unit (run once before the loop passes)
// and its parts.
bool PadCandidate(uint32_t dict, int any_storage);
bool PadDimension(uint32_t dict);
void trpad();

// COMMON blocks are laid out alike by every unit that names them, so their
// storage is padded only by the whole-program step, with one layout per
// block that every unit follows.  A unit's view of one block: the storage
// and shape of its members, whether the unit can follow a padded layout,
// and the layout the unit would choose (from its own options and machine
// description).
struct TrCommonMember {
  int32_t offset = 0, size = 0, type = 0, rank = 0;
  std::vector<int32_t> bounds;  // lower and upper bound of each dimension
  bool operator==(const TrCommonMember&) const = default;
};
struct TrCommonPlan {
  std::string name;
  int32_t size = 0;
  std::vector<TrCommonMember> members;
  bool refused = false;  // the unit cannot follow a padded layout
  bool objects = false;  // gaps between the arrays were chosen
  std::vector<std::vector<int32_t>> dim_pads;  // by member: the pad of each dimension (empty: none)
  std::vector<int32_t> gaps;                    // by member: the bytes of filler before it
  std::vector<int32_t> new_offset, new_size;    // by member, in the padded layout
  int32_t new_block_size = 0;
  bool operator==(const TrCommonPlan&) const = default;
};
// The COMMON blocks of the current unit, each with the layout the unit
// would give it.
std::vector<TrCommonPlan> TrCollectCommonPlans();
// The layouts of the blocks that every unit declares alike, that no unit
// refuses and that some pad changes.
std::vector<TrCommonPlan> TrAgreeCommonPlans(const std::vector<std::vector<TrCommonPlan>>& units);
// Lays the current unit's COMMON blocks out as the agreed plans say.
void TrApplyCommonPlans(const std::vector<TrCommonPlan>& agreed);
// Byte b of the block's declared layout in the padded one: the first byte
// (or, with `last`, the last) of the padded storage that holds what b held.
// A padded array's elements move within it, so each of its bytes stands
// for the whole array.
int32_t TrCommonMovedByte(const TrCommonPlan& plan, int32_t b, bool last);
