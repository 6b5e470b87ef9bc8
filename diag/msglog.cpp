// The message log: numbered diagnostics with their source positions, counted
// by severity.
#include "diag/msglog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/diagstate.h"
#include "diag/listing.h"
#include "diag/srclist.h"
#include "support/options.h"
#include "support/trace.h"

const SRC_POS NO_POS = {0, 0, 0};
const SRC_POS FILE_POS = {0, 1, 0};
const char severity_letters[] = "*IWLESUQ";

MSG_FILE* msg_files = nullptr;
int32_t msg_files_count = 0;
static int32_t msg_files_capacity = 0;

int32_t unit_msg_counts[8] = {};
int32_t file_msg_counts[8] = {};
uint8_t unit_severity = 0;
bool unit_refused = false;
uint8_t file_severity = 0;

namespace {

bool same_pos(const SRC_POS& a, const SRC_POS& b) {
  return a.file == b.file && a.start == b.start && a.end == b.end;
}

bool debug_keyword(const char* name) { return is_debug_keyword(name, cmd_options.fe_debug_list.value); }

void* check_alloc(void* p, const char* what) {
  if (!p) fatal_error(what);
  return p;
}

char* copy_text(const char* text) {
  return (char*)check_alloc(strdup(text ? text : ""), "Unable to allocate memory");
}

// Severity code of a catalogue letter; R gives 0.
int letter_code(char letter) {
  if (letter == 'R') return SEV_R;
  const char* p = letter ? strchr(severity_letters, letter) : nullptr;
  return p ? (int)(p - severity_letters) : SEV_U;
}

// Counts a catalogue message and raises the unit's highest severity; the
// code that results (an L message takes langlvl_severity).
int count_message(int code) {
  unit_msg_counts[code & 7] += 1;
  if (code == SEV_L) code = file_options.langlvl_severity.value;
  if (code > unit_severity) unit_severity = (uint8_t)code;
  return code;
}

// Makes room for one more message of file index.
void msg_reserve(int index, int kind) {
  if (kind != MSG_KIND_MESSAGE && kind != MSG_KIND_REPORT) fatal_error("Unknown msg type");
  MSG_FILE& f = msg_files[index];
  if (f.count < f.capacity) return;
  int32_t capacity = f.capacity + 100;
  f.msgs = (LOGGED_MSG*)check_alloc(realloc(f.msgs, sizeof(LOGGED_MSG) * capacity),
                                    "Unable to allocate memory");
  f.capacity = capacity;
}

void msg_store(int index, const LOGGED_MSG& fields, const char* text, const char* const inserts[10]) {
  if (index < 0 || index >= msg_files_count) fatal_error("Trying to log error with non-existent file");
  msg_reserve(index, fields.kind);
  MSG_FILE& f = msg_files[index];
  LOGGED_MSG& m = f.msgs[f.count];
  m = fields;
  m.text = copy_text(text);
  for (int i = 0; i < 10; ++i) m.inserts[i] = inserts[i] ? copy_text(inserts[i]) : nullptr;
  f.count += 1;
}

// The core of log_msg_record; severity is the letter of a catalogue message
// or, for a control record, the value to store (a 60000 record carries the
// opened file's index).
void log_record(int number, SRC_POS from, SRC_POS to, int kind, int severity, const char* text,
                const char* const inserts[10]) {
  bool control = number >= CTL_FIRST;
  int code = severity;
  if (!control) {
    code = letter_code((char)severity);
    if ((char)severity == 'R') {
      kind = MSG_KIND_REPORT;
      file_options.report_listing.value = 1;
    }
  }

  if (debug_keyword("errmsg")) {
    printf("ERRMSG:%d(%d.%d:%d.%d)-%d(%d.%d:%d.%d) %c-'%s'\n", from.file, pos_line(from.start),
           pos_column(from.start), pos_line(from.end), pos_column(from.end), to.file, pos_line(to.start),
           pos_column(to.start), pos_line(to.end), pos_column(to.end),
           code >= 0 && code < 8 ? severity_letters[code] : '?', text ? text : "");
  }

  const char* ins[10] = {};
  for (int i = 0; i < 10 && inserts && inserts[i]; ++i) ins[i] = inserts[i];

  // The table exists from the first file's registration to the end of the
  // source file; without entries a message has no file to go under.
  if (msg_files_count > 0 && (kind == MSG_KIND_MESSAGE || kind == MSG_KIND_REPORT)) {
    LOGGED_MSG m = {};
    m.number = (uint16_t)number;
    m.kind = kind;
    if ((from.file & 0xffff) == (to.file & 0xffff) && pos_line(from.start) == pos_line(to.end)) {
      m.file = (uint16_t)from.file;
      m.line = pos_line(from.start);
      m.column = pos_column(from.start);
      m.line2 = pos_line(to.end);
      m.column2 = pos_column(to.end);
      m.span = 0;
    } else {
      m.file = (uint16_t)to.file;
      m.line = pos_line(to.end);
      m.column = pos_column(to.end);
      m.line2 = pos_line(from.start);
      m.column2 = pos_column(from.start);
      m.span = 2;
    }
    m.file2 = m.file;
    m.severity = (uint8_t)code;
    m.open_file = control ? severity : 0;
    msg_store((int)(from.file & 0xffff), m, text, ins);
  }

  if (control) return;
  code = count_message(code);
  if (msg_files_count == 0 && code >= file_options.flag_terminal.value) {
    std::string body = format_message(text, ins);
    fprintf(stderr, "CMD LINE: %s (%c)  %s\n", msg_id(number), (char)severity, body.c_str());
  }
}

// Collects the inserts that text asks for from a variable argument list.
void take_inserts(const char* text, va_list ap, const char* out[10]) {
  int n = count_inserts(text);
  for (int i = 0; i < 10; ++i) out[i] = i < n ? va_arg(ap, const char*) : nullptr;
}

void log_message_v(int msgno, SRC_POS from, SRC_POS to, va_list ap) {
  if (same_pos(from, NO_POS) || same_pos(from, FILE_POS)) to = from;
  const char* text = msg_text(msgno);
  const char* inserts[10];
  take_inserts(text, ap, inserts);
  log_record(msgno, from, to, MSG_KIND_MESSAGE, msg_severity(msgno), text, inserts);
}

// What the layers below call back: an early stop of the compiler writes
// the stored messages, and output to a listing that is not open opens it.
void install_log_hooks() {
  add_exit_hook(EXIT_HOOK_REPORT, flush_messages);
  set_listing_opener(open_listing);
}

void release_file(MSG_FILE& f) {
  for (int j = 0; j < f.count; ++j) {
    free(f.msgs[j].text);
    for (char* ins : f.msgs[j].inserts) free(ins);
  }
  free(f.msgs);
  free(f.name);
  f = MSG_FILE{};
}

}  // namespace

