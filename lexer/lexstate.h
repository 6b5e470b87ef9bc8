// The lexer's state by lifetime.  Every mutable global of the lexer is
// listed in lexer/lexstate.cpp under the lifetime it belongs to, and each
// lifetime has one reset that brings all of its globals back to their
// start values:
//   lexer_reset_file()  when a source file begins (lex_init calls it);
//   lexer_reset_unit()  when a program unit begins (lex_unit calls it).
// Globals that a file of the lexer keeps to itself are reset by a small
// function in that file, which the lifetime's reset calls.
#pragma once

void lexer_reset_file();
void lexer_reset_unit();

// The file-local parts (each defined in the file that owns the globals).
void lexdrv_reset_file();   // lexdrv.cpp: construct stack, end of the last unit
void lexdrv_reset_unit();   // lexdrv.cpp: construct stack
void srcfile_reset_file();  // srcfile.cpp: the file stack and the rewind point
void lexdir_reset_unit();   // lexdir.cpp: trigger length, column-1 flag
