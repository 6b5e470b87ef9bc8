/*
 * Checks the circular doubly linked list by building small lists of integer keys and comparing
 * their order after each operation. The fixture creates a list in a fresh lifetime, fill appends
 * nodes to it, and keys reads them back while verifying the links and the count. The ring closes
 * through a sentinel that carries no key, so the walks stop there. The storage system must be
 * initialised before a lifetime is created, and the lifetime before a list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lnklist.h"
#include "support/qrlstor.h"

namespace {

// The link must stay the first member: the list hands out node pointers, and the casts to Item
// rely on both having the same address.
struct Item {
  LINKED_LIST_NODE link;
  int key;
};

int key(LINKED_LIST_NODE* n) { return reinterpret_cast<Item*>(n)->key; }

class LinkedList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override {
    lt_ = qrlCreateLifetime(1024, __FILE__, __LINE__);
    list_ = LnkListCreate(lt_);
  }
  // Swap and Sort replace list_ without deleting the old list; cleanup is left to the lifetime.
  void TearDown() override { qrlfreeLifetime(lt_, 0, __FILE__, __LINE__); }

  LINKED_LIST_NODE* node(int k) {
    // The size passed is that of the whole Item, so that the key has room behind the link. The
    // node is not on the list yet.
    LINKED_LIST_NODE* n = LnkListNewNode(list_, sizeof(Item));
    reinterpret_cast<Item*>(n)->key = k;
    return n;
  }
  std::vector<LINKED_LIST_NODE*> fill(std::initializer_list<int> keys) {
    std::vector<LINKED_LIST_NODE*> v;
    for (int k : keys) v.push_back(LnkListAppend(list_, node(k)));
    return v;
  }
  // The members' keys front to back, after checking that the ring is the
  // same walked both ways and holds the count.
  std::vector<int> keys() {
    std::vector<int> fwd, back;
    LINKED_LIST_NODE* s = list_->sentinel;
    // The limit of 100 ends the walk if broken links never lead back to the sentinel. A test list
    // must therefore stay below that length.
    for (LINKED_LIST_NODE* n = s->next; n != s && fwd.size() < 100; n = n->next) {
      // For the last node, next is the sentinel, so this also checks the sentinel's prev.
      EXPECT_EQ(n->next->prev, n);
      fwd.push_back(key(n));
    }
    for (LINKED_LIST_NODE* n = s->prev; n != s && back.size() < 100; n = n->prev)
      back.insert(back.begin(), key(n));
    EXPECT_EQ(fwd, back);
    EXPECT_EQ((int32_t)fwd.size(), LnkListCount(list_));
    return fwd;
  }
  int32_t lt_ = 0;
  LINKED_LIST* list_ = nullptr;
};

int key_is_even(LINKED_LIST_NODE* n) { return key(n) % 2 == 0; }
// With a constant answer, the result of a search depends only on its range and not on the keys.
int always(LINKED_LIST_NODE*) { return 1; }
int never(LINKED_LIST_NODE*) { return 0; }
// A negative result puts a first: keys 9 and 2 give 2 - 9 = -7, so 9 comes before 2.
int descending(LINKED_LIST_NODE* a, LINKED_LIST_NODE* b) { return key(b) - key(a); }

TEST_F(LinkedList, EmptyListAndEnds) {
  EXPECT_TRUE(LnkListIsEmpty(list_));
  EXPECT_EQ(list_->sentinel->next, list_->sentinel);
  EXPECT_EQ(list_->sentinel->prev, list_->sentinel);
  EXPECT_EQ(LnkListFirst(list_), nullptr);
  EXPECT_EQ(LnkListLast(list_), nullptr);
  EXPECT_EQ(LnkListPopFront(list_), nullptr);
  EXPECT_EQ(LnkListPopBack(list_), nullptr);

  auto n = fill({1, 2, 3});
  EXPECT_EQ(LnkListFirst(list_), n[0]);
  EXPECT_EQ(LnkListLast(list_), n[2]);
  EXPECT_EQ(LnkListNext(list_, n[0]), n[1]);
  // The raw link of the last node leads to the sentinel, but the function turns that into null.
  EXPECT_EQ(LnkListNext(list_, n[2]), nullptr);
  EXPECT_EQ(LnkListPrev(list_, n[1]), n[0]);
  EXPECT_EQ(LnkListPrev(list_, n[0]), nullptr);
}

TEST_F(LinkedList, InsertAndPop) {
  auto n = fill({2, 4});
  LnkListPrepend(list_, node(1));
  // n[1] holds key 4, so 3 goes in front of it and 5 behind it.
  LnkListInsertBefore(list_, node(3), n[1]);
  LnkListInsertAfter(list_, node(5), n[1]);
  EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3, 4, 5}));
  LINKED_LIST_NODE* f = LnkListPopFront(list_);
  LINKED_LIST_NODE* b = LnkListPopBack(list_);
  EXPECT_EQ(key(f), 1);
  EXPECT_EQ(key(b), 5);
  // Before the pop this link led to the node with key 2; a popped node must not point back into
  // the list.
  EXPECT_EQ(f->next, nullptr);
  EXPECT_EQ(b->prev, nullptr);
  EXPECT_EQ(keys(), (std::vector<int>{2, 3, 4}));
}

TEST_F(LinkedList, UnlinkThenRemoveKeepsCount) {
  auto n = fill({1, 2, 3});
  EXPECT_EQ(LnkListUnlink(list_, n[1]), n[1]);
  EXPECT_EQ(n[1]->next, nullptr);
  EXPECT_EQ(n[1]->prev, nullptr);
  EXPECT_EQ(keys(), (std::vector<int>{1, 3}));
  LnkListRemove(list_, n[1]);  // only released
  EXPECT_EQ(keys(), (std::vector<int>{1, 3}));
  LnkListRemove(list_, n[0]);  // still linked: taken out
  EXPECT_EQ(keys(), (std::vector<int>{3}));
}

TEST_F(LinkedList, UnlinkingAnUnlinkedNodeReports) {
  auto n = fill({1, 2});
  LnkListUnlink(list_, n[0]);
  testing::internal::CaptureStdout();
  // A node that is already off the list is reported on stdout and still returned, whereas
  // inserting next to it yields null and leaves the list as it was.
  EXPECT_EQ(LnkListUnlink(list_, n[0]), n[0]);
  EXPECT_EQ(LnkListInsertAfter(list_, node(9), n[0]), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("LnkListUnlink:  node not on the list.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LnkListInsertAfter:  node not on the list.\n"), std::string::npos);
  EXPECT_EQ(keys(), (std::vector<int>{2}));
}

TEST_F(LinkedList, Swap) {
  struct Case {
    std::initializer_list<int> start;
    int a, b;  // indexes of the nodes swapped
    std::vector<int> after;
  };
  const Case cases[] = {
      {{1, 2}, 0, 1, {2, 1}},              // first and last of two
      {{1, 2}, 1, 0, {2, 1}},
      {{1, 2, 3, 4}, 1, 2, {1, 3, 2, 4}},  // adjacent in the middle
      {{1, 2, 3, 4}, 2, 1, {1, 3, 2, 4}},
      {{1, 2, 3, 4}, 0, 3, {4, 2, 3, 1}},  // apart
      {{1, 2, 3, 4, 5}, 3, 1, {1, 4, 3, 2, 5}},
      {{1, 2, 3}, 1, 1, {1, 2, 3}},        // itself
  };
  for (const Case& c : cases) {
    // Each case starts on a new list, so nodes of the previous case do not show up in keys.
    list_ = LnkListCreate(lt_);
    auto n = fill(c.start);
    // The nodes change places and keep their keys: indexes 3 and 1 of 1 2 3 4 5 give 1 4 3 2 5.
    // The second node passed is returned, even when both are the same.
    EXPECT_EQ(LnkListSwap(list_, n[c.a], n[c.b]), n[c.b]);
    EXPECT_EQ(keys(), c.after) << "swap " << c.a << " " << c.b;
  }
}

TEST_F(LinkedList, FindForwardAndBackward) {
  auto n = fill({1, 3, 4, 5, 6});
  // The keys 1 and 3 fail and 4 is the first even one, so the search ends before it reaches 6.
  EXPECT_EQ(LnkListFind(list_, n[0], n[4], key_is_even), n[2]);
  EXPECT_EQ(LnkListFind(list_, n[0], n[1], key_is_even), nullptr);  // stops after the end node
  EXPECT_EQ(LnkListFind(list_, n[3], n[3], always), n[3]);           // tests only that node
  EXPECT_EQ(LnkListFind(list_, n[3], n[3], key_is_even), nullptr);
  EXPECT_EQ(LnkListFind(list_, n[3], n[0], never), nullptr);  // runs to the sentinel
  EXPECT_EQ(LnkListFind(list_, list_->sentinel, n[4], always), nullptr);
  // The start node is tested too: 6 is even and is found at once.
  EXPECT_EQ(LnkListFindBackward(list_, n[4], n[0], key_is_even), n[4]);
  EXPECT_EQ(LnkListFindBackward(list_, n[3], n[0], key_is_even), n[2]);
  EXPECT_EQ(LnkListFindBackward(list_, n[1], n[0], key_is_even), nullptr);
}

TEST_F(LinkedList, Sort) {
  struct Case {
    std::initializer_list<int> start;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{}, {}}, {{5}, {5}}, {{1, 2, 3}, {3, 2, 1}}, {{2, 9, 4, 9, 1, 7}, {9, 9, 7, 4, 2, 1}}};
  for (const Case& c : cases) {
    list_ = LnkListCreate(lt_);
    fill(c.start);
    LnkListSort(list_, descending);
    EXPECT_EQ(keys(), c.after);
    // An empty list has no front key, and its sentinel->next is the sentinel itself, which is not
    // an Item.
    if (!c.after.empty()) {
      EXPECT_EQ(key(list_->sentinel->next), c.after.front());
    }
  }
}

}  // namespace
