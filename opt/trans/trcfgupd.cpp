// Rebuilding loop control flow graphs after a loop's children changed
// (distribution replaces a loop by a chain of loops): the new graph keeps
// the kinds of the old edges, and edges whose destination went are led to
// the successor the source statement's kind calls for.
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/trans/trlst.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Gives changed loops new control flow graphs, then repairs the graph of their parent.
// UpdateParentLCFG drives the work: it calls UpdateLCFG on the chain of new loops, then edits the
// parent's graph in place, adding nodes and redirecting edges. UpdateLCFG keeps hold of the old
// graph, has LCFGCreate make a new one and carries the old edges over child by child. It matches
// nodes through node_with and falls back on the statement kind when a destination is gone.
// CDReaches supplies the control dependence test for that fallback, so a loop's Ldg is dropped
// only after its graph has been rebuilt.
int32_t node_with(DIRECTED_GRAPH* g, LstNode* n) {
  if (!g || !n) return 0;
  for (int32_t k = LCFG_STOP_NODE + 1; k <= g->max_nodes; ++k)
    if (!g->nodes[k].free && LcfgChild(g, k) == n) return k;
  // A copy that distribution made of a loop's end or loop statement stands
  // for the S-node it was copied from.
  if (IsINode(n)) return 0;
  for (int32_t k = LCFG_STOP_NODE + 1; k <= g->max_nodes; ++k) {
    if (g->nodes[k].free) continue;
    LstNode* c = LcfgChild(g, k);
    // An equal Stmt is not enough for a match; Root and SFlags have to agree too. If several nodes
    // qualify, the lowest number wins.
    if (c && !IsINode(c) && c->b.Stmt == n->b.Stmt && c->Root == n->Root && c->b.SFlags == n->b.SFlags) return k;
  }
  return 0;
}
// The first node after b (up to c) whose LDG node is not reached from the
// LDG node `from` by control dependence.
int32_t first_unreached(DIRECTED_GRAPH* n, DIRECTED_GRAPH* ldg, int32_t b, int32_t c, int32_t from) {
  // Without an LDG, or at a node without a list child, dependence cannot be tested and k itself is
  // the answer, so a null ldg yields b + 1 when b < c. If every node up to c depends on from, the
  // result is c.
  for (int32_t k = b + 1; k <= c; ++k) {
    LstNode* ch = LcfgChild(n, k);
    if (!ldg || !ch || !CDReaches(ch->LdgNo, from, ldg)) return k;
  }
  return c;
}

}  // namespace

// Walks backward from target over incoming edges flagged LE_CONT until start turns up. A node of
// the graph counts as reaching itself. A null graph or a number below 1 gives false.
bool CDReaches(int32_t target, int32_t start, DIRECTED_GRAPH* ldg) {
  if (!ldg || target < 1 || start < 1) return false;
  int32_t lt = qrlCreateLifetime(4096, __FILE__, __LINE__);
  std::vector<int32_t> stack;
  stack.reserve(100);
  std::vector<char> seen((size_t)ldg->max_nodes + 1, 0);
  stack.push_back(target);
  bool found = false;
  while (!stack.empty() && !found) {
    int32_t n = stack.back();
    stack.pop_back();
    // The seen mark ends the walk even when the edges form a cycle; the range test must come first
    // because it guards the index into seen.
    if (n < 1 || n > ldg->max_nodes || seen[(size_t)n]) continue;
    seen[(size_t)n] = 1;
    if (n == start) {
      found = true;
      break;
    }
    for (int32_t e = ldg->nodes[n].first_in; e; e = ldg->edges[e].next_in) {
      auto* p = reinterpret_cast<LdgEdge*>(ldg->edge_payloads + (int64_t)e * ldg->user_edge_size);
      if (p->Flags & LE_CONT) stack.push_back(ldg->edges[e].source);
    }
  }
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
  return found;
}

