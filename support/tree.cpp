// General ordered tree: child lists through first-child and next-sibling
// links, and the list of every node made, for freeing.
#include "support/tree.h"

#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/shelf.h"

namespace {

// Keeps an ordered tree in two independent structures: the parent, first-child and next-sibling
// links give its shape, while next_made chains the nodes from newest to oldest for freeing. A node
// from TreeNewNode is on that chain but has no place in the shape until it is attached to a
// parent. TreeRemoveChild undoes only the attachment, so the node still belongs to the tree and
// goes with TreeFree; TreeDeleteSubtree also unchains and frees. The walks stop at the first node
// for which the callback returns true and hand that node back.
TREE_NODE* last_child(TREE_NODE* parent) {
  TREE_NODE* c = parent->first_child;
  while (c && c->next_sibling) c = c->next_sibling;
  return c;
}

void append_child(TREE_NODE* parent, TREE_NODE* node) {
  TREE_NODE* last = last_child(parent);
  if (last)
    last->next_sibling = node;
  else
    parent->first_child = node;
  node->parent = parent;
}

// Takes node off the tree's list of nodes made.
void unlist(TREE* tree, TREE_NODE* node) {
  // The chain has links in one direction only, so the predecessor is searched from the newest
  // node; the head has none and is handled apart.
  if (tree->node_list == node) {
    tree->node_list = node->next_made;
    return;
  }
  for (TREE_NODE* p = tree->node_list; p; p = p->next_made) {
    if (p->next_made == node) {
      p->next_made = node->next_made;
      return;
    }
  }
}

TREE_NODE* pre_order(TREE_NODE* n, TreeCallback cb) {
  if (cb(n)) return n;
  // The sibling link is read after the callback has seen c, so a callback must not free or move
  // the node it is given.
  for (TREE_NODE* c = n->first_child; c; c = c->next_sibling)
    if (TREE_NODE* hit = pre_order(c, cb)) return hit;
  return nullptr;
}

TREE_NODE* post_order(TREE_NODE* n, TreeCallback cb) {
  for (TREE_NODE* c = n->first_child; c; c = c->next_sibling)
    if (TREE_NODE* hit = post_order(c, cb)) return hit;
  return cb(n) ? n : nullptr;
}

TREE_NODE* in_order(TREE_NODE* n, TreeCallback cb) {
  // The node comes after its first child and before the others: a node N with children A, B, C is
  // visited as A, N, B, C.
  TREE_NODE* c = n->first_child;
  if (c) {
    if (TREE_NODE* hit = in_order(c, cb)) return hit;
    c = c->next_sibling;
  }
  if (cb(n)) return n;
  for (; c; c = c->next_sibling)
    if (TREE_NODE* hit = in_order(c, cb)) return hit;
  return nullptr;
}

}  // namespace

TREE* TreeCreate(int32_t lifetime) {
  auto* t = static_cast<TREE*>(qrlalloc(sizeof(TREE), lifetime, __FILE__, __LINE__, "TREE"));
  t->node_list = nullptr;
  t->lifetime = lifetime;
  return t;
}

void TreeFree(TREE* tree) {
  for (TREE_NODE* n = tree->node_list; n;) {
    // The link is read before the node that holds it is freed.
    TREE_NODE* next = n->next_made;
    qrlfree(n, __FILE__, __LINE__);
    n = next;
  }
  tree->node_list = nullptr;
  qrlfree(tree, __FILE__, __LINE__);
}

bool TreeIsEmpty(TREE* tree) { return tree->node_list == nullptr; }

TREE_NODE* TreeNewNode(TREE* tree, uint32_t size) {
  // The caller's size covers the whole node, links included, so a larger size leaves room for its
  // own data behind them.
  if (size < sizeof(TREE_NODE)) size = sizeof(TREE_NODE);  // room for the links
  // Only next_made is set below; the other links rely on this storage coming zeroed.
  auto* n = static_cast<TREE_NODE*>(qrlcalloc(size, tree->lifetime, __FILE__, __LINE__, "char"));
  n->next_made = tree->node_list;
  tree->node_list = n;
  return n;
}

