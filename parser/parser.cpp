// The LR parse driver: the unit's tokens into its syntax tree, one action per
// reduction.
#include "parser/parser.h"

#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astpool.h"
#include "parser/prstab.h"
#include "parser/synrecov.h"

// Runs a table-driven LR parse over the tokens of one unit. The main loop pushes a state, looks up
// an action for the current token, and then shifts, reduces, accepts or calls error recovery. A
// reduction runs its production's action with rhs_start at the slot of the leftmost symbol.
// Several stacks share the index stack_top, so they grow together.
const PARSE_TABLES* parse_tables = &prs_parse_tables;

int32_t cur_token = 0;
int32_t next_token = 0;
// Compared with cur_token after a shift to tell a real token from a marker that recovery inserted.
int32_t last_shifted_token = 0;
int32_t token_cursor = 0;

int32_t* stack = nullptr;
int32_t* PARSE_STACK = nullptr;
int32_t* location_stack = nullptr;
int32_t* new_stack = nullptr;
int32_t* temp_stack = nullptr;
int32_t stack_top = -1;
int16_t rhs_start = 0;
int32_t stack_size = STACK_GROWTH;

uint32_t ast_int_one_node = 0;

namespace {
// Holds the address of each stack pointer, so one loop can allocate, grow or free them all.
struct StackRef {
  int32_t** slot;
  const char* name;
};
const StackRef kStacks[] = {
    {&PARSE_STACK, "PARSE_STACK"}, {&stack, "stack"},          {&new_stack, "new_stack"},
    {&temp_stack, "temp_stack"},   {&location_stack, "location_stack"},
};

[[noreturn]] void out_of_space(const char* name, const char* routine) {
  char text[128];
  snprintf(text, sizeof text, "Internal Compiler Error: Ran out of space for %s in routine %s",
           name, routine);
  fatal_error(text);
}

inline int32_t token_code(int32_t token) { return lex_tokens[token].code; }
inline int32_t last_token() { return lex_index - 1; }
}  // namespace

void initprs() {
  for (const StackRef& s : kStacks) {
    *s.slot = static_cast<int32_t*>(calloc(stack_size, sizeof(int32_t)));
    if (!*s.slot) out_of_space(s.name, "initprs");
  }
  // stack_size is not reset, so a size reached in an earlier unit is used again.
  token_cursor = unit_first_token;
  ast_next_cell = 0;
}

void reallocate_stacks() {
  // Slot indexes must stay within rhs_start's 16 bits.
  if (stack_size + STACK_GROWTH > STACK_SIZE_LIMIT)
    fatal_error("Internal Compiler Error: Ran out of space for parse_stack in routine parser");
  int32_t old_size = stack_size;
  stack_size += STACK_GROWTH;
  for (const StackRef& s : kStacks) {
    void* grown = realloc(*s.slot, (size_t)stack_size * sizeof(int32_t));
    if (!grown) out_of_space(s.name, "reallocate_stacks");
    *s.slot = static_cast<int32_t*>(grown);
    // realloc leaves the added part undefined; clearing it matches the calloc in initprs.
    memset(*s.slot + old_size, 0, (size_t)STACK_GROWTH * sizeof(int32_t));
  }
}

void free_parse_stacks() {
  for (const StackRef& s : kStacks) {
    free(*s.slot);
    *s.slot = nullptr;
  }
}

int32_t read_token() {
  if (token_cursor < lex_index) return token_cursor++;
  // At the end the last token is repeated and the cursor stays.
  return last_token();
}

