// tq32.exe: the back end that yf90 runs over the four Z-code streams of a
// compilation.
//   tq32.exe [-O object] [-A listing] [-I 3|0] [-m] [-L] [-v] header data code pool
// The streams are read and checked here first.  Their own optimization
// level (the compile-unit information block; the -I text is only checked)
// chooses the code generator: at level 0 the template code generator
// (tqfast.h), a program without LLVM that starts at once, translates them;
// at level 2 the optimizing one, the program tq32llvm.exe beside this one,
// which it runs in its own place (same arguments, no shell).  That LLVM
// path also takes a listing (-A), -L (the LLVM path at level 0 too) and a
// unit whose code the templates do not cover.  -v says on stderr which
// generator translates and why.  Under -g both paths write the debugging
// tables (tqdwarf.h).
// Exit codes: 0 success; 2 malformed streams or command line, with one line
// "tq32.exe: stream N offset K: what"; 20 when memory or the output fails.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "backend/tq32/tqfast.h"
#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"

namespace {

int usage(const char* what) {
  fprintf(stderr, "tq32.exe: %s\n", what);
  fprintf(stderr, "usage: tq32.exe [-O object] [-A listing] [-I 3|0] [-m] [-L] [-v] header data code pool\n");
  return 2;
}

// Runs tq32llvm.exe, found beside this program, with the arguments given
// less -L; returns only when it cannot be run.
int run_llvm(int argc, char** argv) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = "tq32llvm.exe";
  if (n > 0) {
    self[n] = '\0';
    std::string dir(self);
    auto slash = dir.rfind('/');
    path = (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/tq32llvm.exe";
  }
  std::vector<char*> args;
  args.push_back(const_cast<char*>(path.c_str()));
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-O") == 0 || strcmp(argv[i], "-A") == 0 || strcmp(argv[i], "-I") == 0) {
      args.push_back(argv[i]);
      args.push_back(argv[++i]);
      continue;
    }
    if (strcmp(argv[i], "-L") == 0) continue;
    args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  fflush(stderr);
  execv(path.c_str(), args.data());
  fprintf(stderr, "tq32.exe: cannot run %s: %s\n", path.c_str(), strerror(errno));
  return 20;
}

int run(int argc, char** argv) {
  TqArgs args;
  std::string bad;
  if (!tq_parse_args(argc, argv, true, &args, &bad)) return usage(bad.c_str());
  TqUnit unit;
  TqStorage storage;
  if (int rc = tq_load_streams(args.names, args.shared, &unit, &storage)) return rc;
  const int level = unit.backend_level;
  auto llvm = [&](const std::string& why) {
    if (args.verbose) fprintf(stderr, "tq32.exe: the LLVM path translates this unit (%s)\n", why.c_str());
    return run_llvm(argc, argv);
  };
  // The streams' own level chooses the code generator; the -I text is
  // the compiler's and chooses nothing.
  if (level != 0) return llvm("optimization level " + std::to_string(level));
  if (args.listing) return llvm("an assembler listing");
  if (args.llvm) return llvm("-L");
  if (!args.object) return 0;
  std::string why;
  switch (tq_fast_generate(unit, storage, args.object, &why)) {
    case TQF_OK:
      if (args.verbose) fprintf(stderr, "tq32.exe: the template code generator translates this unit (optimization level 0)\n");
      return 0;
    case TQF_NO_OUTPUT:
      fprintf(stderr, "tq32.exe: %s\n", why.c_str());
      return 20;
    case TQF_NOT_COVERED:
      break;
  }
  return llvm("level 0 does not cover " + why);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    fprintf(stderr, "tq32.exe: out of memory\n");
    return 20;
  }
}
