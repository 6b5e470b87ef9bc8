// Linear forms of integer expressions over the counters of enclosing
// loops.
#include "opt/analyze/aniva.h"

#include "opt_fixture.h"
#include "opt/analyze/ivatab.h"
#include "opt/optint.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/astidrvr.h"
#include "opt/dd/ddio.h"
#include "hil/hilopts.h"
#include "opt/scalar/scalar.h"
#include "opt/analyze/aninvif.h"

namespace {

// Checks how integer expressions become linear forms over loop counters, first directly and then
// through the whole Analyzer. IvaLinear calls IVALinearForm on a hand-made list of two loops.
// IvaPhi builds real DO loops, and its run() turns them into a unit and analyzes it; the later
// fixtures extend or rename it. Its tests keep the handles of the texts they build and, after
// run(), use them to look up the definitions, forms, subscript tables and loop records. The copy
// test alone uses the IvaPhi helpers without run().
class IvaLinear : public OptUnit {
 protected:
  void SetUp() override {
    OptUnit::SetUp();
    p_ = procedure("s");
    i_ = variable("i", p_);
    j_ = variable("j", p_);
    n_ = variable("n", p_);
    SubscriptRegistryReset();
    list_ = LnkListCreate(LT_IVALBASA);
    add_loop(i_, 0);
    add_loop(j_, 1);
  }
  void TearDown() override {
    SubscriptRegistryRelease();
    OptUnit::TearDown();
  }
  // Loops have to be added from the outermost inwards, since each is appended to the list. The
  // level also indexes loops_, so only 0 and 1 are valid.
  void add_loop(HilDictId v, int32_t level) {
    auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(LnkListNewNode(list_, sizeof(IVA_LOOP_NODE)));
    ln->Loop = &loops_[level];
    ln->Level = level;
    ln->Counter = v.raw();
    LnkListAppend(list_, &ln->Links);
  }
  HilTextId r(HilDictId v) { return ref(OP_R_VAL, v); }
  HilTextId k(int32_t c) { return ref(OP_R_VAL, int_literal(c)); }
  std::vector<SA_TABLE_ENTRY> form(HilTextId t, int32_t n = 2) {
    // There is one entry per loop plus one for the constant, so with n = 2 the constant is at
    // index 2 and with n = 1 at index 1.
    std::vector<SA_TABLE_ENTRY> out((size_t)n + 1);
    IVALinearForm(t.raw(), n, list_, out.data());
    return out;
  }
  HilDictId p_, i_, j_, n_;
  LINKED_LIST* list_ = nullptr;
  INODE loops_[2]{};
};

TEST_F(IvaLinear, SumsAndScaledCountersGiveTheirCoefficients) {
  // 2*i + j - 3
  auto f = form(node(OP_SUB, node(OP_ADD, node(OP_MUL, k(2), r(i_)), r(j_)), k(3)));
  EXPECT_EQ(f[0].Coef, 2);
  EXPECT_EQ(f[1].Coef, 1);
  EXPECT_EQ(f[2].Coef, -3);
  // The OR of the symbols is 0 only when none of the terms has one, so one check covers all three.
  EXPECT_EQ(f[0].Sym | f[1].Sym | f[2].Sym, 0u);
  // -(i - 4)
  auto g = form(node(OP_NEG, node(OP_SUB, r(i_), k(4))));
  // The minus sign reaches both terms: -(i - 4) is -1 * i + 4, and the constant changes from -4 to
  // 4.
  EXPECT_EQ(g[0].Coef, -1);
  EXPECT_EQ(g[2].Coef, 4);
}

TEST_F(IvaLinear, TheIndexOfAStepTwoLoopIsInitMinusStepPlusStepTimesCounter) {
  // init + (counter - 1) * step with init 1 and step 2, over the one loop.
  HilTextId t = node(OP_SUB, node(OP_ADD, node(OP_MUL, k(2), r(i_)), k(1)), k(2));
  auto f = form(t, 1);
  // 2 * c + 1 - 2 is 2 * c - 1, which gives the index values 1, 3, 5 for the counter values 1, 2,
  // 3.
  EXPECT_EQ(f[0].Coef, 2);
  EXPECT_EQ(f[1].Coef, -1);
}

TEST_F(IvaLinear, InvariantFactorsBecomeSymbolicCoefficients) {
  // n*i: coefficient 0 with symbol n, zero constant.
  auto f = form(node(OP_MUL, r(n_), r(i_)));
  EXPECT_EQ(f[0].Coef, 0);
  // A coefficient of 0 does not show that the counter is absent from the form; the symbol of the
  // term has to be read too.
  EXPECT_NE(f[0].Sym, 0u);
  EXPECT_EQ(f[2].Coef, 0);
  EXPECT_EQ(f[2].Sym, 0u);
  // i*j: both vary; the product is a symbolic constant term of level n.
  HilTextId ij = node(OP_MUL, r(i_), r(j_));
  auto g = form(ij);
  EXPECT_EQ(g[0].Coef | g[1].Coef | g[2].Coef, 0);
  // The handle of the whole product becomes the symbol, so nothing of i or j is left in the loop
  // terms.
  EXPECT_EQ(g[2].Sym, ij.raw());
  EXPECT_EQ(g[2].Level, 2);
}

TEST_F(IvaLinear, DivisionIsExactOrSymbolic) {
  auto f = form(node(OP_DIV, node(OP_ADD, node(OP_MUL, k(4), r(i_)), k(2)), k(2)));
  // Both parts divide evenly: (4 * i + 2) / 2 is 2 * i + 1.
  EXPECT_EQ(f[0].Coef, 2);
  EXPECT_EQ(f[2].Coef, 1);
  EXPECT_EQ(f[2].Sym, 0u);
  // 2 does not divide the constant 1, so the quotient is not split: the whole division becomes the
  // symbol of the constant term and the coefficient of i is 0.
  HilTextId inexact = node(OP_DIV, node(OP_ADD, node(OP_MUL, k(4), r(i_)), k(1)), k(2));
  auto g = form(inexact);
  EXPECT_EQ(g[0].Coef, 0);
  EXPECT_EQ(g[2].Sym, inexact.raw());
  // A zero divisor is never divided by; the expression stays whole as a symbol, like an inexact
  // division.
  HilTextId by_zero = node(OP_DIV, node(OP_ADD, r(i_), k(1)), k(0));
  auto h = form(by_zero);
  EXPECT_EQ(h[0].Coef, 0);
  EXPECT_EQ(h[2].Sym, by_zero.raw());
  auto c = form(node(OP_DIV, k(7), k(2)));
  // With two constants the remainder does not matter: 7 / 2 is folded with integer truncation to
  // 3, and no symbol is left.
  EXPECT_EQ(c[2].Coef, 3);
  EXPECT_EQ(c[2].Sym, 0u);
}

}  // namespace

