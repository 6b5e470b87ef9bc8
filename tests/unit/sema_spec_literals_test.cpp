// The values of character literals and the typing of complex literals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "parser/spans.h"
#include "sema/expr/semtext.h"
#include "sema/semdrv.h"
#include "sema/spec/spec.h"
#include "sema_testkit.h"

namespace {

// Builds literal nodes by hand, passes them to the literal checks, and reads back the value id,
// the type and kind, or the logged message. The literal's type and kind travel in the tkr word of
// its first cell, so a test can pair a text with a kind that does not suit it.
class SpecLiterals : public SemaTest {
 protected:
  void TearDown() override {
    // The promotion settings are global; a test that turned DBL on would otherwise change the
    // kinds seen by the next one.
    memset(autodbl_settings, 0, sizeof autodbl_settings);
    SemaTest::TearDown();
  }
  static int32_t literal(int32_t kind, const char* text, int64_t tkr_word) {
    return static_cast<int32_t>(test_node(kind, {tkr_word, 0, test_token(text, IDENTIFIER_TK), 0}));
  }
  // The span starts and ends on the same "(" token, because the check needs a position but no real
  // source range.
  static int32_t complex_literal(int32_t real_part, int32_t imag_part) {
    TokenId t = TokenId::from_word(test_token("(", LPAREN_TK));
    return static_cast<int32_t>(
        test_node(AST_COMPLEX_LITERAL, {0, 0, real_part, imag_part, new_span(t, t).word()}));
  }
  static int32_t int_part(const char* text) { return literal(AST_INT_LITERAL, text, tkr(TYPE_INTEGER, 4)); }
};

TEST_F(SpecLiterals, CharacterValues) {
  ValueId ab = store_char_literal(literal(AST_CHAR_LITERAL, "'ab'", tkr(TYPE_CHARACTER, 1)));
  // ValueId(1) is the failure result, so a stored value must differ from it and start on a word
  // boundary.
  ASSERT_NE(ab, ValueId(1));
  EXPECT_EQ(ab.v % 4, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value_bytes(ab)), 2), "ab");
  // An empty string is a valid literal and still gets a value of its own.
  ValueId empty = store_char_literal(literal(AST_CHAR_LITERAL, "\"\"", tkr(TYPE_CHARACTER, 1)));
  EXPECT_NE(empty, ValueId(1));
  EXPECT_EQ(empty.v % 4, 0);
  // Kind 2 fails without a message, while the lone quote below fails with 6070.
  EXPECT_EQ(store_char_literal(literal(AST_CHAR_LITERAL, "'ab'", tkr(TYPE_CHARACTER, 2))), ValueId(1));
  EXPECT_EQ(messages().size(), 0u);
  EXPECT_EQ(store_char_literal(literal(AST_CHAR_LITERAL, "'", tkr(TYPE_CHARACTER, 1))), ValueId(1));
  EXPECT_EQ(only_message(), "6070 Invalid character literal.");
}

TEST_F(SpecLiterals, ComplexKindFromIntegerParts) {
  int32_t c = complex_literal(int_part("1"), int_part("2"));
  EXPECT_NE(check_complex_literal(c), 0);
  EXPECT_EQ(expr_type(c), TYPE_COMPLEX);
  EXPECT_EQ(expr_kind(c), 4);
  // Integer parts carry no REAL kind, so the result follows the default: 4 before this line, 8
  // after it.
  file_options.realsize.value = 8;
  int32_t c8 = complex_literal(int_part("1"), int_part("2"));
  check_complex_literal(c8);
  EXPECT_EQ(expr_kind(c8), 8);
  // Promoted under DBL with the default REAL kind 4.
  file_options.realsize.value = 4;
  // The option must be set before print_autodbl_settings, and that call must come before the
  // check, for kind 4 to become 8.
  file_options.autodbl.value = 1;
  print_autodbl_settings();
  int32_t cp = complex_literal(int_part("1"), int_part("2"));
  check_complex_literal(cp);
  EXPECT_EQ(expr_kind(cp), 8);
  // REAL parts give the larger of their kinds, promotion or not.
  int32_t cr = complex_literal(literal(AST_REAL_LITERAL, "1.0", tkr(TYPE_REAL, 4)),
                               literal(AST_REAL_LITERAL, "2.0d0", tkr(TYPE_REAL, 8)));
  // DBL is still on, yet kinds 4 and 8 give 8, not a doubled 16.
  check_complex_literal(cr);
  EXPECT_EQ(expr_kind(cr), 8);
  EXPECT_EQ(messages().size(), 0u);
}

TEST_F(SpecLiterals, StandardLevelPartsAndRefusedTypes) {
  file_options.langlvl.value = 0x202;
  int32_t t = test_token("n", IDENTIFIER_TK);
  lex_tokens[t].name = name("n");
  int32_t n = static_cast<int32_t>(test_node(AST_NAME, {tkr(TYPE_INTEGER, 4), 0, t}));
  int32_t c = complex_literal(int_part("1"), n);
  // Under 0x202 a named part is reported but still accepted: the result is nonzero.
  EXPECT_NE(check_complex_literal(c), 0);
  std::vector<LoggedText> all = messages();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].number, 7124);
  // A CHARACTER part, which the operator typing refuses, gives 6116.
  file_options.langlvl.value = 0x204;
  int32_t l = complex_literal(int_part("1"), literal(AST_CHAR_LITERAL, "'a'", tkr(TYPE_CHARACTER, 1)));
  EXPECT_EQ(check_complex_literal(l), 0);
  EXPECT_EQ(messages().back().number, 6116);
}

}  // namespace
