// The merge of fused nests: each further nest of a cluster moves into the
// cluster's first nest.  In the loop structure tree its innermost body's
// children join the kept innermost loop before that loop's exit, its loop
// and loop statement leave the parent, and the control flow graphs of the
// parent and of the kept innermost loop follow; in the HIL the statements
// of its innermost body move before the kept innermost loop's ENDDO exit
// and its outermost LOOP statement leaves the statement list.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/dd/ddio.h"
#include "opt/trans/trdisthil.h"
#include "opt/trans/trfuse.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trscr.h"
#include "opt/trans/trscrep.h"
#include "support/trace.h"

namespace {

constexpr const char* kFile = "fu_loopc";

HilStmt* st(uint32_t s) { return s ? hilStmt(s) : nullptr; }
HilLoopStmt* loop_of(uint32_t s) {
  HilStmt* x = st(s);
  return x && x->STMT_KIND == STMT_KIND_LOOP ? reinterpret_cast<HilLoopStmt*>(x) : nullptr;
}
LstNode* inode_child(LstNode* n) { return reinterpret_cast<LstNode*>(LSTFirstINodeChild(CurLst.Tree, &n->b)); }
LstNode* innermost(LstNode* n, int32_t depth) {
  for (int32_t k = 1; k < depth && n; ++k) n = inode_child(n);
  return n;
}
uint32_t last_stmt(uint32_t head) {
  uint32_t last = 0;
  for (uint32_t s = head, guard = 0; s && guard < 10000000; s = st(s)->StNext, ++guard) last = s;
  return last;
}
bool is_own_exit(uint32_t s, uint32_t loop) {
  HilStmt* x = st(s);
  if (!x || x->STMT_KIND != STMT_KIND_EXIT) return false;
  auto* e = reinterpret_cast<HilExitStmt*>(x);
  return e->EXIT_KIND == EXIT_KIND_NEXT_ITER && e->StartStmt == loop && !x->StNext;
}

// A DO loop in its plainest form whose body ends with its own exit.
bool plain_do(uint32_t s) {
  HilLoopStmt* l = loop_of(s);
  if (!l || l->h.SRC_KIND != SRC_KIND_F_DO || !l->IndexVar || !l->InitialVal || !l->FinalVal) return false;
  if (l->Flags & (HL_BEFORE_LOCK | HL_AFTER_LOCK)) return false;
  return TrPlainStatement(s) && is_own_exit(last_stmt(l->BodyStmts), s);
}

// Every statement of a body and of the loops and structured IF branches
// in it is plain, the only exits are the loops' own ENDDO exits and the
// branches' exits to the end of their own IF, and branches stay in the
// body.
bool plain_body(uint32_t loop) {
  std::unordered_set<uint32_t> inside;
  std::vector<uint32_t> flows, ifs;
  bool ok = true;
  auto walk = [&](auto&& self, uint32_t head, uint32_t owner, int depth) -> void {
    for (uint32_t s = head, guard = 0; s && ok && guard < 10000000; s = st(s)->StNext, ++guard) {
      inside.insert(s);
      HilStmt* x = st(s);
      if (x->STMT_KIND == STMT_KIND_EXIT && reinterpret_cast<HilExitStmt*>(x)->EXIT_KIND == EXIT_KIND_LEAVE_FLOW) {
        uint32_t to = reinterpret_cast<HilExitStmt*>(x)->StartStmt;
        if (std::find(ifs.begin(), ifs.end(), to) == ifs.end()) ok = false;
      } else if (!TrPlainStatement(s)) {
        ok = false;
      } else if (x->STMT_KIND == STMT_KIND_EXIT && (!owner || !is_own_exit(s, owner))) {
        ok = false;
      } else if (x->STMT_KIND == STMT_KIND_FLOW && (reinterpret_cast<HilFlowStmt*>(x)->Flags & HF_IS_STRUCTURED)) {
        // The branches are statement lists of their own, run inside the
        // iteration; none of them ends the iteration early.
        if (depth > 64) {
          ok = false;
          continue;
        }
        auto* f = reinterpret_cast<HilFlowStmt*>(x);
        ifs.push_back(s);
        for (uint16_t c = 0; c < f->NbrOfCases && ok; ++c) self(self, hilFlowCases(f)[c].TargetStmt, 0, depth + 1);
        if (ok && f->DefaultStmt) self(self, f->DefaultStmt, 0, depth + 1);
        ifs.pop_back();
      } else if (x->STMT_KIND == STMT_KIND_FLOW) {
        flows.push_back(s);
      } else if (x->STMT_KIND == STMT_KIND_LOOP) {
        if (depth > 64 || !plain_do(s)) ok = false;
        else self(self, loop_of(s)->BodyStmts, s, depth + 1);
      }
    }
  };
  walk(walk, loop_of(loop)->BodyStmts, loop, 0);
  for (uint32_t s : flows) {
    auto* f = reinterpret_cast<HilFlowStmt*>(st(s));
    if (f->DefaultStmt && !inside.count(f->DefaultStmt)) return false;
    for (uint16_t c = 0; c < f->NbrOfCases; ++c)
      if (!inside.count(hilFlowCases(f)[c].TargetStmt)) return false;
  }
  return ok;
}

// A level above the innermost holds only the next loop and its own exit.
bool only_inner(uint32_t loop, uint32_t inner) {
  HilLoopStmt* l = loop_of(loop);
  uint32_t first = l->BodyStmts;
  HilStmt* f = st(first);
  return first == inner && f && is_own_exit(f->StNext, loop);
}

// The innermost HIL body of `del` moves before the ENDDO exit of the
// innermost loop of `keep`; the outermost LOOP statement of `del` leaves
// its statement list.
void merge_hil(LstNode* keep, LstNode* del, int32_t n) {
  uint32_t gk = innermost(keep, n)->b.LoopStmt;
  uint32_t gd = innermost(del, n)->b.LoopStmt;
  uint32_t exit_k = last_stmt(loop_of(gk)->BodyStmts);
  uint32_t after = st(exit_k)->StPrev;
  std::vector<uint32_t> moving;
  for (uint32_t s = loop_of(gd)->BodyStmts; s; s = st(s)->StNext)
    if (st(s)->StNext) moving.push_back(s);
  for (uint32_t s : moving) {
    hilUnlinkLoopBodyStmt(HilStmtId(s), HilStmtId(gd));
    hilInsertLoopBodyStmt(HilStmtId(s), HilStmtId(gk), HilStmtId(after));
    after = s;
  }
  hilUnlinkStmt(HilStmtId(del->b.LoopStmt));
}

LcfgEdge* edge_payload(DIRECTED_GRAPH* g, int32_t e) {
  return reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size);
}

