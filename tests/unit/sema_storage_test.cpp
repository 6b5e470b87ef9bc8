// COMMON, EQUIVALENCE and the storage layout, the end-of-scope checks and
// the module entity checks, on statements and entities built by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "parser/nametab.h"
#include "sema/semdrv.h"
#include "sema/spec/spec.h"
#include "sema/spec/storage.h"
#include "sema/values.h"
#include "sema_testkit.h"

namespace {

// Builds COMMON and EQUIVALENCE statement trees and symbol records by hand, runs the storage
// passes over them and checks the offsets, sizes, attribute bits and messages they leave. The
// static helpers make AST nodes, while real makes the entities that those nodes name. run takes
// the statements through their passes in a fixed order and then through the layout, which works
// from list heads stored in the scope record. find and block search the current scope, so after a
// layout they depend on run having put that scope back. Some tests skip run and call a single
// check or the layout directly on their own records.
class Storage : public SemaTest {
 protected:
  EntityId scope;
  void SetUp() override {
    SemaTest::SetUp();
    spc_reset_unit();
    scope = setup_main_program(0);
  }
  // PaddedSetUnderDblpadOnly and ModuleEntitiesEndPrivate also call this in mid-test to restart
  // the unit, so it must leave the fixture fit for another SetUp. The autodbl settings are zeroed
  // here so that a unit compiled with that option does not pass them on to the next.
  void TearDown() override {
    spc_reset_unit();
    memset(autodbl_settings, 0, sizeof autodbl_settings);
    SemaTest::TearDown();
  }
  // The token code is part of how the name is entered, so a common block name has to be made with
  // COMMON_BLOCK_NAME_TK and later searched with it, as block does. The node's entity slot stays
  // 0, which is the state of a name not yet bound.
  static int32_t nm(const char* text, int code = IDENTIFIER_TK) {
    int32_t t = test_token(text, code);
    lex_tokens[t].name = find_or_enter_name(text, code);
    return static_cast<int32_t>(test_node(AST_NAME, {0, 0, t}));
  }
  // An analysed INTEGER(4) literal with its LITERAL entity.
  static int32_t lit(int32_t v) {
    std::string text = std::to_string(v);
    int32_t t = test_token(text.c_str(), DIGIT_STRING_TK);
    // The bytes go into the value table first because the LITERAL entity refers to them by their
    // index there; the node then refers to the entity.
    ValueId at = get_value_table_space(4);
    memcpy(value_bytes(at), &v, 4);
    EntityId l = create_literal(0, make_type_kind(TYPE_INTEGER, 4), at, 4);
    return static_cast<int32_t>(test_node(AST_INT_LITERAL, {tkr(TYPE_INTEGER, 4), l.v, t, 0}));
  }
  // An analysed array element reference a(i, ...).
  static int32_t sub(const char* name, std::initializer_list<int32_t> subscripts) {
    uint32_t list = new_list_head().raw();
    for (int32_t s : subscripts) list_append(list, lit(s));
    // An analysed reference: its name is bound to the array.
    int32_t n = nm(name);
    ast_cell(static_cast<uint32_t>(n) + 2) = lookup_entity(find_or_enter_name(name, IDENTIFIER_TK)).v;
    return static_cast<int32_t>(test_node(AST_SUBSCRIPTED_REF, {tkr(TYPE_REAL, 4), 0, n, list, 0}));
  }
  // Returns the raw list head as a cell value, ready to be stored in a node. An empty vector still
  // gives a valid head with no elements, which is what run passes on when a test has no
  // EQUIVALENCE statement.
  static int32_t list_of(const std::vector<int32_t>& nodes) {
    uint32_t list = new_list_head().raw();
    for (int32_t n : nodes) list_append(list, n);
    return static_cast<int32_t>(list);
  }
  // The outer vector holds one entry for each parenthesised set and the inner one its objects:
  // {{nm("a"), nm("b")}} is a single set of two objects, not two sets.
  static int32_t equivalence(const std::vector<std::vector<int32_t>>& sets) {
    std::vector<int32_t> set_nodes;
    for (const auto& objects : sets)
      set_nodes.push_back(static_cast<int32_t>(test_node(AST_EQUIVALENCE_SET, {0, list_of(objects), 0})));
    return static_cast<int32_t>(test_node(AST_EQUIVALENCE_STMT, {0, list_of(set_nodes), 0}));
  }
  struct Member {
    const char* name;
    int32_t extent;  // 0: no array specification
  };
  // Makes a statement with exactly one block. A null block name leaves the name cell 0, which
  // denotes blank COMMON. A nonzero extent n becomes a shape specification with no lower bound and
  // the literal n as upper bound.
  static int32_t common(const char* block, std::vector<Member> members) {
    std::vector<int32_t> objects;
    for (const Member& m : members) {
      int32_t shape = 0;
      if (m.extent) {
        int32_t spec = static_cast<int32_t>(test_node(AST_SHAPE_SPEC, {0, lit(m.extent)}));
        shape = static_cast<int32_t>(test_node(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC, {list_of({spec}), 0}));
      }
      objects.push_back(static_cast<int32_t>(test_node(AST_COMMON_BLOCK_OBJECT, {nm(m.name), shape})));
    }
    int32_t b = static_cast<int32_t>(
        test_node(AST_COMMON_BLOCK, {block ? nm(block, COMMON_BLOCK_NAME_TK) : 0, list_of(objects)}));
    return static_cast<int32_t>(test_node(AST_COMMON_STMT, {0, list_of({b}), 0}));
  }
  // A REAL(4) variable with its size, an explicit-shape array for extents.
  EntityId real(const char* text, std::initializer_list<int32_t> extents = {}, uint32_t attrs = 0) {
    EntityId v = variable(text, make_type_kind(TYPE_REAL, 4), extents,
                          attrs | (extents.size() ? EXPLICIT_SHAPE_ARRAY : 0u));
    // The size is in bytes, 4 times the product of the extents: real("q", {2}) gets 8 and a scalar
    // gets 4.
    int32_t size = 4;
    for (int32_t x : extents) size *= x;
    sym_word(v, var_f::size) = size;
    return v;
  }
  // Both passes of the statements, the end of pass 2, then the storage
  // layout as the semantic driver runs it, with no current scope.
  void run(const std::vector<int32_t>& commons, const std::vector<int32_t>& equivalences) {
    // One list serves pass 1, pass 2 and the layout, so all three work on the same set nodes.
    int32_t list = list_of(equivalences);
    for (int32_t c : commons) common_stmt_pass1(c);
    spc_equivalence_pass1(list);
    for (int32_t c : commons) common_stmt_pass2(c);
    // The declaration checks stand between the second COMMON pass and the second EQUIVALENCE pass.
    // Their messages and attribute changes therefore come before anything that the later two steps
    // report.
    check_scope_declarations();
    spc_equivalence_pass2(list);
    // The list heads are read from the scope record itself, so they remain reachable with no
    // current scope. The scope is set again afterwards because find and block look names up in it.
    set_current_scope(NO_ENTITY);
    spc_storage_association(list, sym_ent(scope, unit_f::equiv_head), sym_ent(scope, unit_f::common_head));
    set_current_scope(scope);
  }
  EntityId find(const char* text) { return lookup_entity_in_current_scope(name(text)); }
  // The option mixed is on only while find_name runs and is restored at once, so code called later
  // does not see it changed. The result is empty when the current scope has no such block.
  EntityId block(const char* text) {
    int32_t saved = file_options.mixed.value;
    file_options.mixed.value = 1;
    int32_t n = find_name(text, COMMON_BLOCK_NAME_TK);
    file_options.mixed.value = saved;
    return lookup_entity_in_current_scope(n);
  }
  static int32_t w(EntityId e, int k) { return sym_word(e, k); }
};

// The object b links the two statements: the set {a, b} meets {b, e}, and all three variables must
// end up referring to one set entity.
TEST_F(Storage, TwoStatementsSharingAnObjectMergeTheirSets) {
  EntityId a = real("a"), b = real("b"), e = real("e");
  run({}, {equivalence({{nm("a"), nm("b")}}), equivalence({{nm("b"), nm("e")}})});
  EntityId set = sym_ent(a, var_f::related_equiv);
  EXPECT_EQ(sym_ent(b, var_f::related_equiv), set);
  EXPECT_EQ(sym_ent(e, var_f::related_equiv), set);
  // b occurs in both statements but counts once, so 2 + 2 objects give 3.
  EXPECT_EQ(w(set, equiv_f::count), 3);
  // The first set is emptied; it stays in the scope's list.
  EntityId head = sym_ent(scope, unit_f::equiv_head);
  // The emptied set can only be reached through the scope's list, since a, b and e now all refer
  // to the other one.
  EntityId first = sym_ent(head, list_f::symbol_reference);
  EXPECT_NE(first, set);
  EXPECT_EQ(w(first, equiv_f::count), 0);
  EXPECT_EQ(w(first, equiv_f::item_list), 0);
}

TEST_F(Storage, StorageClassesAndObjectKindsRefused) {
  real("s", {}, AUTOMATIC_CLASS);
  real("t", {}, STATIC_CLASS);
  real("p", {}, POINTER_OBJECT);
  // The pointer is in the second statement, yet its message comes first: pass 2 goes through both
  // statements before the layout tries to place s and t together.
  run({}, {equivalence({{nm("s"), nm("t")}}), equivalence({{nm("p"), nm("q")}})});
  std::vector<LoggedText> all = messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].number, 4070);  // pass 2: a pointer
  EXPECT_EQ(all[1].number, 4088);  // placement: STATIC after AUTOMATIC
  // The refused object is also taken out of its set, so it no longer refers to one.
  EXPECT_FALSE(sym_ent(find("t"), var_f::related_equiv));
}

