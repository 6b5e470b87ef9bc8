// Circular doubly linked list with a sentinel.  User nodes begin with the
// two links of LINKED_LIST_NODE, followed by their own fields.
#pragma once
#include <cstdint>

// Links user records into a ring whose fixed point is a sentinel node, so inserting and removing
// need no test for the ends. A caller creates a list, takes nodes from it with LnkListNewNode,
// fills in the fields after the links and then inserts them. The list keeps a count beside the
// ring, so links should change only through these functions. Unlinking or popping hands a node
// back to the caller, while removing it or freeing the list frees the node.
struct LINKED_LIST_NODE {
  LINKED_LIST_NODE* next;
  LINKED_LIST_NODE* prev;
};

struct LINKED_LIST {
  LINKED_LIST_NODE* sentinel;
  // Members without the sentinel; the emptiness tests rely on this number, not on the links.
  int32_t count;
  // Passed to the allocator for the list, its sentinel and each new node.
  int32_t lifetime;
};

// A nonzero result means the node matches.
typedef int (*LnkListPred)(LINKED_LIST_NODE*);
// Follows qsort: negative, zero or positive as the first node sorts before, equal to or after the
// second.
typedef int (*LnkListCmp)(LINKED_LIST_NODE*, LINKED_LIST_NODE*);

LINKED_LIST* LnkListCreate(int32_t lifetime);
void LnkListFree(LINKED_LIST* list);
bool LnkListIsEmpty(const LINKED_LIST* list);
int32_t LnkListCount(const LINKED_LIST* list);
LINKED_LIST_NODE* LnkListNewNode(LINKED_LIST* list, uint32_t size);
LINKED_LIST_NODE* LnkListInsertBefore(LINKED_LIST* list, LINKED_LIST_NODE* node,
                                      LINKED_LIST_NODE* existing);
LINKED_LIST_NODE* LnkListInsertAfter(LINKED_LIST* list, LINKED_LIST_NODE* node,
                                     LINKED_LIST_NODE* existing);
LINKED_LIST_NODE* LnkListPrepend(LINKED_LIST* list, LINKED_LIST_NODE* node);
LINKED_LIST_NODE* LnkListAppend(LINKED_LIST* list, LINKED_LIST_NODE* node);
LINKED_LIST_NODE* LnkListUnlink(LINKED_LIST* list, LINKED_LIST_NODE* node);
void LnkListRemove(LINKED_LIST* list, LINKED_LIST_NODE* node);
LINKED_LIST_NODE* LnkListPopFront(LINKED_LIST* list);
LINKED_LIST_NODE* LnkListPopBack(LINKED_LIST* list);
LINKED_LIST_NODE* LnkListFirst(LINKED_LIST* list);
LINKED_LIST_NODE* LnkListLast(LINKED_LIST* list);
LINKED_LIST_NODE* LnkListNext(LINKED_LIST* list, LINKED_LIST_NODE* node);
LINKED_LIST_NODE* LnkListPrev(LINKED_LIST* list, LINKED_LIST_NODE* node);
LINKED_LIST_NODE* LnkListSwap(LINKED_LIST* list, LINKED_LIST_NODE* a, LINKED_LIST_NODE* b);
LINKED_LIST_NODE* LnkListFind(LINKED_LIST* list, LINKED_LIST_NODE* start,
                              LINKED_LIST_NODE* end, LnkListPred pred);
LINKED_LIST_NODE* LnkListFindBackward(LINKED_LIST* list, LINKED_LIST_NODE* start,
                                      LINKED_LIST_NODE* end, LnkListPred pred);
void LnkListSort(LINKED_LIST* list, LnkListCmp cmp);
