// Loop distribution over small hand-made dependence graphs: the graph of
// components and its order, a graph that names a node the tree does not
// have, and the trace texts of dependence testing, distribution and
// reduction recognition.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "opt/trans/trlst.h"
#include "support/qrlstor.h"

namespace {

// Builds a loop and its dependence graph by hand, groups the nodes with DgraphStrongComponents and
// has ComputePiGraph make a graph of those components. DgraphTopSort must then run before
// Ldg::order, which follows the chain of nodes in sorted order. Tree, graph and component graph
// share the test's lifetime, which TearDown frees as a whole. The last test stands apart and only
// looks up trace texts.
class TrDist : public ::testing::Test {
 public:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override { lt_ = qrlCreateLifetime(4096, __FILE__, __LINE__); }
  void TearDown() override { qrlfreeLifetime(lt_, 0, __FILE__, __LINE__); }
  int32_t lt_ = 0;
};

// Keeps the tree and the graph in step: START takes node 1, so the first statement is node 2 and
// statement k, counted from 1, is node k + 1. The edge calls in the tests use these node numbers.
// There is no destructor, since the storage belongs to the lifetime passed in.
struct Ldg {
  int32_t lt;
  TREE* tree;
  LstNode* loop = nullptr;
  DIRECTED_GRAPH* d = nullptr;
  // A loop with `n` statement children (Stmt 0: children that do work);
  // node 1 is START.
  Ldg(int n, int32_t lifetime) : lt(lifetime), tree(TreeCreate(lifetime)) {
    loop = reinterpret_cast<LstNode*>(TreeNewNode(tree, sizeof(LstNode)));
    loop->b.Kind = LST_LOOP;
    // The node count is n + 1 to include START.
    d = DgraphCreate(0, n + 1, 3 * (n + 1), sizeof(LdgNode), sizeof(LdgEdge), lt);
    int32_t id = 0;
    // START has to be added first to receive number 1. It gets Flags 2 and no Child, while the
    // statement nodes get Flags 1 and a Child.
    static_cast<LdgNode*>(DgraphAddNode(d, &id))->Flags = 2;
    for (int k = 0; k < n; ++k) {
      auto* c = reinterpret_cast<LstNode*>(TreeNewNode(tree, sizeof(LstNode)));
      TreeInsertChild(tree, &loop->b.Links, &c->b.Links, 0);
      auto* p = static_cast<LdgNode*>(DgraphAddNode(d, &id));
      p->Child = c;
      p->Flags = 1;
      // The link runs both ways: the graph node points to its tree node through Child, and the
      // tree node holds the graph number in LdgNo.
      c->LdgNo = id;
    }
    loop->Ldg = d;
  }
  // Only the flags matter to these tests; the other three fields of the edge stay 0.
  void edge(int a, int b, uint8_t flags) {
    int32_t e = 0;
    *static_cast<LdgEdge*>(DgraphAddEdge(d, a, b, &e)) = LdgEdge{0, 0, 0, flags};
  }
  // The members of the components in the PiGraph's topological order.
  std::vector<std::vector<int>> order(DIRECTED_GRAPH* pi) {
    std::vector<std::vector<int>> out;
    // Index 0 ends the chain, which works because graph nodes are numbered from 1.
    for (int32_t k = pi->first_in_order; k; k = pi->nodes[k].next_in_order) {
      // The payload of a component graph node holds a pointer to its component, not the component
      // itself, hence the pointer to a pointer. Payloads lie user_node_size bytes apart.
      auto* comp = *reinterpret_cast<DGRAPH_COMPONENT**>(pi->node_payloads + (int64_t)k * pi->user_node_size);
      std::vector<int> m;
      for (LINKED_LIST_NODE* x = LnkListFirst(comp->members); x; x = LnkListNext(comp->members, x))
        m.push_back(reinterpret_cast<DGRAPH_COMPONENT_MEMBER*>(x)->node);
      // Sorted so that the expected lists need not depend on the order in which members were
      // collected.
      std::sort(m.begin(), m.end());
      out.push_back(m);
    }
    return out;
  }
};

}  // namespace

TEST_F(TrDist, ComponentsComeOutInDependenceOrder) {
  // START controls three statements; the third feeds the first in the
  // next trip, the second and third form a cycle.
  Ldg g(4, lt_);
  // Nodes 2 to 5 are the four statements. The edges below make a cycle of nodes 3 and 5, the
  // second and fourth statements, and put node 4 before node 2.
  for (int k = 2; k <= 5; ++k) g.edge(1, k, LE_CONT);
  g.edge(4, 2, LE_DATA | LE_TRUE);
  g.edge(3, 5, LE_DATA | LE_INDE);
  g.edge(5, 3, LE_DATA | LE_ANTI);
  LINKED_LIST* comps = DgraphStrongComponents(g.d);
  DIRECTED_GRAPH* pi = ComputePiGraph(g.loop, comps, lt_);
  ASSERT_NE(pi, nullptr);
  DgraphTopSort(pi, false);
  // START comes first because it controls all the others, and {4} must precede {2} because of the
  // edge 4 -> 2. No edge joins {3, 5} and {4}, so their order relative to each other comes from
  // the sort and not from a dependence.
  std::vector<std::vector<int>> want = {{1}, {3, 5}, {4}, {2}};
  EXPECT_EQ(g.order(pi), want);
  // Three components besides START can become separate loops.
  EXPECT_TRUE(ShouldDistribute(g.loop));
}

