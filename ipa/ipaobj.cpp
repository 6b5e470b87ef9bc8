// The IPA file inside its object, and inside an archive's members.
#include "ipa/ipaobj.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "support/spawn.h"

namespace {

// Lets the many early returns below leave without closing the stream by hand.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A short read counts as failure, so callers never look at a partly filled buffer.
bool read_at(FILE* f, uint64_t at, void* buf, size_t n) {
  if (fseeko(f, (off_t)at, SEEK_SET) != 0) return false;
  return fread(buf, 1, n, f) == n;
}

// Assembling the value byte by byte gives the same result on a host of either byte order, and
// needs no alignment of p.
uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

// The IPA section of the 32-bit little-endian ELF object that lies at
// `base` in f and is `limit` bytes long; every offset is checked against
// that length, so a damaged object only means "none".
bool find_section(FILE* f, uint64_t base, uint64_t limit, uint64_t* offset, uint64_t* size) {
  unsigned char eh[52];
  if (limit < sizeof eh || !read_at(f, base, eh, sizeof eh)) return false;
  // Byte 4 equal to 1 means the 32-bit class and byte 5 equal to 1 little-endian data, which the
  // fixed field offsets and le16/le32 below rely on.
  if (memcmp(eh, "\x7f" "ELF", 4) != 0 || eh[4] != 1 || eh[5] != 1) return false;
  uint64_t shoff = le32(eh + 0x20);
  uint16_t shentsize = le16(eh + 0x2e), shnum = le16(eh + 0x30), shstrndx = le16(eh + 0x32);
  // A 32-bit section header takes 40 bytes; a smaller entry size would let the reads at +16 and
  // +20 run past the table.
  if (shentsize < 40 || shnum == 0 || shstrndx >= shnum) return false;
  // The sum is formed in 64 bits, so large 32-bit fields cannot wrap round and pass the test.
  if (shoff + (uint64_t)shentsize * shnum > limit) return false;
  std::vector<unsigned char> sh((size_t)shentsize * shnum);
  if (!read_at(f, base + shoff, sh.data(), sh.size())) return false;
  const unsigned char* strs = sh.data() + (size_t)shentsize * shstrndx;
  uint64_t str_off = le32(strs + 16), str_size = le32(strs + 20);
  if (str_off + str_size > limit) return false;
  // The extra zero byte ends the last name even if the string table itself does not, so strcmp
  // stays inside the buffer.
  std::vector<char> names(str_size + 1, '\0');
  if (str_size && !read_at(f, base + str_off, names.data(), str_size)) return false;
  for (uint16_t i = 0; i < shnum; ++i) {
    const unsigned char* s = sh.data() + (size_t)shentsize * i;
    uint32_t name = le32(s);
    if (name >= str_size || strcmp(names.data() + name, kIpaSection) != 0) continue;
    uint64_t o = le32(s + 16), n = le32(s + 20);
    // The first section of that name decides: if its range is bad, the search ends without trying
    // later ones.
    if (o + n > limit) return false;
    *offset = base + o;
    *size = n;
    return true;
  }
  return false;
}

// An error yields 0, which the length checks of the callers then treat as a file with nothing in
// it.
uint64_t file_size(FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  off_t end = ftello(f);
  return end > 0 ? (uint64_t)end : 0;
}

}  // namespace

// The exclude flag keeps the section out of the linked output. *why is written only on failure.
bool IpaEmbedInObject(const char* object, const char* ipa_file, std::string* why) {
  std::vector<std::string> argv = {"objcopy",
                                   "--add-section",
                                   std::string(kIpaSection) + "=" + ipa_file,
                                   "--set-section-flags",
                                   std::string(kIpaSection) + "=exclude,readonly",
                                   object};
  // Shielded: objcopy rewrites the object through a file of its own beside
  // it (stXXXXXX), which it leaves when it is ended half way.
  int status = spawn_wait_shielded(argv, -1, -1, true);
  if (status == 0) return true;
  *why = status == SPAWN_NOT_STARTED ? "objcopy could not be started" : "objcopy failed with status " + std::to_string(status);
  return false;
}

// *found is changed only on success, and its offset counts from the start of the file because the
// base is 0.
bool IpaFindInObject(const std::string& path, IpaEmbedded* found) {
  File f(fopen(path.c_str(), "rb"));
  if (!f) return false;
  uint64_t size = file_size(f.get());
  IpaEmbedded e;
  e.file = path;
  if (!find_section(f.get(), 0, size, &e.offset, &e.size)) return false;
  *found = e;
  return true;
}

// Walks the member headers in file order. A malformed header or a member running past the end
// stops the walk, and what was found before it is still returned.
std::vector<IpaEmbedded> IpaFindInArchive(const std::string& path) {
  std::vector<IpaEmbedded> out;
  File f(fopen(path.c_str(), "rb"));
  if (!f) return out;
  uint64_t size = file_size(f.get());
  char magic[8];
  if (!read_at(f.get(), 0, magic, 8) || memcmp(magic, "!<arch>\n", 8) != 0) return out;
  std::string long_names;
  uint64_t at = 8;
  while (at + 60 <= size) {
    char h[60];
    if (!read_at(f.get(), at, h, sizeof h) || h[58] != '`' || h[59] != '\n') break;
    // The header fields are padded with blanks and have no terminator, hence the copies into
    // strings before parsing.
    std::string name(h, 16), len_text(h + 48, 10);
    uint64_t len = strtoull(len_text.c_str(), nullptr, 10);
    uint64_t data = at + 60;
    if (data + len > size) break;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The long name table has to precede the members that refer to it, since their names are
    // looked up during this same pass.
    if (name == "//") {
      long_names.assign((size_t)len, '\0');
      if (len && !read_at(f.get(), data, long_names.data(), (size_t)len)) break;
    } else if (name != "/" && name != "/SYM64/") {
      if (name.size() > 1 && name[0] == '/') {
        // "/18" means the name starting at byte 18 of the table: after a first entry
        // "longmember_one.o/" and its newline, 18 bytes, that is the second entry. An offset
        // outside the table gives an empty name.
        size_t off = (size_t)strtoul(name.c_str() + 1, nullptr, 10);
        name = off < long_names.size() ? long_names.substr(off, long_names.find('\n', off) - off) : "";
      }
      // The closing slash marks the end of a name and is not part of it.
      if (!name.empty() && name.back() == '/') name.pop_back();
      IpaEmbedded e;
      e.file = path;
      e.member = name;
      // With the member's data as base, the offset is relative to the whole archive, so IpaCopyOut
      // needs no member lookup.
      if (find_section(f.get(), data, len, &e.offset, &e.size)) out.push_back(e);
    }
    // Headers start at even offsets: a 5-byte member with data at 68 ends at 73, and the next
    // header is at 74.
    at = data + len + (len & 1);
  }
  return out;
}

// On failure a partly written output file may remain.
bool IpaCopyOut(const IpaEmbedded& where, const std::string& out) {
  File in(fopen(where.file.c_str(), "rb"));
  if (!in || fseeko(in.get(), (off_t)where.offset, SEEK_SET) != 0) return false;
  File o(fopen(out.c_str(), "wb"));
  if (!o) return false;
  std::vector<char> buf(1 << 16);
  uint64_t left = where.size;
  while (left > 0) {
    size_t n = left < buf.size() ? (size_t)left : buf.size();
    if (fread(buf.data(), 1, n, in.get()) != n || fwrite(buf.data(), 1, n, o.get()) != n) return false;
    left -= n;
  }
  // Flushing here brings out write errors still held in the buffer, as the closer ignores the
  // result of fclose.
  return fflush(o.get()) == 0;
}
