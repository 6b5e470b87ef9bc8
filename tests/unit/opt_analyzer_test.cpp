// The Analyzer's graph algorithms against plain ones on random graphs:
// dominators and post-dominators against the iterative set equations,
// dominance frontiers against their definition, and the loop tree against
// the natural loops of the back edges.  Some of the graphs are
// irreducible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "hil_fixture.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/stmtinfo.h"

namespace {

using Sets = std::vector<std::set<int>>;

struct Graph {
  int n = 0;  // nodes 1 .. n; 1 the entry, n the exit
  std::vector<std::pair<int, int>> edges;
};

// A random graph with every node reachable from the entry and reaching
// the exit: a chain of random spanning edges both ways, then extra edges.
// The entry has no in-edge and the exit no out-edge, as in a CFG.
Graph random_graph(std::mt19937& rng) {
  Graph g;
  g.n = 2 + (int)(rng() % 11);
  std::set<std::pair<int, int>> seen;
  auto add = [&](int a, int b) {
    if (b == 1 || a == g.n) return;
    if (seen.insert({a, b}).second) g.edges.push_back({a, b});
  };
  for (int v = 2; v <= g.n; ++v) add(1 + (int)(rng() % (v - 1)), v);  // reached from the entry
  for (int v = 1; v < g.n; ++v) add(v, v + 1 + (int)(rng() % (g.n - v)));  // reaches the exit
  int extra = (int)(rng() % (2 * g.n));
  for (int k = 0; k < extra; ++k) add(1 + (int)(rng() % g.n), 1 + (int)(rng() % g.n));
  return g;
}

std::vector<std::vector<int>> preds(const Graph& g, bool reverse) {
  std::vector<std::vector<int>> p((size_t)g.n + 1);
  for (auto [a, b] : g.edges) {
    if (reverse) p[(size_t)a].push_back(b);
    else p[(size_t)b].push_back(a);
  }
  return p;
}

// Dom(root) = {root}; Dom(x) = {x} + the meet of Dom over x's predecessors.
Sets plain_dominators(const Graph& g, bool reverse) {
  int root = reverse ? g.n : 1;
  auto p = preds(g, reverse);
  std::set<int> all;
  for (int k = 1; k <= g.n; ++k) all.insert(k);
  Sets dom((size_t)g.n + 1, all);
  dom[(size_t)root] = {root};
  for (bool changed = true; changed;) {
    changed = false;
    for (int x = 1; x <= g.n; ++x) {
      if (x == root) continue;
      std::set<int> meet = all;
      for (int q : p[(size_t)x]) {
        std::set<int> m;
        std::set_intersection(meet.begin(), meet.end(), dom[(size_t)q].begin(), dom[(size_t)q].end(),
                              std::inserter(m, m.begin()));
        meet = m;
      }
      meet.insert(x);
      if (meet != dom[(size_t)x]) {
        dom[(size_t)x] = meet;
        changed = true;
      }
    }
  }
  return dom;
}

int plain_idom(const Sets& dom, int x) {
  std::set<int> strict = dom[(size_t)x];
  strict.erase(x);
  for (int d : strict)
    if (dom[(size_t)d].size() == strict.size()) return d;
  return 0;
}

// DF(x) = the nodes y with a predecessor that x dominates while x does not
// strictly dominate y.
Sets plain_frontiers(const Graph& g, const Sets& dom, bool reverse) {
  auto p = preds(g, reverse);
  Sets df((size_t)g.n + 1);
  for (int y = 1; y <= g.n; ++y)
    for (int q : p[(size_t)y])
      for (int x : dom[(size_t)q])
        if (!(dom[(size_t)y].count(x) && x != y)) df[(size_t)x].insert(y);
  return df;
}

class AnalyzerGraphs : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    AnState.CfgLifetime = qrlCreateLifetime(4096, __FILE__, __LINE__);
  }
  void TearDown() override {
    qrlfreeLifetime(AnState.CfgLifetime, 0, __FILE__, __LINE__);
    AnState.CfgLifetime = 0;
    CurCfg = nullptr;
    HilUnit::TearDown();
  }
  DIRECTED_GRAPH* build(const Graph& g) {
    DIRECTED_GRAPH* d = DgraphCreate(g.n, g.n, 2 * g.n, sizeof(CFG_NODE), sizeof(CFG_EDGE), AnState.CfgLifetime);
    for (auto [a, b] : g.edges) *static_cast<CFG_EDGE*>(DgraphAddEdge(d, a, b, nullptr)) = CFG_EDGE{0, 0, 0, BR_NEXTSTMT, 0};
    d->entry_node = 1;
    d->user_node = g.n;
    return d;
  }
};

