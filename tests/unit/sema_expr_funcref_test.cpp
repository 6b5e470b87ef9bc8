// Function references, statement-function references, structure
// constructors, their constant values, and the statement-function body check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/funcref.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/helpers.h"
#include "sema_testkit.h"

namespace {

// Analyzes references written as a name with a parenthesized list and checks what each turns into:
// a statement-function call, a structure constructor or an external function reference. The tests
// build an AST_SUBSCRIPTED_REF with call(), run SemExpAnalyze on it, and then read the same node's
// cells, since analysis rewrites the node in place. Messages gather in a shared log that the tests
// compare exactly. The last test gives expressions to SemExpCheckStmtFuncBody, which accepts
// scalars and rejects array language.
class ExprFuncRef : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }
  NodeId nm(const char* text) { return name_node(text); }
  NodeId lit(int32_t kind, const char* text) {
    return NodeId(test_node(kind, {0, 0, test_token(text, IDENTIFIER_TK), 0}));
  }
  static int64_t span(int32_t from) { return test_node(AST_SPAN, {from, test_token(")", IDENTIFIER_TK)}); }
  NodeId call(const char* text, std::initializer_list<int64_t> items) {
    NodeId n = nm(text);
    return NodeId(test_node(AST_SUBSCRIPTED_REF, {0, 0, n.word(), test_list(items), span(ast_cell(n.index() + 3))}));
  }
  // Cell 1 holds the packed type, and the cast through uint32_t keeps a set high bit from being
  // sign-extended into the 64-bit result.
  static int64_t tkr_of(NodeId n) { return static_cast<uint32_t>(ast_cell(n.index() + 1)); }
  static int32_t kind_of_node(NodeId n) { return ast_cell(n.index()); }
  // A statement function of the dummies' type codes and the result's.
  EntityId stmt_function(const char* text, int32_t result_tk, std::initializer_list<int32_t> dummies) {
    EntityId f = insert_entity(name(text), STMT_FUNCTION_KIND, 48);
    // The result is an unnamed variable, and its type_kind is the type that a reference to the
    // function takes.
    EntityId r = insert_entity(0, VARIABLE_KIND, 104);
    sym_word(r, var_f::type_kind) = result_tk;
    set_sym_ent(f, sfunc_f::result, r);
    EntityId last;
    int32_t n = 0;
    for (int32_t tk : dummies) {
      EntityId s = insert_entity(0, VARIABLE_KIND, 104);
      sym_word(s, var_f::type_kind) = tk;
      sym_word(s, var_f::variable_attrs) = static_cast<int32_t>(IS_STMT_ENTITY);
      EntityId cell = insert_entity(0, LIST_KIND, 28);
      set_sym_ent(cell, list_f::symbol_reference, s);
      // The first cell hangs from the function and each later one from the cell before it, so the
      // list keeps the order of the dummies. With no dummies arg_list is left unset.
      if (last) set_sym_ent(last, list_f::next, cell);
      else set_sym_ent(f, sfunc_f::arg_list, cell);
      last = cell;
      ++n;
    }
    // The count is stored apart from the list, so the two must agree.
    set_sym_half(f, sfunc_f::num_args, n);
    return f;
  }
};

// f(u, v) = u + v / x = f(1.0, 2.0, 3.0)
TEST_F(ExprFuncRef, StatementFunctionArgumentCount) {
  stmt_function("f", 0x204, {0x204, 0x204});
  // Kept in a variable so that its type cell can be read after the analysis.
  NodeId third = lit(AST_REAL_LITERAL, "3.0");
  NodeId r = call("f", {lit(AST_REAL_LITERAL, "1.0").word(), lit(AST_REAL_LITERAL, "2.0").word(), third.word()});
  EXPECT_EQ(SemExpAnalyze(r, 0), 0);
  EXPECT_EQ(only_message(), "6099 Number of statement function dummy arguments must be 2 instead of 3.");
  // The node becomes a function reference even though the analysis fails on the argument count.
  EXPECT_EQ(kind_of_node(r), AST_FUNCTION_REF);
  EXPECT_EQ(tkr_of(third), 0);  // only the arguments that have dummies are checked
}

