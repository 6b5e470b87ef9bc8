// Invariant IF motion (unswitching): candidates are the structured IFs of
// DO loops whose condition is invariant in the loop; the chosen loop is
// copied, the original keeps the true branches of its IFs, the copy the
// false branches, and the first IF, now outside, chooses between them.
#include "opt/analyze/aninvif.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilcopy.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/msg.h"
#include "opt/optcore.h"
#include "support/interr.h"
#include "support/tree.h"

namespace {

HilStmt* st(uint32_t s) { return s ? hilStmt(s) : nullptr; }
HilFlowStmt* flow(uint32_t s) { return reinterpret_cast<HilFlowStmt*>(hilStmt(s)); }
HilLoopStmt* loop_of(uint32_t s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s)); }
HilExitStmt* exit_of(uint32_t s) { return reinterpret_cast<HilExitStmt*>(hilStmt(s)); }

bool to_be_removed(uint32_t s) {
  StmtInfo* i = AnStmtInfo(HilStmtId(s));
  return i && (i->Flags & SI_TO_BE_REMOVED);
}

bool structured_if(uint32_t s) {
  HilStmt* p = st(s);
  if (!p || p->STMT_KIND != STMT_KIND_FLOW || !(flow(s)->Flags & HF_IS_STRUCTURED)) return false;
  return p->SRC_KIND == SRC_KIND_F_IF_BLOCK || p->SRC_KIND == SRC_KIND_F_IF_LOGICAL;
}

uint32_t last_of_list(uint32_t head) {
  uint32_t last = head;
  for (uint32_t s = head, guard = 0; s && guard < 100000000; s = st(s)->StNext, ++guard) last = s;
  return last;
}

// The slots that hold the head of the list s begins (s has no StPrev):
// several cases of one SELECT may share a target list, and every one of
// them names its head.  None when the owner is not found.
std::vector<uint32_t*> list_slots(uint32_t s) {
  std::vector<uint32_t*> out;
  uint32_t last = last_of_list(s);
  HilStmt* e = st(last);
  if (!e || e->STMT_KIND != STMT_KIND_EXIT) return out;
  uint32_t owner = exit_of(last)->StartStmt;
  HilStmt* o = st(owner);
  if (!o) return out;
  if (o->STMT_KIND == STMT_KIND_LOOP) {
    HilLoopStmt* l = loop_of(owner);
    for (uint32_t* h : {&l->BeforeStmts, &l->BodyStmts, &l->AfterStmts})
      if (*h == s) out.push_back(h);
  } else if (o->STMT_KIND == STMT_KIND_FLOW) {
    HilFlowStmt* f = flow(owner);
    if (f->DefaultStmt == s) out.push_back(&f->DefaultStmt);
    for (uint16_t c = 0; c < f->NbrOfCases; ++c)
      if (hilFlowCases(f)[c].TargetStmt == s) out.push_back(&hilFlowCases(f)[c].TargetStmt);
    if (out.empty())
      internal_check_report("aninvif", __LINE__, "Cannot find the corresponding target in FLOW statement S.%d",
                            (int)owner);
  } else {
    internal_check_report("aninvif", __LINE__, "Unexpected StKind in statement S.%d", (int)owner);
  }
  return out;
}

// Replaces x in its list by the chain first..last (none: x goes).
bool replace_in_list(uint32_t x, uint32_t first, uint32_t last) {
  HilStmt* p = st(x);
  uint32_t prev = p->StPrev, next = p->StNext;
  std::vector<uint32_t*> slots;
  if (!prev) {
    slots = list_slots(x);
    if (slots.empty()) return false;
  }
  uint32_t head = first ? first : next;
  if (prev) st(prev)->StNext = head;
  for (uint32_t* slot : slots) *slot = head;
  if (first) {
    st(first)->StPrev = prev;
    st(last)->StNext = next;
    if (next) st(next)->StPrev = last;
  } else if (next) {
    st(next)->StPrev = prev;
  }
  p->StPrev = p->StNext = 0;
  return true;
}

