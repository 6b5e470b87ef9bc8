// The keyword fallback of the grammar by the class column of the token
// table: a class name in %fallback stands for the codes of that class.
#include <gtest/gtest.h>

#include <sstream>

#include "lexer/tokclass.h"
#include "lrgen.h"

using namespace lrgen;

namespace {
const std::string kSource = YF90_SOURCE_DIR;

TEST(LrgenFallback, ClassNamesStandForTheirCodes) {
  Grammar g;
  std::ostringstream err;
  ASSERT_TRUE(read_tokens(kSource + "/lexer/tokens.def", g, err)) << err.str();
  ASSERT_TRUE(read_grammar_text("%fallback IDENTIFIER_TK : KEYWORD KEYWORD_FORM\n"
                                "1 goal -> IDENTIFIER_TK => goal_action\n",
                                "test.grm", g, err))
      << err.str();
  for (int t = 1; t <= TOKEN_CODE_COUNT; ++t) {
    bool name = is_name_like_code(t) && t != IDENTIFIER_TK;
    EXPECT_EQ(g.fallback[t], name ? IDENTIFIER_TK : 0) << token_name(t);
  }
}

TEST(LrgenFallback, UnknownWordsAreErrors) {
  Grammar g;
  std::ostringstream err;
  ASSERT_TRUE(read_tokens(kSource + "/lexer/tokens.def", g, err)) << err.str();
  EXPECT_FALSE(read_grammar_text("%fallback IDENTIFIER_TK : KEYWORDS\n"
                                 "1 goal -> IDENTIFIER_TK => goal_action\n",
                                 "test.grm", g, err));
  EXPECT_NE(err.str().find("'KEYWORDS' is not a token"), std::string::npos) << err.str();
}

}  // namespace
