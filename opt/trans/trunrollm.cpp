// The unrolling phase of transcription: every loop of a nest whose unroll
// factor is 2 or more is unrolled (completely when its constant trip count
// is at most the factor, without remainder when the factor divides it, with
// a remainder nest otherwise), the copies of the innermost body carrying
// the index offsets; then the replacement tables become HIL.
#include <cstdint>

#include "hil/hilcom.h"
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

enum { KW_PARALLEL = 51, KW_OPTLEVEL = 114 };

HilStmt* st(uint32_t s) { return hilStmt(s); }
HilLoopStmt* loop_of(uint32_t s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s)); }
HilExitStmt* exit_of(uint32_t s) { return reinterpret_cast<HilExitStmt*>(hilStmt(s)); }
uint32_t cp(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

bool is_exit_of(uint32_t s, uint32_t l) {
  HilStmt* h = st(s);
  return h && h->STMT_KIND == STMT_KIND_EXIT && exit_of(s)->EXIT_KIND == EXIT_KIND_NEXT_ITER &&
         exit_of(s)->StartStmt == l && !h->StNext;
}

bool int_scalar(uint32_t t) { return !t || (hilText(t)->TxResultType == DT_LONG_INTEGER && hilText(t)->TxResultRank == 0); }

uint32_t assign(uint32_t index, uint32_t value, uint32_t loc) {
  uint32_t lhs = hilChangeTxSide(HilTextId(cp(index)), 1).raw();
  uint32_t a = hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, lhs, value).raw();
  hilText(a)->TxResultRank = 0;
  uint32_t s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(a)).raw();
  hilStmtLocs()[s] = hilStmtLocs()[loc];
  return s;
}

uint32_t ScaleStep(uint32_t s, int32_t f) {
  int32_t v = 1;
  if (!s || GetConstValue(s, &v)) {
    int64_t p = (int64_t)f * v;
    if (p == (int32_t)p) return ImmExpr((int32_t)p);
  }
  return MulExprs(ImmExpr(f), s ? cp(s) : ImmExpr(1));
}

uint32_t AdjustFinalValue(uint32_t e, uint32_t s, int32_t f) {
  int32_t ev = 0, sv = 1;
  bool sc = !s || GetConstValue(s, &sv);
  if (sc && GetConstValue(e, &ev)) {
    int64_t r = (int64_t)ev - (int64_t)sv * (f - 1);
    if (r == (int32_t)r) return ImmExpr((int32_t)r);
  }
  uint32_t d = sc ? ImmExpr(sv * (f - 1)) : MulExprs(cp(s), ImmExpr(f - 1));
  return SubExprs(cp(e), d);
}

// The index-recovery statements at the head of the body and the entries
// whose first reference reads what they define.  A recovery may read a
// variable that an earlier recovery defines (an old index recovered from a
// normalised loop counter, itself recovered from the new indexes), so an
// entry takes every recovery its reference needs, directly or through
// another, in the order of the body.
void FindIndexInitDefs() {
  UnrollWork& w = *g_unr;
  std::vector<std::pair<uint32_t, uint32_t>> defs;  // statement, variable
  for (int32_t i = 0; i < w.lead && i < (int32_t)w.body.st.size(); ++i) {
    uint32_t s = w.body.st[(size_t)i];
    HilText* a = st(s)->STMT_KIND == STMT_KIND_EVAL ? hilText(reinterpret_cast<HilEvalStmt*>(st(s))->EvalExpr) : nullptr;
    HilText* l = a && a->OpCode == OP_ASSIGN ? hilText(hilTxOpnds(a)[0]) : nullptr;
    if (!l || l->OpCode != OP_L_VAL) {
      TrNumberedError(__FILE_NAME__, 4);
      continue;
    }
    defs.emplace_back(s, hilTxOpnds(l)[0]);
  }
  if (defs.empty()) return;
  auto reads = [&](uint32_t t, std::vector<uint32_t>& out) {
    std::vector<bool> need(defs.size(), false);
    std::vector<uint32_t> todo{t}, kids;
    while (!todo.empty()) {
      uint32_t x = todo.back();
      todo.pop_back();
      HilText* h = hilText(x);
      if (!h) continue;
      if (h->OpCode == OP_R_VAL)
        for (size_t d = 0; d < defs.size(); ++d)
          if (!need[d] && defs[d].second == hilTxOpnds(h)[0]) {
            need[d] = true;
            HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(st(defs[d].first))->EvalExpr);
            todo.push_back(hilTxOpnds(a)[1]);
          }
      AnTextChildren(x, kids);
      todo.insert(todo.end(), kids.begin(), kids.end());
    }
    for (size_t d = 0; d < defs.size(); ++d)
      if (need[d]) {
        bool have = false;
        for (uint32_t o : out) have = have || o == defs[d].first;
        if (!have) out.push_back(defs[d].first);
      }
  };
  for (int32_t e = 1; e <= UnrTableCount(w.info->ScalarRepTable); ++e) {
    ScalarRepEntry* x = UnrSr(e);
    if (x->Refs && ShelfCount(x->Refs)) reads(UnrRef(x->Refs, 0)->Text, w.srDefs[(size_t)e]);
  }
  for (int32_t e = 1; e <= UnrTableCount(w.info->DivideRepTable); ++e) reads(UnrDr(e)->DivOpTxt, w.drDefs[(size_t)e]);
}

