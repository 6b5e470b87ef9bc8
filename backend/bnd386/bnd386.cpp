// bnd386: the linker that yf90 runs.  Its arguments are the words of the
// link command
//
//     bnd386 [-v] switches objects,output,map,libraries,definitions;
//
// and it links through the system C compiler driver, adding the Fortran
// run-time library (when one is installed) and the math library.  A name
// that holds blanks, commas or semicolons stands in double quotes ("" in
// it is one quote).  Only ELF objects and ar archives reach the system
// linker: any other input file is refused, so that the C compiler driver
// never compiles a source that was given as an object.  Objects
// of the compiled programs are 32-bit (i386) and are linked with -m32; a
// link whose first ELF object is 64-bit is a native one.
//
// "/de" asks for debugging information.  The other switches, the map file
// and the definition files have no meaning on Linux: they are ignored, with
// a note under -v.  An empty output name means the first object's base name
// without its extension.  A library that does not exist is passed over with
// a warning.
//
// The program is linked under a name of its own beside the output and
// renamed over it once the link succeeded (an output that is a device or a
// FIFO is written in place), so that a failed or interrupted link never
// leaves half a program nor destroys the old one; a signal that ends
// bnd386 (the compiler ends it so when it is interrupted itself) ends the
// C compiler driver first and removes that file.
//
// An i386 object that defines a name the run-time library calls from the C
// library (a Fortran SUBROUTINE FREE, say) would replace the routine the
// run time relies on: such a link is refused, naming the symbol and the
// object, before anything runs.  So is a link in which one object holds a
// common block under the name that another defines as a procedure.
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backend/bnd386/bndstate.h"
#include "support/outpath.h"
#include "support/spawn.h"

namespace {

// The run-time library's file name beside bnd386; the environment variable
// YF90_RUNTIME may name another file.
const char kRuntimeLib[] = "libyf90rt.a";
const char kCompiler[] = "cc";

void note(const char* fmt, const std::string& what) {
  if (!bnd_verbose) return;
  fputs("bnd386: ", stderr);
  fprintf(stderr, fmt, what.c_str());
  fputc('\n', stderr);
}

int fail(const char* fmt, const std::string& what) {
  fputs("bnd386: ", stderr);
  fprintf(stderr, fmt, what.c_str());
  fputc('\n', stderr);
  return 1;
}

// A switch is "/" and letters, optionally ":" and a value; anything else
// (an absolute path such as "/tmp/a.obj") is a name.
bool is_switch(const char* w) {
  if (w[0] != '/' || !isalpha((unsigned char)w[1])) return false;
  const char* p = w + 1;
  while (isalpha((unsigned char)*p)) ++p;
  if (*p == 0) return true;
  if (*p != ':') return false;
  return strchr(p, '/') == nullptr;
}

bool is_debug_switch(const char* w) {
  return strcasecmp(w, "/de") == 0 || strcasecmp(w, "/debug") == 0;
}

std::vector<std::string> words_of(const std::string& field) { return split_command(field.c_str()); }

std::string trim(const std::string& s) {
  std::vector<std::string> w = words_of(s);
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) out += (i ? " " : "") + w[i];
  return out;
}

// Splits the command text at the commas outside double quotes; the text
// after a ";" outside quotes goes to rest (empty when there is no ";").
std::vector<std::string> fields_of(const std::string& text, std::string* rest) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  rest->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ',') {
      fields.emplace_back();
      continue;
    }
    if (!quoted && c == ';') {
      *rest = text.substr(i + 1);
      break;
    }
    fields.back() += c;
  }
  return fields;
}

// An input file that may go to the system linker: a regular file that
// begins with the ELF magic number or with an ar archive's.  Otherwise
// the reason is said and false returned.
bool is_linkable(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) {
    int err = errno;
    fprintf(stderr, "bnd386: cannot open input file '%s': %s\n", path.c_str(), strerror(err));
    return false;
  }
  struct stat st;
  unsigned char head[8];
  size_t n = 0;
  bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  if (regular) n = fread(head, 1, sizeof head, f);
  fclose(f);
  bool ok = (n >= 4 && memcmp(head, "\177ELF", 4) == 0) ||
            (n == 8 && (memcmp(head, "!<arch>\n", 8) == 0 || memcmp(head, "!<thin>\n", 8) == 0));
  if (!ok) fprintf(stderr, "bnd386: input file '%s' is not an object file or library.\n", path.c_str());
  return ok;
}

