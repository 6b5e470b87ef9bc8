// The choice of parallel loops of each perfect nest (with reordering or a
// wavefront where that helps, by a small cost model) and the coalescing of
// adjacent parallel loops; both append steps to the nest's sequence.
#include <algorithm>
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "opt/optcore.h"
#include "opt/trans/trdepv.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trpar.h"
#include "opt/trans/trscr.h"
#include "opt/trans/trstep.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
#include "support/trace.h"

namespace {

constexpr double kNominalCount = 100.0;
constexpr double kNominalWork = 100.0;

// The unit's parameters of the parallel cost model.
struct ParParams {
  int32_t processors = 4;
  double overhead = 100.0;
  double growth = 1.1;
  double initial = 100.0;
};
ParParams g_par;

// The working state of one FindParallelLoops call.
struct ParState {
  Transformation** T = nullptr;
  double x = 0.0;
  double w = 0.0;
  double IC[TR_MAX_STEP_LOOPS] = {};
  int32_t ICc[TR_MAX_STEP_LOOPS] = {};
  int32_t N = 0;
  DepVectorElem* list = nullptr;
  Transformation* P = nullptr;
  int32_t pos = 0;
  int32_t last = 0;
  double W = 0.0;
};
ParState S_;

void map_ic(const Transformation* t, double* ic, int32_t* icc) {
  int32_t out = 0;
  ComputeNewIterationCounts(S_.N, t, 0, ic, icc, &out);
}

Transformation* compose_release(Transformation* a, Transformation* b) {
  Transformation* r = ComposeTransformations(a, b);
  FreeTransformation(a);
  FreeTransformation(b);
  return r;
}

bool LoopIsParallelAfter(int32_t k, const Transformation* s) {
  int32_t n = S_.N;
  for (const DepVectorElem* v = S_.list; v[0] != DV_END; v += n) {
    DepVectorElem w[DV_MAX_LEN];
    ComputeNewDepVector(n, v, s, 0, w);
    if (w[k] == 0) continue;
    // Only an element that is surely positive carries the dependence
    // before k: '<=', '<>' and '*' may also be '=' or negative, and then
    // loop k would carry it.
    bool carried_before = false;
    for (int32_t p = 0; p < k && !carried_before; ++p) {
      if ((w[p] > 0 && w[p] <= DV_MAX_DIST) || w[p] == DV_LT) carried_before = true;
      else if (w[p] != 0) break;
    }
    if (!carried_before) return false;
  }
  return true;
}

int32_t SelectParallelLoops(int32_t i, int32_t count, std::vector<bool>& cand, Transformation** S, double* ic) {
  if (!*S) *S = NewIdentityTransformation(S_.N);
  std::vector<double> lic(ic, ic + S_.N);
  double W = S_.W, x = S_.x;
  int32_t chosen = 0;
  for (int32_t c = 0; c < count && W >= x; ++c) {
    int32_t best = -1;
    for (int32_t p = i; p <= S_.last; ++p)
      if (cand[(size_t)p] && lic[(size_t)p] > 0.0 && (best < 0 || lic[(size_t)p] > lic[(size_t)best])) best = p;
    if (best < 0) break;
    *S = compose_release(*S, NewLoopShiftTransformation(S_.N, best, best - i));
    double cnt = lic[(size_t)best];
    for (int32_t p = best; p > i; --p) {
      cand[(size_t)p] = cand[(size_t)(p - 1)];
      lic[(size_t)p] = lic[(size_t)(p - 1)];
    }
    cand[(size_t)i] = false;
    lic[(size_t)i] = cnt;
    W /= cnt;
    x *= g_par.growth;
    ++i;
    ++chosen;
  }
  return chosen;
}

int32_t ParallelizeOuterLoops() {
  int32_t n = S_.N;
  std::vector<bool> cand((size_t)n, false);
  int32_t count = 0;
  for (int32_t p = S_.pos; p <= S_.last; ++p) {
    bool free = true;
    for (const DepVectorElem* v = S_.list; v[0] != DV_END; v += n)
      if (v[p] != 0) free = false;
    cand[(size_t)p] = free;
    if (free) ++count;
  }
  if (!count) return 0;
  Transformation* S = nullptr;
  int32_t f = SelectParallelLoops(S_.pos, count, cand, &S, S_.IC);
  std::vector<double> ic(S_.IC, S_.IC + n);
  std::vector<int32_t> icc(S_.ICc, S_.ICc + n);
  map_ic(S, ic.data(), icc.data());
  for (int32_t k = 0; k < f; ++k) {
    ParallelLoop(S_.P, S_.pos) = 1;
    S_.W /= ic[(size_t)S_.pos];
    ++S_.pos;
    S_.x *= g_par.growth;
  }
  if (f == 0 || S->Tag == TR_IDENTITY) {
    FreeTransformation(S);
    return f;
  }
  int32_t m = n;
  S_.list = ComputeNewDepVectorList(n, S_.list, S, 0, &m);
  map_ic(S, S_.IC, S_.ICc);
  // A single reordering merges into a unimodular last step of the sequence.
  Transformation* last = LastStep(*S_.T);
  if (!S->Next && IsUnimodularClass(S) && last && IsUnimodularClass(last)) {
    *S_.T = AppendUnimodularClassTransformation(S, *S_.T);
    FreeTransformation(S);
  } else {
    *S_.T = AppendTransformation(*S_.T, S);
  }
  if (m != n) TR_INTERNAL(" Dependence vector lengths changed unexpectedly.");
  return f;
}

Transformation* NewWavefront(int32_t N, int32_t end, int32_t start) {
  Transformation* t = NewTransformation(TR_UNIMODULAR, N);
  t->Matrix = allocIdentityMatrix(N);
  for (int32_t j = start; j <= end; ++j) t->Matrix[start * N + j] = 1;
  for (int32_t i = start + 1; i <= end; ++i) {
    for (int32_t j = 0; j < N; ++j) t->Matrix[i * N + j] = 0;
    t->Matrix[i * N + i - 1] = 1;
  }
  t->InvMatrix = invertMatrix(N, t->Matrix);
  return t;
}

double ParallelCost(const double* ic, int32_t end, int32_t pos, int32_t k, int32_t procs) {
  double inside = kNominalWork;
  for (int32_t i = k; i <= end; ++i) inside *= ic[i];
  double div = ic[k] < procs ? ic[k] : procs;
  if (div <= 0.0) div = 1.0;
  double outer = 1.0;
  for (int32_t i = pos; i < k; ++i) outer *= ic[i];
  return inside / div * outer + g_par.overhead * outer;
}

void ChooseBandTransformation(int32_t a, Transformation** S, int skew, int32_t procs) {
  int32_t end = S_.pos + a - 1;
  int32_t q = a < 5 ? a : 5;
  Transformation* best = nullptr;
  double best_cost = S_.W;
  int32_t N = S_.N;
  if (skew && a > 1) {
    Transformation* wf = NewWavefront(N, end, S_.pos);
    Transformation* K = ComposeTransformations(*S, wf);
    FreeTransformation(wf);
    std::vector<double> lic(S_.IC, S_.IC + N);
    std::vector<int32_t> licc(S_.ICc, S_.ICc + N);
    map_ic(K, lic.data(), licc.data());
    std::vector<bool> cand((size_t)N, false);
    for (int32_t p = S_.pos + 1; p <= end; ++p) cand[(size_t)p] = true;
    if (SelectParallelLoops(S_.pos + 1, a - 1, cand, &K, lic.data()) > 0) {
      lic.assign(S_.IC, S_.IC + N);
      licc.assign(S_.ICc, S_.ICc + N);
      int32_t out = 0;
      ComputeNewIterationCounts(N, K, 1, lic.data(), licc.data(), &out);
      double c = ParallelCost(lic.data(), end, S_.pos, S_.pos + 1, procs);
      if (c < best_cost) {
        best_cost = c;
        best = K;
        K = nullptr;
      }
    }
    FreeTransformation(K);
  }
  const TrPermTable& pt = TrPermutations();
  int32_t first = pt.Factorial[q] - 1;
  for (int32_t p = 0; p < pt.Factorial[q]; ++p) {
    const uint16_t* perm = &pt.Entries[(size_t)(first + p * q)];
    Transformation* step = NewTransformation(TR_REVERSE_PERMUTE, N);
    for (int32_t i = 0; i < q; ++i) step->PermutationMap[S_.pos + i] = (uint8_t)(S_.pos + perm[i]);
    Transformation* K = ComposeTransformations(*S, step);
    FreeTransformation(step);
    int32_t k = -1;
    for (int32_t c = S_.pos; c <= end; ++c)
      if (LoopIsParallelAfter(c, K)) {
        k = c;
        break;
      }
    if (k >= 0) {
      std::vector<double> lic(S_.IC, S_.IC + N);
      std::vector<int32_t> licc(S_.ICc, S_.ICc + N);
      int32_t out = 0;
      ComputeNewIterationCounts(N, K, 1, lic.data(), licc.data(), &out);
      double c = ParallelCost(lic.data(), end, S_.pos, k, procs);
      if (c < best_cost) {
        FreeTransformation(best);
        best_cost = c;
        best = K;
        K = nullptr;
      }
    }
    FreeTransformation(K);
  }
  if (best) {
    FreeTransformation(*S);
    *S = best;
  }
}

int32_t ParallelizeBand(int skew, int32_t procs) {
  int32_t N = S_.N;
  Transformation* S = NewIdentityTransformation(N);
  int32_t moved = 0, skipped = 0;
  for (int32_t d = S_.pos; d <= S_.last; ++d) {
    if (MoveLoopOutwards(N, S_.list, d, d - S_.pos, skew, 1, 0, &S)) {
      if (skipped > 0) S = compose_release(S, NewLoopShiftTransformation(N, d, skipped));
      ++moved;
    } else {
      ++skipped;
    }
  }
  int32_t c = S_.last - skipped > S_.pos ? S_.last - skipped : S_.pos;
  ChooseBandTransformation(moved, &S, skew, procs);
  std::vector<double> ic(S_.IC, S_.IC + N);
  std::vector<int32_t> icc(S_.ICc, S_.ICc + N);
  int32_t out = 0;
  ComputeNewIterationCounts(N, S, 1, ic.data(), icc.data(), &out);
  int32_t j = 0;
  while (S_.pos <= c && S_.W >= S_.x) {
    if (LoopIsParallelAfter(S_.pos, S)) {
      ParallelLoop(S_.P, S_.pos) = 1;
      S_.x *= g_par.growth;
      ++j;
    }
    S_.W /= ic[(size_t)S_.pos] > 0.0 ? ic[(size_t)S_.pos] : 1.0;
    ++S_.pos;
  }
  bool appended = false;
  Transformation* tail_before = LastStep(*S_.T);
  if (!IsIdentityTransformation(S)) {
    *S_.T = AppendTransformation(*S_.T, S);
    int32_t m = N;
    S_.list = ComputeNewDepVectorList(N, S_.list, S, 1, &m);
    memcpy(S_.IC, ic.data(), sizeof(double) * (size_t)N);
    memcpy(S_.ICc, icc.data(), sizeof(int32_t) * (size_t)N);
    appended = true;
  }
  if (S_.pos < S_.last && S_.W >= S_.x) j += ParallelizeBand(skew, procs);
  if (j == 0 && appended) {
    if (tail_before) tail_before->Next = nullptr;
    else *S_.T = nullptr;
    FreeTransformation(S);
  } else if (!appended) {
    FreeTransformation(S);
  }
  return j;
}

void ParallelNode(TREE* tree, LstNode* node, double x);

}  // namespace

