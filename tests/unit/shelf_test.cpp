/*
 * Checks the two growable containers, SHELF and STACK, whose storage is cut from a lifetime that
 * the fixture creates before each test and frees after it. Elements are reached through untyped
 * pointers: an append or push returns the address of a new zeroed element, and the test writes the
 * value through it. Growth can move the storage, so elements are fetched again by index or depth
 * afterwards. Misuse is reported on standard output and the call returns, which lets the tests
 * capture the text and then look at the container.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/qrlstor.h"
#include "support/shelf.h"

namespace {

class ShelfStack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override { lt_ = qrlCreateLifetime(4096, __FILE__, __LINE__); }
  void TearDown() override { qrlfreeLifetime(lt_, 0, __FILE__, __LINE__); }

  // Leaves the lifetime's chunk full of 0xAB bytes and empty again, so that
  // whatever is cut from it next starts out dirty.
  void dirty_lifetime() {
    // One allocation of the chunk's full size touches every byte. Without this the zero checks
    // could pass merely because fresh memory happened to be zero.
    void* p = QRL_ALLOC(4096, lt_, "x");
    memset(p, 0xAB, 4096);
    qrlResetLifetime(lt_, __FILE__, __LINE__);
  }
  int32_t lt_ = 0;
};

bool all_zero(const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

int is_seven(void* p) { return *static_cast<int*>(p) == 7; }
// Subtraction needs a difference that fits an int, which holds for the values 1 to 9 sorted here.
int cmp_int(const void* a, const void* b) {
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

std::vector<int> shelf_values(SHELF* s) {
  std::vector<int> v;
  for (int32_t i = 0; i < ShelfCount(s); ++i) v.push_back(*static_cast<int*>(ShelfGet(s, i)));
  return v;
}

TEST_F(ShelfStack, ShelfGrowsByIncrementAndZeroFillsNewElements) {
  dirty_lifetime();
  // Elements are four ints wide, and the test writes the first and last of them, so a move that
  // copied only part of an element would show.
  SHELF* s = ShelfCreate(4, sizeof(int) * 4, lt_);
  EXPECT_EQ(s->capacity, 4);
  for (int i = 0; i < 4; ++i) {
    int* e = static_cast<int*>(ShelfAppend(s));
    EXPECT_TRUE(all_zero(e, 16)) << "element " << i;
    e[0] = 100 + i;
    e[3] = -i;
  }
  EXPECT_EQ(s->capacity, 4);
  int* fifth = static_cast<int*>(ShelfAppend(s));
  // The capacity grows by the increment, 4 + 4, and not by doubling as a stack's does.
  EXPECT_EQ(s->capacity, 8);
  EXPECT_TRUE(all_zero(fifth, 16));
  for (int i = 0; i < 4; ++i) {  // the old elements moved with the storage
    int* e = static_cast<int*>(ShelfGet(s, i));
    EXPECT_EQ(e[0], 100 + i);
    EXPECT_EQ(e[3], -i);
  }
  EXPECT_EQ(ShelfCount(s), 5);
  EXPECT_FALSE(ShelfIsEmpty(s));
}

TEST_F(ShelfStack, ShelfGetBounds) {
  SHELF* s = ShelfCreate(2, sizeof(int), lt_);
  EXPECT_TRUE(ShelfIsEmpty(s));
  EXPECT_EQ(ShelfGet(s, 0), nullptr);
  for (int i = 0; i < 3; ++i) *static_cast<int*>(ShelfAppend(s)) = i;
  // Three appends at increment 2 give a capacity of 4, so index 3 lies inside the storage but past
  // the count. It is the count that bounds ShelfGet().
  EXPECT_EQ(ShelfGet(s, 3), nullptr);
  EXPECT_EQ(*static_cast<int*>(ShelfGet(s, 2)), 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ShelfGet(s, -1), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("QUARLING COMPILER INTERNAL ERROR\n", 0), 0u) << out;
}

TEST_F(ShelfStack, ShelfDeleteMovesFollowingDown) {
  struct Case {
    int32_t index;
    std::vector<int> after;
  };
  // Deletes the first, the middle and the last of 10, 11, 12; the last case has nothing to move
  // down.
  const Case cases[] = {{0, {11, 12}}, {1, {10, 12}}, {2, {10, 11}}};
  for (const Case& c : cases) {
    SHELF* s = ShelfCreate(2, sizeof(int), lt_);
    for (int v : {10, 11, 12}) *static_cast<int*>(ShelfAppend(s)) = v;
    ShelfDelete(s, c.index);
    EXPECT_EQ(shelf_values(s), c.after) << "deleting " << c.index;
  }
}

TEST_F(ShelfStack, ShelfDeleteOutOfRangeReportsAndKeepsShelf) {
  SHELF* s = ShelfCreate(2, sizeof(int), lt_);
  for (int v : {10, 11}) *static_cast<int*>(ShelfAppend(s)) = v;
  // Index 2 equals the count, the first index past the end. The report does not end the program,
  // so the contents can be compared afterwards.
  for (int32_t bad : {2, -1}) {
    testing::internal::CaptureStdout();
    ShelfDelete(s, bad);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("QUARLING COMPILER INTERNAL ERROR\n"), std::string::npos) << bad;
    EXPECT_NE(out.find("(!)Dummy kill\n"), std::string::npos);
  }
  EXPECT_EQ(shelf_values(s), (std::vector<int>{10, 11}));
}

TEST_F(ShelfStack, ShelfFindAndSort) {
  SHELF* s = ShelfCreate(3, sizeof(int), lt_);
  EXPECT_EQ(ShelfFind(s, is_seven), nullptr);
  for (int v : {9, 7, 3, 7, 1}) *static_cast<int*>(ShelfAppend(s)) = v;
  EXPECT_EQ(ShelfFind(s, is_seven), ShelfGet(s, 1));  // the first from index 0
  ShelfSort(s, cmp_int);
  EXPECT_EQ(shelf_values(s), (std::vector<int>{1, 3, 7, 7, 9}));
}

TEST_F(ShelfStack, ShelfCreateRaisesZeroIncrement) {
  testing::internal::CaptureStdout();
  SHELF* s = ShelfCreate(0, sizeof(int), lt_);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ShelfCreate:  increment 0 is less than 1.\n"), std::string::npos) << out;
  // Five appends make the shelf grow several times, which an increment left at 0 could never do.
  for (int i = 0; i < 5; ++i) *static_cast<int*>(ShelfAppend(s)) = i;
  EXPECT_EQ(shelf_values(s), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ShelfStack, StackDoublesItsCapacity) {
  dirty_lifetime();
  STACK* st = StackCreate(2, 12, lt_);
  // The capacity doubles only when a push finds the stack full: push 3 takes it from 2 to 4, push
  // 5 to 8 and push 9 to 16.
  const int32_t capacity_after_push[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
  int n = 0;
  for (int32_t expected : capacity_after_push) {
    int* e = static_cast<int*>(StackPush(st));
    EXPECT_TRUE(all_zero(e, 12)) << "push " << n;
    e[0] = n++;
    EXPECT_EQ(st->capacity, expected) << "push " << n;
  }
  // Depth 1 is the top. With n = 9, value 8 is found at depth 1 and value 0 at depth 9.
  for (int i = 0; i < n; ++i) EXPECT_EQ(*static_cast<int*>(StackPeek(st, n - i)), i);
}

TEST_F(ShelfStack, StackPeekPopAndSearch) {
  STACK* st = StackCreate(1, sizeof(int), lt_);
  EXPECT_TRUE(StackIsEmpty(st));
  EXPECT_EQ(StackPop(st), nullptr);
  EXPECT_EQ(StackCount(st), 0);
  for (int v : {7, 5, 7, 3}) *static_cast<int*>(StackPush(st)) = v;  // 3 on top
  struct Peek {
    int32_t depth;
    int value;  // -1: NULL
  };
  for (Peek p : {Peek{1, 3}, Peek{2, 7}, Peek{4, 7}, Peek{5, -1}}) {
    int* e = static_cast<int*>(StackPeek(st, p.depth));
    if (p.value < 0)
      EXPECT_EQ(e, nullptr) << p.depth;
    else
      EXPECT_EQ(e ? *e : -1, p.value) << p.depth;
  }
  // The value 7 is at depths 2 and 4; the search must give the upper one.
  EXPECT_EQ(StackSearch(st, is_seven), StackPeek(st, 2));  // from the top down
  int* top = static_cast<int*>(StackPop(st));
  EXPECT_EQ(*top, 3);  // still readable until the next push
  EXPECT_EQ(StackCount(st), 3);
}

TEST_F(ShelfStack, StackPopN) {
  struct Case {
    int32_t n;
    int32_t count_after;
    int lowest_popped;
  };
  // The result points at the deepest element popped: popping 3 of 10, 20, 30, 40 leaves 10 and
  // returns 20. A request for 9 is cut down to the 4 present.
  const Case cases[] = {{1, 3, 40}, {3, 1, 20}, {4, 0, 10}, {9, 0, 10}};
  for (const Case& c : cases) {
    STACK* st = StackCreate(2, sizeof(int), lt_);
    for (int v : {10, 20, 30, 40}) *static_cast<int*>(StackPush(st)) = v;
    int* e = static_cast<int*>(StackPopN(st, c.n));
    ASSERT_NE(e, nullptr) << c.n;
    EXPECT_EQ(*e, c.lowest_popped) << c.n;
    EXPECT_EQ(StackCount(st), c.count_after) << c.n;
    // Empties what the first pop left, and returns NULL only if that was nothing already.
    EXPECT_EQ(StackPopN(st, 9) == nullptr, c.count_after == 0);
    EXPECT_EQ(StackPopN(st, 1), nullptr);  // empty now
  }
}

}  // namespace
