// Code transcription of transformed nests: the nest's transformation
// sequence is applied to its internal table, and the transcription table
// becomes the new LOOP statements of the nest in HIL, with the old indexes
// substituted into the innermost body by their values in the new indexes
// (recovered by assignments at the head of the body instead in a nest that
// goes on to unrolling), and the DO-exit values of the old indexes after
// the nest.  The scalars the body defines are private to a parallel loop.
//
// The nest's statements are made in place: the outermost LOOP statement
// and the ENDDO exits of the old loops are kept as the statements of the
// new loops, so every reference from outside the nest (the statement
// before it, a branch target, an enclosing loop's body) stays valid; the
// old innermost body moves as one chain.  The nest's part of the loop
// structure tree is then rebuilt for the new loops (trrebuild.cpp), and
// the statement links of every transcribed loop are made again from the
// rebuilt control flow graphs (trrelink.cpp); they must agree with the
// links written here, and where they do not the written ones stand and an
// internal error is reported.  Unrolling reads the rebuilt tree.
#include <algorithm>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/optcore.h"
#include "opt/trans/triv.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trreport.h"
#include "opt/trans/trtab.h"
#include "opt/trans/trunroll.h"
#include "opt/trans/trxcrb.h"
#include "support/trace.h"

namespace {

enum { KW_INLIST = 15, KW_SUBJECT = 17, KW_SCALARREPLACE = 11, KW_UNROLL = 13, KW_PARALLEL = 51 };

HilLoopStmt* loop(uint32_t s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s)); }
HilExitStmt* exit_of(uint32_t s) { return reinterpret_cast<HilExitStmt*>(hilStmt(s)); }
uint32_t cp(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

bool is_enddo_of(uint32_t s, uint32_t l) {
  HilStmt* h = hilStmt(s);
  if (!h || h->STMT_KIND != STMT_KIND_EXIT) return false;
  HilExitStmt* e = exit_of(s);
  return e->EXIT_KIND == EXIT_KIND_NEXT_ITER && e->StartStmt == l && !h->StNext;
}

bool mentions_var(uint32_t t, uint32_t var, int depth = 0) {
  HilText* x = hilText(t);
  if (!x || depth > 200) return false;
  if ((x->OpCode == OP_R_VAL || x->OpCode == OP_L_VAL) && hilTxOpnds(x)[0] == var) return true;
  uint32_t k = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < k; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && mentions_var(hilTxOpnds(x)[i], var, depth + 1))
      return true;
  return false;
}

void copy_loc(uint32_t to, uint32_t from) { hilStmtLocs()[to] = hilStmtLocs()[from]; }

uint32_t assign(uint32_t lhs, uint32_t rhs, uint32_t loc) {
  HilTextId a = hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, hilChangeTxSide(HilTextId(cp(lhs)), 1).raw(), rhs);
  hilText(a.raw())->TxResultRank = 0;
  uint32_t s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a).raw();
  copy_loc(s, loc);
  return s;
}

struct Chain {
  uint32_t first = 0, last = 0;
  void add(uint32_t s) {
    HilStmt* h = hilStmt(s);
    h->StPrev = last;
    h->StNext = 0;
    if (last) hilStmt(last)->StNext = s;
    else first = s;
    last = s;
  }
};

// The statements that leave the old indexes with the values the old nest
// leaves them: the old loop controls with the innermost loop reduced to
// the assignment of its exit value.
struct OldLoop {
  uint32_t index, lo, hi, step, loc, src;
};

uint32_t exit_value(const OldLoop& o) {
  uint32_t trip = hilTripCount(HilTextId(cp(o.lo)), HilTextId(cp(o.hi)), HilTextId(cp(o.step))).raw();
  int32_t v = 0;
  if (!GetConstValue(trip, &v)) {
    uint32_t args[2] = {trip, ImmExpr(0)};
    trip = GenIntrinsicCall("MAX", 2, args);
  } else if (v < 0) {
    trip = ImmExpr(0);
  }
  return AddExprs(hilConvertTo(HilTextId(cp(o.lo)), DT_LONG_INTEGER).raw(),
                  MulExprs(trip, hilConvertTo(HilTextId(cp(o.step ? o.step : ImmExpr(1))), DT_LONG_INTEGER).raw()));
}

