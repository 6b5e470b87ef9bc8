// Circular doubly linked lists through a sentinel node.
//
// The sentinel's next is the first member and its prev the last; an empty
// list's sentinel points to itself both ways.  Nodes taken out of a list by
// unlinking or popping get NULL links, which is how the operations below
// tell a member from a node that stands on no list.
#include "support/lnklist.h"

#include <cstdlib>

#include "support/interr.h"
#include "support/qrlstor.h"

namespace {

// The comparator of the sort in progress, for the qsort callback.
LnkListCmp g_sort_cmp = nullptr;

// qsort hands over the addresses of two array slots, and each slot holds a node pointer, so one
// dereference gives the node that g_sort_cmp expects.
int compare_slots(const void* a, const void* b) {
  return g_sort_cmp(*static_cast<LINKED_LIST_NODE* const*>(a),
                    *static_cast<LINKED_LIST_NODE* const*>(b));
}

// A node that some list holds (the sentinel counts: inserting next to it
// is how members go first or last).
bool linked(const LINKED_LIST_NODE* n) { return n && n->next && n->prev; }

// existing->prev must be read before it is overwritten, and n->prev then leads to the old
// neighbour. In an empty list existing is the sentinel and its own neighbour, so the same four
// stores set both of its links to n.
void link_before(LINKED_LIST_NODE* n, LINKED_LIST_NODE* existing) {
  n->prev = existing->prev;
  existing->prev = n;
  n->prev->next = n;
  n->next = existing;
}

void link_after(LINKED_LIST_NODE* n, LINKED_LIST_NODE* existing) {
  n->next = existing->next;
  existing->next = n;
  n->next->prev = n;
  n->prev = existing;
}

// Joins the two neighbours and leaves the node's own links as they were: LnkListUnlink clears them
// afterwards, LnkListRemove frees the node.
void take_out(LINKED_LIST_NODE* n) {
  n->prev->next = n->next;
  n->next->prev = n->prev;
}

}  // namespace

LINKED_LIST* LnkListCreate(int32_t lifetime) {
  LINKED_LIST* list = static_cast<LINKED_LIST*>(
      qrlcalloc(sizeof(LINKED_LIST), lifetime, __FILE__, __LINE__, "LINKED_LIST"));
  LINKED_LIST_NODE* s = static_cast<LINKED_LIST_NODE*>(
      qrlcalloc(sizeof(LINKED_LIST_NODE), lifetime, __FILE__, __LINE__, "LINKED_LIST_NODE"));
  // Pointing the sentinel at itself lets the link functions work on an empty list without a
  // special case.
  s->next = s;
  s->prev = s;
  list->sentinel = s;
  list->count = 0;
  list->lifetime = lifetime;
  return list;
}

// Frees the members, then the sentinel and the list record, so node pointers a caller still holds
// are dead afterwards. A null list is accepted.
void LnkListFree(LINKED_LIST* list) {
  if (!list) return;
  LINKED_LIST_NODE* s = list->sentinel;
  for (LINKED_LIST_NODE* n = s->next; n != s;) {
    // The link has to be read before the node that holds it is freed.
    LINKED_LIST_NODE* next = n->next;
    qrlfree(n, __FILE__, __LINE__);
    n = next;
  }
  qrlfree(s, __FILE__, __LINE__);
  qrlfree(list, __FILE__, __LINE__);
}

bool LnkListIsEmpty(const LINKED_LIST* list) { return list->count == 0; }

int32_t LnkListCount(const LINKED_LIST* list) { return list->count; }

// The size covers the two links and the user's fields after them. The node belongs to no list and
// is not counted until one of the insert functions takes it.
LINKED_LIST_NODE* LnkListNewNode(LINKED_LIST* list, uint32_t size) {
  if (size < sizeof(LINKED_LIST_NODE)) {
    // The links must fit; a smaller node would be written past its end.
    INTERNAL_CHECK_REPORT("LnkListNewNode:  node size %u is less than the two links.\n", size);
    size = sizeof(LINKED_LIST_NODE);
  }
  return static_cast<LINKED_LIST_NODE*>(
      qrlcalloc(size, list->lifetime, __FILE__, __LINE__, "char"));
}

