// The command-line CCF variables: the pairs of the ccf_set option found by
// name, their values given to declared variables, the messages for values
// that do not fit, and the pairs that the source never declared.
#include "sema/ccf/ccf.h"
#include "sema/expr/evaluate.h"
#include "sema_testkit.h"

namespace {

class CcfTest : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    ccf_pass_state = 1;
  }
  void TearDown() override {
    ccf_pass_state = 2;
    SemaTest::TearDown();
  }
  void set(const char* pairs) {
    free(file_options.ccf_set.value);
    file_options.ccf_set.value = strdup(pairs);
  }
  // Declares a variable of the type code from the command line, as the
  // declaration of "name" would.
  EntityId declare(const char* text, int32_t type_kind) {
    EntityId v = variable(text, type_kind);
    ccf_declare_variable(v, NodeId(), TokenId::from_word(tok(text)));
    return v;
  }
  static bool has_value(EntityId v) {
    uint32_t attrs = sym_bits(v, var_f::variable_attrs);
    return (attrs & (IS_CONSTANT | INITIALIZED)) && sym_word(v, var_f::constant_value);
  }
  static int32_t value_of(EntityId v) { return literal_int_value(EntityId(sym_word(v, var_f::constant_value))); }
};

TEST_F(CcfTest, FindsANameOnlyAsAWholeNameWord) {
  set("dbg t n 5 dbg2 f");
  int32_t at = -1;
  EXPECT_EQ(find_ccf_variable("n", &at), 1);
  EXPECT_EQ(at, 6);
  EXPECT_EQ(find_ccf_variable("dbg2", &at), 1);
  EXPECT_EQ(at, 10);
  // "t" and "5" are values, never names; "db" is no whole word.
  EXPECT_EQ(find_ccf_variable("t", &at), 0);
  EXPECT_EQ(find_ccf_variable("5", &at), 0);
  EXPECT_EQ(find_ccf_variable("db", &at), 0);
}

TEST_F(CcfTest, CommandLineValuesOfIntegerAndLogicalVariables) {
  set("dbg t off F n -5 m +12");
  EntityId dbg = declare("dbg", 0x404);
  EntityId off = declare("off", 0x404);
  EntityId n = declare("n", 0x104);
  EntityId m = declare("m", 0x104);
  EXPECT_EQ(only_message(), "");
  for (EntityId v : {dbg, off, n, m}) {
    EXPECT_TRUE(has_value(v)) << entity_name_text(v);
    EXPECT_TRUE(sym_bits(v, var_f::variable_attrs) & IN_COMMON);
    EXPECT_FALSE(sym_bits(v, var_f::variable_attrs) & PARTIALLY_INITIALIZED);
  }
  EXPECT_EQ(value_of(dbg), 1);
  EXPECT_EQ(value_of(off), 0);
  EXPECT_EQ(value_of(n), -5);
  EXPECT_EQ(value_of(m), 12);
  // Every pair found is blanked out.
  EXPECT_EQ(std::string(file_options.ccf_set.value).find_first_not_of(' '), std::string::npos);
}

// Values that do not fit the variable: a message, no value, and the
// variable no longer counts as set from the command line.
TEST_F(CcfTest, ValuesThatDoNotFitTheVariable) {
  struct Case {
    const char* pairs;
    int32_t type_kind;
    const char* message;
  } cases[] = {
      {"n t", 0x104,
       "1002 Initialization value, .TRUE., for command line CCF variable, n, is ignored since this variable is "
       "not type LOGICAL."},
      {"n F", 0x104,
       "1003 Initialization value, .FALSE., for command line CCF variable, n, is ignored since this variable is "
       "not type LOGICAL."},
      {"n 12x", 0x104,
       "1004 Command line CCF initialization value, 12x, is ignored since the value is not an integer or T or F."},
      {"n -", 0x104,
       "1004 Command line CCF initialization value, -, is ignored since the value is not an integer or T or F."},
      {"n 99999999999", 0x104,
       "1004 Command line CCF initialization value, 99999999999, is ignored since the value is not an integer or "
       "T or F."},
      {"n 7", 0x404,
       "1005 Command line CCF variable, n, is not type INTEGER, so the command line initialization value, 7, is "
       "ignored."},
  };
  for (const Case& c : cases) {
    if (&c != cases) {
      TearDown();
      SetUp();
    }
    set(c.pairs);
    EntityId v = declare("n", c.type_kind);
    EXPECT_EQ(only_message(), c.message) << c.pairs;
    EXPECT_FALSE(has_value(v)) << c.pairs;
    EXPECT_FALSE(sym_bits(v, var_f::variable_attrs) & IN_COMMON) << c.pairs;
  }
}

TEST_F(CcfTest, AnIntegerOfKindTwoMustFitSixteenBits) {
  default_integer_kind = 2;
  set("n 40000 m -300");
  EntityId n = declare("n", 0x102);
  EntityId m = declare("m", 0x102);
  EXPECT_FALSE(has_value(n));
  EXPECT_TRUE(has_value(m));
  EXPECT_EQ(value_of(m), -300);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(CcfTest, PairsNeverDeclaredAreReportedByName) {
  set("dbg t zz 1 yy f");
  declare("dbg", 0x404);
  report_missing_ccf_variables();
  std::vector<LoggedText> all = messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].number, 1006);
  EXPECT_EQ(all[0].text, "Command line CCF variable, zz, is not found in the source.");
  EXPECT_EQ(all[1].text, "Command line CCF variable, yy, is not found in the source.");
}

}  // namespace