TEST_F(Storage, PaddedSetUnderDblpadOnly) {
  for (int setting : {6, 1}) {
    SCOPED_TRACE(setting);
    // Each round needs a unit without the r and i of the round before, because a second insertion
    // of a name at the same level is refused.
    TearDown();
    SetUp();
    file_options.autodbl.value = setting;
    // Runs after the option is set and before promote_entry, because TearDown has just zeroed the
    // autodbl settings.
    print_autodbl_settings();
    EntityId r = real("r");
    promote_entry(r);
    EntityId i = variable("i", make_type_kind(TYPE_INTEGER, 4));
    sym_word(i, var_f::size) = 4;
    run({}, {equivalence({{nm("r"), nm("i")}})});
    EntityId set = sym_ent(r, var_f::related_equiv);
    ASSERT_TRUE(set);
    EXPECT_TRUE(sym_bits(set, equiv_f::equiv_attributes) & EQUIV_CONTAINS_AUTODBL);
    // Both settings mark the set as containing a promoted object, but only setting 6 also pads the
    // INTEGER that shares storage with the promoted REAL.
    EXPECT_EQ((sym_bits(i, var_f::variable_attrs) & IS_PADDED) != 0, setting == 6);
    file_options.autodbl.value = 0;
  }
}

// Neither variable is declared beforehand, so both are typed REAL(4) by their first letters. The
// second statement continues the first one's block: a takes bytes 0 to 3, b(2) starts at 4 and
// takes 8, and the size is 12.
TEST_F(Storage, BlankCommonIsOneBlockOverStatements) {
  run({common(nullptr, {{"a", 0}}), common(nullptr, {{"b", 2}})}, {});
  EntityId blank = block("#BLNK_COM");
  ASSERT_TRUE(blank);
  EXPECT_TRUE(sym_bits(blank, common_f::common_attrs) & BLANK_COMMON);
  EXPECT_EQ(w(blank, common_f::object_count), 2);
  EXPECT_EQ(w(blank, common_f::size), 12);
  EXPECT_EQ(w(find("b"), var_f::offset), 4);
}

