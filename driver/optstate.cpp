// The globals of the options by lifetime.
//
// Run, that is the command line (options_reset_run):
//   options.cpp     cmd_options, current_set_by
//   optparse.cpp    option_message_context, pool, pool_count, pool_capacity
//   opthandlers.cpp cache_level_count
//   optcheck.cpp    prog_table, prog_count, prog_capacity (the PROG lists
//                   of the command line and the option lines)
//                   default_real_kind, default_integer_kind,
//                   default_logical_kind (set again by every check_options)
//
// Program unit: file_options, the working copy of cmd_options that each
// input name and each unit begins with (the driver's fresh copies).
//
// Constant: option_fields, the letter, keyword and handler tables, and the
// handlers' own tables of names.
#include "driver/optstate.h"

#include <cstring>

#include "driver/optcheck.h"
#include "driver/opthandlers.h"
#include "support/options.h"
#include "driver/optparse.h"

void options_reset_run() {
  free_options(&cmd_options);
  memset(&cmd_options, 0, sizeof cmd_options);
  set_default_options(&cmd_options);
  current_set_by = SET_BY_CMDLINE;
  option_message_context = {0, 0, 0};
  release_option_nodes();
  cache_level_count = 0;
  optcheck_reset_run();
  default_real_kind = 4;
  default_integer_kind = 4;
  default_logical_kind = 4;
}
