// The memory cost model, cache efficiency, padding decisions and block
// sizes, on the numbers of small nests worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "opt/trans/trcost.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trpoly.h"
#include "support/qrlstor.h"
#include "support/trace.h"

#include "listing_capture.h"

namespace {

std::string listing_of(const std::function<void()>& f) { return CaptureListing(f); }

// One array reference: its coefficient rows (dimension 1 first) over the
// nest's n loops and its dimension strides in bytes (dimension 1 first).
struct Ref {
  std::vector<std::vector<int32_t>> rows;
  std::vector<int32_t> strides;
};

class TrCost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override {
    CacheInfoEntry t[kCacheInfoEntries];
    for (auto& e : t) e = {-1, -1, -1, -1, -1, -1};
    // The geometry these cases are worked out for, given as the cache
    // option gives it: a 64 KB 4-way data cache of 128-byte lines and a
    // 2-way data TLB of 64 sets of 4 KB pages.
    t[0] = {1, 1, 64, 128, 4, 15};
    t[1] = {1, 2, 512, 4096, 2, 50};
    init_machine_info_from(false, 0, false, 0, t, false);
  }
  void TearDown() override { qrlfreeLifetime(LT_ASTI_T, 0, __FILE__, __LINE__); }

  // dl (line size lines) of the references, summed as the model sums them.
  TREE* lines(int32_t n, const std::vector<Ref>& refs, int32_t line) {
    TREE* tree = TreeCreate(LT_ASTI_T);
    TREE_NODE* sum = nullptr;
    int32_t terms = 0;
    for (const Ref& r : refs) {
      int32_t d = (int32_t)r.rows.size();
      std::vector<int32_t> q((size_t)(d + 1) * n), q2(q.size()), s(d + 1), s2(d + 1);
      for (int32_t k = 1; k <= d; ++k) {
        s[k] = r.strides[k - 1];
        for (int32_t i = 0; i < n; ++i) q[(size_t)(k * n + i)] = r.rows[k - 1][i];
      }
      CoeffMatrix m{n, d, q.data()}, m2{n, d, q2.data()};
      MemcostAddTerm(tree, &sum, &terms,
                     MemcostComputeDL(tree, n, d, line, m, s.data(), (1u << n) - 1, &m2, s2.data()));
    }
    return tree;
  }
  // C(I,J) = C(I,J) + A(I,K) * B(K,J) over REAL*8 arrays of 1000 x 1000,
  // loops I, J, K numbered 0, 1, 2.
  std::vector<Ref> matmul() {
    return {{{{1, 0, 0}, {0, 1, 0}}, {8, 8000}},
            {{{1, 0, 0}, {0, 0, 1}}, {8, 8000}},
            {{{0, 0, 1}, {0, 1, 0}}, {8, 8000}}};
  }
};

}  // namespace

TEST_F(TrCost, DistinctLinesOfOneReference) {
  // A(I, J) in DO J / DO I: J is loop 0, I loop 1; REAL*8 with 100 rows.
  TREE* dl = lines(2, {{{{0, 1}, {1, 0}}, {8, 800}}}, 128);
  EXPECT_EQ(listing_of([&] { PrintLinearPolynomial(2, dl); }),
            "(+0.062500*value[x,1]+0.937500)*(+1.000000*value[x,0])\n");
  const double x[2] = {3, 17};
  EXPECT_DOUBLE_EQ(PolynomialEvaluate(2, dl, x), (1 + 8.0 * 16 / 128) * 3);
}

TEST_F(TrCost, CoupledDimensionsMerge) {
  // E(I, I): one dimension of coefficient 1 + 800/8 after the merge.
  std::vector<int32_t> q{0, 1, 1}, q2(3), s{0, 8, 800}, s2(3);
  CoeffMatrix m{1, 2, q.data()}, m2{1, 2, q2.data()};
  const int32_t* sp = s.data();
  int32_t d = 2;
  MemcostCheckCoupled(1, &d, &m, &sp, &m2, s2.data());
  EXPECT_EQ(d, 1);
  EXPECT_EQ(m.at(1, 0), 101);
  EXPECT_EQ(sp[1], 8);
  // B(I+J) couples nothing.
  std::vector<int32_t> b{0, 0, 1, 1}, b2(4), bs{0, 8}, bs2(2);
  CoeffMatrix mb{2, 1, b.data()}, mb2{2, 1, b2.data()};
  sp = bs.data();
  d = 1;
  MemcostCheckCoupled(2, &d, &mb, &sp, &mb2, bs2.data());
  EXPECT_EQ(d, 1);
  EXPECT_EQ(mb.rows, b.data());
}

