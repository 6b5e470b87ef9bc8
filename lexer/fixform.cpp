// The fixed-form line scanner: the label field, the continuation column,
// comment, debug and directive lines, the statement field up to the
// file's width, and the END test.  One statement per call; to know that a
// statement does not go on, the scanner reads the next line and keeps it
// (with its label) in the source-file record for the next call.
#include <cstring>

#include "diag/msgnames.h"
#include "lexer/lexint.h"

int32_t ccf_shift_guard = 0;

namespace {

enum Step { LINE_START, LABEL_FIELD, CONTINUATION_TEST, STATEMENT_FIELD, BODY, BODY_MORE, FINISH };

// The characters of a token that the end of its line interrupted, saved
// until the line that goes on with it (or the next statement) is entered;
// -1 when none are saved.
long fixed_partial = -1;

void restore_fixed_partial() {
  if (fixed_partial < 0) return;
  restore_partial_token(fixed_partial);
  fixed_partial = -1;
}

// Finishes the token in progress where the next statement begins.
void finish_token() {
  restore_fixed_partial();
  flush_token_scan();
}

// Fixed-form column of a character: the tab adjustment shifts the columns
// of a "!CCF>" line, whose text starts after its prefix.
inline int32_t fixed_column(const SRC_FILE* f, const unsigned char* p) { return f->tab_adjust + raw_column(f, p); }

inline int32_t field_width(const SRC_FILE* f) { return f->width > 0 ? f->width : 72; }

void message_at(int number, const unsigned char* p, const char* insert = nullptr) {
  SRC_POS pos;
  queue_lex_message(number, *position_of(&pos, p), insert);
}

void tab_check(const unsigned char* p) {
  if (lang_standard()) message_at(msg::K7284_TABS_EXCEPT_IN_CHARACTER, p);
}

void bang_check(const unsigned char* p) {
  if (lang_77std()) message_at(msg::K7286_THE_USE_OF_AS_A, p);
}

void line_length_check(SRC_FILE* f, const unsigned char* newline) {
  if (!lang_standard() || file_options.fixed_width.value <= 72) return;
  if (fixed_column(f, newline) <= 73) return;
  SRC_POS pos;
  pos.file = f->number;
  pos.start = pos.end = make_pos_word(f->line, 73);
  queue_lex_message(msg::K7294_LINES_LONGER_THAN_CHARACTERS, pos, "72");
}

// The cursor is on a newline: the line is left.  The "CCF>" guard only
// keeps one line from being shifted twice, so every new line clears it.
void leave_line(SRC_FILE* f) {
  line_length_check(f, f->cursor);
  f->cursor += 1;
  begin_new_line(f);
  ccf_shift_guard = 0;
}

void skip_line(SRC_FILE* f) {
  if (skip_to_line_end() == '\n') leave_line(f);
}

// A NUL byte inside the text (the reader has logged it and stepped over it).
void nul_in_text(const unsigned char* p) {
  if (scan.holl_flag) scan.holl_remaining -= 1;
  if (scan.char_context)
    stage_char('\0');
  else
    message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, p);
}

// The cursor is on a NUL: refills at the buffer end, else treats a NUL of
// the text.
void step_nul(SRC_FILE* f) {
  if (step_buffer_end(&scan.token_start) == 0) nul_in_text(f->cursor - 1);
}

// Conditional compilation: true when the line that starts at the cursor is
// not compiled (in the pre-pass only "!CCF$" lines are; in the normal pass
// the lines of the ignored ranges are not).
bool ccf_skips_line(const SRC_FILE* f) {
  if (!f->ccf_flag) return false;
  if (ccf_pass_state == 1) return true;
  return ccf_line_ignored(f->line) != 0;
}

// A trigger directive or an option line ends the statement: the line is
// buffered, and the pending directives are interpreted now or, when a
// statement is in progress, by the next call.
void directive_line(SRC_FILE* f) {
  buffer_directive_line();
  if (*f->cursor == '\n') leave_line(f);
  if (f->lookahead)
    finish_token();
  else
    process_directive_lines();
  f->lookahead = 0;
}

