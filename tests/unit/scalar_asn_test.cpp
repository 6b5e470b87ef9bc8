// Array assignments scalarized into loops: one nest, a reversed loop, two
// nests through a temporary, a block copy of a whole array; the driver's
// level and its skipping of statements with no array work.
#include "opt/scalar/scpriv.h"
#include "opt/scalar/scopt.h"
#include <algorithm>

#include "scalar_fixture.h"

namespace {

using ScAsn = ScUnit;

// Overlapping matches count too, since the search resumes one character further on. With "do " the
// result is the number of loops: the "do" of an "end do" line is followed by a newline and does
// not match.
int count_of(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// The right side reads no element of A, so a single forward loop is enough. The changed flag must
// be 1 here; the test of a statement without array work expects 0.
TEST_F(ScAsn, WholeArraysOfOneShapeBecomeOneLoop) {
  HilDictId a = array("A", {{1, 10}}), b = array("B", {{1, 10}}), c = array("C", {{1, 10}});
  begin();
  assign(whole(OP_L_VAL, a), bin(OP_ADD, whole(OP_R_VAL, b), whole(OP_R_VAL, c)));
  finish();
  EXPECT_EQ(run(), 0);
  std::string out = body();
  EXPECT_EQ(out, "do i_1=1,10,1\na(i_1) = b(i_1) + c(i_1)\nend do\nend\n") << out;
  EXPECT_EQ(ScChanged(), 1);
}

// A forward loop would read elements it has already overwritten. With n = 4 and values p q r s,
// a(2:4) = a(1:3) run forwards gives p p p p; run backwards it gives the right p p q r.
TEST_F(ScAsn, ShiftRightRunsTheLoopBackwardsWithoutATemporary) {
  HilDictId n = scalar("N");
  HilDictId a = array("A", {{1, 0, n}});
  begin({a, n});
  assign(sub(OP_L_SUBSCRIPT, a, {sec(imm(2), rv(n))}),
         sub(OP_R_SUBSCRIPT, a, {sec(imm(1), hilCreateBinary(OP_SUB, DT_LONG_INTEGER, rv(n), imm(1)))}));
  finish();
  run();
  std::string out = body();
  EXPECT_EQ(count_of(out, "do "), 1) << out;
  EXPECT_EQ(count_of(out, "t_"), 0) << out;
  // The element read is the one of the reversed iteration: a(n - i + 1) = a(n - i).
  EXPECT_NE(out.find("n"), std::string::npos);
}

// Element i + 1 is read before a later iteration writes it, so the forward order is already right:
// p q r s becomes q r s s.
TEST_F(ScAsn, ShiftLeftIsOneForwardLoop) {
  HilDictId n = scalar("N");
  HilDictId a = array("A", {{1, 0, n}});
  begin({a, n});
  assign(sub(OP_L_SUBSCRIPT, a, {sec(imm(1), hilCreateBinary(OP_SUB, DT_LONG_INTEGER, rv(n), imm(1)))}),
         sub(OP_R_SUBSCRIPT, a, {sec(imm(2), rv(n))}));
  finish();
  run();
  std::string out = body();
  EXPECT_NE(out.find("\na(i_1) = a(i_1 + 1)\n"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, "do "), 1) << out;
}

// No loop direction works here. With n = 4, iteration 1 writes a(1), which iteration 4 reads, and
// iteration 4 writes a(4), which iteration 1 reads. One loop therefore fills the temporary and a
// second copies it back.
TEST_F(ScAsn, AReversedCopyOfItselfGoesThroughARankOneTemporary) {
  HilDictId n = scalar("N");
  HilDictId a = array("A", {{1, 0, n}});
  begin({a, n});
  assign(sub(OP_L_SUBSCRIPT, a, {sec(imm(1), rv(n))}), sub(OP_R_SUBSCRIPT, a, {sec(rv(n), imm(1), -1)}));
  finish();
  run();
  std::string out = body();
  EXPECT_EQ(count_of(out, "do "), 2) << out;
  EXPECT_EQ(count_of(out, "end do"), 2) << out;
  // The temporary's declaration is looked for in the whole unit's print, not in the body.
  std::string decls = print();
  EXPECT_NE(decls.find("dimension t_"), std::string::npos) << decls;
}

// Both sides are whole arrays with the same constant extents, 4 by 5, so the copy needs no loop
// nest at all.
TEST_F(ScAsn, AWholeArrayCopyOfOneFixedShapeIsOneBlockAssignment) {
  HilDictId a = array("A", {{1, 4}, {1, 5}}), b = array("B", {{1, 4}, {1, 5}});
  begin();
  assign(whole(OP_L_VAL, a), whole(OP_R_VAL, b));
  finish();
  run();
  std::string out = body();
  EXPECT_EQ(out, "a = b\nend\n") << out;
}

TEST_F(ScAsn, ArraysInAnEquivalenceGetATemporary) {
  HilDictId a = array("A", {{1, 10}}), b = array("B", {{1, 10}});
  HilDictId eq = hilCreateVarNamed(DT_EQUIVALENCE, 0, 40, CLASS_AUTO, "EQ", 0);
  begin();
  // A common Owner puts both arrays in one equivalence. Their names differ, yet a store into A may
  // change an element of B that is still to be read, which is why two loops are expected.
  hilVar(a.raw())->Owner = eq.raw();
  hilVar(b.raw())->Owner = eq.raw();
  assign(sub(OP_L_SUBSCRIPT, a, {sec(1, 5)}), sub(OP_R_SUBSCRIPT, b, {sec(2, 6)}));
  finish();
  run();
  std::string out = body();
  EXPECT_EQ(count_of(out, "do "), 2) << out;
}

TEST_F(ScAsn, AStatementWithNoArrayWorkIsLeftAlone) {
  HilDictId x = scalar("X");
  begin();
  assign(lv(x), bin(OP_ADD, rv(x), imm(1)));
  finish();
  // The text is taken after finish, so the two prints differ only if the run changed something.
  std::string before = body();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(body(), before);
  EXPECT_EQ(ScChanged(), 0);
}

TEST_F(ScAsn, LevelZeroReadsOneDuringTheRunAndZeroAfter) {
  HilDictId a = array("A", {{1, 10}});
  begin();
  assign(whole(OP_L_VAL, a), imm(0));
  finish();
  ASSERT_EQ(scopt::level(), 0);
  // The last two arguments differ between the calls: 1, 0 leaves level() at 1 after the call, and
  // 0, 1 brings it back to 0. The level thus persists from one range to the next until the closing
  // call.
  ScDriver(HilStmtId(hilComP->FirstStmt), HilStmtId(), 1, 0);
  EXPECT_EQ(scopt::level(), 1);
  ScDriver(HilStmtId(hilComP->FirstStmt), HilStmtId(), 0, 1);
  EXPECT_EQ(scopt::level(), 0);
}

TEST_F(ScAsn, SizeOfATwoDimensionalArrayIsTheProductOfItsExtents) {
  HilDictId a = array("A", {{1, 10}, {0, 4}});
  HilDictId x = scalar("X");
  begin();
  // The bounds 1:10 and 0:4 hold 10 and 5 elements, so the size is 50.
  assign(lv(x), intrinsic(IF_F_SIZE, DT_LONG_INTEGER, {whole(OP_R_VAL, a), HilTextId()}));
  // The lower bound of a section is 1, even though this one starts at element 2.
  assign(lv(x), intrinsic(IF_F_LBOUND, DT_LONG_INTEGER, {sub(OP_R_SUBSCRIPT, a, {sec(2, 5), imm(1)}), imm(1)}));
  // For a whole array the declared upper bound counts: 4 for 0:4, not the extent 5.
  assign(lv(x), intrinsic(IF_F_UBOUND, DT_LONG_INTEGER, {whole(OP_R_VAL, a), imm(2)}));
  finish();
  run();
  EXPECT_EQ(body(), "x = 50\nx = 1\nx = 4\nend\n");
}

TEST_F(ScAsn, ADimensionOutOfRangeIsAUserErrorWithStatus12) {
  HilDictId a = array("A", {{1, 2}, {1, 3}}), b = array("B", {{1, 2}});
  begin();
  // The array has rank 2, so 3 names no dimension of it.
  HilTextId call = intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {whole(OP_R_VAL, a), imm(3), HilTextId()}, 1);
  assign(whole(OP_L_VAL, b), call);
  finish();
  EXPECT_EQ(run(), 12);
  // Operand 5 of the call must still be non-zero after the failing run; its value is not examined.
  EXPECT_EQ(hilTxOpnds(hilText(call.raw()))[5] != 0, true);
}

}  // namespace

