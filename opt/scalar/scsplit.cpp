// Loop splitting for CSHIFT and EOSHIFT.  The shift lowering leaves a shift
// call in the element assignment of a loop nest in a normal form:
//
//   CSHIFT (OP_COMMA(E, A), S, d)
//   EOSHIFT(OP_COMMA(E, A), S, B, d [, t1, t2, t3, t4])
//
// E being the extent of the shifted dimension, A the array argument as an
// element over the loop index variables, d the depth of the loop that runs
// over the shifted dimension (0 the outermost), S an integer immediate or
// the reference of a scalar temporary that holds the reduced amount, B the
// boundary element, and t1..t4 the bounds that a variable EOSHIFT amount
// gives its two ranges.  The call is removed by cutting the loop at depth d
// into the two index ranges of the shift: the first reads A at index + S,
// the second A at index - (E - S) for CSHIFT or the boundary for EOSHIFT.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"
#include "support/phasetimer.h"

namespace {

// Shift calls of an assignment that wait for its loop nest: the root
// assignment, the number of calls and the bit set of their loop depths.
struct Pending {
  uint32_t Root;
  uint16_t Count;
  uint16_t Mask;
};
std::vector<Pending> pending;

Pending* find_pending(HilTextId root) {
  for (Pending& p : pending)
    if (p.Root == root.raw()) return &p;
  return nullptr;
}

HilLoopStmt* loop_of(HilStmtId s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s.raw())); }
HilStmtId first_body(HilStmtId l) { return HilStmtId(loop_of(l)->BodyStmts); }
bool is_loop(HilStmtId s) { return s && hilStmt(s.raw())->STMT_KIND == STMT_KIND_LOOP; }

HilStmtId at_depth(HilStmtId outer, int32_t d) {
  HilStmtId l = outer;
  for (int32_t i = 0; i < d && is_loop(l); ++i) l = first_body(l);
  return l;
}

HilTextId arg(HilTextId call, uint32_t i) {
  uint32_t at = 4 + i;
  return at < hilTxNumOpnds(call) ? HilTextId(ScO(call)[at]) : HilTextId();
}

bool is_eoshift(HilTextId call) { return ScGetIntrinsicId(call) == IF_F_EOSHIFT; }

// The shift calls of a tree, in post-order.
void shift_calls(HilTextId t, std::vector<HilTextId>& out) {
  if (!t) return;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX) shift_calls(HilTextId(ScO(t)[i]), out);
  if (ScIsShiftCall(t)) out.push_back(t);
}

// Replaces item old by nw in the tree held in *slot.
bool replace_item(uint32_t* slot, HilTextId old, HilTextId nw) {
  if (!*slot) return false;
  if (*slot == old.raw()) {
    *slot = nw.raw();
    return true;
  }
  HilTextId t(*slot);
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX || !ScO(t)[i]) continue;
    uint32_t c = ScO(t)[i];
    if (replace_item(&c, old, nw)) {
      ScO(t)[i] = c;
      ScSetParent(nw, t, i);
      return true;
    }
  }
  return false;
}