// The statements of a branch list without its final EXIT (first, last;
// none when the list is only the EXIT), and that EXIT.
struct Branch {
  uint32_t first = 0, last = 0, exit = 0;
};
Branch branch_of(uint32_t head) {
  Branch b;
  if (!head) return b;
  b.exit = last_of_list(head);
  if (head != b.exit) {
    b.first = head;
    b.last = st(b.exit)->StPrev;
  }
  return b;
}

// The statements of a subtree in walk order.
std::vector<uint32_t>* g_collect = nullptr;
int collect(HilStmtId s) {
  g_collect->push_back(s.raw());
  return 0;
}

int32_t count_stmts(uint32_t s) {
  std::vector<uint32_t> v;
  g_collect = &v;
  uint32_t head = s;
  StmtWalk(&head, HilStmtId(s), collect, nullptr);
  g_collect = nullptr;
  return (int32_t)v.size();
}

bool has_goto(uint32_t s) {
  std::vector<uint32_t> v;
  g_collect = &v;
  uint32_t head = s;
  StmtWalk(&head, HilStmtId(s), collect, nullptr);
  g_collect = nullptr;
  for (uint32_t x : v) {
    HilStmt* p = st(x);
    if (p->STMT_KIND == STMT_KIND_FLOW && !(flow(x)->Flags & HF_IS_STRUCTURED) && !to_be_removed(x)) return true;
  }
  return false;
}

INODE* in(TREE_NODE* t) { return reinterpret_cast<INODE*>(t); }
TREE* tree() { return AnState.IntervalTree; }

uint32_t loop_stmt_of(INODE* q) {
  if (!q || !(q->Flags & INODE_D) || !CfgNodeInUse(CurCfg, q->PreHdr)) return 0;
  CFG_NODE* c = CfgNode(CurCfg, q->PreHdr);
  if (c->nstmts <= 0) return 0;
  uint32_t s = c->stmts[c->nstmts - 1];
  return st(s) && st(s)->STMT_KIND == STMT_KIND_LOOP ? s : 0;
}

TREE_NODE* do_loop_above(TREE_NODE* t) {
  TREE_NODE* root = TreeGetRoot(tree());
  for (TREE_NODE* p = TreeGetParent(tree(), t); p && p != root; p = TreeGetParent(tree(), p))
    if ((in(p)->Flags & INODE_D) && loop_stmt_of(in(p))) return p;
  return nullptr;
}

struct IfNode {
  uint32_t stmt;
  int32_t size;
};

struct Candidate {
  bool done = false;
  uint32_t loop_stmt = 0;
  int32_t level = 0;
  uint32_t cond = 0;
  int32_t size = 0;
  INODE* loop = nullptr;
  std::vector<IfNode> ifs;
};

}  // namespace

struct InvIfCandidates {
  std::vector<Candidate> list;
  int32_t limit = 300;
  int32_t unit_count = 0;
};

