// The optimizer's option vocabulary as static tables: the groups, each
// group's keyword rows (optkw.def), the choice names, the value ranges
// checked in directives, the directive extents, the relation operators
// and the options copied from an inlined procedure.
#pragma once
#include <cstdint>

enum OptType : int32_t {
  OT_BOOL, OT_FLAG, OT_CHOICE, OT_CHOICEVAL, OT_INT, OT_REAL, OT_LIST, OT_LISTINV,
  OT_BARRIER, OT_BOOLINT, OT_BOOLINDEX, OT_END,
};
enum OptSource : int32_t { OS_DEF, OS_WORD, OS_WORDZERO, OS_BIT, OS_NOTBIT };
// Element kinds of index lists.
enum OptListKind : int32_t { OL_VARIABLES, OL_RELATIONS, OL_TEXTS, OL_INTEGERS };

struct OPT_KEYWORD {
  const char* name;
  int32_t number;
  int32_t type;
  int32_t dflt;
  int32_t offset;  // from the first option byte (com-area offset 1336); -1 none
  int32_t kind;
  int32_t list_kind;
  int32_t choice_count;
  const char* const* choice_names;
  int32_t offset2;  // from the first option byte; -1 none
  int32_t bit;      // the bit of the byte at `offset` for the bit kinds
};

struct OPT_GROUP {
  const char* name;
  const OPT_KEYWORD* keywords;
  int32_t full_only;
  int32_t next;   // the next group in the listing order; 999 ends it
  int32_t rows;   // keyword rows including the end row
  int32_t levels; // bit 0: accepted in directives
};

constexpr int OPT_GROUPS = 11;
constexpr int OPT_FIRST_LISTED = 0;  // "assume" starts the listing order
extern const OPT_GROUP opt_groups[OPT_GROUPS + 1];

// Integer ranges checked in directives of the groups that are listed by
// default.
struct OPT_RANGE {
  int32_t number;
  int32_t low, high;
};
constexpr int OPT_RANGES = 10;
extern const OPT_RANGE opt_ranges[OPT_RANGES];

// Directive extents.
enum OptExtent : int32_t {
  EXT_FIRST = 0, EXT_BLOCK = 1, EXT_SET = 2, EXT_ENDFIRST = 3, EXT_RESET = 4,
  EXT_RESETALL = 5, EXT_PRINT = 6, EXT_INLINE = 7,
};
struct OPT_EXTENT_WORD {
  const char* word;
  int32_t extent;
};
constexpr int OPT_EXTENT_WORDS = 7;
extern const OPT_EXTENT_WORD opt_extent_words[OPT_EXTENT_WORDS];

struct OPT_RELOP {
  const char* dotted;
  const char* symbol;
  uint32_t opcode;
};
constexpr int OPT_RELOPS = 6;
extern const OPT_RELOP opt_relops[OPT_RELOPS];

// The options that an inline bracket takes from the inlined procedure.
constexpr int OPT_INLINE_KWS = 39;
extern const int32_t opt_inline_kws[OPT_INLINE_KWS];

// The first row of a keyword number (null for an unused number).
const OPT_KEYWORD* OptKeywordRow(int32_t number);
