// The loop dependence graph of an I-node over its direct children: control
// dependences from the post-dominators of the loop's control flow graph,
// pseudo edges that keep branches, labels and loop statements together,
// and the test for a loop-carried control dependence.
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/trans/trlst.h"
#include "support/trace.h"

namespace {

// The payload is filled only when DgraphAddEdge returns one; the callers here ignore the result.
// LE_CONT in flags marks a control dependence and LE_PSEUDO a tie that only shapes the graph.
LdgEdge* add_ldg_edge(DIRECTED_GRAPH* d, int32_t a, int32_t b, uint8_t flags, int32_t kind) {
  int32_t e = 0;
  auto* p = static_cast<LdgEdge*>(DgraphAddEdge(d, a, b, &e));
  if (p) {
    p->Level = 0;
    p->Var = 0;
    p->BranchKind = kind;
    p->Flags = flags;
  }
  return p;
}
// Two opposite edges form a cycle, so p and q land in the same strongly connected component. Only
// the p to q edge carries kind.
void pseudo_pair(DIRECTED_GRAPH* d, int32_t p, int32_t q, int32_t kind) {
  add_ldg_edge(d, p, q, LE_PSEUDO, kind);
  add_ldg_edge(d, q, p, LE_PSEUDO, 0);
}
// Recurses through nested loops but passes child down unchanged, so a statement at any depth
// points to the direct child of the outer node, not to its nearest enclosing loop.
void mark_inner(LstNode* n, LstNode* child) {
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) {
    if (IsINode(c)) mark_inner(c, child);
    else c->InnerChild = child;
  }
}
// The LDG node of an LCFG node (START for START; 0 for BACK and STOP).
int32_t ldg_of(DIRECTED_GRAPH* g, int32_t n) {
  if (n == LCFG_START_NODE) return 1;
  LstNode* c = n > LCFG_STOP_NODE ? LcfgChild(g, n) : nullptr;
  return c ? c->LdgNo : 0;
}

}  // namespace

void InitLDG(TREE*, LstNode* node, int32_t lifetime) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(InitLDGEntered), "trcdg");
  int32_t n = LstChildCount(node);
  DIRECTED_GRAPH* d = DgraphCreate(0, n + 1, 3 * (n + 1), sizeof(LdgNode), sizeof(LdgEdge), lifetime);
  int32_t id = 0;
  // START is added first to the empty graph and gets number 1, which ldg_of and ComputeCDG rely
  // on. Children follow in list order: three children become 2, 3 and 4 here, while LCFGCreate
  // numbers the same ones 4, 5 and 6.
  static_cast<LdgNode*>(DgraphAddNode(d, &id))->Flags = 2;
  d->entry_node = id;
  for (LstNode* c = LstFirst(node); c; c = LstNext(c)) {
    auto* p = static_cast<LdgNode*>(DgraphAddNode(d, &id));
    p->Child = c;
    c->LdgNo = id;
    if (IsINode(c)) {
      mark_inner(c, c);
    } else {
      p->Flags = 1;
      c->InnerChild = nullptr;
    }
  }
  node->Ldg = d;
  if (tr) listing_printf(TRT_(InitLDGExit), "trcdg");
}

// For each LCFG edge a to b, climbs the post-dominator tree from b and stops before the immediate
// post-dominator of a; the nodes passed are those whose execution the branch at a decides. An edge
// leading straight to that post-dominator yields no dependence. Needs the edges of LCFGBuild and
// the numbering of InitLDG.
void ComputeCDG(TREE*, LstNode* L) {
  bool tr = TrTraceOn();
  if (tr) {
    listing_printf(TRT_(CDGEntered), "trcdg");
    listing_printf(TRT_(CDGPostDom), "trcdg");
  }
  DIRECTED_GRAPH* g = L->Lcfg;
  DIRECTED_GRAPH* d = L->Ldg;
  if (!g || !d) return;
  DOM_RESULT r{};
  AnDom(g, 2, LCFG_START_NODE, LCFG_STOP_NODE, &r);
  // Only the ipdom fields of the nodes are read below, so the tree itself can go at once.
  if (r.tree) TreeFree(r.tree);
  if (tr) DumpDominators(g, 4, 5);
  for (int32_t e = 1; e <= g->max_edges; ++e) {
    if (g->edges[e].free) continue;
    int32_t a = g->edges[e].source, b = g->edges[e].dest;
    if (a == LCFG_BACK_NODE) continue;
    int32_t x = ldg_of(g, a);
    if (!x) continue;
    int32_t kind = reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size)->Kind;
    int32_t stop = CfgNode(g, a)->ipdom;
    // The walk below would end before its first step here, as y starts out equal to stop. A node
    // that always reaches BACK therefore gets its edge to START now.
    if (b == LCFG_BACK_NODE && stop == LCFG_BACK_NODE) add_ldg_edge(d, x, 1, LE_PSEUDO, kind);
    int guard = 0;
    // A zero ipdom ends the walk, and guard bounds it by the node count should the chain ever run
    // in a circle.
    for (int32_t y = b; y && y != stop && guard <= g->max_nodes; y = CfgNode(g, y)->ipdom, ++guard) {
      if (y == LCFG_BACK_NODE) {
        // BACK stands for the next trip, so a dependence on it becomes an edge to START and can
        // close a cycle across trips. The continue still advances y to the post-dominator of BACK.
        add_ldg_edge(d, x, 1, LE_PSEUDO, kind);
        continue;
      }
      int32_t yn = ldg_of(g, y);
      if (yn) add_ldg_edge(d, x, yn, LE_CONT, kind);
    }
  }
  for (LstNode* c = LstFirst(L); c; c = LstNext(c)) {
    if (!IsINode(c)) continue;
    LstNode* prev = nullptr;
    for (LstNode* p = LstFirst(L); p && p != c; p = LstNext(p)) prev = p;
    // Ties an inner loop to the sibling just before it, so no component can separate the two. A
    // loop that is the first child has no partner.
    if (prev) pseudo_pair(d, c->LdgNo, prev->LdgNo, 0);
  }
  LINKED_LIST* comps = DgraphStrongComponents(d);
  if (tr) {
    listing_printf(TRT_(CDGSCC), "trcdg");
    PrintSCC(comps);
  }
  for (LINKED_LIST_NODE* k = comps ? LnkListFirst(comps) : nullptr; k; k = LnkListNext(comps, k)) {
    auto* comp = reinterpret_cast<DGRAPH_COMPONENT*>(k);
    bool start = false;
    int32_t size = 0;
    for (LINKED_LIST_NODE* m = LnkListFirst(comp->members); m; m = LnkListNext(comp->members, m)) {
      ++size;
      if (reinterpret_cast<DGRAPH_COMPONENT_MEMBER*>(m)->node == 1) start = true;
    }
    // A lone bottom test depends on START and branches to BACK, giving the component {START, test}
    // of size 2, which is not carried control. If START controls 2, 2 controls 3 and 3 leads to
    // BACK, the size is 3 and the loop is marked.
    if (start && size >= 3) {
      L->Flags |= LF_CARRIED_CD;
      L->Shape |= SH_H;
    }
  }
  if (tr) listing_printf(TRT_(CDGExit), "trcdg");
}

