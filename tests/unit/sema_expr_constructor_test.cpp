// Array constructors: the common type, folded CHARACTER lengths, and the
// implied-DO variables as statement entities.
#include <gtest/gtest.h>

#include <string>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/query.h"
#include "sema_testkit.h"

namespace {

// Builds constructor trees whose type and entity words are 0, hands them to SemExpAnalyze and then
// reads the same nodes back, because the analyzer writes its results into them. Variables have to
// be inserted before the call, since the trees carry names and no entities.
class ExprConstructor : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    // Takes value offset 0, so that no literal is stored there.
    get_value_table_space(4);
  }
  int32_t tok(const char* text, int code = IDENTIFIER_TK) { return named_token(text, code); }
  NodeId lit(int32_t kind, const char* text) {
    return NodeId(test_node(kind, {0, 0, tok(text, kind == AST_CHAR_LITERAL ? CHAR_LITERAL_CONSTANT_TK : IDENTIFIER_TK), 0}));
  }
  NodeId name_node(const char* text) { return NodeId(test_node(AST_NAME, {0, 0, tok(text)})); }
  NodeId constructor(std::initializer_list<int64_t> items) {
    return NodeId(test_node(AST_ARRAY_CONSTRUCTOR,
                            {0, 0, test_list(items), test_node(AST_SPAN, {tok("(/"), tok("/)")})}));
  }
  NodeId implied_do(const char* var, NodeId start, NodeId end, std::initializer_list<int64_t> items) {
    // The 0 after the end word is the step, so these loops count with a step of 1.
    return NodeId(test_node(AST_IMPLIED_DO, {0, 0, test_list(items), name_node(var).word(), start.word(), end.word(), 0,
                                             test_node(AST_SPAN, {tok("("), tok(")")})}));
  }
  EntityId variable(const char* text, int32_t type_kind, uint32_t attrs = 0) {
    EntityId v = insert_entity(name(text), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = type_kind;
    sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(attrs);
    return v;
  }
  static int32_t tkr_of(NodeId n) { return ast_cell(n.index() + 1); }
};

TEST_F(ExprConstructor, ItemsAgreeInType) {
  NodeId two = lit(AST_REAL_LITERAL, "2.0");
  // The INTEGER item comes first, yet the expected text asks for REAL, so the first item does not
  // simply settle the common type.
  NodeId c = constructor({lit(AST_INT_LITERAL, "1").word(), two.word()});
  EXPECT_EQ(SemExpAnalyze(c, 0), 0);
  EXPECT_EQ(only_message(), "6097 Type and type kind must be REAL(KIND=4) instead of INTEGER(KIND=4).");
  NodeId ok = constructor({lit(AST_INT_LITERAL, "1").word(), lit(AST_INT_LITERAL, "2").word()});
  EXPECT_EQ(SemExpAnalyze(ok, 0), 1);
  EXPECT_EQ(tkr_of(ok), tkr(TYPE_INTEGER, 4, 1));
}

TEST_F(ExprConstructor, CharacterItemsFoldedAtTheLongestLength) {
  // Two items at the longest length of 3 give 2 * 3 = 6 bytes: 'ab' is padded to "ab " and 'abc'
  // follows directly.
  NodeId c = constructor({lit(AST_CHAR_LITERAL, "'ab'").word(), lit(AST_CHAR_LITERAL, "'abc'").word()});
  EXPECT_EQ(SemExpAnalyze(c, 0), 1);
  EntityId l = EntityId(ast_cell(c.index() + 2));
  ASSERT_TRUE(l);
  EXPECT_EQ(sym_word(l, lit_f::size), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(value_bytes(ValueId(sym_word(l, lit_f::value_index)))), 6), "ab abc");
  EXPECT_TRUE(messages().empty());
}

TEST_F(ExprConstructor, ImpliedDoVariables) {
  // Declared REAL on purpose: the implicit rules would make i INTEGER, and the type check below
  // could not tell where the type came from.
  EntityId outer = variable("i", 0x204);
  NodeId ido = implied_do("i", lit(AST_INT_LITERAL, "1"), lit(AST_INT_LITERAL, "3"), {name_node("i").word()});
  NodeId c = constructor({ido.word()});
  EXPECT_EQ(SemExpAnalyze(c, 0), 1);
  EXPECT_EQ(tkr_of(c), tkr(TYPE_REAL, 4, 1));  // the statement entity takes the outer type
  EXPECT_EQ(lookup_entity(name("i")), outer);   // the outer name is back
  // The bounds are INTEGER literals while i is REAL; 1, 2, 3 still count as three elements.
  EXPECT_EQ(SemExpGetExtent(c, 0), 3);
  EXPECT_TRUE(messages().empty());

  variable("k", 0x104, IS_CONSTANT | INITIALIZED);
  NodeId bad = constructor({implied_do("k", lit(AST_INT_LITERAL, "1"), lit(AST_INT_LITERAL, "3"),
                                       {name_node("k").word()})
                                .word()});
  // The result is not checked here, the message is.
  SemExpAnalyze(bad, 0);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0].text,
            "Implied do variable 'k' must not be the name of a parameter in the same scoping unit as this statement.");
}

}  // namespace
