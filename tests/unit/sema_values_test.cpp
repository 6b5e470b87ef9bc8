// The value table and the literal entities.
#include <gtest/gtest.h>

#include <string>

#include "sema_testkit.h"

namespace {

using ValuesTest = SemaTest;

// Sizes are rounded up to 4-byte words: the 5-byte request at offset 0 takes 8 bytes, so the next
// one starts at 8 and the top ends at 12. A request for 0 bytes returns ValueId(0) and leaves the
// top alone. init_symbol_table() empties the table, so offsets start at 0 again.
TEST_F(ValuesTest, ReservationsAreWholeWords) {
  EXPECT_EQ(get_value_table_space(5), ValueId(0));
  EXPECT_EQ(get_value_table_space(4), ValueId(8));
  EXPECT_EQ(get_value_table_space(0), ValueId(0));
  EXPECT_EQ(value_table.value_table_top, 12);
  init_symbol_table();
  EXPECT_EQ(get_value_table_space(1), ValueId(0));
}

TEST_F(ValuesTest, GrowthByAtLeastTheRequest) {
  get_value_table_space(8);
  int32_t before = value_table.value_table_size;
  int32_t top = value_table.value_table_top;
  // The last check of this step rests on this gap: the request moves the top to top + big and the
  // size to before + big, so the size stays above the top only if it was above it already.
  ASSERT_GT(before, top);
  int32_t big = before + VALUE_TABLE_GROWTH + 400;
  EXPECT_EQ(get_value_table_space(big), ValueId(top));
  EXPECT_EQ(value_table.value_table_size, before + big);
  EXPECT_GT(value_table.value_table_size, value_table.value_table_top);
  // A first reservation of that size into an empty table keeps a spare byte.
  value_table_release();
  EXPECT_EQ(get_value_table_space(VALUE_TABLE_GROWTH + 400), ValueId(0));
  EXPECT_GT(value_table.value_table_size, value_table.value_table_top);
}

TEST_F(ValuesTest, FailuresStopTheCompiler) {
  // EXPECT_EXIT runs its statement in a child process, so the exit leaves the table of this
  // process as it was for the steps below.
  EXPECT_EXIT(get_value_table_space(-1), testing::ExitedWithCode(255),
              "get_value_table_space\\(\\): Invalid size requested");
  EXPECT_EXIT(set_value_table_top(value_table.value_table_size + 8), testing::ExitedWithCode(255),
              "set_value_table_top\\(\\): Trying to set top >= size");
  get_value_table_space(40);
  // A top of 9 is rounded up to the word boundary 12, and a top of 0 changes nothing.
  set_value_table_top(9);
  EXPECT_EQ(value_table.value_table_top, 12);
  set_value_table_top(0);
  EXPECT_EQ(value_table.value_table_top, 12);
}

// The kind is also the byte count to reserve. An 8-byte value is stored as two words, high word
// first: (1 << 32) + 7 becomes 1 at offset 0 and 7 at offset 4.
EntityId int_literal(int32_t text, int kind, int64_t value) {
  ValueId at = get_value_table_space(kind);
  switch (kind) {
    case 1: value_bytes(at)[0] = static_cast<uint8_t>(value); break;
    case 2: {
      int16_t h = static_cast<int16_t>(value);
      memcpy(value_bytes(at), &h, 2);
      break;
    }
    case 4: set_value_word(at, 0, static_cast<int32_t>(value)); break;
    case 8:
      set_value_word(at, 0, static_cast<int32_t>(static_cast<uint64_t>(value) >> 32));
      set_value_word(at, 4, static_cast<int32_t>(value & 0xffffffff));
      break;
  }
  return create_literal(text, make_type_kind(TYPE_INTEGER, kind), at, kind);
}

// Only the first literal of a text holds the name. The second has name 0 and is reached from the
// first through next_sym, where lookup_literal() tells them apart by type: 260 for kind 4, 264 for
// kind 8.
TEST_F(ValuesTest, LiteralsOfOneTextChainThroughNextSym) {
  int32_t one = find_or_enter_name("1", DIGIT_STRING_TK);
  EntityId l4 = int_literal(one, 4, 1);
  EntityId l8 = int_literal(one, 8, 1);
  EXPECT_EQ(entity_name(l4), one);
  EXPECT_EQ(entity_name(l8), 0);
  EXPECT_EQ(sym_ent(l4, lit_f::next_sym), l8);
  EXPECT_EQ(lookup_entity(one), l4);
  EXPECT_EQ(lookup_literal(one, 260), l4);
  EXPECT_EQ(lookup_literal(one, 264), l8);
  EXPECT_EQ(lookup_literal(one, 258), NO_ENTITY);
  EXPECT_EQ(sym_word(l8, lit_f::size), 8);
  EXPECT_EQ(sym_word(l8, lit_f::type), 0);
}

TEST_F(ValuesTest, IntegerValuesByKind) {
  int32_t t = find_or_enter_name("v", DIGIT_STRING_TK);
  EXPECT_EQ(literal_int_value(int_literal(t, 8, 5)), 5);
  // Only the low word of an 8-byte value comes back, so the high word 1 is lost here.
  EXPECT_EQ(literal_int_value(int_literal(t, 8, (int64_t{1} << 32) + 7)), 7);
  EXPECT_EQ(literal_int_value(int_literal(t, 1, -1)), -1);
  EXPECT_EQ(literal_int_value(int_literal(t, 2, -300)), -300);
  EXPECT_EQ(literal_int_value(int_literal(t, 4, -2147483647 - 1)), -2147483647 - 1);
}

TEST_F(ValuesTest, LogicalLiteralsByKind) {
  int32_t tok = test_token(".true.", 0);
  uint32_t node = test_node(AST_TRUE_LOGICAL_LITERAL, {tkr(TYPE_LOGICAL, 8), 0, tok, 0});
  ValueId at = store_logical_literal(static_cast<int32_t>(node));
  EXPECT_EQ(value_word(at, 0), 0);
  EXPECT_EQ(value_word(at, 4), 1);
  uint32_t f2 = test_node(AST_FALSE_LOGICAL_LITERAL, {tkr(TYPE_LOGICAL, 2), 0, tok, 0});
  at = store_logical_literal(static_cast<int32_t>(f2));
  EXPECT_EQ(value_bytes(at)[0], 0);
  uint32_t bad = test_node(AST_TRUE_LOGICAL_LITERAL, {tkr(TYPE_LOGICAL, 3), 0, tok, 0});
  // An unsupported kind gives ValueId(1), which cannot be a real reservation because those start
  // at multiples of 4.
  EXPECT_EQ(store_logical_literal(static_cast<int32_t>(bad)), ValueId(1));
}

TEST_F(ValuesTest, NegativeRealOfAnyLength) {
  std::string digits(40000, '1');
  digits += ".5";
  int32_t tok = test_token(digits.c_str(), 0);
  uint32_t node = test_node(AST_NEG_REAL_LITERAL, {tkr(TYPE_REAL, 16), 0, tok, 0});
  ValueId at = store_real_literal(static_cast<int32_t>(node));
  // The 40000 digits take no room in the value table: the top moves by the 16 bytes of the kind
  // alone.
  EXPECT_EQ(value_table.value_table_top, at.v + 16);
  uint32_t r3 = test_node(AST_REAL_LITERAL, {tkr(TYPE_REAL, 3), 0, tok, 0});
  EXPECT_EQ(store_real_literal(static_cast<int32_t>(r3)), ValueId(1));
}

}  // namespace

namespace {

TEST_F(ValuesTest, NamelessEntitiesNeverHoldTheNameZero) {
  // A second entity of a name at one level binds; a nameless one binds
  // nothing, so that a nameless literal is not chained into it.
  int32_t k = SemaTest::name("k");
  EntityId first = insert_entity(k, VARIABLE_KIND, 104);
  EntityId second = insert_entity_nocheck(k, VARIABLE_KIND, 104);
  EXPECT_EQ(lookup_entity(k), second);
  EXPECT_EQ(entity_shadowed(second), first);
  EntityId nameless = insert_entity_nocheck(0, VARIABLE_KIND, 104);
  EXPECT_TRUE(entity_attrs(nameless) & INSERTED_NAMELESS);
  EXPECT_EQ(lookup_entity(0), NO_ENTITY);
  ValueId at = get_value_table_space(4);
  EntityId l = create_literal(0, 260, at, 4);
  // Had the variable been bound to name 0, the literal would have been linked into it; its rank
  // word still being 0 shows that nothing was written there.
  EXPECT_EQ(sym_word(nameless, var_f::rank), 0);
  EXPECT_EQ(sym_ent(l, lit_f::next_sym), NO_ENTITY);
}

}  // namespace
