// The lexer's tables: keywords, the lexeme table, the token array, the
// statement kinds and the conditional-compilation ignore table.
#include <set>

#include "lexer/lexint.h"
#include "tests/unit/lexer_testkit.h"

namespace {
// A unit whose lexeme table and token array are ready, without a file.
class TablesTest : public LexerTest {
 protected:
  // The base fixture sets the options before the lexer's tables are built. After begin_unit_tokens
  // three preset entries take the indexes 0 to 2, so the first token that a test adds lands at 3;
  // the index numbers in the tests below count on it.
  void SetUp() override {
    LexerTest::SetUp();
    init_lexer_tables();
    begin_unit_tokens();
  }
  // Undoes SetUp in reverse order: token array, lexeme tables, and the options last.
  void TearDown() override {
    free_token_array();
    free_lexer_tables();
    LexerTest::TearDown();
  }
  // Returns the code that interning settles on, which may differ from the one asked for: "DO"
  // asked for as IDENTIFIER_TK comes back as DO_TK. The offset into lex_text is handed out only if
  // the caller passes a pointer.
  int intern(const char* text, int code, int32_t* off = nullptr) {
    int32_t o = 0;
    int r = intern_token_text(text, (uint16_t)strlen(text), &o, (uint16_t)code);
    if (off) *off = o;
    return r;
  }
};
}  // namespace

TEST(LexerKeywords, TablesHoldTheirCountsInFoldedOrder) {
  // The index is the length of a keyword, dots included: .eq. counts under 4, and the single entry
  // at 15 is doubleprecision.
  const int counts[16] = {0, 0, 7, 13, 34, 20, 25, 19, 16, 19, 8, 5, 3, 2, 0, 1};
  int total = 0;
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(keyword_table_count(n), counts[n]) << n;
    total += keyword_table_count(n);
  }
  EXPECT_EQ(total, 172);
  // Expanding keywords.def with a KEYWORD that keeps just the text gives an array in the order of
  // that file.
  const char* all[] = {
#define KEYWORD(text, code) text,
#include "lexer/keywords.def"
#undef KEYWORD
  };
  // Order matters between neighbours of equal length only, so a change of length starts a new run.
  // Strictly less also rules out neighbours that are equal or differ in case alone.
  for (size_t i = 1; i < sizeof all / sizeof all[0]; ++i) {
    if (strlen(all[i]) != strlen(all[i - 1])) continue;
    EXPECT_LT(compare_folded(all[i - 1], all[i], (int)strlen(all[i])), 0) << all[i];
  }
  // Every keyword is found under its own code, named after its text.
  for (const char* k : all) {
    // Without its dots ".EQ." gives "EQ" and so the token name "EQ_TK". The comparison is exact,
    // so the texts in keywords.def must have the upper case of the token names.
    std::string name = k;
    name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
    EXPECT_STREQ(token_name(keyword_token(k, (uint16_t)strlen(k))), (name + "_TK").c_str()) << k;
  }
}

TEST(LexerKeywords, Lookups) {
  EXPECT_EQ(keyword_token("endsubroutine", 13), ENDSUBROUTINE_TK);
  // The whole text has to match: the start of endsubroutine is no keyword. 0 stands for "not a
  // keyword".
  EXPECT_EQ(keyword_token("endsub", 6), 0);
  EXPECT_EQ(keyword_token(".eq.", 4), EQ_TK);
  EXPECT_EQ(keyword_token(".EQ.", 4), EQ_TK);
  EXPECT_EQ(keyword_token(".XOR.", 5), 0);
  EXPECT_EQ(keyword_token("hpf_local", 9), HPF_LOCAL_TK);
  EXPECT_EQ(keyword_token("doubleprecision", 15), DOUBLEPRECISION_TK);
  EXPECT_EQ(keyword_token("with", 4), WITH_TK);
  // No keyword has fourteen characters or one, so these two lookups meet a length with nothing to
  // search.
  EXPECT_EQ(keyword_token("aaaaaaaaaaaaaa", 14), 0);
  EXPECT_EQ(keyword_token("x", 1), 0);
}

