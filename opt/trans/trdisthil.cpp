// The HIL form of a distributed loop: one DO loop becomes consecutive DO
// loops over the same bounds, each holding the body statements of one
// component in their order, each ended by its own next-iteration exit.
// Only loops whose split is plainly the same program are split: a DO loop
// with plain bounds that no statement of the body can change, whose
// branches stay inside their own new loop.
#include "opt/trans/trdisthil.h"

#include <unordered_map>
#include <unordered_set>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "opt/analyze/anvalnum.h"

namespace {

HilStmt* st(uint32_t s) { return s ? hilStmt(s) : nullptr; }
HilLoopStmt* loop_of(uint32_t s) {
  HilStmt* x = st(s);
  return x && x->STMT_KIND == STMT_KIND_LOOP ? reinterpret_cast<HilLoopStmt*>(x) : nullptr;
}

// Variables read by a bound: true when the bound is made only of
// variables, literals and arithmetic.
bool plain_bound(uint32_t t, std::unordered_set<uint32_t>& vars, int depth = 0) {
  if (!t) return true;
  HilText* x = hilText(t);
  if (!x || depth > 64) return false;
  switch (x->OpCode) {
    case OP_IMMEDIATE: return true;
    case OP_R_VAL: {
      uint32_t v = hilTxOpnds(x)[0];
      HilDict* d = hilDict(v);
      if (!d) return false;
      if (d->DictKind == DICT_KIND_LITERAL) return true;
      if (d->DictKind != DICT_KIND_VARIABLE || d->DictRank != 0) return false;
      HilVariable* hv = hilVar(v);
      if (hv->AliasSet) return false;
      vars.insert(v);
      return true;
    }
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_NEG:
    case OP_PAREN:
    case OP_CONV: {
      uint32_t n = hilTxNumOpnds(HilTextId(t));
      for (uint32_t i = 0; i < n; ++i)
        if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX &&
            !plain_bound(hilTxOpnds(x)[i], vars, depth + 1))
          return false;
      return true;
    }
    default: return false;
  }
}

// Whether a text tree assigns or passes on one of the variables.
bool touches(uint32_t t, const std::unordered_set<uint32_t>& vars, int depth = 0) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!x || depth > 200) return false;
  if ((x->OpCode == OP_L_VAL || x->OpCode == OP_L_SUBSCRIPT || x->OpCode == OP_L_SUBSTRING) &&
      vars.count(hilTxOpnds(x)[0]))
    return true;
  if (x->OpCode == OP_CALL) return true;
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && touches(hilTxOpnds(x)[i], vars, depth + 1))
      return true;
  return false;
}

// Every statement of a list and of the loops inside it.
template <class F>
bool each_stmt(uint32_t head, F f, int depth = 0) {
  for (uint32_t s = head, guard = 0; s && guard < 10000000; s = st(s)->StNext, ++guard) {
    if (!f(s)) return false;
    if (HilLoopStmt* l = loop_of(s))
      if (depth > 64 || !each_stmt(l->BodyStmts, f, depth + 1)) return false;
  }
  return true;
}

bool body_keeps_bounds(uint32_t body, const std::unordered_set<uint32_t>& vars) {
  return each_stmt(body, [&](uint32_t s) {
    HilStmt* x = st(s);
    switch (x->STMT_KIND) {
      case STMT_KIND_EVAL: return !touches(reinterpret_cast<HilEvalStmt*>(x)->EvalExpr, vars);
      case STMT_KIND_LOOP: {
        auto* l = reinterpret_cast<HilLoopStmt*>(x);
        return !touches(l->IndexVar, vars) && !touches(l->InitialExpr, vars) && !touches(l->IncrExpr, vars);
      }
      case STMT_KIND_IO: return false;
      default: return true;
    }
  });
}

// A variable whose every reference the loop's reference lists show: a
// numeric or logical scalar or array that no pointer, EQUIVALENCE, COMMON
// association or structure can reach another way.
//
// Fusion and distribution also take the arrays of an EQUIVALENCE group:
// the reference lists show every reference to the group's storage under
// the group (the callers make sure of it), and the fusion tests and
// distribution's graph pair those references through the storage-
// association test.
bool g_storage_arrays = false;

