// The expression builders: folding, identities, type promotion, the
// variadic constructor, conversions, trip counts, array layouts and the
// IF and leave statements.
#include <gtest/gtest.h>

#include "hil_fixture.h"
#include "hil/hilsvc.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"

namespace {
// Fixture for the builder tests. The registered services are shared state, so each test starts
// with the scalarizer's set and ends with none, even if it cleared or replaced them on the way.
// The helpers build small operands and look into the resulting items by index.
class HilBuild : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    // The layout test depends on this registration: without it hilSetArrayLayout only reports that
    // services are missing.
    ScRegisterHilServices();
  }
  void TearDown() override {
    // Keeps a service that a test registered itself, such as the padding option below, from
    // reaching the next test.
    hilClearServices();
    HilUnit::TearDown();
  }
  HilTextId imm(int32_t v) { return hilCreateIntImm(v); }
  // Type and size are separate arguments and the defaults belong together; a caller that changes
  // one must give the other, as DT_LONG_FLOAT with 8.
  HilDictId var(const char* name, uint32_t type = DT_LONG_INTEGER, uint32_t size = 4) {
    return hilCreateVarNamed(type, 0, size, CLASS_AUTO, name, 0);
  }
  // The operand of OP_R_VAL is a dictionary index carried in a HilTextId, so the handle's type
  // says nothing about it. Tests that compare items by identity keep the reference they passed in
  // instead of building a second one.
  HilTextId rval(HilDictId v) { return hilCreateUnary(OP_R_VAL, 0, HilTextId(v.raw())); }
  // Looks the index up again at each use, so that no test holds a text pointer across a builder
  // call.
  static HilText* t(HilTextId x) { return hilText(x.raw()); }
  static uint32_t op(HilTextId x) { return t(x)->OpCode; }
  static HilTextId opnd(HilTextId x, int i) { return HilTextId(hilTxOpnds(t(x))[i]); }
  // An expression without a known integer value fails the test here, but EXPECT_TRUE does not stop
  // it, and the number returned then means nothing.
  static int32_t value(HilTextId x) {
    int known = 0;
    int32_t v = GetIntVal(x, &known);
    EXPECT_TRUE(known);
    return v;
  }
};

// Each row asks for DT_SHORT_FLOAT and still gets a DT_LONG_INTEGER immediate, since folding goes
// before the type argument. Division truncates toward zero, so -7 / 2 is -3 and not -4, and
// INT32_MAX + 1 wraps to INT32_MIN.
TEST_F(HilBuild, FoldsConstantsWhateverTheTypeArgument) {
  struct Row {
    uint32_t op;
    int32_t a, b, result;
  } rows[] = {{OP_ADD, 3, 4, 7},   {OP_SUB, 3, 10, -7}, {OP_MUL, -6, 7, -42},
              {OP_DIV, -7, 2, -3}, {OP_DIV, 7, -2, -3}, {OP_ADD, INT32_MAX, 1, INT32_MIN}};
  for (const Row& r : rows) {
    HilTextId x = hilCreateBinary(r.op, DT_SHORT_FLOAT, imm(r.a), imm(r.b));
    EXPECT_EQ(op(x), OP_IMMEDIATE);
    EXPECT_EQ(t(x)->TxResultType, DT_LONG_INTEGER);
    EXPECT_EQ(value(x), r.result) << r.op << " " << r.a << " " << r.b;
  }
}

