// The lexer driver: one program unit per call, statement by statement,
// with the construct stack that finds the unit's end, INCLUDE lines,
// the inserted CONTAINS, the unit-level messages, the message queue and
// the token dumps.  In the conditional-compilation pre-pass it collects
// the conditional-compilation statements of the whole file instead.
#include <cstdio>
#include <cstring>
#include <string>

#include "diag/msgnames.h"
#include "lexer/lexint.h"
#include "lexer/lexstate.h"
#include "support/trace.h"

namespace {
// Drives the statement scanners over the source stack until one program unit is complete. Each
// scanned statement goes through statement_action, which keeps a stack of awaited END codes, and
// then process_queue, which releases the messages held for it. An empty block stack ends the unit,
// after which an end-of-file token closes its token range. INCLUDE and EJECT act at once and leave
// no tokens. When ccf_pass_state is 1, a separate loop gathers statements from the whole source
// instead.
int32_t* block_stack = nullptr;
int32_t block_capacity = 0;
int32_t block_depth = 0;
SRC_POS previous_unit_end = {0, 0, 0};

// Depth is raised before the store, so slot 0 stays unused and live entries are 1 to block_depth.
// The first push finds depth 1 against capacity 0 and allocates five slots, which hold four
// entries.
void push_block(int32_t code) {
  block_depth += 1;
  if (block_depth >= block_capacity) {
    int32_t n = block_capacity + 5;
    void* p = lex_realloc(block_stack, (size_t)n * sizeof(int32_t), "block stack");
    if (!p) fatal_error("Storage allocation error.  lexalloc.");
    block_stack = static_cast<int32_t*>(p);
    block_capacity = n;
  }
  block_stack[block_depth] = code;
}

void free_block_stack() {
  if (block_stack) lex_free(block_stack, "block stack");
  block_stack = nullptr;
  block_capacity = 0;
  block_depth = 0;
}

// Positions past the last token read as end of statement, so callers can look ahead without
// checking bounds.
inline int code_at(int32_t i) { return i < lex_index ? (int)lex_tokens[i].code : (int)EOS_SYMBOL_TK; }
inline SRC_POS token_pos(int32_t i) { return lex_tokens[i].pos; }
void message_at_token(int number, int32_t t, const char* insert = nullptr) {
  log_message(number, token_pos(t), token_pos(t), insert);
}
void message_over(int number, int32_t from, int32_t to, const char* insert = nullptr) {
  log_message(number, token_pos(from), token_pos(to), insert);
}
std::string token_text(int32_t t) {
  int32_t off = lex_tokens[t].text;
  return std::string(lex_text + off, lexeme_length(off));
}

// A decimal number of at most 255; false when the text overflows.
bool decimal_value(const std::string& s, int64_t* out) {
  int64_t n = 0;
  // The limit here is 0x7fffffff; the range 1 to 255 is checked by the callers. An empty string
  // gives 0, which they reject.
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > 0x7fffffff) return false;
  }
  *out = n;
  return true;
}

void log_queued(const LEX_MSG& m) { log_message(m.number, m.pos, m.pos, m.insert); }

void flush_queue() {
  // An entry with number 0 has been cancelled and is passed over.
  for (int i = 0; i < lex_queue_count; ++i)
    if (lex_queue[i].number != 0) log_queued(lex_queue[i]);
  lex_queue_count = 0;
}

int32_t statement_eos(int32_t k) {
  int32_t e = k;
  while (e < lex_index && lex_tokens[e].code != EOS_SYMBOL_TK) ++e;
  return e;
}