bool plain_variable(uint32_t v) {
  HilDict* d = v ? hilDict(v) : nullptr;
  if (!d) return false;
  if (d->DictKind == DICT_KIND_LITERAL) return true;
  if (d->DictKind != DICT_KIND_VARIABLE) return false;
  HilVariable* hv = hilVar(v);
  // An allocatable array's own pointer reaches nothing but the array.
  bool allocatable = d->DictType == DT_POINTER && (hv->Flags & HV_IsAllocatable);
  if (!allocatable && (d->DictType < DT_BYTE_INTEGER || d->DictType > DT_EXTENDED_LOGICAL)) return false;
  HilDict* o = hv->Owner ? hilDict(hv->Owner) : nullptr;
  if (g_storage_arrays && o && o->DictType == DT_EQUIVALENCE && d->DictRank >= 1 && hv->CLASS != CLASS_DUMMY_ARG &&
      !(hv->Flags & (HV_IsTarget | HV_IsVolatile | HV_IsAddress)))
    return true;
  if (hv->Flags & (HV_IsTarget | HV_IsVolatile | HV_IsCommonEquiv | HV_IsComponent | HV_IsAddress)) return false;
  if (o && (o->DictType == DT_EQUIVALENCE || o->DictType == DT_COMMON || o->DictType == DT_DERIVED_TYPE ||
            o->DictType == DT_UNION))
    return false;
  return true;
}

// The base of an element of an allocatable array: the array's own
// pointer, read whole (its text has the array's rank).
bool allocatable_base(uint32_t t) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!x || (x->OpCode != OP_R_VAL && x->OpCode != OP_L_VAL)) return false;
  uint32_t v = hilTxOpnds(x)[0];
  HilDict* d = v ? hilDict(v) : nullptr;
  return d && d->DictKind == DICT_KIND_VARIABLE && d->DictType == DT_POINTER &&
         (hilVar(v)->Flags & HV_IsAllocatable) && plain_variable(v);
}

// An expression made only of plain variables, constants, arithmetic,
// comparisons and intrinsic functions, all of rank 0 (an element of an
// allocatable array is reached through its pointer, whose text has the
// array's rank).
bool plain_text(uint32_t t, int depth = 0) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!x || depth > 200 || x->TxResultRank != 0) return false;
  uint32_t base = 0;
  switch (x->OpCode) {
    case OP_IMMEDIATE: return true;
    case OP_L_VAL:
    case OP_R_VAL:
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
      if (!plain_variable(hilTxOpnds(x)[0])) return false;
      if (allocatable_base(hilTxOpnds(x)[1])) base = hilTxOpnds(x)[1];
      break;
    case OP_INTRINSIC:
    case OP_ABS: case OP_ADD: case OP_DIV: case OP_EXP: case OP_MAX: case OP_MIN: case OP_MOD: case OP_MUL:
    case OP_NEG: case OP_REM: case OP_ROUND: case OP_SUB: case OP_AND: case OP_XOR: case OP_INV: case OP_OR:
    case OP_EQ: case OP_NE: case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_NOT: case OP_CAND:
    case OP_COR: case OP_CONV: case OP_PAREN: case OP_COMMA:
      break;
    default: return false;
  }
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t k = hilTxOpndKind(HilTextId(t), (int32_t)i);
    uint32_t o = hilTxOpnds(x)[i];
    if (k == DATA_TYPE_TX_INDEX && o && o != base && !plain_text(o, depth + 1)) return false;
  }
  return true;
}

// Statements whose effects the reference lists show in full.
bool plain_statement(uint32_t s) {
  HilStmt* x = st(s);
  switch (x->STMT_KIND) {
    case STMT_KIND_EVAL: {
      uint32_t e = reinterpret_cast<HilEvalStmt*>(x)->EvalExpr;
      HilText* a = e ? hilText(e) : nullptr;
      if (!a || a->OpCode != OP_ASSIGN) return false;
      return plain_text(hilTxOpnds(a)[0]) && plain_text(hilTxOpnds(a)[1]);
    }
    case STMT_KIND_FLOW: {
      auto* f = reinterpret_cast<HilFlowStmt*>(x);
      if (f->FlowExpr && !plain_text(f->FlowExpr)) return false;
      for (uint16_t c = 0; c < f->NbrOfCases; ++c) {
        HilCase k = hilFlowCases(f)[c];
        if ((k.LowValue && !plain_text(k.LowValue)) || (k.HighValue && !plain_text(k.HighValue))) return false;
      }
      return true;
    }
    case STMT_KIND_LOOP: {
      auto* l = reinterpret_cast<HilLoopStmt*>(x);
      if (x->SRC_KIND != SRC_KIND_F_DO || l->InitialExpr || l->WhileExpr || l->IncrExpr || l->UntilExpr ||
          l->BeforeStmts || l->AfterStmts || l->NbrOfLocalVars)
        return false;
      return plain_text(l->IndexVar) && plain_text(l->InitialVal) && plain_text(l->FinalVal) &&
             (!l->StepVal || plain_text(l->StepVal));
    }
    case STMT_KIND_EXIT: return reinterpret_cast<HilExitStmt*>(x)->EXIT_KIND == EXIT_KIND_NEXT_ITER;
    case STMT_KIND_LABEL:
    case STMT_KIND_NULL: return true;
    default: return false;
  }
}

}  // namespace

