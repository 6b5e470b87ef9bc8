// Literal conversion and implied-DO iteration counts.
#include "sema/fold/literals.h"

#include <cmath>
#include <cstring>

#include "runtime/ops/qvfops.h"
#include "sema/expr/typeless.h"
#include "sema/fold/kernels.h"
#include "sema/semfold.h"

// The digits are compared with the text of 2**63 before any conversion, because that magnitude is
// one above the largest INTEGER(8) and fits only as a negative value. It comes back as the words
// INT32_MIN and 0 with status 2; other digits go through SemExpDigitsToBits in radix 10, which
// gets the status pointer. A negative count reads as zero digits.
void text_to_int8(const char* digits, const int32_t* count, int32_t result[2], int32_t* status) {
  static const char most_negative[] = "9223372036854775808";
  int32_t n = *count > 0 ? *count : 0, ln = 19;
  if (qvf_char_cmp(digits, &n, most_negative, &ln) == 0) {
    result[0] = INT32_MIN;
    result[1] = 0;
    *status = 2;
    return;
  }
  uint32_t words[2];
  int32_t two = 2, ten = 10;
  SemExpDigitsToBits(digits, &n, &two, words, &ten, status);
  result[0] = static_cast<int32_t>(words[0]);
  result[1] = static_cast<int32_t>(words[1]);
}

namespace {

// Packs the digits from the last one into target bytes lo..cur, moving
// toward the first; answers 1 when digits or bits that are not zero are
// left over once byte lo is written.
int32_t pack_backward(const char* digits, int32_t n, uint8_t* t, int32_t lo, int32_t cur, int32_t bpd) {
  // acc holds the bits not yet written, the lowest first, and bits says how many there are. Octal
  // 777 into two bytes gathers 3, 6, then 9 bits (0x1ff), writes 0xff to the last byte and keeps a
  // single 1, which becomes the first byte: 01 FF.
  uint32_t acc = 0;
  int32_t bits = 0, d = n - 1;
  for (;;) {
    while (bits >= 8 && cur >= lo) {
      t[cur--] = static_cast<uint8_t>(acc);
      acc >>= 8;
      bits -= 8;
    }
    if (cur < lo || d < 0) break;
    acc |= static_cast<uint32_t>(SemExpDigitValue(digits[d--])) << bits;
    bits += bpd;
  }
  // The digits ran out before the bytes did. Both callers size the range as the digits' bits
  // rounded up to bytes, so at most one partly filled byte is left to write.
  if (cur >= lo) {
    if (bits > 0) t[cur] = static_cast<uint8_t>(acc);
    return 0;
  }
  // The range is full, so what remains must be zero to fit. Into one byte, octal 377 leaves a
  // single 0 bit and answers 0, while 777 leaves a 1 and answers 1. Leading zero digits therefore
  // never count as overflow.
  bool rest = (acc & ((bits >= 32) ? 0xffffffffu : ((1u << bits) - 1))) != 0;
  for (; d >= 0 && !rest; --d) rest = SemExpDigitValue(digits[d]) != 0;
  return rest ? 1 : 0;
}

}  // namespace

void boz_digits_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                         const int32_t* bits_per_digit, int32_t* status) {
  *status = 0;
  int32_t s = *size, n = *count > 0 ? *count : 0;
  if (s <= 0) return;
  // The product is taken in 64 bits so that a long digit string cannot overflow it. Hex 1FF needs
  // (12 + 7) / 8 = 2 bytes; in a four-byte target the first two are cleared and the result is 00
  // 00 01 FF. When the target is too short, the low-order digits are the ones kept.
  int64_t need = (static_cast<int64_t>(*bits_per_digit) * n + 7) / 8;
  int32_t used = need < s ? static_cast<int32_t>(need) : s;
  uint8_t* t = static_cast<uint8_t*>(target);
  std::memset(t, 0, static_cast<size_t>(s - used));
  if (used > 0) *status = pack_backward(digits, n, t, s - used, s - 1, *bits_per_digit);
}

