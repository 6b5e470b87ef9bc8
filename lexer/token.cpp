// The token array's storage and the table of token-code names.  The lexer
// fills the array; the parser and the diagnostics read it.
#include "lexer/token.h"

TOKEN_RECORD* lex_tokens = nullptr;
int32_t lex_index = 0;
int32_t lex_token_capacity = 0;
uint32_t lex_token_next_size = 0;
int32_t unit_first_token = 0;
int32_t one_token_index = 0;
char* lex_text = nullptr;

namespace {
constexpr const char* kTokenNames[TOKEN_CODE_COUNT + 1] = {
    "",
#define TOKEN(code, name) #name,
#include "lexer/tokens.def"
#undef TOKEN
};
}  // namespace

const char* token_name(int code) {
  if (code < 0 || code > TOKEN_CODE_COUNT) return "";
  return kTokenNames[code];
}
