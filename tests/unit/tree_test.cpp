/*
 * Checks the linked tree in which each node carries parent, child and sibling links and is also
 * threaded on the tree's node_list in order of making. The fixture gives each test a tree in its
 * own lifetime; node() makes an unlinked named node and child() makes one and appends it to a
 * parent. Tests then change the links and compare them as text: children() lists one level in
 * order, listed() the names on node_list. The searches report through callbacks, and record()
 * collects what they visit in the global g_seen, which has to be cleared before each walk.
 */
#include "support/tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/qrlstor.h"

namespace {

// The link must stay the first member, because the tree hands out TREE_NODE pointers that are cast
// back to Node. A name has room for 7 characters and its terminator.
struct Node {
  TREE_NODE link;
  char name[8];
};

// A null node reads as "-", so a search that finds nothing fails a comparison instead of crashing
// it.
const char* name_of(TREE_NODE* n) { return n ? reinterpret_cast<Node*>(n)->name : "-"; }

std::vector<std::string> g_seen;
// Returning 0 lets a search go on to the next node; a non-zero result, as from accept(), stops it
// and makes that node the answer.
int record(TREE_NODE* n) {
  g_seen.push_back(name_of(n));
  return 0;
}
int accept(TREE_NODE*) { return 1; }
int is_b(TREE_NODE* n) { return std::string(name_of(n)) == "b"; }

class Tree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override {
    lt_ = qrlCreateLifetime(4096, __FILE__, __LINE__);
    t_ = TreeCreate(lt_);
  }
  void TearDown() override { qrlfreeLifetime(lt_, 0, __FILE__, __LINE__); }

  TREE_NODE* node(const char* name) {
    TREE_NODE* n = TreeNewNode(t_, sizeof(Node));
    snprintf(reinterpret_cast<Node*>(n)->name, 8, "%s", name);
    return n;
  }
  TREE_NODE* child(TREE_NODE* parent, const char* name) {
    TREE_NODE* n = node(name);
    // Position 0 appends, so children stand in the order of the child() calls.
    TreeInsertChild(t_, parent, n, 0);
    return n;
  }
  std::string children(TREE_NODE* parent) {
    std::string s;
    for (TREE_NODE* c = TreeGetFirstChild(t_, parent); c; c = TreeGetNextSibling(t_, c)) {
      // Checks the link back to the parent at each step, so a comparison of the order also covers
      // the parent links.
      EXPECT_EQ(TreeGetParent(t_, c), parent);
      s += (s.empty() ? "" : ",") + std::string(name_of(c));
    }
    return s;
  }
  // Nodes of the same name merge into one entry, so this shows which names are left and not how
  // many nodes.
  std::set<std::string> listed() {
    std::set<std::string> s;
    for (TREE_NODE* n = t_->node_list; n; n = n->next_made) s.insert(name_of(n));
    return s;
  }

  int32_t lt_ = 0;
  TREE* t_ = nullptr;
};

// r ( a ( a1 a2 ) b ( b1 ) )
struct Sample {
  TREE_NODE *r, *a, *a1, *a2, *b, *b1;
};

TEST_F(Tree, NewNodesAndRoots) {
  EXPECT_TRUE(TreeIsEmpty(t_));
  EXPECT_EQ(TreeGetRoot(t_), nullptr);
  TREE_NODE* r = node("r");
  TREE_NODE* a = child(r, "a");
  // With several roots the answer depends on which node was made last. Once s exists,
  // TreeGetRoot() gives s, while TreeFindRoot() still climbs from the node it is given.
  EXPECT_EQ(TreeGetRoot(t_), r);  // climbs from the newest node, a
  EXPECT_EQ(TreeFindRoot(t_, a), r);
  TREE_NODE* s = node("s");  // a second root, made last
  EXPECT_EQ(TreeGetRoot(t_), s);
  EXPECT_EQ(TreeFindRoot(t_, a), r);
  EXPECT_FALSE(TreeIsEmpty(t_));
  EXPECT_EQ(s->next_made, a);
  // The name "s" fills only two bytes, so a zero in the last one shows that node storage comes
  // zeroed.
  EXPECT_EQ(reinterpret_cast<Node*>(s)->name[7], 0);
  TREE_NODE* tiny = TreeNewNode(t_, 1);  // still gets room for its links
  EXPECT_EQ(tiny->parent, nullptr);
  EXPECT_EQ(tiny->next_made, s);
  TreeFree(t_);
  EXPECT_TRUE(TreeIsEmpty(t_));
}

