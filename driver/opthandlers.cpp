// The -q keywords whose sub-options are numbers, names, file names or lists.
#include "driver/opthandlers.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "driver/optparse.h"
#include "support/trace.h"
#include "support/wordlist.h"

// Checks the sub-options of keywords that take numbers, names or lists and stores them in the
// option record. The four tables come from one definition list, included once for each with a
// different macro active. A caller finds a row with find_handler_row and passes it to
// apply_handler_option, which picks the node, calls the handler with the row's parameter and then
// moves the cursor on. The generic handlers use that parameter as an index into their own table.
// Bad input is reported through option messages, and current_set_by tells where a setting came
// from.
const NUMERIC_OPTION_ROW numeric_option_table[] = {
#define NUMERIC(msg, field, lo, hi, hd, dv) {msg, field, lo, hi, hd, dv},
#define TEXTOPT(...)
#define MUSTUNROLL(...)
#define HANDLER(...)
#include "driver/opthandlers.def"
#undef NUMERIC
#undef TEXTOPT
#undef MUSTUNROLL
#undef HANDLER
};
const int numeric_option_count = sizeof numeric_option_table / sizeof numeric_option_table[0];

// Rows stand in the order of the definition list, and do_string_opt indexes them without a bounds
// check, so the parameters in the handler table must follow any change of order.
const TEXT_OPTION_ROW text_option_table[] = {
#define NUMERIC(...)
#define TEXTOPT(msg, f1, f2, text, minus, empty, action, sgn, cs) \
  {msg, f1, f2, text, minus, empty, action, sgn, cs},
#define MUSTUNROLL(...)
#define HANDLER(...)
#include "driver/opthandlers.def"
#undef NUMERIC
#undef TEXTOPT
#undef MUSTUNROLL
#undef HANDLER
};
const int text_option_count = sizeof text_option_table / sizeof text_option_table[0];

const MUSTUNROLL_ROW mustunroll_table[] = {
#define NUMERIC(...)
#define TEXTOPT(...)
#define MUSTUNROLL(msg, flag, count, dflt) {msg, flag, count, dflt},
#define HANDLER(...)
#include "driver/opthandlers.def"
#undef NUMERIC
#undef TEXTOPT
#undef MUSTUNROLL
#undef HANDLER
};

// Order matters here: find_handler_row takes the first row that fits. The #fn part keeps the
// handler's name as text.
const OPTION_HANDLER_ROW option_handler_table[] = {
#define NUMERIC(...)
#define TEXTOPT(...)
#define MUSTUNROLL(...)
#define HANDLER(kw, fn, param) {kw, fn, param, #fn},
#include "driver/opthandlers.def"
#undef NUMERIC
#undef TEXTOPT
#undef MUSTUNROLL
#undef HANDLER
};
const int option_handler_count = sizeof option_handler_table / sizeof option_handler_table[0];

// Also the index of the next free slot in the record's cache table; do_cache raises it once a slot
// is filled.
int cache_level_count = 0;

