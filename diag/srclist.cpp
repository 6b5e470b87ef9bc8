// The source section of the listing, with marker lines under the columns
// messages point at.
#include "diag/srclist.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "diag/listing.h"
#include "diag/msgnames.h"
#include "support/options.h"
#include "support/phase.h"
#include "support/trace.h"

namespace {

// One open file of the include stack.
struct INCLUDE_LEVEL {
  FILE* file;
  int32_t index;   // its index in the message file table
  int32_t cursor;  // next unprinted message of that file
  int32_t line;    // current line number, from 1
};

// The include stack; not opened before the first source section of a
// source file, empty once the main file is exhausted.
bool stack_opened = false;
std::vector<INCLUDE_LEVEL> levels;

// The rest of a line whose first part ended the previous unit.
bool pending_split_line = false;
std::string pending_line;

constexpr int kMarkerColumns = 256;

std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string strf(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

bool debug_keyword(const char* name) { return is_debug_keyword(name, cmd_options.fe_debug_list.value); }

bool listing_wanted() { return file_options.generate_listing.value != 0; }
bool report_wanted() { return file_options.report_listing.value != 0; }
bool source_on() { return file_options.source.value != 0; }

bool is_catalogue(const LOGGED_MSG& m) { return m.number < CTL_FIRST; }
bool is_report(const LOGGED_MSG& m) { return m.kind == MSG_KIND_REPORT; }
bool for_terminal(const LOGGED_MSG& m) { return m.severity >= file_options.flag_terminal.value; }
// A message that the listing prints: at least flag_listing, or a report;
// without generate_listing (a listing made for reports) only the reports.
bool for_listing(const LOGGED_MSG& m) {
  if (is_report(m)) return true;
  return m.severity >= file_options.flag_listing.value && listing_wanted();
}

char next_letter(char c) { return c == 'z' ? 'a' : (char)(c + 1); }

const char* file_name(int index) {
  const char* name = msg_file_name(index);
  return name ? name : "";
}

// Reads one whole line with its new-line; the last line of a file gets a
// new-line when it has none.  False at the end of the file.
bool read_line(FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = getc(f)) != EOF) {
    line += (char)c;
    if (c == '\n') return true;
  }
  if (line.empty()) return false;
  line += '\n';
  return true;
}

// The text of a line as it is printed: up to a NUL character, if the line
// holds one, and always ending in a new-line.
std::string printable(const std::string& line) {
  size_t nul = line.find('\0');
  if (nul == std::string::npos) return line;
  return line.substr(0, nul) + "\n";
}

// "  KRCc-nnn:  (L)  text\n": a message about the file as a whole.
std::string whole_file_message(const LOGGED_MSG& m) {
  return strf("  %s:  (%c)  ", msg_id(m.number), message_letter(m)) + format_message(m.text, m.inserts) + "\n";
}

void release_message_texts(LOGGED_MSG& m) {
  free(m.text);
  m.text = nullptr;
  for (char*& ins : m.inserts) {
    free(ins);
    ins = nullptr;
  }
}

// Ordering of the messages of one file: by anchor, then by the other end;
// over one range on one line, control records before the messages.
bool msg_before(const LOGGED_MSG& a, const LOGGED_MSG& b) {
  auto key = [](const LOGGED_MSG& m) {
    return std::make_tuple((uint32_t)m.file, m.line, (uint32_t)m.column, (uint32_t)m.file2, m.line2,
                           (uint32_t)m.column2);
  };
  auto ka = key(a), kb = key(b);
  if (ka != kb) return ka < kb;
  bool anchor_before_end = a.line < a.line2 || (a.line == a.line2 && a.column < a.column2);
  return anchor_before_end ? a.number > b.number : a.number < b.number;
}

void write_marker(FILE* to, char* line, int length) {
  line[length] = '\0';
  fprintf(to, "              %s\n", line);
}

void write_listing_marker(char* line, int length) {
  line[length] = '\0';
  lst_printf("              %s\n", line);
}

}  // namespace

void fill_columns(char* line, int from, int to, char ch) {
  if (to > kMarkerColumns) to = kMarkerColumns;
  if (from < 1) from = 1;
  for (int c = from; c <= to; ++c) line[c - 1] = ch;
}

int marker_line_add(char* line, int length, char letter, const LOGGED_MSG* msgs, int index) {
  const LOGGED_MSG& m = msgs[index];
  int anchor = std::max(1, (int)m.column);
  fill_columns(line, length + 1, anchor - 1, '.');
  int end;
  if (m.span == 0) {
    int other = std::max(anchor, (int)m.column2);
    fill_columns(line, anchor, anchor, letter);
    fill_columns(line, anchor + 1, other - 1, '-');
    fill_columns(line, other, other, letter);
    end = other;
  } else {
    fill_columns(line, 1, 1, '<');
    fill_columns(line, 2, anchor - 1, '-');
    fill_columns(line, anchor, anchor, 'X');
    end = anchor;
  }
  return std::min(std::max(end, length), kMarkerColumns);
}