TEST_F(HilBuild, DivisionsThatAreNotFoldedAreBuilt) {
  testing::internal::CaptureStdout();
  HilTextId x = rval(var("X"));
  HilTextId by_zero = hilCreateBinary(OP_DIV, 0, x, imm(0));
  // Two constants would normally fold, but 5 / 0 has no value, so the division stays in the tree.
  HilTextId both_zero = hilCreateBinary(OP_DIV, 0, imm(5), imm(0));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(op(by_zero), OP_DIV);
  EXPECT_EQ(op(both_zero), OP_DIV);
  // One occurrence of the message satisfies this search; it does not count a report for each of
  // the two divisions.
  EXPECT_NE(out.find("FILE hilutilc\nDivide by zero\n"), std::string::npos) << out;
  // The most negative value over -1 is built, not folded, and not reported.
  testing::internal::CaptureStdout();
  // The quotient would be 2147483648, one more than 32 signed bits hold. A fresh capture is used
  // so that the empty output speaks for this call alone.
  HilTextId wrap = hilCreateBinary(OP_DIV, 0, imm(INT32_MIN), imm(-1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(op(wrap), OP_DIV);
  EXPECT_EQ(value(opnd(wrap, 0)), INT32_MIN);
}

// A null operand counts as zero: null + x is x, null - x is -x and null * x is null again. A
// product with the constant 0 also comes back as null, not as an immediate 0, so callers must
// expect a null result. Where x is expected, it is the very same item and not a copy.
TEST_F(HilBuild, NullOperandsAndIdentities) {
  HilTextId x = rval(var("X"));
  EXPECT_EQ(hilCreateBinary(OP_ADD, 0, HilTextId(), x), x);
  EXPECT_EQ(hilCreateBinary(OP_ADD, 0, x, HilTextId()), x);
  EXPECT_EQ(hilCreateBinary(OP_SUB, 0, x, HilTextId()), x);
  EXPECT_EQ(hilCreateBinary(OP_SUB, 0, HilTextId(), HilTextId()), HilTextId());
  HilTextId n = hilCreateBinary(OP_SUB, 0, HilTextId(), x);
  EXPECT_EQ(op(n), OP_NEG);
  EXPECT_EQ(opnd(n, 0), x);
  EXPECT_EQ(hilCreateBinary(OP_MUL, 0, HilTextId(), x), HilTextId());
  EXPECT_EQ(hilCreateBinary(OP_DIV, 0, HilTextId(), x), HilTextId());
  EXPECT_EQ(hilCreateBinary(OP_ADD, 0, imm(0), x), x);
  EXPECT_EQ(op(hilCreateBinary(OP_SUB, 0, imm(0), x)), OP_NEG);
  EXPECT_EQ(hilCreateBinary(OP_MUL, 0, imm(1), x), x);
  EXPECT_EQ(hilCreateBinary(OP_MUL, 0, x, imm(1)), x);
  EXPECT_EQ(hilCreateBinary(OP_MUL, 0, x, imm(0)), HilTextId());
  EXPECT_EQ(op(hilCreateBinary(OP_MUL, 0, x, imm(-1))), OP_NEG);
  EXPECT_EQ(hilCreateBinary(OP_DIV, 0, x, imm(1)), x);
  EXPECT_EQ(op(hilCreateBinary(OP_DIV, 0, x, imm(-1))), OP_NEG);
  EXPECT_EQ(hilCreateBinary(OP_DIV, 0, imm(0), x), HilTextId());
  EXPECT_EQ(hilCreateUnary(OP_NEG, 0, HilTextId()), HilTextId());
  // As a divisor, or as an operand of OP_MAX, null is not taken as zero. Both calls report it and
  // return null.
  testing::internal::CaptureStdout();
  EXPECT_EQ(hilCreateBinary(OP_DIV, 0, x, HilTextId()), HilTextId());
  EXPECT_EQ(hilCreateBinary(OP_MAX, 0, x, HilTextId()), HilTextId());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("The divisor is NULL_INDEX"), std::string::npos);
  EXPECT_NE(out.find("One or both operands are NULL_INDEX"), std::string::npos);
}

// With no type argument the builder picks the common type and wraps just the operand that differs:
// I2 + R8 becomes CONV(I2) + R8 in DT_LONG_FLOAT, with R8 itself untouched.
TEST_F(HilBuild, TypePromotion) {
  HilTextId i2 = rval(var("I2", DT_SHORT_INTEGER, 2));
  HilTextId r8 = rval(var("R8", DT_LONG_FLOAT, 8));
  HilTextId i4 = rval(var("I4"));
  HilTextId sum = hilCreateBinary(OP_ADD, 0, i2, r8);
  EXPECT_EQ(t(sum)->TxResultType, DT_LONG_FLOAT);
  EXPECT_EQ(op(opnd(sum, 0)), OP_CONV);
  EXPECT_EQ(t(opnd(sum, 0))->TxResultType, DT_LONG_FLOAT);
  EXPECT_EQ(opnd(opnd(sum, 0), 0), i2);
  EXPECT_EQ(opnd(sum, 1), r8);
  // A power takes the type of its base, and the integer exponent stays unconverted.
  HilTextId pow = hilCreateBinary(OP_EXP, 0, r8, i4);
  EXPECT_EQ(t(pow)->TxResultType, DT_LONG_FLOAT);
  EXPECT_EQ(opnd(pow, 0), r8);
  EXPECT_EQ(opnd(pow, 1), i4);
  // An integer exponent wider than its base converts nothing either.
  HilTextId ipow = hilCreateBinary(OP_EXP, 0, i2, i4);
  EXPECT_EQ(t(ipow)->TxResultType, DT_SHORT_INTEGER);
  EXPECT_EQ(opnd(ipow, 1), i4);
  // A comparison has two types to keep apart: the operands meet in DT_LONG_INTEGER, so I2 is
  // converted, while the result is DT_LONG_LOGICAL.
  HilTextId lt = hilCreateBinary(OP_LT, 0, i2, i4);
  EXPECT_EQ(t(lt)->TxResultType, DT_LONG_LOGICAL);
  EXPECT_EQ(op(opnd(lt, 0)), OP_CONV);
  EXPECT_EQ(t(opnd(lt, 0))->TxResultType, DT_LONG_INTEGER);
  // Joining two logical results with OP_CAND gives DT_LONG_INTEGER, not a logical type.
  EXPECT_EQ(t(hilCreateBinary(OP_CAND, 0, lt, lt))->TxResultType, DT_LONG_INTEGER);
  // An array operand keeps DT_LONG_INTEGER and no conversion; the rank
  // is the larger one.
  HilTextId arr = rval(var("A", DT_LONG_FLOAT, 8));
  // The rank is set by hand, which is what turns this reference into an array operand for the
  // builder.
  t(arr)->TxResultRank = 2;
  HilTextId m = hilCreateBinary(OP_MUL, 0, i2, arr);
  EXPECT_EQ(t(m)->TxResultType, DT_LONG_INTEGER);
  EXPECT_EQ(t(m)->TxResultRank, 2);
  EXPECT_EQ(opnd(m, 0), i2);
  // A type argument wins, with rank 0.
  HilTextId typed = hilCreateBinary(OP_MUL, DT_SHORT_FLOAT, i2, arr);
  EXPECT_EQ(t(typed)->TxResultType, DT_SHORT_FLOAT);
  EXPECT_EQ(t(typed)->TxResultRank, 0);
}

// With type 0, a reference takes its variable's type, OP_ABS keeps the operand's type, OP_NOT
// gives a logical and OP_CONV falls back to DT_LONG_INTEGER. OP_LABEL gives DT_LONG_INTEGER even
// against a type argument, while OP_PAREN obeys one.
TEST_F(HilBuild, UnaryTypes) {
  HilDictId r8 = var("R8", DT_LONG_FLOAT, 8);
  HilTextId ref = hilCreateUnary(OP_R_VAL, 0, HilTextId(r8.raw()));
  EXPECT_EQ(t(ref)->TxResultType, DT_LONG_FLOAT);
  // Set to a value other than 0 so that the checks below can tell a rank carried over from one
  // left at its default.
  t(ref)->TxResultRank = 1;
  EXPECT_EQ(t(hilCreateUnary(OP_ABS, 0, ref))->TxResultType, DT_LONG_FLOAT);
  EXPECT_EQ(t(hilCreateUnary(OP_ABS, 0, ref))->TxResultRank, 1);
  EXPECT_EQ(t(hilCreateUnary(OP_NOT, 0, ref))->TxResultType, DT_LONG_LOGICAL);
  EXPECT_EQ(t(hilCreateUnary(OP_CONV, 0, ref))->TxResultType, DT_LONG_INTEGER);
  EXPECT_EQ(t(hilCreateUnary(OP_CONV, 0, ref))->TxResultRank, 1);
  EXPECT_EQ(t(hilCreateUnary(OP_LABEL, DT_LONG_FLOAT, HilTextId(7)))->TxResultType, DT_LONG_INTEGER);
  EXPECT_EQ(t(hilCreateUnary(OP_PAREN, DT_SHORT_FLOAT, ref))->TxResultType, DT_SHORT_FLOAT);
  testing::internal::CaptureStdout();
  // A binary operation code is reported; what the call returns is not checked.
  hilCreateUnary(OP_ADD, 0, ref);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("The input OPCODE is not an unary operation"),
            std::string::npos);
}