namespace {

// A unit through the Analyzer: k = 5; do i = 1, <hi>; [do j = 1, <inner>;]
// k = k + <inc>; ...; the form at the header of the outer loop is read
// from the use of k in the increment.
class IvaPhi : public OptUnit {
 protected:
  void TearDown() override {
    // The analysis results are released before the base fixture takes down the unit they describe.
    // This also runs after a test that never called run().
    astifree();
    OptUnit::TearDown();
  }
  HilStmtId eval(HilTextId t, uint32_t line) { return at(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, t), line); }
  HilTextId lit(int32_t c) { return ref(OP_R_VAL, int_literal(c)); }
  HilStmtId do_loop(HilDictId v, HilTextId lo, HilTextId hi, int32_t step, std::vector<HilStmtId> body, uint32_t line) {
    HilStmtId l = at(hilCreateLoopStmt(SRC_KIND_F_DO), line);
    // The ENDDO exit names the loop it continues, so the loop statement has to exist before its
    // body can be completed.
    body.push_back(hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, l));
    auto* ls = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
    ls->BodyStmts = chain(body).raw();
    // The index is stored as an L_VAL text, so it counts as a definition; the loop tests later
    // look up the index's SSA definition by this very text.
    ls->IndexVar = ref(OP_L_VAL, v).raw();
    ls->InitialVal = lo.raw();
    ls->FinalVal = hi.raw();
    ls->StepVal = lit(step).raw();
    return l;
  }
  void run(std::vector<HilStmtId> body) {
    HilStmtId e = proc(p_, 1, body, 90, SRC_KIND_F_SUBROUTINE);
    set_unit(e);
    set_word(hilopt::asti_opt.offset, 3);
    // The last statement is the highest number in use, so this line has to come after proc(),
    // which adds the ENTER and END statements.
    uint32_t last = (uint32_t)hilComP->Tables[HIL_TABLE_ST].NextIndex - 1;
    Analyzer(e.raw(), last, nullptr, AN_FROM_ASTI);
  }
  IVA_FORM* form_at_header(HilTextId kuse) {
    // The lookup starts from the use of k in the increment, because the value reaching that use is
    // the one k has at the top of a trip. With one loop this is already the value at the header
    // being tested.
    uint32_t u = SsaFirstUseOfText(kuse.raw());
    uint32_t d = IVAReachingValue(u);
    // Inside an inner loop the use is reached by the inner header's phi:
    // its entering value comes from the outer header.
    if (d > 1 && (SsaFlags(d) & SSA_LOOP_ENTRY) && loops_ == 2) d = IVAReachingValue(SsaGetRhs(d) + 1);
    // Null is returned both for a value that has no form and when no definition numbered above 1
    // was reached.
    return d > 1 ? IVAFormOfDef(d) : nullptr;
  }
  void SetUp() override {
    OptUnit::SetUp();
    p_ = procedure("s");
    k_ = variable("k", p_);
    i_ = variable("i", p_);
    j_ = variable("j", p_);
    n_ = variable("n", p_);
  }
  HilDictId p_, k_, i_, j_, n_;
  // This is the depth of the nest around the increment. A test with an inner loop must set it to 2
  // before form_at_header, or the form is read at the inner header.
  int loops_ = 1;
};

