// New bounds, steps, index variables and index recovery of the internal
// table after a unimodular, blocking or coalescing step.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trtab.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Rewrites the table of a loop nest into the table of the transformed nest. Each loop has one row
// of lower and one of upper bounds: column 0 holds constants, column c the coefficients of loop c
// - 1, and elements sharing a term number make up one bound with one divisor. A matrix step
// normalises steps, restates the old bounds as inequalities over the new indexes and solves these
// for the new loops; blocking and coalescing lay out their rows directly. Assignments that recover
// old indexes gather in the inner list. A step that is refused gives a null table.
elem_Type* cst(int32_t v) { return NewConstElem(v); }

// Adds e into list: into the element of the same term, or in front.
void add_term(elem_Ptr& list, elem_Type* e) {
  // A matching element is updated in place: it takes the kind and value of the sum but keeps its
  // link, term and divisor. Elements of different terms stay apart because each term is a separate
  // operand of the bound's maximum or minimum.
  for (elem_Type* x = list; x; x = x->next)
    if (x->term == e->term) {
      elem_Type* s = CombineTwoExpr(CopyElem(x), e, OP_ADD);
      x->kind = s->kind;
      x->value = s->value;
      return;
    }
  e->next = list;
  list = e;
}

// Clears the link as well, so callers chain the element afterwards; an element still at the head
// of a list would lose its tail here.
elem_Type* with_term(elem_Type* e, int32_t term, int32_t divisor = 1) {
  e->term = term;
  e->divisor = divisor;
  e->next = nullptr;
  return e;
}

elem_Type* find_term(elem_Type* list, int32_t term) {
  for (; list; list = list->next)
    if (list->term == term) return list;
  return nullptr;
}

// An empty row gives -1, so a loop over terms 0 to the result runs no trip.
int32_t max_term(elem_Ptr* row, int32_t cols) {
  int32_t m = -1;
  for (int32_t c = 0; c < cols; ++c)
    for (elem_Type* e = row[c]; e; e = e->next) m = std::max(m, e->term);
  return m;
}

// The left side is a copy of the index reference, since the same reference goes on being used in
// bounds and in other assignments.
uint32_t assign(uint32_t lhs_ref, uint32_t rhs) {
  uint32_t l = hilChangeTxSide(hilCopyTextTree(HilTextId(lhs_ref)), 1).raw();
  HilTextId a = hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, l, rhs);
  hilText(a.raw())->TxResultRank = 0;
  return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a).raw();
}

assignStats_* stat(uint32_t stmt, assignStats_* next) {
  auto* a = static_cast<assignStats_*>(QRL_CALLOC(sizeof(assignStats_), LT_ASTI_T, "struct assignStats_"));
  a->stmt = stmt;
  a->next = next;
  return a;
}

// Order matters: the statements of a run before those of b, so a must set whatever b reads.
assignStats_* append_stats(assignStats_* a, assignStats_* b) {
  if (!a) return b;
  assignStats_* t = a;
  while (t->next) t = t->next;
  t->next = b;
  return a;
}

// A constant zero counts as absent, like a null cell. A coefficient held as an expression counts
// as present, whatever its value at run time.
bool coef_present(const elem_Type* e) { return e && !(e->kind == 0 && e->value == 0); }

// Next free term number of each new loop's lower and upper bounds. They point into vectors local
// to unimod_InternalTransTable and are null outside its bound generation, so GenExprFromRow works
// only when called from there.
int32_t* g_lo_count = nullptr;
int32_t* g_up_count = nullptr;

}  // namespace

// Solves one inequality for new loop k (counted from 1) and adds the result as a new term of that
// loop's bounds. The row means: sum of row[i] * x_i >= row[0] for a lower bound, <= for an upper
// one. With row {5, 1, -1} and a lower bound, x1 - x2 >= 5 gives loop 2 the upper bound x1 - 5 and
// loop 1 the lower bound 5 + MIN of loop 2.
void GenExprFromRow(int32_t n, int32_t k, elem_Ptr* row, int upper, InternalTransTable_* res) {
  elem_Type* c = row[k];
  if (!coef_present(c)) return;
  bool pos = IsPositiveExpr(c);
  elem_Ptr w[TR_MAX_NEST + 1] = {};
  for (int32_t i = 0; i <= n; ++i) {
    if (!row[i]) continue;
    w[i] = CopyElem(row[i]);
    // With a positive coefficient the other indexes move across and change sign. With a negative
    // one the whole inequality is multiplied by -1 instead, which leaves the others as they are,
    // negates the constant and the coefficient, and swaps upper for lower.
    bool negate = pos ? (i != 0 && i != k) : (i == 0 || i == k);
    if (negate) NegateElem(w[i]);
  }
  if (!pos) upper = !upper;
  int32_t li = k - 1;
  elem_Ptr* target = upper ? &BUe(res, li, 0) : &BLe(res, li, 0);
  int32_t& t = upper ? g_up_count[li] : g_lo_count[li];
  elem_Type* col0 = with_term(w[0] ? w[0] : cst(0), t);
  col0->next = target[0];
  target[0] = col0;
  for (int32_t i = 1; i < k; ++i)
    if (coef_present(w[i])) {
      elem_Type* e = with_term(w[i], t);
      e->next = target[i];
      target[i] = e;
    }
  // A bound may not use loops inside its own, so each inner index is replaced by the extreme that
  // makes the bound loosest: MAX for a positive coefficient in an upper bound, MIN in a lower one,
  // the reverse for a negative coefficient. The product joins the constant, and no iteration is
  // cut off.
  for (int32_t i = k + 1; i <= n; ++i) {
    if (!coef_present(w[i])) continue;
    bool p = IsPositiveExpr(w[i]);
    elem_Type* ext = ((p && upper) || (!p && !upper)) ? res->MAX[i - 1] : res->MIN[i - 1];
    elem_Type* prod = CombineTwoExpr(w[i], CopyElem(ext), OP_MUL);
    elem_Type* f = target[0];
    elem_Type* s = CombineTwoExpr(CopyElem(f), prod, OP_ADD);
    f->kind = s->kind;
    f->value = s->value;
  }
  elem_Type* cp = w[k];
  int known = 1;
  int32_t cv = 0;
  if (cp->kind == 0) cv = cp->value;
  else cv = GetIntVal(HilTextId((uint32_t)cp->value), &known);
  if (!known) TR_INTERNAL("The coeff. is not a integer constant");
  else if (cv == 0) TR_INTERNAL("GenExprFromRow: coeff[j] is zero");
  else if (cv != 1)
    for (int32_t i = 0; i < k; ++i)
      if (target[i] && target[i]->term == t) target[i]->divisor = cv;
  ++t;
}