namespace {

// The outermost D loop an IF ending a leaf can leave, or none.
TREE_NODE* is_candidate(uint32_t e, TREE_NODE* leaf, int32_t* if_size) {
  if (!structured_if(e) || to_be_removed(e)) return nullptr;
  TREE_NODE* q = do_loop_above(leaf);
  if (!q) return nullptr;
  if (!OptionBool(OPTKW_trans_ifexpand, HilStmtId(loop_stmt_of(in(q))))) return nullptr;
  *if_size = count_stmts(e);
  if (has_goto(e)) return nullptr;
  uint32_t cond = flow(e)->FlowExpr;
  if (!cond || !IVAIsInvariant(cond, q)) return nullptr;
  for (TREE_NODE* p = do_loop_above(q); p; p = do_loop_above(p)) {
    if (!IVAIsInvariant(cond, p) || !OptionBool(OPTKW_trans_ifexpand, HilStmtId(loop_stmt_of(in(p))))) break;
    q = p;
  }
  return q;
}

void add_candidate(InvIfCandidates* K, uint32_t e, INODE* q, int32_t if_size) {
  uint32_t ls = loop_stmt_of(q);
  uint32_t cond = flow(e)->FlowExpr;
  for (Candidate& c : K->list)
    if (c.loop_stmt == ls && hilTxEqual(HilTextId(c.cond), HilTextId(cond))) {
      c.ifs.push_back({e, if_size});
      return;
    }
  Candidate c;
  c.loop_stmt = ls;
  c.level = q->NstLvl;
  c.cond = cond;
  c.loop = q;
  c.ifs.push_back({e, if_size});
  K->list.push_back(c);
}

// Whether statement s lies inside the subtree of statement top.
bool inside(uint32_t s, uint32_t top) {
  std::vector<uint32_t> v;
  g_collect = &v;
  uint32_t head = top;
  StmtWalk(&head, HilStmtId(top), collect, nullptr);
  g_collect = nullptr;
  return std::find(v.begin(), v.end(), s) != v.end();
}

HilTextId copy_text(HilTextId t, HilCopyCallback cb) { return t ? hilCopyTextTreeCb(t, cb) : HilTextId(); }

void call_copied(HilTextId old_item, HilTextId new_item) {
  HilText* x = hilText(old_item.raw());
  if (!x || x->OpCode != OP_CALL || !InvIfCallCopiedHook) return;
  HilVariable* v = hilVar(hilTxOpnds(x)[0]);
  HilDesc* d = v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
  if (d && d->DESC_KIND == DESC_KIND_PROCEDURE && (reinterpret_cast<HilProcDesc*>(d)->Flags & HP_IS_IO_ROUTINE)) return;
  InvIfCallCopiedHook(old_item.raw(), new_item.raw());
}

bool is_label_keyword(uint32_t k) {
  return k == IO_KEYWORD_DUPKEY || k == IO_KEYWORD_END || k == IO_KEYWORD_EOR || k == IO_KEYWORD_ERR ||
         k == IO_KEYWORD_NOTFOUND;
}

// Rewires the links of a copy that name copied statements.
void remap(uint32_t c, const std::unordered_map<uint32_t, uint32_t>& map) {
  auto m = [&](uint32_t& w) {
    auto it = map.find(w);
    if (w && it != map.end()) w = it->second;
  };
  HilStmt* p = st(c);
  m(p->StPrev);
  m(p->StNext);
  switch (p->STMT_KIND) {
    case STMT_KIND_BLOCK: {
      auto* b = reinterpret_cast<HilBlockStmt*>(p);
      m(b->FirstStmt);
      m(b->LastStmt);
      break;
    }
    case STMT_KIND_EXIT: m(exit_of(c)->StartStmt); break;
    case STMT_KIND_FLOW: {
      HilFlowStmt* f = flow(c);
      m(f->DefaultStmt);
      for (uint16_t k = 0; k < f->NbrOfCases; ++k) m(hilFlowCases(f)[k].TargetStmt);
      break;
    }
    case STMT_KIND_IO: {
      auto* io = reinterpret_cast<HilIOStmt*>(p);
      uint32_t* items = hilTail(io);
      for (uint32_t k = 0; k + 1 < io->StartOfItemList && k + 1 < io->SizeOfIOList; k += 2)
        if (is_label_keyword(items[k])) m(items[k + 1]);
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt* l = loop_of(c);
      m(l->BeforeStmts);
      m(l->BodyStmts);
      m(l->AfterStmts);
      break;
    }
    default: break;
  }
}

bool body_is_empty(uint32_t loop) {
  HilLoopStmt* l = loop_of(loop);
  if (l->BeforeStmts || l->AfterStmts) return false;
  for (uint32_t s = l->BodyStmts; s; s = st(s)->StNext) {
    uint8_t k = st(s)->STMT_KIND;
    if (k == STMT_KIND_LABEL || k == STMT_KIND_NULL) continue;
    if (k == STMT_KIND_EXIT && !st(s)->StNext) return true;
    return false;
  }
  return false;
}

// The DO index's value after a loop that runs no statement:
// init + MAX(trip, 0) * step (a loop of no trip leaves it at init).
uint32_t final_index_assignment(uint32_t loop) {
  HilLoopStmt* l = loop_of(loop);
  if (!l->IndexVar || !l->InitialVal || !l->FinalVal) return 0;
  HilText* iv = hilText(l->IndexVar);
  uint32_t type = iv ? (uint32_t)iv->TxResultType : (uint32_t)DT_LONG_INTEGER;
  HilTextId step = l->StepVal ? hilCopyTextTree(HilTextId(l->StepVal)) : hilCreateIntImm(1);
  HilTextId trip = hilTripCount(hilCopyTextTree(HilTextId(l->InitialVal)), hilCopyTextTree(HilTextId(l->FinalVal)),
                                l->StepVal ? hilCopyTextTree(HilTextId(l->StepVal)) : hilCreateIntImm(1));
  HilTextId trips = hilCreateBinary(OP_MAX, DT_LONG_INTEGER, trip, hilCreateIntImm(0));
  HilTextId value = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, hilCopyTextTree(HilTextId(l->InitialVal)),
                                    hilCreateBinary(OP_MUL, DT_LONG_INTEGER, trips, step));
  HilTextId asg = hilCreateBinary(OP_ASSIGN, type, hilCopyTextTree(HilTextId(l->IndexVar)), SimplifyExpr(value));
  HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, asg);
  hilStmtLocs()[s.raw()] = hilStmtLocs()[loop];
  return s.raw();
}

