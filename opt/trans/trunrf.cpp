// The choice of unroll factors: for every perfect nest, how many times each
// loop of the transformed nest is unrolled (unroll-and-jam for the outer
// ones) so that the loads and stores per trip of the source body drop while
// the registers the unrolled body needs stay within the machine's.  Three
// searches (register reuse, parallelism, reductions) over the register
// cost model; the result goes on the nest's outermost loop.
#include <algorithm>
#include <cmath>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/dd/ddio.h"
#include "opt/dd/ddvec.h"
#include "opt/optcore.h"
#include "opt/trans/trdepv.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trpoly.h"
#include "opt/trans/trscrep.h"
#include "opt/trans/trstep.h"
#include "opt/trans/trtab.h"
#include "support/bitvec.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
#include "support/trace.h"

namespace {

constexpr int32_t KW_UNROLL = 13, KW_DEFAULTUNROLLFACTOR = 127, KW_MAXUNROLLFACTOR = 130, KW_MUSTUNRCTR = 156;
// These are positions in the edge kind numbering that kKindNames in trtrace.cpp spells out. They
// are the only kinds of edge into a label that CanInterleaveUnrolledCopies accepts.
constexpr int32_t BR_ZEROTRIP = 2, BR_NEXTSTMT = 4, BR_FALLTHRU = 5;

// Positions outside 0 to 31 count as absent, which also keeps the shift within the width of the
// word.
bool in_set(uint32_t set, int32_t k) { return k >= 0 && k < 32 && (set & (1u << k)); }

// Bit i of byte i / 8 is 1 << (7 - i % 8).
bool level_bit(const void* levels, int32_t i) {
  // Level 3 is mask 0x10 of byte 0 and level 9 is mask 0x40 of byte 1. A null vector has no
  // levels; the upper end is not checked, so i must lie within the vector.
  return levels && i >= 0 && (static_cast<const uint8_t*>(levels)[i / 8] & (1u << (7 - i % 8)));
}

// Rebases levels to positions in the nest, so that bit 0 stands for `first`. With first 2 and last
// 4, a vector holding levels 2 and 4 gives binary 101. Levels 32 or more past `first` are dropped.
uint32_t level_set(const void* levels, int32_t first, int32_t last) {
  uint32_t s = 0;
  for (int32_t i = first; i <= last && i - first < 32; ++i)
    if (level_bit(levels, i)) s |= 1u << (i - first);
  return s;
}

// The result is a union: one sum or product reference that reduces at a level is enough to set it.
// Bits are positions in the original nest, so the caller still has to map them through the
// transformation.
uint32_t ReductionLevelSet(LINKED_LIST* list, int32_t first, int32_t last) {
  uint32_t s = 0;
  for (LINKED_LIST_NODE* hp = list ? LnkListFirst(list) : nullptr; hp; hp = LnkListNext(list, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      if (r->Flags & (IOR_SUM | IOR_PRODUCT)) s |= level_set(r->ReductionLevels, first, last);
    }
  }
  return s;
}

// Whether the first value, last value or step of loop l reads the index of
// the loop `outer`.
bool bounds_read_index(const HilLoopStmt* l, const LstNode* outer) {
  auto* o = outer->b.LoopStmt ? reinterpret_cast<HilLoopStmt*>(hilStmt(outer->b.LoopStmt)) : nullptr;
  // Without a loop statement or an index variable nothing can be ruled out, so the answer is yes,
  // which makes the caller treat the bounds as dependent.
  if (!o || !o->IndexVar) return true;
  uint32_t index = hilTxOpnds(hilText(o->IndexVar))[0];
  // A work list replaces recursion over the three expressions. Zero ids, such as an absent step,
  // are skipped when popped, and the first read of the index ends the walk.
  std::vector<uint32_t> todo{l->InitialVal, l->FinalVal, l->StepVal}, kids;
  while (!todo.empty()) {
    uint32_t x = todo.back();
    todo.pop_back();
    HilText* h = x ? hilText(x) : nullptr;
    if (!h) continue;
    if (h->OpCode == OP_R_VAL && hilTxOpnds(h)[0] == index) return true;
    AnTextChildren(x, kids);
    todo.insert(todo.end(), kids.begin(), kids.end());
  }
  return false;
}

// The positions from N-1 outwards that are in the set, up to the first
// that is not.
int32_t innermost_run(uint32_t set, int32_t N) {
  // With N = 4 and positions 0, 2 and 3 in the set the result is 2: positions 3 and 2 count,
  // position 1 stops the run, and position 0 is not reached.
  int32_t k = 0;
  for (int32_t p = N - 1; p >= 0 && in_set(set, p); --p) ++k;
  return k;
}

// Entry 0 is passed over. The set is cleared before the tests so that an entry which is no
// reduction does not keep an earlier value; otherwise its levels become positions in the
// transformed nest.
void SetScalarRepReductionLoops(SHELF* table, LstNode* outer, LstNode* inner, int32_t n, const Transformation* T) {
  for (int32_t e = 1; table && e < ShelfCount(table); ++e) {
    auto* en = static_cast<ScalarRepEntry*>(ShelfGet(table, e));
    en->ReductionLoopSet = 0;
    if (en->ReductionKind == SCR_NO_REDUCTION || !en->ReductionLevels) continue;
    uint32_t s = level_set(en->ReductionLevels->data, outer->b.Lvl, inner->b.Lvl);
    en->ReductionLoopSet = (uint16_t)ComputeNewloopSet(n, s, T, 1);
  }
}

SHELF* BuildReductionAccumulatorTable(LstNode* outer, LstNode* inner, int32_t n, int32_t N, const Transformation* T) {
  SHELF* acc = ShelfCreate(1, sizeof(ReductionAccumEntry), LT_ASTI_T);
  // Slot 0 is filled and left unused, so real entries start at 1, which is where
  // DumpReductionAccumulatorTable begins reading. NewIndex starts at 1 for the same numbering.
  ShelfAppend(acc);
  LINKED_LIST* merged = LnkListCreate(LT_ASTI_T);
  for (int i : {IO_SCALAR_DEFS, IO_SCALAR_USES}) MergeIOList(inner->b.Own[i], merged);
  int32_t next = 1;
  for (LINKED_LIST_NODE* hp = LnkListFirst(merged); hp; hp = LnkListNext(merged, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    // The storage of an EQUIVALENCE group's arrays is listed with the
    // scalars, but no scalar accumulates it: its elements' sums are the
    // array references' own.
    if (IOStorageHeader(h)) continue;
    // The first reference marked as a sum or product gives the operation and the reduction levels
    // for the whole variable. All its references, marked or not, are recorded below.
    IOListRef* red = nullptr;
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q && !red; q = LnkListNext(h->Refs, q))
      if (reinterpret_cast<IOListRef*>(q)->Flags & (IOR_SUM | IOR_PRODUCT)) red = reinterpret_cast<IOListRef*>(q);
    if (!red) continue;
    auto* e = static_cast<ReductionAccumEntry*>(ShelfAppend(acc));
    e->ReductionOp = (red->Flags & IOR_SUM) ? SCR_SUM_REDUCTION : SCR_PRODUCT_REDUCTION;
    e->NewIndex = next++;
    e->IsOrigAccum = 1;
    e->ScalarVar = h->Var;
    // The levels are mapped to the transformed nest before the run is counted, because a
    // permutation can change which loops are innermost.
    uint32_t s = ComputeNewloopSet(n, level_set(red->ReductionLevels, outer->b.Lvl, inner->b.Lvl), T, 1);
    e->NumInnermostLoops = innermost_run(s, N);
    e->ScalarRefs = ShelfCreate(1, sizeof(ScrRef), LT_ASTI_T);
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      auto* x = static_cast<ScrRef*>(ShelfAppend(e->ScalarRefs));
      x->Text = TrRefText(r);
      x->Root = (uint32_t)r->Root;
      x->Ssa = r->Ref;
    }
  }
  LnkListFree(merged);
  return acc;
}

