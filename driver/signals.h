// Signals caught while a source file compiles.  The run-time library's
// numbers 6, 5, 2, 4, 1, 10 and 3 stand for SIGINT, SIGABRT, SIGSEGV,
// SIGTERM, SIGILL, SIGQUIT and SIGFPE; 6 and 10 are the user's interrupts.
// The handler removes the Z-code channels and the temporary files, says
// where the compiler was and ends the process with exit code 251, with
// async-signal-safe calls only.
#pragma once
#include <signal.h>

enum { SIGNAL_EXIT_CODE = 251 };

// Gives every caught signal the handler, and the default handling back.
void install_signal_handler();
void restore_signal_handling();

// The run-time library's number of a signal (0 for one that is not caught).
int signal_number_shown(int sig);

// The handler; does not return.
[[noreturn]] void signal_handler(int sig);
