// Conditional compilation in the lexer: the pre-pass that collects the
// CCF statements, the normal pass that skips ignored lines, and the CCF
// file that comments the inactive lines out.
#include "lexer/lexint.h"
#include "tests/unit/lexer_testkit.h"

TEST_F(LexerTest, PrePassCollectsTheStatementsOfCcfLines) {
  options("CCF");
  ccf_pass_state = 1;
  auto units = lex_file("t.f90", "!CCF$ integer :: n = 1\n!ccf$ n = 2\nx = 3\n!CCF$ call f\n!CCF$ real r\nend\n");
  // State 2 goes back before the assertions because a failing ASSERT_EQ returns from the test at
  // once and would skip it.
  ccf_pass_state = 2;
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].result, 2);
  EXPECT_EQ(units[0].tokens,
            toks({"INTEGER_TK integer", "DOUBLE_COLON_TK ::", "IDENTIFIER_TK n", "EQUAL_TK =", "DIGIT_STRING_TK 1",
                  "EOS_SYMBOL_TK ", "IDENTIFIER_TK n", "EQUAL_TK =", "DIGIT_STRING_TK 2", "EOS_SYMBOL_TK ",
                  "END_TK end", "EOS_SYMBOL_TK ", "EOF_SYMBOL_TK "}));
  // The sentinel and its blank fill columns 1 to 6, so the rejected call f and real r both span
  // columns 7 to 12.
  EXPECT_EQ(messages(), toks({"1025 4.7-4.12", "1025 5.7-5.12"}));
}

// Result 1 instead of 2 tells the caller that the pre-pass met no CCF statement.
TEST_F(LexerTest, PrePassWithoutCcfStatements) {
  options("CCF");
  ccf_pass_state = 1;
  auto units = lex_file("t.f90", "x = 1\nend\n");
  ccf_pass_state = 2;
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].result, 1);
}

TEST_F(LexerTest, NormalPassSkipsIgnoredAndDirectiveLines) {
  options("CCF");
  ccf_reset();
  // The range is inclusive: b and c both vanish. Of the sentinel lines, those with * and > are
  // read as code and the one with $ is skipped.
  ccf_ignore_lines(2, 3);
  auto t = tokens_of("a = 1\nb = 2\nc = 3\n!CCF* d = 4\n!CCF$ n = 1\n!CCF> e = 5\nend\n");
  ccf_reset();
  EXPECT_EQ(t, toks({"IDENTIFIER_TK a", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EOS_SYMBOL_TK ", "IDENTIFIER_TK d",
                     "EQUAL_TK =", "DIGIT_STRING_TK 4", "EOS_SYMBOL_TK ", "IDENTIFIER_TK e", "EQUAL_TK =",
                     "DIGIT_STRING_TK 5", "EOS_SYMBOL_TK ", "END_TK end", "EOS_SYMBOL_TK "}));
}

namespace {
class CcfFileTest : public LexerTest {
 protected:
  // Line numbers count from 1. The result is the text of t.ccf, or an empty string if that file
  // does not exist.
  std::string write_ccf(const std::string& ext, const std::string& text, int shift, std::initializer_list<int> lines) {
    set_source("t." + ext, text);
    snprintf(file_options.source_name.value, sizeof file_options.source_name.value, "%s/t", dir.c_str());
    snprintf(file_options.source_ext.value, sizeof file_options.source_ext.value, "%s", ext.c_str());
    file_options.ccf_shift.value = shift;
    ccf_reset();
    for (int l : lines) ccf_ignore_lines(l, l);
    // Messages need a file to go under.
    control_message(CTL_OPEN_FILE, NO_POS, file_options.SourceFile.value, 0);
    write_ccf_file();
    ccf_reset();
    std::ifstream in(dir / "t.ccf");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};
}  // namespace

TEST_F(CcfFileTest, ShiftedLinesAndTheirColumns) {
  std::string wide = "      x = 1" + std::string(59, ' ') + "yy\n";  // text at column 71
  // Prefixing five characters moves yy from columns 71-72 to 76-77, past the fixed-form limit of
  // 72, hence message 1008. An active > line loses its sentinel and shifts back, while a * line
  // gets five blanks and keeps its columns.
  std::string out = write_ccf("f", "!CCF$ if (n) then\n" + wide + "!CCF>      z = 2\n!CCF*      w = 3\n", 0, {2});
  EXPECT_EQ(out, "!CCF$ if (n) then\n!CCF>" + wide + "      z = 2\n           w = 3\n");
  EXPECT_EQ(message_numbers(), (std::vector<int>{1008}));
}

TEST_F(CcfFileTest, OverwrittenColumnsOneToFive) {
  // With shift 1 the sentinel replaces columns 1 to 5, so label 10 is lost and the two-character
  // line becomes the bare sentinel. Message 1007 is expected just once.
  std::string out = write_ccf("f", "10    x = 1\n!CCF*  y = 2\nab\n", 1, {1, 2, 3});
  EXPECT_EQ(out, "!CCF* x = 1\n!CCF*  y = 2\n!CCF*\n");
  EXPECT_EQ(message_numbers(), (std::vector<int>{1007}));
}

TEST_F(CcfFileTest, DroppedLines) {
  std::string out = write_ccf("f90", "!CCF$ n = 1\nx = 1\ny = 2\n", 2, {3});
  EXPECT_EQ(out, "x = 1\n");
  EXPECT_TRUE(message_numbers().empty());
}

TEST_F(CcfFileTest, ReplacingTheSourceItself) {
  file_options.ccf_ext.value = strdup("f90");
  std::string out = write_ccf("f90", "x = 1\ny = 2\n", 0, {2});
  EXPECT_EQ(out, "");  // no .ccf file: the source itself is replaced
  std::ifstream in(dir / "t.f90");
  std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(src, "x = 1\n!CCF>y = 2\n");
  size_t names = 0;
  // A count of one shows that no temporary or backup file stays behind after the replacement.
  for (auto& e : std::filesystem::directory_iterator(dir)) names += e.is_regular_file();
  EXPECT_EQ(names, 1u);
}