void UpdateLCFG(TREE* lst, LstNode* L) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(UpdEntered), "trcfg");
  // The old graph has to be picked up before LCFGCreate, after which L->Lcfg names the new one.
  // Later steps also count on the children being numbered in sibling order: b + 1 stands for the
  // next child and c for the last.
  DIRECTED_GRAPH* O = L->Lcfg;
  LCFGCreate(lst, L);
  DIRECTED_GRAPH* N = L->Lcfg;
  LstNode* last = LstLastChild(L);
  int32_t c = last ? last->LcfgNo : 0;
  // The last child is left out because its edges are not copied from O but set after the loop.
  for (LstNode* ch = LstFirst(L); ch && ch != last; ch = LstNext(ch)) {
    int32_t b = ch->LcfgNo;
    int32_t j = node_with(O, ch);
    if (!j) {
      TrNumberedError("trcfg", 9);
      continue;
    }
    std::vector<int32_t> out;
    for (int32_t e = O->nodes[j].first_out; e; e = O->edges[e].next_out) out.push_back(e);
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
      int32_t d = O->edges[*it].dest;
      LcfgEdge old = *LcfgEdgeOf(O, *it);
      // A statement child may be a copy of the node the old edge names, so the new edge names ch
      // itself; an edge out of a loop keeps its old source.
      LstNode* src = IsINode(ch) ? old.Src : ch;
      if (d == LCFG_START_NODE) {
        TrNumberedError("trcfg", 10);
        continue;
      }
      // The back and stop nodes have the same number in both graphs; other numbers must be
      // translated through the list child they stand for.
      int32_t nd = 0;
      if (d == LCFG_BACK_NODE || d == LCFG_STOP_NODE) nd = d;
      else nd = node_with(N, LcfgChild(O, d));
      if (!nd) {
        HilStmt* s = IsINode(ch) ? nullptr : hilStmt(ch->b.Stmt);
        int32_t ldg_from = ch->LdgNo;
        if (IsINode(ch)) {
          nd = old.Kind == BR_FALLTHRU ? b + 1 : c;
        } else if (!s) {
          nd = b + 1;
        } else {
          switch (s->STMT_KIND) {
            // An edge to the next node stays one: with j = 5 and b = 4, an old edge to 6 becomes
            // one to 5. An edge to anywhere else is led to the last child.
            case STMT_KIND_EVAL: nd = d == j + 1 ? b + 1 : c; break;
            case STMT_KIND_EXIT: {
              auto* x = reinterpret_cast<HilExitStmt*>(s);
              if (x->EXIT_KIND == EXIT_KIND_NEXT_ITER) {
                nd = c;
              } else if (x->EXIT_KIND == EXIT_KIND_LEAVE_FLOW || x->EXIT_KIND == EXIT_KIND_CONTINUE_FLOW) {
                if (old.Kind == BR_CYCLE) {
                  nd = c;
                } else if (old.Kind == BR_FALLTHRU) {
                  // Control resumes behind everything that depends on the flow statement
                  // StartStmt. If that statement is not in the list, the exit's own LDG node is
                  // used instead.
                  auto f = CurLst.ByStmt.find(x->StartStmt);
                  int32_t from = f != CurLst.ByStmt.end() ? f->second->LdgNo : ldg_from;
                  nd = first_unreached(N, L->Ldg, b, c, from);
                } else {
                  TrNumberedError("trcfg", 3);
                }
              } else {
                TrNumberedError("trcfg", 4);
              }
              break;
            }
            case STMT_KIND_FLOW:
              if (!(reinterpret_cast<HilFlowStmt*>(s)->Flags & HF_IS_STRUCTURED) ||
                  (old.Kind != BR_NEXTSTMT && old.Kind != BR_VIRTUAL))
                TrNumberedError("trcfg", 5);
              nd = first_unreached(N, L->Ldg, b, c, ldg_from);
              break;
            case STMT_KIND_IO:
              if (old.Kind != BR_NEXTSTMT) TrNumberedError("trcfg", 6);
              nd = b + 1;
              break;
            case STMT_KIND_LOOP:
              if (old.Kind != BR_ZEROTRIP && old.Kind != BR_NEXTSTMT) TrNumberedError("trcfg", 7);
              // Passes over the loop node that follows its loop statement: from b = 4 the edge
              // leads to 6.
              nd = b + 2;
              break;
            case STMT_KIND_BLOCK: TrNumberedError("trcfg", 2); break;
            case STMT_KIND_DATA:
            case STMT_KIND_DECLARE:
            case STMT_KIND_ENTER:
            case STMT_KIND_LABEL:
            case STMT_KIND_NULL:
            case STMT_KIND_PRAGMA: nd = b + 1; break;
            default: TrNumberedError("trcfg", 8); break;
          }
        }
      }
      // nd is still 0 where a case above reported an error without choosing a node, and b + 1 or b
      // + 2 can lie past the last node; such edges are dropped.
      if (nd > 0 && nd <= N->max_nodes) LcfgAddEdge(N, b, nd, old.Kind, src);
    }
  }
  if (last) {
    LcfgAddEdge(N, c, LCFG_BACK_NODE, BR_NEXTITER, last);
    LcfgAddEdge(N, c, LCFG_STOP_NODE, BR_FALLTHRU, last);
  }
  if (tr) {
    listing_printf(TRT_(UpdAfter), (unsigned)L->Id);
    LCFGPrint(N);
    listing_printf(TRT_(UpdExit), "trcfg");
  }
}

