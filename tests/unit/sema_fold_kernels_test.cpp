// The constant arithmetic kernels and their table, by bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "sema/fold/kernels.h"

namespace {

enum : int32_t { POW = 2, STAR = 3, SLASH = 4, PLUS = 5, MINUS = 6, EQ = 8, NE = 9, LT = 10, LE = 11, GT = 12,
                 GE = 13, AND = 14, OR = 15, EQV = 16, NEQV = 17, UMINUS = 24, NOT = 26 };
constexpr int32_t I1 = 0x101, I2 = 0x102, I4 = 0x104, I8 = 0x108, R4 = 0x204, R8 = 0x208, R16 = 0x210,
                  Z8 = 0x304, Z16 = 0x308, L4 = 0x404, L8 = 0x408;

template <class T, class U = T>
T binary(int32_t op, int32_t tk, T a, U b) {
  T r{};
  fold_operation(op, tk, &a, &b, &r, 1, 0, 0);
  return r;
}
template <class T>
T unary_op(int32_t op, int32_t tk, T a) {
  T r{};
  fold_operation(op, tk, &a, &a, &r, 1, 0, 0);
  return r;
}
template <class T>
int32_t relation(int32_t op, int32_t tk, T a, T b) {
  int32_t r = -7;
  fold_operation(op, tk, &a, &b, &r, 1, 0, 0);
  return r;
}
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
struct W2 {  // the two words of an INTEGER(8)
  int32_t hi, lo;
};
W2 words(int64_t v) {
  W2 w;
  store_i8(&w, v);
  return w;
}

TEST(FoldKernelTable, RegionsSlotsAndIndexTables) {
  int op = 0, cvt = 0, boz = 0, bad_op = 0, bad_cvt = 0;
  for (int s = 0; s < FOLD_KERNEL_SLOTS; ++s) {
    const FoldKernel& k = fold_kernel_table[s];
    ASSERT_NE(k.name, nullptr) << s;
    EXPECT_EQ((k.op != nullptr) + (k.cvt != nullptr) + (k.boz != nullptr), 1) << s;
    if (s < FOLD_CVT_BASE) EXPECT_NE(k.op, nullptr) << s;
    else if (s < FOLD_BOZ_BASE) EXPECT_NE(k.cvt, nullptr) << s;
    else EXPECT_NE(k.boz, nullptr) << s;
    op += k.op != nullptr;
    cvt += k.cvt != nullptr;
    boz += k.boz != nullptr;
    bad_op += std::string(k.name) == "SemExpBadOperation";
    bad_cvt += std::string(k.name) == "SemExpBadConversion";
  }
  EXPECT_EQ(op, 75);
  EXPECT_EQ(cvt, 121);
  EXPECT_EQ(boz, 33);
  // row 0, column 0 of rows 1-4, the COMPLEX ordering slots, REAL and COMPLEX logical slots
  EXPECT_EQ(bad_op, 15 + 4 + 3 + 6);
  EXPECT_EQ(bad_cvt, 21);
  auto name = [](int s) { return std::string(fold_kernel_table[s].name); };
  EXPECT_EQ(name(15 + 4), "f_num_i8");
  EXPECT_EQ(name(15 + 14), "f_num_i8");
  EXPECT_EQ(name(15 + 13), "f_num_i4");
  EXPECT_EQ(name(30 + 10), "f_equ_z32");
  EXPECT_EQ(name(45 + 7), "f_rel_r16");
  EXPECT_EQ(name(45 + 8), "SemExpBadOperation");
  EXPECT_EQ(name(60 + 4), "f_log_i8");
  EXPECT_EQ(name(60 + 14), "f_log_l8");
  EXPECT_EQ(name(75 + 11 * 2 + 4), "f_cvt_i4_r4");
  EXPECT_EQ(name(75 + 11 * 9 + 9), "f_cvt_z32_z32");
  EXPECT_EQ(name(75 + 11 * 10 + 3), "SemExpBadConversion");
  EXPECT_EQ(name(75 + 11 * 3 + 10), "SemExpBadConversion");
  EXPECT_EQ(name(196), "f_boz_b_i1");
  EXPECT_EQ(name(196 + 11 + 5), "f_boz_o_r8");
  EXPECT_EQ(name(228), "f_boz_z_c");
  const int32_t rows[27] = {0, 0, 1, 1, 1, 1, 1, 0, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 0, 4};
  for (int c = 0; c < 27; ++c) EXPECT_EQ(fold_operator_row[c], rows[c]) << c;
  const std::pair<int32_t, int> columns[] = {{I1, 1}, {0x601, 1}, {I2, 2}, {I4, 3}, {I8, 4}, {R4, 5}, {R8, 6},
                                             {R16, 7}, {Z8, 8}, {Z16, 9}, {0x310, 10}, {0x401, 11}, {0x402, 12},
                                             {L4, 13}, {L8, 14}, {0x501, 0}, {0x900, 0}, {0x700, 0}, {0x800, 0}};
  for (auto [tk, col] : columns) EXPECT_EQ(fold_column_of(tk), col) << std::hex << tk;
  int listed = 0;
  for (uint8_t c : fold_operator_column) listed += c != 0;
  EXPECT_EQ(listed, 15);
}

TEST(FoldKernels, IntegerArithmeticWrapsAndNeverTraps) {
  EXPECT_EQ(binary<int32_t>(PLUS, I4, 2147483647, 1), INT32_MIN);
  EXPECT_EQ(unary_op<int8_t>(UMINUS, I1, -128), -128);
  EXPECT_EQ(binary<int32_t>(SLASH, I4, 7, -2), -3);
  EXPECT_EQ(binary<int32_t>(SLASH, I4, -7, 2), -3);
  EXPECT_EQ(binary<int32_t>(SLASH, I4, INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(binary<int16_t>(SLASH, I2, -32768, -1), -32768);
  EXPECT_EQ(binary<int32_t>(SLASH, I4, 5, 0), 0);
  EXPECT_EQ((binary<int8_t, int32_t>(POW, I1, 2, 8)), 0);
  EXPECT_EQ((binary<int16_t, int32_t>(POW, I2, 3, 2)), 9);
  EXPECT_EQ((binary<int32_t, int32_t>(POW, I4, 0, -1)), 0);
  EXPECT_EQ((binary<int32_t, int32_t>(POW, I4, -1, -3)), -1);
  EXPECT_EQ(binary<int32_t>(STAR, 0x404, 65536, 65536), 0);  // LOGICAL(4) column, INTEGER kernel
}

TEST(FoldKernels, Integer8InTheTwoWordForm) {
  W2 a = words(INT64_MAX), one = words(1), r{};
  fold_operation(PLUS, I8, &a, &one, &r, 1, 0, 0);
  EXPECT_EQ(static_cast<uint32_t>(r.hi), 0x80000000u);
  EXPECT_EQ(r.lo, 0);
  W2 m = words(INT64_MIN), minus1 = words(-1);
  fold_operation(SLASH, I8, &m, &minus1, &r, 1, 0, 0);
  EXPECT_EQ(load_i8(&r), INT64_MIN);
  W2 zero = words(0);
  fold_operation(SLASH, I8, &m, &zero, &r, 1, 0, 0);
  EXPECT_EQ(load_i8(&r), 0);
  W2 big = words(4294967296LL * 3 + 7), seven = words(-7);
  fold_operation(STAR, I8, &big, &seven, &r, 1, 0, 0);
  EXPECT_EQ(load_i8(&r), -(4294967296LL * 3 + 7) * 7);
  int32_t c = -7;
  W2 lo = words(-1), hi = words(4294967296LL);
  fold_operation(LT, I8, &lo, &hi, &c, 1, 0, 0);
  EXPECT_EQ(c, 1);
  fold_operation(EQ, L8, &hi, &hi, &c, 1, 0, 0);
  EXPECT_EQ(c, 1);
  W2 t = words(1), f = words(0);
  r = words(-1);
  fold_operation(AND, L8, &t, &f, &r, 1, 0, 0);
  EXPECT_EQ(r.hi, 0);
  EXPECT_EQ(r.lo, 0);
  fold_operation(NOT, L8, &f, &f, &r, 1, 0, 0);
  EXPECT_EQ(r.hi, 0);
  EXPECT_EQ(r.lo, 1);
  W2 five = words(5);
  fold_operation(NOT, I8, &five, &five, &r, 1, 0, 0);
  EXPECT_EQ(load_i8(&r), ~int64_t{5});
}

TEST(FoldKernels, RealAndComplex) {
  EXPECT_EQ(bits(unary_op<float>(UMINUS, R4, 0.0f)), 0x80000000u);
  EXPECT_EQ(relation<float>(EQ, R4, 0.0f, -0.0f), 1);
  float nan = std::numeric_limits<float>::quiet_NaN();
  for (int32_t op : {LT, LE, GT, GE, EQ}) EXPECT_EQ(relation<float>(op, R4, nan, 1.0f), 0) << op;
  EXPECT_EQ(relation<float>(NE, R4, nan, nan), 1);
  EXPECT_EQ(relation<double>(GE, R8, 2.0, 2.0), 1);
  EXPECT_EQ(bits(binary<double>(SLASH, R8, 1.0, 0.0)), 0x7FF0000000000000u);
  EXPECT_EQ((binary<double, int32_t>(POW, R8, 2.0, -2)), 0.25);
  struct Z { float re, im; };
  Z a{1, 2}, b{3, 4}, r{};
  fold_operation(STAR, Z8, &a, &b, &r, 1, 0, 0);
  EXPECT_EQ(r.re, -5.0f);
  EXPECT_EQ(r.im, 10.0f);
  Z c{1, 0}, d{0, 1};
  fold_operation(SLASH, Z8, &c, &d, &r, 1, 0, 0);
  EXPECT_EQ(r.re, 0.0f);
  EXPECT_EQ(r.im, -1.0f);
  int32_t eq = -7;
  Z e{1, -0.0f}, g{1, 1};
  fold_operation(EQ, Z8, &c, &e, &eq, 1, 0, 0);
  EXPECT_EQ(eq, 1);
  fold_operation(NE, Z8, &c, &g, &eq, 1, 0, 0);
  EXPECT_EQ(eq, 1);
}

TEST(FoldKernels, Real16IsDoubleDouble) {
  qvf_r16 one{1.0, 0.0}, three{3.0, 0.0}, q{};
  uint8_t a[16], b[16], r[16];
  store_r16(a, one);
  store_r16(b, three);
  fold_operation(SLASH, R16, a, b, r, 1, 0, 0);
  q = load_r16(r);
  EXPECT_EQ(bits(q.hi), 0x3FD5555555555555u);
  EXPECT_EQ(bits(q.lo), 0x3C75555555555555u);
  // 1/3 * 3 comes back to 1 exactly; 1/3 widened from REAL(8) does not.
  fold_operation(STAR, R16, r, b, a, 1, 0, 0);
  EXPECT_EQ(load_r16(a).hi, 1.0);
  EXPECT_EQ(load_r16(a).lo, 0.0);
  int32_t lt = -7;
  double third = 1.0 / 3.0;
  uint8_t t8[16];
  fold_convert(5, 6, &third, 1, t8, 1);
  fold_operation(LT, R16, t8, r, &lt, 1, 0, 0);
  EXPECT_EQ(lt, 1);
}

TEST(FoldKernels, LogicalAndBitwise) {
  EXPECT_EQ(unary_op<int32_t>(NOT, L4, 0), 1);
  EXPECT_EQ(unary_op<int32_t>(NOT, L4, 5), 0);
  EXPECT_EQ(unary_op<int32_t>(NOT, I4, 0), -1);
  EXPECT_EQ(binary<int32_t>(EQV, I4, 12, 10), -7);
  EXPECT_EQ(binary<int8_t>(EQV, 0x401, 0, 0), 1);
  EXPECT_EQ(binary<int16_t>(NEQV, 0x402, 1, 1), 0);
}

TEST(FoldKernels, VectorsCountsAndRows) {
  int32_t a[3] = {1, 2, 3}, s = 10, r[4] = {-1, -1, -1, -1};
  fold_operation(PLUS, I4, a, &s, r, 3, 1, 0);
  EXPECT_EQ(r[0], 11);
  EXPECT_EQ(r[2], 13);
  EXPECT_EQ(r[3], -1);
  fold_operation(PLUS, I4, a, &s, r, 0, 1, 0);
  EXPECT_EQ(r[0], 11);
  int32_t count = 1, st = 0, op = EQ;  // an operator of another row writes nothing
  fold_kernel_table[15 + 3].op(a, &s, r, &count, &st, &st, &op);
  EXPECT_EQ(r[0], 11);
  int32_t v = 5;  // the result vector may be the first operand: implied-DO stepping
  fold_operation(PLUS, I4, &v, &s, &v, 1, 0, 0);
  EXPECT_EQ(v, 15);
  float out[3];
  int32_t seven = 7;
  fold_convert(2, 4, &seven, 1, out, 3);
  EXPECT_EQ(out[0], 7.0f);
  EXPECT_EQ(out[2], 7.0f);
  fold_convert(2, 4, a, 3, out, 3);
  EXPECT_EQ(out[1], 2.0f);
}

TEST(FoldKernels, Conversions) {
  auto i4_r4 = [](int32_t v) {
    float f;
    fold_convert(2, 4, &v, 1, &f, 1);
    return f;
  };
  EXPECT_EQ(i4_r4(16777217), 16777216.0f);
  EXPECT_EQ(i4_r4(-16777217), -16777218.0f);
  EXPECT_EQ(i4_r4(16777215), 16777215.0f);
  EXPECT_EQ(i4_r4(INT32_MIN), -2147483648.0f);
  auto r4_int = [](float f, int col) {
    int64_t out = 0x5555;
    fold_convert(4, col, &f, 1, &out, 1);
    return out;
  };
  EXPECT_EQ(static_cast<int32_t>(r4_int(3.0e9f, 2)), INT32_MIN);
  EXPECT_EQ(static_cast<int16_t>(r4_int(3.0e9f, 1)), 0);
  EXPECT_EQ(static_cast<int8_t>(r4_int(300.7f, 0)), 44);
  EXPECT_EQ(static_cast<int32_t>(r4_int(-2.9f, 2)), -2);
  EXPECT_EQ(static_cast<int32_t>(r4_int(std::numeric_limits<float>::quiet_NaN(), 2)), INT32_MIN);
  double m55 = -5.5;
  W2 w{};
  fold_convert(5, 3, &m55, 1, &w, 1);
  EXPECT_EQ(w.hi, -1);
  EXPECT_EQ(w.lo, -5);
  double huge = 1e300;
  fold_convert(5, 3, &huge, 1, &w, 1);
  EXPECT_EQ(load_i8(&w), INT64_MIN);
  W2 top{0, INT32_MIN};
  double d = 0;
  fold_convert(3, 5, &top, 1, &d, 1);
  EXPECT_EQ(d, 2147483648.0);
  int32_t five = 5, minus5 = -5;
  fold_convert(2, 3, &five, 1, &w, 1);
  EXPECT_EQ(w.hi, 0);
  EXPECT_EQ(w.lo, 5);
  fold_convert(2, 3, &minus5, 1, &w, 1);
  EXPECT_EQ(w.hi, -1);
  EXPECT_EQ(w.lo, -5);
  W2 big{1, 258};
  int8_t b = 0;
  fold_convert(3, 0, &big, 1, &b, 1);
  EXPECT_EQ(b, 2);
  struct Z16 { double re, im; } z{};
  fold_convert(2, 8, &minus5, 1, &z, 1);
  EXPECT_EQ(z.re, -5.0);
  EXPECT_EQ(bits(z.im), 0u);
  float f = 0;
  Z16 z2{2.5, 7.0};
  fold_convert(8, 4, &z2, 1, &f, 1);
  EXPECT_EQ(f, 2.5f);
  uint8_t q[16];
  W2 i8 = words(INT64_MAX);
  fold_convert(3, 6, &i8, 1, q, 1);
  W2 back{};
  fold_convert(6, 3, q, 1, &back, 1);
  EXPECT_EQ(load_i8(&back), INT64_MAX);
}

TEST(FoldKernels, FillersStopTheCompiler) {
  int32_t x = 0, n = 1;
  EXPECT_EXIT(fold_kernel_table[0].op(&x, &x, &x, &n, &n, &n, &n), testing::ExitedWithCode(255),
              "BAD eval operation");
  EXPECT_EXIT(fold_kernel_table[75 + 10].cvt(&x, &n, &x, &n), testing::ExitedWithCode(255),
              "BAD conversion operation to or from character");
}

}  // namespace
