// The replacement tables of an unrolled nest in HIL: array elements that
// live in a scalar across loops ("ScRep", loaded in front of the loops and
// stored after them, inside a guard against loops that do not run),
// loop-invariant divisors replaced by a reciprocal ("DivRep"), and one
// accumulator per unrolled copy of a scalar reduction ("ScRed"), combined
// after the loop.
#include <algorithm>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "opt/analyze/aninvif.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/optcore.h"
#include "opt/trans/trexpr.h"
#include "opt/trans/trtab.h"
#include "opt/trans/trunroll.h"
#include "support/shelf.h"
#include "support/trace.h"

namespace {

enum { KW_PARALLEL = 51 };

HilStmt* st(uint32_t s) { return hilStmt(s); }
HilLoopStmt* loop_of(uint32_t s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s)); }
uint32_t type_of(uint32_t t) { return hilText(t) ? hilText(t)->TxResultType : (uint32_t)DT_NULL; }
uint32_t cp(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

uint32_t var_ref(uint32_t op, uint32_t var) {
  uint32_t t = hilCreateTextV(op, hilDict(var)->DictType, var).raw();
  hilText(t)->TxResultRank = 0;
  return t;
}
uint32_t bin(uint32_t op, uint32_t type, uint32_t a, uint32_t b) {
  uint32_t t = hilCreateTextV(op, type, a, b).raw();
  hilText(t)->TxResultRank = 0;
  return t;
}
uint32_t conv(uint32_t x, uint32_t type) {
  return type_of(x) == type ? x : hilConvertTo(HilTextId(x), type).raw();
}
uint32_t assign_stmt(uint32_t lhs, uint32_t rhs, uint32_t loc) {
  uint32_t s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(bin(OP_ASSIGN, type_of(lhs), lhs, rhs))).raw();
  if (loc) hilStmtLocs()[s] = hilStmtLocs()[loc];
  return s;
}

// A scalar temporary of the reference's type.
uint32_t make_temp(uint32_t type, const char* base, uint32_t ref) {
  uint32_t size = type < DT_LAST ? hilTypeSize[type] : 0;
  if (!size && ref) size = (uint32_t)hilResultSize(HilTextId(ref));
  uint32_t v = hilCreateTemp(type, 0, size, CLASS_AUTO, base).raw();
  HilVariable* var = hilVar(v);
  var->Flags = HV_IsReferenced | HV_IsDefined;
  if (ref && hilMayPromoteExpr(HilTextId(ref))) {
    hilVar(v)->h.DictSize *= 2;
    hilVar(v)->Flags |= HV_IsPadded;
  }
  return v;
}

uint32_t identity(int32_t kind, uint32_t type, const char* what) {
  if (kind != 1 && kind != 2) TR_INTERNAL("%s", what);
  return conv(ImmExpr(kind == 2 ? 1 : 0), type);
}

bool levels_all_unrolled(int32_t from, int32_t to) {
  UnrollWork& w = *g_unr;
  for (int32_t k = from; k < to; ++k)
    if (!w.CompletelyUnrolled[k]) return false;
  return true;
}

uint32_t loc_of(int32_t L) {
  UnrollWork& w = *g_unr;
  return w.M.empty() ? 0 : w.M[(size_t)(L < w.n ? L : w.n - 1)];
}

void place_before(uint32_t s, int32_t L) {
  UnrollWork& w = *g_unr;
  uint32_t t = w.LevelStmt[L];
  // Loads go right in front of the level, after those placed earlier.
  InsertStmtBefore(s, t);
  if (w.FirstPlaced[L] == t) w.FirstPlaced[L] = s;
}

void place_after(uint32_t s, int32_t L) {
  UnrollWork& w = *g_unr;
  uint32_t a = w.StoreAfter[L];
  if (!a) {
    if (L < w.n && w.CompletelyUnrolled[L]) {
      a = w.body_last;
      for (int32_t j = L; j < w.n; ++j)
        if (!w.CompletelyUnrolled[j]) {
          a = w.LevelStmt[j];
          break;
        }
    } else if (L > w.n) {
      a = w.LevelLast[L];
    } else {
      a = w.LevelStmt[L];
    }
  }
  InsertStmtAfter(s, a);
  w.StoreAfter[L] = w.LastPlaced[L] = s;
}

