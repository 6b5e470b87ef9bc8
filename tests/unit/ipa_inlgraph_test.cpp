// The call graph after an inlined call: the inlined edge is masked and the
// callee's remaining calls become calls of the caller, at the shifted
// statement and texts, found again by their call text.
#include <gtest/gtest.h>

#include "ipa/callgr.h"
#include "ipa/ipainl.h"
#include "ipa/ipasum.h"

namespace {

CG_EDGE_INFO& edge(int32_t src, int32_t dst, uint32_t flags, uint32_t st, std::vector<uint32_t> texts) {
  CallGraph& g = ipa.cg;
  CG_EDGE_INFO e;
  e.edge = (int32_t)g.edges.size();
  e.source = src;
  e.dest = dst;
  e.flags = flags;
  e.c_st = st;
  e.c_tx = texts.back();
  e.tx_list = texts;
  g.edges.push_back(e);
  g.nodes[(size_t)src].out.insert(g.nodes[(size_t)src].out.begin(), e.edge);
  g.nodes[(size_t)dst].in.insert(g.nodes[(size_t)dst].in.begin(), e.edge);
  return g.edges.back();
}

TEST(IpaInlineGraph, CalleeCallsBecomeCallerCalls) {
  CallGraph& g = ipa.cg;
  g = CallGraph{};
  g.nodes.resize(6);
  for (int i = 1; i <= 5; ++i) g.nodes[(size_t)i].node = i;
  g.edges.resize(1);
  // 1 calls 2 (inlined now); 2 calls 3 and 4, calls 5 through a procedure
  // parameter, and its own call of 3 at S.9 was inlined earlier.
  edge(1, 2, 0, 4, {8});
  edge(2, 3, 0, 3, {12, 7});
  edge(2, 4, 0, 5, {15});
  edge(2, 5, CALLED_IS_PROC_PARM, 6, {18});
  edge(2, 3, IS_INLINED_EDGE, 9, {21});
  ipa_cons.g_cons.assign(g.edges.size(), {});

  UpdateCallGraphAfterInline(1, 100, 1000);

  EXPECT_TRUE(g.edges[1].flags & IS_INLINED_EDGE);
  ASSERT_EQ(g.edges.size(), 8u);  // two new edges, none for the masked or the parameter call
  // In the order of the callee's out-edges, each added in front.
  EXPECT_EQ(g.nodes[1].out, (std::vector<int32_t>{7, 6, 1}));
  const CG_EDGE_INFO& to4 = g.edges[6];
  const CG_EDGE_INFO& to3 = g.edges[7];
  EXPECT_EQ(to4.source, 1);
  EXPECT_EQ(to4.dest, 4);
  EXPECT_EQ(to3.dest, 3);
  EXPECT_EQ(to3.flags, 0u);
  EXPECT_EQ(IpaEdgeCallStmt(to3), 103u);
  EXPECT_EQ(IpaEdgeCallText(to3), 1007u);
  EXPECT_EQ(to3.tx_list, (std::vector<uint32_t>{1012, 1007}));
  EXPECT_EQ(to3.arg_cnt, 0);
  EXPECT_EQ(g.nodes[3].in.front(), 7);
  EXPECT_EQ(FindCallEdgeOfText(&g.nodes[1], 1012), 7);
  EXPECT_EQ(FindCallEdgeOfText(&g.nodes[1], 1015), 6);
  EXPECT_EQ(FindCallEdgeOfText(&g.nodes[1], 8), 0);     // the inlined call is gone
  EXPECT_EQ(FindCallEdgeOfText(&g.nodes[1], 1018), 0);  // the parameter call stays unknown
  // The per-edge constants made before the walk cover the new edges.
  EXPECT_EQ(ipa_cons.g_cons.size(), g.edges.size());
  ipa_cons = IpaConsState{};
  CallGraphFree();
}

}  // namespace