void refuse_unit() {
  unit_refused = true;
  if (unit_severity < SEV_S) unit_severity = SEV_S;
}

int count_inserts(const char* text) {
  int n = 0;
  for (const char* p = text; p && *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == 's') {
      ++n;
      ++p;
    } else if (p[1] == '%') {
      ++p;
    }
  }
  return n > 10 ? 10 : n;
}

std::string format_message(const char* text, const char* const inserts[10]) {
  std::string out;
  int next = 0;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '%' && p[1] == 's') {
      const char* ins = next < 10 && inserts ? inserts[next] : nullptr;
      ++next;
      if (ins) out += ins;
      ++p;
    } else if (*p == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

char message_letter(const LOGGED_MSG& msg) {
  if (msg_has_row(msg.number)) return msg_severity(msg.number);
  return severity_letters[msg.severity & 7];
}

void log_message(int msgno, SRC_POS from, SRC_POS to, ...) {
  va_list ap;
  va_start(ap, to);
  log_message_v(msgno, from, to, ap);
  va_end(ap);
}

void log_asti_message(int index, SRC_POS from, SRC_POS to, ...) {
  va_list ap;
  va_start(ap, to);
  log_message_v(30000 + index, from, to, ap);
  va_end(ap);
}

void log_msg_record(int number, SRC_POS from, SRC_POS to, int kind, char letter, const char* text,
                    const char* const inserts[10]) {
  log_record(number, from, to, kind, number >= CTL_FIRST ? (uint8_t)letter : letter, text, inserts);
}

void msg_note_dropped(int msgno) {
  if (msgno <= 0 || msgno >= CTL_FIRST) return;
  count_message(letter_code(msg_severity(msgno)));
}

void control_message(int number, SRC_POS pos, const char* name, int new_file) {
  if (debug_keyword("cntrlmsg")) {
    printf(">> CONTROL MESSAGE << \n");
    printf("   Control ID:%d  From File:%d\n", number, pos.file);
    printf("   From Line:%d   From Col :%d\n", pos_line(pos.start), pos_column(pos.start));
    printf("   Filename:%s    New File:%d\n", name ? name : "", new_file);
  }
  const char* none[10] = {};
  if (number == CTL_OPEN_FILE) {
    if (msg_files_count == 0) {
      msg_file_add(new_file, -1, -1, name);
      return;
    }
    int index = msg_file_add(new_file, (int)(pos.file & 0xffff), (int)pos_line(pos.start), name) - 1;
    log_record(number, pos, pos, MSG_KIND_MESSAGE, index, "Open file", none);
  } else if (number == CTL_END_UNIT) {
    log_record(number, pos, pos, MSG_KIND_MESSAGE, 0, "End of unit", none);
  } else if (number == CTL_NUL_LINE) {
    // One record per line, however many NUL characters it holds: a file of
    // NULs costs no more than its lines.
    int index = (int)(pos.file & 0xffff);
    if (index < msg_files_count) {
      MSG_FILE& f = msg_files[index];
      if (f.count > 0 && f.msgs[f.count - 1].number == CTL_NUL_LINE &&
          f.msgs[f.count - 1].line == pos_line(pos.start)) {
        f.msgs[f.count - 1].open_file += 1;
        return;
      }
    }
    log_record(number, pos, pos, MSG_KIND_MESSAGE, 0, "Non-special Control Message", none);
    if (index < msg_files_count && msg_files[index].count > 0) {
      MSG_FILE& f = msg_files[index];
      f.msgs[f.count - 1].open_file = 1;
    }
  } else {
    log_record(number, pos, pos, MSG_KIND_MESSAGE, 0, "Non-special Control Message", none);
  }
}

int msg_file_add(int file_number, int parent_file, int parent_line, const char* name) {
  install_log_hooks();
  if (msg_files_count == msg_files_capacity) {
    int32_t capacity = msg_files_capacity + 10;
    msg_files = (MSG_FILE*)check_alloc(realloc(msg_files, sizeof(MSG_FILE) * capacity),
                                       "Unable to allocate memory storage");
    msg_files_capacity = capacity;
  }
  MSG_FILE& f = msg_files[msg_files_count];
  f = MSG_FILE{};
  f.file_number = file_number;
  f.parent_file = parent_file;
  f.parent_line = parent_line;
  f.name = (char*)check_alloc(strdup(name ? name : ""), "Unable to allocate memory storage");
  int32_t mtime = 0;
  if (file_mtime(f.name, &mtime) != 0) mtime = 0;
  f.mtime = mtime;
  return ++msg_files_count;
}

void msg_file_mark(int index, int records_read) {
  if (index >= 0 && index < msg_files_count) msg_files[index].records_read = records_read;
}

int msg_file_count() { return msg_files_count; }

const char* msg_file_name(int index) {
  return index >= 0 && index < msg_files_count ? msg_files[index].name : nullptr;
}

void end_unit_messages() {
  for (int i = 0; i < 8; ++i) file_msg_counts[i] += unit_msg_counts[i];
  if (unit_severity > file_severity) file_severity = unit_severity;
  diag_reset_unit();
}

void msglog_reset_file() {
  for (int i = 0; i < msg_files_count; ++i) release_file(msg_files[i]);
  free(msg_files);
  msg_files = nullptr;
  msg_files_count = 0;
  msg_files_capacity = 0;
}

void end_file_messages() { diag_reset_file(); }

int unit_message_count() {
  int n = 0;
  for (int32_t c : unit_msg_counts) n += c;
  return n;
}

void flush_messages() {
  file_options.source.value = 0;
  file_options.generate_listing.value = 0;
  for (int i = 0; i < msg_files_count; ++i) {
    for (int j = 0; j < msg_files[i].count; ++j) {
      if (msg_files[i].msgs[j].number < CTL_FIRST) print_message_terminal(msg_files[i].msgs, j, 'a');
    }
  }
}

void msg_dump() {
  for (int i = 0; i < msg_files_count; ++i) {
    const MSG_FILE& f = msg_files[i];
    printf("\nFILENAME: '%s'\n", f.name);
    printf("File #:%d\n", f.file_number);
    printf("From F#:%d L#:%d\n", f.parent_file, f.parent_line);
    printf("Count:%d\n", f.records_read);
    printf("MSGS Size:%d  MSGS Count:%d\n", f.capacity, f.count);
    for (int j = 0; j < f.count; ++j) {
      const LOGGED_MSG& m = f.msgs[j];
      printf("  -----------------------\n");
      printf("  | MSG #%d:\n", j);
      printf("  | Msg ID: %d - '%s'\n", m.number, m.text);
      printf("  | Loc: %d-%d.%d\n", m.file, m.line, m.column);
      printf("  | Sev: %d\n", m.severity);
      printf("  -----------------------\n");
    }
  }
}

void msg_init() { install_log_hooks(); }
void msg_term() {}
