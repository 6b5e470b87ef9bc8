// The locality pass: for every perfect nest of a run, the distinct lines
// and pages that the nest's array references touch per tile, the loop
// order the memory cost model prefers, the legal part of that order and,
// where blocking is allowed, the block sizes of the innermost fully
// permutable band.  The chosen transformation sequence is recorded on the
// nest's outermost loop; transcription rewrites the nest from it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/ivatab.h"
#include "opt/dd/ddio.h"
#include "opt/optcore.h"
#include "opt/trans/trcost.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trdepv.h"
#include "opt/trans/trexpr.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trpoly.h"
#include "opt/trans/trscrep.h"
#include "opt/trans/trstep.h"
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
  uint32_t text = TrRefText(r);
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

namespace {

// Two LBOUND, UBOUND or SIZE items of one array and dimension, both
// invariant in every loop of their tables.
bool same_inquiry(const SA_TABLE_ENTRY& a, const SA_TABLE_ENTRY& b) {
  if (!a.Sym || !b.Sym || a.Level != 0 || b.Level != 0 || (a.Flags & SAE_UNKNOWN) || (b.Flags & SAE_UNKNOWN))
    return false;
  HilText* x = hilText(a.Sym);
  HilText* y = hilText(b.Sym);
  if (!x || !y || x->OpCode != OP_INTRINSIC || y->OpCode != OP_INTRINSIC) return false;
  return hilCompareIntExpr(HilTextId(a.Sym), HilTextId(b.Sym)) == 1;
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
    // two references that only value numbering could match stay apart),
    // or the same bound or extent of one array, unchanged in the nest.
    if (ca.Sym != cb.Sym && !same_inquiry(ca, cb)) return 0;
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

void Compute_DL_DP(int32_t n, LstNode** loops, const int32_t* m, const int32_t* minv, uint32_t loop_set,
                   LINKED_LIST* list, TREE** dl, TREE** dp, int32_t* bmax, double* ic_out, double* cache_factor,
                   double* tlb_factor) {
  std::vector<double> ic((size_t)n);
  std::vector<int32_t> ic_const((size_t)n, 1);
  for (int32_t i = 0; i < n; ++i) ic[(size_t)i] = loops[i]->IterationCount;
  // The counts of the loops of the transformed nest, in its loop order.
  if (m) UnimodularIterationCounts(n, m, ic.data(), ic_const.data());
  if (ic_out)
    for (int32_t i = 0; i < n; ++i) ic_out[i] = ic[(size_t)i];
  std::vector<int64_t> inv;
  if (minv) inv.assign(minv, minv + (size_t)n * n);
  std::vector<DLArray> arrays;
  for (LINKED_LIST_NODE* p = list ? LnkListFirst(list) : nullptr; p; p = LnkListNext(list, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    DLArray a{h->Var, {}};
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q))
      a.tables.push_back(ref_table(reinterpret_cast<IOListRef*>(q)));
    arrays.push_back(std::move(a));
  }
  Compute_DL_DP_Arrays(n, ic.data(), loops[0]->b.Lvl, minv ? inv.data() : nullptr, loop_set, arrays, dl, dp,
                       bmax, cache_factor, tlb_factor);
}

namespace {

// The effective capacities: lines and pages, shrunk by the efficiencies.
int32_t capacity(const MemParm& p, double factor) {
  return (int32_t)std::trunc((double)((int64_t)p.num_sets * p.assoc) * factor);
}

bool unit_option(int32_t kw) { return OptionBool(kw, HilStmtId(0)) != 0; }

uint32_t loops_mask(int32_t first, int32_t last) {
  uint32_t m = 0;
  for (int32_t i = first; i <= last && i < 16; ++i)
    if (i >= 0) m |= 1u << i;
  return m;
}

// The array definitions and uses of the innermost loop in one new list.
LINKED_LIST* merged_refs(LstNode* inner) {
  LINKED_LIST* merged = LnkListCreate(LT_ASTI_T);
  for (int i : {IO_ARRAY_DEFS, IO_ARRAY_USES})
    MergeIOList(inner->b.Nest[i] ? inner->b.Nest[i] : inner->b.Own[i], merged);
  if (TrTraceOn()) {
    listing_printf(">>>> START OF MergedArrayRefsList\n");
    DumpIOListRoots(merged);
    listing_printf(">>>> END OF MergedArrayRefsList\n");
  }
  return merged;
}

void trace_poly(const char* what, int32_t n, TREE* dl, TREE* dp, double cf, double tf) {
  listing_printf("%s dl[x_] := ", what);
  PrintLinearPolynomial(n, dl);
  listing_printf("%s dp[x_] := ", what);
  PrintLinearPolynomial(n, dp);
  listing_printf("%s cacheEffiencyFactor = %1f ; tlbEfficiencyFactor = %1f\n", what, cf, tf);
}

void trace_block_sizes(int32_t n, const int32_t* bout, double mem_cost, const int32_t* sort) {
  listing_printf("OUTPUT FROM call to SelectBlockSizes:\n");
  for (int32_t i = 0; i < n; ++i) listing_printf("Bout[%d] = %d\n", i, bout[i]);
  listing_printf("MemCost = %1f cycles per iteration\n", mem_cost);
  for (int32_t i = 0; i < n; ++i) listing_printf("BlockLoopSort[%d] = %d\n", i, sort[i]);
}

// Whether every loop of the nest steps by 1.  Blocks are cut in index
// units, so a loop with another step keeps its iterations only unblocked.
bool unit_steps(int32_t n, LstNode** loops) {
  for (int32_t k = 0; k < n; ++k) {
    HilStmt* h = hilStmt(loops[k]->b.LoopStmt);
    if (!h || h->STMT_KIND != STMT_KIND_LOOP) return false;
    uint32_t st = reinterpret_cast<HilLoopStmt*>(h)->StepVal;
    int32_t v = 1;
    if (st && (!GetConstValue(st, &v) || v != 1)) return false;
  }
  return true;
}

}  // namespace

namespace {
// Whether a dependence of the list is carried by loop k once k is the
// innermost loop: the vector may be '=' at every other loop and is not at k.
bool carried_when_innermost(int32_t n, const DepVectorElem* list, int32_t k) {
  for (const DepVectorElem* v = list; v && v[0] != DV_END; v += n) {
    if (v[k] == DV_EQ) continue;
    bool others_equal = true;
    for (int32_t i = 0; i < n; ++i)
      if (i != k && !DepElemAdmitsEqual(v[i])) others_equal = false;
    if (others_equal) return true;
  }
  return false;
}

// Whether every array reference of the nest steps through its contiguous
// dimension by at most one element per trip of the innermost loop as
// written, and not at all through the others: the loop streams, and no
// other order gives it better spatial locality.
bool streams_in_innermost(int32_t n, LstNode** loops, LINKED_LIST* merged) {
  int32_t first = loops[0]->b.Lvl;
  for (LINKED_LIST_NODE* p = merged ? LnkListFirst(merged) : nullptr; p; p = LnkListNext(merged, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      const SA_TABLE* t = ref_table(reinterpret_cast<IOListRef*>(q));
      if (!usable(t, first, n)) return false;
      std::vector<ArrayCoeffType> rows((size_t)(t->Dims + 1) * n, 0);
      CoeffMatrix m{n, t->Dims, rows.data()};
      compute_array_coeffs(t, first, n, &m);
      for (int32_t k = 1; k <= t->Dims; ++k) {
        ArrayCoeffType c = m.at(k, n - 1);
        if (k == 1 ? (c > 1 || c < -1) : c != 0) return false;
      }
    }
  }
  return true;
}

// A vector loop beats a recurrence.  The memory model counts the reuse a
// loop order gives across the outer trips, not the latency of a
// recurrence: when the innermost loop as written streams (every reference
// contiguous in it) and carries no dependence (its iterations vectorize),
// and the preferred order would bring innermost a loop that carries one (a
// repetition loop around a stream, whose references are reused only after
// a whole pass over the arrays), the loop as written stays innermost and
// the others keep their preferred order.  True when the order was changed.
bool keep_streaming_innermost(TREE* tree, LstNode** loops, int32_t n, LINKED_LIST* merged, int32_t* order) {
  if (n < 2 || order[n - 1] == n - 1) return false;
  LstNode* outer = loops[0];
  if (!streams_in_innermost(n, loops, merged)) return false;
  DepVectorElem* vectors = TrCachedNestDepVectors(tree, outer, n);
  if (!vectors || !LoopCarriesNoDep(n, vectors, n - 1)) return false;
  if (!carried_when_innermost(n, vectors, order[n - 1])) return false;
  int32_t j = 0;
  for (int32_t i = 0; i < n; ++i)
    if (order[i] != n - 1) order[j++] = order[i];
  order[n - 1] = n - 1;
  return true;
}
}  // namespace

void OptimizeLocality(TREE* tree, int32_t n, LstNode** loops, int block_flag, int skew_flag) {
  bool tr = TrTraceOn();
  LstNode* outer = loops[0];
  int32_t nest_size = 0, group_size = 0;
  double mem_cost = -1.0;
  Transformation* T = nullptr;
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
  } else if (merged = merged_refs(loops[n - 1]); LnkListIsEmpty(merged)) {
    if (tr) listing_printf("  NO TRANSFORMATION PERFORMED WHEN MergedArrayRefsList = empty list\n");
    nest_size = group_size = 1;
    mem_cost = 0.0;
  } else {
    TREE *dl = nullptr, *dp = nullptr;
    std::vector<int32_t> bmax((size_t)n), order((size_t)n), tile((size_t)n), achieved((size_t)n);
    std::vector<double> ic((size_t)n);
    double cf = 1.0, tf = 1.0;
    uint32_t all = loops_mask(0, n - 1);
    Compute_DL_DP(n, loops, nullptr, nullptr, all, merged, &dl, &dp, bmax.data(), ic.data(), &cf, &tf);
    if (tr) trace_poly("ORIG", n, dl, dp, cf, tf);
    int32_t kc = capacity(Machine.data_mem_parm[MEM_CACHE], cf), kt = capacity(Machine.data_mem_parm[MEM_TLB], tf);
    SelectLoopSort(n, dl, dp, kc, kt, order.data());
    if (tr) {
      listing_printf("OUTPUT FROM call to SelectLoopSort:\n");
      for (int32_t i = 0; i < n; ++i) listing_printf("DesiredLoopSort[%d] = %d\n", i, order[(size_t)i]);
    }
    bool streaming = keep_streaming_innermost(tree, loops, n, merged, order.data());
    if (streaming && tr) {
      listing_printf("  THE INNERMOST LOOP CARRIES NO DEPENDENCE: IT STAYS INNERMOST\n");
      for (int32_t i = 0; i < n; ++i) listing_printf("DesiredLoopSort[%d] = %d\n", i, order[(size_t)i]);
    }
    bool identity_order = true;
    for (int32_t i = 0; i < n; ++i)
      if (order[(size_t)i] != i) identity_order = false;
    if (identity_order && !block_flag && !unit_option(KW_UNROLL)) {
      // The order as written is the best one: the nest keeps it.
      EstimateMemCostOfPermutation(n, dl, dp, bmax.data(), kc, kt, order.data(), &mem_cost, &nest_size,
                                   tile.data());
      group_size = 1;
    } else {
      DepVectorElem* vectors = TrCachedNestDepVectors(tree, outer, n);
      T = NewIdentityTransformation(n);
      PermuteLoops(n, vectors, order.data(), skew_flag, &T, achieved.data());
      Transformation* S = CopyTransformation(T, 1);
      // Without blocking the band is taken as the whole nest: the group
      // is then bounded by the nest size alone.
      int32_t P = n;
      bool may_block = block_flag && unit_steps(n, loops);
      if (may_block) {
        P = FindLargestFullyPermutableLoopNest(n, vectors, 0, n - 1, skew_flag, 1, &T);
        if (tr) {
          listing_printf("After call to FindLargestFullyPermutableLoopNest(), T=\n");
          PrintTransformationSequence(T, 1);
          listing_printf("    Number of innermost fully permutable loops = %d\n", P);
        }
      }
      if (!may_block || (P == 1 && !unit_option(KW_PARALLEL))) {
        if (S->Tag == TR_IDENTITY || S->Tag == TR_REVERSE_PERMUTE) {
          EstimateMemCostOfPermutation(n, dl, dp, bmax.data(), kc, kt, achieved.data(), &mem_cost, &nest_size,
                                       tile.data());
        } else {
          int32_t* M = ComputeUnimodularMatrix(S);
          int32_t* Minv = invertMatrix(n, M);
          TREE *dl2 = nullptr, *dp2 = nullptr;
          double cf2 = 1.0, tf2 = 1.0;
          std::vector<int32_t> ident((size_t)n);
          for (int32_t i = 0; i < n; ++i) ident[(size_t)i] = i;
          Compute_DL_DP(n, loops, M, Minv, all, merged, &dl2, &dp2, bmax.data(), ic.data(), &cf2, &tf2);
          EstimateMemCostOfPermutation(n, dl2, dp2, bmax.data(), kc, kt, ident.data(), &mem_cost, &nest_size,
                                       tile.data());
        }
        FreeTransformation(T);
        T = S;
        group_size = std::min(nest_size, P);
      } else {
        int32_t* M = ComputeUnimodularMatrix(T);
        int32_t* Minv = invertMatrix(n, M);
        Compute_DL_DP(n, loops, M, Minv, loops_mask(n - P, n - 1), merged, &dl, &dp, bmax.data(), ic.data(), &cf,
                      &tf);
        if (tr) trace_poly("NEW", n, dl, dp, cf, tf);
        kc = capacity(Machine.data_mem_parm[MEM_CACHE], cf);
        kt = capacity(Machine.data_mem_parm[MEM_TLB], tf);
        std::vector<int32_t> bout((size_t)n, 1), sort((size_t)n), got((size_t)n);
        SelectBlockSizes(n, dl, dp, bmax.data(), kc, kt, bout.data(), &mem_cost, sort.data());
        // The block sizes' own loop order weighs cache lines alone: a
        // streaming innermost loop kept above stays innermost there too.
        if (streaming && sort[(size_t)(n - 1)] != n - 1) {
          std::stable_partition(sort.begin(), sort.end(), [n](int32_t l) { return l != n - 1; });
          if (tr) listing_printf("  THE INNERMOST LOOP STAYS INNERMOST IN THE BLOCKED ORDER\n");
        }
        if (tr) {
          trace_block_sizes(n, bout.data(), mem_cost, sort.data());
          listing_printf("Before second call to PermuteLoops(), T=\n");
          PrintTransformationSequence(T, 1);
        }
        if (!PermuteLoops(n, vectors, sort.data(), 0, &T, got.data()))
          TR_INTERNAL("Expected call to PermuteLoops to return TRUE ???");
        if (tr) {
          listing_printf("After second call to PermuteLoops(), T=\n");
          PrintTransformationSequence(T, 1);
        }
        // The band G..H of the loops worth blocking, behind the last loop
        // that is not blocked at all (F).
        auto loop_at = [&](int32_t p) { return sort[(size_t)p]; };
        auto worth = [&](int32_t p) { return (double)bout[(size_t)loop_at(p)] < ic[(size_t)loop_at(p)]; };
        int32_t F = 0, G = n, H = -1;
        for (int32_t p = 0; p < n; ++p)
          if (bout[(size_t)loop_at(p)] == 1) F = p + 1;
        H = F - 1;
        for (int32_t p = F; p < n; ++p)
          if (worth(p)) {
            G = p;
            break;
          }
        for (int32_t p = n - 1; p >= 0; --p)
          if (worth(p)) {
            H = p;
            break;
          }
        if (G > H) {
          EstimateMemCostOfPermutation(n, dl, dp, bmax.data(), kc, kt, sort.data(), &mem_cost, &nest_size,
                                       tile.data());
          group_size = std::min(nest_size, n - F);
        } else {
          if (G >= n || H < 0 || H < G)
            TR_INTERNAL("Bad values of firstBlockedLoop = %d and lastBlockedLoop = %d ???", G, H);
          std::vector<int32_t> sizes;
          for (int32_t p = G; p <= H; ++p) sizes.push_back(bout[(size_t)loop_at(p)]);
          Transformation* B = NewBlockingTransformation(n, G, H, sizes.data());
          T = AppendTransformation(T, B);
          nest_size = group_size = n - F;
          if (F < G) {
            int32_t m = B->NewNumLoops;
            Transformation* R = NewTransformation(TR_REVERSE_PERMUTE, m);
            for (int32_t c = 0; c < m && c < 128; ++c) {
              int32_t to = c;
              if (c >= F && c < G) to = c + H - G + 1;
              else if (c >= G && c <= H) to = c + F - G;
              R->PermutationMap[c] = (uint8_t)to;
            }
            T = AppendTransformation(T, R);
          }
        }
        FreeTransformation(S);
      }
    }
  }
  if (IsIdentityTransformation(T)) {
    FreeTransformation(T);
    T = nullptr;
  } else {
    outer->Flags2 |= 0x800;
  }
  TrNestInfo& info = TrNest(outer);
  info.CurTransform = T;
  info.LocalityNestSize = nest_size;
  info.LocalityGroupSize = group_size;
  if (merged) LnkListFree(merged);
  if (tr) {
    listing_printf("Output LST_I.LocalityNestSize = %d\n", nest_size);
    listing_printf("Output LST_I.LocalityGroupSize = %d\n", group_size);
    listing_printf("Estimated MemCost = %1f cycles per iteration\n", mem_cost);
    listing_printf("Ouptut LST_I.CurTransform =\n");
    PrintTransformationSequence(T, 1);
    listing_printf("\nEND OF OptimizeLocality\n");
  }
}

