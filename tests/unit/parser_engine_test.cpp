// The parse driver on the tables of a test grammar (tests/unit/data/engine.grm).
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/parser.h"
#include "parser_testkit.h"
#include "tests/gen/enginetab.h"

// Actions of the test grammar: each records its name and leaves a value
// that tells which way the parse went.
std::vector<std::string> reductions;
int32_t deepest_top = 0;
size_t smallest_stack_bytes = 0;

namespace {
inline int32_t& rhs(int i) { return PARSE_STACK[rhs_start + i - 1]; }
void item(const char* name, int32_t value) {
  reductions.push_back(name);
  rhs(1) = value;
}
}  // namespace

void t_sentence() { reductions.push_back("sentence"); }
void t_item_a() { item("a", 101); }
void t_item_b() { item("b", 102); }
void t_item_c() { item("c", 103); }
void t_item_d() { item("d", 104); }
void t_nest_leaf() {
  item("leaf", 500);
  // The stacks in use at the deepest point of the parse: every one of
  // the five must hold stack_size words.
  deepest_top = stack_top;
  size_t smallest = SIZE_MAX;
  for (int32_t* s : {stack, PARSE_STACK, location_stack, new_stack, temp_stack})
    smallest = std::min(smallest, malloc_usable_size(s));
  smallest_stack_bytes = smallest;
}

namespace {
using Tokens = std::vector<std::pair<int, std::string>>;

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_options();
    parse_tables = &engine_parse_tables;
    reductions.clear();
    stack_size = STACK_GROWTH;
  }
  void TearDown() override {
    parse_tables = prs_default;
    stack_size = STACK_GROWTH;
  }
  const PARSE_TABLES* prs_default = parse_tables;

  // Parses the tokens; returns the root left in cell 0.  The tokens stay
  // in place until the next parse.
  int32_t parse(const Tokens& toks) {
    unit_ = std::make_unique<UnitTokens>(toks);
    parser();
    return ast_cell(0);
  }
  std::unique_ptr<UnitTokens> unit_;
};

Tokens nest(int depth) {
  Tokens t;
  for (int i = 0; i < depth; ++i) t.push_back({LPAREN_TK, "("});
  t.push_back({IDENTIFIER_TK, "x"});
  for (int i = 0; i < depth; ++i) t.push_back({RPAREN_TK, ")"});
  return t;
}
}  // namespace

TEST_F(Engine, SecondTokenDecides) {
  EXPECT_EQ(parse({{IDENTIFIER_TK, "x"}, {COMMA_TK, ","}, {PLUS_TK, "+"}}), 101);
  EXPECT_EQ(reductions, (std::vector<std::string>{"a", "sentence"}));
  reductions.clear();
  EXPECT_EQ(parse({{IDENTIFIER_TK, "x"}, {COMMA_TK, ","}, {MINUS_TK, "-"}}), 102);
  EXPECT_EQ(reductions, (std::vector<std::string>{"b", "sentence"}));
}

TEST_F(Engine, KeywordTakesTheLookAheadOfTheName) {
  // A keyword where a name may stand is read as one, look-ahead row included.
  EXPECT_EQ(parse({{DO_TK, "do"}, {COMMA_TK, ","}, {MINUS_TK, "-"}}), 102);
  EXPECT_EQ(parse({{SELECT_TK, "select"}, {COLON_TK, ":"}, {PLUS_TK, "+"}, {PLUS_TK, "+"}}), 103);
}

TEST_F(Engine, ThirdTokenDecides) {
  EXPECT_EQ(parse({{IDENTIFIER_TK, "x"}, {COLON_TK, ":"}, {PLUS_TK, "+"}, {PLUS_TK, "+"}}), 103);
  EXPECT_EQ(parse({{IDENTIFIER_TK, "x"}, {COLON_TK, ":"}, {PLUS_TK, "+"}, {MINUS_TK, "-"}}), 104);
}

TEST_F(Engine, GoalLeavesTheSharedLiteralOne) {
  parse({{IDENTIFIER_TK, "x"}, {COMMA_TK, ","}, {PLUS_TK, "+"}});
  ASSERT_NE(ast_int_one_node, 0u);
  EXPECT_EQ(ast_cell(ast_int_one_node), INT_LITERAL_KIND);
  EXPECT_EQ(ast_cell(ast_int_one_node + 3), one_token_index);
  EXPECT_EQ(ast_cell(ast_int_one_node + 4), 0);
}

