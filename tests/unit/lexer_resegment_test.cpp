// Fixed-form resegmentation: statements written with and without blanks
// come out with the keywords and names that their syntax asks for.
#include <set>

#include "tests/unit/lexer_compact.h"

namespace {

// One row: fixed-form source and the compact tokens it must become once keywords, labels and names
// are told apart. No messages are listed, because every row must give none.
struct ResegCase {
  const char* name;
  const char* source;  // the unit's statements; each line gets six blanks in front
  const char* tokens;  // compact, without the END statement
};

// Blanks carry no meaning here, so the rest of the statement decides. DO10I=1,10 is a loop because
// of the comma, while DO10I=1.10 assigns to the name do10i. By the same rule DOUBLE = 1, 10
// becomes a loop over uble. REALFUNCTIONF(X) declares a function, but after another statement REAL
// FUNCTIONA(10), with a number in the parentheses, declares an array. A number in columns 4 and 5
// is a label; the same digits from column 7 on come out as BAD_SYMBOL.
const ResegCase kResegCases[] = {
    {"DoLoopWithoutBlanks", "DO10I=1,10", "DO #10 i = #1 , #10 ;"},
    {"DoLoopWithBlanks", "DO 10 I = 1, 10", "DO #10 i = #1 , #10 ;"},
    {"AssignmentThatLooksLikeADoLoop", "DO10I=1.10", "do10i = R:1.10 ;"},
    {"DoWithoutLabel", "DOI=1,N", "DO i = #1 , n ;"},
    {"DoWhile", "DOWHILE(X)", "DO WHILE ( x ) ;"},
    {"LabelledDoWhile", "DO10WHILE(X)", "DO #10 WHILE ( x ) ;"},
    {"DoVariableWithExponentLetter", "DO 10 D1 = 1, 2", "DO #10 d1 = #1 , #2 ;"},
    {"DoVariableBeginningWithUble", "DOUBLE = 1, 10", "DO uble = #1 , #10 ;"},
    {"DoublePrecisionFunction", "DOUBLE PRECISION FUNCTION F(X)", "DOUBLE PRECISION FUNCTION f ( x ) ;"},
    {"DoublePrecisionGlued", "DOUBLEPRECISIONX", "DOUBLEPRECISION x ;"},
    {"DoublePrecisionSplitAcrossDo", "DO UBLE PRECISION X", "DOUBLEPRECISION x ;"},
    {"RealFunctionGlued", "REALFUNCTIONF(X)", "REAL FUNCTION f ( x ) ;"},
    {"RealVariableNamedLikeAFunction", "REAL FUNCTIONAL, X", "REAL functional , x ;"},
    {"RealArrayNamedLikeAFunction", "X = 1\n      REAL FUNCTIONA(10)", "x = #1 ; REAL functiona ( #10 ) ;"},
    {"LengthThenFunction", "INTEGER*4FUNCTIONF(N)", "INTEGER * #4 FUNCTION f ( n ) ;"},
    {"LengthGluedToAName", "REAL*8D1", "REAL * #8 d1 ;"},
    {"RecursiveFunctionGlued", "RECURSIVEFUNCTIONF(N)", "RECURSIVE FUNCTION f ( n ) ;"},
    {"TypeThenRecursiveFunction", "INTEGER RECURSIVE FUNCTIONF(N)", "INTEGER RECURSIVE FUNCTION f ( n ) ;"},
    {"ProgramGlued", "PROGRAMMAIN", "PROGRAM main ;"},
    {"CallGlued", "CALLFOO(A,B)", "CALL foo ( a , b ) ;"},
    {"ImplicitNone", "IMPLICITNONE", "IMPLICIT NONE ;"},
    {"ImplicitDoublePrecision", "IMPLICIT DOUBLE PRECISION (A-H)", "IMPLICIT DOUBLEPRECISION ( a - h ) ;"},
    {"DimensionGlued", "DIMENSIONA(10)", "DIMENSION a ( #10 ) ;"},
    {"NameWithBlanks", "X Y = 1", "xy = #1 ;"},
    {"EndFunctionGluedToItsName", "FUNCTION F()\n      END FUNCTIONF", "FUNCTION f ( ) ; END FUNCTION f ;"},
    {"EndFunctionAllGlued", "FUNCTION F()\n      ENDFUNCTIONF", "FUNCTION f ( ) ; ENDFUNCTION f ;"},
    {"EndBlockData", "BLOCK DATA B\n      END BLOCK DATA B", "BLOCK DATA b ; END BLOCK DATA b ;"},
    {"EndBlockDataGlued", "BLOCKDATAB\n      ENDBLOCKDATAB", "BLOCKDATA b ; ENDBLOCKDATA b ;"},
    {"EndDoIsNotSplit", "END DO", "END DO ;"},
    {"ElseWhere", "ELSEWHERE", "ELSE where{WHERE_FIXED} ;"},
    {"ElseWhereWithBlank", "ELSE WHERE", "ELSE where{WHERE_FIXED} ;"},
    {"ElseIfGlued", "ELSEIF(X)THEN", "ELSEIF ( x ) THEN ;"},
    {"ElseIfThenConstructName", "ELSE IF (X) THEN BLK", "ELSE IF ( x ) THEN blk ;"},
    {"ElseWithConstructNameLikeIf", "ELSE IFFY", "ELSE iffy ;"},
    {"LogicalIfGoto", "IF(X)GOTO10", "IF ( x ) GOTO #10 ;"},
    {"LogicalIfCall", "IF(X.GT.1)CALLF(Y)", "IF ( x .GT. #1 ) CALL f ( y ) ;"},
    {"LogicalIfAssignment", "IF(X)Y=1", "IF ( x ) y = #1 ;"},
    {"ArithmeticIf", "IF (X) 10, 20, 30", "IF ( x ) #10 , #20 , #30 ;"},
    {"IfThenGlued", "IF(X)THEN", "IF ( x ) THEN ;"},
    {"WhereStatement", "WHERE(A.GT.0)B=1", "WHERE ( a .GT. #0 ) b = #1 ;"},
    {"GotoGlued", "GOTO10", "GOTO #10 ;"},
    {"GoToWithBlanks", "GO TO 10", "GO TO #10 ;"},
    {"GoToGlued", "GO TO10", "GO TO #10 ;"},
    {"ComputedGoto", "GOTO(10,20)I", "GOTO ( #10 , #20 ) i ;"},
    {"AssignGlued", "ASSIGN10TOK", "ASSIGN #10 TO k ;"},
    {"CaseDefaultGlued", "CASEDEFAULT", "CASE DEFAULT ;"},
    {"SelectCase", "SELECTCASE(I)", "SELECTCASE ( i ) ;"},
    {"ConstructName", "LOOP 1: DO I = 1, 10", "loop1 : DO i = #1 , #10 ;"},
    {"ModuleProcedureInAnInterface", "INTERFACE G\n      MODULE PROCEDURE FOO\n      END INTERFACE",
     "INTERFACE g ; MODULE PROCEDURE foo ; END INTERFACE ;"},
    {"ModuleNamedLikeProcedure", "MODULE PROCEDURES", "MODULE procedures ;"},
    {"ValWithABlankInside", "CALL F(%V AL(X), % REF(Y))", "CALL f ( %val ( x ) , %ref ( y ) ) ;"},
    {"BozWithABlankAfterTheLetter", "X = B '101'", "x = '101'{BINARY_CONSTANT} ;"},
    {"BozAfterTheString", "X = '1F' Z", "x = '1F'{HEX_CONSTANT} ;"},
    {"KindOfACharacterLiteral", "Z = 2 _ 'DEF'", "z = 2{KIND_PARAM_INT} C:'DEF' ;"},
    {"KindNameOnTheNextLine", "Y = 1.0_\n     1DP", "y = R:1.0 dp{KIND_PARAM_NAME} ;"},
    {"KindNameWithUnderscoreOnTheNextLine", "Y = 1.0\n     1_DP", "y = R:1.0 dp{KIND_PARAM_NAME} ;"},
    {"KindDigitsOnTheNextLine", "Y = 1.0\n     1_8", "y = R:1.0 8{KIND_PARAM_INT} ;"},
    {"LabelAndKeyword", "X = 1\n   10 CONTINUE", "x = #1 ; #10 CONTINUE ;"},
    {"DigitsWithoutLabelField", "X = 1\n      10 CONTINUE", "x = #1 ; 10{BAD_SYMBOL} CONTINUE ;"},
    {"FormatStatement", "X = 1\n   10 FORMAT(I 5, 2 X)", "x = #1 ; #10 FORMAT '(i5,2x)'{FORMAT_SPECIFICATION} C:@I5X2 ;"},
};

class ResegTable : public LexerTest, public testing::WithParamInterface<ResegCase> {};

TEST_P(ResegTable, Statement) {
  const ResegCase& c = GetParam();
  // Only the first line gets its six blanks here. Further lines inside a row bring their own
  // columns, which lets a row hold a label ("   10 CONTINUE") or a continuation ("     1DP").
  std::string src = std::string("      ") + c.source + "\n      END\n";
  auto units = lex_file("t.f", src);
  ASSERT_FALSE(units.empty());
  std::string t = compact_tokens(units[0]);
  const std::string end = " END ;";
  // The leading blank in " END ;" makes the cut apply to a bare END statement only. A row that
  // closes its own unit, such as one ending in END FUNCTION f ;, does not match and stays whole;
  // the END added by the test then lies outside the first unit.
  if (t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0) t.resize(t.size() - end.size());
  EXPECT_EQ(t, c.tokens) << c.source;
  // This holds for the row with BAD_SYMBOL as well: the lexer marks the token by its code and
  // reports nothing.
  EXPECT_TRUE(messages().empty()) << c.source;
}

// A new row needs a name not yet used in this table, since the name identifies its test.
INSTANTIATE_TEST_SUITE_P(Resegmentation, ResegTable, testing::ValuesIn(kResegCases),
                         [](const testing::TestParamInfo<ResegCase>& i) { return std::string(i.param.name); });

}  // namespace

