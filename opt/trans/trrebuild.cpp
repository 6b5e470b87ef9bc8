// Rebuilding a transformed nest in the loop structure tree: after its HIL
// statements are made, the nest's part of the tree takes the shape of the
// new loops, so the passes after transcription (unrolling, the relinking
// of statements) read the nest as it now is.
//
// The old inner loops are taken out of the tree (their nodes stay with the
// tree until it is freed, since the run's maps and tables may still name
// them); the old innermost body, with its own control flow graph, becomes
// the body of the new innermost loop.
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trxcrb.h"
#include "support/trace.h"

namespace {


LstNode* new_node(bool inode) {
  auto* n = reinterpret_cast<LstNode*>(TreeNewNode(CurLst.Tree, sizeof(LstNode)));
  if (inode) n->b.Kind = LST_LOOP;
  return n;
}

LstNode* new_snode(uint32_t stmt, uint8_t bits) {
  LstNode* s = new_node(false);
  s->b.Stmt = stmt;
  s->b.SFlags = bits;
  CurLst.ByStmt[stmt] = s;
  return s;
}

uint8_t loop_bits(uint32_t stmt) {
  HilStmt* h = hilStmt(stmt);
  if (!h) return 0;
  if (h->STMT_KIND == STMT_KIND_LOOP) return LST_IS_LOOP;
  if (h->STMT_KIND == STMT_KIND_EXIT && reinterpret_cast<HilExitStmt*>(h)->EXIT_KIND == EXIT_KIND_NEXT_ITER)
    return LST_IS_LOOP;
  return 0;
}

int32_t add_graph_node(DIRECTED_GRAPH* g, LstNode* c) {
  int32_t id = 0;
  auto* p = static_cast<CFG_NODE*>(DgraphAddNode(g, &id));
  p->lstNode = c;
  p->flags = 1;
  p->nstmts = 1;
  p->stmts = &c->b.Stmt;
  c->LcfgNo = id;
  return id;
}


// The source of the edge by which a loop falls through to what follows
// it: that of the first fall-through edge into STOP of its graph.
LstNode* fallthru_source(LstNode* L) {
  DIRECTED_GRAPH* g = L->Lcfg;
  if (!g) return LstLastChild(L);
  LstNode* src = nullptr;
  for (int32_t e = g->nodes[LCFG_STOP_NODE].first_in; e; e = g->edges[e].next_in)
    if (LcfgEdgeOf(g, e)->Kind == BR_FALLTHRU) src = LcfgEdgeOf(g, e)->Src;  // the list is newest first
  return src ? src : LstLastChild(L);
}

// The graph of a new outer loop: its LOOP statement's S-node (4), the
// inner loop (5) and its closing exit (6).
void trxNewLoopLCFG(TREE* tree, LstNode* X) {
  LCFGCreate(tree, X);
  DIRECTED_GRAPH* g = X->Lcfg;
  LstNode* d = LstFirst(X);
  LstNode* inner = d ? LstNext(d) : nullptr;
  LstNode* e = inner ? LstNext(inner) : nullptr;
  if (!e) {
    TrNumberedError("trxscrpt", 2);
    return;
  }
  LcfgAddEdge(g, d->LcfgNo, e->LcfgNo, BR_ZEROTRIP, d);
  LcfgAddEdge(g, d->LcfgNo, inner->LcfgNo, BR_FRSTITER, d);
  LcfgAddEdge(g, inner->LcfgNo, e->LcfgNo, BR_FALLTHRU, fallthru_source(inner));
  LcfgAddEdge(g, e->LcfgNo, LCFG_STOP_NODE, BR_FALLTHRU, e);
  LcfgAddEdge(g, e->LcfgNo, LCFG_BACK_NODE, BR_NEXTITER, e);
}

// Moves the destination of every edge into node `to` of graph g to `via`.
void redirect_in_edges(DIRECTED_GRAPH* g, int32_t to, int32_t via) {
  std::vector<int32_t> in;
  for (int32_t e = g->nodes[to].first_in; e; e = g->edges[e].next_in) in.push_back(e);
  for (int32_t e : in) DgraphMoveEdgeDest(g, e, via);
}

int32_t chain_kind(LstNode* s) {
  HilStmt* h = hilStmt(s->b.Stmt);
  return h && h->STMT_KIND == STMT_KIND_LOOP ? BR_ZEROTRIP : BR_NEXTSTMT;
}

// The new statements in the nest's parent: the LOOP statement that took
// the place of the old outermost one (now a CONTINUE) with the statements
// between them, and the exit values of the old indexes after the nest.
void place_beside(const TrxRebuild& rb) {
  LstNode* R = rb.R;
  LstNode* P = LstParent(R);
  DIRECTED_GRAPH* G = P ? P->Lcfg : nullptr;
  LstNode* D = nullptr;
  for (LstNode* c = P ? LstFirst(P) : nullptr; c && c != R; c = LstNext(c)) D = c;
  if (!G || !D || IsINode(D)) {
    TrNumberedError("trxscrpt", 3);
    return;
  }
  int32_t after = 0;  // where the nest went on to, in the parent's graph
  int32_t ft = 0;
  for (int32_t e = G->nodes[R->LcfgNo].first_out; e; e = G->edges[e].next_out)
    if (LcfgEdgeOf(G, e)->Kind == BR_FALLTHRU) ft = e;
  if (ft) {
    after = G->edges[ft].dest;
    LcfgEdgeOf(G, ft)->Src = fallthru_source(R);
  }
  LstNode* head = D;
  if (rb.kept_head) {
    // The old statement stays in front of the new LOOP statement.
    LstNode* D2 = new_snode(rb.loops[0], LST_IS_LOOP | SB_BESIDE_NEST);
    TreeInsertChild(CurLst.Tree, &P->b.Links, &D2->b.Links, LstChildPosition(P, R));
    add_graph_node(G, D2);
    std::vector<int32_t> out;
    for (int32_t e = G->nodes[D->LcfgNo].first_out; e; e = G->edges[e].next_out) out.push_back(e);
    for (int32_t e : out) {
      DgraphMoveEdgeSource(G, e, D2->LcfgNo);
      LcfgEdgeOf(G, e)->Src = D2;
    }
    D->b.SFlags &= (uint8_t)~LST_IS_LOOP;
    LstNode* prev = D;
    for (uint32_t s : rb.head) {
      LstNode* h = new_snode(s, SB_BESIDE_NEST);
      TreeInsertChild(CurLst.Tree, &P->b.Links, &h->b.Links, LstChildPosition(P, D2));
      add_graph_node(G, h);
      LcfgAddEdge(G, prev->LcfgNo, h->LcfgNo, BR_NEXTSTMT, prev);
      prev = h;
    }
    LcfgAddEdge(G, prev->LcfgNo, D2->LcfgNo, BR_NEXTSTMT, prev);
    head = D2;
  }
  if (rb.tail.empty()) return;
  std::vector<LstNode*> t;
  int32_t pos = LstChildPosition(P, R) + 1;
  for (uint32_t s : rb.tail) {
    LstNode* n = new_snode(s, (uint8_t)(loop_bits(s) | SB_BESIDE_NEST));
    TreeInsertChild(CurLst.Tree, &P->b.Links, &n->b.Links, pos++);
    add_graph_node(G, n);
    t.push_back(n);
  }
  // The nest, and its LOOP statement when the nest runs no trip, go on to
  // the exit values, which go on to where the nest went.
  std::vector<int32_t> redirect;
  if (ft) redirect.push_back(ft);
  // (A loop that surely runs has its way past it as a next-statement edge.)
  for (int32_t e = G->nodes[head->LcfgNo].first_out; e; e = G->edges[e].next_out)
    if (LcfgEdgeOf(G, e)->Kind == BR_ZEROTRIP || LcfgEdgeOf(G, e)->Kind == BR_NEXTSTMT) {
      if (!after) after = G->edges[e].dest;
      redirect.push_back(e);
    }
  for (int32_t e : redirect) DgraphMoveEdgeDest(G, e, t[0]->LcfgNo);
  for (size_t i = 0; i + 1 < t.size(); ++i) LcfgAddEdge(G, t[i]->LcfgNo, t[i + 1]->LcfgNo, chain_kind(t[i]), t[i]);
  LcfgAddEdge(G, t.back()->LcfgNo, after ? after : LCFG_STOP_NODE, after ? chain_kind(t.back()) : BR_PSEUDO, t.back());
}

}  // namespace