// Copies of the entry's index-recovery statements in front of `s`.
void defs_before(const std::vector<uint32_t>& defs, uint32_t s, int32_t L) {
  UnrollWork& w = *g_unr;
  for (uint32_t d : defs) {
    uint32_t c = CopyStmtWithTexts(d, hilCopyTextTreeCb, nullptr);
    InsertStmtBefore(c, s);
    if (w.FirstPlaced[L] == s) w.FirstPlaced[L] = c;
  }
}

// A loop whose bounds are constants that make it run at least once.
bool runs_at_least_once(uint32_t M) {
  HilLoopStmt* l = loop_of(M);
  int32_t lo = 0, hi = 0, sv = 1;
  bool clo = GetConstValue(l->InitialVal, &lo), chi = GetConstValue(l->FinalVal, &hi);
  bool cst = !l->StepVal || GetConstValue(l->StepVal, &sv);
  return clo && chi && cst && ((sv > 0 && hi >= lo) || (sv < 0 && lo >= hi));
}

// The outermost level in front of which a value used in the innermost body
// may be set up when it is invariant from level L inwards: a load or store
// placed in front of a level happens only when that level runs (its guard
// sees to it), so every level inside it must be known to run at least once
// (constant bounds, or unrolled completely); otherwise the value is kept
// only across the innermost level that may not run and those inside it.
// A load moved further out could touch an element that the program never
// reads, out of its array's bounds.  A level unrolled with a remainder nest
// from L to that level keeps the value where it is: the remainder loops
// use it too, outside the main loop.
int32_t safe_level(int32_t L) {
  UnrollWork& w = *g_unr;
  for (int32_t j = w.n - 1; j > L; --j)
    if (!w.CompletelyUnrolled[j] && !runs_at_least_once(w.M[(size_t)j])) {
      for (int32_t r = L; r <= j; ++r)
        if (w.HasRemainder[r]) return L;
      return j;
    }
  return L;
}

}  // namespace

void PlaceZeroTripGuards() {
  UnrollWork& w = *g_unr;
  for (int32_t k = 0; k < w.n; ++k) {
    uint32_t M = w.M[(size_t)k];
    if (w.FirstPlaced[k] == w.LevelStmt[k] && w.LastPlaced[k] == w.LevelStmt[k]) continue;
    if (runs_at_least_once(M)) continue;
    HilLoopStmt* l = loop_of(M);
    int32_t sv = 1;
    bool cst = !l->StepVal || GetConstValue(l->StepVal, &sv);
    uint32_t step = l->StepVal ? l->StepVal : ImmExpr(1);
    uint32_t cond;
    if (cst) {
      cond = bin(sv > 0 ? OP_LE : OP_GE, DT_LONG_LOGICAL, cp(l->InitialVal), cp(l->FinalVal));
    } else {
      uint32_t zero = ScNewImmediate(0, DT_LONG_INTEGER).raw();
      uint32_t up = bin(OP_AND, DT_LONG_LOGICAL, bin(OP_GE, DT_LONG_LOGICAL, cp(step), zero),
                        bin(OP_LE, DT_LONG_LOGICAL, cp(l->InitialVal), cp(l->FinalVal)));
      uint32_t zero2 = ScNewImmediate(0, DT_LONG_INTEGER).raw();
      uint32_t down = bin(OP_AND, DT_LONG_LOGICAL, bin(OP_LT, DT_LONG_LOGICAL, cp(step), zero2),
                          bin(OP_GE, DT_LONG_LOGICAL, cp(l->InitialVal), cp(l->FinalVal)));
      cond = bin(OP_OR, DT_LONG_LOGICAL, up, down);
    }
    uint32_t first = w.FirstPlaced[k], last = w.LastPlaced[k];
    uint32_t after = st(last)->StNext;
    uint32_t other = assign_stmt(hilChangeTxSide(HilTextId(cp(l->IndexVar)), 1).raw(), cp(l->InitialVal), M);
    uint32_t f = hilCreateIfFlow(HilTextId(cond), HilStmtId(first), HilStmtId(other)).raw();
    hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(f)))[0].LowValue = ScNewLogicalImmediate(1).raw();
    hilStmtLocs()[f] = hilStmtLocs()[M];
    InsertStmtBefore(f, first);
    st(f)->StNext = after;
    if (after) st(after)->StPrev = f;
    st(first)->StPrev = 0;
    uint32_t x1 = hilCreateLeaveFlow(HilStmtId(f), 0).raw();
    uint32_t x2 = hilCreateLeaveFlow(HilStmtId(f), 0).raw();
    hilStmtLocs()[x1] = hilStmtLocs()[x2] = hilStmtLocs()[M];
    st(last)->StNext = x1;
    st(x1)->StPrev = last;
    st(other)->StNext = x2;
    st(x2)->StPrev = other;
    // A store placed after an enclosing level now follows the guard.
    for (int32_t j = 0; j < 2 * kUnrLevels + 2; ++j)
      if (w.StoreAfter[j] == last && j != k) w.StoreAfter[j] = f;
  }
}

