// The yf90 program: its main is the driver's, run on a thread with a large
// stack.  The syntax tree of an expression is as deep as the expression is
// long (x = 1 + 1 + ... is a chain of additions), and the semantic analysis
// and the translation into HIL walk it recursively: the machine stack of
// 8 MB would end a compile of a statement of some 60,000 terms with a
// SIGSEGV.  The thread's stack is only reserved; what the walks do not
// reach costs nothing.
#include <pthread.h>

#include "driver/main.h"

namespace {

constexpr size_t kCompilerStackBytes = size_t(1) << 30;

struct Run {
  int argc;
  char** argv;
  int rc;
};

void* run_driver(void* p) {
  Run* r = static_cast<Run*>(p);
  r->rc = yf90_main(r->argc, r->argv);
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
  bool started = pthread_attr_setstacksize(&attr, kCompilerStackBytes) == 0 &&
                 pthread_create(&thread, &attr, run_driver, &r) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return yf90_main(argc, argv);
  pthread_join(thread, nullptr);
  return r.rc;
}
