// Code Augmentation over whole units: the entry prologue, stack save and
// restore, functions made subroutines, jumps to the next statement,
// short-circuit conditions and the check after the walk.
#include <algorithm>
#include <cstdio>

#include "augment_fixture.h"
#include "support/trace.h"

class AugWalk : public AugUnit {
 protected:
  uint32_t ret() { return hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, HilStmtId(enter_ ? enter_ : 0)).raw(); }
  uint32_t label() { return hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw(); }
  // Builds an IF with one case, whose target is taken when the condition is true. DefaultStmt is
  // the false target; left at 0, a false condition falls through to the next statement.
  uint32_t iff(uint32_t cond, uint32_t target, uint32_t src = SRC_KIND_F_IF_LOGICAL) {
    uint32_t s = hilCreateFlowStmt(src, HilTextId(cond), 1).raw();
    HilCase& c = hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(s)))[0];
    c.CHOICE_KIND = CHOICE_KIND_EQ;
    c.TargetStmt = target;
    return s;
  }
  // A GOTO has neither a condition nor cases, so its target sits in DefaultStmt. The helper
  // target() reads the first case and must not be used on it.
  uint32_t go(uint32_t target) {
    uint32_t s = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0).raw();
    reinterpret_cast<HilFlowStmt*>(hilStmt(s))->DefaultStmt = target;
    return s;
  }
  uint32_t cmp(uint32_t op, uint32_t a, uint32_t b) { return Mk2(op, DT_LONG_LOGICAL, ref(a), ref(b)); }
  void set_proc_flags(uint32_t f) { AProcDesc(proc_)->Flags |= f; }
  // A RETURN made before build() cannot know the ENTER statement, so its StartStmt is filled in
  // here. Call it after build() and before AugmentUnit(); it reaches just the statements linked
  // into the main list.
  void fix_exits() {
    for (uint32_t s : list_of(hilComP->FirstStmt))
      if (hilStmt(s)->STMT_KIND == STMT_KIND_EXIT) reinterpret_cast<HilExitStmt*>(hilStmt(s))->StartStmt = enter_;
  }
  HilFlowStmt* flow(uint32_t s) { return reinterpret_cast<HilFlowStmt*>(hilStmt(s)); }
  uint32_t target(uint32_t s) { return hilFlowCases(flow(s))[0].TargetStmt; }
  uint32_t kind(uint32_t s) { return hilStmt(s)->STMT_KIND; }
};

TEST_F(AugWalk, UnitWithNothingToLowerKeepsItsDictionary) {
  build({cont()});
  // NextIndex grows with each new dictionary entry, so an equal value before and after shows that
  // the run created no temporaries or descriptors.
  int32_t before = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  EXPECT_EQ(AugmentUnit(), 0);
  EXPECT_EQ(hilComP->Tables[HIL_TABLE_DI].NextIndex, before);
}

// The unit has two RETURNs and an END straight after the second. Control cannot fall into that
// END, so two restores are expected for three exits, while the single save stands in the ENTER
// statement's own list and not in the main one.
TEST_F(AugWalk, AutomaticArraySavesOnceAndRestoresBeforeEachReturn) {
  set_proc_flags(HP_HAS_AUTO_ARRAY);
  uint32_t r1 = hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, HilStmtId()).raw();
  uint32_t c = cont();
  uint32_t r2 = hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, HilStmtId()).raw();
  build({c, r1, cont(), r2});
  fix_exits();
  EXPECT_EQ(AugmentUnit(), 0);
  auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(enter_));
  ASSERT_NE(e->InitStmtList, 0u);
  uint32_t save = reinterpret_cast<HilEvalStmt*>(hilStmt(e->InitStmtList))->EvalExpr;
  EXPECT_EQ(AOpc(save), OP_SAVE_STACK_STATUS);
  EXPECT_EQ(list_of(e->InitStmtList).size(), 1u);
  int restores = 0;
  uint32_t prev = 0;
  for (uint32_t s : list_of(hilComP->FirstStmt)) {
    if (kind(s) == STMT_KIND_EVAL && AOpc(reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr) == OP_RESTORE_STACK_STATUS) {
      restores++;
      // A restore counts as well placed only when the RETURN follows it directly; a statement
      // between them could still use the released stack.
      uint32_t next = hilStmt(s)->StNext;
      EXPECT_TRUE(next == r1 || next == r2);
    }
    prev = s;
  }
  // After the loop prev is the last statement, which has to be the END still.
  EXPECT_EQ(prev, end_);
  EXPECT_EQ(restores, 2);  // none before the END that follows a RETURN
}

