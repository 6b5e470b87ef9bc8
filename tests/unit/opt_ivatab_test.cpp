// The subscript-table registry and its records, the list of loops that
// enclose a loop-tree node, and the Analyzer's tables that the Scalarizer's
// driver makes or writes.
#include "opt/analyze/analyze.h"
#include "opt/analyze/ivatab.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"

#include "scalar_fixture.h"

namespace {

using IvaTab = ScUnit;

// Slot 0 is never handed out, so Count starts at 1 and is both the next free index and one past
// the last table. The 500 starting slots therefore hold 499 tables, with indexes 1 to 499, and the
// table that gets index 500 forces the first growth.
TEST_F(IvaTab, TheRegistryNumbersFromOneAndGrowsByFiveHundred) {
  SubscriptRegistryReset();
  EXPECT_EQ(SubscriptTableRegistry.Count, 1);
  EXPECT_EQ(SubscriptTableRegistry.Capacity, 500);
  SA_TABLE* first = NewSubscriptTable(1, 1);
  EXPECT_EQ(SubscriptTableRegistry.Count - 1, 1);
  EXPECT_EQ(SubscriptTableAt(1), first);
  EXPECT_EQ(SubscriptTableAt(0), nullptr);
  EXPECT_EQ(SubscriptTableAt(2), nullptr);
  // This makes 498 more tables, indexes 2 to 499, and brings Count to 500, equal to the capacity.
  // Growth waits for the next request, so the capacity is still 500 here.
  for (int i = 2; i < 500; ++i) NewSubscriptTable(1, 0);
  EXPECT_EQ(SubscriptTableRegistry.Capacity, 500);
  NewSubscriptTable(1, 0);  // index 500
  EXPECT_EQ(SubscriptTableRegistry.Capacity, 1000);
  for (int i = 501; i < 1000; ++i) NewSubscriptTable(1, 0);
  EXPECT_EQ(SubscriptTableRegistry.Capacity, 1000);
  SA_TABLE* t1000 = NewSubscriptTable(2, 3);
  EXPECT_EQ(SubscriptTableRegistry.Capacity, 1500);
  EXPECT_EQ(SubscriptTableAt(1000), t1000);
  EXPECT_EQ(SubscriptTableAt(1), first);  // indexes never change
  SubscriptRegistryRelease();
  EXPECT_EQ(SubscriptTableAt(1), nullptr);
}

TEST_F(IvaTab, ATableIsOneZeroBlockOfRowsAndLoopWords) {
  SubscriptRegistryReset();
  SA_TABLE* t = NewSubscriptTable(2, 3);
  EXPECT_EQ(t->Dims, 2);
  EXPECT_EQ(t->Loops, 3);
  // A row has one term for each loop and one for the constant, so 3 loops give a stride of 4.
  EXPECT_EQ(t->Rows[1] - t->Rows[0], 4);
  EXPECT_EQ(reinterpret_cast<char*>(t->LoopBounds), reinterpret_cast<char*>(t->Rows[1] + 4));
  // The fields are ORed together, so one comparison fails if any of them has a bit set. The inner
  // loop runs to c == 3 to take in the constant term.
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c <= 3; ++c) EXPECT_EQ(t->Rows[k][c].Coef | (int32_t)t->Rows[k][c].Sym | t->Rows[k][c].Flags, 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(t->LoopBounds[c], nullptr);
  // Over no loops: rows of one term (the constant) and no loop words.
  SA_TABLE* z = NewSubscriptTable(3, 0);
  EXPECT_EQ(z->Rows[1] - z->Rows[0], 1);
  EXPECT_EQ(reinterpret_cast<char*>(z->LoopBounds), reinterpret_cast<char*>(z->Rows[2] + 1));
  LBA_TABLE* b = IVANewBounds(2);
  EXPECT_EQ(b->Loops, 2);
  EXPECT_EQ(b->Upper - b->Lower, 3);
  EXPECT_EQ(reinterpret_cast<char*>(b->Lower), reinterpret_cast<char*>(b) + sizeof(LBA_TABLE));
  EXPECT_EQ(b->MinV | b->MaxV | (int32_t)b->MinE | (int32_t)b->MaxE | b->Flags, 0);
  SubscriptRegistryRelease();
}

// Builds root, outer, inner and leaf by hand and asks for the loops around the leaf. The root
// carries INODE_LOOP as well, so it is left out because of its place in the tree and not for want
// of the flag.
TEST_F(IvaTab, EnclosingLoopsComeOutermostFirstWithoutTheRoot) {
  SubscriptRegistryReset();
  HilDictId i = scalar("I"), j = scalar("J");
  TREE* tree = TreeCreate(LT_ASTI);
  auto* root = reinterpret_cast<INODE*>(TreeNewNode(tree, sizeof(INODE)));
  root->Flags = INODE_LOOP;
  auto* outer = reinterpret_cast<INODE*>(TreeAddChildren(tree, &root->Links, 1, sizeof(INODE)));
  outer->Flags = INODE_LOOP;
  outer->CounterRef = lv(i).raw();
  auto* inner = reinterpret_cast<INODE*>(TreeAddChildren(tree, &outer->Links, 1, sizeof(INODE)));
  inner->Flags = INODE_LOOP;
  inner->CounterRef = lv(j).raw();
  TREE_NODE* leaf = TreeAddChildren(tree, &inner->Links, 1, sizeof(INODE));
  LINKED_LIST* l = IVAEnclosingLoops(tree, leaf);
  ASSERT_EQ(LnkListCount(l), 2);
  auto* a = reinterpret_cast<IVA_LOOP_NODE*>(LnkListFirst(l));
  // The list is linked through the Links member, so the casts back to IVA_LOOP_NODE need Links to
  // be the first member.
  auto* b = reinterpret_cast<IVA_LOOP_NODE*>(LnkListNext(l, &a->Links));
  EXPECT_EQ(a->Loop, outer);
  EXPECT_EQ(a->Level, 0);
  EXPECT_EQ(a->Counter, i.raw());
  EXPECT_EQ(b->Loop, inner);
  EXPECT_EQ(b->Level, 1);
  EXPECT_EQ(b->Counter, j.raw());
  // The node itself is not counted: the inner loop has one enclosing loop.
  EXPECT_EQ(LnkListCount(IVAEnclosingLoops(tree, &inner->Links)), 1);
  EXPECT_EQ(LnkListCount(IVAEnclosingLoops(tree, &outer->Links)), 0);
  TreeFree(tree);
  SubscriptRegistryRelease();
}

TEST_F(IvaTab, ASectionGetsARegisteredTableWithItsLoopBounds) {
  HilDictId n = scalar("N");
  HilDictId a = array("A", {{1, 0, n}, {1, 20}});
  begin({a, n});
  finish();
  ScSaReset(true);
  // a(2:n, 3): one scalarization loop over position 1 (dimension 1).
  HilTextId r = sub(OP_R_SUBSCRIPT, a, {sec(imm(2), rv(n)), imm(3)});
  // Operand 2 of the subscript text is where ScSA stores the registry index. It is filled with all
  // ones first, so the lookup below succeeds only if ScSA has written it.
  hilTxOpnds(hilText(r.raw()))[2] = 0xFFFFFFFFu;
  ScSA(r);
  ScSaTable* tb = ScSaTableOf(r);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(SubscriptTableAt((int32_t)hilTxOpnds(hilText(r.raw()))[2]), tb);
  EXPECT_EQ(tb->RefText, r.raw());
  EXPECT_EQ(tb->Dims, 2);
  EXPECT_EQ(tb->Loops, 1);
  EXPECT_EQ(tb->TableFlags & (SAT_SECTION | SAT_NOT_ANALYZABLE), SAT_SECTION | SAT_NOT_ANALYZABLE);
  EXPECT_EQ(tb->Rows[0][1].Coef, 3);  // position 0 is dimension 2
  // Column 0 multiplies the loop counter and column 1 is the constant. The counter starts at 1, so
  // 2:n with step 1 becomes 1 * counter + 1, which gives 2 on the first pass.
  EXPECT_EQ(tb->Rows[1][0].Coef, 1);  // the step
  EXPECT_EQ(tb->Rows[1][1].Coef, 1);  // start - step
  ASSERT_EQ(ScSaNumSections(tb), 1);
  EXPECT_EQ(ScSaSectionAt(tb, 0).Pos, 1);
  auto* b = static_cast<LBA_TABLE*>(tb->LoopBounds[0]);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Lower[0].Coef, 1);
  EXPECT_EQ(b->MinV, 1);
  // The extent n - 1 is not a constant: the upper bound is symbolic.
  EXPECT_NE(b->MaxE, 0u);
  EXPECT_EQ(b->Upper[0].Sym, b->MaxE);
  EXPECT_TRUE(b->Flags & LBA_MAX_VARIES);
  ScSaReset(false);
  EXPECT_EQ(ScSaTableOf(r), nullptr);
}

