// Phase timers and storage statistics.
//
// A timer is one record per (name, path of running timers).  The records
// are kept in one table; a sorted index by name leads to the newest record
// of each name, and the records of one name are chained.  The storage
// counters of every running timer on the current path are charged with each
// allocation the allocators report.
#include "support/phasetimer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "support/trace.h"

namespace {

constexpr int kPathMax = 32;
constexpr int kRecordGrow = 50;
constexpr int kIndexGrow = 100;

struct PHASE_TIMER {
  uint32_t start_clock;
  int32_t accumulated;
  int32_t active;
  int32_t depth;
  uint8_t path[kPathMax];
  int32_t next_same_name;
  int32_t next_report;
  int32_t added[4];
  int32_t freed[4];
  const char* name;
  int32_t upon_entry;
};

struct NameEntry {
  char* name;
  int32_t newest;
};

PHASE_TIMER* g_records = nullptr;
int32_t g_record_count = 0;
int32_t g_record_cap = 0;

NameEntry* g_index = nullptr;
int32_t g_index_count = 0;
int32_t g_index_cap = 0;

uint8_t g_path[kPathMax];
int32_t g_depth = 0;
int32_t g_nesting = 0;

int32_t g_in_use = 0;
int32_t g_high_water = 0;
int32_t g_peak = -1;
int32_t g_abnf_total = 0;

// Reading the processor clock is a system call of about a microsecond, and
// some passes time every statement: it is read again only once a
// millisecond of wall time (a clock in the vDSO) has passed, which makes it
// a clock of millisecond ticks, finer than the report's hundredths.
uint32_t phase_clock() {
  static timespec last_read{};
  static uint32_t last = 0;
  static bool read = false;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t ns = (int64_t)(now.tv_sec - last_read.tv_sec) * 1000000000 + (now.tv_nsec - last_read.tv_nsec);
  if (!read || ns >= 1000000) {
    last = (uint32_t)clock();
    last_read = now;
    read = true;
  }
  return last;
}

int path_len(int32_t depth) { return depth < kPathMax ? depth : kPathMax; }


void* grow(void* p, size_t elsize, int32_t* cap, int32_t by) {
  void* q = realloc(p, elsize * (size_t)(*cap + by));
  if (!q) abort();
  *cap += by;
  return q;
}

}  // namespace

void PhaseTimerInit() {
  for (int32_t i = 0; i < g_index_count; ++i) free(g_index[i].name);
  free(g_index);
  g_index = nullptr;
  g_index_count = g_index_cap = 0;
  free(g_records);
  g_record_cap = 0;
  g_records = static_cast<PHASE_TIMER*>(grow(nullptr, sizeof(PHASE_TIMER), &g_record_cap,
                                             kRecordGrow));
  g_record_count = 0;
}

void PhaseTimerReset() {
  for (int32_t i = 0; i < g_record_count; ++i) {
    PHASE_TIMER& r = g_records[i];
    r.start_clock = 0;
    r.accumulated = 0;
    memset(r.added, 0, sizeof r.added);
    memset(r.freed, 0, sizeof r.freed);
  }
  g_peak = -1;
}

