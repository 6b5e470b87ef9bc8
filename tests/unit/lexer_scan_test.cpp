// The token scanner and the free-form line scanner on small sources.
#include "tests/unit/lexer_testkit.h"

TEST_F(LexerTest, KindParameterOfARealLiteral) {
  EXPECT_EQ(tokens_of("x = 10.5e+3_8\nend\n"),
            toks({"IDENTIFIER_TK x", "EQUAL_TK =", "REAL_LITERAL_CONSTANT_TK 10.5e+3", "KIND_PARAM_INT_TK 8",
                  "EOS_SYMBOL_TK ", "END_TK end", "EOS_SYMBOL_TK "}));
  EXPECT_TRUE(messages().empty());
}
