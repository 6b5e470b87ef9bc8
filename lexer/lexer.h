// The lexer driver, as the per-file compilation calls it.
#pragma once

// Opens the primary source file (SourceFile of the working options) and
// gets the lexer ready: 1, or 0 when the source cannot be opened.
int lex_init();
// Lexes one program unit into the token array: 1 when nothing was lexed,
// 2 when the unit's tokens are ready and the input is exhausted, 3 when
// they are ready and more input follows.
int lex_unit();
// Releases the unit's token array.
void free_lex_tokens();
// Releases the lexer's tables at the end of the file.
void lex_term();
