// The token scanner and the free-form line scanner on small sources.
#include "tests/unit/lexer_testkit.h"

namespace {
// Runs short free-form sources through the lexer and compares the tokens, message numbers and
// positions it leaves with expected ones. One parameterized test walks a table of statements: it
// adds an END line to each, lexes the two lines through the fixture, checks and cuts off the tail
// that END brings, then compares the rest with the row. The single tests after it cover what the
// table leaves out: packed positions, two statements on one line, and the options that change
// escapes and letter case.
struct ScanCase {
  const char* source;
  std::vector<std::string> tokens;  // without the last statement's EOS_SYMBOL_TK
  // Message numbers in stored order, so their sequence counts too. An empty list demands that no
  // catalogue message was logged.
  std::vector<int> messages;
};

// One statement per source; the expected tokens leave out its EOS.
const ScanCase kScanCases[] = {
    {"x = 10.5e+3_8",
     {"IDENTIFIER_TK x", "EQUAL_TK =", "REAL_LITERAL_CONSTANT_TK 10.5e+3", "KIND_PARAM_INT_TK 8"},
     {}},
    {"l = 1.eq.2", {"IDENTIFIER_TK l", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EQ_TK .eq.", "DIGIT_STRING_TK 2"}, {}},
    {"x = 1.e5", {"IDENTIFIER_TK x", "EQUAL_TK =", "REAL_LITERAL_CONSTANT_TK 1.e5"}, {}},
    {"x = 1.5D0 + .5", {"IDENTIFIER_TK x", "EQUAL_TK =", "REAL_LITERAL_CONSTANT_TK 1.5d0", "PLUS_TK +",
                        "REAL_LITERAL_CONSTANT_TK .5"}, {}},
    {"b = a(::2)", {"IDENTIFIER_TK b", "EQUAL_TK =", "IDENTIFIER_TK a", "LPAREN_TK (", "COLON_TK :", "COLON_TK :",
                    "DIGIT_STRING_TK 2", "RPAREN_TK )"}, {}},
    {"integer :: i", {"INTEGER_TK integer", "DOUBLE_COLON_TK ::", "IDENTIFIER_TK i"}, {}},
    {"a = (/ 1 /)", {"IDENTIFIER_TK a", "EQUAL_TK =", "LBRACKET_TK (/", "DIGIT_STRING_TK 1", "RBRACKET_TK /)"}, {}},
    {"call f(/)", {"CALL_TK call", "IDENTIFIER_TK f", "LPAREN_TK (", "SLASH_TK /", "RPAREN_TK )"}, {}},
    {"c = 'it''s'", {"IDENTIFIER_TK c", "EQUAL_TK =", "CHAR_LITERAL_CONSTANT_TK 'it's'"}, {}},
    {"c = \"Mixed Case\"", {"IDENTIFIER_TK c", "EQUAL_TK =", "CHAR_LITERAL_CONSTANT_TK \"Mixed Case\""}, {}},
    {"h = 3habc", {"IDENTIFIER_TK h", "EQUAL_TK =", "HOLLERITH_TK 'abc'"}, {}},
    {"h = 0habc", {"IDENTIFIER_TK h", "EQUAL_TK =", "HOLLERITH_TK ''", "IDENTIFIER_TK abc"}, {3004}},
    {"call s(%val(x), %REF(y))",
     {"CALL_TK call", "IDENTIFIER_TK s", "LPAREN_TK (", "VAL_TK %val", "LPAREN_TK (", "IDENTIFIER_TK x",
      "RPAREN_TK )", "COMMA_TK ,", "REF_TK %ref", "LPAREN_TK (", "IDENTIFIER_TK y", "RPAREN_TK )", "RPAREN_TK )"},
     {}},
    {"y = a%b", {"IDENTIFIER_TK y", "EQUAL_TK =", "IDENTIFIER_TK a", "PERCENT_TK %", "IDENTIFIER_TK b"}, {}},
    {"x = 1 ? 2", {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1", "BAD_SYMBOL_TK ?", "DIGIT_STRING_TK 2"},
     {3001}},
    {"p = > q", {"IDENTIFIER_TK p", "EQUAL_TK =", "GREATER_TK >", "IDENTIFIER_TK q"}, {}},
    {"p => q", {"IDENTIFIER_TK p", "POINTER_EQUAL_TK =>", "IDENTIFIER_TK q"}, {}},
    {"l = a**b // c /= d == e <= f >= g < h > i <> j",
     {"IDENTIFIER_TK l", "EQUAL_TK =", "IDENTIFIER_TK a", "POWER_TK **", "IDENTIFIER_TK b", "CONCAT_TK //",
      "IDENTIFIER_TK c", "NOT_EQUAL_TK /=", "IDENTIFIER_TK d", "DOUBLE_EQUAL_TK ==", "IDENTIFIER_TK e",
      "LESS_EQUAL_TK <=", "IDENTIFIER_TK f", "GREATER_EQUAL_TK >=", "IDENTIFIER_TK g", "LESS_TK <",
      "IDENTIFIER_TK h", "GREATER_TK >", "IDENTIFIER_TK i", "LESS_GREATER_TK <>", "IDENTIFIER_TK j"},
     {}},
    {"c = 1_'abc' // k_\"d\"",
     {"IDENTIFIER_TK c", "EQUAL_TK =", "KIND_PARAM_INT_TK 1", "CHAR_LITERAL_CONSTANT_TK 'abc'", "CONCAT_TK //",
      "KIND_PARAM_NAME_TK k", "CHAR_LITERAL_CONSTANT_TK \"d\""},
     {}},
    {"i = b'101' + o\"17\" + z'FF' + 'ff'x",
     {"IDENTIFIER_TK i", "EQUAL_TK =", "BINARY_CONSTANT_TK '101'", "PLUS_TK +", "OCTAL_CONSTANT_TK \"17\"",
      "PLUS_TK +", "HEX_CONSTANT_TK 'ff'", "PLUS_TK +", "HEX_CONSTANT_TK 'ff'"},
     {}},
    {"l = .TRUE._4 .and. .not. .false. .xor. m",
     {"IDENTIFIER_TK l", "EQUAL_TK =", "TRUE_TK .true.", "KIND_PARAM_INT_TK 4", "AND_TK .and.", "NOT_TK .not.",
      "FALSE_TK .false.", "DEFINED_OP_TK .xor.", "IDENTIFIER_TK m"},
     {}},
    {"x = 2._dp", {"IDENTIFIER_TK x", "EQUAL_TK =", "REAL_LITERAL_CONSTANT_TK 2.", "KIND_PARAM_NAME_TK dp"}, {}},
    {"x = .a1.", {"IDENTIFIER_TK x", "EQUAL_TK =", "DEFINED_OP_TK .a1."}, {3023}},
    {"print *, 'abc", {"PRINT_TK print", "STAR_TK *", "COMMA_TK ,", "CHAR_LITERAL_CONSTANT_TK 'abc'"}, {3007}},
    {"x = 12ab", {"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 12", "IDENTIFIER_TK ab"}, {3014}},
    {"print *, a'b'", {"PRINT_TK print", "STAR_TK *", "COMMA_TK ,", "IDENTIFIER_TK a", "CHAR_LITERAL_CONSTANT_TK 'b'"},
     {3014}},
    {"do 10, i = 1, 2", {"DO_TK do", "DIGIT_STRING_TK 10", "COMMA_TK ,", "IDENTIFIER_TK i", "EQUAL_TK =",
                         "DIGIT_STRING_TK 1", "COMMA_TK ,", "DIGIT_STRING_TK 2"}, {}},
    {"MiXeD = Do", {"IDENTIFIER_TK mixed", "EQUAL_TK =", "DO_TK do"}, {}},
};

// Every row is a test of its own with its own SetUp and TearDown, so options start from their
// defaults for each.
class ScanTable : public LexerTest, public testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTable, Tokens) {
  const ScanCase& c = GetParam();
  // The END line closes the unit and leaves a known tail of three entries: the EOS of the row's
  // statement, END_TK and a second EOS. "p => q" thus gives 3 + 3 = 6 entries.
  auto t = tokens_of(std::string(c.source) + "\nend\n");
  // The checks below index back from the end. size() is unsigned, so size() - 3 would wrap round
  // on a shorter list; ASSERT stops the test before that.
  ASSERT_GE(t.size(), 3u);
  // The trailing blank belongs there: describe puts one between name and text, and this token's
  // text is empty.
  ASSERT_EQ(t[t.size() - 1], "EOS_SYMBOL_TK ");
  ASSERT_EQ(t[t.size() - 2], "END_TK end");
  ASSERT_EQ(t[t.size() - 3], "EOS_SYMBOL_TK ");
  t.resize(t.size() - 3);
  EXPECT_EQ(t, c.tokens) << c.source;
  EXPECT_EQ(message_numbers(), c.messages) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Statements, ScanTable, testing::ValuesIn(kScanCases));
}  // namespace

TEST_F(LexerTest, PositionsAreLineAndColumn) {
  auto units = lex_file("t.f90", "  x = 10.5e+3_8\nend\n");
  ASSERT_EQ(units.size(), 1u);
  const auto& r = units[0].records;
  // x at 1.3, "=" at 1.5, the literal 1.7-1.13, its kind 1.14-1.15.
  EXPECT_EQ(r[0].pos.start, 1u << 8 | 3);
  EXPECT_EQ(r[0].pos.end, 1u << 8 | 3);
  EXPECT_EQ(r[1].pos.start, 1u << 8 | 5);
  EXPECT_EQ(r[2].pos.start, 1u << 8 | 7);
  EXPECT_EQ(r[2].pos.end, 1u << 8 | 13);
  EXPECT_EQ(r[3].pos.start, 1u << 8 | 14);
  EXPECT_EQ(r[3].pos.end, 1u << 8 | 15);
  // The statement's end takes the last token's end; the unit's EOF the last token's position.
  EXPECT_EQ(r[4].pos.start, 1u << 8 | 15);
  // 2 is the result of a unit with no other unit after it; with one following it would be 3.
  EXPECT_EQ(units[0].result, 2);
}

TEST_F(LexerTest, ColumnsFrom256AreRecordedAsOne) {
  // The y lands in column 4 + 296 + 1 = 301, more than eight bits can hold.
  std::string line = "x = " + std::string(296, ' ') + "y\nend\n";
  auto units = lex_file("t.f90", line);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].tokens[2], "IDENTIFIER_TK y");
  // The column becomes 1. Cutting 301 to its low eight bits would give 45 instead.
  EXPECT_EQ(units[0].records[2].pos.start, 1u << 8 | 1);
}

