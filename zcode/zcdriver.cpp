// The compilation's Z-code output and the back-end run.  Writing Z-code
// records is not built yet, so the streams stay empty; the back end is
// run over them all the same.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/interr.h"
#include "support/options.h"
#include "support/spawn.h"
#include "zcode/zcode.h"

namespace {
const char kBackEnd[] = "tq32.exe";
}  // namespace

int zc_open(int flags, const char* source_name, HILCOM*) {
  zc_open_channels(flags & (ZC_FLAG_KEEP | ZC_FLAG_SHARED | ZC_FLAG_SYSLINK), source_name);
  return 0;
}

int hw_unit(void*, HILCOM* unit, int, int) {
  hilComP = unit;
  return 0;
}

const char* zc_backend_program() {
  static std::string program;
  const char* kelpa = getenv("KELPA");
  if (kelpa && *kelpa) {
    program = kelpa;
  } else {
    program = spawn_beside_self(kBackEnd);
    if (program.empty()) program = kBackEnd;
  }
  return program.c_str();
}

int zc_finish(int flags, const char* base, const char* object_name) {
  int rc = 0;
  if (flags & (ZC_FLAG_OBJECT | ZC_FLAG_LISTING)) {
    // The arguments: " -O " the object, " -A " the listing, " -I 3 " or
    // " -I 0 " by the optimization level, " -m" for shared memory, then
    // the four channel names.
    std::vector<std::string> argv = {zc_backend_program()};
    if (flags & ZC_FLAG_OBJECT) {
      argv.push_back("-O");
      argv.push_back(object_name);
    }
    if (flags & ZC_FLAG_LISTING) {
      argv.push_back("-A");
      argv.push_back(std::string(base) + ".asm");
    }
    int level = file_options.optimize.value & 3;
    argv.push_back("-I");
    argv.push_back(level == 1 || level == 2 ? "3" : "0");
    if (flags & ZC_FLAG_SHARED) argv.push_back("-m");
    for (int s = 0; s < ZC_STREAM_COUNT; ++s) argv.push_back(zc_channel_name(s));
    rc = spawn_wait(argv);
    if (rc == SPAWN_NOT_STARTED) {
      int err = errno ? errno : 1;
      internal_warning("Operating system could not execute back end", err);
      rc = err;
    } else if (rc == 20) {
      internal_warning("Not enough system resources to run back end", 20);
    } else if (rc != 0) {
      // The failure is reported as an internal error; the compilation of
      // the file still ends in order (no object: the file fails), and the
      // run goes on with the other names.
      report_internal_error(argv[0].c_str(), rc);
    }
  }
  zc_close_channels((flags & ZC_FLAG_KEEP) ? 0 : 1);
  return rc;
}
