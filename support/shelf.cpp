// Shelves and stacks: growable arrays of fixed-size elements in a lifetime.
//
// Growth goes through qrlrealloc, which cuts a new piece and copies the old
// one, so the storage moves and pointers into it die at the next append or
// push.  The storage itself is not cleared; each element is zeroed as it is
// handed out.
#include "support/shelf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/interr.h"
#include "support/qrlstor.h"

namespace {

// Bytes of n elements of the given size; the lifetime allocator takes 32-bit
// sizes, and a table that outgrows them cannot be kept.
uint32_t storage_bytes(int64_t n, int64_t element_size) {
  // Both factors are 64-bit, so the product is exact: a count up to INT32_MAX times a 32-bit
  // element size stays below 2^63, and the limit is tested before narrowing.
  int64_t bytes = n * element_size;
  if (bytes > (int64_t)UINT32_MAX) fatal_error("insufficient memory");
  return (uint32_t)bytes;
}

// Increments, capacities and element sizes are at least 1; a smaller one
// would leave the storage unable to grow.
int32_t at_least_one(int32_t v, const char* op, const char* field) {
  if (v >= 1) return v;
  INTERNAL_CHECK_REPORT("%s:  %s %d is less than 1.\n", op, field, (int)v);
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- shelf

SHELF* ShelfCreate(int32_t increment, int32_t element_size, int32_t lifetime) {
  increment = at_least_one(increment, "ShelfCreate", "increment");
  element_size = at_least_one(element_size, "ShelfCreate", "element size");
  // qrlalloc does not clear the piece, so every field has to be set here. Record and storage share
  // one lifetime and go away together when it is freed or reset.
  SHELF* s = static_cast<SHELF*>(qrlalloc(sizeof(SHELF), lifetime, __FILE__, __LINE__, "SHELF"));
  s->count = 0;
  s->capacity = increment;
  s->increment = increment;
  s->element_size = element_size;
  s->lifetime = lifetime;
  s->storage = static_cast<char*>(qrlalloc(storage_bytes(increment, element_size), lifetime,
                                           __FILE__, __LINE__, "char"));
  return s;
}

void ShelfFree(SHELF* shelf) {
  if (!shelf) return;
  // qrlfree has an empty body, so both pieces keep their room until the whole lifetime is freed or
  // reset.
  qrlfree(shelf->storage, __FILE__, __LINE__);
  qrlfree(shelf, __FILE__, __LINE__);
}

void* ShelfAppend(SHELF* shelf) {
  if (shelf->count >= shelf->capacity) {
    // Growth is linear: with increment 4 the capacity goes 4, 8, 12. Each outgrown piece stays in
    // the lifetime, so 8-byte elements have by then used 32 + 64 + 96 bytes.
    int64_t capacity = (int64_t)shelf->capacity + shelf->increment;
    if (capacity > INT32_MAX) fatal_error("insufficient memory");
    shelf->storage = static_cast<char*>(qrlrealloc(shelf->storage,
                                                   storage_bytes(capacity, shelf->element_size),
                                                   shelf->lifetime, __FILE__, __LINE__, "char"));
    shelf->capacity = (int32_t)capacity;
  }
  char* e = shelf->storage + (size_t)shelf->count * (size_t)shelf->element_size;
  // The slot may hold bytes of an element deleted earlier or of a piece cut before a lifetime
  // reset.
  memset(e, 0, (size_t)shelf->element_size);
  ++shelf->count;
  return e;
}

void ShelfDelete(SHELF* shelf, int32_t i) {
  if (i < 0 || i >= shelf->count) {
    INTERNAL_CHECK_REPORT("ShelfDelete:  index %d out of range 0 to %d.\n", (int)i,
                          (int)shelf->count - 1);
    return;
  }
  size_t size = (size_t)shelf->element_size;
  // Closes the gap from the left, so each slot is copied down before it is overwritten. Deleting 1
  // from A B C D leaves A C D; pointers to the later elements now see their successors.
  for (int32_t k = i + 1; k < shelf->count; ++k)
    memcpy(shelf->storage + (size_t)(k - 1) * size, shelf->storage + (size_t)k * size, size);
  --shelf->count;
}

bool ShelfIsEmpty(const SHELF* shelf) { return shelf->count == 0; }

void* ShelfGet(SHELF* shelf, int32_t i) {
  if (i < 0) {
    INTERNAL_CHECK_REPORT("ShelfGet:  negative index %d.\n", (int)i);
    return nullptr;
  }
  // Past the end is a quiet null, unlike a negative index, so a caller can step i upward until
  // null comes back.
  if (i > shelf->count - 1) return nullptr;
  return shelf->storage + (size_t)i * (size_t)shelf->element_size;
}

void* ShelfFind(SHELF* shelf, int (*pred)(void*)) {
  for (int32_t i = 0; i < shelf->count; ++i) {
    void* e = shelf->storage + (size_t)i * (size_t)shelf->element_size;
    if (pred(e)) return e;
  }
  return nullptr;
}

int32_t ShelfCount(const SHELF* shelf) { return shelf->count; }

void ShelfSort(SHELF* shelf, int (*cmp)(const void*, const void*)) {
  if (shelf->count < 2) return;
  // qsort moves the elements themselves and does not promise to keep equal ones in order. Pointers
  // and indexes obtained earlier may then denote other elements.
  qsort(shelf->storage, (size_t)shelf->count, (size_t)shelf->element_size, cmp);
}

// ---------------------------------------------------------------- stack

STACK* StackCreate(int32_t capacity, uint32_t element_size, int32_t lifetime) {
  capacity = at_least_one(capacity, "StackCreate", "capacity");
  // The size is unsigned, so 0 is the only value below 1; it takes the same report and becomes 1.
  if (element_size == 0) element_size = (uint32_t)at_least_one(0, "StackCreate", "element size");
  STACK* s = static_cast<STACK*>(qrlalloc(sizeof(STACK), lifetime, __FILE__, __LINE__, "STACK"));
  s->count = 0;
  s->capacity = capacity;
  s->element_size = element_size;
  s->lifetime = lifetime;
  s->storage = static_cast<char*>(
      qrlalloc(storage_bytes(capacity, element_size), lifetime, __FILE__, __LINE__, "char"));
  return s;
}

void StackFree(STACK* stack) {
  if (!stack) return;
  qrlfree(stack->storage, __FILE__, __LINE__);
  qrlfree(stack, __FILE__, __LINE__);
}

void* StackPush(STACK* stack) {
  if (stack->count >= stack->capacity) {
    // Doubling in 64 bits lets the limit test see the true value: 2^30 elements would become 2^31,
    // one more than INT32_MAX, and stop the program.
    int64_t capacity = 2 * (int64_t)stack->capacity;
    if (capacity > INT32_MAX) fatal_error("insufficient memory");
    stack->storage = static_cast<char*>(qrlrealloc(stack->storage,
                                                   storage_bytes(capacity, stack->element_size),
                                                   stack->lifetime, __FILE__, __LINE__, "char"));
    stack->capacity = (int32_t)capacity;
  }
  char* e = stack->storage + (size_t)stack->count * stack->element_size;
  memset(e, 0, stack->element_size);
  ++stack->count;
  return e;
}

bool StackIsEmpty(const STACK* stack) { return stack->count == 0; }

void* StackPop(STACK* stack) {
  if (stack->count == 0) return nullptr;
  // Only the count drops. The returned element stays readable until the next push, which zeroes
  // that slot or moves the storage.
  --stack->count;
  return stack->storage + (size_t)stack->count * stack->element_size;
}

void* StackPeek(STACK* stack, int32_t depth) {
  if (depth < 1) {
    INTERNAL_CHECK_REPORT("StackPeek:  depth %d is less than 1.\n", (int)depth);
    return nullptr;
  }
  if (depth > stack->count) return nullptr;
  // Depth 1 is the top: with 3 elements, depth 1 gives index 2 and depth 3 gives index 0.
  return stack->storage + (size_t)(stack->count - depth) * stack->element_size;
}

void* StackSearch(STACK* stack, int (*pred)(void*)) {
  // Searches from the top down, so the most recently pushed match wins.
  for (int32_t i = stack->count - 1; i >= 0; --i) {
    void* e = stack->storage + (size_t)i * stack->element_size;
    if (pred(e)) return e;
  }
  return nullptr;
}

void* StackPopN(STACK* stack, int32_t n) {
  if (n < 1) {
    INTERNAL_CHECK_REPORT("StackPopN:  count %d is less than 1.\n", (int)n);
    return nullptr;
  }
  if (stack->count == 0) return nullptr;
  // Popping more than there is empties the stack. The result is the deepest element removed, with
  // the others after it in push order: from 5, n = 2 returns index 3, and n = 9 returns index 0.
  stack->count -= n < stack->count ? n : stack->count;
  return stack->storage + (size_t)stack->count * stack->element_size;
}

int32_t StackCount(const STACK* stack) { return stack->count; }
