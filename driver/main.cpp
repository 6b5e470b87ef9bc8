#include "driver/main.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "driver/cmdline.h"
#include "driver/options.h"
#include "driver/usage.h"
#include "driver/wordlist.h"
#include "support/qrlstor.h"

namespace {

const char kDefaultLibraryPath[] = "-L/u1/fortran90/lib/";

// The set-up before the command line is read.
void driver_setup() {
  // The default locale for character classes and messages; numbers always
  // print with ".".
  setlocale(LC_ALL, "");
  setlocale(LC_NUMERIC, "C");
  qrlStorInit("dvrmain", 261);
  free(input_file_list);
  input_file_list = nullptr;
  free(loader_options);
  loader_options = nullptr;
  const char* libdir = getenv("LIBDIR");
  append_str_list(&loader_options, libdir ? libdir : kDefaultLibraryPath);
  msg_init();
}

}  // namespace

int yf90_main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 40;
  }
  driver_setup();
  current_set_by = SET_BY_CMDLINE;
  scan_command_line(argc, argv);
  if (cmd_options.fe_debug_list.value) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
  }
  if (cmd_options.fe_show_opts.value) dump_options(stdout, &cmd_options);
  int highest = 0;
  if (!input_file_list || !*input_file_list) {
    fflush(stdout);
    fputs("Missing filename(s).\n", stderr);
    highest = 99;
  }
  msg_term();
  return highest;
}
