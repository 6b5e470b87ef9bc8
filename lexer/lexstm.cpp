// Token surgery inside the current statement: removing and inserting
// records, and joining adjacent word tokens into one name.
#include <cstring>

#include "lexer/lexint.h"
#include "support/trace.h"

// Removes the inclusive range a to b and closes the hole. With 8 tokens, deleting 3 to 4 moves
// tokens 5 to 7 down to 3 and leaves lex_index at 6. Indices above b that a caller still holds are
// stale afterwards.
void delete_tokens(int32_t a, int32_t b) {
  if (!(a <= b)) {
    lex_assert_report("tk_start <= tk_end", __LINE__);
    return;
  }
  int32_t n = b - a + 1;
  if (b + 1 < lex_index) memmove(&lex_tokens[a], &lex_tokens[b + 1], (size_t)(lex_index - b - 1) * sizeof(TOKEN_RECORD));
  lex_index -= n;
  if (scan.adjacency >= a) scan.adjacency -= b - a;
}

// Opens n slots in front of token a. The slots keep their old contents, so the caller must fill
// them in.
void insert_token_gap(int32_t a, int32_t n) {
  if (!(n > 0 && a < lex_index)) {
    lex_assert_report("num_shift > 0 && tk_start < lex_index", __LINE__);
    return;
  }
  if (scan.adjacency >= a) scan.adjacency += n;
  // The minimum leaves one spare slot: with lex_index 90, n 20 and a next size of 100, it asks for
  // 111 and plans 166 for the next growth.
  while (lex_index + n >= lex_token_capacity) {
    uint32_t size = lex_token_next_size;
    if (size < (uint32_t)(lex_index + n + 1)) size = (uint32_t)(lex_index + n + 1);
    resize_tokens((int32_t)size);
    lex_token_next_size = size + size / 2;
  }
  memmove(&lex_tokens[a + n], &lex_tokens[a], (size_t)(lex_index - a) * sizeof(TOKEN_RECORD));
  lex_index += n;
}

namespace {
// A token whose text may join a name: letter-holding codes, except a real
// literal with a ".".
bool mergeable(int32_t i) {
  if (i >= lex_index) return false;
  const TOKEN_RECORD& r = lex_tokens[i];
  if (!tk_letters[r.code]) return false;
  if (r.code == REAL_LITERAL_CONSTANT_TK) return memchr(lex_text + r.text, '.', lexeme_length(r.text)) == nullptr;
  return true;
}
}  // namespace

// Returns false, changing nothing, when the next token cannot join, so a lone name passes through
// untouched.
bool merge_name_tokens(int32_t start) {
  if (!mergeable(start + 1)) return false;
  int first_code = lex_tokens[start].code;
  if (!(tk_name_like[first_code] || first_code == KIND_PARAM_NAME_TK)) {
    lex_assert_report("is_name(tk_val) || tk_val == KIND_PARAM_NAME_TK", __LINE__);
    return false;
  }
  if (lex_debug("lexmerge"))
    listing_printf("%s Token merge at line %d, col %d\n", "%%lex: ", (int)pos_line(lex_tokens[start].pos.start),
                   (int)pos_column(lex_tokens[start].pos.start));
  int32_t stage = lex_text_stage;
  lex_text_staged_end = stage;
  int32_t i = start;
  for (; mergeable(i); ++i) {
    const TOKEN_RECORD& r = lex_tokens[i];
    // An underscore ties a kind parameter to its neighbour: A then 8 gives A_8, but ahead of a
    // character literal it gives A8_.
    bool kind = i != start && (r.code == KIND_PARAM_INT_TK || r.code == KIND_PARAM_NAME_TK);
    bool before_literal = i + 1 < lex_index && lex_tokens[i + 1].code == CHAR_LITERAL_CONSTANT_TK;
    if (kind && !before_literal) stage_char('_');
    stage_bytes(lex_text + r.text, lexeme_length(r.text));
    if (kind && before_literal) stage_char('_');
  }
  int32_t last = i - 1;
  TOKEN_RECORD& first = lex_tokens[start];
  first.pos.end = lex_tokens[last].pos.end;
  int32_t off = 0;
  int32_t joined = lex_text_staged_end - lex_text_stage;
  // The length is clipped because a plain conversion to 16 bits would wrap, turning 65537 into 1.
  int code = intern_token_text(lex_text + lex_text_stage, (uint16_t)(joined > 0xffff ? 0xffff : joined), &off,
                               IDENTIFIER_TK);
  first.text = off;
  if (first_code != KIND_PARAM_NAME_TK) first.code = (uint16_t)code;
  delete_tokens(start + 1, last);
  return true;
}