// Checks the tables that guide the splitting of glued words. Each is an array closed by an entry
// whose word is null, and its entries are expected to be in an order where the longer of two words
// with a common start comes first.
TEST(KeywordPrefixTables, CountsAndOrder) {
  std::vector<int> sizes;
  for (int id = 0; id < KP_COUNT; ++id) {
    int n = 0;
    for (const KEYWORD_PREFIX* w = keyword_prefix_table(id); w->word; ++w) ++n;
    sizes.push_back(n);
  }
  // The list has one count per table, in the order of the ids, so it fixes KP_COUNT at 13 as well.
  // Adding a word or a table means changing it here.
  EXPECT_EQ(sizes, (std::vector<int>{1, 2, 1, 1, 2, 1, 1, 1, 1, 15, 2, 1, 92}));
  // The first id past the tables must give a null pointer and not some other table.
  EXPECT_EQ(keyword_prefix_table(KP_COUNT), nullptr);
  for (int id = 0; id < KP_COUNT; ++id) {
    // The set starts empty for each table, so the same word may stand in several tables but not
    // twice in one: an equal word also counts as a prefix of itself.
    std::set<std::string> seen;
    for (const KEYWORD_PREFIX* w = keyword_prefix_table(id); w->word; ++w) {
      std::string word(w->word);
      // The length is stored beside the word and must be changed together with it.
      EXPECT_EQ((int)word.size(), w->length);
      // A word never stands after one of its prefixes, or it could not win.
      for (const std::string& s : seen) EXPECT_NE(word.compare(0, s.size(), s), 0) << word << " after " << s;
      // Added after the comparison, or each word would be found to follow itself. If DO were
      // stored before DOUBLE, the test of DOUBLE against the set would fail on its first two
      // letters.
      seen.insert(word);
    }
  }
  // Every word of the all-keywords table is a keyword.
  for (const KEYWORD_PREFIX* w = keyword_prefix_table(KP_all_keywords); w->word; ++w)
    EXPECT_NE(keyword_token(w->word, (uint16_t)w->length), 0) << w->word;
}

