// The name table: names by lexeme and code, the length and language-level
// checks of new names, and the lookups from text.
#include "parser/nametab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ast_test_util.h"
#include "diag/msglog.h"
#include "support/options.h"

namespace {

constexpr int32_t k77STD = 0x102, k90PURE = 0x201, k90STD = 0x202, k90EXT = 0x204;

struct Logged {
  int number;
  std::string insert;
  bool operator==(const Logged&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Logged& m) {
  return os << m.number << "(" << m.insert << ")";
}

class NameTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level_ = file_options.langlvl.value;
    ast_test_reset();
    msg_file_add(0, -1, -1, "t.f");
    msg_file_add(1, 0, 1, "t.f");
  }
  void TearDown() override {
    end_file_messages();
    file_options.langlvl.value = saved_level_;
  }
  // The messages logged since the last call.
  std::vector<Logged> messages() {
    std::vector<Logged> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        out.push_back({m.number, m.inserts[0] ? m.inserts[0] : ""});
      }
    end_file_messages();
    msg_file_add(0, -1, -1, "t.f");
    msg_file_add(1, 0, 1, "t.f");
    return out;
  }
  int32_t enter(const std::string& text, int code = IDENTIFIER_TK) {
    int32_t t = test_token(text.c_str(), code);
    enter_token_name(t, code);
    return lex_tokens[t].name;
  }
  int32_t saved_level_;
};

TEST_F(NameTable, SameTextAndCodeSameName) {
  file_options.langlvl.value = k77STD;
  int32_t a = enter("alpha_b");
  EXPECT_EQ(a, 1);  // the first name after the reset
  EXPECT_EQ(messages(), (std::vector<Logged>{{7301, ""}, {7325, "_"}}));
  EXPECT_EQ(enter("alpha_b"), a);
  EXPECT_TRUE(messages().empty());  // the second entry logs nothing
  int32_t common = enter("alpha_b", COMMON_BLOCK_NAME_TK);
  EXPECT_NE(common, a);
  int32_t label = enter("alpha_b", LABEL_TK);
  EXPECT_NE(label, a);
  EXPECT_NE(label, common);
  EXPECT_STREQ(name_text(a), "alpha_b");
  EXPECT_EQ(name_info[a].code, IDENTIFIER_TK);
  EXPECT_EQ(name_info[label].code, LABEL_TK);
  EXPECT_EQ(name_info[a].mark1 | name_info[a].mark2, 0);
  EXPECT_EQ(name_table[a], 1);  // the token that entered it
  // Names of one lexeme share a bucket, newest first.
  EXPECT_EQ(name_hash[static_cast<uint32_t>(name_info[a].lexeme) % NAME_HASH_SIZE], label);
  EXPECT_EQ(name_info[label].next, common);
  EXPECT_EQ(name_info[common].next, a);
  messages();
  reset_name_table();
  EXPECT_EQ(enter("other"), 1);
}

TEST_F(NameTable, LongNames) {
  file_options.langlvl.value = k90EXT;
  std::string long_name(300, 'k');
  int32_t n = enter(long_name);
  EXPECT_EQ(messages(), (std::vector<Logged>{{3165, "250"}}));
  EXPECT_EQ(strlen(name_text(n)), 250u);
  EXPECT_EQ(std::string(name_text(n)), std::string(250, 'k'));
  EXPECT_EQ(enter(long_name), n);
  EXPECT_TRUE(messages().empty());
  // A Z followed by hexadecimal digits is cut without the message.
  std::string hex = "z" + std::string(299, 'f');
  int32_t h = enter(hex);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(strlen(name_text(h)), 250u);
  // A defined operator keeps 251 characters and a period.
  std::string op = "." + std::string(300, 'p') + ".";
  int32_t o = enter(op, DEFINED_OP_TK);
  EXPECT_EQ(messages(), (std::vector<Logged>{{3165, "250"}}));
  EXPECT_EQ(std::string(name_text(o)), "." + std::string(250, 'p') + ".");
}

