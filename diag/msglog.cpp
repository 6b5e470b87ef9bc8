// Stand-in message log until the catalogue and the log are built: prints
// each message at once as a command-line message, without its text.
#include "diag/msglog.h"

#include <cstdio>
#include <cstdlib>

const SRC_POS NO_POS = {0, 0, 0};
const SRC_POS FILE_POS = {0, 1, 0};
const char severity_letters[] = "*IWLESUQ";
uint8_t unit_severity = 0;
uint8_t file_severity = 0;

void log_message(int msgno, int, SRC_POS, SRC_POS, ...) {
  fprintf(stderr, "CMD LINE: %s (%c)  \n", msg_id(msgno), msg_severity(msgno));
}

void fatal_error(const char* text) {
  fprintf(stderr, "terminating compiler: %s\n", text);
  exit(255);
}