TEST_F(Engine, KeywordsServeAsNames) {
  ListingCapture listing;
  file_options.fe_dump_ast.value = 1;
  int32_t root = parse({{END_TK, "end"},
                        {DO_TK, "do"},
                        {IDENTIFIER_TK, "x"},
                        {END_TK, "end"},
                        {FILE_TK, "file"},
                        {DO_TK, "do"},
                        {EOS_SYMBOL_TK, ""}});
  // The names' list: five elements, the second "do" sharing the first's name.
  ASSERT_NE(root, 0);
  EXPECT_EQ(ast_cell(root + 2), 5);
  EXPECT_EQ(listing.text(),
            "    1   do                   (IDENTIFIER_TK)\n"
            "    2   x                    (IDENTIFIER_TK)\n"
            "    3   end                  (IDENTIFIER_TK)\n"
            "    4   file                 (IDENTIFIER_TK)\n");
  EXPECT_EQ(lex_tokens[4].name, 1);
  EXPECT_EQ(lex_tokens[8].name, 1);
}

TEST_F(Engine, NoNameListingWhenTheDumpIsOff) {
  ListingCapture listing;
  parse({{END_TK, "end"}, {IDENTIFIER_TK, "x"}, {EOS_SYMBOL_TK, ""}});
  EXPECT_EQ(listing.text(), "");
}

TEST_F(Engine, DeepNestingGrowsAllFiveStacks) {
  EXPECT_EQ(parse(nest(200)), 500);
  EXPECT_GT(deepest_top, 200);
  EXPECT_EQ(stack_size, 256);
  EXPECT_GE(smallest_stack_bytes, 256 * sizeof(int32_t));
  // The next unit starts with the grown stacks.
  EXPECT_EQ(parse(nest(1)), 500);
  EXPECT_EQ(stack_size, 256);
  EXPECT_GE(smallest_stack_bytes, 256 * sizeof(int32_t));
}

TEST_F(Engine, StackBeyondItsLimitIsFatal) {
  EXPECT_EXIT(parse(nest(33000)), testing::ExitedWithCode(255),
              "terminating compiler: Internal Compiler Error: Ran out of space for parse_stack "
              "in routine parser");
}

TEST_F(Engine, LargestStackStillWorks) {
  // 32,640 slots is the largest size; a parse that needs nearly all of it
  // succeeds.
  EXPECT_EQ(parse(nest(32600)), 500);
  EXPECT_EQ(stack_size, 32640);
}

TEST_F(Engine, TokenCodeZeroIsAnErrorEverywhere) {
  for (const PARSE_TABLES* pt : {&engine_parse_tables, prs_default}) {
    parse_tables = pt;
    UnitTokens unit({{IDENTIFIER_TK, "x"}});
    ASSERT_GT(pt->nstates, 0);
    for (int i = 0; i < pt->nstates; ++i)
      EXPECT_EQ(parse_action(pt->states[i], 0, unit_first_token), pt->error_action)
          << "state " << pt->states[i];
  }
}

TEST_F(Engine, AcceptOnlyAtTheEnd) {
  // A token after a complete sentence: the goal production is reduced (its
  // root is in cell 0) but the parse is not accepted: the extra token is a
  // syntax error, and dropping it lets the parse accept.
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse({{IDENTIFIER_TK, "x"}, {COMMA_TK, ","}, {PLUS_TK, "+"}, {PLUS_TK, "+"}}), 101);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("KRC3-153"), std::string::npos);
}

TEST_F(Engine, SyntaxErrorLeavesNoRoot) {
  // Nothing completes the sentence: the parse ends at the end of the tokens.
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse({{END_TK, "end"}, {COMMA_TK, ","}}), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("KRC3-158"), std::string::npos);
}

TEST_F(Engine, LookAheadStopsAtTheLastToken) {
  // The look-ahead of "x :" needs two more tokens; the unit has one.
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse({{IDENTIFIER_TK, "x"}, {COLON_TK, ":"}, {PLUS_TK, "+"}}), 0);
  testing::internal::GetCapturedStderr();

  // A look-ahead row reading the last record of the array reads it again
  // rather than beyond it.  Find the state after "x" with its look-ahead
  // entry on ":".
  UnitTokens cut({{IDENTIFIER_TK, "x"}, {COLON_TK, ":"}, {PLUS_TK, "+"}}, false);
  int32_t last = lex_index - 1;
  const PARSE_TABLES& pt = engine_parse_tables;
  int found = 0;
  for (int i = 0; i < pt.nstates; ++i) {
    int32_t s = pt.states[i];
    int32_t r = pt.state_base[s];
    if (pt.action_check[r + COLON_TK] != COLON_TK) continue;
    if (pt.action_table[r + COLON_TK] <= pt.la_base) continue;
    ++found;
    // "+" twice decides for the c production; the row reads the last
    // token "+" once as the second and again as the third token.
    int32_t a = parse_action(s, COLON_TK, last);
    ASSERT_GE(a, 1);
    ASSERT_LE(a, pt.nprod);
    EXPECT_EQ(pt.actions[a], &t_item_c);
  }
  EXPECT_EQ(found, 1);
}
