// Syntax error recovery on the tables of a Fortran-shaped test grammar
// (tests/unit/data/recov.grm): the repairs, their messages and positions,
// and the trees they leave.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "handle_compat.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/errprod.h"
#include "parser/parser.h"
#include "parser/spans.h"
#include "parser_testkit.h"
#include "tests/gen/recovtab.h"

// Actions of the test grammar: each records what it reduced.
std::vector<std::string> recov_trace;

namespace {
inline int32_t& rhs(int i) { return PARSE_STACK[rhs_start + i - 1]; }
// The kind of a node value; "written" for an END statement that the source
// has.
std::string kind_of(int32_t node) {
  if (node == -1) return "written";
  if (node <= 0 || (uint32_t)node >= ast_next_cell) return "?";
  const char* name = ast_kind_text(ast_cell(node));
  return name ? name : "?";
}
}  // namespace

void t_unit() {
  recov_trace.push_back("unit");
  rhs(1) = (int32_t)new_span(0, 0);  // a root for cell 0
}
void t_end() {
  recov_trace.push_back("end");
  rhs(1) = -1;
}
void t_internal() { recov_trace.push_back("internal " + kind_of(rhs(5))); }
void t_logical_if() { recov_trace.push_back("logical if"); }
void t_bad_logical_if() {
  // The Fortran grammar's action reports the sub-statement the same way.
  log_message(3131, lex_tokens[rhs(6)].pos, lex_tokens[rhs(6)].pos);
  recov_trace.push_back("bad logical if");
}
void t_if_construct() { recov_trace.push_back("if construct " + kind_of(rhs(3))); }
void t_do() { recov_trace.push_back("do"); }
void t_assignment() { recov_trace.push_back("assignment " + kind_of(rhs(3))); }
void t_binary() {
  recov_trace.push_back("binary " + kind_of(rhs(1)) + " " + kind_of(rhs(3)));
  uint32_t node = new_ast_record(AST_BINARY_OP).raw();
  ast_cell(node + 4) = rhs(1);
  ast_cell(node + 5) = rhs(3);
  rhs(1) = (int32_t)node;
}
void t_leaf() {
  uint32_t node = new_ast_record(AST_NAME).raw();
  ast_cell(node + 3) = rhs(1);
  rhs(1) = (int32_t)node;
}

namespace {

// Source words: "$" is the end of a statement, ";" a semicolon, upper-case
// words are keywords, digits are digit strings, other words identifiers.
const std::map<std::string, int> kWords = {
    {"$", EOS_SYMBOL_TK},        {";", SEMICOLON_TK},        {"=", EQUAL_TK},
    {"+", PLUS_TK},              {"-", MINUS_TK},            {"*", STAR_TK},
    {"<", LESS_TK},              {"(", LPAREN_TK},           {")", RPAREN_TK},
    {"(/", LBRACKET_TK},         {"/)", RBRACKET_TK},        {",", COMMA_TK},
    {"IF", IF_TK},               {"THEN", THEN_TK},          {"ENDIF", ENDIF_TK},
    {"END", END_TK},             {"ENDPROGRAM", ENDPROGRAM_TK},
    {"SUBROUTINE", SUBROUTINE_TK}, {"ENDSUBROUTINE", ENDSUBROUTINE_TK},
    {"MODULE", MODULE_TK},       {"CONTAINS", CONTAINS_TK},  {"ENDMODULE", ENDMODULE_TK},
    {"DO", DO_TK},               {"ENDDO", ENDDO_TK},        {"PAUSE", PAUSE_TK},
};

std::vector<std::pair<int, std::string>> words(const std::string& source) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(source);
  std::string w;
  while (in >> w) {
    auto it = kWords.find(w);
    int code = it != kWords.end() ? it->second
               : isdigit((unsigned char)w[0]) ? DIGIT_STRING_TK
                                               : IDENTIFIER_TK;
    out.push_back({code, w});
  }
  return out;
}

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_options();
    parse_tables = &recov_parse_tables;
    stack_size = STACK_GROWTH;
    recov_trace.clear();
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

  // Parses the words as one unit; returns the root left in cell 0.
  int32_t parse(const std::string& source) {
    unit_ = std::make_unique<UnitTokens>(words(source));
    testing::internal::CaptureStderr();
    parser();
    testing::internal::GetCapturedStderr();
    return ast_cell(0);
  }
  // The text of token t ("EOF" for the end of the tokens).
  std::string text(uint32_t t) {
    if (t >= (uint32_t)lex_index) return "?";
    if (lex_tokens[t].code == EOF_SYMBOL_TK) return "EOF";
    return lex_text + lex_tokens[t].text;
  }
  // The messages logged since the last call, as "number from..to" with the
  // texts of the first and last token (one text for a single token).  The
  // test tokens stand one on each line, the line being the token index.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        uint32_t from = m.span ? m.line2 : m.line, to = m.span ? m.line : m.line2;
        std::string s = std::to_string(m.number) + " " + text(from);
        if (to != from) s += ".." + text(to);
        out.push_back(s);
      }
    end_file_messages();
    msg_file_add(0, -1, -1, "t.f");
    msg_file_add(1, 0, 1, "t.f");
    return out;
  }
  bool traced(const std::string& what) {
    for (auto& s : recov_trace)
      if (s == what) return true;
    return false;
  }

  const PARSE_TABLES* saved_ = parse_tables;
  std::unique_ptr<UnitTokens> unit_;
};