void UpdateParentLCFG(TREE* lst, LstNode* L) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(UpdPEntered), "trcfg");
  LstNode* P = LstParent(L);
  DIRECTED_GRAPH* G = P ? P->Lcfg : nullptr;
  if (!G) {
    TrNumberedError("trcfg", 11);
    return;
  }
  // The chain of new loops from L on.
  LstNode* end = L;
  for (LstNode* n = L; n && n->Flags2; n = n->RightSib) {
    UpdateLCFG(lst, n);
    end = n;
  }
  if (G->nodes[L->LcfgNo].out_degree > 1) TrNumberedError("trcfg", 12);
  LstNode* s = nullptr;
  for (LstNode* p = LstFirst(P); p && p != L; p = LstNext(p)) s = p;
  // Nodes for the siblings after L up to the chain's end.
  std::vector<LstNode*> sibs;
  for (LstNode* f = LstNext(L); f; f = LstNext(f)) {
    sibs.push_back(f);
    int32_t id = 0;
    auto* p = static_cast<CFG_NODE*>(DgraphAddNode(G, &id));
    p->lstNode = f;
    if (!IsINode(f)) {
      p->flags = 1;
      p->nstmts = 1;
      // The statement array is the list node's own Stmt field, so f must live as long as this
      // graph node.
      p->stmts = &f->b.Stmt;
    }
    f->LcfgNo = id;
    if (f == end) break;
  }
  int32_t after_L = sibs.empty() ? 0 : sibs[0]->LcfgNo;
  int32_t D = 0;
  std::vector<int32_t> s_kinds;
  if (s) {
    std::vector<int32_t> out;
    // The edges are collected first, since deleting and adding edges while following next_out
    // would disturb the walk.
    for (int32_t e = G->nodes[s->LcfgNo].first_out; e; e = G->edges[e].next_out) out.push_back(e);
    for (int32_t e : out) {
      int32_t k = LcfgEdgeOf(G, e)->Kind;
      // The kinds are kept, including those whose edges stay untouched, so that the later loop
      // statements can be given the same set.
      s_kinds.push_back(k);
      if (k == BR_VIRTUAL || k == BR_FRSTITER) continue;
      if (k == BR_ZEROTRIP || k == BR_NEXTSTMT) {
        // D remembers where control went when the loop was passed over; the end of the chain has
        // to lead there.
        D = G->edges[e].dest;
        DgraphDeleteEdge(G, e);
        if (after_L) LcfgAddEdge(G, s->LcfgNo, after_L, k, s);
      } else {
        TrNumberedError("trcfg", 13);
      }
    }
  }
  int32_t le = G->nodes[L->LcfgNo].first_out;
  if (le) {
    if (LcfgEdgeOf(G, le)->Kind != BR_FALLTHRU) TrNumberedError("trcfg", 14);
    DgraphDeleteEdge(G, le);
  }
  if (after_L) LcfgAddEdge(G, L->LcfgNo, after_L, BR_FALLTHRU, LstLastChild(L));
  for (size_t i = 0; i < sibs.size(); ++i) {
    LstNode* f = sibs[i];
    if (IsINode(f)) {
      int32_t to = f == end ? D : (i + 1 < sibs.size() ? sibs[i + 1]->LcfgNo : D);
      if (to) LcfgAddEdge(G, f->LcfgNo, to, BR_FALLTHRU, LstLastChild(f));
      continue;
    }
    // The sibling after a statement is taken as its loop. With siblings S2, L2, S3, L3 and L3 the
    // end, the zero-trip edge of S2 goes to S3 and that of S3 to D, while their first-iteration
    // edges go to L2 and L3.
    LstNode* loop = i + 1 < sibs.size() ? sibs[i + 1] : nullptr;
    for (int32_t k : s_kinds) {
      int32_t to = 0;
      if (k == BR_VIRTUAL || k == BR_FRSTITER) to = loop ? loop->LcfgNo : 0;
      else if (k == BR_ZEROTRIP || k == BR_NEXTSTMT) to = (!loop || loop == end) ? D : (i + 2 < sibs.size() ? sibs[i + 2]->LcfgNo : D);
      else TrNumberedError("trcfg", 15);
      if (to) LcfgAddEdge(G, f->LcfgNo, to, k, f);
    }
  }
  // This must come after the UpdateLCFG calls, which still read the Ldg.
  L->Ldg = nullptr;
  for (LstNode* n = L; n; n = n->RightSib) {
    n->Ldg = nullptr;
    if (n == end) break;
  }
  if (tr) {
    listing_printf(TRT_(UpdPAfter), (unsigned)P->Id);
    LCFGPrint(G);
    listing_printf(TRT_(UpdPExit), "trcfg");
    listing_flush();
  }
}