TEST_F(TablesTest, PresetTextsAndTheEmptyLexeme) {
  // The empty text has offset 2, which keeps it apart from the 0 that find_lexeme returns for an
  // unknown text.
  EXPECT_EQ(preset_text[EOS_SYMBOL_TK], 2);
  EXPECT_EQ(lexeme_hash("", 0), 0u);
  // preset_text holds offsets, so lex_text has to be added to reach the characters.
  EXPECT_STREQ(lex_text + preset_text[LBRACKET_TK], "(/");
  EXPECT_STREQ(lex_text + preset_text[VAL_TK], "%val");
}

TEST_F(TablesTest, CaseRules) {
  int32_t a, b, c, d;
  // Names are folded to lower case before they are stored, so both spellings share one entry.
  EXPECT_EQ(intern("Alpha", IDENTIFIER_TK, &a), IDENTIFIER_TK);
  EXPECT_EQ(intern("ALPHA", IDENTIFIER_TK, &b), IDENTIFIER_TK);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(lex_text + a, "alpha");
  // Literals keep their case and get an entry each. The hash folds case all the same, so these two
  // collide and only the exact comparison tells them apart.
  intern("'Ab'", CHAR_LITERAL_CONSTANT_TK, &c);
  intern("'aB'", CHAR_LITERAL_CONSTANT_TK, &d);
  EXPECT_NE(c, d);
  EXPECT_STREQ(lex_text + c, "'Ab'");
  EXPECT_EQ(lexeme_hash("'Ab'", 4), lexeme_hash("'aB'", 4));
  EXPECT_EQ(lexeme_length(a), 5);
}

TEST_F(TablesTest, KeywordCodes) {
  EXPECT_EQ(intern("DO", IDENTIFIER_TK), DO_TK);
  EXPECT_EQ(intern("dO", IDENTIFIER_TK), DO_TK);
  EXPECT_EQ(intern(".eq.", DEFINED_OP_TK), EQ_TK);
  // A kind parameter spelled like a keyword stays a name. The same text asked for as IDENTIFIER_TK
  // becomes the keyword.
  EXPECT_EQ(intern("kind", KIND_PARAM_NAME_TK), KIND_PARAM_NAME_TK);
  EXPECT_EQ(intern("kind", IDENTIFIER_TK), KIND_TK);
  // A code other than the two name codes is returned as asked.
  EXPECT_EQ(intern("do", DIGIT_STRING_TK), DIGIT_STRING_TK);
}

TEST_F(TablesTest, HashLooksAtTwentySevenBytes) {
  // The two strings share 27 bytes and then differ in content and in length, 30 against 34, so
  // equal hashes show that neither the tail nor the length counts.
  std::string a(27, 'q'), b(27, 'q');
  a += "xyz";
  b += "abcdefg";
  EXPECT_EQ(lexeme_hash(a.c_str(), (int)a.size()), lexeme_hash(b.c_str(), (int)b.size()));
  std::string c = a;
  // Index 26 is the last byte that the hash still takes in.
  c[26] = 'r';
  EXPECT_NE(lexeme_hash(a.c_str(), (int)a.size()), lexeme_hash(c.c_str(), (int)c.size()));
}

TEST_F(TablesTest, FindAndStagedInterning) {
  EXPECT_EQ(find_lexeme("never"), 0);
  int32_t first;
  intern("name", IDENTIFIER_TK, &first);
  EXPECT_EQ(find_lexeme("NAME"), first);
  // Kept to show further down that interning a known text adds neither bytes nor an entry.
  int32_t fill = lex_text_fill;
  int32_t count = lexeme_count;
  stage_bytes("NaMe", 4);
  int32_t again;
  // The text passed in is the staged copy itself. It folds to the known "name", so the old offset
  // comes back and the stage is empty again, which staged_end shows by equalling lex_text_stage.
  intern_token_text(text_at(lex_text_stage), 4, &again, IDENTIFIER_TK);
  EXPECT_EQ(again, first);
  EXPECT_EQ(lex_text_fill, fill);
  EXPECT_EQ(lexeme_count, count);
  EXPECT_EQ(staged_end(), lex_text_stage);
  EXPECT_EQ(intern_lexeme("Other", 5), intern_lexeme("OTHER", 5));
}

