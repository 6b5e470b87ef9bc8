// The parser on the Fortran grammar's own tables.
#include <gtest/gtest.h>

#include <string>

#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/parser.h"
#include "parser_testkit.h"

namespace {
class FortranParse : public ::testing::Test {
 protected:
  void SetUp() override { reset_test_options(); }
};
}  // namespace

// "      END" alone, with the allocation trace asked for: the start
// production resets the pool (null_ast at 0) and the goal production comes
// last (the shared literal 1); no name, no message.
TEST_F(FortranParse, EndStatementAloneWithTheAllocationTrace) {
  file_options.fe_dump_ast.value = 8;
  ListingCapture listing;
  UnitTokens unit({{END_TK, "end"}, {EOS_SYMBOL_TK, ""}});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  parser();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace.rfind("*** Allocating 1 cells for \"null_ast\" starting at index 0\n", 0), 0u)
      << trace;
  std::string last = "*** Allocating 5 cells for \"literal_ast\" starting at index " +
                     std::to_string(ast_next_cell - 5) + "\n";
  ASSERT_GE(trace.size(), last.size());
  EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
  EXPECT_EQ(listing.text(), "");
  EXPECT_EQ(name_count, 1);
  EXPECT_EQ(ast_int_one_node, ast_next_cell - 5);
  EXPECT_EQ(stack, nullptr);  // the stacks are released after the parse
}

TEST_F(FortranParse, NamesAreListedAfterTheParse) {
  file_options.fe_dump_ast.value = 1;
  ListingCapture listing;
  // A keyword after END PROGRAM is the program's name.
  UnitTokens unit({{END_TK, "end"}, {PROGRAM_TK, "program"}, {SUBROUTINE_TK, "subroutine"},
                   {EOS_SYMBOL_TK, ""}});
  parser();
  EXPECT_EQ(listing.text(), "    1   subroutine           (IDENTIFIER_TK)\n");
}

TEST_F(FortranParse, EveryUnitStartsAfresh) {
  UnitTokens first(
      {{END_TK, "end"}, {PROGRAM_TK, "program"}, {IDENTIFIER_TK, "p"}, {EOS_SYMBOL_TK, ""}});
  parser();
  EXPECT_EQ(name_count, 2);
  uint32_t used = ast_next_cell;
  UnitTokens second(
      {{END_TK, "end"}, {PROGRAM_TK, "program"}, {IDENTIFIER_TK, "q"}, {EOS_SYMBOL_TK, ""}});
  parser();
  EXPECT_EQ(name_count, 2);
  EXPECT_EQ(ast_next_cell, used);
  EXPECT_STREQ(name_text(1), "q");
}
