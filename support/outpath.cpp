// Output files named by the user: regular files renamed into place, devices
// written in place.
#include "support/outpath.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/tempfiles.h"

namespace {

// Decides whether an output may be replaced or removed, and tracks one partly written file so that
// a signal handler can delete it. Making a file records its name here; forgetting or removing it
// clears the flag. There is a single slot, so a second file made before that takes the place of
// the first.
char partial_name[4096];
volatile sig_atomic_t partial_set = 0;

}  // namespace

bool output_replaceable(const char* path) {
  struct stat sb;
  if (stat(path, &sb) == 0) return S_ISREG(sb.st_mode);
  // A dangling symbolic link is replaced like an absent name.
  return errno == ENOENT;
}

int remove_output(const char* path) {
  struct stat sb;
  if (stat(path, &sb) == 0 && !S_ISREG(sb.st_mode)) return 0;
  return unlink(path);
}

int partial_output_make(char* tmpl) {
  size_t n = strlen(tmpl);
  if (n >= sizeof partial_name) {
    errno = ENAMETOOLONG;
    return -1;
  }
  sigset_t old;
  hold_async_signals(&old);
  int fd = mkstemp(tmpl);
  if (fd >= 0) {
    // The name is complete before the flag is set, as the handler trusts the name once it sees the
    // flag.
    memcpy(partial_name, tmpl, n + 1);
    partial_set = 1;
  }
  // Releasing the signals may change errno, so mkstemp's value is carried across.
  int err = errno;
  release_async_signals(&old);
  errno = err;
  return fd;
}

void partial_output_forget() { partial_set = 0; }

void partial_output_remove() {
  if (!partial_set) return;
  unlink(partial_name);
  partial_set = 0;
}

void partial_output_handlers(void (*handler)(int)) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  add_async_signals(&sa.sa_mask);
  for (int s : kAsyncSignals) sigaction(s, &sa, nullptr);
}

std::string program_name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  // Only the last extension goes: dir/a.b.o gives a.b, while .o stays whole.
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}
