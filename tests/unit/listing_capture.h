// What a piece of code writes into the listing, as a string: the listing
// goes to a memory stream while the code runs and back afterwards.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/trace.h"

inline std::string CaptureListing(const std::function<void()>& f) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  FILE* old = listing_stream();
  listing_set_stream(mem);
  f();
  fflush(mem);
  listing_set_stream(old);
  fclose(mem);
  std::string s(buf, len);
  free(buf);
  return s;
}