// D's loop statement node and D's node leave the parent's graph; the
// edges into the loop statement go to D's successor.
void unlink_from_parent_lcfg(LstNode* P, LstNode* D) {
  DIRECTED_GRAPH* G = P->Lcfg;
  if (!G || !D->LcfgNo) return;
  int32_t dn = D->LcfgNo;
  if (G->nodes[dn].out_degree != 1)
    TR_INTERNAL("Expected LCFG node %04X(I.%-4d) to have exactly one LCFG successor ???", (unsigned)dn, (int)D->Id);
  if (G->nodes[dn].in_degree != 1)
    TR_INTERNAL("Expected LCFG node %04X(I.%-4d) to have exactly one LCFG predecessor ???", (unsigned)dn,
                (int)D->Id);
  if (!G->nodes[dn].first_out || !G->nodes[dn].first_in) return;
  int32_t succ = G->edges[G->nodes[dn].first_out].dest;
  int32_t pred = G->edges[G->nodes[dn].first_in].source;
  std::vector<std::pair<int32_t, LcfgEdge>> in;
  for (int32_t e = G->nodes[pred].first_in; e; e = G->edges[e].next_in)
    in.push_back({G->edges[e].source, *edge_payload(G, e)});
  for (auto it = in.rbegin(); it != in.rend(); ++it) {
    if (it->first == pred || it->first == dn) continue;
    LcfgAddEdge(G, it->first, succ, it->second.Kind, it->second.Src);
  }
  DgraphDeleteNode(G, pred);
  DgraphDeleteNode(G, dn);
  if (TrTraceOn()) {
    listing_printf("LCFG for parent (I.%-4d) after fuseChildren():\n", (int)P->Id);
    LCFGPrint(G);
    listing_printf("\n");
  }
}

