// Translation between a call-graph node's dictionary indexes and the
// external symbols across inlined call edges, and the argument check of
// an inlining candidate.
#include <gtest/gtest.h>

#include <cstring>

#include "ipa/callgr.h"

namespace {

// Three nodes: 1 inlined 2, which inlined 3.  Node 3 holds ESD 7 at its
// dictionary index 30 and COMMON global 2 at 31; the inlined copies map
// 3's index 30 to 2's 20 and 2's 20 to 1's 10 (and 31 -> 21 -> 11).
void three_levels() {
  CallGraph& g = ipa.cg;
  g = CallGraph{};
  g.nodes.resize(4);
  for (int i = 1; i <= 3; ++i) g.nodes[(size_t)i].node = i;
  g.esd_xref = {{0, 0}, {30, 7}};
  g.dict_xref = {{0, 0}, {2, 31}};
  g.esd_xref_hdr = {{}, {1, 0}, {1, 0}, {1, 1}};
  g.dict_xref_hdr = {{}, {1, 0}, {1, 0}, {1, 1}};
  g.edges.resize(3);
  for (int e = 1; e <= 2; ++e) {
    CG_EDGE_INFO& ed = g.edges[(size_t)e];
    ed.edge = e;
    ed.source = e;
    ed.dest = e + 1;
    ed.flags = MUST_BE_INLINED;
    ed.DiTransTable = new std::vector<std::pair<int32_t, int32_t>>;
    g.nodes[(size_t)e].out.push_back(e);
    g.nodes[(size_t)e].flags |= HAS_INLINED_CALLS;
  }
  *g.edges[2].DiTransTable = {{30, 20}, {31, 21}};
  *g.edges[1].DiTransTable = {{20, 10}, {21, 11}};
}

TEST(IpaXlate, FollowsInlinedEdges) {
  three_levels();
  CallGraph& g = ipa.cg;
  EXPECT_EQ(DictToEsdIndex(&g.nodes[3], 30), 7);
  EXPECT_EQ(DictToEsdIndex(&g.nodes[1], 10), 7);  // two levels down
  EXPECT_EQ(DictToEsdIndex(&g.nodes[1], 12), 0);
  EXPECT_EQ(EsdToDictIndex(&g.nodes[1], 2), 11);
  EXPECT_EQ(EsdToDictIndex(&g.nodes[3], 2), 31);
  EXPECT_EQ(EsdToDictIndex(&g.nodes[1], 5), 0);
  // Without inlined calls an index outside the node's range gives 0.
  g.nodes[1].flags = 0;
  EXPECT_EQ(DictToEsdIndex(&g.nodes[1], 10), 0);
  EXPECT_EQ(DiTransLookup(g.edges[1].DiTransTable, 10, 1), 20);
  EXPECT_EQ(DiTransLookup(g.edges[1].DiTransTable, 20, 2), 10);
  CallGraphFree();
}

struct Bytes {
  uint8_t b[64] = {};
};

TEST(IpaXlate, CheckInlineArgs) {
  CallGraph& g = ipa.cg;
  g = CallGraph{};
  static Bytes formal, actual, argrec;
  formal.b[esd::TYPE] = DT_SHORT_FLOAT;
  actual.b[esd::TYPE] = DT_LONG_INTEGER;
  g.esds.resize(3);
  g.esds[1].index = 1;
  g.esds[1].record = formal.b;
  g.esds[2].index = 2;
  g.esds[2].record = actual.b;
  g.entries.resize(2);
  g.entries[1].index = 1;
  g.entries[1].formals = {1};
  g.args.resize(2);
  g.args[1].index = 1;
  g.args[1].record = argrec.b;
  g.args[1].flags = HAS_ESD;
  g.args[1].arg_esd = 2;
  g.edges.resize(2);
  CG_EDGE_INFO& e = g.edges[1];
  e.edge = 1;
  e.entry = 1;
  // Fewer actuals than formals.
  e.arg_cnt = 0;
  CheckInlineArgs(&e);
  EXPECT_EQ(e.flags, uint32_t(HAS_INLINE_OFF) | uint32_t(FEWER_ACTUALS));
  // An INTEGER actual for a REAL formal of a local: refused.
  e.flags = 0;
  e.arg_cnt = 1;
  e.first_arg = 1;
  CheckInlineArgs(&e);
  EXPECT_TRUE(e.flags & HAS_INLINE_OFF);
  EXPECT_TRUE(g.args[1].flags & ARG_TYPE_MISMATCH);
  // A global whole array with recorded bounds: accepted, the mismatch noted.
  e.flags = 0;
  g.args[1].flags = HAS_ESD | IS_ARRAY_LVAL | IS_GLOBAL | BOUNDS_RESOLVED;
  CheckInlineArgs(&e);
  EXPECT_FALSE(e.flags & HAS_INLINE_OFF);
  EXPECT_TRUE(g.args[1].flags & ARG_TYPE_MISMATCH);
  CallGraphFree();
}

}  // namespace

namespace {
// An inlined edge without its translation table is reported, not fatal.
TEST(IpaXlate, MissingTableIsNoAnswer) {
  three_levels();
  CallGraph& g = ipa.cg;
  delete g.edges[1].DiTransTable;
  g.edges[1].DiTransTable = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DictToEsdIndex(&g.nodes[1], 10), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("edge->DiTransTable != NULL"), std::string::npos);
  CallGraphFree();
}
}  // namespace
