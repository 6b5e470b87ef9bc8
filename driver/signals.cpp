// Signals caught while a source file compiles: message, clean-up of
// temporaries, exit.
#include "driver/signals.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "support/phase.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "zcode/channels.h"

namespace {

struct CaughtSignal {
  int shown;  // the run-time library's number
  int sig;
};
// In the order of the run-time library's list.
// SIGPIPE (standard error into a pipe whose reader has gone, as in
// "yf90 ... 2>&1 | head -1") has no number of the list: it is shown as 13
// and cleans up as the others do.  SIGHUP (the terminal closed under a
// compile) has none either; it ends the compile as the user's interrupt.
const CaughtSignal kCaught[] = {{6, SIGINT}, {5, SIGABRT},  {2, SIGSEGV}, {4, SIGTERM}, {1, SIGILL},
                                {10, SIGQUIT}, {3, SIGFPE}, {0, SIGPIPE}, {0, SIGHUP}};

void write_text(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= (size_t)w;
  }
}
void write_text(int fd, const char* text) { write_text(fd, text, strlen(text)); }

// The handler runs on a stack of its own, so that it is reached when the
// compiler has used up the machine stack (a SIGSEGV from a recursion too
// deep) and removes the temporary files all the same.  The stack is made
// once and kept for the run.
constexpr size_t kHandlerStackSize = 128 * 1024;
void* handler_stack = nullptr;

void use_handler_stack() {
  if (handler_stack == nullptr) {
    size_t size = kHandlerStackSize;
    if (size < (size_t)MINSIGSTKSZ) size = (size_t)MINSIGSTKSZ;
    handler_stack = malloc(size);
    if (handler_stack == nullptr) return;  // the handler then runs on the machine stack
    stack_t ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_sp = handler_stack;
    ss.ss_size = size;
    ss.ss_flags = 0;
    if (sigaltstack(&ss, nullptr) != 0) {
      free(handler_stack);
      handler_stack = nullptr;
    }
  }
}

}  // namespace

int signal_number_shown(int sig) {
  for (const CaughtSignal& c : kCaught)
    if (c.sig == sig) return c.shown;
  return 0;
}

void install_signal_handler() {
  use_handler_stack();
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = signal_handler;
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (const CaughtSignal& c : kCaught) sigaddset(&sa.sa_mask, c.sig);
  for (const CaughtSignal& c : kCaught) sigaction(c.sig, &sa, nullptr);
}

void restore_signal_handling() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (const CaughtSignal& c : kCaught) sigaction(c.sig, &sa, nullptr);
}

// Not instrumented by the address sanitizer: it runs on its own stack
// inside the driver's large one, and the sanitizer's bookkeeping at the
// _exit below would take that for a stack switch and warn on standard error.
__attribute__((no_sanitize("address"))) void signal_handler(int sig) {
  // The program the compiler started (the back end, the archiver) ends
  // first, so that nothing it writes outlives the files removed below.
  spawn_end_child_signal_safe();
  zc_abandon_channels();
  char text[256];
  int n = compiler_phase_text(text, sizeof text);
  write_text(1, text, (size_t)n);
  int shown = signal_number_shown(sig);
  if (shown == 6 || shown == 10 || sig == SIGHUP) {
    write_text(2, "\nCompilation terminated by the user, exiting...\n");
  } else {
    // "\nSignal %d caught by compiler, exiting...\n"
    char digits[12];
    int d = 0;
    unsigned v = (unsigned)(shown ? shown : sig);
    do {
      digits[d++] = (char)('0' + v % 10);
      v /= 10;
    } while (v && d < (int)sizeof digits);
    char number[12];
    for (int i = 0; i < d; ++i) number[i] = digits[d - 1 - i];
    write_text(2, "\nSignal ");
    write_text(2, number, (size_t)d);
    write_text(2, " caught by compiler, exiting...\n");
  }
  remove_temp_files_signal_safe();
  _exit(SIGNAL_EXIT_CODE);
}
