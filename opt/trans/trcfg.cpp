// The loop control flow graph of an I-node: START, BACK and STOP and one
// node per direct child, with the edges that carry control between the
// children during one trip, taken from the unit's control-flow graph.
#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/analyze.h"
#include "opt/trans/trlst.h"
#include "support/qrlstor.h"

// Src is the statement the edge comes from, or null for the fixed edges that belong to no
// statement.
int32_t LcfgAddEdge(DIRECTED_GRAPH* g, int32_t from, int32_t to, int32_t kind, LstNode* src) {
  int32_t e = 0;
  auto* p = static_cast<LcfgEdge*>(DgraphAddEdge(g, from, to, &e));
  if (p) {
    p->Kind = kind;
    p->Src = src;
    p->Spare = 0;
  }
  return e;
}

// The creation order fixes the numbers: START, BACK and STOP take 1 to 3 and the children follow
// from 4 in list order. LCFGBuild depends on this when it reaches the next statement as i + 1.
void LCFGCreate(TREE*, LstNode* node) {
  int32_t n = LstChildCount(node);
  DIRECTED_GRAPH* g = DgraphCreate(0, n + 3, 2 * (n + 3), sizeof(CFG_NODE), sizeof(LcfgEdge), LT_ASTI_T);
  for (int k = 0; k < 3; ++k) {
    int32_t id = 0;
    auto* c = static_cast<CFG_NODE*>(DgraphAddNode(g, &id));
    c->flags = k == 0 ? LCFG_START : k == 1 ? LCFG_BACK : LCFG_STOP;
  }
  for (LstNode* c = LstFirst(node); c; c = LstNext(c)) {
    int32_t id = 0;
    auto* p = static_cast<CFG_NODE*>(DgraphAddNode(g, &id));
    p->lstNode = c;
    if (!IsINode(c)) {
      p->flags = 1;
      p->nstmts = 1;
      // Points into the list node instead of copying, so the list node must outlive this graph.
      p->stmts = &c->b.Stmt;
    }
    c->LcfgNo = id;
  }
  g->entry_node = LCFG_START_NODE;
  g->user_node = LCFG_STOP_NODE;
  // This edge makes STOP the immediate post-dominator of START. Without it, the first child would
  // take that place and ComputeCDG would find nothing that depends on START.
  LcfgAddEdge(g, LCFG_START_NODE, LCFG_STOP_NODE, BR_PSEUDO, nullptr);
  if (n) LcfgAddEdge(g, LCFG_START_NODE, 4, BR_PSEUDO, nullptr);
  // Gives BACK a way to STOP, so that nodes whose paths all end in BACK still have
  // post-dominators.
  LcfgAddEdge(g, LCFG_BACK_NODE, LCFG_STOP_NODE, BR_PSEUDO, nullptr);
  node->Lcfg = g;
}

namespace {

INODE* iparent(INODE* n) { return reinterpret_cast<INODE*>(n->Links.parent); }
// The interval that directly holds a CFG block.
INODE* interval_of(int32_t b) {
  INODE* leaf = CfgNode(AnState.Cfg, b)->loopLeaf;
  return leaf ? iparent(leaf) : nullptr;
}
// Counts an interval as inside itself.
bool inside(INODE* outer, INODE* in) {
  for (INODE* a = in; a; a = iparent(a))
    if (a == outer) return true;
  return false;
}
LstNode* snode_of_block_first(int32_t b) {
  CFG_NODE* c = CfgNode(AnState.Cfg, b);
  if (!c->nstmts) return nullptr;
  auto it = CurLst.ByStmt.find(c->stmts[0]);
  return it == CurLst.ByStmt.end() ? nullptr : it->second;
}

// Repeats an exit from loop L towards block g in the enclosing loops.
void repeat_exit(LstNode* L, int32_t g, int32_t kind, LstNode* src) {
  INODE* gi = interval_of(g);
  LstNode* inner = L;
  for (LstNode* w = LstParent(L); w; inner = w, w = LstParent(w)) {
    DIRECTED_GRAPH* wg = w->Lcfg;
    if (!wg) continue;
    bool holds = w == CurLst.Root || (gi && inside(w->Inode, gi));
    if (!holds) {
      LcfgAddEdge(wg, inner->LcfgNo, LCFG_STOP_NODE, kind, src);
      continue;
    }
    if (w != CurLst.Root && g == w->b.Hdr) {
      LcfgAddEdge(wg, inner->LcfgNo, LCFG_BACK_NODE, kind, src);
    } else {
      LstNode* t = snode_of_block_first(g);
      if (t && LstParent(t) == w) LcfgAddEdge(wg, inner->LcfgNo, t->LcfgNo, kind, src);
      else LcfgAddEdge(wg, inner->LcfgNo, LCFG_STOP_NODE, BR_PSEUDO, src);
    }
    return;
  }
}

}  // namespace

