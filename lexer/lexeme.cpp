// The lexeme table and the staged text at the end of lex_text.
#include "lexer/lexeme.h"

#include <cstring>

#include "lexer/lexint.h"

// Interns texts by hashing, walking one bucket chain and comparing, and appends a text to lex_text
// when no entry matches. Each stored text has a two-byte length before it and a NUL after it, and
// entries refer to it by offset because the buffer can move when it grows. Characters are staged
// just past the last lexeme, so interning a staged token can keep its bytes in place. Entries,
// buckets and text grow separately: room for an entry must exist before it is stored, and the
// buckets are relinked only once the new entry is complete.
LEXEME_ENTRY* lexeme_entries = nullptr;
// Index 0 is never handed out, because a zero in a bucket or in next ends the chain.
int32_t lexeme_count = 1;
int32_t lexeme_capacity = 0;
uint32_t lexeme_next_capacity = 0;
// The buckets of a unit start in the static array and move to the heap
// when they grow; the start of the next unit goes back to the array.
static int32_t initial_buckets[LEXEME_BUCKETS];
int32_t* lexeme_buckets = initial_buckets;
uint32_t lexeme_bucket_count = LEXEME_BUCKETS;
int32_t lex_text_fill = 0;
int32_t lex_text_stage = 0;
int32_t lex_text_staged_end = 0;
int32_t lex_text_capacity = 0;
uint32_t lex_text_next_size = 0;
int32_t lower_case_mark = 0;
// The buffer that reserve_text allocated; lex_text may have been set to
// another one (a token array laid out by a test or a module reader).
static char* owned_text = nullptr;