// The children of f but its last join g before g's last child, each with
// a node of its own in g's graph and the edges it had among them.
void move_body(TREE* lst, LstNode* g, LstNode* f) {
  DIRECTED_GRAPH* G = g->Lcfg;
  DIRECTED_GRAPH* F = f->Lcfg;
  LstNode* g_last = LstLastChild(g);
  LstNode* f_last = LstLastChild(f);
  std::vector<LstNode*> moving;
  for (LstNode* c = LstFirst(f); c && c != f_last; c = LstNext(c)) moving.push_back(c);
  int32_t g_end = g_last ? g_last->LcfgNo : 0;
  if (G && F && g_end) {
    int32_t stop_preds = 0;
    for (int32_t e = G->nodes[LCFG_STOP_NODE].first_in; e; e = G->edges[e].next_in) {
      int32_t s = G->edges[e].source;
      if (s != LCFG_START_NODE && s != LCFG_BACK_NODE) ++stop_preds;
    }
    if (stop_preds > 1) TR_INTERNAL("Expected STOP node to only have START, BACK, and ENDDO as LCFG predecessors ???");
    std::unordered_map<int32_t, int32_t> to_new, to_old;
    for (LstNode* c : moving) {
      int32_t id = 0;
      auto* p = static_cast<CFG_NODE*>(DgraphAddNode(G, &id));
      if (!p) continue;
      *p = *LcfgNodeOf(F, c->LcfgNo);
      to_new[c->LcfgNo] = id;
      to_old[id] = c->LcfgNo;
    }
    // The edges into g's exit now lead to the first moved statement.
    if (!moving.empty() && to_new.count(moving[0]->LcfgNo)) {
      std::vector<int32_t> in;
      for (int32_t e = G->nodes[g_end].first_in; e; e = G->edges[e].next_in) in.push_back(e);
      for (int32_t e : in) DgraphMoveEdgeDest(G, e, to_new[moving[0]->LcfgNo]);
    }
    int32_t f_end = f_last ? f_last->LcfgNo : 0;
    for (LstNode* c : moving) {
      int32_t from = c->LcfgNo;
      auto nf = to_new.find(from);
      if (nf == to_new.end()) {
        TR_INTERNAL("Expected to_pred != 0 ???");
        continue;
      }
      std::vector<int32_t> out;
      for (int32_t e = F->nodes[from].first_out; e; e = F->edges[e].next_out) out.push_back(e);
      for (auto it = out.rbegin(); it != out.rend(); ++it) {
        int32_t d = F->edges[*it].dest;
        LcfgEdge p = *edge_payload(F, *it);
        int32_t nd = 0;
        if (d == LCFG_BACK_NODE || d == LCFG_STOP_NODE) nd = d;
        else if (d == f_end) nd = g_end;
        else if (to_new.count(d)) nd = to_new[d];
        if (!nd) {
          TR_INTERNAL("Expected to_node != 0 ???");
          continue;
        }
        LcfgAddEdge(G, nf->second, nd, p.Kind, p.Src);
      }
    }
    for (LstNode* c : moving) c->LcfgNo = to_new.count(c->LcfgNo) ? to_new[c->LcfgNo] : 0;
  }
  int32_t pos = LstChildCount(g);  // before g's last child
  for (LstNode* c : moving) {
    TreeRemoveChild(lst, &f->b.Links, &c->b.Links);
    TreeInsertChild(lst, &g->b.Links, &c->b.Links, pos++);
  }
  if (G && TrTraceOn()) {
    listing_printf("LCFG for loop body (I.%-4d) after fuseChildren():\n", (int)g->Id);
    LCFGPrint(G);
    listing_printf("\n");
  }
}

