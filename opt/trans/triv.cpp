// Induction variables of a perfect nest's innermost body, rewritten from
// the loops' indexes so that the nest may be reordered (triv.h).
//
// A read of K in the body has the value the Analyzer gives the definition
// that reaches it (the update before it in the trip, or the value at the
// head of the innermost loop) as a linear form over the loops around it;
// the form becomes an expression of the loops' DO indexes.  The nest's
// transcription then writes the old indexes in the new ones, as it does
// for every read of them.  Only forms whose every variable is a DO index
// of those loops or one that nothing in the unit changes are used, so the
// expression has the same value wherever the body is.
#include "opt/trans/triv.h"

#include <algorithm>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trnest.h"
#include "support/tree.h"

namespace {

struct Read {
  uint32_t item;  // the OP_R_VAL of the variable
  uint32_t expr;  // its value from the loops' indexes
};

struct Body {
  LstNode* inner = nullptr;
  std::vector<uint32_t> stmts;  // the assignments of the innermost body
};

// The innermost body of the nest: assignments only (labels and CONTINUEs
// aside), ended by the innermost loop's own exit.
bool body_of(LstNode* outer, int32_t n, Body& b) {
  LstNode* in = outer;
  for (int32_t k = 0; in && k + 1 < n; ++k) in = LstFirstINode(in);
  HilStmt* hs = in ? hilStmt(in->b.LoopStmt) : nullptr;
  if (!hs || hs->STMT_KIND != STMT_KIND_LOOP) return false;
  b.inner = in;
  for (uint32_t s = reinterpret_cast<HilLoopStmt*>(hs)->BodyStmts; s; s = hilStmt(s)->StNext) {
    HilStmt* h = hilStmt(s);
    if (h->STMT_KIND == STMT_KIND_NULL || h->STMT_KIND == STMT_KIND_LABEL) continue;
    if (h->STMT_KIND == STMT_KIND_EXIT) return !h->StNext;
    HilText* x = h->STMT_KIND == STMT_KIND_EVAL ? hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr) : nullptr;
    if (!x || x->OpCode != OP_ASSIGN) return false;
    b.stmts.push_back(s);
  }
  return false;
}

uint32_t eval_expr(uint32_t s) { return reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr; }

bool is_read_of(uint32_t t, uint32_t var) {
  HilText* x = t ? hilText(t) : nullptr;
  return x && x->OpCode == OP_R_VAL && hilTxOpnds(x)[0] == var;
}

// Every item of a text tree, in pre-order.
void items(uint32_t t, std::vector<uint32_t>& out, int depth = 0) {
  if (!t || !hilText(t) || depth > 200) return;
  out.push_back(t);
  std::vector<uint32_t> kids;
  AnTextChildren(t, kids);
  for (uint32_t k : kids) items(k, out, depth + 1);
}

// The update of var: var = var + C, var = C + var or var = var - C, with C
// an integer that no trip of the nest changes.
bool is_update(uint32_t s, uint32_t var, TREE_NODE* outer_loop) {
  HilText* a = hilText(eval_expr(s));
  HilText* r = hilText(hilTxOpnds(a)[1]);
  if (!r || (r->OpCode != OP_ADD && r->OpCode != OP_SUB) || r->TxResultType != DT_LONG_INTEGER) return false;
  uint32_t x = hilTxOpnds(r)[0], y = hilTxOpnds(r)[1];
  uint32_t inc = 0;
  if (is_read_of(x, var)) inc = y;
  else if (r->OpCode == OP_ADD && is_read_of(y, var)) inc = x;
  if (!inc || !hilText(inc) || hilText(inc)->TxResultType != DT_LONG_INTEGER) return false;
  auto names_var = [&](HilText* z) {
    return (z->OpCode == OP_R_VAL || z->OpCode == OP_L_VAL) && hilTxOpnds(z)[0] == var;
  };
  if (AnTextAny(inc, names_var)) return false;
  return IVAIsInvariant(inc, outer_loop) != 0;
}