bool all_constant(const std::vector<OldLoop>& old, int32_t* trips) {
  for (size_t k = 0; k < old.size(); ++k) {
    int32_t lo = 0, hi = 0, st = 1;
    if (!GetConstValue(old[k].lo, &lo) || !GetConstValue(old[k].hi, &hi) ||
        (old[k].step && !GetConstValue(old[k].step, &st)) || st == 0)
      return false;
    int64_t t = ((int64_t)hi - lo + st) / st;
    if (t <= 0) return false;
    trips[k] = (int32_t)t;
  }
  return true;
}

void skeleton(const std::vector<OldLoop>& old, size_t k, Chain& out) {
  const OldLoop& o = old[k];
  if (k + 1 == old.size()) {
    out.add(assign(o.index, exit_value(o), o.loc));
    return;
  }
  uint32_t l = hilCreateLoopStmt(o.src).raw();
  copy_loc(l, o.loc);
  HilLoopStmt* ls = loop(l);
  ls->IndexVar = hilChangeTxSide(HilTextId(cp(o.index)), 1).raw();
  ls->InitialVal = cp(o.lo);
  ls->FinalVal = cp(o.hi);
  ls->StepVal = cp(o.step);
  Chain body;
  skeleton(old, k + 1, body);
  uint32_t e = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, HilStmtId(l)).raw();
  copy_loc(e, o.loc);
  body.add(e);
  loop(l)->BodyStmts = body.first;
  out.add(l);
}

void exit_values(const std::vector<OldLoop>& old, Chain& out) {
  int32_t trips[TR_MAX_NEST];
  if (all_constant(old, trips)) {
    for (const OldLoop& o : old) out.add(assign(o.index, exit_value(o), o.loc));
    return;
  }
  skeleton(old, 0, out);
}

// Induction-variable substitution: each old index that the new loops
// recover is a function of the new indexes; its reads in the body become
// that expression, so the body no longer needs the assignment.
struct IvSubst {
  uint32_t var, expr;
};

// The text with the substituted reads (the same item, changed in place,
// unless the item itself is such a read).
uint32_t substitute(uint32_t t, const std::vector<IvSubst>& m, int depth = 0) {
  HilText* x = hilText(t);
  if (!x || depth > 200) return t;
  if (x->OpCode == OP_R_VAL) {
    uint32_t v = hilTxOpnds(x)[0];
    uint8_t type = x->TxResultType;
    for (const IvSubst& s : m)
      if (s.var == v) {
        uint32_t e = cp(s.expr);
        if (hilText(e)->TxResultType != type) e = hilConvertTo(HilTextId(e), type).raw();
        return e;
      }
    return t;
  }
  uint32_t k = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < k; ++i) {
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    uint32_t c = hilTxOpnds(hilText(t))[i];
    uint32_t r = substitute(c, m, depth + 1);
    // Copies may move the text storage: the operand is found again.
    if (r != c) hilTxOpnds(hilText(t))[i] = r;
  }
  return t;
}

// Whether a text names one of the variables otherwise than by reading its
// value (its address, a store): such a body keeps the assignments.
// Whether some dictionary operand of the text tree (with the text that
// holds it) satisfies `hit`.
template <class F>
bool text_names(uint32_t t, F hit, int depth = 0) {
  HilText* x = hilText(t);
  if (!x || depth > 200) return false;
  uint32_t k = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < k; ++i) {
    uint32_t kind = hilTxOpndKind(HilTextId(t), (int32_t)i);
    uint32_t o = hilTxOpnds(hilText(t))[i];
    if (kind == DATA_TYPE_DI_INDEX && hit(x, o)) return true;
    if (kind == DATA_TYPE_TX_INDEX && text_names(o, hit, depth + 1)) return true;
  }
  return false;
}

bool names_otherwise(uint32_t t, const std::vector<uint32_t>& vars) {
  return text_names(t, [&](HilText* x, uint32_t o) {
    return x->OpCode != OP_R_VAL && std::find(vars.begin(), vars.end(), o) != vars.end();
  });
}

uint32_t stmt_text(uint32_t s) {
  HilStmt* h = hilStmt(s);
  if (h->STMT_KIND == STMT_KIND_EVAL) return reinterpret_cast<HilEvalStmt*>(h)->EvalExpr;
  if (h->STMT_KIND == STMT_KIND_FLOW) return reinterpret_cast<HilFlowStmt*>(h)->FlowExpr;
  return 0;
}

