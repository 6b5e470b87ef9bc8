// The options' state by lifetime; listed in driver/optstate.cpp.
#pragma once

// The command line's options back to their start: cmd_options with its
// defaults, the PROG lists, the cache entries counted, the option-string
// parser's node pool and message context (scan_command_line calls it).
void options_reset_run();

// The file-local part (defined in optcheck.cpp).
void optcheck_reset_run();  // the PROG option lists
