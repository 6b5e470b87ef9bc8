// Directive lines: what a comment line is (plain comment, HPF directive,
// conditional-compilation line or trigger directive), the buffering of
// trigger-directive and "@PROCESS" lines, and their interpretation.
#include <cstring>

#include "diag/msgnames.h"
#include "lexer/lexer.h"
#include "lexer/lexint.h"
#include "lexer/lexstate.h"
#include "support/trace.h"

// Sorts comment lines into kinds, buffers the directive lines among them with their source file,
// and interprets them later. classify_comment_directive decides the kind, buffer_directive_line
// stores a line in the current file's pending list, and process_directive_lines runs that list.
// Directives that act on the lexer take effect at once, while unrecognised ones are copied into
// unit_directives with the token index they precede. The trigger length and the column-1 flag are
// shared between these steps, so classification must come before interpretation.
DIRECTIVE_LIST unit_directives = {nullptr, 0, 0};

namespace {
OptionLineHook option_line_hook = nullptr;
int32_t trigger_length = 0;
int32_t column1_flag = 0;

const char* directives_text() { return file_options.directives.value; }

// The list grows by step entries when full, and the reallocation may move it. An entry pointer is
// thus good only until the next call on the same list.
DIRECTIVE_ENTRY* add_directive_entry(DIRECTIVE_LIST* list, int step) {
  if (list->used >= list->allocated) {
    int32_t n = list->allocated + step;
    void* p = lex_realloc(list->entries, (size_t)n * sizeof(DIRECTIVE_ENTRY), "directives");
    if (!p) fatal_error("Storage allocation error.  lexalloc.");
    list->entries = static_cast<DIRECTIVE_ENTRY*>(p);
    list->allocated = n;
  }
  return &list->entries[list->used++];
}

inline bool is_word_end(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '(' || c == ')'; }

// The next word of an entry's text from offset: its start and length (0
// when the text is exhausted).
int next_directive_word(const DIRECTIVE_ENTRY* e, int offset, int* start) {
  const char* t = e->text;
  int i = offset;
  while (t[i] == ' ' || t[i] == '\r' || t[i] == '\t') ++i;
  *start = i;
  if (t[i] == '\0') return 0;
  // A parenthesis is a word of its own even without blanks around it: "FIXED(72)" gives "FIXED",
  // "(", "72" and ")".
  if (t[i] == '(' || t[i] == ')') return 1;
  int j = i;
  while (!is_word_end(t[j])) ++j;
  return j - i;
}

bool word_is(const DIRECTIVE_ENTRY* e, int start, int length, const char* word) {
  // The lengths are compared first, so a word that merely begins with the keyword does not match.
  return (int)strlen(word) == length && compare_folded(e->text + start, word, length) == 0;
}

void queue_directive_message(int number, const DIRECTIVE_ENTRY* e, int first, int last, const char* insert) {
  SRC_POS p;
  p.file = e->file;
  p.start = make_pos_word(e->line, e->column + first);
  p.end = make_pos_word(e->line, e->column + last);
  queue_lex_message(number, p, insert);
}

// Over the word that starts at `start` and is `length` characters long.
void queue_word_message(int number, const DIRECTIVE_ENTRY* e, int start, int length, const char* insert = nullptr) {
  // The last column is inclusive. An empty word, as at the end of the text, is marked by a single
  // column.
  queue_directive_message(number, e, start, start + (length > 0 ? length - 1 : 0), insert);
}

void log_directive_control(int code, const DIRECTIVE_ENTRY* e) {
  SRC_POS p;
  p.file = e->file;
  p.start = p.end = make_pos_word(e->line, e->column);
  control_message(code, p, nullptr, 0);
}

bool unit_has_tokens() { return lex_index != unit_first_token; }

// Applies an option text of an entry (OPTIONS, "@PROCESS", SOURCEFORM);
// returns true when it chose a source form.
bool apply_option_text(const DIRECTIVE_ENTRY* e, int offset) {
  // Cleared first so that a nonzero value after the hook can only mean that this option text chose
  // a source form.
  file_options.format.value = 0;
  if (option_line_hook) option_line_hook(e->text + offset, e->file, e->line, e->column + offset);
  // The hook may have changed the trigger list, so its cached length is taken again.
  trigger_length = directives_text() ? (int32_t)strlen(directives_text()) : 0;
  if (file_options.format.value == 0) return false;
  src_top->form = file_options.format.value;
  src_top->width = file_options.fixed_width.value;
  return true;
}

// Checks "(", the rest of the line after W is words; every further word
// gives 3225.
void extra_words_message(DIRECTIVE_ENTRY* e, int offset) {
  int s;
  // Only the first leftover word is reported.
  int n = next_directive_word(e, offset, &s);
  if (n > 0) queue_word_message(msg::DIRECTIVE_SYNTAX_IS_INVALID, e, s, n);
}

// Accepts "(FREE...)" or "(FIXED...)" with an optional nested parenthesis. All syntax checks up to
// the closing parenthesis come first, so a malformed directive returns before any option is
// applied.
void sourceform_directive(DIRECTIVE_ENTRY* e, int word_start, int word_length) {
  int offset = word_start + word_length;
  if (!column1_flag) queue_word_message(msg::K3226_THE_SOURCEFORM_DIRECTIVE_MUST, e, word_start, word_length);
  int s;
  int n = next_directive_word(e, offset, &s);
  if (n != 1 || e->text[s] != '(') {
    queue_word_message(msg::DIRECTIVE_SYNTAX_IS_INVALID, e, s, n);
    return;
  }
  int ws;
  int wn = next_directive_word(e, s + 1, &ws);
  if (!word_is(e, ws, wn, "FREE") && !word_is(e, ws, wn, "FIXED")) {
    queue_word_message(msg::DIRECTIVE_SYNTAX_IS_INVALID, e, ws, wn);
    return;
  }
  int start = ws;
  int cs;
  int cn = next_directive_word(e, ws + wn, &cs);
  int close = -1;  // the directive's closing ")"
  if (cn == 1 && e->text[cs] == ')') {
    close = cs;
  } else if (cn == 1 && e->text[cs] == '(') {
    // Finds the parenthesis that matches the inner one, then requires the directive's own. In
    // "SOURCEFORM(FIXED(72))" the inner "(" is at 16, its match at 19 brings depth to 0, and close
    // becomes 20.
    int depth = 1;
    int at = cs + 1;
    for (;;) {
      int ps;
      int pn = next_directive_word(e, at, &ps);
      if (pn == 0) break;
      if (pn == 1 && e->text[ps] == '(') depth += 1;
      if (pn == 1 && e->text[ps] == ')' && --depth == 0) {
        at = ps + 1;
        break;
      }
      at = ps + pn;
    }
    if (depth == 0) {
      int ps;
      int pn = next_directive_word(e, at, &ps);
      if (pn == 1 && e->text[ps] == ')') close = ps;
      else {
        queue_word_message(msg::DIRECTIVE_SYNTAX_IS_INVALID, e, ps, pn);
        return;
      }
    } else {
      queue_word_message(msg::DIRECTIVE_SYNTAX_IS_INVALID, e, cs, cn);
      return;
    }
  } else {
    queue_word_message(msg::DIRECTIVE_SYNTAX_IS_INVALID, e, cs, cn);
    return;
  }
  extra_words_message(e, close + 1);
  // Cuts the text at the closing parenthesis, so the option hook sees just "FIXED(72)". The extra
  // words had to be checked before this, as they lie beyond the cut.
  e->text[close] = '\0';
  if (apply_option_text(e, start)) {
    // lex_unit restores form and width from these fields at the end of a unit. Setting them makes
    // the form last beyond this unit, unlike one chosen by OPTIONS or "@PROCESS".
    src_top->opt_form = src_top->form;
    src_top->opt_width = src_top->width;
  }
}

void process_entry(DIRECTIVE_ENTRY* e) {
  int ws;
  int wn = next_directive_word(e, 0, &ws);
  int after = ws + wn;
  // Tested on the very first character, because the blanks that next_directive_word skips would
  // hide where the sign stood.
  bool at_sign = e->text[0] == '@';
  if (word_is(e, ws, wn, "OPTIONS") && !at_sign) {
    if (unit_has_tokens())
      queue_word_message(msg::K3016_THIS_DIRECTIVE_MUST_NOT_BE, e, ws, wn);
    else
      apply_option_text(e, after);
  } else if (word_is(e, ws, wn, "SOURCEFORM") && !at_sign) {
    sourceform_directive(e, ws, wn);
  } else if (word_is(e, ws, wn, "PRINT") && !at_sign) {
    int s;
    int n = next_directive_word(e, after, &s);
    if (word_is(e, s, n, "ON") || word_is(e, s, n, "OFF")) {
      // ON and OFF are told apart by length alone, the words having been checked just above. The
      // control entry is logged only when a source listing is wanted.
      if (file_options.source.value) log_directive_control(n == 2 ? CTL_SOURCE_ON : CTL_SOURCE_OFF, e);
      extra_words_message(e, s + n);
    } else {
      queue_word_message(msg::DIRECTIVE_SYNTAX_IS_INVALID, e, s, n);
    }
  } else if (word_is(e, ws, wn, "EJECT") && !at_sign) {
    if (file_options.source.value) log_directive_control(CTL_EJECT, e);
    extra_words_message(e, after);
  } else if (at_sign && word_is(e, ws, wn, "@PROCESS")) {
    // Options may change only before the first token of the unit. Later, the message depends on
    // the first option word, and nothing is applied.
    if (!unit_has_tokens()) {
      if (lang_standard()) queue_word_message(msg::K7296_THE_DIRECTIVE_IS_NOT_PERMITTED, e, ws, wn, "@PROCESS");
      apply_option_text(e, after);
    } else {
      int s;
      int n = next_directive_word(e, after, &s);
      if (word_is(e, s, n, "SOURCE"))
        queue_word_message(msg::K3229_PROCESS_SOURCE_MUST_NOT_BE, e, s, n);
      else if (word_is(e, s, n, "NOSOURCE"))
        queue_word_message(msg::K3230_PROCESS_NOSOURCE_MUST_NOT_BE, e, s, n);
      else
        queue_word_message(msg::K3016_THIS_DIRECTIVE_MUST_NOT_BE, e, s, n);
    }
  } else if (at_sign) {
    queue_directive_message(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, e, ws, ws, nullptr);
  } else {
    // The entry is copied because the pending list is emptied after processing. The token index
    // records the place of the directive: it stands before the token that will get this index.
    DIRECTIVE_ENTRY* u = add_directive_entry(&unit_directives, 10);
    *u = *e;
    u->token_index = lex_index;
  }
}
}  // namespace

