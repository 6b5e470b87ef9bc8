// The compiler's two early stops, their exit hooks, and the internal-error
// reporters.
#include "support/interr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "support/phase.h"
#include "support/tempfiles.h"

namespace {

// Room for every layer's hooks; more would be a fault of the build.
constexpr int kMaxExitHooks = 8;
struct ExitHooks {
  ExitHook hooks[kMaxExitHooks];
  ExitHookKind kinds[kMaxExitHooks];
  int count;
};
ExitHooks g_exit_hooks = {};

}  // namespace

void add_exit_hook(ExitHookKind kind, ExitHook hook) {
  for (int i = 0; i < g_exit_hooks.count; ++i)
    if (g_exit_hooks.hooks[i] == hook && g_exit_hooks.kinds[i] == kind) return;
  if (g_exit_hooks.count == kMaxExitHooks) abort();
  g_exit_hooks.hooks[g_exit_hooks.count] = hook;
  g_exit_hooks.kinds[g_exit_hooks.count] = kind;
  g_exit_hooks.count += 1;
}

void run_exit_hooks(ExitHookKind kind) {
  for (int i = 0; i < g_exit_hooks.count; ++i)
    if (g_exit_hooks.kinds[i] == kind) g_exit_hooks.hooks[i]();
}

void fatal_error(const char* text) {
  static bool stopping = false;
  if (!stopping) {
    stopping = true;
    run_exit_hooks(EXIT_HOOK_CLOSE);
    run_exit_hooks(EXIT_HOOK_REPORT);
    print_compiler_phase();
  }
  fflush(stdout);
  fprintf(stderr, "terminating compiler: %s\n", text);
  remove_temp_files();
  exit(255);
}

void report_internal_error(const char* text, int code) {
  if (code == 0)
    printf("Internal Compiler Error: %s.\nPlease contact ZRQ for assistance.\n", text);
  else
    printf("Internal Compiler Error: %s, code %d.\nPlease contact ZRQ for assistance.\n", text,
           code);
  fflush(stdout);
}

void internal_error(const char* text, int code) {
  report_internal_error(text, code);
  run_exit_hooks(EXIT_HOOK_CLOSE);
  remove_temp_files();
  exit(1);
}

void internal_warning(const char* text, int code) {
  if (code == 0)
    printf("Warning - %s\n", text);
  else
    printf("warning - %s, code %d\n", text, code);
}

void internal_check_report(const char* file, int line, const char* fmt, ...) {
  printf("QUARLING COMPILER INTERNAL ERROR\n");
  printf("LINE %d, FILE %s\n", line, file);
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  printf("\n");
  ph_getpid();
  ph_kill(0, 2);
  fflush(stdout);
}

#define PH_NA(name)                                                      \
  int32_t ph_##name(...) {                                               \
    fputs("Function you requested (" #name ") is not available.\n", stdout); \
    fflush(stdout);                                                      \
    return 0;                                                            \
  }
#define PH_DUMMY(name, text) \
  void ph_##name(...) { fputs(text, stdout); }
#include "support/placeholders.def"
#undef PH_NA
#undef PH_DUMMY

int placeholder_dummy_count() {
  int n = 0;
#define PH_NA(name)
#define PH_DUMMY(name, text) ++n;
#include "support/placeholders.def"
#undef PH_NA
#undef PH_DUMMY
  return n;
}