// K takes over D's scalar- and divide-replacement tables: D's entries are
// appended to K's own, or K takes D's table when it has none.
void take_tables(LstNode* K, LstNode* D) {
  TrNestInfo* di = TrNestIfAny(D);
  if (!di) return;
  TrNestInfo& ki = TrNest(K);
  if (di->ScalarRepTable) {
    if (ki.ScalarRepTable) MergeScalarRepTables(ki.ScalarRepTable, di->ScalarRepTable);
    else ki.ScalarRepTable = di->ScalarRepTable;
    di->ScalarRepTable = nullptr;
  }
  if (di->DivideRepTable) {
    if (ki.DivideRepTable) MergeDivideRepTables(ki.DivideRepTable, di->DivideRepTable);
    else ki.DivideRepTable = di->DivideRepTable;
    di->DivideRepTable = nullptr;
  }
  K->Flags2 |= D->Flags2 & LF2_SCALAR_REP;
}

// The header statements of each of D's loops that K's loop at the same
// level lacks join K's.
void merge_headers(LstNode* K, LstNode* D, int32_t n, bool tr) {
  LstNode* k = K;
  LstNode* d = D;
  for (int32_t lvl = 0; lvl < n && k && d; ++lvl) {
    std::vector<uint32_t>& to = TrFuseHeaderStmts(k);
    std::vector<uint32_t> from = TrFuseHeaderStmts(d);
    for (uint32_t f : from) {
      if (tr) listing_printf("fromHeaderStmtI S.%d\n", (int)f);
      bool found = false;
      for (uint32_t t : to) {
        if (tr) listing_printf("toHeaderStmtI   S.%04d\n", (int)t);
        if (t == f) {
          found = true;
          break;
        }
      }
      if (!found) to.push_back(f);
    }
    k = inode_child(k);
    d = inode_child(d);
  }
}

LstNode* prev_sibling(LstNode* n) {
  LstNode* p = LstParent(n);
  LstNode* prev = nullptr;
  for (LstNode* c = p ? LstFirst(p) : nullptr; c && c != n; c = LstNext(c)) prev = c;
  return prev;
}

