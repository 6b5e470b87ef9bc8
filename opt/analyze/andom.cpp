// Dominator and post-dominator trees (Lengauer and Tarjan, the simple
// version with path compression) with the reverse postorder of the
// forward search, and the dominance frontiers computed from the trees.
#include <vector>

#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

// Computes dominators and post-dominators with one routine: direction 1 follows edges forward from
// the entry, otherwise they are followed backward from the exit. AnDom numbers the nodes by
// depth-first search, finds semidominators and immediate dominators in these work areas, then
// stores the results in the CFG nodes and builds a tree from them. DFlistBuild reads those fields
// and the tree, so it has to run after AnDom for the same direction. The dump routines only print.
struct DOM_WORKAREA {
  // semi is a search number, with 0 meaning the node has not been reached; the other four hold
  // node numbers. ancestor is 0 until the node is linked to its parent.
  int32_t parent, ancestor, label, semi, dom;
  std::vector<int32_t> bucket;
};

namespace {

// w is indexed by node number, vertex by search number. Search numbers start at 1, so vertex has
// an unused slot 0.
struct Dom {
  DIRECTED_GRAPH* g;
  int direction;
  std::vector<DOM_WORKAREA> w;
  std::vector<int32_t> vertex;
  int32_t entry, exit;
};

void compress(Dom& d, int32_t v) {
  // Iterative form of the recursive path compression: the chain of
  // ancestors is compressed from the top down.
  std::vector<int32_t> chain;
  // Collects the nodes whose ancestor has an ancestor itself. With ancestors 4 to 3, 3 to 2 and 2
  // to 1, the chain is 4, 3; node 3 is handled first and then node 4, and both end up pointing at
  // 1. The reverse order would give 4 a label that 3 had not yet brought up to date.
  for (int32_t u = v; d.w[d.w[u].ancestor].ancestor; u = d.w[u].ancestor) chain.push_back(u);
  for (size_t k = chain.size(); k-- > 0;) {
    int32_t u = chain[k];
    int32_t a = d.w[u].ancestor;
    if (d.w[d.w[a].label].semi < d.w[d.w[u].label].semi) d.w[u].label = d.w[a].label;
    d.w[u].ancestor = d.w[a].ancestor;
  }
}

// Yields the node with the smallest semi on the linked path above v, v included and the path's
// root excluded. A node not yet linked answers for itself.
int32_t eval(Dom& d, int32_t v) {
  if (!d.w[v].ancestor) return v;
  compress(d, v);
  return d.w[v].label;
}

// The search does not run through the far end: edges out of the exit, or into the entry when going
// backward, are ignored.
bool follow_from(const Dom& d, int32_t a) {
  return d.direction == 1 ? a != d.exit : a != d.entry;
}

}  // namespace

