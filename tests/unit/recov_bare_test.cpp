// Syntax error recovery where the grammar gives it little to work with
// (tests/unit/data/recovbare.grm): no state takes a statement marker, and
// one state takes error symbols without end.  Recovery must still end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "parser/astpool.h"
#include "parser/parser.h"
#include "parser_testkit.h"
#include "tests/gen/recovbaretab.h"

namespace {

class BareRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_options();
    parse_tables = &recovbare_parse_tables;
    stack_size = STACK_GROWTH;
    end_file_messages();
    msg_file_add(0, -1, -1, "t.f");
    msg_file_add(1, 0, 1, "t.f");
  }
  void TearDown() override {
    parse_tables = saved_;
    stack_size = STACK_GROWTH;
    end_file_messages();
    for (int32_t& c : unit_msg_counts) c = 0;
    unit_severity = 0;
  }
  int32_t parse(const std::vector<std::pair<int, std::string>>& toks) {
    unit_ = std::make_unique<UnitTokens>(toks);
    testing::internal::CaptureStderr();
    parser();
    testing::internal::GetCapturedStderr();
    return ast_cell(0);
  }
  // The numbers of the messages logged, with the lines (token indexes) of
  // their two ends.
  std::vector<std::vector<int>> messages() {
    std::vector<std::vector<int>> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        int from = m.span ? m.line2 : m.line, to = m.span ? m.line : m.line2;
        out.push_back({m.number, from, to});
      }
    return out;
  }
  const PARSE_TABLES* saved_ = parse_tables;
  std::unique_ptr<UnitTokens> unit_;
};

TEST_F(BareRecovery, DownwardSearchStopsAtTheStartState) {
  // "( x" then the statement end: nothing below takes a statement marker;
  // the statement is dropped from the unit's first token, and at the end of
  // the tokens nothing completes the unit.
  EXPECT_EQ(parse({{LPAREN_TK, "("}, {IDENTIFIER_TK, "x"}, {EOS_SYMBOL_TK, ""}}), 0);
  EXPECT_EQ(messages(), (std::vector<std::vector<int>>{{3156, 3, 5}, {3158, 6, 5}}));
}

TEST_F(BareRecovery, RepairsWithoutProgressEndTheUnit) {
  // After PAUSE every error symbol asks for one more: the unit ends with
  // "End of file reached prematurely." at the statement end instead of
  // inserting them for ever.
  EXPECT_EQ(parse({{PAUSE_TK, "pause"}, {EOS_SYMBOL_TK, ""}}), 0);
  EXPECT_EQ(messages(), (std::vector<std::vector<int>>{{3158, 4, 4}}));
  EXPECT_LT(stack_size, 4 * STACK_GROWTH);
}

TEST_F(BareRecovery, ExtraTokenAfterACompleteSentence) {
  // The goal is reduced; the token after it is dropped and the parse ends.
  EXPECT_NE(parse({{IDENTIFIER_TK, "x"}, {EOS_SYMBOL_TK, ""}, {COMMA_TK, ","}}), 0);
  EXPECT_EQ(messages(), (std::vector<std::vector<int>>{{3153, 5, 5}}));
}

}  // namespace
