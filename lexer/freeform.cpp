// The free-form line scanner: everything that happens at line level in a
// free-form file (conditional-compilation line selection, comment and
// directive lines, blank lines, "&" continuation with its partial tokens,
// character-context continuation, line-length and tab messages) around the
// token scanner, one statement per call.
#include <cstring>

#include "diag/msgnames.h"
#include "lexer/lexint.h"

unsigned char* partial_tok_buf = nullptr;
int32_t partial_tok_capacity = 0;

namespace {

enum { RESUME = 0, FINISH = 1 };

void tab_check(SRC_FILE* f, const unsigned char* p) {
  if (!lang_standard()) return;
  SRC_POS pos;
  queue_lex_message(msg::K7284_TABS_EXCEPT_IN_CHARACTER, *position_of(&pos, p), nullptr);
  (void)f;
}

void message_at(int number, const unsigned char* p, const char* insert = nullptr) {
  SRC_POS pos;
  queue_lex_message(number, *position_of(&pos, p), insert);
}

void line_length_check(SRC_FILE* f, const unsigned char* newline) {
  if (!lang_standard()) return;
  int32_t col = raw_column(f, newline) + f->tab_adjust;
  SRC_POS pos;
  pos.file = f->number;
  if (f->form == 2) {
    if (col > 133) {
      pos.start = pos.end = make_pos_word(f->line, 133);
      queue_lex_message(msg::K7294_LINES_LONGER_THAN_CHARACTERS, pos, "132");
    }
  } else if (file_options.fixed_width.value > 72 && col > 73) {
    pos.start = pos.end = make_pos_word(f->line, 73);
    queue_lex_message(msg::K7294_LINES_LONGER_THAN_CHARACTERS, pos, "72");
  }
}

// The cursor is on a newline: the line is left.
void leave_line(SRC_FILE* f) {
  line_length_check(f, f->cursor);
  f->cursor += 1;
  begin_new_line(f);
}

// Compares the text at p with a "!" and four more characters, stopping at
// the first difference (so never past the end of the line).
bool line_begins(const unsigned char* p, const char* word) {
  if (p[0] != '!') return false;
  for (int i = 0; i < 4; ++i)
    if ((p[i + 1] | 0x20) != (word[i] | 0x20)) return false;
  return true;
}

void skip_line(SRC_FILE* f) {
  skip_to_line_end();
  leave_line(f);
}

// Conditional-compilation line selection at the start of a line; true when
// the line was skipped (the cursor is then at the start of the next one).
bool select_line(SRC_FILE* f) {
  ensure_buffered(5);
  if (at_end_of_file(f)) return false;
  const unsigned char* p = f->cursor;
  bool directive = line_begins(p, "CCF$");
  if (ccf_pass_state == 1) {
    if (directive) {
      f->cursor += 5;
      return false;
    }
    skip_line(f);
    return true;
  }
  if (directive || ccf_line_ignored(f->line)) {
    skip_line(f);
    return true;
  }
  if (line_begins(p, "CCF*") || line_begins(p, "CCF>")) f->cursor += 5;
  return false;
}

void skip_blanks(SRC_FILE* f) {
  for (;;) {
    unsigned char c = *f->cursor;
    if (c == ' ' || c == '\r') {
      f->cursor += 1;
    } else if (c == '\t') {
      tab_check(f, f->cursor);
      f->cursor += 1;
    } else if (c == '\0') {
      step_buffer_end(&scan.token_start);
    } else {
      return;
    }
  }
}

void count_continuation(SRC_FILE* f, int* continuations) {
  *continuations += 1;
  bool fixed = f->form == 1;
  if (*continuations != (fixed ? 20 : 40)) return;
  if (fixed ? !lang_standard() : !lang_90standard()) return;
  SRC_POS pos;
  pos.file = f->number;
  pos.start = pos.end = make_pos_word(f->line, 1);
  queue_lex_message(msg::K7293_STATEMENTS_WITH_MORE_THAN, pos, fixed ? "19" : "39");
}

void set_previous_position(SRC_FILE* f, const unsigned char* p) {
  int32_t line = line_of(f, p);
  int32_t col = raw_column(f, p);
  f->prev_line = line;
  f->prev_col = col;
}

enum { SEEK_TEXT, SEEK_EOF };

// From the newline of a line that ended with a continuation "&": passes
// the lines that carry no continuation text and stops on the first
// non-blank character of the next one, or at the end of the file.
int seek_continuation_text(SRC_FILE* f) {
  leave_line(f);
  for (;;) {
    if (f->ccf_flag && select_line(f)) continue;
    skip_blanks(f);
    unsigned char c = *f->cursor;
    if (c == '\n') {
      leave_line(f);
      continue;
    }
    if (c == '!') {
      int r = classify_comment_directive();
      if (r == 0) {
        f->hpf_origin = 1;
        skip_blanks(f);
        if (*f->cursor == '\n') {
          leave_line(f);
          continue;
        }
        return SEEK_TEXT;
      }
      if (r == 1) {
        SRC_POS pos;
        pos.file = f->number;
        pos.start = make_pos_word(f->line, 1);
        pos.end = make_pos_word(f->line, raw_column(f, f->cursor));
        queue_lex_message(msg::K3017_DIRECTIVES_MUST_NOT_BE, pos, nullptr);
      }
      skip_line(f);
      continue;
    }
    if (at_end_of_file(f)) return SEEK_EOF;
    return SEEK_TEXT;
  }
}

}  // namespace