void AnDom(DIRECTED_GRAPH* g, int direction, int32_t entry, int32_t exit, DOM_RESULT* result) {
  Dom d{g, direction, {}, {}, entry, exit};
  int32_t max = g->max_nodes;
  d.w.assign((size_t)max + 1, DOM_WORKAREA{});
  d.vertex.assign(1, 0);
  for (int32_t k = 1; k <= max; ++k) {
    if (!CfgNodeInUse(g, k)) continue;
    CFG_NODE* c = CfgNode(g, k);
    c->domWork = &d.w[(size_t)k];
    // Only the fields of the requested direction are reset, so the results of the other one
    // survive.
    if (direction == 1) {
      c->idom = 0;
      c->rpoNumber = 0;
      c->rpoNext = 0;
      c->domNode = nullptr;
    } else {
      c->ipdom = 0;
      c->pdomNode = nullptr;
    }
  }
  int32_t r = direction == 1 ? entry : exit;
  if (!CfgNodeInUse(g, r)) return;
  // Depth-first search in edge-list order, without recursion.
  int32_t c = g->node_count, last_finished = 0;
  struct Frame {
    int32_t node, edge;
  };
  std::vector<Frame> stack;
  auto visit = [&](int32_t a) {
    d.vertex.push_back(a);
    d.w[a].semi = (int32_t)d.vertex.size() - 1;
    d.w[a].label = a;
    int32_t e = 0;
    if (follow_from(d, a)) e = direction == 1 ? g->nodes[a].first_out : g->nodes[a].first_in;
    stack.push_back({a, e});
  };
  visit(r);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.edge) {
      int32_t e = f.edge;
      // The frame is advanced before visit is called, because visit pushes onto the stack and may
      // move the frames, leaving f invalid.
      f.edge = direction == 1 ? g->edges[e].next_out : g->edges[e].next_in;
      int32_t v = direction == 1 ? g->edges[e].dest : g->edges[e].source;
      if (!d.w[v].semi && v != r) {
        d.w[v].parent = f.node;
        visit(v);
      }
      continue;
    }
    int32_t a = f.node;
    stack.pop_back();
    if (direction == 1) {
      CFG_NODE* p = CfgNode(g, a);
      p->rpoNumber = c--;
      p->rpoNext = last_finished;
      last_finished = a;
    }
  }
  int32_t n = (int32_t)d.vertex.size() - 1;
  // Works from the highest search number down and leaves out the root, so the nodes numbered after
  // w are already linked when eval looks through them.
  for (int32_t i = n; i >= 2; --i) {
    int32_t w = d.vertex[(size_t)i];
    int32_t e = direction == 1 ? g->nodes[w].first_in : g->nodes[w].first_out;
    for (; e; e = direction == 1 ? g->edges[e].next_in : g->edges[e].next_out) {
      int32_t v = direction == 1 ? g->edges[e].source : g->edges[e].dest;
      // A predecessor the search never reached (it cannot be reached from
      // the root, or its edges are not followed) takes no part.
      if (!d.w[v].semi || !follow_from(d, v)) continue;
      int32_t u = eval(d, v);
      if (d.w[u].semi < d.w[w].semi) d.w[w].semi = d.w[u].semi;
    }
    // w waits in its semidominator's bucket until the path between the two has been linked; only
    // then can its dominator be decided.
    d.w[d.vertex[(size_t)d.w[w].semi]].bucket.insert(d.w[d.vertex[(size_t)d.w[w].semi]].bucket.begin(), w);
    int32_t p = d.w[w].parent;
    d.w[w].ancestor = p;
    std::vector<int32_t> bucket;
    bucket.swap(d.w[p].bucket);
    for (int32_t v : bucket) {
      int32_t u = eval(d, v);
      // If a node on the path has a smaller semi, v shares that node's dominator, which may not be
      // known yet, so u is stored provisionally and replaced in the next loop.
      d.w[v].dom = d.w[u].semi < d.w[v].semi ? u : p;
    }
  }
  // Goes upward in search order so the dominator looked up is already final. In a diamond 1 to 2,
  // 1 to 3, 2 to 4, 3 to 4, node 4 gets semi 1 through the other branch, and its dominator is 1,
  // not 2 or 3.
  for (int32_t i = 2; i <= n; ++i) {
    int32_t w = d.vertex[(size_t)i];
    if (d.w[w].dom != d.vertex[(size_t)d.w[w].semi]) d.w[w].dom = d.w[d.w[w].dom].dom;
  }
  if (!result->tree) result->tree = TreeCreate(LT_ASTI);
  TREE* tree = result->tree;
  auto tree_node = [&](int32_t v) -> TREE_NODE*& {
    CFG_NODE* p = CfgNode(g, v);
    return direction == 1 ? p->domNode : p->pdomNode;
  };
  for (int32_t i = 2; i <= n; ++i) {
    int32_t w = d.vertex[(size_t)i];
    // The casts between TREE_NODE and DOM_TREE_NODE, here and in DFlistBuild, need Links to remain
    // at the start of the structure.
    auto* t = reinterpret_cast<DOM_TREE_NODE*>(TreeNewNode(tree, sizeof(DOM_TREE_NODE)));
    t->Node = w;
    tree_node(w) = &t->Links;
    if (direction == 1) CfgNode(g, w)->idom = d.w[w].dom;
    else CfgNode(g, w)->ipdom = d.w[w].dom;
  }
  auto* root = reinterpret_cast<DOM_TREE_NODE*>(TreeNewNode(tree, sizeof(DOM_TREE_NODE)));
  root->Node = r;
  tree_node(r) = &root->Links;
  // A separate loop, because linking needs the tree nodes of both the child and its dominator to
  // exist already.
  for (int32_t i = 2; i <= n; ++i) {
    int32_t w = d.vertex[(size_t)i];
    TreeInsertChild(tree, tree_node(d.w[w].dom), tree_node(w), 1);
  }
  result->root = &root->Links;
  for (int32_t k = 1; k <= max; ++k)
    if (CfgNodeInUse(g, k)) CfgNode(g, k)->domWork = nullptr;
}

// A which of 3 selects immediate dominators, other values post-dominators. A style of 6 prints
// decimal numbers, others print hexadecimal ones with the node's kind or first statement. The root
// and unreached nodes have no dominator to show.
void DumpDominators(DIRECTED_GRAPH* g, int which, int style) {
  listing_printf("\n\n>>> TRACE FOR DOMINATOR\n\n");
  listing_printf("CfgNode       ");
  listing_printf(which == 3 ? "Immediate Dominator\n" : "Post Dominator\n");
  for (int32_t k = 1; k <= g->max_nodes; ++k) {
    if (!CfgNodeInUse(g, k)) continue;
    CFG_NODE* c = CfgNode(g, k);
    int32_t dom = which == 3 ? c->idom : c->ipdom;
    if (style == 6) {
      if (dom) listing_printf("Cfg.%-4d        Cfg.%-4d\n", k, dom);
      else listing_printf("Cfg.%-4d\n", k);
      continue;
    }
    if (c->flags & LCFG_START) listing_printf("%04X(START )", k);
    else if (c->flags & LCFG_STOP) listing_printf("%04X(STOP  )", k);
    else if (c->flags & LCFG_BACK) listing_printf("%04X(BACK  )", k);
    else listing_printf("%04X(S.%04X)", k, c->nstmts ? c->stmts[0] : 0u);
    if (dom) listing_printf("  %04X", dom);
    listing_printf("\n");
  }
}