// Finds in copy the item that stands where item stands in tree.
HilTextId twin(HilTextId tree, HilTextId copy, HilTextId item) {
  if (!tree || !copy) return HilTextId();
  if (tree == item) return copy;
  uint32_t n = hilTxNumOpnds(tree);
  for (uint32_t i = 0; i < n; ++i) {
    if (hilTxOpndKind(tree, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId r = twin(HilTextId(ScO(tree)[i]), HilTextId(ScO(copy)[i]), item);
    if (r) return r;
  }
  return HilTextId();
}

// Inserts s after `after` in whatever list holds it.  After the statement
// that the placement rule placed last, s is placed by the same rule, so
// that the walk's own insertion point moves past it.
void insert_after(HilStmtId after, HilStmtId s) {
  bool last_placed = sc.GenTail ? sc.GenTail == after
                     : sc.AppendMode > 0 ? sc.AppendTail == after
                                         : hilStmt(after.raw())->StNext == GetCurrStmt().raw();
  if (last_placed) ScPlaceStmt(s);
  else hilInsertLoopBodyStmt(s, HilStmtId(), after);
}

// A copy of a loop nest (the chain of loops each the first body statement
// of the one above), bounds and all, with empty bodies.
HilStmtId copy_nest(HilStmtId loop, HilStmtId* inner) {
  HilStmtId outer{};
  *inner = HilStmtId();
  for (HilStmtId l = loop; is_loop(l); l = first_body(l)) {
    HilStmtId c = hilCreateLoopStmt(SRC_KIND_F_DO);
    HilStmtId ex = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, c);
    HilLoopStmt* src = loop_of(l);
    HilTextId iv(src->IndexVar), init(src->InitialVal), fin(src->FinalVal), step(src->StepVal);
    HilTextId civ = ScCopy(iv), cinit = ScCopy(init), cfin = ScCopy(fin), cstep = ScCopy(step);
    HilLoopStmt* lp = loop_of(c);
    lp->IndexVar = civ.raw();
    lp->InitialVal = cinit.raw();
    lp->FinalVal = cfin.raw();
    lp->StepVal = cstep.raw();
    lp->BodyStmts = ex.raw();
    if (!outer) outer = c;
    else ScAddToBody(*inner, c);
    *inner = c;
  }
  return outer;
}

void set_bounds(HilStmtId l, HilTextId lo, HilTextId hi) {
  HilLoopStmt* lp = loop_of(l);
  lp->InitialVal = lo.raw();
  lp->FinalVal = hi.raw();
}

// Moves the header of loop l down to the innermost loop; the headers below
// it move up by one depth.
void rotate_loops(HilStmtId l, HilStmtId inner) {
  while (l != inner && is_loop(l)) {
    HilStmtId next = first_body(l);
    HilLoopStmt* a = loop_of(l);
    HilLoopStmt* b = loop_of(next);
    std::swap(a->IndexVar, b->IndexVar);
    std::swap(a->InitialVal, b->InitialVal);
    std::swap(a->FinalVal, b->FinalVal);
    std::swap(a->StepVal, b->StepVal);
    l = next;
  }
}

// The state of one split: the nests it made, and whether one of its
// ranges runs once (the nests are then cleaned of one-trip loops).
struct SplitState {
  std::vector<HilStmtId> nests;
  bool cleanup = false;
};
SplitState* state = nullptr;
std::vector<HilStmtId> cleanup_nests;

struct Range {
  HilTextId lo, hi;  // both absent for an empty range
};

// The ranges [init, K] and [K + 1, final].
void shift_ranges(HilTextId K, HilTextId init, HilTextId fin, Range* r1, Range* r2) {
  int kk = 0, ki = 0, kf = 0;
  int32_t k = ScConst(K, &kk), i = ScConst(init, &ki), f = ScConst(fin, &kf);
  if (!kk) {
    r1->lo = init;
    r1->hi = ScCopy(K);
    r2->lo = ScBin(OP_ADD, ScCopy(K), hilCreateIntImm(1));
    r2->hi = fin;
    if (ScLoopTripCount(r1->lo, r1->hi) == 1 || ScLoopTripCount(r2->lo, r2->hi) == 1) state->cleanup = true;
  } else if (ki && k < i) {
    *r1 = {};
    r2->lo = init;
    r2->hi = fin;
    if (kf && f == i) state->cleanup = true;
  } else if (kf && k >= f) {
    r1->lo = init;
    r1->hi = fin;
    *r2 = {};
  } else {
    r1->lo = init;
    r1->hi = hilCreateIntImm(k);
    r2->lo = hilCreateIntImm(k + 1);
    r2->hi = fin;
  }
}

// The two ranges of the shift call over the loop's bounds; K is the index
// from which CSHIFT's second form reads at index - K.
void shift_bounds(HilTextId call, HilTextId init, HilTextId fin, HilTextId* K, Range* r1, Range* r2) {
  HilTextId comma = arg(call, 0);
  HilTextId E(ScO(comma)[0]);
  HilTextId S = arg(call, 1);
  if (!init) init = ScCopy(sc.ImmOneInt);
  if (!fin) fin = ScCopy(E);
  int ks = 0, ke = 0;
  int32_t s = ScConst(S, &ks), es = ScConst(E, &ke);
  bool constant = ks && ke;
  if (!is_eoshift(call)) {
    *K = constant ? hilCreateIntImm(es - s) : ScBin(OP_SUB, ScCopy(E), ScCopy(S));
    shift_ranges(*K, init, fin, r1, r2);
  } else if (constant && s > 0) {
    *K = hilCreateIntImm(es - s);
    shift_ranges(*K, init, fin, r1, r2);
  } else if (constant) {
    *K = hilCreateIntImm(-s);
    shift_ranges(*K, init, fin, r2, r1);
  } else {
    // The four bounds the lowering computed before the nest.
    r1->lo = ScCopy(arg(call, 4));
    r1->hi = ScCopy(arg(call, 5));
    r2->lo = ScCopy(arg(call, 6));
    r2->hi = ScCopy(arg(call, 7));
    *K = ScCopy(r1->hi);
  }
}

void split_walk(int32_t n, int32_t levels, HilStmtId placed, HilStmtId stmt, HilStmtId outer, HilStmtId inner);

void split_shift(int32_t n, int32_t levels, HilStmtId placed, HilStmtId stmt, HilStmtId outer, HilStmtId inner,
                 HilTextId call) {
  int known = 0;
  int32_t d = ScConst(arg(call, is_eoshift(call) ? 3 : 2), &known);
  HilStmtId L = n > 1 ? at_depth(outer, d) : inner;
  HilTextId K{};
  Range r1{}, r2{};
  shift_bounds(call, ScCopy(HilTextId(loop_of(L)->InitialVal)), ScCopy(HilTextId(loop_of(L)->FinalVal)), &K, &r1,
               &r2);
  int32_t c1 = ScLoopTripCount(r1.lo, r1.hi), c2 = ScLoopTripCount(r2.lo, r2.hi);
  int g = c2 <= 0 ? 1 : c1 <= 0 ? 2 : 0;
  uint32_t v = ScO(HilTextId(sc.LoopIndexVars[d]))[0];
  HilTextId A(ScO(arg(call, 0))[1]);
  HilTextId form1{}, form2{};
  if (g != 1) {
    if (!is_eoshift(call)) {
      HilTextId x = ScRefCopy(HilTextId(sc.LoopIndexVars[d]));
      form2 = ScReplaceIndex(ScCopy(A), v, ScBin(OP_SUB, x, ScCopy(K)));
    } else {
      form2 = ScCopy(arg(call, 2));
    }
  }
  if (g != 2) {
    HilTextId x = ScRefCopy(HilTextId(sc.LoopIndexVars[d]));
    int ks = 0;
    int32_t sv = ScConst(arg(call, 1), &ks);
    HilTextId moved = ks && sv < 0 && sv != INT32_MIN ? ScBin(OP_SUB, x, hilCreateIntImm(-sv))
                                                      : ScBin(OP_ADD, x, ScCopy(arg(call, 1)));
    form1 = ScReplaceIndex(A, v, moved);
  }
  auto* side = ScStmtSide(stmt);
  int32_t before = side ? side->PendingSplits : 0;
  if (side && side->PendingSplits) --side->PendingSplits;
  // The statement table may move as statements are made: the expression's
  // slot is taken afresh for each use.
  auto slot = [&]() { return &reinterpret_cast<HilEvalStmt*>(hilStmt(stmt.raw()))->EvalExpr; };
  if (g == 1 || g == 2) {
    replace_item(slot(), call, g == 1 ? form1 : form2);
    const Range& r = g == 1 ? r1 : r2;
    set_bounds(L, r.lo, r.hi);
    return;
  }
  HilTextId expr(*slot());
  HilTextId cexpr = ScReplaceCallCopy(expr, call, form2);
  HilStmtId copy = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, cexpr);
  HilStmtId wrapped = copy;
  if (placed != stmt) {
    HilTextId cond = ScCopy(HilTextId(reinterpret_cast<HilFlowStmt*>(hilStmt(placed.raw()))->FlowExpr));
    wrapped = ScMakeIf(cond, copy);
    SC_STMT_SIDE* ps = ScStmtSide(stmt);
    int32_t mask_stmt = ps ? ps->MaskStmt : 0;
    if (SC_STMT_SIDE* cs = ScStmtSide(copy)) cs->MaskStmt = mask_stmt;
  }
  replace_item(slot(), call, form1);
  HilStmtId cinner{}, couter{}, M{};
  if (n == 1) {
    couter = copy_nest(inner, &cinner);
    insert_after(inner, couter);
    M = couter;
    if (inner == outer) state->nests.push_back(couter);
  } else {
    couter = copy_nest(outer, &cinner);
    insert_after(outer, couter);
    M = at_depth(couter, d);
    state->nests.push_back(couter);
  }
  set_bounds(L, r1.lo, r1.hi);
  set_bounds(M, r2.lo, r2.hi);
  ScAddToBody(cinner, wrapped);
  side = ScStmtSide(stmt);
  SC_STMT_SIDE* cs = ScStmtSide(copy);
  if (side && cs) {
    cs->PendingSplits = side->PendingSplits;
    cs->SplitLevels = side->SplitLevels;
  }
  if (before > 1) split_walk(n, levels, wrapped, copy, n == 1 ? outer : couter, cinner);
}