TEST_F(HilBuild, VariadicConstructor) {
  HilDictId a = hilCreateVarNamed(DT_SHORT_FLOAT, 1, 40, CLASS_AUTO, "A", 0);
  HilTextId i = imm(3), j = imm(4);
  // The arguments are read as 32-bit words, so handles are passed by raw() and literals are
  // unsigned. The operands are the array, two zeros, the subscript count 2 and then the
  // subscripts, which gives 4 + 2 = 6 operands with the subscripts at 4 and 5. Type 0 yields the
  // array's DT_SHORT_FLOAT.
  HilTextId sub = hilCreateTextV(OP_R_SUBSCRIPT, 0, a.raw(), 0u, 0u, 2u, i.raw(), j.raw());
  EXPECT_EQ(op(sub), OP_R_SUBSCRIPT);
  EXPECT_EQ(t(sub)->TxResultType, DT_SHORT_FLOAT);
  EXPECT_EQ(hilTxNumOpnds(sub), 6u);
  EXPECT_EQ(opnd(sub, 4), i);
  EXPECT_EQ(opnd(sub, 5), j);
  // A binary code folds here just as in hilCreateBinary: 3 + 4 is the immediate 7.
  EXPECT_EQ(value(hilCreateTextV(OP_ADD, 0, i.raw(), j.raw())), 7);
  HilTextId neg = hilCreateTextV(OP_NEG, 0, i.raw());
  // Negation of a constant is not folded; the item remains OP_NEG over 3.
  EXPECT_EQ(op(neg), OP_NEG);
  HilTextId sec = hilCreateTextV(OP_SECTION, DT_LONG_INTEGER, 1u, 2u, 3u, 4u);
  // The numbers 1 to 4 serve only to show that each word lands in its place, the last one
  // included.
  EXPECT_EQ(hilTxOpnds(t(sec))[3], 4u);
}

