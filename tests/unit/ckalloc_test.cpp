#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/phasetimer.h"
#include "support/qrlstor.h"
#include "test_util.h"

#ifdef __SANITIZE_ADDRESS__
// Under the address sanitizer a refused request would stop the run in the
// sanitizer; let the allocator return NULL as the plain one does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// Turns the tracing switches on for one test and off again afterwards.
struct Tracing {
  Tracing(int32_t mem, int32_t storage, int32_t pv = 0) {
    ck_trace_mem = mem;
    ck_trace_storage = storage;
    ck_trace_pv = pv;
  }
  ~Tracing() { ck_trace_mem = ck_trace_storage = ck_trace_pv = 0; }
};

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l + "\n");
  return v;
}

std::string address(const void* p) {
  char a[32], b[40];
  snprintf(a, sizeof a, "%p", p);
  snprintf(b, sizeof b, "%8s", a);
  return b;
}

std::string trace(const void* p, int time, int size, const char* label, const char* file, int line,
                  unsigned total) {
  char buf[256];
  snprintf(buf, sizeof buf, "%s Time  %06d  Size %08d %s %11s at line %04i Total %08u \n",
           address(p).c_str(), time, size, label, file, line, total);
  return buf;
}

// The call counter and running total as the first trace line of a test
// shows them, so that the expectations do not depend on earlier tests.
struct Counters {
  int time;
  unsigned total;
};
Counters parse(const std::string& line) {
  Counters c{};
  const char* t = strstr(line.c_str(), "Time  ");
  const char* s = strstr(line.c_str(), "Total ");
  if (t) c.time = atoi(t + 6);
  if (s) c.total = (unsigned)strtoul(s + 6, nullptr, 10);
  return c;
}