void substitute_stmt(uint32_t s, const std::vector<IvSubst>& m) {
  HilStmt* h = hilStmt(s);
  if (h->STMT_KIND == STMT_KIND_EVAL) {
    uint32_t e = reinterpret_cast<HilEvalStmt*>(h)->EvalExpr;
    uint32_t r = substitute(e, m);
    reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr = r;
  } else if (h->STMT_KIND == STMT_KIND_FLOW) {
    uint32_t e = reinterpret_cast<HilFlowStmt*>(h)->FlowExpr;
    if (!e) return;
    uint32_t r = substitute(e, m);
    reinterpret_cast<HilFlowStmt*>(hilStmt(s))->FlowExpr = r;
  }
}

// Whether a text names the variable at all.
bool names_var(uint32_t t, uint32_t var) {
  return text_names(t, [&](HilText*, uint32_t o) { return o == var; });
}

// Whether a statement may name the variable (an I/O statement's
// specifiers too); a statement whose texts are not known may.
bool stmt_names_var(uint32_t s, uint32_t var) {
  HilStmt* h = hilStmt(s);
  if (h->STMT_KIND == STMT_KIND_IO) {
    auto* io = reinterpret_cast<HilIOStmt*>(h);
    uint32_t* items = hilTail(io);
    for (uint32_t i = 0; i + 1 < io->StartOfItemList; i += 2) {
      uint32_t kw = items[i];
      if (kw > IO_KEYWORD_LAST) return true;
      if (hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX && names_var(items[i + 1], var)) return true;
      if (hilIOKeywordKind[kw] == DATA_TYPE_DI_INDEX && items[i + 1] == var) return true;
    }
  }
  bool named = false;
  if (!AnStmtTexts(s, true, [&](uint32_t t) { named = named || names_var(t, var); })) return true;
  return named;
}

// A scalar that the innermost body defines can be private to a parallel
// loop around it when nothing outside the body sees it: a local of the
// unit with storage of its own that no statement outside the body names.
// Its value after the loop is then never read.
bool may_be_private(uint32_t var, const std::vector<uint32_t>& body) {
  HilDict* d = hilDict(var);
  if (!d || d->DictKind != DICT_KIND_VARIABLE || d->DictRank != 0) return false;
  auto* v = reinterpret_cast<HilVariable*>(d);
  if (v->CLASS != CLASS_AUTO || v->AliasSet ||
      (v->Flags & (HV_IsTarget | HV_IsVolatile | HV_IsNamelist | HV_IsFunctionResult | HV_IsInitialized)))
    return false;
  int32_t end = hilComP->Tables[HIL_TABLE_ST].NextIndex;
  for (int32_t s = 1; s < end; ++s) {
    if (!hilStmt((uint32_t)s) || std::find(body.begin(), body.end(), (uint32_t)s) != body.end()) continue;
    if (stmt_names_var((uint32_t)s, var)) return false;
  }
  return true;
}

// What the check of a nest found, for its rewriting.
struct Plan {
  LstNode* R = nullptr;
  std::vector<uint32_t> L, E;      // old loops and their ENDDO exits
  std::vector<uint32_t> extra;     // labels and CONTINUEs between the old exits
  uint32_t body_first = 0, body_last = 0;
  std::vector<OldLoop> old;
  TrxBody body;
  std::vector<uint32_t> privates;  // scalars the body defines, private to a parallel loop
  transcriptionTable_* xt = nullptr;
  TrUnrollNest after;  // the nest's new loops, for unrolling
};
std::vector<Plan> g_plans;
// Nests whose transformation transcription refused: their unroll choice
// was made for loops they do not have, so they are not unrolled either.
std::vector<LstNode*> g_refused;

