// Growth of the token array.  The lexer's scanners append through
// new_token; the AST stream reader appends the tokens of module subtrees.
#include <cstdlib>

#include "diag/msglog.h"
#include "lexer/token.h"

void resize_tokens(int32_t n) {
  void* grown = realloc(lex_tokens, sizeof(TOKEN_RECORD) * static_cast<size_t>(n));
  if (grown == nullptr) {
    log_message(3025, 0, NO_POS, NO_POS, "lexalloc");
    fatal_error("Storage allocation error.  lexalloc.");
  }
  lex_tokens = static_cast<TOKEN_RECORD*>(grown);
  lex_token_capacity = n;
}

int32_t new_token() {
  if (lex_index + 1 >= lex_token_capacity) {
    // Without a source size to start from, the size of an unknown file.
    if (lex_token_next_size < 5) lex_token_next_size = 20000;
    uint32_t size = lex_token_next_size;
    if (size <= static_cast<uint32_t>(lex_index) + 1) size = static_cast<uint32_t>(lex_index) + 2;
    resize_tokens(static_cast<int32_t>(size));
    lex_token_next_size += lex_token_next_size / 2;
  }
  return lex_index++;
}
