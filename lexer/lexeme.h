// The lexeme table: every token text of a unit is interned once in
// lex_text; equal texts share one lexeme offset.
//
// Each lexeme is stored as a 16-bit length, its characters and a NUL; an
// offset points at the first character, so no lexeme has offset 0.  This is
// the part of the table that the parser and the semantic phase use; the
// lexer's token interning comes with the lexer.
#pragma once
#include <cstdint>

// The lexer's character class of each byte; class 30 marks a byte of a
// multibyte character.  Filled by the lexer's table set-up.
extern int32_t lex_char_class[256];
constexpr int32_t CHAR_CLASS_MULTIBYTE = 30;

// Empties the table for a new unit; the storage stays.
void reset_lexeme_table();
// Offset of the text's lexeme, entering it (lower-cased) when it is new.
int32_t intern_lexeme(const char* text, uint16_t length);
// Offset of the NUL-terminated text's lexeme, 0 when there is none; never
// enters anything.
int32_t find_lexeme(const char* text);
// The stored length of the lexeme at an offset.
uint16_t lexeme_length(int32_t offset);
