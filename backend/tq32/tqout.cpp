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
#include <map>
#include <vector>

#include "backend/tq32/tqstate.h"
#include "support/outpath.h"

namespace {

// The file being written under its temporary name is removed when a
// signal ends the back end meanwhile (the compiler ends the back end that
// way when it is interrupted itself).
void end_on_signal(int sig) {
  partial_output_remove();
  // With the default action back in place, the raised signal ends the process as that signal, so a
  // waiting parent sees a death by signal and not an exit status.
  signal(sig, SIG_DFL);
  raise(sig);
}

// write() may take fewer bytes than asked, so the loop goes on from `done`. An interrupted call is
// repeated, and a return of 0 counts as failure so that the loop cannot spin.
bool write_bytes(int fd, const char* p, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

bool pwrite_bytes(int fd, const char* p, size_t size, uint64_t at) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, p + done, size - done, (off_t)(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

// Reaching the end of the file early is a failure here, so true means that all `size` bytes were
// filled.
bool pread_bytes(int fd, char* p, size_t size, uint64_t at) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, p + done, size - done, (off_t)(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

bool write_all(int fd, const std::vector<TqOutPiece>& parts, const TqStorage* st) {
  for (const TqOutPiece& p : parts) {
    // A piece with an object number ignores `bytes` and `size`. Its bytes come from the storage
    // through the callback, which is why it fails when `st` is null.
    if (p.object == 0) {
      if (!write_bytes(fd, p.bytes, p.size)) return false;
      continue;
    }
    if (!st) return false;
    if (!tq_object_stream(*st, p.object, [fd](const char* b, size_t n) { return write_bytes(fd, b, n); }))
      return false;
  }
  return true;
}

std::string cannot(const std::string& path, const char* what) { return "cannot write " + path + ": " + what; }

}  // namespace

TqOutputFile::~TqOutputFile() {
  // finish() sets fd_ to -1, so only an unfinished output gets past this test. An output written
  // in place is closed but not unlinked.
  if (fd_ < 0) return;
  close(fd_);
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    partial_output_forget();
  }
}

bool TqOutputFile::open(const char* path, std::string* why) {
  path_ = path;
  // An output that is a device or a FIFO (-o /dev/null) is written in
  // place: renaming a file over it would replace the device itself.
  if (!output_replaceable(path)) {
    // There is no O_CREAT, so the path must exist already. temp_ stays empty, which tells finish()
    // and the destructor that there is nothing to rename or unlink.
    fd_ = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) return *why = cannot(path_, strerror(errno)), false;
    return true;
  }
  const char* slash = strrchr(path, '/');
  // The temporary file goes into the output's own directory because rename() cannot cross file
  // systems. "x.o" gives ".", "/x.o" gives "/" and "a/x.o" gives "a".
  std::string dir = !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash - path);
  std::string tmpl = dir + "/.tq32-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // The handlers are installed once, and before the temporary file exists, so that a signal just
  // after its creation already finds them.
  if (!tq_output_handlers) {
    tq_output_handlers = true;
    partial_output_handlers(end_on_signal);
  }
  fd_ = partial_output_make(name.data());
  if (fd_ < 0) {
    *why = cannot(path_, errno == ENAMETOOLONG ? "the name is too long" : strerror(errno));
    return false;
  }
  temp_ = name.data();
  return true;
}

bool TqOutputFile::finish(std::string* why) {
  int fd = fd_;
  // Cleared before anything can fail, so the destructor does not close the descriptor a second
  // time.
  fd_ = -1;
  if (temp_.empty()) {
    if (close(fd) != 0) return *why = cannot(path_, strerror(errno)), false;
    return true;
  }
  bool ok = fchmod(fd, 0644) == 0;
  // close() stands first in the condition so that it runs even after a failed fchmod(). Its result
  // counts because a delayed write error may show up only here, and the rename then leaves the old
  // output untouched.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp_.c_str(), path_.c_str()) == 0;
  if (!ok) {
    *why = cannot(path_, strerror(errno));
    unlink(temp_.c_str());
  }
  // Forgotten only after the rename or the unlink, so a signal before that point can still remove
  // the temporary file.
  partial_output_forget();
  return ok;
}