// Handles INCLUDE 'name' with an optional number: k is the keyword, k + 1 the literal and k + 2
// whatever follows.
void include_quoted(int32_t k) {
  int32_t t = k + 2;
  if (lang_77std())
    message_at_token(msg::K7291_INCLUDE_LINES_ARE_NOT, k);
  else if (lang_standard() && pos_line(lex_tokens[t].pos.end) != pos_line(lex_tokens[k].pos.start))
    message_at_token(msg::K7292_INCLUDE_LINES_MUST_NOT_BE, k);
  if (code_at(t) == DIGIT_STRING_TK) {
    int64_t n = 0;
    if (!decimal_value(token_text(t), &n) || n == 0 || n > 255) {
      message_at_token(msg::K3021_INCLUDE_SPECIFIER_MUST_BE, t);
      return;
    }
    if (lang_90standard()) message_at_token(msg::K7336_CONDITIONAL_INCLUDE_IS_NOT, t);
    if (code_at(t + 1) != EOS_SYMBOL_TK) message_at_token(msg::INCLUDE_LINE_SYNTAX_IS_INVALID, t + 1);
    // A number makes the INCLUDE conditional: the file is opened only if that entry of ci_numbers
    // is set, and is otherwise skipped without a message. Trailing text that is not a number is
    // reported, but the file is still opened.
    if (!file_options.ci_numbers.value[n]) return;
  } else if (code_at(t) != EOS_SYMBOL_TK) {
    message_at_token(msg::INCLUDE_LINE_SYNTAX_IS_INVALID, t);
  }
  std::string lit = token_text(k + 1);
  // Removes the quotes at both ends.
  std::string name = lit.size() >= 2 ? lit.substr(1, lit.size() - 2) : std::string();
  open_source_file(name.c_str(), token_pos(k + 1));
}

void stage_name_char(char c) { stage_char(file_options.mixed.value ? c : (char)lower_case_map[(unsigned char)c]); }

// The name between the parentheses was scanned as Fortran tokens, so it is put together again from
// their texts in the staging area. It is then split at the first ")" into the name and an optional
// number.
void include_parenthesized(int32_t k) {
  bool mixed = file_options.mixed.value != 0;
  (void)mixed;
  lex_text_staged_end = lex_text_stage;
  int32_t last_taken = k + 2;
  for (int32_t i = k + 2; i < lex_index && lex_tokens[i].code != EOS_SYMBOL_TK; ++i) {
    last_taken = i;
    std::string t = token_text(i);
    int code = lex_tokens[i].code;
    if (code == CHAR_LITERAL_CONSTANT_TK && !t.empty()) {
      char d = t[0];
      stage_char(d);
      bool comment = false;
      for (size_t j = 1; j < t.size(); ++j) {
        char c = t[j];
        if (c == '!') {
          comment = true;
          break;
        }
        // A delimiter inside the literal is written twice, the closing one once. The token text
        // 'a'b' is thus staged as 'a''b'.
        if (c == d) {
          stage_char(d);
          if (j != t.size() - 1) stage_char(d);
        } else if (c != ' ') {
          stage_name_char(c);
        }
      }
      // A literal cut short at "!" also drops the token after it, unless that token ends the
      // statement.
      if (comment && i + 1 < lex_index && lex_tokens[i + 1].code != EOS_SYMBOL_TK) i += 1;
    } else if (code == HOLLERITH_TK) {
      // Rebuilds the count prefix, which the token text does not hold in front. Five characters
      // including the two delimiters give 3, hence "3h". If message 3006 is queued for this token,
      // its aux value is the count instead; a negative one is written without its sign and with a
      // capital "H".
      long count = (long)t.size() - 2;
      for (int q = 0; q < lex_queue_count; ++q)
        if (lex_queue[q].number == 3006 && lex_queue[q].pos.end == lex_tokens[i].pos.end) {
          count = lex_queue[q].aux;
          break;
        }
      char head[32];
      if (count >= 0)
        snprintf(head, sizeof head, "%ldh", count);
      else
        snprintf(head, sizeof head, "%ldH", -count);
      stage_bytes(head, (int32_t)strlen(head));
      for (size_t j = 1; j + 1 < t.size(); ++j) {
        char c = t[j];
        if (c == '!') break;
        if (c != ' ') stage_name_char(c);
      }
    } else {
      stage_bytes(t.data(), (int32_t)t.size());
    }
  }
  SRC_POS p = token_pos(k + 2 < lex_index ? k + 2 : k + 1);
  if (last_taken < lex_index) p.end = lex_tokens[last_taken].pos.end;
  // Copied out so that the staging area can be emptied before the file is opened.
  std::string staged(lex_text + lex_text_stage, (size_t)(lex_text_staged_end - lex_text_stage));
  lex_text_staged_end = lex_text_stage;

  size_t close = staged.find(')');
  bool include = true;
  std::string name;
  // Without a ")" the error is reported, but the whole staged text is still tried as the name.
  if (close == std::string::npos) {
    log_message(msg::INCLUDE_LINE_SYNTAX_IS_INVALID, p, p);
    name = staged;
  } else {
    name = staged.substr(0, close);
    size_t i = close + 1;
    while (i < staged.size() && (staged[i] == ' ' || staged[i] == '\t')) ++i;
    // For "mem)5" the name is "mem", i is 4 and the digits are "5", so the file is opened only if
    // ci_numbers entry 5 is set. Text other than blanks after the digits is reported, yet the
    // number still decides.
    if (i < staged.size()) {
      if (!(staged[i] >= '0' && staged[i] <= '9')) {
        log_message(msg::INCLUDE_LINE_SYNTAX_IS_INVALID, p, p);
      } else {
        size_t d = i;
        while (d < staged.size() && staged[d] >= '0' && staged[d] <= '9') ++d;
        std::string digits = staged.substr(i, d - i);
        bool tail_ok = d == staged.size() || staged[d] == ' ' || staged[d] == '\t';
        for (size_t j = d; j < staged.size() && tail_ok; ++j)
          if (staged[j] != ' ' && staged[j] != '\t') tail_ok = false;
        if (!tail_ok) log_message(msg::INCLUDE_LINE_SYNTAX_IS_INVALID, p, p);
        int32_t eos = statement_eos(k);
        if (lang_standard()) message_over(msg::K7336_CONDITIONAL_INCLUDE_IS_NOT, k, eos - 1);
        int64_t n = 0;
        if (!decimal_value(digits, &n) || n == 0 || n > 255) {
          log_message(msg::K3021_INCLUDE_SPECIFIER_MUST_BE, p, p);
          include = false;
        } else {
          include = file_options.ci_numbers.value[n] != 0;
        }
      }
    }
  }
  if (include) open_source_file(name.c_str(), p);

  // Messages from scanning the name as Fortran do not count.
  uint32_t paren = lex_tokens[k + 1].pos.start;
  for (int q = 0; q < lex_queue_count; ++q)
    if (lex_queue[q].pos.start > paren) lex_queue[q].number = 0;
  if (lang_standard()) message_over(msg::K7337_THE_PARENTHESIZED_FORM_OF, k, statement_eos(k) - 1);
}

