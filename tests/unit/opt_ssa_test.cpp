// The SSA form built by the Analyzer on small units: the opcode rules of
// the text builder, the zero record behind id 0, the def-use walks, and
// the invariant check, which must see a broken reaching definition.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "hil/hilopts.h"
#include "opt/analyze/anaset.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/anvalnum.h"
#include "opt/analyze/ssa.h"
#include "opt/astidrvr.h"
#include "hil/hilutil.h"
#include "opt_fixture.h"

namespace {

TEST(SsaTextRules, OpcodesMapToTheirRows) {
  struct Row {
    uint32_t op;
    SsaTxtRule rule;
  } rows[] = {
      {OP_NOOP, TXR_NONE},          {OP_IMMEDIATE, TXR_USE},       {OP_LABEL, TXR_USE},
      {OP_L_VAL, TXR_USE},          {OP_R_INDIRECT, TXR_USE},      {OP_L_TEMP, TXR_OPND1},
      {OP_PAREN, TXR_OPND1},        {OP_R_SUBSTRING, TXR_SUBSTRING}, {OP_ASSIGN, TXR_ASSIGN},
      {OP_PTR_ASSIGN, TXR_PTR_ASSIGN}, {OP_STRUCT_ASSIGN, TXR_PTR_ASSIGN}, {OP_ALLOCATE, TXR_ALLOCATE},
      {OP_NULLIFY, TXR_NULLIFY},    {OP_CALL, TXR_CALL},           {OP_INTRINSIC, TXR_CALL},
      {OP_ADD, TXR_BINARY},         {OP_REM, TXR_BINARY},          {OP_GE, TXR_BINARY},
      {OP_CONCAT, TXR_BINARY},      {OP_CAND, TXR_COND2},          {OP_CEXPR, TXR_CEXPR},
      {OP_COMMA, TXR_COMMA},        {OP_SECTION, TXR_SECTION},     {OP_IMPLIED_DO, TXR_IMPLIED_DO},
      {OP_CONSTRUCTOR, TXR_CONSTRUCTOR}, {OP_PALI, TXR_PALI},      {OP_SAVE_STACK_STATUS, TXR_STACK_STATUS},
      {OP_GET_STACK_STORAGE, TXR_STACK_STORAGE}, {OP_LAST, TXR_ERROR}, {OP_LAST + 7, TXR_ERROR},
  };
  for (const Row& r : rows) EXPECT_EQ(SsaTxtRuleOf(r.op), r.rule) << "opcode " << r.op;
}

class SsaForm : public OptUnit {
 protected:
  void SetUp() override {
    OptUnit::SetUp();
    // A unit's alias fault from an earlier test is not this unit's.
    AliasUnitReset();
  }
  void TearDown() override {
    astifree();
    OptUnit::TearDown();
  }
  HilTextId assign(HilDictId v, HilTextId rhs) { return node(OP_ASSIGN, ref(OP_L_VAL, v), rhs); }
  HilStmtId eval(HilTextId t, uint32_t line) { return at(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, t), line); }
  // subroutine s: x = 1; y = x; x = x + y
  void straight_line() {
    HilDictId p = procedure("s");
    x_ = variable("x", p);
    y_ = variable("y", p);
    HilStmtId e = proc(p, 1,
                       {eval(assign(x_, ref(OP_R_VAL, int_literal(1))), 2),
                        eval(assign(y_, ref(OP_R_VAL, x_)), 3),
                        eval(assign(x_, node(OP_ADD, ref(OP_R_VAL, x_), ref(OP_R_VAL, y_))), 4)},
                       5, SRC_KIND_F_SUBROUTINE);
    set_unit(e);
    set_word(hilopt::asti_opt.offset, 3);
    uint32_t last = (uint32_t)hilComP->Tables[HIL_TABLE_ST].NextIndex - 1;
    // The control structures, then the forward form of the unit as
    // written (the full Analyzer run would propagate its constants).
    Analyzer(e.raw(), last, nullptr, AN_CONTROL_ONLY);
    DFlistBuild(CurCfg, AnState.DomTree, 1);
    AnBuildSsa();
  }
  std::vector<uint32_t> refs_of(HilDictId v, bool def) {
    std::vector<uint32_t> out;
    for (uint32_t id = 1; id < SsaIdCount; ++id)
      if (SsaGetVar(id) == v.raw() && !(SsaFlags(id) & SSA_PHI_REF) && ((SsaFlags(id) & SSA_DEF) != 0) == def)
        out.push_back(id);
    return out;
  }
  HilDictId x_, y_;
};

std::vector<uint32_t> visited;
int collect(uint32_t id) {
  visited.push_back(id);
  return 0;
}

TEST_F(SsaForm, IdZeroReadsAsZeroEverywhere) {
  straight_line();
  for (auto q : {SsaGetVar, SsaGetBlock, SsaGetText, SsaGetReaching, SsaGetReachingDef, SsaFirstReached, SsaNextSib,
                 SsaGetLhs, SsaGetRhs, SsaGetArity, SsaPhiParamEdge, SsaGetSmush, SsaNextRefOfText, SsaNextRefOfVar,
                 SsaGetAliasParam, SsaRhsWord})
    EXPECT_EQ(q(0), 0u);
  EXPECT_EQ(SsaFlags(0), 0u);
  EXPECT_EQ(SsaWalkReachedUses(0, collect, nullptr, 1), 0);
  EXPECT_EQ(SsaWalkReachingDefs(0, collect, nullptr, 1), 0);
  EXPECT_EQ(SsaIsDeadRef(0), 1);
}

