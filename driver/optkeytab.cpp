// The -q keyword table: keywords that store fixed values into the options
// record.
#include "driver/optkeytab.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/msgnames.h"
#include "driver/opthandlers.h"
#include "driver/optparse.h"
#include "support/trace.h"

const OPTION_KEYWORD_ROW option_keyword_table[] = {
#define KW(kw, flags, field, value) {kw, (uint8_t)(flags), OPTF_##field, value, nullptr},
#define KW_CONT(kw, flags, field, value) {kw, (uint8_t)((flags) | KWF_CONT), OPTF_##field, value, nullptr},
#define KW_HEAP(kw, flags, field) {kw, (uint8_t)((flags) | KWF_CONT | KWF_HEAP), OPTF_##field, 0, nullptr},
#define KW_OBS(kw, flags, repl) {kw, (uint8_t)(flags), OPTF_NONE, 0, repl},
#include "driver/optkeys.def"
#undef KW
#undef KW_CONT
#undef KW_HEAP
#undef KW_OBS
};
const int option_keyword_count = sizeof option_keyword_table / sizeof option_keyword_table[0];

int find_keyword_row(const char* text, int n) {
  int lo = 0, hi = option_keyword_count - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    const char* kw = option_keyword_table[mid].keyword;
    int c = n == 0 ? strcmp(text, kw) : strncmp(text, kw, (size_t)n);
    if (c == 0) {
      while (mid > 0 && (option_keyword_table[mid].flags & KWF_CONT)) --mid;
      return mid;
    }
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

namespace {

bool debug(const char* keyword) { return is_debug_keyword(keyword, cmd_options.fe_debug_list.value); }

// The node at depth k along the first-sub-option chain (the deepest one
// when the chain is shorter).
int level_node(int top, int k) {
  int n = top;
  for (int i = 0; i < k; ++i) {
    int sub = option_node(n)->first_sub;
    if (!sub) break;
    n = sub;
  }
  return n;
}

int trailing_closers(const std::string& text) {
  int j = 0;
  for (size_t i = text.size(); i > 1 && text[i - 1] == ')'; --i) ++j;
  return j;
}

bool handler_prefix(const std::string& prefix) {
  for (int i = 0; i < option_handler_count; ++i)
    if (strncmp(option_handler_table[i].keyword, prefix.c_str(), prefix.size()) == 0) return true;
  return false;
}

void apply_rows(int row, OPTION_RECORD* o) {
  do {
    const OPTION_KEYWORD_ROW& r = option_keyword_table[row];
    if (r.flags & KWF_HEAP) {
      char** text = option_text(o, r.target);
      free(*text);
      *text = nullptr;
      *option_set_by(o, r.target) = current_set_by;
    } else {
      store_int_option(o, r.target, r.value);
    }
    ++row;
  } while (row < option_keyword_count && (option_keyword_table[row].flags & KWF_CONT));
}

// No row matched: find the message that helps most.
void diagnose(std::string text, int top) {
  const OPTION_NODE* t = option_node(top);
  for (;;) {
    int j = trailing_closers(text);
    std::string stem = text.substr(0, text.size() - (size_t)j);
    std::string open = stem + "(";
    if (find_keyword_row(open.c_str(), (int)open.size()) >= 0) {
      report_option_message(t->first_pos, option_node(level_node(top, j))->last_pos, msg::MISSING_SUB_OPTION_ON,
                            text.c_str(), nullptr);
      return;
    }
    if (j == 0) {
      report_option_message(t->first_pos, t->last_pos, msg::UNKNOWN_OPTION, text.c_str(), nullptr);
      drop_sub_options(top);
      return;
    }
    size_t paren = stem.rfind('(');
    if (paren == std::string::npos) {
      report_option_message(t->first_pos, t->last_pos, msg::UNKNOWN_OPTION, text.c_str(), nullptr);
      drop_sub_options(top);
      return;
    }
    std::string prefix = stem.substr(0, paren + 1);
    if (find_keyword_row(prefix.c_str(), (int)prefix.size()) >= 0 || handler_prefix(prefix)) {
      int deep = level_node(top, j);
      const OPTION_NODE* d = option_node(deep);
      report_option_message(d->first_pos, d->last_pos, msg::INVALID_SUB_OPTION, d->text, nullptr);
      drop_sub_options(deep);
      return;
    }
    std::string shorter = stem.substr(0, paren) + std::string((size_t)(j - 1), ')');
    int row = find_keyword_row(shorter.c_str(), 0);
    if (row >= 0) {
      int at = level_node(top, j - 1);
      const OPTION_KEYWORD_ROW& r = option_keyword_table[row];
      if (r.flags & KWF_OBSOLETE)
        report_option_message(t->first_pos, option_node(at)->last_pos, msg::IS_AN_OBSOLETE_OPTION, r.keyword, nullptr);
      else
        report_option_message(t->first_pos, option_node(at)->last_pos, msg::MUST_NOT_HAVE_SUB_OPTIONS, shorter.c_str(),
                              nullptr);
      drop_sub_options(at);
      return;
    }
    text = shorter;
  }
}

}  // namespace

void apply_table_option(int* cursor, OPTION_RECORD* o) {
  int top = *cursor;
  std::string text = option_path_text(top);
  for (char& c : text) c = (char)toupper((unsigned char)c);
  if (debug("opts")) printf("Processing normal option:'%s'\n", text.c_str());
  const OPTION_NODE* t = option_node(top);
  int row = find_keyword_row(text.c_str(), 0);
  // Obsolete keywords lead to their replacements; the chain is short and
  // ends, but is bounded all the same.
  for (int hops = 0; row >= 0 && (option_keyword_table[row].flags & KWF_OBSOLETE); ++hops) {
    const OPTION_KEYWORD_ROW& r = option_keyword_table[row];
    if (!r.replacement || hops >= option_keyword_count) {
      report_option_message(t->first_pos, t->last_pos, msg::IS_AN_OBSOLETE_OPTION, text.c_str(), nullptr);
      move_to_next_option(cursor);
      return;
    }
    report_option_message(t->first_pos, t->last_pos, msg::IS_AN_OBSOLETE_OPTION_USE, text.c_str(), r.replacement,
                          nullptr);
    text = r.replacement;
    row = find_keyword_row(text.c_str(), 0);
  }
  if (row >= 0) {
    const OPTION_KEYWORD_ROW& r = option_keyword_table[row];
    if ((r.flags & (KWF_CMDONLY | KWF_CMDONLY8)) && current_set_by == SET_BY_PROCESS) {
      report_option_message(t->first_pos, t->last_pos, msg::K2037_MUST_NOT_BE_SPECIFIED_ON, text.c_str(), nullptr);
    } else if (r.flags & KWF_NOTHOST) {
      report_option_message(t->first_pos, t->last_pos, msg::K2044_OPTION_IS_NOT_A_VALID, text.c_str(), nullptr);
    } else {
      if (debug("qopts")) printf("Processed: '%s'\n", text.c_str());
      apply_rows(row, o);
    }
  } else {
    diagnose(text, top);
  }
  move_to_next_option(cursor);
}