using Msgs = std::vector<std::string>;

struct Case {
  const char* source;
  Msgs messages;
  const char* reduced;  // a reduction the repaired parse makes, or ""
};

// The repairs on the examples of the language definition: every unit ends
// as a closed tree, with exactly these messages.
TEST_F(Recovery, RepairsAndTheirMessages) {
  const Case cases[] = {
      // No single deletion repairs the statement: the rest is dropped.
      {"x = y z + 1 $ END $", {"3154 z..1"}, "assignment NAME"},
      // A missing operand becomes a BAD_EXPRESSION.
      {"x = y + $ END $", {"3133 +"}, "binary NAME BAD_EXPRESSION"},
      // A missing parenthesis is inserted after the last token.
      {"x = ( y + 1 $ END $", {"3134 1"}, "assignment BINARY_OP"},
      {"x = (/ y $ END $", {"3135 y"}, "assignment NAME"},
      // A statement of commas is dropped whole.
      {", , , $ x = 1 $ END $", {"3155 ,", "3156 ,..$"}, "assignment NAME"},
      // The statement of a logical IF is replaced by the marker, whose
      // statement end now starts at the statement's first token.
      {"IF ( x ) y z w $ END $", {"3155 z", "3131 y..$"}, "bad logical if"},
      // One token too many.
      {"x = a * - b $ END $", {"3153 -"}, "binary NAME NAME"},
      {"l = x < y < z $ END $", {"3154 <..z"}, "binary NAME NAME"},
      // The unit's END is missing.
      {"x = 1 $", {"3157 $"}, "unit"},
      {"SUBROUTINE s $ x = 1 ;", {"3157 ;"}, "unit"},
      // An END IF that closes nothing.
      {"SUBROUTINE s $ x = 1 $ ENDIF $ END $", {"3128 ENDIF..$"}, "unit"},
      // The statement is ended early at the first token that does not fit.
      {"ENDIF q z $ END $", {"3153 z", "3128 ENDIF..$"}, "unit"},
      // A missing END IF, before the unit's END or at the end of the tokens.
      {"IF ( x ) THEN $ y = 1 $ END $", {"3136 $"}, "if construct END_IF_STMT"},
      {"IF ( x ) THEN $ y = 1 $", {"3136 $", "3157 $"}, "if construct END_IF_STMT"},
      // A module subroutine left open before END MODULE.
      {"MODULE m $ CONTAINS $ SUBROUTINE s $ x = 1 $ ENDMODULE $", {"3140 $"},
       "internal END_SUBROUTINE_STMT"},
      // A plain END where END SUBROUTINE must stand.
      {"MODULE m $ CONTAINS $ SUBROUTINE s $ x = 1 $ END $ SUBROUTINE t $ ENDSUBROUTINE $ "
       "ENDMODULE $",
       {"3143 END"}, "internal written"},
  };
  for (const Case& c : cases) {
    recov_trace.clear();
    EXPECT_NE(parse(c.source), 0) << c.source;
    EXPECT_EQ(messages(), c.messages) << c.source;
    if (*c.reduced) {
      EXPECT_TRUE(traced(c.reduced)) << c.source << ": no " << c.reduced;
    }
  }
}

TEST_F(Recovery, EachMissingOperandGetsItsOwnMarker) {
  parse("x = y + + + $ END $");
  // The markers carry the tokens before them: the three plus signs.
  ASSERT_EQ(messages(), (Msgs{"3133 +", "3133 +", "3133 +"}));
  int found = 0;
  for (uint32_t c = 1; c < ast_next_cell; ++c)
    if (ast_cell(c) == AST_BAD_EXPRESSION) {
      EXPECT_EQ(ast_cell(c + AF_bad_expression_ast_token), 6 + found);
      ++found;
      c += CELLS_bad_expression_ast - 1;
    }
  EXPECT_EQ(found, 3);
}

