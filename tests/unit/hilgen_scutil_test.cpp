// The Scalarizer's HIL utilities: scalarized references, contiguity, the
// transformational-intrinsic test, extreme literals, parent links and the
// clean-up of loops of zero or one trip.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "sc_fixture.h"

namespace {
// Builds small statement trees and reads them back. Records are reached by index and cast to the
// struct of their kind, so a helper must be given a statement of the kind it casts to.
class ScUtil : public ScUnit {
 protected:
  HilStmtId assign(HilTextId lhs, HilTextId rhs) { return ScMakeAssign(lhs, rhs); }
  // DO I = lo, hi with the given body; the loop is the only statement of a
  // BLOCK's list.
  HilStmtId loop(HilDictId index, HilTextId lo, HilTextId hi, std::initializer_list<HilStmtId> body,
                 uint32_t src = SRC_KIND_F_DO) {
    HilStmtId l = hilCreateLoopStmt(src);
    auto* ls = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
    ls->IndexVar = lv(index).raw();
    ls->InitialVal = lo.raw();
    ls->FinalVal = hi.raw();
    HilStmtId b = list(l, body);
    // The loop record is looked up again after list() has run, so the pointer taken earlier is not
    // relied on across that call.
    reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()))->BodyStmts = b.raw();
    return l;
  }
  HilStmtId block_of(std::initializer_list<HilStmtId> stmts) {
    HilStmtId b = hilCreateBlockStmt(SRC_KIND_F_CONTINUE);
    // The statements are linked under the block first; only then is the first one stored as the
    // head of its list.
    HilStmtId first = list(b, stmts);
    reinterpret_cast<HilBlockStmt*>(hilStmt(b.raw()))->FirstStmt = first.raw();
    return b;
  }
  static uint32_t first_of(HilStmtId block) { return reinterpret_cast<HilBlockStmt*>(hilStmt(block.raw()))->FirstStmt; }
  // Goes from the evaluation statement to its assignment expression and takes operand 1, the
  // right-hand side.
  static HilTextId rhs_of(HilStmtId eval) {
    HilTextId a(reinterpret_cast<HilEvalStmt*>(hilStmt(eval.raw()))->EvalExpr);
    return HilTextId(hilTxOpnds(hilText(a.raw()))[1]);
  }
};

TEST_F(ScUtil, ScalarizeRefTakesTheSectionStarts) {
  HilDictId a = array("A", {10, 10});
  HilTextId j = rv(scalar("J"));
  HilTextId r = subscript(OP_R_SUBSCRIPT, a, {sec(2, 10, 2), j});
  ASSERT_EQ(t(r)->TxResultRank, 1);
  // The rewrite happens in place: A(2:10:2,J) becomes A(2,J) under the same index, and its rank
  // drops from 1 to 0.
  EXPECT_EQ(ScScalarizeRef(r), r);
  EXPECT_EQ(t(r)->TxResultRank, 0);
  EXPECT_EQ(opnd(r, 4), j);            // HIL order: J first
  EXPECT_EQ(value(opnd(r, 5)), 2);     // the section's start
  HilTextId x = rv(scalar("X"));
  EXPECT_EQ(ScScalarizeRef(x), x);
}

TEST_F(ScUtil, NonContiguousReferences) {
  HilDictId vv = array("V", {10});
  HilDictId b = array("B", {10, 10});
  HilTextId three = imm(3);
  // A stride of 2 leaves gaps, and B(2:5,:) skips six of every ten elements in a column. A result
  // of 1 only means that gaps are possible: B(:,3) gets it too, though a column's elements are
  // adjacent in Fortran.
  struct Row {
    const char* what;
    HilTextId ref;
    int non_contiguous;
  } rows[] = {
      {"V(2:5)", subscript(OP_L_SUBSCRIPT, vv, {sec(2, 5)}), 0},
      {"V(1:9:2)", subscript(OP_L_SUBSCRIPT, vv, {sec(1, 9, 2)}), 1},
      {"B(:,:)", subscript(OP_L_SUBSCRIPT, b, {sec(1, 10), sec(1, 10)}), 0},
      {"B(:,3)", subscript(OP_L_SUBSCRIPT, b, {sec(1, 10), three}), 1},
      {"B(2:5,:)", subscript(OP_L_SUBSCRIPT, b, {sec(2, 5), sec(1, 10)}), 1},
  };
  for (const Row& r : rows) EXPECT_EQ(ScMayBeNonContiguous(r.ref), r.non_contiguous) << r.what;
  // A whole assumed-shape array may be non-contiguous; a scalar never is.
  HilDictId as = array("AS", {10});
  reinterpret_cast<HilArrayDesc*>(hilDesc(v(as)->Descriptor))->Flags |= 0x8000;
  HilTextId whole = lv(as);
  // The rank is set by hand so that the reference counts as the whole array and not as a scalar.
  t(whole)->TxResultRank = 1;
  EXPECT_EQ(ScMayBeNonContiguous(whole), 1);
  EXPECT_EQ(ScMayBeNonContiguous(lv(scalar("S"))), 0);
}

