// Folding of constants by type class against the arithmetic of C++:
// narrowing of the short types, division, EXP, the product rule with a
// zero operand, and conversions (integer to REAL(4) as the program
// rounds it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "hil/hilenums.h"
#include "opt/analyze/anconst.h"

namespace {

LATTICE_CELL I(uint32_t dt, int64_t v) { return ConstMakeInt(dt, v); }
LATTICE_CELL R(uint32_t dt, double v) { return ConstMakeReal(dt, v); }
LATTICE_CELL fold(uint32_t op, uint32_t t, LATTICE_CELL a, LATTICE_CELL b = LATTICE_CELL{}) {
  bool dz = false;
  return ConstFold(op, t, a, b, &dz);
}

TEST(ConstFold, IntegerTableAgainstCpp) {
  struct Row {
    uint32_t op, dt;
    int64_t a, b, want;
    bool constant;
  } rows[] = {
      {OP_ADD, DT_BYTE_INTEGER, 127, 1, (int8_t)(127 + 1), true},
      {OP_ADD, DT_UNSIGNED_BYTE_INTEGER, 255, 1, 0, true},
      {OP_ADD, DT_SHORT_INTEGER, 32767, 1, (int16_t)(32767 + 1), true},
      {OP_SUB, DT_LONG_INTEGER, INT32_MIN, 1, INT32_MAX, true},
      {OP_MUL, DT_LONG_INTEGER, 65536, 65536, 0, true},
      {OP_DIV, DT_LONG_INTEGER, -7, 2, -7 / 2, true},
      {OP_DIV, DT_LONG_INTEGER, INT32_MIN, -1, INT32_MIN, true},
      {OP_DIV, DT_LONG_INTEGER, 7, 0, 0, false},
      {OP_DIV, DT_UNSIGNED_LONG_INTEGER, -1, 2, 0x7FFFFFFF, true},
      {CONST_MOD, DT_LONG_INTEGER, -7, 2, -7 % 2, true},
      {CONST_MOD, DT_LONG_INTEGER, 7, 0, 0, true},
      {CONST_MOD, DT_LONG_INTEGER, INT32_MIN, -1, 0, true},
      {CONST_ISIGN, DT_LONG_INTEGER, 5, -3, -5, true},
      {CONST_ISIGN, DT_LONG_INTEGER, -5, 0, 5, true},
      {OP_EXP, DT_LONG_INTEGER, 2, 10, 1024, true},
      {OP_EXP, DT_LONG_INTEGER, 3, 21, (int32_t)(uint32_t)10460353203LL, true},
      {OP_EXP, DT_LONG_INTEGER, 2, -1, 0, false},
      {OP_EXP, DT_LONG_INTEGER, 0, 0, 0, false},
      {OP_EXP, DT_LONG_INTEGER, 5, 0, 1, true},
      {OP_MAX, DT_LONG_INTEGER, 3, 7, 7, true},
      {OP_MIN, DT_UNSIGNED_LONG_INTEGER, -1, 1, 1, true},
      {OP_AND, DT_LONG_INTEGER, 12, 10, 12 & 10, true},
      {OP_XOR, DT_LONG_INTEGER, 12, 10, 12 ^ 10, true},
      {OP_INV, DT_BYTE_INTEGER, 0, 0, -1, true},
      {OP_NEG, DT_BYTE_INTEGER, -128, 0, -128, true},
      {OP_ABS, DT_SHORT_INTEGER, -32768, 0, -32768, true},
  };
  for (const Row& r : rows) {
    bool dz = false;
    LATTICE_CELL got = ConstFold(r.op, r.dt, I(r.dt, r.a), I(r.dt, r.b), &dz);
    SCOPED_TRACE(testing::Message() << "op " << r.op << " type " << r.dt << " " << r.a << "," << r.b);
    ASSERT_EQ(got.lcVal, r.constant ? lcCONST : lcBOTTOM);
    if (r.constant) {
      EXPECT_EQ(got.i, r.want);
    }
    if (r.op == OP_DIV) {
      EXPECT_EQ(dz, r.b == 0);
    }
  }
}

TEST(ConstFold, ComparisonsOfNarrowedValues) {
  LATTICE_CELL s = fold(OP_ADD, DT_BYTE_INTEGER, I(DT_BYTE_INTEGER, 127), I(DT_BYTE_INTEGER, 1));
  LATTICE_CELL eq = fold(OP_EQ, DT_LONG_LOGICAL, s, I(DT_BYTE_INTEGER, -128));
  EXPECT_EQ(eq.lcVal, lcCONST);
  EXPECT_EQ(eq.i, 1);
  // Unsigned comparison: 0xFFFFFFFF is above 1.
  LATTICE_CELL gt = fold(OP_GT, DT_LONG_LOGICAL, I(DT_UNSIGNED_LONG_INTEGER, -1), I(DT_UNSIGNED_LONG_INTEGER, 1));
  EXPECT_EQ(gt.i, 1);
  // Logical operands are not compared; NOT and AND of logicals fold.
  EXPECT_EQ(fold(OP_EQ, DT_LONG_LOGICAL, I(DT_LONG_LOGICAL, 1), I(DT_LONG_LOGICAL, 1)).lcVal, lcBOTTOM);
  EXPECT_EQ(fold(OP_NOT, DT_LONG_LOGICAL, I(DT_LONG_LOGICAL, 0)).i, 1);
  EXPECT_EQ(fold(OP_AND, DT_LONG_LOGICAL, I(DT_LONG_LOGICAL, 1), I(DT_LONG_LOGICAL, 0)).i, 0);
  EXPECT_EQ(fold(OP_XOR, DT_LONG_LOGICAL, I(DT_LONG_LOGICAL, 1), I(DT_LONG_LOGICAL, 0)).lcVal, lcBOTTOM);
  // Unordered reals compare false except NE.
  double nan = std::nan("");
  EXPECT_EQ(fold(OP_EQ, DT_LONG_LOGICAL, R(DT_LONG_FLOAT, nan), R(DT_LONG_FLOAT, nan)).i, 0);
  EXPECT_EQ(fold(OP_NE, DT_LONG_LOGICAL, R(DT_LONG_FLOAT, nan), R(DT_LONG_FLOAT, nan)).i, 1);
}

TEST(ConstFold, RealsRoundToTheirKind) {
  LATTICE_CELL s = fold(OP_ADD, DT_SHORT_FLOAT, R(DT_SHORT_FLOAT, 0.1f), R(DT_SHORT_FLOAT, 0.2f));
  EXPECT_EQ(s.d, (double)(0.1f + 0.2f));
  LATTICE_CELL d = fold(OP_ADD, DT_LONG_FLOAT, R(DT_LONG_FLOAT, 0.1), R(DT_LONG_FLOAT, 0.2));
  EXPECT_EQ(d.d, 0.1 + 0.2);
  EXPECT_EQ(fold(OP_EXP, DT_LONG_FLOAT, R(DT_LONG_FLOAT, 3.0), I(DT_LONG_INTEGER, 0)).d, 1.0);
  EXPECT_EQ(fold(OP_EXP, DT_LONG_FLOAT, R(DT_LONG_FLOAT, 0.0), I(DT_LONG_INTEGER, 0)).lcVal, lcBOTTOM);
  EXPECT_EQ(fold(OP_EXP, DT_SHORT_FLOAT, R(DT_SHORT_FLOAT, 1.1f), I(DT_LONG_INTEGER, 3)).d,
            (double)(float)((double)1.1f * (double)1.1f * (double)1.1f));
  bool dz = false;
  EXPECT_EQ(ConstFold(OP_DIV, DT_LONG_FLOAT, R(DT_LONG_FLOAT, 1), R(DT_LONG_FLOAT, 0), &dz).lcVal, lcBOTTOM);
  EXPECT_TRUE(dz);
  // MAX and MIN of equal values give operand 2.
  LATTICE_CELL z = R(DT_LONG_FLOAT, 0.0), mz = R(DT_LONG_FLOAT, -0.0);
  EXPECT_TRUE(std::signbit(fold(OP_MAX, DT_LONG_FLOAT, z, mz).d));
  EXPECT_FALSE(std::signbit(fold(OP_MIN, DT_LONG_FLOAT, mz, z).d));
}

TEST(ConstFold, ProductRule) {
  LATTICE_CELL x;  // not constant
  LATTICE_CELL top;
  top.lcVal = lcTOP;
  top.type = DT_LONG_INTEGER;
  x.type = DT_LONG_INTEGER;
  LATTICE_CELL r = ConstFoldMul(DT_LONG_INTEGER, x, I(DT_LONG_INTEGER, 0));
  EXPECT_EQ(r.lcVal, lcCONST);
  EXPECT_EQ(r.i, 0);
  EXPECT_EQ(ConstFoldMul(DT_LONG_INTEGER, x, I(DT_LONG_INTEGER, 1)).lcVal, lcBOTTOM);
  EXPECT_EQ(ConstFoldMul(DT_LONG_INTEGER, top, x).lcVal, lcTOP);
  EXPECT_EQ(ConstFoldMul(DT_LONG_INTEGER, top, I(DT_LONG_INTEGER, 3)).lcVal, lcTOP);
  EXPECT_EQ(ConstFoldMul(DT_LONG_FLOAT, x, R(DT_LONG_FLOAT, 0.0)).d, 0.0);
  EXPECT_EQ(ConstFoldMul(DT_LONG_INTEGER, I(DT_LONG_INTEGER, 6), I(DT_LONG_INTEGER, 7)).i, 42);
}

TEST(ConstFold, Conversions) {
  // Integer to REAL(4) rounds to nearest, ties to even, as at run time.
  int32_t n = (1 << 24) + 3;
  LATTICE_CELL f = fold(OP_CONV, DT_SHORT_FLOAT, I(DT_LONG_INTEGER, n));
  EXPECT_EQ(f.d, (double)(float)n);
  EXPECT_EQ(f.d, 16777220.0);
  EXPECT_EQ(fold(OP_CONV, DT_SHORT_FLOAT, I(DT_LONG_INTEGER, -n)).d, -16777220.0);
  EXPECT_EQ(fold(OP_CONV, DT_SHORT_FLOAT, I(DT_UNSIGNED_LONG_INTEGER, -1)).d, (double)(float)4294967295.0);
  EXPECT_EQ(fold(OP_CONV, DT_LONG_FLOAT, I(DT_UNSIGNED_LONG_INTEGER, -1)).d, 4294967295.0);
  EXPECT_EQ(fold(OP_CONV, DT_LONG_INTEGER, R(DT_LONG_FLOAT, -2.7)).i, -2);
  EXPECT_EQ(fold(OP_CONV, DT_UNSIGNED_BYTE_INTEGER, I(DT_LONG_INTEGER, -1)).i, 255);
  // Out of the target's range the machine's conversion decides: not folded.
  EXPECT_EQ(fold(OP_CONV, DT_BYTE_INTEGER, R(DT_LONG_FLOAT, 300.0)).lcVal, lcBOTTOM);
  EXPECT_EQ(fold(OP_CONV, DT_LONG_INTEGER, R(DT_SHORT_FLOAT, 4e10)).lcVal, lcBOTTOM);
  EXPECT_EQ(fold(OP_CONV, DT_LONG_INTEGER, R(DT_LONG_FLOAT, -2147483648.0)).i, INT32_MIN);
  EXPECT_EQ(fold(OP_CONV, DT_SHORT_FLOAT, R(DT_LONG_FLOAT, 0.1)).d, (double)0.1f);
  EXPECT_EQ(fold(OP_CONV, DT_LONG_COMPLEX, I(DT_LONG_INTEGER, 1)).lcVal, lcBOTTOM);
}

TEST(ConstFold, MeetAndClasses) {
  EXPECT_EQ(ConstClassOf(DT_EXTENDED_INTEGER), CC_NONE);
  EXPECT_EQ(ConstClassOf(DT_FORTRAN_CHARACTER), CC_NONE);
  EXPECT_EQ(ConstClassOf(DT_SHORT_LOGICAL), CC_LOGICAL);
  LATTICE_CELL top;
  top.lcVal = lcTOP;
  EXPECT_EQ(ConstMeet(top, I(DT_LONG_INTEGER, 4)).i, 4);
  EXPECT_EQ(ConstMeet(I(DT_LONG_INTEGER, 4), I(DT_LONG_INTEGER, 4)).lcVal, lcCONST);
  EXPECT_EQ(ConstMeet(I(DT_LONG_INTEGER, 4), I(DT_LONG_INTEGER, 5)).lcVal, lcBOTTOM);
  EXPECT_EQ(ConstMeet(R(DT_LONG_FLOAT, 1.5), R(DT_LONG_FLOAT, 1.5)).lcVal, lcCONST);
}

}  // namespace
