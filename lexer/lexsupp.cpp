// Small services of the lexer: source positions, the message queue, the
// allocation wrappers with their trace, buffered-character guarantees, the
// per-statement reset, double-byte runs, BOZ codes, parenthesised groups
// and the mapping of format errors back to the source.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "diag/msgnames.h"
#include "lexer/fmterr.h"
#include "lexer/lexint.h"
#include "support/trace.h"

LEX_MSG lex_queue[LEX_QUEUE_SIZE];
uint16_t lex_queue_count = 0;
STMT_SCAN scan;
long lex_io_time = 0, lex_classify_time = 0, lex_reseg_time = 0, lex_start_time = 0;

bool lex_debug(const char* keyword) { return is_debug_keyword(keyword, cmd_options.fe_debug_list.value); }

// The arithmetic is done in double so that multiplying by 1000 cannot overflow clock_t.
long lex_clock_ms() { return (long)((double)clock() * 1000.0 / CLOCKS_PER_SEC); }

// Start and end are equal, so the position marks a single point. Returning out lets a caller
// dereference the result inside an argument list.
SRC_POS* make_position(SRC_POS* out, int32_t column, int32_t line) {
  uint32_t w = make_pos_word(line, column);
  out->file = src_top ? src_top->number : 0;
  out->start = w;
  out->end = w;
  return out;
}

SRC_POS* position_of(SRC_POS* out, const unsigned char* p) {
  const SRC_FILE* f = src_top;
  if (!f) {
    *out = NO_POS;
    return out;
  }
  // A pointer before the current line's start gets the saved end of the previous line, whatever
  // its distance: with line_start 120, offset 118 yields prev_line and prev_col.
  if (p - f->buf >= f->line_start) return make_position(out, raw_column(f, p), f->line);
  return make_position(out, f->prev_col, f->prev_line);
}

// The null pointer is passed just when no file is open, and position_of returns before using it.
SRC_POS* position_here(SRC_POS* out) { return position_of(out, src_top ? src_top->cursor : nullptr); }

void queue_lex_message(int number, SRC_POS pos, const char* insert, int32_t aux) {
  if (lex_queue_count >= LEX_QUEUE_SIZE) {
    // The queue is full: the message is lost, but not its weight.
    msg_note_dropped(number);
    return;
  }
  LEX_MSG& m = lex_queue[lex_queue_count++];
  m.number = (int32_t)(uint16_t)number;
  m.pos = pos;
  m.insert = insert;
  m.aux = aux;
}

// A size of zero frees the block and returns null, because realloc with zero bytes differs between
// libraries. When realloc fails, the old block is still allocated and p still owns it.
void* lex_realloc(void* p, size_t bytes, const char* name) {
  bool trace = lex_debug("lexalloc");
  if (trace) {
    printf("%s LEX   ", "%%");
    printf("realloc %s; bytes: %ld; old ptr: %p;", name, (long)bytes, p);
  }
  void* q = bytes ? realloc(p, bytes) : (free(p), nullptr);
  if (trace) printf(" new ptr: %p;\n", q);
  if (!q && bytes) {
    SRC_POS none = {0, 0, 0};
    log_message(msg::STORAGE_ALLOCATION_ERROR, none, none, "lexalloc");
  }
  return q;
}

void lex_free(void* p, const char* name) {
  if (lex_debug("lexalloc")) {
    printf("%s LEX   ", "%%");
    printf("free %s; ptr: %p\n", name, p);
  }
  free(p);
}

// Asks for n characters from the cursor on, but near the end of the file fewer may be there, so
// callers must still check for the end.
void ensure_buffered(int n) {
  SRC_FILE* f = src_top;
  if (!f) return;
  if (f->data_end - f->cursor >= n) return;
  if (f->at_eof) return;  // everything is buffered already
  // A token being scanned has to survive the refill whole, and its start address may change, so
  // token_start takes the returned pointer.
  if (scan.token_start) {
    scan.token_start = refill_buffer(scan.token_start);
  } else {
    refill_buffer(f->cursor);
  }
}

