// The elemental evaluators and their table: the table's shape and maps, the
// edge cases of each family, and the 8-byte INTEGER, REAL(16) and
// COMPLEX(32) columns, the exact REAL(8) product and the searches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/ops/qrlelem.h"
#include "runtime/ops/qvfops.h"
#include "sema/intrin/intfold.h"

namespace {

// Operand vectors of raw bytes.
template <class T>
std::vector<uint8_t> bytes_of(std::initializer_list<T> values) {
  std::vector<uint8_t> out(values.size() * sizeof(T));
  size_t i = 0;
  for (T v : values) memcpy(out.data() + sizeof(T) * i++, &v, sizeof(T));
  return out;
}
// INTEGER(8) in the value table's form: the high word first.
std::vector<uint8_t> i8_of(std::initializer_list<int64_t> values) {
  std::vector<uint8_t> out(8 * values.size());
  size_t at = 0;
  for (int64_t v : values) {
    uint32_t hi = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32), lo = static_cast<uint32_t>(v);
    memcpy(out.data() + at, &hi, 4);
    memcpy(out.data() + at + 4, &lo, 4);
    at += 8;
  }
  return out;
}
int64_t i8_at(const std::vector<uint8_t>& r, int k) {
  uint32_t hi, lo;
  memcpy(&hi, r.data() + 8 * k, 4);
  memcpy(&lo, r.data() + 8 * k + 4, 4);
  return static_cast<int64_t>((static_cast<uint64_t>(hi) << 32) | lo);
}
template <class T>
T at(const std::vector<uint8_t>& r, int k) {
  T v;
  memcpy(&v, r.data() + sizeof(T) * k, sizeof(T));
  return v;
}

// Runs an evaluator over n elements; result size bytes per element.
std::vector<uint8_t> run(qrl_eval_fn f, int32_t n, int size, const std::vector<uint8_t>& a, int32_t sa,
                         const std::vector<uint8_t>& b = {}, int32_t sb = 0, const std::vector<uint8_t>& d = {},
                         int32_t sd = 0) {
  std::vector<uint8_t> r(static_cast<size_t>(n > 0 ? n : 0) * size + 8, 0xEE);
  f(r.data(), &n, a.data(), &sa, b.empty() ? nullptr : b.data(), &sb, d.empty() ? nullptr : d.data(), &sd);
  return r;
}

TEST(ElementalTable, ShapeMapsAndEmptyColumns) {
  EXPECT_EQ(EVAL_ROW_COUNT, 37);
  EXPECT_EQ(EVAL_SEARCH_COUNT, 3);
  // Every INTEGER row has four columns, every REAL or COMPLEX row three,
  // DPROD two; the fourth column of the real rows is empty.
  for (int r = 0; r < EVAL_ROW_COUNT; ++r) {
    EvalRow row = static_cast<EvalRow>(r);
    int filled = 0;
    for (int c = 0; c < EVAL_COLUMNS; ++c) filled += elemental_eval_table.rows[r][c] != nullptr;
    int want = row == EVAL_DPROD ? 2 : eval_row_uses_real_map(row) ? 3 : 4;
    EXPECT_EQ(filled, want) << "row " << r;
  }
  EXPECT_EQ(elemental_eval_table.rows[EVAL_ABS_INT][3], &qrl_abs_i8);
  EXPECT_EQ(elemental_eval_table.rows[EVAL_DPROD][1], &qrl_qprod);
  EXPECT_EQ(elemental_eval_table.rows[EVAL_NINT_2][3], &qrl_nint2_i8);
  const int8_t ints[9] = {0, 0, 1, 0, 2, 0, 0, 0, 3};
  EXPECT_EQ(memcmp(int_kind_column, ints, 9), 0);
  EXPECT_EQ(real_kind_column[4], 0);
  EXPECT_EQ(real_kind_column[8], 1);
  EXPECT_EQ(real_kind_column[16], 2);
  EXPECT_EQ(eval_entry(EVAL_ABS_INT, 8), &qrl_abs_i8);
  EXPECT_EQ(eval_entry(EVAL_ABS_REAL, 16), &qrl_abs_r16);
  // A kind byte beyond a map has no evaluator.
  EXPECT_EQ(eval_entry(EVAL_ABS_INT, 9), nullptr);
  EXPECT_EQ(eval_entry(EVAL_ABS_REAL, 17), nullptr);
  // The searches by half the default INTEGER size: slots 0 and 3 empty.
  EXPECT_EQ(search_entry(EVAL_SEARCH_INDEX, 2), &qrl_index_i2);
  EXPECT_EQ(search_entry(EVAL_SEARCH_SCAN, 4), &qrl_scan_i4);
  EXPECT_EQ(search_entry(EVAL_SEARCH_VERIFY, 8), &qrl_verify_i8);
  EXPECT_EQ(search_entry(EVAL_SEARCH_INDEX, 1), nullptr);
  EXPECT_EQ(search_entry(EVAL_SEARCH_INDEX, 6), nullptr);
}

