// The options record: one field per compiler option, each a set-by byte
// (0 default, 2 command line, 4 option line) before its value.
#pragma once
#include <cstdint>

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

struct OPTION_RECORD {
#define OPT_INT(name, def) OptInt name;
#define OPT_REAL(name, def) OptReal name;
#define OPT_TEXT255(name, def) OptText255 name;
#define OPT_TEXT(name, def) OptText name;
#define OPT_TABLE(name, count, fill) OptTable<count> name;
#include "driver/options.def"
#undef OPT_INT
#undef OPT_REAL
#undef OPT_TEXT255
#undef OPT_TEXT
#undef OPT_TABLE
};

// Set-by codes.
enum { SET_BY_DEFAULT = 0, SET_BY_CMDLINE = 2, SET_BY_PROCESS = 4 };

extern OPTION_RECORD cmd_options;   // defaults, then the command line
extern OPTION_RECORD file_options;  // working copy for the current file and unit

// Gives a record its default values (set-by codes untouched).
void set_default_options(OPTION_RECORD* opts);
