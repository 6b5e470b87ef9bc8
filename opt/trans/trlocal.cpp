// The locality pass: for every perfect nest of a run, the distinct lines
// and pages that the nest's array references touch per tile, the loop
// order the memory cost model prefers and the cost of the order as
// written.  The nest's transformation is recorded only where a loop order
// can be legally changed, which needs the transformation steps; until then
// the pass decides and traces, and leaves every nest as written.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/ivatab.h"
#include "opt/dd/ddio.h"
#include "opt/optcore.h"
#include "opt/trans/trcost.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trpoly.h"
#include "support/lnklist.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

constexpr int32_t KW_BLOCK = 1, KW_SKEW = 12, KW_UNROLL = 13, KW_PARALLEL = 51;

HilVariable* var_of(uint32_t d) {
  HilDict* e = d ? hilDict(d) : nullptr;
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}

// The subscript table of one listed reference.
SA_TABLE* ref_table(const IOListRef* r) {
  if (!DDSsa.GetText) return nullptr;
  uint32_t text = DDSsa.GetText(r->Ref);
  if (DDSsa.RefKind && (DDSsa.RefKind(r->Ref) & DDR_DEF) && DDSsa.AssignLhs) text = DDSsa.AssignLhs(text);
  return text ? GetArrayCoeffs(text) : nullptr;
}

bool usable(const SA_TABLE* t, int32_t first, int32_t n) {
  return t && t->Loops == first + n && ArrayCoeffsAreKnown(t);
}

// Rows of the matrix: dimension 1 is the table's last row.
void compute_array_coeffs(const SA_TABLE* t, int32_t first, int32_t n, CoeffMatrix* q) {
  if (first + n != t->Loops)
    TR_INTERNAL("ComputeArrayCoeffs: NumEncLoops = %d ; FirstLoop = %d ; NumLoops = %d ???\n", t->Loops, first, n);
  int32_t d = t->Dims;
  for (int32_t i = 1; i <= d; ++i)
    for (int32_t j = first; j < first + n && j < t->Loops; ++j) q->at(d - i + 1, j - first) = t->Rows[i - 1][j].Coef;
}

// row := row x Minv (n x n, row-major); nullptr is the identity.
void times_inverse(int32_t n, ArrayCoeffType* row, const int64_t* minv) {
  if (!minv) return;
  std::vector<int64_t> out((size_t)n, 0);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) out[(size_t)j] += (int64_t)row[i] * minv[i * n + j];
  for (int32_t j = 0; j < n; ++j)
    row[j] = out[(size_t)j] > INT32_MAX ? INT32_MAX : out[(size_t)j] < INT32_MIN ? INT32_MIN : (int32_t)out[(size_t)j];
}

bool int_val(uint32_t text, int32_t* out) {
  if (!text) return false;
  int known = 0;
  *out = GetIntVal(HilTextId(text), &known);
  return known != 0;
}

}  // namespace

int SameSubscripts(const SA_TABLE* a, const SA_TABLE* b, int32_t distance) {
  if (!a || !b || a->Dims != b->Dims || a->Loops != b->Loops) return 0;
  if (!ArrayCoeffsAreKnown(a) || !ArrayCoeffsAreKnown(b)) return 0;
  for (int32_t i = 0; i < a->Dims; ++i) {
    for (int32_t j = 0; j < a->Loops; ++j)
      if (a->Rows[i][j].Coef != b->Rows[i][j].Coef || a->Rows[i][j].Sym != b->Rows[i][j].Sym) return 0;
    const SA_TABLE_ENTRY &ca = a->Rows[i][a->Loops], &cb = b->Rows[i][b->Loops];
    // Symbolic parts must be the same text item (no value numbers here:
    // two references that only value numbering could match stay apart).
    if (ca.Sym != cb.Sym) return 0;
    if (std::llabs((int64_t)ca.Coef - cb.Coef) > distance) return 0;
  }
  return 1;
}