std::set<int> shelf_set(SHELF* s, size_t* count) {
  std::set<int> out;
  *count = 0;
  for (int32_t i = 0; s && i < ShelfCount(s); ++i, ++*count) out.insert(*static_cast<int32_t*>(ShelfGet(s, i)));
  return out;
}

TEST_F(AnalyzerGraphs, DominatorsPostDominatorsAndFrontiersAgreeWithTheSetEquations) {
  std::mt19937 rng(20261228);
  for (int round = 0; round < 400; ++round) {
    Graph g = random_graph(rng);
    SCOPED_TRACE("round " + std::to_string(round));
    DIRECTED_GRAPH* d = build(g);
    DOM_RESULT fwd{nullptr, nullptr}, bwd{nullptr, nullptr};
    AnDom(d, 1, 1, g.n, &fwd);
    AnDom(d, 2, 1, g.n, &bwd);
    DFlistBuild(d, fwd.tree, 1);
    DFlistBuild(d, bwd.tree, 2);
    Sets dom = plain_dominators(g, false), pdom = plain_dominators(g, true);
    Sets df = plain_frontiers(g, dom, false), pdf = plain_frontiers(g, pdom, true);
    std::set<int> rpo_numbers;
    for (int x = 1; x <= g.n; ++x) {
      CFG_NODE* c = CfgNode(d, x);
      EXPECT_EQ(c->idom, plain_idom(dom, x)) << "node " << x;
      EXPECT_EQ(c->ipdom, plain_idom(pdom, x)) << "node " << x;
      size_t count = 0;
      EXPECT_EQ(shelf_set(c->frontier, &count), df[(size_t)x]) << "node " << x;
      EXPECT_EQ(count, df[(size_t)x].size()) << "a member twice";
      EXPECT_EQ(shelf_set(c->backFrontier, &count), pdf[(size_t)x]) << "node " << x;
      rpo_numbers.insert(c->rpoNumber);
      // The tree node of x hangs under the tree node of its dominator.
      if (c->idom) {
        ASSERT_NE(c->domNode, nullptr);
        EXPECT_EQ(c->domNode->parent, CfgNode(d, c->idom)->domNode);
      }
    }
    // Every node is reached: the reverse postorder numbers 1 .. n, the
    // entry first, every edge that is not a back edge going forward.
    EXPECT_EQ(rpo_numbers.size(), (size_t)g.n);
    EXPECT_EQ(CfgNode(d, 1)->rpoNumber, 1);
    int walked = 0;
    for (int x = 1; x; x = CfgNode(d, x)->rpoNext, ++walked) {
      int next = CfgNode(d, x)->rpoNext;
      if (next) {
        EXPECT_EQ(CfgNode(d, next)->rpoNumber, CfgNode(d, x)->rpoNumber + 1);
      }
    }
    EXPECT_EQ(walked, g.n);
    EXPECT_EQ(fwd.root, CfgNode(d, 1)->domNode);
    EXPECT_EQ(bwd.root, CfgNode(d, g.n)->pdomNode);
  }
}

// The natural loop of a back edge u -> h: h and every node that reaches u
// without passing h.
std::set<int> natural_loop(const Graph& g, int u, int h) {
  auto p = preds(g, false);
  std::set<int> body{h};
  std::vector<int> stack;
  if (body.insert(u).second) stack.push_back(u);
  while (!stack.empty()) {
    int x = stack.back();
    stack.pop_back();
    for (int q : p[(size_t)x])
      if (body.insert(q).second) stack.push_back(q);
  }
  return body;
}

void leaves_under(TREE_NODE* n, int original, std::set<int>& out) {
  for (TREE_NODE* c = n->first_child; c; c = c->next_sibling) {
    auto* in = reinterpret_cast<INODE*>(c);
    if (in->Flags & INODE_LOOP) leaves_under(c, original, out);
    else if (in->Id <= original) out.insert(in->Id);
  }
}

void loop_nodes(TREE_NODE* n, std::vector<INODE*>& out) {
  for (TREE_NODE* c = n->first_child; c; c = c->next_sibling)
    if (reinterpret_cast<INODE*>(c)->Flags & INODE_LOOP) {
      out.push_back(reinterpret_cast<INODE*>(c));
      loop_nodes(c, out);
    }
}

