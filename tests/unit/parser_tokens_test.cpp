/*
 * Checks the token codes built from lexer/tokens.def: they run from 1 to 233 without a gap, chosen
 * codes keep their numbers, and token_name() gives each code its own name and an empty string
 * outside the range.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lexer/token.h"

TEST(TokenCodes, TableRunsFromEndToDot) {
  int count = 0;
  int expected_code = 1;
// Each table entry expands to one check and one count. A missing, repeated or misplaced code fails
// with its name, and so do the entries after a gap.
#define TOKEN(code, name, cls, text) \
  EXPECT_EQ(code, expected_code++) << #name; \
  ++count;
#include "lexer/tokens.def"
#undef TOKEN
  EXPECT_EQ(count, 233);
  EXPECT_EQ(TOKEN_CODE_COUNT, 233);
}

TEST(TokenCodes, FixedPositions) {
  struct {
    int code;
    const char* name;
  } fixed[] = {
      {1, "END_TK"},           {14, "DIGIT_STRING_TK"},      {66, "IDENTIFIER_TK"},
      {152, "LPAREN_TK"},      {180, "SEMICOLON_TK"},        {181, "EOS_SYMBOL_TK"},
      {182, "SUB_EXPR_MARKER_TK"}, {183, "ERROR_SYMBOL_TK"}, {219, "STMT_MARKER_TK"},
      {220, "SUB_STMT_MARKER_TK"}, {221, "FINAL_MARKER_TK"}, {225, "END_MARKER_TK"},
      {226, "EOF_SYMBOL_TK"},  {229, "LABEL_TK"},            {230, "COMMON_BLOCK_NAME_TK"},
      {233, "DOT_TK"},
  };
  for (auto& f : fixed) EXPECT_STREQ(token_name(f.code), f.name);
  EXPECT_EQ(EOF_SYMBOL_TK, 226);
  EXPECT_EQ(EOS_SYMBOL_TK, 181);
}

TEST(TokenCodes, NamesAreDistinctAndOutOfRangeIsEmpty) {
  std::set<std::string> names;
  for (int c = 1; c <= TOKEN_CODE_COUNT; ++c) names.insert(token_name(c));
  EXPECT_EQ(names.size(), 233u);
  EXPECT_STREQ(token_name(0), "");
  EXPECT_STREQ(token_name(234), "");
  EXPECT_STREQ(token_name(-1), "");
}
