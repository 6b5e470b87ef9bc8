// Typeless digit strings.
#include "sema/expr/typeless.h"

#include "diag/msglog.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"

namespace {
// Significant bits of a digit value 0 to 15.
constexpr int32_t kLeadingBits[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
}  // namespace

// A character that is not a hexadecimal digit counts as 0, and no base is checked, so an 8 in an
// octal string still gives 8. Callers rely on the string having been checked before.
int32_t SemExpDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

uint32_t SemExpRotateLeft(uint32_t word, int32_t count) {
  // Reduces the count to 0 to 31, so -1 becomes 31, a rotation to the right by one. The test for 0
  // below avoids a shift by 32, which is undefined.
  count &= 31;
  return count == 0 ? word : (word << count) | (word >> (32 - count));
}

int32_t SemExpTypelessBitCount(const char* lexeme, int32_t length, int32_t bits_per_digit, int32_t no_delimiter) {
  if (length < 2 || lexeme[1] == '\'' || lexeme[1] == '"') return 0;
  // The digits begin at lexeme[1]; the first character and, unless no_delimiter is set, the last
  // one are not digits.
  int32_t digits = length - 1 - (no_delimiter ? 0 : 1);
  if (digits <= 0) return 0;
  // Only the first digit is counted by its significant bits, the others in full: hexadecimal 1F
  // needs 1 + 4 = 5 bits.
  return kLeadingBits[SemExpDigitValue(lexeme[1])] + bits_per_digit * (digits - 1);
}

int32_t SemExpGetTypelessLiteralByteSize(int32_t node) {
  int kind = node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0;
  int32_t bits_per_digit = 0, no_delimiter = 0;
  switch (kind) {
    case AST_BINARY_LITERAL: bits_per_digit = 1; break;
    case AST_OCTAL_LITERAL: bits_per_digit = 3; break;
    case AST_HEX_LITERAL: bits_per_digit = 4; break;
    // A name is read as hexadecimal digits after its first character, with no closing delimiter to
    // subtract.
    case AST_NAME: bits_per_digit = 4; no_delimiter = 1; break;
    case AST_HOLLERITH_LITERAL: break;
    default: fatal_error("Internal error: unexpected input in SemExpGetTypelessLiteralByteSize.");
  }
  // The token is read below through the literal's field for a NAME as well, which works only while
  // both keep it in the same cell.
  static_assert(static_cast<int>(AF_literal_ast_token) == static_cast<int>(AF_name_ast_token));
  int32_t token = ast_cell(static_cast<uint32_t>(node + AF_literal_ast_token));
  int32_t offset = lex_tokens[token].text;
  int32_t length = lexeme_length(offset);
  if (kind == AST_HOLLERITH_LITERAL) return length - 2;
  int32_t bits = SemExpTypelessBitCount(lex_text + offset, length, bits_per_digit, no_delimiter);
  // Rounds up to whole bytes: 5 bits take 1 byte, 9 bits take 2.
  return (bits + 7) / 8;
}

// Computes word * base + carry_in, keeps the low 32 bits in word and gives the rest as carry_out.
// An unknown base sets status to -1 and leaves both untouched.
void SemExpDigitStep(uint32_t* word, int32_t base, uint32_t carry_in, uint32_t* carry_out, int32_t* status) {
  uint32_t w = *word, out = 0, low = 0;
  switch (base) {
    case 2: out = w >> 31; low = w << 1; break;
    case 8: out = w >> 29; low = w << 3; break;
    case 16: out = w >> 28; low = w << 4; break;
    case 10: {
      // Ten times w is 8w + 2w. The bits shifted out of both terms and the carry of their sum make
      // up out: 0x80000000 gives 4 + 1 = 5 and a low word of 0.
      uint32_t a = w << 3, b = w << 1;
      out = (w >> 29) + (w >> 31);
      low = a + b;
      if (low < a) out += 1;
      break;
    }
    default: *status = -1; return;
  }
  uint32_t sum = low + carry_in;
  // An unsigned sum smaller than one of its terms has wrapped round, which is one more carry.
  if (sum < low) out += 1;
  *word = sum;
  *carry_out = out;
}

void SemExpDigitsToBits(const char* digits, const int32_t* count, const int32_t* n, uint32_t* words,
                        const int32_t* base, int32_t* status) {
  if (*n > 8 || *n < 1) {
    *status = -1;
    return;
  }
  *status = 0;
  for (int32_t i = 0; i < *n; ++i) words[i] = 0;
  for (int32_t d = 0; d < *count; ++d) {
    uint32_t carry = static_cast<uint32_t>(SemExpDigitValue(digits[d]));
    // words[0] is the most significant word, so the carry of each digit travels from the last word
    // to the first.
    for (int32_t i = *n - 1; i >= 0; --i) {
      uint32_t out = 0;
      SemExpDigitStep(&words[i], *base, carry, &out, status);
      if (*status == -1) return;
      carry = out;
    }
    if (*base == 10) {
      // A decimal value must stay positive as a signed number. In one word 2147483648 sets the top
      // bit, so the result becomes 0x7fffffff with status 3. Other bases go on after an overflow
      // with status 1 and keep the low bits.
      if ((words[0] & 0x80000000u) || carry != 0) {
        *status = 3;
        words[0] = 0x7fffffffu;
        for (int32_t i = 1; i < *n; ++i) words[i] = 0xffffffffu;
        return;
      }
    } else if (carry != 0) {
      *status = 1;
    }
  }
}

void SemExpDigitsFit(const char* digits, const int32_t* count, const int32_t* bits_per_digit, const int32_t* width,
                     int32_t* status) {
  int32_t i = 0;
  while (i < *count && digits[i] == '0') ++i;
  // An empty string or one of zeros only fits any width, and there is no leading digit to look up.
  if (i == *count) {
    *status = 0;
    return;
  }
  // Leading zeros cost nothing: hexadecimal 01F needs 1 + 4 = 5 bits, so it fits a width of 5 but
  // not 4.
  int32_t needed = kLeadingBits[SemExpDigitValue(digits[i])] + *bits_per_digit * (*count - i - 1);
  *status = needed <= *width ? 0 : 1;
}
