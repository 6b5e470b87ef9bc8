// Bounds of integer expressions under asserted relations and through SSA
// definitions.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "hil_fixture.h"
#include "hil/hilsvc.h"
#include "hil/hilutil.h"

namespace {
// A stand-in SSA form: each variable's uses reach one assignment.
struct FakeSsa {
  std::map<uint32_t, uint32_t> def_of_var;     // D. index -> ASSIGN item
  std::map<uint32_t, uint32_t> stmt_of_assign;  // ASSIGN item -> S. index
  std::map<uint32_t, std::vector<uint32_t>> relations;  // S. index -> list
  std::vector<uint32_t> buffer;                // the option query's one buffer
  int32_t level = 2;
};
FakeSsa* g_ssa = nullptr;

class HilBounds : public HilUnit {
 protected:
  HilTextId imm(int32_t v) { return hilCreateIntImm(v); }
  HilTextId v(HilDictId d) { return hilCreateUnary(OP_R_VAL, 0, HilTextId(d.raw())); }
  HilTextId bin(uint32_t op, HilTextId a, HilTextId b) { return node(op, a, b); }
  HilDictId var(const char* name) { return hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, name, 0); }
  HilTextId rel(uint32_t op, HilDictId d, int32_t k) { return bin(op, v(d), imm(k)); }
  static std::vector<uint32_t> list(std::initializer_list<HilTextId> items) {
    std::vector<uint32_t> l{(uint32_t)items.size()};
    for (HilTextId t : items) l.push_back(t.raw());
    return l;
  }
  static std::optional<int32_t> lower(HilTextId x, const std::vector<uint32_t>& l) {
    int32_t out = 0;
    if (!hilExprLowerBound(x, l.empty() ? nullptr : l.data(), &out)) return std::nullopt;
    return out;
  }
  static std::optional<int32_t> upper(HilTextId x, const std::vector<uint32_t>& l) {
    int32_t out = 0;
    if (!hilExprUpperBound(x, l.empty() ? nullptr : l.data(), &out)) return std::nullopt;
    return out;
  }
  void TearDown() override {
    hilClearServices();
    g_ssa = nullptr;
    HilUnit::TearDown();
  }
  // Registers the stand-in SSA form and relation lists.
  void use_ssa(FakeSsa* s) {
    g_ssa = s;
    HilServices h = {};
    h.option_indices = [](int32_t kw, uint32_t stmt, uint32_t** out) {
      auto it = g_ssa->relations.find(stmt);
      if (kw != HIL_OPT_RELATION || it == g_ssa->relations.end()) return 0;
      g_ssa->buffer = it->second;
      *out = g_ssa->buffer.data();
      return 1;
    };
    h.ssa_opt_level = [] { return g_ssa->level; };
    h.ssa_coverage = [] { return (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex; };
    // The use of a reference is its text index + 1000, its definition the
    // assignment's text index + 2000.
    h.ssa_first_use_of_text = [](HilTextId t) { return t.raw() + 1000; };
    h.ssa_get_reaching_def = [](uint32_t u) {
      uint32_t var = hilTxOpnds(hilText(u - 1000))[0];
      auto it = g_ssa->def_of_var.find(var);
      return it == g_ssa->def_of_var.end() ? 0u : it->second + 2000;
    };
    h.ssa_is_phi = [](uint32_t) { return 0; };
    h.ssa_real_reaching_def = [](uint32_t) { return 0u; };
    h.ssa_get_text = [](uint32_t d) { return HilTextId(d - 2000); };
    h.ssa_stmt_of_text = [](HilTextId t) { return HilStmtId(g_ssa->stmt_of_assign[t.raw()]); };
    hilRegisterServices(h);
  }
  HilTextId assign(HilDictId d, HilTextId rhs) {
    HilTextId lhs = hilCreateUnary(OP_L_VAL, 0, HilTextId(d.raw()));
    return bin(OP_ASSIGN, lhs, rhs);
  }
};

TEST_F(HilBounds, IntervalRules) {
  HilDictId i = var("I"), j = var("J"), a = var("A"), b = var("B");
  auto in = [&](HilDictId d, int32_t lo, int32_t hi) { return std::vector<HilTextId>{rel(OP_GE, d, lo), rel(OP_LE, d, hi)}; };
  // 2i + 1 under i >= 3, i < 10.
  auto l1 = list({rel(OP_GE, i, 3), rel(OP_LT, i, 10)});
  HilTextId e = bin(OP_ADD, bin(OP_MUL, imm(2), v(i)), imm(1));
  EXPECT_EQ(lower(e, l1), 7);
  EXPECT_EQ(upper(e, l1), 19);
  // i - j with i <= 5, j >= 2.
  auto l2 = list({rel(OP_LE, i, 5), rel(OP_GE, j, 2)});
  EXPECT_EQ(upper(bin(OP_SUB, v(i), v(j)), l2), 3);
  EXPECT_EQ(lower(bin(OP_SUB, v(i), v(j)), l2), std::nullopt);
  // a * b and a / b with a in [-2, 5], b in [-3, 4] and a in [-7, 9], b in [-2, 3].
  auto ab = in(a, -2, 5), bb = in(b, -3, 4);
  auto l3 = list({ab[0], ab[1], bb[0], bb[1]});
  EXPECT_EQ(lower(bin(OP_MUL, v(a), v(b)), l3), -15);
  EXPECT_EQ(upper(bin(OP_MUL, v(a), v(b)), l3), std::nullopt);
  auto a2 = in(a, -7, 9), b2 = in(b, -2, 3);
  auto l4 = list({a2[0], a2[1], b2[0], b2[1]});
  EXPECT_EQ(lower(bin(OP_DIV, v(a), v(b)), l4), -9);
  EXPECT_EQ(upper(bin(OP_DIV, v(a), v(b)), l4), 9);
  // a in [-8, -1] over b in [0, 4]: the divisor bound 0 is never used.
  auto a3 = in(a, -8, -1), b3 = in(b, 0, 4);
  EXPECT_EQ(lower(bin(OP_DIV, v(a), v(b)), list({a3[0], a3[1], b3[0], b3[1]})), std::nullopt);
  // A case the rules leave open: a in [0, 6] over b in [-3, -1].
  auto a4 = in(a, 0, 6), b4 = in(b, -3, -1);
  EXPECT_EQ(lower(bin(OP_DIV, v(a), v(b)), list({a4[0], a4[1], b4[0], b4[1]})), std::nullopt);
  // Negation, parentheses, EQ and GT.
  auto l5 = list({rel(OP_EQ, i, 4), rel(OP_GT, j, 1)});
  EXPECT_EQ(lower(hilCreateUnary(OP_NEG, 0, v(i)), l5), -4);
  EXPECT_EQ(lower(hilCreateUnary(OP_PAREN, 0, v(j)), l5), 2);
}

TEST_F(HilBounds, RelationsThatGiveNothing) {
  HilDictId i = var("I"), n = var("N");
  // i /= 3 contributes nothing; a right side that is no immediate is
  // passed over and the next relation is used.
  auto l = list({rel(OP_NE, i, 3), bin(OP_GE, v(i), v(n)), rel(OP_GE, i, 1)});
  EXPECT_EQ(lower(v(i), l), 1);
  EXPECT_EQ(upper(v(i), l), std::nullopt);
  // A relation whose left side is no variable is reported and names none.
  testing::internal::CaptureStdout();
  auto bad = list({bin(OP_GE, imm(2), imm(1))});
  EXPECT_EQ(lower(v(i), bad), std::nullopt);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("FILE hilutil2\nerror in assumed rel"), std::string::npos);
}