// Conversions do not pile up. The same type returns the item itself, and converting a conversion
// back to its operand's type returns the operand. A third type is written into the existing
// OP_CONV, so an expression that shares this item sees the new type too.
TEST_F(HilBuild, ConvertTo) {
  HilTextId i = rval(var("I"));
  EXPECT_EQ(hilConvertTo(i, DT_LONG_INTEGER), i);
  HilTextId c = hilConvertTo(i, DT_LONG_FLOAT);
  EXPECT_EQ(op(c), OP_CONV);
  EXPECT_EQ(hilConvertTo(c, DT_LONG_INTEGER), i);
  EXPECT_EQ(hilConvertTo(c, DT_SHORT_FLOAT), c);
  EXPECT_EQ(t(c)->TxResultType, DT_SHORT_FLOAT);
}

TEST_F(HilBuild, PromoteToLongCarriesTheTypeUpward) {
  HilDictId i2 = var("I2", DT_SHORT_INTEGER, 2), i8 = var("I8", DT_EXTENDED_INTEGER, 8);
  HilDictId j = var("J", DT_SHORT_INTEGER, 2);
  // j = i2 + 1: the reference to i2 becomes i8 and the sum and the
  // assignment's right side follow.
  HilTextId r = rval(i2);
  HilTextId sum = node(OP_ADD, r, imm(1));
  // The types are set by hand so that the sum and the assignment start out as 2-byte integers and
  // any wider type below comes from PromoteToLong.
  t(sum)->TxResultType = DT_SHORT_INTEGER;
  HilTextId lhs = ref(OP_L_VAL, j, DT_SHORT_INTEGER);
  HilTextId asg = node(OP_ASSIGN, lhs, sum);
  t(asg)->TxResultType = DT_SHORT_INTEGER;
  PromoteToLong(asg, r, i8);
  EXPECT_EQ(opnd(r, 0).raw(), i8.raw());
  EXPECT_EQ(t(r)->TxResultType, DT_EXTENDED_INTEGER);
  EXPECT_EQ(t(sum)->TxResultType, DT_EXTENDED_INTEGER);
  // The constant 1 was no 8-byte integer, so it needs a conversion to match the promoted
  // reference.
  EXPECT_EQ(op(opnd(sum, 1)), OP_CONV);
  // J still holds 2 bytes, so the climb ends at the assignment with a narrowing conversion placed
  // over the 8-byte sum.
  HilTextId rhs = opnd(asg, 1);
  EXPECT_EQ(op(rhs), OP_CONV);
  EXPECT_EQ(t(rhs)->TxResultType, DT_SHORT_INTEGER);
  EXPECT_EQ(opnd(rhs, 0), sum);
}

