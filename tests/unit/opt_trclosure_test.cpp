// The incremental transitive closure of loop fusion against a plain
// Floyd-Warshall closure on random graphs, edge by edge.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "opt/trans/trfuse.h"
#include "support/qrlstor.h"

namespace {

// Adds edges one at a time with compute_trans_closure and asks Reaches for the pairs in between,
// so the closure is checked while it grows and not just at the end. Every test has its own
// lifetime, from which its closures are allocated; TearDown frees it, so the tests release nothing
// themselves.
class TrClosure : public ::testing::Test {
 public:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override { lt_ = qrlCreateLifetime(4096, __FILE__, __LINE__); }
  void TearDown() override { qrlfreeLifetime(lt_, 0, __FILE__, __LINE__); }
  int32_t lt_ = 0;
};

using Matrix = std::vector<std::vector<bool>>;

// Nodes are numbered from 1, as in the closure under test, so row and column 0 stay unused.
Matrix floyd_warshall(int n, const std::vector<std::pair<int, int>>& edges) {
  Matrix r((size_t)n + 1, std::vector<bool>((size_t)n + 1, false));
  for (auto [i, j] : edges) r[(size_t)i][(size_t)j] = true;
  // The intermediate node k must be the outermost loop: after pass k, r[i][j] covers the paths
  // whose inner nodes are all at most k. With k innermost, some longer paths would be missed.
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        if (r[(size_t)i][(size_t)k] && r[(size_t)k][(size_t)j]) r[(size_t)i][(size_t)j] = true;
  return r;
}

TEST_F(TrClosure, ChainsReachTransitively) {
  TransClosure* c = NewTransClosure(4, lt_);
  EXPECT_EQ(compute_trans_closure(1, 2, c), 1);
  EXPECT_EQ(compute_trans_closure(2, 3, c), 1);
  EXPECT_EQ(Reaches(1, 3, c), 1);
  EXPECT_EQ(Reaches(3, 1, c), 0);
  compute_trans_closure(3, 4, c);
  for (int i : {1, 2, 3}) EXPECT_EQ(Reaches(i, 4, c), 1) << i;
  // A node does not reach itself unless it lies on a cycle, and this chain has none.
  EXPECT_EQ(Reaches(4, 4, c), 0);
  // An implied edge changes no bit.
  std::vector<uint8_t> before(c->matrix->bits, c->matrix->bits + c->matrix->bytes);
  compute_trans_closure(1, 4, c);
  EXPECT_EQ(std::vector<uint8_t>(c->matrix->bits, c->matrix->bits + c->matrix->bytes), before);
  // Bit n(i-1)+j-1 of the matrix, least significant bit first.
  EXPECT_EQ(c->matrix->bytes, 2);
  // With n = 4 the pair (1,2) is bit 1, (1,3) bit 2, (1,4) bit 3, (2,3) bit 6 and (2,4) bit 7: 2 +
  // 4 + 8 + 64 + 128 = 0xCE. The pair (3,4) is bit 11, which is bit 3 of the second byte.
  EXPECT_EQ(c->matrix->bits[0], 0xCE);  // (1,2) (1,3) (1,4) (2,3) (2,4)
  EXPECT_EQ(c->matrix->bits[1], 0x08);  // (3,4)
}

TEST_F(TrClosure, AgreesWithFloydWarshallOnRandomGraphs) {
  // The fixed seed repeats the same graphs on every run, so the round number in a failure message
  // is enough to find the case again.
  std::mt19937 rng(20261228);
  for (int round = 0; round < 300; ++round) {
    int n = 1 + (int)(rng() % 12);
    // From no edges up to n * n, drawn with repetition, so self-loops and duplicate edges occur
    // too.
    int m = (int)(rng() % (size_t)(n * n + 1));
    TransClosure* c = NewTransClosure(n, lt_);
    std::vector<std::pair<int, int>> edges;
    for (int e = 0; e < m; ++e) {
      int i = 1 + (int)(rng() % (size_t)n), j = 1 + (int)(rng() % (size_t)n);
      edges.push_back({i, j});
      ASSERT_EQ(compute_trans_closure(i, j, c), 1);
      // The work list must be drained by the time each insertion returns.
      EXPECT_EQ(c->work->count, 0);
      // Recomputed from all edges so far, so a mismatch stops at the very insertion that caused
      // it.
      Matrix want = floyd_warshall(n, edges);
      for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b)
          ASSERT_EQ(Reaches(a, b, c), want[(size_t)a][(size_t)b] ? 1 : 0)
              << "round " << round << " after " << edges.size() << " edges: " << a << "->" << b;
    }
    // No node is listed twice, so no list outgrows its n entries.
    for (int k = 1; k <= n; ++k) {
      EXPECT_LE(c->succ[k].count, n);
      EXPECT_LE(c->pred[k].count, n);
    }
  }
}

}  // namespace
