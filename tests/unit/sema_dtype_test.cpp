// Derived-type objects: the pointee checks and the size of a function
// result of derived type, on entities built by hand.
#include <gtest/gtest.h>

#include <string>

#include "sema/spec/spec.h"
#include "sema/spec/storage.h"
#include "sema_testkit.h"

namespace {

class DerivedObjects : public SemaTest {
 protected:
  // The base fixture has to come first, because the main program is set up in the tables it
  // prepares.
  void SetUp() override {
    SemaTest::SetUp();
    spc_reset_unit();
    setup_main_program(0);
  }
  // The unit state is reset before the base fixture is torn down, the reverse of the order in
  // SetUp.
  void TearDown() override {
    spc_reset_unit();
    SemaTest::TearDown();
  }
  // Attributes and size are written straight into the entity, so the size need not agree with any
  // component list.
  EntityId type(const char* n, uint32_t attrs, int32_t size) {
    EntityId t = insert_entity(name(n), DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES);
    sym_word(t, dtype_f::type_attrs) = static_cast<int32_t>(attrs);
    sym_word(t, dtype_f::size) = size;
    return t;
  }
  // Without a type the object falls back to INTEGER(4), which gives the tests an object that is
  // not of derived type.
  EntityId object(const char* n, EntityId t, std::initializer_list<int32_t> extents = {}) {
    EntityId v = variable(n, t ? DERIVED_TYPE_CODE : make_type_kind(TYPE_INTEGER, 4), extents);
    set_sym_ent(v, var_f::type, t);
    return v;
  }
};

TEST_F(DerivedObjects, PointeesMustBeOfASequenceTypeWithoutPointers) {
  EntityId plain = type("plain", 0, 4);
  EntityId seq = type("seq", SEQUENCE_DTYPE, 4);
  EntityId seqptr = type("seqptr", SEQUENCE_DTYPE | CONTAINS_POINTER, 12);
  // The component list is a single cell that refers to q, a variable with POINTER_OBJECT, to go
  // with the CONTAINS_POINTER attribute of the type.
  EntityId cell = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
  set_sym_ent(cell, list_f::symbol_reference, variable("q", make_type_kind(TYPE_INTEGER, 4), {}, POINTER_OBJECT));
  set_sym_ent(seqptr, dtype_f::component_list, cell);
  struct {
    EntityId type;
    int result;
    std::string message;
  } rows[] = {
      {plain, 0, "4447 Pointee 'p' was already declared as a non-sequenced derived type object."},
      {seqptr, 0, "4448 Pointee 'p' was already declared as a sequenced derived type object with a pointer component."},
      {seq, 1, ""},
      {NO_ENTITY, 1, ""},
  };
  int n = 0;
  for (auto& r : rows) {
    // Each row needs its own entity, so the names are p0 to p3. The messages still say 'p',
    // because that name comes from the token passed to the check.
    std::string text = "p" + std::to_string(n++);
    EntityId p = object(text.c_str(), r.type);
    // Messages pile up over the rows, so a row's own message is recognised by growth of the log.
    // The rows expecting an empty string must add nothing.
    size_t before = messages().size();
    EXPECT_EQ(check_pointee_type(p, test_token("p", IDENTIFIER_TK)), r.result);
    std::vector<LoggedText> all = messages();
    EXPECT_EQ(all.size() > before ? std::to_string(all.back().number) + " " + all.back().text : "", r.message);
  }
}

TEST_F(DerivedObjects, FunctionResultSizedFromItsType) {
  EntityId t = type("t", 0, 8);
  EntityId r = object("r", t, {3});
  // Three elements of 8 bytes each give 24.
  size_function_result(r);
  EXPECT_EQ(sym_word(r, var_f::size), 24);
  sym_word(sym_ent(r, var_f::dimension_list), dim_f::extent) = 0;  // a bound that is not constant
  // The second call must overwrite the 24 with 0 and not keep the old size.
  size_function_result(r);
  EXPECT_EQ(sym_word(r, var_f::size), 0);
}

}  // namespace
