// The lexeme table: 8,191 buckets over the texts in lex_text.
#include "lexer/lexeme.h"

#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "lexer/token.h"

int32_t lex_char_class[256];

namespace {

constexpr int kBuckets = 8191;

struct Entry {
  int32_t text;  // lexeme offset
  int32_t next;  // next entry of the bucket, 0 at the end
};

int32_t buckets[kBuckets];
Entry* entries = nullptr;
int32_t entry_count = 1;
int32_t entry_capacity = 0;
uint32_t fill = 0;          // where the next lexeme's length goes
uint32_t text_capacity = 0;
char* owned_text = nullptr;  // the buffer the table allocated for lex_text

uint32_t fold(unsigned char c) { return c | 0x20u; }

uint32_t lexeme_hash(const char* text, uint32_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  const unsigned char* limit = length == 0 ? p : (length - 1 < 25 ? p + length - 1 : p + 25);
  uint32_t sum = 0;
  while (p < limit) {
    sum += fold(p[0]) * 128 + fold(p[1]);
    p += 2;
  }
  if (p < end) sum += fold(p[0]) * 128;
  return sum % kBuckets;
}

bool same_folded(const char* a, const char* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void lexalloc_failed() {
  log_message(3025, 0, NO_POS, NO_POS, "lexalloc");
  fatal_error("Storage allocation error.  lexalloc.");
}

void reserve(uint32_t n) {
  if (lex_text == owned_text && fill + n < text_capacity) return;
  uint32_t size = text_capacity + n > 2000 ? text_capacity + n : 2000;
  if (size < fill + n + 1) size = fill + n + 1;
  size += size / 2;
  char* grown;
  if (lex_text == owned_text) {
    grown = static_cast<char*>(realloc(owned_text, size));
  } else {
    // Someone else installed lex_text: take over its used part.
    grown = static_cast<char*>(malloc(size));
    if (grown != nullptr && lex_text != nullptr) memcpy(grown, lex_text, fill);
    if (grown != nullptr) free(owned_text);
  }
  if (grown == nullptr) lexalloc_failed();
  lex_text = owned_text = grown;
  text_capacity = size;
}

int32_t lookup(const char* text, uint32_t length, uint32_t bucket) {
  for (int32_t e = buckets[bucket]; e != 0; e = entries[e].next) {
    int32_t off = entries[e].text;
    if (lexeme_length(off) == length && same_folded(lex_text + off, text, length)) return off;
  }
  return 0;
}

}  // namespace

void reset_lexeme_table() {
  memset(buckets, 0, sizeof buckets);
  entry_count = 1;
  fill = 0;
}

uint16_t lexeme_length(int32_t offset) {
  uint16_t n;
  memcpy(&n, lex_text + offset - 2, sizeof n);
  return n;
}

int32_t intern_lexeme(const char* text, uint16_t length) {
  uint32_t bucket = lexeme_hash(text, length);
  if (lex_text != nullptr) {
    int32_t found = lookup(text, length, bucket);
    if (found != 0) return found;
  }
  if (entry_count >= entry_capacity) {
    int32_t capacity = entry_capacity == 0 ? 256 : entry_capacity * 2;
    Entry* grown = static_cast<Entry*>(realloc(entries, sizeof(Entry) * capacity));
    if (grown == nullptr) lexalloc_failed();
    entries = grown;
    entry_capacity = capacity;
  }
  // The text may lie in lex_text itself, which can move: copy it first.
  char* copy = static_cast<char*>(malloc(length + 1u));
  if (copy == nullptr) lexalloc_failed();
  memcpy(copy, text, length);
  reserve(length + 3u);
  memcpy(lex_text + fill, &length, sizeof length);
  int32_t offset = static_cast<int32_t>(fill + 2);
  for (uint32_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(copy[i]);
    lex_text[offset + i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  lex_text[offset + length] = '\0';
  free(copy);
  int32_t e = entry_count++;
  entries[e].text = offset;
  entries[e].next = buckets[bucket];
  buckets[bucket] = e;
  fill = static_cast<uint32_t>(offset) + length + 1;
  return offset;
}

int32_t find_lexeme(const char* text) {
  if (lex_text == nullptr) return 0;
  size_t length = strlen(text);
  if (length > 0xFFFF) return 0;
  uint32_t n = static_cast<uint32_t>(length);
  return lookup(text, n, lexeme_hash(text, n));
}
