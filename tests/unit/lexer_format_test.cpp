// The FORMAT step: the specification put together from its tokens, its
// errors placed at their columns, the encoded form, and the tokens of the
// variable format expressions.
#include "runtime/fmt/qvffmt.h"
#include "tests/unit/lexer_compact.h"

namespace {

// The tokens of a unit's first statement.
std::string first_statement(const LexedUnit& u) {
  std::string t = compact_tokens(u);
  size_t e = t.find(" ;");
  return e == std::string::npos ? t : t.substr(0, e + 2);
}

}  // namespace

TEST_F(LexerTest, FormatStatementTokens) {
  auto units = lex_file("t.f90", "10 format (i5, 2x, 'it''s', f8.2)\nend\n");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(first_statement(units[0]),
            "#10 FORMAT '(i5,2x,'it''s',f8.2)'{FORMAT_SPECIFICATION} C:@I5X2#4.it'sF8.2 ;");
  EXPECT_TRUE(messages().empty());
  // The specification spans its tokens; the encoded form has its place.
  const auto& r = units[0].records;
  EXPECT_EQ(r[2].pos.start, 1u << 8 | 11);
  EXPECT_EQ(r[2].pos.end, 1u << 8 | 33);
  EXPECT_EQ(r[3].pos.start, r[2].pos.start);
}

TEST_F(LexerTest, FormatEncodedFormReadsBack) {
  auto units = lex_file("t.f", "   10 FORMAT(3(I5,1X),E12.4E3,'ab')\n      END\n");
  ASSERT_GE(units[0].texts.size(), 4u);
  const std::string& enc = units[0].texts[3];
  std::vector<int> codes;
  QvfFmtEdit e;
  for (int p = 0; (p = QvfDecodeFmt(enc.data(), (int)enc.size(), p, &e)) > 0;) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<int>{QVF_FMT_LPAREN, QVF_FMT_I, QVF_FMT_X, QVF_FMT_RPAREN, QVF_FMT_E, QVF_FMT_STRING}));
}

TEST_F(LexerTest, FormatVariableExpressions) {
  auto units = lex_file("t.f90", "10 format (<n+1>i<w>)\nend\n");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(first_statement(units[0]),
            "#10 FORMAT '(<n+1>i<w>)'{FORMAT_SPECIFICATION} C:@*<1I<2 , n + #1 , w ;");
  // The expressions' tokens stand at their own columns.
  const auto& r = units[0].records;
  EXPECT_EQ(r[5].pos.start, 1u << 8 | 13);  // n
  EXPECT_EQ(r[7].pos.start, 1u << 8 | 15);  // 1
  EXPECT_EQ(r[9].pos.start, 1u << 8 | 19);  // w
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, FormatErrorsAtTheirColumns) {
  // The offset of an error is mapped to the token that holds it, also on a
  // continuation line.
  lex_file("t.f", "   10 FORMAT(I5,,F8.2)\n   20 FORMAT(I5,\n     1      F8)\n   30 FORMAT(I 5 . 6)\n      END\n");
  EXPECT_EQ(messages(), (std::vector<std::string>{"5314 1.17-1.17", "5324 3.15-3.15", "5334 4.14-4.14"}));
}

TEST_F(LexerTest, FormatScanningMessagesDoNotCount) {
  // Scanning 1X as Fortran asks for a blank; the encoder takes it as it is.
  lex_file("t.f90", "10 format (1x, i5)\nx = 1x\nend\n");
  EXPECT_EQ(message_numbers(), (std::vector<int>{3014}));
}

TEST_F(LexerTest, FormatKeepsMessagesOfTheNextLine) {
  // The line after a fixed-form FORMAT is read before the statement ends;
  // what its start reports is not the specification's.
  lex_file("t.f", std::string("   10 FORMAT(I5)\n") + '\0' + "     X = 1\n      END\n");
  EXPECT_EQ(message_numbers(), (std::vector<int>{3001}));
}

TEST_F(LexerTest, FormatFlagsFollowTheOptions) {
  lex_file("t.f90", "10 format (i5, $)\n20 format (q)\nend\n");
  EXPECT_EQ(message_numbers(), (std::vector<int>{5316}));  // Q takes a width
  end_file_messages();
  options("LANGLVL(90STD) QCOUNT");
  lex_file("u.f90", "10 format (i5, $)\n20 format (q)\nend\n");
  EXPECT_EQ(message_numbers(), (std::vector<int>{7016, 7017}));
  end_file_messages();
  options("LANGLVL(77STD)");
  lex_file("v.f", "   10 FORMAT(B8)\n      END\n");
  EXPECT_EQ(message_numbers(), (std::vector<int>{7016}));
}

TEST_F(LexerTest, FormatTooLongForTheLexemeTable) {
  // Every byte of this string takes three in the encoded form.
  std::string s = "10 format ('" + std::string(30000, '\x7f') + "')\nend\n";
  auto units = lex_file("t.f90", s);
  EXPECT_EQ(message_numbers(), (std::vector<int>{5339}));
  ASSERT_GE(units[0].texts.size(), 4u);
  EXPECT_EQ(units[0].records[3].code, CHAR_LITERAL_CONSTANT_TK);
  EXPECT_EQ(units[0].texts[3], "");
}
