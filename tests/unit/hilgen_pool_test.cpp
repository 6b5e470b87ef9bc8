// The per-unit translation state, the alias pool and the HIL unit table.
#include <gtest/gtest.h>

#include "hil/hilcom.h"
#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hilgen/astgen.h"
#include "hilgen/genunit.h"
#include "hilgen/hgstate.h"
#include "hilgen/hilgen.h"

namespace {

// init_gen_unit creates the pool and gen_alias_sets frees it, so the two must come in pairs. The
// assignment then resets the remaining state for the next test.
struct AliasPool : ::testing::Test {
  void SetUp() override { init_gen_unit(); }
  void TearDown() override {
    gen_alias_sets();
    gen_unit = GenUnitState();
  }
};

TEST_F(AliasPool, ANewUnitHasItsThreeEmptySetHeads) {
  EXPECT_EQ(gen_unit.persistent_defined_set, 0u);
  EXPECT_EQ(gen_unit.defined_set, 1u);
  EXPECT_EQ(gen_unit.dummy_arg_set, 2u);
  // The set heads are pool records themselves and take 0, 1 and 2, so the first member gets record
  // 3. Index 0 is thus a valid head, while as a link in a member chain it means the end.
  EXPECT_EQ(gen_unit.pool_next, 3u);
  EXPECT_EQ(gen_unit.pool_capacity, 8192u);
  for (uint32_t h = 0; h < 3; ++h) {
    EXPECT_EQ(alias_pool_at(h).w[0], 0u);
    EXPECT_EQ(alias_pool_at(h).w[1], 0u);
    EXPECT_EQ(alias_pool_at(h).w[2], 0u);
  }
}

TEST_F(AliasPool, AddKeepsASetWithoutDuplicatesOrZero) {
  uint32_t h = gen_unit.defined_set;
  EXPECT_EQ(alias_pool_add(7, h), 1);
  EXPECT_EQ(alias_pool_add(9, h), 1);
  EXPECT_EQ(alias_pool_add(7, h), 0);
  EXPECT_EQ(alias_pool_add(0, h), 0);
  // Of the four calls only the first 7 and the 9 were stored. In a head, w[0] is the number of
  // members and w[1] the record of the first one.
  EXPECT_EQ(alias_pool_at(h).w[0], 2u);
  uint32_t first = alias_pool_at(h).w[1];
  EXPECT_EQ(alias_pool_at(first).w[0], 9u);  // the newest member comes first
  EXPECT_EQ(alias_pool_contains(first, 7), 1);
  EXPECT_EQ(alias_pool_contains(first, 8), 0);
  EXPECT_EQ(alias_pool_contains(0, 7), 0);
}

TEST_F(AliasPool, The8193rdRecordGrowsThePoolAndKeepsTheRecords) {
  uint32_t h = gen_unit.dummy_arg_set;
  // Adds the values 1, 2, 3 and so on until records 0 to 8191 are taken; the next allocation is
  // the one that must grow the pool.
  for (uint32_t v = 1; gen_unit.pool_next < 8192; ++v) ASSERT_EQ(alias_pool_add(v, h), 1);
  EXPECT_EQ(gen_unit.pool_capacity, 8192u);
  uint32_t count = alias_pool_at(h).w[0];
  EXPECT_EQ(alias_pool_alloc(), 8192u);
  EXPECT_EQ(gen_unit.pool_capacity, 16384u);
  EXPECT_EQ(alias_pool_at(h).w[0], count);
  // Value 1 is the oldest member and count the newest, so finding both shows that the chain
  // survived the growth from end to end.
  EXPECT_EQ(alias_pool_contains(alias_pool_at(h).w[1], 1), 1);
  EXPECT_EQ(alias_pool_contains(alias_pool_at(h).w[1], count), 1);
}

TEST_F(AliasPool, NoteVarListsAVariableOnceByItsRtdMark) {
  HILCOM* saved = hilComP;
  HILCOM* unit = hilInit(0, 0);
  // The variable and its name live in the unit's dictionary, so there must be a current unit.
  hilComP = unit;
  uint32_t v = hilCreateVariable(hilCreateName("v")).raw();
  uint32_t head = alias_pool_note_var(v, 0);
  EXPECT_NE(head, 0u);
  EXPECT_EQ(alias_pool_at(head).w[0], v);
  EXPECT_EQ(alias_pool_at(head).w[2], 0u);
  // The mark in the variable replaces a search of the list: on the second call it is already 1,
  // and the head comes back unchanged. The variable id 0 is ignored too.
  EXPECT_EQ(reinterpret_cast<HilVariable*>(hilDict(v))->RTD, 1u);
  EXPECT_EQ(alias_pool_note_var(v, head), head);
  EXPECT_EQ(alias_pool_note_var(0, head), head);
  hilRelease(unit);
  hilComP = saved;
}

// Does without the fixture, whose TearDown would call gen_alias_sets a second time on the freed
// pool.
TEST(AliasPoolEnd, GenAliasSetsFreesThePool) {
  init_gen_unit();
  gen_alias_sets();
  EXPECT_EQ(gen_unit.pool, nullptr);
  EXPECT_EQ(gen_unit.pool_capacity, 0u);
  gen_unit = GenUnitState();
}

TEST(HilUnitTable, The101stUnitGrowsTheTableAndKeepsTheEntries) {
  // The counts below assume an empty table, so entries left by another test must stop this one.
  ASSERT_EQ(hil_unit_count, 0);
  static HILCOM units[101];
  for (int i = 0; i < 100; ++i) hil_unit_append(&units[i]);
  EXPECT_EQ(hil_unit_capacity, 100);
  // Returns the place in the table and counts it as used at once; the caller has to store the
  // pointer. This 101st request doubles the capacity from 100 to 200.
  HILCOM** slot = new_hil_unit_slot();
  *slot = &units[100];
  EXPECT_EQ(hil_unit_capacity, 200);
  EXPECT_EQ(hil_unit_count, 101);
  for (int i = 0; i < 101; ++i) EXPECT_EQ(hil_unit_table[i], &units[i]) << i;
  hilgen_reset_file();
  EXPECT_EQ(hil_unit_count, 0);
  EXPECT_EQ(hil_unit_table, nullptr);
}

}  // namespace
