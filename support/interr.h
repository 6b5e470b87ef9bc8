// The two ways the compiler stops early, the exit hooks they run, internal
// error reporters and placeholder routines.
#pragma once
#include <cstdint>

// Exit hooks: what the layers above register so that an early stop leaves
// nothing behind.  Close hooks (open output channels) run first, for both
// stops; report hooks (what the compilation has to say, such as the logged
// messages) run next, for fatal_error only.  Within a kind hooks run in the
// order they were registered; registering a hook again changes nothing.
// The list is fixed in size and never allocates, since it also serves a
// stop for want of memory.
enum ExitHookKind { EXIT_HOOK_CLOSE, EXIT_HOOK_REPORT };
using ExitHook = void (*)();
void add_exit_hook(ExitHookKind kind, ExitHook hook);
// Runs the hooks of one kind.
void run_exit_hooks(ExitHookKind kind);

// Stops the compiler: runs the close hooks (the Z-code channels), the
// report hooks (the message log's flush), prints the phase and
// "terminating compiler: %s\n", removes the temporary files; exit code 255.
[[noreturn]] void fatal_error(const char* text);

// Ends the compiler after a broken invariant of Z-code generation or its
// channels: the text, the close hooks, the removal of the temporary files;
// exit code 1.
[[noreturn]] void internal_error(const char* text, int code);
// Writes internal_error's text and returns, for a failure after which the
// caller still ends its work in order (a back end that failed).
void report_internal_error(const char* text, int code);
// Reports a recoverable broken invariant and returns.
void internal_warning(const char* text, int code);

// The internal-check report: four lines on standard output, then the two
// placeholder calls; the compilation goes on afterwards.
void internal_check_report(const char* file, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
#define INTERNAL_CHECK_REPORT(...) internal_check_report(__FILE_NAME__, __LINE__, __VA_ARGS__)

// Placeholders.  The "not available" kind returns 0; the "(!)Dummy" kind
// returns nothing.  Their arguments are ignored.
#define PH_NA(name) int32_t ph_##name(...);
#define PH_DUMMY(name, text) void ph_##name(...);
#include "support/placeholders.def"
#undef PH_NA
#undef PH_DUMMY

// Number of "(!)Dummy" placeholders and their texts, for tests.
int placeholder_dummy_count();
