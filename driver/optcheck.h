// The checks that settle a unit's options once they are known, and the
// per-unit option lists of the PROG option.
#pragma once
#include <cstdint>
#include <vector>

#include "support/options.h"

// Settles exclusive combinations, decides on the listing, publishes the
// default kinds, completes the search lists and logs the language-level
// notes.
void check_options(OPTION_RECORD* opts);

// The language-level notes that check_options logs for the record, in order.
std::vector<const char*> langlvl_notes(const OPTION_RECORD* opts);

// The option-line spelling of node and everything after it:
// TEXT(SUB...) NEXT ...  A new heap text.
char* prog_option_text(int node);

// Applies the PROG option lists naming the current unit (unit_name of
// file_options) to file_options, then checks the options again.
void apply_prog_options();

// The collected PROG lists, for tests.
struct PROG_OPTION_ENTRY {
  char* name;
  char* options;
};
int prog_option_count();
const PROG_OPTION_ENTRY* prog_option_entry(int i);