// After a tab in the label field: blanks and tabs are passed; such a line
// is never a continuation line.
Step after_label_tab(SRC_FILE* f) {
  for (;;) {
    unsigned char c = *f->cursor;
    switch (lex_char_class[c]) {
      case CC_BLANK:
      case CC_TAB:
        f->cursor += 1;
        continue;
      case CC_NUL:
        step_nul(f);
        continue;
      case CC_BANG: {
        bang_check(f->cursor);
        int r = classify_comment_directive();
        if (r == 0) {
          f->hpf_origin = 1;
          continue;
        }
        if (r == 1) {
          directive_line(f);
          return FINISH;
        }
        skip_line(f);
        return LINE_START;
      }
      case CC_NEWLINE:
        leave_line(f);
        return LINE_START;
      case CC_EOD:
        if (at_end_of_file(f)) f->lookahead = 1;
        return STATEMENT_FIELD;
      default:
        return STATEMENT_FIELD;
    }
  }
}

// A tab before column 6 ends the label field; the text after it stands in
// column 7 unless the old tab rule is asked for.
Step label_field_tab(SRC_FILE* f) {
  tab_check(f->cursor);
  f->cursor += 1;
  if (!file_options.xflag_oldtab.value) {
    f->line_start = f->cursor - f->buf;
    f->line_start_col = 7 - f->tab_adjust;
  }
  return after_label_tab(f);
}

// Columns 1 to 5 hold a character that is not a blank: the label, or
// characters that make the label invalid.
Step label(SRC_FILE* f) {
  f->label_len = 0;
  f->label_file = f->number;
  f->label_start = f->label_end = pos_word_at(f, f->cursor);
  bool valid = true;
  int n = 0;
  for (;;) {
    unsigned char c = *f->cursor;
    if (c == '\0') {
      step_nul(f);
      continue;
    }
    if (c == '\n' || (c == 1 && at_end_of_file(f))) {
      f->label_len = valid ? n : -1;
      return STATEMENT_FIELD;
    }
    if (fixed_column(f, f->cursor) >= 6) {
      f->label_len = valid ? n : -1;
      return CONTINUATION_TEST;
    }
    if (c == ' ' || c == '\r') {
      f->cursor += 1;
    } else if (c == '\t') {
      f->label_len = valid ? n : -1;
      return label_field_tab(f);
    } else if (c == '!') {
      f->label_len = valid ? n : -1;
      bang_check(f->cursor);
      skip_to_line_end();
      return STATEMENT_FIELD;
    } else {
      if (c >= '0' && c <= '9') {
        if (valid && n < 7) f->label[n++] = (char)c;
      } else {
        valid = false;
      }
      f->label_end = pos_word_at(f, f->cursor);
      f->cursor += 1;
    }
  }
}

// A "!" in a column other than 6: a comment, a directive, or under
// conditional compilation one of its lines.
Step bang_line(SRC_FILE* f) {
  bang_check(f->cursor);
  int r = classify_comment_directive();
  if (f->ccf_flag) {
    if (ccf_pass_state == 1) {
      if (r == 2) return LABEL_FIELD;
      skip_line(f);
      return LINE_START;
    }
    if (r == 2 || ccf_line_ignored(f->line)) {
      skip_line(f);
      return LINE_START;
    }
    if (r == 3) return LABEL_FIELD;
    if (r == 4) {
      if (!ccf_shift_guard) {
        ccf_shift_guard = 1;
        f->tab_adjust -= 5;
        return LINE_START;
      }
      ccf_shift_guard = 0;
      skip_line(f);
      return LINE_START;
    }
  }
  if (r == 0) {
    f->hpf_origin = 1;
    return LABEL_FIELD;
  }
  if (r == 1) {
    directive_line(f);
    return FINISH;
  }
  skip_line(f);
  return LINE_START;
}