// A loop that is left with no statement goes; the DO index gets its final
// value in its place.
void remove_if_empty(uint32_t loop) {
  if (!body_is_empty(loop)) return;
  uint32_t a = final_index_assignment(loop);
  replace_in_list(loop, a, a);
}

int32_t g_copied = 0;

// Whether evaluating the text can fault (an element of an array, a
// pointer's target, a division, a call): such a condition is evaluated
// only where the program would have evaluated it.
bool may_fault(uint32_t t) {
  return AnTextAny(t, [](HilText* x) {
    switch (x->OpCode) {
      case OP_R_SUBSCRIPT:
      case OP_L_SUBSCRIPT:
      case OP_R_INDIRECT:
      case OP_L_INDIRECT:
      case OP_DIV:
      case OP_CALL:
      case OP_INTRINSIC:
      case OP_EXP:
      case OP_MOD:
        return true;
      default:
        return false;
    }
  });
}

// A DO loop whose constant bounds make it run at least once.
bool runs_at_least_once(uint32_t loop) {
  HilLoopStmt* l = loop_of(loop);
  if (!l->InitialVal || !l->FinalVal) return false;
  int klo = 0, khi = 0, kst = 1;
  int32_t lo = GetIntVal(HilTextId(l->InitialVal), &klo), hi = GetIntVal(HilTextId(l->FinalVal), &khi);
  int32_t sv = l->StepVal ? GetIntVal(HilTextId(l->StepVal), &kst) : 1;
  return klo && khi && kst && ((sv > 0 && hi >= lo) || (sv < 0 && lo >= hi));
}