TEST(Elemental, CountZeroWritesNothingAndScalarsBroadcast) {
  auto r = run(qrl_iand_i4, 0, 4, bytes_of<int32_t>({1}), 0, bytes_of<int32_t>({1}), 0);
  EXPECT_EQ(r[0], 0xEE);
  r = run(qrl_max_i4, 3, 4, bytes_of<int32_t>({5}), 0, bytes_of<int32_t>({1, 9, 2}), 1);
  EXPECT_EQ(at<int32_t>(r, 0), 5);
  EXPECT_EQ(at<int32_t>(r, 1), 9);
  EXPECT_EQ(at<int32_t>(r, 2), 5);
  EXPECT_EQ(r[12], 0xEE);
}

// One-element cases of the integer families: evaluator, kind width, I, the
// second and third operand (4-byte for positions and shifts), the result.
enum Second { KIND, POS, LOGICAL };  // J of I's kind; 4-byte J; 4-byte J and a logical result
struct IntCase {
  const char* what;
  qrl_eval_fn f;
  int width;
  Second second;
  int64_t i;
  int64_t j;
  int32_t third;
  int64_t want;
};

std::vector<uint8_t> int_vector(int width, int64_t v) {
  if (width == 8) return i8_of({v});
  std::vector<uint8_t> out(static_cast<size_t>(width));
  memcpy(out.data(), &v, static_cast<size_t>(width));
  return out;
}
int64_t int_result(const std::vector<uint8_t>& r, int width) {
  switch (width) {
    case 1: return at<int8_t>(r, 0);
    case 2: return at<int16_t>(r, 0);
    case 4: return at<int32_t>(r, 0);
    default: return i8_at(r, 0);
  }
}

