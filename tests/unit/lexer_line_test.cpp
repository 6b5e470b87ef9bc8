// The free-form line scanner: continuation, comments and directive lines,
// line-level messages, line ends and the line buffer.
#include "tests/unit/lexer_testkit.h"

namespace {
// One free-form statement with the tokens and messages it must give. Tokens are spelled as the
// code, a blank and the text, so a token without text keeps the trailing blank, as in
// "EOS_SYMBOL_TK ".
struct LineCase {
  const char* name;
  const char* source;  // one statement, then END
  std::vector<std::string> tokens;
  std::vector<std::string> messages;
};

// What follows the "&" decides whether a token goes on. With "&" directly before DEF the name is
// abcdef; with a blank after that "&" there are two names. Without a leading "&" a literal still
// goes on, but it keeps the next line's leading blanks and gives 3009 at the first nonblank
// character. A name resumed in column 1 is joined as well, with 3227. A directive line between the
// two parts is reported and skipped and the statement goes on, whereas in fixed form it ends the
// statement.
const LineCase kLineCases[] = {
    {"SplitName", "ABC&\n&DEF = 1\n", {"IDENTIFIER_TK abcdef", "EQUAL_TK =", "DIGIT_STRING_TK 1"}, {}},
    {"SplitNameBlank", "ABC&\n& DEF\n", {"IDENTIFIER_TK abc", "IDENTIFIER_TK def"}, {}},
    {"OperandOnNextLine", "x = a + &\n    & b\n", {"IDENTIFIER_TK x", "EQUAL_TK =", "IDENTIFIER_TK a", "PLUS_TK +",
                                                   "IDENTIFIER_TK b"}, {}},
    {"CommentsBetween", "x = &   ! why\n\n! more\n   y\n", {"IDENTIFIER_TK x", "EQUAL_TK =", "IDENTIFIER_TK y"}, {}},
    {"LiteralContinued", "c = 'ABC&\n&DEF'\n", {"IDENTIFIER_TK c", "EQUAL_TK =", "CHAR_LITERAL_CONSTANT_TK 'ABCDEF'"},
     {}},
    {"LiteralWithoutAmpersand", "c = 'ABC&\n  DEF'\n",
     {"IDENTIFIER_TK c", "EQUAL_TK =", "CHAR_LITERAL_CONSTANT_TK 'ABC  DEF'"}, {"3009 2.3-2.3"}},
    {"AmpersandInsideLiteral", "c = 'a & b'\n", {"IDENTIFIER_TK c", "EQUAL_TK =", "CHAR_LITERAL_CONSTANT_TK 'a & b'"},
     {}},
    {"LonelyAmpersand", "x = 1 + &\n  &\n  2\n", {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1", "PLUS_TK +",
                                                 "DIGIT_STRING_TK 2"}, {"3002 2.3-2.3"}},
    {"DirectiveInContinuation", "x = &\n!ZRQ* eject\n 1\n", {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1"},
     {"3017 2.1-2.6"}},
    {"NameResumedInColumnOne", "abc&\ndef = 1\n", {"IDENTIFIER_TK abcdef", "EQUAL_TK =", "DIGIT_STRING_TK 1"},
     {"3227 2.1-2.1"}},
    {"TextAfterAmpersand", "x = 1 & 2\n", {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1",
                                           "DIGIT_STRING_TK 2"}, {"3001 1.9-1.9"}},
    {"HollerithContinued", "h = 5habc&\n&de\n", {"IDENTIFIER_TK h", "EQUAL_TK =", "HOLLERITH_TK 'abcde'"}, {}},
};

class LineTable : public LexerTest, public testing::WithParamInterface<LineCase> {};

// The row's statement is followed by "end", whose tokens are cut off again before the comparison,
// so a row lists only what its own statement yields.
TEST_P(LineTable, Statement) {
  const LineCase& c = GetParam();
  auto t = tokens_of(std::string(c.source) + "end\n");
  // At least three tokens must be there, or the unsigned subtraction in the next line would wrap
  // round to a huge size.
  ASSERT_GE(t.size(), 3u) << c.source;
  // Drops the end of the row's statement, END, and the end of that statement.
  t.resize(t.size() - 3);
  EXPECT_EQ(t, c.tokens) << c.source;
  EXPECT_EQ(messages(), c.messages) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Continuation, LineTable, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });
}  // namespace