bool TrPlainStatement(uint32_t s) {
  g_storage_arrays = true;
  bool ok = plain_statement(s);
  g_storage_arrays = false;
  return ok;
}

bool TrDistCanSplitHil(uint32_t loop_stmt, const std::vector<std::vector<uint32_t>>& groups) {
  HilLoopStmt* l = loop_of(loop_stmt);
  if (!l || l->h.SRC_KIND != SRC_KIND_F_DO || !l->IndexVar || !l->InitialVal || !l->FinalVal) return false;
  if (l->InitialExpr || l->WhileExpr || l->IncrExpr || l->UntilExpr || l->BeforeStmts || l->AfterStmts ||
      l->NbrOfLocalVars || (l->Flags & (HL_IS_PARALLEL | HL_BEFORE_LOCK | HL_AFTER_LOCK)))
    return false;
  if (groups.size() < 2) return false;
  // The body: direct statements, the last one the loop's own exit.
  std::unordered_map<uint32_t, size_t> where;  // statement -> its new loop
  uint32_t last = 0;
  for (uint32_t s = l->BodyStmts, guard = 0; s && guard < 10000000; s = st(s)->StNext, ++guard) {
    where[s] = 0;
    last = s;
  }
  HilStmt* ls = st(last);
  if (!ls || ls->STMT_KIND != STMT_KIND_EXIT) return false;
  auto* ex = reinterpret_cast<HilExitStmt*>(ls);
  if (ex->EXIT_KIND != EXIT_KIND_NEXT_ITER || ex->StartStmt != loop_stmt) return false;
  for (size_t k = 0; k < groups.size(); ++k)
    for (uint32_t s : groups[k]) {
      auto it = where.find(s);
      if (it == where.end() || s == last) return false;
      it->second = k;
    }
  // Every statement, nested ones too, must be one whose effects the
  // dependence graph shows.
  g_storage_arrays = true;
  bool plain = each_stmt(l->BodyStmts, [](uint32_t t) { return plain_statement(t); });
  g_storage_arrays = false;
  if (!plain) return false;
  // Only statements that do work or nothing; no other exit.
  for (auto& [s, k] : where) {
    HilStmt* x = st(s);
    if (s != last && x->STMT_KIND == STMT_KIND_EXIT) return false;
    if (x->STMT_KIND == STMT_KIND_IO || x->STMT_KIND == STMT_KIND_BLOCK || x->STMT_KIND == STMT_KIND_ENTER)
      return false;
  }
  // The bounds are evaluated again by every new loop.
  std::unordered_set<uint32_t> vars;
  if (!plain_bound(l->InitialVal, vars) || !plain_bound(l->FinalVal, vars) || !plain_bound(l->StepVal, vars))
    return false;
  HilText* iv = hilText(l->IndexVar);
  if (!iv || iv->OpCode != OP_L_VAL) return false;
  vars.insert(hilTxOpnds(iv)[0]);
  if (!body_keeps_bounds(l->BodyStmts, vars)) return false;
  // Branches stay inside their own new loop: every statement, nested ones
  // too, belongs to the new loop of the body statement that holds it.
  std::unordered_map<uint32_t, size_t> owner;
  for (auto& [s, k] : where) {
    size_t group = k;
    each_stmt(s, [&](uint32_t t) {
      owner[t] = group;
      return true;
    });
    // each_stmt walks on along the list: only s's own subtree counts.
    for (uint32_t t = st(s)->StNext; t; t = st(t)->StNext) owner.erase(t);
    owner[s] = group;
  }
  for (auto& [s, k] : where) {
    size_t group = k;
    HilLoopStmt* inner = loop_of(s);
    std::vector<uint32_t> mine{s};
    if (inner) each_stmt(inner->BodyStmts, [&](uint32_t t) {
        mine.push_back(t);
        return true;
      });
    for (uint32_t t : mine) {
      HilStmt* x = st(t);
      if (x->STMT_KIND != STMT_KIND_FLOW) continue;
      auto* f = reinterpret_cast<HilFlowStmt*>(x);
      std::vector<uint32_t> targets;
      if (f->DefaultStmt) targets.push_back(f->DefaultStmt);
      for (uint16_t c = 0; c < f->NbrOfCases; ++c) targets.push_back(hilFlowCases(f)[c].TargetStmt);
      for (uint32_t target : targets) {
        auto it = owner.find(target);
        if (it == owner.end() || it->second != group) return false;
      }
    }
  }
  return true;
}