// A scalar of default integer type whose storage no other name reaches in
// a body of assignments (no pointer, EQUIVALENCE or COMMON; its address
// given to a call or an I/O statement outside the body does not matter).
bool plain_scalar(uint32_t var) {
  HilDict* d = var ? hilDict(var) : nullptr;
  if (!d || d->DictKind != DICT_KIND_VARIABLE || d->DictRank != 0 || d->DictType != DT_LONG_INTEGER) return false;
  HilVariable* v = hilVar(var);
  if (v->Flags & (HV_IsTarget | HV_IsVolatile | HV_IsCommonEquiv | HV_IsComponent)) return false;
  HilDict* o = v->Owner ? hilDict(v->Owner) : nullptr;
  return !(o && (o->DictType == DT_EQUIVALENCE || o->DictType == DT_COMMON));
}

// A variable that no statement of the unit defines (its SSA references
// hold no definition but phis).
bool never_defined(uint32_t v) {
  if (!SsaVarHeads || v >= SsaVarCount) return false;
  for (uint32_t r = SsaVarHeads[v]; r; r = SsaNextRefOfVar(r))
    if ((SsaFlags(r) & SSA_DEF) && !(SsaFlags(r) & SSA_PHI_REF)) return false;
  return true;
}

uint32_t loop_index(LstNode* x) {
  HilStmt* h = x && x->b.LoopStmt ? hilStmt(x->b.LoopStmt) : nullptr;
  if (!h || h->STMT_KIND != STMT_KIND_LOOP) return 0;
  uint32_t iv = reinterpret_cast<HilLoopStmt*>(h)->IndexVar;
  return iv && hilText(iv) ? hilTxOpnds(hilText(iv))[0] : 0;
}

// The value of one read as an expression of the loops' indexes, or 0.
uint32_t read_value(uint32_t item, uint32_t var, const Body& b) {
  if (item > IvaState.LastText) return 0;
  uint32_t u = SsaFirstUseOfText(item);
  if (!u || SsaGetVar(u) != var) return 0;
  uint32_t d = IVAReachingValue(u);
  if (d <= 1 || d > IvaState.LastSsa) return 0;
  IVA_FORM* F = IVAFormOfDef(d);
  TREE_NODE* L = IVALoopOfRef(d);
  if (!F || !L || F->Loops != IVALoopDepth(L)) return 0;
  // The loops of the form are those of the nest and the loops around it,
  // as the loop structure tree has them; their DO indexes may be read.
  std::vector<uint32_t> indexes;
  TREE_NODE* q = L;
  for (LstNode* y = b.inner; y && y->b.Lvl >= 0; y = LstParent(y)) {
    if (!IsINode(y) || !y->Inode || reinterpret_cast<TREE_NODE*>(y->Inode) != q) return 0;
    if (uint32_t v = loop_index(y)) indexes.push_back(v);
    q = TreeGetParent(AnState.IntervalTree, q);
  }
  if ((int32_t)indexes.size() != F->Loops) return 0;
  int32_t flags[32] = {};
  uint32_t e = IVALinearText(F, L, flags);
  if (!e) {
    // A form with no term at all is the constant 0.
    bool zero = true;
    for (int32_t i = 0; i <= F->Loops; ++i)
      if (F->Terms[i].Coef || F->Terms[i].Sym || (F->Terms[i].Flags & SAE_UNKNOWN)) zero = false;
    return zero ? hilCreateIntImm(0).raw() : 0;
  }
  for (int32_t i = 0; i <= F->Loops; ++i)
    if (F->Terms[i].Flags & SAE_UNKNOWN) return 0;
  std::vector<uint32_t> in;
  items(e, in);
  for (uint32_t t : in) {
    HilText* z = hilText(t);
    switch (z->OpCode) {
      case OP_IMMEDIATE: case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_NEG: case OP_PAREN:
      case OP_CONV: case OP_MAX: case OP_MIN:
        break;
      case OP_R_VAL: {
        uint32_t v = hilTxOpnds(z)[0];
        HilDict* dv = hilDict(v);
        if (!dv || dv->DictRank != 0) return 0;
        if (dv->DictKind == DICT_KIND_LITERAL) break;
        if (dv->DictKind != DICT_KIND_VARIABLE || v == var) return 0;
        if (std::find(indexes.begin(), indexes.end(), v) != indexes.end()) break;
        if (!never_defined(v) || (hilVar(v)->Flags & HV_IsVolatile)) return 0;
        break;
      }
      default: return 0;
    }
  }
  uint8_t type = hilText(item)->TxResultType;
  if (hilText(e)->TxResultType != type) e = hilConvertTo(HilTextId(e), type).raw();
  return e;
}

