// Source files: the stack of open files (the primary source and its
// INCLUDE files), the INCLUDE search, the line buffer of each file with its
// refills, and the rewind point to the start of a statement.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msgnames.h"
#include "lexer/lexint.h"
#include "lexer/lexstate.h"
#include "support/interr.h"
#include "support/trace.h"
#include "support/wordlist.h"

SRC_FILE* src_top = nullptr;
uint16_t src_file_counter = 0;
int32_t src_depth = 0;
uint32_t next_token_size_guess = 0, next_text_size_guess = 0, entry_capacity_guess = 0;

namespace {
struct REWIND_POINT {
  bool valid;
  int64_t offset;
  int32_t line;
  int32_t column;
  uint16_t queue_count;
};
REWIND_POINT rewind_point = {false, 0, 0, 0, 0};

// The path a + b into dst when it fits the path buffer; a path that does
// not fit is no candidate (a cut path could name another file).
bool copy_joined(char* dst, const char* a, const char* b) {
  size_t na = strlen(a), nb = strlen(b);
  if (na + nb > (size_t)PATH_LIMIT) {
    dst[0] = '\0';
    return false;
  }
  memcpy(dst, a, na);
  memcpy(dst + na, b, nb);
  dst[na + nb] = '\0';
  return true;
}

// Opens a source for reading.  Only a regular file is a source: a
// directory, a device or a pipe is refused (its size means nothing, and the
// lexer seeks back in what it reads).
FILE* open_regular(const char* path) {
  FILE* stream = fopen(path, "rb");
  if (!stream) return nullptr;
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) {
    fclose(stream);
    return nullptr;
  }
  return stream;
}

FILE* try_candidate(char* out_path, const char* dir, const char* name) {
  if (!copy_joined(out_path, dir, name)) return nullptr;
  return open_regular(out_path);
}

void internal_lex_error(const char* insert) { log_message(msg::INTERNAL_COMPILER_ERROR, NO_POS, NO_POS, insert); }

// Moves the characters from keep to the data end to the buffer start,
// growing the buffer when they would leave less than half of it for the
// next read.  Returns the distance by which the text moved to the left.
long shift_kept_text(SRC_FILE* f, unsigned char* keep, long kept) {
  long shift = keep - f->buf;
  if (kept > f->capacity / 2) {
    int64_t cap = (int64_t)f->capacity * 2;
    if (cap > 0x7ffffff0) fatal_error("Storage allocation error.  lexalloc.");
    unsigned char* nb = static_cast<unsigned char*>(lex_realloc(nullptr, (size_t)cap + 2, "line buffer"));
    if (!nb) fatal_error("Storage allocation error.  lexalloc.");
    memcpy(nb, keep, (size_t)kept);
    long cursor_off = f->cursor - f->buf;
    if (f->buf != f->inline_buf) lex_free(f->buf, "line buffer");
    // Pointers into the old buffer are rebased by the caller through the
    // returned shift, measured against the new buffer.
    f->buf = nb;
    f->capacity = (int32_t)cap;
    f->cursor = nb + cursor_off;  // provisional, fixed below
    return shift;
  }
  memmove(f->buf, keep, (size_t)kept);
  return shift;
}
}  // namespace

bool is_nonregular_file(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  return !S_ISREG(st.st_mode);
}

bool same_file(const char* a, const char* b) {
  FILE_INFO ia, ib;
  if (file_info(a, &ia) != 0 || file_info(b, &ib) != 0 || ia.serial == 0 || ib.serial == 0)
    return strcmp(a, b) == 0;
  return ia.device == ib.device && ia.serial == ib.serial;
}

FILE* find_include_file(const char* name, char* out_path) {
  out_path[0] = '\0';
  if (name[0] == '/') return try_candidate(out_path, "", name);
  int count = 0;
  char** dirs = word_list_to_argv(file_options.include_dirs.value, &count);
  FILE* stream = nullptr;
  for (int i = 0; i < count && !stream; ++i) stream = try_candidate(out_path, dirs[i], name);
  free_argv(dirs);
  if (!stream) stream = try_candidate(out_path, "", name);
  if (!stream) stream = try_candidate(out_path, file_options.source_path.value, name);
  if (!stream) stream = try_candidate(out_path, "/usr/include/", name);
  return stream;
}

void srcfile_reset_file() {
  while (src_top) close_source_file();
  src_depth = 0;
  src_file_counter = 0;
  rewind_point = {false, 0, 0, 0, 0};
}