TEST_F(IvaTab, TheDriverMakesTheTreeHeightTableAboveLevelThree) {
  HilDictId a = array("A", {{1, 10}}), b = array("B", {{1, 10}});
  begin();
  assign(whole(OP_L_VAL, a), whole(OP_R_VAL, b));
  finish();
  // The level outlives this test, so it is saved here and put back at the end.
  int32_t saved = scopt::level();
  for (int32_t level : {3, 4}) {
    scopt::set_level(level);
    ScDriver(HilStmtId(hilComP->FirstStmt), HilStmtId(), 1, 0);
    EXPECT_EQ(TreeHeightTable != nullptr, level >= 4) << level;
    if (TreeHeightTable) {
      EXPECT_EQ(TreeHeightTable->ElementSize, 4u);
    }
    // The call above opens the unit and leaves the table in place. This one, with no statements
    // and a last argument of 1, closes it and takes the table down.
    ScDriver(HilStmtId(), HilStmtId(), 0, 1);
    EXPECT_EQ(TreeHeightTable, nullptr);
    ScReleaseSideTables();
  }
  scopt::set_level(saved);
}

TEST_F(IvaTab, ALoopTheScalarizerMakesRecordsItsSourceInTheStatementTable) {
  HilDictId a = array("A", {{1, 10}}), b = array("B", {{1, 10}});
  begin();
  assign(sub(OP_L_SUBSCRIPT, a, {sec(2, 10)}), sub(OP_R_SUBSCRIPT, b, {sec(1, 9)}));
  finish();
  // The table has to exist before run(), because the records are written while the loop is being
  // made.
  AnState.StmtTable = hilCreateParallelTable(HIL_TABLE_ST, sizeof(StmtInfo));
  EXPECT_EQ(run(), 0);
  int loops = 0;
  for (uint32_t s = hilComP->FirstStmt; s; s = hilStmt(s)->StNext) {
    if (hilStmt(s)->STMT_KIND != STMT_KIND_LOOP) continue;
    ++loops;
    StmtInfo* si = AnStmtInfo(HilStmtId(s));
    ASSERT_NE(si, nullptr);
    EXPECT_NE(si->ScalarizerWord, 0u);
    EXPECT_EQ(si->TransformerWord | si->Block | si->CfgNode, 0u);
  }
  EXPECT_EQ(loops, 1);
  hilDestroyParallelTable(HIL_TABLE_ST, AnState.StmtTable);
  // AnStmtInfo goes by this pointer, so it is cleared once the table is destroyed. A stale value
  // would send later lookups into released storage.
  AnState.StmtTable = nullptr;
  ScReleaseSideTables();
  // Without the table nothing is written and nothing fails.
  EXPECT_EQ(AnStmtInfo(HilStmtId(hilComP->FirstStmt)), nullptr);
}