// The reads of var that the nest's innermost body rewrites, when it can.
bool reads_of(LstNode* outer, int32_t n, uint32_t var, std::vector<Read>* out) {
  if (!IVAResultsLive() || !SsaVarHeads || !AnState.IntervalTree || n <= 0 || !plain_scalar(var)) return false;
  Body b;
  if (!body_of(outer, n, b)) return false;
  for (LstNode* y = outer; y; y = y == b.inner ? nullptr : LstFirstINode(y))
    if ((y->Shape & SH_FUSED) || (y->Flags2 & LF2_SPLIT) || loop_index(y) == var) return false;
  TREE_NODE* outer_loop = reinterpret_cast<TREE_NODE*>(outer->Inode);
  if (!outer_loop) return false;
  int updates = 0;
  for (uint32_t s : b.stmts) {
    HilText* a = hilText(eval_expr(s));
    HilText* lhs = hilText(hilTxOpnds(a)[0]);
    bool update = lhs && lhs->OpCode == OP_L_VAL && hilTxOpnds(lhs)[0] == var;
    if (update) {
      if (!is_update(s, var, outer_loop)) return false;
      ++updates;
    }
    // The update's own read of var stays.
    uint32_t own = 0, lhs_item = hilTxOpnds(a)[0];
    if (update) {
      HilText* r = hilText(hilTxOpnds(a)[1]);
      own = is_read_of(hilTxOpnds(r)[0], var) ? hilTxOpnds(r)[0] : hilTxOpnds(r)[1];
    }
    std::vector<uint32_t> in;
    items(eval_expr(s), in);
    for (uint32_t t : in) {
      HilText* z = hilText(t);
      if (z->OpCode == OP_CALL) return false;
      bool names = false;
      uint32_t k = hilTxNumOpnds(HilTextId(t));
      for (uint32_t i = 0; i < k; ++i)
        if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_DI_INDEX && hilTxOpnds(hilText(t))[i] == var)
          names = true;
      if (!names || t == own || (update && t == lhs_item)) continue;
      if (z->OpCode != OP_R_VAL) return false;
      uint32_t e = read_value(t, var, b);
      if (!e) return false;
      if (out) out->push_back(Read{t, e});
    }
  }
  return updates == 1;
}

// Puts each read's expression in place of the read.
void replace(uint32_t t, const std::vector<Read>& m, int depth = 0) {
  if (!t || !hilText(t) || depth > 200) return;
  uint32_t k = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < k; ++i) {
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    uint32_t c = hilTxOpnds(hilText(t))[i];
    bool done = false;
    for (const Read& r : m)
      if (r.item == c) {
        hilTxOpnds(hilText(t))[i] = r.expr;
        done = true;
      }
    if (!done) replace(c, m, depth + 1);
  }
}

}  // namespace

bool TrIvSubstitutable(LstNode* outer, int32_t n, uint32_t var) { return reads_of(outer, n, var, nullptr); }

bool TrIvReady(LstNode* outer) {
  TrNestInfo* info = TrNestIfAny(outer);
  if (!info || info->IvVars.empty() || info->IvDone) return true;
  for (uint32_t v : info->IvVars)
    if (!TrIvSubstitutable(outer, info->IvNestSize, v)) return false;
  return true;
}

void TrIvSubstitute(LstNode* outer) {
  TrNestInfo* info = TrNestIfAny(outer);
  if (!info || info->IvVars.empty() || info->IvDone) return;
  info->IvDone = true;
  std::vector<Read> all;
  for (uint32_t v : info->IvVars) reads_of(outer, info->IvNestSize, v, &all);
  Body b;
  if (all.empty() || !body_of(outer, info->IvNestSize, b)) return;
  for (uint32_t s : b.stmts) replace(eval_expr(s), all);
}