int open_source_file(const char* name, SRC_POS pos) {
  char path[PATH_LIMIT + 1];
  FILE* stream = nullptr;
  bool primary = src_top == nullptr;
  if (primary) {
    src_file_counter = 0;
    src_depth = 0;
    stream = try_candidate(path, "", name);
    if (!stream) {
      log_message(msg::UNABLE_TO_OPEN_FILE, pos, pos, name);
      return 0;
    }
  } else {
    // The limit counts the INCLUDE files open at one time; the file
    // counter must also stay within its 16 bits.
    if (src_depth > INCLUDE_LIMIT || src_file_counter == 0xffff) {
      log_message(msg::K3012_MAXIMUM_INCLUDE_FILE_NESTING, pos, pos, "128");
      return 0;
    }
    stream = find_include_file(name, path);
    if (!stream) {
      log_message(msg::UNABLE_TO_OPEN_FILE, pos, pos, name);
      return 0;
    }
    for (SRC_FILE* r = src_top; r; r = r->next) {
      if (same_file(r->path, path)) {
        log_message(msg::K3011_AN_INCLUDE_FILE_MUST_NOT, pos, pos);
        fclose(stream);
        return 0;
      }
    }
  }

  if (primary) {
    if (lex_debug("lexnoguess")) {
      lex_token_next_size = 20000;
      lex_text_next_size = 2000;
      lexeme_next_capacity = 200;
    } else {
      // The guesses follow what the file holds (it is a regular file).
      uint32_t size = 0;
      struct stat st;
      if (fstat(fileno(stream), &st) == 0 && st.st_size > 0)
        size = st.st_size > 0x7fffffff ? 0x7fffffffu : (uint32_t)st.st_size;
      lex_token_next_size = size / 4 > 5 ? size / 4 : 5;
      lex_text_next_size = size / 5 > 1000 ? size / 5 : 1000;
      lexeme_next_capacity = size / 80 > 100 ? size / 80 : 100;
    }
  }

  SRC_FILE* f = static_cast<SRC_FILE*>(lex_realloc(nullptr, sizeof(SRC_FILE), "file stack"));
  if (!f) {
    fclose(stream);
    fatal_error("Storage allocation error.  lexalloc.");
  }
  memset(f, 0, offsetof(SRC_FILE, inline_buf));
  f->next = src_top;
  src_top = f;
  src_depth += 1;
  f->stream = stream;
  memcpy(f->path, path, sizeof f->path);
  f->buf = f->inline_buf;
  f->capacity = LINE_BUFFER_SIZE;
  f->number = src_file_counter++;
  f->cursor = f->data_end = f->buf;
  f->buf[0] = '\0';
  f->line = 1;
  f->line_start = LINE_START_NONE;
  f->line_start_col = 1;
  f->prev_line = 1;
  f->prev_col = 1;
  refill_buffer(nullptr);
  set_source_form(name);
  f->ccf_flag = f->number == 0 && file_options.ccf.value ? 1 : 0;
  control_message(CTL_OPEN_FILE, pos, f->path, f->number);
  if (lang_77std() && f->form == 2) log_message(msg::K7297_FREE_SOURCE_FORM_IS_NOT, FILE_POS, FILE_POS);
  return 1;
}

void close_source_file() {
  SRC_FILE* f = src_top;
  if (!f) return;
  if (f->pending.entries) lex_free(f->pending.entries, "directives");
  fclose(f->stream);
  msg_file_mark(f->number, f->line - 1);
  src_top = f->next;
  src_depth -= 1;
  if (f->buf != f->inline_buf) lex_free(f->buf, "line buffer");
  lex_free(f, "file stack");
}

unsigned char* refill_buffer(unsigned char* keep) {
  SRC_FILE* f = src_top;
  long kept = 0;
  long shift;
  long cursor_off = f->cursor - f->buf;
  if (keep) {
    if (keep < f->buf || keep > f->data_end) {
      internal_lex_error("LEXU1");
      keep = f->data_end;
    }
    kept = f->data_end - keep;
    if (lex_debug("lextext")) listing_printf("%%lex debug:  Buffer shifting %ld characters\n", kept);
    long keep_off = keep - f->buf;
    shift = shift_kept_text(f, keep, kept);
    cursor_off -= keep_off;  // the cursor moves with the kept text
  } else {
    shift = f->data_end - f->buf;
  }
  long room = f->capacity - kept;
  long t0 = lex_debug("lextime") ? lex_clock_ms() : 0;
  long position = ftell(f->stream);
  if (position < 0) {
    internal_lex_error("File position error.");
    position = 0;
  }
  f->buf_file_offset = (int64_t)position - kept;
  size_t n = room > 0 ? fread(f->buf + kept, 1, (size_t)room, f->stream) : 0;
  if (lex_debug("lextime")) lex_io_time += lex_clock_ms() - t0;
  long end = kept + (long)n;
  f->buf[end] = '\0';
  if ((long)n < room) {
    if (!feof(f->stream)) internal_lex_error(ferror(f->stream) ? "File read error." : "LEXU3");
    f->at_eof = 1;
    if (end > 0 && f->buf[end - 1] == 26) end -= 1;
    if (end == 0 || f->buf[end - 1] != '\n') f->buf[end++] = '\n';
    f->buf[end] = 1;
    f->buf[end + 1] = '\0';
  } else {
    f->at_eof = 0;
  }
  f->data_end = f->buf + end;
  f->cursor = keep ? f->buf + cursor_off : f->buf;
  if (f->line_start == LINE_START_NONE)
    f->line_start = 0;
  else
    f->line_start -= shift;
  return keep ? f->buf : nullptr;
}