void ProcessXscriptTable(TREE* tree, const TrxRebuild& rb) {
  LstNode* R = rb.R;
  int32_t m = R->NstSz;
  int32_t n = (int32_t)rb.loops.size();
  if (m <= 0 || n <= 0 || rb.exits.size() != rb.loops.size()) {
    TrNumberedError("trxscrpt", 4);
    return;
  }
  int32_t L = R->b.Lvl;
  // The old loops, outermost first.
  std::vector<LstNode*> old;
  for (LstNode* x = R; x && (int32_t)old.size() < m; x = x->Leftmost) old.push_back(x);
  if ((int32_t)old.size() != m) {
    TrNumberedError("trxscrpt", 5);
    return;
  }
  LstNode* I = old.back();
  // The new loops: R outermost, then new I-nodes inwards.
  std::vector<LstNode*> X((size_t)n);
  X[0] = R;
  for (int32_t k = 1; k < n; ++k) {
    LstNode* a = new_node(true);
    a->Shape = SH_D;
    a->IterationCount = k < m ? old[(size_t)k]->IterationCount : 1.0;
    X[(size_t)k] = a;
  }
  LstNode* inner = X[(size_t)n - 1];
  // The old innermost body moves into the new innermost loop.
  if (inner != I) {
    std::vector<LstNode*> body;
    for (LstNode* c = LstFirst(I); c; c = LstNext(c)) body.push_back(c);
    for (LstNode* c : body) TreeRemoveChild(CurLst.Tree, &I->b.Links, &c->b.Links);
    if (inner == R) {
      std::vector<LstNode*> kids;
      for (LstNode* c = LstFirst(R); c; c = LstNext(c)) kids.push_back(c);
      for (LstNode* c : kids) TreeRemoveChild(CurLst.Tree, &R->b.Links, &c->b.Links);
    }
    for (LstNode* c : body) TreeInsertChild(CurLst.Tree, &inner->b.Links, &c->b.Links, 0);
    inner->Lcfg = I->Lcfg;
    inner->Leftmost = I->Leftmost;
  }
  if (n > 1) {
    std::vector<LstNode*> kids;
    for (LstNode* c = LstFirst(R); c; c = LstNext(c)) kids.push_back(c);
    for (LstNode* c : kids) TreeRemoveChild(CurLst.Tree, &R->b.Links, &c->b.Links);
    for (int32_t k = 0; k + 1 < n; ++k) {
      LstNode* d = new_snode(rb.loops[(size_t)k + 1], LST_IS_LOOP);
      LstNode* e = new_snode(rb.exits[(size_t)k], LST_IS_LOOP);
      TreeInsertChild(CurLst.Tree, &X[(size_t)k]->b.Links, &d->b.Links, 0);
      TreeInsertChild(CurLst.Tree, &X[(size_t)k]->b.Links, &X[(size_t)k + 1]->b.Links, 0);
      TreeInsertChild(CurLst.Tree, &X[(size_t)k]->b.Links, &e->b.Links, 0);
    }
  }
  // The innermost loop's closing exit is the new innermost exit; the labels
  // that stood between the old exits go in front of it.
  LstNode* close = LstLastChild(inner);
  DIRECTED_GRAPH* ig = inner->Lcfg;
  if (close && !IsINode(close)) {
    close->b.Stmt = rb.exits.back();
    CurLst.ByStmt[rb.exits.back()] = close;
  }
  if (close && ig && !rb.extra.empty()) {
    std::vector<LstNode*> xs;
    int32_t pos = LstChildPosition(inner, close);
    for (uint32_t s : rb.extra) {
      LstNode* x = new_snode(s, 0);
      TreeInsertChild(CurLst.Tree, &inner->b.Links, &x->b.Links, pos++);
      add_graph_node(ig, x);
      xs.push_back(x);
    }
    redirect_in_edges(ig, close->LcfgNo, xs[0]->LcfgNo);
    for (size_t i = 0; i + 1 < xs.size(); ++i) LcfgAddEdge(ig, xs[i]->LcfgNo, xs[i + 1]->LcfgNo, BR_NEXTSTMT, xs[i]);
    LcfgAddEdge(ig, xs.back()->LcfgNo, close->LcfgNo, BR_NEXTSTMT, xs.back());
  }
  LstNode* first_body = LstFirst(inner);
  inner->FirstBodyStmt = first_body && first_body != close ? first_body->b.Stmt : 0;
  bool tr = TrTraceOn();
  for (int32_t p = n; p >= 1; --p) {
    LstNode* x = X[(size_t)p - 1];
    x->Id = R->Id + 256 * (p - 1);
    x->Nstndx = p - 1;
    x->NstSz = n;
    x->Shape |= SH_D | SH_TRANSCRIBE;
    x->b.Lvl = p + L - 1;
    x->b.LoopStmt = rb.loops[(size_t)p - 1];
    x->Leftmost = p < n ? X[(size_t)p] : x->Leftmost;
    if (p > 1) x->RightSib = nullptr;
    if (p == n) {
      if (!rb.init.empty() && ig) {
        // The recovery statements head the body: START leads to them and
        // the last of them to the old first statement.
        std::vector<LstNode*> ns;
        int32_t pos = 1;
        for (uint32_t s : rb.init) {
          LstNode* a = new_snode(s, 0);
          TreeInsertChild(CurLst.Tree, &x->b.Links, &a->b.Links, pos++);
          add_graph_node(ig, a);
          ns.push_back(a);
        }
        int32_t old_edge = 0;
        for (int32_t e = ig->nodes[LCFG_START_NODE].first_out; e; e = ig->edges[e].next_out)
          if (ig->edges[e].dest != LCFG_STOP_NODE) old_edge = e;
        int32_t dest = old_edge ? ig->edges[old_edge].dest : (close ? close->LcfgNo : LCFG_STOP_NODE);
        if (old_edge) DgraphDeleteEdge(ig, old_edge);
        LcfgAddEdge(ig, LCFG_START_NODE, ns[0]->LcfgNo, BR_PSEUDO, nullptr);
        for (size_t i = 0; i + 1 < ns.size(); ++i)
          LcfgAddEdge(ig, ns[i]->LcfgNo, ns[i + 1]->LcfgNo, BR_NEXTSTMT, ns[i]);
        LcfgAddEdge(ig, ns.back()->LcfgNo, dest, BR_NEXTSTMT, ns.back());
      }
      x->NumInitStmts = (int32_t)rb.init.size();
    } else {
      trxNewLoopLCFG(tree, x);
    }
    if (tr) {
      listing_printf("\n>>> LOOP CONTROL FLOW GRAPH of I.%06X(%08X) after ProcessXscriptTable\n", (unsigned)x->Id,
                     TrStable(x));
      LCFGPrint(x->Lcfg);
    }
    x->Ldg = nullptr;
  }
  place_beside(rb);
  if (tr) {
    listing_printf("\n\n LST After ProcessXscriptTable:\n");
    PrintLST(tree);
    listing_flush();
  }
}

void TrxRebuiltNest(LstNode* R, std::vector<uint32_t>* loops, int32_t* lead) {
  loops->clear();
  *lead = 0;
  LstNode* x = R;
  for (int32_t k = 0; x && k < R->NstSz; ++k) {
    loops->push_back(x->b.LoopStmt);
    if (k + 1 == R->NstSz) break;
    x = x->Leftmost;
  }
  if (!x || (int32_t)loops->size() != R->NstSz) {
    loops->clear();
    return;
  }
  *lead = x->NumInitStmts;
}