TEST_F(TrCost, GcdSpansAndBlockBounds) {
  const int32_t minus[1] = {-1}, zeros[3] = {0, 0, 0}, mixed[3] = {4, -6, 0};
  EXPECT_EQ(RowGcd(1, minus), 1);
  EXPECT_EQ(RowGcd(3, zeros), 0);
  EXPECT_EQ(RowGcd(3, mixed), 2);
  double f[4];
  SubscriptSpanForm(3, mixed, 0x3, f);  // loop 2 is not in the set
  EXPECT_EQ(f[0], 4.0);
  EXPECT_EQ(f[1], 6.0);
  EXPECT_EQ(f[2], 0.0);
  EXPECT_EQ(f[3], -10.0);
  const double ic[3] = {5000, 2000, 1500};
  int32_t bmax[3];
  InitBmax(3, ic, 0x5, bmax);
  EXPECT_EQ(bmax[0], 1024);
  EXPECT_EQ(bmax[1], 1);
  EXPECT_EQ(bmax[2], 1024);
  const double g[4] = {3.0, 0.0, 0.5, 7.0};
  LimitBmaxByExtent(3, g, 300, bmax);
  EXPECT_EQ(bmax[0], 100);
  EXPECT_EQ(bmax[2], 600);
  LimitBmaxByExtent(3, g, -1, bmax);
  EXPECT_EQ(bmax[0], 100);
}

TEST_F(TrCost, MatrixMultiplyWantsIInnermost) {
  TREE* dl = lines(3, matmul(), Machine.data_mem_parm[MEM_CACHE].block_size);
  TREE* dp = lines(3, matmul(), Machine.data_mem_parm[MEM_TLB].block_size);
  int32_t order[3];
  SelectLoopSort(3, dl, dp, 512, 128, order);
  EXPECT_EQ(order[2], 0);
  // The order as written costs more than the one chosen.
  const int32_t bmax[3] = {1000, 1000, 1000}, ijk[3] = {0, 1, 2};
  int32_t tile[3], group = 0;
  double written = 0, chosen = 0;
  EstimateMemCostOfPermutation(3, dl, dp, bmax, 512, 128, ijk, &written, &group, tile);
  EstimateMemCostOfPermutation(3, dl, dp, bmax, 512, 128, order, &chosen, &group, tile);
  EXPECT_LT(chosen, written);
  // A tile of one iteration that already overflows: no locality group.
  EstimateMemCostOfPermutation(3, dl, dp, bmax, 2, 128, ijk, &chosen, &group, tile);
  EXPECT_EQ(group, -1);
  EXPECT_EQ(tile[0] + tile[1] + tile[2], 3);
}

TEST_F(TrCost, StridedAccessEfficiency) {
  struct Case {
    int32_t stride, elem;
    double ce, te;
  } cases[] = {
      {8, 8, 1.0, 1.0},           // unit stride
      {-8, 8, 0.0, 0.0},          // negative stride
      {4096 * 64, 8, 0.0, 0.0},   // a multiple of page size x TLB sets
      {4, 8, 0.0, 0.0},           // less than one element
  };
  for (const Case& c : cases) {
    double ce = -1, te = -1;
    StridedAccessEfficiency(c.stride, c.elem, &ce, &te);
    EXPECT_EQ(ce, c.ce) << c.stride;
    EXPECT_EQ(te, c.te) << c.stride;
  }
  // A power-of-two column stride uses few sets; one element more uses them
  // all.
  double ce = 0, te = 0, ce1 = 0, te1 = 0;
  StridedAccessEfficiency(8192, 8, &ce, &te);
  StridedAccessEfficiency(8200, 8, &ce1, &te1);
  EXPECT_LT(std::fmin(ce, te), std::fmin(ce1, te1));
  int32_t a = 0, b = 0;
  EXPECT_EQ(FractionFit(0, 128, 16, &a, &b), 0);
}

TEST_F(TrCost, DimensionPadsOfALocalArray) {
  // REAL*8 A(1024, 100): only the contiguous dimension is tried, with
  // extents 1024 to 1027, and a pad must be more than 5 % better.
  const int32_t ext[2] = {100, 1024};
  int32_t pad[2] = {-1, -1};
  EXPECT_TRUE(ChooseDimensionPads(2, ext, 8, pad));
  // 1024 uses 1/64 of the cache; 1025 half of it; 1026 all of the cache
  // and more of the TLB; 1027 is still more than 5 % better.
  EXPECT_EQ(pad[0], 0);
  EXPECT_EQ(pad[1], 3);
  // 1002 is less than 5 % better than 1001, 1003 more.
  const int32_t odd[2] = {100, 1001};
  EXPECT_TRUE(ChooseDimensionPads(2, odd, 8, pad));
  EXPECT_EQ(pad[1], 2);
  // Columns of one element already use every set: nothing to pad.
  const int32_t one[2] = {100, 1};
  EXPECT_FALSE(ChooseDimensionPads(2, one, 8, pad));
  EXPECT_EQ(pad[1], 0);
  // A running stride past 0x3FFFFFFF pads nothing at all.
  const int32_t huge[4] = {2, 65536, 65536, 65536};
  int32_t pad4[4] = {-1, -1, -1, -1};
  EXPECT_FALSE(ChooseDimensionPads(4, huge, 8, pad4));
  EXPECT_EQ(pad4[0] + pad4[1] + pad4[2] + pad4[3], 0);
}