// Checks a nest and builds its transcription table; false leaves the nest
// as it is (its sequence is dropped, so the report does not claim it).
bool PlanNest(LstNode* R, Plan& P) {
  int32_t m = R->NstSz;
  TrNestInfo& info = TrNest(R);
  if (m <= 0 || m > TR_MAX_NEST || !info.CurTransform) return false;
  P.R = R;
  std::vector<uint32_t>& L = P.L;
  std::vector<uint32_t>& E = P.E;
  LstNode* x = R;
  for (int32_t k = 0; k < m; ++k) {
    if (!x || !IsINode(x)) return false;
    L.push_back(x->b.LoopStmt);
    x = LstFirstINode(x);
  }
  // The shape the rewriting keeps exact: DO loops with nothing but the
  // inner loop between them, and an innermost body of assignments, labels
  // and branches that stay inside it (trrelink.cpp).
  for (int32_t k = 0; k < m; ++k) {
    HilStmt* h = hilStmt(L[(size_t)k]);
    if (!h || h->STMT_KIND != STMT_KIND_LOOP) return false;
    HilLoopStmt* l = loop(L[(size_t)k]);
    if (l->InitialExpr || l->WhileExpr || l->IncrExpr || l->UntilExpr || l->BeforeStmts || l->AfterStmts ||
        l->Flags || !l->IndexVar || !l->InitialVal || !l->FinalVal)
      return false;
    // The new bounds and recovered indexes are default integers: so must
    // the old indexes, bounds and steps be.
    for (uint32_t t : {l->IndexVar, l->InitialVal, l->FinalVal, l->StepVal})
      if (t && (hilText(t)->TxResultType != DT_LONG_INTEGER || hilText(t)->TxResultRank != 0)) return false;
    if (k + 1 < m) {
      if (l->BodyStmts != L[(size_t)k + 1]) return false;
      uint32_t e = hilStmt(L[(size_t)k + 1])->StNext;
      while (e && (hilStmt(e)->STMT_KIND == STMT_KIND_LABEL || hilStmt(e)->STMT_KIND == STMT_KIND_NULL)) {
        P.extra.push_back(e);
        e = hilStmt(e)->StNext;
      }
      if (!is_enddo_of(e, L[(size_t)k])) return false;
      E.push_back(e);
    }
  }
  uint32_t body_first = loop(L.back())->BodyStmts, body_last = 0, last_exit = 0;
  for (uint32_t s = body_first; s; s = hilStmt(s)->StNext) {
    if (!hilStmt(s)->StNext) {
      if (!is_enddo_of(s, L.back())) return false;
      last_exit = s;
      break;
    }
    body_last = s;
  }
  if (!last_exit || !TrxCollectBody(body_first, last_exit, L.back(), P.body)) return false;
  for (uint32_t s : P.body.stmts) {
    HilStmt* h = hilStmt(s);
    if (h->STMT_KIND != STMT_KIND_EVAL) continue;
    HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr);
    HilText* lhs = hilText(hilTxOpnds(a)[0]);
    if (lhs && lhs->OpCode == OP_L_VAL) {
      // A scalar that the nest defines may not be an index or a part of a
      // bound or step.
      uint32_t v = hilTxOpnds(lhs)[0];
      for (uint32_t s2 : L) {
        HilLoopStmt* l = loop(s2);
        if (hilTxOpnds(hilText(l->IndexVar))[0] == v || mentions_var(l->InitialVal, v) ||
            mentions_var(l->FinalVal, v) || mentions_var(l->StepVal, v))
          return false;
      }
    }
  }
  if (!last_exit) return false;
  // A parallel loop makes the scalars that the body defines private; where
  // one of them may be seen outside the body the loops stay in order.
  for (uint32_t s : P.body.stmts) {
    HilStmt* h = hilStmt(s);
    if (h->STMT_KIND != STMT_KIND_EVAL) continue;
    HilText* lhs = hilText(hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr))[0]);
    if (!lhs || lhs->OpCode != OP_L_VAL) continue;
    uint32_t v = hilTxOpnds(lhs)[0];
    if (std::find(P.privates.begin(), P.privates.end(), v) == P.privates.end()) P.privates.push_back(v);
  }
  bool parallel_step = false;
  for (Transformation* t = info.CurTransform; t; t = t->Next) parallel_step = parallel_step || t->Tag == TR_PARALLEL;
  if (parallel_step && OptionBoolAnywhere(KW_PARALLEL))
    for (uint32_t v : P.privates)
      if (!may_be_private(v, P.body.stmts)) {
        for (Transformation* t = info.CurTransform; t; t = t->Next)
          if (t->Tag == TR_PARALLEL)
            for (int32_t i = 0; i < t->NewNumLoops && i < 32; ++i) ParallelLoop(t, i) = 0;
        if (TrTraceOn()) listing_printf("Loops kept in order: a private variable is seen outside the nest\n");
        break;
      }
  E.push_back(last_exit);
  if (body_first == last_exit) body_first = 0;

  std::vector<OldLoop>& old = P.old;
  for (uint32_t s : L) {
    HilLoopStmt* l = loop(s);
    uint32_t idx = hilChangeTxSide(HilTextId(cp(l->IndexVar)), 2).raw();
    old.push_back(OldLoop{idx, cp(l->InitialVal), cp(l->FinalVal), cp(l->StepVal), s, hilStmt(s)->SRC_KIND});
  }
  InternalTransTable_* table = init_InternalTransTable(m, L.data());
  if (!table) return false;
  InternalTransTable_* t2 = ApplyTransformationSequence(info.CurTransform, 1, table);
  if (!t2) return false;
  transcriptionTable_* xt = build_transcriptionTable(t2);
  if (!xt || xt->init[0]) return false;
  info.Xscript = xt;
  P.xt = xt;
  P.body_first = body_first;
  P.body_last = body_last;
  return true;
}