// Decides whether the copies of the innermost body may be interleaved. UnrollFactor must already
// be filled in, since the last test reads it, and par holds positions in the transformed nest.
int CanInterleaveUnrolledCopies(LstNode* inner, int32_t N, int32_t t, const TrNestInfo& info, uint32_t par) {
  LINKED_LIST* defs = inner->b.Own[IO_SCALAR_DEFS];
  for (LINKED_LIST_NODE* hp = defs ? LnkListFirst(defs) : nullptr; hp; hp = LnkListNext(defs, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    // A definition header that has references but no Word settles the answer at once.
    if (!h->Word && h->Refs && !LnkListIsEmpty(h->Refs)) return 0;
  }
  int result = 1;
  for (LstNode* c = LstFirst(inner); c; c = LstNext(c)) {
    if (IsINode(c)) {
      TR_INTERNAL("Expected ChildNode to not be a loop node ???");
      continue;
    }
    if (c->b.SFlags & LST_IS_LOOP) continue;
    HilStmt* st = c->b.Stmt ? hilStmt(c->b.Stmt) : nullptr;
    if (!st) continue;
    if (st->STMT_KIND == STMT_KIND_FLOW) result = 0;
    // A label is tolerated while every edge into it is a zero trip, next statement or fall through
    // edge. A single edge of another kind, such as an explicit branch, forbids interleaving.
    if (st->STMT_KIND == STMT_KIND_LABEL && inner->Lcfg && c->LcfgNo) {
      DIRECTED_GRAPH* g = inner->Lcfg;
      for (int32_t e = g->nodes[c->LcfgNo].first_in; e; e = g->edges[e].next_in) {
        int32_t kind = reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size)->Kind;
        if (kind != BR_ZEROTRIP && kind != BR_NEXTSTMT && kind != BR_FALLTHRU) result = 0;
      }
    }
  }
  // Entry i of UnrollFactor belongs to position N - t + i, as the factors describe the last t
  // loops. Every loop with more than one copy must be in par.
  for (int32_t i = 0; i < t; ++i)
    if (info.UnrollFactor[i] > 1 && !in_set(par, N - t + i)) result = 0;
  return result;
}

void PrintUnrollFactors(int32_t N, const double* f) {
  for (int32_t i = 0; i < N; ++i) listing_printf(" %1f", f[i]);
  listing_printf("\n");
}