TEST_F(Storage, TranslationLayoutGivesPointersADescriptor) {
  // The block and its object list are built directly, and layout_common_block is called without
  // run, so no statement pass touches these entities.
  EntityId x = insert_entity(find_or_enter_name("x", COMMON_BLOCK_NAME_TK), COMMON_KIND, COMMON_BYTES);
  EntityId p = real("p", {}, POINTER_OBJECT);
  EntityId c = variable("c", make_type_kind(TYPE_CHARACTER, 1), {}, POINTER_OBJECT);
  EntityId d = real("d", {}, IS_PADDED);
  EntityId q = real("q", {2}, POINTER_OBJECT);
  EntityId last;
  for (EntityId m : {p, c, d, q}) {
    EntityId cell = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
    set_sym_ent(cell, list_f::symbol_reference, m);
    // Cells are appended at the tail because offsets are given in list order; prepending them
    // would reverse the layout.
    if (last) set_sym_ent(last, list_f::next, cell);
    else set_sym_ent(x, common_f::object_list, cell);
    last = cell;
  }
  layout_common_block(x);
  // Each offset shows the space taken by the member before it: 12 bytes for the scalar pointer p,
  // 16 for the character pointer c (12 to 28) and 8 for the padded REAL d (28 to 36). The sizes of
  // the pointers' targets do not count.
  EXPECT_EQ(w(p, var_f::offset), 0);
  EXPECT_EQ(w(c, var_f::offset), 12);
  EXPECT_EQ(w(d, var_f::offset), 28);
  EXPECT_EQ(w(q, var_f::offset), 36);
  EXPECT_EQ(w(x, common_f::size), 36 + 36);  // rank 1: 12 + 20 + 4
}

