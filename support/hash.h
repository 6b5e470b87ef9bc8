// Find-or-insert hash table over byte-string keys.  The table numbers the
// entries (from 2; 0 means none) and keeps their storage; the caller lays
// out and fills each entry and supplies the routine that matches an entry
// against a key.
#pragma once
#include <cstdint>

struct HASH_TABLE;

// Returns 1 when entry number `entry` of the table matches the key; any
// other value is no match.
typedef int (*HashCompare)(HASH_TABLE* table, const void* key, int32_t key_length,
                           int32_t entry);

struct HASH_TABLE {
  int32_t* heads;         // n + 1 bucket heads (entry numbers), 0 an empty bucket
  int32_t** collisions;   // n + 1 overflow arrays, NULL until a bucket needs one
  uint32_t bucket_count;  // n; buckets 2 to n - 1 are used
  int32_t last_entry;     // number of the entry made last; 1 when empty
  int32_t capacity;       // highest entry number the storage holds
  int32_t entry_size;     // bytes per entry
  HashCompare compare;
  char* storage;          // (capacity + 1) entries; entry k at storage + k * entry_size
  int32_t lifetime;
};

// An overflow array: slot count, then the slots; a 0 slot ends the used
// part.  Made with 10 slots, grown by 8.
enum { HASH_COLLISIONS_FIRST = 10, HASH_COLLISIONS_GROW = 8 };

HASH_TABLE* HashCreate(uint32_t bucket_count, int32_t capacity, int32_t entry_size,
                       HashCompare compare, int32_t lifetime);
void HashFree(HASH_TABLE* table);
// The matching entry with *flag 0, or a newly numbered entry with *flag 1.
int32_t HashInsert(HASH_TABLE* table, const void* key, int32_t key_length, int32_t* flag);
// The matching entry with *flag 0, or 0 with *flag 1.
int32_t HashFind(HASH_TABLE* table, const void* key, int32_t key_length, int32_t* flag);

// The hash of a key (the ELF hash), from which its bucket is taken.
uint32_t HashKey(const void* key, int32_t key_length);