// A completely unrolled parallel level leaves its private variables to the
// nearest enclosing loop that stays.
void MergeUnrolledLocals() {
  UnrollWork& w = *g_unr;
  transcriptionTable_* xt = w.info->Xscript;
  if (!xt) return;
  std::vector<int32_t> pending;
  int32_t sum = 0;
  for (int32_t k = w.n - 1; k >= 0; --k) {
    if (k >= xt->newNumLoops || !xt->parallel[k]) continue;
    HilLoopStmt* q = loop_of(w.M[(size_t)k]);
    int32_t a = q->NbrOfLocalVars;
    if (w.CompletelyUnrolled[k]) {
      if (a > 0) {
        pending.insert(pending.begin(), k);
        sum += a;
      }
      continue;
    }
    // Transcription gives a parallel loop room for 50 further locals.
    if (sum > 0 && a + sum <= 50) {
      for (int32_t p : pending) {
        HilLoopStmt* from = loop_of(w.M[(size_t)p]);
        for (uint16_t i = 0; i < from->NbrOfLocalVars; ++i) hilTail(q)[q->NbrOfLocalVars++] = hilTail(from)[i];
      }
      pending.clear();
    }
    sum = 0;
  }
}

enum Case { KEEP = 0, COMPLETE = 1, NO_REMAINDER = 2, REMAINDER = 3 };

// The remainder nest of level k: copies of the loops from k inwards around
// a plain copy of the body as it stands; it starts where the main loop
// leaves its index.
uint32_t remainder_nest(int32_t k) {
  UnrollWork& w = *g_unr;
  int32_t n = w.n;
  w.level = k;
  std::vector<uint32_t> L((size_t)n, 0), X((size_t)n, 0);
  HilLoopStmt* m = loop_of(w.M[(size_t)k]);
  L[(size_t)k] = hilCreateLoopStmt(st(w.M[(size_t)k])->SRC_KIND).raw();
  hilStmtLocs()[L[(size_t)k]] = hilStmtLocs()[w.M[(size_t)k]];
  m = loop_of(w.M[(size_t)k]);
  HilLoopStmt* r = loop_of(L[(size_t)k]);
  r->IndexVar = cp(m->IndexVar);
  uint32_t init = hilChangeTxSide(HilTextId(cp(m->IndexVar)), 2).raw();
  r = loop_of(L[(size_t)k]);
  r->InitialVal = init;
  uint32_t fin = cp(m->FinalVal), step = cp(m->StepVal);
  r = loop_of(L[(size_t)k]);
  r->FinalVal = fin;
  r->StepVal = step;
  for (int32_t j = k + 1; j < n; ++j) {
    L[(size_t)j] = CopyStmtWithTexts(w.M[(size_t)j], CopyTextPlain, nullptr);
    st(L[(size_t)j])->StPrev = st(L[(size_t)j])->StNext = 0;
  }
  for (int32_t j = k; j < n; ++j) {
    X[(size_t)j] = hilCreateExitStmt(st(w.S[(size_t)j])->SRC_KIND, exit_of(w.S[(size_t)j])->EXIT_KIND,
                                     HilStmtId(L[(size_t)j]))
                       .raw();
    hilStmtLocs()[X[(size_t)j]] = hilStmtLocs()[w.S[(size_t)j]];
  }
  LoopBody copy;
  CopyLoopBody(w.body, &copy);
  for (int32_t j = n - 1; j >= k; --j) {
    std::vector<uint32_t> b = j == n - 1 ? copy.st : std::vector<uint32_t>{L[(size_t)j + 1]};
    b.push_back(X[(size_t)j]);
    UnrChain(b);
    loop_of(L[(size_t)j])->BodyStmts = b[0];
  }
  return L[(size_t)k];
}