TEST_F(HilBounds, MinAndMax) {
  HilDictId i = var("I"), j = var("J");
  auto call = [&](uint32_t code) {
    HilTextId c = hilCreateText(2, OP_INTRINSIC);
    hilTxOpnds(hilText(c.raw()))[0] = FindIntrinsicFunctions(code).raw();
    hilTxOpnds(hilText(c.raw()))[4] = v(i).raw();
    hilTxOpnds(hilText(c.raw()))[5] = v(j).raw();
    return c;
  };
  auto l1 = list({rel(OP_GE, i, 1)});
  EXPECT_EQ(lower(call(IF_F_MAX0), l1), 1);
  EXPECT_EQ(upper(call(IF_F_MAX0), l1), std::nullopt);
  auto l2 = list({rel(OP_LE, i, 4)});
  EXPECT_EQ(upper(call(IF_F_MIN0), l2), 4);
  EXPECT_EQ(lower(call(IF_F_MIN0), l2), std::nullopt);
  EXPECT_EQ(lower(call(IF_F_ABS), l1), std::nullopt);
}

TEST_F(HilBounds, ThirtyTwoBitsOrNoBound) {
  HilDictId i = var("I"), j = var("J");
  // i <= 2147483647, j <= 1: the sum's upper bound does not fit.
  auto l = list({rel(OP_LE, i, INT32_MAX), rel(OP_LE, j, 1), rel(OP_GE, i, 0), rel(OP_GE, j, 0)});
  EXPECT_EQ(upper(bin(OP_ADD, v(i), v(j)), l), std::nullopt);
  EXPECT_EQ(lower(bin(OP_ADD, v(i), v(j)), l), 0);
  EXPECT_EQ(upper(bin(OP_MUL, v(i), v(i)), l), std::nullopt);
  // i > 2147483647 gives no lower bound rather than a wrapped one.
  EXPECT_EQ(lower(v(i), list({rel(OP_GT, i, INT32_MAX)})), std::nullopt);
}

