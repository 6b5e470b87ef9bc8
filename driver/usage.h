// The usage text of the command.
#pragma once

// Writes the help text of the command to standard error.
void usage();
