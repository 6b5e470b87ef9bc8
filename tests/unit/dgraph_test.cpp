/*
 * Tests a directed graph kept in numbered node and edge tables: creation, growth, edits, dumps,
 * strong components, orderings, reachability and failed checks. Numbers start at 1, so 0 can end a
 * list. Most tests build a small graph in the fixture's lifetime, act on it, and then compare
 * fields or let check_invariants walk the lists. Failed checks are read from captured stdout,
 * while dumps and traces are read through ListingCapture. The fixture turns the trace option on
 * before each test, since several tests compare trace text; a test that expects silence turns it
 * off first.
 */
#include "support/dgraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilopts.h"
#include "support/qrlstor.h"
#include "test_util.h"

namespace {

using Edges = std::vector<std::pair<int, int>>;

// Gives the complete output of one failed check, with the line number already masked. A call that
// fails several checks is expected to print these blocks one after another, so tests join them
// with +.
std::string report(const std::string& text) {
  return "QUARLING COMPILER INTERNAL ERROR\nLINE #, FILE dgraph.cpp\n" + text +
         "\n(!)Dummy getpid\n(!)Dummy kill\n";
}

// Keeps the expected text independent of line positions in dgraph.cpp. Every match is replaced, so
// output holding two reports is masked in both.
std::string mask_lines(const std::string& s) {
  return std::regex_replace(s, std::regex(R"(LINE \d+, FILE)"), "LINE #, FILE");
}

// Walks every list of the graph and checks it against the degrees, the
// counts and the free flags.
void check_invariants(DIRECTED_GRAPH* g) {
  // A failing ASSERT returns from this function only, and the calling test carries on. The walk
  // also checks each back link against the node visited just before, with 0 expected at the head.
  int used = 0;
  int prev = 0;
  for (int n = g->first_node; n; n = g->nodes[n].next_node) {
    ASSERT_TRUE(n >= 1 && n <= g->max_nodes);
    ASSERT_EQ(g->nodes[n].free, 0);
    ASSERT_EQ(g->nodes[n].prev_node, prev);
    prev = n;
    // The bound ends the walk if the list loops back on itself.
    ASSERT_LE(++used, g->max_nodes);
  }
  EXPECT_EQ(used, g->node_count);
  int free_nodes = 0;
  // Free nodes are chained through first_in, so that field is an edge number only while the node
  // is in use.
  for (int n = g->free_nodes; n; n = g->nodes[n].first_in) {
    ASSERT_EQ(g->nodes[n].free, 1);
    ASSERT_LE(++free_nodes, g->max_nodes);
  }
  // Together the two lists must account for the whole table; a node lost from both would show up
  // here.
  EXPECT_EQ(used + free_nodes, g->max_nodes);

  int edges_used = 0;
  for (int n = 1; n <= g->max_nodes; ++n) {
    // A free node's first_in is a free-list link and must not be followed as an edge.
    if (g->nodes[n].free) continue;
    int count = 0, back = 0;
    for (int e = g->nodes[n].first_out; e; e = g->edges[e].next_out) {
      ASSERT_EQ(g->edges[e].free, 0);
      ASSERT_EQ(g->edges[e].source, n);
      // This also stops a looped list: an edge reached a second time would need two different
      // predecessors.
      ASSERT_EQ(g->edges[e].prev_out, back);
      back = e;
      ++count;
    }
    EXPECT_EQ(count, g->nodes[n].out_degree) << "node " << n;
    // Only out-edges are summed. An edge in use is on one out-list and one in-list, so adding both
    // would count it twice.
    edges_used += count;
    count = back = 0;
    for (int e = g->nodes[n].first_in; e; e = g->edges[e].next_in) {
      ASSERT_EQ(g->edges[e].free, 0);
      ASSERT_EQ(g->edges[e].dest, n);
      ASSERT_EQ(g->edges[e].prev_in, back);
      back = e;
      ++count;
    }
    EXPECT_EQ(count, g->nodes[n].in_degree) << "node " << n;
  }
  int free_edges = 0;
  // Free edges are chained through source, which is a node number only while the edge is in use.
  for (int e = g->free_edges; e; e = g->edges[e].source) {
    ASSERT_EQ(g->edges[e].free, 1);
    ASSERT_LE(++free_edges, g->max_edges);
  }
  EXPECT_EQ(edges_used + free_edges, g->max_edges);
}

// Returns destinations in list order, which puts the most recently added edge first.
std::vector<int> out_dests(DIRECTED_GRAPH* g, int n) {
  std::vector<int> v;
  for (int e = g->nodes[n].first_out; e; e = g->edges[e].next_out) v.push_back(g->edges[e].dest);
  return v;
}

// Gives each test its own lifetime, from which its graphs are allocated, and a HILCOM reached
// through the global hilComP, where the trace option is stored.
class Dgraph : public ::testing::Test {
 protected:
  // Storage is set up once for the suite, before SetUp creates the first lifetime from it.
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override {
    lt_ = qrlCreateLifetime(4096, __FILE__, __LINE__);
    hilComP = &com_;
    trace(true);
  }
  void TearDown() override {
    // The HILCOM is a member of the fixture, so the global must not keep pointing at it once the
    // test object is gone.
    hilComP = nullptr;
    qrlfreeLifetime(lt_, 0, __FILE__, __LINE__);
  }
  // Edges are numbered 1, 2, 3 in the order given, and tests name them by those numbers. With no
  // nodes the table size is still 1, because DgraphCreate reports a maximum of 0. Node and edge
  // payloads are 4 bytes each, and an edge list longer than max_edges makes the table grow.
  DIRECTED_GRAPH* make(int nodes, const Edges& edges, int max_edges = 4) {
    DIRECTED_GRAPH* g = DgraphCreate(nodes, nodes ? nodes : 1, max_edges, 4, 4, lt_);
    for (auto [s, d] : edges) EXPECT_NE(DgraphAddEdge(g, s, d, nullptr), nullptr);
    return g;
  }
  void trace(bool on) {
    // The option's offset is counted from HIL_OPT_FIRST, where the array begins. The whole byte is
    // written, so other options sharing it are cleared too.
    com_.UnitOptions[hilopt::astitrace_t.offset - HIL_OPT_FIRST] = on ? (uint8_t)(1u << hilopt::astitrace_t.bit) : 0;
  }