namespace {

bool debug(const char* keyword) { return is_debug_keyword(keyword, cmd_options.fe_debug_list.value); }

OPTION_NODE* N(int n) { return option_node(n); }

std::string upper(std::string s) {
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : s) c = (char)toupper((unsigned char)c);
  return s;
}
std::string lower(std::string s) {
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// The decimal value of the leading sign and digits of text (0 without
// digits), held within the 32-bit range.
int32_t decimal_value(const char* text) {
  const char* p = text;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  long long v = 0;
  while (isdigit((unsigned char)*p)) {
    v = v * 10 + (*p++ - '0');
    // Holding the value at 2147483648 after each digit keeps long inputs from overflowing. That is
    // one above INT_MAX, so that -2147483648 still comes out exactly, while 99999999999 ends as
    // 2147483647 below.
    if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return (int32_t)v;
}

// Messages about a whole option run from its first character to the end
// of its last sub-option.
void report_node(int node, int msgno, const char* a = nullptr, const char* b = nullptr) {
  int first = N(node)->first_pos, last = N(node)->last_pos;
  int sf, sl;
  option_subtree_span(node, &sf, &sl);
  // The span grows to take in the sub-options but does not shrink when they end earlier.
  if (N(node)->first_sub && sl > last) last = sl;
  report_option_message(first, last, msgno, a, b, nullptr);
}

// Records the origin of a text field whose value is changed separately through option_text.
void set_by_only(OPTION_RECORD* o, int field) { *option_set_by(o, field) = current_set_by; }

}  // namespace

int find_handler_row(const std::string& path) {
  for (int i = 0; i < option_handler_count; ++i) {
    size_t len = strlen(option_handler_table[i].keyword);
    if (path.compare(0, len, option_handler_table[i].keyword) != 0) continue;
    // The character test keeps a keyword from matching a longer one: FLAG fits "FLAG(I" but not
    // "FLAGS". Reading path[len] is in range because the prefix matched and the path is longer
    // than it.
    if (path.size() == len || path[len] == '(' || path[len] == ')') return i;
  }
  return -1;
}

void apply_handler_option(int* cursor, OPTION_RECORD* o, int row) {
  const OPTION_HANDLER_ROW& h = option_handler_table[row];
  if (debug("opts")) printf("Special option '%s'.\n", h.keyword);
  int node = *cursor;
  // Each "(" in the keyword goes one level down, so a keyword of the form X(Y hands the node of Y
  // to the handler, not that of X.
  for (const char* p = h.keyword; *p; ++p)
    if (*p == '(' && N(node)->first_sub) node = N(node)->first_sub;
  h.handler(node, o, h.param);
  // The handler reads the sub-options, so they can be dropped only after it returns, and the
  // cursor moves on after that.
  drop_sub_options(node);
  move_to_next_option(cursor);
}

// Takes one plain number within the row's limits. Without a sub-option the row's default is stored
// as it stands, with no range check; a refused value leaves the field unchanged.
void handle_numeric(int node, OPTION_RECORD* o, int row) {
  const NUMERIC_OPTION_ROW& r = numeric_option_table[row];
  int sub = N(node)->first_sub;
  if (!sub) {
    if (r.has_default) {
      if (r.field != OPTF_NONE) store_int_option(o, r.field, r.default_value);
    } else {
      report_node(node, msg::MISSING_SUB_OPTION_ON, r.message_name);
    }
    return;
  }
  const OPTION_NODE* v = N(sub);
  // Ten characters are enough for 2147483647. A second sub-option or a nested one is refused as
  // well.
  if (N(node)->count != 1 || v->first_sub || strlen(v->text) > 10) {
    report_node(sub, msg::K2028_INVALID_SUB_OPTION_ON, v->text, r.message_name);
    return;
  }
  for (const char* p = v->text; *p; ++p) {
    // A minus sign counts only as the first character, so "1-2" is refused.
    if (isdigit((unsigned char)*p) || (*p == '-' && p == v->text)) continue;
    report_node(sub, msg::BAD_NUMERIC_IN_OPTION, v->text);
    return;
  }
  int32_t value = decimal_value(v->text);
  // A ten-digit number too big for 32 bits arrives here as 2147483647, and so fails any smaller
  // maximum.
  if (value < r.minimum || value > r.maximum) {
    report_node(sub, msg::K2036_SUB_OPTION_OUT_OF_RANGE, v->text, r.message_name);
    return;
  }
  if (r.field != OPTF_NONE) store_int_option(o, r.field, value);
}

void do_string_opt(int node, OPTION_RECORD* o, int row) {
  const TEXT_OPTION_ROW& r = text_option_table[row];
  // The flags go on even when no sub-option follows.
  if (r.flag1 != OPTF_NONE) store_int_option(o, r.flag1, 1);
  if (r.flag2 != OPTF_NONE) store_int_option(o, r.flag2, 1);
  if (!N(node)->first_sub) {
    if (!r.empty_ok) report_node(node, msg::MISSING_SUB_OPTION_ON, r.message_name);
    return;
  }
  int cursor = N(node)->first_sub;
  while (cursor) {
    std::string word = option_path_text(cursor);
    // The word is taken before the cursor moves. From here on, a nonzero cursor means that more
    // words follow, which TA_STORE relies on.
    move_to_next_option(&cursor);
    switch (r.text_case) {
      case TC_UPPER:
        word = upper(word);
        break;
      case TC_LOWER:
        word = lower(word);
        break;
      case TC_LOWER_UNLESS_MIXED:
        // What counts is MIXED as it stands now: a MIXED read later does not bring back the case
        // of words already stored.
        if (!o->mixed.value) word = lower(word);
        break;
      case TC_UPPER_UNLESS_MIXED:
        if (!o->mixed.value) word = upper(word);
        break;
      default:
        break;
    }
    // In a signed row, "-abc" puts abc on the minus list and "abc" or "+abc" puts it on the text
    // list; other names the opposite list.
    int target = r.text, other = OPTF_NONE;
    if (r.is_signed) {
      other = r.minus;
      if (!word.empty() && word[0] == '-') {
        target = r.minus;
        other = r.text;
        word.erase(0, 1);
      } else if (!word.empty() && word[0] == '+') {
        word.erase(0, 1);
      }
    }
    switch (r.action) {
      case TA_ADD: {
        char** list = option_text(o, target);
        set_by_only(o, target);
        // A word already on the list is not added twice, and it leaves the opposite list, so the
        // latest sign given for a word decides.
        if (!find_word(*list, word.c_str())) append_str_list(list, word.c_str());
        if (other != OPTF_NONE) {
          set_by_only(o, other);
          remove_word(*option_text(o, other), word.c_str());
        }
        break;
      }
      case TA_STORE:
        store_str(option_text(o, target), word.c_str());
        set_by_only(o, target);
        // One value fits the field, so the first word is kept and the rest are reported in one
        // message, from the first extra word to the end of the option.
        if (cursor) {
          int sf, sl;
          option_subtree_span(node, &sf, &sl);
          report_option_message(N(cursor)->first_pos, sl, msg::EXTRA_SUB_OPTIONS_ON_IGNORED, r.message_name, nullptr);
          return;
        }
        break;
      case TA_APPEND:
        set_by_only(o, target);
        // Unlike TA_ADD, repeated words are kept, in the order given.
        append_str_list(option_text(o, target), word.c_str());
        break;
      default:
        fatal_error("Unknown action in do_string_opt");
    }
  }
}

void handle_mustunroll(int node, OPTION_RECORD* o, int row) {
  const MUSTUNROLL_ROW& r = mustunroll_table[row];
  int sub = N(node)->first_sub;
  if (!sub) {
    store_int_option(o, r.count, r.default_count);
    store_int_option(o, r.flag, 1);
    return;
  }
  // The flag goes on before the count is checked, so a refused count leaves the option on with its
  // earlier count.
  store_int_option(o, r.flag, 1);
  const OPTION_NODE* v = N(sub);
  if (N(node)->count != 1 || v->first_sub || strlen(v->text) > 10) {
    report_node(sub, msg::K2028_INVALID_SUB_OPTION_ON, v->text, r.message_name);
    return;
  }
  store_int_option(o, r.count, decimal_value(v->text));
}

void do_cache(int node, OPTION_RECORD* o, int) {
  // With all slots filled, further CACHE options are passed over without a message.
  if (cache_level_count == CACHE_ENTRIES) return;
  if (!N(node)->first_sub) {
    report_node(node, msg::MISSING_SUB_OPTION_ON, N(node)->text);
    return;
  }
  // LEVEL, ASSOC, COST, LINE, SIZE, TYPE
  static const char* const names[6] = {"LEVEL", "ASSOC", "COST", "LINE", "SIZE", "TYPE"};
  static const int32_t minimum[6] = {1, 0, 0, 1, 1, 0};
  // -1 marks a value not given; it cannot clash with a real one, as the minimums are 0 or 1.
  int32_t values[6] = {-1, -1, -1, -1, -1, -1};
  for (int s = N(node)->first_sub; s; s = N(s)->next) {
    OPTION_NODE* sub = N(s);
    // Upper-cased in place, so the messages below show the keyword in capitals too.
    for (char* p = sub->text; *p; ++p) *p = (char)toupper((unsigned char)*p);
    int k = 0;
    while (k < 6 && strcmp(sub->text, names[k]) != 0) ++k;
    if (k == 6) {
      report_node(s, msg::K2028_INVALID_SUB_OPTION_ON, sub->text, "CACHE");
      // An error ends the scan, but values read before it still count: LEVEL(1) SIZE(0) reports
      // the size and stores level 1 without one.
      break;
    }
    if (!sub->first_sub) {
      report_node(s, msg::MISSING_SUB_OPTION_ON, sub->text);
      break;
    }
    OPTION_NODE* val = N(sub->first_sub);
    if (k == 5) {
      std::string t = upper(val->text);
      if (t == "C")
        values[k] = 0;
      else if (t == "D")
        values[k] = 1;
      else if (t == "I")
        values[k] = 2;
      else {
        report_node(sub->first_sub, msg::K2028_INVALID_SUB_OPTION_ON, val->text, sub->text);
        break;
      }
      continue;
    }
    int32_t v = decimal_value(val->text);
    // LEVEL alone has an upper limit, 9; the others are checked against their minimum.
    if (v < minimum[k] || (k == 0 && v > 9)) {
      report_node(sub->first_sub, msg::K2036_SUB_OPTION_OUT_OF_RANGE, val->text, sub->text);
      break;
    }
    values[k] = v;
  }
  if (debug("opts")) {
    printf("in do_cache:\n");
    for (int i = 0; i < 6; ++i) printf("--> values[ %d ] = %d\n", i, values[i]);
  }
  // Without a level nothing is stored and no slot is used.
  if (values[0] == -1) return;
  CacheTable& c = o->cache.value;
  int i = cache_level_count;
  c.lvl[i] = values[0];
  // Values not given leave what the slot already held.
  if (values[1] != -1) c.assoc[i] = values[1];
  if (values[2] != -1) c.cost[i] = values[2];
  if (values[3] != -1) c.line[i] = values[3];
  if (values[4] != -1) c.size[i] = values[4];
  if (values[5] != -1) c.type[i] = values[5];
  ++cache_level_count;
}

void handle_ci(int node, OPTION_RECORD* o, int) {
  if (!N(node)->first_sub) {
    report_node(node, msg::MISSING_SUB_OPTION_ON, N(node)->text);
    return;
  }
  for (int s = N(node)->first_sub; s; s = N(s)->next) {
    if (N(s)->first_sub) {
      report_node(s, msg::K2030_INVALID_SUB_OPTION_ON, "CI");
      continue;
    }
    int32_t n = decimal_value(N(s)->text);
    // The number is the index into ci_numbers below, so the range check must come first. A bad
    // number is skipped and the rest are still taken.
    if (n < 1 || n > 255) {
      report_node(s, msg::K2036_SUB_OPTION_OUT_OF_RANGE, N(s)->text, "CI");
      continue;
    }
    o->ci_numbers.value[n] = 1;
    store_int_option(o, OPTF_ci, 1);
  }
}

void handle_directive(int node, OPTION_RECORD* o, int) {
  if (!N(node)->first_sub) {
    report_node(node, msg::MISSING_SUB_OPTION_ON, N(node)->text);
    return;
  }
  for (int s = N(node)->first_sub; s; s = N(s)->next) {
    std::string t = upper(N(s)->text);
    // Quotes are demanded unless the option came from the command line, where the text is taken as
    // written.
    if (current_set_by != SET_BY_CMDLINE) {
      if (t.empty() || (t[0] != '\'' && t[0] != '"')) {
        report_node(s, msg::K2041_MISSING_QUOTES_ON_DIRECTIVE);
        continue;
      }
      if (t.back() != t[0]) {
        report_node(s, msg::K2042_MISSING_END_QUOTE_ON_DIRECTIVE);
        continue;
      }
      // The size test handles a lone quote, which is its own end quote: it becomes empty and is
      // reported below. 'abc' becomes ABC.
      t = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string();
      if (t.empty()) {
        report_node(s, msg::MISSING_SUB_OPTION_ON, "DIRECTIVE");
        continue;
      }
    }
    if (!find_word(o->directives.value, t.c_str())) append_str_list(&o->directives.value, t.c_str());
    o->directives.set_by = current_set_by;
  }
}

void handle_nodirective(int node, OPTION_RECORD* o, int) {
  if (!N(node)->first_sub) {
    free(o->directives.value);
    // Null stands for an empty list, which later additions can start from.
    o->directives.value = nullptr;
    return;
  }
  for (int s = N(node)->first_sub; s; s = N(s)->next) {
    // Upper case, because handle_directive stores the words that way.
    std::string t = upper(N(s)->text);
    remove_word(o->directives.value, t.c_str());
    o->directives.set_by = current_set_by;
  }
}

void handle_use(int node, OPTION_RECORD* o, int) {
  if (!N(node)->first_sub) {
    report_node(node, msg::MISSING_SUB_OPTION_ON, N(node)->text);
    return;
  }
  for (int s = N(node)->first_sub; s; s = N(s)->next) {
    // Names are kept in lower case, so different spellings of one name count as duplicates.
    std::string t = lower(N(s)->text);
    o->use_list.set_by = current_set_by;
    if (!find_word(o->use_list.value, t.c_str())) append_str_list(&o->use_list.value, t.c_str());
  }
}

void handle_fixed(int node, OPTION_RECORD* o, int) {
  int s = N(node)->first_sub;
  if (!s) {
    store_int_option(o, OPTF_format, 1);
    return;
  }
  int32_t n = decimal_value(N(s)->text);
  // Text without digits has the value 0 and is refused here too. Both the format and the width
  // then stay as they were.
  if (n < 72 || n > 132) {
    report_node(s, msg::K2036_SUB_OPTION_OUT_OF_RANGE, N(s)->text, "FIXED");
    return;
  }
  store_int_option(o, OPTF_format, 1);
  o->fixed_width.value = n;
  // Extra sub-options bring a message, but the width has already taken effect.
  if (N(s)->next || N(s)->first_sub) report_node(node, msg::EXTRA_SUB_OPTIONS_ON_IGNORED, "FIXED");
}

namespace {
// "I" 1, "W" 2, "E" 4, "S" 5, "Q" 6 (the code of U); 0 for anything else.
int32_t flag_code(const char* text) {
  std::string t = upper(text);
  if (t == "I") return SEV_I;
  if (t == "W") return SEV_W;
  if (t == "E") return SEV_E;
  if (t == "S") return SEV_S;
  if (t == "Q") return SEV_U;
  return 0;
}
}  // namespace

// The first sub-option sets the listing level and the second the terminal level, each judged
// alone: FLAG(X W) reports X, leaves the listing level and sets the terminal level to W. A single
// sub-option is applied, and the lack of a second is reported.
void handle_flag(int node, OPTION_RECORD* o, int) {
  int s1 = N(node)->first_sub;
  if (!s1) {
    report_node(node, msg::MISSING_SUB_OPTION_ON, "FLAG");
    return;
  }
  if (int32_t c = flag_code(N(s1)->text))
    o->flag_listing.value = c;
  else
    report_node(s1, msg::K2028_INVALID_SUB_OPTION_ON, N(s1)->text, "FLAG");
  o->flag_listing.set_by = current_set_by;
  int s2 = N(s1)->next;
  if (s2) {
    if (int32_t c = flag_code(N(s2)->text))
      o->flag_terminal.value = c;
    else
      report_node(s2, msg::K2028_INVALID_SUB_OPTION_ON, N(s2)->text, "FLAG");
    if (N(s2)->next) report_node(node, msg::EXTRA_SUB_OPTIONS_ON_IGNORED, "FLAG");
  } else {
    report_node(node, msg::K2038_FLAG_MUST_HAVE_2_SUB);
  }
  o->flag_terminal.set_by = current_set_by;
}

void handle_flttrap(int node, OPTION_RECORD* o, int) {
  if (!N(node)->first_sub) {
    // Plain FLTTRAP turns on the five exception kinds and clears the enable and imprecise
    // switches, so it also undoes an earlier choice of those two.
    store_int_option(o, OPTF_flttrap_ov, 1);
    store_int_option(o, OPTF_flttrap_und, 1);
    store_int_option(o, OPTF_flttrap_zero, 1);
    store_int_option(o, OPTF_flttrap_inv, 1);
    store_int_option(o, OPTF_flttrap_inex, 1);
    store_int_option(o, OPTF_flttrap_en, 0);
    store_int_option(o, OPTF_flttrap_imp, 0);
    return;
  }
  struct Trap {
    const char* name;
    size_t minimum;
    int16_t field;
  };
  // The number is the shortest abbreviation accepted. It tells INVALID from INEXACT: INV and INEX
  // are taken, IN fits neither.
  static const Trap traps[7] = {
      {"OVERFLOW", 2, OPTF_flttrap_ov},  {"UNDERFLOW", 3, OPTF_flttrap_und},
      {"ZERODIVIDE", 4, OPTF_flttrap_zero}, {"INVALID", 3, OPTF_flttrap_inv},
      {"INEXACT", 4, OPTF_flttrap_inex}, {"ENABLE", 2, OPTF_flttrap_en},
      {"IMPRECIDE", 3, OPTF_flttrap_imp}};
  for (int s = N(node)->first_sub; s; s = N(s)->next) {
    std::string t = upper(N(s)->text);
    for (const Trap& trap : traps) {
      if (t.size() >= trap.minimum && t.size() <= strlen(trap.name) &&
          strncmp(t.c_str(), trap.name, trap.minimum) == 0) {
        store_int_option(o, trap.field, 1);
        break;
      }
    }
  }
}

namespace {
void module_place(int node, OPTION_RECORD* o, OptText& field) {
  int s = N(node)->first_sub;
  if (!s) {
    report_node(node, msg::MISSING_SUB_OPTION_ON, N(node)->text);
    return;
  }
  std::string dir = N(s)->text;
  // The stored directory ends in a slash, so "mods" becomes "mods/".
  if (dir.empty() || dir.back() != '/') dir += '/';
  store_str(&field.value, dir.c_str());
  field.set_by = current_set_by;
  if (N(s)->next) report_node(node, msg::EXTRA_SUB_OPTIONS_ON_IGNORED, N(node)->text);
  (void)o;
}
}  // namespace

void handle_moddir(int node, OPTION_RECORD* o, int) {
  // MODDIR is refused when it comes from a process directive; MODLIB has no such limit.
  if (current_set_by == SET_BY_PROCESS) {
    report_node(node, msg::K2037_MUST_NOT_BE_SPECIFIED_ON, N(node)->text);
    return;
  }
  module_place(node, o, o->moddir);
}

void handle_modlib(int node, OPTION_RECORD* o, int) { module_place(node, o, o->modlib); }

void handle_langlvl(int node, OPTION_RECORD* o, int) {
  int s1 = N(node)->first_sub;
  if (!s1) {
    report_node(node, msg::MISSING_SUB_OPTION_ON, N(node)->text);
    return;
  }
  std::string level = upper(N(s1)->text);
  // The codes matter to langlvl_notes, which compares them and tests their low bits; 0 marks an
  // unknown level.
  int32_t code = level == "77STD"    ? 258
                 : level == "90PURE" ? 513
                 : level == "90STD"  ? 514
                 : level == "90EXT"  ? 516
                                     : 0;
  if (code) {
    store_int_option(o, OPTF_langlvl, code);
    // FORTRAN 77 has no zero-sized arrays (the keyword table's row for the
    // level says so too).
    if (code == 258) store_int_option(o, OPTF_zerosize, 0);
  } else
    report_node(s1, msg::K2028_INVALID_SUB_OPTION_ON, N(s1)->text, "LANGLVL");
  // The severity is judged even when the level was refused. Without one, the earlier severity
  // stays.
  int s2 = N(s1)->next;
  if (!s2) return;
  std::string sev = upper(N(s2)->text);
  int32_t severity = sev == "E"   ? SEV_E
                     : sev == "I" ? SEV_I
                     : sev == "S" ? SEV_S
                     : sev == "U" ? SEV_U
                     : sev == "W" ? SEV_W
                                  : 0;
  if (severity)
    store_int_option(o, OPTF_langlvl_severity, severity);
  else
    report_node(s2, msg::K2028_INVALID_SUB_OPTION_ON, N(s2)->text, "LANGLVL");
  if (N(s2)->next) report_node(node, msg::EXTRA_SUB_OPTIONS_ON_IGNORED, "LANGLVL");
}