TEST_F(SsaForm, ReachedUsesStopAtTheNextKillingDefinition) {
  straight_line();
  auto defs = refs_of(x_, true), uses = refs_of(x_, false);
  ASSERT_EQ(defs.size(), 2u);
  ASSERT_EQ(uses.size(), 2u);
  uint32_t first_def = std::min(defs[0], defs[1]);
  visited.clear();
  EXPECT_EQ(SsaWalkReachedUses(first_def, collect, nullptr, 1), 0);
  EXPECT_EQ(std::set<uint32_t>(visited.begin(), visited.end()), std::set<uint32_t>(uses.begin(), uses.end()));
  // Both uses see the first definition; the second definition reads the
  // value of the use before it.
  for (uint32_t u : uses) EXPECT_EQ(SsaGetReachingDef(u), first_def);
  uint32_t second_def = std::max(defs[0], defs[1]);
  visited.clear();
  SsaWalkReachingDefs(second_def, collect, nullptr, 1);
  EXPECT_EQ(visited, std::vector<uint32_t>{first_def});
  // The definition that the assignment makes is found from its text.
  EXPECT_NE(SsaFirstDefOfText(SsaGetText(second_def)), 0u);
  EXPECT_EQ(SsaCheckInvariants(CurCfg), 0);
}

TEST_F(SsaForm, TheCheckSeesABrokenReachingDefinition) {
  straight_line();
  auto uses = refs_of(y_, false);
  ASSERT_EQ(uses.size(), 1u);
  // A use of y that claims to read a definition of x.
  SsaNodeArray[uses[0]][ssaw::REACHINGDEF] = refs_of(x_, true)[0];
  testing::internal::CaptureStderr();
  EXPECT_GT(SsaCheckInvariants(CurCfg), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SSA check"), std::string::npos);
}

}  // namespace

namespace {

// The HIL's bounds follow a use's reaching definition to its assignment:
// with x = 1 reaching the use in y = x, both bounds of that use are 1.
TEST_F(SsaForm, BoundsOfAUseFollowItsReachingAssignment) {
  straight_line();
  auto uses = refs_of(x_, false);
  ASSERT_FALSE(uses.empty());
  uint32_t first_use = std::min(uses[0], uses[1]);
  HilTextId t(SsaGetText(first_use));
  int32_t lo = 0, hi = 0;
  EXPECT_EQ(hilExprLowerBound(t, nullptr, &lo), 1);
  EXPECT_EQ(hilExprUpperBound(t, nullptr, &hi), 1);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1);
  // y = x then x = x + y: the upper bound of x + y is 2.
  auto defs = refs_of(x_, true);
  HilTextId sum(hilTxOpnds(hilText(SsaGetText(std::max(defs[0], defs[1]))))[1]);
  EXPECT_EQ(hilExprUpperBound(sum, nullptr, &hi), 1);
  EXPECT_EQ(hi, 2);
  // Without the form there is no bound.
  astifree();
  EXPECT_EQ(hilExprUpperBound(t, nullptr, &hi), 0);
}

}  // namespace

namespace {

// subroutine s: a = b + c; WRITE (UNIT=b+c) b+c.  The unit specifier and
// the data object of the I/O statement are numbered like the assignment's
// sum; a specifier that names a statement is not a text and stays
// unnumbered.
TEST_F(SsaForm, IoSpecifiersAndDataObjectsShareTheNumbersOfEqualSums) {
  HilDictId p = procedure("s");
  HilDictId a = variable("a", p), b = variable("b", p), c = variable("c", p);
  auto sum = [&] { return node(OP_ADD, ref(OP_R_VAL, b), ref(OP_R_VAL, c)); };
  HilTextId first = sum(), unit = sum(), item = sum();
  HilStmtId target = stmt(4);
  HilStmtId io = at(hilCreateIOStmt(SRC_KIND_F_WRITE, IO_KIND_LIST_EXT, 5, 4), 3);
  uint32_t* w = hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(io.raw())));
  w[0] = IO_KEYWORD_ERR;
  w[1] = target.raw();
  w[2] = IO_KEYWORD_UNIT;
  w[3] = unit.raw();
  w[4] = item.raw();
  HilStmtId e = proc(p, 1, {eval(assign(a, first), 2), io, target}, 5, SRC_KIND_F_SUBROUTINE);
  set_unit(e);
  set_word(hilopt::asti_opt.offset, 3);
  uint32_t last = (uint32_t)hilComP->Tables[HIL_TABLE_ST].NextIndex - 1;
  Analyzer(e.raw(), last, nullptr, AN_CONTROL_ONLY);
  DFlistBuild(CurCfg, AnState.DomTree, 1);
  AnBuildSsa();
  AnValNum(CurCfg);
  uint32_t k = AnValueNumber(first.raw());
  EXPECT_GE(k, 2u);
  EXPECT_EQ(AnValueNumber(unit.raw()), k);
  EXPECT_EQ(AnValueNumber(item.raw()), k);
  AnValNumFree();
}

}  // namespace