// The counterpart of the test above: here control falls from an ordinary statement into END, which
// then acts as a return and needs its own restore.
TEST_F(AugWalk, EndAfterAnotherStatementRestoresToo) {
  set_proc_flags(HP_HAS_AUTO_ARRAY);
  build({cont()});
  AugmentUnit();
  uint32_t before_end = hilStmt(end_)->StPrev;
  ASSERT_EQ(kind(before_end), STMT_KIND_EVAL);
  EXPECT_EQ(AOpc(reinterpret_cast<HilEvalStmt*>(hilStmt(before_end))->EvalExpr), OP_RESTORE_STACK_STATUS);
}

// The GOTO stands directly before its target and goes away. The IF jumps back to l1 when true and
// so must stay; only its false target, the label right after it, is redundant and becomes 0, which
// means falling through.
TEST_F(AugWalk, JumpToTheNextStatementGoesAndAnIfLosesItsDefault) {
  uint32_t a = var("a", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t b = var("b", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t l1 = label(), l2 = label();
  uint32_t g = go(l1);
  uint32_t i = iff(cmp(OP_LT, a, b), l1);
  flow(i)->DefaultStmt = l2;
  build({g, l1, i, l2});
  AugmentUnit();
  auto stmts = list_of(hilComP->FirstStmt);
  EXPECT_EQ(std::count(stmts.begin(), stmts.end(), g), 0);
  EXPECT_EQ(flow(i)->DefaultStmt, 0u);
  EXPECT_EQ(std::count(stmts.begin(), stmts.end(), i), 1);
}

// For the first IF, .NOT. (a < b) becomes a >= b with both targets unchanged. For the second, a <
// b is kept and the targets swap: with a = 1 and b = 2 the comparison holds and leads to the new
// label before `after`, just where the false negation would have fallen through.
TEST_F(AugWalk, NegationOfAComparisonMakesNoBranch) {
  uint32_t a = var("a", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t b = var("b", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t far = label(), other = label();
  // With a false target elsewhere the IF tests the complement.
  uint32_t i = iff(Mk1(OP_NOT, DT_LONG_LOGICAL, cmp(OP_LT, a, b)), far);
  flow(i)->DefaultStmt = other;
  // With the false target right after it, the comparison stays and the
  // targets change places.
  uint32_t j = iff(Mk1(OP_NOT, DT_LONG_LOGICAL, cmp(OP_LT, a, b)), far);
  uint32_t after = cont();
  build({i, cont(), other, j, after, far});
  // Counted before the run so that the check below catches an extra branch as well as an extra
  // label.
  size_t before = list_of(hilComP->FirstStmt).size();
  AugmentUnit();
  EXPECT_EQ(list_of(hilComP->FirstStmt).size(), before + 1);  // the label in front of `after`
  EXPECT_EQ(AOpc(flow(i)->FlowExpr), OP_GE);
  EXPECT_EQ(target(i), far);
  EXPECT_EQ(flow(i)->DefaultStmt, other);
  EXPECT_EQ(AOpc(flow(j)->FlowExpr), OP_LT);
  EXPECT_EQ(flow(j)->DefaultStmt, far);
  uint32_t l = target(j);
  EXPECT_EQ(kind(l), STMT_KIND_LABEL);
  EXPECT_EQ(hilStmt(l)->StNext, after);
}

// Traced with z = 0 and ten = 10: n = 0 satisfies n <= 0, so the first branch goes to the false
// label and the assignment runs. n = 5 fails both complements and takes the IF's default to label
// 10. The right operand is tested only if the left one is true.
TEST_F(AugWalk, ConjunctionTestsEachComplementToTheFalseTarget) {
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t z = var("z", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t ten = var("ten", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t l10 = label();
  uint32_t assign = MkAssignStmt(ref(n, OP_L_VAL), ref(z), DT_LONG_INTEGER);
  uint32_t i = iff(Mk2(OP_AND, DT_LONG_LOGICAL, cmp(OP_GT, n, z), cmp(OP_LT, n, ten)), l10);
  build({i, assign, l10});
  AugmentUnit();
  auto stmts = list_of(hilComP->FirstStmt);
  // ENTER, branch on n <= 0 to the false target, its label, the IF on n >= 10,
  // the false target's label, the assignment, 10, END.
  ASSERT_EQ(stmts.size(), 8u);
  uint32_t br = stmts[1];
  EXPECT_EQ(kind(br), STMT_KIND_FLOW);
  EXPECT_EQ(AOpc(flow(br)->FlowExpr), OP_LE);
  uint32_t false_label = stmts[4];
  EXPECT_EQ(kind(false_label), STMT_KIND_LABEL);
  EXPECT_EQ(target(br), false_label);
  EXPECT_EQ(kind(stmts[2]), STMT_KIND_LABEL);
  EXPECT_EQ(stmts[3], i);
  EXPECT_EQ(AOpc(flow(i)->FlowExpr), OP_GE);
  // Both tests share one false label. The original IF had no false target of its own, so the label
  // is placed before the assignment it used to fall into.
  EXPECT_EQ(target(i), false_label);
  EXPECT_EQ(flow(i)->DefaultStmt, l10);
  EXPECT_EQ(stmts[5], assign);
}

// With .OR. a true left operand already decides the result, so it is tested as it stands and leads
// to the true target; b is reached only when a is false.
TEST_F(AugWalk, DisjunctionTestsItsLeftOperandUnchangedToTheTrueTarget) {
  uint32_t a = var("a", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t b = var("b", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t l10 = label();
  uint32_t i = iff(Mk2(OP_OR, DT_LONG_LOGICAL, ref(a), ref(b)), l10);
  build({i, cont(), l10});
  AugmentUnit();
  auto stmts = list_of(hilComP->FirstStmt);
  uint32_t br = stmts[1];
  // The new branch has to come ahead of the original IF statement, which is reused for the right
  // operand.
  ASSERT_NE(br, i);
  EXPECT_EQ(AOpc(flow(br)->FlowExpr), OP_R_VAL);
  EXPECT_EQ(AOp(flow(br)->FlowExpr)[0], a);
  EXPECT_EQ(target(br), l10);
  // The IF tests b, which is no comparison: unchanged, to the true target,
  // else to the label in front of the false target.
  EXPECT_EQ(AOp(flow(i)->FlowExpr)[0], b);
  EXPECT_EQ(target(i), l10);
  uint32_t d = flow(i)->DefaultStmt;
  EXPECT_EQ(kind(d), STMT_KIND_LABEL);
  EXPECT_EQ(kind(hilStmt(d)->StNext), STMT_KIND_NULL);
}

TEST_F(AugWalk, StructuredIfElseIsFlattenedWithAJoinLabel) {
  uint32_t a = var("a", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t b = var("b", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t x = var("x", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t then1 = MkAssignStmt(ref(x, OP_L_VAL), IntImm(1), DT_LONG_INTEGER);
  uint32_t else1 = MkAssignStmt(ref(x, OP_L_VAL), IntImm(2), DT_LONG_INTEGER);
  // In a structured IF the case target and DefaultStmt point at the heads of separate statement
  // lists. These lists are not handed to build(), so they reach the main list only through the
  // flattening.
  uint32_t i = iff(Mk2(OP_AND, DT_LONG_LOGICAL, ref(a), ref(b)), then1, SRC_KIND_F_IF_BLOCK);
  flow(i)->Flags |= HF_IS_STRUCTURED;
  flow(i)->DefaultStmt = else1;
  // Each branch list ends in an exit that names the IF it leaves. Flattening has to replace these
  // exits, since the IF is no longer structured afterwards.
  uint32_t lt = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, HilStmtId(i)).raw();
  uint32_t le = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, HilStmtId(i)).raw();
  hilLinkStmts(HilStmtId(then1), HilStmtId(lt));
  hilLinkStmts(HilStmtId(else1), HilStmtId(le));
  uint32_t after = cont();
  build({i, after});
  AugmentUnit();
  EXPECT_FALSE(flow(i)->Flags & HF_IS_STRUCTURED);
  auto stmts = list_of(hilComP->FirstStmt);
  // Gives the position in the main list, or the list's size when the statement is absent, which is
  // why both branches are first checked to be below that size.
  auto at = [&](uint32_t s) { return std::find(stmts.begin(), stmts.end(), s) - stmts.begin(); };
  ASSERT_LT((size_t)at(then1), stmts.size());
  ASSERT_LT((size_t)at(else1), stmts.size());
  // IF, the ELSE list, the jump to the join label, the THEN list, the join.
  EXPECT_LT(at(i), at(else1));
  // The ELSE list comes first and has to jump over the THEN list; the THEN list runs straight into
  // the join label and needs no jump.
  uint32_t jump = stmts[(size_t)at(else1) + 1];
  ASSERT_EQ(kind(jump), STMT_KIND_FLOW);
  uint32_t join = flow(jump)->DefaultStmt;
  EXPECT_EQ(kind(join), STMT_KIND_LABEL);
  EXPECT_LT(at(jump), at(then1));
  EXPECT_LT(at(then1), at(join));
  EXPECT_LT(at(join), at(after));
  // No exit of the branches stays in the main list.
  for (uint32_t s : stmts) EXPECT_FALSE(s == lt || s == le);
}

TEST_F(AugWalk, LocalAllocatableStartsUnallocatedAtEachEntry) {
  uint32_t arr = var("a", DT_LONG_FLOAT, 2, 0, CLASS_SHADOW);
  HilDescId dd = hilCreateArrayDesc(0, 2);
  reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw()))->Flags |= HD_IS_DEFERRED_SHAPE;
  AVar(arr)->Descriptor = dd.raw();
  // The pointer is automatic, so its state at entry cannot come from a static initial value and
  // has to be stored by a statement in the ENTER list.
  uint32_t p = var("a_ptr", DT_POINTER, 0, 4, CLASS_AUTO);
  AVar(p)->Flags |= HV_IsAllocatable;
  AVar(p)->ShadowVar = arr;
  build({cont()});
  AugmentUnit();
  uint32_t r = AVar(arr)->RTD;
  ASSERT_NE(r, 0u);
  // The shape is deferred, yet the rank of 2 alone settles the descriptor's size, the same 44
  // bytes as for a rank 2 array with constant bounds.
  EXPECT_EQ(AVar(RtdBase(r))->h.DictSize, 44u);
  auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(enter_));
  ASSERT_NE(e->InitStmtList, 0u);
  uint32_t as = reinterpret_cast<HilEvalStmt*>(hilStmt(e->InitStmtList))->EvalExpr;
  ASSERT_EQ(AOpc(as), OP_ASSIGN);
  // Field 3 is Flags. Setting it to the literal x00 marks the array as not allocated before the
  // first statement of the body runs.
  EXPECT_EQ(AOp(AOp(as)[0])[0], RtdField(r, 3));
  HilVariable* lit = reinterpret_cast<HilVariable*>(hilDict(AOp(AOp(as)[1])[0]));
  EXPECT_STREQ(hilName(reinterpret_cast<HilLiteral*>(lit)->SourceForm), "x00");
}

TEST_F(AugWalk, CharacterFunctionBecomesASubroutine) {
  // Assigned rather than added with set_proc_flags, so that no subroutine flag set earlier remains
  // and the check for it below proves the change.
  AProcDesc(proc_)->Flags = HP_IS_FUNCTION | HP_IS_NOT_RECURSIVE;
  uint32_t res = var("s", DT_FORTRAN_CHARACTER, 0, 8, CLASS_AUTO);
  // The procedure's ShadowVar names the variable that holds the function's result.
  AVar(proc_)->ShadowVar = res;
  uint32_t r = hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, HilStmtId()).raw();
  reinterpret_cast<HilExitStmt*>(hilStmt(r))->EndExpr = ref(res);
  build({r}, SRC_KIND_F_FUNCTION);
  fix_exits();
  AugmentUnit();
  // A subroutine's RETURN carries no value, so the result expression must be gone; the last flag
  // checked below still records that the procedure was a function.
  EXPECT_EQ(reinterpret_cast<HilExitStmt*>(hilStmt(r))->EndExpr, 0u);
  uint32_t f = AProcDesc(proc_)->Flags;
  EXPECT_FALSE(f & HP_IS_FUNCTION);
  EXPECT_TRUE(f & HP_IS_SUBROUTINE);
  EXPECT_TRUE(f & HP_IS_FUNC_CHANGED_TO_CALL);
}

TEST_F(AugWalk, CheckReportsIndirectReferenceWithoutAddress) {
  uint32_t v = var("v", DT_LONG_INTEGER, 0, 4, CLASS_AUTO);
  // The address operand is 0, which makes the reference malformed on purpose.
  uint32_t ind = MkIndirect(OP_R_INDIRECT, v, 0, DT_LONG_INTEGER);
  uint32_t x = var("x", DT_LONG_INTEGER, 0, 4, CLASS_AUTO);
  uint32_t s = MkAssignStmt(ref(x, OP_L_VAL), ind, DT_LONG_INTEGER);
  build({s});
  // The check after the walk runs under this option bit, which must be on before AugmentUnit() is
  // called.
  hilComP->UnitOptions[1] |= 0x20;  // astidump_c
  testing::internal::CaptureStdout();
  AugmentUnit();
  std::string out = testing::internal::GetCapturedStdout();
  std::string n = std::to_string(ind);
  // One bad reference gives two lines with the same text index, and the whole output is compared,
  // trailing blanks included.
  EXPECT_EQ(out, "HIL Text index " + n + "  error01 \nHIL Text index " + n + "  error02 \n");
}

TEST_F(AugWalk, CheckIsQuietWithoutRunTimeStorage) {
  uint32_t x = var("x", DT_LONG_INTEGER, 0, 4, CLASS_AUTO);
  build({MkAssignStmt(ref(x, OP_L_VAL), IntImm(3), DT_LONG_INTEGER)});
  // The same option is on as in the test above, so silence here means that a sound unit passes the
  // check, not that the check was skipped.
  hilComP->UnitOptions[1] |= 0x20;
  testing::internal::CaptureStdout();
  AugmentUnit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AugWalk, TraceLinesAroundTheRun) {
  hilComP->UnitOptions[0] |= 0x20;  // astitrace_c
  build({cont()});
  std::string out;
  {
    FILE* f = tmpfile();
    listing_set_stream(f);
    AugmentUnit();
    // Flushed while the temporary file is still the listing's stream, so that buffered lines are
    // in it before it is rewound and read.
    listing_flush();
    listing_set_stream(nullptr);
    rewind(f);
    char buf[512];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, k);
    fclose(f);
  }
  EXPECT_EQ(out, "Code Augmentation entered \nCode Augmentation exits \n");
}

TEST_F(AugWalk, SecondUnitStartsAfresh) {
  uint32_t s = var("s", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  // NULLIFY is used because lowering it sets aug.FlagNotAssociated, which gives the second run
  // something left over to clear.
  uint32_t nul = hilCreateText(0, OP_NULLIFY).raw();
  AOp(nul)[0] = ref(p, OP_L_VAL);
  build({hilCreateEvalStmt(SRC_KIND_F_NULLIFY, HilTextId(nul)).raw()});
  AugmentUnit();
  uint32_t first_flag = aug.FlagNotAssociated;
  EXPECT_NE(first_flag, 0u);
  // A second unit of the same compilation.
  HILCOM* one = hilComP;
  HILCOM* two = hilInit(0, 0);
  // The state in aug outlives a unit, but a dictionary index kept in it belongs to the unit that
  // made it. A leftover value would refer to an unrelated entry of the second unit, so the run has
  // to reset it.
  EXPECT_EQ(AugmentUnit(), 0);
  EXPECT_EQ(aug.FlagNotAssociated, 0u);
  EXPECT_EQ(aug.StmtCounter, 1u);
  hilRelease(two);
  // The first unit is made current again, so that nothing after the test works through the
  // released one.
  hilComP = one;
}

TEST_F(AugWalk, InternalErrorFailsTheUnit) {
  // A pointer assignment from a form the lowering does not take: the
  // internal error is reported and the unit's result is a failure, so
  // the compilation never ends in success with the statement unlowered.
  uint32_t s = var("s", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t pa = Mk2(OP_PTR_ASSIGN, DT_LONG_INTEGER, ref(p, OP_L_VAL), IntImm(3));
  build({hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(pa)).raw()});
  testing::internal::CaptureStdout();
  // AugmentUnit() returns normally even after an internal error, so a caller learns of the failure
  // from the result alone: 12 here, against 0 for a unit that went through.
  int rc = AugmentUnit();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 12);
  EXPECT_NE(out.find("QUARLING COMPILER INTERNAL ERROR"), std::string::npos);
}