bool reducible(const Graph& g, const Sets& dom) {
  // Without its back edges a reducible graph has no cycle.
  std::vector<std::vector<int>> succ((size_t)g.n + 1);
  for (auto [a, b] : g.edges)
    if (!dom[(size_t)a].count(b)) succ[(size_t)a].push_back(b);
  std::vector<int> state((size_t)g.n + 1, 0);
  bool cyclic = false;
  auto visit = [&](auto&& self, int x) -> void {
    state[(size_t)x] = 1;
    for (int y : succ[(size_t)x]) {
      if (state[(size_t)y] == 1) cyclic = true;
      else if (!state[(size_t)y]) self(self, y);
    }
    state[(size_t)x] = 2;
  };
  for (int x = 1; x <= g.n; ++x)
    if (!state[(size_t)x]) visit(visit, x);
  return !cyclic;
}

TEST_F(AnalyzerGraphs, LoopTreeHoldsTheNaturalLoopsOfTheBackEdges) {
  std::mt19937 rng(7);
  int irreducible = 0, with_loops = 0;
  for (int round = 0; round < 400; ++round) {
    Graph g = random_graph(rng);
    SCOPED_TRACE("round " + std::to_string(round));
    Sets dom = plain_dominators(g, false);
    if (!reducible(g, dom)) ++irreducible;
    // The natural loops by header.
    std::vector<std::set<int>> by_header((size_t)g.n + 1);
    std::vector<std::vector<std::set<int>>> parts((size_t)g.n + 1);
    for (auto [u, h] : g.edges)
      if (dom[(size_t)u].count(h)) {
        std::set<int> l = natural_loop(g, u, h);
        by_header[(size_t)h].insert(l.begin(), l.end());
        parts[(size_t)h].push_back(l);
      }
    DIRECTED_GRAPH* d = build(g);
    DOM_RESULT fwd{nullptr, nullptr};
    AnDom(d, 1, 1, g.n, &fwd);
    int changed = 0;
    TREE* t = AnLoop(d, fwd.tree, &changed);
    INODE* root = AnLoopRoot(t);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->NstLvl, -1);
    std::vector<INODE*> loops;
    loop_nodes(&root->Links, loops);
    if (!loops.empty()) ++with_loops;
    // Every node has one leaf, under its innermost loop.
    for (int x = 1; x <= g.n; ++x) {
      INODE* leaf = CfgNode(d, x)->loopLeaf;
      ASSERT_NE(leaf, nullptr);
      EXPECT_EQ(leaf->Id, x);
      EXPECT_FALSE(leaf->Flags & INODE_LOOP);
    }
    std::set<int> headers;
    for (INODE* l : loops) {
      std::set<int> body;
      leaves_under(&l->Links, g.n, body);
      ASSERT_FALSE(body.empty());
      // The header: the one node of the body that dominates the others.
      int h = 0;
      for (int x : body) {
        bool all = true;
        for (int y : body) all = all && dom[(size_t)y].count(x);
        if (all) h = x;
      }
      ASSERT_NE(h, 0) << "a loop body without a header";
      ASSERT_FALSE(parts[(size_t)h].empty()) << "no back edge into " << h;
      // The body is a union of natural loops of h.
      std::set<int> covered;
      for (const auto& p : parts[(size_t)h])
        if (std::includes(body.begin(), body.end(), p.begin(), p.end())) covered.insert(p.begin(), p.end());
      EXPECT_EQ(covered, body) << "header " << h;
      if (body == by_header[(size_t)h]) headers.insert(h);
      INODE* parent = reinterpret_cast<INODE*>(l->Links.parent);
      EXPECT_EQ(l->NstLvl, parent->NstLvl + 1);
      EXPECT_NE(l->PreHdr, 0);
      EXPECT_EQ(parent->LChild, reinterpret_cast<INODE*>(parent->Links.first_child) == l ? l : parent->LChild);
    }
    // Every header's loops together hold all its natural loops.
    for (int h = 1; h <= g.n; ++h)
      if (!parts[(size_t)h].empty()) {
        EXPECT_TRUE(headers.count(h)) << "header " << h;
      }
  }
  EXPECT_GT(irreducible, 20);
  EXPECT_GT(with_loops, 100);
}

