// The places of the unit option area by name: hilopt::<field> for each row
// of hil/hilopts.def, with the readers of a bit and of a word.
#pragma once
#include <cstdint>
#include <cstring>

#include "hil/hilcom.h"

// A place of the area: its byte offset in HILCOM, and for a flag its bit
// (0 for a word or a byte).
struct HilOptField {
  int32_t offset;
  int bit;
};

namespace hilopt {
#define OPT_BIT(field, off, bit, opt) constexpr HilOptField field{off, bit};
#define OPT_NEG(field, off, bit, opt) constexpr HilOptField field{off, bit};
#define OPT_NZ(field, off, bit, opt) constexpr HilOptField field{off, bit};
#define OPT_SETBY(field, off, bit, opt) constexpr HilOptField field{off, bit};
#define OPT_ONE(field, off, bit) constexpr HilOptField field{off, bit};
#define OPT_LOW(field, off, mask, opt) constexpr HilOptField field{off, 0};
#define OPT_WORD(field, off, opt) constexpr HilOptField field{off, 0};
#define OPT_ZWORD(field, off, opt) constexpr HilOptField field{off, 0};
#define OPT_CONST(field, off, value) constexpr HilOptField field{off, 0};
#define OPT_DBL(field, off, value) constexpr HilOptField field{off, 0};
#define OPT_NAME(field, off, opt) constexpr HilOptField field{off, 0};
#define OPT_CACHEINFO(field, off) constexpr HilOptField field{off, 0};
#define OPT_AREA(field, off) constexpr HilOptField field{off, 0};
#define OPT_AREA_BIT(field, off, bit) constexpr HilOptField field{off, bit};
#include "hil/hilopts.def"
// No place: a keyword whose value is its default.
constexpr HilOptField none{0, 0};
}  // namespace hilopt

// The first and the end offset of the UnitOptions block.
constexpr int32_t HIL_OPT_FIRST = 1336, HIL_OPT_END = 1864;

// The byte at `offset` of the UnitOptions block of `c`; 0 without a unit or
// outside the block.
inline uint8_t hil_opt_byte_at(const HILCOM* c, int32_t offset) {
  if (!c || offset < HIL_OPT_FIRST || offset >= HIL_OPT_END) return 0;
  return c->UnitOptions[offset - HIL_OPT_FIRST];
}
// The 32-bit word at `offset` of the UnitOptions block of `c`; 0 without a
// unit or outside the block.
inline int32_t hil_opt_word_at(const HILCOM* c, int32_t offset) {
  if (!c || offset < HIL_OPT_FIRST || offset + 4 > HIL_OPT_END) return 0;
  int32_t w;
  memcpy(&w, c->UnitOptions + (offset - HIL_OPT_FIRST), 4);
  return w;
}
inline bool hil_opt_bit(const HILCOM* c, HilOptField f) { return (hil_opt_byte_at(c, f.offset) >> f.bit) & 1; }
inline int32_t hil_opt_word(const HILCOM* c, HilOptField f) { return hil_opt_word_at(c, f.offset); }