uint32_t ReductionAccumExpr(int32_t e, uint32_t type) {
  ScalarRepEntry* x = UnrSr(e);
  int32_t kind = x->ReductionKind;
  if (!kind) TR_INTERNAL("%s", TRT_(ScrNotReduction));
  uint32_t v = conv(var_ref(OP_R_VAL, x->Scalar), type);
  SHELF* assoc = x->AssocAccums;
  for (int32_t i = 0; assoc && i < ShelfCount(assoc); ++i) {
    int32_t a = *static_cast<int32_t*>(ShelfGet(assoc, i));
    uint32_t op = kind == 1 ? (uint32_t)OP_ADD : kind == 2 ? (uint32_t)OP_MUL : 0u;
    if (!op) {
      TR_INTERNAL(TRT_(ScrFunnyOp), kind);
      continue;
    }
    v = bin(op, type, v, ReductionAccumExpr(a, type));
  }
  return v;
}

void AddPrivateReplacementVar(uint32_t v, int32_t L) {
  UnrollWork& w = *g_unr;
  auto add = [&](uint32_t loop_stmt, bool where) {
    HilLoopStmt* l = loop_of(loop_stmt);
    // Transcription gives a parallel loop room for 50 further locals.
    if (l->NbrOfLocalVars >= 50) return;
    hilTail(l)[l->NbrOfLocalVars++] = v;
    if (TrTraceOn()) listing_printf(where ? TRT_(ScrPrivateEnclosing) : TRT_(ScrPrivateCurrent), (int)v, (int)loop_stmt);
  };
  transcriptionTable_* xt = w.info->Xscript;
  int32_t top = (L < w.n ? L : w.n) - 1;
  for (int32_t j = top; xt && j >= 0; --j)
    if (j < xt->newNumLoops && xt->parallel[j]) {
      add(w.M[(size_t)j], false);
      return;
    }
  for (LstNode* p = LstParent(w.R); p && IsINode(p) && p->b.Lvl >= 0; p = LstParent(p)) {
    TrNestInfo* pi = TrNestIfAny(p);
    if (pi && pi->Xscript && p->Nstndx < pi->Xscript->newNumLoops && pi->Xscript->parallel[p->Nstndx]) {
      add(p->b.LoopStmt, true);
      return;
    }
  }
}