// Gives each new loop a step. In row i of M the first old loop with coefficient 1 or -1 supplies
// it; without one the step stays 1. After normalisation the steps other than 1 belong to kept
// block loops, and such a loop is the sole entry of its row and column, so its step reaches just
// the loop it moved to.
void makeNewStep(int32_t n, const int32_t* M, InternalTransTable_* old, InternalTransTable_* res) {
  bool all_one = true;
  for (int32_t i = 0; i < n; ++i) {
    if (!old->BS[i]) TR_INTERNAL("makeNewStep: unknown STEP value\n");
    if (!ElemIsConst(old->BS[i], 1)) all_one = false;
  }
  for (int32_t i = 0; i < n; ++i) {
    res->BS[i] = cst(1);
    if (all_one) continue;
    for (int32_t j = 0; j < n; ++j)
      if (M[i * n + j] == 1 || M[i * n + j] == -1) {
        res->BS[i] = CopyElem(old->BS[j]);
        res->BS[i]->next = nullptr;
        break;
      }
  }
}

// Moves old loop i to position p[i] without touching bounds or index variables. The bound lists
// are moved, not copied, and their old cells cleared, so t must not be used afterwards.
InternalTransTable_* PermuteInternalTransTable(const Transformation* step, InternalTransTable_* t) {
  if (errorFound(t)) return nullptr;
  int32_t n = t->n;
  InternalTransTable_* r = NewInternalTable(t->startn, n);
  const uint8_t* p = step->PermutationMap;
  for (int32_t i = 0; i < n; ++i) {
    r->NEWINDEX[p[i]] = t->NEWINDEX[i];
    for (int u = 0; u < 2; ++u) {
      elem_Ptr* src = u ? &BUe(t, i, 0) : &BLe(t, i, 0);
      elem_Ptr* dst = u ? &BUe(r, p[i], 0) : &BLe(r, p[i], 0);
      dst[0] = src[0];
      src[0] = nullptr;
      for (int32_t j = 1; j <= n; ++j) {
        // Columns follow the loops they refer to. With the map {1, 0}, old column 1 (loop 0) lands
        // in column 2, while column 0 stays in place.
        dst[p[j - 1] + 1] = src[j];
        src[j] = nullptr;
      }
    }
    r->BS[p[i]] = t->BS[i];
    r->MIN[p[i]] = t->MIN[i];
    r->MAX[p[i]] = t->MAX[i];
    r->ParallelFlag[p[i]] = t->ParallelFlag[i];
    r->IsBlockLoop[p[i]] = t->IsBlockLoop[i];
  }
  r->inner = t->inner;
  r->outer = t->outer;
  t->inner = t->outer = nullptr;
  return r;
}