uint32_t logical(uint32_t op, uint32_t a, uint32_t b) {
  uint32_t t = b ? hilCreateTextV(op, DT_LONG_LOGICAL, a, b).raw() : hilCreateTextV(op, DT_LONG_LOGICAL, a).raw();
  hilText(t)->TxResultRank = 0;
  return t;
}

// The condition of a branch that leaves the loop instead of going round.
uint32_t negate(uint32_t c, uint32_t at) {
  HilText* x = hilText(c);
  bool strong = OptionInt(KW_OPTLEVEL, HilStmtId(at)) >= 4;
  switch (x->OpCode) {
    case OP_EQ: hilChangeTxOpCode(HilTextId(c), OP_NE); return c;
    case OP_NE: hilChangeTxOpCode(HilTextId(c), OP_EQ); return c;
    case OP_NOT: return hilTxOpnds(x)[0];
    case OP_LE:
      if (!strong) break;
      hilChangeTxOpCode(HilTextId(c), OP_GT);
      return c;
    case OP_GE:
      if (!strong) break;
      hilChangeTxOpCode(HilTextId(c), OP_LT);
      return c;
    default: break;
  }
  uint32_t p = hilCreateTextV(OP_PAREN, x->TxResultType, c).raw();
  hilText(p)->TxResultRank = 0;
  return logical(OP_NOT, p, 0);
}

// An arithmetic IF that closes the loop becomes a logical IF that goes
// round the loop; the targets that equal the exit decide the relation.
void arith_to_logical(uint32_t F, uint32_t X) {
  HilFlowStmt* f = reinterpret_cast<HilFlowStmt*>(hilStmt(F));
  HilCase* c = hilFlowCases(f);
  uint32_t d = c[0].TargetStmt, e = c[1].TargetStmt, g = c[2].TargetStmt;
  bool dx = d == X, ex = e == X, gx = g == X;
  uint32_t op = OP_LE, y = d;
  if (dx && ex) op = OP_GT, y = g;
  else if (dx && gx) op = OP_EQ, y = e;
  else if (dx) op = OP_GE, y = e;
  else if (ex && gx) op = OP_LT, y = d;
  else if (ex) op = OP_NE, y = d;
  uint32_t cond = logical(op, f->FlowExpr, c[0].LowValue);
  uint32_t truth = ScNewLogicalImmediate(1).raw();
  f = reinterpret_cast<HilFlowStmt*>(hilStmt(F));
  c = hilFlowCases(f);
  f->FlowExpr = cond;
  f->NbrOfCases = 1;
  f->Flags ^= HF_NO_FALLTHROUGH;
  c[0] = HilCase{CHOICE_KIND_EQ, {0, 0, 0}, truth, 0, y};
  hilStmt(F)->SRC_KIND = SRC_KIND_F_IF_LOGICAL;
}