// Whether the unrolling phase will take the nest (see unroll_walk).
bool goes_to_unrolling(LstNode* R) {
  if (!OptionBoolAnywhere(KW_UNROLL) && !OptionBoolAnywhere(KW_SCALARREPLACE)) return false;
  TrNestInfo* info = TrNestIfAny(R);
  return info && (info->UnrollNestSize > 0 || info->ScalarRepTable || info->DivideRepTable ||
                  info->ReductionAccumTable);
}

// The new LOOP statement `to` runs as `from` does: its index, bounds,
// step and flags.
void copy_loop_control(uint32_t to, uint32_t from) {
  HilLoopStmt* ol = loop(from);
  HilLoopStmt* pl = loop(to);
  pl->IndexVar = ol->IndexVar;
  pl->InitialVal = ol->InitialVal;
  pl->FinalVal = ol->FinalVal;
  pl->StepVal = ol->StepVal;
  pl->Flags = ol->Flags;
}

uint32_t var_of(uint32_t ref) { return hilTxOpnds(hilText(ref))[0]; }

// The old inner indexes that the new nest may set where the old nest
// leaves them as they were.  The old nest reaches the DO statement of an
// inner loop only when the loops outside it run, and the exit values after
// the nest reach it the same way; an index that is a loop of the new nest
// outside one of the old outer loops, or one that the body recovers where
// unrolling or scalar replacement may move the recovery out of the
// innermost loop, can be set all the same.  When the old loops surely all
// run, the exit values set every index.
std::vector<uint32_t> indexes_to_keep(const Plan& P, const transcriptionTable_* xt, bool subst) {
  std::vector<uint32_t> keep;
  const std::vector<OldLoop>& old = P.old;
  int32_t trips[TR_MAX_NEST];
  if (old.size() < 2 || all_constant(old, trips)) return keep;
  int32_t n = xt->newNumLoops;
  auto new_position = [&](uint32_t var) {
    for (int32_t q = 0; q < n; ++q)
      if (var_of(xt->NEWINDEX[q]) == var) return q;
    return -1;
  };
  for (size_t k = 1; k < old.size(); ++k) {
    uint32_t v = var_of(old[k].index);
    bool risk = false;
    int32_t q = new_position(v);
    if (q >= 0)
      for (size_t j = 0; j < k; ++j) {
        int32_t qj = new_position(var_of(old[j].index));
        if (qj < 0 || qj > q) risk = true;
      }
    if (!subst)
      for (assignStats_* a = xt->init[n]; a; a = a->next)
        if (var_of(hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(a->stmt))->EvalExpr))[0]) == v)
          risk = true;
    if (risk) keep.push_back(old[k].index);
  }
  return keep;
}

