// Trace output to the listing, debug keywords, and small text, file and time
// routines.
#include "support/trace.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "support/options.h"
#include "support/wordlist.h"

namespace {
// Sends text to a listing stream that is opened on demand, looks keywords up in word lists, and
// supplies case, file and time helpers. The writers take their stream from want_listing or
// raw_stream and drop the output when there is none. The stream and its opener are shared globals,
// so one of them must be set before listing output can appear. Keyword lookup and the comparisons
// fold case through one table built at compile time, independent of the locale.
struct CaseTables {
  unsigned char upper[256];
  unsigned char lower[256];
};
constexpr CaseTables make_tables() {
  CaseTables t{};
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = (i >= 'a' && i <= 'z') ? i - 'a' + 'A' : i;
    t.lower[i] = (i >= 'A' && i <= 'Z') ? i - 'A' + 'a' : i;
  }
  return t;
}
constexpr CaseTables kTables = make_tables();

FILE* g_listing = nullptr;
ListingOpener g_listing_opener = nullptr;

// Sets generate_listing and opens the listing when none is open; the
// stream to write to, or nullptr when it cannot be opened.
FILE* want_listing() {
  file_options.generate_listing.value = 1;
  // The opener returns nothing, so it has to hand its stream over through listing_set_stream. If
  // it does not, g_listing stays null and the next output calls the opener again.
  if (!g_listing && g_listing_opener) g_listing_opener();
  return g_listing;
}
}  // namespace

FILE* listing_stream() { return g_listing; }
void listing_set_stream(FILE* stream) { g_listing = stream; }
void set_listing_opener(ListingOpener opener) { g_listing_opener = opener; }

int listing_printf(const char* fmt, ...) {
  FILE* f = want_listing();
  if (!f) return 0;
  va_list ap;
  va_start(ap, fmt);
  int n = vfprintf(f, fmt, ap);
  va_end(ap);
  return n;
}

void listing_flush() {
  FILE* f = want_listing();
  if (f) fflush(f);
}

static FILE* raw_stream() {
  // With this keyword the bytes go to stdout, and generate_listing is neither set nor the listing
  // opened.
  if (is_backend_debug_keyword("stdout", 6)) return stdout;
  return want_listing();
}

void listing_write_bytes(const char* bytes, int count, int eject_first) {
  FILE* f = raw_stream();
  if (!f) return;
  if (eject_first) fputc(12, f);
  // The count alone ends the loop, so zero bytes are written too; a count of 0 gives just the
  // newline.
  for (int i = 0; i < count; ++i) fputc(bytes[i], f);
  fputc('\n', f);
}

void listing_page_eject() {
  FILE* f = raw_stream();
  if (f) fputc(12, f);
}

void listing_newline() {
  FILE* f = raw_stream();
  if (f) fputc('\n', f);
}

bool is_debug_keyword(const char* name, const char* list) {
  if (!list || !name) return false;
  char buf[256];
  size_t i = 0;
  for (; name[i] && i < sizeof buf - 1; ++i) buf[i] = kTables.upper[(unsigned char)name[i]];
  buf[i] = '\0';
  return find_word(list, buf) != nullptr;
}

bool is_backend_debug_keyword(const char* name, int length) {
  const char* list = file_options.kelpa_debug_list.value;
  if (!list || !name || length < 0) return false;
  char buf[256];
  int i = 0;
  // The name need not be zero-terminated: reading stops at length, at a zero byte, or when the
  // buffer is full.
  for (; i < length && name[i] && i < (int)sizeof buf - 1; ++i)
    buf[i] = kTables.upper[(unsigned char)name[i]];
  buf[i] = '\0';
  return find_word(list, buf) != nullptr;
}

int ci_strcmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = kTables.upper[(unsigned char)*a], cb = kTables.upper[(unsigned char)*b];
    // The order is that of the upper-case codes: '_' (95) sorts after 'b' (folded to 66).
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

int ci_strncmp(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    int ca = kTables.upper[(unsigned char)a[i]], cb = kTables.upper[(unsigned char)b[i]];
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

char* text_upper(char* text) {
  // The parameter itself advances, so the result points at the terminating zero, whereas
  // text_upper_ctype returns the start.
  for (; *text; ++text) *text = (char)kTables.upper[(unsigned char)*text];
  return text;
}

char* text_lower(char* text) {
  for (; *text; ++text) *text = (char)kTables.lower[(unsigned char)*text];
  return text;
}

char* text_upper_ctype(char* text) {
  for (char* p = text; *p; ++p) *p = (char)toupper((unsigned char)*p);
  return text;
}

int file_mtime(const char* name, int32_t* out_time) {
  struct stat st;
  if (!name || stat(name, &st) != 0) return -1;
  *out_time = (int32_t)st.st_mtime;
  return 0;
}

int file_info(const char* name, FILE_INFO* out) {
  struct stat st;
  if (!name || stat(name, &st) != 0) return -1;
  // A null out makes this a plain test that the file can be examined.
  if (out) {
    out->mtime = (int32_t)st.st_mtime;
    out->device = (int16_t)st.st_dev;
    // Linux has real file serial numbers; the lexer uses them to tell
    // whether two names are one file.
    out->serial = (int32_t)st.st_ino;
    out->regular = S_ISREG(st.st_mode) ? 1 : 0;
  }
  return 0;
}

void time_stamp(TIME_STAMP* out) {
  out->wall = (int32_t)time(nullptr);
  out->cpu_total = 0;
  out->cpu_virt = 0;
}
