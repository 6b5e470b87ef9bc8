// The declarations' arithmetic and tables: overflow tests of sizes and
// extents, multipliers recomputed for a late type, the integer-pointer
// predicates and the copy on write of implicit maps.
#include <climits>

#include "sema/spec/decl.h"
#include "sema/spec/spec.h"
#include "sema_testkit.h"

// The rows sit on both sides of the int32 limits. 4 * 536870911 is 2147483644 and fits, while one
// more in the second factor gives 2147483648 and does not. The range is not symmetric: 2 *
// -1073741824 is exactly INT32_MIN and fits, but -1 * INT32_MIN is one past INT32_MAX. 65536 *
// 65536 is 2^32, which wraps to 0 in 32 bits, so a test of the wrapped product's sign would miss
// it.
TEST(SemaDeclArithmetic, ProductsOverflowOutsideThe32BitRange) {
  struct Row {
    int32_t a, b;
    int expected;
  } rows[] = {
      {0, INT32_MAX, 0},          {4, 536870911, 0},         {4, 536870912, 1},  {100000, 400000, 1},
      {65536, 65536, 1},          {-1, INT32_MIN, 1},         {2, -1073741824, 0}, {-2, 1073741824, 0},
      {46341, 46341, 1},          {46340, 46340, 0},          {1, INT32_MIN, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(mul_overflows(r.a, r.b), r.expected) << r.a << " * " << r.b;
}

TEST(SemaDeclArithmetic, ExtentsOverflowOnlyAcrossZero) {
  // The arguments are upper, then lower, and the extent is upper - lower + 1: here 2147483649,
  // which is too large.
  EXPECT_EQ(extent_overflows(INT32_MAX, -1), 1);
  // 2147483645 + 1 + 1 is exactly INT32_MAX, the largest extent that still fits.
  EXPECT_EQ(extent_overflows(INT32_MAX - 2, -1), 0);
  EXPECT_EQ(extent_overflows(10, -5), 0);
  EXPECT_EQ(extent_overflows(INT32_MAX, 1), 0);  // lower not below zero
  EXPECT_EQ(extent_overflows(0, INT32_MIN), 0);  // upper not above zero
  EXPECT_EQ(extent_overflows(1, INT32_MIN), 1);
}

using SemaDecl = SemaTest;

TEST_F(SemaDecl, MultipliersOfALateTypeAndTheirOverflow) {
  EntityId a = variable("a", 0, {10, 5});
  // The variable was declared with type 0, so its element size of 4 arrives only here. The first
  // multiplier is that size and each later one is the previous multiplier times the previous
  // extent: 4, then 4 * 10 = 40. The last product, 40 * 5 = 200, becomes the size.
  recompute_multipliers(a, 4, TokenId());
  EntityId d1 = sym_ent(a, var_f::dimension_list), d2 = sym_ent(d1, dim_f::next);
  EXPECT_EQ(sym_word(d1, dim_f::multiplier), 4);
  EXPECT_EQ(sym_word(d2, dim_f::multiplier), 40);
  EXPECT_EQ(sym_word(a, var_f::size), 200);
  EXPECT_EQ(only_message(), "");

  EntityId h = variable("h", 0, {100000, 100000});
  // Both multipliers fit (8 and 800000); only the final product, 800000 * 100000, overflows, so
  // the size alone triggers the message.
  recompute_multipliers(h, 8, TokenId());
  EXPECT_EQ(sym_word(h, var_f::size), 0);
  EXPECT_EQ(only_message(), "4480 Array size exceeds 2147483647 bytes; treated as zero-sized array.");

  // An overflowing middle multiplier is reported once and zeroes the rest.
  EntityId m = variable("m", 0, {70000, 70000, 2});
  // With 1-byte elements the multipliers start 1, 70000; the third would be 4900000000 and becomes
  // 0, which makes the size 0 * 2 = 0 as well.
  recompute_multipliers(m, 1, TokenId());
  EntityId m3 = sym_ent(sym_ent(sym_ent(m, var_f::dimension_list), dim_f::next), dim_f::next);
  EXPECT_EQ(sym_word(m3, dim_f::multiplier), 0);
  EXPECT_EQ(sym_word(m, var_f::size), 0);
  // Messages accumulate over the test: one from h and one from m, so the size of m added no second
  // report.
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(SemaDecl, PointerPredicatesReadOnlyTheirOwnFieldOfAVariable) {
  EntityId v = variable("v", 0x104);
  EXPECT_EQ(is_integer_pointer(v), 0);
  EXPECT_EQ(is_pointee(v), 0);
  // Any nonzero word will do; 7 is not looked up as an entity here.
  sym_word(v, var_f::based_list) = 7;
  EXPECT_EQ(is_integer_pointer(v), 1);
  EXPECT_EQ(is_pointee(v), 0);
  sym_word(v, var_f::int_pointer) = 9;
  EXPECT_EQ(is_pointee(v), 1);
  // Another kind answers 0 whatever its words 17 and 18 hold.
  EntityId f = insert_entity(name("f"), FUNCTION_KIND, 112);
  // The variable field offsets are used on a function on purpose, to show that the kind is tested
  // and not just the word.
  sym_word(f, var_f::based_list) = 5;
  sym_word(f, var_f::int_pointer) = 5;
  EXPECT_EQ(is_integer_pointer(f), 0);
  EXPECT_EQ(is_pointee(f), 0);
  EXPECT_EQ(is_pointee(NO_ENTITY), 0);
}

TEST_F(SemaDecl, AScopeCopiesItsHostsMapOnFirstChange) {
  EntityId outer = current_scope();
  EntityId host_map = sym_ent(outer, scope_f::implicit_maps);
  EntityId p = insert_entity(name("p"), PROGRAM_KIND, 56);
  set_sym_ent(p, proc_f::parent_scope, outer);
  push_scope(p);
  // Inheriting shares the host's map by id and copies nothing; the copy is made by the first
  // own_implicit_map call. That call takes no argument and works on the current scope, so p must
  // be pushed first.
  inherit_implicit_map(p);
  EXPECT_EQ(sym_ent(p, scope_f::implicit_maps), host_map);
  EntityId own = own_implicit_map();
  EXPECT_NE(own, host_map);
  // A second call returns the same map; another copy would lose changes made to the first.
  EXPECT_EQ(own_implicit_map(), own);
  for (int i = 0; i < IMPLICIT_LETTERS; ++i) {
    EXPECT_EQ(impl_type(own, i), impl_type(host_map, i)) << i;
    EXPECT_EQ(impl_class(own, i), impl_class(host_map, i)) << i;
  }
  // The copy takes over the letters' types and classes but starts with no letter marked as defined
  // in this scope.
  EXPECT_EQ(sym_word(own, IMAP_TYPE_DEFINED), 0);
  EXPECT_EQ(sym_word(own, IMAP_CLASS_DEFINED), 0);
  spc_implicit_none(0);
  // Index 8 is the letter i, counting from a = 0.
  EXPECT_EQ(impl_type(own, 8), error_symbol());
  EXPECT_EQ(impl_type(host_map, 8), symtab.types.long_integer);  // the host keeps i INTEGER
  EXPECT_EQ(sym_word(own, IMAP_TYPE_DEFINED), 0);                   // NONE defines no letter
  pop_scope(p);
}

TEST_F(SemaDecl, LetterIndexesOfTheTwentyEightLetters) {
  EXPECT_EQ(implicit_letter_of("a1"), 0);
  // Upper case counts like lower case, and only the first character of the name matters.
  EXPECT_EQ(implicit_letter_of("Z"), 25);
  EXPECT_EQ(implicit_letter_of("$x"), 26);
  EXPECT_EQ(implicit_letter_of("_y"), 27);
}

TEST(SemaDeclTables, TypeCodesOfTheTwelveTypeStatements) {
  // This global decides the DOUBLE PRECISION row: with a default kind of 4 it must give 0x208, a
  // REAL of 8 bytes.
  default_real_kind = 4;
  struct Row {
    int stmt;
    int32_t kind, type_kind;
  } rows[] = {
      {AST_BYTE_STMT, 0, 0x601},          {AST_DOUBLEPRECISION_STMT, 0, 0x208}, {AST_DOUBLECOMPLEX_STMT, 0, 0x308},
      {AST_INTEGER_STMT, 2, 0x102},       {AST_INTEGER_STAR_STMT, 8, 0x108},    {AST_LOGICAL_STMT, 1, 0x401},
      {AST_LOGICAL_STAR_STMT, 4, 0x404},  {AST_REAL_STMT, 16, 0x210},           {AST_REAL_STAR_STMT, 8, 0x208},
      {AST_COMPLEX_STMT, 4, 0x304},       {AST_COMPLEX_STAR_STMT, 16, 0x310},   {AST_CHARACTER_STMT, 1, 0x501},
      {AST_CHARACTER_STMT, 5, 0x502},     {AST_TYPE_STMT, 4, 0},                {AST_DIMENSION_STMT, 4, 0},
  };
  int statements = 0;
  for (const Row& r : rows) {
    // The high byte of the code is the type and the low byte usually the kind, so REAL with 16
    // gives 0x210. CHARACTER differs, as 5 gives 0x502, and a statement that is not in the type
    // table gives 0.
    EXPECT_EQ(type_stmt_type_kind(r.stmt, r.kind), r.type_kind) << r.stmt << " kind " << r.kind;
    if (r.type_kind) {
      EXPECT_TRUE(is_type_decl_stmt(r.stmt)) << r.stmt;
    }
  }
  // Counting over the whole range catches a statement wrongly accepted, which the rows above could
  // not show.
  for (int k = 0; k < 400; ++k) statements += is_type_decl_stmt(k);
  EXPECT_EQ(statements, 12);
  // DOUBLE PRECISION follows the default REAL kind.
  default_real_kind = 8;
  EXPECT_EQ(type_stmt_type_kind(AST_DOUBLEPRECISION_STMT, 0), 0x210);
  // The global outlives this test, so the value is put back for whatever runs next.
  default_real_kind = 4;
}