const TrPermTable& TrPermutations() {
  static TrPermTable table = [] {
    TrPermTable t;
    t.Factorial[0] = 1;
    for (int q = 1; q <= 5; ++q) t.Factorial[q] = t.Factorial[q - 1] * q;
    for (int q = 1; q <= 5; ++q) {
      std::vector<uint16_t> p((size_t)q);
      for (int i = 0; i < q; ++i) p[(size_t)i] = (uint16_t)i;
      // Lexicographic order, the identity first.
      for (;;) {
        t.Entries.insert(t.Entries.end(), p.begin(), p.end());
        int i = q - 2;
        while (i >= 0 && p[(size_t)i] >= p[(size_t)i + 1]) --i;
        if (i < 0) break;
        int j = q - 1;
        while (p[(size_t)j] <= p[(size_t)i]) --j;
        std::swap(p[(size_t)i], p[(size_t)j]);
        for (int a = i + 1, b = q - 1; a < b; ++a, --b) std::swap(p[(size_t)a], p[(size_t)b]);
      }
    }
    // One spare entry closes the table at 720.
    t.Entries.push_back(0);
    return t;
  }();
  return table;
}

void TrSetParallelParams(int32_t processors, double overhead, double growth, double initial) {
  g_par = ParParams{processors, overhead, growth, initial};
}