void AddReverseControlEdge(TREE*, LstNode* L) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(RevEntered), "trcdg");
  DIRECTED_GRAPH* d = L->Ldg;
  for (LstNode* c = LstFirst(L); c && d; c = LstNext(c)) {
    if (IsINode(c)) continue;
    HilStmt* s = hilStmt(c->b.Stmt);
    if (!s || s->STMT_KIND != STMT_KIND_FLOW) continue;
    int32_t j = c->LdgNo;
    std::vector<int32_t> dests;
    // The targets are copied first because the loop after this adds edges: a branch that depends
    // on itself would extend the very list being walked.
    for (int32_t e = d->nodes[j].first_out; e; e = d->edges[e].next_out) dests.push_back(d->edges[e].dest);
    for (int32_t t : dests) add_ldg_edge(d, t, j, LE_PSEUDO, 0);
    uint16_t sk = s->SRC_KIND;
    if (sk == SRC_KIND_F_IF_LOGICAL || sk == SRC_KIND_F_COMPUTED_GOTO || sk == SRC_KIND_F_ARITH_IF) {
      auto* f = reinterpret_cast<HilFlowStmt*>(s);
      // A structured IF may have a false branch whatever its source kind:
      // invariant IF motion gives the logical IF it moves out of a loop one
      // (the loop's copy for the false condition).  Only a branch by
      // labels has no default target.
      if (f->DefaultStmt && !(f->Flags & HF_IS_STRUCTURED)) TR_INTERNAL("%s", TRT_(RevError));
      // Ties the branch to its target labels even where no control dependence joins them. Labels
      // that are not direct children of L have no node in this graph and are passed over.
      for (uint16_t k = 0; k < f->NbrOfCases; ++k) {
        uint32_t t = hilFlowCases(f)[k].TargetStmt;
        HilStmt* ts = t ? hilStmt(t) : nullptr;
        if (!ts || ts->STMT_KIND != STMT_KIND_LABEL) continue;
        auto it = CurLst.ByStmt.find(t);
        if (it != CurLst.ByStmt.end() && LstParent(it->second) == L) pseudo_pair(d, j, it->second->LdgNo, 0);
      }
    }
  }
  if (tr) listing_printf(TRT_(RevExit), "trcdg");
}

void AddGotoContinueEdge(LstNode* L) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(GotoEntered), "trcdg");
  DIRECTED_GRAPH* d = L->Ldg;
  DIRECTED_GRAPH* g = L->Lcfg;
  for (LstNode* c = LstFirst(L); c && d && g; c = LstNext(c)) {
    if (IsINode(c)) continue;
    HilStmt* s = hilStmt(c->b.Stmt);
    if (!s || s->STMT_KIND != STMT_KIND_LABEL) continue;
    for (int32_t e = g->nodes[c->LcfgNo].first_in; e; e = g->edges[e].next_in) {
      int32_t kind = reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size)->Kind;
      if (kind != BR_DEFAULTS && kind != BR_CASEZERO) continue;
      int32_t src = ldg_of(g, g->edges[e].source);
      // Numbers 0 and 1 mean no LDG node and START; tying a label to START would put it in the
      // component of the loop entry.
      if (src > 1) pseudo_pair(d, c->LdgNo, src, 0);
    }
  }
  if (tr) listing_printf(TRT_(GotoExit), "trcdg");
}

// InitLDG comes first because the other steps use its numbers. ComputeCDG tests for carried
// control before the two later steps add their edges, so those cannot enlarge the components it
// counts.
void BuildCDG(TREE* lst, LstNode* L, int32_t lifetime) {
  InitLDG(lst, L, lifetime);
  ComputeCDG(lst, L);
  AddReverseControlEdge(lst, L);
  AddGotoContinueEdge(L);
  if (TrTraceOn()) {
    listing_printf(TRT_(CDGInit), "trcdg");
    PrintLDG(L->Ldg);
  }
}
