// Tracked heap allocation: wrappers over the standard allocator for the few
// tables that live outside the lifetimes.
//
// A refused request stops the compiler.  While any of the memory-tracing
// switches is on, every live block is kept in a table of 1000 buckets by
// address, so that a release can be matched to its size; asti_mem prints a
// line per call and asti_storage feeds category 0 of the storage statistics.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/interr.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"

int32_t ck_trace_pv = 0;
int32_t ck_trace_mem = 0;
int32_t ck_trace_storage = 0;
int32_t qrl_pvsafe = 0;

namespace {

constexpr uint32_t kBuckets = 1000;
constexpr int32_t kBucketGrowth = 10;

// Blocks are kept by address value: a released block's address is only a
// key by then.
struct TraceEntry {
  uintptr_t block;
  int32_t size;
};
struct TraceBucket {
  int32_t count;
  int32_t capacity;
  TraceEntry* entries;
};
TraceBucket g_blocks[kBuckets];

int32_t g_calls = 0;   // tracked calls since the start ("Time")
uint32_t g_total = 0;  // bytes in tracked live blocks ("Total")

bool tracking() { return ck_trace_pv || ck_trace_mem || ck_trace_storage; }

// The lifetime allocator's own requests stay out of the statistics, which
// count its chunks under categories 1 to 3 already.
bool counts_in_statistics(const char* file) {
  return ck_trace_storage && !(file && strcmp(file, "qrlstor.c") == 0);
}

TraceBucket& bucket_of(uintptr_t block) {
  uint32_t a = (uint32_t)block;
  return g_blocks[(a + (a >> 8) + (a >> 16)) % kBuckets];
}

void add(uintptr_t block, int32_t size) {
  if (block == 0 && size == 0) return;
  TraceBucket& b = bucket_of(block);
  if (b.count >= b.capacity) {
    int32_t capacity = b.capacity + kBucketGrowth;
    void* p = realloc(b.entries, sizeof(TraceEntry) * (size_t)capacity);
    if (!p) fatal_error("insufficient memory");
    b.entries = static_cast<TraceEntry*>(p);
    b.capacity = capacity;
  }
  b.entries[b.count++] = TraceEntry{block, size};
}

int remove(uintptr_t block, int32_t* size) {
  TraceBucket& b = bucket_of(block);
  for (int32_t i = b.count - 1; i >= 0; --i) {
    if (b.entries[i].block != block) continue;
    *size = b.entries[i].size;
    --b.count;
    if (i != b.count) b.entries[i] = b.entries[b.count];
    return 1;
  }
  *size = 0;
  return 0;
}

// The address is printed as "%8p" prints it; the block may be released by
// now, so it is formatted from its value.
void trace_line(uintptr_t block, int32_t size, const char* label, const char* file, int line) {
  char address[32];
  if (block)
    snprintf(address, sizeof address, "0x%" PRIxPTR, block);
  else
    snprintf(address, sizeof address, "(nil)");
  printf("%8s Time  %06d  Size %08d %s %11s at line %04i Total %08u \n", address, g_calls, size,
         label, file, line, g_total);
}

[[noreturn]] void refused(const char* wrapper, const char* file, int line) {
  printf("Error in %s called from %s at line %i: Cannot obtain new storage.\n", wrapper, file,
         line);
  fflush(stdout);
  StorStatReport();
  exit(-1);
}

// The common tail of ckmalloc and ckcalloc.
void track_new(void* p, int32_t size, const char* label, const char* file, int line) {
  ++g_calls;
  g_total += (uint32_t)size;
  add(reinterpret_cast<uintptr_t>(p), size);
  if (ck_trace_mem) trace_line(reinterpret_cast<uintptr_t>(p), size, label, file, line);
  if (counts_in_statistics(file)) StorStatAdd(size, 0);
}

}  // namespace

void* ckmalloc(int32_t size, const char* file, int line) {
  void* p = malloc((size_t)size);
  if (size > 0 && !p) refused("ckmalloc", file, line);
  if (tracking()) track_new(p, size, "malloc   from", file, line);
  return p;
}

void* ckcalloc(int32_t count, int32_t elsize, const char* file, int line) {
  void* p = calloc((size_t)count, (size_t)elsize);
  int64_t size = (int64_t)count * elsize;
  if (size > 0 && !p) refused("ckcalloc", file, line);
  if (tracking()) track_new(p, (int32_t)size, "calloc   from", file, line);
  return p;
}

void* ckrealloc(void* block, int32_t size, const char* file, int line) {
  uintptr_t old = reinterpret_cast<uintptr_t>(block);
  void* p = realloc(block, (size_t)size);
  if (size > 0 && !p) refused("ckrealloc", file, line);
  if (tracking()) {
    ++g_calls;
    int32_t old_size = 0;
    if (old && !remove(old, &old_size))
      printf("Warning in ckrealloc %11s at line %04i: Cannot find storage to release.\n", file,
             line);
    g_total -= (uint32_t)old_size;
    if (ck_trace_mem) trace_line(old, old_size, "realloc-freed", file, line);
    g_total += (uint32_t)size;
    add(reinterpret_cast<uintptr_t>(p), size);
    if (ck_trace_mem) trace_line(reinterpret_cast<uintptr_t>(p), size, "realloc-alloc", file, line);
    if (counts_in_statistics(file)) {
      if (size >= old_size)
        StorStatAdd(size - old_size, 0);
      else
        StorStatFree(old_size - size, 0);
    }
  }
  return p;
}

void ckfree(void* block, const char* file, int line) {
  if (!block) return;
  uintptr_t old = reinterpret_cast<uintptr_t>(block);
  free(block);
  if (!tracking()) return;
  ++g_calls;
  int32_t size = 0;
  if (!remove(old, &size))
    printf("Warning in ckfree %11s at line %04i: Cannot find storage to release.\n", file, line);
  g_total -= (uint32_t)size;
  if (ck_trace_mem) trace_line(old, size, "free     from", file, line);
  if (counts_in_statistics(file)) StorStatFree(size, 0);
}

void ck_trace_add(void* block, int32_t size) { add(reinterpret_cast<uintptr_t>(block), size); }

int ck_trace_remove(void* block, int32_t* size) {
  return remove(reinterpret_cast<uintptr_t>(block), size);
}