TEST_F(Recovery, PlainEndIsRetyped) {
  parse("MODULE m $ CONTAINS $ SUBROUTINE s $ x = 1 $ END $ SUBROUTINE t $ ENDSUBROUTINE $ "
        "ENDMODULE $");
  EXPECT_EQ(lex_tokens[3 + 12].code, ENDSUBROUTINE_TK);
  EXPECT_EQ(text(3 + 12), "END");
}

TEST_F(Recovery, InsertedEndStatements) {
  // The inserted END IF: no label, no name, spanning the token before it.
  parse("IF ( x ) THEN $ y = 1 $ END $");
  messages();
  uint32_t end_if = 0;
  for (uint32_t c = 1; c < ast_next_cell; ++c)
    if (ast_cell(c) == AST_END_IF_STMT) end_if = c;
  ASSERT_NE(end_if, 0u);
  EXPECT_EQ(ast_cell(end_if + AF_end_stmt_ast_label), 0);
  EXPECT_EQ(ast_cell(end_if + AF_end_stmt_ast_name), 0);
  uint32_t span = ast_cell(end_if + AF_end_stmt_ast_span);
  EXPECT_EQ(ast_cell(span), AST_SPAN);
  EXPECT_EQ(text(ast_cell(span + 1)), "$");
  EXPECT_EQ(ast_cell(span + 1), 3 + 9);
  EXPECT_EQ(ast_cell(span + 2), 3 + 9);
}

TEST_F(Recovery, MissingEndWhereNoneCanBeInserted) {
  // A DO construct has no inserted END DO: the unit cannot be completed.
  EXPECT_EQ(parse("DO $ x = 1 $"), 0);
  EXPECT_EQ(messages(), (Msgs{"3158 EOF..$"}));
  // Tokens skipped before the end: 3154 for them, then 3158.
  EXPECT_EQ(parse("DO $ x = 1 $ ) ,"), 0);
  EXPECT_EQ(messages(), (Msgs{"3154 )..,", "3158 )..,"}));
}

TEST_F(Recovery, MissingEndDoBeforeTheUnitsEnd) {
  // The END PROGRAM of an open DO is no statement of the DO: the DO
  // construct is dropped from its first token on, the unit closed after it.
  EXPECT_NE(parse("DO $ x = 1 $ ENDPROGRAM $"), 0);
  EXPECT_EQ(messages(), (Msgs{"3156 DO..$", "3157 $"}));
}

TEST_F(Recovery, ErrorsInOneStatementDoNotSpillIntoTheNext) {
  EXPECT_NE(parse("x = y z $ a = ( b $ c = d + $ IF ( e ) f g $ END $"), 0);
  EXPECT_EQ(messages(), (Msgs{"3153 z", "3134 b", "3133 +", "3155 g", "3131 f..$"}));
  EXPECT_TRUE(traced("unit"));
}

TEST_F(Recovery, NextUnitParsesNormally) {
  EXPECT_EQ(parse("DO $ x = ( $"), 0);
  EXPECT_FALSE(messages().empty());
  recov_trace.clear();
  EXPECT_NE(parse("x = ( y ) $ END $"), 0);
  EXPECT_EQ(messages(), Msgs{});
  EXPECT_EQ(recov_trace, (std::vector<std::string>{"assignment NAME", "end", "unit"}));
}

TEST_F(Recovery, ManyOpenConstructsAreClosedOneByOne) {
  // 150 IF constructs without END IF: the stacks grow beyond their first
  // size, and each construct gets its END IF before the unit's END.
  std::string src;
  for (int i = 0; i < 150; ++i) src += "IF ( x ) THEN $ ";
  src += "y = 1 $ END $";
  EXPECT_NE(parse(src), 0);
  Msgs msgs = messages();
  EXPECT_EQ(msgs, Msgs(150, "3136 $"));
  EXPECT_GT(stack_size, STACK_GROWTH);
}

TEST_F(Recovery, DeepParenthesesAreClosedOneByOne) {
  std::string src = "x = ";
  for (int i = 0; i < 200; ++i) src += "( ";
  src += "y $ END $";
  EXPECT_NE(parse(src), 0);
  EXPECT_EQ(messages(), Msgs(200, "3134 y"));
}

TEST_F(Recovery, TrialsLeaveTheStacksAsTheyWere) {
  // The trials run on the scratch stacks: after a repair that tried every
  // kind of trial the parse still builds the right statements around it.
  EXPECT_NE(parse("a = 1 $ IF ( x ) THEN $ b = 2 $ END $"), 0);
  EXPECT_EQ(messages(), (Msgs{"3136 $"}));
  EXPECT_EQ(recov_trace,
            (std::vector<std::string>{"assignment NAME", "assignment NAME",
                                      "if construct END_IF_STMT", "end", "unit"}));
}

}  // namespace
