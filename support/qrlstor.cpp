// The lifetime allocator.
//
// Each lifetime is a chain of chunks taken from the standard allocator.  A
// chunk is one block of room + 24 bytes; pieces are cut from it one after
// another starting 24 bytes in, so that they lie on 8-byte boundaries.  The
// chunk's bookkeeping (the five header fields) is kept in a record of its
// own beside the block, since host pointers do not fit the 24 bytes.
//
// Pieces carry no header.  To let qrlrealloc copy exactly the old piece, each
// chunk keeps the start offsets of the pieces cut from it, in ascending
// order (pieces are cut in ascending order), so a piece's length is the
// distance to the next start or to the free pointer.
#include "support/qrlstor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "support/interr.h"
#include "support/phasetimer.h"

namespace {

constexpr uint32_t kHeader = 24;  // counted overhead per chunk
constexpr int kInitialSlots = 62;
constexpr int kGrowSlots = 50;
constexpr int kFixed = 12;

struct LIFETIME_CHUNK {
  LIFETIME_CHUNK* next;            // the chunk made before this one
  char* free_ptr;                  // next byte to hand out
  uint32_t bytes_left;             // room still free after free_ptr
  uint32_t total_size;             // header plus room
  LIFETIME_CHUNK* next_with_room;  // after a reset: the next newer chunk
  char* block;                     // the block from the standard allocator
  std::vector<uint32_t> pieces;    // start offsets of the pieces cut
};

// The empty-chunk record: no room, no next chunk; every chain ends here.
LIFETIME_CHUNK g_empty_chunk{};

struct LifetimeTable {
  int32_t slots = 0;
  LIFETIME_CHUNK** heads = nullptr;    // newest chunk: the chain's start
  LIFETIME_CHUNK** current = nullptr;  // where requests are cut from
  char (*names)[16] = nullptr;
  uint32_t* chunk_sizes = nullptr;
  int32_t* free_flags = nullptr;
};
LifetimeTable g_lt;

// Chunks by block address, to find the chunk of a piece.
std::map<const char*, LIFETIME_CHUNK*>* g_chunks_by_block = nullptr;

void report(int line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void report(int line, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  internal_check_report("qrlstor.c", line, "%s", buf);
}

[[noreturn]] void out_of_memory() { fatal_error("insufficient memory"); }

bool grow_table(int32_t n) {
  auto grow = [n](auto*& arr) {
    using T = std::remove_reference_t<decltype(*arr)>;
    void* p = realloc(arr, sizeof(T) * (size_t)n);
    if (!p) return false;
    arr = static_cast<T*>(p);
    return true;
  };
  return grow(g_lt.heads) && grow(g_lt.current) && grow(g_lt.names) &&
         grow(g_lt.chunk_sizes) && grow(g_lt.free_flags);
}

void init_slot(int32_t i) {
  g_lt.heads[i] = &g_empty_chunk;
  g_lt.current[i] = &g_empty_chunk;
  // "user_%d" of the slot's number after the fixed slots, formed by hand:
  // start-up names every initial slot.
  char name[32] = "user_";
  int at = 5;
  int32_t number = i - kFixed;
  uint32_t v = number < 0 ? 0u - (uint32_t)number : (uint32_t)number;
  if (number < 0) name[at++] = '-';
  char digits[12];
  int n = 0;
  do {
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  while (n > 0) name[at++] = digits[--n];
  memcpy(g_lt.names[i], name, 15);
  g_lt.names[i][15] = '\0';
  g_lt.chunk_sizes[i] = 0;
  g_lt.free_flags[i] = 1;
}

bool valid(int32_t lt) { return lt >= 0 && lt < g_lt.slots; }

LIFETIME_CHUNK* qrlmalloc(uint32_t room, int32_t /*lt*/, const char* file, int line,
                          const char* /*type*/) {
  uint32_t total = room + kHeader;
  char* block = static_cast<char*>(malloc(total));
  LIFETIME_CHUNK* c = block ? new (std::nothrow) LIFETIME_CHUNK() : nullptr;
  if (!block || !c) {
    free(block);
    // With the optimizer's safety option, the report also counts the
    // chunk record kept beside the block.
    uint32_t asked = total + (qrl_pvsafe ? (uint32_t)sizeof(LIFETIME_CHUNK) : 0);
    report(__LINE__, "qrlmalloc:  insufficient memory (%d bytes).\n(Called from %s, line %d.)\n",
           (int)asked, file, line);
    out_of_memory();
  }
  c->next = nullptr;
  c->block = block;
  c->free_ptr = block + kHeader;
  c->bytes_left = room;
  c->total_size = total;
  c->next_with_room = nullptr;
  if (!g_chunks_by_block) g_chunks_by_block = new std::map<const char*, LIFETIME_CHUNK*>();
  (*g_chunks_by_block)[block] = c;
  StorStatAdd((int32_t)kHeader, 2);
  StorStatAdd((int32_t)room, 3);
  return c;
}

void qrlfreeChunk(LIFETIME_CHUNK* c) {
  StorStatFree((int32_t)kHeader, 2);
  StorStatFree((int32_t)c->bytes_left, 3);
  StorStatFree((int32_t)(c->total_size - kHeader - c->bytes_left), 1);
  g_chunks_by_block->erase(c->block);
  free(c->block);
  delete c;
}

void* qrlSubAlloc(uint32_t size, int32_t lt, const char* file, int line, const char* type) {
  if (!valid(lt)) {
    report(__LINE__, "qrlSubAlloc:  invalid lifetime %d.\n(Called from %s, line %d.)\n", lt,
           file, line);
    out_of_memory();
  }
  uint32_t aligned = (size + 7u) & ~7u;
  if (aligned < size) out_of_memory();  // wrapped
  LIFETIME_CHUNK* c = g_lt.current[lt];
  while (c->bytes_left < aligned && c->next_with_room) {
    c = c->next_with_room;
    g_lt.current[lt] = c;
  }
  if (c->bytes_left < aligned) {
    if (g_lt.chunk_sizes[lt] < aligned) {
      // A chunk of its own; the current chunk keeps its room.
      LIFETIME_CHUNK* own = qrlmalloc(aligned, lt, file, line, type);
      if (c == &g_empty_chunk) {
        own->next = &g_empty_chunk;
        g_lt.heads[lt] = own;
        g_lt.current[lt] = own;
      } else {
        own->next = c->next;
        c->next = own;
      }
      c = own;
    } else {
      LIFETIME_CHUNK* fresh = qrlmalloc(g_lt.chunk_sizes[lt], lt, file, line, type);
      fresh->next = g_lt.heads[lt];
      g_lt.heads[lt] = fresh;
      g_lt.current[lt] = fresh;
      c = fresh;
    }
  }
  char* piece = c->free_ptr;
  c->pieces.push_back((uint32_t)(piece - c->block));
  c->free_ptr += aligned;
  c->bytes_left -= aligned;
  StorStatAdd((int32_t)aligned, 1);
  StorStatFree((int32_t)aligned, 3);
  return piece;
}

// Length of a piece handed out by the allocator; 0 when it is not one.
uint32_t piece_length(const void* p) {
  if (!g_chunks_by_block || g_chunks_by_block->empty()) return 0;
  const char* a = static_cast<const char*>(p);
  auto it = g_chunks_by_block->upper_bound(a);
  if (it == g_chunks_by_block->begin()) return 0;
  --it;
  LIFETIME_CHUNK* c = it->second;
  if (a < c->block + kHeader || a >= c->free_ptr) return 0;
  uint32_t off = (uint32_t)(a - c->block);
  auto pit = std::lower_bound(c->pieces.begin(), c->pieces.end(), off);
  if (pit == c->pieces.end() || *pit != off) return 0;
  uint32_t end = (pit + 1 == c->pieces.end()) ? (uint32_t)(c->free_ptr - c->block) : *(pit + 1);
  return end - off;
}

}  // namespace

void qrlStorInit(const char* file, int line) {
  if (g_lt.slots) return;
  if (!grow_table(kInitialSlots)) {
    report(__LINE__, "qrlStorInit:  insufficient memory.\n(Called from %s, line %d.)\n", file,
           line);
    out_of_memory();
  }
  static const char* const fixed[kFixed] = {"undefined", "compilation", "fe",     "asti",
                                            "asti_a",    "asti_s",      "asti_t", "asti_i",
                                            "ivalbasa",  "ddloc",       "be",     "msg"};
  g_lt.slots = kInitialSlots;
  for (int32_t i = 0; i < kInitialSlots; ++i) init_slot(i);
  for (int32_t i = 0; i < kFixed; ++i) {
    snprintf(g_lt.names[i], 16, "%s", fixed[i]);
    g_lt.chunk_sizes[i] = i == 0 ? 0 : 4096;
    g_lt.free_flags[i] = 0;
  }
}

int32_t qrlCreateLifetime(uint32_t chunk_size, const char* file, int line) {
  if (!g_lt.slots) qrlStorInit(file, line);
  for (int32_t i = kFixed; i < g_lt.slots; ++i) {
    if (g_lt.free_flags[i]) {
      g_lt.free_flags[i] = 0;
      g_lt.chunk_sizes[i] = chunk_size;
      return i;
    }
  }
  int32_t n = g_lt.slots;
  if (!grow_table(n + kGrowSlots)) {
    report(__LINE__, "qrlCreateLifetime:  insufficient memory.\n(Called from %s, line %d.)\n",
           file, line);
    out_of_memory();
  }
  g_lt.slots = n + kGrowSlots;
  for (int32_t i = n; i < n + kGrowSlots; ++i) init_slot(i);
  g_lt.free_flags[n] = 0;
  g_lt.chunk_sizes[n] = chunk_size;
  return n;
}

void* qrlalloc(uint32_t size, int32_t lt, const char* file, int line, const char* type) {
  if (size == 0) return nullptr;
  return qrlSubAlloc(size, lt, file, line, type);
}

void* qrlcalloc(uint32_t size, int32_t lt, const char* file, int line, const char* type) {
  if (size == 0) return nullptr;
  void* p = qrlSubAlloc(size, lt, file, line, type);
  memset(p, 0, size);
  return p;
}

void* qrlrealloc(void* old, uint32_t size, int32_t lt, const char* file, int line,
                 const char* type) {
  if (size == 0) return nullptr;
  void* p = qrlSubAlloc(size, lt, file, line, type);
  if (!old) return p;
  uint32_t n = std::min(piece_length(old), size);
  if (n) memcpy(p, old, n);
  qrlfree(old, file, line);
  return p;
}

void qrlfree(void*, const char*, int) {}

void qrlfreeLifetime(int32_t lt, int nested, const char* file, int line) {
  if (!valid(lt)) return;
  for (LIFETIME_CHUNK* c = g_lt.heads[lt]; c != &g_empty_chunk;) {
    LIFETIME_CHUNK* next = c->next;
    qrlfreeChunk(c);
    c = next;
  }
  g_lt.heads[lt] = &g_empty_chunk;
  g_lt.current[lt] = &g_empty_chunk;
  if (nested) {
    if (lt >= kFixed) g_lt.free_flags[lt] = 1;
    return;
  }
  switch (lt) {
    case LT_UNDEFINED:
      report(__LINE__, "qrlfreeLifetime:  invalid lifetime.\n");
      break;
    case LT_COMPILATION:
      for (int32_t i = LT_FE; i <= LT_ASTI_I; ++i) qrlfreeLifetime(i, 1, file, line);
      break;
    case LT_ASTI:
      for (int32_t i = LT_ASTI_A; i <= LT_IVALBASA; ++i) qrlfreeLifetime(i, 1, file, line);
      break;
    default:
      if (lt >= kFixed) g_lt.free_flags[lt] = 1;
      break;
  }
}

void qrlResetLifetime(int32_t lt, const char*, int) {
  if (!valid(lt)) return;
  LIFETIME_CHUNK* newer = nullptr;
  LIFETIME_CHUNK* oldest = &g_empty_chunk;
  for (LIFETIME_CHUNK* c = g_lt.heads[lt]; c != &g_empty_chunk; c = c->next) {
    c->free_ptr = c->block + kHeader;
    c->bytes_left = c->total_size - kHeader;
    c->pieces.clear();
    c->next_with_room = newer;
    newer = c;
    oldest = c;
  }
  // Requests start again at the oldest chunk and climb to newer ones.
  g_lt.current[lt] = oldest;
}

const char* qrlLifetimeName(int32_t lt) { return valid(lt) ? g_lt.names[lt] : "?"; }