TEST_F(LexerTest, ContinuedTokenPositionsSpanBothLines) {
  auto units = lex_file("t.f90", "ABC&\n  &DEF = 1\nend\n");
  // This reference points into units and is no longer valid once units is assigned again below, so
  // the later checks index units afresh.
  const TOKEN_RECORD& r = units[0].records[0];
  EXPECT_EQ(r.pos.start, 1u << 8 | 1);
  EXPECT_EQ(r.pos.end, 2u << 8 | 6);
  // A name that ends at the "&" ends at its last character.
  units = lex_file("u.f90", "ABC&\n  & DEF\nend\n");
  // The blank after the second "&" ends the name, and its end goes back to the C in column 3 of
  // the first line.
  EXPECT_EQ(units[0].records[0].pos.end, 1u << 8 | 3);
  EXPECT_EQ(units[0].records[1].pos.start, 2u << 8 | 5);
}

TEST_F(LexerTest, StatementBeginningWithAmpersand) {
  // With no statement to continue, the whole line is dropped: not even x = 1 leaves a token, and
  // the message points at the "&".
  EXPECT_EQ(tokens_of("  & x = 1\nend\n"), toks({"END_TK end", "EOS_SYMBOL_TK "}));
  EXPECT_EQ(messages(), toks({"3003 1.3-1.3"}));
}

TEST_F(LexerTest, EndOfFileAfterContinuation) {
  auto units = lex_file("t.f90", "x = abc&\n\n");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].tokens, toks({"IDENTIFIER_TK x", "EQUAL_TK =", "IDENTIFIER_TK abc", "EOS_SYMBOL_TK ",
                                   "EOF_SYMBOL_TK "}));
  EXPECT_EQ(messages(), toks({"3013 1.8-1.8"}));
}

TEST_F(LexerTest, ContinuationCountUnderStandardLevel) {
  std::string s = "x = 1";
  for (int i = 0; i < 41; ++i) s += " + &\n 1";
  s += "\nend\n";
  options("LANGLVL(90STD)");
  lex_file("t.f90", s);
  EXPECT_EQ(messages(), toks({"7293 41.1-41.1"}));
}

TEST_F(LexerTest, LineLengthUnderStandardLevel) {
  options("LANGLVL(90STD)");
  std::string ok = "x = 1" + std::string(127, ' ') + "\n";   // 132 characters
  std::string longer = "y = 1" + std::string(128, ' ') + "\n";  // 133 characters
  lex_file("t.f90", ok + longer + "end\n");
  // The message marks the first column past the limit of 132. Trailing blanks count towards the
  // length, as both lines consist mostly of them.
  EXPECT_EQ(messages(), toks({"7294 2.133-2.133"}));
}

TEST_F(LexerTest, TabsUnderStandardLevel) {
  lex_file("t.f90", "x =\t1\nend\n");
  EXPECT_TRUE(messages().empty());
  end_file_messages();
  options("LANGLVL(90STD)");
  lex_file("u.f90", "x =\t1\nend\n");
  EXPECT_EQ(messages(), toks({"7284 1.4-1.4"}));
}

TEST_F(LexerTest, HpfDirectiveLines) {
  options("HPF");
  // The lower-case sentinel is accepted too. Under NOHPF the same line is an ordinary comment,
  // which is why only the END statement remains.
  auto t = tokens_of("!hpf$ distribute a(block)\nend\n");
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "DIRECTIVE_ORIGIN_TK ");
  EXPECT_EQ(t[1], "DISTRIBUTE_TK distribute");
  end_file_messages();
  options("NOHPF");
  EXPECT_EQ(tokens_of("!hpf$ distribute a(block)\nend\n"), toks({"END_TK end", "EOS_SYMBOL_TK "}));
}

TEST_F(LexerTest, LineEnds) {
  const char* expected[] = {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EOS_SYMBOL_TK ", "END_TK end",
                            "EOS_SYMBOL_TK "};
  std::vector<std::string> want(std::begin(expected), std::end(expected));
  // Four ways to end a file must give the same tokens: carriage return with line feed, no line end
  // after the last statement, and the character 0x1A either on a line of its own or right behind
  // the text.
  EXPECT_EQ(tokens_of("x = 1\r\nend\r\n"), want);
  EXPECT_EQ(tokens_of("x = 1\nend", "u.f90"), want);
  EXPECT_EQ(tokens_of("x = 1\nend\n\x1a", "v.f90"), want);
  EXPECT_EQ(tokens_of("x = 1\nend\x1a", "w.f90"), want);
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, NulBytesInTheSource) {
  // The explicit length of 11 is needed, since a string built from the bare literal would stop at
  // the NUL.
  auto t = tokens_of(std::string("x = 1\0\nend\n", 11));
  EXPECT_EQ(t, toks({"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EOS_SYMBOL_TK ", "END_TK end",
                     "EOS_SYMBOL_TK "}));
  EXPECT_EQ(messages(), toks({"3001 1.6-1.6"}));
  // The NUL leaves two traces: message 3001 at its column, and a control record that messages()
  // does not list.
  EXPECT_EQ(control_numbers()[0], CTL_NUL_LINE);
}