void boz_digits_to_chars(const char* digits, const int32_t* count, void* target, const int32_t* size,
                         const int32_t* bits_per_digit, int32_t* status) {
  *status = 0;
  int32_t s = *size, n = *count;
  if (s <= 0) return;
  char* t = static_cast<char*>(target);
  if (n <= 0) {
    int32_t one = 1;
    qvf_char_assign(t, size, "", &one);  // a NUL, then blanks
    return;
  }
  // Only the justification differs from boz_digits_to_bytes: the packed bytes start at t[0] and
  // blanks follow. Hex 414243 gives 41 42 43 20 in four bytes. In two bytes it gives 42 43 with
  // status 1, since packing starts from the last digit and drops the leading ones.
  int64_t need = (static_cast<int64_t>(*bits_per_digit) * n + 7) / 8;
  int32_t used = need < s ? static_cast<int32_t>(need) : s;
  std::memset(t + used, ' ', static_cast<size_t>(s - used));
  *status = pack_backward(digits, n, reinterpret_cast<uint8_t*>(t), 0, used - 1, *bits_per_digit);
}

void boz_binary_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                         int32_t* status) {
  int32_t bpd = 1;
  boz_digits_to_bytes(digits, count, target, size, &bpd, status);
}
void boz_octal_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                        int32_t* status) {
  int32_t bpd = 3;
  boz_digits_to_bytes(digits, count, target, size, &bpd, status);
}
void boz_hex_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                      int32_t* status) {
  int32_t bpd = 4;
  boz_digits_to_bytes(digits, count, target, size, &bpd, status);
}

namespace {

// The typeless-literal kernel of a radix (bits per digit) and a value column.
// The digits become words, the most significant first; INTEGER, LOGICAL,
// REAL(4) and COMPLEX(8) targets take the words in that order, and each
// REAL(8) part (of REAL(8), REAL(16), COMPLEX(16), COMPLEX(32)) takes two
// words as one REAL(8) in processor order, so that the high-order digits are
// the real part and, of a REAL(16), its larger REAL(8).
void boz_kernel(int32_t bpd, int column, const char* digits, const int32_t* count, void* target,
                const int32_t* size, int32_t* status) {
  // Both tables are indexed by value column: the 32-bit words to produce and the target width in
  // bits. They differ for columns 0 and 1, where a whole word is produced but only 8 or 16 bits
  // are kept. Column 10, the character target, returns before either is read.
  static const int32_t words_of[10] = {1, 1, 1, 2, 1, 2, 4, 2, 4, 8};
  static const int32_t width_of[10] = {8, 16, 32, 64, 32, 64, 128, 64, 128, 256};
  if (column == 10) return boz_digits_to_chars(digits, count, target, size, &bpd, status);
  int32_t n = *count > 0 ? *count : 0, words = words_of[column], radix = 1 << bpd;
  uint32_t w[8];
  // This status is dropped. The one reported comes from SemExpDigitsFit at the end, which is given
  // the real target width; a one-word conversion has room for more than an INTEGER(1) or
  // INTEGER(2) can hold.
  int32_t st = 0;
  SemExpDigitsToBits(digits, &n, &words, w, &radix, &st);
  char* t = static_cast<char*>(target);
  switch (column) {
    case 0: case 1: {
      int32_t word = static_cast<int32_t>(w[0]), pos = 0, len = column == 0 ? 8 : 16;
      int32_t field = qvf_ibits(&word, &pos, &len);
      if (column == 0) {
        int8_t b = static_cast<int8_t>(field);
        std::memcpy(t, &b, 1);
      } else {
        int16_t h = static_cast<int16_t>(field);
        std::memcpy(t, &h, 2);
      }
      break;
    }
    case 2: case 3: case 4: case 7:
      std::memcpy(t, w, static_cast<size_t>(words) * 4);
      break;
    default:  // REAL(8) parts
      for (int32_t k = 0; k < words; k += 2) {
        // Joining the two words by shifts gives the same REAL(8) on either byte order. Hex
        // 3FF0000000000000 arrives as 0x3FF00000 and 0 and is stored as 1.0. As k counts words, 4
        // * k is the byte offset: 0, 8, 16 and 24 for the four parts of a COMPLEX(32).
        uint64_t bits = (static_cast<uint64_t>(w[k]) << 32) | w[k + 1];
        std::memcpy(t + 4 * k, &bits, 8);
      }
  }
  int32_t width = width_of[column];
  SemExpDigitsFit(digits, &n, &bpd, &width, status);
}

}  // namespace

#define BOZ_KERNEL(l, t, bpd, col)                                                                  \
  void f_boz_##l##_##t(const char* digits, const int32_t* count, void* target, const int32_t* size, \
                       int32_t* status) {                                                           \
    boz_kernel(bpd, col, digits, count, target, size, status);                                      \
  }