void print_message_terminal(const LOGGED_MSG* msgs, int index, char letter) {
  const LOGGED_MSG& m = msgs[index];
  std::string s;
  if (ccf_pass_state == 1) s += "CCF: ";
  if (source_on())
    s += strf("  %c - %s:  (%c)  ", m.span != 0 ? 'X' : letter, msg_id(m.number), message_letter(m));
  else
    s += strf("\"%s\", line %u.%-4d %s  (%c)  ", file_name(m.file), m.line, m.column, msg_id(m.number),
              message_letter(m));
  s += format_message(m.text, m.inserts);
  if (source_on() && m.span == 2) s += strf(" from line %1$u, column %2$d to here.", m.line2, m.column2);
  s += "\n";
  fputs(s.c_str(), stderr);
}

void print_message_listing(const LOGGED_MSG* msgs, int index, char letter) {
  const LOGGED_MSG& m = msgs[index];
  if (!listing_wanted() && !is_report(m)) return;
  if (!source_on() && m.span == 2) return;
  std::string s;
  if (ccf_pass_state == 1) s += "CCF: ";
  if (source_on())
    s += strf("  %c - %s:  (%c)  ", m.span != 0 ? 'X' : letter, msg_id(m.number), message_letter(m));
  else
    s += strf("%2d.%u.%-4d - %2d.%u.%-4d  %s  (%c)  ", m.file, m.line, m.column, m.file2, m.line2,
              m.column2, msg_id(m.number), message_letter(m));
  s += format_message(m.text, m.inserts);
  if (source_on() && m.span == 2) s += strf(" from line %1$u, column %2$d to here.", m.line2, m.column2);
  s += "\n";
  lst_printf("%s", s.c_str());
}

void msg_sort(int index) {
  if (index < 0 || index >= msg_files_count) return;
  MSG_FILE& f = msg_files[index];
  std::stable_sort(f.msgs, f.msgs + f.count, msg_before);
}

void listing_open_source() {
  const char* name = file_options.SourceFile.value;
  FILE* f = fopen(name, "r");
  if (!f) {
    printf("FILE: '%s'\n", name);
    fatal_error("Unable to open main source file for listing");
  }
  levels.clear();
  levels.push_back({f, 0, 0, 1});
  stack_opened = true;
}

void source_listing_reset() {
  for (INCLUDE_LEVEL& lv : levels)
    if (lv.file) fclose(lv.file);
  levels.clear();
  stack_opened = false;
  pending_split_line = false;
  pending_line.clear();
}

