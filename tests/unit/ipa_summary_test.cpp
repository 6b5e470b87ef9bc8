// The range lists and the global MOD/USE lists of the link step's
// summaries: the union keeps ranges sorted, disjoint and not touching, and
// a list keeps its elements of global 0 first, by dict, then one element
// per global index.
#include <gtest/gtest.h>

#include <vector>

#include "ipa/ipasum.h"

namespace {
std::vector<std::pair<int32_t, int32_t>> pairs(const std::vector<MOD_USE_RANGE>& l) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const MOD_USE_RANGE& r : l) out.push_back({r.lower, r.upper});
  return out;
}

TEST(IpaRanges, UnionTable) {
  struct Row {
    std::vector<std::pair<int32_t, int32_t>> add, expect;
  };
  const Row rows[] = {
      {{{0, 7}, {8, 11}}, {{0, 11}}},                        // touching ranges are one
      {{{8, 11}, {0, 3}}, {{0, 3}, {8, 11}}},                // in front, apart
      {{{0, 3}, {8, 11}, {16, 19}, {2, 17}}, {{0, 19}}},     // one range absorbs the others
      {{{0, 3}, {10, 12}, {5, 6}}, {{0, 3}, {5, 6}, {10, 12}}},
      {{{0, 3}, {4, 4}, {6, 9}, {5, 5}}, {{0, 9}}},
      {{{4, 8}, {4, 8}}, {{4, 8}}},
  };
  for (const Row& r : rows) {
    std::vector<MOD_USE_RANGE> l;
    for (auto [lo, hi] : r.add) AddRange(l, MOD_USE_RANGE{lo, hi, 0, 0});
    EXPECT_EQ(pairs(l), r.expect);
  }
}

TEST(IpaGlobals, ListOrder) {
  GlobalList l;
  MergeGlobalModUse(GLOBAL_MOD_USE{2, 1, 30, {{0, 3, 0, 0}}}, l);
  MergeGlobalModUse(GLOBAL_MOD_USE{1, 1, 20, {{8, 11, 0, 0}}}, l);
  add_l_glob(GLOBAL_MOD_USE{0, 1, 9, {}}, l);
  add_l_glob(GLOBAL_MOD_USE{0, 1, 5, {}}, l);
  add_l_glob(GLOBAL_MOD_USE{0, 1, 9, {}}, l);  // present: not added
  MergeGlobalModUse(GLOBAL_MOD_USE{2, 3, 40, {{4, 7, 0, 0}}}, l);
  ASSERT_EQ(l.elems.size(), 4u);
  EXPECT_EQ(l.elems[0].dict, 5);
  EXPECT_EQ(l.elems[1].dict, 9);
  EXPECT_EQ(l.elems[2].global, 1);
  EXPECT_EQ(l.elems[3].global, 2);
  EXPECT_EQ(pairs(l.elems[3].ranges), (std::vector<std::pair<int32_t, int32_t>>{{0, 7}}));
  GlobalList all;
  all.all = true;
  MergeList(all, l);
  EXPECT_TRUE(l.all);
}
}  // namespace
