// The temporary-file list: files removed on every way out of a compilation.
#include "support/tempfiles.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/interr.h"
#include "support/outpath.h"
#include "support/wordlist.h"

char* temp_file_list = nullptr;
char* run_temp_file_list = nullptr;

namespace {

// The asynchronous signals are held back while the list is being changed,
// so that the handler never walks a list that is half rewritten or freed.
using HeldSignals = AsyncSignalsHeld;

// The temporary file made last, until its maker puts it on a list: a signal
// between its creation and that (the caller's next step) removes it too, so
// that no empty temporary is left behind.
char pending_temp[4096];

void set_pending(const char* name) {
  size_t n = strlen(name);
  if (n >= sizeof pending_temp) n = 0;
  memcpy(pending_temp, name, n);
  pending_temp[n] = '\0';
}

void clear_pending(const char* name) {
  if (pending_temp[0] && strcmp(pending_temp, name) == 0) pending_temp[0] = '\0';
}

const char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

int add_temp_file(const char* name) {
  if (!name || !*name) return 0;
  HeldSignals held;
  append_name_list(&temp_file_list, name);
  clear_pending(name);
  return 0;
}

namespace {

int drop_word(char* list, const char* name) {
  if (!name || !*name) return 1;
  HeldSignals held;
  const char* at = find_word(list, name);
  if (!at) return 1;
  remove_word_at(list, (int)(at - list));
  return 0;
}

// The files go while the list still names them (a signal meanwhile
// removes the rest), then the list.
void remove_list(char** which) {
  for (const char* p = *which; p && *p; p = skip_word(p)) {
    std::string name = word_text(p);
    if (!name.empty()) remove_output(name.c_str());
  }
  char* list;
  {
    HeldSignals held;
    list = *which;
    *which = nullptr;
  }
  free(list);
}

void remove_list_signal_safe(const char* p) {
  if (!p) return;
  // A name too long for the buffer is passed over: a cut name could be
  // another file.
  char name[PATH_MAX];
  for (; *p; p = skip_word(p)) {
    if (copy_word_signal_safe(p, name, sizeof name) && name[0]) remove_output(name);
  }
}

}  // namespace

int remove_temp_file(const char* name) { return drop_word(temp_file_list, name); }

int create_listed_temp(char* tmpl, int suffix_len) {
  HeldSignals held;
  int fd = mkstemps(tmpl, suffix_len);
  if (fd < 0) return -1;
  append_name_list(&temp_file_list, tmpl);
  return fd;
}

void remove_listed_temp(const char* name) {
  if (!name || !*name) return;
  unlink(name);
  remove_temp_file(name);
}

int add_run_temp_file(const char* name) {
  if (!name || !*name) return 0;
  HeldSignals held;
  append_name_list(&run_temp_file_list, name);
  clear_pending(name);
  return 0;
}

int remove_run_temp_file(const char* name) { return drop_word(run_temp_file_list, name); }

void remove_temp_files() {
  remove_list(&temp_file_list);
  remove_list(&run_temp_file_list);
}

void forget_temp_files() {
  char* list;
  {
    HeldSignals held;
    list = temp_file_list;
    temp_file_list = nullptr;
  }
  free(list);
}

void remove_temp_files_signal_safe() {
  if (pending_temp[0]) unlink(pending_temp);
  remove_list_signal_safe(temp_file_list);
  remove_list_signal_safe(run_temp_file_list);
}

int try_make_temp_name(char* buf, size_t size, const char* suffix, std::string* dir_out) {
  const char* dir = getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  if (!suffix) suffix = "";
  size_t dir_len = strlen(dir);
  while (dir_len > 1 && dir[dir_len - 1] == '/') --dir_len;
  if (dir_out) dir_out->assign(dir, dir_len);
  int n = snprintf(buf, size, "%.*s/XXXXXX%s", (int)dir_len, dir, suffix);
  if (n < 0 || (size_t)n >= size) return ENAMETOOLONG;
  HeldSignals held;
  int fd = mkstemps(buf, (int)strlen(suffix));
  if (fd < 0) return errno ? errno : EIO;
  close(fd);
  set_pending(buf);
  return 0;
}

void make_temp_name(char* buf, size_t size, const char* suffix, bool reserve) {
  const char* dir = getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  if (!suffix) suffix = "";
  size_t dir_len = strlen(dir);
  while (dir_len > 1 && dir[dir_len - 1] == '/') --dir_len;
  int n = snprintf(buf, size, "%.*s/XXXXXX%s", (int)dir_len, dir, suffix);
  if (n < 0 || (size_t)n >= size) {
    std::string text = "Unable to create a temporary file in '" + std::string(dir, dir_len) +
                       "': the name would be too long";
    fatal_error(text.c_str());
  }
  if (reserve) {
    HeldSignals held;
    int fd = mkstemps(buf, (int)strlen(suffix));
    if (fd < 0) {
      int err = errno;
      std::string text = "Unable to create a temporary file in '" + std::string(dir, dir_len) +
                         "': " + strerror(err);
      fatal_error(text.c_str());
    }
    close(fd);
    set_pending(buf);
    return;
  }
  // A name that is only shown: the six characters from the process id and
  // a counter.
  static unsigned counter = 0;
  unsigned long v = (unsigned long)getpid() * 7919u + counter++;
  char* x = buf + n - strlen(suffix) - 6;
  for (int i = 0; i < 6; ++i, v /= 62) x[i] = kNameChars[v % 62];
}