// 1 for ELF32, 2 for ELF64, 0 when the file is neither (nor an archive
// whose first ELF member is one of them).
int elf_class(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  unsigned char head[8];
  int cls = 0;
  size_t n = fread(head, 1, sizeof head, f);
  if (n >= 5 && memcmp(head, "\177ELF", 4) == 0) {
    cls = head[4] == 1 || head[4] == 2 ? head[4] : 0;
  } else if (n == 8 && memcmp(head, "!<arch>\n", 8) == 0) {
    // Archive members: a 60-byte header whose bytes 48..57 give the size in
    // decimal, then the data padded to an even length.
    char hdr[60];
    while (cls == 0 && fread(hdr, 1, sizeof hdr, f) == sizeof hdr) {
      char size_text[11];
      memcpy(size_text, hdr + 48, 10);
      size_text[10] = 0;
      char* end;
      long size = strtol(size_text, &end, 10);
      if (end == size_text || size < 0) break;
      long start = ftell(f);
      unsigned char magic[5];
      if (size >= 5 && fread(magic, 1, 5, f) == 5 && memcmp(magic, "\177ELF", 4) == 0)
        cls = magic[4] == 1 || magic[4] == 2 ? magic[4] : 0;
      if (fseek(f, start + size + (size & 1), SEEK_SET) != 0) break;
    }
  }
  fclose(f);
  return cls;
}

// The names the run-time library calls and does not define, listed from
// the archive when it is built.
const char* const kRuntimeCalls[] = {
#include "rtnames.inc"
};

uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// What an object's definition of a symbol is.
enum class SymKind { kOther, kCommon, kFunction };
struct DefinedSymbol {
  std::string name;
  SymKind kind;
};

// What the symbol tables of an ELF32 little-endian relocatable or shared
// object hold: the global and weak symbols it defines, the ones it refers
// to without defining them, and whether yf90's back end made it (its
// .comment section names "yf90").  A file that is not one, or whose tables
// do not fit in it, gives nothing (the system linker reports what is
// wrong).
struct ElfSymbols {
  std::vector<DefinedSymbol> defined;
  std::vector<std::string> undefined;
  bool from_yf90 = false;
};

ElfSymbols elf_symbols(const unsigned char* b, size_t size) {
  ElfSymbols out;
  if (size < 52 || memcmp(b, "\177ELF", 4) != 0 || b[4] != 1 || b[5] != 1) return out;
  uint32_t shoff = le32(b + 32);
  uint16_t shentsize = le16(b + 46), shnum = le16(b + 48), shstrndx = le16(b + 50);
  if (shentsize < 40 || shoff > size || (uint64_t)shnum * shentsize > size - shoff) return out;
  auto section = [&](uint32_t i) { return b + shoff + (size_t)i * shentsize; };
  if (shstrndx < shnum) {
    const unsigned char* ss = section(shstrndx);
    uint32_t ssoff = le32(ss + 16), sssz = le32(ss + 20);
    for (uint32_t i = 0; i < shnum && ssoff <= size && sssz <= size - ssoff; ++i) {
      const unsigned char* sh = section(i);
      uint32_t name = le32(sh), off = le32(sh + 16), sz = le32(sh + 20);
      if (name >= sssz || strncmp((const char*)b + ssoff + name, ".comment", sssz - name) != 0) continue;
      if (off > size || sz > size - off) continue;
      const char* c = (const char*)b + off;
      for (uint32_t k = 0; k + 4 <= sz; ++k)
        if (memcmp(c + k, "yf90", 4) == 0) out.from_yf90 = true;
    }
  }
  for (uint32_t i = 0; i < shnum; ++i) {
    const unsigned char* sh = section(i);
    uint32_t type = le32(sh + 4);
    if (type != 2 && type != 11) continue;  // SHT_SYMTAB, SHT_DYNSYM
    uint32_t off = le32(sh + 16), sz = le32(sh + 20), link = le32(sh + 24), entsize = le32(sh + 36);
    if (entsize < 16 || link >= shnum || off > size || sz > size - off) continue;
    const unsigned char* str = section(link);
    uint32_t stroff = le32(str + 16), strsz = le32(str + 20);
    if (stroff > size || strsz > size - stroff) continue;
    for (uint32_t k = 1; k < sz / entsize; ++k) {
      const unsigned char* sym = b + off + (size_t)k * entsize;
      uint32_t name = le32(sym);
      unsigned bind = sym[12] >> 4;
      uint16_t shndx = le16(sym + 14);
      if ((bind != 1 && bind != 2) || name >= strsz) continue;  // global or weak
      const char* s = (const char*)b + stroff + name;
      size_t len = strnlen(s, strsz - name);
      if (len == strsz - name || len == 0) continue;
      if (shndx == 0) {
        out.undefined.emplace_back(s, len);
        continue;
      }
      SymKind kind = shndx == 0xfff2 ? SymKind::kCommon : (sym[12] & 0xf) == 2 ? SymKind::kFunction : SymKind::kOther;
      out.defined.push_back({std::string(s, len), kind});
    }
  }
  return out;
}