TEST_F(Tree, AddChildrenAppends) {
  TREE_NODE* r = node("r");
  TREE_NODE* first = TreeAddChildren(t_, r, 2, sizeof(Node));
  EXPECT_EQ(TreeGetFirstChild(t_, r), first);
  EXPECT_EQ(TreeNumChildren(t_, r), 2);
  TREE_NODE* more = TreeAddChildren(t_, r, 3, sizeof(Node));
  EXPECT_EQ(TreeNumChildren(t_, r), 5);
  // The call returns the first node of the new batch: after 2 + 3 children it has index 2 and two
  // siblings to its right.
  EXPECT_EQ(TreeChildIndex(t_, more), 2);
  EXPECT_EQ(TreeNumRightSiblings(t_, more), 2);
  for (TREE_NODE* c = first; c; c = c->next_sibling) EXPECT_EQ(c->parent, r);
  EXPECT_EQ(TreeAddChildren(t_, r, 0, sizeof(Node)), nullptr);
  int made = 0;
  for (TREE_NODE* n = t_->node_list; n; n = n->next_made) ++made;
  EXPECT_EQ(made, 6);
}

TEST_F(Tree, SiblingQueries) {
  TREE_NODE* r = node("r");
  TREE_NODE* a = child(r, "a");
  TREE_NODE* b = child(r, "b");
  TREE_NODE* c = child(r, "c");
  struct Case {
    TREE_NODE* n;
    int index, right;
    // The root r has no parent to count under, and so gives index 0, no right siblings and no
    // previous one.
    TREE_NODE* prev;
  } cases[] = {{a, 0, 2, nullptr}, {b, 1, 1, a}, {c, 2, 0, b}, {r, 0, 0, nullptr}};
  for (const Case& k : cases) {
    EXPECT_EQ(TreeChildIndex(t_, k.n), k.index) << name_of(k.n);
    EXPECT_EQ(TreeNumRightSiblings(t_, k.n), k.right) << name_of(k.n);
    EXPECT_EQ(TreeGetPrevSibling(t_, k.n), k.prev) << name_of(k.n);
  }
  EXPECT_EQ(TreeGetLastChild(t_, r), c);
  EXPECT_EQ(TreeGetLastChild(t_, a), nullptr);
  EXPECT_EQ(TreeNumChildren(t_, a), 0);
}

TEST_F(Tree, SetChildrenRelinksInOrder) {
  TREE_NODE* r = node("r");
  TREE_NODE* a = child(r, "a");
  TREE_NODE* b = child(r, "b");
  TREE_NODE* x = node("x");  // not yet linked
  TREE_NODE* order[] = {b, x, a};
  // The array replaces the whole child list: nodes already linked are put in the new order and the
  // loose x joins them. A count of 0 leaves the parent without children.
  TreeSetChildren(t_, r, order, 3);
  EXPECT_EQ(children(r), "b,x,a");
  EXPECT_EQ(TreeGetLastChild(t_, r), a);
  TreeSetChildren(t_, r, order, 0);
  EXPECT_EQ(TreeGetFirstChild(t_, r), nullptr);
}

