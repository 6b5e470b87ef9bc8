// Dependence vectors of array assignments, the loop order chosen from them,
// subscript tables and the layout of array temporaries.
#include "opt/scalar/scpriv.h"
#include "scalar_fixture.h"

namespace {

class ScDeps : public ScUnit {
 public:
  void SetUp() override {
    ScUnit::SetUp();
    n_ = scalar("N");
    a_ = array("A", {{1, 20}});
    begin({a_, n_});
    // The state of a first call, without walking anything.
    ScDriver(HilStmtId(hilComP->FirstStmt), HilStmtId(hilComP->FirstStmt), 1, 0);
  }
  void TearDown() override {
    ScDriver(HilStmtId(hilComP->FirstStmt), HilStmtId(hilComP->FirstStmt), 0, 1);
    ScUnit::TearDown();
  }
  HilTextId nm1() { return hilCreateBinary(OP_SUB, DT_LONG_INTEGER, rv(n_), imm(1)); }
  // The vector bytes of L = R for two sections of A.
  std::vector<int> deps(HilTextId L, HilTextId R) {
    HilTextId asg = hilCreateTextV(OP_ASSIGN, DT_SHORT_FLOAT, L.raw(), R.raw());
    ScSA(asg);
    ScAssignDeps(L, R, 1);
    std::vector<int> out;
    auto* v = reinterpret_cast<int8_t*>(sc.DepVectors);
    for (int i = 0; i < sc.DepVecUsed; ++i) out.push_back((uint8_t)v[i]);
    return out;
  }
  HilDictId n_{}, a_{};
};

TEST_F(ScDeps, DirectionBytesOfShiftedSections) {
  // The dependence test gives the distance where it is exact: the right
  // side reads one iteration later (1) or earlier (-1) what the left side
  // writes.
  EXPECT_EQ(deps(sub(OP_L_SUBSCRIPT, a_, {sec(imm(2), rv(n_))}), sub(OP_R_SUBSCRIPT, a_, {sec(imm(1), nm1())})),
            std::vector<int>{1});
  EXPECT_EQ(deps(sub(OP_L_SUBSCRIPT, a_, {sec(imm(1), nm1())}), sub(OP_R_SUBSCRIPT, a_, {sec(imm(2), rv(n_))})),
            std::vector<int>{255});
  EXPECT_EQ(deps(sub(OP_L_SUBSCRIPT, a_, {sec(imm(1), rv(n_), 2)}), sub(OP_R_SUBSCRIPT, a_, {sec(imm(2), rv(n_), 2)})),
            std::vector<int>{});
  EXPECT_EQ(deps(sub(OP_L_SUBSCRIPT, a_, {sec(1, 5)}), sub(OP_R_SUBSCRIPT, a_, {sec(6, 10)})), std::vector<int>{});
  // A reversed copy meets itself in every direction.
  EXPECT_EQ(deps(sub(OP_L_SUBSCRIPT, a_, {sec(imm(1), rv(n_))}), sub(OP_R_SUBSCRIPT, a_, {sec(rv(n_), imm(1), -1)})),
            (std::vector<int>{125, 0, 131}));
  // A(2:10:2) against A(1:13:3): element 4 is read in the iteration that
  // writes it, element 10 one iteration before.
  EXPECT_EQ(deps(sub(OP_L_SUBSCRIPT, a_, {sec(imm(2), imm(10), 2)}), sub(OP_R_SUBSCRIPT, a_, {sec(imm(1), imm(13), 3)})),
            (std::vector<int>{0, 131}));
}

TEST_F(ScDeps, LoopeqanyAssumesNoDependence) {
  int32_t any = 2;
  memcpy(hilComP->UnitOptions + (1680 - 1336), &any, 4);
  EXPECT_EQ(deps(sub(OP_L_SUBSCRIPT, a_, {sec(imm(2), rv(n_))}), sub(OP_R_SUBSCRIPT, a_, {sec(imm(1), nm1())})),
            std::vector<int>{});
}

struct MinTmpCase {
  std::vector<int> vectors;  // bytes, n per vector
  int32_t n, a;
  int want;
  std::vector<int32_t> order;
};

TEST_F(ScDeps, MinimalTemporaryLevelAndLoopOrder) {
  const MinTmpCase cases[] = {
      {{}, 1, 0, 0, {1}},
      {{125}, 1, 0, -1, {-1}},
      {{131}, 1, 0, 0, {1}},
      {{129}, 1, 0, 1, {1}},
      {{129, 125, 0}, 3, 0, -1, {-2, 1, 3}},
      {{129, 125}, 2, 0, 1, {1, -2}},
      {{129, 0}, 2, 1, 0, {1, 2}},
      // "<=" (A(6:9) = A(11:20:3) + A(6)): the loop runs backwards, and
      // the "=" part still constrains the inner level.
      {{126}, 1, 0, -1, {-1}},
      {{126, 125}, 2, 0, -1, {-1, -2}},
      {{126, 131}, 2, 0, -1, {-1, 2}},
      // ">=" is safe in a forward loop.
      {{130}, 1, 0, 0, {1}},
  };
  for (const MinTmpCase& c : cases) {
    std::vector<int8_t> v;
    for (int b : c.vectors) v.push_back((int8_t)b);
    v.push_back(-128);
    std::vector<int32_t> order((size_t)c.n + 1, 0);
    int got = ScGetMinTmp(v.data(), c.n, c.a, order.data());
    EXPECT_EQ(got, c.want);
    order.resize((size_t)c.n);
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(ScDeps, ThirtyVectorsGiveTheSameAnswer) {
  std::vector<int8_t> v;
  for (int i = 0; i < 40; ++i) v.push_back(i % 2 ? (int8_t)131 : (int8_t)2);
  v.push_back(-128);
  int32_t order[2] = {0, 0};
  EXPECT_EQ(ScGetMinTmp(v.data(), 1, 0, order), 1);
}

TEST_F(ScDeps, ASectionWithAStrideHasItsStepAsCoefficient) {
  HilTextId r = sub(OP_R_SUBSCRIPT, a_, {sec(2, 10, 2)});
  ScSA(r);
  ScSaTable* tb = ScSaTableOf(r);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(tb->Rows[0][0].Coef, 2);
  EXPECT_EQ(tb->Rows[0][1].Coef, 0);
  EXPECT_EQ(ScSaSectionAt(tb, 0).Loop, 1);
  int k = 0;
  EXPECT_EQ(ScConst(HilTextId(ScSaSectionAt(tb, 0).Extent), &k), 5);
  EXPECT_EQ(k, 1);
  // The loop's bounds record: 1 .. 5.
  auto* b = static_cast<LBA_TABLE*>(tb->LoopBounds[0]);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->MinV, 1);
  EXPECT_EQ(b->MaxV, 5);
  EXPECT_EQ(b->Upper[0].Coef, 5);
  // The element of loop iteration J is 2 x J + 0.
  ScEnsureIndexVars(1);
  HilTextId x = ScExpr(r, sc.LoopIndexVars);
  HilTextId s(hilTxOpnds(hilText(x.raw()))[4]);
  ASSERT_EQ(hilText(s.raw())->OpCode, OP_MUL);
  EXPECT_EQ(hilText(x.raw())->TxResultRank, 0);
}

TEST_F(ScDeps, ATenByTwentyRealTemporary) {
  HilTextId ext[2] = {imm(10), imm(20)};
  HilTextId r = ScNewArrayTemp(ext, nullptr, DT_SHORT_FLOAT, 0, HilTextId(), 2, 1);
  HilDictId t(hilTxOpnds(hilText(r.raw()))[0]);
  HilArrayDesc* d = ScArrayDesc(t);
  int k = 0;
  EXPECT_EQ(ScConst(HilTextId(hilBoundItems(d)[0].Multiplier), &k), 80);
  EXPECT_EQ(ScConst(HilTextId(hilBoundItems(d)[1].Multiplier), &k), 4);
  EXPECT_EQ(ScConst(HilTextId(d->RelativeVO), &k), -84);
  EXPECT_EQ(hilDict(t.raw())->DictSize, 800u);
  EXPECT_EQ(hilVar(t.raw())->CLASS, CLASS_AUTO);
}

TEST_F(ScDeps, AZeroExtentMakesAnEmptyTemporaryAndARunTimeExtentAStackedOne) {
  HilTextId ext0[1] = {imm(0)};
  HilTextId r0 = ScNewArrayTemp(ext0, nullptr, DT_SHORT_FLOAT, 0, HilTextId(), 1, 1);
  EXPECT_EQ(hilDict(hilTxOpnds(hilText(r0.raw()))[0])->DictSize, 0u);
  HilTextId extn[1] = {rv(n_)};
  HilTextId rn = ScNewArrayTemp(extn, nullptr, DT_SHORT_FLOAT, 0, HilTextId(), 1, 1);
  HilDictId tn(hilTxOpnds(hilText(rn.raw()))[0]);
  EXPECT_EQ(hilVar(tn.raw())->CLASS, CLASS_STACKED);
  EXPECT_TRUE(ScArrayDesc(tn)->Flags & HD_IS_DEFERRED_SHAPE);
  EXPECT_EQ(sc.StackTempCount, 1);
  sc.StackTempCount = 0;
}

}  // namespace
