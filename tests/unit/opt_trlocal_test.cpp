// The memory cost model over the subscript tables of a nest's references
// and the layouts of its arrays: the distinct-lines polynomial, the
// representative references, the block-size bounds and the dimension
// information of a dummy argument.
#include <gtest/gtest.h>

#include <functional>

#include "opt/analyze/ivatab.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trpoly.h"
#include "scalar_fixture.h"

namespace {

class TrLocal : public ScUnit {
 protected:
  void SetUp() override {
    ScUnit::SetUp();
    SubscriptRegistryReset();
    CacheInfoEntry t[kCacheInfoEntries];
    for (auto& e : t) e = {-1, -1, -1, -1, -1, -1};
    // The geometry these cases are worked out for, given as the cache
    // option gives it: a 64 KB 4-way data cache of 128-byte lines and a
    // 2-way data TLB of 64 sets of 4 KB pages.
    t[0] = {1, 1, 64, 128, 4, 15};
    t[1] = {1, 2, 512, 4096, 2, 50};
    init_machine_info_from(false, 0, false, 0, t, false);
  }
  void TearDown() override {
    SubscriptRegistryRelease();
    qrlfreeLifetime(LT_ASTI_T, 0, __FILE__, __LINE__);
    ScUnit::TearDown();
  }
  // A table over n loops whose rows (Fortran dimension 1 first) give each
  // loop's coefficient and the constant last.
  const SA_TABLE* table(int32_t n, std::vector<std::vector<int32_t>> dims) {
    int32_t d = (int32_t)dims.size();
    SA_TABLE* t = NewSubscriptTable(d, n);
    // The table's first row is the last Fortran dimension.
    for (int32_t i = 0; i < d; ++i)
      for (int32_t j = 0; j <= n; ++j) t->Rows[i][j].Coef = dims[(size_t)(d - 1 - i)][(size_t)j];
    return t;
  }
  std::string text(int32_t n, TREE* t) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* mem = open_memstream(&buf, &len);
    FILE* old = listing_stream();
    listing_set_stream(mem);
    PrintLinearPolynomial(n, t);
    fflush(mem);
    listing_set_stream(old);
    fclose(mem);
    std::string s(buf, len);
    free(buf);
    return s;
  }
};

}  // namespace

TEST_F(TrLocal, OneReferenceInAJINest) {
  // REAL(8) A(100, 50) referenced A(I, J) in DO J / DO I: J is loop 0.
  begin();
  HilDictId a = array("A", {{1, 100, {}}, {1, 50, {}}}, DT_LONG_FLOAT);
  finish();
  ArrayCoeffType size[3], stride[3];
  ComputeDimensionInfo(a.raw(), size, stride);
  EXPECT_EQ(size[1], 100);
  EXPECT_EQ(size[2], 50);
  EXPECT_EQ(stride[1], 8);
  EXPECT_EQ(stride[2], 800);
  const double ic[2] = {50, 2000};
  TREE *dl, *dp;
  int32_t bmax[2];
  double cf, tf;
  Compute_DL_DP_Arrays(2, ic, 0, nullptr, 0x3, {{a.raw(), {table(2, {{0, 1, 0}, {1, 0, 0}})}}}, &dl, &dp, bmax,
                       &cf, &tf);
  EXPECT_EQ(text(2, dl), "(+0.062500*value[x,1]+0.937500)*(+1.000000*value[x,0])\n");
  // The extents bound the blocks: 50 columns, 100 rows.
  EXPECT_EQ(bmax[0], 50);
  EXPECT_EQ(bmax[1], 100);
  // A column stride of 800 bytes uses the cache well.
  EXPECT_GT(cf, 0.5);
}

TEST_F(TrLocal, RepresentativeReferences) {
  begin();
  HilDictId a = array("A", {{1, 100, {}}, {1, 100, {}}}, DT_LONG_FLOAT);
  finish();
  const double ic[2] = {100, 100};
  TREE *dl, *dp;
  int32_t bmax[2];
  double cf, tf;
  // A(I, J) and A(I+1, J) are one reference; A(I+6, J) is a second.
  const SA_TABLE* base = table(2, {{0, 1, 0}, {1, 0, 0}});
  const SA_TABLE* near = table(2, {{0, 1, 1}, {1, 0, 0}});
  const SA_TABLE* far = table(2, {{0, 1, 6}, {1, 0, 0}});
  EXPECT_EQ(SameSubscripts(base, near, 5), 1);
  EXPECT_EQ(SameSubscripts(base, far, 5), 0);
  Compute_DL_DP_Arrays(2, ic, 0, nullptr, 0x3, {{a.raw(), {base, near}}}, &dl, &dp, bmax, &cf, &tf);
  EXPECT_EQ(PolyNode(TreeGetRoot(dl))->kind, POLYNOMIAL_PRODUCT);
  Compute_DL_DP_Arrays(2, ic, 0, nullptr, 0x3, {{a.raw(), {base, near, far}}}, &dl, &dp, bmax, &cf, &tf);
  EXPECT_EQ(PolyNode(TreeGetRoot(dl))->kind, POLYNOMIAL_SUM);
  EXPECT_EQ(TreeNumChildren(dl, TreeGetRoot(dl)), 2);
  // A reference without a usable table adds nothing.
  Compute_DL_DP_Arrays(2, ic, 0, nullptr, 0x3, {{a.raw(), {nullptr}}}, &dl, &dp, bmax, &cf, &tf);
  EXPECT_TRUE(TreeIsEmpty(dl));
}

TEST_F(TrLocal, AssumedLastExtentOfADummy) {
  HilDictId n = scalar("N");
  HilDictId a = array("A", {{1, 0, n}, {1, 1, {}}});
  begin({a, n});
  finish();
  ArrayCoeffType size[3], stride[3];
  ComputeDimensionInfo(a.raw(), size, stride);
  EXPECT_EQ(size[1], -1);
  EXPECT_EQ(size[2], -1);
}
