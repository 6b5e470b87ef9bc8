// Typed 32-bit handles and the parts of a source position word.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/handles.h"
#include "parser/nodes.h"
#include "support/handle.h"

namespace {

// Each kind is exactly its 32-bit index and can stand in a 32-bit cell.
template <class H>
constexpr bool is_cell_sized() {
  return sizeof(H) == 4 && alignof(H) == 4 && std::is_trivially_copyable_v<H> &&
         std::is_standard_layout_v<H> && std::is_trivially_default_constructible_v<H>;
}
static_assert(is_cell_sized<NodeId>() && is_cell_sized<ListId>() && is_cell_sized<LinkId>() &&
              is_cell_sized<NameId>() && is_cell_sized<TokenId>());

// No kind converts into another, nor to or from a bare integer implicitly.
static_assert(!std::is_convertible_v<NodeId, TokenId> && !std::is_convertible_v<TokenId, NodeId>);
static_assert(!std::is_convertible_v<NodeId, ListId> && !std::is_convertible_v<ListId, NodeId>);
static_assert(!std::is_convertible_v<ListId, LinkId> && !std::is_convertible_v<NameId, TokenId>);
static_assert(!std::is_convertible_v<uint32_t, NodeId> && !std::is_convertible_v<int, TokenId>);
static_assert(!std::is_convertible_v<NodeId, uint32_t> && !std::is_convertible_v<TokenId, bool>);
static_assert(!std::is_constructible_v<NodeId, TokenId> &&
              !std::is_constructible_v<ListId, NodeId>);
static_assert(std::is_constructible_v<NodeId, uint32_t> && std::is_constructible_v<bool, NodeId>);
// A handle that a call returns cannot be written into.
static_assert(!std::is_assignable_v<NodeId&&, NodeId> && std::is_assignable_v<NodeId&, NodeId>);
// Different kinds do not compare with each other.
static_assert(!std::equality_comparable_with<NodeId, TokenId>);
static_assert(!std::equality_comparable_with<NodeId, uint32_t>);

// The typed fields of the catalogue carry the type of what they hold.
static_assert(std::is_same_v<decltype(FLD_name_ast_token), const AstField<TokenId>>);
static_assert(std::is_same_v<decltype(FLD_label_ast_stmt), const AstField<NodeId>>);
static_assert(std::is_same_v<decltype(FLD_program_part_ast_use_stmt_list), const AstField<ListId>>);
static_assert(std::is_same_v<decltype(FLD_name_ast_symref), const AstField<int32_t>>);
static_assert(FLD_do_construct_ast_loop_control.cell == AF_do_construct_ast_loop_control);

// The node makers and the typed fields take each kind only where it belongs.
static_assert(std::is_invocable_v<decltype(new_statement_node), int32_t, NodeId, TokenId, TokenId>);
static_assert(
    !std::is_invocable_v<decltype(new_statement_node), int32_t, TokenId, NodeId, TokenId>);
static_assert(
    !std::is_invocable_v<decltype(new_statement_node), int32_t, uint32_t, int32_t, int32_t>);
static_assert(!std::is_invocable_v<decltype(list_append), ListId, TokenId>);
static_assert(!std::is_invocable_v<decltype(list_append), NodeId, NodeId>);
template <class V>
constexpr bool can_set_label_stmt = requires(NodeId n, V v) {
  set_field(n, FLD_label_ast_stmt, v);
};
template <class V>
constexpr bool can_set_use_list = requires(NodeId n, V v) {
  set_field(n, FLD_program_part_ast_use_stmt_list, v);
};
static_assert(can_set_label_stmt<NodeId> && !can_set_label_stmt<TokenId> &&
              !can_set_label_stmt<int>);
static_assert(can_set_use_list<ListId> && !can_set_use_list<NodeId>);
static_assert(std::is_same_v<decltype(get_field(NodeId(), FLD_name_ast_token)), TokenId>);

TEST(Handles, NullValueAndIndex) {
  NodeId none{};
  EXPECT_TRUE(none.is_null());
  EXPECT_FALSE(static_cast<bool>(none));
  EXPECT_EQ(none, NO_NODE);
  EXPECT_EQ(NodeId::null(), NO_NODE);
  EXPECT_EQ(NO_TOKEN.raw(), 0u);
  NodeId n(70000);
  EXPECT_FALSE(n.is_null());
  EXPECT_TRUE(static_cast<bool>(n));
  EXPECT_EQ(n.index(), 70000u);
  EXPECT_EQ(n.raw(), 70000u);
  EXPECT_EQ(n.word(), 70000);
}

TEST(Handles, WordsRoundTripThroughCells) {
  // The 32-bit word is kept bit for bit, the top bit included.
  for (int32_t w : {0, 1, 65535, 65536, 0x7fffffff, -1, INT32_MIN}) {
    EXPECT_EQ(ListId::from_word(w).word(), w);
    EXPECT_EQ(TokenId::from_word(w).raw(), static_cast<uint32_t>(w));
  }
  NodeId cells[3] = {NodeId(5), NodeId(9), NO_NODE};
  uint32_t words[3];
  static_assert(sizeof cells == sizeof words);
  memcpy(words, cells, sizeof words);
  EXPECT_EQ(words[0], 5u);
  EXPECT_EQ(words[1], 9u);
  EXPECT_EQ(words[2], 0u);
}

TEST(Handles, ComparisonsOrderByIndex) {
  EXPECT_EQ(NodeId(3), NodeId(3));
  EXPECT_NE(NodeId(3), NodeId(4));
  EXPECT_LT(NodeId(3), NodeId(4));
  EXPECT_GT(ListId(0x80000000u), ListId(1));  // unsigned order
  EXPECT_LE(NameId(2), NameId(2));
}

TEST(Handles, TokensStepToTheirNeighbours) {
  TokenId t(10);
  EXPECT_EQ(t + 1, TokenId(11));
  EXPECT_EQ(t - 3, TokenId(7));
  EXPECT_EQ((t + 5) - 5, t);
}

TEST(Positions, LineAndColumn) {
  struct Case {
    uint32_t line, column, word;
  };
  const Case cases[] = {
      {1, 1, 0x101},
      {7, 12, 7u << 8 | 12},
      {0, 0, 0},
      {0xffffff, 255, 0xffffffffu},  // the largest line and column
      {1234567, 200, 1234567u << 8 | 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_pos(c.line, c.column), c.word) << c.line << ":" << c.column;
    EXPECT_EQ(pos_line(c.word), c.line);
    EXPECT_EQ(pos_column(c.word), c.column);
  }
  // A column keeps to its 8 bits and never reaches the line.
  EXPECT_EQ(make_pos(3, 256), make_pos(3, 0));
  EXPECT_EQ(pos_line(make_pos(3, 0x1ff)), 3u);
}

}  // namespace