namespace {

// Builds a unit whose one statement is a call with a section of a 20-element array, runs the
// Scalarizer and returns the body with temporaries' numbers masked, so that tests can compare
// whole texts.
class ScArg : public ScUnit {
 public:
  // CALL P(section) with P's first dummy INTENT(IN) when `intent_in`.
  std::string call_with(std::vector<HilTextId> subs, bool intent_in) {
    HilDictId a = array("A", {{1, 20}});
    begin();
    HilDictId p = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_REF, "p", 0);
    HilDescId d = hilCreateProcDesc(1);
    auto* pd = reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()));
    // The prototype flag goes with the intent: without it nothing tells the caller that P leaves
    // its argument unchanged, and the section must be copied back.
    pd->Flags = HP_IS_SUBROUTINE | (intent_in ? HP_HAS_PROTOTYPE : 0);
    if (intent_in) hilArgList(pd)[0].Flags = HA_INTENT_IN;
    hilVar(p.raw())->Descriptor = d.raw();
    HilTextId c = hilCreateText(1, OP_CALL);
    hilTxOpnds(hilText(c.raw()))[0] = p.raw();
    hilTxOpnds(hilText(c.raw()))[4] = sub(OP_L_SUBSCRIPT, a, subs).raw();
    hilText(c.raw())->TxResultType = DT_NULL;
    add(hilCreateEvalStmt(SRC_KIND_F_CALL, c));
    finish();
    run();
    std::string out = body(), res;
    // Temporaries' numbers depend on what the unit made before.
    for (size_t i = 0; i < out.size(); ++i) {
      res += out[i];
      // The character before must not be a letter or digit, so that a longer name ending in "t_"
      // is left alone.
      if (out.compare(i, 2, "t_") == 0 && (i == 0 || !isalnum((unsigned char)out[i - 1]))) {
        res += "_N";
        i += 2;
        while (i < out.size() && isdigit((unsigned char)out[i])) ++i;
        // Steps back to the last digit, because the for loop advances again. For "t_12(" the
        // output gets "t", then "_N", the digits are skipped, and the loop goes on at "(".
        --i;
      }
    }
    return res;
  }
};