TEST_F(TablesTest, MixedComparesExactly) {
  // With mixed set, spelling decides whether two names are the same, but the keyword lookup still
  // ignores case.
  file_options.mixed.value = 1;
  int32_t a, b;
  intern("Alpha", IDENTIFIER_TK, &a);
  intern("ALPHA", IDENTIFIER_TK, &b);
  EXPECT_NE(a, b);
  EXPECT_STREQ(lex_text + a, "Alpha");
  EXPECT_EQ(intern("Do", IDENTIFIER_TK), DO_TK);
}

TEST_F(TablesTest, LowerCaseMarkUnderFortran77) {
  file_options.langlvl.value = 258;
  // Lower case inside a character literal leaves the mark alone; the same letters in a name set
  // it.
  intern("'abc'", CHAR_LITERAL_CONSTANT_TK);
  EXPECT_EQ(lower_case_mark, 0);
  intern("abc", IDENTIFIER_TK);
  EXPECT_EQ(lower_case_mark, 1);
}

TEST_F(TablesTest, TokenArrayGrowth) {
  // Drops the array that SetUp made, so that growth can be watched from a small first size.
  free_token_array();
  lex_token_next_size = 10;
  add_fixed_token(COMMA_TK, &NO_POS);
  EXPECT_EQ(lex_token_capacity, 10);
  EXPECT_LT(lex_index, lex_token_capacity);
  for (int i = 0; i < 9; ++i) add_fixed_token(COMMA_TK, &NO_POS);
  // Growth is by half, 10 to 15, and lex_index must stay below the capacity.
  EXPECT_EQ(lex_token_capacity, 15);
  EXPECT_LT(lex_index, lex_token_capacity);
  // add_coded_token keeps the code it is given, where interning the same word as IDENTIFIER_TK
  // yields DO_TK.
  add_coded_token(IDENTIFIER_TK, "DO", 2, &NO_POS);
  EXPECT_EQ(lex_tokens[lex_index - 1].code, IDENTIFIER_TK);
  EXPECT_EQ(intern("do", IDENTIFIER_TK), DO_TK);
}

TEST_F(TablesTest, ContinuedTokenCheck) {
  // The members are file, start and end: this token runs from 1.1 to 2.3, the next one from 1.1 to
  // 1.3.
  SRC_POS two_lines = {0, 1u << 8 | 1, 2u << 8 | 3};
  SRC_POS one_line = {0, 1u << 8 | 1, 1u << 8 | 3};
  continued_token_mark = 1;
  continued_token_pos = {0, 2u << 8 | 1, 2u << 8 | 1};
  // A token that stays on one line clears the mark without a message.
  add_fixed_token(COMMA_TK, &one_line);
  EXPECT_EQ(lex_queue_count, 0);
  EXPECT_EQ(continued_token_mark, 0);
  continued_token_mark = 1;
  add_text_token("ab", 2, IDENTIFIER_TK, &two_lines);
  ASSERT_EQ(lex_queue_count, 1);
  EXPECT_EQ(lex_queue[0].number, 3227);
  // The queue is global, so the message is taken out by hand rather than left for a later test.
  lex_queue_count = 0;
}

TEST_F(TablesTest, TokenSurgery) {
  // a to d take 3 to 6 and the EOS takes 7, which makes lex_index 8.
  for (const char* t : {"a", "b", "c", "d"}) add_text_token(t, 1, IDENTIFIER_TK, &NO_POS);
  add_fixed_token(EOS_SYMBOL_TK, &NO_POS);
  scan.adjacency = 6;
  // Opens two free entries at 4: b moves from 4 to 6, and the index in scan.adjacency follows its
  // token from 6 to 8.
  insert_token_gap(4, 2);
  EXPECT_EQ(lex_index, 10);
  EXPECT_EQ(scan.adjacency, 8);
  EXPECT_STREQ(lex_text + lex_tokens[6].text, "b");
  // Both ends are included, so 4 and 5 go and b is back at 4.
  delete_tokens(4, 5);
  EXPECT_EQ(lex_index, 8);
  EXPECT_EQ(scan.adjacency, 7);
  // Joins the names from 3 up to the EOS into entry 3. Three of the eight entries vanish and the
  // EOS moves to 4.
  EXPECT_TRUE(merge_name_tokens(3));
  EXPECT_EQ(lex_index, 5);
  EXPECT_STREQ(lex_text + lex_tokens[3].text, "abcd");
  EXPECT_EQ(lex_tokens[4].code, EOS_SYMBOL_TK);
}