void ApplyPlan(Plan& P) {
  LstNode* R = P.R;
  std::vector<uint32_t>& L = P.L;
  std::vector<uint32_t>& E = P.E;
  transcriptionTable_* xt = P.xt;
  int32_t m = (int32_t)L.size();
  uint32_t body_first = P.body_first, body_last = P.body_last;
  std::vector<OldLoop>& old = P.old;
  int32_t n = xt->newNumLoops;
  bool par = OptionBoolAnywhere(KW_PARALLEL);
  // The recovered indexes are substituted into the body unless the nest
  // goes on to unrolling or scalar replacement, whose tables were made
  // for the body as it reads with the old indexes.
  bool subst = !goes_to_unrolling(R);
  std::vector<uint32_t> recovered;
  for (assignStats_* a = xt->init[n]; a; a = a->next)
    recovered.push_back(
        hilTxOpnds(hilText(hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(a->stmt))->EvalExpr))[0]))[0]);
  for (uint32_t s : P.body.stmts)
    if (subst && stmt_text(s) && names_otherwise(stmt_text(s), recovered)) subst = false;
  std::vector<IvSubst> ivs;
  if (subst)
    for (assignStats_* a = xt->init[n]; a; a = a->next) {
      uint32_t e = reinterpret_cast<HilEvalStmt*>(hilStmt(a->stmt))->EvalExpr;
      uint32_t var = hilTxOpnds(hilText(hilTxOpnds(hilText(e))[0]))[0];
      // A recovery may read an index recovered before it.
      uint32_t rhs = substitute(hilTxOpnds(hilText(e))[1], ivs);
      ivs.push_back(IvSubst{var, rhs});
    }
  // The statements of the new loops: the old ones first, new ones beyond.
  std::vector<uint32_t> NL((size_t)n), NE((size_t)n);
  for (int32_t k = 0; k < n; ++k) {
    if (k < m) {
      NL[(size_t)k] = L[(size_t)k];
      NE[(size_t)k] = E[(size_t)k];
    } else {
      NL[(size_t)k] = hilCreateLoopStmt(hilStmt(L.back())->SRC_KIND).raw();
      copy_loc(NL[(size_t)k], L.back());
      NE[(size_t)k] = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, HilStmtId(NL[(size_t)k])).raw();
      copy_loc(NE[(size_t)k], E.back());
    }
    HilLoopStmt* l = loop(NL[(size_t)k]);
    l->IndexVar = xt->NEWINDEX[k];
    l->InitialVal = xt->low[k];
    l->FinalVal = xt->high[k];
    l->StepVal = xt->step[k];
    l->Flags = (par && xt->parallel[k]) ? HL_IS_PARALLEL : 0;
    l->NbrOfLocalVars = 0;
  }
  uint32_t after = hilStmt(L[0])->StNext;
  // A parallel loop records its private variables: the old indexes that
  // the body recovers and the indexes of the loops inside it.  It gets a
  // LOOP statement with room for them; an old outermost statement that a
  // parallel loop replaces stays in its place as a CONTINUE, so every
  // reference to it from outside the nest still holds.
  uint32_t first_stmt = L[0];
  for (int32_t k = 0; k < n; ++k) {
    if (!(loop(NL[(size_t)k])->Flags & HL_IS_PARALLEL)) continue;
    std::vector<uint32_t> locals;
    auto add_local = [&](uint32_t ref) {
      uint32_t v = hilTxOpnds(hilText(ref))[0];
      if (v == hilTxOpnds(hilText(xt->NEWINDEX[k]))[0]) return;
      for (uint32_t x : locals)
        if (x == v) return;
      locals.push_back(v);
    };
    if (!subst)
      for (assignStats_* a = xt->init[n]; a; a = a->next)
        add_local(hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(a->stmt))->EvalExpr))[0]);
    for (int32_t q = k + 1; q < n; ++q) add_local(xt->NEWINDEX[q]);
    for (uint32_t v : P.privates)
      if (std::find(locals.begin(), locals.end(), v) == locals.end()) locals.push_back(v);
    uint32_t room = 50 + (uint32_t)n;
    if (room < locals.size()) room = (uint32_t)locals.size();
    uint32_t old_stmt = NL[(size_t)k];
    uint32_t p = hilCreateLoopStmtVars(hilStmt(old_stmt)->SRC_KIND, room).raw();
    copy_loc(p, old_stmt);
    copy_loop_control(p, old_stmt);
    HilLoopStmt* pl = loop(p);
    pl->NbrOfLocalVars = (uint16_t)locals.size();
    for (size_t i = 0; i < locals.size(); ++i) hilTail(pl)[i] = locals[i];
    if (TrTraceOn()) listing_printf("allocate storage size %d for locals in doStmt=%d\n", (int)room, (int)p);
    NL[(size_t)k] = p;
    if (old_stmt == L[0]) {
      HilStmt* h = hilStmt(old_stmt);
      h->STMT_KIND = STMT_KIND_NULL;
      h->SRC_KIND = SRC_KIND_F_CONTINUE;
      h->Flags = 0;
      first_stmt = p;
    }
  }
  // The indexes that the new nest may set where the old one does not are
  // saved before it and put back after it, ahead of the exit values.  The
  // saving statements go in front of the new outermost LOOP statement,
  // which takes the place of the old one as for a parallel loop.
  Chain saves, restores;
  for (uint32_t idx : indexes_to_keep(P, xt, subst)) {
    uint32_t sv = NewIndexTemp("sv$");
    saves.add(assign(sv, cp(idx), L[0]));
    restores.add(assign(idx, cp(sv), L[0]));
  }
  if (saves.first && first_stmt == L[0]) {
    uint32_t p = hilCreateLoopStmt(hilStmt(L[0])->SRC_KIND).raw();
    copy_loc(p, L[0]);
    copy_loop_control(p, L[0]);
    loop(p)->NbrOfLocalVars = 0;
    NL[0] = p;
    HilStmt* h = hilStmt(L[0]);
    h->STMT_KIND = STMT_KIND_NULL;
    h->SRC_KIND = SRC_KIND_F_CONTINUE;
    h->Flags = 0;
    first_stmt = p;
  }
  if (first_stmt != L[0]) {
    uint32_t at = L[0];
    if (saves.first) {
      hilStmt(at)->StNext = saves.first;
      hilStmt(saves.first)->StPrev = at;
      at = saves.last;
    }
    hilStmt(at)->StNext = first_stmt;
    hilStmt(first_stmt)->StPrev = at;
  }
  for (int32_t k = 0; k + 1 < n; ++k) {
    Chain c;
    c.add(NL[(size_t)k + 1]);
    c.add(NE[(size_t)k]);
    loop(NL[(size_t)k])->BodyStmts = c.first;
    exit_of(NE[(size_t)k])->StartStmt = NL[(size_t)k];
  }
  Chain inner;
  if (subst) {
    for (uint32_t s : P.body.stmts) substitute_stmt(s, ivs);
  } else {
    for (assignStats_* a = xt->init[n]; a; a = a->next) {
      copy_loc(a->stmt, body_first ? body_first : L.back());
      inner.add(a->stmt);
      ++P.after.lead;
    }
  }
  P.after.loops = NL;
  if (body_first) {
    if (inner.last) hilStmt(inner.last)->StNext = body_first;
    else inner.first = body_first;
    hilStmt(body_first)->StPrev = inner.last;
    inner.last = body_last;
  }
  for (uint32_t x : P.extra) inner.add(x);
  inner.add(NE[(size_t)n - 1]);
  exit_of(NE[(size_t)n - 1])->StartStmt = NL[(size_t)n - 1];
  loop(NL[(size_t)n - 1])->BodyStmts = inner.first;
  hilStmt(inner.first)->StPrev = 0;
  // The old indexes' exit values, after the outermost loop.
  Chain tail;
  for (uint32_t x = restores.first; x;) {
    uint32_t next = hilStmt(x)->StNext;
    tail.add(x);
    x = next;
  }
  exit_values(old, tail);
  HilStmt* head = hilStmt(first_stmt);
  head->StNext = tail.first;
  hilStmt(tail.first)->StPrev = first_stmt;
  hilStmt(tail.last)->StNext = after;
  if (after) hilStmt(after)->StPrev = tail.last;
  for (LstNode* y = R; y; y = y->Leftmost) {
    y->Shape |= SH_TRANSCRIBE;
    if (y->Nstndx + 1 >= y->NstSz) break;
  }
  TrxRelinkBody(P.body, NL[(size_t)n - 1]);
  if (TrTraceOn())
    for (int32_t k = 0; k < n; ++k) {
      listing_printf("\n Statement generated by GenLoopStmt:\n");
      PrtStmtEntry(NL[(size_t)k], 3);
    }
  TrxRebuild rb;
  rb.R = R;
  rb.loops = NL;
  rb.exits = NE;
  if (!subst)
    for (assignStats_* a = xt->init[n]; a; a = a->next) rb.init.push_back(a->stmt);
  rb.extra = P.extra;
  for (uint32_t s = tail.first; s; s = hilStmt(s)->StNext) {
    rb.tail.push_back(s);
    if (s == tail.last) break;
  }
  rb.kept_head = first_stmt != L[0] ? L[0] : 0;
  for (uint32_t x = saves.first; x; x = x == saves.last ? 0 : hilStmt(x)->StNext) rb.head.push_back(x);
  ProcessXscriptTable(CurLst.Tree, rb);
}