void split_walk(int32_t n, int32_t levels, HilStmtId placed, HilStmtId stmt, HilStmtId outer, HilStmtId inner) {
  std::vector<HilTextId> calls;
  shift_calls(HilTextId(reinterpret_cast<HilEvalStmt*>(hilStmt(stmt.raw()))->EvalExpr), calls);
  for (HilTextId call : calls) {
    split_shift(n, levels, placed, stmt, outer, inner, call);
    SC_STMT_SIDE* side = ScStmtSide(stmt);
    if (!side || side->PendingSplits == 0) break;
  }
}

}  // namespace

bool ScIsShiftCall(HilTextId t) {
  if (ScOp(t) != OP_INTRINSIC) return false;
  uint32_t id = ScGetIntrinsicId(t);
  return id == IF_F_CSHIFT || id == IF_F_EOSHIFT;
}

int32_t ScSplitLevelCount(HilStmtId s) {
  SC_STMT_SIDE* e = ScStmtSide(s);
  return e ? std::popcount((uint32_t)(e->SplitLevels & 0x7ff)) : 0;
}

int32_t ScSplitFirstLevel(HilStmtId s) {
  SC_STMT_SIDE* e = ScStmtSide(s);
  uint32_t m = e ? (uint32_t)(e->SplitLevels & 0x7ff) : 0;
  return m ? std::countr_zero(m) : -1;
}

