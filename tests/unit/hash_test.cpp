#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/hash.h"
#include "support/qrlstor.h"

namespace {

// The entries of the tests: the key's text and length.
struct Entry {
  char text[24];
  int32_t length;
};

Entry* entry(HASH_TABLE* t, int32_t k) {
  return reinterpret_cast<Entry*>(t->storage + (size_t)k * (size_t)t->entry_size);
}

int same_key(HASH_TABLE* t, const void* key, int32_t length, int32_t k) {
  Entry* e = entry(t, k);
  return e->length == length && memcmp(e->text, key, (size_t)length) == 0;
}

// Matches as same_key does, but says so with 2, which is no match.
int says_two(HASH_TABLE* t, const void* key, int32_t length, int32_t k) {
  return same_key(t, key, length, k) ? 2 : 0;
}

class HashTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override { lt_ = qrlCreateLifetime(4096, __FILE__, __LINE__); }
  void TearDown() override { qrlfreeLifetime(lt_, 0, __FILE__, __LINE__); }

  HASH_TABLE* make(uint32_t n, int32_t capacity, HashCompare cmp = same_key) {
    return HashCreate(n, capacity, sizeof(Entry), cmp, lt_);
  }
  // Inserts the key and, when it is new, fills its entry as a caller must.
  int32_t insert(HASH_TABLE* t, const std::string& key, int32_t* flag) {
    int32_t k = HashInsert(t, key.data(), (int32_t)key.size(), flag);
    if (*flag == 1) {
      Entry* e = entry(t, k);  // places added by growth hold anything
      memset(e, 0, sizeof *e);
      memcpy(e->text, key.data(), key.size());
      e->length = (int32_t)key.size();
    }
    return k;
  }
  int32_t find(HASH_TABLE* t, const std::string& key, int32_t* flag) {
    return HashFind(t, key.data(), (int32_t)key.size(), flag);
  }
  int32_t lt_ = 0;
};

TEST(HashKey, IsTheElfHash) {
  struct Case {
    std::string key;
    uint32_t hash;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 0x61},
      {"printf", 0x077905a6},
      {"a_rather_long_key_name", 0x00fad0c5},          // folds the top nibble back
      {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7", 0x0dcca897},  // bytes taken as 0 to 255
  };
  for (const Case& c : cases)
    EXPECT_EQ(HashKey(c.key.data(), (int32_t)c.key.size()), c.hash) << c.key;
}

TEST_F(HashTable, EntriesAreNumberedFromTwo) {
  HASH_TABLE* t = make(101, 10);
  int32_t flag = -1;
  EXPECT_EQ(insert(t, "alpha", &flag), 2);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(insert(t, "beta", &flag), 3);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(insert(t, "alpha", &flag), 2);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(find(t, "beta", &flag), 3);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(t->last_entry, 3);
}

TEST_F(HashTable, FindOfAMissingKeyChangesNothing) {
  HASH_TABLE* t = make(101, 10);
  int32_t flag = -1;
  EXPECT_EQ(find(t, "nothing", &flag), 0);  // empty bucket
  EXPECT_EQ(flag, 1);
  insert(t, "printf", &flag);  // bucket 97
  insert(t, "a", &flag);       // bucket 99
  flag = -1;
  EXPECT_EQ(find(t, std::string("\0", 1), &flag), 0);  // bucket 2, still empty
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(t->last_entry, 3);
  EXPECT_EQ(find(t, "ca", &flag), 0);  // bucket 99: a head that does not match
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(t->last_entry, 3);
  EXPECT_EQ(t->collisions[99], nullptr);  // and no overflow array made
}

TEST_F(HashTable, OneBucketOverflowArrayGrowsByEight) {
  HASH_TABLE* t = make(3, 100);  // every key falls into bucket 2
  int32_t flag = 0;
  std::vector<std::string> keys;
  for (int i = 0; i < 21; ++i) keys.push_back("key" + std::to_string(i));
  // slots of the overflow array after each insertion; 0 none yet
  const int32_t slots_after[] = {0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
                                 18, 18, 18, 18, 18, 18, 18, 18, 26, 26};
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(insert(t, keys[i], &flag), i + 2);
    EXPECT_EQ(flag, 1);
    int32_t* over = t->collisions[2];
    EXPECT_EQ(over ? over[0] : 0, slots_after[i]) << "after key " << i;
  }
  EXPECT_EQ(t->heads[2], 2);
  EXPECT_EQ(t->collisions[2][1 + 9], 12);   // the eleventh key fills the tenth slot
  EXPECT_EQ(t->collisions[2][1 + 10], 13);  // the twelfth lies in a grown slot
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(find(t, keys[i], &flag), i + 2);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(insert(t, keys[i], &flag), i + 2);
    EXPECT_EQ(flag, 0);
  }
  EXPECT_EQ(find(t, "key21", &flag), 0);
  EXPECT_EQ(flag, 1);
}

TEST_F(HashTable, StorageDoublesPastTheCapacity) {
  HASH_TABLE* t = make(101, 4);
  int32_t flag = 0;
  const int32_t capacity_after[] = {4, 4, 4, 8, 8, 8, 8, 16};  // entries 2 to 9
  for (int i = 0; i < 8; ++i) {
    insert(t, "k" + std::to_string(i), &flag);
    EXPECT_EQ(t->capacity, capacity_after[i]) << "entry " << i + 2;
  }
  for (int i = 0; i < 8; ++i) {  // entries written before growth moved along
    EXPECT_EQ(std::string(entry(t, i + 2)->text), "k" + std::to_string(i));
    EXPECT_EQ(find(t, "k" + std::to_string(i), &flag), i + 2);
  }
}

TEST_F(HashTable, OnlyOneFromCompareIsAMatch) {
  HASH_TABLE* t = make(101, 4, says_two);
  int32_t flag = 0;
  EXPECT_EQ(insert(t, "same", &flag), 2);
  EXPECT_EQ(insert(t, "same", &flag), 3);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(find(t, "same", &flag), 0);
  EXPECT_EQ(flag, 1);
}

TEST_F(HashTable, EmptyKeyFallsIntoBucketTwo) {
  HASH_TABLE* t = make(101, 4);
  int32_t flag = 0;
  EXPECT_EQ(insert(t, "", &flag), 2);
  EXPECT_EQ(t->heads[2], 2);
  EXPECT_EQ(insert(t, "", &flag), 2);
  EXPECT_EQ(flag, 0);
}

TEST_F(HashTable, TooFewBucketsAreRaisedToThree) {
  testing::internal::CaptureStdout();
  HASH_TABLE* t = make(2, 4);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("HashCreate:  bucket count 2 is less than 3.\n"), std::string::npos) << out;
  int32_t flag = 0;
  EXPECT_EQ(insert(t, "x", &flag), 2);
  EXPECT_EQ(insert(t, "y", &flag), 3);
  EXPECT_EQ(find(t, "x", &flag), 2);
}

}  // namespace