LINKED_LIST_NODE* LnkListInsertBefore(LINKED_LIST* list, LINKED_LIST_NODE* node,
                                      LINKED_LIST_NODE* existing) {
  // Only the links of existing are tested. The caller must see to it that existing stands on this
  // very list, whose count goes up, and that node stands on none.
  if (!node || !linked(existing)) {
    INTERNAL_CHECK_REPORT("LnkListInsertBefore:  node not on the list.\n");
    // After a refused insert the node is unchanged and still the caller's to insert or free.
    return nullptr;
  }
  link_before(node, existing);
  ++list->count;
  return node;
}

LINKED_LIST_NODE* LnkListInsertAfter(LINKED_LIST* list, LINKED_LIST_NODE* node,
                                     LINKED_LIST_NODE* existing) {
  if (!node || !linked(existing)) {
    INTERNAL_CHECK_REPORT("LnkListInsertAfter:  node not on the list.\n");
    return nullptr;
  }
  link_after(node, existing);
  ++list->count;
  return node;
}

// The place right after the sentinel is the front of the ring, also when the list is empty.
LINKED_LIST_NODE* LnkListPrepend(LINKED_LIST* list, LINKED_LIST_NODE* node) {
  return LnkListInsertAfter(list, node, list->sentinel);
}

LINKED_LIST_NODE* LnkListAppend(LINKED_LIST* list, LINKED_LIST_NODE* node) {
  return LnkListInsertBefore(list, node, list->sentinel);
}

// Gives the node back to the caller without freeing it. A refused node is returned too, so the
// result does not tell success from failure.
LINKED_LIST_NODE* LnkListUnlink(LINKED_LIST* list, LINKED_LIST_NODE* node) {
  if (!linked(node) || node == list->sentinel) {
    INTERNAL_CHECK_REPORT("LnkListUnlink:  node not on the list.\n");
    return node;
  }
  take_out(node);
  node->next = nullptr;
  node->prev = nullptr;
  --list->count;
  return node;
}

// Unlinks and frees in one step. A node with a null prev, such as one already unlinked, is only
// freed and the count stays; the sentinel must not be passed.
void LnkListRemove(LINKED_LIST* list, LINKED_LIST_NODE* node) {
  if (!node) return;
  if (node->prev) {
    take_out(node);
    --list->count;
  }
  qrlfree(node, __FILE__, __LINE__);
}

LINKED_LIST_NODE* LnkListPopFront(LINKED_LIST* list) {
  // On an empty list the sentinel's neighbour is the sentinel itself, which LnkListUnlink would
  // report.
  if (list->count == 0) return nullptr;
  return LnkListUnlink(list, list->sentinel->next);
}

LINKED_LIST_NODE* LnkListPopBack(LINKED_LIST* list) {
  if (list->count == 0) return nullptr;
  return LnkListUnlink(list, list->sentinel->prev);
}

LINKED_LIST_NODE* LnkListFirst(LINKED_LIST* list) {
  return list->count == 0 ? nullptr : list->sentinel->next;
}

LINKED_LIST_NODE* LnkListLast(LINKED_LIST* list) {
  return list->count == 0 ? nullptr : list->sentinel->prev;
}

// Null ends a walk: it comes back after the last member, for a null node and for a node whose
// links were cleared.
LINKED_LIST_NODE* LnkListNext(LINKED_LIST* list, LINKED_LIST_NODE* node) {
  LINKED_LIST_NODE* n = node ? node->next : nullptr;
  return n == list->sentinel ? nullptr : n;
}

LINKED_LIST_NODE* LnkListPrev(LINKED_LIST* list, LINKED_LIST_NODE* node) {
  LINKED_LIST_NODE* p = node ? node->prev : nullptr;
  return p == list->sentinel ? nullptr : p;
}

