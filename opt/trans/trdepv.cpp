// The dependence vectors of a perfect nest for the transformation passes.
// With the SSA form's dependence services registered the nest's vectors
// come from the reference lists; without them a small test reads the HIL
// of the nest's innermost body: every statement must be an assignment,
// scalars may not be defined, and each pair of references to one array is
// compared dimension by dimension on affine subscripts.
#include "opt/trans/trdepv.h"
#include "opt/trans/trnest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/dd/ddio.h"
#include "opt/trans/trexpr.h"
#include "opt/trans/triv.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

std::vector<DepVectorElem> g_col;
int32_t g_n = 0;
// The constant step of each loop of the nest (0: not a constant).
int64_t g_step[DV_MAX_LEN];

void collect(int32_t n, const DepVectorElem* v) {
  bool all_eq = true;
  for (int32_t i = 0; i < n; ++i)
    if (v[i] != DV_EQ) all_eq = false;
  if (all_eq) return;
  for (size_t p = 0; p + (size_t)n <= g_col.size(); p += (size_t)n)
    if (memcmp(g_col.data() + p, v, (size_t)n) == 0) return;
  g_col.insert(g_col.end(), v, v + n);
}

void every_direction() {
  DepVectorElem v[DV_MAX_LEN];
  memset(v, DV_STAR, (size_t)g_n);
  ExpandDepVector(g_n, v, 2, collect);
}

struct Ref {
  uint32_t text;
  uint32_t var;
  bool def;
};

// Collects the array references of an expression; false for a reference
// the test cannot read (a call, a pointer, an indirect or a scalar index
// of the nest on the left).
bool refs_of(uint32_t t, std::vector<Ref>& out, bool lhs) {
  HilText* x = hilText(t);
  if (!x) return true;
  if (x->TxResultRank != 0) return false;  // an array value
  switch (x->OpCode) {
    case OP_IMMEDIATE: return true;
    case OP_L_VAL:
    case OP_R_VAL: {
      HilDict* d = hilDict(hilTxOpnds(x)[0]);
      if (!d) return false;
      if (d->DictKind == DICT_KIND_LITERAL) return true;
      if (lhs || x->OpCode == OP_L_VAL) return false;  // a scalar defined in the nest
      auto* v = reinterpret_cast<HilVariable*>(d);
      // A whole array read, or a volatile variable, is not followed.
      if (d->DictKind != DICT_KIND_VARIABLE || d->DictRank != 0 || (v->Flags & HV_IsVolatile)) return false;
      return true;
    }
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT: {
      uint32_t* o = hilTxOpnds(x);
      HilDict* d = hilDict(o[0]);
      if (!d || d->DictKind != DICT_KIND_VARIABLE || o[1]) return false;
      auto* v = reinterpret_cast<HilVariable*>(d);
      if (v->Flags & (HV_IsVolatile | HV_IsTarget)) return false;
      out.push_back(Ref{t, o[0], x->OpCode == OP_L_SUBSCRIPT});
      for (uint32_t i = 0; i < o[3]; ++i)
        if (!refs_of(o[4 + i], out, false)) return false;
      return true;
    }
    case OP_CALL:
    case OP_L_INDIRECT:
    case OP_R_INDIRECT:
    case OP_L_SUBSTRING:
    case OP_R_SUBSTRING:
    case OP_L_TEMP:
    case OP_R_TEMP: return false;
    case OP_INTRINSIC: {
      uint32_t* o = hilTxOpnds(x);
      for (uint32_t i = 0; i < o[3]; ++i)
        if (!refs_of(o[4 + i], out, false)) return false;
      return true;
    }
    // Operations on values; any other item (a section, a constructor, a
    // comma expression, ...) is not followed.
    case OP_ABS: case OP_ADD: case OP_DIV: case OP_EXP: case OP_MAX: case OP_MIN: case OP_MOD: case OP_MUL:
    case OP_NEG: case OP_REM: case OP_ROUND: case OP_SUB: case OP_ASL: case OP_ASR: case OP_LSL: case OP_LSR:
    case OP_AND: case OP_XOR: case OP_INV: case OP_OR: case OP_EQ: case OP_NE: case OP_LT: case OP_GT:
    case OP_LE: case OP_GE: case OP_NOT: case OP_CAND: case OP_COR: case OP_CONV: case OP_PAREN: break;
    default: return false;
  }
  uint32_t k = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < k; ++i) {
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    if (!refs_of(hilTxOpnds(x)[i], out, false)) return false;
  }
  return true;
}

