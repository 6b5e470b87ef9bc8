// The attribute consistency checks, the language-level check and automatic
// promotion, on scopes set up by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "parser/spans.h"
#include "sema/semdrv.h"
#include "sema/spec/spec.h"
#include "sema_testkit.h"

namespace {

// Sets up program units by hand and runs the attribute, language-level, promotion and
// assumed-length checks in them. Attributes are kept per scope, so most tests open a scope first
// and then give attributes to names or ask about a feature. Results do not share one meaning:
// is_attr_consistent returns 1 when the attribute may be given, spc_langlvl_check returns 1 when
// the feature is restricted. Both take the node to report on and stay silent when it is 0.
class SpecChecks : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    spc_reset_unit();
  }
  void TearDown() override {
    spc_reset_unit();
    // The promotion test fills this global table, and the unit reset is followed by an explicit
    // clear so that its settings cannot reach a later test.
    memset(autodbl_settings, 0, sizeof autodbl_settings);
    SemaTest::TearDown();
  }
  // A NAME node whose token is entered as the name.
  int32_t name_node(const char* text) {
    int32_t t = test_token(text, IDENTIFIER_TK);
    lex_tokens[t].name = name(text);
    return static_cast<int32_t>(test_node(AST_NAME, {0, 0, t}));
  }
  // A SPAN node over one new token.
  static int32_t span() {
    TokenId t = TokenId::from_word(test_token("s", IDENTIFIER_TK));
    // The same token is start and end. Setting up a subroutine or module needs a statement with a
    // span.
    return new_span(t, t).word();
  }
  int32_t subroutine_stmt(const char* n) {
    return static_cast<int32_t>(test_node(AST_SUBROUTINE, {0, 0, 0, 0, name_node(n), 0, span()}));
  }
  // Gives an attribute as a handler does: check, then record.
  int give(const char* n, int attribute) {
    int32_t node = name_node(n);
    int ok = is_attr_consistent(name(n), attribute, node);
    // The attribute is recorded even when the check has failed, so a name can hold conflicting
    // attributes after this. The caller gets the result of the check alone.
    give_attr(name(n), attribute);
    return ok;
  }
};

TEST_F(SpecChecks, AttributeConflictsReportTheFirstRule) {
  setup_main_program(0);
  // Order matters for some pairs: SAVE after PARAMETER passes, PARAMETER after SAVE does not.
  // EXTERNAL and DIMENSION conflict either way round with the same message.
  struct Row {
    int first, second;
    std::string message;
  } rows[] = {
      {SPEC_ATTR_DIMENSION, SPEC_ATTR_DIMENSION, "4554 DIMENSION attribute already specified."},
      {SPEC_ATTR_EXTERNAL, SPEC_ATTR_DIMENSION, "4108 Array-valued function must have an explicit interface specified."},
      {SPEC_ATTR_DIMENSION, SPEC_ATTR_EXTERNAL, "4108 Array-valued function must have an explicit interface specified."},
      {SPEC_ATTR_PARAMETER, SPEC_ATTR_SAVE, ""},
      {SPEC_ATTR_SAVE, SPEC_ATTR_PARAMETER,
       "4107 PARAMETER conflicts with SAVE attribute previously specified for 'v' and will be ignored."},
      {SPEC_ATTR_INTEGER_POINTER, SPEC_ATTR_INTEGER_POINTER, ""},
      {SPEC_ATTR_INTEGER_POINTER, SPEC_ATTR_BASED,
       "4475 'v' must not appear in integer pointer specification as it was already declared as an integer pointer."},
      {SPEC_ATTR_STATIC, SPEC_ATTR_PUBLIC,
       "4107 PUBLIC conflicts with STATIC attribute previously specified for 'v' and will be ignored."},
      {SPEC_ATTR_STATIC, SPEC_ATTR_PRIVATE, ""},
  };
  int n = 0;
  for (const Row& r : rows) {
    // A new name for each row starts with no attributes, so the rows cannot influence each other
    // although they share one scope and one log.
    std::string v = "v" + std::to_string(n++);
    ASSERT_EQ(give(v.c_str(), r.first), 1);
    // The log grows from row to row, so only a message added after this point belongs to the
    // second attribute.
    size_t before = messages().size();
    int ok = give(v.c_str(), r.second);
    std::vector<LoggedText> all = messages();
    EXPECT_EQ(ok, r.message.empty() ? 1 : 0) << r.message;
    std::string got = all.size() > before ? std::to_string(all.back().number) + " " + all.back().text : "";
    // The inserts name the name itself; the rows say 'v'.
    std::string want = r.message;
    size_t at = want.find("'v'");
    // Replaces the three characters 'v' with the name of the row: for the fifth row, SAVE then
    // PARAMETER, the text has to name 'v4'.
    if (at != std::string::npos) want.replace(at, 3, "'" + v + "'");
    EXPECT_EQ(got, want);
    // One conflict gives at most one message, even if several rules apply.
    EXPECT_LE(all.size(), before + 1);
  }
}