// Makes stepping loops count 1, 2, ... trips in place. Loops marked in keep, or block loops when
// keep is null, retain their steps. It goes from the outermost loop inwards, because the bounds of
// an inner loop must already be restated on the new outer index when its own expressions are
// generated.
void semi_normalize_InternalTransTable(InternalTransTable_* t, const uint8_t* keep) {
  int32_t n = t->n;
  for (int32_t i = 0; i < n; ++i) {
    if (ElemIsConst(t->BS[i], 1) || (keep ? keep[i] : t->IsBlockLoop[i])) continue;
    elem_Type* s = t->BS[i];
    if (s->kind == 0 && s->value == 0) continue;  // never reached: a zero step has no table
    // Bounds and step are turned into trees now, before the row, the index and the step are
    // overwritten below.
    uint32_t lo = GenBoundExpr(n, i, t->NEWINDEX, &BLe(t, i, 0), 0);
    uint32_t hi = GenBoundExpr(n, i, t->NEWINDEX, &BUe(t, i, 0), 1);
    uint32_t st = ElemText(CopyElem(s));
    elem_Type* span = CombineTwoExpr(CombineTwoExpr(CopyElem(t->MAX[i]), CopyElem(t->MIN[i]), OP_SUB), CopyElem(s),
                                     OP_ADD);
    // The largest trip count over the whole range: MIN 1, MAX 10 and step 3 give (10 - 1 + 3) / 3
    // = 4.
    t->MAX[i] = CombineTwoExpr(span, CopyElem(s), OP_DIV);
    t->MIN[i] = cst(1);
    uint32_t h = hilTripCount(HilTextId(lo), HilTextId(hi), HilTextId(st)).raw();
    // The loop now counts its trips in a new variable; the old index is
    // recovered at the head of the body, and the bounds of the inner loops
    // that used it take its value as a function of the new one.
    uint32_t nv = NewIndexTemp("xx$");
    uint32_t lo2 = hilCopyTextTree(HilTextId(lo)).raw();
    uint32_t rec = AddExprs(lo2, MulExprs(SubExprs(hilCopyTextTree(HilTextId(nv)).raw(), ImmExpr(1)),
                                          ElemText(CopyElem(s))));
    t->inner = stat(assign(t->NEWINDEX[i], rec), t->inner);
    int32_t sv = s->kind == 0 ? s->value : 0;
    for (int32_t r = i + 1; r < n; ++r)
      for (int u = 0; u < 2; ++u) {
        elem_Ptr* row = u ? &BUe(t, r, 0) : &BLe(t, r, 0);
        for (elem_Type* e = row[i + 1]; e; e = e->next) {
          // old_i = lo + s * (new - 1): the coefficient c of old_i becomes
          // c * s on the new index and c * (lo - s) joins the constant.
          elem_Type* c = CopyElem(e);
          c->next = nullptr;
          // With lo 3, step 2 and coefficient 1, old = 1 + 2 * new: the constant gains 1 * (3 - 2)
          // = 1. The part keeps the term and divisor of its coefficient so that it joins the same
          // bound.
          elem_Type* part = CombineTwoExpr(c, CombineTwoExpr(MakeElem(hilCopyTextTree(HilTextId(lo)).raw()),
                                                             CopyElem(s), OP_SUB),
                                           OP_MUL);
          add_term(row[0], with_term(part, e->term, e->divisor));
          if (sv) e->value = (int32_t)(uint32_t)((int64_t)e->value * sv);
        }
      }
    t->NEWINDEX[i] = nv;
    t->BS[i] = cst(1);
    BLe(t, i, 0) = cst(1);
    BUe(t, i, 0) = MakeElem(h);
    for (int32_t c = 1; c <= n; ++c) BLe(t, i, c) = BUe(t, i, c) = nullptr;
    if (TrTraceOn()) {
      listing_printf("\nsemi-normalize_InternalTransTable:\n----------------\n");
      PrintInternalTransTable(t);
    }
  }
}