TEST_F(TrDist, OneCycleIsNotDistributed) {
  Ldg g(2, lt_);
  g.edge(1, 2, LE_CONT);
  g.edge(1, 3, LE_CONT);
  g.edge(2, 3, LE_DATA | LE_INDE);
  g.edge(3, 2, LE_DATA | LE_TRUE);
  DIRECTED_GRAPH* pi = ComputePiGraph(g.loop, DgraphStrongComponents(g.d), lt_);
  ASSERT_NE(pi, nullptr);
  DgraphTopSort(pi, false);
  // Nodes 2 and 3 depend on each other and fall into one component, so besides START there is
  // nothing to split apart.
  EXPECT_FALSE(ShouldDistribute(g.loop));
}

TEST_F(TrDist, NodeWithoutTreeNodeLeavesTheLoopWhole) {
  // The graph names a node that no child of the loop stands for: the loop
  // stays as it is and the compiler goes on.
  Ldg g(2, lt_);
  // Clears Child of node 3, the second statement, straight in the graph's payload array. The tree
  // still has that statement; just the link from graph to tree is gone.
  reinterpret_cast<LdgNode*>(g.d->node_payloads + 3 * g.d->user_node_size)->Child = nullptr;
  g.edge(1, 2, LE_CONT);
  g.edge(1, 3, LE_CONT);
  // The components can still be found, because they depend on the edges alone. ComputePiGraph
  // reports the lost link by returning null, so a caller has to test the result before sorting it.
  EXPECT_EQ(ComputePiGraph(g.loop, DgraphStrongComponents(g.d), lt_), nullptr);
}

TEST(TrText, DependenceDistributionAndReductionTexts) {
  // Texts are matched whole, so spelling, trailing blanks, line ends and format specifiers such as
  // %hd all count. Correcting a word in the table alone makes this test fail.
  const char* const documented[] = {
      " < %s > DDMain entered.\n",
      " < %s > DDMain exit.\n",
      " < %s > DependenceDriver Entered.\n",
      " < %s > Compare Def with Use    \n",
      " < %s > Compare Use with Def    \n",
      " < %s > Compare Def with Def    \n",
      " < %s > Data Dependnce Test on variable Var=%s \n",
      " < %s > comparing between StmtIndex=%hd and StmtIndex=%hd \n",
      " < %s > CommonNesting = %d BeginLoop = %d EndLoop = %d \n",
      " < %s > ddequiv test between variable Var=%s and Var=%s with DefssaId=%hd and UsessaId=%hd \n",
      " < %s > Direction Vectors returned from DDBox \n",
      " < %s > DependenceDriver Exit.\n",
      "pFromSubscript is NULL",
      "pToSubscript is NULL",
      "pFromSubscript or pToSubscript is NULL",
      " < %s > DDAdd Entered.\n",
      " < %s > Add an loop-independent dependence.\n",
      " < %s > Add an true dependence.\n",
      " < %s > Add an anti dependence.\n",
      " < %s > Add an output dependence.\n",
      " < %s > DDAdd Exit.\n",
      " < %s > (",
      " )",
      " \n",
      " = ",
      " < ",
      " <= ",
      " <> ",
      " * ",
      " >= ",
      " > ",
      "\n < %s > Dependence Graph after Data Dependence Testing:\n",
      " < %s > trdist entered. \n",
      " < %s > DistributeLoop is done for  %d. \n",
      " < %s > Distributed entered on loop statement %d. \n",
      "\n < %s > Global Array Def List: \n",
      "\n < %s > Global Array Ref List: \n",
      "\n < %s > Global Scalar Def List: \n",
      "\n < %s > Global Scalar Ref List: \n",
      "\n < %s > Strongly Connected Component found by DraphFindSCC.\n",
      " < %s > Pi Block Graph\n",
      " < %s > Call DgraphTSort.\n",
      " < %s > Loop Structure Tree after Loop Distribution.\n",
      " < %s > Distributed exit. \n",
      " < %s > ComputePiGraph entered.\n",
      " zero pointer in ComputePiGraph \n",
      " < %s > ComputePiGraph exit.\n",
      " < %s > Loop I.%06X is not distributed\n",
      " < %s > UpdateLST entered.\n",
      " < %s > UpdateLST exit.\n",
  };
  // Strings rather than pointers, so that equal contents match. The check runs one way: a listed
  // text must be in the table, but further texts in the table are allowed.
  std::set<std::string> table(trtext::Text, trtext::Text + trtext::Count);
  for (const char* t : documented) EXPECT_TRUE(table.count(t)) << "missing: " << t;
}