// A diamond, a loop and a straight line, with the trace formats.
TEST_F(AnalyzerGraphs, DominatorAndFrontierTracesOfADiamond) {
  Graph g{4, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}};
  DIRECTED_GRAPH* d = build(g);
  DOM_RESULT fwd{nullptr, nullptr};
  AnDom(d, 1, 1, 4, &fwd);
  DFlistBuild(d, fwd.tree, 1);
  // The entry's children are in decreasing preorder number: the search
  // takes the newest edge first (3, then 4, then 2).
  auto* first = reinterpret_cast<DOM_TREE_NODE*>(fwd.root->first_child);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CfgNode(d, 4)->idom, 1);
  std::string out = listing([&] {
    DumpDominators(d, 3, 6);
    DumpFrontiers(d, 1);
  });
  EXPECT_EQ(out,
            "\n\n>>> TRACE FOR DOMINATOR\n\nCfgNode       Immediate Dominator\n"
            "Cfg.1   \n"
            "Cfg.2           Cfg.1   \n"
            "Cfg.3           Cfg.1   \n"
            "Cfg.4           Cfg.1   \n"
            "\n\n>>> TRACE FOR DOMINANCE FRONTIER (forward)\n\n"
            "Control Flow Graph Dominance Frontier Set\n"
            "Cfg.1       \n"
            "Cfg.2       Cfg.4    \n"
            "Cfg.3       Cfg.4    \n"
            "Cfg.4       \n");
  EXPECT_EQ(reinterpret_cast<DOM_TREE_NODE*>(first)->Node, 2);
}

TEST_F(AnalyzerGraphs, FrontierLinesBreakBeforeTheEleventhMember) {
  Graph g;
  g.n = 14;
  for (int k = 2; k <= 13; ++k) {
    g.edges.push_back({1, k});
    g.edges.push_back({k, 14});
  }
  g.edges.push_back({1, 14});
  // Node 1 reaches everything; a frontier of 12 members: add edges from
  // every node 2..13 to every other so that each is in node 2's frontier.
  for (int k = 3; k <= 13; ++k) g.edges.push_back({2, k});
  g.edges.push_back({2, 14});
  DIRECTED_GRAPH* d = build(g);
  DOM_RESULT fwd{nullptr, nullptr};
  AnDom(d, 1, 1, 14, &fwd);
  DFlistBuild(d, fwd.tree, 1);
  std::string out = listing([&] { DumpFrontiers(d, 1); });
  EXPECT_NE(out.find("Cfg.2       Cfg.14   Cfg.13   Cfg.12   Cfg.11   Cfg.10   Cfg.9    Cfg.8    Cfg.7    Cfg.6    "
                     "Cfg.5    \n         Cfg.4    Cfg.3    \n"),
            std::string::npos)
      << out;
}

TEST(AnalyzerEdgeKinds, LabelsComeFromOneTablePaddedToNine) {
  // The edge labels: one table, padded to nine characters.
  EXPECT_STREQ(DumpEdgeKind(BR_ZEROTRIP), " ZeroTrip");
  EXPECT_STREQ(DumpEdgeKind(BR_CYCLE), " Cycle   ");
  EXPECT_STREQ(DumpEdgeKind(BR_CASEZERO + 2), " CaseStmt");
  for (int k = 0; k <= BR_CASEZERO; ++k) EXPECT_EQ(strlen(DumpEdgeKind(k)), 9u) << k;
}

}  // namespace

namespace {

class AnalyzerRewrites : public HilUnit {
 protected:
  HilTextId var(const char* name, uint32_t type = DT_LONG_INTEGER) {
    HilDictId v = hilCreateVarNamed(type, 0, 4, CLASS_AUTO, name, 0);
    return ref(OP_R_VAL, v, type);
  }
  HilTextId op2(uint32_t opcode, HilTextId a, HilTextId b, uint32_t type = DT_LONG_INTEGER) {
    HilTextId t = hilCreateText(0, opcode);
    hilTxOpnds(hilText(t.raw()))[0] = a.raw();
    hilTxOpnds(hilText(t.raw()))[1] = b.raw();
    hilText(t.raw())->TxResultType = (uint8_t)type;
    return t;
  }
  HilTextId neg(HilTextId a) {
    HilTextId t = hilCreateText(0, OP_NEG);
    hilTxOpnds(hilText(t.raw()))[0] = a.raw();
    hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
    return t;
  }
  uint32_t flow(HilTextId cond) {
    HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_IF_LOGICAL, cond, 1);
    return f.raw();
  }
  uint32_t opc(uint32_t t) { return hilText(t)->OpCode; }
  uint32_t opnd(uint32_t t, int i) { return hilTxOpnds(hilText(t))[i]; }
  void TearDown() override {
    if (TreeHeightTable) hilDestroyParallelTable(HIL_TABLE_TX, TreeHeightTable);
    TreeHeightTable = nullptr;
    HilUnit::TearDown();
  }
};