bool read_file(const std::string& path, std::vector<unsigned char>* buf) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) buf->insert(buf->end(), chunk, chunk + n);
  fclose(f);
  return true;
}

ElfSymbols elf_symbols_of(const std::string& path) {
  std::vector<unsigned char> buf;
  if (!read_file(path, &buf)) return ElfSymbols{};
  return elf_symbols(buf.data(), buf.size());
}

// The global and weak symbols that an ELF32 object defines.
std::vector<DefinedSymbol> defined_symbols(const std::string& path) { return elf_symbols_of(path).defined; }

// The names that an ar archive's symbol index says its members define;
// false when it has no index that can be read.
bool archive_index(const std::string& path, std::set<std::string>* names) {
  std::vector<unsigned char> buf;
  if (!read_file(path, &buf) || buf.size() < 68) return false;
  if (memcmp(buf.data(), "!<arch>\n", 8) != 0 && memcmp(buf.data(), "!<thin>\n", 8) != 0) return false;
  const unsigned char* h = buf.data() + 8;
  if (memcmp(h, "/ ", 2) != 0) return false;  // the 32-bit index comes first when there is one
  char size_text[11];
  memcpy(size_text, h + 48, 10);
  size_text[10] = 0;
  char* end;
  long size = strtol(size_text, &end, 10);
  if (end == size_text || size < 4 || (size_t)size > buf.size() - 68) return false;
  const unsigned char* p = h + 60;
  uint32_t n = (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
  if ((uint64_t)n * 4 + 4 > (uint64_t)size) return false;
  const char* s = (const char*)p + 4 + (size_t)n * 4;
  const char* limit = (const char*)p + size;
  for (uint32_t i = 0; i < n && s < limit; ++i) {
    size_t len = strnlen(s, (size_t)(limit - s));
    names->insert(std::string(s, len));
    s += len + 1;
  }
  return true;
}

// What a linker input defines, into *names: an object's or a shared
// object's symbols, or an archive's index.  False when that cannot be
// known.
bool names_defined_by(const std::string& path, std::set<std::string>* names) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char head[8];
  size_t n = fread(head, 1, sizeof head, f);
  fclose(f);
  if (n == 8 && (memcmp(head, "!<arch>\n", 8) == 0 || memcmp(head, "!<thin>\n", 8) == 0))
    return archive_index(path, names);
  if (n < 5 || memcmp(head, "\177ELF", 4) != 0 || head[4] != 1) return false;
  for (const DefinedSymbol& d : defined_symbols(path)) names->insert(d.name);
  return true;
}

// The i386 C library's path, as the C compiler driver finds it; empty
// when it cannot be asked.
std::string c_library_path(const char* file) {
  int fds[2];
  if (pipe(fds) != 0) return std::string();
  int rc = spawn_wait_redirected({kCompiler, "-m32", std::string("-print-file-name=") + file}, fds[1], -1);
  close(fds[1]);
  std::string out;
  char chunk[512];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, (size_t)n);
  close(fds[0]);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (rc != 0 || out.empty() || out.find('/') == std::string::npos || !exists(out)) return std::string();
  return out;
}