// Statements that straddle the end of the line buffer keep their text.
TEST_F(LexerTest, StatementsAcrossBufferRefills) {
  std::string s;
  int n = 0;
  // The text passes three multiples of the 32,766-byte buffer size. The lines grow with the digits
  // of n, so the boundaries need not fall at the same place in a statement.
  while (s.size() < 100000) {
    s += "v" + std::to_string(n) + " = 'abc' // name_" + std::to_string(n + 1) + "\n";
    n += 1;
  }
  s += "end\n";
  auto units = lex_file("t.f90", s);
  ASSERT_EQ(units.size(), 1u);
  // Each line gives six tokens: name, equal sign, literal, "//", name and end of statement. The 3
  // stands for END, its end of statement and the end of file.
  EXPECT_EQ(units[0].tokens.size(), (size_t)n * 6 + 3);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(units[0].texts[i * 6], "v" + std::to_string(i));
    ASSERT_EQ(units[0].texts[i * 6 + 4], "name_" + std::to_string(i + 1));
    // The second name starts 14 columns after the digits of i are counted: for i = 0 it is column
    // 15, for i = 10 column 16.
    ASSERT_EQ(units[0].records[i * 6 + 4].pos.start, (uint32_t)(i + 1) << 8 | (uint32_t)(14 + std::to_string(i).size()));
  }
  EXPECT_TRUE(messages().empty());
}

// A lexeme keeps at most 65,535 characters (its length is 16 bits); a
// longer token is cut.
TEST_F(LexerTest, TokenLongerThanTheLineBuffer) {
  std::string name(70000, 'a');
  // Longer than the line buffer but below the lexeme limit, so it must survive whole, while the
  // name above is cut.
  std::string lit(40000, 'q');
  auto units = lex_file("t.f90", name + " = '" + lit + "'\nend\n");
  ASSERT_EQ(units.size(), 1u);
  ASSERT_EQ(units[0].tokens.size(), 7u);
  EXPECT_EQ(units[0].texts[0].size(), 65535u);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of 65,535 characters.
  EXPECT_TRUE(units[0].texts[0] == name.substr(0, 65535));
  EXPECT_EQ(units[0].texts[2].size(), lit.size() + 2);
  EXPECT_TRUE(units[0].texts[2] == "'" + lit + "'");
}

// Continuation text that begins right at the start of a refilled buffer:
// the token in progress is put back, or ended, before it all the same.
TEST_F(LexerTest, ContinuationTextAtTheBufferStart) {
  const std::string head = "x = abc&\n";
  struct Case {
    const char* line;  // the continuation line; "d" lands on the first byte of the next buffer
    int before;        // characters of the line before the "d"
    std::vector<std::string> names;
  } cases[] = {
      {"&def\n", 1, {"IDENTIFIER_TK abcdef"}},
      {"&   def\n", 4, {"IDENTIFIER_TK abc", "IDENTIFIER_TK def"}},
      {"   def\n", 3, {"IDENTIFIER_TK abc", "IDENTIFIER_TK def"}},
  };
  for (const Case& c : cases) {
    // The comment line takes exactly filler bytes: "!", filler - 2 letters and the line end. For
    // the first case that is 32766 - 9 - 1 = 32756, and 9 + 32756 + 1 puts the "d" at offset
    // 32766, the first byte after a full buffer.
    size_t filler = 32766 - head.size() - c.before;
    std::string text = head + "!" + std::string(filler - 2, 'c') + "\n" + c.line + "end\n";
    auto units = lex_file("t.f90", text);
    ASSERT_EQ(units.size(), 1u);
    std::vector<std::string> want = {"IDENTIFIER_TK x", "EQUAL_TK ="};
    want.insert(want.end(), c.names.begin(), c.names.end());
    for (const char* t : {"EOS_SYMBOL_TK ", "END_TK end", "EOS_SYMBOL_TK ", "EOF_SYMBOL_TK "}) want.push_back(t);
    EXPECT_EQ(units[0].tokens, want) << c.line;
    EXPECT_EQ(units[0].records[2].pos.start, 1u << 8 | 5) << c.line;
    EXPECT_TRUE(messages().empty()) << c.line;
    end_file_messages();
  }
}