// Unrolls every nest that has unroll factors or replacement tables.
void unroll_walk(TREE* tree, LstNode* n, const std::vector<Plan>& plans) {
  if (IsINode(n) && n->b.Lvl >= 0 && n->Nstndx == 0) {
    TrNestInfo* info = TrNestIfAny(n);
    bool refused = false;
    for (LstNode* r : g_refused) refused = refused || r == n;
    if (refused) return;
    if (info && (info->UnrollNestSize > 0 || info->ScalarRepTable || info->DivideRepTable ||
                 info->ReductionAccumTable)) {
      // Copies of the body that do not follow each other in the old order
      // read the induction variables the nest's vectors left out from the
      // loops' indexes; where that cannot be done the nest is not unrolled.
      bool reorders = info->InterleavingFlag;
      for (int32_t l = 0; l < info->UnrollNestSize && l < kMaxUnrollLoops; ++l)
        reorders = reorders || info->UnrollFactor[l] > 1;
      if (reorders) {
        if (!TrIvReady(n)) return;
        TrIvSubstitute(n);
      }
      // A transcribed nest is read from its rebuilt part of the tree.
      TrUnrollNest rebuilt;
      const TrUnrollNest* nest = nullptr;
      for (const Plan& p : plans)
        if (p.R == n) {
          TrxRebuiltNest(n, &rebuilt.loops, &rebuilt.lead);
          nest = &rebuilt;
        }
      UnrollingPhase(tree, n, nest);
      return;
    }
  }
  for (LstNode* c = LstFirst(n); c; c = LstNext(c))
    if (IsINode(c)) unroll_walk(tree, c, plans);
}