TEST_F(LexerTest, SplitTokensTakeTheirColumns) {
  // The glued text DO10I fills columns 7 to 11 and becomes three tokens. Each must get its own
  // share, 7 to 8, 9 to 10 and 11, and not the span of the whole, or later messages would point at
  // the wrong place.
  auto units = lex_file("t.f", "      DO10I=1,10\n      END\n");
  ASSERT_GE(units[0].records.size(), 3u);
  const auto& r = units[0].records;
  EXPECT_EQ(r[0].pos.start, 1u << 8 | 7);
  EXPECT_EQ(r[0].pos.end, 1u << 8 | 8);
  EXPECT_EQ(r[1].pos.start, 1u << 8 | 9);
  EXPECT_EQ(r[1].pos.end, 1u << 8 | 10);
  EXPECT_EQ(r[2].pos.start, 1u << 8 | 11);
  EXPECT_EQ(r[2].pos.end, 1u << 8 | 11);
}

TEST_F(LexerTest, MergeAndSplitTraces) {
  // The value holds two switches separated by a blank, one for the trace of splits and one for the
  // trace of merges.
  cmd_options.fe_debug_list.value = strdup("LEXRESEG LEXMERGE");
  lex_file("t.f", "      IF(X)CALLF(A B)\n      END\n");
  // CALLF is split at column 12, right behind the ")", and A B is merged into one name at column
  // 18. The listing is compared exactly, so the order of the two lines, the double blank and both
  // percent signs count.
  EXPECT_EQ(listing(), "%%lex:  Token resegment at line 1, col 12 after )\n"
                       "%%lex:  Token merge at line 1, col 18\n");
}