TEST_F(AnalyzerRewrites, GreaterOrEqualBecomesTheNegationOfLess) {
  HilTextId i = var("i"), n = var("n");
  HilTextId ge = op2(OP_GE, i, n, DT_LONG_LOGICAL);
  uint32_t s = flow(ge);
  NormalizeFlowCondition(s);
  uint32_t e = AnSt<HilFlowStmt>(s)->FlowExpr;
  ASSERT_EQ(opc(e), (uint32_t)OP_NOT);
  EXPECT_EQ(opnd(e, 0), ge.raw());
  EXPECT_EQ(opc(ge.raw()), (uint32_t)OP_LT);
  // <= becomes .NOT. >; > and REAL comparisons stay.
  HilTextId le = op2(OP_LE, var("a"), var("b"), DT_LONG_LOGICAL);
  uint32_t s2 = flow(le);
  NormalizeFlowCondition(s2);
  EXPECT_EQ(opc(le.raw()), (uint32_t)OP_GT);
  HilTextId gt = op2(OP_GT, var("c"), var("d"), DT_LONG_LOGICAL);
  uint32_t s3 = flow(gt);
  NormalizeFlowCondition(s3);
  EXPECT_EQ(AnSt<HilFlowStmt>(s3)->FlowExpr, gt.raw());
  HilTextId rge = op2(OP_GE, var("x", DT_SHORT_FLOAT), var("y", DT_SHORT_FLOAT), DT_LONG_LOGICAL);
  uint32_t s4 = flow(rge);
  NormalizeFlowCondition(s4);
  EXPECT_EQ(AnSt<HilFlowStmt>(s4)->FlowExpr, rge.raw());
  EXPECT_EQ(opc(rge.raw()), (uint32_t)OP_GE);
}

TEST_F(AnalyzerRewrites, TreeHeightReductionMovesTheDeepOperandUp) {
  TreeHeightTable = hilCreateParallelTable(HIL_TABLE_TX, 4);
  // (a + b) + c with b three levels deep: (a + c) + b.
  HilTextId a = var("a"), c = var("c");
  HilTextId b = neg(neg(neg(var("p"))));
  HilTextId inner = op2(OP_ADD, a, b), top = op2(OP_ADD, inner, c);
  HilTextId lhs = ref(OP_L_VAL, hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "r", 0));
  HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, op2(OP_ASSIGN, lhs, top));
  TreeHeightReduction(s.raw());
  EXPECT_EQ(opnd(inner.raw(), 1), c.raw());
  EXPECT_EQ(opnd(top.raw(), 1), b.raw());
  EXPECT_EQ(static_cast<int32_t*>(TreeHeightTable->Base)[top.raw()], 4);
  // Leaves only: nothing changes.
  HilTextId x = var("x"), y = var("y"), z = var("z");
  HilTextId in2 = op2(OP_ADD, x, y), top2 = op2(OP_ADD, in2, z);
  HilStmtId s2 = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, op2(OP_ASSIGN, lhs, top2));
  TreeHeightReduction(s2.raw());
  EXPECT_EQ(opnd(in2.raw(), 1), y.raw());
  EXPECT_EQ(opnd(top2.raw(), 1), z.raw());
}

TEST_F(AnalyzerRewrites, AssociativityRegroupsEqualHeights) {
  TreeHeightTable = hilCreateParallelTable(HIL_TABLE_TX, 4);
  // ((u + v) + y) + z becomes (u + v) + (y + z).
  HilTextId u = var("u"), v = var("v"), y = var("y"), z = var("z");
  HilTextId uv = op2(OP_ADD, u, v), uvy = op2(OP_ADD, uv, y), top = op2(OP_ADD, uvy, z);
  HilTextId lhs = ref(OP_L_VAL, hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "r", 0));
  HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, op2(OP_ASSIGN, lhs, top));
  TreeHeightReduction(s.raw());
  EXPECT_EQ(opnd(top.raw(), 0), uv.raw());
  EXPECT_EQ(opnd(top.raw(), 1), uvy.raw());
  EXPECT_EQ(opnd(uvy.raw(), 0), y.raw());
  EXPECT_EQ(opnd(uvy.raw(), 1), z.raw());
  // (w + y) + z with a leaf w is left alone.
  HilTextId w = var("w");
  HilTextId wy = op2(OP_ADD, w, y), top2 = op2(OP_ADD, wy, z);
  HilStmtId s2 = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, op2(OP_ASSIGN, lhs, top2));
  TreeHeightReduction(s2.raw());
  EXPECT_EQ(opnd(top2.raw(), 0), wy.raw());
  EXPECT_EQ(opnd(wy.raw(), 0), w.raw());
}

}  // namespace