void walk(LstNode* n) {
  if (IsINode(n) && n->b.Lvl >= 0 && n->Nstndx == 0 && TrNestIfAny(n) && TrNest(n).CurTransform) {
    Plan P;
    // The induction variables that the nest's dependence vectors left out
    // are rewritten from the old indexes first; the rewriting of the old
    // indexes then takes them into the new loops.
    if (TrIvReady(n) && PlanNest(n, P)) {
      TrIvSubstitute(n);
      g_plans.push_back(std::move(P));
    } else {
      TrNest(n).CurTransform = nullptr;
      g_refused.push_back(n);
    }
    return;
  }
  for (LstNode* c = LstFirst(n); c; c = LstNext(c))
    if (IsINode(c)) walk(c);
}

}  // namespace

void trxTranscribe(TREE* tree, TREE_NODE* rootp) {
  auto* root = reinterpret_cast<LstNode*>(rootp);
  g_plans.clear();
  g_refused.clear();
  walk(root);
  if (OptionBoolAnywhere(KW_INLIST) || OptionBoolAnywhere(KW_SUBJECT)) ReportLoops(tree, root, 0);
  for (Plan& p : g_plans) ApplyPlan(p);
  // The statement links of every transcribed loop, made again from its
  // control flow graph, inner loops first; they must come out as the
  // rewriting wrote them.
  bool fused = false;
  TreeWalkPrePost(
      rootp, [&](TREE_NODE* t) { fused = fused || (IsINode(reinterpret_cast<LstNode*>(t)) &&
                                                   (reinterpret_cast<LstNode*>(t)->Shape & SH_FUSED)); },
      [](TREE_NODE*) {});
  if (!g_plans.empty() || fused) {
    TrxLinks* written = TrxSaveLinks();
    TreeWalkPrePost(
        rootp, [](TREE_NODE*) {},
        [tree](TREE_NODE* t) {
          auto* x = reinterpret_cast<LstNode*>(t);
          if (IsINode(x)) trxUpdateStLinks(tree, x);
        });
    if (!TrxLinksAgree(written, true)) TR_INTERNAL("relinked statements differ from the transcribed loops");
    TrxFreeLinks(written);
  }
  bool dump = hilComP && hil_opt_bit(hilComP, hilopt::astidump_t);
  if (dump) {
    listing_printf("\n\n>>> HIL DUMP AFTER CODE TRANSCRIPTION\n");
    PrtStmtList(0, hilComP->FirstStmt, 0);
    listing_flush();
  }
  if (OptionBoolAnywhere(KW_UNROLL) || OptionBoolAnywhere(KW_SCALARREPLACE)) {
    unroll_walk(tree, root, g_plans);
    g_refused.clear();
    if (dump) {
      listing_printf("\n\n>>> HIL DUMP AFTER LOOP UNROLLING\n");
      PrtStmtList(0, hilComP->FirstStmt, 0);
      listing_flush();
    }
  }
  g_plans.clear();
}