TEST(Elemental, IntegerFamilies) {
  const IntCase cases[] = {
      {"ABS(-128_1)", qrl_abs_i1, 1, KIND, -128, 0, 0, -128},
      {"ABS(-5_8)", qrl_abs_i8, 8, KIND, -5, 0, 0, 5},
      {"IAND i8", qrl_iand_i8, 8, KIND, 0x0F0000000FLL, 0xFF000000FFLL, 0, 0x0F0000000FLL},
      {"NOT i8", qrl_not_i8, 8, KIND, 0, 0, 0, -1},
      {"ISHFT(1,3)", qrl_ishft_i4, 4, POS, 1, 3, 0, 8},
      {"ISHFT(-1_2,-1)", qrl_ishft_i2, 2, POS, -1, -1, 0, -1},
      {"ISHFT(1_8,40)", qrl_ishft_i8, 8, POS, 1, 40, 0, int64_t{1} << 40},
      {"ISHFTC(1_2,-1)", qrl_ishftc_i2, 2, POS, 1, -1, 16, -32768},
      {"ISHFTC i8", qrl_ishftc_i8, 8, POS, 1, -1, 64, INT64_MIN},
      {"IBITS i8", qrl_ibits_i8, 8, POS, int64_t{0xAB} << 36, 36, 8, 0xAB},
      {"RSHIFT(-8,1)", qrl_rshift_i4, 4, POS, -8, 1, 0, -4},
      {"RSHIFT(-1,40)", qrl_rshift_i4, 4, POS, -1, 40, 0, -1},
      {"RSHIFT(-1_8,100)", qrl_rshift_i8, 8, POS, -1, 100, 0, -1},
      {"BTEST(-1_2,20)", qrl_btest_i2, 2, LOGICAL, -1, 20, 0, 1},
      {"BTEST(1,32)", qrl_btest_i4, 4, LOGICAL, -1, 32, 0, 0},
      {"BTEST(1_8,40)", qrl_btest_i8, 8, LOGICAL, int64_t{1} << 40, 40, 0, 1},
      {"IBSET(5,40)", qrl_ibset_i4, 4, POS, 5, 40, 0, 5},
      {"IBSET(0,-1)", qrl_ibset_i4, 4, POS, 0, -1, 0, INT32_MIN},
      {"IBCLR(-1_8,63)", qrl_ibclr_i8, 8, POS, -1, 63, 0, INT64_MAX},
      {"MOD(7,0)", qrl_mod_i4, 4, KIND, 7, 0, 0, 0},
      {"MOD(-7,2)", qrl_mod_i4, 4, KIND, -7, 2, 0, -1},
      {"MOD(most negative,-1)", qrl_mod_i4, 4, KIND, INT32_MIN, -1, 0, 0},
      {"MOD(-7_8,2)", qrl_mod_i8, 8, KIND, -7, 2, 0, -1},
      {"MODULO(-7,2)", qrl_modulo_i4, 4, KIND, -7, 2, 0, 1},
      {"MODULO(-7_1,2)", qrl_modulo_i1, 1, KIND, -7, 2, 0, 1},
      {"MODULO(7_8,-2)", qrl_modulo_i8, 8, KIND, 7, -2, 0, -1},
      {"DIM(5_8,3)", qrl_dim_i8, 8, KIND, 5, 3, 0, 2},
      {"SIGN(5_8,-1)", qrl_sign_i8, 8, KIND, 5, -1, 0, -5},
      {"MAX i8", qrl_max_i8, 8, KIND, int64_t{1} << 40, 3, 0, int64_t{1} << 40},
      {"MIN i1", qrl_min_i1, 1, KIND, -3, 4, 0, -3},
      // ILEN: the bit length of I, of NOT I when negative; LEADZ: leading
      // zeros in the kind's width.
      {"ILEN(5)", qrl_ilen_i4, 4, KIND, 5, 0, 0, 3},
      {"ILEN(-1)", qrl_ilen_i4, 4, KIND, -1, 0, 0, 0},
      {"ILEN(-8)", qrl_ilen_i4, 4, KIND, -8, 0, 0, 3},
      {"ILEN(0_8)", qrl_ilen_i8, 8, KIND, 0, 0, 0, 0},
      {"LEADZ(1_1)", qrl_leadz_i1, 1, KIND, 1, 0, 0, 7},
      {"LEADZ(-1_2)", qrl_leadz_i2, 2, KIND, -1, 0, 0, 0},
      {"LEADZ(0)", qrl_leadz_i4, 4, KIND, 0, 0, 0, 32},
      {"LEADZ(1_8)", qrl_leadz_i8, 8, KIND, 1, 0, 0, 63},
  };
  for (const IntCase& c : cases) {
    auto b = c.second != KIND ? bytes_of<int32_t>({static_cast<int32_t>(c.j)}) : int_vector(c.width, c.j);
    auto r = run(c.f, 1, c.width, int_vector(c.width, c.i), 0, b, 0, bytes_of<int32_t>({c.third}), 0);
    EXPECT_EQ(c.second == LOGICAL ? at<int32_t>(r, 0) : int_result(r, c.width), c.want) << c.what;
  }
}

TEST(Elemental, RealFamilies) {
  const float nan = std::nanf("");
  // MAX and MIN take B when A is a NaN, keep A when B is; a tie keeps A.
  auto r = run(qrl_max_r4, 1, 4, bytes_of<float>({1.0f}), 0, bytes_of<float>({nan}), 0);
  EXPECT_TRUE(std::isnan(at<float>(r, 0)));
  r = run(qrl_max_r4, 1, 4, bytes_of<float>({nan}), 0, bytes_of<float>({1.0f}), 0);
  EXPECT_EQ(at<float>(r, 0), 1.0f);
  r = run(qrl_min_r8, 1, 8, bytes_of<double>({std::nan("")}), 0, bytes_of<double>({2.0}), 0);
  EXPECT_EQ(at<double>(r, 0), 2.0);
  r = run(qrl_max_r4, 1, 4, bytes_of<float>({-0.0f}), 0, bytes_of<float>({0.0f}), 0);
  EXPECT_TRUE(std::signbit(at<float>(r, 0)));
  r = run(qrl_abs_r4, 1, 4, bytes_of<float>({-0.0f}), 0);
  EXPECT_FALSE(std::signbit(at<float>(r, 0)));
  r = run(qrl_mod_r4, 1, 4, bytes_of<float>({5.0f}), 0, bytes_of<float>({-0.0f}), 0);
  EXPECT_EQ(at<float>(r, 0), 0.0f);
  EXPECT_FALSE(std::signbit(at<float>(r, 0)));
  // DPROD is the exact product.
  float x = 1.0f + 0x1p-20f;
  r = run(qrl_dprod, 1, 8, bytes_of<float>({x}), 0, bytes_of<float>({x}), 0);
  EXPECT_EQ(at<double>(r, 0), 1.0 + 0x1p-19 + 0x1p-40);
  // AINT(-0.0) and AINT(-0.5) give +0; NINT of 300.0 into INTEGER(1)
  // keeps the low byte.
  auto t = run(qrl_2aint_r4, 2, 8, bytes_of<float>({-0.0f, -0.5f}), 1);
  r = run(qrl_aint2_r4, 2, 4, t, 1);
  EXPECT_FALSE(std::signbit(at<float>(r, 0)));
  EXPECT_FALSE(std::signbit(at<float>(r, 1)));
  t = run(qrl_2nint_r4, 1, 4, bytes_of<float>({300.0f}), 0);
  r = run(qrl_nint2_i1, 1, 1, t, 0);
  EXPECT_EQ(at<int8_t>(r, 0), 44);
  // CONJG: a zero imaginary part gives +0; an infinite real part stays.
  r = run(qrl_conjg_z8, 1, 8, bytes_of<float>({1.0f, 0.0f}), 0);
  EXPECT_EQ(at<float>(r, 0), 1.0f);
  EXPECT_FALSE(std::signbit(at<float>(r, 1)));
  r = run(qrl_conjg_z16, 1, 16, bytes_of<double>({INFINITY, 2.0}), 0);
  EXPECT_EQ(at<double>(r, 0), INFINITY);
  EXPECT_EQ(at<double>(r, 1), -2.0);
  r = run(qrl_abs_z8, 1, 4, bytes_of<float>({3.0f, 4.0f}), 0);
  EXPECT_EQ(at<float>(r, 0), 5.0f);
  r = run(qrl_aimag_z16, 1, 8, bytes_of<double>({1.0, -7.5}), 0);
  EXPECT_EQ(at<double>(r, 0), -7.5);
}