// The test that the DO loop runs at least once (its step a constant, or
// of either sign), on copies of its bounds.
uint32_t runs_test(uint32_t loop) {
  HilLoopStmt* l = loop_of(loop);
  auto cp = [](uint32_t t) { return hilCopyTextTree(HilTextId(t)); };
  int known = 1;
  int32_t sv = l->StepVal ? GetIntVal(HilTextId(l->StepVal), &known) : 1;
  if (known)
    return hilCreateBinary(sv > 0 ? OP_LE : OP_GE, DT_LONG_LOGICAL, cp(l->InitialVal), cp(l->FinalVal)).raw();
  HilTextId up = hilCreateBinary(OP_AND, DT_LONG_LOGICAL,
                                 hilCreateBinary(OP_GE, DT_LONG_LOGICAL, cp(l->StepVal), hilCreateIntImm(0)),
                                 hilCreateBinary(OP_LE, DT_LONG_LOGICAL, cp(l->InitialVal), cp(l->FinalVal)));
  HilTextId down = hilCreateBinary(OP_AND, DT_LONG_LOGICAL,
                                   hilCreateBinary(OP_LT, DT_LONG_LOGICAL, cp(l->StepVal), hilCreateIntImm(0)),
                                   hilCreateBinary(OP_GE, DT_LONG_LOGICAL, cp(l->InitialVal), cp(l->FinalVal)));
  return hilCreateBinary(OP_OR, DT_LONG_LOGICAL, up, down).raw();
}

// Puts G (now in the loop's place) under the test that the loop runs; the
// other branch gives the DO index the value a loop of no trip leaves.
void guard_by_trip(uint32_t G, uint32_t test, uint32_t index_set, uint32_t loc) {
  uint32_t f = hilCreateIfFlow(HilTextId(test), HilStmtId(G), HilStmtId(index_set)).raw();
  hilFlowCases(flow(f))[0].LowValue = ScNewLogicalImmediate(1).raw();
  hilStmtLocs()[f] = hilStmtLocs()[loc];
  replace_in_list(G, f, f);
  uint32_t x1 = hilCreateLeaveFlow(HilStmtId(f), 0).raw();
  uint32_t x2 = hilCreateLeaveFlow(HilStmtId(f), 0).raw();
  hilStmtLocs()[x1] = hilStmtLocs()[x2] = hilStmtLocs()[loc];
  st(G)->StPrev = 0;
  st(G)->StNext = x1;
  st(x1)->StPrev = G;
  st(x1)->StNext = 0;
  st(index_set)->StPrev = 0;
  st(index_set)->StNext = x2;
  st(x2)->StPrev = index_set;
  st(x2)->StNext = 0;
}