HilTextId ScRefCopy(HilTextId t) {
  HilTextId c = ScCopy(t);
  if (ScOp(c) == OP_L_VAL) ScT(c)->OpCode = OP_R_VAL;
  return c;
}

HilTextId ScReplaceCallCopy(HilTextId tree, HilTextId item, HilTextId replacement) {
  if (tree == item) return replacement;
  HilTextId copy = ScCopy(tree);
  HilTextId at = twin(tree, copy, item);
  uint32_t slot = copy.raw();
  if (at) replace_item(&slot, at, replacement);
  return copy;
}

HilTextId ScReplaceIndex(HilTextId tree, uint32_t var, HilTextId expr) {
  if (!tree) return tree;
  if (ScOp(tree) == OP_R_VAL && ScO(tree)[0] == var) return ScCopy(expr);
  uint32_t n = hilTxNumOpnds(tree);
  for (uint32_t i = 0; i < n; ++i) {
    if (hilTxOpndKind(tree, (int32_t)i) != DATA_TYPE_TX_INDEX || !ScO(tree)[i]) continue;
    HilTextId c(ScO(tree)[i]);
    HilTextId r = ScReplaceIndex(c, var, expr);
    if (r != c) {
      ScO(tree)[i] = r.raw();
      ScSetParent(r, tree, i);
    }
  }
  return tree;
}

