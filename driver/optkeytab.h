// The -q keyword table: plain settings, each keyword storing fixed values
// into one or more fields of the options record.
#pragma once
#include <cstdint>

#include "support/options.h"

enum KEYWORD_FLAGS : uint8_t {
  KWF_CONT = 1,       // a further row of the keyword of the row before it
  KWF_CMDONLY = 2,    // refused on option lines and per-unit option lists
  KWF_OBSOLETE = 4,   // obsolete: replacement keyword or none
  KWF_CMDONLY8 = 8,   // refused on option lines, like KWF_CMDONLY
  KWF_HEAP = 16,      // the target holds a heap text: released before the store
  KWF_NOTHOST = 64,   // refused on this host
};

struct OPTION_KEYWORD_ROW {
  const char* keyword;      // canonical upper-case path, for example "IPA(LEVEL(H))"
  uint8_t flags;
  int16_t target;           // field number (OPTF_NONE for obsolete rows)
  int32_t value;
  const char* replacement;  // obsolete rows: the keyword to use instead, or nullptr
};

extern const OPTION_KEYWORD_ROW option_keyword_table[];
extern const int option_keyword_count;

// Binary search: n = 0 compares whole texts, otherwise the first n
// characters (a keyword shorter than n never matches).  Returns the first
// row of the keyword's group, or -1.
int find_keyword_row(const char* text, int n);

// Applies the current option of the tree walk at *cursor to the record, or
// works out the most helpful message, then moves the cursor on.
void apply_table_option(int* cursor, OPTION_RECORD* opts);