void ComputeDimensionInfo(uint32_t var, ArrayCoeffType* size, ArrayCoeffType* stride) {
  HilVariable* v = var_of(var);
  HilDesc* d = v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
  if (!d || d->DESC_KIND != DESC_KIND_ARRAY) {
    TR_INTERNAL("Expected array data type?");
    return;
  }
  auto* a = reinterpret_cast<HilArrayDesc*>(d);
  int32_t r = a->Rank;
  HilBoundItem* items = hilBoundItems(a);
  for (int32_t q = r - 1; q >= 0; --q) {
    int32_t k = r - q, lo = 0, hi = 0, m = 0;
    size[k] = -1;
    if (int_val(items[q].LowerBound, &lo) && int_val(items[q].UpperBound, &hi)) size[k] = hi - lo + 1;
    if (k == r && size[k] == 1 && v->CLASS == CLASS_DUMMY_ARG) size[k] = -1;
    stride[k] = int_val(items[q].Multiplier, &m) ? m : -1;
  }
  if (TrTraceOn()) {
    listing_printf("ComputeDimensionInfo: DimSize = ");
    for (int32_t k = 1; k <= r; ++k) listing_printf(" %d:%d", k, size[k]);
    listing_printf("\n");
    listing_printf("ComputeDimensionInfo: DimStride = ");
    for (int32_t k = 1; k <= r; ++k) listing_printf(" %d:%d", k, stride[k]);
    listing_printf("\n");
  }
}

void Compute_DL_DP_Arrays(int32_t n, const double* ic, int32_t first, const int64_t* minv, uint32_t loop_set,
                          const std::vector<DLArray>& arrays, TREE** dl, TREE** dp, int32_t* bmax,
                          double* cache_factor, double* tlb_factor) {
  bool tr = TrTraceOn();
  InitBmax(n, ic, loop_set, bmax);
  *dl = TreeCreate(LT_ASTI_T);
  *dp = TreeCreate(LT_ASTI_T);
  TREE_NODE *lsum = nullptr, *psum = nullptr;
  int32_t lterms = 0, pterms = 0;
  *cache_factor = *tlb_factor = 1.0;
  for (const DLArray& arr : arrays) {
    HilVariable* v = var_of(arr.var);
    HilDesc* desc = v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
    if (!desc || desc->DESC_KIND != DESC_KIND_ARRAY) continue;
    int32_t r = reinterpret_cast<HilArrayDesc*>(desc)->Rank;
    std::vector<ArrayCoeffType> dsize((size_t)r + 1, -1), dstride((size_t)r + 1, -1), s2((size_t)r + 1);
    ComputeDimensionInfo(arr.var, dsize.data(), dstride.data());
    // The representative references: those within 5 of another in every
    // constant term count once.
    std::vector<const SA_TABLE*> reps;
    for (const SA_TABLE* t : arr.tables) {
      if (!usable(t, first, n) || t->Dims != r) continue;
      // Bounds of the block sizes from the extents.
      std::vector<ArrayCoeffType> rows((size_t)(t->Dims + 1) * n, 0);
      CoeffMatrix m{n, t->Dims, rows.data()};
      compute_array_coeffs(t, first, n, &m);
      for (int32_t k = 1; k <= t->Dims; ++k) {
        times_inverse(n, &rows[(size_t)(k * n)], minv);
        std::vector<double> f((size_t)n + 1);
        SubscriptSpanForm(n, &rows[(size_t)(k * n)], loop_set, f.data());
        LimitBmaxByExtent(n, f.data(), dsize[(size_t)k], bmax);
      }
      bool same = false;
      for (const SA_TABLE* o : reps)
        if (SameSubscripts(t, o, 5)) same = true;
      if (!same) reps.insert(reps.begin(), t);
    }
    *cache_factor = *tlb_factor = 1.0;
    for (const SA_TABLE* t : reps) {
      int32_t d = t->Dims;
      std::vector<ArrayCoeffType> rows((size_t)(d + 1) * n, 0), rows2(rows.size(), 0);
      CoeffMatrix m{n, d, rows.data()}, m2{n, d, rows2.data()};
      compute_array_coeffs(t, first, n, &m);
      for (int32_t k = 1; k <= d; ++k) {
        times_inverse(n, &rows[(size_t)(k * n)], minv);
        int32_t g = RowGcd(n, &rows[(size_t)(k * n)]);
        if (g > 0 && k > 1) {
          double ce = 1.0, te = 1.0;
          if (dstride[(size_t)k] != -1) StridedAccessEfficiency(dstride[(size_t)k], dstride[1], &ce, &te);
          *cache_factor = std::fmin(*cache_factor, ce);
          *tlb_factor = std::fmin(*tlb_factor, te);
        }
      }
      if (tr) {
        listing_printf("Compute_DL_DP: cacheEfficiencyFactor %1f\n", *cache_factor);
        listing_printf("Compute_DL_DP: tlbEfficiencyFactor   %1f\n", *tlb_factor);
      }
      MemcostAddTerm(*dl, &lsum, &lterms,
                     MemcostComputeDL(*dl, n, d, Machine.data_mem_parm[MEM_CACHE].block_size, m, dstride.data(),
                                      loop_set, &m2, s2.data()));
      if (tr) {
        listing_printf("Compute_DL_DP: new DL[x_] := ");
        PrintLinearPolynomial(n, *dl);
      }
      MemcostAddTerm(*dp, &psum, &pterms,
                     MemcostComputeDL(*dp, n, d, Machine.data_mem_parm[MEM_TLB].block_size, m, dstride.data(),
                                      loop_set, &m2, s2.data()));
      if (tr) {
        listing_printf("Compute_DL_DP: new DP[x_] := ");
        PrintLinearPolynomial(n, *dp);
      }
    }
  }
  if (tr)
    for (int32_t i = 0; i < n; ++i) listing_printf("Compute_DL_DP: Bmax[%d] = %d\n", i, bmax[i]);
}

