// The operator result tables and the typing of operations.
#include <gtest/gtest.h>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/operators.h"
#include "sema_testkit.h"

namespace {

class ExprOperators : public SemaTest {
 protected:
  NodeId binary(int32_t op, NodeId l, NodeId r) {
    uint32_t o = test_node(op, {0, 0, tok("+")});
    return NodeId(test_node(AST_BINARY_OP, {0, 0, o, l.word(), r.word()}));
  }
};

TEST_F(ExprOperators, ResultTypesAndKinds) {
  struct Row {
    int32_t op;
    int lt, rt, lk, rk;
    int32_t result;
  } rows[] = {
      {AST_PLUS_OP, 1, 2, 2, 8, 0x208},    {AST_STAR_OP, 1, 1, 8, 2, 0x108},  {AST_PLUS_OP, 2, 3, 4, 8, 0x308},
      {AST_CONCAT_OP, 5, 5, 1, 2, 0},      {AST_CONCAT_OP, 5, 5, 1, 1, 0x501}, {AST_LT_OP, 3, 3, 4, 4, 0},
      {AST_EQ_OP, 3, 3, 4, 4, 0x404},      {AST_AND_OP, 4, 4, 1, 1, 0x401},   {AST_PLUS_OP, 0, 1, 0, 4, 0x900},
      {AST_ASSIGNMENT, 1, 3, 4, 8, 0x104}, {AST_ASSIGNMENT, 4, 1, 4, 4, 0},   {AST_PLUS_OP, 6, 1, 1, 4, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(SemExpOperatorResultType(r.op, r.lt, r.rt, r.lk, r.rk), r.result) << r.op << " " << r.lt << r.rt;
  file_options.log4.value = 1;
  EXPECT_EQ(SemExpOperatorResultType(AST_AND_OP, 4, 4, 1, 1), 0x404);
  EXPECT_EQ(SemExpOperatorResultType(AST_NOT_OP, 4, 4, 1, 1), 0x404);
  file_options.log4.value = 0;
  EXPECT_EQ(SemExpArithResultType(5, 1, 1, 4), ERROR_TYPE_CODE);
}

TEST_F(ExprOperators, OperationsTypedAndShapesChecked) {
  NodeId sum = binary(AST_PLUS_OP, ref(variable("i", 0x104)), ref(variable("d", 0x208)));
  EXPECT_EQ(SemExpAnalyze(sum, 0), 1);
  EXPECT_EQ(ast_cell(sum.index() + 1), tkr(TYPE_REAL, 8));
  NodeId arrays = binary(AST_PLUS_OP, ref(variable("a", 0x204, {3})), ref(variable("b", 0x204, {4})));
  EXPECT_EQ(SemExpAnalyze(arrays, 0), 0);
  EXPECT_EQ(only_message(), "6517 Shape must be (3) instead of (4).");
  NodeId mixed = binary(AST_STAR_OP, ref(variable("c", 0x204, {3})), ref(variable("s", 0x204)));
  EXPECT_EQ(SemExpAnalyze(mixed, 0), 1);
  EXPECT_EQ(ast_cell(mixed.index() + 1), tkr(TYPE_REAL, 4, 1));
  // One fault, one message: the operation over an invalid operand is quiet.
  NodeId again = binary(AST_PLUS_OP, arrays, ref(variable("t", 0x204)));
  EXPECT_EQ(SemExpAnalyze(again, 0), 0);
  EXPECT_EQ(messages().size(), 1u);
}

}  // namespace