// Applies a reversal, permutation or general unimodular matrix: new = M * old and old = Minv *
// new. A plain permutation that needs no new bounds takes the short path; otherwise t is
// normalised in place and used up. The refusals come before that change.
InternalTransTable_* unimod_InternalTransTable(const Transformation* step, InternalTransTable_* t) {
  if (errorFound(t)) return nullptr;
  int32_t n = t->n;
  if (step->Tag == TR_REVERSE_PERMUTE) {
    bool rev = false;
    for (int32_t i = 0; i < n; ++i)
      if (step->Data[i]) rev = true;
    if (!rev) {
      // Find the span j..k of loops that move. Relabelling is enough when the steps in it are
      // constant and no loop in it has a bound that uses another loop of the span; otherwise a
      // triangular bound could end up outside the loop it reads. An identity map leaves j at -1
      // and passes.
      int32_t j = -1, k = -1;
      for (int32_t i = 0; i < n; ++i)
        if (step->PermutationMap[i] != i) {
          if (j < 0) j = i;
          k = i;
        }
      bool cheap = true;
      for (int32_t m = j; j >= 0 && m <= k; ++m) {
        elem_Type* s = t->BS[m];
        if (!s || s->kind != 0 || s->next) cheap = false;
        for (int32_t q = j; q < m; ++q)
          if (BLe(t, m, q + 1) || BUe(t, m, q + 1)) cheap = false;
      }
      if (cheap) return PermuteInternalTransTable(step, t);
    }
  }
  int32_t* M = ComputeUnimodularMatrix(step);
  // A block loop keeps its step only when the step moves it unchanged: its
  // index counts whole blocks in the dependence vectors, so a block loop
  // that is reversed or combined with another loop (a wavefront of blocks)
  // is normalised like any other stepping loop.  Combining the stepped
  // indexes themselves would visit the blocks of unequal sizes at the
  // wrong places, some twice.
  uint8_t keep[TR_MAX_NEST] = {};
  for (int32_t j = 0; j < n; ++j) {
    if (!t->IsBlockLoop[j]) continue;
    // Column j must hold a single 1, and the row of that 1 nothing else. For M = {1 1; 0 1}
    // neither loop is kept: row 0 mixes both, and column 1 has two entries.
    int32_t p = -1, nz = 0;
    for (int32_t i = 0; i < n; ++i)
      if (M[i * n + j]) ++nz, p = i;
    if (nz != 1 || M[p * n + j] != 1) continue;
    nz = 0;
    for (int32_t c = 0; c < n; ++c)
      if (M[p * n + c]) ++nz;
    keep[j] = nz == 1;
  }
  // Inner loops whose bounds use a normalised loop's index: normalisation
  // keeps them exact only when that loop's bounds are invariant.
  for (int32_t i = 0; i < n; ++i) {
    if (ElemIsConst(t->BS[i], 1) || keep[i]) continue;
    for (int32_t c = 1; c <= i; ++c)
      if (BLe(t, i, c) || BUe(t, i, c)) return nullptr;
    if (t->BS[i]->kind != 0) return nullptr;
  }
  semi_normalize_InternalTransTable(t, keep);
  int32_t* Minv = invertMatrix(n, M);
  InternalTransTable_* r = NewInternalTable(t->startn, n);
  r->outer = t->outer;
  for (int32_t i = 0; i < n; ++i)
    for (int pass = 0; pass < 2; ++pass) {
      elem_Type* acc = nullptr;
      for (int32_t j = 0; j < n; ++j) {
        int32_t m = M[i * n + j];
        if (!m) continue;
        // Interval arithmetic: a positive entry takes the extreme of the same side, a negative one
        // the opposite. For new = i - j with i in 1..10 and j in 1..5, MIN is 1 - 5 = -4 and MAX
        // is 10 - 1 = 9.
        elem_Type* ext = ((m >= 1) == (pass == 0)) ? t->MIN[j] : t->MAX[j];
        elem_Type* prod = CombineTwoExpr(cst(m), CopyElem(ext), OP_MUL);
        acc = acc ? CombineTwoExpr(acc, prod, OP_ADD) : prod;
      }
      (pass ? r->MAX : r->MIN)[i] = acc ? acc : cst(0);
    }
  bool keep_vars = step->Tag == TR_REVERSE_PERMUTE;
  for (int32_t i = 0; keep_vars && i < n; ++i)
    if (step->Data[i]) keep_vars = false;
  assignStats_* gen = nullptr;
  if (keep_vars) {
    // A pure permutation keeps the index variables, so the body needs no recovery assignments.
    for (int32_t j = 0; j < n; ++j) r->NEWINDEX[step->PermutationMap[j]] = t->NEWINDEX[j];
  } else {
    NewIndexTemps(n, r->NEWINDEX, "xx$");
    for (int32_t i = 0; i < n; ++i) {
      uint32_t sum = 0;
      for (int32_t j = 0; j < n; ++j) {
        int32_t m = Minv[i * n + j];
        if (!m) continue;
        // Each old index is a sum of new indexes alone, so the order of these assignments among
        // themselves does not matter.
        sum = AddExprs(sum, MulExprs(ImmExpr(m), hilCopyTextTree(HilTextId(r->NEWINDEX[j])).raw()));
      }
      gen = stat(assign(t->NEWINDEX[i], sum ? sum : ImmExpr(0)), gen);
    }
  }
  // The old bounds in the new indexes.
  int32_t W = n + 1;
  std::vector<elem_Ptr> BTL((size_t)(n * W), nullptr), BTU((size_t)(n * W), nullptr);
  for (int32_t i = 0; i < n; ++i)
    for (int u = 0; u < 2; ++u) {
      elem_Ptr* src = u ? &BUe(t, i, 0) : &BLe(t, i, 0);
      elem_Ptr* dst = u ? &BTU[(size_t)(i * W)] : &BTL[(size_t)(i * W)];
      dst[0] = CopyElemList(src[0]);
      for (int32_t k = 0; k < n; ++k)
        for (elem_Type* e = src[k + 1]; e; e = e->next)
          for (int32_t j = 0; j < n; ++j) {
            // Old index k is the sum of Minv[k][j] * new_j, so its coefficient spreads over the
            // new columns. Contributions meet in add_term when they belong to the same term, and
            // the divisor goes along unchanged.
            int32_t m = Minv[k * n + j];
            if (!m) continue;
            elem_Type* c = CombineTwoExpr(cst(m), CopyElem(e), OP_MUL);
            if (c->kind == 0 && c->value == 0) continue;
            add_term(dst[j + 1], with_term(c, e->term, e->divisor));
          }
    }
  std::vector<int32_t> lo_count((size_t)n, 0), up_count((size_t)n, 0);
  g_lo_count = lo_count.data();
  g_up_count = up_count.data();
  // The outermost new loop starts with its extreme values as term 0, so it has both bounds even if
  // no inequality yields one; its counters therefore start at 1.
  BLe(r, 0, 0) = with_term(CopyElem(r->MIN[0]), 0);
  BUe(r, 0, 0) = with_term(CopyElem(r->MAX[0]), 0);
  lo_count[0] = up_count[0] = 1;
  for (int u = 0; u < 2; ++u)
    for (int32_t b = 0; b < n; ++b) {
      elem_Ptr* src = u ? &BTU[(size_t)(b * W)] : &BTL[(size_t)(b * W)];
      int32_t top = max_term(src, W);
      for (int32_t term = 0; term <= top; ++term) {
        elem_Ptr row[TR_MAX_NEST + 1] = {};
        elem_Type* c0 = find_term(src[0], term);
        // All elements of a term share one divisor, so whichever is present supplies it. It scales
        // the old index below instead of dividing the bound.
        int32_t d = c0 ? c0->divisor : 1;
        for (int32_t j = 0; j < n; ++j) {
          elem_Type* e = find_term(src[j + 1], term);
          if (e) d = e->divisor;
        }
        row[0] = c0 ? with_term(CopyElem(c0), 0) : cst(0);
        for (int32_t j = 0; j < n; ++j) {
          elem_Type* e = find_term(src[j + 1], term);
          // Moves d * old_b to the same side as the bound's coefficients. Interchanging i = 1..10
          // with j = 1..i turns j <= i into the row {0, 1, -1}, that is new1 - new2 <= 0.
          // GenExprFromRow then makes it new1 <= 10 and new2 >= new1.
          int64_t mv = (int64_t)d * Minv[b * n + j];
          elem_Type* v = nullptr;
          if (e) v = CombineTwoExpr(cst((int32_t)mv), with_term(CopyElem(e), 0), OP_SUB);
          else if (mv) v = cst((int32_t)mv);
          if (v && v->kind == 0 && v->value == 0) v = nullptr;
          row[j + 1] = v;
        }
        // Every new loop whose coefficient is present takes a bound from
        // the row, the outermost new loop included.
        for (int32_t k = 1; k <= n; ++k)
          if (coef_present(row[k])) GenExprFromRow(n, k, row, u, r);
      }
    }
  g_lo_count = g_up_count = nullptr;
  makeNewStep(n, M, t, r);
  if (TrTraceOn()) {
    listing_printf("\nunimod_InternalTransTable:\n--------------------------\n");
    PrintIntMatrix(n, n, M, "T = ");
    PrintIntMatrix(n, n, Minv, "Tinv = ");
    PrintElemMatrix(n, 1, r->MIN, "new MIN = ");
    PrintElemMatrix(n, 1, r->MAX, "new MAX = ");
    PrintElemMatrix(n, n + 1, t->BL, "old BL = ");
    PrintElemMatrix(n, n + 1, t->BU, "old BU = ");
    PrintElemMatrix(n, 1, t->BS, "old BS = ");
    PrintElemMatrix(n, n + 1, BTL.data(), "BTL = ");
    PrintElemMatrix(n, n + 1, BTU.data(), "BTU = ");
    PrintElemMatrix(n, n + 1, r->BL, "new BL = ");
    PrintElemMatrix(n, n + 1, r->BU, "new BU = ");
    PrintElemMatrix(n, 1, r->BS, "new BS = ");
    listing_printf("\nINIT STATEMENTS GENERATED:\n");
    for (assignStats_* a = gen; a; a = a->next) {
      listing_printf("\n---------------------\n");
      PrtStmtEntry(a->stmt, 2);
    }
  }
  // The new assignments must run first: those already in the list, from normalisation or earlier
  // steps, may read the indexes that these recover.
  r->inner = append_stats(gen, t->inner);
  for (int32_t i = 0; i < n; ++i) {
    bool par = true;
    // A new loop is parallel only if every old loop that it combines is.
    for (int32_t j = 0; j < n; ++j)
      if (M[i * n + j] && !t->ParallelFlag[j]) par = false;
    r->ParallelFlag[i] = par ? 1 : 0;
    r->IsBlockLoop[i] = 0;
  }
  return r;
}