TEST_F(ExprFuncRef, StatementFunctionArguments) {
  EntityId f = stmt_function("g", 0x104, {0x104, 0x501});
  // An INTEGER(2) actual for the INTEGER(4) dummy: the kind mismatch is reported, but the analysis
  // still returns 1 and the reference gets its type.
  variable("i2", 0x102);
  NodeId ok = call("g", {nm("i2").word(), test_node(AST_CHAR_LITERAL, {0, 0, test_token("'a'", CHAR_LITERAL_CONSTANT_TK), 0})});
  EXPECT_EQ(SemExpAnalyze(ok, 0), 1);
  EXPECT_EQ(only_message(), "6027 Kind must be 4 for this statement function argument instead of 2.");
  EXPECT_EQ(tkr_of(ok), tkr(TYPE_INTEGER, 4));
  EXPECT_EQ(EntityId(ast_cell(ok.index() + 2)), f);
  struct Row {
    int32_t actual_tk;
    std::initializer_list<int32_t> extents;
    std::vector<int> numbers;
  } rows[] = {
      {0x501, {}, {6498}},        // CHARACTER for INTEGER
      {0x104, {3}, {6194}},       // an array of an acceptable type
      {0x501, {3}, {6279}},       // an array of CHARACTER for INTEGER
  };
  int k = 0;
  for (const Row& row : rows) {
    // Each row expects exactly its own numbers, so the log is ended and the source and include
    // files are opened again before the row runs.
    end_file_messages();
    control_message(CTL_OPEN_FILE, NO_POS, "t.f90", 0);
    control_message(CTL_OPEN_FILE, NO_POS, "t.inc", 1);
    // The rows share one symbol table, so each takes a fresh variable name: q0, q1, q2.
    std::string n = "q" + std::to_string(k++);
    variable(n.c_str(), row.actual_tk, row.extents);
    NodeId r = call("g", {nm(n.c_str()).word(), test_node(AST_CHAR_LITERAL, {0, 0, test_token("'b'", CHAR_LITERAL_CONSTANT_TK), 0})});
    EXPECT_EQ(SemExpAnalyze(r, 0), 0) << n;
    std::vector<int> got;
    // The whole list of numbers is compared, so an extra message fails the row as much as a
    // missing one.
    for (const LoggedText& m : messages()) got.push_back(m.number);
    EXPECT_EQ(got, row.numbers) << n;
  }
}

// type t / integer a, b / end type / w = t(1)
TEST_F(ExprFuncRef, StructureConstructor) {
  EntityId t = type_t();
  // One value for the two components a and b. As with the statement function, the node is
  // converted although the analysis returns 0.
  NodeId one = call("t", {lit(AST_INT_LITERAL, "1").word()});
  EXPECT_EQ(SemExpAnalyze(one, 0), 0);
  EXPECT_EQ(only_message(), "6100 Structure constructor for TYPE(t) must be 2 instead of 1.");
  EXPECT_EQ(kind_of_node(one), AST_STRUCTURE_CONSTRUCTOR);

  NodeId two = call("t", {lit(AST_INT_LITERAL, "7").word(), lit(AST_INT_LITERAL, "9").word()});
  EXPECT_EQ(SemExpAnalyze(two, 0), 1);
  EXPECT_EQ(tkr_of(two), tkr(TYPE_DERIVED, 0));
  EXPECT_EQ(EntityId(ast_cell(two.index() + 2)), t);
  // Its constant value: the components one after the other.
  EntityId l = SemExpGetLiteral(two, 0x700, -1);
  ASSERT_TRUE(l);
  // Two INTEGER(4) components make 8 bytes, 7 at offset 0 and 9 at offset 4.
  EXPECT_EQ(sym_word(l, lit_f::size), 8);
  EXPECT_EQ(sym_ent(l, lit_f::type), t);
  ValueId at(sym_word(l, lit_f::value_index));
  EXPECT_EQ(value_word(at, 0), 7);
  EXPECT_EQ(value_word(at, 4), 9);
  // A value that is not constant leaves the constructor not constant.
  variable("n", 0x104);
  // The variable n has no constant value. The analysis accepts the constructor, and only the
  // request for its literal returns null.
  NodeId open = call("t", {lit(AST_INT_LITERAL, "7").word(), nm("n").word()});
  EXPECT_EQ(SemExpAnalyze(open, 0), 1);
  EXPECT_FALSE(SemExpGetLiteral(open, 0x700, -1));
}

