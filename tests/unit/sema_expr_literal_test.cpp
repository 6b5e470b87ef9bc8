// Literal constants: kinds by exponent letter and options, the one-blank
// literal, typeless digits, and literal entities shared by text and type.
#include <gtest/gtest.h>

#include <string>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/analyze.h"
#include "sema_testkit.h"

namespace {

// Analyzes single literal nodes and checks the type, the entity and the messages that result. Each
// test builds a node with literal(), sets global fields of file_options that steer the analysis,
// and reads the type from cell 1 and the entity from cell 2. Options and messages carry over from
// one step to the next within a test, so the order of the steps matters.
class ExprLiteral : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }
  // A literal node of a kind for a text, its token entered under the text.
  NodeId literal(int32_t kind, const char* text) {
    int32_t t = test_token(text, kind == AST_CHAR_LITERAL ? CHAR_LITERAL_CONSTANT_TK : IDENTIFIER_TK);
    lex_tokens[t].name = name(text);
    return NodeId(test_node(kind, {0, 0, t, 0}));
  }
  static int32_t tkr_of(NodeId n) { return ast_cell(n.index() + 1); }
  static EntityId sym_of(NodeId n) { return EntityId(ast_cell(n.index() + 2)); }
};

TEST_F(ExprLiteral, RealKindsByLetterAndOptions) {
  // With realsize 4 a D exponent gives kind 8, and with realsize 8 it gives 16. Setting dpc to 1
  // raises a literal without an exponent letter to kind 8 but leaves an E exponent at 4, while dpc
  // 2 raises the E form as well.
  struct Row {
    const char* text;
    int dpc, realsize;
    int kind;
  } rows[] = {{"1.5d0", 0, 4, 8}, {"1.5d0", 0, 8, 16}, {"1.5q0", 0, 4, 16}, {"1.5", 1, 4, 8},
              {"1.5e0", 1, 4, 4}, {"1.5e0", 2, 4, 8},  {"1.5", 0, 4, 4}};
  for (const Row& r : rows) {
    file_options.dpc.value = r.dpc;
    file_options.realsize.value = r.realsize;
    NodeId n = literal(AST_REAL_LITERAL, r.text);
    EXPECT_EQ(SemExpAnalyze(n, 0), 1) << r.text;
    EXPECT_EQ(tkr_of(n), tkr(TYPE_REAL, r.kind)) << r.text << " dpc " << r.dpc;
  }
  file_options.dpc.value = 0;
  file_options.realsize.value = 4;
  // Checked before the language level changes, since only_message() below expects a log with a
  // single entry.
  EXPECT_TRUE(messages().empty());
  file_options.langlvl.value = 514;  // 90STD
  // The Q exponent is still accepted at this level, with a message.
  EXPECT_EQ(SemExpAnalyze(literal(AST_REAL_LITERAL, "2.5q0"), 0), 1);
  EXPECT_EQ(only_message().substr(0, 4), "7128");
}

TEST_F(ExprLiteral, SharedByTextAndType) {
  NodeId a = literal(AST_INT_LITERAL, "7"), b = literal(AST_INT_LITERAL, "7");
  EXPECT_EQ(SemExpAnalyze(a, 0), 1);
  EXPECT_EQ(SemExpAnalyze(b, 0), 1);
  // Two separate nodes with the same text and type get one entity.
  EXPECT_EQ(sym_of(a), sym_of(b));
  EXPECT_EQ(tkr_of(a), tkr(TYPE_INTEGER, 4));
  EXPECT_EQ(literal_int_value(sym_of(a)), 7);
  file_options.dpc.value = 0;
  NodeId r = literal(AST_REAL_LITERAL, "7");
  EXPECT_EQ(SemExpAnalyze(r, 0), 1);
  // The text is again 7, but the REAL type gives it an entity of its own.
  EXPECT_NE(sym_of(r), sym_of(a));
  // In a DATA value no entity is made.
  NodeId d = literal(AST_INT_LITERAL, "9");
  EXPECT_EQ(SemExpAnalyze(d, 15), 1);
  EXPECT_EQ(sym_of(d), NO_ENTITY);
}

TEST_F(ExprLiteral, EmptyCharacterLiteralAndTypelessDigits) {
  file_options.zerosize.value = 0;
  NodeId c = literal(AST_CHAR_LITERAL, "''");
  EXPECT_EQ(SemExpAnalyze(c, 0), 1);
  EXPECT_EQ(only_message(), "4014 Null literal string is not permitted.  A single blank is assumed.");
  // The token is rewritten along with the value, so text and literal both hold one blank.
  EXPECT_STREQ(token_text(get_field(c, FLD_literal_ast_token)), "' '");
  EntityId l = sym_of(c);
  EXPECT_EQ(sym_word(l, lit_f::size), 1);
  EXPECT_EQ(value_bytes(ValueId(sym_word(l, lit_f::value_index)))[0], ' ');
  file_options.zerosize.value = 1;
  file_options.typlss.value = 1;
  // The digit 2 is not binary.
  NodeId bad = literal(AST_BINARY_LITERAL, "'102'");
  EXPECT_EQ(SemExpAnalyze(bad, 0), 0);
  // Entry 0 is the message about the null string from above, so the failure itself adds one.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].number, 6094);
  EXPECT_EQ(SemExpAnalyze(literal(AST_HEX_LITERAL, "'1f'"), 0), 1);
  file_options.typlss.value = 0;
  EXPECT_EQ(SemExpAnalyze(literal(AST_HEX_LITERAL, "'1G'"), 0), 0);
  std::vector<LoggedText> all = messages();
  // The valid hexadecimal literal added nothing, and the one with G added entries 2 and 3.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].number, 6028);
  EXPECT_EQ(all[3].number, 6096);
}

}  // namespace
