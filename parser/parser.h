// The LR parse driver: parses the token array of the current unit into its
// syntax tree, calling one action routine per reduction.
#pragma once
#include <cstdint>

typedef void (*PRODUCTION_ACTION)();

// Compressed parse tables of one grammar, as the table generator writes
// them.  Action codes: 1..nprod reduce by that production; first_state ..
// last_state shift and go to that state; accept; error; error + p shift,
// then reduce by p; above la_base a look-ahead state whose row offset is
// (code - la_base), which decides on the following tokens.
struct PARSE_TABLES {
  const uint8_t* rhs_length;           // by production
  const uint16_t* state_base;          // lhs by production; row offset by state; goto at state + nonterminal
  const uint8_t* action_check;         // by row offset + terminal
  const uint16_t* action_table;        // by row offset + terminal; [row] is the row's default row
  const uint16_t* default_row_base;    // by default row
  const uint8_t* default_row_check;    // by default_row_base[d] + terminal
  const uint16_t* token_default_shift; // by terminal
  const uint16_t* row_default_action;  // by default row
  const PRODUCTION_ACTION* actions;    // by production
  const uint16_t* states;              // every state number, for checks
  int32_t nprod;
  int32_t nstates;
  int32_t first_state;
  int32_t last_state;
  int32_t start_state;
  int32_t accept_action;
  int32_t error_action;
  int32_t la_base;
  int32_t nterminals;
};

// The tables the parser runs on: the Fortran grammar's unless a test
// installs others.
extern const PARSE_TABLES* parse_tables;

// Token cursor.
extern int32_t cur_token;
extern int32_t next_token;
extern int32_t last_shifted_token;
extern int32_t token_cursor;

// Parser stacks: five parallel arrays of stack_size words.
extern int32_t* stack;           // state in which the symbol of slot i was read
extern int32_t* PARSE_STACK;     // value of the symbol of slot i
extern int32_t* location_stack;  // cur_token when slot i's state was pushed
extern int32_t* new_stack;       // scratch stacks of error recovery
extern int32_t* temp_stack;
extern int32_t stack_top;        // slot of the top state, -1 when empty
extern int16_t rhs_start;        // first right-hand-side slot of the production being reduced
extern int32_t stack_size;

constexpr int32_t STACK_GROWTH = 128;
constexpr int32_t STACK_SIZE_LIMIT = 32767;

// The shared INTEGER constant 1 of the unit, made by the goal action.
extern uint32_t ast_int_one_node;

void parser();
void initprs();
void reallocate_stacks();
void free_parse_stacks();
// The action code for terminal t in state s, following look-ahead states on
// the tokens from index la on.
int32_t parse_action(int32_t s, int32_t t, int32_t la);
// Reads the next token index; at the end of the array the last token again.
int32_t read_token();

// Syntax error recovery: 0 to continue at cur_token, a marker terminal to
// insert before it, or EOF_SYMBOL_TK to stop the parse.
int recover_syntax_error();
