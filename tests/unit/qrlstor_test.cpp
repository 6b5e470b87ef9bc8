#include <gtest/gtest.h>

#include <cstring>

#include "support/qrlstor.h"

namespace {

class Lifetimes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  // Each test leaves the fixed lifetimes (1 to 11) as it found them, empty.
  void TearDown() override {
    for (int32_t lt = 1; lt < 12; ++lt) qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
  }
  int32_t fresh(uint32_t chunk = 4096) { return qrlCreateLifetime(chunk, __FILE__, __LINE__); }
  void release(int32_t lt) { qrlfreeLifetime(lt, 0, __FILE__, __LINE__); }
};

TEST_F(Lifetimes, FixedNames) {
  const char* names[] = {"undefined", "compilation", "fe",       "asti",  "asti_a", "asti_s",
                         "asti_t",    "asti_i",      "ivalbasa", "ddloc", "be",     "msg"};
  for (int i = 0; i < 12; ++i) EXPECT_STREQ(qrlLifetimeName(i), names[i]);
}

TEST_F(Lifetimes, ZeroSizeGivesNull) {
  int32_t lt = fresh();
  EXPECT_EQ(QRL_ALLOC(0, lt, "x"), nullptr);
  EXPECT_EQ(QRL_CALLOC(0, lt, "x"), nullptr);
  char* p = static_cast<char*>(QRL_ALLOC(16, lt, "x"));
  strcpy(p, "kept");
  EXPECT_EQ(QRL_REALLOC(p, 0, lt, "x"), nullptr);
  EXPECT_STREQ(p, "kept");  // the piece stays valid
  release(lt);
}

TEST_F(Lifetimes, PiecesAreEightAligned) {
  int32_t lt = fresh();
  char* a = static_cast<char*>(QRL_ALLOC(1, lt, "x"));
  char* b = static_cast<char*>(QRL_ALLOC(1, lt, "x"));
  EXPECT_EQ(b - a, 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  release(lt);
}

TEST_F(Lifetimes, OversizeRequestGetsChunkOfItsOwn) {
  int32_t lt = fresh();
  char* a = static_cast<char*>(QRL_ALLOC(8, lt, "x"));
  char* big = static_cast<char*>(QRL_ALLOC(5000, lt, "x"));
  char* b = static_cast<char*>(QRL_ALLOC(8, lt, "x"));
  EXPECT_EQ(b - a, 8);  // still cut from the chunk that was current
  memset(big, 1, 5000);
  release(lt);

  // In an empty lifetime the big chunk becomes current; the next small
  // request opens an ordinary chunk.
  lt = fresh();
  big = static_cast<char*>(QRL_ALLOC(5000, lt, "x"));
  a = static_cast<char*>(QRL_ALLOC(8, lt, "x"));
  b = static_cast<char*>(QRL_ALLOC(8, lt, "x"));
  EXPECT_EQ(b - a, 8);
  EXPECT_TRUE(a < big || a >= big + 5000);
  release(lt);
}

TEST_F(Lifetimes, ExactChunkSizeFillsOrdinaryChunk) {
  int32_t lt = fresh();
  char* a = static_cast<char*>(QRL_ALLOC(4096, lt, "x"));
  char* b = static_cast<char*>(QRL_ALLOC(8, lt, "x"));
  EXPECT_TRUE(b < a || b >= a + 4096);
  release(lt);
}

TEST_F(Lifetimes, ReallocCopiesOldContents) {
  int32_t lt = fresh();
  char* p = static_cast<char*>(QRL_REALLOC(nullptr, 16, lt, "x"));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) p[i] = (char)i;
  char* q = static_cast<char*>(QRL_REALLOC(p, 32, lt, "x"));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], (char)i);
  // Shrinking copies only the new size; a different lifetime is allowed.
  int32_t other = fresh();
  char* r = static_cast<char*>(QRL_REALLOC(q, 4, other, "x"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], (char)i);
  release(lt);
  release(other);
}

TEST_F(Lifetimes, NestedFrees) {
  // Fill every fixed lifetime, free one and see which are emptied: a
  // request in an emptied lifetime starts a new chunk, so two requests in
  // a row are 8 apart only if the first one opened a chunk... so look at
  // reuse instead: the lifetime allocator hands back freshly made chunks,
  // which we detect by writing a marker and checking the table of names.
  struct Case {
    int32_t freed;
    std::vector<int32_t> emptied;
  };
  const Case cases[] = {
      {LT_COMPILATION, {2, 3, 4, 5, 6, 7}},
      {LT_ASTI, {4, 5, 6, 7, 8}},
      {LT_FE, {}},
  };
  for (const Case& c : cases) {
    char* before[12] = {};
    for (int32_t lt = 1; lt < 12; ++lt) before[lt] = static_cast<char*>(QRL_ALLOC(8, lt, "x"));
    qrlfreeLifetime(c.freed, 0, __FILE__, __LINE__);
    for (int32_t lt = 1; lt < 12; ++lt) {
      if (lt == c.freed) continue;
      bool emptied = std::find(c.emptied.begin(), c.emptied.end(), lt) != c.emptied.end();
      char* next = static_cast<char*>(QRL_ALLOC(8, lt, "x"));
      // A lifetime that kept its chunk cuts the next piece right behind.
      EXPECT_EQ(next == before[lt] + 8, !emptied) << "freeing " << c.freed << " lifetime " << lt;
    }
  }
}

TEST_F(Lifetimes, FreeingLifetimeZeroReports) {
  testing::internal::CaptureStdout();
  qrlfreeLifetime(LT_UNDEFINED, 0, __FILE__, __LINE__);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("QUARLING COMPILER INTERNAL ERROR\n"), std::string::npos);
  EXPECT_NE(out.find("qrlfreeLifetime:  invalid lifetime.\n"), std::string::npos);
}

TEST_F(Lifetimes, UserSlotsGrowAndAreReused) {
  std::vector<int32_t> made;
  int32_t lt;
  while ((lt = fresh(300)) < 62) made.push_back(lt);
  EXPECT_EQ(lt, 62);
  EXPECT_STREQ(qrlLifetimeName(12), "user_0");
  EXPECT_STREQ(qrlLifetimeName(61), "user_49");
  EXPECT_STREQ(qrlLifetimeName(62), "user_50");
  release(20);
  EXPECT_EQ(fresh(1024), 20);
  for (int32_t m : made) release(m);
  release(lt);
}

TEST_F(Lifetimes, ResetReusesChunksOldestFirst) {
  int32_t lt = fresh(64);
  char* first = static_cast<char*>(QRL_ALLOC(64, lt, "x"));
  char* second = static_cast<char*>(QRL_ALLOC(64, lt, "x"));
  qrlResetLifetime(lt, __FILE__, __LINE__);
  EXPECT_EQ(QRL_ALLOC(64, lt, "x"), first);
  EXPECT_EQ(QRL_ALLOC(64, lt, "x"), second);
  // Another empty lifetime does not see the reset chunks.
  int32_t other = fresh(64);
  void* o = QRL_ALLOC(8, other, "x");
  EXPECT_NE(o, first);
  EXPECT_NE(o, second);
  release(lt);
  release(other);
}

}  // namespace
