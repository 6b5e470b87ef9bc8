// The entities of intrinsic procedures, entered the way the INTRINSIC
// statement enters them: generic entities with their specifics, specific
// functions and subroutines with their result variables and dummies, the
// way from a generic to its specific, and the re-targeting at pass 2.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sema/intrin/intrinsic.h"
#include "sema/spec/spec.h"
#include "sema_testkit.h"

namespace {

// Enters intrinsic procedures into a symbol table and checks the records that result. A test turns
// a name into an intrinsic id, hands the id to the entering code, then follows the links from
// generic to list cells, from each cell to a specific, and from there to the result variable and
// dummies. An id is the row shifted left by 8 plus the position of the specific, with 255 standing
// for the generic. The default kinds, the AUTODBL settings and the symbol table are global, so the
// order of steps matters: kinds are set before a name is entered, and the fixture restores the
// settings afterwards.
class IntrinsicEntityTest : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    memcpy(saved_settings_, autodbl_settings, sizeof saved_settings_);
    EntityId program = insert_entity(name("s"), PROGRAM_KIND, 56);
    push_scope(program);
  }
  void TearDown() override {
    memcpy(autodbl_settings, saved_settings_, sizeof saved_settings_);
    SemaTest::TearDown();
  }
  // What `intrinsic NAME` enters for a name not yet declared.
  EntityId enter(const char* text) {
    // Passing no node keeps the lookup from reporting language-level messages, so entering a name
    // here leaves the message list alone.
    int32_t n = name(text);
    int32_t id = lookup_intrinsic(n, NO_NODE);
    EXPECT_NE(id, 0) << text;
    return enter_intrinsic(id, n, NO_ENTITY);
  }
  static std::vector<EntityId> cells(EntityId first) {
    std::vector<EntityId> out;
    // The list is made of separate cells, each pointing at an entity and at the next cell; an id
    // of 0 ends the walk, so an empty list gives an empty vector.
    for (EntityId c = first; c; c = sym_ent(c, list_f::next)) out.push_back(sym_ent(c, list_f::symbol_reference));
    return out;
  }
  // The word is a parameter because generics, procedures and dummies each keep the index of their
  // intrinsic name in a field of their own.
  static const char* iname(EntityId e, int word) { return intrinsic_name(sym_word(e, word)); }
  // A variable of the name declared REAL(4) in the current scope.
  static EntityId variable(int32_t n) {
    EntityId v = insert_entity(n, VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = 0x204;
    sym_word(v, var_f::size) = 4;
    return v;
  }

 private:
  // The length of this array sets how many bytes are copied both ways, so it must cover all the
  // settings a test changes; the promotion test clears 60 bytes.
  uint8_t saved_settings_[60];
};

