// Fixed-form source.  The fixed-form line scanner is not built yet: a
// fixed-form file is reported once and its text is passed over, so that
// the compilation ends with an error instead of reading the file wrongly.
#include "lexer/lexint.h"

int32_t ccf_shift_guard = 0;

int scan_fixed_form_statement() {
  SRC_FILE* f = src_top;
  reset_statement_scan();
  log_message(3026, 0, NO_POS, NO_POS, "Fixed source form is not available");
  while (!at_end_of_file(f)) {
    if (*f->cursor == '\0') {
      step_buffer_end(nullptr);
      continue;
    }
    if (*f->cursor == '\n') {
      f->cursor += 1;
      begin_new_line(f);
      continue;
    }
    f->cursor += 1;
  }
  stmt_keyword_index = lex_index;
  return SK_NONE;
}