TEST_F(IvaPhi, AVariableSteppedOnEveryTripHasAFormAtTheHeader) {
  HilTextId kuse = ref(OP_R_VAL, k_);
  run({eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), lit(5)), 2),
       do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1, {eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), node(OP_ADD, kuse, lit(2))), 4)}, 3)});
  IVA_FORM* f = form_at_header(kuse);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Loops, 1);
  EXPECT_EQ(f->Terms[0].Coef, 2);
  // k is 5 on the first trip and grows by 2. With the counter starting at 1 the form is 2 * c + 3:
  // 5 for c = 1 and 7 for c = 2.
  EXPECT_EQ(f->Terms[1].Coef, 3);
  EXPECT_EQ(f->Terms[1].Sym, 0u);
}

TEST_F(IvaPhi, AnIncrementThatDependsOnTheLoopHasNoForm) {
  HilTextId kuse = ref(OP_R_VAL, k_);
  run({eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), lit(5)), 2),
       do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1,
               {eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), node(OP_ADD, kuse, ref(OP_R_VAL, i_))), 4)}, 3)});
  // The increment i changes from trip to trip: k takes the values 5, 6, 8, 11, and no single
  // coefficient describes them.
  EXPECT_EQ(form_at_header(kuse), nullptr);
}

TEST_F(IvaPhi, AnInnerStepIsScaledOnlyByATripCountKnownNotNegative) {
  // do i = 1, n; do j = 1, 10: k = k + 2 — the outer step is 2 * 10.
  HilTextId kuse = ref(OP_R_VAL, k_);
  // The increment sits in the inner loop, so the lookup has to go on from the inner header to the
  // outer one.
  loops_ = 2;
  run({eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), lit(5)), 2),
       do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1,
               {do_loop(j_, lit(1), lit(10), 1,
                        {eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), node(OP_ADD, kuse, lit(2))), 5)}, 4)},
               3)});
  IVA_FORM* f = form_at_header(kuse);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Terms[0].Coef, 20);
  // The constant is 5 - 20, so that 20 * c - 15 gives the starting value 5 for c = 1 and 25 for c
  // = 2.
  EXPECT_EQ(f->Terms[f->Loops].Coef, -15);
}