TEST_F(IntrinsicEntityTest, GenericSinWithItsSevenSpecifics) {
  EntityId g = enter("sin");
  ASSERT_EQ(entity_kind(g), GENERIC_INTRINSIC_KIND);
  EXPECT_EQ(lookup_entity(name("sin")), g);
  // 33280 is 130 * 256 + 0, the first specific of row 130, while the id below it, 33535, is 130 *
  // 256 + 255, the generic itself.
  EXPECT_EQ(sym_word(g, generic_f::specific_index), 33280);
  EXPECT_EQ(sym_word(g, generic_f::intrin_id), 33535);
  EXPECT_STREQ(iname(g, generic_f::intrin_name), "SIN");
  EXPECT_EQ(sym_bits(g, generic_f::procedure_attrs), INTRINSIC_PROCEDURE);
  std::vector<EntityId> specs = cells(sym_ent(g, generic_f::specific_list));
  // Stops the test here if the count is off, because the loop below indexes the vector up to 6.
  ASSERT_EQ(specs.size(), 7u);
  const char* names[] = {"SIN", "DSIN", "qsin", "CSIN", "cdsin", "zsin", "cqsin"};
  // The high byte of a type code is the type and the low byte the kind: 0x208 is REAL(8) and 0x308
  // is COMPLEX(8). Two specifics, cdsin and zsin, share the latter.
  const int32_t results[] = {0x204, 0x208, 0x210, 0x304, 0x308, 0x308, 0x310};
  for (int k = 0; k < 7; ++k) {
    EntityId f = specs[k];
    ASSERT_EQ(entity_kind(f), FUNCTION_KIND);
    // A specific under a generic has no name of its own, so looking up "sin" finds the generic and
    // not one of these functions.
    EXPECT_EQ(entity_name(f), 0);
    EXPECT_STREQ(iname(f, proc_f::intrin_name), names[k]);
    // For k = 4 this is 130 * 256 + 4 = 33284, cdsin; position in the list and number in the id
    // agree.
    EXPECT_EQ(sym_word(f, proc_f::intrin_id), 130 << 8 | k);
    EXPECT_EQ(sym_bits(f, proc_f::procedure_attrs), INTRINSIC_PROCEDURE);
    EntityId v = sym_ent(f, proc_f::result);
    ASSERT_EQ(entity_kind(v), VARIABLE_KIND);
    // Function and result variable point at each other, so either can be reached from the other.
    EXPECT_EQ(sym_ent(v, var_f::function), f);
    EXPECT_EQ(sym_word(v, var_f::type_kind), results[k]);
    // The size is the low byte of the type code, for COMPLEX too: CSIN with 0x304 has 4 here, not
    // 8.
    EXPECT_EQ(sym_word(v, var_f::size), results[k] & 0xff);
    EXPECT_EQ(sym_bits(v, var_f::variable_attrs), IMPLICIT_OBJECT | INTRINSIC_VARIABLE | RESULT_OBJECT);
    EXPECT_EQ(sym_half(f, proc_f::num_args), 1);
    std::vector<EntityId> dummies = cells(sym_ent(f, proc_f::arg_list));
    ASSERT_EQ(dummies.size(), 1u);
    EXPECT_EQ(entity_kind(dummies[0]), DUMMY_VARIABLE_KIND);
    EXPECT_STREQ(iname(dummies[0], dummy_f::intrin_name), "x");
    EXPECT_EQ(sym_bits(dummies[0], dummy_f::dummy_arg_attrs), INTRINSIC_ARG);
    EntityId x = sym_ent(dummies[0], dummy_f::dummy_arg);
    EXPECT_EQ(sym_word(x, var_f::type_kind), results[k]);
    EXPECT_EQ(sym_bits(x, var_f::variable_attrs), IS_DUMMY | INTRINSIC_VARIABLE);
  }
  // The tail must point at the last cell, since further specifics are linked on behind it.
  EXPECT_EQ(sym_ent(sym_ent(g, generic_f::specific_list_tail), list_f::symbol_reference), specs[6]);
  EXPECT_EQ(GenSym2SpecSym(g, NO_NODE), specs[0]);
  EXPECT_EQ(GenSym2DefaultSpecSym(g), specs[0]);
  // The specific is chosen by the index stored in the generic, so changing that word to 33284 is
  // enough to move the answer to the fifth cell.
  sym_word(g, generic_f::specific_index) = 130 << 8 | 4;
  EXPECT_EQ(GenSym2SpecSym(g, NO_NODE), specs[4]);
  // A function is already specific; asking it for a specific gives no entity and does not stop the
  // program.
  EXPECT_EQ(GenSym2SpecSym(specs[0], NO_NODE), NO_ENTITY);
}

TEST_F(IntrinsicEntityTest, IabsDprodAndAbsUnderIntsize) {
  EntityId iabs = enter("iabs");
  EXPECT_EQ(entity_kind(iabs), GENERIC_INTRINSIC_KIND);
  // 514 is 2 * 256 + 2, the third specific of row 2; the generic id 767 is 2 * 256 + 255.
  EXPECT_EQ(sym_word(iabs, generic_f::specific_index), 514);
  EXPECT_EQ(sym_word(iabs, generic_f::intrin_id), 767);
  EXPECT_STREQ(iname(iabs, generic_f::intrin_name), "__iabs");
  EXPECT_EQ(cells(sym_ent(iabs, generic_f::specific_list)).size(), 4u);
  // 261 is 1 * 256 + 5, the REAL specific ABS. That is why the integer kind set further down
  // leaves it unchanged while iabs moves on to 515.
  EXPECT_EQ(sym_word(enter("abs"), generic_f::specific_index), 261);

  // dprod names a specific: a FUNCTION entity whose result variable carries
  // the name.
  EntityId dprod = enter("dprod");
  ASSERT_EQ(entity_kind(dprod), FUNCTION_KIND);
  EXPECT_STREQ(iname(dprod, proc_f::intrin_name), "DPROD");
  EXPECT_EQ(sym_word(dprod, proc_f::intrin_id), 10752);
  EntityId v = sym_ent(dprod, proc_f::result);
  EXPECT_EQ(lookup_entity(name("dprod")), v);
  EXPECT_EQ(sym_word(v, var_f::type_kind), 0x208);
  EXPECT_EQ(sym_half(dprod, proc_f::num_args), 2);
  std::vector<EntityId> dummies = cells(sym_ent(dprod, proc_f::arg_list));
  ASSERT_EQ(dummies.size(), 2u);
  EXPECT_STREQ(iname(dummies[1], dummy_f::intrin_name), "y");
  EXPECT_EQ(sym_word(sym_ent(dummies[1], dummy_f::dummy_arg), var_f::type_kind), 0x204);

  // The names were entered above under 4-byte integers, so a fresh table is needed to enter them
  // again. The type entities and a scope have to be rebuilt with it, and entity ids taken earlier
  // no longer mean anything.
  init_symbol_table();
  create_intrinsic_type_entities();
  push_scope(insert_entity(name("s"), PROGRAM_KIND, 56));
  default_integer_kind = default_logical_kind = 8;
  EXPECT_EQ(sym_word(enter("iabs"), generic_f::specific_index), 515);
  EXPECT_EQ(sym_word(enter("abs"), generic_f::specific_index), 261);
}

