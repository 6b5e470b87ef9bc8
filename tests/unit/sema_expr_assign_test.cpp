// Assignment and pointer assignment: ranks, shapes, kinds, attributes.
#include <gtest/gtest.h>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "sema/expr/assign.h"
#include "sema_testkit.h"

namespace {

class ExprAssign : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    // Uses up the start of the value table, so that no literal made by a test has value index 0.
    get_value_table_space(4);
  }
  // The value lives in the value table through the literal entity. The token text is "1" whatever
  // the value, so only the table can be relied on.
  NodeId int_lit(int32_t value) {
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, value);
    EntityId l = create_literal(0, 0x104, at, 4);
    return NodeId(test_node(AST_INT_LITERAL, {tkr(1, 4), l.v, tok("1"), 0}));
  }
  // The operator node has to match the statement kind, so it is chosen from the same argument;
  // both kinds carry the same "=" token.
  NodeId stmt(int32_t kind, NodeId var, NodeId expr) {
    uint32_t op = test_node(kind == AST_ASSIGNMENT_STMT ? AST_ASSIGNMENT : AST_POINTER_ASSIGNMENT, {0, 0, tok("=")});
    return NodeId(test_node(kind, {0, var.word(), static_cast<int64_t>(op), expr.word(), 0}));
  }
  // Returns the checker's answer as it is: 1 when the assignment is accepted and 0 when it is
  // refused.
  int32_t assign(NodeId var, NodeId expr) { return SemExpAssignment(stmt(AST_ASSIGNMENT_STMT, var, expr)); }
  int32_t point(NodeId var, NodeId expr) { return SemExpPointerAssignment(stmt(AST_POINTER_ASSIGNMENT_STMT, var, expr)); }
};

TEST_F(ExprAssign, RanksAndShapes) {
  EntityId a = variable("a", 0x204, {3}), b = variable("b", 0x204, {4}), x = variable("x", 0x204);
  EntityId c = variable("c", 0x204, {3, 2});
  EXPECT_EQ(assign(ref(a), ref(b)), 0);
  EXPECT_EQ(only_message(), "6517 Shape must be (3) instead of (4).");
  EXPECT_EQ(assign(ref(x), ref(a)), 0);
  EXPECT_EQ(messages().back().text, "Rank must be 0(scalar) instead of 1.");
  // Rank 1 is assigned to rank 2, so the ranks are at fault here although the first extents agree
  // at 3.
  EXPECT_EQ(assign(ref(c), ref(variable("i", 0x104, {3}))), 0);
  EXPECT_EQ(messages().back().number, 6506);
  EXPECT_EQ(assign(ref(a), ref(variable("s", 0x104))), 1);  // a scalar to an array
  // REAL to LOGICAL converts with the operator typing's error (6031).
  EXPECT_EQ(assign(ref(variable("l", 0x404)), ref(variable("r", 0x204))), 1);
  // The call above still returned 1, so a logged message does not by itself mean a refusal.
  EXPECT_EQ(messages().back().number, 6031);
  EXPECT_EQ(messages().back().text, "Type must be LOGICAL instead of REAL.");
  // Shape, two ranks and one type: the scalar assigned to an array added nothing.
  EXPECT_EQ(messages().size(), 4u);
  EntityId n = variable("n", 0x104, {}, IS_CONSTANT | INITIALIZED);
  EXPECT_EQ(assign(ref(n), int_lit(4)), 0);
  EXPECT_EQ(messages().back().text, "Must be a variable instead of a named constant.");
}

TEST_F(ExprAssign, PointerAssignments) {
  EntityId p = variable("p", 0x204, {-1}, POINTER_OBJECT);
  EntityId t = variable("t", 0x204, {10}, TARGET_OBJECT);
  EntityId q = variable("q", 0x208, {}, POINTER_OBJECT);
  EntityId u = variable("u", 0x204, {}, TARGET_OBJECT);
  // Both sides are scalar REALs with the right attributes, so only the kinds, 8 and 4, differ.
  EXPECT_EQ(point(ref(q), ref(u)), 0);
  EXPECT_EQ(only_message(), "6499 Kind must be 4 instead of 8.");
  // The pointer's extent is given as -1, and a target of 10 elements is accepted without a shape
  // message.
  EXPECT_EQ(point(ref(p), ref(t)), 1);
  // Same type and extent as t but without TARGET_OBJECT, which is the one reason for the refusal.
  EXPECT_EQ(point(ref(p), ref(variable("plain", 0x204, {10}))), 0);
  EXPECT_EQ(messages().back().number, 6122);
  // Here the left side lacks POINTER_OBJECT, while the target is the one accepted above.
  EXPECT_EQ(point(ref(variable("np", 0x204, {10})), ref(t)), 0);
  EXPECT_EQ(messages().back().number, 6121);
  // A vector subscript on the target: the section is typed beforehand.
  NodeId v = NodeId(test_node(AST_ARRAY_CONSTRUCTOR,
                                {tkr(1, 4, 1), 0, test_list({}), test_node(AST_SPAN, {tok("(/"), tok("/)")})}));
  NodeId tref = ref(t);
  // The subscript is a rank 1 array constructor, which makes this a vector subscript and not a
  // regular section.
  NodeId section = NodeId(test_node(AST_SUBSCRIPTED_REF, {tkr(2, 4, 1), t.v, tref.word(), test_list({v.word()}), 0}));
  EXPECT_EQ(point(ref(p), section), 0);
  EXPECT_EQ(messages().back().number, 6123);
  // The triplet 1:10:2 also selects a rank 1 section, but with a regular stride, and a pointer may
  // be set to it.
  NodeId triplet = NodeId(test_node(AST_SUBSCRIPT_TRIPLET, {int_lit(1).word(), int_lit(10).word(), int_lit(2).word(), 0}));
  NodeId strided =
      NodeId(test_node(AST_SUBSCRIPTED_REF, {tkr(2, 4, 1), t.v, ref(t).word(), test_list({triplet.word()}), 0}));
  EXPECT_EQ(point(ref(p), strided), 1);
  // The four refusals each logged one message and the two accepted assignments none.
  EXPECT_EQ(messages().size(), 4u);
}

TEST_F(ExprAssign, ValuesForEntities) {
  EntityId a = variable("a", 0x104, {3});
  NodeId b = ref(variable("b", 0x104, {4}));
  // Writes type 1, kind 4 and rank 1 into the reference's first operand cell by hand, so the check
  // sees an array of INTEGER(4).
  ast_cell(b.index() + 1) = static_cast<int32_t>(tkr(1, 4, 1));
  EXPECT_EQ(SemExpCheckValueForEntity(b, a, 0, 4), 0);
  EXPECT_EQ(only_message(), "6517 Shape must be (3) instead of (4).");
  // A scalar value suits an entity of any shape, so the extent of 3 is not compared.
  EXPECT_EQ(SemExpCheckValueForEntity(int_lit(1), a, 0, 4), 1);
}

}  // namespace
