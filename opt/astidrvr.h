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

// The program-unit ranges of the current HIL unit: pair 0 the outermost
// procedure, then the contained procedures in pre-order; each pair is the
// procedure's ENTER and its closing END exit (0 when not found).
struct FIRSTLAST_PAIR {
  uint32_t first;
  uint32_t last;
};
struct FIRSTLAST {
  int32_t count;
  FIRSTLAST_PAIR* pairs;
};
extern FIRSTLAST* FirstLast;
extern int32_t FirstLastCurrent;
// Builds FirstLast for the current unit (lifetime "asti").
void BuildFirstLast();

// The pass sequence for one procedure range of the current unit on the
// interprocedural path; mode 0 closes the procedure's optimization, 1 says
// more procedures of the same sequence follow.
int astidrvr_ipa(uint32_t first, uint32_t last, int mode);
// The Analyzer alone over one procedure range of `unit` for the link
// step's constant propagation (caller kind AN_FROM_IPA, nothing below
// level 2) or for the call counts of the automatic inlining decisions
// (AN_FROM_AUTOINLINE, at any level); its changes to the unit are the
// caller's to drop.
int astidrvr_ipa_analyze(HILCOM* unit, uint32_t first, uint32_t last, int kind = 1);
// Releases the Analyzer's working structures of the current unit.
void astifree();

// The phase wrappers: each runs its pass only when `result` is 0, makes its
// dump either way, and returns the pass's result (or `result`).
int asti_analyzer(int result, int reanalysis, uint32_t first, uint32_t last);
int asti_scalarizer(int result, uint32_t first, uint32_t last, int first_range, int last_range);
int asti_transformer(int result);
int asti_augmentation(int result);
