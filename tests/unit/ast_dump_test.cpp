// The AST dump: the three sections, the node lines and the line wrapper.
#include <gtest/gtest.h>

#include <string>

#include "ast_test_util.h"
#include "parser/astdump.h"
#include "parser/spans.h"
#include "test_util.h"

namespace {

// Each test starts from the state ast_test_reset leaves, so node and token numbers in the expected
// text can be written as constants. The three helpers share one pattern: open a ListingCapture,
// run one entry point of the dump, and read the text while the capture is still in scope.
class AstDump : public ::testing::Test {
 protected:
  // The dump level is a process-wide option that dump() overwrites and leaves set, so its value is
  // kept here and put back in TearDown. Without that, a level chosen by one test would carry into
  // the next.
  void SetUp() override {
    ast_test_reset();
    saved_ = file_options.fe_dump_ast.value;
  }
  void TearDown() override { file_options.fe_dump_ast.value = saved_; }
  std::string dump(int level) {
    ListingCapture listing;
    file_options.fe_dump_ast.value = level;
    astdump();
    return listing.text();
  }
  // Prints one subtree without the frame and section headings that astdump adds. The parent and
  // depth are only what the caller claims, which lets a test choose the numbers in the first
  // columns.
  std::string dispatch(uint32_t node, uint32_t parent, int depth) {
    ListingCapture listing;
    ast_dispatch(node, parent, depth);
    return listing.text();
  }
  std::string wrap(const std::string& text) {
    ListingCapture listing;
    ast_dump_wrap_line(text.c_str());
    return listing.text();
  }
  int32_t saved_;
};

// A unit of one END statement, as the parser builds it for "      END".
TEST_F(AstDump, AllSections) {
  // Creation order fixes the numbers below. These tokens become 1 to 4, and the nodes start at
  // cells 1 (span, 3 cells), 4 (statement, 4 cells), 8 (second span) and 11 (unit, 7 cells), which
  // gives the 18 cells in use.
  test_token("0", DIGIT_STRING_TK);
  test_token("1", DIGIT_STRING_TK);
  int32_t end = test_token("end", END_TK);
  int32_t eos = test_token("", EOS_SYMBOL_TK);
  uint32_t span1 = new_span(end, eos);
  uint32_t stmt = test_node(AST_END_PROGRAM_STMT, {0, 0, span1});
  uint32_t span2 = new_span(end, eos);
  uint32_t unit = test_node(AST_PROGRAM_UNIT, {0, 0, 0, 0, stmt, span2});
  // Cell 0 holds the root, and the tree section starts from it, hence "AST dump from node 11".
  ast_cell(0) = unit;
  EXPECT_EQ(dump(7),
            "%% ast\n"
            "\n--------------  A  S  T      C  E  L  L  S  -----------\n\n"
            "             +0     +1     +2     +3     +4     +5     +6     +7     +8     +9\n\n"
            "0     |      11     28      3      4     76      0      0      1     28      3\n"
            "10    |       4     43      0      0      0      0      4      8\n"
            "------------------------------------------------------------------\n"
            "|  AST dump from node 11     (ast is using 18 of 65536 nodes)\n"
            "------------------------------------------------------------------\n\n"
            "D  LABEL NODE  PARNT [ node data ]\n\n"
            "0        11    0     [PROGRAM_UNIT symref=S.0 subprogram_list={ } end_stmt=A.4 \n"
            "                      span=A.8]\n"
            "1  --    4     11    [END_PROGRAM_STMT span=A.1]\n"
            "2        1     4     [SPAN left_token=T.'end' right_token=T.EOS]\n"
            "1        8     11    [SPAN left_token=T.'end' right_token=T.EOS]\n"
            "\n-----------    T  O  K  E  N  S  ------------------\n\n"
            "(lex_index = 5)\n\n"
            "tok_index name class text\n"
            "0 0 0 \n"
            "1 0 14 0\n"
            "2 0 14 1\n"
            "3 0 1 end\n"
            "4 0 181 \n"
            "%% end\n");
  // Level 2 alone: only the tree.
  std::string tree = dump(2);
  EXPECT_EQ(tree.find("C  E  L  L  S"), std::string::npos);
  EXPECT_EQ(tree.find("T  O  K  E  N  S"), std::string::npos);
  EXPECT_NE(tree.find("[END_PROGRAM_STMT"), std::string::npos);
  // Level 0 prints nothing at all, not even the "%% ast" and "%% end" frame.
  EXPECT_EQ(dump(0), "");
  // Bit 8 is not the dump's: only the frame.
  EXPECT_EQ(dump(8), "%% ast\n%% end\n");
}

TEST_F(AstDump, NodeLine) {
  // Six one-cell fillers take cells 1 to 6. They are never dumped; they only move the next node to
  // 7, so that node number, parent and depth differ in the expected line.
  for (int i = 1; i < 7; ++i) ast_cell(new_ast_node(1, "pad")) = AST_STAR;  // node 7 next
  uint32_t name = test_node(AST_NAME, {0, 0, test_token("X", IDENTIFIER_TK)});
  ASSERT_EQ(name, 7u);
  EXPECT_EQ(dispatch(name, 5, 3),
            "3        7     5     [NAME TKR=(0 0 0) symref=S.0 token=T.'x']\n");
  // A module entity's symbol word prints in hexadecimal; the TKR word by parts.
  ast_cell(name + 1) = 2 | 8 << 8 | 1 << 16;
  // As 32 bits, -123 is 0xffffff85, the S. value expected below. The TKR word set just before
  // packs one part per byte from the low end: 2, then 8, then 1.
  ast_cell(name + 2) = -123;
  EXPECT_EQ(dispatch(name, 0, 0),
            "0        7     0     [NAME TKR=(2 8 1) symref=S.ffffff85 token=T.'x']\n");
  // A labelled statement shows its label; other fields by their types.
  uint32_t label = test_node(AST_LABEL, {test_token("100", LABEL_TK), 0, 0});
  uint32_t stmt = test_node(AST_CONTINUE_STMT, {label, 0});
  // Label and statement point at each other, so the label is made first and its link is filled in
  // afterwards. The dump prints that link as stmt=A.15 but does not walk it, so the statement
  // appears once.
  ast_cell(label + 3) = stmt;
  ASSERT_EQ(label, 11u);
  EXPECT_EQ(dispatch(stmt, 0, 0),
            "0  100   15    0     [CONTINUE_STMT label=A.11]\n"
            "1        11    15    [LABEL token=T.'100' symref=S.0 stmt=A.15]\n");
  // Shows which zero fields are printed: an empty list still appears as "{ }", while the zero span
  // is left out. The value field gets a V. prefix, and the plain integer of the next node prints
  // signed without one.
  uint32_t set = test_node(AST_DATA_STMT_SET, {0, 0, 42, 0});
  uint32_t sub = test_node(AST_ALIGN_SUBSCRIPT, {-3, 0, 0, 0});
  EXPECT_EQ(dispatch(set, 0, 0),
            "0        18    0     [DATA_STMT_SET data_stmt_object_list={ } \n"
            "                      data_stmt_value_list={ } analysis=V.42]\n");
  EXPECT_EQ(dispatch(sub, 0, 0), "0        23    0     [ALIGN_SUBSCRIPT dimension=-3]\n");
}

TEST_F(AstDump, BadNodes) {
  uint32_t odd = new_ast_node(3, "test");
  // 325 is a gap inside the kind range and 400 lies beyond its end; both must give the same
  // message rather than a lookup in the kind table.
  ast_cell(odd) = 325;
  EXPECT_EQ(dispatch(odd, 0, 0), "\n\n***** ast_dispatch: unrecognized kind 325 in node 1\n\n");
  ast_cell(odd) = 400;
  EXPECT_EQ(dispatch(odd, 0, 0), "\n\n***** ast_dispatch: unrecognized kind 400 in node 1\n\n");
  // ast_next_cell is the first cell not yet handed out, so this is the smallest index that is out
  // of range. Index 0 is the null node and prints nothing.
  EXPECT_EQ(dispatch(ast_next_cell, 0, 0),
            "\n\n=========>  AST index out of range: " + std::to_string(ast_next_cell) + "\n\n");
  EXPECT_EQ(dispatch(0, 0, 0), "");
  // A node field beyond the pool is printed as nothing and reported below.
  uint32_t w = test_node(AST_WHILE, {1000});
  EXPECT_EQ(dispatch(w, 0, 0),
            "0        4     0     [WHILE]\n\n\n=========>  AST index out of range: 1000\n\n");
}

// The list cut: after the 1,001st element "..." and the rest skipped in the
// line, but every element is still walked.
TEST_F(AstDump, LongListIsCutInTheLineAndWalkedWhole) {
  int32_t token = test_token("n", IDENTIFIER_TK);
  uint32_t head = new_list_head().raw();
  for (int i = 0; i < 1500; ++i) list_append(head, test_node(AST_NAME, {0, 0, token}));
  uint32_t stmt = test_node(AST_EXTERNAL_STMT, {0, head, 0});
  std::string out = dispatch(stmt, 0, 0);
  // The statement's own line ends at the first "]" followed by a newline; everything after it
  // belongs to the elements.
  std::string first = out.substr(0, out.find("]\n") + 2);
  std::string joined;
  // Undoes the wrapping: each newline and the indentation after it become one blank, so an element
  // or the closing "... }]" is found wherever the line was broken. The final newline also becomes
  // a blank, which is why the expected tail has seven characters.
  for (size_t i = 0; i < first.size(); ++i) {
    if (first[i] == '\n') {
      size_t j = i + 1;
      while (j < first.size() && first[j] == ' ') ++j;
      joined += ' ';
      // The loop's own increment then lands on the first character that is not a blank.
      i = j - 1;
      continue;
    }
    joined += first[i];
  }
  int entries = 0;
  // Elements are counted by the blank before "A."; a single node field has "=" there and is not
  // counted.
  for (size_t p = joined.find(" A."); p != std::string::npos; p = joined.find(" A.", p + 1))
    ++entries;
  EXPECT_EQ(entries, 1001);
  EXPECT_NE(joined.find("..."), std::string::npos);
  EXPECT_EQ(joined.substr(joined.size() - 7), "... }] ");
  int lines = 0;
  // Each walked element prints one line of its own, so this count is not affected by the cut.
  for (size_t p = out.find("[NAME"); p != std::string::npos; p = out.find("[NAME", p + 1)) ++lines;
  EXPECT_EQ(lines, 1500);
}

TEST_F(AstDump, LineWrapper) {
  std::string ten = "abcdefghi ";  // nine letters and a blank
  std::string w79 = ten + ten + ten + ten + ten + ten + ten + "abcdefghi";
  ASSERT_EQ(w79.size(), 79u);
  struct Case {
    std::string line, out;
  } cases[] = {
      {"", ""},
      {w79, w79 + "\n"},
      // 80 characters or more break at the last blank before position 79.
      {w79 + "j",
       ten + ten + ten + ten + ten + ten + ten + "\n" + std::string(22, ' ') + "abcdefghij\n"},
      {w79 + "jk",
       ten + ten + ten + ten + ten + ten + ten + "\n" + std::string(22, ' ') + "abcdefghijk\n"},
      // Blanks after the break are skipped; without a blank in reach the
      // break falls 10 characters in; continuations are 58 wide.
      {std::string(75, 'x') + "      " + std::string(70, 'y'),
       std::string(75, 'x') + "    \n" + std::string(22, ' ') + std::string(10, 'y') + "\n" +
           std::string(22, ' ') + std::string(10, 'y') + "\n" + std::string(22, ' ') +
           std::string(50, 'y') + "\n"},
      {std::string(22, 'z') + " " + std::string(56, 'z') + " " + std::string(56, 'z'),
       std::string(22, 'z') + " \n" + std::string(22, ' ') + std::string(56, 'z') + " \n" +
           std::string(22, ' ') + std::string(56, 'z') + "\n"},
  };
  // Worked numbers: 75 x's and 6 blanks break after 79 characters, and the 2 blanks left over are
  // dropped. The 70 y's exceed 58 with no blank to break at, so 10 and 10 are split off and the
  // last 50 fit. In the final case the second blank is at index 79, just out of reach, so the
  // break falls back to index 22.
  for (const Case& c : cases) EXPECT_EQ(wrap(c.line), c.out) << c.line;
}

// A node line beyond the 64 KiB line buffer is printed whole.
TEST_F(AstDump, LongLiteralGrowsTheLineBuffer) {
  // The text is 65,502 characters with its quotes; the columns, field names and closing characters
  // before and after it bring the line past 65,536.
  std::string text = "'" + std::string(65500, 'q') + "'";
  uint32_t lit =
      test_node(AST_CHAR_LITERAL, {0, 0, test_token(text.c_str(), CHAR_LITERAL_CONSTANT_TK), 0});
  std::string out = dispatch(lit, 0, 0);
  size_t q = 0;
  // Counting the letter ignores the line breaks the wrapper puts into the literal. No other part
  // of the line contains a q.
  for (char c : out) q += c == 'q';
  EXPECT_EQ(q, 65500u);
  // The first quote is the literal's own and the second is the one the dump puts around token
  // text.
  EXPECT_EQ(out.substr(out.size() - 5), "q'']\n");
}

}  // namespace