TREE_NODE* TreeAddChildren(TREE* tree, TREE_NODE* parent, int32_t n, uint32_t size) {
  if (n < 1) return nullptr;
  // The last child is looked up once and then carried along, so adding n children does not walk
  // the list n times.
  TREE_NODE* last = last_child(parent);
  TREE_NODE* first = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    TREE_NODE* c = TreeNewNode(tree, size);
    c->parent = parent;
    if (last)
      last->next_sibling = c;
    else
      parent->first_child = c;
    last = c;
    if (!first) first = c;
  }
  return first;
}

TREE_NODE* TreeInsertChild(TREE*, TREE_NODE* parent, TREE_NODE* node, int32_t position) {
  if (position < 1) {
    // The node's next_sibling is not cleared on this path, so it must be null already, as
    // TreeRemoveChild leaves it.
    append_child(parent, node);
    return parent;
  }
  node->parent = parent;
  if (position == 1 || !parent->first_child) {
    node->next_sibling = parent->first_child;
    parent->first_child = node;
    return parent;
  }
  // After the (position - 1)-th child; a position past the end puts it last.
  TREE_NODE* c = parent->first_child;
  // With children A, B, C and position 3, c moves once to B and the node becomes the third child,
  // before C. With position 9 the loop stops at C.
  for (int32_t i = 2; i < position && c->next_sibling; ++i) c = c->next_sibling;
  node->next_sibling = c->next_sibling;
  c->next_sibling = node;
  return parent;
}

void TreeSetChildren(TREE*, TREE_NODE* parent, TREE_NODE* const* nodes, size_t n) {
  // Array order becomes child order. With n of 0 the parent ends up childless and the array is not
  // read.
  parent->first_child = n ? nodes[0] : nullptr;
  for (size_t i = 0; i < n; ++i) {
    nodes[i]->parent = parent;
    nodes[i]->next_sibling = i + 1 < n ? nodes[i + 1] : nullptr;
  }
}

TREE_NODE* TreeRemoveChild(TREE*, TREE_NODE* parent, TREE_NODE* node) {
  // Walking the address of the link, not the node, lets the first child be unhooked the same way
  // as a later one.
  TREE_NODE** link = &parent->first_child;
  while (*link && *link != node) link = &(*link)->next_sibling;
  if (!*link) return parent;  // not a child of parent
  *link = node->next_sibling;
  node->parent = nullptr;
  node->next_sibling = nullptr;
  return parent;
}

void TreeDeleteSubtree(TREE* tree, TREE_NODE* node) {
  // Detached first, so that no remaining parent or sibling points at freed storage.
  if (node->parent) TreeRemoveChild(tree, node->parent, node);
  STACK* work = StackCreate(100, sizeof(TREE_NODE*), tree->lifetime);
  *static_cast<TREE_NODE**>(StackPush(work)) = node;
  while (!StackIsEmpty(work)) {
    // An explicit stack replaces recursion. A null on top means that the children of the node
    // below it are done. For R with children A and B the stack becomes R, null, B, A; A is freed,
    // then B, then the null surfaces and R is freed.
    TREE_NODE* top = *static_cast<TREE_NODE**>(StackPeek(work, 1));
    if (top) {
      // A marker, then the children with the first child on top.
      *static_cast<TREE_NODE**>(StackPush(work)) = nullptr;
      int32_t n = 0;
      for (TREE_NODE* c = top->first_child; c; c = c->next_sibling) {
        // Slots are pushed first and filled afterwards, because StackPeek counts from the top:
        // depth 1 is the last slot pushed and receives the first child.
        StackPush(work);
        ++n;
      }
      int32_t depth = 1;
      for (TREE_NODE* c = top->first_child; c; c = c->next_sibling)
        *static_cast<TREE_NODE**>(StackPeek(work, depth++)) = c;
      // A leaf pushes nothing above its marker, so it falls through and is freed in this same
      // round.
      if (n) continue;
    }
    StackPop(work);  // the marker
    TREE_NODE* done = *static_cast<TREE_NODE**>(StackPop(work));
    unlist(tree, done);
    qrlfree(done, __FILE__, __LINE__);
  }
  StackFree(work);
}

TREE_NODE* TreeGetRoot(TREE* tree) {
  // The climb starts at the newest node, so while detached pieces exist the result is the top of
  // the piece holding that node.
  TREE_NODE* n = tree->node_list;
  if (!n) return nullptr;
  while (n->parent) n = n->parent;
  return n;
}