// A loop built from a label and a closing branch: the body and its branch
// are copied; every copy but the last leaves the loop when the branch
// would go round, the last goes round as before.
void UnrollIfLoop(LoopBody* B, int32_t f, uint32_t header) {
  UnrollWork& w = *g_unr;
  uint32_t F = B->st.back();
  if (st(F)->STMT_KIND != STMT_KIND_FLOW) {
    TR_INTERNAL("%s", TRT_(UnrIfLoopFlow));
    return;
  }
  uint32_t X = st(F)->StNext;
  HilFlowStmt* fl = reinterpret_cast<HilFlowStmt*>(hilStmt(F));
  bool uncond = !fl->FlowExpr;
  if (uncond) B->st.pop_back();
  else if (st(F)->SRC_KIND == SRC_KIND_F_ARITH_IF) arith_to_logical(F, X);
  if (B->st.empty()) return;
  size_t nb = B->st.size();
  UnrollLoopBody(B, 0, 0, f, w.info->InterleavingFlag, 0);
  std::vector<uint32_t> out = B->st;
  if (!uncond) {
    uint32_t L = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
    hilStmtLocs()[L] = hilStmtLocs()[F];
    // Plain copies: the branch of copy c closes its block of nb statements.
    for (int32_t c = 0; c + 1 < f && (size_t)(c + 1) * nb <= out.size(); ++c) {
      uint32_t b = out[(size_t)(c + 1) * nb - 1];
      HilFlowStmt* bf = reinterpret_cast<HilFlowStmt*>(hilStmt(b));
      uint32_t cond = negate(bf->FlowExpr, b);
      bf = reinterpret_cast<HilFlowStmt*>(hilStmt(b));
      bf->FlowExpr = cond;
      for (uint16_t k = 0; k < bf->NbrOfCases; ++k) hilFlowCases(bf)[k].TargetStmt = L;
    }
    out.push_back(L);
  } else {
    out.push_back(F);
  }
  B->st = out;
  UnrChain(out);
  st(header)->StNext = out.front();
  st(out.front())->StPrev = header;
  st(out.back())->StNext = X;
  if (X) st(X)->StPrev = out.back();
  w.CompletelyUnrolled[w.n - 1] = true;
}

// Whether the statements (with the groups they head) are plain ones the
// replication copies: no loop, block, declaration or entry among them.
bool plain_statements(const std::vector<uint32_t>& sts) {
  std::vector<uint32_t> all;
  for (uint32_t s : sts) UnrCollectGroup(s, &all);
  for (uint32_t s : all) {
    uint32_t k = st(s)->STMT_KIND;
    if (k == STMT_KIND_LOOP || k == STMT_KIND_BLOCK || k == STMT_KIND_DECLARE || k == STMT_KIND_ENTER) return false;
  }
  return true;
}

// The statements of an IF loop: its children from the label on, each once.
bool read_if_loop() {
  UnrollWork& w = *g_unr;
  LstNode* R = w.R;
  if (R->Flags & ~LF_NOT_DO) return false;
  std::vector<uint32_t> sts;
  for (LstNode* c = LstFirst(R); c; c = LstNext(c)) {
    if (IsINode(c)) {
      TrNumberedError(__FILE_NAME__, 3);
      return false;
    }
    if (c->b.SFlags & LST_IS_NOT_LAST) continue;
    if (sts.empty() || sts.back() != c->b.Stmt) sts.push_back(c->b.Stmt);
  }
  if (sts.size() < 2 || st(sts[0])->STMT_KIND != STMT_KIND_LABEL) return false;
  for (size_t i = 1; i < sts.size(); ++i)
    if (st(sts[i - 1])->StNext != sts[i]) return false;
  w.n = 1;
  w.M.push_back(sts[0]);
  w.body.st.assign(sts.begin() + 1, sts.end());
  return plain_statements(w.body.st);
}

// Whether the final value and step of level k read the same after its
// main loop as before it: the remainder loop evaluates copies of them when
// the main loop is done, so they may read no index of the level or of a
// loop inside it, no variable the body writes, nothing through a pointer
// the body may write through, and call nothing.
bool bounds_stay(int32_t k) {
  UnrollWork& w = *g_unr;
  std::vector<uint32_t> written;
  bool indirect = false;
  for (int32_t j = k; j < w.n; ++j) written.push_back(hilTxOpnds(hilText(loop_of(w.M[(size_t)j])->IndexVar))[0]);
  std::vector<uint32_t> all, todo, kids;
  for (uint32_t s : w.body.st) UnrCollectGroup(s, &all);
  for (uint32_t s : all)
    AnStmtTexts(s, true, [&](uint32_t t) { todo.push_back(t); });
  while (!todo.empty()) {
    uint32_t x = todo.back();
    todo.pop_back();
    HilText* h = hilText(x);
    if (!h) continue;
    if (h->OpCode == OP_L_VAL || h->OpCode == OP_L_SUBSCRIPT) written.push_back(hilTxOpnds(h)[0]);
    if (h->OpCode == OP_L_INDIRECT || h->OpCode == OP_CALL) indirect = true;
    AnTextChildren(x, kids);
    todo.insert(todo.end(), kids.begin(), kids.end());
  }
  HilLoopStmt* l = loop_of(w.M[(size_t)k]);
  todo = {l->FinalVal};
  if (l->StepVal) todo.push_back(l->StepVal);
  while (!todo.empty()) {
    uint32_t x = todo.back();
    todo.pop_back();
    HilText* h = hilText(x);
    if (!h) continue;
    if (h->OpCode == OP_CALL) return false;
    if (h->OpCode == OP_R_VAL || h->OpCode == OP_R_SUBSCRIPT || h->OpCode == OP_R_INDIRECT) {
      if (indirect) return false;
      for (uint32_t v : written)
        if (v == hilTxOpnds(h)[0]) return false;
    }
    AnTextChildren(x, kids);
    todo.insert(todo.end(), kids.begin(), kids.end());
  }
  return true;
}

