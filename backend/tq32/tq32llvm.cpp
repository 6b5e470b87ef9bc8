// tq32llvm.exe: the LLVM path of the back end, which tq32.exe runs for
// streams of optimization level 2, for listings and wherever its level-0
// code generator does not reach; the same command line as tq32.exe's (less
// -L).  The streams' level (not the -I text) turns LLVM's optimization on;
// -v names on stderr the procedures that get the reduced pipeline of very
// large ones.
//   tq32llvm.exe [-O object] [-A listing] [-I 3|0] [-m] [-v] header data code pool
// Exit codes: 0 success; 2 malformed streams or command line, with one line
// "tq32.exe: stream N offset K: what"; 20 when memory or the output fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "backend/tq32/tqcode.h"
#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"

namespace {

int usage(const char* what) {
  fprintf(stderr, "tq32.exe: %s\n", what);
  fprintf(stderr, "usage: tq32.exe [-O object] [-A listing] [-I 3|0] [-m] [-v] header data code pool\n");
  return 2;
}

int run(int argc, char** argv) {
  TqArgs args;
  std::string bad;
  if (!tq_parse_args(argc, argv, false, &args, &bad)) return usage(bad.c_str());
  const char* object = args.object;
  const char* listing = args.listing;
  const char* const* names = args.names;
  bool shared = args.shared;
  TqUnit unit;
  TqStorage storage;
  if (int rc = tq_load_streams(names, shared, &unit, &storage)) return rc;
  bool optimize = unit.backend_level != 0;
  if (object || listing) {
    TqOutput out;
    out.object = object;
    out.listing = listing;
    out.optimize = optimize;
    out.verbose = args.verbose;
    std::string why;
    TqError err;
    TqResult rc = tq_generate(unit, storage, out, &err, &why);
    if (rc == TQ_BAD_STREAM) {
      fprintf(stderr, "tq32.exe: stream %d offset %u: %s\n", err.stream, err.offset, err.what.c_str());
      return 2;
    }
    if (rc == TQ_NO_OUTPUT) {
      fprintf(stderr, "tq32.exe: %s\n", why.c_str());
      return 20;
    }
  }
  return 0;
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