void Compute_DL_DP(int32_t n, LstNode** loops, const int64_t* minv, uint32_t loop_set, LINKED_LIST* list, TREE** dl,
                   TREE** dp, int32_t* bmax, double* cache_factor, double* tlb_factor) {
  std::vector<double> ic((size_t)n);
  for (int32_t i = 0; i < n; ++i) ic[(size_t)i] = loops[i]->IterationCount;
  std::vector<DLArray> arrays;
  for (LINKED_LIST_NODE* p = list ? LnkListFirst(list) : nullptr; p; p = LnkListNext(list, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    DLArray a{h->Var, {}};
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q))
      a.tables.push_back(ref_table(reinterpret_cast<IOListRef*>(q)));
    arrays.push_back(std::move(a));
  }
  Compute_DL_DP_Arrays(n, ic.data(), loops[0]->b.Lvl, minv, loop_set, arrays, dl, dp, bmax, cache_factor,
                       tlb_factor);
}

namespace {

// The effective capacities: lines and pages, shrunk by the efficiencies.
int32_t capacity(const MemParm& p, double factor) {
  return (int32_t)std::trunc((double)((int64_t)p.num_sets * p.assoc) * factor);
}

bool unit_option(int32_t kw) { return OptionBool(kw, HilStmtId(0)) != 0; }

}  // namespace