void write_source_section(int whole_file) {
  if (debug_keyword("svcmsg")) msg_dump();
  if (!stack_opened) listing_open_source();
  if (levels.empty() || msg_files_count == 0) return;
  for (int i = 0; i < msg_files_count; ++i) msg_sort(i);
  if (debug_keyword("svcmsg2")) msg_dump();

  if (listing_wanted() || report_wanted()) {
    lst_printf("\n%s\n", msg_text(msg::SOURCE_SECTION));
    lst_printf("\n");
  }

  // Messages at line 0, column 0 (no position) come first.
  {
    INCLUDE_LEVEL& top = levels.back();
    if (top.index < msg_files_count) {
      MSG_FILE& f = msg_files[top.index];
      bool listed = false;
      for (; top.cursor < f.count && f.msgs[top.cursor].line == 0; ++top.cursor) {
        const LOGGED_MSG& m = f.msgs[top.cursor];
        if (m.column != 0 || !is_catalogue(m)) continue;
        std::string text = whole_file_message(m);
        if ((m.severity >= file_options.flag_listing.value && listing_wanted()) || is_report(m)) {
          lst_printf("%s", text.c_str());
          listed = true;
        }
        if (for_terminal(m)) fputs(text.c_str(), stderr);
      }
      if (listed && (listing_wanted() || report_wanted())) lst_printf("\n");
    }
  }

  char term_marks[kMarkerColumns + 1];
  char list_marks[kMarkerColumns + 1];
  bool unit_ended = false;
  std::string line;
  while (!unit_ended) {
    if (pending_split_line) {
      line = pending_line;
      pending_split_line = false;
    } else if (!read_line(levels.back().file, line)) {
      fclose(levels.back().file);
      levels.pop_back();
      if (levels.empty()) break;
      continue;
    }

    INCLUDE_LEVEL& lv = levels.back();
    if (lv.index >= msg_files_count) fatal_error("Trying to open non-existent include file");
    MSG_FILE& mf = msg_files[lv.index];

    // What the records of this line ask for.
    int terminal_count = 0, listing_count = 0;
    bool eject = false;
    for (int j = lv.cursor; j < mf.count && mf.msgs[j].line == (uint32_t)lv.line; ++j) {
      const LOGGED_MSG& m = mf.msgs[j];
      if (is_catalogue(m)) {
        if (for_terminal(m)) ++terminal_count;
        if (for_listing(m)) ++listing_count;
        continue;
      }
      switch (m.number) {
        case CTL_EJECT: eject = true; break;
        case CTL_SOURCE_ON: file_options.source.value = 1; break;
        case CTL_SOURCE_OFF: file_options.source.value = 0; break;
        case CTL_END_UNIT:
          if (whole_file) break;
          unit_ended = true;
          {
            size_t length = line.size() - (line.back() == '\n' ? 1 : 0);
            if (m.column2 < length) {
              // The next unit begins on this line: it keeps the rest.
              pending_line = line;
              std::fill(pending_line.begin(), pending_line.begin() + m.column2, ' ');
              pending_split_line = true;
              line = line.substr(0, m.column2) + "\n";
            }
          }
          break;
        default: break;  // a line holding NUL characters is printed up to the first NUL
      }
    }

    // The line itself.
    std::string prefix = levels.size() == 1 ? strf("%8d  |   ", lv.line)
                                            : strf("%8s  |   ", strf("%d.%d", lv.index, lv.line).c_str());
    std::string shown = printable(line);
    bool list_line = (listing_wanted() && source_on()) || (listing_count > 0 && report_wanted());
    bool term_line = source_on() && terminal_count > 0;
    if (list_line) lst_printf("%s%s", prefix.c_str(), shown.c_str());
    if (term_line) fprintf(stderr, "%s%s", prefix.c_str(), shown.c_str());

    if (lv.cursor < mf.count && mf.msgs[lv.cursor].line <= (uint32_t)lv.line) {
      int first = lv.cursor;
      int include = -1;

      // Marker lines.
      int term_len = 0, list_len = 0;
      char term_letter = 'a', list_letter = 'a';
      for (; lv.cursor < mf.count && mf.msgs[lv.cursor].line <= (uint32_t)lv.line; ++lv.cursor) {
        const LOGGED_MSG& m = mf.msgs[lv.cursor];
        // An INCLUDE line: its file is listed after the line and its messages.
        if (m.number == CTL_OPEN_FILE && include < 0) include = m.open_file;
        if (!is_catalogue(m)) continue;
        int anchor = std::max(1, (int)m.column);
        if (for_terminal(m)) {
          if (term_len > 0 && (anchor <= term_len || m.span == 2)) {
            if (source_on()) write_marker(stderr, term_marks, term_len);
            term_len = 0;
          }
          term_len = marker_line_add(term_marks, term_len, term_letter, mf.msgs, lv.cursor);
          if (m.span == 0) term_letter = next_letter(term_letter);
        }
        if (for_listing(m)) {
          if (list_len > 0 && (anchor <= list_len || m.span == 2)) {
            if (list_line) write_listing_marker(list_marks, list_len);
            list_len = 0;
          }
          list_len = marker_line_add(list_marks, list_len, list_letter, mf.msgs, lv.cursor);
          if (m.span == 0) list_letter = next_letter(list_letter);
        }
      }
      if (term_len > 0 && source_on()) write_marker(stderr, term_marks, term_len);
      if (list_len > 0 && list_line) write_listing_marker(list_marks, list_len);

      // The messages, lettered as their marks.
      term_letter = list_letter = 'a';
      for (int j = first; j < lv.cursor; ++j) {
        const LOGGED_MSG& m = mf.msgs[j];
        if (!is_catalogue(m)) continue;
        if (for_terminal(m)) {
          print_message_terminal(mf.msgs, j, term_letter);
          if (m.span == 0) term_letter = next_letter(term_letter);
        }
        if (for_listing(m)) {
          print_message_listing(mf.msgs, j, list_letter);
          if (m.span == 0) list_letter = next_letter(list_letter);
        }
      }

      if (!pending_split_line) ++lv.line;
      if (eject && listing_wanted()) lst_printf("\f");
      if (include >= 0) {
        if (include >= msg_files_count) fatal_error("Trying to open non-existent include file");
        FILE* f = fopen(msg_files[include].name, "r");
        if (!f) {
          printf("FILE:'%s'\n", msg_files[include].name);
          fatal_error("Unable to open include file");
        }
        levels.push_back({f, include, 0, 1});
      }
    } else if (!pending_split_line) {
      ++lv.line;
    }
  }

  // Messages about the file as a whole, after the source.
  if (msg_files_count > 0) {
    MSG_FILE& f = msg_files[0];
    bool first = true;
    for (int j = 0; j < f.count; ++j) {
      const LOGGED_MSG& m = f.msgs[j];
      if (m.line != 0 || m.column != 1 || !is_catalogue(m)) continue;
      std::string text = whole_file_message(m);
      if (listing_wanted()) {
        if (first) lst_printf("\n");
        lst_printf("%s", text.c_str());
      }
      first = false;
      fputs(text.c_str(), stderr);
    }
  }

  // The messages are consumed; their arrays stay for the next unit.
  for (int i = 0; i < msg_files_count; ++i) {
    for (int j = 0; j < msg_files[i].count; ++j) release_message_texts(msg_files[i].msgs[j]);
    msg_files[i].count = 0;
  }
  for (INCLUDE_LEVEL& lv : levels) lv.cursor = 0;
}