int32_t FindParallelLoops(int32_t n, int32_t locality_nest_size, const DepVectorElem* depvects, const double* counts,
                          Transformation** T, double* x, int skew, int32_t processors) {
  S_ = ParState{};
  S_.T = T;
  S_.x = *x;
  S_.w = kNominalWork;
  if (n <= 0 || n > TR_MAX_STEP_LOOPS) return 0;
  for (int32_t i = 0; i < n; ++i) S_.IC[i] = counts ? counts[i] : kNominalCount;
  int32_t N = n;
  ComputeNewIterationCounts(n, *T, 1, S_.IC, S_.ICc, &N);
  int32_t m = n;
  S_.list = ComputeNewDepVectorList(n, depvects, *T, 1, &m);
  if (m != N) TR_INTERNAL("Lengths of  Par_depvects and Par_itercounts do not match.");
  S_.N = N;
  bool tr = TrTraceOn();
  if (tr) {
    listing_printf("ENTER PARALLEL: Dependence Vectors: \n");
    for (const DepVectorElem* v = S_.list; v[0] != DV_END; v += N) DepVectorPrint(N, v);
  }
  S_.P = NewParallelTransformation(N);
  S_.pos = 0;
  // The loops the locality group keeps to itself are the innermost ones; a
  // group larger than the nest, or none given, leaves every loop a
  // candidate (never one past the nest's last).
  S_.last = N - (locality_nest_size > 0 && locality_nest_size <= N ? locality_nest_size : 0) - 1;
  S_.W = S_.w;
  for (int32_t i = 0; i < N; ++i) S_.W *= S_.IC[i];
  int32_t result = ParallelizeOuterLoops();
  if (S_.pos < S_.last && S_.W >= S_.x) result += ParallelizeBand(skew, processors);
  if (result > 0) *T = AppendTransformation(*T, S_.P);
  else FreeTransformation(S_.P);
  if (tr) {
    listing_printf("Number of loops parallelized: %d\n", result);
    listing_printf("Final Transformations: \n");
    PrintTransformationSequence(*T, 1);
    listing_printf("AFTER PARALLEL: Dependence Vectors : \n");
    for (const DepVectorElem* v = S_.list; v[0] != DV_END; v += N) DepVectorPrint(N, v);
  }
  *x = S_.x;
  return result;
}