namespace {

// Whether a record is at depth d under the current path.
bool under_current_path(const PHASE_TIMER& t, int32_t d) {
  return t.depth == d && memcmp(t.path, g_path, (size_t)path_len(d)) == 0;
}

// The search of the record of a name at a depth under the current path,
// which makes the record when there is none.
int32_t search_record(const char* name, int32_t depth) {
  int32_t low = 0, high = g_index_count;
  int32_t hit = -1;
  while (low < high) {
    int32_t mid = (low + high) / 2;
    int c = strcmp(g_index[mid].name, name);  // unsigned bytes, prefix first
    if (c < 0)
      low = mid + 1;
    else if (c > 0)
      high = mid;
    else {
      hit = mid;
      break;
    }
  }
  int32_t d = depth < 0 ? 0 : depth;
  if (hit >= 0 && d <= kPathMax) {
    for (int32_t r = g_index[hit].newest; r != -1; r = g_records[r].next_same_name) {
      if (under_current_path(g_records[r], d)) return r;
    }
  }
  if (g_record_count == g_record_cap)
    g_records = static_cast<PHASE_TIMER*>(grow(g_records, sizeof(PHASE_TIMER), &g_record_cap,
                                               kRecordGrow));
  int32_t idx = g_record_count++;
  PHASE_TIMER& r = g_records[idx];
  memset(&r, 0, sizeof r);
  if (hit >= 0) {
    r.next_same_name = g_index[hit].newest;
    g_index[hit].newest = idx;
    r.name = g_index[hit].name;
  } else {
    if (g_index_count == g_index_cap)
      g_index = static_cast<NameEntry*>(grow(g_index, sizeof(NameEntry), &g_index_cap,
                                             kIndexGrow));
    memmove(&g_index[low + 1], &g_index[low], sizeof(NameEntry) * (size_t)(g_index_count - low));
    g_index[low].name = strdup(name);
    g_index[low].newest = idx;
    ++g_index_count;
    r.next_same_name = -1;
    r.name = g_index[low].name;
  }
  r.depth = d;
  memcpy(r.path, g_path, (size_t)path_len(d));
  r.upon_entry = g_in_use;
  r.next_report = -1;
  if (d > 0) {
    int32_t p = r.path[path_len(d) - 1];
    while (g_records[p].next_report != -1 && g_records[g_records[p].next_report].depth >= d)
      p = g_records[p].next_report;
    r.next_report = g_records[p].next_report;
    g_records[p].next_report = idx;
  }
  return idx;
}

// Whether record r is the one of a name at a depth under the current path
// (there is at most one such record).
bool record_matches(int32_t r, const char* name, int32_t d) {
  if (r < 0 || r >= g_record_count) return false;
  return under_current_path(g_records[r], d) && strcmp(g_records[r].name, name) == 0;
}

// The records found last, by the address of the name asked for and the
// depth: timers are started and stopped at a few places, some of them
// millions of times, and the search by name compares strings.  A slot is
// only a guess that record_matches checks, so it needs no reset.
constexpr int kFoundSlots = 64;
int32_t g_found[kFoundSlots];

}  // namespace

int32_t PhaseTimerFind(const char* name, int32_t depth) {
  if (!g_records) PhaseTimerInit();
  const int32_t d = depth < 0 ? 0 : depth;
  if (d > kPathMax) return search_record(name, depth);
  int32_t& slot = g_found[(((uintptr_t)name >> 2) ^ ((uintptr_t)d * 13u)) % kFoundSlots];
  if (!record_matches(slot, name, d)) slot = search_record(name, depth);
  return slot;
}

void PhaseTimerStart(const char* name) {
  // A timer started again while it is the innermost running one (recursion)
  // only counts the start; its time runs from the outer start to the outer
  // stop.
  int32_t r = -1;
  if (g_depth > 0 && g_depth <= kPathMax) {
    int32_t inner = g_path[g_depth - 1];
    if (inner < g_record_count && strcmp(g_records[inner].name, name) == 0 &&
        g_records[inner].active > 0)
      r = inner;
  }
  if (r < 0) r = PhaseTimerFind(name, g_depth);
  if (g_records[r].active == 0) {
    g_records[r].start_clock = phase_clock();
    g_path[g_depth < kPathMax - 1 ? g_depth : kPathMax - 1] = (uint8_t)r;
    ++g_depth;
  }
  ++g_records[r].active;
  ++g_nesting;
}

void PhaseTimerStop(const char* name) {
  uint32_t now = phase_clock();
  // Stopping a timer that is not running changes nothing.
  if (g_depth <= 0) return;
  int32_t r = PhaseTimerFind(name, g_depth - 1);
  PHASE_TIMER& t = g_records[r];
  if (t.active <= 0) return;
  if (--t.active <= 0) {
    t.accumulated += (int32_t)(now - t.start_clock);
    t.start_clock = 0;
    t.active = 0;
    --g_depth;
  }
  --g_nesting;
}

