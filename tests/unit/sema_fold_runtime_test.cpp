// The run-time library's element operations that folding calls, at the
// edges where a naive operation would trap or be undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/ops/qvfops.h"

namespace {

// The run-time functions take their operands by address, so these four wrappers turn a literal
// into a named parameter that has one.
int32_t shift(int32_t i, int32_t s) { return qvf_ishft(&i, &s); }
int32_t bits(int32_t i, int32_t p, int32_t l) { return qvf_ibits(&i, &p, &l); }
int32_t rotate(int32_t i, int32_t s, int32_t n) { return qvf_ishftc(&i, &s, &n); }
int32_t power(int32_t b, int32_t e) { return qvf_pow_i4(&b, &e); }

TEST(RuntimeOps, BitsAndShifts) {
  EXPECT_EQ(shift(1, 3), 8);
  // A negative count shifts right and fills with zeros, not with the sign: 0xFFFFFFFF moved 28
  // places leaves 0xF, which is 15.
  EXPECT_EQ(shift(-1, -28), 15);
  // A shift by the full width of 32 is undefined in C++, so the library must give 0 itself, in
  // both directions.
  EXPECT_EQ(shift(1, 32), 0);
  EXPECT_EQ(shift(-1, -32), 0);
  EXPECT_EQ(shift(1, 31), INT32_MIN);
  EXPECT_EQ(bits(0x1FF, 0, 8), 0xFF);
  EXPECT_EQ(bits(-1, 0, 32), -1);
  EXPECT_EQ(bits(0xF0, 4, 4), 0xF);
  // Only the lowest 4 bits take part: bit 0 moves right, wraps round to bit 3 and gives 8.
  EXPECT_EQ(rotate(0x1, -1, 4), 0x8);
  EXPECT_EQ(rotate(0x12345678, 8, 32), 0x34567812);
  // The four rotated bits are all zero here, and the bits above them must stay as they were.
  EXPECT_EQ(rotate(0x70, 1, 4), 0x70);
}

TEST(RuntimeOps, IntegerPowersAndRemainders) {
  EXPECT_EQ(power(2, 10), 1024);
  EXPECT_EQ(power(2, 31), INT32_MIN);
  EXPECT_EQ(power(0, -2), 0);
  EXPECT_EQ(power(2, -1), 0);
  // INT32_MIN has no positive counterpart in 32 bits, so the exponent cannot simply be negated; it
  // is even, hence 1.
  EXPECT_EQ(power(-1, INT32_MIN), 1);
  EXPECT_EQ(power(0, 0), 1);
  int32_t a = INT32_MIN, m1 = -1, z = 0, seven = -7, three = 3;
  // The quotient would be 2147483648, which overflows, so a plain % is undefined although the
  // remainder is 0.
  EXPECT_EQ(qvf_modulo_i4(&a, &m1), 0);
  EXPECT_EQ(qvf_modulo_i4(&a, &z), 0);
  // The result takes the sign of the divisor: -7 = -3 * 3 + 2, where % would give -1.
  EXPECT_EQ(qvf_modulo_i4(&seven, &three), 2);
  int32_t b = 5, c = INT32_MIN;
  EXPECT_EQ(qvf_sign_i4(&c, &b), INT32_MIN);
  EXPECT_EQ(qvf_dim_i4(&b, &c), INT32_MIN + 5);  // wraps, never traps
  double x = -7.5, p = 2.0, zero = 0.0;
  EXPECT_EQ(qvf_modulo_r8(&x, &p), 0.5);
  EXPECT_EQ(qvf_mod_r8(&x, &p), -1.5);
  EXPECT_EQ(qvf_mod_r8(&x, &zero), 0.0);
}

TEST(RuntimeOps, RoundingAndKinds) {
  float h = 2.5f, big = 3.0e9f, nan = std::numeric_limits<float>::quiet_NaN();
  // Halves round away from zero; rounding to even would give 2.
  EXPECT_EQ(qvf_nint_r4(&h), 3);
  EXPECT_EQ(qvf_nint_r4(&big), INT32_MIN);
  EXPECT_EQ(qvf_nint_r4(&nan), INT32_MIN);
  double m = -2.5;
  EXPECT_EQ(qvf_anint_r8(&m), -3.0);
  EXPECT_EQ(qvf_aint_r8(&m), -2.0);
  int32_t r = 9, r19 = 19;
  EXPECT_EQ(qvf_selected_int_kind(&r), 4);
  EXPECT_EQ(qvf_selected_int_kind(&r19), -1);
  int32_t p6 = 6, p20 = 20, p40 = 40, r400 = 400, r300 = 300;
  EXPECT_EQ(qvf_selected_real_kind(&p6, nullptr), 4);
  EXPECT_EQ(qvf_selected_real_kind(&p20, nullptr), 16);
  EXPECT_EQ(qvf_selected_real_kind(nullptr, &r300), 8);
  // The failure codes tell what cannot be met: -1 the precision, -2 the range, -3 both. A null
  // pointer stands for an omitted argument.
  EXPECT_EQ(qvf_selected_real_kind(&p40, nullptr), -1);
  EXPECT_EQ(qvf_selected_real_kind(nullptr, &r400), -2);
  EXPECT_EQ(qvf_selected_real_kind(&p40, &r400), -3);
}

TEST(RuntimeOps, Characters) {
  int32_t l2 = 2, l3 = 3, l0 = 0, back = 1, fwd = 0;
  EXPECT_EQ(qvf_char_cmp("ab", &l2, "ab ", &l3), 0);
  EXPECT_LT(qvf_char_cmp("ab", &l2, "abc", &l3), 0);
  char t[3];
  qvf_char_assign(t, &l3, "xy", &l2);
  EXPECT_EQ(std::string(t, 3), "xy ");
  int32_t ls = 6;
  EXPECT_EQ(qvf_index("abcabc", "bc", &fwd, &ls, &l2, &l0), 2);
  EXPECT_EQ(qvf_index("abcabc", "bc", &back, &ls, &l2, &l0), 5);
  // An empty substring searched for from the back is found just past the end, at 6 + 1.
  EXPECT_EQ(qvf_index("abcabc", "", &back, &ls, &l0, &l0), 7);
  EXPECT_EQ(qvf_index("ab", "abc", &fwd, &l2, &l3, &l0), 0);
}

TEST(RuntimeOps, InternalReadOfReals) {
  auto read8 = [](const char* text) {
    int32_t n = static_cast<int32_t>(std::strlen(text)), kind = 8, size = 8;
    // The start value matches no expected result, so a read that stores nothing fails the test
    // instead of passing as 0.0.
    double d = -99;
    qvf_ird_begin(text, &n);
    qvf_ird_real(&d, &kind, &size);
    qvf_ird_end();
    return d;
  };
  EXPECT_EQ(read8("  1.25  "), 1.25);
  EXPECT_EQ(read8("-3d2"), -300.0);
  EXPECT_EQ(read8("1.0q0,"), 1.0);
  EXPECT_EQ(read8("1.0x"), 0.0);
  EXPECT_EQ(read8(""), 0.0);
}

}  // namespace
