// The name table: every distinct name of a unit (a lexeme together with the
// token code it was entered with) gets a small integer, its name index.
// Index 0 is no name; valid names run from 1 to name_count - 1.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"

// One record per name index; 12 bytes, the layout that module files store.
struct NAME_INFO {
  int32_t next;    // next name index in the same hash chain, 0 at the end
  int32_t lexeme;  // lexeme offset of the name's text in lex_text
  uint16_t code;   // token code the name was entered with
  uint8_t mark1;   // marks of the program-part assembly, 0 when entered
  uint8_t mark2;
};
static_assert(sizeof(NAME_INFO) == 12, "name records are 12 bytes");

// The hash buckets: a name's bucket is its lexeme offset modulo the number
// of buckets, and a new name goes at the front of its chain.  Every unit
// starts with NAME_HASH_SIZE buckets; a unit with more than
// NAME_HASH_LOAD names per bucket gets about twice as many (a prime number)
// and its chains are linked again in the order of the name indexes, so
// that lookups stay short however many names a unit has.  Nothing shows
// the chains: the listings go by name index.
constexpr int NAME_HASH_SIZE = 1021;
constexpr int NAME_HASH_LOAD = 2;
constexpr int32_t NAME_TABLE_GROWTH = 4096;
constexpr int NAME_LENGTH_LIMIT = 250;  // characters kept of a longer name

extern NAME_INFO* name_info;
extern int32_t* name_table;     // token that first entered the name, 0 if from text
extern int32_t* name_hash;      // name_hash_size buckets
extern int32_t name_hash_size;
extern int32_t name_count;      // next free name index
extern int32_t name_capacity;

// Empties the table for a new unit (the arrays and their capacity stay; the
// buckets go back to NAME_HASH_SIZE).
void reset_name_table();
// Adds NAME_TABLE_GROWTH entries of capacity to both arrays.
void reallocate_name_table();
// Makes the token's text a name with the given code and stores the name
// index in the token's name word.  A new name is checked for its length and
// for the language level (messages at the token's position).
void enter_token_name(int32_t token, int code);
// The name with this text and code, made when it does not exist (no checks).
int32_t find_or_enter_name(const char* text, int code);
// The name with this text and code, 0 when there is none; enters nothing.
int32_t find_name(const char* text, int code);
// The name's NUL-terminated text in lex_text; must not be modified.
const char* name_text(int32_t name);

// The same on handles (parser/handles.h, lexer/token.h).
inline void enter_token_name(TokenId token, int code) { enter_token_name(token.word(), code); }
inline NAME_INFO& name_record(NameId name) { return name_info[name.index()]; }