void set_option_line_hook(OptionLineHook hook) { option_line_hook = hook; }

void reset_unit_directives() { unit_directives.used = 0; }

void lexdir_reset_unit() {
  trigger_length = 0;
  column1_flag = 0;
}

void begin_unit_directives() {
  trigger_length = directives_text() ? (int32_t)strlen(directives_text()) : 0;
  // Only the count is reset; the storage is kept for the next unit and released by
  // free_unit_directives.
  unit_directives.used = 0;
}

void free_unit_directives() {
  if (unit_directives.entries) lex_free(unit_directives.entries, "directives");
  unit_directives = {nullptr, 0, 0};
}

void trace_unit_directives() {
  if (lex_debug("lexdirs")) dump_directive_list(&unit_directives);
}

int unit_directive_count() { return unit_directives.used; }

UNIT_DIRECTIVE unit_directive(int index) {
  // The index is not checked here and must be from 0 to unit_directive_count() - 1.
  const DIRECTIVE_ENTRY& e = unit_directives.entries[index];
  return UNIT_DIRECTIVE{e.file, e.line, e.column, e.token_index, e.text};
}

// Looks for the word as a whole entry of a blank-separated list and returns its place there, or
// null. With the list "ABC DEF", "DEF" is found at offset 4, while "AB" fails because "C" follows
// it. The list must be zero-terminated, as the character after the last entry is read.
const char* find_directive_trigger(const char* list, int list_length, const char* word, int word_length) {
  const char* p = list;
  const char* end = list + list_length;
  while (end - p >= word_length) {
    if (compare_folded(p, word, word_length) == 0 && (p[word_length] == '\0' || p[word_length] == ' '))
      return p;
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
    if (p >= end) break;
  }
  return nullptr;
}

