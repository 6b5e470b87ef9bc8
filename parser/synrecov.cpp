// Syntax error recovery.
//
// The driver has cut the state stack back to the lowest of the states that
// were pushed while cur_token was current, so that the top is the state in
// which cur_token was first looked at.  Recovery then tries, in a fixed
// order, the repairs below; each is checked by simulating the automaton on
// the scratch stacks (temp_stack above a prefix of the real stack, or
// new_stack), so the real stack is only ever cut back.  The grammar's repair
// productions consume the markers that recovery inserts and report what was
// repaired; recovery itself reports only where it skips tokens, where it
// retypes an END and where a unit cannot be completed.
#include "parser/synrecov.h"

#include <unordered_set>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/parser.h"
#include "parser/prsstate.h"

namespace {

const PARSE_TABLES& tables() { return *parse_tables; }
int32_t last_token() { return lex_index - 1; }
int32_t code_of(int32_t token) { return lex_tokens[token].code; }
// The token after `token`, but not past the last one.
int32_t after(int32_t token) { return token < last_token() ? token + 1 : last_token(); }
bool is_stmt_end(int32_t code) { return code == EOS_SYMBOL_TK || code == SEMICOLON_TK; }
bool is_end_keyword(int32_t code) {
  switch (code) {
    case END_TK:
    case ENDBLOCK_TK:
    case ENDBLOCKDATA_TK:
    case ENDDO_TK:
    case ENDFUNCTION_TK:
    case ENDIF_TK:
    case ENDINTERFACE_TK:
    case ENDMODULE_TK:
    case ENDPROGRAM_TK:
    case ENDSELECT_TK:
    case ENDSUBROUTINE_TK:
      return true;
    default:
      return false;
  }
}

// A simulated state stack: slots 0..lim are read from a base array (the
// state stack or new_stack), the slots above live in `over` (temp_stack, or
// new_stack itself when the simulation works on new_stack).  The arrays are
// reached through their globals because growing them moves them.
struct SimStack {
  int32_t** base;
  int32_t** over;
  int32_t lim;
  int32_t top;

