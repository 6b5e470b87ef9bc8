// The tables of the symbol table: entity kinds, attribute bits, the
// standard type entities and the element sizes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "sema_testkit.h"

namespace {

// Holds the symbol table's constant tables to literal expected values, so that an edit that shifts
// a kind number, a record size or an attribute bit shows up as a failed test. The kind and
// attribute tests read their tables without any fixture. The standard-type test runs on SemaTest,
// whose SetUp creates the symbol table and the type entities before the body reads symtab. Entry
// totals come from including a .def file under a macro that expands each entry to an increment.
TEST(SemaTables, FortyKindsWithNamesAndSizes) {
  int count = 0;
#define ENTITY_KIND(number, name, bytes, header, message) ++count;
#include "sema/entkinds.def"
#undef ENTITY_KIND
  EXPECT_EQ(count, ENTITY_KIND_COUNT);
  EXPECT_EQ(ENTITY_KIND_COUNT, 40);
  struct Row {
    int kind;
    const char* name;
    int bytes;
    bool header;
  } rows[] = {{0, "DEFAULT_SCOPE_KIND", 28, true},   {2, "MODULE_KIND", 64, true},
              {5, "FUNCTION_KIND", 112, true},       {9, "EXTERNAL_KIND", 112, true},
              {13, "DUMMY_FUNCTION_KIND", 36, true}, {14, "VARIABLE_KIND", 104, true},
              {17, "GENERIC_PROCEDURE_KIND", 52, true}, {21, "INTRINSIC_TYPE_KIND", 32, true},
              {23, "LITERAL_KIND", 48, true},        {30, "OBJECT_KIND", 28, false},
              {31, "VALUE_KIND", 12, false},         {32, "OBJECT_HEAD_KIND", 8, false},
              {33, "IMPLICIT_MAP_KIND", 148, false}, {37, "HPF_GRID_DESCRIPTOR_KIND", 0, true},
              {39, "HPF_PROCESSOR_DESCRIPTOR_KIND", 36, true}};
  for (const Row& r : rows) {
    EXPECT_STREQ(entity_kind_name(r.kind), r.name);
    EXPECT_EQ(entity_kind_info[r.kind].bytes, r.bytes) << r.name;
    EXPECT_EQ(entity_kind_info[r.kind].header, r.header) << r.name;
  }
  EXPECT_STREQ(entity_kind_info[HPF_ALIGN_SPEC_KIND].short_name, "HPF_ALIGN_SPEC");
  // 40 is one past the last kind, so entity_kind_name must answer with an empty string here; the
  // table itself must not be indexed with it.
  EXPECT_STREQ(entity_kind_name(40), "");
  // Kinds that share a layout share a size.
  for (int k : {SUBROUTINE_KIND, FUNCTION_KIND, ENTRY_KIND, EXTERNAL_KIND}) EXPECT_EQ(entity_kind_info[k].bytes, 112);
  // The loop relies on the dummy kinds having consecutive numbers, ending with DUMMY_FUNCTION_KIND
  // at 13.
  for (int k = DUMMY_VARIABLE_KIND; k <= DUMMY_FUNCTION_KIND; ++k) EXPECT_EQ(entity_kind_info[k].bytes, 36);
}

TEST(SemaTables, TwentyTwoNameMessagesByKind) {
  std::set<int> numbers;
  for (const EntityKindInfo& k : entity_kind_info) numbers.insert(k.name_message);
  // 5107 to 5128 spans exactly 22 numbers, so 22 distinct values with these two ends leave no gap
  // in the range.
  EXPECT_EQ(numbers.size(), 22u);
  EXPECT_EQ(*numbers.begin(), 5107);
  EXPECT_EQ(*numbers.rbegin(), 5128);
  EXPECT_EQ(entity_kind_info[CONSTRUCT_NAME_KIND].name_message, 5127);
  EXPECT_EQ(entity_kind_info[ERROR_KIND].name_message, 5128);
  EXPECT_EQ(entity_kind_info[LITERAL_KIND].name_message, 5128);
  EXPECT_EQ(entity_kind_info[COMMON_KIND].name_message, 5125);
}

TEST(SemaTables, AttributeSetsInTableOrder) {
  std::map<int, int> per_set;
  std::map<std::string, uint32_t> seen;
  for (int i = 0; i < attr_bit_count; ++i) {
    const AttrBitInfo& b = attr_bit_info[i];
    per_set[b.set] += 1;
    // emplace keeps the first value stored under a name and reports fresh as false on a repeat, so
    // a bit name may occur more than once only if its value is the same each time.
    auto [at, fresh] = seen.emplace(b.name, b.value);
    EXPECT_TRUE(fresh || at->second == b.value) << b.name;
    if (!b.dumped) {
      EXPECT_TRUE(std::string(b.name) == "HAS_RESULT_NAME" || std::string(b.name) == "INTRINSIC_PROCEDURE");
    }
  }
  EXPECT_EQ(per_set[ATTR_SET_entity_attrs], 8);
  EXPECT_EQ(per_set[ATTR_SET_procedure_attrs], 19);
  EXPECT_EQ(per_set[ATTR_SET_variable_attrs], 32);
  EXPECT_EQ(per_set[ATTR_SET_dummy_arg_attrs], 9);
  EXPECT_EQ(per_set[ATTR_SET_aux_attrs], 5);
  EXPECT_EQ(static_cast<int>(per_set.size()), ATTR_SET_COUNT);
  // Every bit of a set is distinct; variable_attrs uses all 32.
  std::map<int, uint32_t> union_of;
  for (int i = 0; i < attr_bit_count; ++i) {
    // The test against the union must come before the bit is added to it, or each bit would
    // collide with itself. A set's union starts at 0 because the map's operator[] creates it that
    // way.
    EXPECT_EQ(union_of[attr_bit_info[i].set] & attr_bit_info[i].value, 0u) << attr_bit_info[i].name;
    union_of[attr_bit_info[i].set] |= attr_bit_info[i].value;
  }
  EXPECT_EQ(union_of[ATTR_SET_variable_attrs], 0xffffffffu);
  EXPECT_EQ(union_of[ATTR_SET_entity_attrs], 0xffu);
  EXPECT_EQ(IS_PROMOTED, 0x80000000u);
  EXPECT_EQ(ACTIVE_DO_VARIABLE, 0x1u);
  EXPECT_EQ(INSERTED_BY_PREDICTION, 0x10u);
  EXPECT_EQ(HPF_GRID_ERROR, 0x8000u);
}

using SemaTypes = SemaTest;

TEST_F(SemaTypes, EighteenStandardTypesAndTheSizeTable) {
  struct Row {
    // A pointer to member lets the row name a field of StdTypes, which is read from symtab.types
    // only inside the loop.
    EntityId StdTypes::*global;
    int32_t code;
  } rows[] = {{&StdTypes::byte_integer, 257},   {&StdTypes::long_integer, 260}, {&StdTypes::extended_float, 528},
              {&StdTypes::long_complex, 776},   {&StdTypes::byte_logical, 1025}, {&StdTypes::wide_character, 1282},
              {&StdTypes::byte, 1537},          {&StdTypes::error_symbol, 2048}};
  for (const Row& r : rows) {
    EntityId t = symtab.types.*r.global;
    EXPECT_EQ(entity_kind(t), INTRINSIC_TYPE_KIND);
    // The code holds the type in the high byte and the kind in the low one: 260 is 0x104, an
    // integer of kind 4.
    EXPECT_EQ(sym_word(t, itype_f::type_kind), r.code);
    EXPECT_EQ(entity_name(t), 0);
    EXPECT_EQ(entity_owner(t), EntityId(5));
  }
  int types = 0;
#define STD_TYPE(global, code, length) ++types;
#include "sema/symtypes.def"
  EXPECT_EQ(types, 18);
  int nonzero = 0;
  for (int32_t s : symtab.element_size) nonzero += s != 0;
  // The table is one flat array of 170 elements, of which only 17 are nonzero.
  EXPECT_EQ(static_cast<int>(sizeof symtab.element_size / sizeof(int32_t)), 10 * 17);
  EXPECT_EQ(nonzero, 17);
  // 776 is 0x308, a complex of kind 8: two parts of 8 bytes make 16. In the same way 784 is 0x310,
  // with two parts of 16 bytes.
  EXPECT_EQ(element_size(776), 16);
  EXPECT_EQ(element_size(784), 32);
  // A combination with no standard type, such as INTEGER(16) or REAL(2), gives size 0 rather than
  // an error.
  EXPECT_EQ(element_size(make_type_kind(TYPE_INTEGER, 16)), 0);
  EXPECT_EQ(element_size(make_type_kind(TYPE_REAL, 2)), 0);
  EXPECT_EQ(element_size(1282), 2);
  EXPECT_EQ(element_size(1537), 1);
  EXPECT_EQ(element_size(0x700), 0);
}

}  // namespace