TEST_F(IvaPhi, AnInnerTripCountThatMayBeNegativeGivesNoForm) {
  // do j = 1, 10 - i: the inner count depends on i (not usable); do j = 1,
  // m - 20 with m unknown may be negative: no form either way.
  HilDictId m = variable("m", p_);
  HilTextId kuse = ref(OP_R_VAL, k_);
  loops_ = 2;
  run({eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), lit(5)), 2),
       do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1,
               {do_loop(j_, lit(1), node(OP_SUB, ref(OP_R_VAL, m), lit(20)), 1,
                        {eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), node(OP_ADD, kuse, lit(2))), 5)}, 4)},
               3)});
  // For m = 5 the count would come out as -15 and the outer step as -30, although the inner loop
  // does not run at all and k keeps its value. That is why a count that may be negative must not
  // be multiplied in.
  EXPECT_EQ(form_at_header(kuse), nullptr);
}

}  // namespace

namespace {

// Adds two-dimensional arrays and references to them, so that the tables the Analyzer attaches to
// subscripted texts can be tested.
class IvaSa : public IvaPhi {
 protected:
  HilDictId array2(const char* name) {
    HilDictId v = hilCreateVarNamed(DT_SHORT_FLOAT, 2, 400, CLASS_AUTO, name, 0);
    hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
    hilSetOwner(v, p_, HilDictId());
    return v;
  }
  HilTextId sub2(uint32_t op, HilDictId v, HilTextId s0, HilTextId s1) {
    HilTextId t = hilCreateText(2, op);
    // Operand 0 is the array, and the subscripts begin at operand 4. Operand 2 is left alone here;
    // after run() it holds the number of the reference's subscript table.
    hilTxOpnds(hilText(t.raw()))[0] = v.raw();
    hilTxOpnds(hilText(t.raw()))[4] = s0.raw();
    hilTxOpnds(hilText(t.raw()))[5] = s1.raw();
    hilText(t.raw())->TxResultType = DT_SHORT_FLOAT;
    return t;
  }
};

TEST_F(IvaSa, EachSubscriptedReferenceGetsARowPerSubscript) {
  // do i = 1, n; do j = 1, n: a(i, j) = b(j, i) + 1; and c(3, n) outside.
  HilDictId a = array2("a"), b = array2("b"), c = array2("c");
  HilTextId la = sub2(OP_L_SUBSCRIPT, a, ref(OP_R_VAL, i_), ref(OP_R_VAL, j_));
  HilTextId rb = sub2(OP_R_SUBSCRIPT, b, ref(OP_R_VAL, j_), ref(OP_R_VAL, i_));
  HilTextId rhs = node(OP_ADD, rb, ref(OP_R_VAL, int_literal(1, DT_SHORT_FLOAT)));
  hilText(rhs.raw())->TxResultType = DT_SHORT_FLOAT;
  HilTextId lc = sub2(OP_L_SUBSCRIPT, c, lit(3), ref(OP_R_VAL, n_));
  HilTextId asg = node(OP_ASSIGN, la, rhs);
  run({do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1, {do_loop(j_, lit(1), ref(OP_R_VAL, n_), 1, {eval(asg, 5)}, 4)}, 3),
       eval(node(OP_ASSIGN, lc, ref(OP_R_VAL, int_literal(0, DT_SHORT_FLOAT))), 8)});
  // The operand holds an index into the registry and not a pointer, and it can be read only after
  // run() has filled it in.
  SA_TABLE* ta = SubscriptTableAt((int32_t)hilTxOpnds(hilText(la.raw()))[2]);
  SA_TABLE* tb = SubscriptTableAt((int32_t)hilTxOpnds(hilText(rb.raw()))[2]);
  SA_TABLE* tc = SubscriptTableAt((int32_t)hilTxOpnds(hilText(lc.raw()))[2]);
  ASSERT_NE(ta, nullptr);
  ASSERT_NE(tb, nullptr);
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(ta->RefText, la.raw());
  EXPECT_EQ(tb->RefText, rb.raw());
  EXPECT_EQ(ta->Dims, 2);
  EXPECT_EQ(ta->Loops, 2);
  // Each row is one subscript, with the coefficient of i, the coefficient of j and the constant.
  // Since b(j, i) has the subscripts of a(i, j) swapped, its rows are the same ones in reverse
  // order.
  const int32_t want_a[2][3] = {{1, 0, 0}, {0, 1, 0}};
  for (int k = 0; k < 2; ++k)
    for (int g = 0; g < 3; ++g) {
      EXPECT_EQ(ta->Rows[k][g].Coef, want_a[k][g]) << k << "," << g;
      EXPECT_EQ(tb->Rows[k][g].Coef, want_a[1 - k][g]) << k << "," << g;
      EXPECT_EQ(ta->Rows[k][g].Sym | tb->Rows[k][g].Sym, 0u);
    }
  // The two references stand on opposite sides of one assignment, so both tables name the same
  // statement.
  EXPECT_EQ(ta->RefStmt, tb->RefStmt);
  ASSERT_NE(ta->LoopBounds[0], nullptr);
  ASSERT_NE(ta->LoopBounds[1], nullptr);
  // Both loops run from the constant 1.
  EXPECT_EQ(static_cast<LBA_TABLE*>(ta->LoopBounds[0])->Loops, 0);
  // The constant of a bound follows one term per enclosing loop: index 0 for the outer loop, which
  // has none around it, and index 1 for the inner loop.
  EXPECT_EQ(static_cast<LBA_TABLE*>(ta->LoopBounds[0])->Lower[0].Coef, 1);
  EXPECT_EQ(static_cast<LBA_TABLE*>(ta->LoopBounds[1])->Loops, 1);
  EXPECT_EQ(static_cast<LBA_TABLE*>(ta->LoopBounds[1])->Lower[1].Coef, 1);
  // References in one loop share its bounds record, so a change made through one table is seen
  // through the other.
  EXPECT_EQ(ta->LoopBounds[0], tb->LoopBounds[0]);
  // Outside every loop: rows of the constant term only.
  EXPECT_EQ(tc->Loops, 0);
  EXPECT_EQ(tc->Rows[0][0].Coef, 3);
  // The value of n is not known, so the second subscript is a symbol in its only term, while the
  // literal 3 is a plain coefficient.
  EXPECT_NE(tc->Rows[1][0].Sym, 0u);
  ASSERT_NE(AnTextInfo(rb.raw()), nullptr);
  EXPECT_EQ(AnTextInfo(rb.raw())->TextStmt, ta->RefStmt);
}

