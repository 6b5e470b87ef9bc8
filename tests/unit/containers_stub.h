// TEMPORARY: minimal list and stack until the real ones land. Delete.
#pragma once
#include <cstring>
#include "support/lnklist.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
// A weak definition lets several test files include this header without clashing at link time, and
// an ordinary definition of the same function wins over it.
#define W __attribute__((weak))
// The list is a ring around a sentinel that carries no element; when empty, the sentinel links to
// itself, so insertion never meets a null neighbour.
W LINKED_LIST* LnkListCreate(int32_t lt) {
  auto* l = (LINKED_LIST*)QRL_CALLOC(sizeof(LINKED_LIST), lt, "LINKED_LIST");
  l->sentinel = (LINKED_LIST_NODE*)QRL_CALLOC(sizeof(LINKED_LIST_NODE), lt, "LINKED_LIST_NODE");
  l->sentinel->next = l->sentinel->prev = l->sentinel;
  l->lifetime = lt;
  return l;
}
// The size covers the caller's whole record, which must begin with the list node.
W LINKED_LIST_NODE* LnkListNewNode(LINKED_LIST* l, uint32_t size) {
  return (LINKED_LIST_NODE*)QRL_CALLOC(size, l->lifetime, "char");
}
W LINKED_LIST_NODE* LnkListInsertAfter(LINKED_LIST* l, LINKED_LIST_NODE* n, LINKED_LIST_NODE* e) {
  // The old successor is reached through e->next, so that link is overwritten last.
  n->next = e->next; n->prev = e; e->next->prev = n; e->next = n; l->count++; return n;
}
W LINKED_LIST_NODE* LnkListPrepend(LINKED_LIST* l, LINKED_LIST_NODE* n) { return LnkListInsertAfter(l, n, l->sentinel); }
W LINKED_LIST_NODE* LnkListAppend(LINKED_LIST* l, LINKED_LIST_NODE* n) { return LnkListInsertAfter(l, n, l->sentinel->prev); }
W LINKED_LIST_NODE* LnkListFirst(LINKED_LIST* l) { return l->count ? l->sentinel->next : nullptr; }
W LINKED_LIST_NODE* LnkListNext(LINKED_LIST* l, LINKED_LIST_NODE* n) { return n->next == l->sentinel ? nullptr : n->next; }
W int32_t LnkListCount(const LINKED_LIST* l) { return l->count; }
W STACK* StackCreate(int32_t cap, uint32_t es, int32_t lt) {
  auto* s = (STACK*)QRL_CALLOC(sizeof(STACK), lt, "STACK");
  s->capacity = cap; s->element_size = es; s->lifetime = lt;
  s->storage = (char*)QRL_ALLOC(cap * es, lt, "char");
  return s;
}
W void StackFree(STACK*) {}
W void* StackPush(STACK* s) {
  // Growth may move the storage, which leaves pointers from earlier pushes stale.
  if (s->count == s->capacity) { s->storage = (char*)QRL_REALLOC(s->storage, 2 * s->capacity * s->element_size, s->lifetime, "char"); s->capacity *= 2; }
  char* p = s->storage + s->count++ * s->element_size; memset(p, 0, s->element_size); return p;
}
W bool StackIsEmpty(const STACK* s) { return s->count == 0; }
W void* StackPop(STACK* s) { return s->count ? s->storage + --s->count * s->element_size : nullptr; }
// Here i counts down from the top, starting at 1: with three elements, 1 gives slot 2 and 3 gives
// slot 0.
W void* StackPeek(STACK* s, int32_t i) { return i <= s->count ? s->storage + (s->count - i) * s->element_size : nullptr; }
#undef W
