// The semantic driver on trees built by hand.
#include <gtest/gtest.h>

#include "parser/spans.h"
#include "sema/semdrv.h"
#include "sema_testkit.h"

namespace {

using SemanticDriver = SemaTest;

TEST_F(SemanticDriver, EmptyPoolInitialisesTheTableOnly) {
  ast_next_cell = 0;
  // Clearing the head first proves that the value checked below was set by the driver and not left
  // over from the fixture.
  sym_word(EntityId(5), scope_f::scope_head) = 0;
  SemDrvAnalyzeUnit();
  EXPECT_EQ(sym_ent(EntityId(5), scope_f::scope_head), EntityId(148));
  EXPECT_EQ(semantic_position.line, -1);
  EXPECT_EQ(semantic_position.file, -1);
  EXPECT_EQ(only_message(), "");
}

TEST_F(SemanticDriver, BlockDataStatementsReportedOnceAndRemoved) {
  // Builds a CONTINUE statement whose span runs from a token in column 2 to the end-of-statement
  // token in column 7 of the given line.
  auto stmt = [](uint32_t line) {
    int32_t first = test_token("x", IDENTIFIER_TK, line, 2), last = test_token("", EOS_SYMBOL_TK, line, 7);
    return static_cast<int64_t>(test_node(AST_CONTINUE_STMT, {0, new_span(first, last)}));
  };
  int64_t a = stmt(2), b = stmt(3);
  uint32_t list = test_list({a, b});
  uint32_t part = new_ast_record(AST_PROGRAM_PART).raw();
  ast_cell(part + AF_program_part_ast_execution_part_construct_list) = static_cast<int32_t>(list);
  uint32_t unit = test_node(AST_BLOCKDATA_UNIT, {0, 0, part, 0, 0, 0});
  // Cell 0 holds the root of the tree, which is where the driver picks up the unit.
  ast_cell(0) = static_cast<int32_t>(unit);
  SemDrvAnalyzeUnit();
  // Two statements are in the list, yet a single message is expected for the whole part.
  EXPECT_EQ(only_message(), "5200 A BLOCK DATA unit must not contain executable statements.");
  // First, last and count must be cleared together, or the list would contradict itself.
  EXPECT_EQ(ast_cell(list + LIST_FIRST), 0);
  EXPECT_EQ(ast_cell(list + LIST_LAST), 0);
  EXPECT_EQ(ast_cell(list + LIST_COUNT), 0);
  // The unit's symref is its nameless BLOCKDATA scope entity.
  EntityId scope(ast_cell(unit + AF_unit_ast_symref));
  // An ASSERT, since the kind and name checks below make no sense without an entity.
  ASSERT_TRUE(scope);
  EXPECT_EQ(entity_kind(scope), BLOCKDATA_KIND);
  EXPECT_EQ(entity_name(scope), 0);
}

}  // namespace