// Strip-mines loops f..l: b block loops go in at f..l, and the original loops from f on shift
// inwards by b. The element loops keep their index variables, so nothing has to be recovered in
// the body. Data holds f, l and then block sizes, the size of loop i at i + 2.
InternalTransTable_* block_InternalTransTable(const Transformation* step, InternalTransTable_* t) {
  if (errorFound(t)) return nullptr;
  int32_t f = step->Data[0], l = step->Data[1], b = l - f + 1, n = t->n, N = n + b;
  if (f < 0 || l >= n || f > l || N > TR_MAX_NEST) return nullptr;
  InternalTransTable_* r = NewInternalTable(t->startn, N);
  r->inner = t->inner;
  r->outer = t->outer;
  for (int32_t i = 0; i <= l; ++i) {
    r->MIN[i] = CopyElem(t->MIN[i]);
    r->MAX[i] = CopyElem(t->MAX[i]);
  }
  for (int32_t i = 0; i < b; ++i) {
    r->MIN[l + 1 + i] = CopyElem(t->MIN[f + i]);
    r->MAX[l + 1 + i] = CopyElem(t->MAX[f + i]);
  }
  for (int32_t i = l + 1; i < n; ++i) {
    r->MIN[i + b] = CopyElem(t->MIN[i]);
    r->MAX[i + b] = CopyElem(t->MAX[i]);
  }
  for (int32_t i = 0; i < f; ++i) r->NEWINDEX[i] = t->NEWINDEX[i];
  for (int32_t i = f; i <= l; ++i) r->NEWINDEX[i] = NewIndexTemp("bb$");
  for (int32_t i = f; i < n; ++i) r->NEWINDEX[i + b] = t->NEWINDEX[i];
  for (int32_t i = 0; i < f; ++i) r->BS[i] = CopyElem(t->BS[i]);
  // A block loop steps by its block size; a size that is zero or negative counts as 1.
  for (int32_t i = f; i <= l; ++i) r->BS[i] = cst(step->Data[i + 2] > 0 ? step->Data[i + 2] : 1);
  for (int32_t i = f; i < n; ++i) r->BS[i + b] = CopyElem(t->BS[i]);
  auto copy_row = [&](int32_t from, int32_t to) {
    for (int u = 0; u < 2; ++u) {
      elem_Ptr* src = u ? &BUe(t, from, 0) : &BLe(t, from, 0);
      elem_Ptr* dst = u ? &BUe(r, to, 0) : &BLe(r, to, 0);
      // Columns up to f refer to loops that did not move. Later ones shift by b, so that a bound
      // which used an old loop now refers to its element loop, not to the block loop.
      for (int32_t c = 0; c <= f && c <= n; ++c) dst[c] = CopyElemList(src[c]);
      for (int32_t c = f + 1; c <= from; ++c) dst[c + b] = CopyElemList(src[c]);
    }
  };
  for (int32_t i = 0; i < f; ++i) copy_row(i, i);
  for (int32_t i = f; i <= l; ++i) {
    // A block loop runs over the whole range MIN..MAX of its loop, even when the loop's own bounds
    // depend on outer indexes. The element loop still carries those bounds and trims every block
    // to them.
    BLe(r, i, 0) = CopyElem(r->MIN[i]);
    BUe(r, i, 0) = CopyElem(r->MAX[i]);
  }
  for (int32_t m = 0; m < b; ++m) {
    int32_t row = l + 1 + m, o = f + m;
    copy_row(o, row);
    int32_t e = std::max(0, max_term(&BLe(r, row, 0), N + 1));
    int32_t d = std::max(0, max_term(&BUe(r, row, 0), N + 1));
    // The element loop gets one more term on each side, numbered past the existing ones so that it
    // stays a separate operand. A block size of 16 over 1..40 gives blocks at 1, 17 and 33, the
    // last running from 33 to min(40, 48).
    elem_Type* lo = with_term(cst(1), e + 1);
    lo->next = BLe(r, row, o + 1);
    BLe(r, row, o + 1) = lo;
    elem_Type* up = with_term(cst(1), d + 1);
    up->next = BUe(r, row, o + 1);
    BUe(r, row, o + 1) = up;
    // The constant of the new upper term: block start plus size minus 1. It needs the same term
    // number as the coefficient just added.
    elem_Type* upc = with_term(cst((step->Data[o + 2] > 0 ? step->Data[o + 2] : 1) - 1), d + 1);
    upc->next = BUe(r, row, 0);
    BUe(r, row, 0) = upc;
  }
  for (int32_t o = l + 1; o < n; ++o) copy_row(o, o + b);
  for (int32_t i = 0; i < f; ++i) {
    r->ParallelFlag[i] = t->ParallelFlag[i];
    r->IsBlockLoop[i] = t->IsBlockLoop[i];
  }
  for (int32_t i = f; i <= l; ++i) {
    r->ParallelFlag[i] = r->ParallelFlag[i + b] = t->ParallelFlag[i];
    r->IsBlockLoop[i] = 1;
    r->IsBlockLoop[i + b] = 0;
  }
  for (int32_t i = l + 1; i < n; ++i) {
    r->ParallelFlag[i + b] = t->ParallelFlag[i];
    r->IsBlockLoop[i + b] = t->IsBlockLoop[i];
  }
  if (TrTraceOn()) {
    listing_printf("\nblock_InternalTransTable:\n-------------------------\n");
    PrintInternalTransTable(r);
  }
  return r;
}