std::vector<TrSplitLoop> TrDistSplitHil(uint32_t loop_stmt, const std::vector<std::vector<uint32_t>>& groups) {
  std::vector<TrSplitLoop> made;
  HilLoopStmt* l = loop_of(loop_stmt);
  if (!l) return made;
  uint32_t exit_stmt = 0;
  for (uint32_t s = l->BodyStmts; s; s = st(s)->StNext) exit_stmt = s;
  uint32_t prev = loop_stmt;
  for (size_t k = 1; k < groups.size(); ++k) {
    HilStmtId nl = hilCreateLoopStmt(SRC_KIND_F_DO);
    l = loop_of(loop_stmt);
    auto* n = reinterpret_cast<HilLoopStmt*>(hilStmt(nl.raw()));
    n->h.Flags = l->h.Flags;
    n->IndexVar = hilCopyTextTree(HilTextId(l->IndexVar)).raw();
    n = reinterpret_cast<HilLoopStmt*>(hilStmt(nl.raw()));
    l = loop_of(loop_stmt);
    n->InitialVal = hilCopyTextTree(HilTextId(l->InitialVal)).raw();
    n = reinterpret_cast<HilLoopStmt*>(hilStmt(nl.raw()));
    l = loop_of(loop_stmt);
    n->FinalVal = hilCopyTextTree(HilTextId(l->FinalVal)).raw();
    n = reinterpret_cast<HilLoopStmt*>(hilStmt(nl.raw()));
    l = loop_of(loop_stmt);
    n->StepVal = l->StepVal ? hilCopyTextTree(HilTextId(l->StepVal)).raw() : 0;
    n = reinterpret_cast<HilLoopStmt*>(hilStmt(nl.raw()));
    l = loop_of(loop_stmt);
    n->Flags = l->Flags;
    // The body keeps the bound variables as they are, so the copies compute
    // the values the original bounds computed: they share their numbers.
    AnShareValueNumbers(l->IndexVar, n->IndexVar);
    AnShareValueNumbers(l->InitialVal, n->InitialVal);
    AnShareValueNumbers(l->FinalVal, n->FinalVal);
    AnShareValueNumbers(l->StepVal, n->StepVal);
    HilStmtId ne = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, nl);
    hilStmt(ne.raw())->Flags = hilStmt(exit_stmt)->Flags;
    if (StmtLoc* locs = hilStmtLocs()) {
      locs[nl.raw()] = locs[loop_stmt];
      locs[ne.raw()] = locs[exit_stmt];
    }
    // The new loop after the previous one, in the list that holds them.
    HilStmt* p = hilStmt(prev);
    HilStmt* s = hilStmt(nl.raw());
    s->StNext = p->StNext;
    if (HilStmt* after = st(p->StNext)) after->StPrev = nl.raw();
    p->StNext = nl.raw();
    s->StPrev = prev;
    // Its body: the group's statements in order, then its exit.
    uint32_t tail = 0;
    for (uint32_t b : groups[k]) {
      hilUnlinkLoopBodyStmt(HilStmtId(b), HilStmtId(loop_stmt));
      hilInsertLoopBodyStmt(HilStmtId(b), nl, HilStmtId(tail));
      tail = b;
    }
    hilInsertLoopBodyStmt(ne, nl, HilStmtId(tail));
    made.push_back({nl.raw(), ne.raw()});
    prev = nl.raw();
  }
  return made;
}