long save_partial_token(const unsigned char* end) {
  if (!scan.token_start) return 0;
  long partial = end - scan.token_start;
  if (partial > partial_tok_capacity) {
    int32_t cap = partial_tok_capacity + 256;
    while (cap < partial) cap += 256;
    void* p = lex_realloc(partial_tok_buf, (size_t)cap, "PARTIAL_TOK_BUF");
    if (!p) fatal_error("Storage allocation error.  lexalloc.");
    partial_tok_buf = static_cast<unsigned char*>(p);
    partial_tok_capacity = cap;
  }
  memcpy(partial_tok_buf, scan.token_start, (size_t)partial);
  return partial;
}

void restore_partial_token(long partial) {
  SRC_FILE* f = src_top;
  if (partial <= 0) return;
  make_room_before_cursor(partial);
  unsigned char* dst = f->cursor - partial;
  memcpy(dst, partial_tok_buf, (size_t)partial);
  scan.token_start = dst;
  int64_t end = f->buf_file_offset + (f->cursor - f->buf);
  if (end > f->altered_end) f->altered_end = end;
}

namespace {

// Steps the cursor back onto a blank, so that the token scanner ends the
// token in progress there: the character before the cursor (already read)
// becomes a blank when it is not one, or when a refill left nothing
// before the cursor.
void step_back_onto_blank(SRC_FILE* f) {
  make_room_before_cursor(1);
  if (f->cursor[-1] != ' ') {
    f->cursor[-1] = ' ';
    int64_t end = f->buf_file_offset + (f->cursor - f->buf);
    if (end > f->altered_end) f->altered_end = end;
  }
  f->cursor -= 1;
}

// Continuation outside character context; the cursor is on the "&".
int continue_statement(SRC_FILE* f, int* continuations) {
  set_previous_position(f, f->cursor - 1);
  SRC_POS amp_pos;
  position_here(&amp_pos);
  long partial = save_partial_token(f->cursor);
  scan.token_start = nullptr;
  bool ends_token = false;
  f->cursor += 1;

rest_of_line:
  // After the "&": blanks and a comment may follow on its line.
  for (;;) {
    skip_blanks(f);
    unsigned char c = *f->cursor;
    if (c == '!') {
      skip_to_line_end();
      continue;
    }
    if (c == '\n') break;
    if (at_end_of_file(f)) {
      restore_partial_token(partial);
      return FINISH;
    }
    message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, f->cursor);
    ends_token = true;
    goto text;
  }

search:
  if (seek_continuation_text(f) == SEEK_EOF) {
    queue_lex_message(msg::K3013_END_OF_FILE_FOUND_AFTER, amp_pos, nullptr);
    restore_partial_token(partial);
    flush_token_scan();
    return FINISH;
  }
  if (*f->cursor == '&') {
    SRC_POS second;
    position_here(&second);
    f->cursor += 1;
    bool blanks = false;
    for (;;) {
      unsigned char c = *f->cursor;
      if (c == ' ' || c == '\r' || c == '\t') {
        if (c == '\t') tab_check(f, f->cursor);
        blanks = true;
        f->cursor += 1;
      } else if (c == '\0') {
        step_buffer_end(nullptr);
      } else {
        break;
      }
    }
    unsigned char c = *f->cursor;
    if (c == '\n' || c == '!') {
      // A line of a single "&" continues nothing; the search goes on.
      queue_lex_message(msg::K3002_SINGLE_MUST_NOT_BE_THE, second, nullptr);
      if (c == '!') skip_to_line_end();
      goto search;
    }
    if (c == '&') {
      // A second "&": the line is continued again at its end.
      f->cursor += 1;
      goto rest_of_line;
    }
    f->line_start_col = raw_column(f, f->cursor);
    f->line_start = f->cursor - f->buf;
    if (blanks) step_back_onto_blank(f);  // the token scanner sees a blank first
    goto resume;
  }

text:
  // Continuation text without a leading "&".
  if (scan.state != ST_BETWEEN) {
    if (!ends_token && raw_column(f, f->cursor) == 1) {
      continued_token_mark = 1;
      position_here(&continued_token_pos);
    } else {
      ends_token = true;
    }
  } else {
    ends_token = false;
  }
  f->line_start_col = raw_column(f, f->cursor);
  f->line_start = f->cursor - f->buf;
  if (ends_token) step_back_onto_blank(f);

resume:
  restore_partial_token(partial);
  count_continuation(f, continuations);
  return RESUME;
}

