// Find-or-insert hash table.
//
// Each bucket has a head entry number kept apart from its overflow array,
// so that a bucket of one entry costs one comparison and no allocation.
// The overflow array is int32 slots: [0] the slot count, then the slots,
// used from the first on until a 0.
#include "support/hash.h"

#include <cstring>

#include "support/interr.h"
#include "support/qrlstor.h"

namespace {

uint32_t table_bytes(int64_t entries, int64_t entry_size) {
  int64_t bytes = entries * entry_size;
  if (bytes > (int64_t)UINT32_MAX) fatal_error("insufficient memory");
  return (uint32_t)bytes;
}

uint32_t bucket_of(const HASH_TABLE* t, const void* key, int32_t key_length) {
  return HashKey(key, key_length) % (t->bucket_count - 2) + 2;
}

bool matches(HASH_TABLE* t, const void* key, int32_t key_length, int32_t entry) {
  return t->compare(t, key, key_length, entry) == 1;
}

// Numbers a new entry, doubling the storage when the number passes the
// capacity.
int32_t new_entry(HASH_TABLE* t) {
  int32_t number = ++t->last_entry;
  if (number > t->capacity) {
    int64_t capacity = 2 * (int64_t)t->capacity;
    if (capacity >= INT32_MAX) fatal_error("insufficient memory");
    t->storage = static_cast<char*>(qrlrealloc(t->storage, table_bytes(capacity + 1, t->entry_size),
                                               t->lifetime, __FILE__, __LINE__, "char"));
    t->capacity = (int32_t)capacity;
  }
  return number;
}

}  // namespace

uint32_t HashKey(const void* key, int32_t key_length) {
  const unsigned char* p = static_cast<const unsigned char*>(key);
  uint32_t h = 0;
  for (int32_t i = 0; i < key_length; ++i) {
    h = (h << 4) + p[i];
    uint32_t g = h & 0xF0000000u;
    if (g) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

HASH_TABLE* HashCreate(uint32_t bucket_count, int32_t capacity, int32_t entry_size,
                       HashCompare compare, int32_t lifetime) {
  // Buckets 2 to n - 1 are used, so n below 3 leaves none to hash into.
  if (bucket_count < 3) {
    INTERNAL_CHECK_REPORT("HashCreate:  bucket count %u is less than 3.\n", bucket_count);
    bucket_count = 3;
  }
  if (capacity < 1) {
    INTERNAL_CHECK_REPORT("HashCreate:  capacity %d is less than 1.\n", (int)capacity);
    capacity = 1;
  }
  if (entry_size < 1) {
    INTERNAL_CHECK_REPORT("HashCreate:  entry size %d is less than 1.\n", (int)entry_size);
    entry_size = 1;
  }
  HASH_TABLE* t = static_cast<HASH_TABLE*>(
      qrlalloc(sizeof(HASH_TABLE), lifetime, __FILE__, __LINE__, "HASH_TABLE"));
  t->heads = static_cast<int32_t*>(qrlcalloc(table_bytes((int64_t)bucket_count + 1, sizeof(int32_t)),
                                             lifetime, __FILE__, __LINE__, "int"));
  t->collisions = static_cast<int32_t**>(qrlcalloc(
      table_bytes((int64_t)bucket_count + 1, sizeof(int32_t*)), lifetime, __FILE__, __LINE__, "int"));
  t->bucket_count = bucket_count;
  t->last_entry = 1;
  t->capacity = capacity;
  t->entry_size = entry_size;
  t->compare = compare;
  t->storage = static_cast<char*>(qrlcalloc(table_bytes((int64_t)capacity + 1, entry_size),
                                            lifetime, __FILE__, __LINE__, "char"));
  t->lifetime = lifetime;
  return t;
}

void HashFree(HASH_TABLE* table) {
  if (!table) return;
  qrlfree(table->heads, __FILE__, __LINE__);
  qrlfree(table->storage, __FILE__, __LINE__);
  qrlfree(table->collisions, __FILE__, __LINE__);
  qrlfree(table, __FILE__, __LINE__);
}

int32_t HashInsert(HASH_TABLE* table, const void* key, int32_t key_length, int32_t* flag) {
  uint32_t b = bucket_of(table, key, key_length);
  int32_t head = table->heads[b];
  if (head == 0) {
    int32_t e = new_entry(table);
    table->heads[b] = e;
    *flag = 1;
    return e;
  }
  if (matches(table, key, key_length, head)) {
    *flag = 0;
    return head;
  }
  int32_t* over = table->collisions[b];
  if (!over) {
    over = static_cast<int32_t*>(qrlcalloc((1 + HASH_COLLISIONS_FIRST) * sizeof(int32_t),
                                           table->lifetime, __FILE__, __LINE__, "COLLISIONS"));
    over[0] = HASH_COLLISIONS_FIRST;
    table->collisions[b] = over;
  }
  int32_t slots = over[0];
  int32_t k = 0;
  for (; k < slots && over[1 + k] != 0; ++k) {
    if (matches(table, key, key_length, over[1 + k])) {
      *flag = 0;
      return over[1 + k];
    }
  }
  if (k == slots) {
    int32_t grown = slots + HASH_COLLISIONS_GROW;
    over = static_cast<int32_t*>(qrlrealloc(over, table_bytes(1 + (int64_t)grown, sizeof(int32_t)),
                                            table->lifetime, __FILE__, __LINE__, "COLLISIONS"));
    memset(over + 1 + slots, 0, HASH_COLLISIONS_GROW * sizeof(int32_t));
    over[0] = grown;
    table->collisions[b] = over;
  }
  int32_t e = new_entry(table);
  over[1 + k] = e;
  *flag = 1;
  return e;
}

int32_t HashFind(HASH_TABLE* table, const void* key, int32_t key_length, int32_t* flag) {
  uint32_t b = bucket_of(table, key, key_length);
  int32_t head = table->heads[b];
  if (head != 0) {
    if (matches(table, key, key_length, head)) {
      *flag = 0;
      return head;
    }
    if (const int32_t* over = table->collisions[b]) {
      for (int32_t k = 0; k < over[0] && over[1 + k] != 0; ++k) {
        if (matches(table, key, key_length, over[1 + k])) {
          *flag = 0;
          return over[1 + k];
        }
      }
    }
  }
  *flag = 1;
  return 0;
}