namespace {

// The unimodular steps at the end of a sequence, after its last blocking or
// coalescing step, as one matrix over the sequence's final loops (the
// identity when there are none); *n receives the number of those loops.
std::vector<int32_t> unimodular_tail(const Transformation* t, int32_t n0, int32_t* n) {
  int32_t m = n0;
  std::vector<int32_t> M((size_t)(m * m), 0);
  for (int32_t i = 0; i < m; ++i) M[(size_t)(i * m + i)] = 1;
  for (const Transformation* s = t; s; s = s->Next) {
    if (s->Tag == TR_PARALLEL || s->Tag == TR_IDENTITY) continue;
    if (IsUnimodularClass(s) && s->OldNumLoops == m) {
      int32_t* S = ComputeUnimodularMatrix(s);
      std::vector<int32_t> R((size_t)(m * m), 0);
      MultiplyMatrices(m, S, M.data(), R.data());
      M = R;
      continue;
    }
    m = s->NewNumLoops;
    M.assign((size_t)(m * m), 0);
    for (int32_t i = 0; i < m; ++i) M[(size_t)(i * m + i)] = 1;
  }
  *n = m;
  return M;
}

// Scalar replacement decided, before this pass, which elements stay in a
// scalar across the innermost loops of the nest as transformed then, and
// which divisors are invariant there.  The parallel pass may reorder the
// loops or skew them into a wavefront afterwards; its decision stands only
// when it leaves those innermost loops as they were (the new order of the
// loops outside them does not matter to a scalar loaded before them and
// stored after them).
bool keeps_replacement_loops(const TrNestInfo& info, const Transformation* before, const Transformation* after,
                             int32_t n0) {
  int32_t inner = 0;
  if (info.ScalarRepTable)
    for (int32_t i = 1; i < ShelfCount(info.ScalarRepTable); ++i)
      inner = std::max(inner, static_cast<ScalarRepEntry*>(ShelfGet(info.ScalarRepTable, i))->NumInnermostLoops);
  if (info.DivideRepTable)
    for (int32_t i = 1; i < ShelfCount(info.DivideRepTable); ++i)
      inner = std::max(inner, static_cast<DivideRepEntry*>(ShelfGet(info.DivideRepTable, i))->NumInnermostLoops);
  if (inner <= 0) return true;
  int32_t n1 = 0, n2 = 0;
  std::vector<int32_t> A = unimodular_tail(before, n0, &n1), B = unimodular_tail(after, n0, &n2);
  if (n1 != n2 || inner > n1) return false;
  int32_t m = n1;
  // The change of the parallel pass: B = C x A, so C = B x A^-1.
  int32_t* Ai = invertMatrix(m, A.data());
  std::vector<int32_t> C((size_t)(m * m), 0);
  MultiplyMatrices(m, B.data(), Ai, C.data());
  for (int32_t r = 0; r < m; ++r)
    for (int32_t c = 0; c < m; ++c)
      if ((r >= m - inner || c >= m - inner) && C[(size_t)(r * m + c)] != (r == c ? 1 : 0)) return false;
  return true;
}

void ParallelNode(TREE* tree, LstNode* node, double x) {
  if (IsINode(node) && node->b.Lvl >= 0 && node->NstSz >= 1 && node->Nstndx == node->NstSz - 1) {
    LstNode* o = node;
    while (o->Nstndx > 0) o = LstParent(o);
    // Once a nest has a parallel loop the threshold has grown past its
    // start, and no nest inside it is examined.
    if (x > g_par.initial || (o->Shape & SH_H)) return;
    // A loop barred from transformation (I/O, calls, a loop that is no DO
    // loop, control that is not integer, ...) keeps its nest as it is, and
    // so does a nest where the option is off at its outermost loop.
    for (LstNode* y = node; y; y = y == o ? nullptr : LstParent(y))
      if (y->Flags) return;
    if (!OptionBool(51, HilStmtId(o->b.LoopStmt))) return;
    TrNestInfo& info = TrNest(o);
    TrCachedNestDepVectors(tree, o, node->NstSz);
    Transformation* T = info.CurTransform ? info.CurTransform : NewIdentityTransformation(node->NstSz);
    // The search may rewrite the steps of the sequence in place.
    Transformation* before = info.CurTransform ? CopyTransformation(info.CurTransform, 1) : nullptr;
    std::vector<double> ic((size_t)node->NstSz, kNominalCount);
    double xx = x;
    int32_t f = FindParallelLoops(node->NstSz, info.LocalityNestSize, info.DepVectors, ic.data(), &T, &xx,
                                  OptionBool(12, HilStmtId(o->b.LoopStmt)), g_par.processors);
    if (f > 0 && !keeps_replacement_loops(info, before, T, node->NstSz)) {
      if (TrTraceOn()) listing_printf("Parallel loops dropped: they would change the loops of scalar replacement\n");
      f = 0;
    }
    if (f > 0) {
      info.CurTransform = T;
      if (before) FreeTransformation(before);
    } else {
      info.CurTransform = before;
    }
    for (int32_t i = 0; i < f; ++i) x *= g_par.growth;
  }
  for (LstNode* c = LstFirst(node); c; c = LstNext(c))
    if (IsINode(c)) ParallelNode(tree, c, x);
}

}  // namespace