TEST_F(IntrinsicEntityTest, OneSpecificRowsSubroutinesAndDummies) {
  // A specific id of a row with one specific still makes the generic.
  EntityId trim = enter_intrinsic(make_intrinsic_id(146, 0), name("trim"), NO_ENTITY);
  EXPECT_EQ(entity_kind(trim), GENERIC_INTRINSIC_KIND);
  // RANDOM_SEED: a subroutine, three optional dummies.
  EntityId seed = enter("random_seed");
  ASSERT_EQ(entity_kind(seed), GENERIC_INTRINSIC_KIND);
  std::vector<EntityId> specs = cells(sym_ent(seed, generic_f::specific_list));
  ASSERT_EQ(specs.size(), 1u);
  EXPECT_EQ(entity_kind(specs[0]), SUBROUTINE_KIND);
  EXPECT_EQ(sym_half(specs[0], proc_f::num_args), 3);
  for (EntityId d : cells(sym_ent(specs[0], proc_f::arg_list))) {
    // Compared for equality, so an optional dummy must carry these two attributes and nothing
    // else.
    EXPECT_EQ(sym_bits(d, dummy_f::dummy_arg_attrs), INTRINSIC_ARG | OPTIONAL_ARG);
    EXPECT_EQ(sym_word(sym_ent(d, dummy_f::dummy_arg), var_f::type_kind), 0x104);
  }
  // SIGNAL: its second dummy is a dummy procedure.
  std::vector<EntityId> sig = cells(sym_ent(cells(sym_ent(enter("signal"), generic_f::specific_list))[0], proc_f::arg_list));
  ASSERT_EQ(sig.size(), 2u);
  EXPECT_EQ(entity_kind(sig[1]), DUMMY_PROCEDURE_KIND);
  EntityId x = sym_ent(sig[1], dummy_f::dummy_arg);
  // The entity behind a dummy procedure is an external procedure and not a variable, so its
  // attributes are read through the procedure fields.
  EXPECT_EQ(entity_kind(x), EXTERNAL_KIND);
  EXPECT_EQ(sym_bits(x, proc_f::procedure_attrs), EXTERNAL_PROCEDURE);
  // ACHAR's length-1 CHARACTER result; TRIM's result of its argument's type.
  EntityId achar = cells(sym_ent(enter("achar"), generic_f::specific_list))[2];
  EntityId r = sym_ent(achar, proc_f::result);
  EXPECT_EQ(sym_word(r, var_f::type_kind), 1281);
  EXPECT_EQ(sym_word(r, var_f::constant_length), 1);
  EXPECT_EQ(sym_word(r, var_f::size), 1);
  EntityId t = sym_ent(cells(sym_ent(trim, generic_f::specific_list))[0], proc_f::result);
  // A type of 0 means that no type is fixed yet; the length-1 result of achar above has 1281,
  // which is 0x501, CHARACTER of kind 1.
  EXPECT_EQ(sym_word(t, var_f::type_kind), 0);
  EntityId s = sym_ent(cells(sym_ent(cells(sym_ent(trim, generic_f::specific_list))[0], proc_f::arg_list))[0],
                       dummy_f::dummy_arg);
  EXPECT_EQ(sym_word(s, var_f::type_kind), 1281);
  EXPECT_TRUE(sym_bits(s, var_f::variable_attrs) & ASSUMED_SIZE_STRING);
  // _qvrtdloc's POINTER result.
  EntityId loc = cells(sym_ent(enter("_qvrtdloc"), generic_f::specific_list))[0];
  EXPECT_TRUE(sym_bits(sym_ent(loc, proc_f::result), var_f::variable_attrs) & POINTER_OBJECT);
}

