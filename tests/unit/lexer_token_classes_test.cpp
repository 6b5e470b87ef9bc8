// The class and fixed-text columns of the token table, against the codes
// and texts that the lexer's tables are stated with.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lexer/tokclass.h"

namespace {

std::set<int> codes_where(bool (*p)(int)) {
  std::set<int> s;
  for (int c = 0; c <= TOKEN_CODE_COUNT + 1; ++c)
    if (p(c)) s.insert(c);
  return s;
}

std::set<int> range(int a, int b) {
  std::set<int> s;
  for (int c = a; c <= b; ++c) s.insert(c);
  return s;
}

TEST(TokenClasses, NameLikeLettersAndWords) {
  std::set<int> name_like = range(1, 13);
  for (auto r : {range(15, 151), range(153, 163), range(196, 199)}) name_like.insert(r.begin(), r.end());
  name_like.insert({194, 222});
  EXPECT_EQ(codes_where(is_name_like_code), name_like);

  std::set<int> letters = name_like;
  letters.insert({DIGIT_STRING_TK, KIND_PARAM_NAME_TK, KIND_PARAM_INT_TK, REAL_LITERAL_CONSTANT_TK, LABEL_TK});
  EXPECT_EQ(codes_where(has_letters_code), letters);

  std::set<int> words = letters;
  words.insert({FALSE_TK, TRUE_TK, CHAR_LITERAL_CONSTANT_TK});
  EXPECT_EQ(codes_where(is_word_or_literal_code), words);

  // The keywords proper: the name-like codes but IDENTIFIER_TK and the
  // forms of the statement step.
  std::set<int> keywords = name_like;
  for (int c : {IDENTIFIER_TK, FILE_EXT_TK, BACKSPACE_EXT_TK, ENDFILE_EXT_TK, READ_EXT_TK, REWIND_EXT_TK,
                CHARACTER_EXT_TK})
    keywords.erase(c);
  EXPECT_EQ(codes_where(is_keyword_code), keywords);
  EXPECT_EQ(token_class(0), TC_NONE);
  EXPECT_EQ(token_class(TOKEN_CODE_COUNT + 1), TC_NONE);
}

TEST(TokenClasses, FixedTexts) {
  int with_text = 0;
  for (int c = 0; c <= TOKEN_CODE_COUNT; ++c)
    if (*token_fixed_text(c)) ++with_text;
  EXPECT_EQ(with_text, 27);
  EXPECT_STREQ(token_fixed_text(LBRACKET_TK), "(/");
  EXPECT_STREQ(token_fixed_text(LESS_GREATER_TK), "<>");
  EXPECT_STREQ(token_fixed_text(VAL_TK), "%VAL");
  EXPECT_STREQ(token_fixed_text(IDENTIFIER_TK), "HPF$");
  EXPECT_STREQ(token_fixed_text(EOS_SYMBOL_TK), "");
  EXPECT_STREQ(token_fixed_text(DO_TK), "");
}

}  // namespace