  int32_t at(int32_t k) const { return k <= lim ? (*base)[k] : (*over)[k]; }
  void set_top(int32_t k) {
    top = k;
    if (k < lim) lim = k;
  }
  void push(int32_t state) {
    top += 1;
    if (top > stack_size - 1) reallocate_stacks();
    (*over)[top] = state;
  }
};

// Reduces by production p whose symbols lie above slot top_after, and again
// while the gotos name productions, as the driver does; pushes the state
// that the last goto names.
void sim_reduce(SimStack& s, int32_t p, int32_t top_after) {
  const PARSE_TABLES& pt = tables();
  for (;;) {
    s.set_top(top_after);
    int32_t g = pt.state_base[pt.state_base[p] + s.at(s.top)];
    if (g > pt.nprod) {
      s.push(g);
      return;
    }
    p = g;
    top_after = s.top + 1 - pt.rhs_length[p];
  }
}

enum Move { MOVE_ERROR, MOVE_SHIFT, MOVE_ACCEPT };

// Performs the reductions that terminal t triggers and then its shift.
Move sim_terminal(SimStack& s, int32_t t, int32_t la) {
  const PARSE_TABLES& pt = tables();
  for (;;) {
    int32_t a = parse_action(s.at(s.top), t, la);
    if (a >= 1 && a <= pt.nprod) {
      sim_reduce(s, a, s.top - pt.rhs_length[a]);
      continue;
    }
    if (a == pt.accept_action) return MOVE_ACCEPT;
    if (a == pt.error_action || a < 1) return MOVE_ERROR;
    if (a <= pt.last_state) {
      s.push(a);
    } else {
      int32_t p = a - pt.error_action;
      sim_reduce(s, p, s.top + 1 - pt.rhs_length[p]);
    }
    return MOVE_SHIFT;
  }
}

bool trial_parse_on(int32_t** base, int32_t depth, int32_t first, int k) {
  SimStack s{base, &temp_stack, depth, depth};
  int32_t token = first;
  int ends = 0;
  bool last_shifted = false;
  for (;;) {
    int32_t t = code_of(token);
    Move m = sim_terminal(s, t, after(token));
    if (m == MOVE_ERROR) return false;
    if (m == MOVE_ACCEPT) return true;
    if (is_stmt_end(t) && ++ends >= k) return true;
    if (token < last_token()) {
      token += 1;
    } else {
      // The last token again: a grammar that shifts it twice never ends.
      if (last_shifted) return false;
      last_shifted = true;
    }
  }
}

// Recovery's own token indexes.
int32_t first_bad;     // cur_token on entry
int32_t last_skipped;  // last_shifted_token on entry, then the last token skipped
bool skipped() { return last_skipped >= first_bad; }

void skip_token() {
  last_shifted_token = cur_token;
  cur_token = next_token;
  next_token = read_token();
  last_skipped = last_shifted_token;
}

void log_range(int msgno, int32_t from, int32_t to) {
  log_message(msgno, lex_tokens[from].pos, lex_tokens[to].pos);
}

// Restarts the parse at depth i: the tokens from location_stack[i] on are
// read again.
void restart_at(int32_t i) {
  stack_top = i;
  cur_token = location_stack[i];
  last_shifted_token = cur_token - 1 > 0 ? cur_token - 1 : cur_token;
  next_token = after(cur_token);
  token_cursor = after(next_token);
}

// The progress guard.  A repair that leaves the parse where an earlier one
// started (same tokens, same stack) would repeat forever, and so would one
// that keeps inserting markers before the same token.  Since the parse last
// reached a token further on, the guard keeps a fingerprint of every entry
// and a count; it ends the unit when a fingerprint comes twice or when the
// repairs outnumber the constructs that could have been open (the depth of
// the stack then) by far.
//
// An entry that follows a marker inserted before the same token, with the
// stack lower than it was then, continues that repair: the marker closed
// something, and a chain of such entries ends at the latest when the stack
// is empty.  Such entries are counted but not fingerprinted, so that closing
// many open constructs at one token costs time in proportion to their
// number, not to its square.  A loop of repairs cannot be made of such
// entries alone (the stack would have to sink forever), so every loop still
// meets a fingerprinted entry twice.
constexpr int kGuardSlack = 256;
int32_t guard_furthest = 0;
int32_t guard_depth = 0;
int32_t guard_count = 0;
std::unordered_set<uint64_t> guard_seen;

// What the previous entry left behind: the token it saw and the depth of
// the stack then, and whether it ended by inserting a marker.
struct LastEntry {
  int32_t token = -1;
  int32_t last_shifted = -1;
  int32_t depth = -1;
  bool inserted = false;
};
LastEntry last_entry;

uint64_t fingerprint() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix((uint32_t)cur_token);
  mix((uint32_t)next_token);
  mix((uint32_t)last_shifted_token);
  mix((uint32_t)code_of(cur_token));
  mix((uint32_t)stack_top);
  for (int32_t k = 0; k <= stack_top; ++k) mix((uint32_t)stack[k]);
  return h;
}

bool continues_last_repair() {
  return last_entry.inserted && last_entry.token == cur_token &&
         last_entry.last_shifted == last_shifted_token && stack_top < last_entry.depth;
}

bool no_progress() {
  if (cur_token > guard_furthest) {
    guard_furthest = cur_token;
    guard_depth = stack_top;
    guard_count = 0;
    guard_seen.clear();
  }
  if (++guard_count > guard_depth + kGuardSlack) return true;
  if (continues_last_repair()) return false;
  return !guard_seen.insert(fingerprint()).second;
}

// Several END statements inserted at one restart point.  The repair that
// finds that n error symbols let the parse go on inserts the first; the
// parse then meets the same error with one construct fewer open, and the
// n - 1 that remain are inserted from here without simulating them again.
struct PendingEnds {
  int32_t count = 0;      // error symbols still to insert
  int32_t bad_token = 0;  // the token at which the parse stopped
  int32_t restart = 0;    // the token before which they go
};
PendingEnds pending_ends;
bool pending_ends_kept = false;  // this entry took or set pending_ends

