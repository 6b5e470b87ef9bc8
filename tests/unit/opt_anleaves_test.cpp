// Hanging a loop's leaves among its children: the placement of all at once
// gives the order that placing them one by one does, numbers 0 (last)
// and equal numbers included.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "opt/analyze/ancfg.h"

namespace {

// One by one: in front of the first child whose number is 0 or larger;
// a leaf numbered 0 at the end.
void one_by_one(std::vector<int32_t>& rpos, std::vector<TREE_NODE*>& nodes,
                const std::vector<std::pair<int32_t, TREE_NODE*>>& leaves) {
  for (const auto& [nr, leaf] : leaves) {
    size_t pos = rpos.size();
    if (nr != 0)
      for (size_t k = 0; k < rpos.size(); ++k)
        if (rpos[k] == 0 || rpos[k] > nr) {
          pos = k;
          break;
        }
    rpos.insert(rpos.begin() + (ptrdiff_t)pos, nr);
    nodes.insert(nodes.begin() + (ptrdiff_t)pos, leaf);
  }
}

TEST(AnPlaceLeaves, AsOneByOne) {
  std::vector<TREE_NODE> pool(200);
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    size_t nkids = rng() % 8, nleaves = rng() % 12;
    int32_t range = 1 + (int32_t)(rng() % 20);
    std::vector<int32_t> rpos;
    std::vector<TREE_NODE*> nodes;
    size_t used = 0;
    for (size_t i = 0; i < nkids; ++i) {
      rpos.push_back((int32_t)(rng() % (uint32_t)range));  // 0 now and then: a loop without a header number
      nodes.push_back(&pool[used++]);
    }
    std::vector<std::pair<int32_t, TREE_NODE*>> leaves;
    for (size_t i = 0; i < nleaves; ++i) leaves.push_back({(int32_t)(rng() % (uint32_t)range), &pool[used++]});
    std::vector<int32_t> want_rpo = rpos, got_rpo = rpos;
    std::vector<TREE_NODE*> want = nodes, got = nodes;
    one_by_one(want_rpo, want, leaves);
    AnPlaceLeaves(got_rpo, got, leaves);
    ASSERT_EQ(got, want) << "round " << round;
    ASSERT_EQ(got_rpo, want_rpo) << "round " << round;
  }
}

TEST(AnPlaceLeaves, NoChildren) {
  TREE_NODE a{}, b{}, c{};
  std::vector<int32_t> rpos;
  std::vector<TREE_NODE*> nodes;
  AnPlaceLeaves(rpos, nodes, {{0, &a}, {5, &b}, {3, &c}});
  EXPECT_EQ(nodes, (std::vector<TREE_NODE*>{&c, &b, &a}));
  EXPECT_EQ(rpos, (std::vector<int32_t>{3, 5, 0}));
}

}  // namespace