namespace {
constexpr unsigned char make_lower(int c) { return (unsigned char)(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }
struct LowerMap {
  unsigned char m[256];
};
constexpr LowerMap build_lower_map() {
  LowerMap x{};
  for (int i = 0; i < 256; ++i) x.m[i] = make_lower(i);
  return x;
}
constexpr LowerMap kLower = build_lower_map();

inline bool mixed_case() { return file_options.mixed.value != 0; }
// Codes whose texts are compared without folding.
inline bool exact_code(int code) {
  // The hash still folds these texts unless mixed is on, so 'AB' and 'ab' share a chain and a tag;
  // only the exact comparison keeps them apart.
  return code == HOLLERITH_TK || code == CHAR_LITERAL_CONSTANT_TK || code == FORMAT_SPECIFICATION_TK ||
         code == BAD_SYMBOL_TK;
}
// Codes whose texts are stored as written.
inline bool keep_case_code(int code) {
  return code == HOLLERITH_TK || code == CHAR_LITERAL_CONSTANT_TK || code == FORMAT_SPECIFICATION_TK;
}

// Copied bytewise since the offset may be odd: a 4-byte lexeme with its length at 0 has its text
// at 2 and its NUL at 6, so the next length goes to 7.
void write_length(int32_t at, uint16_t length) { memcpy(lex_text + at, &length, 2); }

// Must run before an entry index is taken, as storing does not check the capacity. It may move
// lexeme_entries, so no reference to an entry survives it.
void grow_entries() {
  if (lexeme_count < lexeme_capacity) return;
  int64_t n = lexeme_next_capacity;
  // With no capacity planned, the first call at count 1 allocates 101 entries and plans 202 for
  // the next growth.
  if (n <= lexeme_count) n = (int64_t)lexeme_count + 100;
  void* p = lex_realloc(lexeme_entries, (size_t)n * sizeof(LEXEME_ENTRY), "hash_bucket");
  if (!p) fatal_error("Storage allocation error.  lexalloc.");
  lexeme_entries = static_cast<LEXEME_ENTRY*>(p);
  lexeme_capacity = (int32_t)n;
  lexeme_next_capacity = (uint32_t)(n * 2);
}

// The mask equals a modulo only while the count is a power of two; 8,192 buckets use the low 13
// bits, which do not overlap the tag's high 16.
inline uint32_t bucket_of(uint32_t hash) { return hash & (lexeme_bucket_count - 1); }

// Doubles the buckets when the entries outnumber them and links every
// entry again, in entry order, so that each chain keeps the newest entry
// first as interning made it.
void grow_buckets() {
  // lexeme_count includes the unused entry 0, so the 8,192nd stored lexeme brings it to 8,193 and
  // doubles 8,192 buckets to 16,384.
  if ((uint32_t)lexeme_count <= lexeme_bucket_count || lexeme_bucket_count >= (1u << 30)) return;
  uint32_t n = lexeme_bucket_count * 2;
  int32_t* b = static_cast<int32_t*>(lex_realloc(nullptr, (size_t)n * sizeof(int32_t), "lexeme buckets"));
  if (!b) fatal_error("Storage allocation error.  lexalloc.");
  memset(b, 0, (size_t)n * sizeof(int32_t));
  if (lexeme_buckets != initial_buckets) lex_free(lexeme_buckets, "lexeme buckets");
  lexeme_buckets = b;
  lexeme_bucket_count = n;
  for (int32_t e = 1; e < lexeme_count; ++e) {
    LEXEME_ENTRY& x = lexeme_entries[e];
    // Hashing the stored text gives the hash it was interned with, even if it was lowered since,
    // because folding ignores letter case. This holds only while the mixed option stays unchanged
    // within a unit.
    uint32_t h = bucket_of(lexeme_hash(lex_text + x.text, lexeme_length(x.text)));
    x.next = lexeme_buckets[h];
    lexeme_buckets[h] = e;
  }
}

// Offset of text when it points into lex_text, else -1.
long inside_text(const char* text) {
  // The end itself counts as inside, so an empty text at the staging end is still recognised.
  if (!lex_text || text < lex_text || text > lex_text + lex_text_staged_end) return -1;
  return text - lex_text;
}

// Stores a new lexeme of length bytes at the fill offset and links it into
// bucket h as entry index; returns its offset.
int32_t store_lexeme(const char* text, uint16_t length, uint32_t hash, bool lower) {
  uint32_t h = bucket_of(hash);
  int32_t index = lexeme_count++;
  // A text staged in full already lies where the lexeme belongs, two bytes past the fill offset,
  // so only its length and NUL are added. No room is reserved here: reserve_text left a byte free
  // past the staged end for the NUL.
  if (lex_text && text == lex_text + lex_text_stage && lex_text_staged_end >= lex_text_stage + length) {
    write_length(lex_text_fill, length);
    lex_text_fill += 2;
    lex_text[lex_text_fill + length] = '\0';
    if (lower) copy_lowered(lex_text + lex_text_fill, lex_text + lex_text_fill, length);
  } else {
    // Reserving may move lex_text and leave text dangling, so its offset is taken first and turned
    // back into a pointer afterwards.
    long inside = inside_text(text);
    reserve_text(length + 3);
    if (inside >= 0) text = lex_text + inside;
    write_length(lex_text_fill, length);
    lex_text_fill += 2;
    memmove(lex_text + lex_text_fill, text, length);
    if (lower) copy_lowered(lex_text + lex_text_fill, lex_text + lex_text_fill, length);
    lex_text[lex_text_fill + length] = '\0';
  }
  LEXEME_ENTRY& e = lexeme_entries[index];
  e.next = lexeme_buckets[h];
  lexeme_buckets[h] = index;
  e.tag = (uint16_t)(hash >> 16);
  e.text = lex_text_fill;
  lex_text_fill += length + 1;
  // The gap of two bytes leaves room for the next lexeme's length, which is known only when its
  // staging is finished.
  lex_text_stage = lex_text_staged_end = lex_text_fill + 2;
  return e.text;
}

// Two bytes, case folded or not, as one 16-bit word of the hash.
inline uint32_t pair(const unsigned char* t, uint32_t fold) { return ((uint32_t)t[0] << 8 | t[1]) | fold; }
}  // namespace

// Built from compile-time constants. Only A to Z change; all other bytes, including those from 128
// up, map to themselves.
const unsigned char lower_case_map[256] = {
#define L8(b) kLower.m[b], kLower.m[b + 1], kLower.m[b + 2], kLower.m[b + 3], kLower.m[b + 4], kLower.m[b + 5], \
              kLower.m[b + 6], kLower.m[b + 7]
#define L64(b) L8(b), L8(b + 8), L8(b + 16), L8(b + 24), L8(b + 32), L8(b + 40), L8(b + 48), L8(b + 56)
    L64(0), L64(64), L64(128), L64(192)
#undef L64
#undef L8
};

uint32_t lexeme_hash(const char* text, int length) {
  // Multiplying by an odd constant after each word spreads digits and
  // letters over the whole word; the final steps bring the high bits down
  // to the bucket bits.
  constexpr uint32_t kMultiplier = 0x9e3779b1u;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  const uint32_t fold = mixed_case() ? 0 : 0x2020u;
  // Pairs start at even offsets up to 24, and a byte left over is hashed alone. Length 5 gives two
  // pairs and byte 4; length 40 gives bytes 0 to 25 in pairs, then byte 26. Longer texts that
  // differ only later collide and are told apart by the full comparison.
  int limit = length - 1 < 25 ? length - 1 : 25;
  uint32_t h = 0;
  int i = 0;
  for (; i < limit; i += 2) h = (h + pair(t + i, fold)) * kMultiplier;
  if (i < length) h = (h + ((uint32_t)t[i] << 8 | (fold & 0xff00))) * kMultiplier;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return h;
}

uint16_t lexeme_length(int32_t offset) {
  uint16_t n;
  memcpy(&n, lex_text + offset - 2, 2);
  return n;
}

int intern_token_text(const char* text, uint16_t length, int32_t* out, uint16_t code) {
  bool mixed = mixed_case();
  // The mark is only ever set here, and once set it saves the scan for later tokens. The range
  // test on code must come before the tk_letters lookup, which it keeps within the table.
  if (!lower_case_mark && lang_77std() && code <= TOKEN_CODE_COUNT && tk_letters[code] &&
      has_lowercase(text, length))
    lower_case_mark = 1;
  uint32_t hash = lexeme_hash(text, length);
  uint16_t tag = (uint16_t)(hash >> 16);
  bool exact = mixed || exact_code(code);
  for (int32_t e = lexeme_buckets[bucket_of(hash)]; e != 0; e = lexeme_entries[e].next) {
    if (lexeme_entries[e].tag != tag) continue;
    int32_t off = lexeme_entries[e].text;
    if (lexeme_length(off) != length) continue;
    const char* s = lex_text + off;
    if ((exact ? compare_exact(text, s, length) : compare_folded(text, s, length)) != 0) continue;
    *out = off;
    // The text is already in the table, so the staged copy is dropped and the next token is staged
    // over it.
    lex_text_staged_end = lex_text_stage;
    // Names and defined operators take the code recorded at first interning, so the keyword lookup
    // is not repeated; other tokens keep the caller's code.
    return code == IDENTIFIER_TK || code == DEFINED_OP_TK ? lexeme_entries[e].code : code;
  }
  long inside = inside_text(text);
  grow_entries();
  if (inside >= 0) text = lex_text + inside;
  // store_lexeme will use this same index; it is kept because the code is filled in only after the
  // text is stored.
  int32_t index = lexeme_count;
  int32_t off = store_lexeme(text, length, hash, !mixed && !keep_case_code(code));
  grow_buckets();
  *out = off;
  int result = code;
  int recorded = code;
  if (code == IDENTIFIER_TK || code == DEFINED_OP_TK) {
    // The lookup reads the stored copy, which is already lowered unless mixed is on.
    int kw = keyword_token(lex_text + off, length);
    if (kw) result = recorded = kw;
  } else if (code == KIND_PARAM_NAME_TK) {
    int kw = keyword_token(lex_text + off, length);
    // The token itself stays a kind-parameter name, but the entry records what the word would be
    // as a name, so a later identifier with the same text gets its keyword code.
    recorded = kw ? kw : IDENTIFIER_TK;
  }
  lexeme_entries[index].code = (uint16_t)recorded;
  return result;
}

// Records a keyword's code or IDENTIFIER_TK for a new text and returns the offset. A hit leaves
// staged text alone, while a new lexeme is written over the staging area.
int32_t intern_lexeme(const char* text, uint16_t length) {
  bool mixed = mixed_case();
  uint32_t hash = lexeme_hash(text, length);
  uint32_t h = bucket_of(hash);
  uint16_t tag = (uint16_t)(hash >> 16);
  for (int32_t e = lexeme_buckets[h]; e != 0; e = lexeme_entries[e].next) {
    if (lexeme_entries[e].tag != tag) continue;
    int32_t off = lexeme_entries[e].text;
    if (lexeme_length(off) != length) continue;
    const char* s = lex_text + off;
    if ((mixed ? compare_exact(text, s, length) : compare_folded(text, s, length)) == 0) return off;
  }
  long inside = inside_text(text);
  grow_entries();
  // Two length bytes, the text and its NUL. This can move lex_text, hence the offset taken above.
  reserve_text(length + 3);
  if (inside >= 0) text = lex_text + inside;
  int32_t index = lexeme_count++;
  write_length(lex_text_fill, length);
  lex_text_fill += 2;
  memmove(lex_text + lex_text_fill, text, length);
  if (!mixed) copy_lowered(lex_text + lex_text_fill, lex_text + lex_text_fill, length);
  lex_text[lex_text_fill + length] = '\0';
  LEXEME_ENTRY& e = lexeme_entries[index];
  e.next = lexeme_buckets[h];
  lexeme_buckets[h] = index;
  e.tag = tag;
  e.text = lex_text_fill;
  int kw = keyword_token(lex_text + e.text, length);
  e.code = (uint16_t)(kw ? kw : IDENTIFIER_TK);
  lex_text_fill += length + 1;
  lex_text_stage = lex_text_staged_end = lex_text_fill + 2;
  int32_t result = e.text;
  // Comes last: h was computed for the old bucket count, and relinking reads the text and length
  // of every entry, the new one included.
  grow_buckets();
  return result;
}

// Never adds an entry. 0 can mean "not found" because a length precedes every text, so no lexeme
// starts at offset 0.
int32_t find_lexeme(const char* text) {
  if (!lex_text || !lexeme_entries) return 0;
  size_t n = strlen(text);
  // Stored lengths have 16 bits, so a longer text cannot be in the table.
  if (n > 0xffff) return 0;
  uint16_t length = (uint16_t)n;
  bool mixed = mixed_case();
  uint32_t hash = lexeme_hash(text, length);
  uint16_t tag = (uint16_t)(hash >> 16);
  for (int32_t e = lexeme_buckets[bucket_of(hash)]; e != 0; e = lexeme_entries[e].next) {
    if (lexeme_entries[e].tag != tag) continue;
    int32_t off = lexeme_entries[e].text;
    if (lexeme_length(off) != length) continue;
    const char* s = lex_text + off;
    if ((mixed ? compare_exact(text, s, length) : compare_folded(text, s, length)) == 0) return off;
  }
  return 0;
}

void reset_lexeme_table() {
  release_lexeme_buckets();
  lexeme_count = 1;
  lex_text_fill = lex_text_stage = lex_text_staged_end = 0;
}

void release_lexeme_buckets() {
  if (lexeme_buckets != initial_buckets) lex_free(lexeme_buckets, "lexeme buckets");
  lexeme_buckets = initial_buckets;
  lexeme_bucket_count = LEXEME_BUCKETS;
  // The static array still holds the heads from before any move to the heap; left in place, they
  // would lead into entries of the previous unit.
  memset(initial_buckets, 0, sizeof initial_buckets);
}

// Frees only the table's own buffer; a buffer installed by someone else stays in lex_text. The
// zero capacity makes the next reserve_text allocate.
void release_lexeme_text() {
  if (owned_text) lex_free(owned_text, "lex_text");
  if (lex_text == owned_text) lex_text = nullptr;
  owned_text = nullptr;
  lex_text_capacity = 0;
}

// Makes room for n bytes after the staged end, plus one for a NUL. Pointers into lex_text may be
// invalid afterwards; offsets stay good.
void reserve_text(int32_t n) {
  if (lex_text != owned_text) {
    // Someone else installed lex_text: its used part moves into a buffer
    // of the table's own.
    char* used = lex_text;
    int32_t keep = used ? lex_text_staged_end : 0;
    if (owned_text) lex_free(owned_text, "lex_text");
    owned_text = nullptr;
    // The extra byte satisfies the strict test below: keeping 100 bytes with n = 5 gives at least
    // 106, and 105 < 106 returns without a second allocation.
    int64_t size = (int64_t)keep + n + 1;
    if ((int64_t)lex_text_next_size > size) size = lex_text_next_size;
    char* p = static_cast<char*>(lex_realloc(nullptr, (size_t)size, "lex_text"));
    if (!p) fatal_error("Storage allocation error.  lexalloc.");
    if (keep > 0) memcpy(p, used, (size_t)keep);
    lex_text = owned_text = p;
    lex_text_capacity = (int32_t)size;
  }
  if ((int64_t)lex_text_staged_end + n < lex_text_capacity) return;
  int64_t size = (int64_t)lex_text_capacity + n;
  if ((int64_t)lex_text_next_size > size) size = lex_text_next_size;
  // Offsets are 32-bit signed, so the buffer must stay below 2 GB.
  if (size > 0x7ffffff0) fatal_error("Storage allocation error.  lexalloc.");
  void* p = lex_realloc(lex_text, (size_t)size, "lex_text");
  if (!p) fatal_error("Storage allocation error.  lexalloc.");
  lex_text = owned_text = static_cast<char*>(p);
  lex_text_capacity = (int32_t)size;
  // Plans growth by half, so that staging single characters does not reallocate each time: a size
  // of 1,000 plans 1,500, capped at the same limit.
  lex_text_next_size = (uint32_t)(size + size / 2 > 0x7ffffff0 ? 0x7ffffff0 : size + size / 2);
}

void stage_char(char c) {
  reserve_text(1);
  lex_text[lex_text_staged_end++] = c;
}

void stage_bytes(const char* p, int32_t n) {
  if (n <= 0) return;
  // The source may be part of lex_text itself, so it is kept as an offset across the growth and
  // copied with memmove in case the ranges overlap.
  long inside = inside_text(p);
  reserve_text(n);
  if (inside >= 0) p = lex_text + inside;
  memmove(lex_text + lex_text_staged_end, p, (size_t)n);
  lex_text_staged_end += n;
}

int32_t staged_end() { return lex_text_staged_end; }
// Moves the end without reserving or clearing anything; a lower offset drops the characters staged
// after it.
void set_staged_end(int32_t offset) { lex_text_staged_end = offset; }
char* text_at(int32_t offset) { return lex_text + offset; }

// Reports only equal (0) or different (1), not an order.
int compare_exact(const char* a, const char* b, int n) { return memcmp(a, b, (size_t)n) == 0 ? 0 : 1; }

// Setting bit 0x20 is the same folding lexeme_hash uses; the two must agree, or equal texts could
// land in different buckets.
int compare_folded(const char* a, const char* b, int n) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (int i = 0; i < n; ++i) {
    int d = (int)(x[i] | 0x20) - (int)(y[i] | 0x20);
    if (d != 0) return d;
  }
  return 0;
}

// Folds only a, so b must already be in lower case: 'E' matches 'e' in b, but an 'E' in b gives
// 32.
int compare_folded_left(const char* a, const char* b, int n) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (int i = 0; i < n; ++i) {
    int d = (int)(x[i] | 0x20) - (int)y[i];
    if (d != 0) return d;
  }
  return 0;
}

// Goes byte by byte, so dst may equal src, as when a stored lexeme is lowered in place.
void copy_lowered(char* dst, const char* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = (char)lower_case_map[(unsigned char)src[i]];
}

void copy_plain(char* dst, const char* src, int n) { memmove(dst, src, (size_t)n); }

bool has_lowercase(const char* text, int n) {
  for (int i = 0; i < n; ++i)
    if (text[i] >= 'a' && text[i] <= 'z') return true;
  return false;
}