void PrintUnrollConfiguration(int32_t N, const UnrollConfiguration& c) {
  listing_printf("    UnrollFactor =");
  for (int32_t i = 0; i < N; ++i) listing_printf(" %1f", c.UnrollFactor[i]);
  listing_printf("\n    TotalUnrollFactor = %d ; TotalParallelFactor = %d\n", c.TotalUnrollFactor,
                 c.TotalParallelFactor);
  listing_printf("    Cost = %f\n", c.Cost);
}

// Multiplies all the factors into *tuf and those at positions in par into *tpf. Factors 2, 3, 4
// with par holding positions 1 and 2 give 24 and 12. The products are cut to whole numbers at each
// step and clamped to 32 bits at the end.
void products(int32_t N, const double* f, uint32_t par, int32_t* tuf, int32_t* tpf) {
  int64_t u = 1, p = 1;
  for (int32_t i = 0; i < N; ++i) {
    u = (int64_t)std::trunc((double)u * f[i]);
    if (in_set(par, i)) p = (int64_t)std::trunc((double)p * f[i]);
  }
  *tuf = (int32_t)std::clamp<int64_t>(u, INT32_MIN, INT32_MAX);
  *tpf = (int32_t)std::clamp<int64_t>(p, INT32_MIN, INT32_MAX);
}

double ev(int32_t N, TREE* t, const double* x) { return PolynomialEvaluate(N, t, x); }

// The registers of the unrolled body at x, each polynomial truncated when
// `trunc_each` (the checks between phases) or not (the search).
void registers(const UnrollPolynomials& p, int32_t N, const double* x, bool trunc_each, double* ir, double* fr) {
  // Truncation applies to each polynomial before the weights: a_ir of 1.5 adds 2 to *ir when
  // truncated and 3 when not. a_fr counts towards both register files, so with a_ir 3, a_fr 4,
  // s_ir 5 and ra_ir 1 the fixed total is 6 + 4 + 5 + 1 = 16.
  auto v = [&](TREE* t) {
    double d = ev(N, t, x);
    return trunc_each ? std::trunc(d) : d;
  };
  *ir = 2 * v(p.a_ir) + v(p.a_fr) + v(p.s_ir) + v(p.ra_ir);
  *fr = v(p.a_fr) + v(p.s_fr) + v(p.ra_fr);
}

// The budget is four fifths of each register file in integer arithmetic: 32 registers allow 4 * 32
// / 5 = 25. Exactly 25 still passes, and exceeding either file is enough to fail.
bool over_limit(double ir, double fr) {
  return ir > (double)((4 * Machine.num_fixed_regs) / 5) || fr > (double)((4 * Machine.num_float_regs) / 5);
}

void trace_positions(const char* title, int32_t N, uint32_t set) {
  listing_printf("%s", title);
  for (int32_t i = 0; i < N; ++i)
    if (in_set(set, i)) listing_printf(" %d", i);
  listing_printf("\n");
}

void trace_factors(const char* title, int32_t N, const double* x) {
  listing_printf("%s", title);
  for (int32_t i = 0; i < N; ++i) listing_printf("UnrollFactor[%d] = %f\n", i, x[i]);
}

void trace_poly(const char* name, int32_t N, TREE* t) {
  listing_printf("%s", name);
  PrintLinearPolynomial(N, t);
}

}  // namespace

// The comparators return 1 when cur is better, 0 when it is worse and 2 on a full tie. Here equal
// costs go to fewer copies, so unrolling has to lower the cost to be chosen.
int CompareForRegisterReuse(const UnrollConfiguration& cur, const UnrollConfiguration& best) {
  if (cur.Cost < best.Cost) return 1;
  if (cur.Cost > best.Cost) return 0;
  if (cur.TotalUnrollFactor < best.TotalUnrollFactor) return 1;
  if (cur.TotalUnrollFactor > best.TotalUnrollFactor) return 0;
  return 2;
}

// At equal cost, more copies of parallel loops win, and only then fewer copies in total: parallel
// 4 with total 8 beats parallel 2 with total 2.
int CompareForParallelism(const UnrollConfiguration& cur, const UnrollConfiguration& best) {
  if (cur.Cost < best.Cost) return 1;
  if (cur.Cost > best.Cost) return 0;
  if (cur.TotalParallelFactor > best.TotalParallelFactor) return 1;
  if (cur.TotalParallelFactor < best.TotalParallelFactor) return 0;
  if (cur.TotalUnrollFactor < best.TotalUnrollFactor) return 1;
  if (cur.TotalUnrollFactor > best.TotalUnrollFactor) return 0;
  return 2;
}

// Equal costs go to more copies here, the reverse of CompareForRegisterReuse. Among factors 1, 2
// and 4 of the same cost, 4 ends up best.
int CompareForReductions(const UnrollConfiguration& cur, const UnrollConfiguration& best) {
  if (cur.Cost < best.Cost) return 1;
  if (cur.Cost > best.Cost) return 0;
  if (cur.TotalUnrollFactor > best.TotalUnrollFactor) return 1;
  if (cur.TotalUnrollFactor < best.TotalUnrollFactor) return 0;
  return 2;
}

