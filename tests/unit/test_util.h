// Helpers shared by the unit tests.
#pragma once
#include <cstdio>
#include <string>

#include "diag/listing.h"
#include "support/options.h"

// Sends the listing to a temporary file for the lifetime of the object and
// gives back what was written.
class ListingCapture {
 public:
  ListingCapture() : f_(tmpfile()) {
    saved_ = listing_stream();
    listing_set_stream(f_);
  }
  ~ListingCapture() {
    listing_set_stream(saved_);
    fclose(f_);
  }
  std::string text() {
    fflush(f_);
    std::string s;
    rewind(f_);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f_)) > 0) s.append(buf, n);
    return s;
  }

 private:
  FILE* f_;
  FILE* saved_;
};