void unswitch(InvIfCandidates* K, Candidate& c) {
  c.done = true;
  uint32_t L = c.loop_stmt;
  bool report = OptionBoolAnywhere(OPTKW_rpt_inlist) || OptionBoolAnywhere(OPTKW_rpt_subject);
  if (report) MsgIssueVal(28, HilStmtId(L), 0, 0);
  // Copy the loop and its statements.
  std::vector<uint32_t> orig;
  g_collect = &orig;
  uint32_t head = L;
  StmtWalk(&head, HilStmtId(L), collect, nullptr);
  g_collect = nullptr;
  std::unordered_map<uint32_t, uint32_t> map;
  std::vector<uint32_t> copies;
  for (uint32_t s : orig) {
    uint32_t n = CopyStmtWithTexts(s, copy_text, call_copied);
    if (!n) continue;
    map[s] = n;
    copies.push_back(n);
  }
  g_copied += (int32_t)copies.size();
  for (uint32_t n : copies) remap(n, map);
  uint32_t Lc = map[L];
  st(Lc)->StPrev = st(Lc)->StNext = 0;
  // A condition that may fault, moved in front of a loop that may not run,
  // is evaluated only when the loop runs.
  uint32_t trip_test = 0, index_set = 0;
  HilLoopStmt* lp = loop_of(L);
  if (may_fault(c.cond) && !runs_at_least_once(L) && lp->IndexVar && lp->InitialVal && lp->FinalVal) {
    trip_test = runs_test(L);
    HilText* iv = hilText(lp->IndexVar);
    uint32_t type = iv ? (uint32_t)iv->TxResultType : (uint32_t)DT_LONG_INTEGER;
    HilTextId asg = hilCreateBinary(OP_ASSIGN, type, hilChangeTxSide(hilCopyTextTree(HilTextId(lp->IndexVar)), 1),
                                    hilCopyTextTree(HilTextId(lp->InitialVal)));
    index_set = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, asg).raw();
    hilStmtLocs()[index_set] = hilStmtLocs()[L];
  }
  // The original keeps the true branches, the copy the false ones.
  uint32_t G = c.ifs.front().stmt;
  Branch gt = branch_of(hilFlowCases(flow(G))[0].TargetStmt), gf = branch_of(flow(G)->DefaultStmt);
  // An IF inside another IF of the candidate has its outcome known in
  // each version too: it is replaced like the others but not reported.
  std::vector<char> nested(c.ifs.size(), 0);
  for (size_t a = 0; a < c.ifs.size(); ++a)
    for (size_t b = 0; b < c.ifs.size(); ++b)
      if (a != b && inside(c.ifs[a].stmt, c.ifs[b].stmt)) nested[a] = 1;
  for (const IfNode& f : c.ifs) {
    Branch t = branch_of(hilFlowCases(flow(f.stmt))[0].TargetStmt);
    uint32_t fc = map[f.stmt];
    Branch e = branch_of(flow(fc)->DefaultStmt);
    replace_in_list(f.stmt, t.first, t.last);
    replace_in_list(fc, e.first, e.last);
    if (f.stmt != G && report && !nested[(size_t)(&f - c.ifs.data())]) MsgIssueVal(29, HilStmtId(f.stmt), 0, 0);
  }
  if (report) MsgIssueVal(29, HilStmtId(G), 0, 0);
  // G takes L's place and chooses between the two loops.
  uint32_t T = gt.exit, E = gf.exit;
  if (!E) {
    E = hilCopyEntry(T, hilComP, HIL_TABLE_ST);
    hilStmtLocs()[E] = hilStmtLocs()[T];
  }
  replace_in_list(L, G, G);
  hilFlowCases(flow(G))[0].TargetStmt = L;
  flow(G)->DefaultStmt = Lc;
  st(L)->StPrev = 0;
  st(L)->StNext = T;
  st(T)->StPrev = L;
  st(T)->StNext = 0;
  exit_of(T)->StartStmt = G;
  exit_of(T)->EndExpr = 0;
  st(Lc)->StNext = E;
  st(E)->StPrev = Lc;
  st(E)->StNext = 0;
  exit_of(E)->StartStmt = G;
  exit_of(E)->EndExpr = 1;
  // Versions left empty go.
  remove_if_empty(L);
  remove_if_empty(Lc);
  if (flow(G)->DefaultStmt == E) flow(G)->DefaultStmt = 0;
  if (trip_test) guard_by_trip(G, trip_test, index_set, L);
  // The other candidates with IFs in the copied loop: the IFs that are
  // left in the original version stay with their candidate; their copies
  // left in the copied version join the candidate for the copy of their
  // loop, or their own candidate when that loop encloses the copied one.
  // An IF that went with a removed branch leaves its candidate.
  auto alive = [&](uint32_t x) { return !map.count(x) || inside(x, G); };
  auto copy_alive = [&](uint32_t x) {
    auto it = map.find(x);
    return it != map.end() && inside(it->second, G) ? it->second : 0u;
  };
  std::vector<Candidate> joined;
  for (Candidate& o : K->list) {
    if (o.done || &o == &c) continue;
    bool touched = map.count(o.loop_stmt) != 0;
    for (const IfNode& f : o.ifs) touched = touched || map.count(f.stmt);
    if (!touched) continue;
    std::vector<IfNode> copied;
    for (const IfNode& f : o.ifs)
      if (uint32_t x = copy_alive(f.stmt)) copied.push_back({x, f.size});
    bool loop_copied = map.count(o.loop_stmt) != 0;
    std::vector<IfNode> kept;
    if (alive(o.loop_stmt))
      for (const IfNode& f : o.ifs)
        if (alive(f.stmt) && inside(f.stmt, o.loop_stmt)) kept.push_back(f);
    if (!loop_copied) kept.insert(kept.end(), copied.begin(), copied.end());
    o.ifs = kept;
    if (o.ifs.empty()) o.done = true;
    uint32_t lc = loop_copied ? copy_alive(o.loop_stmt) : 0;
    if (!lc) continue;
    for (const IfNode& f : copied) {
      if (!inside(f.stmt, lc)) continue;
      uint32_t cond = flow(f.stmt)->FlowExpr;
      Candidate* to = nullptr;
      for (Candidate& j : joined)
        if (j.loop_stmt == lc && hilTxEqual(HilTextId(j.cond), HilTextId(cond))) to = &j;
      if (!to) {
        Candidate n;
        n.loop_stmt = lc;
        n.level = o.level;
        n.cond = cond;
        n.size = o.size;
        joined.push_back(n);
        to = &joined.back();
      }
      to->ifs.push_back(f);
    }
  }
  K->list.insert(K->list.end(), joined.begin(), joined.end());
}