// Reads the plain END shifted last as the END keyword `code`; keeps it when
// the tokens from it then parse from depth i through two statement ends.
bool end_repair(int32_t i, int32_t code, int msgno) {
  int32_t token = last_shifted_token;
  lex_tokens[token].code = (uint16_t)code;
  if (trial_parse_on(&stack, i, token, 2)) {
    log_range(msgno, token, token);
    restart_at(i);
    guard_seen.clear();  // a retyped token is a new input
    return true;
  }
  lex_tokens[token].code = END_TK;
  return false;
}

struct EndForm {
  int32_t code;
  int msgno;
};
constexpr EndForm kEndForms[] = {
    {ENDSUBROUTINE_TK, 3143},  // "Missing SUBROUTINE statement inserted after this token."
    {ENDFUNCTION_TK, 3144},    // "Missing FUNCTION statement inserted after this token."
    {ENDPROGRAM_TK, 3145},     // "Missing PROGRAM statement inserted after this token."
    {ENDMODULE_TK, 3146},      // "Missing MODULE statement inserted after this token."
    {ENDBLOCKDATA_TK, 3147},   // "Missing BLOCK DATA statement inserted after this token."
};

// The statement-level repairs, after an END keyword or where a statement
// may end early.  Returns a result for the driver, or -1 to go on with the
// token-level repairs.
int statement_repair() {
  // The restart point: the highest depth below the top where the END
  // statement of an open construct or unit, and so a new statement, may come.
  int32_t i = stack_top - 1;
  while (i > 0 && !recovery_try_terminal(i, STMT_MARKER_TK, location_stack[i])) --i;
  if (i > 0) {
    PendingEnds& p = pending_ends;
    if (p.count > 0 && p.bad_token == first_bad && p.restart == location_stack[i]) {
      p.count -= 1;
      pending_ends_kept = true;
      restart_at(i);
      return ERROR_SYMBOL_TK;
    }
    int n = recovery_error_symbol_repair(i, location_stack[i]);
    if (n > 0) {
      p = PendingEnds{n - 1, first_bad, location_stack[i]};
      pending_ends_kept = true;
      restart_at(i);
      return ERROR_SYMBOL_TK;
    }
    if (code_of(last_shifted_token) == END_TK)
      for (const EndForm& f : kEndForms)
        if (end_repair(i, f.code, f.msgno)) return 0;
  }
  if (recovery_try_terminal(stack_top, END_MARKER_TK, cur_token)) return END_MARKER_TK;
  while (!is_stmt_end(code_of(cur_token)) && code_of(cur_token) != EOF_SYMBOL_TK) skip_token();
  return -1;
}

}  // namespace

bool recovery_try_terminal(int32_t i, int32_t t, int32_t la) {
  SimStack s{&stack, &temp_stack, i, i};
  return sim_terminal(s, t, la) != MOVE_ERROR;
}

int recovery_error_symbol_repair(int32_t i, int32_t first) {
  for (int32_t k = 0; k <= i; ++k) new_stack[k] = stack[k];
  SimStack s{&new_stack, &new_stack, i, i};
  // Each error symbol stands for the END statement of one open construct;
  // there are never more of them than states below.
  for (int n = 1; n <= i + 1; ++n) {
    if (sim_terminal(s, ERROR_SYMBOL_TK, first) != MOVE_SHIFT) return 0;
    if (trial_parse_on(&new_stack, s.top, first, 1)) return n;
  }
  return 0;
}

void recovery_begin_unit() {
  guard_furthest = 0;
  guard_depth = 0;
  guard_count = 0;
  guard_seen.clear();
  last_entry = LastEntry{};
  pending_ends = PendingEnds{};
}

namespace {
int recover();
}

int recover_syntax_error() {
  int32_t token = cur_token, shifted = last_shifted_token, depth = stack_top;
  pending_ends_kept = false;
  int r = recover();
  // Pending END statements belong to the repair that found them: any other
  // repair, or a parse that stops elsewhere, drops them.
  if (!pending_ends_kept) pending_ends = PendingEnds{};
  last_entry = LastEntry{token, shifted, depth, r > 0 && r != EOF_SYMBOL_TK};
  return r;
}

