// The token array: the lexer's output for one program unit and the
// parser's input.
#pragma once
#include <cstdint>

#include "diag/msglog.h"
#include "support/handle.h"

// Token codes, the terminals of the grammar.  0 is the code of the
// placeholder token 0 of every unit and no terminal.
enum TOKEN_CODE : uint16_t {
#define TOKEN(code, name, cls, text) name = code,
#include "lexer/tokens.def"
#undef TOKEN
};
constexpr int TOKEN_CODE_COUNT = 233;  // highest token code

// One token.  The last three words are the token's SRC_POS and are passed
// as such to log_message.
struct TOKEN_RECORD {
  int32_t text;   // offset in lex_text of the first character of the lexeme
  int32_t name;   // name_table index; 0 until the parser enters the token
  uint16_t code;  // token code
  SRC_POS pos;    // source-file number (zero-extended), start, end (line << 8 | column)
};

// The records of the current unit: lex_tokens[0 .. lex_index - 1].  Token 0
// is the placeholder, tokens 1 and 2 the preset DIGIT_STRING_TK tokens "0"
// and "1"; the unit's own tokens start at unit_first_token and end with
// EOF_SYMBOL_TK.  The address of the array may change whenever a token is
// appended, so callers keep indexes, never record addresses.
extern TOKEN_RECORD* lex_tokens;   // allocation name "lex_tokens"
extern int32_t lex_index;          // records in use; the next token's index
extern int32_t lex_token_capacity; // records allocated
extern uint32_t lex_token_next_size;  // capacity that the next growth gives
extern int32_t unit_first_token;   // index of the unit's first token (3)
extern int32_t one_token_index;    // index of the preset token "1" (2)

// A token of the current unit: its index in lex_tokens.  Token 0 is the
// placeholder and doubles as "no token".  Tokens are read in order, so a
// token handle steps to its neighbours with + and -.
struct TokenTag;
using TokenId = Handle<TokenTag>;
inline constexpr TokenId NO_TOKEN{};
static_assert(sizeof(TokenId) == 4, "a token handle is its 32-bit index");
constexpr TokenId operator+(TokenId t, int32_t n) {
  return TokenId(t.raw() + static_cast<uint32_t>(n));
}
constexpr TokenId operator-(TokenId t, int32_t n) {
  return TokenId(t.raw() - static_cast<uint32_t>(n));
}
// The record of a token; not to be kept across an append.
inline TOKEN_RECORD& token_record(TokenId t) { return lex_tokens[t.index()]; }

// The lexeme text buffer: each lexeme is a 16-bit length, its characters and
// a NUL; a lexeme offset points at the first character.
extern char* lex_text;

// Appends a record (fields not set) and returns its index; may move the array.
int32_t new_token();
// Reallocates the array to n records.
void resize_tokens(int32_t n);
// Appending tokens with their texts; `pos` null means that the position
// already written into the record at lex_index stays.
void add_text_token(const char* text, int length, int code, const SRC_POS* pos);
void add_fixed_token(int code, const SRC_POS* pos);
void add_coded_token(int code, const char* text, int length, const SRC_POS* pos);

// The name of a token code ("END_TK" .. "DOT_TK"); "" for 0 and for codes
// outside the table.
const char* token_name(int code);