void PhaseTimerReport() {
  for (int32_t i = 0; g_record_count > 0 && i != -1; i = g_records[i].next_report) {
    const PHASE_TIMER& r = g_records[i];
    listing_printf("%-*s%s...", 5 * r.depth, "", r.name);
    for (int n = 30 - (int)strlen(r.name); n > 0; --n) listing_printf(".");
    listing_printf("%.2f\n", (double)r.accumulated / 1000000.0);
  }
}

void StorStatAdd(int32_t bytes, int32_t category) {
  if (category < 0 || category > 3) return;
  int n = path_len(g_depth);
  for (int i = 0; i < n; ++i)
    if (g_path[i] < g_record_count) g_records[g_path[i]].added[category] += bytes;
  g_in_use += bytes;
  if (g_in_use > g_high_water) {
    g_high_water = g_in_use;
    g_peak = n > 0 ? g_path[n - 1] : -1;
  }
}

void StorStatFree(int32_t bytes, int32_t category) {
  if (category < 0 || category > 3) return;
  int n = path_len(g_depth);
  for (int i = 0; i < n; ++i)
    if (g_path[i] < g_record_count) g_records[g_path[i]].freed[category] += bytes;
  g_in_use -= bytes;
}

void StorStatReport() {
  char rule[80];
  for (int i = 0; i < 79; ++i) rule[i] = (i % 2) ? '-' : '=';
  rule[79] = '\0';
  listing_printf("\n%s\n", rule);
  const char* head = "%-34s   %21s %21s %21s %10s\n";
  listing_printf(head, " ", " ", " ", "  qrlstor internal   ", "water mark");
  listing_printf(head, " ", " system malloc calls ", "user calls to qrlstor", " (tuning) statistics ",
                 " analysis ");
  listing_printf(head, " ", "---------------------", "---------------------",
                 "---------------------", "----------");
  listing_printf("%-34s   %10s %10s %10s %10s %10s %10s %10s\n", "Phase", "allocated", "freed",
                 "allocated", "freed", "overhead", "oversize", "upon entry");
  listing_printf("\n");
  for (int32_t i = 0; g_record_count > 0 && i != -1; i = g_records[i].next_report) {
    const PHASE_TIMER& r = g_records[i];
    listing_printf("%-*s%s...", 2 * r.depth, "", r.name);
    for (int n = 34 - (int)strlen(r.name) - 2 * r.depth; n > 0; --n) listing_printf(".");
    listing_printf("%10d %10d", r.added[0], r.freed[0]);
    listing_printf(" %10d %10d", r.added[1], r.freed[1]);
    listing_printf(" %10d %10d", r.added[2] - r.freed[2], r.added[3] - r.freed[3]);
    listing_printf(" %10d", r.upon_entry);
    if (i == g_peak) listing_printf(" << HWM = %d", g_high_water);
    listing_printf("\n");
  }
  listing_printf("\n");
  listing_printf("Note:  numbers reported under the column 'allocated' for 'user calls to qrlstor'\n");
  listing_printf("       represent aligned sizes.\n");
  if (g_peak == -1) listing_printf("HWM occurred in earlier compilation unit. HWM = %d\n", g_high_water);
  int32_t abnf = 0;
  if (g_record_count > 0)
    abnf = (g_records[0].added[0] - g_records[0].freed[0]) +
           (g_records[0].added[1] - g_records[0].freed[1]);
  g_abnf_total += abnf;
  listing_printf("\nAllocated_but_not_freed (ABNF) for this compilation unit = %d\n", abnf);
  listing_printf("ABNF for all units = %d\n", g_abnf_total);
  g_high_water = g_abnf_total;
  listing_flush();
}
