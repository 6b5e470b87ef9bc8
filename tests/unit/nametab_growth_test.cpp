// The name table of a unit with many names: the buckets grow, every name is
// still found by its lexeme and code, the chains stay newest first, and the
// next unit starts again with 1,021 buckets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast_test_util.h"
#include "diag/msglog.h"
#include "support/options.h"
#include "parser/nametab.h"

namespace {

class NameTableGrowth : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level_ = file_options.langlvl.value;
    file_options.langlvl.value = 0x204;  // 90EXT: no messages about names
    ast_test_reset();
  }
  void TearDown() override {
    file_options.langlvl.value = saved_level_;
    ast_test_reset();
  }
  static int32_t enter(const std::string& text, int code = IDENTIFIER_TK) {
    int32_t t = test_token(text.c_str(), code);
    enter_token_name(t, code);
    return lex_tokens[t].name;
  }
  // Every name is on the chain of its bucket, and each chain runs from the
  // newest name to the oldest.
  static void expect_chains_whole() {
    std::vector<int> seen(static_cast<size_t>(name_count), 0);
    for (int32_t b = 0; b < name_hash_size; ++b) {
      int32_t previous = name_count;
      for (int32_t i = name_hash[b]; i != 0; i = name_info[i].next) {
        ASSERT_LT(i, previous) << "bucket " << b;
        ASSERT_EQ(static_cast<uint32_t>(name_info[i].lexeme) % static_cast<uint32_t>(name_hash_size),
                  static_cast<uint32_t>(b));
        seen[static_cast<size_t>(i)] += 1;
        previous = i;
      }
    }
    for (int32_t i = 1; i < name_count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], 1) << i;
  }
  int32_t saved_level_ = 0;
};

TEST_F(NameTableGrowth, ManyNamesAreFoundAfterTheBucketsGrow) {
  constexpr int kNames = 20000;
  std::vector<int32_t> index(kNames), common(kNames);
  for (int k = 0; k < kNames; ++k) {
    index[k] = enter("v" + std::to_string(k));
    // The same text with another code is another name, in the same bucket.
    if (k % 7 == 0) common[k] = enter("v" + std::to_string(k), COMMON_BLOCK_NAME_TK);
  }
  EXPECT_GT(name_hash_size, 4 * NAME_HASH_SIZE);
  EXPECT_LE(name_count - 1, NAME_HASH_LOAD * name_hash_size);
  expect_chains_whole();
  // Names are numbered in the order they were first entered, and entering
  // one again or finding it from its text gives the same index.
  for (int k = 0; k < kNames; ++k) {
    std::string text = "v" + std::to_string(k);
    if (k > 0) {
      EXPECT_GT(index[k], index[k - 1]);
    }
    EXPECT_EQ(enter(text), index[k]);
    EXPECT_EQ(find_name(text.c_str(), IDENTIFIER_TK), index[k]);
    EXPECT_STREQ(name_text(index[k]), text.c_str());
    if (k % 7 == 0) {
      EXPECT_EQ(find_name(text.c_str(), COMMON_BLOCK_NAME_TK), common[k]);
    }
  }
  EXPECT_EQ(find_or_enter_name("v123", IDENTIFIER_TK), index[123]);
  int32_t fresh = find_or_enter_name("w_new", IDENTIFIER_TK);
  EXPECT_EQ(fresh, name_count - 1);
  EXPECT_EQ(name_table[fresh], 0);
  expect_chains_whole();

  // The next unit: 1,021 buckets again and the first name is 1.
  reset_name_table();
  EXPECT_EQ(name_hash_size, NAME_HASH_SIZE);
  EXPECT_EQ(find_name("v5", IDENTIFIER_TK), 0);
  EXPECT_EQ(enter("v5"), 1);
  expect_chains_whole();
}

TEST_F(NameTableGrowth, SmallUnitsKeepTheirBuckets) {
  // Up to twice 1,021 names the buckets stay as they are.
  for (int k = 0; k < NAME_HASH_LOAD * NAME_HASH_SIZE; ++k) enter("n" + std::to_string(k));
  EXPECT_EQ(name_hash_size, NAME_HASH_SIZE);
  expect_chains_whole();
  enter("one_more");
  EXPECT_GT(name_hash_size, NAME_HASH_SIZE);
  expect_chains_whole();
}

}  // namespace
