#include "diag/listing.h"

#include <cstring>
#include <string>

#include "diag/trace.h"
#include "driver/options.h"

static FILE* g_listing = nullptr;

FILE* listing_stream() { return g_listing; }
void listing_set_stream(FILE* stream) { g_listing = stream; }

void open_listing() {
  if (!file_options.generate_listing.value && !file_options.report_listing.value) return;
  if (g_listing) return;
  if (is_debug_keyword("stdout", cmd_options.fe_debug_list.value)) {
    g_listing = stdout;
    return;
  }
  std::string name = std::string(file_options.source_name.value) + ".lst";
  g_listing = fopen(name.c_str(), "w");
}

void close_listing() {
  if (g_listing && g_listing != stdout) fclose(g_listing);
  g_listing = nullptr;
}

#include <cstdarg>

int lst_printf(const char* fmt, ...) {
  if (!g_listing) open_listing();
  if (!g_listing) return 0;
  va_list ap;
  va_start(ap, fmt);
  int n = vfprintf(g_listing, fmt, ap);
  va_end(ap);
  return n;
}
