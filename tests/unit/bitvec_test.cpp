/*
 * Checks the bit-vector and byte-vector routines through the raw bytes they leave behind as well
 * as their return values. Bits count from the high end of each byte, and n bits are viewed as n /
 * 8 + 1 bytes, so a multiple of 8 has one whole spare byte. Comparison and emptiness include that
 * spare byte but mask out spare bits that share a byte with real ones. The fixture gives each test
 * a new lifetime for its bit vectors, and the printing tests compare captured listing text
 * exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bitvec.h"
#include "support/qrlstor.h"
#include "test_util.h"

namespace {

class BitVectors : public ::testing::Test {
 protected:
  // Storage is set up once for the suite, ahead of the first SetUp, which already creates a
  // lifetime.
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override { lt_ = qrlCreateLifetime(1024, __FILE__, __LINE__); }
  // Bit vectors are not released one by one but go with lt_. Byte vectors sit in a lifetime that
  // is not created anew for each test, so without the second call they would pile up from test to
  // test.
  void TearDown() override {
    qrlfreeLifetime(lt_, 0, __FILE__, __LINE__);
    qrlfreeLifetime(LT_ASTI_I, 0, __FILE__, __LINE__);  // where byte vectors live
  }
  BIT_VECTOR* make(int32_t n) { return CreateBitVector(n, lt_); }
  int32_t lt_ = 0;
};

// Callers set bits through the byte layout themselves.
void set_bit(BIT_VECTOR* v, int32_t i) { v->data[i / 8] |= (unsigned char)(0x80 >> (i % 8)); }

// Includes the spare byte: 8 bits give two bytes, 0 bits give one.
std::vector<int> bytes(const BIT_VECTOR* v) {
  return std::vector<int>(v->data, v->data + v->nbits / 8 + 1);
}

TEST_F(BitVectors, LayoutPutsFirstBitHighest) {
  BIT_VECTOR* v = make(10);
  EXPECT_EQ(bytes(v), (std::vector<int>{0, 0}));
  EXPECT_EQ(EmptyBitVector(v), 1);
  // Bit 0 is 0x80 of byte 0; bits 8 and 9 are 0x80 and 0x40 of byte 1, together 0xC0.
  for (int32_t i : {0, 8, 9}) set_bit(v, i);
  EXPECT_EQ(bytes(v), (std::vector<int>{0x80, 0xC0}));  // bits 8 and 9 on top of byte 1
  EXPECT_EQ(EmptyBitVector(v), 0);
}

TEST_F(BitVectors, ComplementSkipsOnlyAWholeSpareByte) {
  struct Case {
    int32_t n;
    std::vector<int> complement_of_zero;
  };
  // The number of bytes flipped is (n - 1) / 8 + 1: 1 of the 2 bytes for n = 8, all 3 for n = 17.
  // For n = 0 the division truncates toward zero, so one byte is still flipped.
  const Case cases[] = {
      {0, {0xFF}},                // (0 - 1) / 8 + 1 = 1 byte: the spare one
      {1, {0xFF}},
      {7, {0xFF}},
      {8, {0xFF, 0x00}},          // the spare byte stays zero
      {10, {0xFF, 0xFF}},         // spare low bits of byte 1 flip too
      {16, {0xFF, 0xFF, 0x00}},
      {17, {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    BIT_VECTOR* zero = make(c.n);
    BIT_VECTOR* dest = make(c.n);
    ComplementBitVector(zero, dest);
    EXPECT_EQ(bytes(dest), c.complement_of_zero) << c.n;
    // Every real bit is now set: equal to a vector with bits 0 to n - 1 set.
    BIT_VECTOR* ones = make(c.n);
    for (int32_t i = 0; i < c.n; ++i) set_bit(ones, i);
    // With n = 0 the sole byte is compared whole, and 0xFF against 0x00 is unequal. With n = 10
    // dest ends in 0xFF and ones in 0xC0, which are equal under the mask.
    EXPECT_EQ(EqualBitVector(dest, ones), c.n == 0 ? 0 : 1) << c.n;
    ComplementBitVector(dest, dest);  // its own result
    // The same bytes flip twice, which restores the spare bits too, so the raw bytes can be
    // compared.
    EXPECT_EQ(bytes(dest), bytes(zero)) << c.n;
  }
}

TEST_F(BitVectors, EightBitsComplementOfAllOnesIsEmpty) {
  BIT_VECTOR* ones = make(8);
  for (int32_t i = 0; i < 8; ++i) set_bit(ones, i);
  BIT_VECTOR* c = make(8);
  ComplementBitVector(ones, c);
  // The spare byte has to stay zero: flipped to 0xFF it would count in EmptyBitVector and the
  // vector would not be empty.
  EXPECT_EQ(bytes(c), (std::vector<int>{0, 0}));
  EXPECT_EQ(EmptyBitVector(c), 1);
}

TEST_F(BitVectors, SpareBitsDoNotCountExceptAWholeSpareByte) {
  struct Case {
    int32_t n;
    int last_byte_a, last_byte_b;
    int equal;
  };
  // The real bits of byte 1 are its top n % 8, so the mask is 0xC0 for 10 bits and 0xF8 for 13.
  // Under it 0xF8 and 0xFF agree, whereas 0xF0 and 0xF8 differ in bit 12.
  const Case cases[] = {
      {10, 0xC0, 0xC0 | 0x3F, 1},  // differ in the six spare bits of byte 1
      {10, 0x80, 0x40, 0},         // differ in bit 8 and 9
      {13, 0xF8, 0xFF, 1},
      {13, 0xF0, 0xF8, 0},
      {8, 0x00, 0x01, 0},          // a whole spare byte counts
  };
  for (const Case& c : cases) {
    BIT_VECTOR* a = make(c.n);
    BIT_VECTOR* b = make(c.n);
    set_bit(a, 3);
    set_bit(b, 3);
    // The index n / 8 is 1 for each n in the table, so bit 3 in byte 0 survives the overwrite.
    a->data[c.n / 8] = (unsigned char)c.last_byte_a;
    b->data[c.n / 8] = (unsigned char)c.last_byte_b;
    EXPECT_EQ(EqualBitVector(a, b), c.equal) << c.n << " " << c.last_byte_b;
    a->data[0] ^= 1;  // a difference in a whole byte always counts
    EXPECT_EQ(EqualBitVector(a, b), 0);
  }
  // Emptiness looks through the same mask.
  BIT_VECTOR* v = make(10);
  v->data[1] = 0x3F;
  EXPECT_EQ(EmptyBitVector(v), 1);
  // Zero bits leave no partial byte to mask: byte 0 is a whole spare byte, and a 1 in it makes the
  // vector non-empty.
  BIT_VECTOR* z = make(0);
  EXPECT_EQ(EmptyBitVector(z), 1);
  z->data[0] = 1;
  EXPECT_EQ(EmptyBitVector(z), 0);
}

TEST_F(BitVectors, CopyClearAndOr) {
  BIT_VECTOR* a = make(20);
  BIT_VECTOR* b = make(20);
  BIT_VECTOR* r = make(20);
  // a becomes 0x40 0x40 0x10 and b becomes 0 0x60 0, so bit 9 is the one they share.
  for (int32_t i : {1, 9, 19}) set_bit(a, i);
  for (int32_t i : {9, 10}) set_bit(b, i);
  AndBitVector(a, b, r);
  EXPECT_EQ(bytes(r), (std::vector<int>{0, 0x40, 0}));
  OrBitVector(a, b, r);
  EXPECT_EQ(bytes(r), (std::vector<int>{0x40, 0x60, 0x10}));
  OrBitVector(a, b, a);  // its own result
  EXPECT_EQ(EqualBitVector(a, r), 1);
  ClearBitVector(r);
  EXPECT_EQ(bytes(r), (std::vector<int>{0, 0, 0}));
  // CopyBitVector takes its destination first, whereas the And, Or and Complement calls take
  // theirs last.
  CopyBitVector(r, b);
  EXPECT_EQ(bytes(r), bytes(b));
}

TEST_F(BitVectors, ImproperCopyReportsAndTouchesNothing) {
  BIT_VECTOR* a = make(16);
  BIT_VECTOR* big = make(64);
  // With every bit of big set, a copy in either direction would change bytes that are checked at
  // the end.
  for (int32_t i = 0; i < 64; ++i) set_bit(big, i);
  struct Case {
    BIT_VECTOR* dest;
    BIT_VECTOR* src;
  };
  for (Case c : {Case{a, big}, Case{big, a}, Case{nullptr, a}, Case{a, nullptr}}) {
    testing::internal::CaptureStdout();
    CopyBitVector(c.dest, c.src);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("QUARLING COMPILER INTERNAL ERROR\n"), std::string::npos);
    EXPECT_NE(out.find("CopyBitVector called with improper arguments.\n\n"), std::string::npos)
        << out;
  }
  EXPECT_EQ(bytes(a), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(bytes(big)[0], 0xFF);
}

TEST_F(BitVectors, MismatchedOperandsOfTheOtherOperationsReport) {
  BIT_VECTOR* a = make(8);
  BIT_VECTOR* big = make(64);
  testing::internal::CaptureStdout();
  // The vector of another size stands in a different place each time: the result, then the first
  // operand, then the source.
  AndBitVector(a, a, big);
  OrBitVector(big, a, a);
  ComplementBitVector(big, a);
  EXPECT_EQ(EqualBitVector(a, big), 0);
  std::string out = testing::internal::GetCapturedStdout();
  for (const char* op : {"AndBitVector", "OrBitVector", "ComplementBitVector", "EqualBitVector"})
    EXPECT_NE(out.find(std::string(op) + " called with improper arguments.\n"), std::string::npos)
        << op;
  // Complementing the zeros of big into a would have left 0xFF, so zeros show that nothing was
  // stored.
  EXPECT_EQ(bytes(a), (std::vector<int>{0, 0}));
  EXPECT_EQ(EmptyBitVector(big), 1);
}

TEST_F(BitVectors, ByteVectorAccessors) {
  EXPECT_EQ(GetByteVector(nullptr, 0), -1);
  EXPECT_EQ(SetByteVector(nullptr, 0, 5), -1);
  unsigned char* v = CreateByteVector(4);
  EXPECT_EQ(GetByteVector(v, 3), 0);
  // 200 is above 127: read back through a signed char it would come out as -56.
  EXPECT_EQ(SetByteVector(v, 1, 200), 200);
  EXPECT_EQ(GetByteVector(v, 1), 200);  // not a negative number
  // The return value is the argument as passed, not the byte that is kept.
  EXPECT_EQ(SetByteVector(v, 2, 0x1234), 0x1234);
  EXPECT_EQ(GetByteVector(v, 2), 0x34);  // the low byte is stored
  FreeByteVector(v);
  EXPECT_EQ(GetByteVector(v, 1), 200);  // still there until asti_i goes
}

std::string values(int from, int to, int (*value)(int)) {
  std::string s;
  // Each number has a blank on both sides, so neighbours stand two blanks apart.
  for (int i = from; i < to; ++i) s += " " + std::to_string(value(i)) + " ";
  return s;
}

TEST_F(BitVectors, PrintByteVectorBreaksAfterEveryTwentyFifth) {
  unsigned char* v = CreateByteVector(50);
  for (int i = 0; i < 50; ++i) SetByteVector(v, i, i);
  auto ident = [](int i) { return i; };
  struct Case {
    int32_t length;
    std::string text;
  };
  // A newline follows each 25th value and one more ends the output. At 25 and 50 values the two
  // meet and give an empty line; at 26 the last value stands on a line of its own.
  const Case cases[] = {
      {26, values(0, 25, ident) + "\n" + values(25, 26, ident) + "\n"},
      {25, values(0, 25, ident) + "\n\n"},
      {3, values(0, 3, ident) + "\n"},
      {50, values(0, 25, ident) + "\n" + values(25, 50, ident) + "\n\n"},
  };
  for (const Case& c : cases) {
    ListingCapture cap;
    PrintByteVector(v, c.length);
    EXPECT_EQ(cap.text(), c.text) << c.length;
  }
  ListingCapture cap;
  PrintByteVector(nullptr, 10);
  EXPECT_EQ(cap.text(), "");
}

TEST_F(BitVectors, SelfTestOfByteVectors) {
  auto parity = [](int i) { return i % 2 == 0 ? 1 : 0; };
  // The 101 values make four full lines and a last one with value 100 alone; the listing shows
  // this block twice.
  std::string one = values(0, 25, parity) + "\n" + values(25, 50, parity) + "\n" +
                    values(50, 75, parity) + "\n" + values(75, 100, parity) + "\n" +
                    values(100, 101, parity) + "\n";
  ListingCapture cap;
  TestByteVector();
  EXPECT_EQ(cap.text(), one + one + "that's all folks\n");
}

}  // namespace