TEST_F(ScUtil, TransformationalTestIsKeptInTheSideTable) {
  // The side table has to exist before the queries, which keep their answer in the entry of the
  // text.
  ScTextSideTable = hilCreateParallelTable(HIL_TABLE_TX, sizeof(ScTextSideEntry));
  HilDictId a = array("A", {10});
  HilTextId sum = intrinsic(IF_F_SUM, {lv(a)}, DT_SHORT_FLOAT, 0);
  HilTextId abs = intrinsic(IF_F_ABS, {lv(a)}, DT_SHORT_FLOAT, 1);
  EXPECT_EQ(ScIsTifCall(sum), 1);
  EXPECT_EQ(ScIsTifCall(abs), 0);
  ASSERT_NE(ScTextSide(sum), nullptr);
  EXPECT_EQ(ScTextSide(sum)->TifTested, 1u);
  // The second query answers from the table.
  ScTextSide(sum)->Flags &= (uint16_t)~SC_TX_TIF_CALL;
  // The call is still a SUM, so a 0 here can only come from the cleared flag: with TifTested set
  // the text is not examined again.
  EXPECT_EQ(ScIsTifCall(sum), 0);
}

TEST_F(ScUtil, TreeParentsAndSlots) {
  ScTextSideTable = hilCreateParallelTable(HIL_TABLE_TX, sizeof(ScTextSideEntry));
  HilTextId x = rv(scalar("X")), y = rv(scalar("Y"));
  HilTextId sum = node(OP_ADD, x, y);
  HilTextId neg = node(OP_NEG, sum);
  // For -(X + Y) the walk starts at the negation. The sum gets the negation as parent, X and Y get
  // the sum, Y's slot is its operand number 1, and the root keeps parent 0.
  ScSetTreeParents(neg);
  EXPECT_EQ(ScTextSide(sum)->Parent, neg.raw());
  EXPECT_EQ(ScTextSide(x)->Parent, sum.raw());
  EXPECT_EQ(ScTextSide(y)->Parent, sum.raw());
  EXPECT_EQ(ScTextSide(y)->Slot, 1);
  EXPECT_EQ(ScTextSide(neg)->Parent, 0u);
}

TEST_F(ScUtil, HugeLiteralsInTheTargetByteOrder) {
  HilTextId h8 = ScHugeLiteral(DT_LONG_FLOAT), n8 = ScNegHugeLiteral(DT_LONG_FLOAT);
  HilTextId h4 = ScHugeLiteral(DT_SHORT_FLOAT), h16 = ScHugeLiteral(DT_EXTENDED_FLOAT);
  // The value text's operand 0 names a literal entry, whose stored bytes are returned. They are
  // compared through memcpy into host variables, so the checks hold only if both use the same byte
  // order.
  auto bytes = [](HilTextId r) { return hilLitValue(reinterpret_cast<HilLiteral*>(hilDict(hilTxOpnds(hilText(r.raw()))[0]))); };
  double d;
  float f;
  memcpy(&d, bytes(h8), 8);
  EXPECT_EQ(d, DBL_MAX);
  memcpy(&d, bytes(n8), 8);
  EXPECT_EQ(d, -DBL_MAX);
  memcpy(&f, bytes(h4), 4);
  EXPECT_EQ(f, FLT_MAX);
  double pair[2];
  // The 16-byte value is a pair of doubles: the largest double first, then a positive tail less
  // than 1e-15 of it.
  memcpy(pair, bytes(h16), 16);
  EXPECT_EQ(pair[0], DBL_MAX);
  EXPECT_GT(pair[1], 0);
  EXPECT_LT(pair[1], DBL_MAX * 1e-15);
  EXPECT_EQ(op(h8), OP_R_VAL);
  EXPECT_EQ(t(h8)->TxResultType, DT_LONG_FLOAT);
}

TEST_F(ScUtil, OneTripLoopBecomesItsBodyWithTheIndexReplaced) {
  HilDictId i = scalar("I"), x = scalar("X");
  HilStmtId body = assign(lv(x), rv(i));
  HilStmtId l = loop(i, imm(5), imm(5), {body});
  HilStmtId blk = block_of({l});
  ScRemoveTrivialLoops(blk, HilStmtId());
  // The loop's own body statement moves up into the block; it is not copied, so its index stays
  // valid.
  EXPECT_EQ(first_of(blk), body.raw());
  EXPECT_EQ(op(rhs_of(body)), OP_IMMEDIATE);
  EXPECT_EQ(value(rhs_of(body)), 5);
  // The spliced statement must still be followed by an EXIT statement, which ends every list
  // FindParent can walk.
  EXPECT_EQ(hilStmt(hilStmt(body.raw())->StNext)->STMT_KIND, STMT_KIND_EXIT);
}

