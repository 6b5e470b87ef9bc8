// Conditional compilation: the table of ignored source lines that the
// line scanners ask, and the CCF file, a copy of the source in which the
// inactive lines are commented out.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/msgnames.h"
#include "lexer/lexint.h"
#include "support/outpath.h"
#include "support/tempfiles.h"
#include "support/wordlist.h"

int32_t ccf_stop_flag = 0;

namespace {
// The table holds pairs of first and last line in ascending order. Pair 0 is a 0,0 sentinel, which
// is why word_count starts at 2, and unused words are -1, which stops a query at the end.
constexpr int kTableWords = 10000;
int32_t ignore_table[kTableWords];
int32_t word_count = 2;
int32_t query_cursor = 0;

struct CCF_WRITER {
  FILE* in;
  FILE* out;
  bool columns_1_5;
  bool columns_68_72;
  std::string out_name;   // the file being written (a temporary name)
};
CCF_WRITER writer = {nullptr, nullptr, false, false, {}};

// When a temporary output exists it is deleted, so a failure leaves any earlier CCF file as it
// was. The text needs a %s exactly when a name is passed.
[[noreturn]] void writer_failure(const char* text, const char* name) {
  if (name)
    printf(text, name);
  else
    printf("%s", text);
  fflush(stdout);
  if (writer.out) fclose(writer.out);
  if (!writer.out_name.empty()) {
    unlink(writer.out_name.c_str());
    remove_temp_file(writer.out_name.c_str());
  }
  exit(8);
}

// The length test guarantees that the four characters after the "!" exist. Setting bit 0x20 makes
// the letters match in either case; "$", "*" and ">" already have that bit.
bool begins_with(const char* text, const char* prefix) {
  if (strlen(text) <= 4) return false;
  if (text[0] != '!') return false;
  for (int i = 0; i < 4; ++i)
    if ((text[i + 1] | 0x20) != (prefix[i] | 0x20)) return false;
  return true;
}

// A "!CCF*" prefix becomes five blanks, so the rest keeps its columns, while a "!CCF>" prefix is
// removed and the text moves back five columns to the left.
void write_ccf_active_line(const char* text) {
  if (is_ccf_commented_line(text) && !is_ccf_shifted_line(text)) {
    std::string s(text);
    s.replace(0, 5, "     ");
    write_ccf_text(s.c_str());
  } else if (is_ccf_shifted_line(text)) {
    write_ccf_text(text + 5);
  } else {
    write_ccf_text(text);
  }
}

bool fixed_form_source() {
  int format = file_options.format.value;
  return format == 1 || (format == 0 && strcmp(file_options.source_ext.value, "f") == 0);
}
}  // namespace

bool is_ccf_directive_line(const char* text) { return begins_with(text, "CCF$"); }
bool is_ccf_commented_line(const char* text) { return begins_with(text, "CCF*") || begins_with(text, "CCF>"); }
bool is_ccf_shifted_line(const char* text) { return begins_with(text, "CCF>"); }

void ccf_reset() {
  for (int32_t& w : ignore_table) w = -1;
  ignore_table[0] = ignore_table[1] = 0;
  word_count = 2;
  query_cursor = 0;
  ccf_stop_flag = 0;
}

void ccf_reset_cursor() { query_cursor = 0; }

// Ranges may arrive out of order and are inserted in place. With 10-20 and 40-50 recorded, 25-30
// steps back past 40-50, stops at 10-20 and is stored between them; 12-15 begins inside 10-20 and
// is dropped.
void ccf_ignore_lines(int32_t first, int32_t last) {
  // The limit keeps the last pair of the table at -1, so the search in ccf_line_ignored always
  // meets an end mark.
  if (word_count + 2 > kTableWords - 2) fatal_error("For now, max CCF blocks exceeded");
  int32_t i = word_count - 2;  // the last pair in use
  while (i > 0 && ignore_table[i + 1] > first) i -= 2;
  if (i == word_count - 2) {
    ignore_table[word_count] = first;
    ignore_table[word_count + 1] = last;
  } else {
    int32_t j = i + 2;
    if (ignore_table[j] <= first) return;  // it begins inside a recorded range
    if (ignore_table[j] <= last) fatal_error("internal ccf ignore block overlap. sumtin rong!");
    memmove(&ignore_table[j + 2], &ignore_table[j], (size_t)(word_count - j) * sizeof(int32_t));
    ignore_table[j] = first;
    ignore_table[j + 1] = last;
  }
  word_count += 2;
}

int ccf_line_ignored(int32_t line) {
  if (word_count == 2 || line == 0) return 0;
  while (ignore_table[query_cursor + 1] != -1 && ignore_table[query_cursor + 1] < line) query_cursor += 2;
  return ignore_table[query_cursor] <= line && line <= ignore_table[query_cursor + 1] ? 1 : 0;
}

void open_ccf_input(const char* name) {
  writer.in = fopen(name, "r");
  if (!writer.in) writer_failure("ERROR opening input file> %s\n", name);
}

void close_ccf_input() {
  if (writer.in && fclose(writer.in) != 0) {
    writer.in = nullptr;
    writer_failure("ERROR closing source input file\n", nullptr);
  }
  writer.in = nullptr;
}