// The last argument is the target column and must agree with the function's position in its radix
// row of fold_kernel_table, because boz_kernel picks the layout from it alone.
#define BOZ_KERNELS(l, bpd)                                                                                  \
  BOZ_KERNEL(l, i1, bpd, 0) BOZ_KERNEL(l, i2, bpd, 1) BOZ_KERNEL(l, i4, bpd, 2) BOZ_KERNEL(l, i8, bpd, 3)  \
  BOZ_KERNEL(l, r4, bpd, 4) BOZ_KERNEL(l, r8, bpd, 5) BOZ_KERNEL(l, r16, bpd, 6) BOZ_KERNEL(l, z8, bpd, 7) \
  BOZ_KERNEL(l, z16, bpd, 8) BOZ_KERNEL(l, z32, bpd, 9) BOZ_KERNEL(l, c, bpd, 10)
BOZ_KERNELS(b, 1)
BOZ_KERNELS(o, 3)
BOZ_KERNELS(z, 4)

// ---- REAL literal text ------------------------------------------------------

namespace {
void read_real(const char* text, int length, void* result, int32_t kind) {
  // The kind also serves as the size in bytes, which holds for REAL(4), REAL(8) and REAL(16). The
  // begin, item and end calls form one read and must stay in this order.
  int32_t n = length > 0 ? length : 0, size = kind;
  qvf_ird_begin(text, &n);
  qvf_ird_real(result, &kind, &size);
  qvf_ird_end();
}
}  // namespace

void text_to_real4(const char* text, int length, float* result) { read_real(text, length, result, 4); }
void text_to_real8(const char* text, int length, double* result) { read_real(text, length, result, 8); }
void text_to_real16(const char* text, int length, uint8_t result[16]) { read_real(text, length, result, 16); }

// ---- iteration counts -------------------------------------------------------

namespace {
int32_t count_of(long double q) {
  // NaN is tested first because it fails both comparisons below and would reach the integer cast,
  // which is undefined for it. An infinite quotient gives -1 or 0 by its sign.
  if (std::isnan(q)) return 0;
  if (q > 2147483647.0L) return -1;
  if (q < 0) return 0;
  return static_cast<int32_t>(q);
}
}  // namespace

void trip_count_r4(const float* start, const float* end, const float* step, int32_t* count) {
  if (*step == 0.0f) {
    *count = 0;
    return;
  }
  // The quotient is computed in long double, then rounded to REAL(4) before it is truncated. From
  // 0 to 1 by 0.1 it is about 10.99999985, which rounds to 11; truncating without that rounding
  // would lose an iteration.
  long double q = (static_cast<long double>(*end) - *start + *step) / *step;
  *count = count_of(static_cast<float>(q));
}

void trip_count_r8(const double* start, const double* end, const double* step, int32_t* count) {
  if (*step == 0.0) {
    *count = 0;
    return;
  }
  long double q = (static_cast<long double>(*end) - *start + *step) / *step;
  *count = count_of(static_cast<double>(q));
}

void f_lus_i8(const void* start, const void* end, const void* step, int32_t* count) {
  __int128 a = load_i8(start), b = load_i8(end), s = load_i8(step);
  if (s == 0) {
    *count = 0;
    return;
  }
  // The 128-bit type is needed because end - start can exceed 64 bits for distant bounds. 1 to 10
  // by 3 gives (9 + 3) / 3 = 4; 10 to 1 by 1 gives -8, which becomes 0.
  __int128 q = (b - a + s) / s;
  *count = q > 2147483647 ? -1 : q < 0 ? 0 : static_cast<int32_t>(q);
}

void f_lus_r16(const void* start, const void* end, const void* step, int32_t* count) {
  qvf_r16 a = load_r16(start), b = load_r16(end), s = load_r16(step);
  if (s.hi == 0.0) {
    *count = 0;
    return;
  }
  // NaN and out-of-range quotients are settled from the parts first, so the INTEGER(8) conversion
  // is reached only when the larger part lies between 0 and 2147483647.
  qvf_r16 d = qvf_r16_sub(&b, &a), e = qvf_r16_add(&d, &s), q = qvf_r16_div(&e, &s);
  if (std::isnan(q.hi)) {
    *count = 0;
  } else if (q.hi > 2147483647.0 || (q.hi == 2147483647.0 && q.lo >= 1.0)) {
    *count = -1;
  } else if (q.hi < 0) {
    *count = 0;
  } else {
    int64_t t = qvf_r16_to_i8(&q);
    *count = t > 2147483647 ? -1 : t < 0 ? 0 : static_cast<int32_t>(t);
  }
}