TEST_F(IvaTab, SumMarksItsLoopAndUpdateAsAReduction) {
  HilDictId a = array("A", {{1, 10}}), x = scalar("X", DT_SHORT_FLOAT);
  begin();
  assign(lv(x), intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {whole(OP_R_VAL, a), HilTextId(), HilTextId()}));
  finish();
  AnState.StmtTable = hilCreateParallelTable(HIL_TABLE_ST, sizeof(StmtInfo));
  EXPECT_EQ(run(), 0);
  int loops = 0;
  for (uint32_t s = hilComP->FirstStmt; s; s = hilStmt(s)->StNext) {
    if (hilStmt(s)->STMT_KIND != STMT_KIND_LOOP) {
      EXPECT_FALSE(AnStmtInfo(HilStmtId(s))->Flags & SI_REDUCTION) << s;
      continue;
    }
    ++loops;
    EXPECT_TRUE(AnStmtInfo(HilStmtId(s))->Flags & SI_REDUCTION);
    // The walk follows StNext and does not enter loop bodies, so the update statement is reached
    // through BodyStmts.
    HilStmtId upd(reinterpret_cast<HilLoopStmt*>(hilStmt(s))->BodyStmts);
    EXPECT_TRUE(AnStmtInfo(upd)->Flags & SI_REDUCTION);
  }
  EXPECT_EQ(loops, 1);
  hilDestroyParallelTable(HIL_TABLE_ST, AnState.StmtTable);
  AnState.StmtTable = nullptr;
  ScReleaseSideTables();
}

}  // namespace