bool gets_stack_storage(uint32_t t) {
  return AnTextAny(t, [](HilText* x) { return x->OpCode == OP_GET_STACK_STORAGE; });
}

// A loop holding a statement the copier does not copy (a FORMAT's
// DECLARE) or one that must exist once (DATA) is not copied.  Nor is one
// that puts a temporary on the run-time stack: the two versions would
// share the temporary, and the code that later describes it (its
// descriptor, filled where it is first used) would be in one version only.
bool has_uncopyable(uint32_t loop) {
  std::vector<uint32_t> v;
  g_collect = &v;
  uint32_t head = loop;
  StmtWalk(&head, HilStmtId(loop), collect, nullptr);
  g_collect = nullptr;
  for (uint32_t x : v) {
    uint8_t k = st(x)->STMT_KIND;
    if (k == STMT_KIND_DECLARE || k == STMT_KIND_DATA) return true;
    bool stack = false;
    AnStmtTexts(x, true, [&](uint32_t t) { stack = stack || gets_stack_storage(t); });
    if (stack) return true;
  }
  return false;
}

}  // namespace

uint32_t CopyStmtWithTexts(uint32_t s, HilTextId (*copier)(HilTextId, HilCopyCallback), HilCopyCallback cb) {
  HilStmt* p = st(s);
  if (!p || p->STMT_KIND == STMT_KIND_DECLARE) return 0;
  uint32_t n = hilCopyEntry(s, hilComP, HIL_TABLE_ST);
  if (!n) return 0;
  hilStmtLocs()[n] = hilStmtLocs()[s];
  auto cp = [&](uint32_t& w) {
    if (w) w = copier(HilTextId(w), cb).raw();
  };
  HilStmt* q = st(n);
  switch (q->STMT_KIND) {
    case STMT_KIND_EVAL: cp(reinterpret_cast<HilEvalStmt*>(q)->EvalExpr); break;
    case STMT_KIND_EXIT:
      if (exit_of(n)->EXIT_KIND == EXIT_KIND_RETURN) cp(exit_of(n)->EndExpr);
      break;
    case STMT_KIND_FLOW: {
      HilFlowStmt* f = flow(n);
      cp(f->FlowExpr);
      for (uint16_t k = 0; k < f->NbrOfCases; ++k) {
        cp(hilFlowCases(f)[k].LowValue);
        cp(hilFlowCases(f)[k].HighValue);
      }
      break;
    }
    case STMT_KIND_IO: {
      auto* io = reinterpret_cast<HilIOStmt*>(q);
      uint32_t* items = hilTail(io);
      for (uint32_t k = 0; k + 1 < io->StartOfItemList && k + 1 < io->SizeOfIOList; k += 2) {
        uint32_t kw = items[k];
        if (is_label_keyword(kw) || kw == IO_KEYWORD_FMT_LABEL || kw == IO_KEYWORD_NML) continue;
        if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX) cp(items[k + 1]);
      }
      for (uint32_t k = io->StartOfItemList; k < io->SizeOfIOList; ++k) cp(items[k]);
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt* l = loop_of(n);
      for (uint32_t* w : {&l->IndexVar, &l->InitialVal, &l->FinalVal, &l->StepVal, &l->InitialExpr, &l->WhileExpr,
                          &l->IncrExpr, &l->UntilExpr})
        cp(*w);
      break;
    }
    case STMT_KIND_LABEL: hilRenameLabel(HilStmtId(n)); break;
    default: break;
  }
  return n;
}