bool ScSplitAllowed(HilTextId root, int32_t depth) {
  Pending* p = find_pending(root);
  if (!p) return true;
  uint32_t m = p->Mask;
  if (m & (1u << depth)) return false;
  return std::popcount(m) < 2;
}

void ScNoteShift(HilTextId root, int32_t depth) {
  Pending* p = find_pending(root);
  if (!p) {
    pending.push_back({root.raw(), 0, 0});
    p = &pending.back();
  }
  ++p->Count;
  p->Mask = (uint16_t)(p->Mask | (1u << depth));
}

bool ScSplitPending(HilTextId asg) { return find_pending(asg) != nullptr; }

bool ScSplitNeedsTemp(int unanalysable) {
  if (unanalysable) return true;
  auto* v = reinterpret_cast<const int8_t*>(sc.DepVectors);
  for (int32_t i = 0; i < sc.DepVecUsed; ++i)
    if (v[i] != 0) return true;
  return false;
}

void ScSplitAssign(HilTextId asg, HilStmtId stmt, HilStmtId placed, int32_t levels, HilStmtId outer,
                   HilStmtId inner) {
  Pending* p = find_pending(asg);
  if (!p) return;
  if (SC_STMT_SIDE* e = ScStmtSide(stmt)) {
    e->PendingSplits = p->Count;
    e->SplitLevels = p->Mask;
  }
  pending.erase(pending.begin() + (p - pending.data()));
  scsplit(placed, stmt, levels, outer, inner);
}

void scsplit(HilStmtId placed, HilStmtId stmt, int32_t levels, HilStmtId outer, HilStmtId inner,
             bool split_innermost) {
  PhaseTimerStart("Scalarizer.scsplit");
  SplitState st;
  SplitState* saved = state;
  state = &st;
  st.nests.push_back(outer);
  int32_t n = ScSplitLevelCount(stmt);
  // One shifted dimension: its loop is cut where it stands, the nest copied
  // from it down, so that the innermost loop keeps running along the
  // first dimension (contiguous runs of the arrays).  Only an amount that
  // varies with the other indexes needs the shifted loop innermost, under
  // the loops that set them.
  if (n == 1) {
    HilStmtId L = at_depth(outer, ScSplitFirstLevel(stmt));
    if (split_innermost) rotate_loops(L, inner);
    else if (L != inner) n = 2;
  }
  split_walk(n, levels, placed, stmt, outer, inner);
  // Nests with a loop that runs once are cleaned when the walk is over
  // (the walk's insertion point may follow them); only nests placed before
  // the current statement are, never a loop of the program's own.
  if (st.cleanup && !sc.GenTail && sc.AppendMode <= 0) {
    sc.NeedsCleanup = 1;
    for (HilStmtId nest : st.nests) cleanup_nests.push_back(nest);
  }
  state = saved;
  PhaseTimerStop("Scalarizer.scsplit");
}

void ScSplitCheckDone() {
  if (pending.empty()) return;
  pending.clear();
  ScNotHandled("a CSHIFT or EOSHIFT whose loops were not split");
}

void ScSplitCleanup() {
  for (HilStmtId nest : cleanup_nests) {
    if (!hilStmt(nest.raw())) continue;
    ScLoopTable table;
    ScInitLoopTable(&table);
    ScCleanStmt(0, &table, nest);
  }
  cleanup_nests.clear();
  sc.NeedsCleanup = 0;
}
