// Linear forms of integer expressions over the counters of enclosing
// loops.
#include "opt/analyze/aniva.h"

#include "opt_fixture.h"
#include "opt/analyze/ivatab.h"
#include "opt/optint.h"

namespace {

class IvaLinear : public OptUnit {
 protected:
  void SetUp() override {
    OptUnit::SetUp();
    p_ = procedure("s");
    i_ = variable("i", p_);
    j_ = variable("j", p_);
    n_ = variable("n", p_);
    SubscriptRegistryReset();
    list_ = LnkListCreate(LT_IVALBASA);
    add_loop(i_, 0);
    add_loop(j_, 1);
  }
  void TearDown() override {
    SubscriptRegistryRelease();
    OptUnit::TearDown();
  }
  void add_loop(HilDictId v, int32_t level) {
    auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(LnkListNewNode(list_, sizeof(IVA_LOOP_NODE)));
    ln->Loop = &loops_[level];
    ln->Level = level;
    ln->Counter = v.raw();
    LnkListAppend(list_, &ln->Links);
  }
  HilTextId r(HilDictId v) { return ref(OP_R_VAL, v); }
  HilTextId k(int32_t c) { return ref(OP_R_VAL, int_literal(c)); }
  std::vector<SA_TABLE_ENTRY> form(HilTextId t, int32_t n = 2) {
    std::vector<SA_TABLE_ENTRY> out((size_t)n + 1);
    IVALinearForm(t.raw(), n, list_, out.data());
    return out;
  }
  HilDictId p_, i_, j_, n_;
  LINKED_LIST* list_ = nullptr;
  INODE loops_[2]{};
};

TEST_F(IvaLinear, SumsAndScaledCountersGiveTheirCoefficients) {
  // 2*i + j - 3
  auto f = form(node(OP_SUB, node(OP_ADD, node(OP_MUL, k(2), r(i_)), r(j_)), k(3)));
  EXPECT_EQ(f[0].Coef, 2);
  EXPECT_EQ(f[1].Coef, 1);
  EXPECT_EQ(f[2].Coef, -3);
  EXPECT_EQ(f[0].Sym | f[1].Sym | f[2].Sym, 0u);
  // -(i - 4)
  auto g = form(node(OP_NEG, node(OP_SUB, r(i_), k(4))));
  EXPECT_EQ(g[0].Coef, -1);
  EXPECT_EQ(g[2].Coef, 4);
}

TEST_F(IvaLinear, TheIndexOfAStepTwoLoopIsInitMinusStepPlusStepTimesCounter) {
  // init + (counter - 1) * step with init 1 and step 2, over the one loop.
  HilTextId t = node(OP_SUB, node(OP_ADD, node(OP_MUL, k(2), r(i_)), k(1)), k(2));
  auto f = form(t, 1);
  EXPECT_EQ(f[0].Coef, 2);
  EXPECT_EQ(f[1].Coef, -1);
}

TEST_F(IvaLinear, InvariantFactorsBecomeSymbolicCoefficients) {
  // n*i: coefficient 0 with symbol n, zero constant.
  auto f = form(node(OP_MUL, r(n_), r(i_)));
  EXPECT_EQ(f[0].Coef, 0);
  EXPECT_NE(f[0].Sym, 0u);
  EXPECT_EQ(f[2].Coef, 0);
  EXPECT_EQ(f[2].Sym, 0u);
  // i*j: both vary; the product is a symbolic constant term of level n.
  HilTextId ij = node(OP_MUL, r(i_), r(j_));
  auto g = form(ij);
  EXPECT_EQ(g[0].Coef | g[1].Coef | g[2].Coef, 0);
  EXPECT_EQ(g[2].Sym, ij.raw());
  EXPECT_EQ(g[2].Level, 2);
}

TEST_F(IvaLinear, DivisionIsExactOrSymbolic) {
  auto f = form(node(OP_DIV, node(OP_ADD, node(OP_MUL, k(4), r(i_)), k(2)), k(2)));
  EXPECT_EQ(f[0].Coef, 2);
  EXPECT_EQ(f[2].Coef, 1);
  EXPECT_EQ(f[2].Sym, 0u);
  HilTextId inexact = node(OP_DIV, node(OP_ADD, node(OP_MUL, k(4), r(i_)), k(1)), k(2));
  auto g = form(inexact);
  EXPECT_EQ(g[0].Coef, 0);
  EXPECT_EQ(g[2].Sym, inexact.raw());
  HilTextId by_zero = node(OP_DIV, node(OP_ADD, r(i_), k(1)), k(0));
  auto h = form(by_zero);
  EXPECT_EQ(h[0].Coef, 0);
  EXPECT_EQ(h[2].Sym, by_zero.raw());
  auto c = form(node(OP_DIV, k(7), k(2)));
  EXPECT_EQ(c[2].Coef, 3);
  EXPECT_EQ(c[2].Sym, 0u);
}

}  // namespace