TEST_F(TrCost, SetUsageAndInterArrayPads) {
  // Two arrays of half a direct-mapped cache laid one cache size apart
  // share their sets; laid end to end they use them all.
  StorageExtent two[2] = {{0, 64 * 128}, {128 * 128, 64 * 128}};
  EXPECT_DOUBLE_EQ(SetUsageEfficiency(two, 2, 128, 128, 2), 1.0);
  EXPECT_DOUBLE_EQ(SetUsageEfficiency(two, 2, 128, 128, 1), 0.5);
  two[1].offset = 64 * 128;
  EXPECT_DOUBLE_EQ(SetUsageEfficiency(two, 2, 128, 128, 1), 1.0);
  // Two large arrays: at most one gap, before the second.
  StorageExtent m[2] = {{0, 819200}, {819200, 819200}};
  int32_t pad[2] = {-1, -1};
  ChooseInterArrayPads(m, 2, pad);
  EXPECT_EQ(pad[0], 0);
  EXPECT_GE(pad[1], 0);
  EXPECT_EQ(m[1].offset, 819200 + pad[1]);
}

TEST_F(TrCost, SetConflictsOfCommonBlocks) {
  // Five arrays starting 16 KB apart share the first set of a 4-way cache
  // of 128 sets of 128 bytes: the fifth is a conflict.
  SetConflictBlock b{"BLK", {}, {}};
  for (int32_t i = 0; i < 5; ++i) {
    b.arrays.push_back({i * 128 * 128, 8});
    b.names.push_back("A");
  }
  EXPECT_EQ(CountSetConflicts(b.arrays.data(), 5, 128, 128, 4), 1);
  EXPECT_EQ(CountSetConflicts(b.arrays.data(), 5, 0, 128, 4), 0);  // no sets: nothing divides by 0
  int32_t cache = -1, tlb = -1;
  compute_set_conflicts({b}, &cache, &tlb);
  EXPECT_EQ(cache, 1);
  EXPECT_EQ(tlb, 0);
  // Spread over the cache sets and the TLB sets: no conflict.
  for (int32_t i = 0; i < 5; ++i) b.arrays[(size_t)i].offset = i * (4096 + 128);
  compute_set_conflicts({b}, &cache, &tlb);
  EXPECT_EQ(cache + tlb, 0);
}

TEST_F(TrCost, Block1AndBlock2) {
  // dl(x) = 1 + x/16, dp = 1, Kc 64, Kt 100, Bmax 1024, Cc 15, Ct 50.
  double x = 0;
  ASSERT_EQ(Block1(15.0 / 16, 65, 1.0 / 16, 63, 0, 99, 1, 1024, &x), 1);
  EXPECT_DOUBLE_EQ(x, 1008);
  EXPECT_EQ(Block1(1, 1, 0, -1, 0, 0, 1, 10, &x), 0);  // 0 <= -1
  EXPECT_EQ(Block1(1, 1, 1, 0.5, 0, 0, 1, 10, &x), 0);  // hi below lo
  double r1, r2;
  EXPECT_EQ(SolveQuadratic(0, 0, 1, &r1, &r2), 0);
  ASSERT_EQ(SolveQuadratic(1, -3, 2, &r1, &r2), 1);
  EXPECT_DOUBLE_EQ(r1, 2);
  EXPECT_DOUBLE_EQ(r2, 1);
  // A cost that falls in both sizes under x1 + x2 <= 10: the corner-free
  // candidates on the constraint win; 0.1 over the right side still fits.
  double x1 = 0, x2 = 0;
  ASSERT_EQ(Block2(0, 0, 0, 1, {1, 1, 0, 10}, {0, 0, 0, 1}, 1, 20, 1, 20, &x1, &x2), 1);
  EXPECT_NEAR(x1 + x2, 10, 0.1 + 1e-9);
  EXPECT_NEAR(x1 * x2, 25, 1e-6);
  ASSERT_EQ(Block2(0, 0, 0, 1, {1, 1, 0, 1.9}, {0, 0, 0, 1}, 1, 1, 1, 1, &x1, &x2), 1);
  EXPECT_EQ(x1 + x2, 2);
  EXPECT_EQ(Block2(0, 0, 0, 1, {0, 0, 0, -1}, {0, 0, 0, 1}, 1, 2, 1, 2, &x1, &x2), 0);
  EXPECT_EQ(Block2(0, 0, 0, 1, {1, 1, 0, 10}, {0, 0, 0, 1}, 0, 2, 1, 2, &x1, &x2), 0);
  // Equal costs: the earlier candidate (the first corner) stays.
  ASSERT_EQ(Block2(1, 1, 1, 0, {0, 0, 0, 1}, {0, 0, 0, 1}, 1, 1, 1, 4, &x1, &x2), 1);
  EXPECT_EQ(x2, 4);
}