// The count is (hi - lo + step) / step and never below 0: 1:10:3 gives 12 / 3 = 4, and 10:1:1
// gives 0. A step of 0 counts 0, and the full 32-bit range, whose true count is 2 to the power 32,
// is held at INT32_MAX.
TEST_F(HilBuild, TripCounts) {
  HilDictId n = var("N"), m = var("M");
  struct Row {
    int32_t lo, hi, st, count;
  } consts[] = {{1, 10, 3, 4}, {10, 1, 1, 0}, {1, 10, 0, 0}, {10, 1, -1, 10}, {5, 5, 1, 1}, {INT32_MIN, INT32_MAX, 1, INT32_MAX}};
  for (const Row& r : consts) {
    HilTextId c = hilTripCount(imm(r.lo), imm(r.hi), imm(r.st));
    EXPECT_EQ(value(c), r.count) << r.lo << ":" << r.hi << ":" << r.st;
  }
  // (n, n + 9, 1): an expression of value 10.
  HilTextId nn = hilTripCount(rval(n), hilCreateBinary(OP_ADD, 0, rval(n), imm(9)), imm(1));
  // (n + 9 - n + 1) / 1 is 10. The count goes through SimplifyExpr before its value is read.
  EXPECT_EQ(value(SimplifyExpr(nn)), 10);
  // (3, 2n, 3): (2n)/3.
  HilTextId two_n = hilCreateBinary(OP_MUL, 0, imm(2), rval(n));
  // Lower bound and step are both 3 and cancel, which leaves 2n as the dividend. 2 is no multiple
  // of 3, so the division has to stay.
  HilTextId q = hilTripCount(imm(3), two_n, imm(3));
  ASSERT_EQ(op(q), OP_DIV);
  EXPECT_EQ(op(opnd(q, 0)), OP_MUL);
  EXPECT_EQ(value(opnd(opnd(q, 0), 0)), 2);
  EXPECT_EQ(value(opnd(q, 1)), 3);
  // (3, 3n, 3): n itself.
  HilTextId nref = rval(n);
  // Here the coefficient 3 divides evenly, and the result is the reference that was passed in, not
  // a new one.
  EXPECT_EQ(hilTripCount(imm(3), hilCreateBinary(OP_MUL, 0, imm(3), nref), imm(3)), nref);
  // (m, 10, m): 10/m.
  HilTextId d = hilTripCount(rval(m), imm(10), rval(m));
  // (10 - m + m) / m: the bound and the step cancel although neither is a constant.
  ASSERT_EQ(op(d), OP_DIV);
  EXPECT_EQ(value(opnd(d, 0)), 10);
  EXPECT_EQ(opnd(opnd(d, 1), 0).raw(), m.raw());
  // (n, n, m): 1.
  EXPECT_EQ(value(hilTripCount(rval(n), rval(n), rval(m))), 1);
  // INTEGER*1 and INTEGER*2 bounds: the count is taken in DT_LONG_INTEGER,
  // where the bounds' difference always fits.  A constant folds.
  HilTextId lo2 = imm(1);
  // Retyped by hand to get a 2-byte constant as a bound.
  t(lo2)->TxResultType = DT_SHORT_INTEGER;
  HilTextId c2 = hilTripCount(lo2, imm(10), imm(1));
  ASSERT_EQ(op(c2), OP_IMMEDIATE);
  EXPECT_EQ(t(c2)->TxResultType, DT_LONG_INTEGER);
  EXPECT_EQ(value(c2), 10);
  // (b, 100, 1), b INTEGER*1: -b + 101, every operation in DT_LONG_INTEGER.
  HilTextId c1 = hilTripCount(rval(var("B", DT_BYTE_INTEGER, 1)), imm(100), imm(1));
  ASSERT_EQ(op(c1), OP_ADD);
  EXPECT_EQ(t(c1)->TxResultType, DT_LONG_INTEGER);
  // 100 - b + 1 has its constants gathered into 101, kept as the second operand.
  EXPECT_EQ(value(opnd(c1, 1)), 101);
  HilTextId neg = opnd(c1, 0);
  ASSERT_EQ(op(neg), OP_NEG);
  EXPECT_EQ(t(neg)->TxResultType, DT_LONG_INTEGER);
  // The conversion must lie inside the negation: for b = -128 the value 128 does not fit in one
  // byte.
  ASSERT_EQ(op(opnd(neg, 0)), OP_CONV);
  EXPECT_EQ(t(opnd(neg, 0))->TxResultType, DT_LONG_INTEGER);
  EXPECT_EQ(t(opnd(opnd(neg, 0), 0))->TxResultType, DT_BYTE_INTEGER);
}