// Tries every factor from start to upper for the loops in search and holds the others at start.
// Configurations over the register budget are dropped, and cmp ranks the rest by cost. If nothing
// beats it, start is returned. start and out may be the same array, as they are in the calls
// below, because out is written only after the search.
void SelectUnrollConfiguration(const UnrollPolynomials& p, int32_t N, uint32_t search, const double* start,
                               const double* upper, const double* counts, const int32_t* exact, uint32_t parallel,
                               uint16_t, UnrollComparator cmp, double* out) {
  bool tr = TrTraceOn();
  UnrollConfiguration best{};
  for (int32_t i = 0; i < N; ++i) best.UnrollFactor[i] = start[i];
  products(N, start, parallel, &best.TotalUnrollFactor, &best.TotalParallelFactor);
  std::vector<int32_t> lo((size_t)N), hi((size_t)N);
  for (int32_t i = 0; i < N; ++i) {
    lo[(size_t)i] = (int32_t)std::trunc(start[i]);
    // Giving a loop outside the search equal bounds keeps the factor an earlier phase chose for
    // it.
    hi[(size_t)i] = in_set(search, i) ? (int32_t)std::trunc(upper[i]) : lo[(size_t)i];
  }
  best.Cost = ev(N, p.ls, start);
  double C0 = best.Cost;
  if (tr) {
    listing_printf("Starting value of Best unroll configuration:\n");
    PrintUnrollConfiguration(N, best);
  }
  // Every combination, position N-1 slowest; a run stops once the factors
  // chosen so far need more copies than there are registers.
  int64_t limit = std::max(Machine.num_fixed_regs, Machine.num_float_regs);
  std::vector<std::vector<double>> configs;
  std::vector<double> cur((size_t)N, 1.0);
  // Picks a factor for pos, then recurses outwards until pos is below 0. cur needs no reset,
  // because each path overwrites every position before it is saved. Stopping at the first product
  // over the limit is enough, since larger factors only raise it: with a limit of 32 and 8 already
  // chosen, the next loop gets at most 4.
  auto enumerate = [&](auto&& self, int32_t pos, int64_t prod) -> void {
    if (pos < 0) {
      configs.push_back(cur);
      return;
    }
    for (int32_t f = lo[(size_t)pos]; f <= hi[(size_t)pos]; ++f) {
      if (prod * f > limit) break;
      cur[(size_t)pos] = f;
      self(self, pos - 1, prod * f);
    }
  };
  enumerate(enumerate, N - 1, 1);
  for (const std::vector<double>& c : configs) {
    if (tr) {
      listing_printf("Trying out unroll configuration:\n");
      PrintUnrollFactors(N, c.data());
    }
    double ir, fr;
    registers(p, N, c.data(), false, &ir, &fr);
    if (over_limit(ir, fr)) {
      if (tr) {
        listing_printf("Unroll factor discarded due to register pressure.\n");
        listing_printf("IR = %f, FR = %f\n", ir, fr);
      }
      continue;
    }
    UnrollConfiguration cf{};
    for (int32_t i = 0; i < N; ++i) cf.UnrollFactor[i] = c[(size_t)i];
    products(N, c.data(), parallel, &cf.TotalUnrollFactor, &cf.TotalParallelFactor);
    // P estimates the share of iterations that run in unrolled copies rather than in the
    // remainder, multiplied over the unrolled loops.
    double P = 1.0;
    for (int32_t i = 0; i < N; ++i) {
      int64_t f = (int64_t)c[(size_t)i];
      if (f <= 1) continue;
      int64_t count = (int64_t)std::trunc(counts[i]);
      // A loop that may not run saves nothing.
      if (count <= 0) {
        // A P of 0 makes the cost equal to C0, so such a configuration shows no gain whatever ls
        // gives.
        P = 0.0;
        continue;
      }
      // An exact count gives the true remainder: 10 trips by 4 leave 2, so 0.8. An estimated count
      // assumes the largest remainder, 3 of 10, so 0.7.
      P *= exact[i] ? 1.0 - (double)(count % f) / (double)count : 1.0 - (double)(f - 1) / (double)count;
    }
    double tuf = cf.TotalUnrollFactor > 0 ? cf.TotalUnrollFactor : 1;
    // ls is the cost of the whole unrolled body, so dividing by the number of copies gives the
    // cost per original trip. From a start of all ones with C0 = 6, two copies with ls = 8 cost 4
    // each: P = 1 gives 4, and P = 0.9 gives 6 - 2 * 0.9 = 4.2.
    cf.Cost = C0 - (C0 - ev(N, p.ls, c.data()) / tuf) * P;
    if (tr) {
      listing_printf("Comparing with Cur unroll configuration:\n");
      PrintUnrollConfiguration(N, cf);
    }
    // Only a result of 1 replaces best, so among full ties the configuration tried first stays.
    int r = cmp(cf, best);
    if (r == 1) {
      best = cf;
      if (tr) listing_printf("Cur is new Best.\n");
    } else if (tr) {
      listing_printf(r == 0 ? "Cur is worse than Best.\n" : "Cur is no better than Best.\n");
    }
  }
  for (int32_t i = 0; i < N; ++i) out[i] = best.UnrollFactor[i];
}