// After fusion the loops left in a set take the nodes of the parent's graph
// in the order of the fusion graph (dependences first, ties by their place
// in the parent's graph): each loop's loop statement takes the node in
// front of the loop node it gets, and the edges leaving both name them as
// their source.  The binding is worked out whole before anything changes;
// a graph whose shape does not allow it stays as it is.
void rebind_parent(FusionSet* s) {
  LstNode* P = s->parent;
  DIRECTED_GRAPH* G = P ? P->Lcfg : nullptr;
  DIRECTED_GRAPH* F = s->graph;
  if (!G || !F || F->node_count < 2) return;
  // The parent's graph in topological order, numbered from 1.
  for (int32_t k = G->first_node; k; k = G->nodes[k].next_node) G->nodes[k].sort_key = 1;
  DgraphTopSort(G, false);
  std::vector<LstNode*> loops;
  for (LINKED_LIST_NODE* q = LnkListFirst(s->members); q; q = LnkListNext(s->members, q))
    loops.push_back(reinterpret_cast<FusionMember*>(q)->loop);
  std::unordered_map<LstNode*, int32_t> number;
  int32_t num = 0, first = 0, last = 0;
  for (int32_t k = G->first_in_order; k; k = G->nodes[k].next_in_order) {
    ++num;
    auto* l = LcfgChild(G, k);
    if (std::find(loops.begin(), loops.end(), l) == loops.end()) continue;
    number[l] = num;
    if (!first) first = k;
    last = k;
  }
  std::unordered_map<int32_t, LstNode*> by_node;
  for (LINKED_LIST_NODE* q = LnkListFirst(s->members); q; q = LnkListNext(s->members, q)) {
    auto* m = reinterpret_cast<FusionMember*>(q);
    if (!m->node || m->node > F->max_nodes || F->nodes[m->node].free || !number.count(m->loop)) return;
    F->nodes[m->node].sort_key = number[m->loop];
    by_node[m->node] = m->loop;
  }
  DgraphTopSort(F, false);
  std::vector<LstNode*> order;
  for (int32_t k = F->first_in_order; k; k = F->nodes[k].next_in_order)
    if (by_node.count(k)) order.push_back(by_node[k]);
  if (order.size() != loops.size() || !first) return;
  // Each loop remembers the source of its node's first out-edge.
  std::unordered_map<LstNode*, LstNode*> source;
  for (LstNode* l : loops) {
    int32_t e = l->LcfgNo > 0 && l->LcfgNo <= G->max_nodes ? G->nodes[l->LcfgNo].first_out : 0;
    source[l] = e ? edge_payload(G, e)->Src : nullptr;
  }
  struct Bind {
    LstNode *loop, *stmt;
    int32_t stmt_node, loop_node;
  };
  std::vector<Bind> binds;
  int32_t d = first;
  for (size_t i = 0; i < order.size(); ++i) {
    LstNode* stmt = prev_sibling(order[i]);
    int32_t in = d ? G->nodes[d].first_in : 0;
    if (!stmt || IsINode(stmt) || !in) return;
    binds.push_back({order[i], stmt, G->edges[in].source, d});
    if (d == last) {
      if (i + 1 != order.size()) return;
      break;
    }
    int32_t out = G->nodes[d].first_out;
    int32_t next = out ? G->edges[out].dest : 0;
    d = 0;
    for (int32_t e = next ? G->nodes[next].first_out : 0; e && !d; e = G->edges[e].next_out) {
      int32_t to = G->edges[e].dest;
      if (IsINode(LcfgChild(G, to))) d = to;
    }
  }
  if (binds.size() != order.size()) return;
  for (const Bind& b : binds) {
    b.stmt->LcfgNo = b.stmt_node;
    LcfgNodeOf(G, b.stmt_node)->lstNode = b.stmt;
    b.loop->LcfgNo = b.loop_node;
    LcfgNodeOf(G, b.loop_node)->lstNode = b.loop;
    for (int32_t e = G->nodes[b.stmt_node].first_out; e; e = G->edges[e].next_out) edge_payload(G, e)->Src = b.stmt;
    for (int32_t e = G->nodes[b.loop_node].first_out; e; e = G->edges[e].next_out)
      edge_payload(G, e)->Src = source[b.loop];
  }
}

}  // namespace

bool TrFuseCanMergeHil(LstNode* keep, LstNode* del, int32_t n) {
  if (!keep || !del || n < 1) return false;
  HilStmt* k = st(keep->b.LoopStmt);
  if (!k || k->StNext != del->b.LoopStmt) return false;
  LstNode* a = keep;
  LstNode* b = del;
  for (int32_t lvl = 0; lvl < n; ++lvl) {
    if (!a || !b || !plain_do(a->b.LoopStmt) || !plain_do(b->b.LoopStmt)) return false;
    if (lvl + 1 < n) {
      LstNode* a1 = inode_child(a);
      LstNode* b1 = inode_child(b);
      if (!a1 || !b1 || !only_inner(a->b.LoopStmt, a1->b.LoopStmt) || !only_inner(b->b.LoopStmt, b1->b.LoopStmt))
        return false;
      a = a1;
      b = b1;
    }
  }
  return plain_body(a->b.LoopStmt) && plain_body(b->b.LoopStmt);
}

