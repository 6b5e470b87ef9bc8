/*
 * Checks the linked lists that the parser builds out of AST cells, addressed by cell index instead
 * of pointer. A list is a head holding a count and the indexes of its first and last links, and
 * each link holds an element and the index of the next one. The helpers read these cells directly,
 * so a wrong count or tail shows even when a walk from the front looks right. The cells are global
 * state, which the fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "handle_compat.h"
#include "parser/astlist.h"
#include "parser/astpool.h"
#include "parser_testkit.h"

namespace {
std::vector<int32_t> elements(uint32_t list) {
  // Index 0 means no list and also ends the chain, so an absent list and an empty one both give an
  // empty vector.
  std::vector<int32_t> v;
  if (list == 0) return v;
  for (uint32_t l = ast_cell(list + LIST_FIRST); l; l = ast_cell(l + LINK_NEXT))
    v.push_back(ast_cell(l + LINK_ELEMENT));
  return v;
}
int32_t count(uint32_t list) { return ast_cell(list + LIST_COUNT); }
// Goes through the head's tail index instead of walking, which exposes a stale tail. The list must
// have an element.
uint32_t last_element(uint32_t list) {
  return ast_cell(ast_cell(list + LIST_LAST) + LINK_ELEMENT);
}
// Starts from a real head, so no elements give an empty list and not index 0.
uint32_t make(std::vector<int32_t> v) {
  uint32_t l = new_list_head().raw();
  for (int32_t x : v) l = list_append(l, x);
  return l;
}

class AstList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Options come first because reset_ast itself allocates and obeys the trace option.
    reset_test_options();
    reset_ast();
  }
};
}  // namespace

TEST_F(AstList, AppendMakesTheHead) {
  uint32_t l = list_append(0, 11);
  ASSERT_NE(l, 0u);
  EXPECT_EQ(elements(l), (std::vector<int32_t>{11}));
  l = list_append(list_append(l, 12), 13);
  EXPECT_EQ(count(l), 3);
  EXPECT_EQ(last_element(l), 13u);
  EXPECT_EQ(elements(l), (std::vector<int32_t>{11, 12, 13}));
}

TEST_F(AstList, PrependOnEmptySetsFirstAndLast) {
  uint32_t l = list_prepend(new_list_head().raw(), 5);
  EXPECT_NE(ast_cell(l + LIST_FIRST), 0);
  EXPECT_EQ(ast_cell(l + LIST_FIRST), ast_cell(l + LIST_LAST));
  l = list_prepend(l, 4);
  EXPECT_EQ(elements(l), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(last_element(l), 5u);
}

TEST_F(AstList, AppendIfAnyAndFirstFields) {
  uint32_t l = list_append_if_any(0, 0);
  ASSERT_NE(l, 0u);
  EXPECT_EQ(count(l), 0);
  l = list_append_if_any(l, 7);
  EXPECT_EQ(elements(l), (std::vector<int32_t>{7}));

  uint32_t with = new_ast_node(4, "name_ast");
  // Cell 1 is the field that the first-field calls read; in the other node it stays 0 and adds no
  // element.
  ast_cell(with + 1) = 99;
  uint32_t without = new_ast_node(4, "name_ast");
  uint32_t e = list_append_first_field(0, without);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(count(e), 0);
  EXPECT_EQ(elements(list_append_first_field(make({1}), with)), (std::vector<int32_t>{1, 99}));
  EXPECT_EQ(elements(list_prepend_first_field(make({1}), with)), (std::vector<int32_t>{99, 1}));
  EXPECT_EQ(count(list_prepend_first_field(0, without)), 0);
}

TEST_F(AstList, ConcatCases) {
  uint32_t both_absent = list_concat(0, 0);
  ASSERT_NE(both_absent, 0u);
  EXPECT_EQ(count(both_absent), 0);

  uint32_t l = make({1, 2});
  EXPECT_EQ(list_concat(l, new_list_head().raw()), l);
  EXPECT_EQ(list_concat(new_list_head().raw(), l), l);
  EXPECT_EQ(list_concat(0, l), l);
  EXPECT_EQ(list_concat(l, 0), l);

  uint32_t a = make({1, 2});
  uint32_t b = make({3, 4, 5});
  // The first head takes over the elements of the second: 2 + 3 = 5, and the tail moves on to 5.
  EXPECT_EQ(list_concat(a, b), a);
  EXPECT_EQ(elements(a), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(count(a), 5);
  EXPECT_EQ(last_element(a), 5u);
}

TEST_F(AstList, ReverseKeepsHeadAndCount) {
  uint32_t l = make({1, 2, 3});
  uint32_t first_link = ast_cell(l + LIST_FIRST);
  list_reverse(l);
  EXPECT_EQ(elements(l), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(count(l), 3);
  // The old first link becomes the tail, so its next index must be cleared or a walk would never
  // end.
  EXPECT_EQ((uint32_t)ast_cell(l + LIST_LAST), first_link);
  EXPECT_EQ(ast_cell(first_link + LINK_NEXT), 0);

  uint32_t one = make({9});
  list_reverse(one);
  EXPECT_EQ(elements(one), (std::vector<int32_t>{9}));
  uint32_t none = new_list_head().raw();
  list_reverse(none);
  EXPECT_EQ(count(none), 0);
}

TEST_F(AstList, ListsAllocateUnderTheirRecordNames) {
  file_options.fe_dump_ast.value = 8;
  testing::internal::CaptureStdout();
  // The head takes cells 1 to 3, so the link starts at 4.
  list_append(0, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "*** Allocating 3 cells for \"list_node_head_ast\" starting at index 1\n"
            "*** Allocating 2 cells for \"list_node_ast\" starting at index 4\n");
}