bool aliased(uint32_t var) {
  auto* v = hilVar(var);
  return v->AliasSet != 0 || (v->Flags & HV_IsTarget);
}

// The vector of a pair of references to one array: a distance where one
// dimension fixes it, '*' elsewhere; false when the pair never meets.
bool pair_vector(const Ref& a, const Ref& b, const uint32_t* idx, DepVectorElem* v) {
  int64_t dist[DV_MAX_LEN];
  bool known[DV_MAX_LEN] = {};
  uint32_t* oa = hilTxOpnds(hilText(a.text));
  uint32_t* ob = hilTxOpnds(hilText(b.text));
  if (a.var == b.var && oa[3] == ob[3]) {
    for (uint32_t d = 0; d < oa[3]; ++d) {
      TrLinear la, lb;
      if (!TrLinearForm(oa[4 + d], g_n, idx, &la) || !TrLinearForm(ob[4 + d], g_n, idx, &lb)) continue;
      if (!TrSameSymbolic(la, lb)) continue;
      bool same = true;
      int nz = 0, k = -1;
      for (int32_t i = 0; i < g_n; ++i) {
        if (la.Coef[i] != lb.Coef[i]) same = false;
        if (la.Coef[i]) {
          ++nz;
          k = i;
        }
      }
      if (!same) continue;
      int64_t diff = la.Const - lb.Const;  // coef * (i_b - i_a) = diff
      if (nz == 0) {
        if (diff != 0) return false;
        continue;
      }
      if (nz > 1) continue;
      int64_t c = la.Coef[k];
      if (diff % c != 0) return false;
      int64_t dk = diff / c;  // in values of the index
      // In trips of the loop: a difference that is no multiple of the step
      // never meets; an unknown step leaves the distance unknown.
      if (!g_step[k]) continue;
      if (dk % g_step[k] != 0) return false;
      dk /= g_step[k];
      if (known[k] && dist[k] != dk) return false;
      known[k] = true;
      dist[k] = dk;
    }
  }
  for (int32_t i = 0; i < g_n; ++i) {
    if (!known[i]) v[i] = DV_STAR;
    else if (dist[i] > DV_MAX_DIST) v[i] = DV_LT;
    else if (dist[i] < -DV_MAX_DIST) v[i] = DV_GT;
    else v[i] = (DepVectorElem)dist[i];
  }
  return true;
}

}  // namespace

DepVectorElem* TrNestDepVectorsFromHil(LstNode* outer, int32_t n) {
  g_col.clear();
  g_n = n;
  uint32_t idx[DV_MAX_LEN] = {};
  LstNode* in = outer;
  bool ok = n > 0 && n <= DV_MAX_LEN;
  for (int32_t k = 0; ok && k < n; ++k) {
    auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(in->b.LoopStmt));
    if (!l || l->h.STMT_KIND != STMT_KIND_LOOP || !l->IndexVar) {
      ok = false;
      break;
    }
    idx[k] = hilTxOpnds(hilText(l->IndexVar))[0];
    int32_t st = 1;
    g_step[k] = (!l->StepVal || GetConstValue(l->StepVal, &st)) ? st : 0;
    if (k + 1 < n) {
      LstNode* c = nullptr;
      for (LstNode* x = LstFirst(in); x; x = LstNext(x))
        if (IsINode(x)) {
          c = x;
          break;
        }
      if (!c) ok = false;
      in = c;
    }
  }
  std::vector<Ref> refs;
  if (ok) {
    auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(in->b.LoopStmt));
    for (uint32_t s = l->BodyStmts; s && ok; s = hilStmt(s)->StNext) {
      HilStmt* h = hilStmt(s);
      if (h->STMT_KIND == STMT_KIND_EXIT) {
        auto* e = reinterpret_cast<HilExitStmt*>(h);
        ok = e->EXIT_KIND == EXIT_KIND_NEXT_ITER && e->StartStmt == in->b.LoopStmt && !h->StNext;
        continue;
      }
      if (h->STMT_KIND == STMT_KIND_NULL || h->STMT_KIND == STMT_KIND_LABEL) continue;
      if (h->STMT_KIND != STMT_KIND_EVAL) {
        ok = false;
        break;
      }
      HilText* x = hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr);
      if (!x || x->OpCode != OP_ASSIGN) {
        ok = false;
        break;
      }
      uint32_t* o = hilTxOpnds(x);
      HilText* lhs = hilText(o[0]);
      if (!lhs || lhs->OpCode != OP_L_SUBSCRIPT) {
        ok = false;
        break;
      }
      ok = refs_of(o[0], refs, true) && refs_of(o[1], refs, false);
    }
  }
  if (!ok) {
    if (n > 0 && n <= DV_MAX_LEN) every_direction();
  } else {
    for (size_t i = 0; i < refs.size(); ++i)
      for (size_t j = i; j < refs.size(); ++j) {
        const Ref &a = refs[i], &b = refs[j];
        if (!a.def && !b.def) continue;
        if (a.var != b.var && !aliased(a.var) && !aliased(b.var)) continue;
        DepVectorElem v[DV_MAX_LEN];
        if (!pair_vector(a, b, idx, v)) continue;
        ExpandDepVector(n, v, 2, collect);
      }
  }
  int32_t m = n > 0 ? n : 1;
  auto* out = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)(g_col.size() + (size_t)m), LT_ASTI_T, "DepVectorElem"));
  if (!g_col.empty()) memcpy(out, g_col.data(), g_col.size());
  memset(out + g_col.size(), DV_END, (size_t)m);
  return out;
}