void fuseChildren(TREE* lst, LstNode* K, LstNode* D) {
  bool tr = TrTraceOn();
  if (tr) listing_printf("\nfuseChildren() CALLED WITH pNode=(I.%06X) AND delNode(I.%06X)\n", (unsigned)K->Id,
                         (unsigned)D->Id);
  int32_t n = K->NstSz;
  // 1. K's dependence vectors no longer describe the nest.
  K->b.NestVectors = nullptr;
  if (TrNestInfo* info = TrNestIfAny(K)) {
    info->DepVectors = nullptr;
    info->HaveDepVectors = false;
  }
  take_tables(K, D);
  for (LstNode *k = K, *d = D; k && d && k->Nstndx < n; k = inode_child(k), d = inode_child(d))
    AnJoinLoopExtents(HilStmtId(k->b.LoopStmt), HilStmtId(d->b.LoopStmt));
  K->Flags2 |= D->Flags2 & LF2_SPLIT;
  // The passes after fusion keep away from a nest that defines aliased
  // storage, whichever of the two nests did.
  for (LstNode *k = K, *d = D; k && d && k->Nstndx < n; k = inode_child(k), d = inode_child(d))
    k->Flags |= d->Flags & LF_ALIAS_DEF;
  merge_headers(K, D, n, tr);
  merge_hil(K, D, n);
  // 3. The parent's graph.
  LstNode* P = LstParent(D);
  unlink_from_parent_lcfg(P, D);
  P->Ldg = nullptr;
  // 4. Lists and marks of the kept nest.
  for (LstNode* l = K; l && l->Nstndx < n; l = inode_child(l)) {
    for (int i = 0; i < 4; ++i) l->b.Nest[i] = nullptr;
    l->Flags2 |= 0x1000;
    if (l->Nstndx == n - 1) break;
  }
  P->Shape |= SH_FUSED;
  // 5. and 6. The innermost bodies.
  LstNode* g = innermost(K, n);
  LstNode* f = innermost(D, n);
  for (int i = 0; i < 4; ++i) {
    if (!f->b.Own[i]) continue;
    if (!g->b.Own[i]) g->b.Own[i] = f->b.Own[i];
    else MergeIOList(f->b.Own[i], g->b.Own[i]);
  }
  g->Ldg = nullptr;
  move_body(lst, g, f);
  // 7. D and its loop statement leave the tree.
  std::vector<LstNode*> gone;
  for (LstNode* c = LstFirst(P); c && c != D; c = LstNext(c)) {
    if (IsINode(c) || c->b.Stmt != D->b.LoopStmt) continue;
    gone.push_back(c);
  }
  for (LstNode* c : gone) TreeRemoveChild(lst, &P->b.Links, &c->b.Links);
  TreeRemoveChild(lst, &P->b.Links, &D->b.Links);
  if (tr) {
    listing_printf(" < %s > Loop Structure Tree dump.\n", kFile);
    PrintLST(lst);
    listing_printf("END OF fuseChildren() CALLED WITH pNode=(I.%-4d) AND delNode(I.%-4d)\n", (int)K->Id, (int)D->Id);
  }
}

void modifyLST(LINKED_LIST* sets, TREE* lst) {
  for (LINKED_LIST_NODE* p = sets ? LnkListFirst(sets) : nullptr; p; p = LnkListNext(sets, p)) {
    auto* s = reinterpret_cast<FusionSet*>(p);
    if (!s->members || LnkListIsEmpty(s->members)) {
      TR_INTERNAL("modifyLST: unexpected empty list!");
      continue;
    }
    int32_t top = 0;
    for (LINKED_LIST_NODE* q = LnkListFirst(s->members); q; q = LnkListNext(s->members, q))
      top = std::max(top, reinterpret_cast<FusionMember*>(q)->cluster);
    bool fused = false;
    for (int32_t k = 1; k <= top; ++k) {
      FusionMember* keep = nullptr;
      std::vector<FusionMember*> drop;
      for (LINKED_LIST_NODE* q = LnkListFirst(s->members); q; q = LnkListNext(s->members, q)) {
        auto* m = reinterpret_cast<FusionMember*>(q);
        if (m->cluster != k) continue;
        if (!keep) keep = m;
        else drop.push_back(m);
      }
      for (FusionMember* m : drop) {
        fuseChildren(lst, keep->loop, m->loop);
        LnkListRemove(s->members, &m->link);
        fused = true;
      }
      // The kept nest now holds the whole cluster: its tiles are sized again.
      if (keep && !drop.empty()) AdjustBlockSizes(lst, keep->loop);
    }
    if (fused) rebind_parent(s);
    if (fused && TrTraceOn() && s->parent && s->parent->Lcfg) {
      listing_printf("New parent LCFG computed by modifyLST() for LSTparent=I.%-4d :\n", (int)s->parent->Id);
      LCFGPrint(s->parent->Lcfg);
      listing_printf("\n");
    }
  }
}