// Step 1: the character in column 1.
Step line_start(SRC_FILE* f) {
  for (;;) {
    unsigned char c = *f->cursor;
    switch (c) {
      case '!':
        return LABEL_FIELD;
      case 'c':
      case 'C':
      case '*':
        if (c == 'c' && lang_77std()) lower_case_mark = 1;
        if (ccf_skips_line(f)) {
          skip_line(f);
          continue;
        }
        if (fixed_column(f, f->cursor) == 1) {
          int r = classify_comment_directive();
          if (r == 0) {
            f->hpf_origin = 1;
            return LABEL_FIELD;
          }
          if (r == 1) {
            directive_line(f);
            return FINISH;
          }
        }
        skip_line(f);
        continue;
      case 'D':
      case 'd':
        if (ccf_skips_line(f)) {
          skip_line(f);
          continue;
        }
        if (fixed_column(f, f->cursor) == 1 && lang_standard())
          message_at(msg::K7290_THE_USE_OF_DEBUG_LINES, f->cursor);
        if (!file_options.dlines.value) {
          skip_line(f);
          continue;
        }
        f->cursor += 1;
        return LABEL_FIELD;
      case '@':
        if (ccf_skips_line(f)) {
          skip_line(f);
          continue;
        }
        if (fixed_column(f, f->cursor) == 1) {
          directive_line(f);
          return FINISH;
        }
        return LABEL_FIELD;
      case 1:
        if (at_end_of_file(f)) {
          f->lookahead = 1;
          return STATEMENT_FIELD;
        }
        if (ccf_skips_line(f)) {
          skip_line(f);
          continue;
        }
        message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, f->cursor);
        f->cursor += 1;
        return LABEL_FIELD;
      case '\0':
        if (step_buffer_end(&scan.token_start) != 0) continue;
        nul_in_text(f->cursor - 1);
        if (ccf_skips_line(f)) {
          skip_line(f);
          continue;
        }
        return LABEL_FIELD;
      default:
        if (ccf_skips_line(f)) {
          skip_line(f);
          continue;
        }
        return LABEL_FIELD;
    }
  }
}

// Step 2: blanks of the label field, then by the first other character.
Step label_field(SRC_FILE* f) {
  for (;;) {
    unsigned char c = *f->cursor;
    if (c == ' ' || c == '\r') {
      f->cursor += 1;
      continue;
    }
    if (c == '\0') {
      step_nul(f);
      continue;
    }
    if (c == '\n') {
      leave_line(f);
      return LINE_START;
    }
    if (c == 1 || c == 2) {
      if (c == 1 && at_end_of_file(f)) {
        f->lookahead = 1;
        return STATEMENT_FIELD;
      }
      message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, f->cursor);
      f->cursor += 1;
      continue;
    }
    int32_t col = fixed_column(f, f->cursor);
    if (c == '\t') {
      if (col < 6) return label_field_tab(f);
      tab_check(f->cursor);
      f->cursor += 1;
      continue;
    }
    if (c == '!' && col != 6) return bang_line(f);
    if (col >= 7) return STATEMENT_FIELD;
    if (col == 6) return CONTINUATION_TEST;
    return label(f);
  }
}

// Step 3: the character in column 6 tells an initial line from a
// continuation line.
Step continuation_test(SRC_FILE* f, int* continuations) {
  for (;;) {
    unsigned char c = *f->cursor;
    if (c == '\0') {
      step_nul(f);
      continue;
    }
    if (c == ' ' || c == '\r' || c == '0' || c == '\t' || c == '\n') {
      if (c == '\t') tab_check(f->cursor);
      if (c != '\n') f->cursor += 1;
      return STATEMENT_FIELD;
    }
    break;
  }
  SRC_POS here;
  position_here(&here);
  f->cursor += 1;
  f->hpf_origin = 0;
  if (f->label_len != 0) {
    if (lang_standard()) {
      SRC_POS lp = {f->label_file, f->label_start, f->label_end};
      queue_lex_message(msg::K7298_COLUMNS_1_THROUGH_5_OF, lp, nullptr);
    }
    f->label_len = 0;
  }
  if (!f->lookahead) {
    queue_lex_message(msg::K3003_A_CONTINUATION_LINE_MUST_NOT, here, nullptr);
    skip_line(f);
    return LINE_START;
  }
  *continuations += 1;
  if (*continuations == 20 && lang_standard()) {
    SRC_POS pos;
    pos.file = f->number;
    pos.start = pos.end = make_pos_word(f->line, 1);
    queue_lex_message(msg::K7293_STATEMENTS_WITH_MORE_THAN, pos, "19");
  }
  return BODY;
}

// Step 4: the statement field of an initial line.
Step statement_field(SRC_FILE* f) {
  while (*f->cursor == '\0' && f->cursor == f->data_end && !f->at_eof) step_buffer_end(&scan.token_start);
  if (*f->cursor == '@') {
    directive_line(f);
    return FINISH;
  }
  if (f->lookahead) {
    // This line begins the next statement.
    finish_token();
    return FINISH;
  }
  mark_statement_start();
  return BODY;
}