void AdjustBlockSizes(TREE* tree, LstNode* outer) {
  bool tr = TrTraceOn();
  int32_t n = outer->NstSz;
  TrNestInfo* info = TrNestIfAny(outer);
  Transformation* cur = info ? info->CurTransform : nullptr;
  if (!cur || n <= 0) return;
  Transformation *blk = nullptr, *U = nullptr;
  if (cur->Tag == TR_BLOCKING) {
    blk = cur;
    U = NewIdentityTransformation(n);
  } else {
    if (!cur->Next || cur->Next->Tag != TR_BLOCKING) return;
    if (!IsUnimodularClass(cur)) TR_INTERNAL("Expected T to be a unimodular class transformation ???");
    U = CopyTransformation(cur, 0);
    blk = cur->Next;
  }
  if (tr) {
    listing_printf("\nSTART OF AdjustBlockSizes\n");
    listing_printf("OutermostLoop = I.%04X ; OrigNumLoops = %d\n", (unsigned)outer->Id, n);
  }
  std::vector<LstNode*> loops;
  for (LstNode* x = outer; x && (int32_t)loops.size() < n; x = reinterpret_cast<LstNode*>(LSTFirstINodeChild(tree, &x->b)))
    loops.push_back(x);
  if ((int32_t)loops.size() < n) {
    FreeTransformation(U);
    return;
  }
  LINKED_LIST* merged = merged_refs(loops[(size_t)n - 1]);
  if (LnkListIsEmpty(merged)) TR_INTERNAL("Expect MergedArrayRefsList to be non-empty ???");
  int32_t* M = ComputeUnimodularMatrix(U);
  int32_t* Minv = M ? invertMatrix(n, M) : nullptr;
  TREE *dl = nullptr, *dp = nullptr;
  std::vector<int32_t> bmax((size_t)n), bout((size_t)n, 1), sort((size_t)n);
  double cf = 1.0, tf = 1.0, mem_cost = 0.0;
  Compute_DL_DP(n, loops.data(), M, Minv, loops_mask(FirstBlocked(blk), LastBlocked(blk)), merged, &dl, &dp,
                bmax.data(), nullptr, &cf, &tf);
  if (tr) trace_poly("NEW", n, dl, dp, cf, tf);
  SelectBlockSizes(n, dl, dp, bmax.data(), capacity(Machine.data_mem_parm[MEM_CACHE], cf),
                   capacity(Machine.data_mem_parm[MEM_TLB], tf), bout.data(), &mem_cost, sort.data());
  if (tr) trace_block_sizes(n, bout.data(), mem_cost, sort.data());
  for (int32_t p = FirstBlocked(blk); p <= LastBlocked(blk) && p < n && p + 2 < 32; ++p)
    BlockSize(blk, p) = bout[(size_t)p];
  LnkListFree(merged);
  FreeTransformation(U);
  if (tr) listing_printf("\nEND OF AdjustBlockSizes\n");
}

void trlocality(TREE* tree, TREE_NODE* rootp) {
  TrForEachNestEnd(
      rootp, [](LstNode* node) { return node->Nstndx == node->NstSz - 1; },
      [&](int32_t n, LstNode** loops) {
        HilStmtId at(loops[0]->b.LoopStmt);
        OptimizeLocality(tree, n, loops, OptionBool(KW_BLOCK, at), OptionBool(KW_SKEW, at));
      });
}
