// Typeless digit strings: bit counts, byte sizes and conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sema/expr/typeless.h"
#include "sema_testkit.h"

namespace {

// Checks how typeless digit strings are measured and turned into 32-bit words. Small wrappers
// supply the lengths and out-parameters that the SemExp functions take by pointer, so that each
// expectation fits on one line. Bit counts come first, then the byte sizes of literal nodes, which
// need the SemaTest fixture, and last the conversions with their status codes.
int32_t bits(const char* lexeme, int32_t per_digit, int32_t no_delimiter = 0) {
  return SemExpTypelessBitCount(lexeme, static_cast<int32_t>(strlen(lexeme)), per_digit, no_delimiter);
}

int32_t fit(const char* digits, int32_t per_digit, int32_t width) {
  // -7 is none of the expected results, so a call that left status unset would fail the test.
  int32_t count = static_cast<int32_t>(strlen(digits)), status = -7;
  SemExpDigitsFit(digits, &count, &per_digit, &width, &status);
  return status;
}

TEST(Typeless, BitCountsAndFits) {
  // The leading digit counts only its significant bits and later digits their full width: 1 + 4 +
  // 4 = 9.
  EXPECT_EQ(bits("'1FF'", 4), 9);
  EXPECT_EQ(bits("'FF'", 4), 8);
  EXPECT_EQ(bits("''", 4), 0);
  EXPECT_EQ(bits("Z1FF", 4, 1), 9);
  EXPECT_EQ(bits("'777'", 3), 9);
  EXPECT_EQ(bits("'0777'", 3), 9);
  EXPECT_EQ(bits("'1777'", 3), 10);
  // Zeros after the first digit still count, giving 0 + 1 + 1 + 1 = 3, whereas the fit check below
  // accepts 0001 in a single bit.
  EXPECT_EQ(bits("'0001'", 1), 3);
  EXPECT_EQ(fit("0001", 1, 1), 0);
  EXPECT_EQ(fit("777", 3, 9), 0);
  EXPECT_EQ(fit("0777", 3, 9), 0);
  EXPECT_EQ(fit("1777", 3, 9), 1);
  EXPECT_EQ(fit("0000", 4, 0), 0);
}

using TypelessNodes = SemaTest;

TEST_F(TypelessNodes, ByteSizesOfLiterals) {
  auto node = [](int kind, const char* text) {
    return static_cast<int32_t>(test_node(kind, {tkr(TYPE_TYPELESS, 0), 0, test_token(text, 0), 0}));
  };
  EXPECT_EQ(SemExpGetTypelessLiteralByteSize(node(AST_HEX_LITERAL, "'1FF'")), 2);
  EXPECT_EQ(SemExpGetTypelessLiteralByteSize(node(AST_HEX_LITERAL, "'FF'")), 1);
  EXPECT_EQ(SemExpGetTypelessLiteralByteSize(node(AST_HEX_LITERAL, "''")), 0);
  EXPECT_EQ(SemExpGetTypelessLiteralByteSize(node(AST_BINARY_LITERAL, "'100000000'")), 2);
  // 377 takes 2 + 3 + 3 = 8 bits, just one byte; the nine bits of the binary literal above round
  // up to two.
  EXPECT_EQ(SemExpGetTypelessLiteralByteSize(node(AST_OCTAL_LITERAL, "'377'")), 1);
  EXPECT_EQ(SemExpGetTypelessLiteralByteSize(node(AST_NAME, "Z1FF")), 2);
  EXPECT_EQ(SemExpGetTypelessLiteralByteSize(node(AST_HOLLERITH_LITERAL, "3Habc")), 3);
  // The death test runs the call in a child process, so the exit with code 255 doesn't end the
  // test program.
  EXPECT_EXIT(SemExpGetTypelessLiteralByteSize(node(AST_INT_LITERAL, "1")), testing::ExitedWithCode(255),
              "Internal error: unexpected input in SemExpGetTypelessLiteralByteSize.");
}

struct Converted {
  int32_t status;
  uint32_t words[9];
};

Converted convert(const std::string& digits, int32_t n, int32_t base) {
  Converted c{};
  int32_t count = static_cast<int32_t>(digits.size());
  SemExpDigitsToBits(digits.c_str(), &count, &n, c.words, &base, &c.status);
  return c;
}

TEST(Typeless, DecimalOverflowGivesTheLargestValue) {
  // Decimal input is limited to the signed range: 2147483648 is one too many for one word, so the
  // result is clamped to 2147483647 with status 3.
  Converted one = convert("2147483648", 1, 10);
  EXPECT_EQ(one.status, 3);
  EXPECT_EQ(one.words[0], 2147483647u);
  Converted two = convert("2147483648", 2, 10);
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.words[0], 0u);
  // Words are stored most significant first, so the low half of a two-word result is in words[1].
  EXPECT_EQ(two.words[1], 0x80000000u);
  Converted big = convert("99999999999999999999", 2, 10);
  EXPECT_EQ(big.status, 3);
  EXPECT_EQ(big.words[0], 0x7fffffffu);
  EXPECT_EQ(big.words[1], 0xffffffffu);
  EXPECT_EQ(convert("4294967295", 2, 10).words[1], 0xffffffffu);
}

TEST(Typeless, OtherBasesKeepTheLowOrderBits) {
  std::string nine_words = "5" + std::string(63, '0') + "0123456F";  // 72 hex digits
  // Eight words hold 64 hex digits, so the first eight of the 72, the 5 among them, are dropped
  // and status 1 reports it.
  Converted c = convert(nine_words, 8, 16);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.words[7], 0x0123456Fu);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.words[i], 0u);
  EXPECT_EQ(convert("101", 1, 2).words[0], 5u);
  EXPECT_EQ(convert("777", 1, 8).words[0], 511u);
  EXPECT_EQ(convert("1", 9, 16).status, -1);
  uint32_t word = 7, out = 0;
  int32_t status = 0;
  SemExpDigitStep(&word, 3, 0, &out, &status);
  EXPECT_EQ(status, -1);
  // The top bit wraps round to bit 0: 2 + 1 = 3.
  EXPECT_EQ(SemExpRotateLeft(0x80000001u, 1), 3u);
  EXPECT_EQ(SemExpDigitValue('f'), 15);
  // A character that is no hex digit yields 0, the same as the digit '0', so the result alone
  // can't reveal bad input.
  EXPECT_EQ(SemExpDigitValue('g'), 0);
}

}  // namespace
