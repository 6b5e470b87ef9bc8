// Linear forms of integer expressions: simplification, the parsed table
// and the order of two expressions.
#include <gtest/gtest.h>

#include "hil_fixture.h"
#include "hil/hilutil.h"

namespace {
class HilLinear : public HilUnit {
 protected:
  HilTextId imm(int32_t v) { return hilCreateIntImm(v); }
  HilTextId v(HilDictId d) { return hilCreateUnary(OP_R_VAL, 0, HilTextId(d.raw())); }
  HilTextId bin(uint32_t op, HilTextId a, HilTextId b) { return node(op, a, b); }
  HilDictId var(const char* name) { return hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, name, 0); }
  static HilText* t(HilTextId x) { return hilText(x.raw()); }
  static uint32_t op(HilTextId x) { return t(x)->OpCode; }
  static HilTextId opnd(HilTextId x, int i) { return HilTextId(hilTxOpnds(t(x))[i]); }
  static bool constant(HilTextId x, int32_t* out) {
    int known = 0;
    *out = GetIntVal(x, &known);
    return known;
  }
  // c x name as SimplifyExpr builds it: a bare reference for 1.
  static void expect_term(HilTextId x, int32_t c, HilDictId d) {
    if (c == 1) {
      ASSERT_EQ(op(x), OP_R_VAL);
      EXPECT_EQ(opnd(x, 0).raw(), d.raw());
      return;
    }
    ASSERT_EQ(op(x), OP_MUL);
    int32_t k = 0;
    ASSERT_TRUE(constant(opnd(x, 0), &k));
    EXPECT_EQ(k, c);
    EXPECT_EQ(opnd(opnd(x, 1), 0).raw(), d.raw());
  }
  HilDictId i_ = HilDictId(), j_ = HilDictId();
  void SetUp() override {
    HilUnit::SetUp();
    i_ = var("I");
    j_ = var("J");
  }
};

TEST_F(HilLinear, SimplifiesToTermsAndAConstant) {
  // (i + 2) * 3 - i = 2i + 6.
  HilTextId x = bin(OP_SUB, bin(OP_MUL, bin(OP_ADD, v(i_), imm(2)), imm(3)), v(i_));
  HilTextId s = SimplifyExpr(x);
  ASSERT_EQ(op(s), OP_ADD);
  expect_term(opnd(s, 0), 2, i_);
  int32_t k = 0;
  ASSERT_TRUE(constant(opnd(s, 1), &k));
  EXPECT_EQ(k, 6);
  // i - i = 0.
  s = SimplifyExpr(bin(OP_SUB, v(i_), v(i_)));
  ASSERT_TRUE(constant(s, &k));
  EXPECT_EQ(k, 0);
  // (4i + 6) / 2 = 2i + 3.
  s = SimplifyExpr(bin(OP_DIV, bin(OP_ADD, bin(OP_MUL, imm(4), v(i_)), imm(6)), imm(2)));
  ASSERT_EQ(op(s), OP_ADD);
  expect_term(opnd(s, 0), 2, i_);
  ASSERT_TRUE(constant(opnd(s, 1), &k));
  EXPECT_EQ(k, 3);
  // -(j - 2i) = 2i - j, in the order the walk met the variables: j, i.
  s = SimplifyExpr(hilCreateUnary(OP_NEG, 0, bin(OP_SUB, v(j_), bin(OP_MUL, imm(2), v(i_)))));
  ASSERT_EQ(op(s), OP_ADD);
  ASSERT_EQ(op(opnd(s, 0)), OP_NEG);
  EXPECT_EQ(opnd(opnd(opnd(s, 0), 0), 0).raw(), j_.raw());
  expect_term(opnd(s, 1), 2, i_);
}