TEST_F(TablesTest, SkipParenGroup) {
  for (int c : {LPAREN_TK, COMMA_TK, RPAREN_TK, COMMA_TK, EOS_SYMBOL_TK}) add_fixed_token(c, &NO_POS);
  // The argument is the index after the opening parenthesis, the result the index after the
  // closing one: from 4, past the parenthesis at 5, to 6.
  EXPECT_EQ(skip_paren_group(4), 6);
  // A statement that ends before the closing parenthesis: its EOS.
  EXPECT_EQ(skip_paren_group(6), 7);
}

TEST_F(TablesTest, BozCodes) {
  EXPECT_EQ(boz_token_code('Z'), HEX_CONSTANT_TK);
  EXPECT_EQ(boz_token_code('x'), HEX_CONSTANT_TK);
  EXPECT_EQ(boz_token_code('B'), BINARY_CONSTANT_TK);
  EXPECT_EQ(boz_token_code('o'), OCTAL_CONSTANT_TK);
  EXPECT_EQ(boz_token_code('q'), 0);
}

TEST(LexerStatementKinds, CodesOfTheDataFile) {
  std::set<int> codes;
#define STMT_KIND(code, name, text) codes.insert(code);
#include "lexer/stmtkinds.def"
#undef STMT_KIND
  // A set drops duplicates, so two kinds sharing a code would make the count too small. The values
  // 0 to 32 are 33; less the gap of four from 22 to 25 that leaves 29.
  EXPECT_EQ(codes.size(), 29u);
  for (int c = 22; c <= 25; ++c) EXPECT_EQ(codes.count(c), 0u);
  EXPECT_EQ(*codes.rbegin(), 32);
}

