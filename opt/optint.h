// The option services' shared state: the keyword heads, the rebuild state
// and time stamp, and the routines the parser, the statement walk and the
// queries share.
#pragma once
#include <cstdint>
#include <string>

#include "hil/hilcom.h"
#include "hil/hilopts.h"
#include "opt/optcore.h"
#include "opt/opttab.h"

extern OptVal_* opt_heads;  // OPTKW_COUNT heads, indexed by keyword number
extern int opt_state;       // 0 none, 1 unit level, 2 with the directives
extern int32_t opt_stamp_count, opt_stamp_clock;

// The print list of the last build.
struct OptPrintEntry {
  uint32_t directive, loop;
};
constexpr int OPT_PRINT_MAX = 10;
extern OptPrintEntry opt_print_list[OPT_PRINT_MAX];
extern int opt_print_count;

// The unit's option bits and words by their place in the option area
// (hil/hilopts.h), and a word by com-area offset for the keyword table's
// places; 0 without a unit.
bool opt_bit(HilOptField f);
int32_t opt_word(HilOptField f);
int32_t opt_word_at(int32_t offset);
void opt_set_word(HilOptField f, int32_t value);
void opt_set_bit(HilOptField f, bool on);
// Whether trace letter "t" is on for the current unit.
bool opt_trace();

// The unit-level value of a keyword row from the unit's option area.
void opt_unit_value(const OPT_KEYWORD* k, OptVal_* h);

OptVal_* opt_new_record();
OptVal_* opt_copy_record(const OptVal_* r);

// The directive parser: 1 with the extent and the record list, or 0 with
// the warning row.
struct OptParseResult {
  int32_t extent;
  OptVal_* records;
  int32_t warning;
};
int opt_parse_directive(const char* text, uint32_t var_map, OptParseResult* out);
// The procedures on the walk's path (outermost first), for the variable
// lookup of the parser.
extern uint32_t* opt_path_procs;
extern int32_t opt_path_count;

// The statement walk that adds the directives' changes.
void optbld();
// The statement position of statement s (0 for none).
void opt_set_isn(uint32_t s, int32_t isn);
void opt_clear_walk_memory();
// The interprocedural pragma statements of the last build.
void opt_issue_ipa_pragmas();
void opt_clear_ipa_pragmas();
