// The options record: one field per compiler option, each a set-by byte
// (0 default, 2 command line, 4 option line) before its value.  The fields
// are listed once, in record order, in support/options.def; the struct, the
// field numbers and the field descriptors are all generated from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct OptInt {
  uint8_t set_by;
  int32_t value;
};
struct OptReal {
  uint8_t set_by;
  double value;
};
struct OptText255 {
  uint8_t set_by;
  char value[256];
};
struct OptText {
  uint8_t set_by;
  char* value;
};
template <int N>
struct OptTable {
  uint8_t set_by;
  int32_t value[N];
};

// The cache table: up to nine cache descriptions in six columns; -1 in an
// entry means the value was not given.
enum { CACHE_ENTRIES = 9 };
struct CacheTable {
  int32_t assoc[CACHE_ENTRIES];
  int32_t cost[CACHE_ENTRIES];
  int32_t lvl[CACHE_ENTRIES];
  int32_t line[CACHE_ENTRIES];
  int32_t size[CACHE_ENTRIES];
  int32_t type[CACHE_ENTRIES];
};
struct OptCache {
  uint8_t set_by;
  CacheTable value;
};

struct OPTION_RECORD {
#define OPT_INT(name, def, dump) OptInt name;
#define OPT_REAL(name, def, dump) OptReal name;
#define OPT_TEXT255(name, def, dump) OptText255 name;
#define OPT_TEXT(name, def, dump) OptText name;
#define OPT_TABLE(name, count, fill, dump) OptTable<count> name;
#define OPT_CACHE(name, fill, dump) OptCache name;
#include "support/options.def"
#undef OPT_INT
#undef OPT_REAL
#undef OPT_TEXT255
#undef OPT_TEXT
#undef OPT_TABLE
#undef OPT_CACHE
};

// Field numbers, in record order.
enum OPTION_FIELD : int16_t {
  OPTF_NONE = -1,
#define OPT_INT(name, def, dump) OPTF_##name,
#define OPT_REAL(name, def, dump) OPTF_##name,
#define OPT_TEXT255(name, def, dump) OPTF_##name,
#define OPT_TEXT(name, def, dump) OPTF_##name,
#define OPT_TABLE(name, count, fill, dump) OPTF_##name,
#define OPT_CACHE(name, fill, dump) OPTF_##name,
#include "support/options.def"
#undef OPT_INT
#undef OPT_REAL
#undef OPT_TEXT255
#undef OPT_TEXT
#undef OPT_TABLE
#undef OPT_CACHE
  OPTF_COUNT
};

// Set-by codes.
enum { SET_BY_DEFAULT = 0, SET_BY_CMDLINE = 2, SET_BY_PROCESS = 4 };

enum OPTION_KIND : uint8_t { OK_INT, OK_REAL, OK_TEXT255, OK_TEXT, OK_TABLE, OK_CACHE };

// Where the options dump prints a field: in record order, never, or right
// after another field (the field's number).
enum { DUMP_IN_PLACE = -1, DUMP_NEVER = -2 };

struct OPTION_FIELD_DESC {
  const char* name;
  OPTION_KIND kind;
  int16_t dump;            // DUMP_IN_PLACE, DUMP_NEVER or a field number
  uint32_t set_by_offset;  // offset of the set-by byte in the record
  uint32_t value_offset;   // offset of the value
  int32_t int_default;     // int default; fill value of a table
  double real_default;
  const char* text_default;  // heap-text default (nullptr: none)
  int32_t count;             // entries of a table
};
extern const OPTION_FIELD_DESC option_fields[OPTF_COUNT];

extern OPTION_RECORD cmd_options;   // defaults, then the command line
extern OPTION_RECORD file_options;  // working copy for the current file and unit

// The set-by code that every option write stores: 2 while the command line
// is read, 4 while an option line or a per-unit option list is applied.
extern uint8_t current_set_by;

// Gives a record whose bytes are all zero its default values (set-by codes
// untouched).
void set_default_options(OPTION_RECORD* opts);
// Makes dst a copy of src with its own copy of every heap text.
void copy_options(OPTION_RECORD* dst, const OPTION_RECORD* src);
// Releases every heap text of the record and leaves the fields empty.
void free_options(OPTION_RECORD* opts);

// Field access by number, for the option tables.
uint8_t* option_set_by(OPTION_RECORD* opts, int field);
int32_t* option_int(OPTION_RECORD* opts, int field);
char** option_text(OPTION_RECORD* opts, int field);
// Stores an int value with current_set_by in the field's set-by byte.
void store_int_option(OPTION_RECORD* opts, int field, int32_t value);
// The field number of a field name, or OPTF_NONE.
int find_option_field(const char* name);

// What the command line gives beside the options, printed by the options
// dump: word lists of the input names, in order, and of the texts meant for
// the linker.
// Default kinds of the current unit, set from intsize and realsize by the
// option checks; every phase reads them.
extern int32_t default_integer_kind;
extern int32_t default_logical_kind;
extern int32_t default_real_kind;

extern char* input_file_list;
extern char* loader_options;

// Prints every printable field of the record and the trailer (input names,
// loader options, standard flags) to the stream.
void dump_options(FILE* out, const OPTION_RECORD* opts);
