// Syntax error recovery: the repairs that the parse driver asks for when it
// meets the error action (recover_syntax_error, declared in parser.h).
//
// Recovery tries candidate repairs by simulating the automaton on the
// scratch stacks, never by running production actions, and then tells the
// driver to go on at a (possibly moved) token, to insert a marker terminal
// before the current token, or to stop.
#pragma once
#include <cstdint>

// Forgets what the progress guard saw in the previous unit; the driver calls
// it at the start of every parse.
void recovery_begin_unit();

// The simulations recovery is made of, for the tests.
//
// True when terminal t would be shifted or accepted in the state at depth i
// of the state stack, after the reductions it triggers (look-ahead token la
// for look-ahead states).  Nothing is changed.
bool recovery_try_terminal(int32_t i, int32_t t, int32_t la);
// The number of ERROR_SYMBOL_TK that, shifted one after another at depth i,
// let the tokens from `first` parse through one statement end; 0 when none
// does.  Leaves the repaired states in new_stack.
int recovery_error_symbol_repair(int32_t i, int32_t first);
