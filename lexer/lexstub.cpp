// A stand-in lexer driver, until the lexer is built: it opens the source
// file, registers it with the message log, and gives the whole file as one
// program unit whose tokens are a lone END statement, so that the later
// phases have a unit to work on.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "driver/options.h"
#include "lexer/lexer.h"
#include "lexer/token.h"

namespace {

bool g_has_text = false;  // the file holds something besides blanks
bool g_lexed = false;     // its unit has been given
uint32_t g_last_line = 1;

void release_tokens() {
  free(lex_tokens);
  lex_tokens = nullptr;
  free(lex_text);
  lex_text = nullptr;
  lex_index = 0;
  lex_token_capacity = 0;
}

}  // namespace

int lex_init() {
  const char* name = file_options.SourceFile.value;
  FILE* f = fopen(name, "rb");
  if (!f) {
    log_message(3019, 0, NO_POS, NO_POS, name);
    return 0;
  }
  g_has_text = false;
  g_lexed = false;
  uint32_t lines = 0;
  int last = '\n';
  for (int c; (c = fgetc(f)) != EOF; last = c) {
    if (c == '\n') ++lines;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') g_has_text = true;
  }
  if (last != '\n') ++lines;
  fclose(f);
  g_last_line = lines ? lines : 1;
  control_message(CTL_OPEN_FILE, NO_POS, name, 0);
  msg_file_mark(0, (int)lines);
  return 1;
}

int lex_unit() {
  release_tokens();
  if (!g_has_text || g_lexed) return 1;
  g_lexed = true;
  // The lexeme text: a 16-bit length, the characters and a NUL each.
  static const char kText[] = "\1\0" "0\0" "\1\0" "1\0" "\3\0" "END\0";
  lex_text = static_cast<char*>(malloc(sizeof kText));
  if (!lex_text) fatal_error("Unable to allocate memory");
  memcpy(lex_text, kText, sizeof kText);
  const int32_t zero = 2, one = 6, end = 10;
  lex_token_capacity = 6;
  lex_tokens = static_cast<TOKEN_RECORD*>(calloc((size_t)lex_token_capacity, sizeof(TOKEN_RECORD)));
  if (!lex_tokens) fatal_error("Unable to allocate memory");
  SRC_POS at = {0, g_last_line << 8 | 1, g_last_line << 8 | 1};
  struct {
    int32_t text;
    uint16_t code;
  } const kTokens[] = {{0, 0}, {zero, DIGIT_STRING_TK}, {one, DIGIT_STRING_TK},
                       {end, END_TK}, {0, EOS_SYMBOL_TK}, {0, EOF_SYMBOL_TK}};
  for (int i = 0; i < lex_token_capacity; ++i) {
    lex_tokens[i].text = kTokens[i].text;
    lex_tokens[i].code = kTokens[i].code;
    lex_tokens[i].pos = i < 3 ? NO_POS : at;
  }
  lex_index = lex_token_capacity;
  unit_first_token = 3;
  one_token_index = 2;
  return 2;
}

void free_lex_tokens() { release_tokens(); }

void lex_term() { release_tokens(); }