TEST_F(HilBounds, ProductWithACoefficientRange) {
  HilDictId i = var("I");
  auto l = list({rel(OP_GE, i, 2), rel(OP_LE, i, 5)});
  int32_t out = 0;
  ASSERT_TRUE(hilProductLowerBound(v(i), 3, 4, l.data(), &out));
  EXPECT_EQ(out, 6);
  ASSERT_TRUE(hilProductUpperBound(v(i), 3, 4, l.data(), &out));
  EXPECT_EQ(out, 20);
  ASSERT_TRUE(hilProductLowerBound(v(i), -4, -3, l.data(), &out));
  EXPECT_EQ(out, -20);
  ASSERT_TRUE(hilProductUpperBound(v(i), -4, -3, l.data(), &out));
  EXPECT_EQ(out, -6);
}

TEST_F(HilBounds, SsaDefinitions) {
  HilDictId x = var("X"), y = var("Y"), j = var("J"), i = var("I");
  FakeSsa ssa;
  // x = 5 at S.1; y = j at S.2 where j >= 100 is asserted.
  HilStmtId s1 = hilCreateNullStmt(SRC_KIND_F_ASSIGNMENT), s2 = hilCreateNullStmt(SRC_KIND_F_ASSIGNMENT);
  HilTextId ax = assign(x, imm(5)), ay = assign(y, v(j));
  ssa.def_of_var[x.raw()] = ax.raw();
  ssa.def_of_var[y.raw()] = ay.raw();
  ssa.stmt_of_assign[ax.raw()] = s1.raw();
  ssa.stmt_of_assign[ay.raw()] = s2.raw();
  ssa.relations[s2.raw()] = list({rel(OP_GE, j, 100)});
  HilStmtId s3 = hilCreateNullStmt(SRC_KIND_F_ASSIGNMENT);
  ssa.relations[s3.raw()] = list({rel(OP_GE, i, 3)});
  use_ssa(&ssa);
  int32_t out = 0;
  ASSERT_TRUE(hilExprBound(1, v(x), HilStmtId(), &out));
  EXPECT_EQ(out, 5);
  ASSERT_TRUE(hilExprBound(0, v(x), HilStmtId(), &out));
  EXPECT_EQ(out, 5);
  // y + i at S.3: y's definition fetches S.2's list into the shared
  // buffer; the sum still uses S.3's own list for i.
  ASSERT_TRUE(hilExprBound(1, bin(OP_ADD, v(y), v(i)), s3, &out));
  EXPECT_EQ(out, 103);
  // Below optimization level 2 there is no SSA form to follow.
  ssa.level = 1;
  EXPECT_FALSE(hilExprBound(1, v(x), HilStmtId(), &out));
}

TEST_F(HilBounds, ACycleOfDefinitionsEnds) {
  // k = k + 1: every use of k reaches the same assignment.
  HilDictId k = var("K");
  FakeSsa ssa;
  HilStmtId s = hilCreateNullStmt(SRC_KIND_F_ASSIGNMENT);
  HilTextId ak = assign(k, bin(OP_ADD, v(k), imm(1)));
  ssa.def_of_var[k.raw()] = ak.raw();
  ssa.stmt_of_assign[ak.raw()] = s.raw();
  use_ssa(&ssa);
  int32_t out = 0;
  EXPECT_FALSE(hilExprBound(1, v(k), HilStmtId(), &out));
  EXPECT_EQ(hil_ssa_depth, 0);
}

TEST_F(HilBounds, NoSsaWithoutTheAnalyzer) {
  HilDictId k = var("K");
  int32_t out = 0;
  EXPECT_FALSE(hilExprBound(1, v(k), HilStmtId(), &out));
  // A literal reference is bounded by its value.
  HilTextId lit = hilCreateUnary(OP_R_VAL, 0, HilTextId(int_literal(42).raw()));
  ASSERT_TRUE(hilExprBound(0, lit, HilStmtId(), &out));
  EXPECT_EQ(out, 42);
}
}  // namespace