// REAL(16) and COMPLEX(32) as double-doubles: (hi, lo) pairs.
std::vector<uint8_t> dd(std::initializer_list<double> parts) { return bytes_of<double>(parts); }

TEST(Elemental, Real16AndComplex32Columns) {
  // 1 + 2^-70 keeps its small part through ABS, MAX and MOD.
  auto r = run(qrl_abs_r16, 1, 16, dd({-1.0, -0x1p-70}), 0);
  EXPECT_EQ(at<double>(r, 0), 1.0);
  EXPECT_EQ(at<double>(r, 1), 0x1p-70);
  r = run(qrl_max_r16, 1, 16, dd({1.0, 0x1p-70}), 0, dd({1.0, 0x1p-80}), 0);
  EXPECT_EQ(at<double>(r, 1), 0x1p-70);
  r = run(qrl_min_r16, 1, 16, dd({1.0, 0.0}), 0, dd({std::nan(""), 0.0}), 0);
  EXPECT_TRUE(std::isnan(at<double>(r, 0)));
  r = run(qrl_mod_r16, 1, 16, dd({7.0, 0.0}), 0, dd({2.0, 0.0}), 0);
  EXPECT_EQ(at<double>(r, 0), 1.0);
  r = run(qrl_modulo_r16, 1, 16, dd({-7.0, 0.0}), 0, dd({2.0, 0.0}), 0);
  EXPECT_EQ(at<double>(r, 0), 1.0);
  r = run(qrl_sign_r16, 1, 16, dd({2.0, 0x1p-60}), 0, dd({-1.0, 0.0}), 0);
  EXPECT_EQ(at<double>(r, 0), -2.0);
  EXPECT_EQ(at<double>(r, 1), -0x1p-60);
  r = run(qrl_dim_r16, 1, 16, dd({3.0, 0x1p-60}), 0, dd({1.0, 0.0}), 0);
  EXPECT_EQ(at<double>(r, 0), 2.0);
  EXPECT_EQ(at<double>(r, 1), 0x1p-60);
  // AINT of 2.5 - 2^-60 is 2, of 2^60 + 1.5 is 2^60 + 1.
  auto t = run(qrl_2aint_r16, 2, 16, dd({2.5, -0x1p-60, 0x1p60, 1.5}), 1);
  r = run(qrl_aint2_r16, 2, 16, t, 1);
  EXPECT_EQ(at<double>(r, 0), 2.0);
  EXPECT_EQ(at<double>(r, 2), 0x1p60);
  EXPECT_EQ(at<double>(r, 3), 1.0);
  // ANINT: 2.5 - 2^-60 rounds down, 2.5 up; NINT of REAL(16) into
  // INTEGER(8) beyond the 4-byte range.
  t = run(qrl_2anint_r16, 2, 16, dd({2.5, -0x1p-60, -2.5, 0.0}), 1);
  r = run(qrl_anint2_r16, 2, 16, t, 1);
  EXPECT_EQ(at<double>(r, 0), 2.0);
  EXPECT_EQ(at<double>(r, 2), -3.0);
  t = run(qrl_2nint_r16, 1, 8, dd({0x1p40, 0.5}), 0);
  r = run(qrl_nint2_i8, 1, 8, t, 0);
  EXPECT_EQ(i8_at(r, 0), (int64_t{1} << 40) + 1);
  // COMPLEX(32): ABS of (3, 4) is 5; AIMAG and CONJG by parts.
  r = run(qrl_abs_z32, 1, 16, dd({3.0, 0.0, 4.0, 0.0}), 0);
  EXPECT_EQ(at<double>(r, 0), 5.0);
  EXPECT_EQ(at<double>(r, 1), 0.0);
  r = run(qrl_aimag_z32, 1, 16, dd({1.0, 0.0, 4.0, 0x1p-70}), 0);
  EXPECT_EQ(at<double>(r, 0), 4.0);
  EXPECT_EQ(at<double>(r, 1), 0x1p-70);
  r = run(qrl_conjg_z32, 1, 32, dd({1.0, 0x1p-70, 0.0, 0.0}), 0);
  EXPECT_EQ(at<double>(r, 1), 0x1p-70);
  EXPECT_FALSE(std::signbit(at<double>(r, 2)));
  // The REAL(8) product in REAL(16) is exact.
  double x = 1.0 + 0x1p-30;
  r = run(qrl_qprod, 1, 16, bytes_of<double>({x}), 0, bytes_of<double>({x}), 0);
  EXPECT_EQ(at<double>(r, 0), 1.0 + 0x1p-29);
  EXPECT_EQ(at<double>(r, 1), 0x1p-60);
}

