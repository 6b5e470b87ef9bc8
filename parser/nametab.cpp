#include "parser/nametab.h"

#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "lexer/token.h"

NAME_INFO* name_info = nullptr;
int32_t* name_table = nullptr;
int32_t name_hash[NAME_HASH_SIZE];
int32_t name_count = 1;
int32_t name_capacity = 0;

void reset_name_table() {
  memset(name_hash, 0, sizeof name_hash);
  name_count = 1;
}

void reallocate_name_table() {
  int32_t capacity = name_capacity + NAME_TABLE_GROWTH;
  void* table = realloc(name_table, (size_t)capacity * sizeof *name_table);
  if (!table)
    fatal_error("Internal Compiler Error: Ran out of space for name_table in routine reallocate_name_table");
  name_table = static_cast<int32_t*>(table);
  void* info = realloc(name_info, (size_t)capacity * sizeof *name_info);
  if (!info)
    fatal_error("Internal Compiler Error: Ran out of space for name_info in routine reallocate_name_table");
  name_info = static_cast<NAME_INFO*>(info);
  name_capacity = capacity;
}

// The name-length and language-level checks of a new name come with the
// rest of the name routines; this is the lookup and insertion they share.
void enter_token_name(int32_t token, int code) {
  int32_t lexeme = lex_tokens[token].text;
  uint32_t bucket = static_cast<uint32_t>(lexeme) % NAME_HASH_SIZE;
  for (int32_t i = name_hash[bucket]; i != 0; i = name_info[i].next) {
    if (name_info[i].lexeme == lexeme && name_info[i].code == code) {
      lex_tokens[token].name = i;
      return;
    }
  }
  if (name_count >= name_capacity) reallocate_name_table();
  int32_t index = name_count++;
  name_table[index] = token;
  NAME_INFO& rec = name_info[index];
  rec.next = name_hash[bucket];
  rec.lexeme = lexeme;
  rec.code = static_cast<uint16_t>(code);
  rec.mark1 = 0;
  rec.mark2 = 0;
  name_hash[bucket] = index;
  lex_tokens[token].name = index;
}

const char* name_text(int32_t name) { return lex_text + name_info[name].lexeme; }