TEST_F(ScUtil, ZeroTripAndEmptyLoopsGoDoWhileStays) {
  HilDictId i = scalar("I"), x = scalar("X");
  HilStmtId keep = assign(lv(x), imm(1));
  // From 5 to 4 there is no trip, so the loop goes together with its body. The next loop goes
  // because its body is empty, even though N is unknown.
  HilStmtId zero = loop(i, imm(5), imm(4), {assign(lv(x), rv(i))});
  HilStmtId empty = loop(i, imm(1), rv(scalar("N")), {});
  // It has the same bounds, 5 and 4, as the loop that is removed, so only its source kind keeps
  // it.
  HilStmtId dowhile = loop(i, imm(5), imm(4), {assign(lv(x), imm(2))}, SRC_KIND_F_DO_WHILE);
  // The two loops to be removed come first, so their removal must also move the block's head to
  // keep and clear its back link.
  HilStmtId blk = block_of({zero, empty, keep, dowhile});
  ScRemoveTrivialLoops(blk, HilStmtId());
  EXPECT_EQ(first_of(blk), keep.raw());
  EXPECT_EQ(hilStmt(keep.raw())->StPrev, 0u);
  EXPECT_EQ(hilStmt(keep.raw())->StNext, dowhile.raw());
}

TEST_F(ScUtil, FindParentOfALoopBodyStatement) {
  HilDictId i = scalar("I"), x = scalar("X");
  HilStmtId body = assign(lv(x), rv(i));
  HilStmtId l = loop(i, imm(1), rv(scalar("N")), {body});
  EXPECT_EQ(FindParent(body), l);
  EXPECT_EQ(FindParent(HilStmtId()), HilStmtId());
  testing::internal::CaptureStderr();
  // This assignment was never put on a list, so there is no closing exit statement to lead to a
  // parent; the call reports that and returns null.
  HilStmtId lone = assign(lv(x), imm(0));
  EXPECT_EQ(FindParent(lone), HilStmtId());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Last statement in list is not exit statement"), std::string::npos);
}

TEST_F(ScUtil, InsertListBeforeTheFirstStatementOfALoopBody) {
  HilDictId i = scalar("I"), x = scalar("X");
  HilStmtId body = assign(lv(x), rv(i));
  HilStmtId l = loop(i, imm(1), rv(scalar("N")), {body});
  HilStmtId a = assign(lv(x), imm(1)), b = assign(lv(x), imm(2));
  // Only the first statement is passed with a null last one, so b is reached through this link.
  hilLinkStmts(a, b);
  ScInsertListBefore(body, a, HilStmtId());
  auto* ls = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
  // The body was the loop's first statement, so besides the neighbour links the loop's own head
  // must change to a.
  EXPECT_EQ(ls->BodyStmts, a.raw());
  EXPECT_EQ(hilStmt(b.raw())->StNext, body.raw());
  EXPECT_EQ(hilStmt(body.raw())->StPrev, b.raw());
}

TEST_F(ScUtil, ConstructorsOfNotAndAssignments) {
  HilDictId l = scalar("L", DT_LONG_LOGICAL, 4);
  HilTextId n = ScMakeNot(rv(l));
  EXPECT_EQ(op(n), OP_NOT);
  // NOT takes the type of its operand, here the 4-byte logical.
  EXPECT_EQ(t(n)->TxResultType, DT_LONG_LOGICAL);
  HilStmtId s = ScAssignLogical(lv(l), 1);
  auto* e = reinterpret_cast<HilEvalStmt*>(hilStmt(s.raw()));
  EXPECT_EQ(e->h.SRC_KIND, SRC_KIND_F_ASSIGNMENT);
  HilTextId a(e->EvalExpr);
  EXPECT_EQ(op(a), OP_ASSIGN);
  EXPECT_EQ(t(a)->TxResultType, DT_LONG_LOGICAL);
  EXPECT_EQ(t(opnd(a, 1))->TxResultType, DT_LONG_LOGICAL);
  EXPECT_EQ(ScGetIntrinsicId(intrinsic(IF_F_SIZE, {}, DT_LONG_INTEGER, 0)), (uint32_t)IF_F_SIZE);
  // Repeated calls give the same entry for the SIZE function, so callers can compare or reuse it.
  EXPECT_EQ(ScSizeFunc(), ScSizeFunc());
}
}  // namespace