namespace {
int recover() {
  first_bad = cur_token;
  last_skipped = last_shifted_token;

  if (no_progress()) {
    // The unit ends without a root.
    log_range(msg::END_OF_FILE_REACHED_PREMATURELY, first_bad, first_bad);
    return EOF_SYMBOL_TK;
  }

  // Statement-level repair after an END keyword that a statement may begin
  // with, or where the grammar lets a statement end early.
  bool after_end = is_end_keyword(code_of(last_shifted_token)) && stack_top >= 1 &&
                   recovery_try_terminal(stack_top - 1, END_TK, cur_token);
  if (after_end || recovery_try_terminal(stack_top, END_MARKER_TK, cur_token)) {
    int r = statement_repair();
    if (r >= 0) return r;
  }

  // One token too many.
  int32_t code = code_of(cur_token);
  if (!is_stmt_end(code) && code != EOF_SYMBOL_TK &&
      recovery_try_terminal(stack_top, code_of(next_token), after(next_token))) {
    skip_token();
    log_range(msg::SYNTAX_ERROR_TOKEN_IGNORED, first_bad, first_bad);
    return 0;
  }

  for (;;) {
    if (recovery_try_terminal(stack_top, SUB_EXPR_MARKER_TK, cur_token)) {
      if (skipped()) log_range(msg::SYNTAX_ERROR_TOKENS_IGNORED, first_bad, last_skipped);
      return SUB_EXPR_MARKER_TK;
    }
    if (recovery_try_terminal(stack_top, ERROR_SYMBOL_TK, cur_token)) {
      if (skipped()) log_range(msg::SYNTAX_ERROR_TOKENS_IGNORED, first_bad, last_skipped);
      return ERROR_SYMBOL_TK;
    }
    code = code_of(cur_token);
    if (is_stmt_end(code)) {
      if (skipped()) log_range(msg::SYNTAX_ERROR_DETECTED_HERE, first_bad, first_bad);
      skip_token();
      int32_t stmt_end = last_skipped;
      // Down to the state of the open construct or unit that the next
      // statement belongs to, or of the logical IF or WHERE statement whose
      // statement this was; depth 0 at the latest.
      int32_t i = stack_top;
      bool sub_stmt = false;
      for (; i > 0; --i) {
        if (recovery_try_terminal(i, STMT_MARKER_TK, cur_token)) break;
        if (recovery_try_terminal(i, SUB_STMT_MARKER_TK, cur_token)) {
          sub_stmt = true;
          break;
        }
      }
      if (i == 0 && !recovery_try_terminal(0, STMT_MARKER_TK, cur_token))
        sub_stmt = recovery_try_terminal(0, SUB_STMT_MARKER_TK, cur_token);
      stack_top = i;
      if (sub_stmt) {
        // The marker goes in at the statement end, which now covers the
        // invalid statement.
        lex_tokens[stmt_end].pos.start = lex_tokens[location_stack[i]].pos.start;
        return SUB_STMT_MARKER_TK;
      }
      log_range(msg::K3156_INVALID_OR_MISPLACED_STATEMENT, location_stack[i], stmt_end);
      return 0;
    }
    if (code == EOF_SYMBOL_TK) {
      if (skipped()) log_range(msg::SYNTAX_ERROR_TOKENS_IGNORED, first_bad, last_skipped);
      if (recovery_try_terminal(stack_top, FINAL_MARKER_TK, cur_token)) {
        log_range(msg::K3157_MISSING_PROGRAM_UNIT_END, last_skipped, last_skipped);
        return FINAL_MARKER_TK;
      }
      log_range(msg::END_OF_FILE_REACHED_PREMATURELY, first_bad, last_skipped);
      return EOF_SYMBOL_TK;
    }
    skip_token();
    if (recovery_try_terminal(stack_top, code_of(cur_token), after(cur_token))) {
      log_range(msg::SYNTAX_ERROR_TOKENS_IGNORED, first_bad, last_skipped);
      return 0;
    }
  }
}
}  // namespace

void synrecov_reset_unit() {
  recovery_begin_unit();
  first_bad = 0;
  last_skipped = 0;
}