// The output goes to a new file beside the CCF file, which replaces the
// old CCF file (or the source, when the extensions agree) only when it is
// complete.  A name that is a device or a FIFO is written in place.
void open_ccf_output(const char* name) {
  writer.out_name.clear();
  // In this case out_name stays empty, which tells close_ccf_output not to rename and
  // writer_failure not to delete anything.
  if (!output_replaceable(name)) {
    writer.out = fopen(name, "w");
    if (!writer.out) writer_failure("ERROR opening output file> %s\n", name);
    return;
  }
  // The temporary name is in the same directory as the target because rename cannot cross file
  // systems.
  std::string tmp = std::string(name) + ".XXXXXX";
  std::vector<char> buf(tmp.begin(), tmp.end());
  buf.push_back('\0');
  int fd = create_listed_temp(buf.data(), 0);
  if (fd < 0) writer_failure("ERROR opening output file> %s\n", name);
  writer.out_name = buf.data();
  writer.out = fdopen(fd, "w");
  if (!writer.out) {
    // A failed fdopen does not take over the descriptor, so it is closed here; out_name is already
    // set, so the failure path removes the file.
    close(fd);
    writer_failure("ERROR opening output file> %s\n", name);
  }
}

void close_ccf_output(const char* name) {
  FILE* out = writer.out;
  // Cleared before fclose, because writer_failure would otherwise close the same stream a second
  // time.
  writer.out = nullptr;
  if (fclose(out) != 0) writer_failure("ERROR closing ccf output file\n", nullptr);
  if (writer.out_name.empty()) return;
  if (rename(writer.out_name.c_str(), name) != 0) writer_failure("ERROR opening output file> %s\n", name);
  remove_temp_file(writer.out_name.c_str());
  writer.out_name.clear();
}

void write_ccf_text(const char* text) {
  if (fputs(text, writer.out) < 0) writer_failure("Error writing to output file\n", nullptr);
}

// A shift of 2 drops directives and inactive lines altogether. Otherwise directives are copied
// unchanged and inactive lines are commented out: 0 puts "!CCF>" in front and moves the text right
// by five, 1 writes "!CCF*" over the first five columns.
void write_ccf_line(int32_t number, const char* text, int ignored) {
  (void)number;
  int shift = file_options.ccf_shift.value;
  bool directive = is_ccf_directive_line(text);
  if (shift == 2) {
    if (!directive && !ignored) write_ccf_active_line(text);
    return;
  }
  if (directive) {
    write_ccf_text(text);
    return;
  }
  if (!ignored) {
    write_ccf_active_line(text);
    return;
  }
  size_t n = strlen(text);
  if (shift == 0) {
    if (!is_ccf_shifted_line(text)) write_ccf_text("!CCF>");
    write_ccf_text(text);
    // Five added columns push column 68, index 67, to column 73, past the fixed-form statement
    // field, so nonblank text from there on is noted for a message.
    if (fixed_form_source() && n > 67) {
      for (size_t i = 67; i + 1 < n; ++i)
        if (text[i] != ' ') {
          writer.columns_68_72 = true;
          break;
        }
    }
    return;
  }
  // ccf_shift 1: the first five columns make room for the prefix.
  size_t body = n > 0 && text[n - 1] == '\n' ? n - 1 : n;
  // A line that already carries "!CCF*" gets the same prefix again, so its first five characters
  // are not lost text and need no check.
  bool already = is_ccf_commented_line(text) && !is_ccf_shifted_line(text);
  if (!already) {
    for (size_t i = 0; i < 5 && i < body; ++i)
      if (text[i] != ' ') {
        writer.columns_1_5 = true;
        break;
      }
  }
  std::string s = "!CCF*";
  // A line of five characters or fewer keeps only its line end: "ab" and a newline become "!CCF*"
  // and a newline.
  if (body > 5) s.append(text + 5);
  else s.append(text + body);
  write_ccf_text(s.c_str());
}

void write_ccf_file() {
  std::string name = file_options.source_name.value;
  name += ".";
  const char* ext = file_options.ccf_ext.value;
  name += ext && ext[0] ? ext : "ccf";
  const char* input = cmd_options.SourceFile.value[0] ? cmd_options.SourceFile.value : file_options.SourceFile.value;
  writer.columns_1_5 = writer.columns_68_72 = false;
  // The input is opened first, so an unreadable source leaves no temporary file behind. Even when
  // the result replaces the source, the source stays intact while it is read, because the rename
  // happens in close_ccf_output.
  open_ccf_input(input);
  open_ccf_output(name.c_str());
  std::vector<char> line(LINE_BUFFER_SIZE + 1);
  int32_t number = 0;
  while (fgets(line.data(), (int)line.size(), writer.in)) {
    number += 1;
    write_ccf_line(number, line.data(), ccf_line_ignored(number));
  }
  close_ccf_input();
  close_ccf_output(name.c_str());
  // The messages wait until the file is complete, so one message covers all affected lines.
  if (writer.columns_1_5)
    log_message(msg::K1007_NON_BLANK_CHARACTERS_IN, FILE_POS, FILE_POS);
  else if (writer.columns_68_72)
    log_message(msg::K1008_NON_BLANK_CHARACTERS_IN, FILE_POS, FILE_POS);
}
