// INTEGER literal storage, range checks and the most negative INTEGER(4).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sema/fold/intlit.h"
#include "sema/fold/kernels.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "sema_testkit.h"
#include "support/wordlist.h"

namespace {

class IntegerLiterals : public SemaTest {
 protected:
  // An INTEGER literal node of a kind, with a kind-parameter node or none.
  static int32_t literal(const char* digits, int kind, bool kind_param, bool negative = false) {
    int32_t param = kind_param ? static_cast<int32_t>(test_node(AST_INT_LITERAL, {tkr(1, 4), 0, test_token("4", 0), 0})) : 0;
    return static_cast<int32_t>(test_node(negative ? AST_NEG_INT_LITERAL : AST_INT_LITERAL,
                                          {tkr(TYPE_INTEGER, kind), 0, test_token(digits, 0), param}));
  }
  static int kind(int32_t node) { return (ast_cell(static_cast<uint32_t>(node + 1)) >> 8) & 0xff; }
  static int64_t stored(int32_t node, int32_t offset) {
    const uint8_t* p = value_bytes(ValueId(offset));
    switch (kind(node)) {
      case 1: return static_cast<int8_t>(p[0]);
      case 2: { int16_t h; std::memcpy(&h, p, 2); return h; }
      case 4: { int32_t w; std::memcpy(&w, p, 4); return w; }
      default: return load_i8(p);
    }
  }
};

TEST_F(IntegerLiterals, KindsAndValues) {
  struct Case {
    const char* digits;
    int kind;
    bool kind_param, negative;
    int final_kind;
    int64_t value;
    const char* message;
  } cases[] = {
      {"127", 1, true, false, 1, 127, ""},
      {"128", 1, true, false, 2, 128,
       "6014 This value is not in the range allowed for the specified (or default) KIND.  Assuming a larger KIND."},
      {"128", 1, false, true, 1, -128, ""},
      {"2147483648", 4, false, false, 8, 2147483648LL, ""},
      {"2147483648", 4, false, true, 4, INT32_MIN, ""},
      {"0000000000123", 1, true, false, 1, 123, ""},
      {"9223372036854775807", 4, false, false, 8, INT64_MAX, ""},
      {"9223372036854775808", 4, false, false, 8, INT64_MAX,
       "5610 Magnitude of constant exceeds allowable maximum.  A magnitude of 9223372036854775807 (largest "
       "positive integer) is assumed."},
      {"9223372036854775808", 4, false, true, 8, INT64_MIN, ""},
      {"12345678901234567890", 4, false, true, 8, INT64_MIN,
       "5609 Magnitude of constant exceeds allowable maximum.  A magnitude of -9223372036854775808 (largest "
       "negative integer) is assumed."},
      {"4294967301", 4, false, false, 8, 4294967301LL, ""},
  };
  for (const Case& c : cases) {
    size_t before = messages().size();
    int32_t node = literal(c.digits, c.kind, c.kind_param, c.negative);
    int32_t offset = store_int_literal(node);
    EXPECT_EQ(kind(node), c.final_kind) << c.digits;
    EXPECT_EQ(stored(node, offset), c.value) << c.digits;
    std::vector<LoggedText> all = messages();
    std::string got = all.size() == before ? ""
                      : all.size() == before + 1 ? std::to_string(all.back().number) + " " + all.back().text
                                                 : "several";
    EXPECT_EQ(got, c.message) << c.digits;
  }
}

TEST_F(IntegerLiterals, RaisedWithoutKindParameterAtAStandardLevel) {
  file_options.langlvl.value = 0x202;
  int32_t node = literal("2147483648", 4, false);
  store_int_literal(node);
  EXPECT_EQ(kind(node), 8);
  EXPECT_EQ(only_message(),
            "7133 This value is out of the range allowed for the default kind of integer. Assuming a larger type kind.");
}

TEST_F(IntegerLiterals, LeadingZerosKeptUnderI2) {
  store_str(&file_options.fe_debug_list.value, "I2");
  int32_t node = literal("0000000000123", 1, true);
  int32_t offset = store_int_literal(node);
  EXPECT_EQ(kind(node), 8);
  EXPECT_EQ(stored(node, offset), 123);
}

TEST_F(IntegerLiterals, MostNegativeInteger4) {
  int32_t operand = literal("2147483648", 4, false);
  int32_t op = static_cast<int32_t>(test_node(AST_UNARY_MINUS_OP, {0, 0, test_token("-", 0)}));
  int32_t node = static_cast<int32_t>(test_node(AST_UNARY_OP, {0, 0, op, operand}));
  EXPECT_EQ(fold_most_negative_int4(node), 1);
  EXPECT_EQ(ast_cell(static_cast<uint32_t>(operand)), AST_NEG_INT_LITERAL);
  EXPECT_EQ(ast_cell(static_cast<uint32_t>(operand + 1)) & 0xffff, TYPE_INTEGER | 4 << 8);
  EXPECT_EQ(ast_cell(static_cast<uint32_t>(op)), AST_UNARY_PLUS_OP);
  EntityId lit(ast_cell(static_cast<uint32_t>(operand + 2)));
  ASSERT_TRUE(lit);
  EXPECT_EQ(literal_int_value(lit), INT32_MIN);
  int32_t other = literal("2147483647", 4, false);
  int32_t op2 = static_cast<int32_t>(test_node(AST_UNARY_MINUS_OP, {0, 0, test_token("-", 0)}));
  int32_t node2 = static_cast<int32_t>(test_node(AST_UNARY_OP, {0, 0, op2, other}));
  EXPECT_EQ(fold_most_negative_int4(node2), 0);
  EXPECT_EQ(ast_cell(static_cast<uint32_t>(op2)), AST_UNARY_MINUS_OP);
}

TEST_F(IntegerLiterals, DefaultKindFit) {
  int32_t node = literal("2147483648", 4, false);
  store_int_literal(node);
  check_default_kind_fit(0x104, node);
  EXPECT_EQ(only_message(), "6538 8 value did not fit into the default kind of 4.");
  int32_t small = literal("7", 4, false);
  store_int_literal(small);
  check_default_kind_fit(0x104, small);
  check_default_kind_fit(0x204, node);
  EXPECT_EQ(messages().size(), 1u);
}

}  // namespace