// The names the generated code itself calls in the C library (the storage
// routines, and the math library's, which the code generators call for
// intrinsics and operations); a reference to any other name there from a
// Fortran object is one the program wrote.
bool called_by_generated_code(const std::string& name) {
  static const char* const kNames[] = {"memcpy", "memmove", "memset", "malloc", "free", "realloc", "calloc",
                                       "abort"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// A procedure that a Fortran object calls and that no object or library
// of the program defines, but the C library does (CALL EXIT(0), say),
// would run the C library's routine with the addresses of the Fortran
// arguments in place of their values: such a link is refused, naming the
// symbol and the object.  Objects of other compilers are not judged: they
// call the C library as it expects.
bool no_c_library_references(const std::vector<std::string>& objects, const std::vector<std::string>& libraries,
                             const std::string& runtime) {
  std::set<std::string> defined;
  std::map<std::string, std::string> wanted;  // name -> the first Fortran object that calls it
  for (const std::string& o : objects) {
    ElfSymbols es = elf_symbols_of(o);
    if (es.defined.empty() && es.undefined.empty() && !names_defined_by(o, &defined)) return true;
    for (const DefinedSymbol& d : es.defined) defined.insert(d.name);
    if (es.from_yf90)
      for (const std::string& u : es.undefined) wanted.emplace(u, o);
  }
  if (wanted.empty()) return true;
  for (const std::string& l : libraries)
    if (!names_defined_by(l, &defined)) return true;  // it may define anything
  if (!runtime.empty() && !names_defined_by(runtime, &defined)) return true;
  for (auto it = wanted.begin(); it != wanted.end();) {
    if (defined.count(it->first) || called_by_generated_code(it->first)) it = wanted.erase(it);
    else ++it;
  }
  if (wanted.empty()) return true;
  std::set<std::string> libc, libm;
  std::string c = c_library_path("libc.so.6"), m = c_library_path("libm.so.6");
  if (c.empty() || !names_defined_by(c, &libc)) return true;
  if (!m.empty()) names_defined_by(m, &libm);
  bool ok = true;
  for (const auto& [name, obj] : wanted) {
    if (!libc.count(name) || libm.count(name)) continue;
    fprintf(stderr,
            "bnd386: '%s' called in %s is defined by no object or library of the program, only by the C library, "
            "which does not take Fortran arguments; define the procedure or give it another name\n",
            name.c_str(), obj.c_str());
    ok = false;
  }
  return ok;
}

// The first object that defines a name the run-time library calls: the
// refusal is reported and false returned.
bool no_reserved_definitions(const std::vector<std::string>& objects) {
  std::set<std::string> reserved(std::begin(kRuntimeCalls), std::end(kRuntimeCalls));
  for (const std::string& o : objects) {
    for (const DefinedSymbol& d : defined_symbols(o)) {
      const std::string& name = d.name;
      if (reserved.count(name) == 0) continue;
      fprintf(stderr,
              "bnd386: '%s' defined in %s is a name the run-time library uses; rename it or compile with "
              "-qextname\n",
              name.c_str(), o.c_str());
      return false;
    }
  }
  return true;
}

// A common block and a procedure are both global entities of a program,
// and no two may share a name.  The system linker would let the
// procedure's definition take the block's place (with a warning), so that
// the block's data overwrite the code: a name that one object holds as a
// common block and another defines as a procedure refuses the link,
// naming both objects.
bool no_common_procedure_clash(const std::vector<std::string>& objects) {
  std::map<std::string, std::string> commons, procedures;
  for (const std::string& o : objects)
    for (const DefinedSymbol& d : defined_symbols(o)) {
      if (d.kind == SymKind::kCommon) commons.emplace(d.name, o);
      if (d.kind == SymKind::kFunction) procedures.emplace(d.name, o);
    }
  bool ok = true;
  for (const auto& [name, obj] : commons) {
    auto p = procedures.find(name);
    if (p == procedures.end()) continue;
    fprintf(stderr, "bnd386: '%s' is a common block in %s and a procedure in %s; a program may use a name for one of "
            "them only\n", name.c_str(), obj.c_str(), p->second.c_str());
    ok = false;
  }
  return ok;
}

// A name that begins with "-" would be read as an option of the C compiler.
std::string as_operand(const std::string& name) {
  return name.size() > 0 && name[0] == '-' ? "./" + name : name;
}

std::string runtime_library() {
  const char* env = getenv("YF90_RUNTIME");
  if (env != nullptr && env[0] != 0) return env;
  std::string dir = spawn_self_dir();
  if (dir.empty()) return std::string();
  std::string path = dir + "/" + kRuntimeLib;
  return exists(path) ? path : std::string();
}

void end_on_signal(int sig) {
  spawn_end_child_signal_safe();
  partial_output_remove();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A name of the link's own beside `output`, made exclusively and recorded
// for the signal handler; empty (with errno) when none can be made there.
std::string reserve_partial(const std::string& output) {
  size_t slash = output.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
  std::string name = dir + "." + base + "-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = partial_output_make(buf.data());
  if (fd < 0) return std::string();
  close(fd);
  return std::string(buf.data());
}

void drop_partial() { partial_output_remove(); }

void watch_signals() {
  spawn_own_group();
  partial_output_handlers(end_on_signal);
}

void usage() {
  fputs("usage: bnd386 [-v] switches objects,output,map,libraries,definitions;\n", stderr);
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  if (i < argc && strcmp(argv[i], "-v") == 0) {
    bnd_verbose = true;
    ++i;
  }
  bool debug = false;
  for (; i < argc && is_switch(argv[i]); ++i) {
    if (is_debug_switch(argv[i]))
      debug = true;
    else
      note("switch %s has no meaning on Linux and is ignored", argv[i]);
  }
  std::string text;
  for (; i < argc; ++i) text += (text.empty() ? "" : " ") + std::string(argv[i]);
  if (text.empty()) {
    usage();
    return 1;
  }
  std::string rest;
  std::vector<std::string> fields = fields_of(text, &rest);
  if (!trim(rest).empty()) return fail("text after ';': %s", trim(rest));
  if (fields.size() > 5) return fail("too many fields in the command: %s", text);
  fields.resize(5);
  std::vector<std::string> objects = words_of(fields[0]);
  std::string output = trim(fields[1]);
  std::string map = trim(fields[2]);
  std::vector<std::string> libraries = words_of(fields[3]);
  std::vector<std::string> definitions = words_of(fields[4]);
  if (objects.empty()) return fail("no object files%s", "");

  if (!map.empty()) note("map file %s is not written on Linux", map);
  for (const std::string& d : definitions)
    note("definition file %s has no meaning on Linux and is ignored", d);
  if (output.empty()) output = program_name_of(objects[0]);
  if (output.empty()) return fail("no output name for the program made from %s", objects[0]);

  // Every input is checked before anything runs, so that all the bad ones
  // are named.
  bool linkable = true;
  for (const std::string& o : objects) linkable = is_linkable(o) && linkable;
  std::vector<std::string> found_libraries;
  for (const std::string& l : libraries) {
    if (!exists(l)) {
      fprintf(stderr, "bnd386: library %s not found, ignored\n", l.c_str());
      continue;
    }
    linkable = is_linkable(l) && linkable;
    found_libraries.push_back(l);
  }
  if (!linkable) return 1;

  int cls = 0;
  for (const std::string& o : objects) {
    cls = elf_class(o);
    if (cls != 0) break;
  }
  bool native = cls == 2;
  if (!native && !no_reserved_definitions(objects)) return 1;
  if (!native && !no_common_procedure_clash(objects)) return 1;
  if (!native && !no_c_library_references(objects, found_libraries, runtime_library())) return 1;

  std::vector<std::string> cmd = {kCompiler};
  if (!native) {
    cmd.push_back("-m32");
    cmd.push_back("-no-pie");
  }
  watch_signals();
  std::string target = output;
  if (output_replaceable(output.c_str())) {
    target = reserve_partial(output);
    if (target.empty()) {
      fprintf(stderr, "bnd386: cannot write the program %s: %s\n", output.c_str(), strerror(errno));
      return 1;
    }
  }
  cmd.push_back(debug ? "-g" : "-Wl,--strip-debug");
  cmd.push_back("-o");
  cmd.push_back(as_operand(target));
  for (const std::string& o : objects) cmd.push_back(as_operand(o));
  for (const std::string& l : found_libraries) cmd.push_back(as_operand(l));
  // The run-time library is built for the i386 target only.
  if (!native) {
    std::string rt = runtime_library();
    if (!rt.empty()) cmd.push_back(rt);
  }
  cmd.push_back("-lm");

  if (bnd_verbose) {
    std::string line;
    for (const std::string& w : cmd) line += (line.empty() ? "" : " ") + w;
    fprintf(stderr, "%s\n", line.c_str());
  }
  int rc = spawn_wait(cmd);
  if (rc == SPAWN_NOT_STARTED) {
    fprintf(stderr, "bnd386: cannot run %s: %s\n", kCompiler, strerror(errno));
    drop_partial();
    return 1;
  }
  if (rc == 0 && target != output) {
    // The program gets the mode that the umask gives a new program (the
    // reserved name was made private); the name is the output's only once
    // it is complete.
    mode_t mask = umask(0);
    umask(mask);
    if (chmod(target.c_str(), 0777 & ~mask) != 0 || rename(target.c_str(), output.c_str()) != 0) {
      fprintf(stderr, "bnd386: cannot write the program %s: %s\n", output.c_str(), strerror(errno));
      rc = 1;
    } else {
      partial_output_forget();
    }
  }
  drop_partial();
  return rc;
}
