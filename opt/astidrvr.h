// The optimizer driver ("ASTI") as the per-file compilation calls it, the
// optimizer's listing sections, and the alias dump of the Analyzer.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// The optimizer's parameter record for an interprocedural compilation.
// The two texts are the caller's to release after the run.
struct ASTI_PARAMS {
  int32_t il;
  int32_t ipa_inline;
  int32_t yes_inline_count;  // names in ipa_yes_inline
  int32_t no_inline_count;   // names in ipa_no_inline
  char** yes_inline;         // null-terminated arrays of names
  char** no_inline;
  int32_t ipa_inlineinc;
  char** yes_inlineinc;
  char* ipa_file_name;       // IPADIR, "/", the source name and ".ipa"
  char* source_name;
};

// Runs the optimizer over the units of the HIL unit table; with `ipa` 1 it
// first writes every unit into the IPA file named in `params`.  0 on
// success, non-zero on failure.
int astidrvr(int ipa, ASTI_PARAMS* params, HILCOM** units, int32_t capacity, int32_t count);

// The optimizer options heading and text in the listing, and the unit's
// optimizer reports.
void MsgOptionsHeader();
void MsgPrintReports();

// Prints "Full Alias Info:" and the alias set of every dictionary item
// into the listing.
void dump_full_alias_info();