// The cost model's parameters are the unit's options: the processor
// count, the start overhead of a parallel loop, the growth of the
// threshold per parallel loop and its start value.
enum { KW_PARNUMPROCS = 131, KW_PAROVERHEAD = 139, KW_PARTHRESHHOLD = 140, KW_PARTHRESHHOLDADJ = 141 };

TrParallelParams TrCurrentParallelParams() {
  return TrParallelParams{g_par.processors, g_par.overhead, g_par.growth, g_par.initial};
}

void TrParallelParamsFromOptions() {
  if (!hilComP) return;
  // A value of 0 is one the unit was not given: the model's own holds.
  const ParParams d;
  int32_t procs = OptionInt(KW_PARNUMPROCS, HilStmtId(0));
  double overhead = OptionDbl(KW_PAROVERHEAD, HilStmtId(0));
  double growth = OptionDbl(KW_PARTHRESHHOLDADJ, HilStmtId(0));
  double initial = OptionDbl(KW_PARTHRESHHOLD, HilStmtId(0));
  TrSetParallelParams(procs > 0 ? procs : d.processors, overhead > 0.0 ? overhead : d.overhead,
                      growth > 0.0 ? growth : d.growth, initial > 0.0 ? initial : d.initial);
}

void ParallelPass(TREE* tree, TREE_NODE* root) {
  TrParallelParamsFromOptions();
  double x = g_par.initial;
  ParallelNode(tree, reinterpret_cast<LstNode*>(root), x);
}

