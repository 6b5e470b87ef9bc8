// The lexeme table: every token text of a program unit interned once in
// lex_text, found through hash buckets (8,192 at the start of a unit,
// doubled whenever the entries outnumber them, so that a chain stays short
// however many texts a unit holds).  Offsets into lex_text are valid for
// one unit; pointers into it only until it grows.
#pragma once
#include <cstdint>

constexpr int LEXEME_BUCKETS = 8192;  // the buckets at the start of a unit

// The lexer's character class of each byte; class 30 marks the lead byte
// of a double-byte character.  Filled when the lexer starts on a file.
extern int32_t lex_char_class[256];
constexpr int32_t CHAR_CLASS_MULTIBYTE = 30;

// Empties the table for a new unit; the storage stays, but for buckets
// that grew beyond their first number.
void reset_lexeme_table();
// Frees buckets that grew; the table is empty afterwards.
void release_lexeme_buckets();

struct LEXEME_ENTRY {
  int32_t text;   // lexeme offset in lex_text
  uint16_t code;  // token code recorded for the lexeme
  uint16_t tag;   // the high half of the text's hash: a chain walk reads no
                  // text that cannot match
  int32_t next;   // next entry of the bucket, 0 at the end
};

extern LEXEME_ENTRY* lexeme_entries;
extern int32_t lexeme_count;       // entries in use, from 1
extern int32_t lexeme_capacity;
extern uint32_t lexeme_next_capacity;
extern int32_t* lexeme_buckets;    // lexeme_bucket_count entry indices
extern uint32_t lexeme_bucket_count;  // a power of two
extern int32_t lex_text_fill;      // where the next lexeme's length goes
extern int32_t lex_text_stage;     // staging start (fill + 2)
extern int32_t lex_text_staged_end;
extern int32_t lex_text_capacity;
extern uint32_t lex_text_next_size;

// The hash of a text, from its first 27 bytes (case folded unless the
// option `mixed` is on); the empty text hashes to 0.  A text's bucket is its
// hash modulo the bucket count.
uint32_t lexeme_hash(const char* text, int length);
// Interns a token's text under code; returns the code the token takes and
// stores the lexeme offset through out.
int intern_token_text(const char* text, uint16_t length, int32_t* out, uint16_t code);
int32_t intern_lexeme(const char* text, uint16_t length);
int32_t find_lexeme(const char* text);
// The 16-bit length stored before a lexeme.
uint16_t lexeme_length(int32_t offset);

void reserve_text(int32_t n);
void stage_char(char c);
void stage_bytes(const char* p, int32_t n);
int32_t staged_end();
void set_staged_end(int32_t offset);
char* text_at(int32_t offset);

int compare_exact(const char* a, const char* b, int n);
int compare_folded(const char* a, const char* b, int n);
int compare_folded_left(const char* a, const char* b, int n);
void copy_lowered(char* dst, const char* src, int n);
void copy_plain(char* dst, const char* src, int n);
bool has_lowercase(const char* text, int n);
extern const unsigned char lower_case_map[256];

// The keyword tables: the keyword's token code, or 0.
int keyword_token(const char* text, uint16_t length);
int search_keyword_table(const char* const* texts, const uint16_t* codes, int count, const char* text,
                         int length);
int keyword_table_count(int length);