// first is the statement's first token, possibly a label, and k is the INCLUDE keyword. If neither
// a literal nor "(" follows, the tokens are left in place.
void include_statement(int32_t first, int32_t k) {
  if (code_at(first) == DIGIT_STRING_TK && lang_90standard())
    message_at_token(msg::K3022_INCLUDE_LINES_MUST_NOT_BE, first);
  if (code_at(k + 1) == KIND_PARAM_INT_TK) {
    if (token_text(k + 1) != "1") message_at_token(msg::K5001_KIND_VALUE_DOES_NOT_SPECIFY, k + 1);
    // Removing the kind prefix moves the literal to k + 1, where the code below expects it.
    delete_tokens(k + 1, k + 1);
  }
  int next = code_at(k + 1);
  if (next == CHAR_LITERAL_CONSTANT_TK) {
    include_quoted(k);
    // Drops the whole statement, label included. This comes after the handler, which reads texts
    // and positions from these tokens.
    lex_index = first;
  } else if (next == LPAREN_TK) {
    include_parenthesized(k);
    lex_index = first;
  }
}

void end_check(int32_t first) {
  SRC_FILE* f = src_top;
  // Only an END that closes the whole unit in fixed form has to fit on one line. close_block must
  // have run first, as the depth tells whether the unit is closed.
  if (!f || f->form != 1 || block_depth != 0) return;
  int32_t last = lex_index - 1;
  if (pos_line(lex_tokens[last].pos.end) != pos_line(lex_tokens[first].pos.start))
    message_over(msg::K3008_PROGRAM_UNIT_END_STATEMENT, first, last);
}

// Drops the block-stack entries down to the nearest one that is `end` or
// `other_end` (-1: none); when there is none, the stack empties only if
// asked to.
void close_block(int32_t end, int32_t other_end, bool empty_when_none) {
  // Entries above the match are dropped with it. With END_MODULE and END_FUNCTION stacked, a plain
  // END removes the function; a second END finds no subprogram and empties the stack, which ends
  // the unit. A named END without a match leaves the stack as it is.
  for (int32_t i = block_depth; i >= 1; --i) {
    if (block_stack[i] == end || block_stack[i] == other_end) {
      block_depth = i - 1;
      return;
    }
  }
  if (empty_when_none) block_depth = 0;
}

