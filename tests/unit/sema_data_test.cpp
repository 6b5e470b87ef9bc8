// DATA statements on parsed sources: whole-array and scalar objects, value
// runs, repeat factors, counts, overlaps, the conversion cache, T, F and Z
// values and implied DOs; and the ring of initialised ranges on records
// made by hand.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>

#include "parser/astlist.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/spec/data.h"
#include "sema_data_fixture.h"

namespace {

// Most tests here pass a small source and a declaring callback to analyse(), then compare the
// message log and a text form of the variable's ranges with literal strings. Each variable's
// object_list leads to a head with two rings: ranges() prints the one with the initialisations
// that came first, reinitialised() the one with those that overlapped them. Table-driven tests
// rebuild the whole fixture for each row, because symbols, options and messages are global.
// DataSubobjects adds a typing step for subscripted objects before the passes run, while
// InitRanges skips the parser and hands ranges straight to insert_init_range.
int32_t tk(int type, int kind) { return make_type_kind(type, kind); }

// A value of the range's type as text: integers and logicals as numbers,
// REAL(4) with one decimal.
std::string value_text(int32_t type_kind, int32_t offset) {
  ValueId v(offset);
  if (type_of(type_kind) == TYPE_REAL && kind_of(type_kind) == 4) {
    float f;
    memcpy(&f, value_bytes(v), 4);
    std::ostringstream o;
    // One fixed decimal is enough for the values used: 1.5 prints as "1.5", while the bit pattern
    // 0x1F, a tiny denormal, prints as "0.0".
    o.precision(1);
    o << std::fixed << f;
    return o.str();
  }
  if (type_of(type_kind) == TYPE_INTEGER && kind_of(type_kind) == 8) return std::to_string(value_word(v, 4));
  // Four bytes are printed whatever the declared length, so a CHARACTER variable shown this way
  // needs a length of 4.
  if (type_of(type_kind) == TYPE_CHARACTER)
    return "'" + std::string(reinterpret_cast<const char*>(value_bytes(v)), 4) + "'";
  return std::to_string(value_word(v, 0));
}

// One ring of ranges as "offset+size[value*count ...]" entries; the sorted
// ring from its lowest offset, the re-initialised one in arrival order.
std::string ring_text(EntityId last, bool sorted) {
  if (!last) return "";
  // The head points to the last entry of a circular list, so the entry after it is the first.
  EntityId first = sym_ent(last, obj_f::next);
  if (sorted) {
    // Only the starting point is searched for; the ranges are then printed in ring order. A range
    // linked in the wrong place therefore shows up in the text instead of being sorted away.
    // Offsets compare as unsigned.
    first = last;
    for (EntityId r = sym_ent(last, obj_f::next); r != last; r = sym_ent(r, obj_f::next))
      if (static_cast<uint32_t>(sym_word(r, obj_f::offset)) < static_cast<uint32_t>(sym_word(first, obj_f::offset)))
        first = r;
  }
  std::string out;
  EntityId r = first;
  do {
    if (!out.empty()) out += " ";
    out += std::to_string(sym_word(r, obj_f::offset)) + "+" + std::to_string(sym_word(r, obj_f::size)) + "[";
    EntityId vl = sym_ent(r, obj_f::value_list);
    if (vl) {
      // The value list is circular too and is entered through its last record, so printing starts
      // one further on and stops on coming back there.
      EntityId v = sym_ent(vl, val_f::next);
      bool firstv = true;
      do {
        if (!firstv) out += " ";
        firstv = false;
        // The value comes first and the count second, the reverse of DATA syntax: 10*0 in a source
        // prints as 0*10.
        out += value_text(sym_word(r, obj_f::type_kind), sym_word(v, val_f::value)) + "*" +
               std::to_string(sym_word(v, val_f::num_rep));
        v = sym_ent(v, val_f::next);
      } while (v != sym_ent(vl, val_f::next));
    }
    out += "]";
    r = sym_ent(r, obj_f::next);
  } while (r != first);
  return out;
}

// Gives an empty text when the variable has no head record, which is how the tests recognise that
// no initialisation was accepted.
std::string ranges(EntityId v) {
  EntityId head = sym_ent(v, var_f::object_list);
  if (!head) return "";
  return ring_text(sym_ent(head, objhead_f::first_list), true);
}
// The ring is printed from its first arrival without looking for the lowest offset, so the text
// also checks the order in which overlaps came in.
std::string reinitialised(EntityId v) {
  EntityId head = sym_ent(v, var_f::object_list);
  if (!head) return "";
  return ring_text(sym_ent(head, objhead_f::second_list), false);
}

using DataStatements = DataFixture;

// Array elements and sections as DATA objects: the subscripted objects
// (outside implied DOs) get beforehand the attributes that the analysis of
// subscripted references gives them, with their literal subscripts typed.
class DataSubobjects : public DataFixture {
 protected:
  // A node of 0 or less reads as 0, so a missing child gives 0 instead of indexing the tree;
  // set_cell has no such check and needs a real node.
  static int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
  static void set_cell(int32_t node, int k, int32_t v) { ast_cell(static_cast<uint32_t>(node + k)) = v; }
  // Walks statements, then their sets, then the objects of each set. It looks up each array by
  // name for type and rank, so it has to run after declare_variable, inside the callback of
  // analyse().
  void type_subscripted_objects() {
    int32_t part = cell(root_, AF_unit_ast_program_part);
    for_each_element_word(cell(part, AF_program_part_ast_data_stmt_list), [](int32_t stmt) {
      for_each_element_word(cell(stmt, AF_data_stmt_ast_data_stmt_set_list), [](int32_t set) {
        for_each_element_word(cell(set, AF_data_stmt_set_ast_data_stmt_object_list), [](int32_t object) {
          // Returning from the lambda skips just this object; the walk goes on with the next one.
          if (cell(object, 0) != AST_SUBSCRIPTED_REF) return;
          int32_t name_node = cell(object, AF_subscripted_ref_ast_name);
          EntityId a = lookup_entity(spc_name_id(name_node));
          int32_t t = sym_word(a, var_f::type_kind);
          int32_t rank = 0;
          for_each_element_word(cell(object, AF_subscripted_ref_ast_section_subscript_list), [&](int32_t sub) {
            if (cell(sub, 0) == AST_SUBSCRIPT_TRIPLET) {
              // Only triplets count towards the rank of the reference: a(1:10) has rank 1, a(3)
              // and b(2, 1) have rank 0.
              ++rank;
              for (int k = 1; k <= 3; ++k) SemExpAnalyze(NodeId::from_word(cell(sub, k)), 0);
            } else {
              SemExpAnalyze(NodeId::from_word(sub), 0);
            }
          });
          // The type sits in the low byte, the kind from bit 8 and the rank from bit 16. The name
          // node gets the rank of the declared array and the object node that of the reference, so
          // for a(3) they are 1 and 0.
          int32_t word = type_of(t) | kind_of(t) << 8;
          set_cell(name_node, 1, word | sym_half(a, var_f::rank) << 16);
          set_cell(name_node, 2, a.v);
          set_cell(object, 1, word | rank << 16);
          set_cell(object, 2, a.v);
        });
      });
    });
  }
};

// Offsets are bytes from the start of a, so a(2:10:2) begins at 4 and steps by 8, leaving gaps
// that keep five ranges apart. In the last row a(3) overlaps the whole-array range, so the first
// ring still shows the earlier zeros.
TEST_F(DataSubobjects, ElementsAndSections) {
  struct Row {
    const char* source;
    int32_t upper;  // A(1:upper)
    const char* ranges;
    std::vector<std::string> messages;
  } rows[] = {
      // One converted value serves both elements; the runs join at the seam.
      {"data a(1), a(2) /2*7/\nend\n", 10, "0+8[7*2]", {}},
      {"data a(1), a(2) /1, 2/\nend\n", 10, "0+8[1*1 2*1]", {}},
      {"data a(1:10) /10*0/\nend\n", 10, "0+40[0*10]", {}},
      // Ten one-element ranges that merge into one.
      {"data a(1:10) /10*0/\nend\n", 20, "0+40[0*10]", {}},
      {"data a(2:10:2) /5*1/\nend\n", 10, "4+4[1*1] 12+4[1*1] 20+4[1*1] 28+4[1*1] 36+4[1*1]", {}},
      {"data a /4*0/\ndata a(3) /1/\nend\n", 4, "0+16[0*4]",
       {"5035 This variable, or part of this variable, is initialized more than once : last value given in source "
        "is used."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    // gtest has already run SetUp for the test, so each row first tears that down. The SetUp of
    // the last row is matched by gtest's own TearDown.
    TearDown();
    SetUp();
    int32_t upper = row.upper;
    analyse(row.source, [&] {
      declare_variable("a", tk(TYPE_INTEGER, 4), {{1, upper}});
      // Needs the declaration just above, whose type and rank it copies into the tree.
      type_subscripted_objects();
    });
    EXPECT_EQ(messages(), row.messages);
    EXPECT_EQ(ranges(lookup("a")), row.ranges);
  }
}

// In column order b(2, 1) lies at byte 4 and b(1, 2) at byte 8, so the two elements touch and
// merge into one range of 8 bytes. The array has 24 bytes, which is why it counts as partly
// initialised.
TEST_F(DataSubobjects, ElementsOfATwoDimensionalArray) {
  analyse("data b(2, 1), b(1, 2) /2*5/\nend\n", [&] {
    declare_variable("b", tk(TYPE_INTEGER, 4), {{1, 2}, {1, 3}});
    type_subscripted_objects();
  });
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(ranges(lookup("b")), "4+8[5*2]");
  EXPECT_TRUE(sym_bits(lookup("b"), var_f::variable_attrs) & PARTIALLY_INITIALIZED);
}

// Ten elements of 4 bytes give one range of 40 bytes, and the repeat factor stays a single run
// with a count of 10. With the whole array covered the variable is marked INITIALIZED.
TEST_F(DataStatements, WholeArrayIsOneRangeWithOneRun) {
  analyse("data a /10*0/\nend\n", [] { declare_variable("a", tk(TYPE_INTEGER, 4), {{1, 10}}); });
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EntityId a = lookup("a");
  EXPECT_EQ(ranges(a), "0+40[0*10]");
  EXPECT_TRUE(sym_bits(a, var_f::variable_attrs) & INITIALIZED);
}

// Each array has 4 elements. Two values are too few and five too many; 4*0 fills a and leaves the
// 3 over; a and b together want 8 values and get 4. The size check proves that the elements left
// over do not each log a message.
TEST_F(DataStatements, ObjectAndValueCountsAreReportedOncePerSet) {
  struct Row {
    const char* source;
    int message;
  } rows[] = {
      {"data a /2*0/\nend\n", 5036},
      {"data a /5*0/\nend\n", 5037},
      {"data a /4*0, 3/\nend\n", 5037},
      {"data a, b /4*0/\nend\n", 5036},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    TearDown();
    SetUp();
    analyse(row.source, [] {
      declare_variable("a", tk(TYPE_INTEGER, 4), {{1, 4}});
      declare_variable("b", tk(TYPE_INTEGER, 4), {{1, 4}});
    });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(count_of(row.message), 1);
  }
}

// The nine repeats are used up across object borders: 4 for a, 1 for b and 4 for c.
TEST_F(DataStatements, ARepeatedValueCoversSeveralObjects) {
  analyse("data a, b, c /9*7/\nend\n", [] {
    declare_variable("a", tk(TYPE_INTEGER, 4), {{1, 4}});
    declare_variable("b", tk(TYPE_INTEGER, 4));
    declare_variable("c", tk(TYPE_INTEGER, 4), {{1, 4}});
  });
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(ranges(lookup("a")), "0+16[7*4]");
  EXPECT_EQ(ranges(lookup("b")), "0+4[7*1]");
  EXPECT_EQ(ranges(lookup("c")), "0+16[7*4]");
}

// The second set for a and the second set for b each overlap an earlier one. The first ring keeps
// the earlier values and the later ones go to the second ring, so neither initialisation is lost.
TEST_F(DataStatements, SecondInitialisationWarnsOnceAndKeepsTheRange) {
  analyse("data a /4*0/\ndata a /4*1/, b /1/, b /2/\nend\n", [] {
    declare_variable("a", tk(TYPE_INTEGER, 4), {{1, 4}});
    declare_variable("b", tk(TYPE_INTEGER, 4));
  });
  EXPECT_EQ(count_of(5035), 2);  // once in each set that overlaps
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(ranges(lookup("a")), "0+16[0*4]");
  EXPECT_EQ(reinitialised(lookup("a")), "0+16[1*4]");
  EXPECT_EQ(ranges(lookup("b")), "0+4[1*1]");
  EXPECT_EQ(reinitialised(lookup("b")), "0+4[2*1]");
  EXPECT_EQ(unit_severity, 2);
}

// The single value 1.5 becomes 1 for the integers x and z and stays 1.5 for y. The REAL object
// stands between the two integers, so the conversion for x has to survive the one for y.
TEST_F(DataStatements, OneValueIsConvertedOncePerType) {
  analyse("data x, y, z /3*1.5/\nend\n", [] {
    declare_variable("x", tk(TYPE_INTEGER, 4));
    declare_variable("y", tk(TYPE_REAL, 4));
    declare_variable("z", tk(TYPE_INTEGER, 4));
  });
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(ranges(lookup("x")), "0+4[1*1]");
  EXPECT_EQ(ranges(lookup("y")), "0+4[1.5*1]");
  EXPECT_EQ(ranges(lookup("z")), "0+4[1*1]");
  // z takes x's converted value from the cache: the same value-table slot.
  EntityId xr = sym_ent(sym_ent(lookup("x"), var_f::object_list), objhead_f::first_list);
  EntityId zr = sym_ent(sym_ent(lookup("z"), var_f::object_list), objhead_f::first_list);
  // Compares slot offsets, not contents: an equal 1 stored in a second slot would fail. Each ring
  // has one range with one value, so the last entries reached here are the only ones.
  EXPECT_EQ(sym_word(sym_ent(xr, obj_f::value_list), val_f::value), sym_word(sym_ent(zr, obj_f::value_list), val_f::value));
}

// A factor of 0 uses no object, so 4*1 alone fills a. With k = 2 the array gets two zeros and then
// two ones. A negative constant or a name that is no constant is refused with one message and
// leaves a without any range.
TEST_F(DataStatements, RepeatFactors) {
  struct Row {
    const char* source;
    const char* ranges;
    std::vector<std::string> messages;
  } rows[] = {
      {"data a /0*5, 4*1/\nend\n", "0+16[1*4]", {}},
      {"data a /k*0, 2*1/\nend\n", "0+16[0*2 1*2]", {}},
      {"data a /n*0/\nend\n", "", {"5014 The expression must evaluate to a non-negative value."}},
      {"data a /j*0/\nend\n", "", {"5042 undeclared named constant."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    TearDown();
    SetUp();
    analyse(row.source, [] {
      declare_variable("a", tk(TYPE_INTEGER, 4), {{1, 4}});
      declare_int_constant("k", 2);
      declare_int_constant("n", -2);
      declare_variable("j", tk(TYPE_INTEGER, 4));
    });
    EXPECT_EQ(messages(), row.messages);
    EXPECT_EQ(ranges(lookup("a")), row.ranges);
  }
}

// Rows that repeat a source at 0x202 and 0x204 expect the same stored value, and only the messages
// differ. The unquoted z1f gives 1 * 16 + 15 = 31, while zz has no valid digit and stores nothing.
TEST_F(DataStatements, NamedConstantsAndOldAbbreviations) {
  struct Row {
    const char* source;
    int32_t langlvl;
    const char* ranges;
    std::vector<std::string> messages;
  } rows[] = {
      {"data l /T/, m /f/\nend\n", 0x204, "0+4[1*1] 0+4[0*1]", {}},
      {"data l /T/, m /f/\nend\n", 0x202, "0+4[1*1] 0+4[0*1]",
       {"7145 T instead of .TRUE. is not permitted in standard Fortran.",
        "7146 F instead of .FALSE. is not permitted in standard Fortran."}},
      {"data i /z1f/\nend\n", 0x204, "0+4[31*1]", {}},
      {"data i /z1f/\nend\n", 0x202, "0+4[31*1]",
       {"7147 Z without quotes for a hexadecimal literal is not permitted in standard Fortran."}},
      {"data i /zz/\nend\n", 0x204, "", {"6096 Invalid digit in hexadecimal constant."}},
      {"data i /k/\nend\n", 0x204, "0+4[2*1]", {}},
      {"data i /q/\nend\n", 0x204, "", {"6080 This data value name is not constant."}},
      {"data i /v/\nend\n", 0x204, "", {"6081 This data value is not scalar."}},
      {"data x /z'1f'/\nend\n", 0x202, "0+4[0.0*1]", {}},
      {"data x /z''/\nend\n", 0x202, "0+4[0.0*1]",
       {"7144 Initializing non-integer with binary, octal, or hexadecimal constant is not permitted in standard Fortran."}},
      {"data i /z''/\nend\n", 0x202, "0+4[0*1]",
       {"7148 Empty binary, octal, or hexadecimal constant is not permitted in standard Fortran."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    TearDown();
    SetUp();
    // Has to follow SetUp, which copies the options afresh, and come before analyse(), whose
    // passes are to see the level.
    file_options.langlvl.value = row.langlvl;
    analyse(row.source, [] {
      declare_variable("l", tk(TYPE_LOGICAL, 4));
      declare_variable("m", tk(TYPE_LOGICAL, 4));
      declare_variable("i", tk(TYPE_INTEGER, 4));
      declare_variable("x", tk(TYPE_REAL, 4));
      declare_variable("q", tk(TYPE_INTEGER, 4));
      declare_int_constant("k", 2);
      EntityId v = declare_variable("v", tk(TYPE_INTEGER, 4), {{1, 2}});
      // Marking the array constant gets it past the check that refuses q, so the row reaches the
      // message about values that are not scalar.
      add_sym_bits(v, var_f::variable_attrs, IS_CONSTANT | INITIALIZED);
    });
    EXPECT_EQ(messages(), row.messages);
    std::string got = ranges(lookup("l"));
    if (!ranges(lookup("m")).empty()) got += " " + ranges(lookup("m"));
    // The texts for i and x are joined without a blank, which works because no row initialises
    // more than one of them, or either together with l and m.
    got += ranges(lookup("i")) + ranges(lookup("x"));
    EXPECT_EQ(got, row.ranges);
  }
}

// At this level the typeless value is refused for a REAL and no range is made, whereas the same
// source at 0x202 in the table above stores it without a message.
TEST_F(DataStatements, TypelessValueForARealAt77StdNeedsTyplss) {
  file_options.langlvl.value = 0x102;
  analyse("data x /z'1f'/\nend\n", [] { declare_variable("x", tk(TYPE_REAL, 4)); });
  EXPECT_EQ(count_of(6028), 1);
  EXPECT_EQ(ranges(lookup("x")), "");
}

TEST_F(DataStatements, CharacterValuesArePaddedToTheLength) {
  analyse("data s /'AB'/\nend\n", [] {
    EntityId s = declare_variable("s", tk(TYPE_CHARACTER, 1));
    // declare_variable knows only the type and kind, so the length and the byte size are set by
    // hand and have to agree. The two characters of the value are then filled up with two blanks.
    sym_word(s, var_f::constant_length) = 4;
    sym_word(s, var_f::size) = 4;
  });
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(ranges(lookup("s")), "0+4['AB  '*1]");
}

TEST_F(DataStatements, ConstraintsOnTheVariable) {
  struct Row {
    uint32_t attrs;
    int message;
  } rows[] = {
      {POINTER_OBJECT, 5049}, {AUTOMATIC_OBJECT, 5050}, {ALLOCATABLE_ARRAY, 5051},
      {IS_DUMMY, 5046},       {RESULT_OBJECT, 5052},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    TearDown();
    SetUp();
    // The bounds are left empty so that the variable is a scalar and carries just the attribute
    // under test.
    analyse("data a /1/\nend\n", [&] { declare_variable("a", tk(TYPE_INTEGER, 4), {}, row.attrs); });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(count_of(row.message), 1);
    EXPECT_EQ(ranges(lookup("a")), "");
  }
}

TEST_F(DataStatements, BlankCommonOutsideBlockDataGetsBothMessages) {
  analyse("data a /1/\nend\n", [] {
    EntityId a = declare_variable("a", tk(TYPE_INTEGER, 4));
    EntityId c = insert_entity(name("#BLNK_COM"), COMMON_KIND, 44);
    add_sym_bits(c, common_f::common_attrs, BLANK_COMMON);
    // The source has no COMMON statement: a common entity with the BLANK_COMMON bit, linked from
    // the variable, stands in for it. The list compared below also fixes the order of the two
    // messages.
    set_sym_ent(a, var_f::related_common, c);
  });
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "5048 Data object must not be in a common block.",
                            "4039 Variable a is in or is equivalenced to a named COMMON block. Variable must only be "
                            "initialized in a BLOCK DATA subprogram.",
                        }));
}

TEST_F(DataStatements, ImpliedDoCountsInSixtyFourBits) {
  // Two trips at the top of the INTEGER(4) range: the variable never wraps,
  // and the second trip re-initialises x once.
  analyse("data (x, i = 2147483646, 2147483647) /2*1/\nend\n",
          [] { declare_variable("x", tk(TYPE_INTEGER, 4)); });
  EXPECT_EQ(messages(), std::vector<std::string>{"5035 This variable, or part of this variable, is initialized more "
                                                 "than once : last value given in source is used."});
  // The first trip fills the first ring and the second trip, which hits the same scalar, goes to
  // the second, each taking one of the two values.
  EXPECT_EQ(ranges(lookup("x")), "0+4[1*1]");
  EXPECT_EQ(reinitialised(lookup("x")), "0+4[1*1]");
}

// An increment of zero gives its own message and no complaint about counts. From 10 up to 1 there
// are no trips, so the value is left over. From 3 down to 1 there are three trips over one scalar:
// the first is kept, the other two land in the second ring, and the warning comes once.
TEST_F(DataStatements, ImpliedDoSteps) {
  struct Row {
    const char* source;
    std::vector<std::string> messages;
    const char* reinitialised;
  } rows[] = {
      {"data (x, i = 1, 4, 0) /4*0/\nend\n", {"6129 The value of the DO-loop increment must not be zero."}, ""},
      {"data (x, i = 10, 1) /1/\nend\n", {"5037 Fewer data objects than values."}, ""},
      {"data (x, i = 3, 1, -1) /3*5/\nend\n",
       {"5035 This variable, or part of this variable, is initialized more than once : last value given in source "
        "is used."},
       "0+4[5*1] 0+4[5*1]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    TearDown();
    SetUp();
    analyse(row.source, [] { declare_variable("x", tk(TYPE_INTEGER, 4)); });
    EXPECT_EQ(messages(), row.messages);
    EXPECT_EQ(reinitialised(lookup("x")), row.reinitialised);
  }
}

// Three thousand million trips exceed 2147483647, so the loop is taken as empty and its one value
// is left over, which explains the second message. The loop from 5 to 1 is empty by itself and
// gives only that message.
TEST_F(DataStatements, IntegerEightDoVariablesCountInSixtyFourBits) {
  struct Row {
    const char* source;
    std::vector<std::string> messages;
  } rows[] = {
      {"data (x, k = 1, 4) /4*0/\nend\n",
       {"5035 This variable, or part of this variable, is initialized more than once : last value given in source "
        "is used."}},
      {"data (x, k = 1, 3000000000) /1/\nend\n",
       {"6001 Total number of iterations for this implied do exceeds maximum 4 byte integer value of 2147483647.  "
        "Iteration size of zero is assumed.",
        "5037 Fewer data objects than values."}},
      {"data (x, k = 5, 1) /1/\nend\n", {"5037 Fewer data objects than values."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    TearDown();
    SetUp();
    // Set after SetUp and before analyse(), so that the undeclared DO variable k gets kind 8 as
    // well. TearDown puts the default kind back to 4 for the next row.
    default_integer_kind = 8;
    file_options.intsize.value = 8;
    analyse(row.source, [] { declare_variable("x", tk(TYPE_INTEGER, 8)); });
    EXPECT_EQ(messages(), row.messages);
  }
}

// Only message 6125 is counted, so the test does not settle what else is reported for the nested
// loops.
TEST_F(DataStatements, NestedImpliedDoWithTheSameVariable) {
  analyse("data ((x, i = 1, 2), i = 1, 2) /4*0/\nend\n", [] { declare_variable("x", tk(TYPE_INTEGER, 4)); });
  EXPECT_EQ(count_of(6125), 1);
}

// ---- the ring of ranges, on records made by hand ---------------------------------

class InitRanges : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    // No source is lexed in these tests, so the log is given its file entry by hand; TearDown
    // closes it before the base class resets the message state.
    control_message(CTL_OPEN_FILE, NO_POS, "t.f90", 0);
    init_symbol_table();
    create_intrinsic_type_entities();
    data_reset_unit();
    // Set once for a whole test, after the reset. A test then behaves like one set of a DATA
    // statement and expects a single 5035 however many ranges overlap.
    data_stmt_state.report_overlap = 1;
    v_ = declare_variable("v", tk(TYPE_INTEGER, 4), {{1, 10}});
  }
  // A range of one element per value, each value its own slot.
  EntityId range(int32_t offset, std::initializer_list<int32_t> values, int32_t type_kind = 0x104) {
    // The offset is in bytes and the size is counted at 4 bytes per value, whatever type_kind is
    // passed. The record is not yet linked to a variable; insert_init_range does that.
    EntityId r = alloc_sym_record(OBJECT_KIND, 28);
    sym_word(r, obj_f::offset) = offset;
    sym_word(r, obj_f::size) = 4 * static_cast<int32_t>(values.size());
    sym_word(r, obj_f::type_kind) = type_kind;
    for (int32_t x : values) {
      EntityId w = alloc_sym_record(VALUE_KIND, 12);
      sym_word(w, val_f::value) = slot(x).v;
      sym_word(w, val_f::num_rep) = 1;
      append_init_value(r, w);
    }
    return r;
  }
  ValueId slot(int32_t x) {
    // An equal value gets the slot it had before, so a 7 in several ranges has the same offset in
    // each, as a cached conversion would. A linear search is enough for the few values of a test.
    for (auto& [value, at] : slots_)
      if (value == x) return at;
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, x);
    slots_.push_back({x, at});
    return at;
  }
  void TearDown() override {
    end_file_messages();
    DataFixture::TearDown();
  }
  // gtest builds a new fixture object for each test, so no slot offset is carried over from an
  // earlier one.
  std::vector<std::pair<int32_t, ValueId>> slots_;
  EntityId v_;
};

// The ranges at 8, 0 and 16 first stand apart. The one at 4 closes the gap between 0 and 8, giving
// 12 bytes, and the one at 12 then joins everything up to byte 20.
TEST_F(InitRanges, ContiguousRangesMergeInAnyOrder) {
  insert_init_range(0, v_, range(8, {3}));
  insert_init_range(0, v_, range(0, {1}));
  insert_init_range(0, v_, range(16, {5}));
  insert_init_range(0, v_, range(4, {2}));
  insert_init_range(0, v_, range(12, {4}));
  EXPECT_EQ(ranges(v_), "0+20[1*1 2*1 3*1 4*1 5*1]");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// The second range arrives as two separate records of the same slot; all three sevens up to byte
// 12 end as one run. Bytes 12 to 15 are missing, so the range at 16 stays apart in spite of its
// equal value.
TEST_F(InitRanges, EqualValuesJoinAtTheSeam) {
  insert_init_range(0, v_, range(0, {7}));
  insert_init_range(0, v_, range(4, {7, 7}));
  insert_init_range(0, v_, range(16, {7}));
  EXPECT_EQ(ranges(v_), "0+12[7*3] 16+4[7*1]");
}

// The range at 20 covers 8 bytes and so runs into the one at 24, although their offsets differ.
// The one at 16 ends at 20 and starts 4 bytes after the end of its neighbour, so it touches
// nothing and stays a range of its own.
TEST_F(InitRanges, GapsKeepRangesApartAndOverlapsGoToTheSecondRing) {
  insert_init_range(0, v_, range(0, {1}));
  insert_init_range(0, v_, range(8, {2}));
  insert_init_range(0, v_, range(24, {3}));
  insert_init_range(0, v_, range(8, {4}));      // the same offset
  insert_init_range(0, v_, range(20, {5, 6}));  // reaches the next range
  insert_init_range(0, v_, range(16, {9}));     // fits between two ranges
  EXPECT_EQ(ranges(v_), "0+4[1*1] 8+4[2*1] 16+4[9*1] 24+4[3*1]");
  EXPECT_EQ(reinitialised(v_), "8+4[4*1] 20+8[5*1 6*1]");
  EXPECT_EQ(count_of(5035), 1);
}

// Every order of arrival gives the same ring: maximal contiguous ranges,
// sorted, their values in element order; repeated offsets go to the
// second ring.
TEST_F(InitRanges, AnyOrderOfArrivalGivesTheSameRing) {
  const int32_t elements[] = {0, 1, 2, 4, 5, 7, 8, 9, 3, 12};
  std::vector<int32_t> order(std::begin(elements), std::end(elements));
  // next_permutation goes through all orders only when it starts from the sorted one.
  std::sort(order.begin(), order.end());
  int rounds = 0;
  do {
    // In a do loop continue jumps to the condition, so the next order is still produced. Of the
    // 10! = 3628800 orders 3640 are tried.
    if (++rounds % 997 != 1) continue;  // a spread sample of the orders
    // Dropping the head makes the next insertion start with two empty rings.
    sym_word(v_, var_f::object_list) = 0;
    for (int32_t e : order) insert_init_range(0, v_, range(4 * e, {e}));
    // The element that arrived first is repeated, so its offset is covered by then wherever it was
    // merged, and the 99 must go to the second ring.
    insert_init_range(0, v_, range(4 * order[0], {99}));
    // Elements 0 to 5 fill 24 bytes. Element 6 is absent, so 7 to 9 start a new range at 28, and
    // 12 stands alone at 48.
    ASSERT_EQ(ranges(v_), "0+24[0*1 1*1 2*1 3*1 4*1 5*1] 28+12[7*1 8*1 9*1] 48+4[12*1]") << rounds;
    ASSERT_EQ(reinitialised(v_), std::to_string(4 * order[0]) + "+4[99*1]");
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(InitRanges, CharacterRangesNeverMerge) {
  EntityId a = range(0, {1}, tk(TYPE_CHARACTER, 1)), b = range(4, {1}, tk(TYPE_CHARACTER, 1));
  insert_init_range(0, v_, a);
  insert_init_range(0, v_, b);
  // The ranges touch and share a value slot, so integers would have merged here. The links are
  // checked directly: each of the two records has to lead to the other.
  EXPECT_EQ(sym_ent(a, obj_f::next), b);
  EXPECT_EQ(sym_ent(b, obj_f::next), a);
}

TEST_F(InitRanges, ConstraintTableMapsEveryRow) {
  EXPECT_EQ(DATA_CONSTRAINT_COUNT, 15);
  // Every row is sent through the lookup once, so fifteen messages mean one for each row, in table
  // order.
  for (const DataConstraintRow& row : data_constraint_table) data_constraint_message(row.constraint, 0);
  std::vector<std::string> all = messages();
  ASSERT_EQ(all.size(), 15u);
  EXPECT_EQ(all[0], "5036 More data objects than values.");
  EXPECT_EQ(all[14], "5053 Value must be a constant or a variable.");
}

TEST_F(InitRanges, UnknownConstraintIsFatal) {
  // EXPECT_EXIT runs the call in a child process, so the fatal exit with code 255 does not end the
  // test program; the text is matched against the child's standard error.
  EXPECT_EXIT(data_constraint_message(1, 0), testing::ExitedWithCode(255), "constraint for data not known!");
}

}  // namespace