TEST_F(Storage, CommonNamesAndMembersChecked) {
  variable("k", make_type_kind(TYPE_INTEGER, 4), {}, IS_CONSTANT);
  insert_entity(name("sin"), GENERIC_INTRINSIC_KIND, 52);
  variable("v", make_type_kind(TYPE_REAL, 4));
  struct {
    const char* block;
    std::string message;
  } names[] = {{"k", "4377 Common block name must not be the name of a named constant in the same scope."},
               {"sin", "4377 Common block name must not be the name of an intrinsic procedure in the same scope."},
               {"v", ""},
               {"nobody", ""}};
  for (auto& r : names) {
    // Messages accumulate over the rows, so only one added after this count belongs to the current
    // row.
    size_t before = messages().size();
    int ok = check_common_block_name(nm(r.block, COMMON_BLOCK_NAME_TK));
    std::vector<LoggedText> all = messages();
    // The two checks return opposite senses: check_common_block_name gives 1 for an accepted name,
    // while check_common_object below gives 1 for a refused object.
    EXPECT_EQ(ok, r.message.empty() ? 1 : 0) << r.block;
    EXPECT_EQ(all.size() > before ? std::to_string(all.back().number) + " " + all.back().text : "", r.message);
  }
  EntityId type = insert_entity(name("t"), DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES);
  // The type of o carries no sequence attribute, and that alone makes the object unfit for a
  // common block.
  EntityId obj = variable("o", DERIVED_TYPE_CODE);
  set_sym_ent(obj, var_f::type, type);
  struct {
    EntityId member;
    std::string message;
  } members[] = {
      {insert_entity(name("d"), DUMMY_VARIABLE_KIND, 32), "4094 Common block object d must not be a dummy argument."},
      {insert_entity(name("f"), FUNCTION_KIND, 112), "4095 Common block object f must not be a function."},
      {variable("l", make_type_kind(TYPE_REAL, 4), {}, ALLOCATABLE_ARRAY),
       "4092 Common block object l must not be an allocatable array."},
      {obj, "4097 The common block object of type derived must be of a sequenced type."},
      {variable("g", make_type_kind(TYPE_REAL, 4)), ""},
  };
  for (auto& r : members) {
    size_t before = messages().size();
    int refused = check_common_object(r.member, NO_ENTITY, nm(entity_name_text(r.member)));
    std::vector<LoggedText> all = messages();
    EXPECT_EQ(refused, r.message.empty() ? 0 : 1) << r.message;
    EXPECT_EQ(all.size() > before ? std::to_string(all.back().number) + " " + all.back().text : "", r.message);
  }
}

TEST_F(Storage, EndOfScopeChecks) {
  EntityId w1 = real("w", {}, AUTOMATIC_OBJECT | SAVE_OBJECT);
  EntityId n = real("n", {}, AUTOMATIC_OBJECT | IN_NAMELIST);
  EntityId k = real("k", {}, INITIALIZED);
  EntityId plain = real("z");
  EntityId dummy = real("y", {}, IS_DUMMY);
  EntityId deferred = real("u", {}, DEFERRED_SHAPE_ARRAY | ASSUMED_SHAPE_ARRAY);
  check_scope_declarations();
  std::vector<LoggedText> all = messages();
  ASSERT_EQ(all.size(), 2u);
  // n is declared after w but reported first, because the walk over the scope starts at its most
  // recently inserted entity.
  EXPECT_EQ(all[0].number, 4421);
  EXPECT_EQ(all[0].text, "Automatic object 'n' must not be a NAMELIST group object.");
  EXPECT_EQ(all[1].number, 4420);
  EXPECT_EQ(all[1].text, "The SAVE attribute must not be specified for automatic object 'w'.");
  // Besides the message, the offending attribute is removed. A variable with an initial value
  // gains SAVE instead, and an array marked both deferred and assumed shape keeps only the latter.
  EXPECT_FALSE(sym_bits(w1, var_f::variable_attrs) & SAVE_OBJECT);
  EXPECT_FALSE(sym_bits(n, var_f::variable_attrs) & IN_NAMELIST);
  EXPECT_TRUE(sym_bits(k, var_f::variable_attrs) & SAVE_OBJECT);
  EXPECT_FALSE(sym_bits(plain, var_f::variable_attrs) & SAVE_OBJECT);
  EXPECT_FALSE(sym_bits(deferred, var_f::variable_attrs) & DEFERRED_SHAPE_ARRAY);
  // With the option save every local variable but the dummy is saved.
  file_options.save.value = 1;
  check_scope_declarations();
  file_options.save.value = 0;
  EXPECT_TRUE(sym_bits(plain, var_f::variable_attrs) & SAVE_OBJECT);
  EXPECT_FALSE(sym_bits(dummy, var_f::variable_attrs) & SAVE_OBJECT);
}