TEST_F(IvaSa, TheScalarizerAfterTheAnalyzerLeavesItsResultsForTheTransformer) {
  // do i = 1, n: a(i, 3) = 0; the Scalarizer runs over the unit (nothing
  // to scalarize) and the loop's bounds record, the IVA table and the
  // reference's table must still be there for the Transformer after it.
  HilDictId a = array2("a");
  HilTextId la = sub2(OP_L_SUBSCRIPT, a, ref(OP_R_VAL, i_), lit(3));
  HilStmtId l = do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1,
                        {eval(node(OP_ASSIGN, la, ref(OP_R_VAL, int_literal(0, DT_SHORT_FLOAT))), 4)}, 3);
  run({l});
  SA_TABLE* ta = GetArrayCoeffs(la.raw());
  ASSERT_NE(ta, nullptr);
  auto* bounds = static_cast<LBA_TABLE*>(ta->LoopBounds[0]);
  ASSERT_NE(bounds, nullptr);
  ASSERT_EQ(IVAResultsLive(), 1);
  // The address is kept so that the check below can tell a table left in place from one freed and
  // built again.
  IVA_SSA_TABLE_ENTRY* table = IvaState.Table;
  // The Scalarizer is called twice, over the unit's statements and then with null ids and the
  // other flag set; the results have to survive both calls.
  ScDriver(HilStmtId(hilComP->FirstStmt), HilStmtId(), 1, 0);
  ScDriver(HilStmtId(), HilStmtId(), 0, 1);
  EXPECT_FALSE(ScChanged());
  EXPECT_EQ(IVAResultsLive(), 1);
  EXPECT_EQ(IvaState.Table, table);
  EXPECT_EQ(GetArrayCoeffs(la.raw()), ta);
  // The record is read through the pointer taken before the Scalarizer ran, so this also needs the
  // record to have stayed where it was.
  EXPECT_EQ(bounds->LoopStmt, l.raw());
  EXPECT_EQ(ta->Rows[0][0].Coef, 1);
  // The unit's release after Code Augmentation ends them.
  ScReleaseSideTables();
  EXPECT_EQ(IVAResultsLive(), 0);
  // After the release a lookup gives null, and the pointers taken earlier, such as ta and bounds,
  // must not be used any more.
  EXPECT_EQ(GetArrayCoeffs(la.raw()), nullptr);
}

}  // namespace

