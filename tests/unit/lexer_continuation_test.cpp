// Tokens cut by a continuation: numbers, dotted operators and two-character
// operators go on in the next line in both source forms; and the control
// records of NUL characters, one per line.
#include "tests/unit/lexer_testkit.h"

namespace {
struct ContinuedCase {
  const char* name;
  const char* file;    // the extension decides the form
  const char* source;  // one statement, then END
  std::vector<std::string> tokens;
  std::vector<std::string> messages;
};

const ContinuedCase kContinuedCases[] = {
    {"FreeExponentSign", "t.f90", "y = 1.5e+&\n&3\n",
     {"IDENTIFIER_TK y", "EQUAL_TK =", "REAL_LITERAL_CONSTANT_TK 1.5e+3"}, {}},
    {"FreeKindDigits", "t.f90", "y = 1_&\n&8\n", {"IDENTIFIER_TK y", "EQUAL_TK =", "DIGIT_STRING_TK 1",
                                                   "KIND_PARAM_INT_TK 8"}, {}},
    {"FreePointerAssignment", "t.f90", "p =&\n&> q\n", {"IDENTIFIER_TK p", "POINTER_EQUAL_TK =>", "IDENTIFIER_TK q"},
     {}},
    // Without "&" the text of the next line ends the number unless it
    // stands in column 1, which continues it with 3227.
    {"FreeNumberResumedInColumnOne", "t.f90", "x = 12&\n34\n", {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1234"},
     {"3227 2.1-2.1"}},
    {"FreeNumberEndsBeforeBlank", "t.f90", "x = max(12&\n & ,3)\n",
     {"IDENTIFIER_TK x", "EQUAL_TK =", "IDENTIFIER_TK max", "LPAREN_TK (", "DIGIT_STRING_TK 12", "COMMA_TK ,",
      "DIGIT_STRING_TK 3", "RPAREN_TK )"}, {}},
    // An exponent letter that is not followed by an exponent falls back to
    // a name, also when the fallback reaches back into the previous line.
    {"FreeExponentFallsBack", "t.f90", "x = 12e&\n&q\n", {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 12",
                                                          "IDENTIFIER_TK eq"}, {"3014 1.7-1.7"}},
    {"FixedExponent", "t.f", "      Y = 2.5E\n     +-3\n",
     {"IDENTIFIER_TK y", "EQUAL_TK =", "REAL_LITERAL_CONSTANT_TK 2.5e-3"}, {}},
    {"FixedNumberAfterComment", "t.f", "      X = 12 ! more digits follow\n     +34\n",
     {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1234"}, {}},
    {"FixedOperator", "t.f", "      X = A *\n     +* 2\n",
     {"IDENTIFIER_TK x", "EQUAL_TK =", "IDENTIFIER_TK a", "POWER_TK **", "DIGIT_STRING_TK 2"}, {}},
    {"FixedNumberEndsAtNextStatement", "t.f", "      X = 12\n  100 Y = 3\n",
     {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 12", "EOS_SYMBOL_TK ", "DIGIT_STRING_TK 100", "IDENTIFIER_TK y",
      "EQUAL_TK =", "DIGIT_STRING_TK 3"}, {}},
};

class ContinuedTokenTest : public LexerTest, public testing::WithParamInterface<ContinuedCase> {};

TEST_P(ContinuedTokenTest, Tokens) {
  const ContinuedCase& c = GetParam();
  bool fixed = std::string(c.file).back() == 'f';
  std::vector<std::string> want = c.tokens;
  want.push_back("EOS_SYMBOL_TK ");
  want.push_back("END_TK end");
  want.push_back("EOS_SYMBOL_TK ");
  EXPECT_EQ(tokens_of(std::string(c.source) + (fixed ? "      END\n" : "end\n"), c.file), want);
  EXPECT_EQ(messages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Lexer, ContinuedTokenTest, testing::ValuesIn(kContinuedCases),
                         [](const testing::TestParamInfo<ContinuedCase>& i) { return std::string(i.param.name); });

// The end of a number continued in a fixed-form line is its last digit, not
// the sequence field after column 72.
TEST_F(LexerTest, FixedNumberEndsAtItsLastDigit) {
  std::string first = "      X = 1" + std::string(61, ' ');
  first.replace(70, 2, "23");
  auto units = lex_file("t.f", first + "SEQ00010\n     +45\n      END\n");
  ASSERT_FALSE(units.empty());
  const TOKEN_RECORD& r = units[0].records[2];
  EXPECT_EQ(units[0].tokens[2], "DIGIT_STRING_TK 12345");
  EXPECT_EQ(r.pos.start, 1u << 8 | 11);
  EXPECT_EQ(r.pos.end, 2u << 8 | 8);
  units = lex_file("u.f", first + "SEQ00010\n     +, 4\n      END\n");
  EXPECT_EQ(units[0].tokens[2], "DIGIT_STRING_TK 123");
  EXPECT_EQ(units[0].records[2].pos.end, 1u << 8 | 72);
}

// A number that falls back to its start after the end of its line (1. and
// then AND. in the next line) reads its characters again in the new line:
// the tokens are right and the lines after it keep their numbers.
TEST_F(LexerTest, FixedFallbackAcrossLines) {
  auto units = lex_file("t.f", "      L = X .GT. 1.\n     +AND. Y\n      Z = 1.E\n     +Q.2\n      END\n");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units[0].tokens,
            toks({"IDENTIFIER_TK l", "EQUAL_TK =", "IDENTIFIER_TK x", "GT_TK .gt.", "DIGIT_STRING_TK 1", "AND_TK .and.",
                  "IDENTIFIER_TK y", "EOS_SYMBOL_TK ", "IDENTIFIER_TK z", "EQUAL_TK =", "DIGIT_STRING_TK 1",
                  "EQ_TK .eq.", "DIGIT_STRING_TK 2", "EOS_SYMBOL_TK ", "END_TK end", "EOS_SYMBOL_TK ",
                  "EOF_SYMBOL_TK "}));
  EXPECT_EQ(units[0].records[14].pos.start, 5u << 8 | 7);
  EXPECT_EQ(units[0].records[6].pos.start, 2u << 8 | 12);
}

// However many NUL characters a line holds, it stores one control record,
// which counts them.
TEST_F(LexerTest, OneNulRecordPerLine) {
  std::string s = "c = '" + std::string(5000, '\0') + "'\nd = '" + std::string(3, '\0') + "'\nend\n";
  auto units = lex_file("t.f90", s);
  ASSERT_FALSE(units.empty());
  EXPECT_TRUE(messages().empty());
  std::vector<int32_t> counts;
  std::vector<uint32_t> lines;
  for (int j = 0; j < msg_files[0].count; ++j) {
    const LOGGED_MSG& m = msg_files[0].msgs[j];
    if (m.number != CTL_NUL_LINE) continue;
    counts.push_back(m.open_file);
    lines.push_back(m.line);
  }
  EXPECT_EQ(counts, (std::vector<int32_t>{5000, 3}));
  EXPECT_EQ(lines, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(units[0].texts[2].size(), 5002u);
}

}  // namespace