namespace {

// The scalar reads of an expression (subscripts included).
void scalar_reads(uint32_t t, std::vector<uint32_t>& out) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!x) return;
  if (x->OpCode == OP_R_VAL) {
    HilDict* d = hilDict(hilTxOpnds(x)[0]);
    if (d && d->DictKind == DICT_KIND_VARIABLE && d->DictRank == 0) out.push_back(hilTxOpnds(x)[0]);
    return;
  }
  std::vector<uint32_t> kids;
  AnTextChildren(t, kids);
  for (uint32_t k : kids) scalar_reads(k, out);
}

// Whether the innermost body of the nest reads a scalar that the body
// defines before the body defines it: the value then flows from one
// iteration to the next (a counter, a running sum), which the vectors of
// the array references do not show.  A statement other than an assignment
// counts as such a read when the body defines any scalar.  An induction
// variable whose reads the body can have rewritten from the loops'
// indexes (triv.h) is left out, and put in ivs.
bool scalar_carried(LstNode* outer, int32_t n, std::vector<uint32_t>& ivs) {
  LstNode* in = outer;
  for (int32_t k = 0; in && k + 1 < n; ++k) {
    LstNode* c = nullptr;
    for (LstNode* x = LstFirst(in); x; x = LstNext(x))
      if (IsINode(x)) {
        c = x;
        break;
      }
    in = c;
  }
  HilStmt* hs = in ? hilStmt(in->b.LoopStmt) : nullptr;
  if (!hs || hs->STMT_KIND != STMT_KIND_LOOP) return false;
  std::vector<uint32_t> defined, reads_before;
  bool opaque = false;
  for (uint32_t s = reinterpret_cast<HilLoopStmt*>(hs)->BodyStmts; s; s = hilStmt(s)->StNext) {
    HilStmt* h = hilStmt(s);
    if (h->STMT_KIND == STMT_KIND_NULL || h->STMT_KIND == STMT_KIND_LABEL || h->STMT_KIND == STMT_KIND_EXIT) continue;
    HilText* x = h->STMT_KIND == STMT_KIND_EVAL ? hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr) : nullptr;
    if (!x || x->OpCode != OP_ASSIGN) {
      opaque = true;
      continue;
    }
    uint32_t* o = hilTxOpnds(x);
    std::vector<uint32_t> r;
    scalar_reads(o[1], r);
    HilText* lhs = hilText(o[0]);
    if (lhs && lhs->OpCode != OP_L_VAL) scalar_reads(o[0], r);
    for (uint32_t v : r)
      if (std::find(defined.begin(), defined.end(), v) == defined.end()) reads_before.push_back(v);
    if (lhs && lhs->OpCode == OP_L_VAL) defined.push_back(hilTxOpnds(lhs)[0]);
  }
  if (opaque && !defined.empty()) return true;
  for (uint32_t v : reads_before)
    if (std::find(defined.begin(), defined.end(), v) != defined.end() &&
        std::find(ivs.begin(), ivs.end(), v) == ivs.end()) {
      if (!TrIvSubstitutable(outer, n, v)) return true;
      ivs.push_back(v);
    }
  return false;
}

}  // namespace