void process_queue(int code) {
  // SK_NONE leaves the queue untouched; statement_action returns it when a statement is handed
  // back to the next unit.
  if (code == SK_NONE || lex_queue_count == 0) return;
  uint32_t last_line = pos_line(lex_tokens[lex_index - 1].pos.end);
  int keep = 0;
  for (int i = 0; i < lex_queue_count; ++i) {
    const LEX_MSG m = lex_queue[i];
    if (m.number == 0) continue;
    // While the unit is open, everything is logged. Once it is closed, messages that start after
    // its last line stay queued, moved to the front in their order, until lex_unit flushes them.
    if (block_depth > 0 || pos_line(m.pos.start) <= last_line)
      log_queued(m);
    else
      lex_queue[keep++] = m;
  }
  lex_queue_count = (uint16_t)keep;
}

void dump_unit_tokens(bool compact) {
  if (compact)
    dump_tokens_compact();
  else
    dump_tokens();
}

// Runs until the source stack is empty. Returns 1 when no tokens were collected and 2 otherwise.
int lex_ccf_statements() {
  for (;;) {
    SRC_FILE* f = src_top;
    if (!f) break;
    if (at_end_of_file(f)) {
      close_source_file();
      continue;
    }
    int code;
    if (f->form == 2) {
      code = scan_free_form_statement();
    } else {
      ccf_shift_guard = 0;
      code = scan_fixed_form_statement();
    }
    int32_t first = scan.first_token;
    bool keep = code == SK_ASSIGNMENT || code == SK_IF_THEN || code == SK_END_IF || code == SK_ELSE ||
                code == SK_PRINT || code == SK_STOP || code == SK_NONE;
    // Of the type declarations, only INTEGER and LOGICAL ones are kept.
    if (code == SK_TYPE_DECL) {
      int kw = code_at(stmt_keyword_index);
      keep = kw == INTEGER_TK || kw == LOGICAL_TK;
    }
    if (!keep) {
      message_over(msg::K1025_NOT_A_VALID_CCF_STATEMENT, first, lex_index - 1);
      // The rejected statement is taken out of the token array, but scanning goes on, so each bad
      // statement gets its own message.
      lex_index = first;
    }
    flush_queue();
  }
  if (lex_index <= unit_first_token) return 1;
  SRC_POS p = lex_tokens[lex_index - 1].pos;
  // An END statement and an end-of-file token are added at the position of the last token, so the
  // collected statements are closed like a program unit.
  add_coded_token(END_TK, "END", 3, &p);
  add_fixed_token(EOS_SYMBOL_TK, &p);
  add_fixed_token(EOF_SYMBOL_TK, &p);
  if (lex_debug("lexdumpccf")) dump_unit_tokens(lex_debug("lexcompact"));
  return 2;
}