// Positions count from 1, so 1 puts x before a and 2 between a and b. Zero, negative numbers and
// those past the end all append.
TEST_F(Tree, InsertChildPositions) {
  struct Case {
    int position;
    const char* want;
  } cases[] = {{1, "x,a,b"}, {2, "a,x,b"}, {3, "a,b,x"}, {0, "a,b,x"}, {-4, "a,b,x"},
               {9, "a,b,x"}};  // past the end: last
  for (const Case& c : cases) {
    TREE_NODE* r = node("r");
    child(r, "a");
    child(r, "b");
    TREE_NODE* x = node("x");
    EXPECT_EQ(TreeInsertChild(t_, r, x, c.position), r);
    EXPECT_EQ(children(r), c.want) << c.position;
  }
  for (int position : {0, 1, 2}) {
    TREE_NODE* leaf = node("l");
    TreeInsertChild(t_, leaf, node("x"), position);
    EXPECT_EQ(children(leaf), "x") << position;
  }
}

// The removed node becomes a root of its own: its parent and sibling links are cleared, but b1
// stays below it.
TEST_F(Tree, RemoveChildKeepsSubtree) {
  TREE_NODE* r = node("r");
  child(r, "a");
  TREE_NODE* b = child(r, "b");
  TREE_NODE* b1 = child(b, "b1");
  child(r, "c");
  EXPECT_EQ(TreeRemoveChild(t_, r, b), r);
  EXPECT_EQ(children(r), "a,c");
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_EQ(b->next_sibling, nullptr);
  EXPECT_EQ(children(b), "b1");
  EXPECT_EQ(TreeFindRoot(t_, b1), b);
  // A node that is not a child of the parent is left where it is.
  TREE_NODE* a = TreeGetFirstChild(t_, r);
  TreeRemoveChild(t_, b, a);
  EXPECT_EQ(children(r), "a,c");
  EXPECT_EQ(a->parent, r);
}

TEST_F(Tree, Ancestors) {
  TREE_NODE* r = node("r");
  TREE_NODE* a = child(r, "a");
  TREE_NODE* a1 = child(a, "a1");
  TREE_NODE* b = child(r, "b");
  TREE_NODE* other = node("o");
  // A node is not its own ancestor, yet the common ancestor of a node with itself is that node.
  // Nodes under different roots have none.
  EXPECT_EQ(TreeIsAncestor(t_, a, a), 0);
  EXPECT_EQ(TreeIsAncestor(t_, r, a1), 1);
  EXPECT_EQ(TreeIsAncestor(t_, a1, r), 0);
  EXPECT_EQ(TreeIsAncestor(t_, b, a1), 0);
  EXPECT_EQ(TreeCommonAncestor(t_, a, a1), a);
  EXPECT_EQ(TreeCommonAncestor(t_, a1, a), a);
  EXPECT_EQ(TreeCommonAncestor(t_, a1, b), r);
  EXPECT_EQ(TreeCommonAncestor(t_, a, a), a);
  EXPECT_EQ(TreeCommonAncestor(t_, a1, other), nullptr);
}

// In-order on a tree with any number of children means the first child's subtree, then the node,
// then the other children: a1, a, a2 for the subtree of a, then r, then b1 and b.
TEST_F(Tree, Searches) {
  TREE_NODE* r = node("r");
  TREE_NODE* a = child(r, "a");
  child(a, "a1");
  child(a, "a2");
  TREE_NODE* b = child(r, "b");
  child(b, "b1");
  using Search = TREE_NODE* (*)(TREE*, TREE_NODE*, TreeCallback);
  struct Case {
    const char* name;
    Search search;
    std::vector<std::string> order;
    const char* first;
  } cases[] = {
      {"pre", TreeTraverseNodesPreOrder, {"r", "a", "a1", "a2", "b", "b1"}, "r"},
      {"find", TreeFindNodePreOrder, {"r", "a", "a1", "a2", "b", "b1"}, "r"},
      {"post", TreeTraverseNodesPostOrder, {"a1", "a2", "a", "b1", "b", "r"}, "a1"},
      {"in", TreeTraverseNodesInOrder, {"a1", "a", "a2", "r", "b1", "b"}, "a1"},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    EXPECT_EQ(c.search(t_, r, record), nullptr) << c.name;
    EXPECT_EQ(g_seen, c.order) << c.name;
    EXPECT_STREQ(name_of(c.search(t_, r, accept)), c.first) << c.name;
    EXPECT_EQ(c.search(t_, r, is_b), b) << c.name;
    // The start node's siblings are not part of its subtree.
    g_seen.clear();
    c.search(t_, a, record);
    EXPECT_EQ(g_seen.size(), 3u) << c.name;
  }
}