namespace {

using IvaFlow = IvaPhi;

TEST_F(IvaFlow, AnAccumulatorCarriesItsValueAnInductionUpdateDoesNot) {
  // do i = 1, n: k = k + i (read next trip); t = n; x = t (not carried);
  // j = j + 2 (an induction update: not carried, its use marked).  No
  // value is a constant, so that constant propagation changes nothing and
  // dead-store elimination, which would take the unread stores, does not
  // run.
  HilDictId t = variable("t", p_), x = variable("x", p_);
  // The sum of i makes k grow by a different amount on each trip, so k is no induction variable
  // and its value really has to pass from trip to trip.
  HilTextId acc = node(OP_ASSIGN, ref(OP_L_VAL, k_), node(OP_ADD, ref(OP_R_VAL, k_), ref(OP_R_VAL, i_)));
  HilTextId tdef = node(OP_ASSIGN, ref(OP_L_VAL, t), ref(OP_R_VAL, n_));
  HilTextId juse = ref(OP_R_VAL, j_);
  HilTextId step = node(OP_ASSIGN, ref(OP_L_VAL, j_), node(OP_ADD, juse, lit(2)));
  run({eval(node(OP_ASSIGN, ref(OP_L_VAL, k_), lit(0)), 2), eval(node(OP_ASSIGN, ref(OP_L_VAL, j_), lit(1)), 3),
       do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1,
               {eval(acc, 5), eval(tdef, 6), eval(node(OP_ASSIGN, ref(OP_L_VAL, x), ref(OP_R_VAL, t)), 7),
                eval(step, 8)},
               4)});
  // Each definition is found through the text of its whole assignment, which is why these texts
  // are kept in variables before run().
  uint32_t dacc = SsaFirstDefOfText(acc.raw()), dt = SsaFirstDefOfText(tdef.raw());
  uint32_t dj = SsaFirstDefOfText(step.raw());
  ASSERT_GT(dacc, 1u);
  // All three definitions stand in the same loop, so the loop found for one of them serves for the
  // others.
  TREE_NODE* loop = IVALoopOfRef(dacc);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(ScalarCarriesFlow(dacc, loop), 1);
  // t is read only after it was set in the same trip, so no value of an earlier trip is needed.
  EXPECT_EQ(ScalarCarriesFlow(dt, loop), 0);
  // j does keep its value into the next trip, but as it grows by a fixed 2 its value follows from
  // the counter, and no flow is reported.
  EXPECT_EQ(ScalarCarriesFlow(dj, loop), 0);
  uint32_t u = SsaFirstUseOfText(juse.raw());
  ASSERT_GT(u, 1u);
  // The lowest bit is the mark on the use of j, by which its value is known as an induction value.
  EXPECT_EQ(IvaState.Table[u].IvaMark & 1, 1);
  EXPECT_NE(DDSsa.ScalarCarriesFlow, nullptr);
}

}  // namespace