TEST_F(NameTable, LanguageLevelChecks) {
  struct Case {
    int32_t level;
    std::string text;
    int code;
    std::vector<Logged> expect;
  } cases[] = {
      {k77STD, "abcdef", IDENTIFIER_TK, {}},
      {k77STD, "ab$defg", IDENTIFIER_TK, {{7301, ""}, {7325, "$"}}},
      {k77STD, "a_b$", IDENTIFIER_TK, {{7325, "_"}}},  // only the first of _ and $
      {k77STD, "a$b_", IDENTIFIER_TK, {{7325, "$"}}},
      {k77STD, "abcdefgh", COMMON_BLOCK_NAME_TK, {{7301, ""}}},
      {k90STD, "_a", IDENTIFIER_TK, {{7327, ""}}},
      {k90STD, "a_b", IDENTIFIER_TK, {}},
      {k90PURE, "a$b", IDENTIFIER_TK, {{7325, "$"}}},
      {k90STD, std::string(32, 'w'), IDENTIFIER_TK, {{7001, ""}}},
      {k90STD, std::string(31, 'v'), IDENTIFIER_TK, {}},
      {k90EXT, "_$" + std::string(40, 'u'), IDENTIFIER_TK, {}},
      {k90STD, "." + std::string(38, 'o') + ".", DEFINED_OP_TK, {{7001, ""}}},
      {k77STD, "." + std::string(38, 'q') + ".", DEFINED_OP_TK, {}},
      {k90STD, "$label$", LABEL_TK, {}},
  };
  for (const Case& c : cases) {
    file_options.langlvl.value = c.level;
    enter(c.text, c.code);
    EXPECT_EQ(messages(), c.expect) << c.text << " at level " << c.level;
  }
  // A byte that the lexer classes as part of a multibyte character.
  lex_char_class[0xA4] = CHAR_CLASS_MULTIBYTE;
  file_options.langlvl.value = k90STD;
  enter("x\xA4y");
  EXPECT_EQ(messages(), (std::vector<Logged>{{7326, ""}}));
  lex_char_class[0xA4] = 0;
}

// Messages about a name stand at its token.
TEST_F(NameTable, MessagePosition) {
  file_options.langlvl.value = k90STD;
  int32_t t = test_token("_p", IDENTIFIER_TK, 7, 12);
  enter_token_name(t, IDENTIFIER_TK);
  ASSERT_EQ(msg_files[1].count, 1);
  EXPECT_EQ(msg_files[1].msgs[0].line, 7u);
  EXPECT_EQ(msg_files[1].msgs[0].column, 12u);
}

TEST_F(NameTable, NamesFromText) {
  EXPECT_EQ(find_name("never_lexed", IDENTIFIER_TK), 0);
  EXPECT_EQ(find_lexeme("never_lexed"), 0);  // nothing was created
  int32_t n = find_or_enter_name("never_lexed", IDENTIFIER_TK);
  EXPECT_NE(n, 0);
  EXPECT_NE(find_lexeme("never_lexed"), 0);
  EXPECT_EQ(name_table[n], 0);  // entered from text, not by a token
  EXPECT_EQ(find_name("never_lexed", IDENTIFIER_TK), n);
  EXPECT_EQ(find_or_enter_name("never_lexed", IDENTIFIER_TK), n);
  EXPECT_EQ(find_name("never_lexed", COMMON_BLOCK_NAME_TK), 0);
  // A token of the same text finds the same name.
  EXPECT_EQ(enter("never_lexed"), n);
  // From text no checks run.
  file_options.langlvl.value = k77STD;
  find_or_enter_name("a_very_long_name", IDENTIFIER_TK);
  EXPECT_TRUE(messages().empty());
}

TEST_F(NameTable, GrowsBy4096) {
  for (int i = 0; i < 5000; ++i) enter("n" + std::to_string(i));
  EXPECT_EQ(name_count, 5001);
  EXPECT_EQ(name_capacity % NAME_TABLE_GROWTH, 0);
  EXPECT_GE(name_capacity, 5001);
  EXPECT_STREQ(name_text(4097), "n4096");
  EXPECT_EQ(find_name("n4999", IDENTIFIER_TK), 5000);
}

}  // namespace
