// The fixed-form line scanner: label field, continuation column, comment,
// debug and directive lines, the width of the statement field, literals
// cut by the end of a line, and the END test.
#include "tests/unit/lexer_compact.h"

namespace {

// One row of the table: a whole source file, the compact tokens of its first unit, and the
// complete list of messages it gives. An empty message list is a check too, since the row then
// asserts that the lexer stays silent.
struct FixedCase {
  const char* name;
  const char* options;  // an option line for the test, or ""
  const char* source;
  const char* tokens;   // the first unit, compact
  std::vector<std::string> messages;
};

// Several rows differ from a neighbour in one condition. The 2345 of TextAfterColumn72 starts in
// column 73 and is ignored; under FIXED(80) it lies inside the field, and since blanks do not
// separate digits it joins the 1 to give 12345. A tab in column 1 leads to column 7, so the 1
// after it in TabInColumnOne is statement text and not a continuation mark. A continuation line
// with no open statement, as after END or a trigger directive, gives 3003 at column 6 and adds no
// tokens.
const FixedCase kFixedCases[] = {
    {"LabelWithBlanks", "", " 1 2  CONTINUE\n      END\n", "#12 CONTINUE ; END ;", {}},
    {"LabelOfFiveDigits", "", "12345 CONTINUE\n      END\n", "#12345 CONTINUE ; END ;", {}},
    {"LetterInLabel", "", " 1A   X = 1\n      END\n", "x = #1 ; END ;", {"3010 1.2-1.3"}},
    {"ZeroInColumnSixStartsALine", "", "      X = 1\n     0Y = 2\n      END\n", "x = #1 ; y = #2 ; END ;", {}},
    {"ContinuationLines", "", "      X = 1\n     1  + 2\n     *  + 3\n      END\n", "x = #1 + #2 + #3 ; END ;", {}},
    {"ContinuationWithoutStatement", "", "     1X = 1\n      Y = 2\n      END\n", "y = #2 ; END ;", {"3003 1.6-1.6"}},
    {"BangInColumnSixContinues", "", "      X = 1\n     !  + 2\n      END\n", "x = #1 + #2 ; END ;", {}},
    {"CommentLines", "", "C     one\nc     two\n*     three\n!     four\n   ! five\n\n      X = 1\n      END\n",
     "x = #1 ; END ;", {}},
    {"CommentBetweenContinuations", "", "      X = 1\nC     between\n     1  + 2\n      END\n",
     "x = #1 + #2 ; END ;", {}},
    {"TabInColumnOne", "", "\tX = 1\n\t1 + 2\n      END\n", "x = #1 ; 1{BAD_SYMBOL} + #2 ; END ;", {}},
    {"TabAfterLabel", "", "10\tX = 1\n      END\n", "#10 x = #1 ; END ;", {}},
    {"TextAfterColumn72", "",
     "      X = 1                                                             2345\n      END\n", "x = #1 ; END ;",
     {}},
    {"WiderField", "FIXED(80)",
     "      X = 1                                                             2345\n      END\n",
     "x = #12345 ; END ;", {}},
    {"LiteralClosedAtTheLineEnd", "", "      C = 'AB'\n      D = 'E'\n      END\n", "c = C:'AB' ; d = C:'E' ; END ;",
     {}},
    {"DoubledDelimiterOnTheNextLine", "", "      C = 'AB'\n     1'CD'\n      END\n", "c = C:'AB'CD' ; END ;", {}},
    {"HollerithPadded", "", "      H = 4HAB\n     1\n      END\n", "h = 'AB  '{HOLLERITH} ; END ;", {}},
    {"BozStringAcrossLines", "", "      X = Z'12\n     1AB'\n      END\n", "x = '12ab'{HEX_CONSTANT} ; END ;", {}},
    {"AmpersandInLiteral", "", "      C = 'A&B'\n      END\n", "c = C:'A&B' ; END ;", {}},
    {"AmpersandOutsideLiteral", "", "      X = A&B\n      END\n", "x = ab ; END ;", {"3001 1.12-1.12"}},
    {"Semicolons", "", "      X = 1; Y = 2\n      END\n", "x = #1 ; y = #2 ; END ;", {}},
    {"DebugLineIsAComment", "", "D     X = 1\n      END\n", "END ;", {}},
    {"DebugLineCompiled", "DLINES", "D     X = 1\n      END\n", "x = #1 ; END ;", {}},
    {"EndNotContinued", "", "      END\n     1X = 1\n", "END ;", {"3003 2.6-2.6"}},
    {"EndWithBlanks", "", "      E N D\n     1X = 1\n", "END ;", {"3003 2.6-2.6"}},
    {"EndSubroutineAndName", "", "      SUBROUTINE S\n      END SUBROUTINE S\n     1X = 1\n",
     "SUBROUTINE s ; END SUBROUTINE s ;", {"3003 3.6-3.6"}},
    {"EndIfIsContinued", "", "      ENDIF\n     1X\n      END\n", "ENDIF x ; END ;", {}},
    {"EndAssignmentIsContinued", "", "      ENDX = 1\n     1 + 2\n      END\n", "endx = #1 + #2 ; END ;", {}},
    {"TriggerDirectiveEndsAStatement", "", "      X = 1\n!ZRQ* NOVECTOR\n     1 + 2\n      END\n",
     "x = #1 ; END ;", {"3003 3.6-3.6"}},
    {"ContinuationLabel", "LANGLVL(90STD)", "      X = 1\n 10  1 + 2\n      END\n", "x = #1 + #2 ; END ;",
     {"7298 2.2-2.3"}},
    {"StandardLevelDebugLine", "LANGLVL(90STD)", "D     X = 1\n      END\n", "END ;", {"7290 1.1-1.1"}},
    {"StandardLevelTab", "LANGLVL(90STD)", "\tX = 1\n      END\n", "x = #1 ; END ;", {"7284 1.1-1.1"}},
    {"StandardLevelLongLine", "LANGLVL(90STD) FIXED(80)",
     "      X = 1                                                             2345\n      END\n",
     "x = #12345 ; END ;", {"7294 1.73-1.73"}},
    {"Fortran77Bang", "LANGLVL(77STD)", "      X = 1 ! note\n      END\n", "x = #1 ; END ;", {"7286 1.13-1.13"}},
};

class FixedTable : public LexerTest, public testing::WithParamInterface<FixedCase> {};

// Options go in before the file is read, because they change how its lines are classified. The
// token check sees the first unit only, while the message check covers the whole file, so an
// orphan line after END still shows up in the messages.
TEST_P(FixedTable, Lines) {
  const FixedCase& c = GetParam();
  if (*c.options) options(c.options);
  auto units = lex_file("t.f", c.source);
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(compact_tokens(units[0]), c.tokens) << c.source;
  EXPECT_EQ(messages(), c.messages) << c.source;
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(FixedForm, FixedTable, testing::ValuesIn(kFixedCases),
                         [](const testing::TestParamInfo<FixedCase>& i) { return std::string(i.param.name); });

}  // namespace

TEST_F(LexerTest, LiteralPaddedToTheWidth) {
  // 'AB ends in column 13: columns 14 to 72 become blanks.
  auto units = lex_file("t.f", "      C = 'AB\n     1CD'\n      END\n");
  // The count is 72 - 13 = 59. These blanks are part of the literal's value, and the text of the
  // continuation line follows them from column 7, so moving the literal or changing the field
  // width changes the count.
  EXPECT_EQ(compact_tokens(units[0]), "c = C:'AB" + std::string(59, ' ') + "CD' ; END ;");
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, TwentiethContinuationUnderAStandardLevel) {
  options("LANGLVL(90STD)");
  std::string src = "      X = 1\n";
  for (int i = 0; i < 21; ++i) src += "     1 + 1\n";
  src += "      END\n";
  lex_file("t.f", src);
  // Line 1 begins the statement; line 21 is its 20th continuation line.
  EXPECT_EQ(messages(), (std::vector<std::string>{"7293 21.1-21.1"}));
}

TEST_F(LexerTest, FixedFormPositions) {
  auto units = lex_file("t.f", "   10 X = 'AB\n     1CD'\n\tY = 2\n      END\n");
  ASSERT_FALSE(units.empty());
  const auto& r = units[0].records;
  EXPECT_EQ(r[0].pos.start, 1u << 8 | 4);  // the label
  EXPECT_EQ(r[0].pos.end, 1u << 8 | 5);
  EXPECT_EQ(r[1].pos.start, 1u << 8 | 7);  // X
  EXPECT_EQ(r[3].pos.start, 1u << 8 | 11);  // the literal, from its first line
  EXPECT_EQ(r[3].pos.end, 2u << 8 | 9);     // to its closing delimiter
  EXPECT_EQ(r[5].pos.start, 3u << 8 | 7);  // after a tab in column 1
}

TEST_F(LexerTest, ShiftedConditionalLinesOneAfterAnother) {
  options("CCF");
  // The five characters "!CCF>" are taken off before the fixed-form columns are counted. In the
  // third line the 1 stands in source column 11, which is column 6 of the shifted text, and so it
  // continues the second statement.
  auto units = lex_file("t.f", "!CCF>      X = 1\n!CCF>      Y = 2\n!CCF>     1  + 3\n      END\n");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(compact_tokens(units[0]), "x = #1 ; y = #2 + #3 ; END ;");
  EXPECT_TRUE(messages().empty());
  // The shifted text stands at its own columns in the source.
  EXPECT_EQ(units[0].records[0].pos.start, 1u << 8 | 12);
}

TEST_F(LexerTest, ConditionalCommentedLineGoesOnInColumnSix) {
  options("CCF");
  // Unlike the form with ">", this one leaves the text at its own columns: "!CCF*" fills columns 1
  // to 5 and the 1 in column 6 is the continuation mark.
  auto units = lex_file("t.f", "      X = 1\n!CCF*1  + 2\n      END\n");
  EXPECT_EQ(compact_tokens(units[0]), "x = #1 + #2 ; END ;");
}

TEST_F(LexerTest, HpfDirectiveLinesInFixedForm) {
  options("HPF");
  // Column 6 works in a directive line as it does in a statement: a blank there begins a new
  // directive, and the "*" of the third line continues the ALIGN. The origin token has no text, so
  // its compact form is the bare code in braces.
  auto units = lex_file("t.f", "CHPF$ DISTRIBUTE A(BLOCK)\n!HPF$ ALIGN B(I)\n!HPF$*  WITH A(I)\n      END\n");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(compact_tokens(units[0]), "{DIRECTIVE_ORIGIN} DISTRIBUTE a ( BLOCK ) ; {DIRECTIVE_ORIGIN} ALIGN b ( i ) WITH a ( i ) ; END ;");
  EXPECT_EQ(units[0].records[0].pos.start, 1u << 8 | 1);
  // The origin record ends at column 7, where DISTRIBUTE begins, and not at the "$" in column 5.
  EXPECT_EQ(units[0].records[0].pos.end, 1u << 8 | 7);
}

TEST_F(LexerTest, OptionLineInFixedForm) {
  // Here the option comes from the source itself. It must already hold for the very next line,
  // which would otherwise be a comment, and the @PROCESS line leaves no token of its own.
  auto units = lex_file("t.f", "@PROCESS DLINES\nD     X = 1\n      END\n");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(compact_tokens(units[0]), "x = #1 ; END ;");
}

TEST_F(LexerTest, UnitWithoutEndKeepsTheNextLabelOnce) {
  // PROGRAM opens a second unit although the first has no END, so the first closes after its only
  // statement. A label stored twice would show as "#10 #10 CONTINUE" in the second unit.
  auto units = lex_file("t.f", "      X = 1\n      PROGRAM Q\n   10 CONTINUE\n      END\n");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(compact_tokens(units[0]), "x = #1 ;");
  EXPECT_EQ(compact_tokens(units[1]), "PROGRAM q ; #10 CONTINUE ; END ;");
}

TEST_F(LexerTest, NoResegmentationOnRequest) {
  // With this switch the glued text stays one name, do10i, and the number in the label field keeps
  // the code LABEL_TK, printed "L:10". The other tests, which leave resegmentation on, see the
  // label as a digit string, "#10".
  cmd_options.fe_debug_list.value = strdup("LEXNORESEG");
  auto units = lex_file("t.f", "   10 DO10I=1,10\n      END\n");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(compact_tokens(units[0]), "L:10 do10i = #1 , #10 ; END ;");
}

TEST_F(LexerTest, StatementSpanningABufferRefill) {
  // Lines of comments push a statement across the 32,766-byte buffer.
  std::string src;
  while (src.size() < 32766 - 20) src += "C     filler line of a comment block\n";
  src += "      X = 'ABC\n     1DEF' // 'G'\n      END\n";
  auto units = lex_file("t.f", src);
  ASSERT_FALSE(units.empty());
  std::string t = compact_tokens(units[0]);
  // Only the start and the end of the text are compared. 'ABC stops in column 14, so 58 blanks up
  // to column 72 lie between it and DEF, and they are not checked here.
  EXPECT_EQ(t.substr(0, 9), "x = C:'AB");
  EXPECT_NE(t.find("DEF' // C:'G' ; END ;"), std::string::npos) << t;
  EXPECT_TRUE(messages().empty());
}