// Worked layout for 4-byte elements: the second dimension steps by 4 bytes, the first by 5 * 4 =
// 20, and the whole array takes 10 * 20 = 200. RelativeVO is -(1 * 20 + 0 * 4) = -20, which brings
// the element at the lower bounds to offset 0.
TEST_F(HilBuild, ArrayLayout) {
  HilDictId a = hilCreateVarNamed(DT_SHORT_FLOAT, 2, 0, CLASS_AUTO, "A", 0);
  HilDescId d = hilCreateArrayDesc(0, 2);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
  // (1:10, 0:4), the last item varying fastest.
  hilBoundItems(ad)[0] = {imm(1).raw(), imm(10).raw(), 0, imm(10).raw()};
  // Each item gives lower bound, upper bound, multiplier and extent. The multiplier starts as 0
  // and is filled in by the layout call.
  hilBoundItems(ad)[1] = {imm(0).raw(), imm(4).raw(), 0, imm(5).raw()};
  // The layout call gets just the variable, so the descriptor must be attached first.
  hilVar(a.raw())->Descriptor = d.raw();
  hilSetArrayLayout(a);
  // The descriptor is looked up again after the call instead of trusting a pointer taken before
  // it.
  ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
  EXPECT_EQ(value(HilTextId(hilBoundItems(ad)[0].Multiplier)), 20);
  EXPECT_EQ(value(HilTextId(hilBoundItems(ad)[1].Multiplier)), 4);
  EXPECT_EQ(value(HilTextId(ad->RelativeVO)), -20);
  EXPECT_EQ(ad->h.DescSize, 200u);
  // The size is stored twice, in the descriptor and in the variable, which was created with size
  // 0.
  EXPECT_EQ(hilDict(a.raw())->DictSize, 200u);
  // A multiplier that already holds the size stays the same item.
  uint32_t kept = hilBoundItems(ad)[1].Multiplier;
  hilSetArrayLayout(a);
  EXPECT_EQ(hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw())))[1].Multiplier, kept);
}