// Call this before the statement's first token is added, since first_token is taken from the
// current lex_index.
void reset_statement_scan() {
  scan.state = ST_BETWEEN;
  scan.char_context = 0;
  scan.holl_flag = 0;
  scan.token_start = nullptr;
  scan.paren_depth = 0;
  scan.assign_mark = 0;
  scan.comma_mark = 0;
  scan.dcolon_mark = 0;
  scan.cname_colon_mark = 0;
  scan.flush = 0;
  scan.eos_marker = nullptr;
  scan.first_token = lex_index;
}

void stage_mbcs_run() {
  SRC_FILE* f = src_top;
  mbstate_t st;
  for (;;) {
    memset(&st, 0, sizeof st);
    size_t avail = (size_t)(f->data_end - f->cursor);
    if (avail == 0) return;
    // At most two bytes are offered, and the state is cleared on each pass so that one character
    // cannot affect the next.
    size_t n = mbrlen(reinterpret_cast<const char*>(f->cursor), avail < 2 ? avail : 2, &st);
    if (n == (size_t)-1) {
      SRC_POS p;
      queue_lex_message(msg::INVALID_MBCS_CHARACTER_FOUND, *position_here(&p), nullptr);
      // The bad byte is copied and stepped over; without the advance the loop would report it
      // forever.
      stage_char((char)*f->cursor);
      f->cursor += 1;
      continue;
    }
    // A cut-off character, a single-byte one or a NUL ends the run, with the cursor left on it.
    if (n == (size_t)-2 || n < 2) return;
    stage_bytes(reinterpret_cast<const char*>(f->cursor), (int32_t)n);
    f->cursor += n;
  }
}

int boz_token_code(int letter) {
  switch (letter | 0x20) {
    case 'b':
      return BINARY_CONSTANT_TK;
    case 'o':
      return OCTAL_CONSTANT_TK;
    case 'x':
    case 'z':
      return HEX_CONSTANT_TK;
    default:
      return 0;
  }
}

// Here i is the token after the "(", hence the starting depth of 1. Names are merged on the way,
// which shortens the array: with "(" at 4 and mergeable a, b at 5 and 6, the ")" moves from 7 to 6
// and the result is 7. Look up later tokens again after a call.
int32_t skip_paren_group(int32_t i) {
  int depth = 1;
  while (i < lex_index) {
    int code = lex_tokens[i].code;
    if (tk_name_like[code]) {
      merge_name_tokens(i);
    } else if (code == LPAREN_TK) {
      depth += 1;
    } else if (code == RPAREN_TK) {
      if (--depth == 0) return i + 1;
    } else if (code == EOS_SYMBOL_TK) {
      return i;
    }
    i += 1;
  }
  return i;
}

int format_error_callback(int code, int a, int offset, int b, int c, int d, int e) {
  SRC_POS pos = lex_tokens[format_first_token].pos;
  // Searching backwards finds the last token that begins at or before the offset. For offset 12, a
  // token whose name is 10 and whose column is 20 gives column 22. If none matches, the first
  // token's position stands.
  for (int32_t t = format_last_token; t >= format_first_token; --t) {
    if (lex_tokens[t].name <= offset) {
      // The column moves along the token's line; past column 255 it is
      // recorded as 1, as every column is.
      uint32_t start = lex_tokens[t].pos.start;
      long col = (long)pos_column(start) + (offset - lex_tokens[t].name);
      uint32_t w = make_pos(pos_line(start), (uint32_t)(col > 255 ? 1 : col));
      pos.file = lex_tokens[format_first_token].pos.file;
      pos.start = pos.end = w;
      break;
    }
  }
  report_fmt_error(pos, code, a, offset, b, c, d, e);
  return 1;
}

// Unlike assert, this returns, so the caller has to back out itself. Flushing stdout first keeps
// earlier trace output ahead of the report.
void lex_assert_report(const char* expr, int line) {
  fflush(stdout);
  fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, "lexstm", line);
}