TEST_F(SpecChecks, OnlyTheLowestConflictIsNamedAndNodeZeroIsSilent) {
  setup_main_program(0);
  // give_attr records without checking, which is how p can hold two attributes. POINTER is given
  // first, yet the message names ALLOCATABLE: the choice follows the attribute numbers, not the
  // order of arrival.
  give_attr(name("p"), SPEC_ATTR_POINTER);
  give_attr(name("p"), SPEC_ATTR_ALLOCATABLE);
  // Node 0 suppresses the message, not the verdict: the result is still 0.
  EXPECT_EQ(is_attr_consistent(name("p"), SPEC_ATTR_EXTERNAL, 0), 0);
  EXPECT_EQ(messages().size(), 0u);
  EXPECT_EQ(is_attr_consistent(name("p"), SPEC_ATTR_EXTERNAL, name_node("p")), 0);
  EXPECT_EQ(only_message(),
            "4107 EXTERNAL conflicts with ALLOCATABLE attribute previously specified for 'p' and will be ignored.");
}

TEST_F(SpecChecks, EachScopeHasItsOwnTableAndLateNamesFit) {
  EntityId program = setup_main_program(0);
  give_attr(name("x"), SPEC_ATTR_SAVE);
  EntityId sub = setup_contained_subroutine(subroutine_stmt("s"));
  ASSERT_TRUE(sub);
  // The contained subroutine starts with an empty set for x, although the enclosing program has
  // given it SAVE.
  EXPECT_EQ(attr_set_of(name("x")), 0u);
  EXPECT_EQ(is_attr_consistent(name("x"), SPEC_ATTR_SAVE, 0), 1);
  // A name entered after the set-up has a set too.
  give_attr(name("#BLNK_COM"), SPEC_ATTR_SAVE);
  // A set is a bit mask with the attribute number as bit position.
  EXPECT_EQ(attr_set_of(name("#BLNK_COM")), 1u << SPEC_ATTR_SAVE);
  pop_scope(sub);
  EXPECT_EQ(current_scope(), program);
  // Leaving the subroutine brings the program's table back with its earlier contents.
  EXPECT_EQ(attr_set_of(name("x")), 1u << SPEC_ATTR_SAVE);
}