// Continuation inside a character literal; the cursor is on the "&".
int continue_literal(SRC_FILE* f, int* continuations) {
  set_previous_position(f, f->cursor - 1);
  int32_t saved_staged = lex_text_staged_end;
  uint16_t saved_queue = lex_queue_count;
  int32_t saved_remaining = scan.holl_remaining;
  stage_char('&');
  f->cursor += 1;
  if (scan.holl_flag) scan.holl_remaining -= 1;
  for (;;) {
    unsigned char c = *f->cursor;
    if (c == ' ' || c == '\r' || c == '\t') {
      if (c == '\t') tab_check(f, f->cursor);
      if (!scan.holl_flag) {
        stage_char((char)c);
      } else if (scan.holl_remaining > 0) {
        stage_char((char)c);
        scan.holl_remaining -= 1;
      }
      f->cursor += 1;
    } else if (c == '\0') {
      step_buffer_end(nullptr);
    } else {
      break;
    }
  }
  if (*f->cursor != '\n') {
    // The "&" belongs to the literal.
    lex_queue_count = saved_queue;
    drop_pending_escape(&scan.state);
    return RESUME;
  }
  lex_text_staged_end = saved_staged;
  scan.holl_remaining = saved_remaining;
  if (seek_continuation_text(f) == SEEK_EOF) {
    f->line = f->prev_line;
    f->line_start_col = f->prev_col;
    f->line_start = f->cursor - f->buf;
    flush_token_scan();
    return FINISH;
  }
  if (*f->cursor == '&') {
    f->cursor += 1;
  } else {
    message_at(msg::K3009_MUST_BE_SPECIFIED_FOR, f->cursor);
    int32_t col = raw_column(f, f->cursor);
    if (col != 1) {
      drop_pending_escape(&scan.state);
      for (int32_t i = 1; i < col; ++i) {
        if (scan.holl_flag) {
          if (scan.holl_remaining <= 0) break;
          scan.holl_remaining -= 1;
        }
        stage_char(' ');
      }
    }
  }
  count_continuation(f, continuations);
  return RESUME;
}

}  // namespace

int skip_to_line_end() {
  SRC_FILE* f = src_top;
  for (;;) {
    unsigned char* p = f->cursor;
    while (*p != '\n' && *p != '\0' && !(p == f->data_end && f->at_eof)) ++p;
    f->cursor = p;
    if (*p == '\n' || (p == f->data_end && f->at_eof)) return *p;
    step_buffer_end(&scan.token_start);
  }
}

void flush_token_scan() {
  SRC_FILE* f = src_top;
  f->line_start_col = raw_column(f, f->cursor);
  f->line_start = f->cursor - f->buf;
  unsigned char* p = f->cursor;
  unsigned char saved = *p;
  *p = 2;
  scan.flush = 1;
  scan.eos_marker = p;
  scan_tokens();
  if (f->cursor != p) {
    f->cursor = p;
    scan_tokens();
  }
  scan.flush = 0;
  scan.eos_marker = nullptr;
  *p = saved;
}