void CoalesceSequence(Transformation** T) {
  Transformation* p = *T;
  while (p && p->Tag != TR_PARALLEL) p = p->Next;
  if (!p) return;
  int32_t n = p->NewNumLoops;
  std::vector<int32_t> flag((size_t)n, 0);
  for (int32_t i = 0; i < n && i < 32; ++i) flag[(size_t)i] = p->Data[i] != 0;
  for (Transformation* s = p->Next; s; s = s->Next) {
    switch (s->Tag) {
      case TR_REVERSE_PERMUTE: {
        std::vector<int32_t> f2((size_t)n, 0);
        for (int32_t i = 0; i < n; ++i) f2[s->PermutationMap[i]] = flag[(size_t)i];
        flag = f2;
        break;
      }
      case TR_UNIMODULAR: return;
      case TR_BLOCKING: {
        int32_t f = s->Data[0], l = s->Data[1];
        flag.insert(flag.begin() + l + 1, (size_t)(l - f + 1), 0);
        break;
      }
      case TR_PARALLEL:
        for (int32_t i = 0; i < (int32_t)flag.size() && i < 32; ++i)
          if (s->Data[i]) flag[(size_t)i] = 1;
        break;
      case TR_COALESCE: {
        for (int32_t k = s->NumCoalesceNests - 1; k >= 0; --k)
          flag.erase(flag.begin() + s->Data[2 * k] + 1, flag.begin() + s->Data[2 * k + 1] + 1);
        if ((int32_t)flag.size() != s->NewNumLoops) TR_INTERNAL("Bad coalesce transformation");
        break;
      }
      default: break;
    }
    n = (int32_t)flag.size();
  }
  Transformation* c = NewTransformation(TR_COALESCE, n);
  int32_t nn = n;
  for (int32_t i = 0; i < n;) {
    if (!flag[(size_t)i]) {
      ++i;
      continue;
    }
    int32_t j = i;
    while (j + 1 < n && flag[(size_t)(j + 1)]) ++j;
    if (j > i && c->NumCoalesceNests < TR_MAX_COALESCE_NESTS) {
      CoalesceFirst(c, c->NumCoalesceNests) = i;
      CoalesceLast(c, c->NumCoalesceNests) = j;
      ++c->NumCoalesceNests;
      nn -= j - i;
    }
    i = j + 1;
  }
  c->NewNumLoops = nn;
  if (!c->NumCoalesceNests) FreeTransformation(c);
  else *T = AppendTransformation(*T, c);
  if (TrTraceOn()) {
    listing_printf("After Coalesce\n");
    PrintTransformationSequence(*T, 1);
  }
}

void CoalescePass(TREE*, TREE_NODE* root) {
  std::vector<LstNode*> stack;
  stack.push_back(reinterpret_cast<LstNode*>(root));
  while (!stack.empty()) {
    LstNode* n = stack.back();
    stack.pop_back();
    if (IsINode(n) && n->b.Lvl >= 0 && n->Nstndx == 0) {
      TrNestInfo* info = TrNestIfAny(n);
      if (info && info->CurTransform && OptionBool(29, HilStmtId(n->b.LoopStmt))) CoalesceSequence(&info->CurTransform);
    }
    std::vector<LstNode*> kids;
    for (LstNode* c = LstFirst(n); c; c = LstNext(c)) kids.push_back(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}