// The action of the normal pass for one statement; returns the code as it
// counts for the queue.
int statement_action(int code, int32_t first, int32_t k, bool* contains_seen) {
  bool first_statement = first == unit_first_token;
  switch (code) {
    case SK_PROGRAM:
    case SK_MODULE:
    case SK_BLOCK_DATA:
      if (first_statement) {
        // Replaces the END_PROGRAM entry that lex_unit pushes for a unit whose first statement is
        // not yet known.
        block_depth = 0;
        push_block(code == SK_PROGRAM ? SK_END_PROGRAM : code == SK_MODULE ? SK_END_MODULE : SK_END_BLOCK_DATA);
        return code;
      }
      // The unit before lacks its END: this statement begins the next one.
      rewind_to_mark();
      if (src_top->form == 1) {
        // The line read ahead is read again: what it left pending goes.
        src_top->lookahead = 1;
        src_top->label_len = 0;
        src_top->hpf_origin = 0;
      }
      block_depth = 0;
      // The tokens of the next unit's statement are dropped, as it will be scanned again. The zero
      // depth ends the loop in lex_unit.
      lex_index = first;
      return SK_NONE;
    case SK_SUBROUTINE:
    case SK_FUNCTION:
      if (first_statement) {
        block_depth = 0;
      } else if (!*contains_seen && interface_depth == 0) {
        insert_contains(first);
        *contains_seen = true;
      }
      push_block(code == SK_SUBROUTINE ? SK_END_SUBROUTINE : SK_END_FUNCTION);
      return code;
    case SK_CONTAINS:
      *contains_seen = true;
      return code;
    case SK_END:
      // A plain END closes the nearest subprogram, or the whole unit when none is open.
      close_block(SK_END_SUBROUTINE, SK_END_FUNCTION, true);
      end_check(first);
      return code;
    case SK_END_PROGRAM:
    case SK_END_MODULE:
    case SK_END_BLOCK_DATA:
    case SK_END_FUNCTION:
    case SK_END_SUBROUTINE:
      close_block(code, -1, false);
      end_check(first);
      return code;
    case SK_INTERFACE:
      interface_depth += 1;
      return code;
    case SK_END_INTERFACE:
      if (interface_depth > 0) interface_depth -= 1;
      return code;
    case SK_INCLUDE:
      include_statement(first, k);
      return code;
    case SK_EJECT:
      if (lang_standard()) message_at_token(msg::K7296_THE_DIRECTIVE_IS_NOT_PERMITTED, first, "eject");
      // Logged before the tokens are dropped, as it needs the keyword's position.
      if (file_options.source.value) control_message(CTL_EJECT, token_pos(k), nullptr, 0);
      lex_index = first;
      return code;
    // These leave the block stack alone: it follows program units and subprograms, not IF, DO or
    // other constructs.
    case SK_IF_THEN:
    case SK_WHERE_MASK:
    case SK_DO:
    case SK_SELECT_CASE:
    case SK_TYPE_DEF:
    case SK_END_IF:
    case SK_ASSIGNMENT:
    case SK_TYPE_DECL:
    case SK_ELSE:
    case SK_PRINT:
    case SK_STOP:
    case SK_NONE:
    case SK_OTHER:
      return code;
    default:  // a code that statement_kind does not make
      log_message(msg::INTERNAL_COMPILER_ERROR, NO_POS, NO_POS, "LEXU2");
      return code;
  }
}
}  // namespace

void insert_contains(int32_t t) {
  // Read before the gap is made, because afterwards index t belongs to the new CONTAINS token and
  // the old one has moved up by two.
  uint32_t start = lex_tokens[t].pos.start;
  insert_token_gap(t, 2);
  TOKEN_RECORD& c = lex_tokens[t];
  c.code = CONTAINS_TK;
  c.text = preset_text[0];
  c.name = 0;
  c.pos.start = c.pos.end = start;
  TOKEN_RECORD& e = lex_tokens[t + 1];
  e.code = EOS_SYMBOL_TK;
  e.text = preset_text[0];
  e.name = 0;
  e.pos = c.pos;
  message_at_token(msg::MISSING_CONTAINS_STATEMENT_INSERTED, t);
}

void lexdrv_reset_unit() { free_block_stack(); }

void lexdrv_reset_file() {
  lexdrv_reset_unit();
  // Keeps the first unit of the next file from being compared with the last unit of this one.
  previous_unit_end = {0, 0, 0};
}

// Returns 0 if the main source file cannot be opened; the tables are built only after that has
// succeeded.
int lex_init() {
  lexer_reset_file();
  if (!open_source_file(file_options.SourceFile.value, NO_POS)) return 0;
  init_lexer_tables();
  return 1;
}

