// Option strings: -q texts, the texts -O builds, @PROCESS lines and per-unit
// lists.
#include "driver/optparse.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "driver/opthandlers.h"
#include "driver/optkeytab.h"
#include "support/trace.h"

OPTION_MESSAGE_CONTEXT option_message_context = {0, 0, 0};

namespace {

OPTION_NODE* pool = nullptr;
int pool_count = 0;  // nodes handed out, node 0 included
int pool_capacity = 0;

bool debug(const char* keyword) { return is_debug_keyword(keyword, cmd_options.fe_debug_list.value); }

int new_node() {
  if (pool_count == 0) pool_count = 1;  // node 0 is never handed out
  if (pool_count >= pool_capacity) {
    int cap = pool_capacity + 20;
    while (cap <= pool_count) cap += 20;
    auto* grown = static_cast<OPTION_NODE*>(realloc(pool, sizeof(OPTION_NODE) * (size_t)cap));
    if (!grown) fatal_error("option node pool: out of memory");
    pool = grown;
    pool_capacity = cap;
  }
  memset(&pool[pool_count], 0, sizeof(OPTION_NODE));
  return pool_count++;
}

// The three forms of an option text: the parenthesis form of option lines,
// the equals form, and the undecided state of command-line text.
enum Form { PAREN, EQUALS, UNDECIDED };

bool paren_ender(char c) { return strchr("(:, \t)", c) || isspace((unsigned char)c); }
bool equals_ender(char c) { return strchr("=:, \t#", c) || isspace((unsigned char)c); }

// Unlinks the empty node n from its parent or its previous sibling.
void remove_node(int n) {
  OPTION_NODE& x = pool[n];
  if (x.prev && x.prev == x.parent)
    pool[x.parent].first_sub = x.next;
  else if (x.prev)
    pool[x.prev].next = x.next;
  if (x.next) pool[x.next].prev = x.prev;
  if (x.parent) --pool[x.parent].count;
}

void print_nodes(int node, int depth) {
  for (int n = node; n; n = pool[n].next) {
    if (n != node) printf(" , ");
    if (debug("opts1")) {
      int f, l;
      option_subtree_span(n, &f, &l);
      printf("%s[%d,%d][%d,%d]", pool[n].text, pool[n].first_pos, pool[n].last_pos, f, l);
    }
    printf("%s", pool[n].text);
    if (pool[n].first_sub) {
      printf("(");
      print_nodes(pool[n].first_sub, depth + 1);
      printf(")");
    }
  }
}

std::string upper(std::string s) {
  for (char& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

// Long and short forms of the keywords that may be written in full.
struct Abbreviation {
  const char* long_form;
  const char* short_form;
};
const Abbreviation option_abbreviation_table[5] = {{"NOOBJECT", "NOOBJ"},
                                                   {"NOOPTIMIZE", "NOOPT"},
                                                   {"OBJECT", "OBJ"},
                                                   {"OPTIMIZE", "OPT"},
                                                   {"SPILLSIZE", "SPILL"}};

void shorten_keyword(OPTION_NODE& n) {
  size_t len = strlen(n.text);
  for (const Abbreviation& a : option_abbreviation_table) {
    if (len > strlen(a.long_form) || len < strlen(a.short_form)) continue;
    if (ci_strncmp(n.text, a.long_form, (int)len) != 0) continue;
    snprintf(n.text, sizeof n.text, "%s", a.short_form);
    return;
  }
}

}  // namespace

OPTION_NODE* option_node(int node) { return &pool[node]; }

void release_option_nodes() {
  free(pool);
  pool = nullptr;
  pool_count = pool_capacity = 0;
}

int build_option_tree(const char* text) {
  Form form = current_set_by == SET_BY_CMDLINE ? UNDECIDED : PAREN;
  bool cmdline = form == UNDECIDED;
  int first = 0, cur = 0, depth = 0;
  bool in_word = false;
  for (int pos = 0; text[pos]; ++pos) {
    char c = text[pos];
    bool ends = form == PAREN    ? paren_ender(c)
                : form == EQUALS ? equals_ender(c)
                                 : paren_ender(c) || equals_ender(c);
    if (!ends) {
      if (!in_word) {
        if (!cur) {
          cur = first = new_node();
        } else if (pool[cur].text[0]) {
          int n = new_node();
          pool[n].parent = pool[cur].parent;
          pool[n].prev = cur;
          pool[cur].next = n;
          if (pool[n].parent) ++pool[pool[n].parent].count;
          cur = n;
        }
        pool[cur].first_pos = pos;
        in_word = true;
      }
      size_t len = strlen(pool[cur].text);
      if (len < sizeof pool[cur].text - 1) {
        pool[cur].text[len] = c;
        pool[cur].text[len + 1] = '\0';
      }
      pool[cur].last_pos = pos;
      continue;
    }
    if (form == UNDECIDED) {
      if (strchr("=:, \t#", c))
        form = EQUALS;
      else if (c == '(' || c == ')')
        form = PAREN;
    }
    bool was_in_word = in_word;
    in_word = false;
    char opener = form == EQUALS ? '=' : '(';
    char closer = form == EQUALS ? '#' : ')';
    if (form != UNDECIDED && c == opener) {
      int before = pos - 1;
      while (before >= 0 && isspace((unsigned char)text[before])) --before;
      bool opens = was_in_word ||
                   (cur && pool[cur].text[0] && before >= 0 && before == pool[cur].last_pos);
      if (!opens) {
        report_option_message(pos, pos, msg::MISPLACED_OPENING_DELIMITER, nullptr);
        continue;
      }
      int n = new_node();
      pool[n].parent = cur;
      pool[n].prev = cur;
      pool[cur].first_sub = n;
      pool[cur].count = 1;
      cur = n;
      ++depth;
    } else if (form != UNDECIDED && c == closer) {
      if (depth == 0) {
        report_option_message(pos, pos, msg::TOO_MANY_CLOSING_DELIMITERS, nullptr);
        continue;
      }
      int parent = pool[cur].parent;
      if (!pool[cur].text[0]) remove_node(cur);
      cur = parent;
      if (--depth == 0 && cmdline) form = UNDECIDED;
    }
  }
  if (cur && !pool[cur].text[0] && pool[cur].prev) remove_node(cur);
  if (first && !pool[first].text[0]) first = 0;
  return first;
}

std::string option_path_text(int node) {
  std::string s;
  int depth = 0;
  for (int n = node; n; n = pool[n].first_sub) {
    if (n != node) {
      s += '(';
      ++depth;
    }
    s += pool[n].text;
  }
  s.append((size_t)depth, ')');
  return s;
}

void drop_sub_options(int node) {
  if (!node) return;
  pool[node].first_sub = 0;
  pool[node].count = 0;
}

void move_to_next_option(int* cursor) {
  int n = *cursor;
  if (!n) return;
  bool trace = debug("nextopt");
  if (trace) printf("Start of move_to_next_option:'%s'\n", option_path_text(n).c_str());
  int leaf = n;
  while (pool[leaf].first_sub) leaf = pool[leaf].first_sub;
  for (;;) {
    if (!pool[n].first_sub) {
      int next = pool[n].next;
      if (pool[n].parent) {
        int p = pool[n].parent;
        --pool[p].count;
        pool[p].first_sub = next;
      }
      if (next) pool[next].prev = 0;
      *cursor = next;
      break;
    }
    int p = pool[leaf].parent;
    if (pool[leaf].next) {
      int s = pool[leaf].next;
      pool[p].first_sub = s;
      pool[s].prev = 0;
      --pool[p].count;
      break;
    }
    pool[p].first_sub = 0;
    pool[p].count = 0;
    leaf = p;
  }
  if (trace) printf("End of move_to_next_option:'%s'\n", option_path_text(*cursor).c_str());
}

void option_subtree_span(int node, int* first, int* last) {
  *first = *last = 0;
  int x = pool[node].first_sub;
  if (!x) return;
  *first = pool[x].first_pos;
  for (;;) {
    while (pool[x].next) x = pool[x].next;
    if (!pool[x].first_sub) break;
    x = pool[x].first_sub;
  }
  *last = pool[x].last_pos;
}

void print_option_tree(int node, int depth) {
  if (!pool) return;
  print_nodes(node, depth);
  if (depth == 0) printf("\n");
}

SRC_POS option_message_range(int first, int last) {
  const OPTION_MESSAGE_CONTEXT& ctx = option_message_context;
  if (ctx.line == 0 && ctx.column == 0) first = last = 0;
  int c1 = first + ctx.column, c2 = last + ctx.column;
  if (c1 >= 256) c1 = 1;
  if (c2 >= 256) c2 = 1;
  uint32_t line = (uint32_t)ctx.line;
  return {(uint32_t)ctx.file, line * 256 + (uint32_t)c1, line * 256 + (uint32_t)c2};
}

void report_option_message(int first, int last, int msgno, ...) {
  const char* inserts[10] = {};
  va_list ap;
  va_start(ap, msgno);
  for (int i = 0; i < 10; ++i) {
    const char* s = va_arg(ap, const char*);
    if (!s) break;
    inserts[i] = s;
  }
  va_end(ap);
  SRC_POS pos = option_message_range(first, last);
  log_message(msgno, pos, pos, inserts[0], inserts[1], inserts[2], inserts[3], inserts[4],
              inserts[5], inserts[6], inserts[7], inserts[8], inserts[9]);
}

void parse_option_string(OPTION_RECORD* o, const char* text) {
  int cursor = build_option_tree(text ? text : "");
  if (debug("opts")) print_option_tree(cursor, 0);
  for (int n = cursor; n; n = pool[n].next) shorten_keyword(pool[n]);
  while (cursor) {
    if (debug("opts")) print_option_tree(cursor, 0);
    std::string path = upper(option_path_text(cursor));
    if (debug("opts")) printf("FOUND: '%s'\n", path.c_str());
    int row = find_handler_row(path);
    if (row >= 0)
      apply_handler_option(&cursor, o, row);
    else
      apply_table_option(&cursor, o);
  }
  release_option_nodes();
}

void process_options_line(const char* text, int file, int line, int column) {
  option_message_context = {file, line, column};
  current_set_by = SET_BY_PROCESS;
  parse_option_string(&file_options, text);
}
