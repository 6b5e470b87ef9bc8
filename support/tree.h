// General ordered tree.  A node is a record of the user's own size that
// begins with a TREE_NODE; the tree keeps every node it made on a list of its
// own (newest first) so that it can free them all.  A tree may hold several
// roots at once.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TREE_NODE {
  TREE_NODE* parent;        // NULL for a root
  TREE_NODE* next_sibling;  // NULL for the last child
  TREE_NODE* first_child;   // NULL for a leaf
  TREE_NODE* next_made;     // the node made before this one
};

struct TREE {
  TREE_NODE* node_list;  // the most recently made node
  int32_t lifetime;
};

// A search callback: non-zero stops the search at the node.
typedef int (*TreeCallback)(TREE_NODE* node);

TREE* TreeCreate(int32_t lifetime);
void TreeFree(TREE* tree);
bool TreeIsEmpty(TREE* tree);
// A zero-filled node of size bytes (at least a TREE_NODE) without links.
TREE_NODE* TreeNewNode(TREE* tree, uint32_t size);
// Makes n nodes and appends them as the last children of parent; returns
// the first of them (NULL when n < 1).
TREE_NODE* TreeAddChildren(TREE* tree, TREE_NODE* parent, int32_t n, uint32_t size);
// Links node as child of parent: position < 1 or past the last child + 1
// appends it, 1 makes it the first child, k puts it after the (k-1)-th child.
TREE_NODE* TreeInsertChild(TREE* tree, TREE_NODE* parent, TREE_NODE* node, int32_t position);
// Makes nodes[0 .. n-1], in that order, parent's whole list of children:
// each is a child of parent already or linked to no parent.  One pass,
// where inserting them one by one walks the list for each.
void TreeSetChildren(TREE* tree, TREE_NODE* parent, TREE_NODE* const* nodes, size_t n);
// Unlinks node (with its subtree) from parent's children; a node that is
// not a child of parent is left alone.
TREE_NODE* TreeRemoveChild(TREE* tree, TREE_NODE* parent, TREE_NODE* node);
// Detaches node and releases it with all its descendants, children first.
void TreeDeleteSubtree(TREE* tree, TREE_NODE* node);

TREE_NODE* TreeGetRoot(TREE* tree);
TREE_NODE* TreeFindRoot(TREE* tree, TREE_NODE* node);
TREE_NODE* TreeGetParent(TREE* tree, TREE_NODE* node);
TREE_NODE* TreeGetFirstChild(TREE* tree, TREE_NODE* node);
TREE_NODE* TreeGetLastChild(TREE* tree, TREE_NODE* node);
TREE_NODE* TreeGetNextSibling(TREE* tree, TREE_NODE* node);
TREE_NODE* TreeGetPrevSibling(TREE* tree, TREE_NODE* node);
int32_t TreeNumChildren(TREE* tree, TREE_NODE* node);
int32_t TreeChildIndex(TREE* tree, TREE_NODE* node);
int32_t TreeNumRightSiblings(TREE* tree, TREE_NODE* node);
// 1 when ancestor is a proper ancestor of node, else 0.
int32_t TreeIsAncestor(TREE* tree, TREE_NODE* ancestor, TREE_NODE* node);
// The first node from b upwards (b included) that is a or an ancestor of a.
TREE_NODE* TreeCommonAncestor(TREE* tree, TREE_NODE* a, TREE_NODE* b);

// Searches of start's subtree: the first node for which callback is non-zero.
TREE_NODE* TreeTraverseNodesPreOrder(TREE* tree, TREE_NODE* start, TreeCallback callback);
TREE_NODE* TreeFindNodePreOrder(TREE* tree, TREE_NODE* start, TreeCallback callback);
TREE_NODE* TreeTraverseNodesPostOrder(TREE* tree, TREE_NODE* start, TreeCallback callback);
// First child's subtree, the node, then the other children's subtrees.
TREE_NODE* TreeTraverseNodesInOrder(TREE* tree, TREE_NODE* start, TreeCallback callback);

// Not done yet: each makes an internal-check report and does nothing else.
TREE_NODE* TreeMerge(TREE* tree, TREE_NODE* a, TREE_NODE* b);
void TreeSwapNodes(TREE* tree, TREE_NODE* a, TREE_NODE* b);
void TreeSortChildNodes(TREE* tree, TREE_NODE* parent,
                        int (*compare)(const TREE_NODE*, const TREE_NODE*));
TREE_NODE* TreeTraverseNodesBreadthFirst(TREE* tree, TREE_NODE* start, TreeCallback callback);

// Visits the subtree of root depth first without recursion (trees of
// deep nests would exhaust the stack): pre(node) before the node's
// children, which are visited in their order, and post(node) after them.
template <class Pre, class Post>
void TreeWalkPrePost(TREE_NODE* root, Pre pre, Post post) {
  struct Item {
    TREE_NODE* node;
    bool expanded;
  };
  std::vector<Item> stack{{root, false}};
  while (!stack.empty()) {
    TREE_NODE* n = stack.back().node;
    if (!stack.back().expanded) {
      stack.back().expanded = true;
      pre(n);
      size_t at = stack.size();
      for (TREE_NODE* c = n->first_child; c; c = c->next_sibling) stack.push_back({c, false});
      std::reverse(stack.begin() + (std::ptrdiff_t)at, stack.end());
      continue;
    }
    stack.pop_back();
    post(n);
  }
}