namespace {

using IvaLoops = IvaPhi;

TEST_F(IvaLoops, AStepTwoLoopCountsWithANewCounterAndItsIndexIsLinearInIt) {
  HilDictId a = variable("a", p_);
  HilTextId iuse = ref(OP_R_VAL, i_);
  HilStmtId l = do_loop(i_, lit(1), ref(OP_R_VAL, n_), 2, {eval(node(OP_ASSIGN, ref(OP_L_VAL, a), iuse), 4)}, 3);
  run({l});
  auto* ls = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
  // The loop statement defines its own index, so the form of i is looked up from the IndexVar text
  // and not from an assignment in the body.
  uint32_t d = SsaFirstDefOfText(ls->IndexVar);
  ASSERT_GT(d, 1u);
  IVA_FORM* f = IvaState.Table[d].Form;
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Loops, 1);
  EXPECT_EQ(f->Terms[0].Coef, 2);
  // The counter runs 1, 2, 3 while i runs 1, 3, 5, which is 2 * c - 1.
  EXPECT_EQ(f->Terms[1].Coef, -1);
  EXPECT_EQ(f->Terms[1].Sym, 0u);
  auto* loop = reinterpret_cast<INODE*>(IVALoopOfRef(SsaFirstUseOfText(iuse.raw())));
  ASSERT_NE(loop, nullptr);
  // This bit is clear when the loop counts with a counter of its own and set when the index itself
  // is the counter, as in the unit-step test below.
  EXPECT_FALSE(loop->Flags & 0x10);
  ASSERT_NE(loop->CounterRef, 0u);
  // Operand 0 is the variable behind the counter, and it has to be another one than i, which moves
  // in steps of 2.
  EXPECT_NE(hilTxOpnds(hilText(loop->CounterRef))[0], i_.raw());
  EXPECT_EQ(hilText(loop->CounterValue)->OpCode, OP_R_VAL);
  ASSERT_NE(loop->LoopBoundsOf, nullptr);
  EXPECT_EQ(loop->LoopBoundsOf->Lower[0].Coef, 1);  // over no enclosing loops
  // The bounds describe the counter and not the index, so the lowest value is 1 and the step of 2
  // does not show in them.
  EXPECT_EQ(loop->LoopBoundsOf->MinV, 1);
  EXPECT_EQ(LnkListCount(loop->LoopList), 1u);
}

TEST_F(IvaLoops, AUnitStepLoopCountsWithItsIndex) {
  HilDictId a = variable("a", p_);
  HilTextId iuse = ref(OP_R_VAL, i_);
  HilStmtId l = do_loop(i_, lit(1), ref(OP_R_VAL, n_), 1, {eval(node(OP_ASSIGN, ref(OP_L_VAL, a), iuse), 4)}, 3);
  run({l});
  auto* ls = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
  uint32_t d = SsaFirstDefOfText(ls->IndexVar);
  ASSERT_GT(d, 1u);
  IVA_FORM* f = IvaState.Table[d].Form;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Terms[0].Coef, 1);
  // Starting at 1 with step 1, the index equals the counter, so the form is 1 * c + 0.
  EXPECT_EQ(f->Terms[1].Coef, 0);
  auto* loop = reinterpret_cast<INODE*>(IVALoopOfRef(SsaFirstUseOfText(iuse.raw())));
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->Flags & 0x10);
  // No new variable is made: the counter is the very text that the loop statement holds as its
  // index.
  EXPECT_EQ(loop->CounterRef, ls->IndexVar);
  // The upper bound is n, which is unknown, so it appears as a symbol; index 0 is the constant
  // term because no loop encloses this one.
  EXPECT_EQ(loop->LoopBoundsOf->Upper[0].Sym != 0, true);
}

}  // namespace

namespace {

using IvaText = IvaPhi;

TEST_F(IvaText, AFormOverACountedLoopIsRebuiltFromTheDoIndex) {
  // do i = 3, n, 2 (counter c = (i - 3 + 2) / 2): {2 at level 0; 1} is i.
  HilDictId a = variable("a", p_);
  HilTextId iuse = ref(OP_R_VAL, i_);
  HilStmtId l = do_loop(i_, lit(3), ref(OP_R_VAL, n_), 2, {eval(node(OP_ASSIGN, ref(OP_L_VAL, a), iuse), 4)}, 3);
  hilStmt(l.raw())->SRC_KIND = SRC_KIND_F_DO;
  run({l});
  TREE_NODE* loop = IVALoopOfRef(SsaFirstUseOfText(iuse.raw()));
  ASSERT_NE(loop, nullptr);
  IVA_FORM* f = IVANewForm(1);
  f->Terms[0].Coef = 2;
  // For i = 3 and 5 the counter is 1 and 2, and 2 * c + 1 gives 3 and 5 again, so this form is the
  // index itself.
  f->Terms[1].Coef = 1;
  // There is one flag per loop of the form: 0 writes the text with the DO index and 1 with the
  // counter.
  int32_t flags[1] = {0};
  uint32_t t = IVALinearText(f, loop, flags);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(hilText(t)->OpCode, OP_R_VAL);
  // The result is a bare read of i, without an addition or a multiplication around it.
  EXPECT_EQ(hilTxOpnds(hilText(t))[0], i_.raw());
  // With the counter itself: 2 * c + 1.
  flags[0] = 1;
  uint32_t u = IVALinearText(f, loop, flags);
  ASSERT_NE(u, 0u);
  EXPECT_EQ(hilText(u)->OpCode, OP_ADD);
}

}  // namespace

