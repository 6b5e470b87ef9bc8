// lrgen: the LALR(1) parser generator of the yf90 build.
//
// It reads the token table (lexer/tokens.def) and a grammar file, builds the
// LALR(1) automaton, resolves conflicts that one token cannot decide by
// look-ahead states over up to three tokens, folds states whose only move is
// one reduction into shift-then-reduce and goto-then-reduce actions, chooses
// default reductions and per-token default shifts, and packs everything
// into the compressed tables that the parse driver reads.
//
// Grammar file, one item per line ('#' starts a comment line):
//   [NUMBER] lhs -> SYMBOL ... => action_routine
//       one production; NUMBER fixes its production number (the others
//       take the lowest free numbers in file order); the lhs of production
//       1 is the goal.  Terminals are the names of the token table, every
//       other symbol is a nonterminal.
//   %fallback TARGET_TK : TOKEN ... FIRST_TK..LAST_TK ... CLASS ...
//       the listed terminals act as TARGET_TK wherever they have no action
//       of their own (keywords that serve as names); A..B is the range of
//       token codes from A to B, and a class of the token table's class
//       column (KEYWORD) stands for every token of that class.
//   %file NAME
//       the lines that follow come from the file NAME, counted from 1; the
//       build joins the grammar's area files with one such line before each,
//       and messages name the area file and its line.
#pragma once
#include <bitset>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace lrgen {

constexpr int kMaxTerminals = 255;   // check bytes are 8-bit; 255 marks an empty slot
constexpr uint8_t kNoCheck = 255;
constexpr int kMaxLookahead = 3;     // tokens, the current one included
using TermSet = std::bitset<256>;    // bit 0 stands for "propagated" during LALR

// Symbols in right-hand sides: t > 0 a terminal (token code), -A a nonterminal.
struct Production {
  int number = 0;
  int lhs = -1;  // nonterminal number; -1 for an unused number
  std::vector<int> rhs;
  std::string action;
  int line = 0;
};

struct Grammar {
  std::string file;
  int nterminals = 0;                    // highest token code
  std::vector<std::string> term_names;   // by code; [0] ""
  std::map<std::string, int> term_code;
  std::map<std::string, std::vector<int>> term_classes;  // class column -> codes
  std::vector<std::string> nt_names;     // by nonterminal number; [0] "$accept"
  std::vector<Production> prods;         // by production number; [0] $accept -> goal
  int nprod = 0;                         // highest production number
  int goal = 0;                          // nonterminal
  int eof = 0;                           // EOF_SYMBOL_TK
  std::vector<int> fallback;             // by terminal: its fallback terminal or 0
};

// Reads the token table; false with a message on failure.
bool read_tokens(const std::string& path, Grammar& g, std::ostream& err);
bool read_tokens_text(const std::string& text, const std::string& name, Grammar& g,
                      std::ostream& err);
// Reads the grammar; false with messages on failure.
bool read_grammar(const std::string& path, Grammar& g, std::ostream& err);
bool read_grammar_text(const std::string& text, const std::string& name, Grammar& g,
                       std::ostream& err);

// One action of the automaton before packing.
struct Act {
  enum Kind : uint8_t { ERROR, SHIFT, REDUCE, ACCEPT, LOOKAHEAD, SHIFT_REDUCE } kind = ERROR;
  int target = 0;  // state, production or look-ahead row
  bool operator==(const Act&) const = default;
  auto operator<=>(const Act&) const = default;
};

struct State {
  std::vector<int> kernel;          // item ids, sorted
  int symbol = 0;                   // accessing symbol (0 for the start state)
  std::map<int, int> trans;         // symbol -> state
  std::vector<int> preds;           // states with a transition into this one
  std::vector<TermSet> kernel_la;   // look-ahead of each kernel item
  std::map<int, TermSet> eps_la;    // empty production -> its look-ahead here
};

// A look-ahead row: decides by the token at its depth (2 or 3).
struct LaRow {
  int state = 0;                    // state whose conflict it resolves
  int token = 0;                    // the terminal with the conflicting actions
  std::vector<int> prefix;          // the tokens after it read before this row's token
  std::vector<Act> entry;           // by terminal
};

struct Conflict {
  int state = 0;
  std::vector<int> tokens;          // the token sequence that stays undecided
  std::vector<Act> acts;
  std::string why;
};

struct Automaton {
  const Grammar* g = nullptr;
  std::vector<int> item_base;        // by production: first item id
  std::vector<int> item_prod, item_dot;
  std::vector<State> states;
  std::vector<std::vector<Act>> acts;   // by state * (nterminals + 1) + t: canonical action sets
  std::vector<std::vector<Act>> row;    // by state: final action per terminal
  std::vector<LaRow> la_rows;
  std::vector<Conflict> conflicts;
  std::vector<int> fold;                // by state: production of a folded state, else 0
  int accept_state = -1;
  int nconflicts_resolved = 0;

  std::vector<Act>& at(int s, int t) { return acts[(size_t)s * (g->nterminals + 1) + t]; }
  const std::vector<Act>& at(int s, int t) const {
    return acts[(size_t)s * (g->nterminals + 1) + t];
  }
};

// Builds the LALR(1) automaton and its canonical action sets.
void build_lalr(const Grammar& g, Automaton& a);
// Resolves multiple actions by look-ahead rows and applies fallbacks; the
// final rows go to a.row.  False when a conflict stays (a.conflicts).
bool resolve(Automaton& a);
// Folds states whose only move is one reduction.
void fold_states(Automaton& a);

// The packed tables.
struct Tables {
  int nprod = 0, nterminals = 0, nnonterminals = 0;
  int first_state = 0, last_state = 0, start_state = 0;
  int accept = 0, error = 0, la_base = 0;
  std::vector<uint8_t> rhs_length;
  std::vector<uint16_t> state_base;
  std::vector<uint8_t> action_check;
  std::vector<uint16_t> action_table;
  std::vector<uint16_t> default_row_base;
  std::vector<uint8_t> default_row_check;
  std::vector<uint16_t> token_default_shift;
  std::vector<uint16_t> row_default_action;
  std::vector<std::string> actions;        // by production; "" for unused numbers
  std::vector<uint16_t> state_number;      // by automaton state; 0 for folded states
  std::vector<int> la_row_offset;          // by look-ahead row
  std::vector<int> row_default;            // by automaton state: default action code
  size_t bytes() const;
};

// Packs the automaton; false with a message when a table overflows.
bool pack(const Automaton& a, Tables& t, std::ostream& err);
// Checks that the packed tables give every action of the automaton:
// every state and look-ahead row for every terminal, every goto and every
// production.  Returns the number of mismatches (reported on err).
int check_tables(const Automaton& a, const Tables& t, std::ostream& err, long* compared);

// Action code of an abstract action under the packed numbering.
int encode(const Act& act, const Tables& t);

// Texts for reports.
std::string symbol_name(const Grammar& g, int sym);
std::string item_text(const Automaton& a, int item);
std::string production_text(const Grammar& g, int p);
std::string act_text(const Automaton& a, const Act& act);
void write_conflicts(const Automaton& a, std::ostream& out);
void write_report(const Automaton& a, const Tables& t, std::ostream& out);
void write_header(const Automaton& a, const Tables& t, const std::string& prefix,
                  std::ostream& out);
void write_tables(const Automaton& a, const Tables& t, const std::string& prefix,
                  const std::string& header, std::ostream& out);

// The whole run from files to files; the exit code of the tool.
struct Options {
  std::string tokens, grammar, prefix = "prs", header, header_include, tables, report;
};
int run(const Options& o, std::ostream& err);

}  // namespace lrgen
