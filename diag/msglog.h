// The message log: numbered diagnostics with their source positions.
#pragma once
#include <cstdint>

// Source position: file number, start and end, each line << 8 | column.
struct SRC_POS {
  uint32_t file;
  uint32_t start;
  uint32_t end;
};
extern const SRC_POS NO_POS;    // {0, 0, 0}
extern const SRC_POS FILE_POS;  // {0, 1, 0}: about the file or unit as a whole

// Severity codes, printed through "*IWLESUQ".
enum SEVERITY { SEV_R = 0, SEV_I = 1, SEV_W = 2, SEV_L = 3, SEV_E = 4, SEV_S = 5, SEV_U = 6, SEV_Q = 7 };
extern const char severity_letters[];  // "*IWLESUQ"

// Logs catalogue message msgno about AST node (0: none) or the range
// from..to, with one text insert per %s of its format (at most ten).
void log_message(int msgno, int node, SRC_POS from, SRC_POS to, ...);

// Message catalogue lookups.
#include "diag/msgcat.h"

// Stops the compiler: flushes the messages, prints the phase and
// "terminating compiler: %s\n", exit code 255.
[[noreturn]] void fatal_error(const char* text);

// Highest severity of the current unit and file.
extern uint8_t unit_severity;
extern uint8_t file_severity;