TEST_F(HilBuild, ArrayLayoutNeedsTheScalarizer) {
  // Undoes the registration made in SetUp.
  hilClearServices();
  HilDictId a = hilCreateVarNamed(DT_SHORT_FLOAT, 1, 0, CLASS_AUTO, "A", 0);
  testing::internal::CaptureStdout();
  hilSetArrayLayout(a);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("services are not registered"), std::string::npos);
}

TEST_F(HilBuild, IfAndLeaveStatements) {
  HilStmtId then = hilCreateNullStmt(SRC_KIND_F_CONTINUE), other = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  HilTextId cond = imm(1);
  HilStmtId s = hilCreateIfFlow(cond, then, other);
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(s.raw()));
  EXPECT_EQ(f->h.SRC_KIND, SRC_KIND_F_IF_BLOCK);
  EXPECT_EQ(f->FlowExpr, cond.raw());
  // Only the THEN branch is a case; the ELSE branch is the default target, so the count is 1.
  EXPECT_EQ(f->NbrOfCases, 1);
  EXPECT_EQ(f->DefaultStmt, other.raw());
  EXPECT_TRUE(f->Flags & HF_IS_STRUCTURED);
  EXPECT_EQ(hilFlowCases(f)[0].CHOICE_KIND, CHOICE_KIND_EQ);
  EXPECT_EQ(hilFlowCases(f)[0].TargetStmt, then.raw());
  auto* l = reinterpret_cast<HilExitStmt*>(hilStmt(hilCreateLeaveLoop(s).raw()));
  EXPECT_EQ(l->EXIT_KIND, EXIT_KIND_LEAVE_LOOP);
  EXPECT_EQ(l->h.SRC_KIND, SRC_KIND_F_EXIT);
  // The exit statement records the statement it leaves, here s.
  EXPECT_EQ(l->StartStmt, s.raw());
  auto* e = reinterpret_cast<HilExitStmt*>(hilStmt(hilCreateLeaveFlow(s, 0).raw()));
  EXPECT_EQ(e->EXIT_KIND, EXIT_KIND_LEAVE_FLOW);
  EXPECT_EQ(e->h.SRC_KIND, SRC_KIND_F_ENDIF);
}

TEST_F(HilBuild, PromotionNeedsThePaddingOption) {
  HilDictId r = var("R", DT_SHORT_FLOAT, 4);
  HilTextId x = rval(r);
  EXPECT_EQ(hilMayPromoteExpr(x), 0);  // no optimizer: padding is off
  HilServices s = {};
  // The lambda answers 1 only for the padding option asked about statement 0, so a query for
  // another option or statement still finds it off.
  s.option_bool = [](int32_t kw, uint32_t stmt) { return kw == HIL_OPT_PADDING && stmt == 0 ? 1 : 0; };
  hilRegisterServices(s);
  EXPECT_EQ(hilMayPromoteExpr(x), 1);
  EXPECT_EQ(hilMayPromoteExpr(rval(var("I"))), 1);
  // The flag sits on the variable, yet the negation above its reference is refused as well, so the
  // check looks down into operands.
  hilVar(r.raw())->Flags |= HV_IsPromoted;
  EXPECT_EQ(hilMayPromoteExpr(hilCreateUnary(OP_NEG, 0, x)), 0);
  HilTextId c = rval(var("C", DT_FORTRAN_CHARACTER, 1));
  // Padding is still on at this point; the character type alone rules the promotion out.
  EXPECT_EQ(hilMayPromoteExpr(c), 0);
}

// The second argument matters for rank 0, where it makes 12 out of 8, but not for rank 2, which
// takes 44 either way. hilRtdSizeOfRank(0) agrees with the larger of the two.
TEST(HilRtdSize, Sizes) {
  EXPECT_EQ(hilRtdSize(0, 1), 12);
  EXPECT_EQ(hilRtdSize(0, 0), 8);
  EXPECT_EQ(hilRtdSize(2, 0), 44);
  EXPECT_EQ(hilRtdSize(2, 1), 44);
  EXPECT_EQ(hilRtdSizeOfRank(0), 12);
}
}  // namespace