TEST_F(SpecChecks, LanguageLevelsAndScopes) {
  // Outside a program unit every feature counts as restricted, silently.
  EXPECT_EQ(spc_langlvl_check(21, name_node("a"), 1), 1);
  EXPECT_EQ(messages().size(), 0u);
  setup_module(static_cast<int32_t>(test_node(AST_MODULE_STMT, {0, name_node("m"), span()})));
  // 90EXT restricts no level class; in a module the scope restricts 4, 5
  // and 22.
  for (int f = 0; f <= 30; ++f) EXPECT_EQ(spc_langlvl_check(f, 0, 0), f == 4 || f == 5 || f == 22 ? 1 : 0) << f;
  // Selects a stricter language level, so that feature 4 is now restricted twice: by the level and
  // by the module scope.
  file_options.langlvl.value = 0x102;
  int32_t node = name_node("a");
  // The last argument asks for messages. With 0 the verdict is the same and nothing is logged.
  EXPECT_EQ(spc_langlvl_check(4, node, 0), 1);
  EXPECT_EQ(messages().size(), 0u);
  EXPECT_EQ(spc_langlvl_check(4, node, 1), 1);
  std::vector<LoggedText> all = messages();
  // Both reasons are reported, the language level first and the scope second.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].number, 7264);
  EXPECT_EQ(all[0].text, "Automatic array specification is not permitted in standard Fortran.");
  EXPECT_EQ(all[1].number, 4557);
  EXPECT_EQ(all[1].text, "Automatic array specification must not be specified in 'MODULE' scope.");
  // Never allowed, whatever the scope; a feature without a text.
  EXPECT_EQ(spc_langlvl_check(31, node, 1), 1);
  EXPECT_EQ(messages().back().text, "Array rank greater than 20 is not permitted.");
  EXPECT_EQ(spc_langlvl_check(32, node, 1), 1);
  // Feature 32 is restricted too, but has no text of its own, so it is reported under 4011.
  EXPECT_EQ(messages().back().number, 4011);
  // STATIC is never restricted; an access statement is allowed in a module.
  EXPECT_EQ(spc_langlvl_check(21, node, 1), 0);
  EXPECT_EQ(spc_langlvl_check(39, node, 1), 0);
}

TEST_F(SpecChecks, EntryInAnInternalSubroutine) {
  setup_main_program(0);
  setup_contained_subroutine(subroutine_stmt("s"));
  EXPECT_EQ(spc_langlvl_check(34, name_node("e"), 1), 1);
  // The scope text tells an internal subroutine from other kinds of scope, which is why the
  // subroutine is set up inside a main program.
  EXPECT_EQ(only_message(), "4555 Entry statement must not be specified in 'INTERNAL SUBROUTINE' scope.");
}

// A REAL variable of the given kind with a dimension list of extents.
EntityId real_variable(const char* n, int kind, std::initializer_list<int32_t> extents) {
  EntityId v = insert_entity(SemaTest::name(n), VARIABLE_KIND, 104);
  sym_word(v, var_f::type_kind) = make_type_kind(TYPE_REAL, kind);
  // size runs along as the byte distance between elements of the next dimension. For kind 4 and
  // extents 3 and 5 the multipliers are 4 and 12, and the total is 60. Without extents the size is
  // just the kind.
  int32_t size = kind;
  EntityId last;
  for (int32_t e : extents) {
    EntityId d = insert_entity(0, DIMENSION_KIND, 52);
    sym_word(d, dim_f::extent) = e;
    sym_word(d, dim_f::multiplier) = size;
    size *= e;
    if (last) set_sym_ent(last, dim_f::next, d);
    else set_sym_ent(v, var_f::dimension_list, d);
    last = d;
  }
  sym_word(v, var_f::size) = size;
  return v;
}