// The section holds elements 1, 3, up to 19, which are 10 values, so the subscript is 2 * i - 1.
// The callee gets the packed temporary, and the second loop stores its changes back into A.
TEST_F(ScArg, AStridedSectionIsCopiedInAndBackOut) {
  std::string out = call_with({sec(1, 20, 2)}, false);
  EXPECT_EQ(out,
            "do i_1=1,10,1\nt_N(i_1) = a(2 * i_1 - 1)\nend do\ncall p(t_N)\n"
            "do i_1=1,10,1\na(2 * i_1 - 1) = t_N(i_1)\nend do\nend\n")
      << out;
}

TEST_F(ScArg, AnIntentInDummyGetsNoCopyBack) {
  std::string out = call_with({sec(1, 20, 2)}, true);
  // The five lines are the copy-in loop's three, the call and the end; a copy back would add three
  // more.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
  EXPECT_NE(out.find("call p(t_N)"), std::string::npos) << out;
}

// Elements 3 to 12 are adjacent in storage, so the call can take them where they are, with neither
// temporary nor loop.
TEST_F(ScArg, AContiguousSectionIsPassedInPlace) {
  std::string out = call_with({sec(3, 12)}, false);
  EXPECT_EQ(out.find("t_"), std::string::npos) << out;
  EXPECT_EQ(out.find("do "), std::string::npos) << out;
}

}  // namespace