void OptimizeLocality(TREE* tree, int32_t n, LstNode** loops, int block_flag, int skew_flag) {
  bool tr = TrTraceOn();
  LstNode* outer = loops[0];
  int32_t nest_size = 0, group_size = 0;
  double mem_cost = -1.0;
  if (tr) {
    listing_printf("\nSTART OF OptimizeLocality\n");
    listing_printf("OutermostLoop = I.%04X ; OrigNumLoops = %d ; SkewFlag = %d ; BlockFlag = %d\n",
                   (unsigned)outer->Id, n, skew_flag, block_flag);
  }
  LINKED_LIST* merged = nullptr;
  if (outer->Flags) {
    if (tr) listing_printf("  LOOP NEST IS INELIGIBLE FOR LOCALITY OPTIMIZATION\n");
  } else if (n == 1 && !unit_option(KW_PARALLEL)) {
    if (tr) listing_printf("  NO LOCALITY TRANSFORMATION PERFORMED FOR SEQUENTIAL TARGET WHEN OrigNumLoops=1\n");
    nest_size = group_size = 1;
  } else {
    LstNode* inner = loops[n - 1];
    merged = LnkListCreate(LT_ASTI_T);
    for (int i : {IO_ARRAY_DEFS, IO_ARRAY_USES})
      MergeIOList(inner->b.Nest[i] ? inner->b.Nest[i] : inner->b.Own[i], merged);
    if (tr) {
      listing_printf(">>>> START OF MergedArrayRefsList\n");
      DumpIOListRoots(merged);
      listing_printf(">>>> END OF MergedArrayRefsList\n");
    }
    if (LnkListIsEmpty(merged)) {
      if (tr) listing_printf("  NO TRANSFORMATION PERFORMED WHEN MergedArrayRefsList = empty list\n");
      nest_size = group_size = 1;
      mem_cost = 0.0;
    } else {
      TREE *dl = nullptr, *dp = nullptr;
      std::vector<int32_t> bmax((size_t)n), order((size_t)n), tile((size_t)n);
      double cf = 1.0, tf = 1.0;
      uint32_t all = n >= 16 ? 0xFFFFu : (1u << n) - 1;
      Compute_DL_DP(n, loops, nullptr, all, merged, &dl, &dp, bmax.data(), &cf, &tf);
      if (tr) {
        listing_printf("ORIG dl[x_] := ");
        PrintLinearPolynomial(n, dl);
        listing_printf("ORIG dp[x_] := ");
        PrintLinearPolynomial(n, dp);
        listing_printf("ORIG cacheEffiencyFactor = %1f ; tlbEfficiencyFactor = %1f\n", cf, tf);
      }
      int32_t kc = capacity(Machine.data_mem_parm[MEM_CACHE], cf), kt = capacity(Machine.data_mem_parm[MEM_TLB], tf);
      SelectLoopSort(n, dl, dp, kc, kt, order.data());
      if (tr) {
        listing_printf("OUTPUT FROM call to SelectLoopSort:\n");
        for (int32_t i = 0; i < n; ++i) listing_printf("DesiredLoopSort[%d] = %d\n", i, order[(size_t)i]);
      }
      // The nest keeps its order: the cost of the order as written.
      std::vector<int32_t> written((size_t)n);
      for (int32_t i = 0; i < n; ++i) written[(size_t)i] = i;
      EstimateMemCostOfPermutation(n, dl, dp, bmax.data(), kc, kt, written.data(), &mem_cost, &nest_size,
                                   tile.data());
      group_size = 1;
    }
  }
  if (merged) LnkListFree(merged);
  if (tr) {
    listing_printf("Output LST_I.LocalityNestSize = %d\n", nest_size);
    listing_printf("Output LST_I.LocalityGroupSize = %d\n", group_size);
    listing_printf("Estimated MemCost = %1f cycles per iteration\n", mem_cost);
    listing_printf("\nEND OF OptimizeLocality\n");
  }
  (void)tree;
}

void trlocality(TREE* tree, TREE_NODE* rootp) {
  auto* root = reinterpret_cast<LstNode*>(rootp);
  std::vector<LstNode*> stack;
  stack.reserve(100);
  stack.push_back(root);
  while (!stack.empty()) {
    LstNode* node = stack.back();
    stack.pop_back();
    if (IsINode(node) && node != root && node->NstSz > 0 && node->Nstndx == node->NstSz - 1) {
      int32_t n = node->NstSz;
      std::vector<LstNode*> loops((size_t)n);
      LstNode* a = node;
      for (int32_t k = n - 1; k >= 0 && a; --k, a = LstParent(a)) loops[(size_t)k] = a;
      if (loops[0]) {
        HilStmtId at(loops[0]->b.LoopStmt);
        OptimizeLocality(tree, n, loops.data(), OptionBool(KW_BLOCK, at), OptionBool(KW_SKEW, at));
      }
    }
    if (node != root && LstNext(node)) stack.push_back(LstNext(node));
    if (LstFirst(node)) stack.push_back(LstFirst(node));
  }
  (void)KW_UNROLL;
}