// Returns 0 for an HPF directive, 1 for a trigger directive, 2, 3 or 4 for "CCF$", "CCF*" or
// "CCF>", and 5 for a plain comment. The cursor must be on the comment character, and except on
// the early return it is left after the characters read.
int classify_comment_directive() {
  SRC_FILE* f = src_top;
  const char* dirs = directives_text();
  bool have_dirs = dirs && dirs[0];
  if (!have_dirs && !file_options.hpf.value && !file_options.ccf.value) return 5;
  // Must be taken before the cursor moves; sourceform_directive uses it later to report a
  // directive that did not start with "!" in column 1.
  column1_flag = *f->cursor == '!' && raw_column(f, f->cursor) == 1;
  f->cursor += 1;
  char word[256];
  int n = 0;
  auto read_word = [&](int limit) {
    while (n < limit) {
      unsigned char c = *f->cursor;
      if (c == '\0') {
        if (step_buffer_end(nullptr)) {
          if (f->cursor == f->data_end && f->at_eof) break;
          continue;
        }
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\n' || raw_column(f, f->cursor) > 255) break;
      if (f->cursor == f->data_end) break;
      word[n++] = (char)c;
      f->cursor += 1;
    }
  };
  read_word(4);
  if (n == 4) {
    if (file_options.hpf.value && compare_folded(word, "HPF$", 4) == 0) return 0;
    if (compare_folded(word, "CCF$", 4) == 0) return 2;
    if (compare_folded(word, "CCF*", 4) == 0) return 3;
    if (compare_folded(word, "CCF>", 4) == 0) return 4;
  }
  // The fixed prefixes need four characters, but a trigger may be longer, so reading goes on from
  // there. With fewer than four, the word has already ended.
  if (n == 4) read_word((int)sizeof word - 1);
  if (n > 0 && have_dirs && find_directive_trigger(dirs, trigger_length, word, n)) return 1;
  return 5;
}

void buffer_directive_line() {
  SRC_FILE* f = src_top;
  DIRECTIVE_ENTRY* e = add_directive_entry(&f->pending, 3);
  e->file = f->number;
  e->line = line_of(f, f->cursor);
  e->column = raw_column(f, f->cursor);
  e->token_index = 0;
  e->reserved = 0;
  // Fixed form stops at the right margin of the file's current width. Text past the margin, or
  // past 255 characters, is skipped and not stored.
  int margin = f->form == 1 ? f->width : 255;
  int n = 0;
  for (;;) {
    unsigned char c = *f->cursor;
    if (c == '\0') {
      step_buffer_end(nullptr);
      continue;
    }
    if (c == '\n' || (f->cursor == f->data_end && f->at_eof)) break;
    if (raw_column(f, f->cursor) > margin || n >= 255) break;
    e->text[n++] = (char)c;
    f->cursor += 1;
  }
  e->text[n] = '\0';
  skip_to_line_end();
}

void process_directive_lines() {
  SRC_FILE* f = src_top;
  for (int i = 0; i < f->pending.used; ++i) process_entry(&f->pending.entries[i]);
  // Dumped after processing, so a SOURCEFORM entry shows its text already cut at the closing
  // parenthesis.
  if (lex_debug("lexstmtdirs")) dump_directive_list(&f->pending);
  f->pending.used = 0;
}

// Works from the tail and stops at the first entry that stays, which relies on entries being in
// ascending line order.
void drop_directives_after_line(DIRECTIVE_LIST* list, int32_t line) {
  while (list->used > 0 && list->entries[list->used - 1].line > line) list->used -= 1;
}

void dump_directive_list(const DIRECTIVE_LIST* list) {
  if (list->used == 0) return;
  listing_printf("%s LEX\n", "%%");
  listing_printf("Directive entries allocated: %d\n", list->allocated);
  listing_printf("Directive entries buffered:  %d\n", list->used);
  listing_printf("[ idx] file line colm tokn str\n");
  for (int i = 0; i < list->used; ++i) {
    const DIRECTIVE_ENTRY& e = list->entries[i];
    listing_printf("[%4d] %4d %4d %4d %4d %s\n", i, e.file, e.line, e.column, e.token_index, e.text);
  }
  listing_printf("%s LEX END\n", "%%");
}
