#include "support/interr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "driver/tempfiles.h"
#include "zcode/channels.h"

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
  zc_close_channels(1);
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
