// The keyword tables: one sorted table per keyword length, searched when a
// name or a dotted operator is interned.
#include "lexer/lexeme.h"
#include "lexer/token.h"

namespace {
// Expands one keyword list three times, so that index i gives the text, code and length of the
// same keyword. A compile-time index maps each length to its slice of these arrays, and a lookup
// runs a binary search on that slice alone. The list must therefore be grouped by length, with
// each group in the order of compare_folded.
constexpr const char* kTexts[] = {
#define KEYWORD(text, code) text,
#include "lexer/keywords.def"
#undef KEYWORD
};
constexpr uint16_t kCodes[] = {
#define KEYWORD(text, code) code,
#include "lexer/keywords.def"
#undef KEYWORD
};
constexpr uint16_t kLengths[] = {
#define KEYWORD(text, code) sizeof(text) - 1,
#include "lexer/keywords.def"
#undef KEYWORD
};
constexpr int kCount = sizeof(kCodes) / sizeof(kCodes[0]);
static_assert(kCount == 172, "the keyword tables hold 172 keywords");

constexpr int kMaxLength = 15;
struct Index {
  int start[kMaxLength + 1];
  int count[kMaxLength + 1];
};
constexpr Index build_index() {
  Index x{};
  // Going downwards leaves start at the lowest index of each length. A keyword longer than
  // kMaxLength would index out of bounds and stop the compilation.
  for (int i = kCount - 1; i >= 0; --i) {
    x.start[kLengths[i]] = i;
    x.count[kLengths[i]] += 1;
  }
  return x;
}
constexpr Index kIndex = build_index();
}  // namespace

int search_keyword_table(const char* const* texts, const uint16_t* codes, int count, const char* text,
                         int length) {
  int lo = 0;
  int hi = count - 1;
  while (hi >= lo) {
    int mid = (lo + hi) / 2;
    int r = compare_folded(text, texts[mid], length);
    if (r < 0)
      hi = mid - 1;
    else if (r > 0)
      lo = mid + 1;
    else
      return codes[mid];
  }
  // 0 means "not a keyword".
  return 0;
}

int keyword_table_count(int length) {
  if (length < 2 || length > kMaxLength) return 0;
  return kIndex.count[length];
}

int keyword_token(const char* text, uint16_t length) {
  if (length < 2 || length > kMaxLength || kIndex.count[length] == 0) return 0;
  int s = kIndex.start[length];
  return search_keyword_table(kTexts + s, kCodes + s, kIndex.count[length], text, length);
}
