// The lexer's globals by lifetime, and the resets of each lifetime.
//
// Run (the whole command; never reset):
//   lex_token_next_size, lex_text_next_size, lexeme_next_capacity are set
//   from the size of each primary source when it opens and grow with use;
//   they only size allocations.  next_token_size_guess,
//   next_text_size_guess, entry_capacity_guess stay 0.
//   The constant tables (kTokenNames, kTexts, kPresets, the kPrefix_*
//   tables) and is_end_statement's kUnits are never written.
//
// Source file (lexer_reset_file):
//   srcfile.cpp   src_top, src_depth, src_file_counter, rewind_point
//   token.cpp     lex_tokens, lex_token_capacity, lex_index,
//                 continued_token_mark, continued_token_pos
//   lexeme.cpp    lexeme_entries, lexeme_capacity, lexeme_count,
//                 lexeme_buckets, lex_text (with owned_text),
//                 lex_text_capacity, lex_text_fill, lex_text_stage,
//                 lex_text_staged_end
//   freeform.cpp  partial_tok_buf, partial_tok_capacity
//   lexsupp.cpp   lex_queue_count, lex_io_time, lex_classify_time,
//                 lex_reseg_time, lex_start_time
//   lexdrv.cpp    previous_unit_end (and the unit's globals)
//   lexdir.cpp    unit_directives (entries kept, none used)
//   lextab.cpp    lex_char_class, name_char, tk_name_like, tk_letters,
//                 tk_word_or_literal: built from the file's options by
//                 init_lexer_tables once the primary source is open.
//   ccf.cpp       ignore_table, word_count, query_cursor, ccf_stop_flag:
//                 shared by the conditional-compilation pre-pass and the
//                 normal pass of one file, so they are reset by ccf_reset()
//                 before both passes, not by either pass's lex_init; writer
//                 is set while the CCF copy is written and cleared after.
//
// Program unit (lexer_reset_unit):
//   token.cpp     lex_index, unit_first_token, one_token_index, preset_text
//                 (the preset tokens are then made by begin_unit_tokens)
//   lexeme.cpp    lexeme_count, lexeme_buckets, lex_text_fill,
//                 lex_text_stage, lex_text_staged_end, lower_case_mark
//   lextab.cpp    unit_start_flag, interface_depth, stmt_keyword_index
//   lexdrv.cpp    block_stack, block_capacity, block_depth
//   lexdir.cpp    unit_directives.used, trigger_length, column1_flag
//   fixform.cpp   ccf_shift_guard
//   fmtstep.cpp   format_first_token, format_last_token
//   lexsupp.cpp   lex_queue_count
//
// Statement (reset as each statement begins): scan (reset_statement_scan)
// and the message queue lex_queue, whose count the unit and file resets
// clear.
#include "lexer/lexstate.h"

#include "lexer/lexint.h"

void lexer_reset_unit() {
  lex_index = 0;
  unit_first_token = 0;
  one_token_index = 0;
  for (int32_t& t : preset_text) t = -1;
  reset_lexeme_table();
  lower_case_mark = 0;
  unit_start_flag = 1;
  interface_depth = 0;
  stmt_keyword_index = 0;
  lexdrv_reset_unit();
  lexdir_reset_unit();
  reset_unit_directives();
  ccf_shift_guard = 0;
  format_first_token = 0;
  format_last_token = 0;
  lex_queue_count = 0;
  if (src_top) src_top->label_len = 0;
}

void lexer_reset_file() {
  srcfile_reset_file();
  free_token_array();
  continued_token_mark = 0;
  continued_token_pos = {0, 0, 0};
  if (lexeme_entries) lex_free(lexeme_entries, "hash_bucket");
  lexeme_entries = nullptr;
  lexeme_capacity = 0;
  release_lexeme_text();
  if (partial_tok_buf) lex_free(partial_tok_buf, "partial_tok_buf");
  partial_tok_buf = nullptr;
  partial_tok_capacity = 0;
  lex_io_time = lex_classify_time = lex_reseg_time = lex_start_time = 0;
  lexdrv_reset_file();
  lexer_reset_unit();
}
