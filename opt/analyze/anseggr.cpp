// The segment graph: one node per segment text of the procedure (pointer
// assignments, allocation, nullify, user calls) chained in dominator-tree
// order, and one merge node per CFG node of the iterated dominance
// frontier of the nodes that have such texts.  The node and edge arrays are
// counted before they are made, so each is allocated once.
#include <cstdio>
#include <vector>

#include "opt/analyze/analias.h"
#include "opt/analyze/ancfg.h"
#include "support/qrlstor.h"

namespace {

struct Builder {
  DIRECTED_GRAPH* g;
  const int32_t* p;
  std::vector<std::vector<int32_t>> frontier;
  std::vector<int32_t> visit;  // generation marks
  int32_t generation = 0;
  std::vector<int32_t> merge;  // the merge node of a CFG node
  std::vector<int32_t> order;  // merge CFG nodes in the order visited
  SEGinfo* info = nullptr;
  int32_t nodes_made = 0, edges_made = 0;
  bool fault = false;

  int32_t texts(int32_t n) const { return p[n + 1] - p[n]; }

  void fatal(int line) {
    fprintf(stderr, "Fatal Error: at %d in %s.\n", line, "anseggr.cpp");
    fault = true;
  }

  // The forward dominance frontiers, from the dominator tree (bottom-up:
  // the successors a node does not dominate immediately, then its
  // children's frontier nodes it does not dominate immediately).
  void frontiers(TREE_NODE* root) {
    frontier.assign((size_t)g->max_nodes + 1, {});
    auto add = [](std::vector<int32_t>& s, int32_t y) {
      for (int32_t z : s)
        if (z == y) return;
      s.push_back(y);
    };
    struct Item {
      TREE_NODE* node;
      bool expanded;
    };
    std::vector<Item> stack{{root, false}};
    while (!stack.empty()) {
      Item& top = stack.back();
      if (!top.expanded) {
        top.expanded = true;
        for (TREE_NODE* c = top.node->first_child; c; c = c->next_sibling) stack.push_back({c, false});
        continue;
      }
      int32_t x = reinterpret_cast<DOM_TREE_NODE*>(top.node)->Node;
      TREE_NODE* tn = top.node;
      stack.pop_back();
      std::vector<int32_t>& s = frontier[(size_t)x];
      for (int32_t e = g->nodes[x].first_out; e; e = g->edges[e].next_out) {
        int32_t y = g->edges[e].dest;
        if (CfgNode(g, y)->idom != x) add(s, y);
      }
      for (TREE_NODE* c = tn->first_child; c; c = c->next_sibling)
        for (int32_t y : frontier[(size_t)reinterpret_cast<DOM_TREE_NODE*>(c)->Node])
          if (CfgNode(g, y)->idom != x) add(s, y);
    }
  }

  // Step 1: the iterated frontier of the nodes with texts.
  void find_merges() {
    ++generation;
    order.clear();
    for (int32_t n = 1; n <= g->max_nodes; ++n) {
      if (!CfgNodeInUse(g, n) || texts(n) <= 0 || visit[(size_t)n] == generation) continue;
      for (int32_t d : frontier[(size_t)n]) {
        if (visit[(size_t)d] == generation) continue;
        // Depth-first, each reached node visited once, in the order of
        // a recursive walk.
        std::vector<std::pair<int32_t, size_t>> stack{{d, 0}};
        visit[(size_t)d] = generation;
        order.push_back(d);
        while (!stack.empty()) {
          auto& [x, k] = stack.back();
          const std::vector<int32_t>& f = frontier[(size_t)x];
          if (k >= f.size()) {
            stack.pop_back();
            continue;
          }
          int32_t y = f[k++];
          if (visit[(size_t)y] == generation) continue;
          visit[(size_t)y] = generation;
          order.push_back(y);
          stack.push_back({y, 0});
        }
      }
    }
  }

  int32_t new_node(uint32_t flag, int32_t what) {
    if (nodes_made >= info->numNodes) {
      fatal(__LINE__);
      return 0;
    }
    int32_t k = ++nodes_made;
    info->nodes[k].flag = flag;
    info->nodes[k].blockOrText = what;
    return k;
  }

