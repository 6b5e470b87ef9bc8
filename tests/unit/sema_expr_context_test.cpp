// The statement contexts: slot rules, the fault cascade and its messages,
// and the analyzer's answers for analysed nodes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema_testkit.h"

namespace {

// Passes nodes to SemExpCheckContext with a context number and compares the returned 0 or 1 and
// the log. The log grows through a test, so the order of the calls decides the index of each
// message.
class ExprContext : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }

  EntityId variable(const char* text, int32_t type_kind, int rank = 0, uint32_t attrs = 0) {
    EntityId v = insert_entity(name(text), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = type_kind;
    // Marks the variable as an array by its rank alone; no bounds are entered here.
    set_sym_half(v, var_f::rank, rank);
    sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(attrs);
    return v;
  }
  // An unanalysed NAME node bound to the entity.
  NodeId int_lit(const char* text, int32_t value) {
    // The value reaches the node through a LITERAL entity, while the text serves the token alone,
    // so callers must keep the two in step.
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, value);
    EntityId l = create_literal(0, 0x104, at, 4);
    return NodeId(test_node(AST_INT_LITERAL, {0, l.v, tok(text), 0}));
  }
  // The numbers of the messages logged.
  std::vector<int> numbers() {
    std::vector<int> out;
    for (const LoggedText& m : messages()) out.push_back(m.number);
    return out;
  }
};

TEST_F(ExprContext, WhereMaskCascade) {
  // This scalar is wrong in type and in rank, but the first fault ends the check: one message, not
  // two.
  EXPECT_EQ(SemExpCheckContext(ref(variable("s", 0x204)), 59, 0), 0);
  EXPECT_EQ(only_message(), "5155 WHERE mask must be a logical array expression.");
  EXPECT_EQ(SemExpCheckContext(ref(variable("l", 0x404)), 59, 0), 0);
  EXPECT_EQ(SemExpCheckContext(ref(variable("r", 0x204, 1)), 59, 0), 0);
  EXPECT_EQ(SemExpCheckContext(ref(variable("m", 0x404, 1)), 59, 0), 1);
  // Three refused calls left one message each, so index 1 belongs to the LOGICAL scalar and index
  // 2 to the REAL array.
  std::vector<LoggedText> all = messages();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].number, 5156);
  EXPECT_EQ(all[2].number, 6498);
  EXPECT_EQ(all[2].text, "Type must be LOGICAL instead of REAL.");
}

TEST_F(ExprContext, StepsStopCodesAndDefinitions) {
  EXPECT_EQ(SemExpCheckContext(int_lit("0", 0), 27, 0x104), 0);
  EXPECT_EQ(SemExpCheckContext(int_lit("0", 0), 34, 0x104), 0);
  EXPECT_EQ(SemExpCheckContext(int_lit("2", 2), 27, 0x104), 1);
  // Six digits are refused as a stop code, the five of 12345 pass.
  EXPECT_EQ(SemExpCheckContext(int_lit("123456", 123456), 56, 0), 0);
  EXPECT_EQ(SemExpCheckContext(int_lit("12345", 12345), 56, 0), 1);
  EXPECT_EQ(SemExpCheckContext(ref(variable("i", 0x104, 0, ACTIVE_DO_VARIABLE)), 67, 0), 0);
  EXPECT_EQ(SemExpCheckContext(ref(variable("n", 0x104, 0, IS_CONSTANT | INITIALIZED)), 67, 0), 0);
  EXPECT_EQ(SemExpCheckContext(ref(variable("x", 0x204)), 67, 0), 1);
  // Five of the eight calls are refused; comparing the whole list also proves that the three
  // accepted ones logged nothing.
  EXPECT_EQ(numbers(), (std::vector<int>{6129, 6128, 5197, 6127, 6371}));
  EXPECT_EQ(messages().back().text, "Must be a variable instead of a named constant.");
}

TEST_F(ExprContext, SpecifierVariables) {
  // Result and message are separate columns because a message does not imply a refusal: the
  // INTEGER(4) array logs 5254 and still returns 1.
  struct Row {
    int32_t type_kind;
    int rank;
    int context;
    int32_t result;
    int message;
  } rows[] = {
      {0x102, 0, 97, 0, 6454},   // IOSTAT= of INTEGER(2)
      {0x204, 0, 97, 0, 5254},   // a REAL one
      {0x104, 1, 97, 1, 5254},   // an array of the default kind: the message alone
      {0x601, 0, 97, 0, 6498},   // BYTE
      {0x501, 0, 106, 0, 5282},  // NAMED= with a CHARACTER variable
      {0x404, 0, 106, 1, 0},
  };
  int k = 0;
  for (const Row& r : rows) {
    // A new name for each row keeps the rows from sharing an entity.
    std::string text = "v" + std::to_string(k++);
    size_t before = messages().size();
    EXPECT_EQ(SemExpCheckContext(ref(variable(text.c_str(), r.type_kind, r.rank)), r.context, 0), r.result)
        << r.context << " " << r.type_kind;
    std::vector<LoggedText> all = messages();
    if (r.message == 0) {
      EXPECT_EQ(all.size(), before);
    } else {
      ASSERT_EQ(all.size(), before + 1) << r.context << " " << r.type_kind;
      EXPECT_EQ(all.back().number, r.message);
    }
  }
  // The first five rows log one message each, so index 4 is the CHARACTER variable given to
  // NAMED=.
  EXPECT_EQ(messages()[4].text, "NAMED= specifier must be a scalar default logical variable.");
  EXPECT_STREQ(SemExpSpecifierName(82), "FORM");
  EXPECT_STREQ(SemExpSpecifierName(103), "NUM");
  // A number without a specifier gives an empty string and not a null pointer, which EXPECT_STREQ
  // would tell apart.
  EXPECT_STREQ(SemExpSpecifierName(5), "");
}

TEST_F(ExprContext, AnalysedNodesAreNotCheckedAgain) {
  NodeId s = ref(variable("s", 0x204));
  EXPECT_EQ(SemExpAnalyze(s, 0), 1);
  EXPECT_EQ(ast_cell(s.index() + 1), tkr(TYPE_REAL, 4));
  // The same REAL scalar is refused with 5155 while its type word is 0; once analysed, it passes
  // this context in silence.
  EXPECT_EQ(SemExpCheckContext(s, 59, 0), 1);
  EXPECT_TRUE(messages().empty());
  // A failed node answers 0 when it is met again, silently.
  NodeId bad = NodeId(test_node(AST_NAME, {tkr(TYPE_ERROR, 0), 0, tok("e")}));
  EXPECT_EQ(SemExpAnalyze(bad, 0), 0);
  // An absent expression counts as valid, so optional operands can be passed on as they are.
  EXPECT_EQ(SemExpAnalyze(NO_NODE, 0), 1);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