DepVectorElem* TrNestDepVectors(TREE* lst, LstNode* outer, int32_t n) {
  DepVectorElem* list = DDSsa.GetText && DDSsa.RefKind ? ComputeNestDepVectors(lst, n, &outer->b)
                                                       : TrNestDepVectorsFromHil(outer, n);
  std::vector<uint32_t> ivs;
  bool carried = n > 0 && n <= DV_MAX_LEN && scalar_carried(outer, n, ivs);
  TrNestInfo& info = TrNest(outer);
  info.IvVars = carried ? std::vector<uint32_t>{} : ivs;
  info.IvNestSize = n;
  info.IvDone = false;
  if (!carried) return list;
  // A scalar carried from iteration to iteration orders them all.
  g_col.clear();
  g_n = n;
  for (const DepVectorElem* v = list; v && v[0] != DV_END; v += n) g_col.insert(g_col.end(), v, v + n);
  every_direction();
  auto* out = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)(g_col.size() + (size_t)n), LT_ASTI_T, "DepVectorElem"));
  if (!g_col.empty()) memcpy(out, g_col.data(), g_col.size());
  memset(out + g_col.size(), DV_END, (size_t)n);
  return out;
}

namespace {

void defined_vars(LstNode* n, std::vector<uint32_t>& out) {
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) {
    if (IsINode(c)) {
      HilStmt* h = hilStmt(c->b.LoopStmt);
      if (h && h->STMT_KIND == STMT_KIND_LOOP && reinterpret_cast<HilLoopStmt*>(h)->IndexVar)
        out.push_back(hilTxOpnds(hilText(reinterpret_cast<HilLoopStmt*>(h)->IndexVar))[0]);
      defined_vars(c, out);
      continue;
    }
    HilStmt* h = hilStmt(c->b.Stmt);
    if (!h || h->STMT_KIND != STMT_KIND_EVAL) continue;
    HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr);
    if (!a || a->OpCode != OP_ASSIGN) continue;
    HilText* l = hilText(hilTxOpnds(a)[0]);
    if (l && l->OpCode == OP_L_VAL) out.push_back(hilTxOpnds(l)[0]);
  }
}

bool invariant_bound(uint32_t t, const std::vector<uint32_t>& defs, int depth = 0) {
  HilText* x = hilText(t);
  if (!x || depth > 64 || x->TxResultRank != 0) return false;
  int32_t v = 0;
  if (GetConstValue(t, &v)) return true;
  switch (x->OpCode) {
    case OP_R_VAL: {
      uint32_t d = hilTxOpnds(x)[0];
      HilDict* e = hilDict(d);
      if (!e || e->DictRank != 0) return false;
      if (e->DictKind == DICT_KIND_LITERAL) return true;
      if (e->DictKind != DICT_KIND_VARIABLE || (reinterpret_cast<HilVariable*>(e)->Flags & HV_IsVolatile)) return false;
      for (uint32_t w : defs)
        if (w == d) return false;
      return true;
    }
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_NEG: case OP_CONV: case OP_MOD: case OP_MAX:
    case OP_MIN: case OP_PAREN: case OP_ABS: break;
    default: return false;
  }
  uint32_t k = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < k; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && !invariant_bound(hilTxOpnds(x)[i], defs, depth + 1))
      return false;
  return true;
}

}  // namespace

bool TrInnerBoundsInvariant(LstNode* outer, LstNode* inner) {
  HilStmt* h = hilStmt(inner->b.LoopStmt);
  if (!h || h->STMT_KIND != STMT_KIND_LOOP) return false;
  auto* l = reinterpret_cast<HilLoopStmt*>(h);
  int32_t st = 0;
  if (!l->InitialVal || !l->FinalVal || (l->StepVal && !GetConstValue(l->StepVal, &st))) return false;
  std::vector<uint32_t> defs;
  defined_vars(outer, defs);
  for (uint32_t t : {l->InitialVal, l->FinalVal}) {
    HilText* x = hilText(t);
    if (!x || x->TxResultType != DT_LONG_INTEGER || !invariant_bound(t, defs)) return false;
  }
  return true;
}

DepVectorElem* TrCachedNestDepVectors(TREE* lst, LstNode* outer, int32_t n) {
  TrNestInfo& info = TrNest(outer);
  if (!info.HaveDepVectors) {
    info.DepVectors = TrNestDepVectors(lst, outer, n);
    info.HaveDepVectors = true;
  }
  return info.DepVectors;
}
