// The yf90 program: its main is the driver's, run on a thread with a large
// stack.  The syntax tree of an expression is as deep as the expression is
// long (x = 1 + 1 + ... is a chain of additions), and the semantic analysis
// and the translation into HIL walk it recursively: the machine stack of
// 8 MB would end a compile of a statement of some 60,000 terms with a
// SIGSEGV.  The thread's stack is only reserved; what the walks do not
// reach costs nothing.
#include <pthread.h>
#include <signal.h>

#include "driver/main.h"

namespace {

// About 300 bytes a level of the deepest walk: a statement of some 800,000
// terms.
constexpr size_t kCompilerStackBytes = size_t(256) << 20;

struct Run {
  int argc;
  char** argv;
  int rc;
};

// The signal mask the process began with, which the driver's thread takes
// back when it starts.
sigset_t initial_mask;

void* run_driver(void* p) {
  Run* r = static_cast<Run*>(p);
  pthread_sigmask(SIG_SETMASK, &initial_mask, nullptr);
  r->rc = yf90_main(r->argc, r->argv);
  // The signal handler's own stack is the driver's, not the thread
  // library's: the thread gives it up before it ends, so that nothing at
  // the thread's end takes it for a stack of its own to unmap.
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Run r{argc, argv, 0};
  pthread_attr_t attr;
  pthread_t thread;
  // Where the stack cannot be had (a small address-space limit), the
  // driver runs on the machine stack.
  if (pthread_attr_init(&attr) != 0) return yf90_main(argc, argv);
  // Every signal sent to the process goes to the driver's thread, whose
  // handler ends the programs it started and removes its files: this thread
  // only waits (a handler run here would race the driver's own way out).
  // It holds every signal from before the driver's thread exists.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &initial_mask);
  bool started = pthread_attr_setstacksize(&attr, kCompilerStackBytes) == 0 &&
                 pthread_create(&thread, &attr, run_driver, &r) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    pthread_sigmask(SIG_SETMASK, &initial_mask, nullptr);
    return yf90_main(argc, argv);
  }
  pthread_join(thread, nullptr);
  return r.rc;
}