void ApplyScalarReplacement() {
  UnrollWork& w = *g_unr;
  int32_t count = UnrTableCount(w.info->ScalarRepTable);
  int32_t n = w.n;
  bool par = OptionBoolAnywhere(KW_PARALLEL);
  for (int32_t e = 1; e <= count; ++e) {
    ScalarRepEntry* x = UnrSr(e);
    if (!x->Refs || !ShelfCount(x->Refs)) continue;
    uint32_t first = UnrRef(x->Refs, 0)->Text;
    uint32_t type = (x->Flags & SCR_R4TOR8) ? (uint32_t)DT_LONG_FLOAT : type_of(first);
    uint32_t v = make_temp(type, "ScRep", first);
    UnrSr(e)->Scalar = v;
  }
  for (int32_t e = 1; e <= count; ++e) {
    ScalarRepEntry* x = UnrSr(e);
    if (!x->Refs || !ShelfCount(x->Refs)) continue;
    int32_t nil = x->NumInnermostLoops, L = n - nil;
    if (nil > 0 && levels_all_unrolled(L, n)) continue;
    if (nil == 0 && w.CompletelyUnrolled[n - 1]) continue;
    if (L < 0 || L > n + w.slots) continue;
    if (nil > 0 && L < n) {
      int32_t safe = safe_level(L);
      if (safe != L) {
        if (TrTraceOn()) listing_printf(TRT_(ScrKeptInside), (int)e, (int)L, (int)safe);
        x->NumInnermostLoops = n - safe;
        L = safe;
      }
    }
    uint32_t v = x->Scalar;
    bool partial = (size_t)e < w.srPartial.size() && w.srPartial[(size_t)e];
    const std::vector<uint32_t> defs = (size_t)e < w.srDefs.size() ? w.srDefs[(size_t)e] : std::vector<uint32_t>();
    uint32_t first = UnrRef(x->Refs, 0)->Text;
    uint32_t ref_type = type_of(first);
    uint32_t vtype = hilDict(v)->DictType;
    if (par) AddPrivateReplacementVar(v, L);
    if (x->Flags & SCR_LOAD) {
      uint32_t val = partial ? identity(x->ReductionKind, vtype, TRT_(ScrStrangeRep))
                             : conv(hilChangeTxSide(HilTextId(cp(first)), 2).raw(), vtype);
      uint32_t s = assign_stmt(var_ref(OP_L_VAL, v), val, loc_of(L));
      place_before(s, L);
      defs_before(defs, s, L);
    }
    x = UnrSr(e);
    if ((x->Flags & SCR_STORE) && !partial) {
      uint32_t val = x->ReductionKind ? ReductionAccumExpr(e, vtype) : var_ref(OP_R_VAL, v);
      val = conv(val, ref_type);
      uint32_t s = assign_stmt(hilChangeTxSide(HilTextId(cp(first)), 1).raw(), val, loc_of(L));
      place_after(s, L);
      for (uint32_t d : defs) {
        uint32_t c = CopyStmtWithTexts(d, hilCopyTextTreeCb, nullptr);
        InsertStmtBefore(c, s);
      }
    }
    x = UnrSr(e);
    for (int32_t i = 0; i < ShelfCount(x->Refs); ++i) {
      ScrRef r = *UnrRef(x->Refs, i);
      HilText* t = hilText(r.Text);
      if (t->OpCode == OP_L_SUBSCRIPT || t->OpCode == OP_R_SUBSCRIPT) {
        hilChangeTxOpCode(HilTextId(r.Text), t->OpCode == OP_L_SUBSCRIPT ? OP_L_VAL : OP_R_VAL);
        hilTxOpnds(hilText(r.Text))[0] = v;
        if (x->Flags & SCR_R4TOR8) PromoteToLong(HilTextId(r.Root), HilTextId(r.Text), HilDictId(v));
      } else {
        bool seen = false;
        for (int32_t j = 0; j < i; ++j) seen = seen || UnrRef(x->Refs, j)->Text == r.Text;
        if (!seen) TrNumberedError(__FILE_NAME__, 6);
      }
    }
  }
}

// The level in front of which a reciprocal of the divisor can be made: a
// divisor that reads an element kept in a ScRep scalar has its value only
// after the scalar's load, in front of the level of the scalar's entry
// (inside that entry's guard against loops that do not run).  -1 when the
// divisor reads a scalar that is never loaded before the loops.
int32_t divisor_level(uint32_t divisor, int32_t L) {
  UnrollWork& w = *g_unr;
  int32_t count = UnrTableCount(w.info->ScalarRepTable);
  std::vector<uint32_t> todo{divisor}, kids;
  while (!todo.empty()) {
    uint32_t t = todo.back();
    todo.pop_back();
    HilText* x = hilText(t);
    if (!x) continue;
    if (x->OpCode == OP_R_VAL)
      for (int32_t e = 1; e <= count; ++e) {
        ScalarRepEntry* r = UnrSr(e);
        if (!r->Scalar || r->Scalar != hilTxOpnds(x)[0]) continue;
        bool partial = (size_t)e < w.srPartial.size() && w.srPartial[(size_t)e];
        if (!(r->Flags & SCR_LOAD) || partial) return -1;
        L = std::max(L, w.n - r->NumInnermostLoops);
      }
    kids.clear();
    AnTextChildren(t, kids);
    todo.insert(todo.end(), kids.begin(), kids.end());
  }
  return L;
}

