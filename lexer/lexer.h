// The lexer's interface towards the per-file compilation: one lex_init for
// a source file, one lex_unit per program unit (followed, after the later
// phases, by free_lex_tokens), and lex_term when the file is done.  Also the
// conditional-compilation ignore table that the line scanners ask and the
// CCF file writer.
#pragma once
#include <cstdint>

// The lexer pass mode ccf_pass_state (support/phase.h), set by the per-file
// compilation before the lexer runs: 1 the conditional-compilation
// pre-pass, anything else the normal compilation.

// 1 when the primary source (SourceFile of file_options) is open, else 0.
int lex_init();
// Normal pass: 1 nothing was lexed, 2 a unit is ready and the input is
// exhausted, 3 a unit is ready and more input follows.  Pre-pass: 1 no
// conditional-compilation statement, 2 the statements are ready.
int lex_unit();
// Releases the token array of the unit.
void free_lex_tokens();
// Frees the lexer tables and the unit directive list; prints the timing
// report under the debug keyword "lextime".
void lex_term();

// Option lines of the source ("@PROCESS", OPTIONS, SOURCEFORM) are applied
// to file_options by the option-string parser, which the driver owns and
// registers here: the text, and the file, line and column where the text
// begins (for its messages).  Without a hook option lines change nothing.
using OptionLineHook = void (*)(const char* text, int file, int line, int column);
void set_option_line_hook(OptionLineHook hook);

// Token dumps of the current unit, into the listing.
void dump_tokens();
void dump_tokens_compact();

// The trigger directives of the unit, for the translation into HIL: each
// entry's text and the index of the token that follows it.
struct UNIT_DIRECTIVE {
  uint16_t file;
  int32_t line;
  int32_t column;
  int32_t token_index;
  const char* text;
};
int unit_directive_count();
UNIT_DIRECTIVE unit_directive(int index);

// The conditional-compilation ignore table.
void ccf_reset();
void ccf_reset_cursor();
void ccf_ignore_lines(int32_t first, int32_t last);
int ccf_line_ignored(int32_t line);
extern int32_t ccf_stop_flag;
// Writes the copy of the source with the inactive lines commented out.
void write_ccf_file();
void write_ccf_line(int32_t number, const char* text, int ignored);