TEST_F(IntrinsicEntityTest, ExistingEntitiesAreReused) {
  // A typed variable becomes the generic in place, its old words cleared.
  int32_t n = name("cos");
  EntityId v = variable(n);
  // Arbitrary values are planted in the variable so that words left over from it would show when
  // the same record is read through the fields of a generic.
  sym_word(v, var_f::type) = 77;
  sym_word(v, var_f::dimension_list) = 99;
  EntityId g = enter_intrinsic(lookup_intrinsic(n, NO_NODE), n, v);
  EXPECT_EQ(g, v);
  EXPECT_EQ(entity_kind(g), GENERIC_INTRINSIC_KIND);
  EXPECT_EQ(sym_word(g, generic_f::host_generic), 0);
  EXPECT_EQ(sym_word(g, generic_f::module_ref), 0);
  EXPECT_EQ(sym_word(g, generic_f::intrin_id), make_intrinsic_id(30, 255));
  // A typed variable that a specific function reuses as its result.
  int32_t d = name("dsqrt");
  EntityId r = variable(d);
  EntityId f = enter_intrinsic(lookup_intrinsic(d, NO_NODE), d, r);
  ASSERT_EQ(entity_kind(f), FUNCTION_KIND);
  EXPECT_EQ(sym_ent(f, proc_f::result), r);
  // The variable was declared REAL(4), 0x204; becoming the result of dsqrt overrides that with
  // 0x208.
  EXPECT_EQ(sym_word(r, var_f::type_kind), 0x208);
  EXPECT_TRUE(sym_bits(r, var_f::variable_attrs) & INTRINSIC_VARIABLE);
  // A variable record is smaller than a subroutine's: a new entity of the
  // name takes its place.
  int32_t m = name("abort");
  EntityId small = variable(m);
  // The specific is added directly, without going through a lookup, as row 165 and specific 0.
  EntityId sub = add_subroutine(165, 0, m, small);
  EXPECT_NE(sub, small);
  EXPECT_EQ(entity_kind(sub), SUBROUTINE_KIND);
  EXPECT_EQ(lookup_entity(m), sub);
}

TEST_F(IntrinsicEntityTest, GenericInterfaceKeepsItsSpecificsFirst) {
  int32_t n = name("abs");
  EntityId g = insert_entity(n, GENERIC_PROCEDURE_KIND, 52);
  EntityId user = insert_entity(name("myabs"), FUNCTION_KIND, 112);
  sym_word(user, proc_f::procedure_attrs) = static_cast<int32_t>(MODULE_PROCEDURE);
  EntityId cell = insert_entity(0, LIST_KIND, 28);
  set_sym_ent(cell, list_f::symbol_reference, user);
  // Head and tail both name the one cell. Both are needed, because the intrinsic's specifics are
  // linked on after the tail and the user's function has to stay first.
  set_sym_ent(g, generic_f::specific_list, cell);
  set_sym_ent(g, generic_f::specific_list_tail, cell);
  EXPECT_EQ(enter_intrinsic(lookup_intrinsic(n, NO_NODE), n, g), g);
  // The interface remains the user's own generic: its kind does not change and it gains no
  // intrinsic attribute, only the specifics and the index.
  EXPECT_EQ(entity_kind(g), GENERIC_PROCEDURE_KIND);
  EXPECT_EQ(sym_bits(g, generic_f::procedure_attrs), 0u);
  EXPECT_EQ(sym_word(g, generic_f::specific_index), 261);
  std::vector<EntityId> specs = cells(sym_ent(g, generic_f::specific_list));
  // One specific of the interface plus the 12 of ABS, so intrinsic specific n is found at n + 1.
  ASSERT_EQ(specs.size(), 13u);
  EXPECT_EQ(specs[0], user);
  EXPECT_STREQ(iname(specs[1], proc_f::intrin_name), "----");
  EXPECT_STREQ(iname(specs[12], proc_f::intrin_name), "cqabs");
  // The walk to specific 5 passes over the interface's own specific.
  set_entity_kind(g, GENERIC_INTRINSIC_KIND);
  EXPECT_EQ(GenSym2SpecSym(g, NO_NODE), specs[6]);
  EXPECT_STREQ(iname(specs[6], proc_f::intrin_name), "ABS");
  set_entity_kind(g, GENERIC_PROCEDURE_KIND);
  // Its specific completes a generic id.
  EXPECT_EQ(intrinsic_specific_of_entity(make_intrinsic_id(1, 255), NO_NODE, g), 261);
}

