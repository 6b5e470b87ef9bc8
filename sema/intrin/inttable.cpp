// The constant tables of the intrinsic procedures, generated from
// sema/intrin/intrinsics.def.
#include "sema/intrin/inttable.h"

#include <array>

#include "sema/intrin/handlers.h"

// Expands intrinsics.def once for each table or count list, each time with a different entry macro
// defined, and gives bounds-checked access to rows, specifics and keywords. The specifics and
// keywords of all rows lie in flat arrays; row_starts adds up the per-row counts at compile time,
// and the accessors add a row's start to the number asked for. Numbers out of range yield shared
// empty entries, so a search can run until it meets name 0.
#define NONE nullptr

const intrinsic_row intrinsic_table[INTRINSIC_ROWS + 1] = {
    {0, -1, -1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0},
#define INTRIN_ROW(row, name, dflt, kpos, flags, t, a, fo, s, l, r, nkw, nspec) \
  {name, dflt, kpos, flags, t, a, fo, s, l, r, nkw, nspec},
#include "sema/intrin/intrinsics.def"
};

// The row and num arguments are dropped, so an entry's place in the .def alone decides its number.
const intrinsic_specific intrinsic_specific_table[INTRINSIC_SPECIFICS] = {
#define INTRIN_SPECIFIC(row, num, name, code, result, flags, alias, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9) \
  {name, F_##code, result, {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9}, flags, alias},
#include "sema/intrin/intrinsics.def"
};

const char* const intrinsic_name_table[INTRINSIC_NAMES] = {
#define INTRIN_NAME(index, text) text,
#include "sema/intrin/intrinsics.def"
};

const intrinsic_lookup_entry intrinsic_lookup_table[INTRINSIC_LOOKUPS] = {
#define INTRIN_LOOKUP(text, id) {text, id},
#include "sema/intrin/intrinsics.def"
};

#undef NONE

namespace {

const intrinsic_keyword keyword_table[] = {
#define INTRIN_KEYWORD(row, pos, name, flags) {name, flags},
#include "sema/intrin/intrinsics.def"
};

// The index of each row's first specific and first keyword.
struct RowStarts {
  std::array<int16_t, INTRINSIC_ROWS + 2> specific{};
  std::array<int16_t, INTRINSIC_ROWS + 2> keyword{};
};

constexpr RowStarts row_starts() {
  RowStarts s;
  constexpr int16_t specifics[] = {
      0,
#define INTRIN_ROW(row, name, dflt, kpos, flags, t, a, fo, sh, l, r, nkw, nspec) nspec,
#include "sema/intrin/intrinsics.def"
  };
  constexpr int16_t keywords[] = {
      0,
#define INTRIN_ROW(row, name, dflt, kpos, flags, t, a, fo, sh, l, r, nkw, nspec) nkw,
#include "sema/intrin/intrinsics.def"
  };
  int16_t ns = 0, nk = 0;
  // With 3 specifics in row 1 and 2 in row 2, the starts are 0 and 3, and row 3 begins at 5. The
  // leading 0 in both count arrays makes index r the row number.
  for (int r = 1; r <= INTRINSIC_ROWS; ++r) {
    s.specific[r] = ns;
    s.keyword[r] = nk;
    ns = static_cast<int16_t>(ns + specifics[r]);
    nk = static_cast<int16_t>(nk + keywords[r]);
  }
  s.specific[INTRINSIC_ROWS + 1] = ns;
  s.keyword[INTRINSIC_ROWS + 1] = nk;
  return s;
}

constexpr RowStarts starts = row_starts();
// A wrong count in one row would shift the entries of the rows after it, so the totals must agree
// or the build stops.
static_assert(starts.specific[INTRINSIC_ROWS + 1] == INTRINSIC_SPECIFICS, "specific count");
static_assert(starts.keyword[INTRINSIC_ROWS + 1] == sizeof keyword_table / sizeof keyword_table[0],
              "keyword count");

const intrinsic_specific empty_specific{};
const intrinsic_keyword empty_keyword{};

}  // namespace

const intrinsic_row& intrinsic_row_entry(int r) {
  return r >= 1 && r <= INTRINSIC_ROWS ? intrinsic_table[r] : intrinsic_table[0];
}

// The generic number 255 also lands on the empty specific, as it lies beyond the end of a row's
// list.
const intrinsic_specific& intrinsic_specific_entry(int r, int n) {
  if (r < 1 || r > INTRINSIC_ROWS || n < 0 || n >= intrinsic_table[r].specific_count) return empty_specific;
  return intrinsic_specific_table[starts.specific[r] + n];
}

const intrinsic_keyword& intrinsic_keyword_entry(int r, int p) {
  if (r < 1 || r > INTRINSIC_ROWS || p < 0 || p >= intrinsic_table[r].keyword_count) return empty_keyword;
  return keyword_table[starts.keyword[r] + p];
}