// Step 5, the first part: what the line brings before its text.
void emit_line_head(SRC_FILE* f) {
  if (f->label_len > 0) {
    SRC_POS lp = {f->label_file, f->label_start, f->label_end};
    add_text_token(f->label, f->label_len, LABEL_TK, &lp);
  } else if (f->label_len < 0) {
    SRC_POS lp = {f->label_file, f->label_start, f->label_end};
    queue_lex_message(msg::K3010_LABEL_FIELD_CONTAINS, lp, nullptr);
  }
  f->label_len = 0;
  if (f->hpf_origin) {
    TOKEN_RECORD& r = lex_tokens[lex_index];
    r.pos.file = f->number;
    r.pos.start = make_pos_word(f->line, 1);
    r.pos.end = make_pos_word(f->line, raw_column(f, f->cursor));
    add_fixed_token(DIRECTIVE_ORIGIN_TK, nullptr);
    f->hpf_origin = 0;
  }
}

// The place of the last character of the statement field that the token
// scanner read before it stopped (not a blank), when the field holds one:
// a token that goes on in a continuation line ends there when nothing of it
// follows, whatever stands after the width or in a comment.
struct FieldEnd {
  bool valid;
  int32_t line;
  int32_t column;
};
FieldEnd field_end = {false, 0, 0};

void note_field_end(SRC_FILE* f) {
  const unsigned char* start = line_start_ptr(f);
  const unsigned char* p = f->cursor;
  while (p > start && (p[-1] == ' ' || p[-1] == '\t' || p[-1] == '\r')) --p;
  if (p > start) field_end = {true, line_of(f, p - 1), raw_column(f, p - 1)};
}

// Step 5: the tokens of the statement field from the cursor to the width;
// what stands after the width is passed.
void scan_statement_field(SRC_FILE* f) {
  f->line_start_col = raw_column(f, f->cursor);
  f->line_start = f->cursor - f->buf;
  restore_fixed_partial();
  long n = (long)field_width(f) - fixed_column(f, f->cursor) + 1;  // columns left in the field
  if (n < 0) n = 0;
  if (f->data_end - f->cursor < n + 1) ensure_buffered((int)n + 1);
  long avail = f->data_end - f->cursor;
  // At the end of the file the text ends with a newline; otherwise the
  // place after the field is buffered now.
  bool newline_inside = avail < n + 1 || memchr(f->cursor, '\n', (size_t)(n + 1)) != nullptr;
  long after = (f->cursor - f->buf) + n;  // the place just after the last column
  unsigned char saved = 0;
  if (!newline_inside) {
    saved = f->buf[after];
    f->buf[after] = '\n';
  }
  scan_tokens();
  note_field_end(f);
  fixed_partial = -1;
  if (!scan.char_context && scan.token_start && (*f->cursor == '\n' || *f->cursor == '!'))
    fixed_partial = save_partial_token(f->cursor);
  if (!newline_inside) {
    f->buf[after] = saved;
    if (f->cursor - f->buf >= after) skip_to_line_end();
  }
  f->lookahead = 1;
}

// A character literal or Hollerith constant cut by the end of its line is
// padded with blanks up to the width.  A literal whose closing delimiter
// ends the line (it may still go on with a doubled delimiter) is complete,
// and BOZ strings drop blanks.
void pad_literal(SRC_FILE* f) {
  if (!scan.char_context || scan.state < ST_APOSTROPHE || scan.state == ST_APOSTROPHE_CLOSED ||
      scan.state == ST_QUOTE_CLOSED)
    return;
  int32_t col = fixed_column(f, f->cursor);
  int32_t width = field_width(f);
  if (col > width) return;
  drop_pending_escape(&scan.state);
  for (; col <= width; ++col) {
    if (scan.holl_flag) {
      if (scan.holl_remaining <= 0) break;
      scan.holl_remaining -= 1;
    }
    stage_char(' ');
  }
}