TEST_F(Tree, DeleteSubtree) {
  // Of the root of a three-level tree: the tree is empty.
  TREE_NODE* r = node("r");
  TREE_NODE* a = child(r, "a");
  child(a, "a1");
  child(a, "a2");
  child(child(r, "b"), "b1");
  TreeDeleteSubtree(t_, r);
  EXPECT_TRUE(TreeIsEmpty(t_));

  // Of an inner node: its parent loses one child, the rest stays listed,
  // even nodes made between the subtree's own.
  r = node("r");
  a = child(r, "a");
  TREE_NODE* b = child(r, "b");
  // Children of a and b are made in turn, so the nodes to delete are scattered over node_list and
  // have to be unlinked from between those that stay.
  child(a, "a1");
  child(b, "b1");
  child(a, "a2");
  child(r, "c");
  TreeDeleteSubtree(t_, a);
  EXPECT_EQ(children(r), "b,c");
  EXPECT_EQ(listed(), (std::set<std::string>{"r", "b", "b1", "c"}));
  EXPECT_EQ(TreeGetRoot(t_), r);

  // A deep chain and a wide fan, past the work stack's first capacity.
  TREE_NODE* top = node("d");
  TREE_NODE* n = top;
  // The chain is 300 nodes deep below top, and the 500 further nodes hang from top itself, so one
  // delete meets both shapes.
  for (int i = 0; i < 300; ++i) n = child(n, "d");
  TreeAddChildren(t_, top, 500, sizeof(Node));
  TreeDeleteSubtree(t_, top);
  EXPECT_EQ(listed(), (std::set<std::string>{"r", "b", "b1", "c"}));
}

// Each of these operations prints its report and returns with the tree unchanged. The lambdas give
// the different signatures one common form.
TEST_F(Tree, UnfinishedOperationsReport) {
  TREE_NODE* r = node("r");
  TREE_NODE* a = child(r, "a");
  struct Case {
    const char* text;
    void (*act)(TREE*, TREE_NODE*, TREE_NODE*);
  } cases[] = {
      {"TreeMerge:  to be done.\n", [](TREE* t, TREE_NODE* x, TREE_NODE* y) { TreeMerge(t, x, y); }},
      {"TreeSwapNodes:  to be done.\n", [](TREE* t, TREE_NODE* x, TREE_NODE* y) { TreeSwapNodes(t, x, y); }},
      {"TreeSortChildNodes:  to be done.\n",
       [](TREE* t, TREE_NODE* x, TREE_NODE*) { TreeSortChildNodes(t, x, nullptr); }},
      {"TreeTraverseNodesBreadthFirst:  to be done.\n",
       [](TREE* t, TREE_NODE* x, TREE_NODE*) { TreeTraverseNodesBreadthFirst(t, x, accept); }},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.act(t_, r, a);
    // The line number is masked so that edits to tree.cpp do not change the expected text.
    std::string out = std::regex_replace(testing::internal::GetCapturedStdout(),
                                         std::regex(R"(LINE \d+,)"), "LINE #,");
    EXPECT_EQ(out, std::string("QUARLING COMPILER INTERNAL ERROR\nLINE #, FILE tree.cpp\n") +
                       c.text + "\n(!)Dummy getpid\n(!)Dummy kill\n");
    EXPECT_EQ(children(r), "a");
  }
}

}  // namespace