namespace {

using StmtCopy = IvaPhi;

TEST_F(StmtCopy, TextsAreCopiedLinksKeptALabelRenamedADeclarationNotCopied) {
  HilTextId asg = node(OP_ASSIGN, ref(OP_L_VAL, k_), node(OP_ADD, ref(OP_R_VAL, k_), lit(1)));
  HilStmtId e = eval(asg, 4);
  HilStmtId l = do_loop(i_, lit(1), ref(OP_R_VAL, n_), 2, {e}, 3);
  HilStmtId lab = at(hilCreateNewLabelStmt(SRC_KIND_F_LABEL), 5);
  // The loop gets a successor, so that the comparison of StNext below has a real link to look at.
  chain({l, lab});
  // The callback is passed as a plain function, so the lambda cannot capture anything and the list
  // must be static. It is cleared because a static list outlives the test.
  static std::vector<std::pair<uint32_t, uint32_t>> copied;
  copied.clear();
  auto cb = [](HilTextId o, HilTextId n) { copied.emplace_back(o.raw(), n.raw()); };
  uint32_t ce = CopyStmtWithTexts(e.raw(), hilCopyTextTreeCb, cb);
  ASSERT_NE(ce, 0u);
  uint32_t x = reinterpret_cast<HilEvalStmt*>(hilStmt(ce))->EvalExpr;
  // The copy has a text of its own that is equal in content, so one statement can be changed
  // without changing the other.
  EXPECT_NE(x, asg.raw());
  EXPECT_TRUE(hilTxEqual(HilTextId(x), asg));
  EXPECT_FALSE(copied.empty());
  // The copy keeps the source line of the original, 4.
  EXPECT_EQ(hilStmtLocs()[ce].From.Line, 4u);
  uint32_t cl = CopyStmtWithTexts(l.raw(), hilCopyTextTreeCb, nullptr);
  auto* a = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
  auto* b = reinterpret_cast<HilLoopStmt*>(hilStmt(cl));
  EXPECT_EQ(b->BodyStmts, a->BodyStmts);  // the caller rewires the lists
  EXPECT_EQ(b->h.StNext, a->h.StNext);
  // The loop's control expressions are copied, unlike its statement links. Until the caller
  // rewires them, both loops lead to the same body.
  EXPECT_NE(b->FinalVal, a->FinalVal);
  EXPECT_TRUE(hilTxEqual(HilTextId(b->StepVal), HilTextId(a->StepVal)));
  uint32_t cb2 = CopyStmtWithTexts(lab.raw(), hilCopyTextTreeCb, nullptr);
  // The copy of a label statement gets a new label, as otherwise two statements would define the
  // same one.
  EXPECT_NE(reinterpret_cast<HilLabelStmt*>(hilStmt(cb2))->Label, reinterpret_cast<HilLabelStmt*>(hilStmt(lab.raw()))->Label);
  HilStmtId d = hilCreateDeclareStmt(SRC_KIND_F_LABEL, DECLARE_KIND_FORMAT, 0);
  // A result of 0 means that no copy was made, so callers have to test for it before they link the
  // result.
  EXPECT_EQ(CopyStmtWithTexts(d.raw(), hilCopyTextTreeCb, nullptr), 0u);
}

}  // namespace
