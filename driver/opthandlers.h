// Keywords whose sub-options are numbers, names, file names or lists: the
// handler table, searched before the keyword table, and the tables that
// drive the generic handlers.
#pragma once
#include <cstdint>
#include <string>

#include "support/options.h"

// A handler gets the option node that its keyword designates, the record
// being filled and the parameter of its row.
typedef void (*OPTION_HANDLER)(int node, OPTION_RECORD* opts, int param);

struct OPTION_HANDLER_ROW {
  const char* keyword;  // prefix of the upper-cased option path
  OPTION_HANDLER handler;
  int32_t param;
  const char* handler_name;
};
extern const OPTION_HANDLER_ROW option_handler_table[];
extern const int option_handler_count;

struct NUMERIC_OPTION_ROW {
  const char* message_name;
  int16_t field;  // OPTF_NONE: checked, stored nowhere
  int32_t minimum;
  int32_t maximum;
  uint8_t has_default;
  int32_t default_value;
};
extern const NUMERIC_OPTION_ROW numeric_option_table[];
extern const int numeric_option_count;

enum TEXT_ACTION : uint8_t { TA_ADD, TA_STORE, TA_APPEND };
enum TEXT_CASE : uint8_t { TC_KEPT, TC_UPPER, TC_LOWER, TC_LOWER_UNLESS_MIXED, TC_UPPER_UNLESS_MIXED };

struct TEXT_OPTION_ROW {
  const char* message_name;
  int16_t flag1, flag2;  // set to 1 whenever the option is given (OPTF_NONE: none)
  int16_t text;          // the text field, or the plus list of a signed row
  int16_t minus;         // the minus list of a signed row
  uint8_t empty_ok;      // may come without sub-options
  uint8_t action;        // TEXT_ACTION
  uint8_t is_signed;
  uint8_t text_case;     // TEXT_CASE
};
extern const TEXT_OPTION_ROW text_option_table[];
extern const int text_option_count;

struct MUSTUNROLL_ROW {
  const char* message_name;
  int16_t flag;
  int16_t count;
  int32_t default_count;
};
extern const MUSTUNROLL_ROW mustunroll_table[];

// CACHE options stored in this run (never reset; at most nine).
extern int cache_level_count;

// The first handler row whose keyword begins the upper-cased path and is
// followed there by "(", ")" or the end; -1 when none.
int find_handler_row(const std::string& path);
// Applies handler row `row` to the option at *cursor and moves the cursor on.
void apply_handler_option(int* cursor, OPTION_RECORD* opts, int row);

void handle_numeric(int node, OPTION_RECORD* opts, int row);
void do_string_opt(int node, OPTION_RECORD* opts, int row);
void handle_mustunroll(int node, OPTION_RECORD* opts, int row);
void do_cache(int node, OPTION_RECORD* opts, int param);
void handle_ci(int node, OPTION_RECORD* opts, int param);
void handle_directive(int node, OPTION_RECORD* opts, int param);
void handle_nodirective(int node, OPTION_RECORD* opts, int param);
void handle_use(int node, OPTION_RECORD* opts, int param);
void handle_fixed(int node, OPTION_RECORD* opts, int param);
void handle_flag(int node, OPTION_RECORD* opts, int param);
void handle_flttrap(int node, OPTION_RECORD* opts, int param);
void handle_moddir(int node, OPTION_RECORD* opts, int param);
void handle_modlib(int node, OPTION_RECORD* opts, int param);
void handle_langlvl(int node, OPTION_RECORD* opts, int param);
void handle_prog(int node, OPTION_RECORD* opts, int param);