int peek_next_significant() {
  SRC_FILE* f = src_top;
  for (;;) {
    unsigned char c = *f->cursor;
    int cls = lex_char_class[c];
    switch (cls) {
      case CC_BLANK:
        f->cursor += 1;
        break;
      case CC_TAB:
        tab_check(f, f->cursor);
        f->cursor += 1;
        break;
      case CC_NUL:
        step_buffer_end(nullptr);
        break;
      case CC_NEWLINE:
        leave_line(f);
        break;
      case CC_BANG: {
        // Enough of the line is buffered that classifying it needs no
        // refill, so the cursor can go back to the "!".
        if (!f->at_eof && f->data_end - f->cursor < 300) refill_buffer(f->cursor);
        long at = f->cursor - f->buf;
        if (classify_comment_directive() != 5) {
          f->cursor = f->buf + at;
          return CC_BANG;
        }
        skip_to_line_end();
        break;
      }
      default:
        return cls;
    }
  }
}

int scan_free_form_statement() {
  SRC_FILE* f = src_top;
  reset_statement_scan();
  int continuations = 0;
  bool tokens = false;
  for (;;) {
    if (f->ccf_flag && f->cursor == line_start_ptr(f) && select_line(f)) continue;
    unsigned char c = *f->cursor;
    switch (lex_char_class[c]) {
      case CC_BLANK:
        f->cursor += 1;
        continue;
      case CC_TAB:
        tab_check(f, f->cursor);
        f->cursor += 1;
        continue;
      case CC_NUL:
        step_buffer_end(nullptr);
        continue;
      case CC_BANG: {
        int r = classify_comment_directive();
        if (r == 0) {
          f->hpf_origin = 1;
          continue;
        }
        if (r == 1) {
          buffer_directive_line();
          process_directive_lines();
          break;
        }
        skip_to_line_end();
        continue;
      }
      case CC_AT:
        buffer_directive_line();
        process_directive_lines();
        break;
      case CC_AMPERSAND:
        message_at(msg::K3003_A_CONTINUATION_LINE_MUST_NOT, f->cursor);
        skip_line(f);
        continue;
      case CC_NEWLINE:
        leave_line(f);
        continue;
      case CC_EOD:
        if (at_end_of_file(f)) break;
        tokens = true;
        break;
      default:
        tokens = true;
        break;
    }
    break;
  }

  if (tokens) {
    if (f->hpf_origin) {
      TOKEN_RECORD& r = lex_tokens[lex_index];
      r.pos.file = f->number;
      r.pos.start = make_pos_word(f->line, 1);
      r.pos.end = make_pos_word(f->line, raw_column(f, f->cursor));
      add_fixed_token(DIRECTIVE_ORIGIN_TK, nullptr);
      f->hpf_origin = 0;
    }
    mark_statement_start();
    scan_tokens();
    for (;;) {
      unsigned char c = *f->cursor;
      int cls = lex_char_class[c];
      if (cls == CC_NUL) {
        if (step_buffer_end(&scan.token_start) == 0) {
          if (scan.holl_flag) scan.holl_remaining -= 1;
          if (scan.char_context)
            stage_char('\0');
          else
            message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, f->cursor - 1);
        }
        continue;
      }
      if (cls == CC_AMPERSAND) {
        int r = scan.char_context ? continue_literal(f, &continuations) : continue_statement(f, &continuations);
        if (r == FINISH) break;
        scan_tokens();
        continue;
      }
      if (cls == CC_NEWLINE) {
        // A Hollerith constant cut by the end of the statement is padded
        // with blanks to its width.  A width outside 1 to 255 has had 3004:
        // the constant ends here unpadded, so that a huge count costs nothing.
        if (scan.holl_flag) {
          if (scan.holl_count < -255 || scan.holl_count > 255) scan.holl_remaining = 0;
          while (scan.holl_remaining > 0) {
            stage_char(' ');
            scan.holl_remaining -= 1;
          }
        }
        unsigned char* nl = f->cursor;
        *nl = 2;
        scan.flush = 1;
        scan.eos_marker = nl;
        scan_tokens();
        scan.flush = 0;
        scan.eos_marker = nullptr;
        *nl = '\n';
        f->cursor = nl;
        leave_line(f);
        break;
      }
      if (cls == CC_BANG) {
        skip_to_line_end();
        continue;
      }
      break;  // a ";" ended the statement, or the end of the file
    }
  }

  int32_t a = scan.first_token;
  if (a < lex_index && lex_tokens[a].code == DIGIT_STRING_TK) a += 1;
  if (a + 1 < lex_index && lex_tokens[a + 1].code == COLON_TK) a += 2;
  stmt_keyword_index = a;
  return statement_kind(a);
}