TEST(TrackedHeap, TraceLinesOfEachWrapper) {
  Tracing on(1, 0);
  testing::internal::CaptureStdout();
  void* a = ckmalloc(100, "hilstg.cpp", 12);
  void* b = ckcalloc(4, 10, "hilstg.cpp", 13);
  void* a2 = ckrealloc(a, 40, "ddboxc.cpp", 7);
  void* n = ckrealloc(nullptr, 16, "ddboxc.cpp", 8);
  ckfree(b, "trmain.cpp", 1234);
  ckfree(a2, "trmain.cpp", 5);
  ckfree(n, "trmain.cpp", 6);
  std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(out.size(), 9u);
  Counters c = parse(out[0]);
  int t = c.time;
  unsigned base = c.total - 100;
  std::vector<std::string> expected = {
      trace(a, t, 100, "malloc   from", "hilstg.cpp", 12, base + 100),
      trace(b, t + 1, 40, "calloc   from", "hilstg.cpp", 13, base + 140),
      trace(a, t + 2, 100, "realloc-freed", "ddboxc.cpp", 7, base + 40),
      trace(a2, t + 2, 40, "realloc-alloc", "ddboxc.cpp", 7, base + 80),
      trace(nullptr, t + 3, 0, "realloc-freed", "ddboxc.cpp", 8, base + 80),
      trace(n, t + 3, 16, "realloc-alloc", "ddboxc.cpp", 8, base + 96),
      trace(b, t + 4, 40, "free     from", "trmain.cpp", 1234, base + 56),
      trace(a2, t + 5, 40, "free     from", "trmain.cpp", 5, base + 16),
      trace(n, t + 6, 16, "free     from", "trmain.cpp", 6, base),
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(out[i], expected[i]) << "line " << i;
  // The layout spelled out once, independent of the helper above.
  char numbers[64];
  snprintf(numbers, sizeof numbers, "%06d|%08u", t, base + 100);
  std::string n0(numbers);
  EXPECT_EQ(out[0], address(a) + " Time  " + n0.substr(0, 6) +
                        "  Size 00000100 malloc   from  hilstg.cpp at line 0012 Total " +
                        n0.substr(7) + " \n");
}

TEST(TrackedHeap, ZeroBytesAndNullFree) {
  Tracing on(1, 0);
  void* p = ckmalloc(0, "a.cpp", 1);  // never a failure, whatever malloc gives
  void* q = ckcalloc(0, 8, "a.cpp", 2);
  ckfree(p, "a.cpp", 3);
  ckfree(q, "a.cpp", 4);
  testing::internal::CaptureStdout();
  ckfree(nullptr, "a.cpp", 5);  // ignored: no line, not counted
  void* r = ckmalloc(8, "a.cpp", 6);
  void* s = ckmalloc(8, "a.cpp", 7);
  std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(parse(out[1]).time, parse(out[0]).time + 1);
  ckfree(r, "a.cpp", 8);
  ckfree(s, "a.cpp", 9);
}

TEST(TrackedHeap, ReleasingAnUntrackedBlockWarns) {
  void* before = ckmalloc(64, "early.cpp", 1);  // made while tracing is off
  void* grown = ckmalloc(32, "early.cpp", 2);
  Tracing on(1, 0);
  testing::internal::CaptureStdout();
  void* probe = ckmalloc(8, "x.cpp", 1);
  ckfree(before, "ipadrv.cpp", 77);
  grown = ckrealloc(grown, 48, "ipadrv.cpp", 78);
  ckfree(probe, "x.cpp", 2);
  ckfree(grown, "x.cpp", 3);
  std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(out.size(), 8u);
  unsigned total = parse(out[0]).total;
  EXPECT_EQ(out[1], "Warning in ckfree  ipadrv.cpp at line 0077: Cannot find storage to release.\n");
  EXPECT_EQ(parse(out[2]).total, total);  // nothing taken off
  EXPECT_NE(out[2].find("Size 00000000 free     from"), std::string::npos);
  EXPECT_EQ(out[3],
            "Warning in ckrealloc  ipadrv.cpp at line 0078: Cannot find storage to release.\n");
  EXPECT_NE(out[4].find("Size 00000000 realloc-freed"), std::string::npos);
  EXPECT_EQ(parse(out[5]).total, total + 48);
}

// The category-0 columns of the "Compiler" line of the storage report.
std::pair<long, long> category0(const std::string& report) {
  for (const std::string& l : lines_of(report)) {
    if (l.rfind("Compiler...", 0) != 0) continue;
    long added = 0, freed = 0;
    sscanf(l.c_str() + 37, "%ld %ld", &added, &freed);
    return {added, freed};
  }
  ADD_FAILURE() << "no Compiler line in\n" << report;
  return {-1, -1};
}

TEST(TrackedHeap, StatisticsOfCategoryZero) {
  struct Case {
    const char* file;
    long added, freed;  // category 0 after malloc 100 and realloc to 40
  };
  const Case cases[] = {{"scwhere.cpp", 100, 60}, {"qrlstor.c", 0, 0}, {"qrlstor.cpp", 100, 60}};
  for (const Case& c : cases) {
    ListingCapture cap;
    PhaseTimerInit();
    PhaseTimerReset();
    PhaseTimerStart("Compiler");
    std::vector<std::string> out;
    {
      Tracing on(1, 1);
      testing::internal::CaptureStdout();
      void* p = ckmalloc(100, c.file, 1);
      p = ckrealloc(p, 40, c.file, 2);
      PhaseTimerStop("Compiler");
      StorStatReport();
      EXPECT_EQ(category0(cap.text()), std::make_pair(c.added, c.freed)) << c.file;
      PhaseTimerStart("Compiler");
      p = ckrealloc(p, 70, c.file, 3);
      ckfree(p, c.file, 4);
      out = lines_of(testing::internal::GetCapturedStdout());
    }
    ASSERT_EQ(out.size(), 6u) << testing::PrintToString(out);
    PhaseTimerStop("Compiler");
    ListingCapture end;
    StorStatReport();
    // The growing realloc adds 30, the free takes 70 off.
    EXPECT_EQ(category0(end.text()),
              c.added ? std::make_pair(130L, 130L) : std::make_pair(0L, 0L)) << c.file;
    // The running total moves the same whether or not the statistics see it.
    unsigned t = parse(out[0]).total;
    EXPECT_EQ(parse(out[2]).total, t - 60);
    EXPECT_EQ(parse(out[4]).total, t - 30);
    EXPECT_EQ(parse(out[5]).total, t - 100);
  }
}

TEST(TrackedHeap, BucketEntriesCanChangeOrderOnRemoval) {
  // Addresses 0x10000, 0x10000 + 1000 k, ... share a bucket; they are never
  // dereferenced.
  std::vector<void*> blocks;
  for (int k = 0; k < 15; ++k) blocks.push_back(reinterpret_cast<void*>(0x10000 + 1000 * k));
  for (int k = 0; k < 15; ++k) ck_trace_add(blocks[k], 100 + k);
  ck_trace_add(nullptr, 0);  // not recorded
  int32_t size = -1;
  EXPECT_EQ(ck_trace_remove(nullptr, &size), 0);
  EXPECT_EQ(size, 0);
  // Remove from the middle (the last entry takes its place), then all.
  for (int k : {3, 0, 14, 7, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13}) {
    EXPECT_EQ(ck_trace_remove(blocks[k], &size), 1) << k;
    EXPECT_EQ(size, 100 + k);
    EXPECT_EQ(ck_trace_remove(blocks[k], &size), 0) << k;
  }
}

TEST(TrackedHeap, RefusedRequestEndsTheRun) {
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the message goes to standard output
        ckcalloc(INT32_MAX, INT32_MAX, "sadrv.cpp", 42);
      },
      testing::ExitedWithCode(255),
      "Error in ckcalloc called from sadrv.cpp at line 42: Cannot obtain new storage.\n");
}

}  // namespace