TEST_F(IntrinsicEntityTest, SpecificOfEntityAndResultTypes) {
  int32_t sin = make_intrinsic_id(130, 255);
  EXPECT_EQ(intrinsic_specific_of_entity(sin, NO_NODE, NO_ENTITY), make_intrinsic_id(130, 0));
  int32_t n = name("sin");
  EntityId v = variable(n);
  // Set after the first check, which relies on the usual default. The variable has an explicit
  // REAL(4) type, so SIN is still chosen for it.
  default_real_kind = 8;
  EXPECT_EQ(intrinsic_specific_of_entity(sin, NO_NODE, v), make_intrinsic_id(130, 0));
  // Once the variable counts as implicitly sized, its kind follows the default real kind: 4
  // becomes 8, and specific 0 gives way to specific 1, DSIN.
  add_sym_bits(v, var_f::variable_attrs, IMPLICITLY_SIZED);
  EXPECT_EQ(intrinsic_specific_of_entity(sin, NO_NODE, v), make_intrinsic_id(130, 1));
  // The last argument decides whether the default kind is applied: with 1 the REAL(4) result
  // becomes REAL(8) and the id moves to specific 1, with 0 the id comes back unchanged.
  EXPECT_EQ(Is_OK_Result_Type(make_intrinsic_id(130, 0), 0, 1), make_intrinsic_id(130, 1));
  EXPECT_EQ(Is_OK_Result_Type(make_intrinsic_id(130, 0), 0, 0), make_intrinsic_id(130, 0));
  // Row 115 has no default specific, so its generic id cannot be completed and the answer is 0.
  EXPECT_EQ(Is_OK_Result_Type(make_intrinsic_id(115, 255), 0, 0), 0);  // __REAL
  EXPECT_EQ(intrinsic_specific_of_entity(make_intrinsic_id(115, 255), NO_NODE, NO_ENTITY), 0);
}

TEST_F(IntrinsicEntityTest, PromotionUnderAutodbl) {
  // Starts from an empty table, so that REAL and COMPLEX of kinds 4 and 8 are the sole entries
  // marked for promotion. A row has six columns, and the kind is mapped to its column first.
  memset(autodbl_settings, 0, 60);
  for (int type : {TYPE_REAL, TYPE_COMPLEX})
    for (int kind : {4, 8}) autodbl_settings[type * 6 + autodbl_kind_column[kind]] = 1;
  file_options.autodbl.value = 1;
  EntityId g = enter("sin");
  std::vector<EntityId> specs = cells(sym_ent(g, generic_f::specific_list));
  EXPECT_EQ(GenSym2SpecSym(g, NO_NODE), specs[1]);  // DSIN for SIN
  EXPECT_EQ(intrinsic_specific_of_entity(make_intrinsic_id(130, 255), NO_NODE, NO_ENTITY), make_intrinsic_id(130, 1));
  EXPECT_EQ(only_message(), "");
  // This specific has no promoted counterpart, so the id is handed back as it came.
  EXPECT_EQ(intrinsic_specific_of_entity(make_intrinsic_id(84, 2), NO_NODE, NO_ENTITY), make_intrinsic_id(84, 2));
}