InvIfCandidates* AnInvIf1() {
  auto* K = new InvIfCandidates;
  TREE* t = tree();
  if (!t || !CurCfg) return K;
  int32_t v = OptionInt(OPTKW_trans_totifexpand, HilStmtId());
  if (v > 0) K->limit = v;
  TREE_NODE* root = TreeGetRoot(t);
  // Post-order: children first, then the node.
  std::vector<std::pair<TREE_NODE*, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [x, seen] = stack.back();
    stack.pop_back();
    if (!seen) {
      in(x)->StmtCount = 0;
      stack.push_back({x, true});
      std::vector<TREE_NODE*> kids;
      for (TREE_NODE* c = TreeGetFirstChild(t, x); c; c = TreeGetNextSibling(t, c)) kids.push_back(c);
      for (size_t i = kids.size(); i-- > 0;) stack.push_back({kids[i], false});
      continue;
    }
    if (x == root) continue;
    TREE_NODE* p = TreeGetParent(t, x);
    INODE* X = in(x);
    if (X->Flags & INODE_LOOP) {
      in(p)->StmtCount += X->StmtCount;
      continue;
    }
    if (!CfgNodeInUse(CurCfg, X->Id)) continue;
    CFG_NODE* c = CfgNode(CurCfg, X->Id);
    in(p)->StmtCount += c->nstmts;
    if (p == root || c->nstmts <= 0) continue;
    int32_t size = 0;
    uint32_t e = c->stmts[c->nstmts - 1];
    if (TREE_NODE* q = is_candidate(e, x, &size)) add_candidate(K, e, in(q), size);
  }
  K->unit_count = in(root)->StmtCount;
  for (Candidate& c : K->list) c.size = c.loop ? c.loop->StmtCount : 0;
  std::stable_sort(K->list.begin(), K->list.end(), [](const Candidate& a, const Candidate& b) {
    return a.level != b.level ? a.level < b.level : a.loop_stmt < b.loop_stmt;
  });
  return K;
}

int AnInvIf2(InvIfCandidates* K) {
  if (!K) return 0;
  int changed = 0;
  g_copied = 0;
  for (Candidate& c : K->list) {
    c.ifs.erase(std::remove_if(c.ifs.begin(), c.ifs.end(), [](const IfNode& f) { return to_be_removed(f.stmt); }),
                c.ifs.end());
    if (c.ifs.empty() || !st(c.loop_stmt) || to_be_removed(c.loop_stmt)) c.done = true;
  }
  int32_t unit = K->unit_count > 0 ? K->unit_count : 1;
  while ((int64_t)g_copied * 100 / unit < K->limit) {
    Candidate* pick = nullptr;
    size_t n = std::min<size_t>(K->list.size(), 100);
    for (size_t i = 0; i < n; ++i) {
      Candidate& c = K->list[i];
      if (c.done) continue;
      int32_t s = 0;
      for (const IfNode& f : c.ifs) s += f.size;
      if (s > 0 && c.size > 0 && (int64_t)(c.size - s) * 100 / c.size <= 75 &&
          !has_uncopyable(c.loop_stmt)) {
        pick = &c;
        break;
      }
      c.done = true;
    }
    if (!pick) break;
    unswitch(K, *pick);
    changed = 1;
  }
  delete K;
  return changed;
}