TEST_F(TrCost, BlockSizesOfMatrixMultiply) {
  TREE* dl = lines(3, matmul(), Machine.data_mem_parm[MEM_CACHE].block_size);
  TREE* dp = lines(3, matmul(), Machine.data_mem_parm[MEM_TLB].block_size);
  const int32_t bmax[3] = {1000, 1000, 1000};
  int32_t kc = 512, kt = 128, bout[3], order[3];
  double cost = 0;
  SelectBlockSizes(3, dl, dp, bmax, kc, kt, bout, &cost, order);
  std::vector<double> x;
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_GE(bout[i], 1);
    EXPECT_LE(bout[i], 1000);
    x.push_back(bout[i]);
  }
  EXPECT_LE(PolynomialEvaluate(3, dl, x.data()), kc + 0.1);
  EXPECT_LE(PolynomialEvaluate(3, dp, x.data()), kt + 0.1);
  EXPECT_GT(bout[0] * bout[1] * bout[2], 1);
  // One iteration that does not fit: nothing is blocked, order unchanged.
  SelectBlockSizes(3, dl, dp, bmax, 2, kt, bout, &cost, order);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bout[i], 1);
    EXPECT_EQ(order[i], i);
  }
}

namespace {

// /blk/ d(1024,100) real*8, s real*8, e(1024,100) real*8 as a unit sees
// it, with d's leading extent grown to 1027 and a 1708-byte gap before e.
TrCommonPlan padded_block() {
  TrCommonPlan p;
  p.name = "blk";
  p.size = 819200 + 8 + 819200;
  p.members = {{0, 819200, 9, 2, {1, 1024, 1, 100}}, {819200, 8, 9, 0, {}}, {819208, 819200, 9, 2, {1, 1024, 1, 100}}};
  p.dim_pads = {{0, 3}, {}, {}};
  p.gaps = {0, 0, 1708};
  p.new_offset = {0, 821600, 821608 + 1708};
  p.new_size = {821600, 8, 819200};
  p.new_block_size = 821608 + 1708 + 819200;
  return p;
}

}  // namespace

TEST(TrCommonPads, OneLayoutOnlyWhenEveryUnitAgrees) {
  TrCommonPlan p = padded_block();
  TrCommonPlan refused = p, other_shape = p, other_pads = p, unpadded = p;
  refused.refused = true;
  other_shape.members[0].bounds = {1, 1024, 1, 50, 1, 2};
  other_pads.dim_pads[0] = {0, 2};
  unpadded.dim_pads = {{}, {}, {}};
  unpadded.gaps = {0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::vector<TrCommonPlan>> units;
    size_t agreed;
  } cases[] = {
      {"two units alike", {{p}, {p}}, 1},
      {"one unit refuses", {{p}, {refused}}, 0},
      {"another shape in one unit", {{p}, {other_shape}}, 0},
      {"another choice of pads in one unit", {{p}, {other_pads}}, 0},
      {"nothing to pad", {{unpadded}, {unpadded}}, 0},
      {"a refused plan first", {{refused}, {p}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<TrCommonPlan> a = TrAgreeCommonPlans(c.units);
    EXPECT_EQ(a.size(), c.agreed) << c.what;
    if (!a.empty()) {
      EXPECT_EQ(a[0], p) << c.what;
    }
  }
}

TEST(TrCommonPads, BytesOfTheDeclaredLayoutInThePaddedOne) {
  TrCommonPlan p = padded_block();
  struct Case {
    int32_t byte;
    bool last;
    int32_t moved;
  } cases[] = {
      {0, false, 0},                        // the padded array: all of it
      {8000, false, 0},
      {8000, true, 821599},
      {819200, false, 821600},              // the scalar behind it moves by the pad
      {819207, true, 821607},
      {819208, false, 821608 + 1708},       // the array behind the gap
      {819208 + 819199, true, 821608 + 1708 + 819199},
      {819208 + 819200, false, 821608 + 1708 + 819200},  // past the end of the block
  };
  for (const Case& c : cases) EXPECT_EQ(TrCommonMovedByte(p, c.byte, c.last), c.moved) << c.byte;
}
