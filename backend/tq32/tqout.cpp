// Output files of the back end, written under a temporary name and renamed
// into place.
#include "backend/tq32/tqout.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/outpath.h"

namespace {

// The file's bytes: pieces written one after the other.
using Bytes = std::vector<std::pair<const char*, size_t>>;

// The file being written under its temporary name, for the handler that
// removes it when a signal ends the back end meanwhile (the compiler ends
// the back end that way when it is interrupted itself).
char partial_name[4096];
volatile sig_atomic_t partial_set = 0;
const int kEndSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

void end_on_signal(int sig) {
  if (partial_set) unlink(partial_name);
  signal(sig, SIG_DFL);
  raise(sig);
}

void watch_partial(const char* name) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = end_on_signal;
    sigemptyset(&sa.sa_mask);
    for (int s : kEndSignals) sigaddset(&sa.sa_mask, s);
    for (int s : kEndSignals) sigaction(s, &sa, nullptr);
  }
  snprintf(partial_name, sizeof partial_name, "%s", name);
  partial_set = 1;
}

bool write_all(int fd, const Bytes& bytes) {
  for (const auto& [p, size] : bytes) {
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, p + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += (size_t)n;
    }
  }
  return true;
}

// An output that is a device or a FIFO (-o /dev/null) is written in place:
// renaming a file over it would replace the device itself.
bool write_in_place(const char* path, const Bytes& bytes, std::string* why) {
  int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string("cannot write ") + path + ": " + strerror(errno);
    return false;
  }
  bool ok = write_all(fd, bytes);
  if (!ok) *why = std::string("cannot write ") + path + ": " + strerror(errno);
  if (close(fd) != 0 && ok) {
    *why = std::string("cannot write ") + path + ": " + strerror(errno);
    ok = false;
  }
  return ok;
}

bool write_atomically(const char* path, const Bytes& bytes, std::string* why) {
  if (!output_replaceable(path)) return write_in_place(path, bytes, why);
  const char* slash = strrchr(path, '/');
  std::string dir = !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash - path);
  std::string tmpl = dir + "/.tq32-XXXXXX";
  if (tmpl.size() >= sizeof partial_name) {
    *why = std::string("cannot write ") + path + ": the name is too long";
    return false;
  }
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // The signals are held until the handler knows the name.
  sigset_t held, old;
  sigemptyset(&held);
  for (int s : kEndSignals) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &old);
  int fd = mkstemp(name.data());
  if (fd >= 0) watch_partial(name.data());
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0) {
    *why = std::string("cannot write ") + path + ": " + strerror(errno);
    return false;
  }
  struct Unwatch {
    ~Unwatch() { partial_set = 0; }
  } unwatch;
  if (!write_all(fd, bytes)) {
    *why = std::string("cannot write ") + path + ": " + strerror(errno);
    close(fd);
    unlink(name.data());
    return false;
  }
  if (fchmod(fd, 0644) != 0 || close(fd) != 0 || rename(name.data(), path) != 0) {
    *why = std::string("cannot write ") + path + ": " + strerror(errno);
    unlink(name.data());
    return false;
  }
  return true;
}

}  // namespace

bool tq_write_output(const char* path, const char* bytes, size_t size, std::string* why) {
  return write_atomically(path, Bytes{{bytes, size}}, why);
}

bool tq_write_output_parts(const char* path, const std::vector<std::pair<const char*, size_t>>& parts,
                           std::string* why) {
  return write_atomically(path, parts, why);
}