struct Level {
  Case c = KEEP;
  int32_t f = 1;
  uint32_t a1 = 0, a2 = 0, rem = 0;
};

// The statements that stand in the place of level k, outermost first.
std::vector<uint32_t> level_seq(std::vector<Level>& lv, int32_t k) {
  UnrollWork& w = *g_unr;
  if (k == w.n) return w.body.st;
  std::vector<uint32_t> inner = level_seq(lv, k + 1);
  if (lv[(size_t)k].c == COMPLETE) {
    std::vector<uint32_t> out{lv[(size_t)k].a1};
    out.insert(out.end(), inner.begin(), inner.end());
    out.push_back(lv[(size_t)k].a2);
    w.LevelStmt[k] = lv[(size_t)k].a1;
    return out;
  }
  inner.push_back(w.S[(size_t)k]);
  UnrChain(inner);
  loop_of(w.M[(size_t)k])->BodyStmts = inner[0];
  w.LevelStmt[k] = w.M[(size_t)k];
  std::vector<uint32_t> out{w.M[(size_t)k]};
  if (lv[(size_t)k].rem) out.push_back(lv[(size_t)k].rem);
  return out;
}

// Checks the nest and fills the loops, exits and body; false leaves it.
bool read_nest(const TrUnrollNest* nest) {
  UnrollWork& w = *g_unr;
  LstNode* R = w.R;
  if (nest && !nest->loops.empty()) {
    w.M = nest->loops;
    w.lead = nest->lead;
  } else {
    LstNode* x = R;
    for (int32_t k = 0; x && k < R->NstSz; ++k, x = LstFirstINode(x)) w.M.push_back(x->b.LoopStmt);
  }
  w.n = (int32_t)w.M.size();
  if (w.n <= 0 || w.n > kUnrLevels) return false;
  for (int32_t k = 0; k < w.n; ++k) {
    uint32_t s = w.M[(size_t)k];
    if (!s || st(s)->STMT_KIND != STMT_KIND_LOOP) return false;
    HilLoopStmt* l = loop_of(s);
    if (l->InitialExpr || l->WhileExpr || l->IncrExpr || l->UntilExpr || l->BeforeStmts || l->AfterStmts ||
        !l->IndexVar || !l->InitialVal || !l->FinalVal)
      return false;
    for (uint32_t t : {l->IndexVar, l->InitialVal, l->FinalVal, l->StepVal})
      if (!int_scalar(t)) return false;
    if (k + 1 < w.n) {
      uint32_t inner = w.M[(size_t)k + 1];
      if (l->BodyStmts != inner || !is_exit_of(st(inner)->StNext, s)) return false;
      w.S.push_back(st(inner)->StNext);
    }
  }
  uint32_t J = w.M.back();
  uint32_t x = loop_of(J)->BodyStmts;
  while (x && !is_exit_of(x, J)) x = st(x)->StNext;
  if (!x) return false;
  w.S.push_back(x);
  MakeLoopBody(&w.body, loop_of(J)->BodyStmts, x);
  if (w.body.st.empty()) return false;
  return plain_statements(w.body.st);
}

