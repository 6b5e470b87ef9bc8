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

#include "backend/tq32/tqstate.h"
#include "support/outpath.h"

namespace {

// The file's bytes: pieces written one after the other.
using Bytes = std::vector<std::pair<const char*, size_t>>;

// The file being written under its temporary name is removed when a
// signal ends the back end meanwhile (the compiler ends the back end that
// way when it is interrupted itself).
void end_on_signal(int sig) {
  partial_output_remove();
  signal(sig, SIG_DFL);
  raise(sig);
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
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  if (!tq_output_handlers) {
    tq_output_handlers = true;
    partial_output_handlers(end_on_signal);
  }
  int fd = partial_output_make(name.data());
  if (fd < 0) {
    *why = std::string("cannot write ") + path + ": " +
           (errno == ENAMETOOLONG ? std::string("the name is too long") : std::string(strerror(errno)));
    return false;
  }
  struct Unwatch {
    ~Unwatch() { partial_output_forget(); }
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