TEST_F(LexerTest, SemicolonEndsAStatementOnTheSameLine) {
  // The semicolon leaves no token of its own, only the EOS between the two statements.
  EXPECT_EQ(tokens_of("a = 1; b = 2\nend\n"),
            toks({"IDENTIFIER_TK a", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EOS_SYMBOL_TK ", "IDENTIFIER_TK b",
                  "EQUAL_TK =", "DIGIT_STRING_TK 2", "EOS_SYMBOL_TK ", "END_TK end", "EOS_SYMBOL_TK "}));
}

TEST_F(LexerTest, EscapesOnlyWithTheEscapeOption) {
  // The C++ literal puts a backslash and an n into the source. With default options the lexer
  // makes one newline of the two.
  auto units = lex_file("t.f90", "c = 'a\\nb'\nend\n");
  EXPECT_EQ(units[0].texts[2], "'a\nb'");
  end_file_messages();
  // Set only after the first run, so that the same statement is seen under both settings.
  options("NOESCAPE");
  units = lex_file("u.f90", "c = 'a\\nb'\nend\n");
  EXPECT_EQ(units[0].texts[2], "'a\\nb'");
}

TEST_F(LexerTest, MixedKeepsTheSpellingOfNames) {
  // The option changes the stored spelling, not the recognition: Do and End are still keywords.
  // The last row of the table shows the same statement in lower case without it.
  options("MIXED");
  EXPECT_EQ(tokens_of("MiXeD = Do\nEnd\n"),
            toks({"IDENTIFIER_TK MiXeD", "EQUAL_TK =", "DO_TK Do", "EOS_SYMBOL_TK ", "END_TK End", "EOS_SYMBOL_TK "}));
}