int step_buffer_end(unsigned char** keep) {
  SRC_FILE* f = src_top;
  if (f->cursor == f->data_end) {
    if (f->at_eof) return 1;
    unsigned char* k = keep ? *keep : nullptr;
    k = refill_buffer(k);
    if (keep) *keep = k;
    return 1;
  }
  SRC_POS p;
  p.file = f->number;
  p.start = p.end = make_pos_word(f->line, 1);
  control_message(CTL_NUL_LINE, p, nullptr, 0);
  f->cursor += 1;
  return 0;
}

void make_room_before_cursor(long n) {
  SRC_FILE* f = src_top;
  long have = f->cursor - f->buf;
  if (have >= n) return;
  long need = n - have;
  long rest = f->data_end - f->cursor + 2;  // the unread text and its markers
  if (f->data_end - f->buf + need > f->capacity) {
    int64_t cap = (int64_t)f->capacity * 2;
    while (cap < (f->data_end - f->buf) + need) cap *= 2;
    if (cap > 0x7ffffff0) fatal_error("Storage allocation error.  lexalloc.");
    unsigned char* nb = static_cast<unsigned char*>(lex_realloc(nullptr, (size_t)cap + 2, "line buffer"));
    if (!nb) fatal_error("Storage allocation error.  lexalloc.");
    memcpy(nb + n, f->cursor, (size_t)rest);
    if (f->buf != f->inline_buf) lex_free(f->buf, "line buffer");
    long data_off = f->data_end - f->cursor;
    f->buf = nb;
    f->capacity = (int32_t)cap;
    f->cursor = nb + n;
    f->data_end = f->cursor + data_off;
  } else {
    memmove(f->cursor + need, f->cursor, (size_t)rest);
    f->cursor += need;
    f->data_end += need;
  }
  // The text is now `need` places further right: the cursor keeps its file
  // offset, and everything before it is no longer the file's text.
  f->line_start += need;
  f->buf_file_offset -= need;
  if (scan.token_start) scan.token_start = nullptr;
}

void mark_statement_start() {
  SRC_FILE* f = src_top;
  long off = f->cursor - f->buf;
  rewind_point.valid = true;
  rewind_point.offset = f->buf_file_offset + off;
  if (off >= f->line_start) {
    rewind_point.line = f->line;
    rewind_point.column = f->line_start_col + (int32_t)(off - f->line_start);
  } else {
    rewind_point.line = f->prev_line;
    rewind_point.column = f->prev_col;
  }
  rewind_point.queue_count = lex_queue_count;
}

void rewind_to_mark() {
  SRC_FILE* f = src_top;
  if (!rewind_point.valid) INTERNAL_CHECK_REPORT("rewind_to_mark: no rewind point recorded");
  int64_t d = rewind_point.offset - f->buf_file_offset;
  // Text that a continued token rewrote in the buffer is read again from
  // the file.
  if (d < 0 || d > f->data_end - f->buf || rewind_point.offset < f->altered_end) {
    if (lex_debug("lextext"))
      listing_printf("%%lex debug:  Buffer repositioning at %ld\n", (long)rewind_point.offset);
    fseek(f->stream, (long)rewind_point.offset, SEEK_SET);
    clearerr(f->stream);
    f->at_eof = 0;
    f->altered_end = 0;
    f->line_start = LINE_START_NONE;
    f->data_end = f->buf;
    refill_buffer(nullptr);
  } else {
    f->cursor = f->buf + d;
    f->line_start = (long)d;
  }
  f->line_start_col = rewind_point.column;
  f->line = rewind_point.line;
  drop_directives_after_line(&f->pending, f->line);
  drop_directives_after_line(&unit_directives, f->line);
  lex_queue_count = rewind_point.queue_count;
  rewind_point.valid = false;
  rewind_point.offset = 0;
}

void set_source_form(const char* name) {
  SRC_FILE* f = src_top;
  if (f->next) {
    f->form = f->opt_form = f->next->form;
    f->width = f->opt_width = f->next->width;
    return;
  }
  if (file_options.format.value != 0) {
    f->form = f->opt_form = file_options.format.value;
    f->width = f->opt_width = file_options.fixed_width.value;
    return;
  }
  char dir[256], base[256], ext[256];
  split_path(name, dir, base, ext, sizeof ext);
  if (strcmp(ext, "f90") == 0 || strcmp(ext, "F90") == 0) {
    f->form = f->opt_form = 2;
  } else {
    f->form = f->opt_form = 1;
    f->width = f->opt_width = 72;
  }
}