TEST_F(Storage, ScalarValueOfAConstantArrayIsReplicated) {
  EntityId k = variable("k", make_type_kind(TYPE_INTEGER, 4), {3}, INITIALIZED | IS_CONSTANT);
  // The size decides how many copies are made: 12 bytes over a 4-byte scalar give 3 elements.
  sym_word(k, var_f::size) = 12;
  int32_t seven = 7;
  ValueId at = get_value_table_space(4);
  memcpy(value_bytes(at), &seven, 4);
  set_sym_ent(k, var_f::constant_value, create_literal(0, make_type_kind(TYPE_INTEGER, 4), at, 4));
  check_scope_declarations();
  // The literal is read again after the check, since the array's value must now be 12 bytes long.
  // The ASSERT guards the 12-byte copy below.
  EntityId l = sym_ent(k, var_f::constant_value);
  ASSERT_EQ(w(l, lit_f::size), 12);
  int32_t values[3];
  memcpy(values, value_bytes(ValueId(w(l, lit_f::value_index))), 12);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 7);
  EXPECT_EQ(values[2], 7);
}

TEST_F(Storage, ModuleEntitiesEndPrivate) {
  set_current_scope(NO_ENTITY);
  TearDown();
  // Calls the base set-up rather than the fixture's own, which would open a main program; this
  // test needs a module as its unit.
  SemaTest::SetUp();
  spc_reset_unit();
  EntityId m = setup_module(0);
  scope = m;
  add_sym_bits(m, unit_f::flags, DEFAULT_PUBLIC);
  EntityId ext = insert_entity(name("e"), EXTERNAL_KIND, 112);
  add_entity_attrs(ext, PUBLIC_ENTITY);
  EntityId v = real("v");
  // v has no accessibility of its own and takes PUBLIC from the module's default. This runs before
  // check_module_entities, which looks at the final attributes.
  spc_module_accessibility();
  EXPECT_TRUE(entity_attrs(v) & PUBLIC_ENTITY);
  uint32_t unit = test_node(AST_MODULE_UNIT, {0, m.v, 0, 0, 0, 0});
  check_module_entities(static_cast<int32_t>(unit));
  EXPECT_EQ(only_message(),
            "4106 Insufficient information available about EXTERNAL procedure 'e' to give it PUBLIC attribute. "
            "Consider replacing EXTERNAL statement with an interface body. PRIVATE attribute is assumed.");
  // PUBLIC is taken away as PRIVATE is added, so the two bits are not left set together.
  EXPECT_EQ(entity_attrs(ext) & (PUBLIC_ENTITY | PRIVATE_ENTITY), PRIVATE_ENTITY);
}

TEST_F(Storage, PointerComponentsAtAnyDepth) {
  EntityId inner = insert_entity(name("inner"), DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES);
  EntityId outer = insert_entity(name("outer"), DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES);
  EntityId plain = insert_entity(name("plain"), DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES);
  // Puts the component at the front of the type's list, so a type's components are listed in
  // reverse order of these calls.
  auto component = [](EntityId type, EntityId v) {
    EntityId cell = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
    set_sym_ent(cell, list_f::symbol_reference, v);
    set_sym_ent(cell, list_f::next, sym_ent(type, dtype_f::component_list));
    set_sym_ent(type, dtype_f::component_list, cell);
  };
  // The component next points to its own type. A search that entered the type of a pointer
  // component instead of stopping at the POINTER_OBJECT bit would not come to an end here.
  EntityId self = variable("next", DERIVED_TYPE_CODE, {}, POINTER_OBJECT);
  set_sym_ent(self, var_f::type, inner);
  component(inner, self);
  EntityId held = variable("held", DERIVED_TYPE_CODE);
  set_sym_ent(held, var_f::type, inner);
  component(outer, held);
  component(plain, variable("i", make_type_kind(TYPE_INTEGER, 4)));
  EXPECT_EQ(has_pointer_component(inner), 1);
  // outer has no pointer of its own; the answer comes from the type of its component held.
  EXPECT_EQ(has_pointer_component(outer), 1);
  EXPECT_EQ(has_pointer_component(plain), 0);
}

}  // namespace