namespace {
struct KindCase {
  const char* statement;
  int kind;
  const char* first;  // the first token afterwards
};
// Fortran reserves no words, so what follows decides: "do = 1" turns DO_TK back into a name. The
// same step picks the EXT codes, as for "rewind 5" against "rewind (5)".
const KindCase kKindCases[] = {
    {"do = 1", SK_ASSIGNMENT, "IDENTIFIER_TK do"},
    {"do i = 1, 2", SK_DO, "DO_TK do"},
    {"real :: x = 1", SK_TYPE_DECL, "REAL_TK real"},
    {"real = 1", SK_ASSIGNMENT, "IDENTIFIER_TK real"},
    {"real*8 function f(x)", SK_FUNCTION, "REAL_TK real"},
    {"if (x) then", SK_IF_THEN, "IF_TK if"},
    {"if (x(1)) = 2", SK_ASSIGNMENT, "IDENTIFIER_TK if"},
    {"if (x) y = 2", SK_OTHER, "IF_TK if"},
    {"where (m)", SK_WHERE_MASK, "WHERE_TK where"},
    {"rewind 5", SK_OTHER, "REWIND_EXT_TK rewind"},
    {"rewind (5)", SK_OTHER, "REWIND_TK rewind"},
    {"read *, x", SK_OTHER, "READ_EXT_TK read"},
    {"character*8, a", SK_TYPE_DECL, "CHARACTER_EXT_TK character"},
    {"character*8 :: a", SK_TYPE_DECL, "CHARACTER_TK character"},
    {"end", SK_END, "END_TK end"},
    {"end subroutine s", SK_END_SUBROUTINE, "END_TK end"},
    {"end file 5", SK_OTHER, "END_TK end"},
    {"endfile 5", SK_OTHER, "ENDFILE_EXT_TK endfile"},
    {"module procedure p", SK_OTHER, "MODULE_TK module"},
    {"module m", SK_MODULE, "MODULE_TK module"},
    {"block data", SK_BLOCK_DATA, "BLOCK_TK block"},
    {"recursive subroutine s", SK_SUBROUTINE, "RECURSIVE_TK recursive"},
    {"type t", SK_TYPE_DEF, "TYPE_TK type"},
    {"type (t) :: v", SK_TYPE_DECL, "TYPE_TK type"},
    {"loop: do i = 1, 2", SK_DO, "IDENTIFIER_TK loop"},
    {"10 stop", SK_STOP, "DIGIT_STRING_TK 10"},
    {"print *, 1", SK_PRINT, "PRINT_TK print"},
    {"else if (x) then", SK_ELSE, "ELSE_TK else"},
    {"contains", SK_CONTAINS, "CONTAINS_TK contains"},
    {"use m, only: a", SK_OTHER, "USE_TK use"},
    {"include 'x'", SK_INCLUDE, "INCLUDE_TK include"},
    {"eject", SK_EJECT, "IDENTIFIER_TK eject"},
};

class KindTable : public LexerTest, public testing::WithParamInterface<KindCase> {};

TEST_P(KindTable, Kind) {
  const KindCase& c = GetParam();
  // Calls the statement scanner itself, because the kind is its return value and lex_file does not
  // pass it on.
  set_source("t.f90", std::string(c.statement) + "\n");
  ASSERT_EQ(lex_init(), 1);
  begin_unit_tokens();
  EXPECT_EQ(scan_free_form_statement(), c.kind) << c.statement;
  // A label or construct name comes first without changing the kind: "10 stop" is SK_STOP but
  // begins with DIGIT_STRING_TK. The token must be read before free_lex_tokens.
  EXPECT_EQ(describe(lex_tokens[unit_first_token]), c.first) << c.statement;
  free_lex_tokens();
  lex_term();
}

INSTANTIATE_TEST_SUITE_P(Statements, KindTable, testing::ValuesIn(kKindCases));
}  // namespace

TEST(LexerCcfTable, IgnoredRanges) {
  ccf_reset();
  EXPECT_EQ(ccf_line_ignored(5), 0);
  ccf_ignore_lines(10, 20);
  ccf_ignore_lines(40, 50);
  ccf_ignore_lines(12, 15);  // inside a recorded range: nothing new
  ccf_ignore_lines(25, 30);  // between two ranges: inserted in order
  // Lookups keep a cursor. It goes back to the start here, before the lines are asked for in
  // rising order.
  ccf_reset_cursor();
  EXPECT_EQ(ccf_line_ignored(0), 0);
  std::vector<int> ignored;
  // Both ends of a range are ignored too: 11 + 6 + 11 = 28 lines in all.
  for (int n = 1; n <= 60; ++n)
    if (ccf_line_ignored(n)) ignored.push_back(n);
  std::vector<int> want;
  for (int n = 10; n <= 20; ++n) want.push_back(n);
  for (int n = 25; n <= 30; ++n) want.push_back(n);
  for (int n = 40; n <= 50; ++n) want.push_back(n);
  EXPECT_EQ(ignored, want);
  ccf_reset();
}

TEST(LexerCcfTableDeath, OverlapAndFullTableStop) {
  EXPECT_EXIT(
      {
        ccf_reset();
        ccf_ignore_lines(10, 20);
        ccf_ignore_lines(30, 40);
        ccf_ignore_lines(5, 12);
      },
      testing::ExitedWithCode(255), "internal ccf ignore block overlap");
  // The blocks are 1-2, 11-12 and so on, with eight lines between them, so they can't overlap and
  // only their number can stop the run.
  EXPECT_EXIT(
      {
        ccf_reset();
        for (int i = 0; i < 6000; ++i) ccf_ignore_lines(i * 10 + 1, i * 10 + 2);
      },
      testing::ExitedWithCode(255), "max CCF blocks exceeded");
}
