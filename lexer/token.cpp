// The token array's storage, its growth and the three ways of appending a
// token, and the table of token-code names.
#include "lexer/token.h"

#include "diag/msgnames.h"
#include "lexer/lexint.h"

static_assert(sizeof(TOKEN_RECORD) == 24, "token records are 24 bytes");

TOKEN_RECORD* lex_tokens = nullptr;
int32_t lex_index = 0;
int32_t lex_token_capacity = 0;
uint32_t lex_token_next_size = 0;
int32_t unit_first_token = 0;
int32_t one_token_index = 0;
char* lex_text = nullptr;
int32_t preset_text[TOKEN_CODE_COUNT + 1];
int32_t continued_token_mark = 0;
SRC_POS continued_token_pos = {0, 0, 0};

namespace {
// A lexeme's length is 16 bits: a longer text is cut.
inline uint16_t lexeme_size(int length) { return (uint16_t)(length > 0xffff ? 0xffff : length); }

constexpr const char* kTokenNames[TOKEN_CODE_COUNT + 1] = {
    "",
#define TOKEN(code, name, cls, text) #name,
#include "lexer/tokens.def"
#undef TOKEN
};

inline void store_position(TOKEN_RECORD& r, const SRC_POS* pos) {
  if (pos) r.pos = *pos;
}

// A token that resumed at column 1 of a continuation line must not run
// over two lines.
inline void split_token_check(const TOKEN_RECORD& r) {
  if (!continued_token_mark) return;
  continued_token_mark = 0;
  if (pos_line(r.pos.start) != pos_line(r.pos.end))
    queue_lex_message(msg::K3227_MUST_BE_SPECIFIED_HERE_FOR, continued_token_pos, nullptr);
}
}  // namespace

const char* token_name(int code) {
  if (code < 0 || code > TOKEN_CODE_COUNT) return "";
  return kTokenNames[code];
}

void resize_tokens(int32_t n) {
  void* p = lex_realloc(lex_tokens, (size_t)n * sizeof(TOKEN_RECORD), "lex_tokens");
  if (!p && n > 0) fatal_error("Storage allocation error.  lexalloc.");
  lex_tokens = static_cast<TOKEN_RECORD*>(p);
  lex_token_capacity = n;
}

int32_t new_token() {
  if (lex_index + 1 >= lex_token_capacity) {
    // Without a source size to start from, the size of an unknown file.
    if (lex_token_next_size < 5) lex_token_next_size = 20000;
    uint32_t n = lex_token_next_size;
    if (n < (uint32_t)lex_index + 2) n = (uint32_t)lex_index + 2;
    if (n > 0x7fffffff / sizeof(TOKEN_RECORD)) fatal_error("Storage allocation error.  lexalloc.");
    resize_tokens((int32_t)n);
    lex_token_next_size = n + n / 2;
  }
  return lex_index++;
}

void add_text_token(const char* text, int length, int code, const SRC_POS* pos) {
  int32_t i = new_token();
  TOKEN_RECORD& r = lex_tokens[i];
  r.name = 0;
  int32_t off = 0;
  r.code = (uint16_t)intern_token_text(text, lexeme_size(length), &off, (uint16_t)code);
  r.text = off;
  store_position(r, pos);
  split_token_check(r);
}

void add_fixed_token(int code, const SRC_POS* pos) {
  int32_t i = new_token();
  TOKEN_RECORD& r = lex_tokens[i];
  r.name = 0;
  r.code = (uint16_t)code;
  r.text = preset_text[code];
  store_position(r, pos);
  split_token_check(r);
}

void add_coded_token(int code, const char* text, int length, const SRC_POS* pos) {
  int32_t i = new_token();
  TOKEN_RECORD& r = lex_tokens[i];
  r.name = 0;
  int32_t off = 0;
  intern_token_text(text, lexeme_size(length), &off, (uint16_t)code);
  r.code = (uint16_t)code;
  r.text = off;
  store_position(r, pos);
}