// Exchanges the places of two members by relinking, so their contents and addresses stay and the
// count does not change. The result is b in each case, after a refusal too.
LINKED_LIST_NODE* LnkListSwap(LINKED_LIST* list, LINKED_LIST_NODE* a, LINKED_LIST_NODE* b) {
  if (a == b) return b;
  if (!linked(a) || !linked(b) || a == list->sentinel || b == list->sentinel) {
    INTERNAL_CHECK_REPORT("LnkListSwap:  node not on the list.\n");
    return b;
  }
  // Neighbours need their own cases: in the general one, an would be b itself and b->next = an
  // would make b point to itself.
  if (a->next == b) {
    // ... p a b n ...  becomes  ... p b a n ...
    LINKED_LIST_NODE* p = a->prev;
    LINKED_LIST_NODE* n = b->next;
    p->next = b;
    b->prev = p;
    b->next = a;
    a->prev = b;
    a->next = n;
    n->prev = a;
  } else if (b->next == a) {
    // The mirror case: p b a n becomes p a b n.
    LINKED_LIST_NODE* p = b->prev;
    LINKED_LIST_NODE* n = a->next;
    p->next = a;
    a->prev = p;
    a->next = b;
    b->prev = a;
    b->next = n;
    n->prev = b;
  } else {
    // The four outer neighbours are saved first because the stores below overwrite the links they
    // come from.
    LINKED_LIST_NODE* ap = a->prev;
    LINKED_LIST_NODE* an = a->next;
    LINKED_LIST_NODE* bp = b->prev;
    LINKED_LIST_NODE* bn = b->next;
    ap->next = b;
    an->prev = b;
    b->prev = ap;
    b->next = an;
    bp->next = a;
    bn->prev = a;
    a->prev = bp;
    a->next = bn;
  }
  return b;
}

// The range includes end, which is compared only after pred has seen it. With a null end, or one
// that lies before start, the search runs to the last member.
LINKED_LIST_NODE* LnkListFind(LINKED_LIST* list, LINKED_LIST_NODE* start,
                              LINKED_LIST_NODE* end, LnkListPred pred) {
  for (LINKED_LIST_NODE* n = start; n && n != list->sentinel; n = n->next) {
    if (pred(n)) return n;
    if (n == end) break;
  }
  return nullptr;
}

// Walks towards the front, so end is the member nearer the front, and it is tested as well.
LINKED_LIST_NODE* LnkListFindBackward(LINKED_LIST* list, LINKED_LIST_NODE* start,
                                      LINKED_LIST_NODE* end, LnkListPred pred) {
  for (LINKED_LIST_NODE* n = start; n && n != list->sentinel; n = n->prev) {
    if (pred(n)) return n;
    if (n == end) break;
  }
  return nullptr;
}

// Sorts an array of node pointers and relinks the ring from it, so nodes keep their addresses.
// Members that compare equal may end up in any order. cmp must not sort another list, since the
// inner call would leave g_sort_cmp null.
void LnkListSort(LINKED_LIST* list, LnkListCmp cmp) {
  if (list->count < 2) return;
  size_t count = (size_t)list->count;
  LINKED_LIST_NODE** slots =
      static_cast<LINKED_LIST_NODE**>(malloc(count * sizeof(LINKED_LIST_NODE*)));
  if (!slots) fatal_error("insufficient memory");
  LINKED_LIST_NODE* s = list->sentinel;
  size_t k = 0;
  for (LINKED_LIST_NODE* n = s->next; n != s && k < count; n = n->next) slots[k++] = n;
  g_sort_cmp = cmp;
  qsort(slots, k, sizeof(LINKED_LIST_NODE*), compare_slots);
  g_sort_cmp = nullptr;
  // Rebuilds both directions from the sentinel on: sorted slots b, a give s, b, a and back to s
  // once the ring is closed after the loop.
  LINKED_LIST_NODE* prev = s;
  for (size_t i = 0; i < k; ++i) {
    slots[i]->prev = prev;
    prev->next = slots[i];
    prev = slots[i];
  }
  prev->next = s;
  s->prev = prev;
  free(slots);
}