// Returns 1 when the unit has no tokens, 2 when the source is used up and 3 when more source
// follows. The conditional-compilation pass returns 1 or 2.
int lex_unit() {
  lexer_reset_unit();
  begin_unit_tokens();
  begin_unit_directives();
  // Assumes a main program without a PROGRAM statement. The entry also lets the loop below start,
  // and a first statement that opens another kind of unit replaces it.
  push_block(SK_END_PROGRAM);
  int result;
  if (ccf_pass_state == 1) {
    result = lex_ccf_statements();
  } else {
    SRC_FILE* f = src_top;
    // Reports a unit that begins on the line where the previous one ended. A zero end position
    // means there is no previous unit.
    if (f && previous_unit_end.end != 0 && (f->number & 0xffff) == (previous_unit_end.file & 0xffff) &&
        (uint32_t)f->line == pos_line(previous_unit_end.end)) {
      int32_t c = raw_column(f, f->cursor);
      SRC_POS p;
      p.file = f->number;
      p.start = p.end = make_pos_word(f->line, c);
      log_message(msg::K3228_A_PROGRAM_UNIT_END_STATEMENT, p, p);
    }
    bool contains_seen = false;
    while (block_depth >= 1) {
      f = src_top;
      if (!f) break;
      if (at_end_of_file(f)) {
        close_source_file();
        continue;
      }
      int code;
      if (f->form == 2) {
        code = scan_free_form_statement();
      } else {
        ccf_shift_guard = 0;
        code = scan_fixed_form_statement();
      }
      code = statement_action(code, scan.first_token, stmt_keyword_index, &contains_seen);
      // Must follow statement_action, since the block depth it leaves decides which messages are
      // logged now.
      process_queue(code);
    }
    if (src_top) {
      // A form set by OPTIONS or "@PROCESS" lasts for this unit only, so the file returns to its
      // saved form and width.
      src_top->form = src_top->opt_form;
      src_top->width = src_top->opt_width;
    }
    if (lang_77std() && lower_case_mark) log_message(msg::K7295_LOWER_CASE_LETTERS_ARE_NOT, FILE_POS, FILE_POS);
    // Closes the files that have nothing left after the unit, including those that included them.
    // An empty source stack is what makes the result 2 instead of 3.
    while (src_top) {
      if (src_top->form == 2) peek_next_significant();
      if (!at_end_of_file(src_top)) break;
      close_source_file();
    }
    // Comes after the look-ahead, so that messages kept back by process_queue are logged with this
    // unit.
    flush_queue();
    if (lex_index <= unit_first_token) {
      result = 1;
    } else {
      SRC_POS p = lex_tokens[lex_index - 1].pos;
      control_message(CTL_END_UNIT, p, nullptr, 0);
      add_fixed_token(EOF_SYMBOL_TK, &p);
      if (file_options.fe_list_tokens.value == 1 || lex_debug("lexdump")) dump_unit_tokens(lex_debug("lexcompact"));
      result = src_top ? 3 : 2;
    }
    // The end-of-file token was given the position of the unit's last token, so this marks where
    // the unit ended, for the same-line check in the next call.
    previous_unit_end = lex_tokens[lex_index - 1].pos;
  }
  trim_token_array();
  trace_unit_directives();
  free_block_stack();
  return result;
}

void free_lex_tokens() { free_token_array(); }

// Files still open after an early stop are closed here before the tables are freed.
void lex_term() {
  while (src_top) close_source_file();
  free_lexer_tables();
  free_unit_directives();
  if (lex_debug("lextime")) {
    listing_printf("%s LEX Timings\n", "%%");
    listing_printf("%s  %f\n", "I/O       :", lex_io_time / 1000.0);
    listing_printf("%s  %f\n", "Classify  :", lex_classify_time / 1000.0);
    listing_printf("%s  %f\n", "Resegment :", lex_reseg_time / 1000.0);
    listing_printf("Total     :  %f\n", (lex_clock_ms() - lex_start_time) / 1000.0);
    listing_printf("%s LEX END Timings\n", "%%");
  }
}

void dump_tokens() {
  listing_printf("%s LEX\n", "%%");
  for (int32_t i = unit_first_token; i < lex_index; ++i) {
    const TOKEN_RECORD& r = lex_tokens[i];
    // Only the low 16 bits of the file number are shown. Columns are start line and column, then
    // end line and column.
    listing_printf("[%5d] %25s  %4d  %6d-%3d  %6d-%3d  %s\n", i, token_name(r.code), (int)(r.pos.file & 0xffff),
                   (int)pos_line(r.pos.start), (int)pos_column(r.pos.start), (int)pos_line(r.pos.end),
                   (int)pos_column(r.pos.end), lex_text + r.text);
  }
  listing_printf("%s END\n", "%%");
}

void dump_tokens_compact() {
  listing_printf("%s LEX\n", "%%");
  for (int32_t i = unit_first_token; i < lex_index; ++i) {
    const TOKEN_RECORD& r = lex_tokens[i];
    // Prints the start line, at most three characters of the token name and one character of the
    // text.
    listing_printf("%d%3.3s %.1s\n", (int)pos_line(r.pos.start), token_name(r.code), lex_text + r.text);
  }
  listing_printf("%s END\n", "%%");
}
