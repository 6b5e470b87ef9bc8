// The name table: buckets keyed by lexeme offset (1,021 to begin with),
// 12-byte records.
#include "parser/nametab.h"

#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "support/options.h"

namespace {
// The buckets of a unit's table until it grows; a grown table keeps its
// storage (bucket_capacity words) for the later units.
int32_t first_buckets[NAME_HASH_SIZE];
int32_t bucket_capacity = NAME_HASH_SIZE;
}  // namespace

NAME_INFO* name_info = nullptr;
int32_t* name_table = nullptr;
int32_t* name_hash = first_buckets;
int32_t name_hash_size = NAME_HASH_SIZE;
int32_t name_count = 1;
int32_t name_capacity = 0;

namespace {

// Language levels as the langlvl option stores them.
constexpr int32_t LANGLVL_77STD_BIT = 0x100;

uint32_t bucket_of(int32_t lexeme) {
  return static_cast<uint32_t>(lexeme) % static_cast<uint32_t>(name_hash_size);
}

bool is_prime(int32_t n) {
  if (n < 2) return false;
  for (int32_t d = 2; d <= n / d; ++d)
    if (n % d == 0) return false;
  return true;
}

// About twice the buckets, and every name linked again into them in the
// order of the name indexes: each chain is then what entering the names one
// by one into a table of that size would have made.
void grow_name_hash() {
  int32_t size = 2 * name_hash_size + 1;
  while (!is_prime(size)) size += 2;
  if (size > bucket_capacity) {
    int32_t* grown = static_cast<int32_t*>(
        name_hash == first_buckets ? malloc(static_cast<size_t>(size) * sizeof *name_hash)
                                   : realloc(name_hash, static_cast<size_t>(size) * sizeof *name_hash));
    if (grown == nullptr)
      fatal_error("Internal Compiler Error: Ran out of space for name_hash in routine grow_name_hash");
    name_hash = grown;
    bucket_capacity = size;
  }
  name_hash_size = size;
  memset(name_hash, 0, static_cast<size_t>(size) * sizeof *name_hash);
  for (int32_t i = 1; i < name_count; ++i) {
    uint32_t bucket = bucket_of(name_info[i].lexeme);
    name_info[i].next = name_hash[bucket];
    name_hash[bucket] = i;
  }
}

int32_t lookup(int32_t lexeme, int code) {
  for (int32_t i = name_hash[bucket_of(lexeme)]; i != 0; i = name_info[i].next)
    if (name_info[i].lexeme == lexeme && name_info[i].code == code) return i;
  return 0;
}

int32_t make_name(int32_t lexeme, int code, int32_t token) {
  if (name_count >= name_capacity) reallocate_name_table();
  int32_t index = name_count++;
  uint32_t bucket = bucket_of(lexeme);
  name_table[index] = token;
  NAME_INFO& rec = name_info[index];
  rec.next = name_hash[bucket];
  rec.lexeme = lexeme;
  rec.code = static_cast<uint16_t>(code);
  rec.mark1 = 0;
  rec.mark2 = 0;
  name_hash[bucket] = index;
  if (name_count - 1 > NAME_HASH_LOAD * name_hash_size) grow_name_hash();
  return index;
}

// Messages about a name are positioned at its token.
void log_at_token(int msgno, int32_t token, const char* insert = nullptr) {
  SRC_POS from = lex_tokens[token].pos;
  SRC_POS to = from;
  if (insert != nullptr)
    log_message(msgno, from, to, insert);
  else
    log_message(msgno, from, to);
}

bool is_hex_constant_name(const char* text, uint32_t length) {
  if (length == 0 || (text[0] != 'z' && text[0] != 'Z')) return false;
  for (uint32_t i = 1; i < length; ++i) {
    char c = text[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The scan for characters that standard Fortran does not allow in names;
// reports the first one found.
void scan_name_characters(int32_t token, const char* text, uint32_t length, bool underscore) {
  for (uint32_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '$') {
      log_at_token(msg::K7325_THE_USE_OF_IN_NAMES, token, "$");
      return;
    }
    if (underscore && c == '_') {
      log_at_token(msg::K7325_THE_USE_OF_IN_NAMES, token, "_");
      return;
    }
    if (lex_char_class[c] == CHAR_CLASS_MULTIBYTE) {
      log_at_token(msg::K7326_THE_USE_OF_MULTIBYTE, token);
      return;
    }
  }
}

// Checks of a new identifier or common block name.
void check_identifier(int32_t token, int32_t lexeme) {
  uint32_t length = lexeme_length(lexeme);
  int32_t level = file_options.langlvl.value;
  if (length > NAME_LENGTH_LIMIT) {
    if (!is_hex_constant_name(lex_text + lexeme, length)) log_at_token(msg::K3165_NAME_MUST_NOT_EXCEED, token, "250");
  }
  const char* text = lex_text + lexeme;
  if (level & LANGLVL_77STD_BIT) {
    if (length > 6) log_at_token(msg::K7301_NAMES_LONGER_THAN_6_CHARACTERS, token);
    scan_name_characters(token, text, length, true);
  } else if (level & 3) {
    if (length > 31) log_at_token(msg::K7001_NAMES_LONGER_THAN_31, token);
    if (length > 0 && text[0] == '_') log_at_token(msg::K7327_NAMES_BEGINNING_WITH_ARE_NOT, token);
    scan_name_characters(token, text, length, false);
  }
}

void check_defined_operator(int32_t token, int32_t lexeme) {
  uint32_t length = lexeme_length(lexeme);
  int32_t level = file_options.langlvl.value;
  if (length > NAME_LENGTH_LIMIT + 2) log_at_token(msg::K3165_NAME_MUST_NOT_EXCEED, token, "250");
  if (length > 33 && (level & 3) && !(level & LANGLVL_77STD_BIT)) log_at_token(msg::K7001_NAMES_LONGER_THAN_31, token);
}

// The lexeme a name keeps: identifiers keep their first 250 characters,
// defined operators their first 251 and a closing period.
int32_t kept_lexeme(int32_t lexeme, int code) {
  uint32_t length = lexeme_length(lexeme);
  if ((code == IDENTIFIER_TK || code == COMMON_BLOCK_NAME_TK) && length > NAME_LENGTH_LIMIT)
    return intern_lexeme(lex_text + lexeme, NAME_LENGTH_LIMIT);
  if (code == DEFINED_OP_TK && length > NAME_LENGTH_LIMIT + 2) {
    char cut[NAME_LENGTH_LIMIT + 3];
    memcpy(cut, lex_text + lexeme, NAME_LENGTH_LIMIT + 1);
    cut[NAME_LENGTH_LIMIT + 1] = '.';
    cut[NAME_LENGTH_LIMIT + 2] = '\0';
    return intern_lexeme(cut, NAME_LENGTH_LIMIT + 2);
  }
  return lexeme;
}

}  // namespace

void reset_name_table() {
  name_hash_size = NAME_HASH_SIZE;
  memset(name_hash, 0, static_cast<size_t>(name_hash_size) * sizeof *name_hash);
  name_count = 1;
}

void reallocate_name_table() {
  int32_t capacity = name_capacity + NAME_TABLE_GROWTH;
  void* table = realloc(name_table, static_cast<size_t>(capacity) * sizeof *name_table);
  if (table == nullptr)
    fatal_error("Internal Compiler Error: Ran out of space for name_table in routine reallocate_name_table");
  name_table = static_cast<int32_t*>(table);
  void* info = realloc(name_info, static_cast<size_t>(capacity) * sizeof *name_info);
  if (info == nullptr)
    fatal_error("Internal Compiler Error: Ran out of space for name_info in routine reallocate_name_table");
  name_info = static_cast<NAME_INFO*>(info);
  name_capacity = capacity;
}

void enter_token_name(int32_t token, int code) {
  int32_t lexeme = lex_tokens[token].text;
  int32_t index = lookup(lexeme, code);
  if (index == 0) {
    // A name longer than the limit is kept cut; a later entry of the same
    // long text finds the cut name and is not reported again.
    int32_t kept = kept_lexeme(lexeme, code);
    if (kept != lexeme) index = lookup(kept, code);
    if (index == 0) {
      if (code == IDENTIFIER_TK || code == COMMON_BLOCK_NAME_TK)
        check_identifier(token, lexeme);
      else if (code == DEFINED_OP_TK)
        check_defined_operator(token, lexeme);
      index = make_name(kept, code, token);
    }
  }
  lex_tokens[token].name = index;
}

int32_t find_or_enter_name(const char* text, int code) {
  size_t length = strlen(text);
  int32_t lexeme = intern_lexeme(text, static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length));
  int32_t index = lookup(lexeme, code);
  return index != 0 ? index : make_name(lexeme, code, 0);
}

int32_t find_name(const char* text, int code) {
  int32_t lexeme = find_lexeme(text);
  return lexeme == 0 ? 0 : lookup(lexeme, code);
}

const char* name_text(int32_t name) { return lex_text + name_info[name].lexeme; }