void setup_tables() {
  UnrollWork& w = *g_unr;
  TrNestInfo& I = *w.info;
  int32_t ns = UnrTableCount(I.ScalarRepTable), nd = UnrTableCount(I.DivideRepTable),
          nr = UnrTableCount(I.ReductionAccumTable);
  w.srNew.assign((size_t)ns + 1, 0);
  w.srDefs.assign((size_t)ns + 1, {});
  w.srPartial.assign((size_t)ns + 1, 0);
  w.drNew.assign((size_t)nd + 1, 0);
  w.drDefs.assign((size_t)nd + 1, {});
  w.drScalar.assign((size_t)nd + 1, 0);
  w.raNew.assign((size_t)nr + 1, 0);
  for (int32_t e = 1; e <= nd; ++e) {
    DivideRepEntry* d = UnrDr(e);
    d->Divides = ShelfCreate(1, sizeof(uint32_t), I.DivideRepTable->lifetime);
    *static_cast<uint32_t*>(ShelfAppend(UnrDr(e)->Divides)) = UnrDr(e)->DivOpTxt;
  }
  if (ns || nd) FindIndexInitDefs();
  bool minus_one = false;
  for (int32_t e = 1; e <= ns; ++e) {
    ScalarRepEntry* x = UnrSr(e);
    w.srNew[(size_t)e] = e;
    if (x->NumInnermostLoops == -1 && !minus_one) {
      minus_one = true;
      if (I.InterleavingFlag) {
        TR_INTERNAL("%s", TRT_(UnrNoInterleaveCarried));
        I.InterleavingFlag = false;
      }
      w.slots = 1;
      w.LevelStmt[w.n + 1] = w.body.st.front();
      w.LevelLast[w.n + 1] = w.body.st.back();
    }
    for (int32_t i = 0; x->Refs && i < ShelfCount(x->Refs); ++i) {
      ScrRef* r = UnrRef(x->Refs, i);
      w.refs[r->Text] = {e, 1};
      if (x->Flags & SCR_R4TOR8) {
        w.roots[r->Root] = r->Root;
        w.r4r8 = true;
      }
    }
  }
  for (int32_t e = 1; e <= nd; ++e) {
    w.drNew[(size_t)e] = e;
    w.refs[UnrDr(e)->DivOpTxt] = {e, 2};
  }
  for (int32_t e = 1; e <= nr; ++e) {
    ReductionAccumEntry* a = UnrRa(e);
    w.raNew[(size_t)e] = e;
    for (int32_t i = 0; a->ScalarRefs && i < ShelfCount(a->ScalarRefs); ++i)
      w.refs[UnrRef(a->ScalarRefs, i)->Text] = {e, 4};
  }
}