void ApplyDivideReplacement() {
  UnrollWork& w = *g_unr;
  int32_t count = UnrTableCount(w.info->DivideRepTable);
  int32_t n = w.n;
  bool par = OptionBoolAnywhere(KW_PARALLEL);
  for (int32_t e = 1; e <= count; ++e) {
    DivideRepEntry* d = UnrDr(e);
    int32_t L = n - d->NumInnermostLoops;
    if (L >= n || L < 0 || levels_all_unrolled(L, n)) continue;
    if (!d->Divides || !ShelfCount(d->Divides)) continue;
    uint32_t item = *static_cast<uint32_t*>(ShelfGet(d->Divides, 0));
    if (hilText(item)->OpCode != OP_DIV) {
      TrNumberedError(__FILE_NAME__, 11);
      continue;
    }
    L = divisor_level(hilTxOpnds(hilText(item))[1], L);
    if (L < 0 || L >= n) continue;
    L = safe_level(L);
    if (levels_all_unrolled(L, n)) continue;
    uint32_t type = type_of(item);
    uint32_t v = make_temp(type, "DivRep", item);
    if ((size_t)e < w.drScalar.size()) w.drScalar[(size_t)e] = v;
    UnrDr(e)->Xcrb[0] = v;
    if (par) AddPrivateReplacementVar(v, L);
    uint32_t divisor = hilTxOpnds(hilText(item))[1];
    uint32_t s = assign_stmt(var_ref(OP_L_VAL, v), bin(OP_DIV, type, conv(ImmExpr(1), type), cp(divisor)), loc_of(L));
    place_before(s, L);
    if ((size_t)e < w.drDefs.size()) defs_before(w.drDefs[(size_t)e], s, L);
    d = UnrDr(e);
    for (int32_t i = 0; i < ShelfCount(d->Divides); ++i) {
      uint32_t t = *static_cast<uint32_t*>(ShelfGet(d->Divides, i));
      if (hilText(t)->OpCode != OP_DIV) {
        TrNumberedError(__FILE_NAME__, 11);
        continue;
      }
      hilChangeTxOpCode(HilTextId(t), OP_MUL);
      hilTxOpnds(hilText(t))[1] = var_ref(OP_R_VAL, v);
    }
  }
}

void ApplyReductionAccumulators() {
  UnrollWork& w = *g_unr;
  int32_t count = UnrTableCount(w.info->ReductionAccumTable);
  int32_t n = w.n;
  for (int32_t e = 1; e <= count; ++e) {
    ReductionAccumEntry* a = UnrRa(e);
    if (a->IsOrigAccum || !a->ScalarRefs || !ShelfCount(a->ScalarRefs)) continue;
    uint32_t first = UnrRef(a->ScalarRefs, 0)->Text;
    uint32_t v = make_temp(type_of(first), "ScRed", first);
    UnrRa(e)->ScalarVar = v;
  }
  for (int32_t e = 1; e <= count; ++e) {
    ReductionAccumEntry* a = UnrRa(e);
    if (!a->IsOrigAccum || !a->AssocAccums || !ShelfCount(a->AssocAccums) || !a->NumInnermostLoops) continue;
    if (!a->ScalarRefs || !ShelfCount(a->ScalarRefs)) continue;
    int32_t L = n - a->NumInnermostLoops;
    if (L < 0 || levels_all_unrolled(L, n)) continue;
    uint32_t first = UnrRef(a->ScalarRefs, 0)->Text;
    uint32_t type = type_of(first);
    std::vector<int32_t> assoc;
    for (int32_t i = 0; i < ShelfCount(a->AssocAccums); ++i)
      assoc.push_back(*static_cast<int32_t*>(ShelfGet(a->AssocAccums, i)));
    uint32_t sum = var_ref(OP_R_VAL, a->ScalarVar);
    bool ok = true;
    for (int32_t k : assoc) {
      ReductionAccumEntry* b = UnrRa(k);
      if (!b->ScalarVar) {
        ok = false;
        continue;
      }
      uint32_t s = assign_stmt(var_ref(OP_L_VAL, b->ScalarVar),
                               identity(b->ReductionOp, type, TRT_(ScrStrangeAccum)),
                               loc_of(L));
      place_before(s, L);
      uint32_t op = b->ReductionOp == 2 ? OP_MUL : OP_ADD;
      sum = bin(op, type, sum, var_ref(OP_R_VAL, b->ScalarVar));
    }
    if (!ok) continue;
    uint32_t s = assign_stmt(hilChangeTxSide(HilTextId(cp(first)), 1).raw(), sum, loc_of(L));
    place_after(s, L);
    for (int32_t k : assoc) {
      ReductionAccumEntry* b = UnrRa(k);
      for (int32_t i = 0; i < ShelfCount(b->ScalarRefs); ++i) {
        ScrRef r = *UnrRef(b->ScalarRefs, i);
        uint32_t op = hilText(r.Text)->OpCode;
        if (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_INDIRECT || op == OP_R_INDIRECT) {
          hilTxOpnds(hilText(r.Text))[0] = b->ScalarVar;
        } else {
          bool seen = false;
          for (int32_t j = 0; j < i; ++j) seen = seen || UnrRef(b->ScalarRefs, j)->Text == r.Text;
          if (!seen) TrNumberedError(__FILE_NAME__, 6);
        }
      }
    }
  }
}