TREE_NODE* TreeFindRoot(TREE*, TREE_NODE* node) {
  while (node && node->parent) node = node->parent;
  return node;
}

TREE_NODE* TreeGetParent(TREE*, TREE_NODE* node) { return node->parent; }
TREE_NODE* TreeGetFirstChild(TREE*, TREE_NODE* node) { return node->first_child; }
TREE_NODE* TreeGetLastChild(TREE*, TREE_NODE* node) { return last_child(node); }
TREE_NODE* TreeGetNextSibling(TREE*, TREE_NODE* node) { return node->next_sibling; }

TREE_NODE* TreeGetPrevSibling(TREE*, TREE_NODE* node) {
  if (!node->parent) return nullptr;
  TREE_NODE* prev = nullptr;
  for (TREE_NODE* c = node->parent->first_child; c && c != node; c = c->next_sibling) prev = c;
  return prev;
}

int32_t TreeNumChildren(TREE*, TREE_NODE* node) {
  int32_t n = 0;
  for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) ++n;
  return n;
}

int32_t TreeChildIndex(TREE*, TREE_NODE* node) {
  // The index counts from 0, unlike the position of TreeInsertChild, where 1 is the first place. A
  // node without a parent also gives 0.
  if (!node->parent) return 0;
  int32_t i = 0;
  for (TREE_NODE* c = node->parent->first_child; c && c != node; c = c->next_sibling) ++i;
  return i;
}

int32_t TreeNumRightSiblings(TREE*, TREE_NODE* node) {
  int32_t n = 0;
  for (TREE_NODE* c = node->next_sibling; c; c = c->next_sibling) ++n;
  return n;
}

int32_t TreeIsAncestor(TREE*, TREE_NODE* ancestor, TREE_NODE* node) {
  // The search starts at the parent, so a node does not count as its own ancestor.
  for (TREE_NODE* p = node->parent; p; p = p->parent)
    if (p == ancestor) return 1;
  return 0;
}

TREE_NODE* TreeCommonAncestor(TREE* tree, TREE_NODE* a, TREE_NODE* b) {
  // Climbing from b makes the first match the nearest one. The test x == a is needed because
  // TreeIsAncestor excludes the node itself: if a is the parent of b, the answer is a. Nodes in
  // separate pieces give nullptr.
  for (TREE_NODE* x = b; x; x = x->parent)
    if (x == a || TreeIsAncestor(tree, x, a)) return x;
  return nullptr;
}

TREE_NODE* TreeTraverseNodesPreOrder(TREE*, TREE_NODE* start, TreeCallback callback) {
  return start ? pre_order(start, callback) : nullptr;
}

TREE_NODE* TreeFindNodePreOrder(TREE*, TREE_NODE* start, TreeCallback callback) {
  return start ? pre_order(start, callback) : nullptr;
}

TREE_NODE* TreeTraverseNodesPostOrder(TREE*, TREE_NODE* start, TreeCallback callback) {
  return start ? post_order(start, callback) : nullptr;
}

TREE_NODE* TreeTraverseNodesInOrder(TREE*, TREE_NODE* start, TreeCallback callback) {
  return start ? in_order(start, callback) : nullptr;
}

TREE_NODE* TreeMerge(TREE*, TREE_NODE*, TREE_NODE*) {
  INTERNAL_CHECK_REPORT("TreeMerge:  to be done.\n");
  return nullptr;
}

void TreeSwapNodes(TREE*, TREE_NODE*, TREE_NODE*) {
  INTERNAL_CHECK_REPORT("TreeSwapNodes:  to be done.\n");
}

void TreeSortChildNodes(TREE*, TREE_NODE*, int (*)(const TREE_NODE*, const TREE_NODE*)) {
  INTERNAL_CHECK_REPORT("TreeSortChildNodes:  to be done.\n");
}

TREE_NODE* TreeTraverseNodesBreadthFirst(TREE*, TREE_NODE*, TreeCallback) {
  INTERNAL_CHECK_REPORT("TreeTraverseNodesBreadthFirst:  to be done.\n");
  return nullptr;
}