TEST_F(SpecChecks, PromotionAndPadding) {
  file_options.autodbl.value = 4;  // DBLPAD4
  // Called after each change of the option and before anything is promoted, so that the settings
  // in force match the option.
  print_autodbl_settings();
  EntityId a = real_variable("a", 4, {3, 5});
  // REAL(4) becomes REAL(8), so the size goes from 60 to 120 bytes and the call returns 60. The
  // multipliers have to double as well, from 4 and 12 to 8 and 24, or elements would overlap.
  EXPECT_EQ(promote_entry(a), 60);
  EXPECT_EQ(sym_word(a, var_f::type_kind), 0x208);
  EntityId d1 = sym_ent(a, var_f::dimension_list), d2 = sym_ent(d1, dim_f::next);
  EXPECT_EQ(sym_word(d1, dim_f::multiplier), 8);
  EXPECT_EQ(sym_word(d2, dim_f::multiplier), 24);
  EXPECT_EQ(sym_word(a, var_f::size), 120);
  EXPECT_EQ(promote_entry(a), 0);  // once only
  EXPECT_EQ(sym_word(a, var_f::size), 120);
  // Undoes the promotion completely: kind, both multipliers and size return to the values before
  // it.
  unpromote_entry(a);
  EXPECT_EQ(sym_word(a, var_f::type_kind), 0x204);
  EXPECT_EQ(sym_word(d1, dim_f::multiplier), 4);
  EXPECT_EQ(sym_word(d2, dim_f::multiplier), 12);
  EXPECT_EQ(sym_word(a, var_f::size), 60);

  EntityId r8 = real_variable("r8", 8, {});
  // Under this setting REAL(8) is padded, not promoted, so the call returns 0. The size word keeps
  // 8, and only element_size shows the 16 bytes an element takes up.
  EXPECT_EQ(promote_entry(r8), 0);
  EXPECT_EQ(is_entry_padded(r8), 1);
  EXPECT_EQ(sym_word(r8, var_f::size), 8);
  EXPECT_EQ(element_size(r8), 16);

  EntityId c = insert_entity(name("c"), VARIABLE_KIND, 104);
  sym_word(c, var_f::type_kind) = make_type_kind(TYPE_CHARACTER, 1);
  // A character variable is neither promoted nor padded; 0 alone would not show that, so the
  // attribute bits are checked too.
  EXPECT_EQ(promote_entry(c), 0);
  EXPECT_EQ(sym_bits(c, var_f::variable_attrs) & (IS_PROMOTED | IS_PADDED), 0u);

  // A pointer is padded under any setting, NONE included.
  file_options.autodbl.value = 0;
  print_autodbl_settings();
  EntityId p = real_variable("p", 4, {});
  add_sym_bits(p, var_f::variable_attrs, POINTER_OBJECT);
  promote_entry(p);
  EXPECT_EQ(is_entry_padded(p), 1);
  EXPECT_EQ(promote_entry(NO_ENTITY), 0);
}

TEST_F(SpecChecks, AssumedLengthRepair) {
  EntityId x = insert_entity(name("x"), VARIABLE_KIND, 104);
  sym_word(x, var_f::type_kind) = make_type_kind(TYPE_CHARACTER, 1);
  add_sym_bits(x, var_f::variable_attrs, ASSUMED_SIZE_STRING);
  // The state of a variable declared with an assumed length: the flag is set and the length word
  // holds -2 in place of a real length.
  sym_word(x, var_f::constant_length) = -2;
  EXPECT_EQ(check_assumed_length_variable(x, name_node("x")), 0);
  EXPECT_EQ(only_message(),
            "4491 Variable 'x' with assumed character length must be either a dummy argument, a named constant, "
            "or the result of an external function.");
  // After the message the variable is made usable for later checks: length 1 and the flag cleared,
  // so it is no longer treated as assumed-length.
  EXPECT_EQ(sym_word(x, var_f::constant_length), 1);
  EXPECT_EQ(sym_bits(x, var_f::variable_attrs) & ASSUMED_SIZE_STRING, 0u);
  EntityId d = insert_entity(name("d"), VARIABLE_KIND, 104);
  add_sym_bits(d, var_f::variable_attrs, IS_DUMMY | ASSUMED_SIZE_STRING);
  // A dummy may take its length from the actual, so it passes and its flag must survive.
  EXPECT_EQ(check_assumed_length_variable(d, 0), 1);
  EXPECT_NE(sym_bits(d, var_f::variable_attrs) & ASSUMED_SIZE_STRING, 0u);
}

}  // namespace