namespace {

// Bounds, step and trip count of one loop being coalesced. The numbers hold where the matching
// flag is set; the expressions are filled in either way.
struct CoalesceLoopInfo {
  bool lo_const, up_const, step_const, trip_known;
  int32_t lo, up, step, trip;
  uint32_t lo_expr, up_expr, step_expr, trip_expr;
};

uint32_t cbin(uint32_t op, uint32_t a, uint32_t b) { return hilCreateBinary(op, DT_LONG_INTEGER, HilTextId(a), HilTextId(b)).raw(); }
uint32_t cp(uint32_t t) { return hilCopyTextTree(HilTextId(t)).raw(); }

// The product of the trip counts of loops x..e, with s the loop of info[0]. Known counts fold into
// one constant, so 4, N, 3 gives 12 * N.
uint32_t trip_product(const std::vector<CoalesceLoopInfo>& info, int32_t x, int32_t e, int32_t s) {
  int64_t b = 1;
  for (int32_t a = x; a <= e; ++a)
    if (info[(size_t)(a - s)].trip_known && b <= INT32_MAX) b *= info[(size_t)(a - s)].trip;
  if (b > INT32_MAX) b = INT32_MAX;
  uint32_t p;
  // No constant worth writing: start from the count of loop x itself and leave it out of the loop
  // below.
  if (b == 1) {
    const CoalesceLoopInfo& c = info[(size_t)(x - s)];
    p = c.trip_known ? ImmExpr(c.trip) : cp(c.trip_expr);
    ++x;
  } else {
    p = ImmExpr((int32_t)b);
  }
  for (int32_t a = x; a <= e; ++a)
    if (!info[(size_t)(a - s)].trip_known) p = cbin(OP_MUL, p, cp(info[(size_t)(a - s)].trip_expr));
  return p;
}

// Replaces loops s..e by one loop tt$ = 1..product of their trip counts. The loops inside move
// outwards by e - s positions, and assignments in the body rebuild the old indexes.
InternalTransTable_* CoalesceRange(int32_t s, int32_t e, InternalTransTable_* t) {
  int32_t m = t->n, M = s + m - e;
  bool tr = TrTraceOn();
  if (tr) {
    listing_printf("HIL Coalescing Loops from %d to %d.\n", s, e);
    listing_printf("  Before Coalescing:\n");
    PrintInternalTransTable(t);
  }
  std::vector<CoalesceLoopInfo> info((size_t)(e - s + 1));
  for (int32_t a = s; a <= e; ++a) {
    CoalesceLoopInfo& c = info[(size_t)(a - s)];
    c = CoalesceLoopInfo{};
    for (int u = 0; u < 2; ++u) {
      elem_Ptr* row = u ? &BUe(t, a, 0) : &BLe(t, a, 0);
      bool k = row[0] != nullptr;
      int32_t v = 0;
      bool first = true;
      for (elem_Type* x = row[0]; x; x = x->next) {
        // Several constant terms reduce to the tightest, the smallest upper or the largest lower
        // bound. One expression among them, or a coefficient of an outer index, makes the bound
        // not constant.
        if (x->kind != 0) k = false;
        else if (first || (u ? x->value < v : x->value > v)) v = x->value;
        first = false;
      }
      for (int32_t col = 1; col <= m; ++col)
        if (row[col]) k = false;
      uint32_t ex = k ? ImmExpr(v) : GenBoundExpr(m, a, t->NEWINDEX, row, u);
      if (u) {
        c.up_const = k;
        c.up = v;
        c.up_expr = ex;
      } else {
        c.lo_const = k;
        c.lo = v;
        c.lo_expr = ex;
      }
    }
    c.step_const = t->BS[a]->kind == 0;
    c.step = c.step_const ? t->BS[a]->value : 0;
    c.step_expr = ElemText(CopyElem(t->BS[a]));
    if (c.lo_const && c.up_const && c.step_const && c.step != 0) {
      // Bounds 1..10 with step 3 give (3 + 10 - 1) / 3 = 4 trips. An empty loop must count as 0,
      // since two negative counts would multiply to a positive number of trips.
      int64_t tc = ((int64_t)c.step + c.up - c.lo) / c.step;
      c.trip_known = true;
      c.trip = (int32_t)std::max<int64_t>(tc, 0);
      c.trip_expr = ImmExpr(c.trip);
    } else {
      // The same count built as an expression, with the division left out for a constant step of 1
      // and MAX keeping it from going below 0.
      uint32_t v = (c.lo_const && c.up_const) ? ImmExpr(c.up - c.lo) : cbin(OP_SUB, cp(c.up_expr), cp(c.lo_expr));
      v = cbin(OP_ADD, v, cp(c.step_expr));
      if (!(c.step_const && c.step == 1)) v = cbin(OP_DIV, v, cp(c.step_expr));
      uint32_t args[2] = {v, ImmExpr(0)};
      c.trip_expr = GenIntrinsicCall("MAX", 2, args);
    }
  }
  uint32_t tt = NewIndexTemp("tt$");
  auto tm1 = [&]() { return cbin(OP_SUB, cp(tt), ImmExpr(1)); };
  InternalTransTable_* r = NewInternalTable(t->startn, M);
  for (int32_t i = 0; i < s; ++i) {
    r->NEWINDEX[i] = cp(t->NEWINDEX[i]);
    r->MIN[i] = CopyElem(t->MIN[i]);
    r->MAX[i] = CopyElem(t->MAX[i]);
    r->BS[i] = CopyElem(t->BS[i]);
    r->ParallelFlag[i] = t->ParallelFlag[i];
    for (int32_t c = 0; c <= i; ++c) {
      BLe(r, i, c) = CopyElemList(BLe(t, i, c));
      BUe(r, i, c) = CopyElemList(BUe(t, i, c));
    }
  }
  bool all_known = true;
  int64_t prod = 1;
  for (auto& c : info) {
    if (!c.trip_known) all_known = false;
    else prod *= c.trip;
    // A coalesced trip count beyond a default integer is not made.
    if (prod > INT32_MAX) return nullptr;
  }
  uint32_t ub = all_known ? ImmExpr((int32_t)prod) : trip_product(info, s, e, s);
  r->NEWINDEX[s] = tt;
  r->BS[s] = cst(1);
  BLe(r, s, 0) = cst(1);
  BUe(r, s, 0) = MakeElem(ub);
  r->MIN[s] = cst(1);
  r->MAX[s] = MakeElem(cp(ub));
  bool par = true;
  for (int32_t a = s; a <= e; ++a)
    if (!t->ParallelFlag[a]) par = false;
  r->ParallelFlag[s] = par;
  // The old indexes from tt$: a digit of the mixed-radix number tt$ - 1.
  uint32_t rec[TR_MAX_NEST] = {};
  for (int32_t a = s; a <= e; ++a) {
    const CoalesceLoopInfo& c = info[(size_t)(a - s)];
    uint32_t digit;
    // The innermost digit is (tt - 1) mod its trip count, the outermost a plain quotient, and one
    // between them the difference of two quotients. With trips 2, 3, 4 and tt = 18, tt - 1 = 17
    // gives 17 / 12 = 1, 17 / 4 - 3 * (17 / 12) = 1 and 18 - 4 * 4 - 1 = 1; indeed 12 + 4 + 1 =
    // 17.
    if (a == e) {
      uint32_t te = c.trip_known ? ImmExpr(c.trip) : cp(c.trip_expr);
      uint32_t te2 = c.trip_known ? ImmExpr(c.trip) : cp(c.trip_expr);
      digit = cbin(OP_SUB, cbin(OP_SUB, cp(tt), cbin(OP_MUL, te, cbin(OP_DIV, tm1(), te2))), ImmExpr(1));
      if (a == s) digit = tm1();
    } else if (a == s) {
      digit = cbin(OP_DIV, tm1(), trip_product(info, s + 1, e, s));
    } else {
      uint32_t ta = c.trip_known ? ImmExpr(c.trip) : cp(c.trip_expr);
      digit = cbin(OP_SUB, cbin(OP_DIV, tm1(), trip_product(info, a + 1, e, s)),
                   cbin(OP_MUL, ta, cbin(OP_DIV, tm1(), trip_product(info, a, e, s))));
    }
    if (!(c.step_const && c.step == 1)) digit = cbin(OP_MUL, digit, cp(c.step_expr));
    // The digit counts trips from 0, so the old index is lower bound plus digit times step.
    rec[a] = cbin(OP_ADD, cp(c.lo_expr), digit);
  }
  for (int32_t k = e + 1; k < m; ++k) {
    int32_t nk = s + 1 + (k - e - 1);
    r->NEWINDEX[nk] = cp(t->NEWINDEX[k]);
    r->MIN[nk] = CopyElem(t->MIN[k]);
    r->MAX[nk] = CopyElem(t->MAX[k]);
    r->BS[nk] = CopyElem(t->BS[k]);
    r->ParallelFlag[nk] = t->ParallelFlag[k];
    for (int u = 0; u < 2; ++u) {
      elem_Ptr* src = u ? &BUe(t, k, 0) : &BLe(t, k, 0);
      elem_Ptr* dst = u ? &BUe(r, nk, 0) : &BLe(r, nk, 0);
      bool uses = false;
      for (int32_t a = s; a <= e; ++a)
        if (src[a + 1]) uses = true;
      if (uses) {
        // The bounds of this loop are evaluated before the body recovers the old indexes, so the
        // recovery expressions themselves are substituted. The whole bound then becomes a single
        // element of column 0.
        uint32_t idx[TR_MAX_NEST];
        for (int32_t q = 0; q < m; ++q) idx[q] = (q >= s && q <= e) ? rec[q] : t->NEWINDEX[q];
        dst[0] = MakeElem(GenBoundExpr(m, k, idx, src, u));
      } else {
        for (int32_t c = 0; c <= s; ++c) dst[c] = CopyElemList(src[c]);
        // Columns of loops inside the coalesced range close the gap: with s = 0 and e = 1, column
        // 3 (loop 2) becomes column 2 (loop 1).
        for (int32_t c = e + 2; c <= k; ++c) dst[c - (e - s)] = CopyElemList(src[c]);
      }
    }
  }
  assignStats_* gen = nullptr;
  // Building from e down to s while prepending puts the outermost index first, so a lower bound
  // that mentions an outer old index reads its recovered value.
  for (int32_t a = e; a >= s; --a) gen = stat(assign(t->NEWINDEX[a], rec[a]), gen);
  r->inner = append_stats(gen, t->inner);
  r->outer = t->outer;
  if (tr) {
    listing_printf("  After Coalescing:\n");
    PrintInternalTransTable(r);
  }
  return r;
}

}  // namespace