// Step 6: what made the token scanner stop.
Step after_scan(SRC_FILE* f) {
  for (;;) {
    unsigned char c = *f->cursor;
    switch (lex_char_class[c]) {
      case CC_NUL:
        step_nul(f);
        continue;
      case CC_AMPERSAND:
        if (!scan.char_context) {
          message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, f->cursor);
          if (scan.state != ST_BETWEEN) {
            // The "&" reads as a blank: a name ends at it, while a number
            // or an operator goes on after it, as over any blank.
            *f->cursor = ' ';
            int64_t end = f->buf_file_offset + (f->cursor - f->buf) + 1;
            if (end > f->altered_end) f->altered_end = end;
          } else {
            f->cursor += 1;
          }
        } else {
          stage_char('&');
          f->cursor += 1;
          drop_pending_escape(&scan.state);
          if (scan.holl_flag) scan.holl_remaining -= 1;
        }
        return BODY_MORE;
      case CC_BANG:
        bang_check(f->cursor);
        skip_to_line_end();
        continue;
      case CC_NEWLINE: {
        if (is_end_statement(scan.first_token)) {
          fixed_partial = -1;  // the token ends in this line
          flush_token_scan();
          leave_line(f);
          f->lookahead = 0;
          return FINISH;
        }
        const unsigned char* before = f->cursor - 1;
        if (!scan.char_context) {
          // A token in progress goes on in the next line.
          if (field_end.valid) {
            f->prev_line = field_end.line;
            f->prev_col = field_end.column;
          }
        } else if (before - f->buf >= f->line_start) {
          f->prev_line = f->line;
          f->prev_col = raw_column(f, before);
        }
        pad_literal(f);
        leave_line(f);
        return LINE_START;
      }
      default:
        return FINISH;  // a ";" ended the statement, or the end of the file
    }
  }
}

// The characters of consecutive token texts from token t, a word possibly
// running across token boundaries.
struct TextWalk {
  int32_t token;
  int pos;
  int32_t end;  // the statement's EOS_SYMBOL_TK or lex_index

  bool at_end() {
    while (token < end && pos >= lexeme_length(lex_tokens[token].text)) {
      token += 1;
      pos = 0;
    }
    return token >= end;
  }
  bool spell(const char* word) {
    for (const char* w = word; *w; ++w) {
      if (at_end()) return false;
      if ((lex_text[lex_tokens[token].text + pos] | 0x20) != *w) return false;
      pos += 1;
    }
    return true;
  }
};

}  // namespace

bool is_end_statement(int32_t first) {
  if (first >= lex_index) return false;
  int32_t t = first;
  if (lex_tokens[t].code == LABEL_TK) t += 1;
  int32_t end = t;
  while (end < lex_index && lex_tokens[end].code != EOS_SYMBOL_TK) end += 1;
  TextWalk w = {t, 0, end};
  if (!w.spell("end")) return false;
  bool one_line = scan.state == ST_BETWEEN && pos_line(lex_tokens[lex_index - 1].pos.end) == pos_line(lex_tokens[first].pos.start);
  TextWalk after = w;
  if (after.at_end()) return one_line;
  static const char* const kUnits[] = {"subroutine", "function", "program", "module", "blockdata"};
  for (const char* unit : kUnits) {
    TextWalk u = w;
    if (!u.spell(unit)) continue;
    for (int32_t i = u.token; i < end; ++i)
      if (!tk_letters[lex_tokens[i].code]) return false;
    return one_line;
  }
  return false;
}

int scan_fixed_form_statement() {
  SRC_FILE* f = src_top;
  scan.adjacency = 0;
  reset_statement_scan();
  field_end.valid = false;
  fixed_partial = -1;
  int continuations = 0;
  Step step;
  if (f->lookahead) {
    mark_statement_start();
    step = BODY;
  } else if (f->pending.used > 0) {
    process_directive_lines();
    step = FINISH;
  } else {
    step = LINE_START;
  }
  while (step != FINISH) {
    switch (step) {
      case LINE_START:
        field_end.valid = false;
        step = line_start(f);
        break;
      case LABEL_FIELD:
        step = label_field(f);
        break;
      case CONTINUATION_TEST:
        step = continuation_test(f, &continuations);
        break;
      case STATEMENT_FIELD:
        step = statement_field(f);
        break;
      case BODY:
        emit_line_head(f);
        [[fallthrough]];
      case BODY_MORE:
        scan_statement_field(f);
        step = after_scan(f);
        break;
      case FINISH:
        break;
    }
  }

  int32_t k;
  if (!lex_debug("lexnoreseg")) {
    k = resegment_statement(scan.first_token);
  } else {
    k = scan.first_token;
    if (k < lex_index && (lex_tokens[k].code == DIGIT_STRING_TK || lex_tokens[k].code == LABEL_TK)) k += 1;
    if (k + 1 < lex_index && lex_tokens[k + 1].code == COLON_TK) k += 2;
  }
  stmt_keyword_index = k;
  return statement_kind(k);
}