int LCFGBuild(TREE* lst, LstNode* L) {
  if (!IsINode(L)) return 0;
  LCFGCreate(lst, L);
  DIRECTED_GRAPH* g = L->Lcfg;
  DIRECTED_GRAPH* cfg = AnState.Cfg;
  INODE* I = L->Inode;
  bool root = L == CurLst.Root;
  for (LstNode* s = LstFirst(L); s; s = LstNext(s)) {
    if (IsINode(s)) continue;
    int32_t i = s->LcfgNo;
    if (!(s->b.SFlags & SB_LAST_OF_BLOCK)) {
      LcfgAddEdge(g, i, i + 1, BR_NEXTSTMT, s);
      continue;
    }
    if ((s->b.SFlags & SB_FROM_AFTER) || s->Block == CfgExit(cfg)) {
      LcfgAddEdge(g, i, LCFG_STOP_NODE, BR_PSEUDO, s);
      continue;
    }
    HilStmt* hs = hilStmt(s->b.Stmt);
    // Adds a path from a structured IF straight to the statement after it, besides its real
    // branches, but only if that statement is a direct child of the same loop.
    if (!root && hs && hs->STMT_KIND == STMT_KIND_FLOW &&
        (reinterpret_cast<HilFlowStmt*>(hs)->Flags & HF_IS_STRUCTURED) && hs->StNext) {
      auto it = CurLst.ByStmt.find(hs->StNext);
      if (it != CurLst.ByStmt.end() && interval_of(it->second->Block) == I && LstParent(it->second) == L)
        LcfgAddEdge(g, i, it->second->LcfgNo, BR_VIRTUAL, s);
    }
    for (int32_t e = cfg->nodes[s->Block].first_out; e; e = cfg->edges[e].next_out) {
      int32_t tb = cfg->edges[e].dest;
      int32_t kind = CfgEdge(cfg, e)->kind;
      INODE* ti = interval_of(tb);
      if (!root && tb == L->b.Hdr) {
        LcfgAddEdge(g, i, LCFG_BACK_NODE, kind, s);
      } else if (ti == I) {
        LstNode* t = snode_of_block_first(tb);
        if (t && LstParent(t) == L) LcfgAddEdge(g, i, t->LcfgNo, kind, s);
        else LcfgAddEdge(g, i, LCFG_STOP_NODE, BR_PSEUDO, s);
      } else if (ti && inside(I, ti)) {
        INODE* c = ti;
        while (c && iparent(c) != I) c = iparent(c);
        auto it = c ? CurLst.ByInode.find(c) : CurLst.ByInode.end();
        if (!c || !(c->Flags & INODE_LOOP) || c->Hdr != tb) {
          TrNumberedError("trcfg", 1);
          continue;
        }
        if (it == CurLst.ByInode.end()) {
          // A loop of a later run, entered from a block beside this run.
          LcfgAddEdge(g, i, LCFG_STOP_NODE, BR_PSEUDO, s);
          continue;
        }
        LstNode* nx = LstNext(s);
        // Between two neighbours both marked SB_FROM_BEFORE the edge into the loop is left out,
        // which can leave s without a successor; LCFGCloseRoot covers that case in the root.
        if ((s->b.SFlags & SB_FROM_BEFORE) && nx && !IsINode(nx) && (nx->b.SFlags & SB_FROM_BEFORE)) continue;
        LcfgAddEdge(g, i, it->second->LcfgNo, kind, s);
      } else {
        // Leaves the loop: STOP ends the trip here, and repeat_exit carries the same exit into the
        // enclosing graphs.
        LcfgAddEdge(g, i, LCFG_STOP_NODE, kind, s);
        repeat_exit(L, tb, kind, s);
      }
    }
  }
  return 0;
}

// Gives each root child without a successor an edge to STOP, as it would otherwise have no
// post-dominator. Run it after all loops are built: repeat_exit adds the exits of inner loops to
// the root graph, and before that such a loop would wrongly count as having none.
void LCFGCloseRoot(TREE*, LstNode* root) {
  DIRECTED_GRAPH* g = root->Lcfg;
  if (!g) return;
  for (LstNode* c = LstFirst(root); c; c = LstNext(c))
    if (g->nodes[c->LcfgNo].out_degree == 0) LcfgAddEdge(g, c->LcfgNo, LCFG_STOP_NODE, BR_PSEUDO, nullptr);
}