// Coalesces several ranges in turn. The ranges are given in the loop numbers of the table passed
// in, and pos maps those to positions in the current, already shortened table.
InternalTransTable_* coalesce_InternalTransTable(const Transformation* step, InternalTransTable_* t) {
  if (step->Tag != TR_COALESCE) TR_INTERNAL("Transformation Type should be COALESCE");
  if (errorFound(t)) return nullptr;
  int32_t pos[TR_MAX_NEST];
  for (int32_t k = 0; k < TR_MAX_NEST; ++k) pos[k] = k;
  InternalTransTable_* cur = t;
  for (int32_t c = 0; c < step->NumCoalesceNests; ++c) {
    int32_t f = step->Data[2 * c], l = step->Data[2 * c + 1];
    if (f < 0 || l >= t->startn + 32 || pos[f] < 0 || pos[l] >= cur->n) return nullptr;
    cur = CoalesceRange(pos[f], pos[l], cur);
    for (int32_t q = l + 1; q < TR_MAX_NEST; ++q) {
      // Loops inside the merged range move out by l - f. For ranges 0..1 and 2..3, the first merge
      // turns positions 2 and 3 into 1 and 2, which the second then coalesces.
      pos[q] += f - l;
      if (pos[q] < 0) TR_INTERNAL("messed up coalescing transformation");
    }
  }
  return cur;
}