  void new_edge(int32_t from, int32_t to, int32_t cfg_edge) {
    if (!from || !to) return;
    if (edges_made >= info->numEdges) {
      fatal(__LINE__);
      return;
    }
    int32_t k = ++edges_made;
    SegEdgeType& e = info->edges[k];
    e.from = from;
    e.to = to;
    e.cfgEdgeId = cfg_edge;
    e.nextOut = info->nodes[from].firstOut;
    info->nodes[from].firstOut = k;
    ++info->nodes[from].numOut;
    e.nextIn = info->nodes[to].firstIn;
    info->nodes[to].firstIn = k;
    ++info->nodes[to].numIn;
  }
};

}  // namespace

SEGinfo* build_segment_graph(DIRECTED_GRAPH* g, TREE_NODE* root, const int32_t* p, int32_t lifetime) {
  if (!g || !p) return nullptr;
  Builder b;
  b.g = g;
  b.p = p;
  size_t max = (size_t)g->max_nodes + 1;
  b.visit.assign(max, 0);
  b.merge.assign(max, 0);
  if (root) b.frontiers(root);
  else b.frontier.assign(max, {});
  // Counting pass.
  b.find_merges();
  int32_t nodes = 2, edges = 0;
  for (int32_t m : b.order) {
    nodes += b.texts(m) + 1;
    edges += b.texts(m) + g->nodes[m].in_degree;
  }
  for (int32_t n = 1; n <= g->max_nodes; ++n)
    if (CfgNodeInUse(g, n) && b.visit[(size_t)n] != b.generation && b.texts(n) > 0) {
      nodes += b.texts(n);
      edges += b.texts(n);
    }
  auto* info = static_cast<SEGinfo*>(QRL_CALLOC(sizeof(SEGinfo), lifetime, "SEGinfo"));
  info->numNodes = nodes;
  info->numEdges = edges;
  info->nodes = static_cast<SegNodeType*>(QRL_CALLOC((uint32_t)(sizeof(SegNodeType) * (size_t)(nodes + 1)), lifetime, "SegNodeType"));
  info->edges = static_cast<SegEdgeType*>(QRL_CALLOC((uint32_t)(sizeof(SegEdgeType) * (size_t)(edges + 1)), lifetime, "SegEdgeType"));
  b.info = info;
  // Node 1 the entry; node 2 never used.
  b.nodes_made = 2;
  // Making pass.
  b.find_merges();
  for (int32_t m : b.order) b.merge[(size_t)m] = b.new_node(SEG_MERGE, m);
  info->numMerge = (int32_t)b.order.size();
  // Chains along the dominator tree.
  if (root) {
    std::vector<int32_t> ends{1};
    int32_t current = 1;
    struct Item {
      TREE_NODE* node;
      bool expanded;
    };
    std::vector<Item> stack{{root, false}};
    while (!stack.empty() && !b.fault) {
      Item& top = stack.back();
      int32_t n = reinterpret_cast<DOM_TREE_NODE*>(top.node)->Node;
      bool has = b.merge[(size_t)n] || b.texts(n) > 0;
      if (!top.expanded) {
        top.expanded = true;
        if (has) {
          int32_t end = b.merge[(size_t)n] ? b.merge[(size_t)n] : current;
          for (int32_t k = p[n]; k < p[n + 1]; ++k) {
            int32_t t = b.new_node(0, p[k]);
            b.new_edge(end, t, 0);
            end = t;
          }
          ends.push_back(end);
          current = end;
        }
        std::vector<TREE_NODE*> kids;
        for (TREE_NODE* c = top.node->first_child; c; c = c->next_sibling) kids.push_back(c);
        for (size_t k = kids.size(); k-- > 0;) stack.push_back({kids[k], false});
        continue;
      }
      stack.pop_back();
      for (int32_t e = g->nodes[n].first_out; e; e = g->edges[e].next_out) {
        int32_t y = g->edges[e].dest;
        if (b.merge[(size_t)y]) b.new_edge(current, b.merge[(size_t)y], e);
      }
      if (has) {
        if (ends.size() <= 1) {
          b.fatal(__LINE__);
          break;
        }
        ends.pop_back();
        current = ends.back();
      }
    }
  }
  if (b.fault) return nullptr;
  // What the making pass filled (the counts are upper bounds when a
  // merge node has an in-edge from a node the dominator tree lacks).
  info->numNodes = b.nodes_made;
  info->numEdges = b.edges_made;
  return info;
}
