// Literal conversion: INTEGER digits, typeless digits into every target,
// REAL texts, and implied-DO iteration counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sema/fold/kernels.h"
#include "sema/fold/literals.h"
#include "sema/semfold.h"

namespace {

struct Int8Result {
  int32_t hi, lo, status;
};
Int8Result int8(const std::string& digits) {
  Int8Result r{-7, -7, -7};
  int32_t w[2], n = static_cast<int32_t>(digits.size());
  text_to_int8(digits.c_str(), &n, w, &r.status);
  r.hi = w[0];
  r.lo = w[1];
  return r;
}

TEST(LiteralConversion, IntegerDigitsIntoInteger8) {
  struct Case {
    const char* digits;
    int32_t hi, lo, status;
  } cases[] = {
      {"9223372036854775807", 0x7fffffff, -1, 0},
      {"9223372036854775808", INT32_MIN, 0, 2},
      {"9223372036854775809", 0x7fffffff, -1, 3},
      {"18446744073709551616", 0x7fffffff, -1, 3},
      {"0", 0, 0, 0},
      {"4294967301", 1, 5, 0},
  };
  for (const Case& c : cases) {
    Int8Result r = int8(c.digits);
    EXPECT_EQ(r.hi, c.hi) << c.digits;
    EXPECT_EQ(r.lo, c.lo) << c.digits;
    EXPECT_EQ(r.status, c.status) << c.digits;
  }
}

// The bytes a typeless-literal kernel writes into a target of `size` bytes
// (radix row 0 binary, 1 octal, 2 hexadecimal; value column).
std::vector<uint8_t> kernel(int row, int column, const std::string& digits, int32_t size, int32_t* status) {
  std::vector<uint8_t> out(static_cast<size_t>(size), 0xEE);
  int32_t n = static_cast<int32_t>(digits.size());
  fold_kernel_table[FOLD_BOZ_BASE + 11 * row + column].boz(digits.c_str(), &n, out.data(), &size, status);
  return out;
}
std::vector<uint8_t> packer(const std::string& digits, int32_t size, int32_t* status) {
  std::vector<uint8_t> out(static_cast<size_t>(size), 0xEE);
  int32_t n = static_cast<int32_t>(digits.size());
  boz_hex_to_bytes(digits.c_str(), &n, out.data(), &size, status);
  return out;
}
template <class T>
T as(const std::vector<uint8_t>& v) {
  T t;
  std::memcpy(&t, v.data(), sizeof t);
  return t;
}

TEST(LiteralConversion, TypelessKernelsIntoNumbers) {
  struct Case {
    int row, column;
    const char* digits;
    int32_t size;
    int64_t value;  // the target read as a signed integer of its size
    int32_t status;
  } cases[] = {
      {2, 0, "FF", 1, -1, 0},        {2, 0, "1FF", 1, -1, 1},      {2, 0, "00FF", 1, -1, 0},
      {1, 0, "377", 1, -1, 0},       {1, 0, "777", 1, -1, 1},      {0, 2, "101", 4, 5, 0},
      {2, 2, "FFFFFFFF", 4, -1, 0},  {2, 1, "12345", 2, 0x2345, 1}, {0, 1, "101", 2, 5, 0},
      {2, 4, "3F800000", 4, 0x3F800000, 0},
  };
  for (const Case& c : cases) {
    int32_t status = -7;
    std::vector<uint8_t> out = kernel(c.row, c.column, c.digits, c.size, &status);
    int64_t v = c.size == 1 ? as<int8_t>(out) : c.size == 2 ? as<int16_t>(out) : as<int32_t>(out);
    EXPECT_EQ(v, c.value) << c.digits;
    EXPECT_EQ(status, c.status) << c.digits;
  }
  int32_t status = -7;
  std::vector<uint8_t> z8 = kernel(2, 7, "3F80000000000000", 8, &status);
  EXPECT_EQ(as<float>(z8), 1.0f);
  EXPECT_EQ(as<float>(std::vector<uint8_t>(z8.begin() + 4, z8.end())), 0.0f);
  EXPECT_EQ(status, 0);
  std::vector<uint8_t> r8 = kernel(2, 5, "3FF0000000000000", 8, &status);
  EXPECT_EQ(as<double>(r8), 1.0);
  std::vector<uint8_t> i8 = kernel(2, 3, "123456789", 8, &status);
  EXPECT_EQ(load_i8(i8.data()), 0x123456789LL);
  std::vector<uint8_t> z16 = kernel(2, 8, "3FF00000000000004000000000000000", 16, &status);
  EXPECT_EQ(as<double>(z16), 1.0);
  EXPECT_EQ(as<double>(std::vector<uint8_t>(z16.begin() + 8, z16.end())), 2.0);
  EXPECT_EQ(status, 0);
  std::vector<uint8_t> r16 = kernel(2, 6, "3FF00000000000003C90000000000000", 16, &status);
  EXPECT_EQ(load_r16(r16.data()).hi, 1.0);
  EXPECT_EQ(load_r16(r16.data()).lo, 0x1p-54);
  kernel(2, 6, "13FF00000000000003C90000000000000", 16, &status);
  EXPECT_EQ(status, 1);
}

TEST(LiteralConversion, TypelessIntoCharacters) {
  int32_t status = -7;
  EXPECT_EQ(kernel(2, 10, "41", 3, &status), (std::vector<uint8_t>{'A', ' ', ' '}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(packer("41", 3, &status), (std::vector<uint8_t>{0, 0, 'A'}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kernel(2, 10, "4142", 1, &status), (std::vector<uint8_t>{'B'}));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(packer("4142", 1, &status), (std::vector<uint8_t>{'B'}));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(kernel(2, 10, "0041", 1, &status), (std::vector<uint8_t>{'A'}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(packer("0041", 1, &status), (std::vector<uint8_t>{'A'}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kernel(2, 10, "", 2, &status), (std::vector<uint8_t>{0, ' '}));
  EXPECT_EQ(packer("", 2, &status), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(packer("414", 2, &status), (std::vector<uint8_t>{0x04, 0x14}));
}

TEST(LiteralConversion, RealTexts) {
  float f = -1;
  text_to_real4("1.5e0", 5, &f);
  EXPECT_EQ(f, 1.5f);
  double d = -1;
  text_to_real8("0.1D0", 5, &d);
  EXPECT_EQ(d, 0.1);
  text_to_real8("2.5d-3 ", 7, &d);
  EXPECT_EQ(d, 2.5e-3);
  uint8_t q[16];
  text_to_real16("0.1Q0", 5, q);
  qvf_r16 v = load_r16(q);
  uint64_t hi, lo;
  std::memcpy(&hi, &v.hi, 8);
  std::memcpy(&lo, &v.lo, 8);
  EXPECT_EQ(hi, 0x3FB999999999999Au);
  EXPECT_EQ(lo, 0xBC5999999999999Au);
  text_to_real16("-1.23456789012345678901234567890", 32, q);
  v = load_r16(q);
  std::memcpy(&hi, &v.hi, 8);
  std::memcpy(&lo, &v.lo, 8);
  EXPECT_EQ(hi, 0xBFF3C0CA428C59FBu);
  EXPECT_EQ(lo, 0xBC9C69EF85ADAD51u);
}

TEST(LiteralConversion, TripCounts) {
  struct Case {
    double start, end, step;
    int32_t count;
  } cases[] = {{1, 10, 1, 10}, {1, 10, 2, 5}, {1, 1, 1, 1}, {10, 1, 1, 0}, {10, 1, -1, 10},
               {0, 3.0e9, 1, -1}, {1, 5, 0, 0}};
  for (const Case& c : cases) {
    int32_t n = -7;
    trip_count_r8(&c.start, &c.end, &c.step, &n);
    EXPECT_EQ(n, c.count) << c.start << " " << c.end << " " << c.step;
  }
  float a = 1, b = 2147483648.0f, s = 1;
  int32_t n = -7;
  trip_count_r4(&a, &b, &s, &n);
  EXPECT_EQ(n, -1);
  uint8_t i8[3][8];
  store_i8(i8[0], 1);
  store_i8(i8[1], 10);
  store_i8(i8[2], 3);
  f_lus_i8(i8[0], i8[1], i8[2], &n);
  EXPECT_EQ(n, 4);
  store_i8(i8[0], 0);
  store_i8(i8[1], 4294967296LL);
  store_i8(i8[2], 1);
  f_lus_i8(i8[0], i8[1], i8[2], &n);
  EXPECT_EQ(n, -1);
  uint8_t r16[3][16];
  store_r16(r16[0], {10, 0});
  store_r16(r16[1], {1, 0});
  store_r16(r16[2], {-1, 0});
  f_lus_r16(r16[0], r16[1], r16[2], &n);
  EXPECT_EQ(n, 10);
}

}  // namespace
