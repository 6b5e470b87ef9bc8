/*
 * Checks the allocator that hands out AST nodes as runs of cells, numbered across blocks of
 * AST_BLOCK_CELLS. A node never straddles two blocks: one that does not fit starts the next block.
 * reset_ast starts a new unit by taking the count back to cell 1 and clearing the name table,
 * while blocks already allocated are kept for reuse. All of this is global state, so the fixture
 * resets it before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser_testkit.h"

namespace {
class AstPool : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_options();
    reset_ast();
  }
};
}  // namespace

TEST_F(AstPool, NullNodeFirstThenIndexOne) {
  // The null node takes cell 0, so the first node starts at 1 and, being 4 cells long, puts the
  // second at 5.
  EXPECT_EQ(ast_next_cell, 1u);
  EXPECT_EQ(ast_cell_limit, AST_BLOCK_CELLS);
  EXPECT_EQ(ast_cell(0), 0);
  EXPECT_EQ(new_ast_node(4, "name_ast"), 1u);
  EXPECT_EQ(new_ast_node(2, "list_node_ast"), 5u);
}

TEST_F(AstPool, NodeThatDoesNotFitStartsTheNextBlock) {
  // Leave 3 cells in block 0, then ask for 5.
  new_ast_node(AST_BLOCK_CELLS - 4, "big");
  // 1 + (AST_BLOCK_CELLS - 4) cells are used, which leaves three, too few for the next node.
  EXPECT_EQ(ast_next_cell, AST_BLOCK_CELLS - 3);
  uint32_t n = new_ast_node(5, "literal_ast");
  EXPECT_EQ(n, AST_BLOCK_CELLS);
  EXPECT_EQ(ast_next_cell, AST_BLOCK_CELLS + 5);
  EXPECT_EQ(ast_cell_limit, 2 * AST_BLOCK_CELLS);
  for (uint32_t i = AST_BLOCK_CELLS - 3; i < AST_BLOCK_CELLS; ++i) EXPECT_EQ(ast_cell(i), 0);
}

TEST_F(AstPool, NodeEndingAtTheLimitFits) {
  new_ast_node(AST_BLOCK_CELLS - 5, "big");
  uint32_t n = new_ast_node(4, "name_ast");
  // Exactly four cells are left and the node takes them all. The limit moves with the next
  // allocation, not when the block becomes full.
  EXPECT_EQ(n, AST_BLOCK_CELLS - 4);
  EXPECT_EQ(ast_next_cell, AST_BLOCK_CELLS);
  EXPECT_EQ(ast_cell_limit, AST_BLOCK_CELLS);
  ast_cell(n + 3) = 77;  // the last cell of the block
  EXPECT_EQ(new_ast_node(1, "star_ast"), AST_BLOCK_CELLS);
  EXPECT_EQ(ast_cell_limit, 2 * AST_BLOCK_CELLS);
}

TEST_F(AstPool, NextUnitSeesZeroedCells) {
  uint32_t far = 0;
  // With 65536 cells to a block, the halves start at 1, 65536 and 98304: the second would end one
  // cell past block 0. So far lies in block 1, and both blocks get dirtied.
  for (int i = 0; i < 3; ++i) far = new_ast_node(AST_BLOCK_CELLS / 2, "big");
  for (uint32_t i = 1; i < ast_next_cell; i += 997) ast_cell(i) = -1;
  ast_cell(far + 5) = 12345;
  uintptr_t block1 = ast_base[1];
  reset_ast();
  EXPECT_EQ(ast_next_cell, 1u);
  EXPECT_EQ(new_ast_node(3, "list_node_head_ast"), 1u);
  // Blocks come back into use zeroed, and without new allocation.
  new_ast_node(AST_BLOCK_CELLS - 4, "big");
  EXPECT_EQ(new_ast_node(AST_BLOCK_CELLS, "big"), AST_BLOCK_CELLS);
  EXPECT_EQ(ast_base[1], block1);
  // A stride of 997 samples both blocks instead of reading every cell.
  for (uint32_t i = 1; i < 2 * AST_BLOCK_CELLS; i += 997) EXPECT_EQ(ast_cell(i), 0) << i;
}

TEST_F(AstPool, BlockTableGrowsPast64Blocks) {
  // Keep a node in block 0 and one in block 63, then grow past 64 blocks.
  uint32_t early = new_ast_node(4, "name_ast");
  ast_cell(early + 3) = 42;
  uint32_t late = 0;
  for (int k = 1; k <= 63; ++k) late = new_ast_node(AST_BLOCK_CELLS, "big");
  // Each full node takes a block of its own, so the last starts block 63 and all 64 slots are in
  // use. One more block doubles the table.
  EXPECT_EQ(late, 63u * AST_BLOCK_CELLS);
  EXPECT_EQ(ast_base_slots, 64u);
  ast_cell(late + 9) = 43;
  uint32_t beyond = new_ast_node(AST_BLOCK_CELLS, "big");
  EXPECT_EQ(beyond, 64u * AST_BLOCK_CELLS);
  EXPECT_EQ(ast_base_slots, 128u);
  // Indexes handed out earlier must still reach their cells after the table has grown.
  EXPECT_EQ(ast_cell(early + 3), 42);
  EXPECT_EQ(ast_cell(late + 9), 43);
  reset_ast();
}

TEST_F(AstPool, AllocationTraceNamesEveryNode) {
  file_options.fe_dump_ast.value = 8;
  testing::internal::CaptureStdout();
  // Resetting inside the capture brings the null node's own line into the output.
  reset_ast();
  new_ast_node(5, "literal_ast");
  new_ast_node(AST_BLOCK_CELLS, "whole_block");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "*** Allocating 1 cells for \"null_ast\" starting at index 0\n"
            "*** Allocating 5 cells for \"literal_ast\" starting at index 1\n"
            "*** Allocating 65536 cells for \"whole_block\" starting at index 65536\n");
}

TEST_F(AstPool, NoTraceWithoutItsBit) {
  // 7 sets the bits 1, 2 and 4 and leaves out 8, the one that turns on the trace.
  file_options.fe_dump_ast.value = 7;
  testing::internal::CaptureStdout();
  new_ast_node(5, "literal_ast");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AstPool, ResetEmptiesTheNameTable) {
  name_count = 9;
  name_hash[17] = 4;
  reset_ast();
  // The empty table counts 1, not 0.
  EXPECT_EQ(name_count, 1);
  EXPECT_EQ(name_hash[17], 0);
}
