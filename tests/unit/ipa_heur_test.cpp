// The automatic inlining and cloning heuristics on small call graphs: the
// routine and call-site budgets, constant actuals, the user's lists and
// the profile count limit.
#include <gtest/gtest.h>

#include <vector>

#include "ipa/callgr.h"
#include "ipa/ipainl.h"

namespace {

struct Graph {
  std::vector<uint8_t> node_rec = std::vector<uint8_t>(CG_NODE_SIZE * 3);
  std::vector<uint8_t> edge_rec = std::vector<uint8_t>(CG_EDGE_SIZE * 2);
  std::vector<uint8_t> arg_rec = std::vector<uint8_t>(ARG_SIZE * 2);
  IPA_LINK_PARAMS parms{};

  // Node 1 calls node 2 along edge 1 with one actual, bound to formal
  // ESD 1 of node 2.
  Graph() {
    CallGraph& g = ipa.cg;
    g = CallGraph{};
    g.nodes.resize(3);
    for (int i = 1; i <= 2; ++i) {
      g.nodes[(size_t)i].node = i;
      g.nodes[(size_t)i].record = &node_rec[CG_NODE_SIZE * (size_t)i];
      g.nodes[(size_t)i].name = i == 1 ? "main" : "sub";
    }
    g.esds.resize(2);
    g.esds[1].index = 1;
    g.esds[1].name = "n";
    g.nodes[2].parm_esds = {1};
    g.nodes[2].parm_cnt = 1;
    g.edges.resize(2);
    CG_EDGE_INFO& e = g.edges[1];
    e.edge = 1;
    e.source = 1;
    e.dest = 2;
    e.record = &edge_rec[CG_EDGE_SIZE];
    e.arg_cnt = 1;
    e.first_arg = 1;
    g.nodes[1].out = {1};
    g.nodes[2].in = {1};
    g.args.resize(2);
    g.args[1].index = 1;
    g.args[1].record = &arg_rec[ARG_SIZE];
    g.args[1].parm_esd = 1;
    parms.ipa_autoinline = 1;
    ipa.link_parms = &parms;
  }
  ~Graph() {
    ipa.link_parms = nullptr;
    CallGraphFree();
  }
  CG_NODE_INFO& callee() { return ipa.cg.nodes[2]; }
  CG_EDGE_INFO& edge() { return ipa.cg.edges[1]; }
  void figures(uint32_t size, uint32_t cmplx, uint32_t calls, uint32_t iocalls) {
    ipa_put32(callee().record, cgn::STMTS, size);
    ipa_put32(callee().record, cgn::COMPLEX, cmplx);
    ipa_put32(callee().record, cgn::CALL_CNT, calls);
    ipa_put32(callee().record, cgn::IOCALL_CNT, iocalls);
  }
  void site(uint32_t block, uint32_t path, uint32_t nesting) {
    ipa_put32(edge().record, cge::BLOCK_SIZE, block);
    ipa_put32(edge().record, cge::PATH, path);
    ipa_put32(edge().record, cge::NESTING, nesting);
  }
  void actual(uint32_t flags, uint8_t type) {
    ipa.cg.args[1].flags = flags;
    ipa.cg.args[1].record[arg::TYPE] = type;
  }
  // The marks of a run of the heuristics on the callee.
  std::pair<uint32_t, uint32_t> run() {
    ipa_put32(edge().record, cge::AI, 0);
    ipa_put32(edge().record, cge::AC, 0);
    testing::internal::CaptureStdout();
    AutoInlineHeuristics(&callee());
    testing::internal::GetCapturedStdout();
    return {ipa_get32(edge().record, cge::AI), ipa_get32(edge().record, cge::AC)};
  }
};

TEST(IpaHeur, RoutineAndSiteBudgets) {
  Graph g;
  g.figures(150, 5, 0, 0);  // x = 3 > x1 = 1
  g.site(100, 10, 0);       // y = 2, y1 = 5: not inlined
  EXPECT_EQ(g.run(), std::make_pair(0u, 0u));
  g.site(100, 10, 1);  // inside a loop: inlined
  EXPECT_EQ(g.run().first, 1u);
  // The caller now holds the callee's figures as well.
  EXPECT_EQ(ipa_get32(ipa.cg.nodes[1].record, cgn::STMTS), 150u);
  // One more I/O call each time: x1 = 2 passes, x1 = 3 does not.
  g.figures(0, 0, 0, 2);
  EXPECT_EQ(g.run().first, 1u);
  g.figures(0, 0, 0, 3);
  EXPECT_EQ(g.run().first, 0u);
}

TEST(IpaHeur, ConstantActualsAndCloning) {
  Graph g;
  g.site(100, 10, 0);
  g.figures(10, 0, 0, 0);
  // A constant of type DT_LONG_INTEGER multiplies the site budget by 10.
  g.actual(IS_CONST, DT_LONG_INTEGER);
  EXPECT_EQ(g.run().first, 1u);
  // Byte and short constants, or IS_CONST with another flag, do not count.
  g.actual(IS_CONST, DT_SHORT_INTEGER);
  EXPECT_EQ(g.run().first, 0u);
  g.actual(IS_CONST | IS_GLOBAL, DT_LONG_INTEGER);
  EXPECT_EQ(g.run().first, 0u);
  // Size 999, complexity 300 and a formal that controls a loop: x = 30,
  // x1 = 39, so no inlining; the constant passed to that formal clones.
  ipa.cg.esds[1].flags = ESD_PARM_LOOP_CNTL;
  g.figures(999, 300, 0, 0);
  g.actual(IS_CONST, DT_LONG_INTEGER);
  EXPECT_EQ(g.run(), std::make_pair(0u, 1u));
  g.actual(IS_CONST, DT_SHORT_INTEGER);
  EXPECT_EQ(g.run(), std::make_pair(0u, 0u));
  // A procedure of 1000 statements is never cloned.
  g.figures(1000, 300, 0, 0);
  g.actual(IS_CONST, DT_LONG_INTEGER);
  EXPECT_EQ(g.run(), std::make_pair(0u, 0u));
}

TEST(IpaHeur, UserListsAndProfile) {
  Graph g;
  g.figures(10, 0, 0, 0);
  g.site(0, 0, 1);
  // With -quserinline a procedure of the list is left to the inliner, and
  // no call is marked for automatic cloning.
  g.parms.ipa_userinline = 1;
  ipa_put32(g.callee().record, cgn::UI, 1);
  EXPECT_EQ(g.run().first, 0u);
  ipa.cg.esds[1].flags = ESD_PARM_LOOP_CNTL;
  g.figures(999, 300, 0, 0);
  ipa_put32(g.callee().record, cgn::UI, 0);
  g.actual(IS_CONST, DT_LONG_INTEGER);
  EXPECT_EQ(g.run(), std::make_pair(0u, 0u));
  // A profiled procedure: its sites are inlined when they ran more often
  // than the limit of -qautoinline (1 at 1, 99999 at 10).
  g.parms.ipa_userinline = 0;
  g.callee().flags |= USES_PROFILE;
  g.site(10000, 10000, 0);
  g.edge().freq = 2;
  EXPECT_EQ(g.run().first, 1u);
  g.parms.ipa_autoinline = 10;
  g.edge().freq = 99999;
  EXPECT_EQ(g.run().first, 0u);
  g.edge().freq = 100000;
  EXPECT_EQ(g.run().first, 1u);
}

}  // namespace