  int32_t lt_ = 0;
  HILCOM com_{};
};

TEST_F(Dgraph, CreateLinksNodesAndFreeLists) {
  // The free list should start just after the nodes in use: 3 of 5 gives 4, while a full table
  // such as 4 of 4 gives 0.
  struct Case {
    int n, max;
    int free_head;
  } cases[] = {{3, 5, 4}, {0, 2, 1}, {4, 4, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    DIRECTED_GRAPH* g = DgraphCreate(c.n, c.max, 3, 0, 0, lt_);
    EXPECT_EQ(g->node_count, c.n);
    EXPECT_EQ(g->first_node, c.n ? 1 : 0);
    EXPECT_EQ(g->free_nodes, c.free_head);
    EXPECT_EQ(g->free_edges, 1);
    EXPECT_EQ(g->node_payloads, nullptr);  // zero payload size
    check_invariants(g);
  }
}

TEST_F(Dgraph, AddNodeDoublesAndNewNodeComesFirst) {
  DIRECTED_GRAPH* g = DgraphCreate(3, 3, 2, 8, 0, lt_);
  // A non-zero pattern tells payload copied during growth from fresh zeroed memory. Payloads are
  // indexed by node number, so node 1 starts at offset 8.
  for (int n = 1; n <= 3; ++n) memset(g->node_payloads + n * 8, 0x5a, 8);
  int32_t n = 0;
  char* p = static_cast<char*>(DgraphAddNode(g, &n));
  // The table was full at 3, so it doubles to 6; the new node takes 4 and the free list goes on
  // with 5 and 6.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(g->max_nodes, 6);
  EXPECT_EQ(p, g->node_payloads + 4 * 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(static_cast<unsigned char>(g->node_payloads[3 * 8]), 0x5a);  // kept by growth
  EXPECT_EQ(g->first_node, 4);
  EXPECT_EQ(g->nodes[4].next_node, 1);
  EXPECT_EQ(g->nodes[1].prev_node, 4);
  EXPECT_EQ(g->nodes[6].free, 1);  // records up to 6 exist
  EXPECT_EQ(g->free_nodes, 5);
  check_invariants(g);
}

TEST_F(Dgraph, EdgesNewestFirstAndGrowth) {
  // Room for one edge forces growth at the second and third additions, from 1 to 2 and then to 4.
  DIRECTED_GRAPH* g = DgraphCreate(2, 2, 1, 0, 4, lt_);
  int32_t e1, e2, e3;
  DgraphAddEdge(g, 1, 2, &e1);
  // Edge 1 has its payload at offset 4, since edge numbers, like node numbers, start at 1.
  memset(g->edge_payloads + 4, 0x11, 4);
  char* p = static_cast<char*>(DgraphAddEdge(g, 1, 2, &e2));
  EXPECT_EQ(g->max_edges, 2);
  EXPECT_EQ(e2, 2);
  EXPECT_EQ(p[0], 0);
  DgraphAddEdge(g, 2, 1, &e3);
  EXPECT_EQ(g->max_edges, 4);
  EXPECT_EQ(g->nodes[1].first_out, e2);
  EXPECT_EQ(g->edges[e2].next_out, e1);
  EXPECT_EQ(g->nodes[1].out_degree, 2);
  EXPECT_EQ(g->nodes[2].in_degree, 2);
  EXPECT_EQ(g->edge_payloads[4], 0x11);
  check_invariants(g);
}

TEST_F(Dgraph, DeletedEdgeNumberReusedWithOldPayload) {
  DIRECTED_GRAPH* g = make(3, {{1, 2}, {2, 3}, {1, 3}, {3, 1}, {2, 1}, {3, 2}}, 8);
  // The text and its terminator fill the 4-byte payload exactly, so it can be read back as a
  // string.
  memcpy(g->edge_payloads + 5 * 4, "abc", 4);
  // The free list is last in, first out: freeing 5 and then 2 hands out 2 first. A reused edge
  // keeps the bytes of its former payload, so a caller that needs zeros must clear them.
  DgraphDeleteEdge(g, 5);
  DgraphDeleteEdge(g, 2);
  check_invariants(g);
  int32_t e = 0;
  char* p = static_cast<char*>(DgraphAddEdge(g, 1, 1, &e));
  EXPECT_EQ(e, 2);  // last freed first
  p = static_cast<char*>(DgraphAddEdge(g, 3, 3, &e));
  EXPECT_EQ(e, 5);
  EXPECT_STREQ(p, "abc");
  check_invariants(g);
}

TEST_F(Dgraph, DeleteNodeRemovesEdgesAndReusesNumber) {
  // The edge from 2 to itself lies on both lists of node 2, yet deleting the node must release it
  // only once; check_invariants would notice a wrong edge count.
  DIRECTED_GRAPH* g = make(4, {{1, 2}, {2, 3}, {3, 2}, {2, 2}, {4, 2}}, 8);
  DgraphDeleteNode(g, 2);
  check_invariants(g);
  EXPECT_EQ(g->node_count, 3);
  EXPECT_EQ(g->nodes[1].out_degree, 0);
  EXPECT_EQ(g->nodes[3].in_degree, 0);
  EXPECT_EQ(g->nodes[1].next_node, 3);
  DgraphDeleteNode(g, 1);
  EXPECT_EQ(g->first_node, 3);
  int32_t n;
  DgraphAddNode(g, &n);
  // Node 1 was freed after node 2, so it comes back first.
  EXPECT_EQ(n, 1);
  DgraphAddNode(g, &n);
  EXPECT_EQ(n, 2);
  check_invariants(g);
}

TEST_F(Dgraph, MoveEdgeEnds) {
  DIRECTED_GRAPH* g = make(3, {{1, 2}, {1, 3}});
  // Edge 1 joins the in-list of node 3 at the head, in front of edge 2, which was there already.
  DgraphMoveEdgeDest(g, 1, 3);
  EXPECT_EQ(g->nodes[2].in_degree, 0);
  EXPECT_EQ(g->nodes[3].in_degree, 2);
  EXPECT_EQ(g->nodes[3].first_in, 1);
  // Edge 2 now leaves node 2, so nodes 1 and 2 each have a single edge to node 3.
  DgraphMoveEdgeSource(g, 2, 2);
  EXPECT_EQ(out_dests(g, 1), std::vector<int>{3});
  EXPECT_EQ(out_dests(g, 2), std::vector<int>{3});
  check_invariants(g);
  // Both edges enter node 3, so isolating it leaves nodes 1 and 2 without out-edges, while node 3
  // itself stays in use.
  DgraphIsolateNode(g, 3);
  EXPECT_EQ(g->nodes[1].out_degree + g->nodes[2].out_degree, 0);
  check_invariants(g);
}

TEST_F(Dgraph, DumpText) {
  // The comma rule spans the whole graph, not one node: each edge is followed by a comma except
  // the last one printed, so a line may end in a comma. A node without edges still gets its line,
  // and a deleted node gets none.
  struct Case {
    int nodes;
    Edges edges;
    int deleted;
    const char* text;
  } cases[] = {
      {3, {{1, 2}, {1, 3}, {3, 1}}, 0, "{\n/* 1 */  {1, 3}, {1, 2}, \n/* 2 */  \n/* 3 */  {3, 1}\n}\n"},
      {3, {{1, 2}}, 0, "{\n/* 1 */  {1, 2}\n/* 2 */  \n/* 3 */  \n}\n"},
      {3, {{3, 3}, {1, 3}}, 2, "{\n/* 1 */  {1, 3}, \n/* 3 */  {3, 3}\n}\n"},
      {1, {}, 0, "{\n/* 1 */  \n}\n"},
      {0, {}, 0, "{\n}\n"},
  };
  trace(false);  // the dump does not depend on the trace option
  for (const Case& c : cases) {
    DIRECTED_GRAPH* g = make(c.nodes, c.edges);
    if (c.deleted) DgraphDeleteNode(g, c.deleted);
    ListingCapture cap;
    DgraphDump(g);
    EXPECT_EQ(cap.text(), c.text);
  }
}

TEST_F(Dgraph, StrongComponents) {
  // A component comes before those it leads to: 4 leads into the cycle of 1, 2 and 3, so it is
  // printed first. The star marks a lone node with an edge to itself; such an edge inside a larger
  // cycle adds no star.
  struct Case {
    int nodes;
    Edges edges;
    int deleted;
    const char* dump;
  } cases[] = {
      {4, {{1, 2}, {2, 3}, {3, 1}, {4, 1}}, 0, " [4] [3,2,1]"},
      {2, {{1, 1}, {1, 2}}, 0, " [*1] [2]"},
      {2, {{1, 2}, {2, 1}, {1, 1}}, 0, " [2,1]"},  // a self-edge inside a cycle
      {4, {{1, 2}, {2, 1}, {2, 3}, {3, 4}, {4, 3}}, 0, " [2,1] [4,3]"},
      {3, {{1, 2}, {2, 3}}, 0, " [1] [2] [3]"},
      {3, {{1, 3}}, 2, " [1] [3]"},
  };
  for (const Case& c : cases) {
    DIRECTED_GRAPH* g = make(c.nodes, c.edges);
    if (c.deleted) DgraphDeleteNode(g, c.deleted);
    LINKED_LIST* list = DgraphStrongComponents(g);
    ListingCapture cap;
    // The dump takes no graph. It prints the components found by the latest DgraphStrongComponents
    // call, so the two must stay in this order.
    DgraphDumpComponents(hilTraceT());
    EXPECT_EQ(cap.text(), std::string(" ++++  (* indicates self-cycle)  ++++\n") + c.dump + "\n")
        << c.dump;
    EXPECT_NE(list, nullptr);
  }
}

TEST_F(Dgraph, ComponentFlagsAndMembers) {
  DIRECTED_GRAPH* g = make(5, {{1, 2}, {2, 3}, {3, 1}, {4, 1}, {5, 5}});
  LINKED_LIST* list = DgraphStrongComponents(g);
  ASSERT_EQ(LnkListCount(list), 3);
  // A node with an edge to itself counts as a self-cycle and not as single. A component of several
  // nodes has neither flag set.
  struct Want {
    std::vector<int> members;
    int self, single;
  } want[] = {{{5}, 1, 0}, {{4}, 0, 1}, {{3, 2, 1}, 0, 0}};
  LINKED_LIST_NODE* c = LnkListFirst(list);
  for (const Want& w : want) {
    ASSERT_NE(c, nullptr);
    // Component and member records begin with their list node, which is what makes these casts
    // from the list's node pointer work.
    auto* comp = reinterpret_cast<DGRAPH_COMPONENT*>(c);
    std::vector<int> got;
    for (LINKED_LIST_NODE* m = LnkListFirst(comp->members); m; m = LnkListNext(comp->members, m))
      got.push_back(reinterpret_cast<DGRAPH_COMPONENT_MEMBER*>(m)->node);
    EXPECT_EQ(got, w.members);
    EXPECT_EQ(comp->self_cycle, w.self);
    EXPECT_EQ(comp->single, w.single);
    c = LnkListNext(list, c);
  }
  // The components still exist here; with the trace option off the dump prints nothing.
  trace(false);
  ListingCapture cap;
  DgraphDumpComponents(hilTraceT());
  EXPECT_EQ(cap.text(), "");
}

// One graph with its expected order. The order text serves twice, against the trace and against
// the links, and holds only nodes that got a place. Nodes on a cycle are missing from it, and
// cycle says that a report is expected.
struct TopCase {
  const char* name;
  int nodes;
  std::vector<int> keys;  // by node number
  Edges edges;
  const char* order;      // the trace line
  bool cycle;
};

TEST_F(Dgraph, TopSortOrdersReadyNodesByKey) {
  // Nodes whose predecessors are all placed wait in ascending key order. In the insertion case the
  // waiting list grows as 5, then 4,5, then 4,5,3, then 4,2,5,3, then 4,2,5,3,7, and finally
  // 6,4,2,5,3,7. An equal key goes behind the tail if it matches the tail, and otherwise in front
  // of its equals.
  TopCase cases[] = {
      {"keys", 4, {3, 1, 2, 0}, {}, "4,2,3,1", false},
      // 1's out-edges in list order reach 5,4,3,2,7,6: front, back, middle
      // of an equal run, behind an equal tail, before an equal head.
      {"insertion", 7, {0, 5, 9, 1, 5, 1, 9}, {{1, 6}, {1, 7}, {1, 2}, {1, 3}, {1, 4}, {1, 5}},
       "1,6,4,2,5,3,7", false},
      {"chain", 3, {0, 0, 0}, {{3, 2}, {2, 1}}, "3,2,1", false},
      {"cycle", 4, {0, 0, 0, 0}, {{1, 2}, {2, 3}, {3, 2}}, "1,4", true},
      {"all in a cycle", 2, {0, 0}, {{1, 2}, {2, 1}}, "", true},
  };
  for (const TopCase& c : cases) {
    DIRECTED_GRAPH* g = make(c.nodes, c.edges, 8);
    for (int n = 1; n <= c.nodes; ++n) {
      g->nodes[n].sort_key = c.keys[n - 1];
      // A stale number is planted so that the zero expected later for unordered nodes must come
      // from the sort itself.
      g->nodes[n].order_number = 99;
    }
    ListingCapture cap;
    // The cycle report goes to stdout and the order to the listing, so both are captured.
    testing::internal::CaptureStdout();
    DgraphTopSort(g, hilTraceT());
    std::string out = mask_lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(cap.text(), std::string("+++++ TopSort Output +++++   \n") + c.order + "\n") << c.name;
    EXPECT_EQ(out, c.cycle ? report("Topsort order ended in cycle \n") : "") << c.name;

    // The links and numbers agree with the trace; unordered nodes have none.
    std::string order;
    int pos = 0, prev = 0;
    for (int n = g->first_in_order; n; n = g->nodes[n].next_in_order) {
      EXPECT_EQ(g->nodes[n].order_number, ++pos) << c.name;
      EXPECT_EQ(g->nodes[n].prev_in_order, prev) << c.name;
      prev = n;
      order += (order.empty() ? "" : ",") + std::to_string(n);
    }
    EXPECT_EQ(order, c.order) << c.name;
    for (int n = 1; n <= c.nodes; ++n) {
      // This is a plain substring search, which works because the cases have fewer than ten nodes;
      // with two-digit numbers, 1 would also be found in 10.
      if (order.find(std::to_string(n)) == std::string::npos) {
        EXPECT_EQ(g->nodes[n].order_number, 0) << c.name;
      }
    }
  }
}

TEST_F(Dgraph, TopSortEqualKeysAndQuietForms) {
  // Nodes 1 and 2 are both ready at once with equal keys, so either may come first; node 3 has to
  // wait for both.
  DIRECTED_GRAPH* g = make(3, {{1, 3}, {2, 3}});
  {
    ListingCapture cap;
    DgraphTopSort(g, hilTraceT());
    std::string t = cap.text();
    EXPECT_TRUE(t == "+++++ TopSort Output +++++   \n1,2,3\n" ||
                t == "+++++ TopSort Output +++++   \n2,1,3\n")
        << t;
    EXPECT_EQ(g->nodes[3].order_number, 3);
  }
  trace(false);
  {
    ListingCapture cap;
    DgraphTopSort(g, hilTraceT());
    EXPECT_EQ(cap.text(), "");
  }
  trace(true);
  // With no nodes even the heading is left out, although the trace is on again.
  DIRECTED_GRAPH* empty = make(0, {});
  ListingCapture cap;
  DgraphTopSort(empty, hilTraceT());
  EXPECT_EQ(cap.text(), "");
}

TEST_F(Dgraph, DfsTopSortFromEntry) {
  DIRECTED_GRAPH* g = make(5, {{1, 2}, {1, 3}, {2, 4}, {3, 4}, {5, 1}}, 8);
  // A planted value shows that this sort sets only the links and, unlike DgraphTopSort, leaves the
  // order numbers as they were.
  for (int n = 1; n <= 5; ++n) g->nodes[n].order_number = 7;
  // The search starts here. Node 5 has an edge into node 1 but cannot be reached from it, so it
  // gets no place. The newest edge is followed first, so 3 is entered before 2 and the nodes
  // finish as 4, 3, 2, 1.
  g->entry_node = 1;
  ListingCapture cap;
  DgraphDfsTopSort(g, hilTraceT());
  // Reverse finishing order of the search 1, 3, 4, 2.
  EXPECT_EQ(cap.text(), "+++++ TopSort Output +++++   \n1,2,3,4");
  // Indexed by node number; the entry at 0 is padding.
  int want_next[] = {0, 2, 3, 4, 0, 0};
  int want_prev[] = {0, 0, 1, 2, 3, 0};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(g->nodes[n].next_in_order, want_next[n]) << n;
    EXPECT_EQ(g->nodes[n].prev_in_order, want_prev[n]) << n;
    EXPECT_EQ(g->nodes[n].order_number, 7);  // left alone
  }
  EXPECT_EQ(g->first_in_order, 1);
}

TEST_F(Dgraph, IsReachable) {
  DIRECTED_GRAPH* g = make(5, {{1, 2}, {2, 3}, {3, 1}, {4, 5}});
  // A node reaches itself even without edges, as 5 does. Numbers outside the table, here 0 and 9,
  // give 0.
  struct Case {
    int from, to, want;
  } cases[] = {{1, 1, 1}, {5, 5, 1}, {1, 3, 1}, {3, 2, 1}, {4, 5, 1},
               {5, 4, 0}, {1, 4, 0}, {4, 1, 0}, {0, 1, 0}, {1, 9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(DgraphIsReachable(g, c.from, c.to), c.want) << c.from << "->" << c.to;
}

TEST_F(Dgraph, FailedChecksReportAndLeaveGraphIntact) {
  // Each case makes one bad call. Two kinds of failure are told apart: a number beyond the table,
  // such as node 6 of 5, and a number within it whose record is free, such as node 5 or edge 3.
  struct Case {
    const char* text;
    std::function<void(DIRECTED_GRAPH*)> act;
  } cases[] = {
      {"SourceNode = 0 is out of range", [](auto g) { DgraphAddEdge(g, 0, 1, nullptr); }},
      {"DestNode = 7 is out of range", [](auto g) { DgraphAddEdge(g, 1, 7, nullptr); }},
      {"Non-existent node ??", [](auto g) { DgraphAddEdge(g, 1, 5, nullptr); }},
      {"EdgeIndex = 0 is out of range ??", [](auto g) { DgraphDeleteEdge(g, 0); }},
      {"EdgeIndex = 5 is out of range ??", [](auto g) { DgraphDeleteEdge(g, 5); }},
      {"DgraphDeleteEdge: non-existent edge ??", [](auto g) { DgraphDeleteEdge(g, 3); }},
      {"EdgeIndex = -1 is out of range ??", [](auto g) { DgraphMoveEdgeDest(g, -1, 2); }},
      {"Non-existent edge ??", [](auto g) { DgraphMoveEdgeDest(g, 4, 2); }},
      {"NewDestNode = 6 is out of range", [](auto g) { DgraphMoveEdgeDest(g, 1, 6); }},
      {"Non-existent node ??", [](auto g) { DgraphMoveEdgeDest(g, 1, 5); }},
      {"EdgeIndex = 9 is out of range ??", [](auto g) { DgraphMoveEdgeSource(g, 9, 2); }},
      {"Non-existent edge ??", [](auto g) { DgraphMoveEdgeSource(g, 3, 2); }},
      {"NewSourceNode = 0 is out of range", [](auto g) { DgraphMoveEdgeSource(g, 1, 0); }},
      {"Non-existent node ??", [](auto g) { DgraphMoveEdgeSource(g, 2, 4); }},
      {"SourceNode = 6 is out of range ??", [](auto g) { DgraphDeleteOutEdges(g, 6); }},
      {"DestNode = 0 is out of range ??", [](auto g) { DgraphDeleteInEdges(g, 0); }},
      {"NodeIndex = -3 is out of range ??", [](auto g) { DgraphDeleteNode(g, -3); }},
      {"DgraphDeleteNode: non-existent node ??", [](auto g) { DgraphDeleteNode(g, 4); }},
  };
  for (const Case& c : cases) {
    // Nodes 1..5 with 4 and 5 free; edges 1 and 2 in use, 3 and 4 free.
    DIRECTED_GRAPH* g = DgraphCreate(5, 5, 4, 0, 0, lt_);
    DgraphAddEdge(g, 1, 2, nullptr);
    DgraphAddEdge(g, 2, 3, nullptr);
    // Node 5 goes first so that 4 ends up at the head of the free list, as checked below.
    DgraphDeleteNode(g, 5);
    DgraphDeleteNode(g, 4);
    testing::internal::CaptureStdout();
    c.act(g);
    EXPECT_EQ(mask_lines(testing::internal::GetCapturedStdout()), report(c.text));
    check_invariants(g);
    EXPECT_EQ(out_dests(g, 1), std::vector<int>{2}) << c.text;
    EXPECT_EQ(out_dests(g, 2), std::vector<int>{3}) << c.text;
    EXPECT_EQ(g->free_nodes, 4) << c.text;
    // The in- and out-edges of a free node are none; nothing is reported.
    testing::internal::CaptureStdout();
    DgraphIsolateNode(g, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    check_invariants(g);
  }
  DIRECTED_GRAPH* g = DgraphCreate(1, 1, 1, 0, 0, lt_);
  testing::internal::CaptureStdout();
  // Isolating a node deals with its in-edges and then its out-edges, and each half checks the
  // number for itself, so one bad call gives two reports in that order.
  DgraphIsolateNode(g, 2);
  EXPECT_EQ(mask_lines(testing::internal::GetCapturedStdout()),
            report("DestNode = 2 is out of range ??") + report("SourceNode = 2 is out of range ??"));
}

TEST_F(Dgraph, CreateChecksGiveAUsableGraph) {
  // Each bad argument gets its own report and creation still goes on. A bad maximum can be
  // reported twice: with 3 nodes and a maximum of -1, it is both not positive and below the node
  // count.
  struct Case {
    int n, max, edges, nsize, esize;
    std::string text;
  } cases[] = {
      {-1, 3, 2, 0, 0, report("NumNodes=-1 is < 0 ??")},
      {0, 0, 2, 0, 0, report("MaxNodes=0 is <= 0 ??")},
      {4, 3, 2, 0, 0, report("NumNodes=4 is > MaxNodes=3 ??")},
      {2, 3, 0, 0, 0, report("MaxEdges=0 is <= 0 ??")},
      {2, 3, 2, -1, -2, report("UserNodeSize=-1 is < 0 ??") + report("UserEdgeSize=-2 is < 0 ??")},
      {3, -1, -1, 0, 0,
       report("MaxNodes=-1 is <= 0 ??") + report("NumNodes=3 is > MaxNodes=-1 ??") +
           report("MaxEdges=-1 is <= 0 ??")},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    DIRECTED_GRAPH* g = DgraphCreate(c.n, c.max, c.edges, c.nsize, c.esize, lt_);
    EXPECT_EQ(mask_lines(testing::internal::GetCapturedStdout()), c.text);
    ASSERT_NE(g, nullptr);
    // The table must hold the nodes asked for and at least one, whatever maximum was passed.
    EXPECT_GE(g->max_nodes, std::max(c.n, 1));
    EXPECT_EQ(g->node_count, std::max(c.n, 0));
    check_invariants(g);
    int32_t a, b;
    // Two more nodes and edges are added to show that the sizes chosen after the reports also
    // support growth.
    DgraphAddNode(g, &a);
    DgraphAddNode(g, &b);
    DgraphAddEdge(g, a, b, nullptr);
    DgraphAddEdge(g, b, a, nullptr);
    check_invariants(g);
  }
}

TEST_F(Dgraph, FreeKeepsHeaderAndStaysSafe) {
  DIRECTED_GRAPH* g = make(3, {{1, 2}});
  g->entry_node = 2;
  DgraphFree(g);
  EXPECT_EQ(g->nodes, nullptr);
  EXPECT_EQ(g->edges, nullptr);
  EXPECT_EQ(g->max_nodes, 0);
  EXPECT_EQ(g->node_count, 0);
  EXPECT_EQ(g->first_node, 0);
  // The header keeps its lifetime, since later additions need it to allocate new tables.
  EXPECT_EQ(g->lifetime, lt_);
  // A freed graph can be filled again from nothing.
  int32_t n;
  // The table size is 0 now, so growth has to cope with a size that doubling alone would leave at
  // 0.
  DgraphAddNode(g, &n);
  EXPECT_EQ(n, 1);
  DgraphAddEdge(g, 1, 1, nullptr);
  check_invariants(g);
}

TEST_F(Dgraph, LongChainsInLargeGraphs) {
  // On a chain this long the search depth equals the node count, so a search that called itself
  // for each node would need 20000 nested calls.
  const int n = 20000;
  DIRECTED_GRAPH* g = DgraphCreate(1, 1, 1, 0, 0, lt_);
  for (int i = 2; i <= n; ++i) {
    int32_t k;
    DgraphAddNode(g, &k);
    // Nodes are numbered in the order they are added, so k - 1 is the previous link of the chain.
    DgraphAddEdge(g, k - 1, k, nullptr);
  }
  // Closing the ring turns the chain into a single component.
  DgraphAddEdge(g, n, 1, nullptr);
  check_invariants(g);
  EXPECT_EQ(LnkListCount(DgraphStrongComponents(g)), 1);
  // Node 6666 lies behind node 10000, so the path has to run to the end and through the closing
  // edge.
  EXPECT_EQ(DgraphIsReachable(g, n / 2, n / 3), 1);
  g->entry_node = 1;
  trace(false);
  DgraphDfsTopSort(g, hilTraceT());
  EXPECT_EQ(g->nodes[n - 1].next_in_order, n);
}

}  // namespace