TEST_F(HilLinear, KeepsWhatIsNotLinearWhole) {
  // (4i + 5) / 2 is not divisible: kept whole.
  HilTextId odd = bin(OP_DIV, bin(OP_ADD, bin(OP_MUL, imm(4), v(i_)), imm(5)), imm(2));
  EXPECT_EQ(SimplifyExpr(odd), odd);
  // A division by a constant zero is kept whole.
  HilTextId by_zero = bin(OP_DIV, v(i_), imm(0));
  EXPECT_EQ(SimplifyExpr(by_zero), by_zero);
  // i * j: rebuilt as a product of the two references.
  HilTextId s = SimplifyExpr(bin(OP_MUL, v(i_), v(j_)));
  ASSERT_EQ(op(s), OP_MUL);
  EXPECT_EQ(opnd(opnd(s, 0), 0).raw(), i_.raw());
  EXPECT_EQ(opnd(opnd(s, 1), 0).raw(), j_.raw());
  // a(i) + 1 + 2 = a(i) + 3 with the input's own subscript item.
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 1, 40, CLASS_AUTO, "A", 0);
  HilTextId sub = hilCreateText(1, OP_R_SUBSCRIPT);
  hilTxOpnds(t(sub))[0] = a.raw();
  hilTxOpnds(t(sub))[4] = v(i_).raw();
  s = SimplifyExpr(bin(OP_ADD, bin(OP_ADD, sub, imm(1)), imm(2)));
  ASSERT_EQ(op(s), OP_ADD);
  EXPECT_EQ(opnd(s, 0), sub);
  int32_t k = 0;
  ASSERT_TRUE(constant(opnd(s, 1), &k));
  EXPECT_EQ(k, 3);
  // (i) is itself; a call is unchanged.
  HilTextId paren = hilCreateUnary(OP_PAREN, 0, v(i_));
  EXPECT_EQ(SimplifyExpr(paren), paren);
  HilTextId call = hilCreateText(0, OP_CALL);
  EXPECT_EQ(SimplifyExpr(call), call);
  EXPECT_EQ(SimplifyExpr(HilTextId()), HilTextId());
}

TEST_F(HilLinear, TermsBeyondThirtyTwoBitsStayWhole) {
  // (i + 2147483647) + 1: the constant leaves 32 bits, so the sum is a
  // remainder and is not wrapped to i - 2147483648.
  HilTextId big = bin(OP_ADD, bin(OP_ADD, v(i_), imm(INT32_MAX)), imm(1));
  EXPECT_EQ(SimplifyExpr(big), big);
  EXPECT_EQ(hilCompareIntExpr(big, v(i_)), 3);
  // 65536 * (65536 * i): the coefficient leaves 32 bits.
  HilTextId wide = bin(OP_MUL, imm(65536), bin(OP_MUL, imm(65536), v(i_)));
  EXPECT_EQ(hilCompareIntExpr(wide, imm(0)), 3);
  EXPECT_EQ(hilCompareIntExpr(imm(INT32_MAX), imm(-1)), 2);
  EXPECT_EQ(hilCompareIntExpr(imm(INT32_MIN), imm(1)), 0);
}

TEST_F(HilLinear, ParseFillsTheTable) {
  LINKED_LIST* vars = LnkListCreate(LT_ASTI);
  for (HilDictId d : {i_, j_}) {
    auto* n = reinterpret_cast<HilVarListNode*>(LnkListNewNode(vars, sizeof(HilVarListNode)));
    n->Dict = d.raw();
    LnkListAppend(vars, &n->link);
  }
  HIL_SA_TABLE_ENTRY table[3] = {};
  HilTextId call = hilCreateText(0, OP_CALL);
  // 3i - 2j + 7 + call
  ParseExpr(bin(OP_ADD, bin(OP_ADD, bin(OP_SUB, bin(OP_MUL, imm(3), v(i_)), bin(OP_MUL, v(j_), imm(2))), imm(7)), call),
            2, vars, table);
  EXPECT_EQ(table[0].Coefficient, 3);
  EXPECT_EQ(table[1].Coefficient, -2);
  EXPECT_EQ(table[2].Coefficient, 7);
  EXPECT_EQ(table[2].Remainder, call.raw());
  LnkListFree(vars);
}

TEST_F(HilLinear, Compare) {
  HilDictId n = var("N"), m = var("M");
  EXPECT_EQ(hilCompareIntExpr(bin(OP_ADD, v(n), imm(1)), v(n)), 2);
  EXPECT_EQ(hilCompareIntExpr(v(n), bin(OP_ADD, v(n), imm(1))), 0);
  EXPECT_EQ(hilCompareIntExpr(v(n), v(n)), 1);
  EXPECT_EQ(hilCompareIntExpr(v(n), v(m)), 3);
  // SIZE(a, 1) with itself, compared shallowly.
  HilDictId size = FindIntrinsicFunctions(IF_F_SIZE);
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 1, 40, CLASS_AUTO, "A", 0);
  auto call = [&]() {
    HilTextId c = hilCreateText(2, OP_INTRINSIC);
    hilTxOpnds(t(c))[0] = size.raw();
    hilTxOpnds(t(c))[4] = v(a).raw();
    hilTxOpnds(t(c))[5] = imm(1).raw();
    return c;
  };
  EXPECT_EQ(hilCompareIntExpr(call(), call()), 1);
}
}  // namespace