// The searches: R, N, STRING, LEN1, INC1, SET, LEN2, INC2, BACK, INCB.
std::vector<int64_t> search(qrl_search_fn f, int width, int32_t n, const char* string, int32_t len1, int32_t inc1,
                            const char* set, int32_t len2, int32_t inc2, std::vector<int32_t> back = {},
                            int32_t incb = 0) {
  std::vector<uint8_t> r(static_cast<size_t>(n) * width + 8, 0xEE);
  f(r.data(), &n, string, &len1, &inc1, set, &len2, &inc2, back.empty() ? nullptr : back.data(),
    back.empty() ? nullptr : &incb);
  std::vector<int64_t> out;
  for (int k = 0; k < n; ++k) out.push_back(width == 8 ? i8_at(r, k) : width == 2 ? at<int16_t>(r, k) : at<int32_t>(r, k));
  return out;
}

TEST(Elemental, StringSearches) {
  EXPECT_EQ(search(qrl_index_i4, 4, 1, "abcabc", 6, 0, "bc", 2, 0), std::vector<int64_t>{2});
  EXPECT_EQ(search(qrl_index_i4, 4, 1, "abcabc", 6, 0, "bc", 2, 0, {1}), std::vector<int64_t>{5});
  EXPECT_EQ(search(qrl_scan_i4, 4, 1, "abc", 3, 0, "c", 1, 0), std::vector<int64_t>{3});
  EXPECT_EQ(search(qrl_scan_i2, 2, 1, "abcb", 4, 0, "bx", 2, 0, {1}), std::vector<int64_t>{4});
  EXPECT_EQ(search(qrl_scan_i4, 4, 1, "abc", 3, 0, "xyz", 3, 0), std::vector<int64_t>{0});
  EXPECT_EQ(search(qrl_verify_i4, 4, 1, "abc", 3, 0, "ab", 2, 0), std::vector<int64_t>{3});
  EXPECT_EQ(search(qrl_verify_i8, 8, 1, "aab", 3, 0, "a", 1, 0, {1}), std::vector<int64_t>{3});
  EXPECT_EQ(search(qrl_verify_i4, 4, 1, "aaa", 3, 0, "a", 1, 0), std::vector<int64_t>{0});
  // Array STRING elements against one SET, BACK per element.
  EXPECT_EQ(search(qrl_scan_i4, 4, 2, "abba", 2, 1, "a", 1, 0, {1, 1}, 1), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(search(qrl_index_i8, 8, 2, "xyyx", 2, 1, "y", 1, 0), (std::vector<int64_t>{2, 1}));
}

TEST(Elemental, SelectedKinds) {
  int32_t r = 9, p = 10, kind = 0;
  qrl_selected_int_kind(&r, &kind);
  EXPECT_EQ(kind, 4);
  qrl_selected_real_kind(&p, nullptr, &kind);
  EXPECT_EQ(kind, 8);
  r = 400;
  qrl_selected_real_kind(nullptr, &r, &kind);
  EXPECT_EQ(kind, -2);
}

}  // namespace