void run(TREE* tree, LstNode* R, const TrUnrollNest* nest) {
  UnrollWork& w = *g_unr;
  w.tree = tree;
  w.R = R;
  w.info = TrNestIfAny(R);
  if (!w.info) return;
  TrNestInfo& I = *w.info;
  bool tables = UnrTableCount(I.ScalarRepTable) || UnrTableCount(I.DivideRepTable) ||
                UnrTableCount(I.ReductionAccumTable);
  bool wanted = false;
  for (int32_t j = 0; j < I.UnrollNestSize && j < kMaxUnrollLoops; ++j) wanted = wanted || I.UnrollFactor[j] > 1;
  if (!wanted && !tables) return;
  if (R->Flags & LF_NOT_DO) {
    if (!wanted || !read_if_loop()) return;
    setup_tables();
    int32_t f = I.UnrollNestSize > 0 ? I.UnrollFactor[0] : 1;
    if (f > 1) UnrollIfLoop(&w.body, f, w.M[0]);
    if (OptionBoolAnywhere(KW_PARALLEL)) MergeUnrolledLocals();
    return;
  }
  // A nest with calls, I/O or control that the deciding passes refuse is
  // never replicated.
  if (R->Flags) return;
  if (!read_nest(nest)) return;
  int32_t n = w.n;
  std::vector<Level> lv((size_t)n);
  for (int32_t j = 0; j < I.UnrollNestSize && j < kMaxUnrollLoops; ++j) {
    int32_t k = n - I.UnrollNestSize + j;
    if (k >= 0 && k < n) lv[(size_t)k].f = I.UnrollFactor[j];
  }
  // Every level is checked before anything is cut: a loop that does not
  // run leaves the nest as it is.
  for (int32_t k = 0; k < n; ++k) {
    Level& L = lv[(size_t)k];
    if (L.f < 2) continue;
    HilLoopStmt* l = loop_of(w.M[(size_t)k]);
    uint32_t t = hilTripCount(HilTextId(cp(l->InitialVal)), HilTextId(cp(l->FinalVal)),
                              HilTextId(l->StepVal ? cp(l->StepVal) : ImmExpr(1)))
                     .raw();
    int32_t v = 0;
    if (!GetConstValue(t, &v)) {
      L.c = REMAINDER;
    } else if (v <= 0) {
      return;
    } else if (v <= L.f) {
      L.c = COMPLETE;
      L.f = v;
    } else if (v % L.f == 0) {
      L.c = NO_REMAINDER;
    } else {
      L.c = REMAINDER;
    }
    // A level whose remainder loop would see other bounds stays rolled.
    if (L.c == REMAINDER && !bounds_stay(k)) {
      L.c = KEEP;
      L.f = 1;
    }
  }
  for (int32_t k = 0; k <= n; ++k) w.LevelStmt[k] = k < n ? w.M[(size_t)k] : w.body.st.back();
  setup_tables();
  for (int32_t k = 0; k < n; ++k) {
    Level& L = lv[(size_t)k];
    if (L.c == KEEP) continue;
    uint32_t M = w.M[(size_t)k];
    if (L.c == REMAINDER) L.rem = remainder_nest(k), w.HasRemainder[k] = true;
    HilLoopStmt* l = loop_of(M);
    UnrollLoopBody(&w.body, l->IndexVar, l->StepVal, L.f, I.InterleavingFlag, k);
    l = loop_of(M);
    if (L.c == COMPLETE) {
      w.CompletelyUnrolled[k] = true;
      L.a1 = assign(l->IndexVar, cp(l->InitialVal), M);
      l = loop_of(M);
      uint32_t end = AddExprs(cp(l->InitialVal), MulExprs(ImmExpr(L.f), l->StepVal ? cp(l->StepVal) : ImmExpr(1)));
      L.a2 = assign(loop_of(M)->IndexVar, SimplifyExpr(HilTextId(end)).raw(), M);
    } else if (L.c == NO_REMAINDER) {
      uint32_t s = ScaleStep(l->StepVal, L.f);
      loop_of(M)->StepVal = s;
    } else {
      uint32_t fin = AdjustFinalValue(l->FinalVal, l->StepVal, L.f);
      uint32_t s = ScaleStep(loop_of(M)->StepVal, L.f);
      loop_of(M)->FinalVal = fin;
      loop_of(M)->StepVal = s;
    }
  }
  uint32_t M0 = w.M[0];
  uint32_t q = st(M0)->StNext;
  std::vector<uint32_t> top = level_seq(lv, 0);
  if (top[0] != M0) InsertStmtBefore(top[0], M0);
  uint32_t prev = st(top[0])->StPrev;
  UnrChain(top);
  st(top[0])->StPrev = prev;
  if (prev) st(prev)->StNext = top[0];
  st(top.back())->StNext = q;
  if (q) st(q)->StPrev = top.back();
  w.body_first = w.body.st.front();
  w.body_last = w.body.st.back();
  w.LevelStmt[n] = w.body_last;
  if (TrTraceOn()) PrintLoopBody(w.body);
  for (int32_t k = 0; k < 2 * kUnrLevels + 2; ++k) w.FirstPlaced[k] = w.LastPlaced[k] = w.LevelStmt[k];
  for (int32_t k = n + 1; k <= n + w.slots; ++k) w.LastPlaced[k] = w.LevelLast[k];
  if (UnrTableCount(I.ScalarRepTable)) ApplyScalarReplacement();
  if (UnrTableCount(I.DivideRepTable)) ApplyDivideReplacement();
  PlaceZeroTripGuards();
  if (UnrTableCount(I.ReductionAccumTable)) ApplyReductionAccumulators();
  if (OptionBoolAnywhere(KW_PARALLEL)) MergeUnrolledLocals();
}

}  // namespace

void UnrollingPhase(TREE* tree, LstNode* R, const TrUnrollNest* nest) {
  if (TrTraceOn()) listing_printf("%s", TRT_(UnrBegin));
  UnrollWork work;
  UnrollWork* saved = g_unr;
  g_unr = &work;
  run(tree, R, nest);
  g_unr = saved;
  if (TrTraceOn()) listing_printf("%s", TRT_(UnrEnd));
}