void DumpReductionAccumulatorTable(SHELF* t) {
  listing_printf("<START> TRACE DUMP OF Scalar Reduction Accumulator Table:\n");
  // Slot 0 of the table is skipped, whereas the AssocAccums shelf is read from 0. A null table
  // prints just the two frame lines.
  for (int32_t i = 1; t && i < ShelfCount(t); ++i) {
    auto* e = static_cast<ReductionAccumEntry*>(ShelfGet(t, i));
    listing_printf("  Entry %d =\n", i);
    listing_printf("    NumInnermostLoops = %d\n", e->NumInnermostLoops);
    listing_printf("    ReductionOp = %d\n", e->ReductionOp);
    listing_printf("    NewIndex = %d\n", e->NewIndex);
    listing_printf("    IsOrigAccum = %d\n", e->IsOrigAccum);
    listing_printf("    ScalarVar = %d\n", (int)e->ScalarVar);
    DumpScrRefs("ScalarRefs", e->ScalarRefs);
    listing_printf("    AssocAccums (i) =");
    for (int32_t k = 0; e->AssocAccums && k < ShelfCount(e->AssocAccums); ++k)
      listing_printf(" (%d)", *static_cast<int32_t*>(ShelfGet(e->AssocAccums, k)));
    listing_printf("\n");
  }
  listing_printf("<END> TRACE DUMP OF Scalar Reduction Accumulator Table:\n");
}

