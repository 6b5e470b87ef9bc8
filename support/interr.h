// Internal error reporters and placeholder routines.
#pragma once
#include <cstdint>

// Ends the compiler after a broken invariant of Z-code generation or its
// channels (exit code 1).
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