namespace {

// Several children can pass up the same node, so the list is searched before appending.
void add_unique(SHELF* s, int32_t node) {
  for (int32_t i = 0; i < ShelfCount(s); ++i)
    if (*static_cast<int32_t*>(ShelfGet(s, i)) == node) return;
  *static_cast<int32_t*>(ShelfAppend(s)) = node;
}

}  // namespace

void DFlistBuild(DIRECTED_GRAPH* g, TREE* tree, int direction) {
  if (direction != 1 && direction != 2) {
    internal_check_report("andom", __LINE__, "%s", "Invalid Direction flag");
    return;
  }
  if (!tree) return;
  int32_t r = direction == 1 ? CfgEntry(g) : CfgExit(g);
  if (!CfgNodeInUse(g, r)) return;
  TREE_NODE* root = direction == 1 ? CfgNode(g, r)->domNode : CfgNode(g, r)->pdomNode;
  if (!root) return;
  auto dom_of = [&](int32_t y) { return direction == 1 ? CfgNode(g, y)->idom : CfgNode(g, y)->ipdom; };
  auto shelf_of = [&](int32_t x) -> SHELF*& { return direction == 1 ? CfgNode(g, x)->frontier : CfgNode(g, x)->backFrontier; };
  // Every node's shelf is made anew; nodes the tree does not hold get an
  // empty one.
  for (int32_t k = 1; k <= g->max_nodes; ++k)
    if (CfgNodeInUse(g, k)) shelf_of(k) = nullptr;
  // A node's frontier is made after its children's (post-order).
  TreeWalkPrePost(root, [](TREE_NODE*) {}, [&](TREE_NODE* tn) {
    int32_t x = reinterpret_cast<DOM_TREE_NODE*>(tn)->Node;
    SHELF* s = ShelfCreate(5, 4, LT_ASTI);
    shelf_of(x) = s;
    if (direction == 1) {
      // The node's own share: successors it does not immediately dominate. A node that branches to
      // itself lands in its own frontier, since it is not its own immediate dominator.
      for (int32_t e = g->nodes[x].first_out; e; e = g->edges[e].next_out) {
        int32_t y = g->edges[e].dest;
        if (dom_of(y) != x) add_unique(s, y);
      }
    } else {
      for (int32_t e = g->nodes[x].first_in; e; e = g->edges[e].next_in) {
        int32_t y = g->edges[e].source;
        if (dom_of(y) != x) add_unique(s, y);
      }
    }
    // The children's share is passed up unless x immediately dominates it. In the diamond, nodes 2
    // and 3 each have frontier 4, but node 1 is the immediate dominator of 4, so its own frontier
    // stays empty.
    for (TREE_NODE* c = tn->first_child; c; c = c->next_sibling) {
      SHELF* cs = shelf_of(reinterpret_cast<DOM_TREE_NODE*>(c)->Node);
      if (!cs) continue;
      for (int32_t i = 0; i < ShelfCount(cs); ++i) {
        int32_t y = *static_cast<int32_t*>(ShelfGet(cs, i));
        if (dom_of(y) != x) add_unique(s, y);
      }
    }
  });
  if (AnTraceA()) DumpFrontiers(g, direction);
}

void DumpFrontiers(DIRECTED_GRAPH* g, int direction) {
  listing_printf(direction == 1 ? "\n\n>>> TRACE FOR DOMINANCE FRONTIER (forward)\n\n"
                                : "\n\n>>> TRACE FOR DOMINANCE FRONTIER (backward)\n\n");
  listing_printf("Control Flow Graph Dominance Frontier Set\n");
  for (int32_t k = 1; k <= g->max_nodes; ++k) {
    if (!CfgNodeInUse(g, k)) continue;
    listing_printf("Cfg.%-4d    ", k);
    SHELF* s = direction == 1 ? CfgNode(g, k)->frontier : CfgNode(g, k)->backFrontier;
    // A node without a shelf prints as an empty line after its number.
    for (int32_t i = 0; s && i < ShelfCount(s); ++i) {
      if (i && i % 10 == 0) listing_printf("\n         ");
      listing_printf("Cfg.%-4d ", *static_cast<int32_t*>(ShelfGet(s, i)));
    }
    listing_printf("\n");
  }
}
