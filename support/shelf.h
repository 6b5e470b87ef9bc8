// Growable arrays in a lifetime: the shelf (grows by a fixed increment) and
// the stack (doubles).  New elements are zero-filled; pointers into the
// storage are valid until the next append or push.
#pragma once
#include <cstdint>

struct SHELF {
  int32_t count;
  int32_t capacity;
  int32_t increment;
  int32_t element_size;
  char* storage;
  int32_t lifetime;
};

struct STACK {
  int32_t count;
  int32_t capacity;
  uint32_t element_size;
  char* storage;
  int32_t lifetime;
};

SHELF* ShelfCreate(int32_t increment, int32_t element_size, int32_t lifetime);
void ShelfFree(SHELF* shelf);
void* ShelfAppend(SHELF* shelf);
void ShelfDelete(SHELF* shelf, int32_t i);
bool ShelfIsEmpty(const SHELF* shelf);
void* ShelfGet(SHELF* shelf, int32_t i);
void* ShelfFind(SHELF* shelf, int (*pred)(void*));
int32_t ShelfCount(const SHELF* shelf);
void ShelfSort(SHELF* shelf, int (*cmp)(const void*, const void*));

STACK* StackCreate(int32_t capacity, uint32_t element_size, int32_t lifetime);
void StackFree(STACK* stack);
void* StackPush(STACK* stack);
bool StackIsEmpty(const STACK* stack);
void* StackPop(STACK* stack);
void* StackPeek(STACK* stack, int32_t depth);
void* StackSearch(STACK* stack, int (*pred)(void*));
void* StackPopN(STACK* stack, int32_t n);
int32_t StackCount(const STACK* stack);