TEST_F(ExprFuncRef, ExternalFunctionReference) {
  // Nothing declares ext, so the reference makes an external function, and its REAL(4) type is the
  // implicit one for a name starting with e.
  NodeId r = call("ext", {lit(AST_INT_LITERAL, "1").word()});
  EXPECT_EQ(SemExpAnalyze(r, 0), 1);
  EXPECT_EQ(kind_of_node(r), AST_FUNCTION_REF);
  EXPECT_EQ(tkr_of(r), tkr(TYPE_REAL, 4));
  // Cell 2 of the rewritten node holds the entity that the reference resolved to.
  EntityId f = EntityId(ast_cell(r.index() + 2));
  ASSERT_TRUE(f);
  EXPECT_EQ(entity_kind(f), FUNCTION_KIND);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ExprFuncRef, ProcedureThatIsNoFunction) {
  // A generic whose one specific is a subroutine resolves to it.
  EntityId gp = insert_entity(name("gp"), GENERIC_PROCEDURE_KIND, 52);
  EntityId sp = insert_entity(name("sp"), SUBROUTINE_KIND, 112);
  sym_word(sp, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE | INTERFACE_PROCEDURE);
  add_generic_specific(gp, sp);
  NodeId r = call("gp", {});
  EXPECT_EQ(SemExpAnalyze(r, 0), 1);  // reported, not erroneous
  EXPECT_EQ(only_message(), "6539 Procedure reference in an expression must be a function reference.");
  // A subroutine has no result to take a type from, so the type cell stays 0.
  EXPECT_EQ(tkr_of(r), 0);
}

TEST_F(ExprFuncRef, StatementFunctionBody) {
  variable("a", 0x204, {3});
  variable("s", 0x204);
  NodeId whole = nm("a");
  EXPECT_EQ(SemExpAnalyze(whole, 9), 1);
  // The bare name of an array is a whole-array value, which the body check refuses even though the
  // analysis accepted it.
  EXPECT_EQ(SemExpCheckStmtFuncBody(whole, 0, 60), 0);
  EXPECT_EQ(only_message(), "6093 Array language must not be used in a statement function definition.");
  NodeId scalar = nm("s");
  EXPECT_EQ(SemExpAnalyze(scalar, 0), 1);
  EXPECT_EQ(SemExpCheckStmtFuncBody(scalar, 0, 60), 1);
  // The array is the same as above, but a(2) is a scalar, so the check lets it pass.
  NodeId element = call("a", {lit(AST_INT_LITERAL, "2").word()});
  EXPECT_EQ(SemExpAnalyze(element, 0), 1);
  EXPECT_EQ(SemExpCheckStmtFuncBody(element, 0, 60), 1);
  NodeId constructor = NodeId(test_node(AST_ARRAY_CONSTRUCTOR, {0, 0, test_list({}), span(test_token("(/", IDENTIFIER_TK))}));
  // The constructor has not been analyzed, so its rejection does not depend on types filled in by
  // SemExpAnalyze.
  EXPECT_EQ(SemExpCheckStmtFuncBody(constructor, 0, 60), 0);
  // One message for the whole array and one for the constructor; the scalar and the element add
  // none.
  EXPECT_EQ(messages().size(), 2u);
}

}  // namespace