TEST_F(IntrinsicEntityTest, FixupAtPassTwo) {
  default_integer_kind = default_logical_kind = 8;
  EntityId g = enter("iabs");
  std::vector<EntityId> specs = cells(sym_ent(g, generic_f::specific_list));
  // Marks the specific that index 515 selects, 2 * 256 + 3, to see whether the mark follows when
  // the index changes.
  add_sym_bits(specs[3], proc_f::procedure_attrs, ON_INTRINSIC_STMT);
  fixup_intrinsic_entry(g, 1, 0);
  EXPECT_EQ(sym_word(g, generic_f::specific_index), 515);
  fixup_intrinsic_entry(g, 0x108, 0, 0);
  EXPECT_EQ(sym_word(g, generic_f::specific_index), 514);
  // The index went from 515 to 514, so the mark must leave specific 3 and appear on specific 2;
  // left on both, two specifics would count as named.
  EXPECT_FALSE(sym_bits(specs[3], proc_f::procedure_attrs) & ON_INTRINSIC_STMT);
  EXPECT_TRUE(sym_bits(specs[2], proc_f::procedure_attrs) & ON_INTRINSIC_STMT);

  default_integer_kind = default_logical_kind = 4;
  EntityId f = enter("dprod");
  // The function is changed in place from specific 0 to specific 1: id, name, result and dummies
  // all have to move together, or DPROD's REAL(4) dummies would stay under QPROD's name.
  fixup_intrinsic_entry(f, 0, make_intrinsic_id(42, 1));
  EXPECT_EQ(sym_word(f, proc_f::intrin_id), make_intrinsic_id(42, 1));
  EXPECT_STREQ(iname(f, proc_f::intrin_name), "QPROD");
  EXPECT_EQ(sym_word(sym_ent(f, proc_f::result), var_f::type_kind), 0x210);
  for (EntityId d : cells(sym_ent(f, proc_f::arg_list))) {
    EXPECT_EQ(sym_word(sym_ent(d, dummy_f::dummy_arg), var_f::type_kind), 0x208);
    EXPECT_EQ(sym_word(sym_ent(d, dummy_f::dummy_arg), var_f::size), 8);
  }
}

TEST_F(IntrinsicEntityTest, FatalTexts) {
  EntityId g = enter("sin");
  EntityId f = enter("dprod");
  // This also takes the name "v" for the last case, which asks for a function of that name without
  // passing the entity that already holds it.
  EntityId v = variable(name("v"));
  EntityId len = cells(sym_ent(enter("len"), generic_f::specific_list))[0];
  // A generic entered by hand with no list of specifics, which the entering code never fills in.
  EntityId none = insert_entity(name("gi"), GENERIC_INTRINSIC_KIND, 52);
  const struct {
    // A plain function pointer, so the lambdas cannot capture; the entity each one works on is
    // passed in from the table.
    void (*run)(EntityId);
    EntityId e;
    const char* text;
  } cases[] = {
      {[](EntityId e) { fixup_intrinsic_entry(e, 0, 0); }, f, "Help fixup2"},
      {[](EntityId e) { fixup_intrinsic_entry(e, 0, make_intrinsic_id(42, 255)); }, f, "Help fixup2"},
      {[](EntityId e) { fixup_intrinsic_entry(e, 0, 0); }, v, "Bad node kind in fixup_intrinsic_entry"},
      {[](EntityId e) { fixup_intrinsic_entry(e, 0, make_intrinsic_id(70, 0) | 0x100); }, len, "In intrinsic fixup"},
      {[](EntityId e) { fixup_intrinsic_entry(e, 0, 0); }, none, "Help DUG!!!"},
      {[](EntityId e) {
         // Position 255 is the mark of the generic itself, so this index names no specific.
         sym_word(e, generic_f::specific_index) = 130 << 8 | 255;
         GenSym2SpecSym(e, NO_NODE);
       },
       g, "GenSym2SpecSym - 0"},
      {[](EntityId e) {
         // SIN has specifics 0 to 6, so the walk for 9 runs off the end of the list, a different
         // failure from the one above.
         sym_word(e, generic_f::specific_index) = 130 << 8 | 9;
         GenSym2SpecSym(e, NO_NODE);
       },
       g, "GenSym2SpecSym2 - 1"},
      {[](EntityId e) {
         // Row 115 has no default specific to fall back on.
         sym_word(e, generic_f::intrin_id) = 115 << 8 | 255;
         GenSym2DefaultSpecSym(e);
       },
       g, "GenSym2DefaultSpecSym - 0"},
      {[](EntityId) { add_function(130, 0, SemaTest::name("v"), NO_ENTITY); }, NO_ENTITY, "HELP US!!! Intrin"},
  };
  // Each case runs in a child process, so the words the lambdas overwrite in g do not carry over
  // to the next case. The text is matched as a regular expression against the error output.
  for (auto& c : cases)
    EXPECT_EXIT(c.run(c.e), testing::ExitedWithCode(255), std::string("terminating compiler: ") + c.text) << c.text;
}

}  // namespace