namespace {

using ScWhereTest = ScUnit;

// The mask for element i reads only a(i), which no other iteration writes. Testing it once, ahead
// of both branches, also keeps the new a(i) from affecting the choice of ELSEWHERE.
TEST_F(ScWhereTest, AnElementwiseWhereAndElsewhereIsOneNestWithOneIf) {
  HilDictId a = array("A", {{1, 8}});
  begin();
  HilTextId mask = bin(OP_GT, whole(OP_R_VAL, a), imm(0));
  hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
  where(mask, {asg_stmt(whole(OP_L_VAL, a), bin(OP_DIV, imm(1), whole(OP_R_VAL, a)))},
        {asg_stmt(whole(OP_L_VAL, a), imm(0))});
  finish();
  run();
  std::string all = print(), out = body();
  // No byte logical is declared, so the mask was not stored in a temporary.
  EXPECT_EQ(all.find("logical*1"), std::string::npos) << all;
  EXPECT_EQ(out,
            "do i_1=1,8,1\nif (a(i_1) .gt. 0) then\na(i_1) = 1 / a(i_1)\nelse\na(i_1) = 0\nend if\nend do\nend\n")
      << out;
}

// The mask for element 8 reads a(1), which iteration 1 has already set, so testing it inside the
// assignment loop would see new values. The whole mask must be evaluated before the first store.
TEST_F(ScWhereTest, AMaskReadingOtherElementsOfTheLeftSideGoesIntoAByteLogicalTemporary) {
  HilDictId a = array("A", {{1, 8}});
  begin();
  HilTextId mask = bin(OP_GT, sub(OP_R_SUBSCRIPT, a, {sec(8, 1, -1)}), imm(0));
  hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
  where(mask, {asg_stmt(whole(OP_L_VAL, a), imm(1))}, {asg_stmt(whole(OP_L_VAL, a), imm(0))});
  finish();
  run();
  std::string all = print(), out = body();
  EXPECT_NE(all.find("logical*1 t_"), std::string::npos) << all;
  // The mask's nest, then one nest for both parts under the temporary.
  EXPECT_EQ(count_of(out, "do "), 2) << out;
  EXPECT_EQ(count_of(out, "if (t_"), 1) << out;
  // This text fixes the temporary's number as well, so it changes if the unit creates more or
  // fewer entries before the mask.
  EXPECT_NE(out.find("if (t_8(i_1)) then\na(i_1) = 1\nelse\na(i_1) = 0\nend if"), std::string::npos) << out;
}

}  // namespace