bool tq_write_output(const char* path, const char* bytes, size_t size, std::string* why) {
  return tq_write_output_parts(path, {TqOutPiece{bytes, size, 0}}, nullptr, why);
}

bool tq_write_output_parts(const char* path, const std::vector<TqOutPiece>& parts, const TqStorage* st,
                           std::string* why) {
  // The early return below leaves the removal of the temporary file to the destructor of f.
  TqOutputFile f;
  if (!f.open(path, why)) return false;
  if (!write_all(f.fd(), parts, st)) {
    *why = cannot(path, strerror(errno));
    return false;
  }
  return f.finish(why);
}

std::string tq_streamed_section(uint32_t object) { return ".data.yf90." + std::to_string(object); }

bool tq_fill_streamed_sections(int fd, const TqStorage& st, const std::vector<uint32_t>& objects,
                               std::string* why) {
  if (objects.empty()) return true;
  // The casts to uint8_t keep bytes above 127 from being sign-extended. The order is
  // little-endian: the bytes 34 12 (hex) read as 0x1234.
  auto u16 = [](const char* p) { return (uint32_t)(uint8_t)p[0] | (uint32_t)(uint8_t)p[1] << 8; };
  auto u32 = [&u16](const char* p) { return u16(p) | u16(p + 2) << 16; };
  auto bad = [why](const std::string& what) { return *why = "the object written: " + what, false; };
  char eh[52];
  if (!pread_bytes(fd, eh, sizeof eh, 0)) return bad(std::string("cannot read its header: ") + strerror(errno));
  if (memcmp(eh, "\x7f" "ELF\x01\x01", 6) != 0 || u16(eh + 46) != 40) return bad("not a 32-bit ELF object");
  const uint64_t shoff = u32(eh + 32);
  uint32_t shnum = u16(eh + 48), shstrndx = u16(eh + 50);
  char sh0[40];
  if (shoff == 0 || !pread_bytes(fd, sh0, sizeof sh0, shoff)) return bad("no section headers");
  // Extended numbering: the counts beyond 16 bits are in section 0.
  if (shnum == 0) shnum = u32(sh0 + 20);
  if (shstrndx == 0xffff) shstrndx = u32(sh0 + 24);
  // The upper limit on the count bounds the allocation below to 640 MiB when the header holds
  // nonsense.
  if (shnum == 0 || shnum > (1u << 24) || shstrndx >= shnum) return bad("bad section headers");
  std::vector<char> sh((size_t)shnum * 40);
  if (!pread_bytes(fd, sh.data(), sh.size(), shoff)) return bad("cannot read its section headers");
  const char* strs = sh.data() + (size_t)shstrndx * 40;
  // The extra zero byte ends the last name even when the table in the file does not.
  std::vector<char> names(u32(strs + 20) + 1, '\0');
  if (!pread_bytes(fd, names.data(), names.size() - 1, u32(strs + 16))) return bad("cannot read its section names");
  // The values point into `sh`, which must not be resized from here on. If a name occurs twice,
  // the first section is kept.
  std::map<std::string, const char*> by_name;
  for (uint32_t i = 1; i < shnum; ++i) {
    const char* h = sh.data() + (size_t)i * 40;
    uint32_t n = u32(h);
    if (n < names.size() - 1) by_name.emplace(names.data() + n, h);
  }
  for (uint32_t object : objects) {
    const std::string name = tq_streamed_section(object);
    auto it = by_name.find(name);
    if (it == by_name.end()) return bad("section " + name + " is missing");
    const char* h = it->second;
    const uint32_t size = object < st.symbols.size() ? st.symbols[object].size : 0;
    // Type 1 (SHT_PROGBITS) means that the section has bytes in the file. The equal size keeps the
    // stream from running into the data after the section.
    if (u32(h + 4) != 1 || u32(h + 20) != size) return bad("section " + name + " does not hold its object");
    uint64_t at = u32(h + 16);
    bool ok = tq_object_stream(st, object, [fd, &at](const char* b, size_t n) {
      if (!pwrite_bytes(fd, b, n, at)) return false;
      at += n;
      return true;
    });
    if (!ok) return bad(strerror(errno));
  }
  return true;
}