int32_t parse_action(int32_t s, int32_t t, int32_t la) {
  const PARSE_TABLES& pt = *parse_tables;
  if (t == 0 || t > pt.nterminals) return pt.error_action;
  int32_t r = pt.state_base[s];
  int32_t a;
  // Rows share one array, so the check entry must confirm that the slot belongs to this token;
  // otherwise the row's default applies.
  if (pt.action_check[r + t] == t) {
    a = pt.action_table[r + t];
  } else {
    int32_t d = pt.action_table[r];
    if (pt.default_row_check[pt.default_row_base[d] + t] == t) return pt.token_default_shift[t];
    return pt.row_default_action[d];
  }
  // A value above la_base means that one token cannot decide, so the code of la selects the next
  // step. Only the local la advances.
  while (a > pt.la_base) {
    r = a - pt.la_base;
    t = token_code(la);
    if (t > pt.nterminals) return pt.error_action;
    if (pt.action_check[r + t] == t) {
      a = pt.action_table[r + t];
    } else {
      int32_t d = pt.action_table[r];
      if (pt.default_row_check[pt.default_row_base[d] + t] == t) return pt.token_default_shift[t];
      return pt.row_default_action[d];
    }
    if (la < last_token()) ++la;
  }
  return a;
}

namespace {
inline void push_state(int32_t state) {
  stack_top += 1;
  if (stack_top > stack_size - 1) reallocate_stacks();
  stack[stack_top] = state;
  // Records which token was current at the push; the error branch of parser uses it to unwind.
  location_stack[stack_top] = cur_token;
}

// Reduces by production p, and again as long as the gotos name
// productions; returns the state to push.
int32_t reduce(int32_t p) {
  const PARSE_TABLES& pt = *parse_tables;
  for (;;) {
    // For two symbols the top drops by 1 to the first one's slot. An empty production raises it by
    // 1, to the state just pushed.
    stack_top -= pt.rhs_length[p] - 1;
    rhs_start = static_cast<int16_t>(stack_top);
    pt.actions[p]();
    int32_t g = pt.state_base[pt.state_base[p] + stack[stack_top]];
    // A goto up to nprod is itself a production, reduced at once without pushing a state.
    if (g > pt.nprod) return g;
    p = g;
  }
}
}  // namespace

void parser() {
  const PARSE_TABLES& pt = *parse_tables;
  initprs();
  recovery_begin_unit();
  stack_top = -1;
  last_shifted_token = 0;
  cur_token = read_token();
  next_token = read_token();
  int32_t state = pt.start_state;
  int32_t t = token_code(cur_token);
  for (;;) {
    push_state(state);
    int32_t a = parse_action(state, t, next_token);
    if (a <= pt.nprod) {
      // The state after the last symbol was already pushed; dropping it puts the top on that
      // symbol, as reduce expects.
      stack_top -= 1;
      state = reduce(a);
      continue;
    }
    if (a == pt.accept_action) {
      free_parse_stacks();
      return;
    }
    if (a == pt.error_action) {
      // Drops the states pushed while this token was current, then steps back onto the lowest of
      // them. With locations 5, 6, 7, 7 and token 7, the top goes from slot 3 to slot 2.
      stack_top -= 1;
      while (stack_top >= 0 && location_stack[stack_top] == cur_token) stack_top -= 1;
      stack_top += 1;
      int r = recover_syntax_error();
      if (r == EOF_SYMBOL_TK) {
        free_parse_stacks();
        return;
      }
      if (r != 0) {
        // The real token waits in next_token while cur_token repeats the last shifted one, which
        // marks the insertion.
        next_token = cur_token;
        cur_token = last_shifted_token;
        t = r;
      } else {
        t = token_code(cur_token);
      }
      state = stack[stack_top];
      // push_state at the loop's start fills this slot again.
      stack_top -= 1;
      continue;
    }
    // Shift, or shift then reduce.
    PARSE_STACK[stack_top] = cur_token;
    if (cur_token != last_shifted_token) {
      last_shifted_token = cur_token;
      cur_token = next_token;
      next_token = read_token();
    } else {
      // The token just shifted was a marker that recovery inserted.
      cur_token = next_token;
      // read_token would skip a token here, as the cursor is already past it.
      if (next_token < last_token()) next_token += 1;
    }
    t = token_code(cur_token);
    if (a <= pt.last_state) {
      state = a;
      continue;
    }
    // Shift and reduce in one: no state was pushed after the token, so the top needs no step back.
    state = reduce(a - pt.error_action);
  }
}