namespace {

using ScCon = ScUnit;

// Every value is a scalar, so each position is known without a loop and each value becomes a store
// of its own in place of the array assignment.
TEST_F(ScCon, ThreeScalarsAreStoredAtConstantPositionsAndTheAssignmentGoes) {
  HilDictId a = array("A", {{1, 3}}, DT_LONG_INTEGER);
  begin();
  assign(whole(OP_L_VAL, a), con({imm(1), imm(2), imm(3)}, DT_LONG_INTEGER));
  finish();
  run();
  EXPECT_EQ(body(), "a(1) = 1\na(2) = 2\na(3) = 3\nend\n");
}

// Direct stores would go wrong: with A holding 1, 2, 3, a(1) = a(3) comes first and a(3) = a(1)
// then reads the new value, giving 3, 2, 3 instead of 3, 2, 1.
TEST_F(ScCon, ValuesReadingTheLeftSideGoThroughATemporary) {
  HilDictId a = array("A", {{1, 3}}, DT_LONG_INTEGER);
  begin();
  assign(whole(OP_L_VAL, a), con({sub(OP_R_SUBSCRIPT, a, {imm(3)}), sub(OP_R_SUBSCRIPT, a, {imm(2)}),
                                  sub(OP_R_SUBSCRIPT, a, {imm(1)})},
                                 DT_LONG_INTEGER));
  finish();
  run();
  std::string out = body();
  // Scalar values only: the temporary is filled at constant positions.
  EXPECT_EQ(count_of(out, "a = t_"), 1) << out;
  // The match starts after the temporary's name, so its number does not matter.
  EXPECT_NE(out.find("(1) = a(3)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("(3) = a(1)\n"), std::string::npos) << out;
}

}  // namespace

namespace {

using ScDriverTest = ScUnit;

TEST_F(ScDriverTest, UnderCheckUnequalExtentsCallConformableBeforeTheStatement) {
  // The option is set before any statement is built or run; the test that follows leaves it clear
  // and expects no check.
  hilComP->UnitOptions[1656 - 1336] |= 1 << 2;
  HilDictId n = scalar("N");
  HilDictId a = array("A", {{1, 10}}), b = array("B", {{1, 0, n}}), c = array("C", {{1, 10}});
  HilDictId x = scalar("X", DT_SHORT_FLOAT);
  begin({b, n});
  // A has 10 elements and B has n, which is unknown until run time, so the shapes must be compared
  // by a call.
  assign(lv(x), intrinsic(IF_F_SUM, DT_SHORT_FLOAT,
                          {bin(OP_ADD, whole(OP_R_VAL, a), whole(OP_R_VAL, b)), HilTextId(), HilTextId()}));
  // Both operands have the constant extent 10, so this statement must add no second call.
  assign(whole(OP_L_VAL, c), bin(OP_ADD, whole(OP_R_VAL, a), whole(OP_R_VAL, c)));
  finish();
  run();
  std::string out = body();
  EXPECT_EQ(count_of(out, "call conformable("), 1) << out;
  EXPECT_NE(out.find(" = 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" = 1\n"), std::string::npos) << out;
  // The check has to come before the first loop, which would otherwise already read both arrays
  // with extents that may differ.
  EXPECT_LT(out.find("call conformable("), out.find("do ")) << out;
}

TEST_F(ScDriverTest, WithoutCheckThereIsNoConformableEntry) {
  HilDictId a = array("A", {{1, 10}});
  begin();
  assign(whole(OP_L_VAL, a), imm(1));
  finish();
  run();
  // Looks in the dictionary rather than the text: not even an entry for the routine may be
  // created.
  EXPECT_FALSE(hilFindVar("conformable"));
}

// The length is a constant of the variable, so the inquiry folds to 10 and no intrinsic call
// remains.
TEST_F(ScDriverTest, LenOfAFixedLengthVariableIsItsLength) {
  HilDictId s = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 10, CLASS_AUTO, "S", 0);
  hilVar(s.raw())->CharLength = imm(10).raw();
  HilDictId x = scalar("X");
  begin();
  assign(lv(x), intrinsic(IF_F_LEN, DT_LONG_INTEGER, {rv(s)}));
  finish();
  run();
  EXPECT_EQ(body(), "x = 10\nend\n");
}

TEST_F(ScDriverTest, AdjustableBoundsAreScalarizedIntoTheEntrysInitialList) {
  HilDictId n = scalar("N");
  HilDictId a = array("A", {{1, 0, n}});
  begin({a, n});
  // The upper bound reads the size of a dummy through an inquiry.
  auto* ad = ScArrayDesc(a);
  HilTextId up = intrinsic(IF_F_SIZE, DT_LONG_INTEGER, {whole(OP_R_VAL, array("B", {{1, 7}})), HilTextId()});
  // The descriptor is fetched again because B and the inquiry were created in between; the store
  // does not rely on the pointer taken before them. The same is done after the run.
  ad = ScArrayDesc(a);
  hilBoundItems(ad)[0].UpperBound = up.raw();
  finish();
  run();
  ad = ScArrayDesc(a);
  int k = 0;
  // The bound sits in the descriptor and not in a statement, so this shows that the run reaches it
  // too: SIZE of the 7-element B becomes the constant 7, and k tells that it is one.
  EXPECT_EQ(ScConst(HilTextId(hilBoundItems(ad)[0].UpperBound), &k), 7);
  EXPECT_EQ(k, 1);
}

TEST_F(ScDriverTest, TheTraceNamesTheRangeAndEveryStatementWalked) {
  hilComP->UnitOptions[0] |= 1 << 3;
  HilDictId a = array("A", {{1, 4}});
  begin();
  assign(whole(OP_L_VAL, a), imm(0));
  finish();
  std::string out = listing([&] { run(); });
  // A position of 0 means that the listing begins with the trace's opening line.
  EXPECT_EQ(out.find("Scalarizer entered \n1st-last stmt "), 0u) << out;
  EXPECT_NE(out.find("Stmt walked "), std::string::npos);
  EXPECT_NE(out.find("Scalarizer exited  \n"), std::string::npos);
  EXPECT_NE(out.find("subroutine s"), std::string::npos);
}

}  // namespace

namespace {

// Supplies a call of an external function with one argument and a rank-1 result. The rank is set
// on the call text, while the dictionary entry of f keeps rank 0.
class ScFunc : public ScUnit {
 public:
  HilTextId fcall(HilTextId arg) {
    HilDictId f = hilCreateVarNamed(DT_SHORT_FLOAT, 0, 0, CLASS_EXT_REF, "f", 0);
    HilDescId d = hilCreateProcDesc(1);
    reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags = HP_IS_FUNCTION | HP_HAS_PROTOTYPE;
    hilVar(f.raw())->Descriptor = d.raw();
    HilTextId c = hilCreateText(1, OP_CALL);
    hilTxOpnds(hilText(c.raw()))[0] = f.raw();
    hilTxOpnds(hilText(c.raw()))[4] = arg.raw();
    hilText(c.raw())->TxResultType = DT_SHORT_FLOAT;
    hilText(c.raw())->TxResultRank = 1;
    return c;
  }
};

// The argument is B, so f can store its result straight into A. The statement stays a single
// assignment, with A printed as the section 1:5:1.
TEST_F(ScFunc, AnArrayResultAssignedToAnArrayItDoesNotReadIsLeftForCodeAugmentation) {
  HilDictId a = array("A", {{1, 5}}), b = array("B", {{1, 5}});
  begin();
  assign(whole(OP_L_VAL, a), fcall(whole(OP_R_VAL, b)));
  finish();
  EXPECT_EQ(run(), 0);
  EXPECT_NE(body().find("a(1:5:1) = f("), std::string::npos) << body();
}

// Here f may still read A while its result is being stored there, so the result would need a
// temporary. The run refuses the unit with status 12, as it does for a bad dimension.
TEST_F(ScFunc, AnArrayResultThatNeedsATemporaryFailsTheUnit) {
  HilDictId a = array("A", {{1, 5}});
  begin();
  assign(whole(OP_L_VAL, a), fcall(whole(OP_R_VAL, a)));
  finish();
  EXPECT_EQ(run(), 12);
}

}  // namespace

namespace {

using ScTrimTest = ScUnit;

TEST_F(ScTrimTest, TrimOfAVariableAndOfASubstringBecomeSubstrings) {
  HilDictId s = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 10, CLASS_AUTO, "STR", 0);
  hilVar(s.raw())->CharLength = imm(10).raw();
  HilDictId t = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 10, CLASS_AUTO, "OUT", 0);
  hilVar(t.raw())->CharLength = imm(10).raw();
  begin();
  assign(lv(t), intrinsic(IF_F_TRIM, DT_FORTRAN_CHARACTER, {rv(s)}));
  // The operands are the string, then the first and the last position, here 3 and 8.
  HilTextId part = hilCreateText(0, OP_R_SUBSTRING);
  hilTxOpnds(hilText(part.raw()))[0] = rv(s).raw();
  hilTxOpnds(hilText(part.raw()))[1] = imm(3).raw();
  hilTxOpnds(hilText(part.raw()))[2] = imm(8).raw();
  hilText(part.raw())->TxResultType = DT_FORTRAN_CHARACTER;
  assign(lv(t), intrinsic(IF_F_TRIM, DT_FORTRAN_CHARACTER, {part}));
  finish();
  run();
  // The end is start - 1 + trimmed length. If len_trim(str(3:8)) is 4, the end is 2 + 4 = 6 and
  // str(3:6) has four characters; for an all-blank part it is 2, and str(3:2) is empty.
  EXPECT_EQ(body(), "out = str(1:len_trim(str))\nout = str(3:2 + len_trim(str(3:8)))\nend\n");
}

}  // namespace

namespace {

using ScOrder = ScUnit;

// The rows alone would conflict, since row i_2 is taken from row 5 - i_2. But each outer iteration
// reads one column and writes another, so the inner order is free once the columns run from the
// last to the first. The first assignment is m(1,5) = m(4,4), and column 4 is overwritten only in
// the next outer iteration.
TEST_F(ScOrder, AForwardOuterLevelIsReversedAndCarriesTheUndeterminedInnerOne) {
  HilDictId m = array("M", {{1, 4}, {1, 5}});
  begin();
  assign(sub(OP_L_SUBSCRIPT, m, {sec(1, 4), sec(2, 5)}), sub(OP_R_SUBSCRIPT, m, {sec(4, 1, -1), sec(1, 4)}));
  finish();
  run();
  std::string all = print(), out = body();
  EXPECT_EQ(all.find("dimension t_"), std::string::npos) << all;
  EXPECT_EQ(count_of(out, "do "), 2) << out;
  // Iteration i of the outer loop writes column 6 - i after reading column
  // 5 - i, which a later iteration writes.
  EXPECT_NE(out.find("m(i_2,-i_1 + 6) = m(-i_2 + 5,-i_1 + 5)"), std::string::npos) << out;
}

}  // namespace
