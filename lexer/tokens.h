// The token array of the current program unit.  Stand-in with the record
// layout until the lexer is built.
#pragma once
#include <cstdint>

struct TOKEN_RECORD {
  int32_t text;    // offset of the lexeme in lex_text
  int32_t name;    // name_table index, 0 until the parser enters it
  uint16_t code;   // token code
  uint32_t file;   // source-file number (16 bits used)
  uint32_t start;  // line << 8 | column of the first character
  uint32_t end;    // line << 8 | column of the last character
};

extern TOKEN_RECORD* lex_tokens;  // the array, or nullptr
extern int32_t lex_index;         // records in use