// Sets the unroll factors of one perfect nest, loops[0] being the outermost. E starts as the
// candidate loops and only shrinks. The cost polynomials are then built over E, and three searches
// refine x in turn, each starting from the last result. The single-pass do loop lets any step
// break out to the common end, which stores the factors and frees the lists.
void OptimizeLoopUnrolling(TREE* tree, int32_t n, LstNode** loops) {
  bool tr = TrTraceOn();
  LstNode* outer = loops[0];
  LstNode* inner = loops[n - 1];
  TrNestInfo& info = TrNest(outer);
  Transformation* T = info.CurTransform;
  // n counts the loops of the original nest and N those after the transformation T. Levels,
  // iteration counts and dependence vectors come in original terms and must pass through T before
  // they are indexed by position. Position N-1 is the innermost loop.
  int32_t N = T ? LastStep(T)->NewNumLoops : n;
  N = std::min(N, kMaxUnrollLoops);
  int32_t t = N;
  int64_t TUF = 1;
  if (tr) {
    listing_printf("\nSTART OF OptimizeLoopUnrolling\n");
    listing_printf("OutermostLoop = I.%04X ; OrigNumLoops = %d\n", (unsigned)outer->Id, n);
  }
  // Both tables are made before eligibility is known, so a nest that is not unrolled has them too.
  SetScalarRepReductionLoops(info.ScalarRepTable, outer, inner, n, T);
  info.ReductionAccumTable = BuildReductionAccumulatorTable(outer, inner, n, N, T);
  uint16_t F = outer->Flags;
  bool not_do = (F & LF_NOT_DO) != 0;
  // A nest marked LF_NOT_DO needs to be proper, complete and covered by the option. Any other nest
  // must have no flag at all, so a single call rules it out.
  bool eligible = not_do ? !(F & (LF_IMPROPER | LF_IF_INCOMPLETE)) && OptionBoolIntAnywhere(KW_MUSTUNRCTR) : F == 0;
  HilStmtId at(outer->b.LoopStmt);
  LINKED_LIST *arrays = nullptr, *scalars = nullptr;
  uint32_t PAR = 0;
  // Starting at 1 means that an early break which leaves the nest eligible stores factors of 1, or
  // whatever the phases so far have chosen.
  std::vector<double> x((size_t)N, 1.0);
  do {
    if (!eligible) break;
    // A shift by 32 would be undefined, hence the separate case. N = 3 gives 7.
    uint32_t all = N >= 32 ? 0xFFFFFFFFu : (1u << N) - 1;
    uint32_t E = not_do ? 1u << (N - 1) : all;
    if (!not_do) {
      // A loop whose step is not a constant, or whose index an inner
      // loop's bounds use, keeps its single copy.
      std::vector<stepType> S((size_t)n, ONE_S);
      // Row i - 1 holds loop i's bounds and column j the outer loop they may depend on. With n =
      // 3, loop 2 against loop 1 is entry 2 * 1 + 1 = 3. The outermost loop has no row, and the
      // size of at least 1 covers a nest of one loop.
      std::vector<boundsType> LB((size_t)std::max(1, (n - 1) * (n - 1)), INVAR_B), UB = LB;
      for (int32_t i = 0; i < n; ++i) {
        auto* l = loops[i]->b.LoopStmt ? reinterpret_cast<HilLoopStmt*>(hilStmt(loops[i]->b.LoopStmt)) : nullptr;
        int known = 1;
        // A loop without a step expression counts as step 1. A step whose value is not known
        // becomes INVAR_S, and a known one other than 1 becomes CONST_S.
        int32_t v = l && l->StepVal ? GetIntVal(HilTextId(l->StepVal), &known) : 1;
        S[(size_t)i] = !known ? INVAR_S : v == 1 ? ONE_S : CONST_S;
        LBA_TABLE* b = loops[i]->Inode ? loops[i]->Inode->LoopBoundsOf : nullptr;
        for (int32_t j = 0; j < i; ++j) {
          int32_t lv = loops[j]->b.Lvl;
          auto kind = [&](const SA_TABLE_ENTRY* terms) {
            // Missing bounds are recorded as unknown, not invariant, so a lack of information is
            // not taken for independence.
            if (!b || !terms) return UNKNOWN_B;
            if (lv >= b->Loops) return UNKNOWN_B;
            return terms[lv].Coef != 0 || terms[lv].Sym ? LINEAR_B : INVAR_B;
          };
          LB[(size_t)((n - 1) * (i - 1) + j)] = kind(b ? b->Lower : nullptr);
          UB[(size_t)((n - 1) * (i - 1) + j)] = kind(b ? b->Upper : nullptr);
          // A loop of another step than 1 has its bounds kept as a count
          // from 1, which reads no outer index even where its first value
          // does (`do j = i, i-2, -1`): its own bounds decide.
          if (S[(size_t)i] != ONE_S && l && bounds_read_index(l, loops[j])) {
            LB[(size_t)((n - 1) * (i - 1) + j)] = LINEAR_B;
            UB[(size_t)((n - 1) * (i - 1) + j)] = LINEAR_B;
          }
        }
      }
      int32_t cn = n;
      boundsType *lb = n > 1 ? LB.data() : nullptr, *ub = n > 1 ? UB.data() : nullptr;
      stepType* st = S.data();
      // Each step reads the tables the previous one produced, and cn follows the changing loop
      // count. Afterwards the rows are cn - 1 wide, which the indexing below depends on.
      for (const Transformation* s = T; s; s = s->Next) {
        boundsType *lb2 = nullptr, *ub2 = nullptr;
        stepType* st2 = nullptr;
        int32_t nn = cn;
        transformLinearityTables(cn, s, lb, ub, st, &nn, &lb2, &ub2, &st2);
        lb = lb2;
        ub = ub2;
        st = st2;
        cn = nn;
      }
      if (cn != N) TR_INTERNAL("Expected cur_itp->n=%d and NewNumLoops=%d to be equal ???", cn, N);
      for (int32_t j = 0; j < N && j < cn; ++j) {
        bool out = st && st[j] > 1;
        // Only loops inside j matter, because jamming copies of j needs the inner loops to run the
        // same iterations for every copy.
        for (int32_t k = j + 1; k < cn && !out; ++k)
          if ((lb && lb[(cn - 1) * (k - 1) + j] > 0) || (ub && ub[(cn - 1) * (k - 1) + j] > 0)) out = true;
        if (out) E &= ~(1u << j);
      }
      if (!E) {
        // With no candidate left the nest counts as ineligible and UnrollFactor is not written.
        // This differs from the register check further down, whose break keeps the nest eligible.
        eligible = false;
        break;
      }
    }
    // Loops across which a stored scalar-replaced element carries a
    // dependence keep their single copy.
    SHELF* srt = info.ScalarRepTable;
    // Slot 0 is not an entry, so the count is one less than the shelf's.
    int32_t entries = srt ? ShelfCount(srt) - 1 : 0;
    if (entries > 0) {
      int32_t least = INT32_MAX;
      bool store = false;
      for (int32_t e = 1; e <= entries; ++e) {
        auto* en = static_cast<ScalarRepEntry*>(ShelfGet(srt, e));
        least = std::min(least, en->NumInnermostLoops);
        if (en->Flags & SCR_STORE) store = true;
      }
      // The dependence test is needed only when some element is stored and some entry covers fewer
      // than all t loops.
      if (least < t && store) {
        uint32_t prev = 0;
        DepVectorElem* v = nullptr;
        for (int32_t e = 1; e <= entries; ++e) {
          auto* en = static_cast<ScalarRepEntry*>(ShelfGet(srt, e));
          int32_t ssa = en->Refs && ShelfCount(en->Refs) ? static_cast<ScrRef*>(ShelfGet(en->Refs, 0))->Ssa : 0;
          uint32_t var = DDSsa.GetVar ? DDSsa.GetVar(ssa) : 0;
          // Entries that follow each other with the same variable share one vector list, which
          // saves recomputing it.
          if (var != prev || !v) {
            int32_t cnt = 0;
            v = ComputeNewDepVectorList(n, ComputeVarDepVectors(tree, n, &outer->b, var), T, 1, &cnt);
            prev = var;
          }
          // Visits the loops outside the entry's innermost run. With N = t = 3 and
          // NumInnermostLoops = 1 these are positions 0 and 1, and each is dropped from E unless
          // it carries no dependence of the variable.
          for (int32_t m = 0; m < t - en->NumInnermostLoops; ++m)
            if (v && !LoopCarriesNoDep(N, v, N - t + m)) E &= ~(1u << (N - t + m));
        }
        if (!E) {
          eligible = false;
          break;
        }
      }
    }
    // Unroll-and-jam moves every copy of the loop's body inside: the loop
    // must be one that could be moved innermost.
    if (!info.HaveDepVectors) {
      // The vectors are computed once for the nest and kept. They describe the original loops and
      // are mapped through T on each use.
      info.DepVectors = TrNestDepVectors(tree, outer, n);
      info.HaveDepVectors = true;
    }
    int32_t vc = 0;
    DepVectorElem* vecs = ComputeNewDepVectorList(n, info.DepVectors, T, 1, &vc);
    for (int32_t j = 0; j < N; ++j)
      if (in_set(E, j) && vecs && !CanMoveLoopInnermost(N, vecs, j)) E &= ~(1u << j);
    // R collects the loops that carry a reduction, found at original levels and then mapped. PNR
    // below is the set of parallel loops that carry none.
    uint32_t R = 0;
    for (int i : {IO_ARRAY_DEFS, IO_SCALAR_DEFS}) R |= ReductionLevelSet(inner->b.Own[i], outer->b.Lvl, inner->b.Lvl);
    R = ComputeNewloopSet(n, R, T, 1);
    // Without vectors PAR stays empty, so no loop is taken to be parallel.
    for (int32_t j = 0; j < N; ++j)
      if (vecs && LoopCarriesNoDep(N, vecs, j)) PAR |= 1u << j;
    uint32_t PNR = PAR & ~R;

    arrays = LnkListCreate(LT_ASTI_T);
    for (int i : {IO_ARRAY_DEFS, IO_ARRAY_USES}) MergeIOList(inner->b.Own[i], arrays);
    if (tr) {
      listing_printf(">>>> START OF MergedArrayRefsList\n");
      DumpIOListRoots(arrays);
      listing_printf(">>>> END OF MergedArrayRefsList\n");
    }
    scalars = LnkListCreate(LT_ASTI_T);
    for (int i : {IO_SCALAR_DEFS, IO_SCALAR_USES}) MergeIOList(inner->b.Own[i], scalars);
    if (tr) {
      listing_printf(">>>> START OF MergedScalarRefsList\n");
      DumpIOListRoots(scalars);
      listing_printf(">>>> END OF MergedScalarRefsList\n");
    }
    // Array references supply a_ir, a_fr and the load and store cost ls. Scalars and accumulators
    // add registers only. The searches lower ls while `registers` sums the others against the
    // budget.
    UnrollPolynomials p{};
    RegCostArrayRefs(N, E, arrays, outer, srt, &p.a_ir, &p.a_fr, &p.ls);
    RegCostScalars(N, E, t, srt, scalars, outer, &p.s_ir, &p.s_fr);
    RegCostAccumulators(N, E, t, info.ReductionAccumTable, &p.ra_ir, &p.ra_fr);
    if (tr) {
      trace_poly("a_ir[x_] := ", N, p.a_ir);
      trace_poly("a_fr[x_] := ", N, p.a_fr);
      trace_poly("ls[x_] := ", N, p.ls);
      trace_poly("s_ir[x_] := ", N, p.s_ir);
      trace_poly("s_fr[x_] := ", N, p.s_fr);
      trace_poly("ra_ir[x_] := ", N, p.ra_ir);
      trace_poly("ra_fr[x_] := ", N, p.ra_fr);
    }
    auto check = [&]() {
      double ir, fr;
      registers(p, N, x.data(), true, &ir, &fr);
      return !over_limit(ir, fr);
    };
    // x is still all ones here, so this tests the plain body. If that already exceeds the budget,
    // the search is skipped and every factor stays 1.
    if (!check()) break;
    // ComputeNewIterationCounts rewrites both arrays in place, from n entries to N, so they are
    // sized for the larger nest with room to spare.
    std::vector<double> ic((size_t)std::max(n, N) + TR_MAX_STEP_LOOPS, 0.0);
    std::vector<int32_t> icc(ic.size(), 0);
    for (int32_t i = 0; i < n; ++i) {
      ic[(size_t)i] = loops[i]->IterationCount;
      icc[(size_t)i] = (loops[i]->Shape & SH_EXACT) ? 1 : 0;
    }
    if (T) {
      int32_t cnt = N;
      ComputeNewIterationCounts(n, T, 1, ic.data(), icc.data(), &cnt);
      if (cnt != N) TR_INTERNAL("Expected dummy_n = NewNumLoops ???");
    }
    std::vector<double> U((size_t)N, 1.0);
    // These nests get no search: the innermost loop takes the option's factor, or 4 when the
    // option is not positive.
    if (not_do) {
      int32_t d = OptionInt(KW_DEFAULTUNROLLFACTOR, at);
      if (d <= 0) d = 4;
      U[(size_t)(N - 1)] = d;
      x[(size_t)(N - 1)] = d;
      break;
    }
    int32_t maxuf = OptionInt(KW_MAXUNROLLFACTOR, at);
    if (maxuf <= 0) maxuf = 4;
    int32_t lns = info.LocalityNestSize > 0 ? info.LocalityNestSize : N;
    // The bound is the option's maximum or the trip count, whichever is smaller, but at least 1: a
    // count of 2.7 under a maximum of 4 gives 2. Loops outside the locality nest are held to 2,
    // which with N = 4 and a locality size of 3 means position 0.
    for (int32_t i = 0; i < N; ++i) {
      if (!in_set(E, i)) continue;
      double u = std::min<double>(maxuf, std::trunc(ic[(size_t)i]));
      u = std::max(u, 1.0);
      if (i < N - lns) u = std::min(u, 2.0);
      U[(size_t)i] = u;
    }
    uint32_t inner_bit = 1u << (N - 1);
    // Register reuse: loops whose unrolling shares loads between copies.
    uint32_t H1 = 0;
    {
      auto a = [&](const std::vector<double>& at_x) {
        return std::trunc(ev(N, p.a_ir, at_x.data())) + std::trunc(ev(N, p.a_fr, at_x.data()));
      };
      // A loop qualifies when its array registers per copy fall below those of the plain body.
      // From a base of 6, a factor of 4 needing 12 gives 3 and qualifies; needing 24 gives 6 and
      // does not. The innermost loop is not tried.
      double base = a(x);
      for (int32_t i = 0; i < N - 1; ++i) {
        if (!in_set(E, i)) continue;
        std::vector<double> y = x;
        y[(size_t)i] = U[(size_t)i];
        if (a(y) / U[(size_t)i] < base) H1 |= 1u << i;
      }
    }
    if (tr) trace_positions("Unrolling for register reuse.  Loops eligible:\n", N, H1);
    if (H1)
      SelectUnrollConfiguration(p, N, H1, x.data(), U.data(), ic.data(), icc.data(), PNR, F, CompareForRegisterReuse,
                                x.data());
    if (tr) trace_factors("After unrolling for register reuse:\n", N, x.data());
    // This check truncates each polynomial, unlike the one in the search. On failure the later
    // phases are skipped and x keeps what has been chosen.
    if (!check()) break;
    // Loops already offered to the first phase are left out even if their factor stayed 1, so this
    // search cannot change them.
    uint32_t H2 = (E & PNR) & ~H1 & ~inner_bit;
    if (tr) trace_positions("Unrolling for parallelism.  Loops eligible:\n", N, H2);
    // Copies of an outer loop's body give independent work to overlap only
    // where the innermost loop's own iterations depend on each other; when
    // they are independent the code generator and the processor overlap
    // them already, and copies that lower no cost only lengthen the body
    // (a nest of stores stops being a block fill).  Equal costs then go to
    // the fewer copies.
    UnrollComparator par_cmp = (PAR & inner_bit) ? CompareForRegisterReuse : CompareForParallelism;
    if (H2) SelectUnrollConfiguration(p, N, H2, x.data(), U.data(), ic.data(), icc.data(), PNR, F, par_cmp, x.data());
    if (tr) trace_factors("After unrolling for parallelism:\n", N, x.data());
    if (!check()) break;
    // A reduction loop from the first phase may be searched again. Its present factor is then the
    // lower bound, so the phase can raise it but not reduce it.
    uint32_t H3 = (E & R) & ~H2;
    if (PNR & inner_bit) H3 &= ~inner_bit;
    if (tr) trace_positions("Unrolling for reductions.  Loops eligible:\n", N, H3);
    if (H3)
      SelectUnrollConfiguration(p, N, H3, x.data(), U.data(), ic.data(), icc.data(), PNR, F, CompareForReductions,
                                x.data());
    if (tr) trace_factors("After unrolling for reductions:\n", N, x.data());
  } while (false);
  if (eligible) {
    for (int32_t i = 0; i < t; ++i) {
      int32_t f = (int32_t)std::trunc(x[(size_t)i]);
      // The total is held at INT32_MAX, and a factor below 1 counts as 1, so the product cannot
      // fall to zero.
      TUF = std::min<int64_t>(TUF * std::max(f, 1), INT32_MAX);
      info.UnrollFactor[i] = f;
    }
  } else if (tr) {
    listing_printf("  LOOP NEST IS INELIGIBLE FOR UNROLLING OPTIMIZATION\n");
  }
  if (TUF > 1) {
    outer->Flags2 |= LF2_UNROLLED;
    // This has to follow the loop that stores UnrollFactor, because the function reads the factors
    // from info.
    info.InterleavingFlag = CanInterleaveUnrolledCopies(inner, N, t, info, PAR) != 0;
  }
  if (arrays) LnkListFree(arrays);
  if (scalars) LnkListFree(scalars);
  // The nest size is recorded for ineligible nests too.
  info.UnrollNestSize = t;
  if (tr) {
    listing_printf("UnrollNestSize = %d\n", info.UnrollNestSize);
    for (int32_t i = 0; i < t; ++i) listing_printf("UnrollFactor[%d] = %d\n", i, info.UnrollFactor[i]);
    listing_printf("InterleavingFlag = %d\n", info.InterleavingFlag ? 1 : 0);
    DumpReductionAccumulatorTable(info.ReductionAccumTable);
    listing_printf("\nEND OF OptimizeLoopUnrolling\n");
  }
}

// The unroll option is looked up at the outermost loop of each perfect nest and decides for the
// whole nest. Where it is off, the nest's tables are not built either.
void trunroll(TREE* tree, TREE_NODE* root) {
  TrForEachPerfectNest(root, false, [&](int32_t n, LstNode** loops) {
    if (OptionBool(KW_UNROLL, HilStmtId(loops[0]->b.LoopStmt))) OptimizeLoopUnrolling(tree, n, loops);
  });
}
