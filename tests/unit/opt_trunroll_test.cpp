// Unrolling at the end of transcription on hand-made loops: the unrolled
// HIL is run by a small interpreter and must leave the values the loop
// left before (the accumulator and the index), for every trip count from
// 0 to 9 and factors 2 to 4; the shape of the unrolled nest (no
// remainder, complete unrolling, remainder loop) and a scalar-replacement
// temporary with its zero-trip guard.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "opt_fixture.h"
#include "hil/hilutil.h"
#include "opt/trans/trexpr.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trunroll.h"
#include "support/shelf.h"

namespace {

class TrUnroll : public OptUnit {
 protected:
  HilDictId var(const char* name) { return variable(name, HilDictId()); }
  HilTextId rv(HilDictId v) { return ref(OP_R_VAL, v); }
  HilTextId lv(HilDictId v) { return ref(OP_L_VAL, v); }
  HilTextId bin(uint32_t op, HilTextId a, HilTextId b) {
    return HilTextId(hilCreateTextV(op, DT_LONG_INTEGER, a.raw(), b.raw()).raw());
  }
  HilStmtId set(HilDictId v, HilTextId e) {
    return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, bin(OP_ASSIGN, lv(v), e));
  }
  // DO I = lo, hi (hi_var when given) : K = K * 3 + I; the result of the
  // order-sensitive body shows every copy, its index and its place.
  void build(int32_t lo, int32_t hi, bool unknown = false, bool sub = false) {
    I_ = var("I");
    K_ = var("K");
    N_ = var("N");
    HilDictId p = procedure("P", 0);
    // With `sub` the references of K are element references (the
    // interpreter reads them as K), as scalar replacement finds them.
    HilTextId kl = sub ? ref(OP_L_SUBSCRIPT, K_) : lv(K_), kr = sub ? ref(OP_R_SUBSCRIPT, K_) : rv(K_);
    HilStmtId body = hilCreateEvalStmt(
        SRC_KIND_F_ASSIGNMENT, bin(OP_ASSIGN, kl, bin(OP_ADD, bin(OP_MUL, kr, HilTextId(ImmExpr(3))), rv(I_))));
    kl_ = kl.raw();
    kr_ = kr.raw();
    L_ = hilCreateLoopStmt(SRC_KIND_F_DO);
    HilStmtId x = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, L_);
    HilLoopStmt* l = loop(L_);
    l->IndexVar = lv(I_).raw();
    l->InitialVal = ImmExpr(lo);
    l->FinalVal = unknown ? rv(N_).raw() : ImmExpr(hi);
    l->StepVal = ImmExpr(1);
    loop(L_)->BodyStmts = chain({body, x}).raw();
    E_ = proc(p, 1, {set(N_, HilTextId(ImmExpr(hi))), set(K_, HilTextId(ImmExpr(0))), L_}, 9);
    set_unit(E_);
    root_ = LstNode{};
    root_.b.Kind = LST_LOOP;
    root_.b.LoopStmt = L_.raw();
    root_.NstSz = 1;
  }
  HilLoopStmt* loop(HilStmtId s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s.raw())); }
  void unroll(int32_t f) {
    TrNestInfo& info = TrNest(&root_);
    info.UnrollNestSize = 1;
    info.UnrollFactor[0] = f;
    UnrollingPhase(nullptr, &root_, nullptr);
  }
  void TearDown() override {
    TrNestReset();
    OptUnit::TearDown();
  }

  // The interpreter: integer scalars, assignments, DO loops, IF blocks.
  std::map<uint32_t, int64_t> vars_;
  int64_t eval(uint32_t t) {
    HilText* x = hilText(t);
    uint32_t* o = hilTxOpnds(x);
    switch (x->OpCode) {
      case OP_IMMEDIATE: return (int32_t)o[0];
      case OP_R_VAL:
      case OP_R_SUBSCRIPT: return vars_[o[0]];
      case OP_ADD: return eval(o[0]) + eval(o[1]);
      case OP_SUB: return eval(o[0]) - eval(o[1]);
      case OP_MUL: return eval(o[0]) * eval(o[1]);
      case OP_LE: return eval(o[0]) <= eval(o[1]);
      case OP_GE: return eval(o[0]) >= eval(o[1]);
      case OP_LT: return eval(o[0]) < eval(o[1]);
      case OP_AND: return eval(o[0]) && eval(o[1]);
      case OP_OR: return eval(o[0]) || eval(o[1]);
      case OP_PAREN: return eval(o[0]);
      default: ADD_FAILURE() << "opcode " << x->OpCode; return 0;
    }
  }
  void exec(uint32_t s, int depth = 0) {
    ASSERT_LT(depth, 50);
    int steps = 0;
    for (; s; s = hilStmt(s)->StNext) {
      ASSERT_LT(++steps, 100000);
      HilStmt* h = hilStmt(s);
      if (h->STMT_KIND == STMT_KIND_EVAL) {
        HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr);
        vars_[hilTxOpnds(hilText(hilTxOpnds(a)[0]))[0]] = eval(hilTxOpnds(a)[1]);
      } else if (h->STMT_KIND == STMT_KIND_LOOP) {
        HilLoopStmt* l = reinterpret_cast<HilLoopStmt*>(h);
        uint32_t iv = hilTxOpnds(hilText(l->IndexVar))[0];
        int64_t lo = eval(l->InitialVal), hi = eval(l->FinalVal), st = l->StepVal ? eval(l->StepVal) : 1;
        int64_t trips = (hi - lo + st) / st;
        vars_[iv] = lo;
        for (int64_t k = 0; k < trips; ++k) {
          exec(l->BodyStmts, depth + 1);
          vars_[iv] += st;
        }
      } else if (h->STMT_KIND == STMT_KIND_FLOW) {
        auto* f = reinterpret_cast<HilFlowStmt*>(h);
        int64_t c = eval(f->FlowExpr);
        exec(c ? hilFlowCases(f)[0].TargetStmt : f->DefaultStmt, depth + 1);
      } else if (h->STMT_KIND == STMT_KIND_EXIT) {
        return;
      }
    }
  }
  void run() {
    vars_.clear();
    exec(hilStmt(E_.raw())->StNext);
  }
  int64_t K() { return vars_[K_.raw()]; }
  int64_t I() { return vars_[I_.raw()]; }
  // The statements of a chain, up to its exit.
  int count(uint32_t s) {
    int k = 0;
    for (; s && hilStmt(s)->STMT_KIND != STMT_KIND_EXIT; s = hilStmt(s)->StNext) ++k;
    return k;
  }
  HilDictId I_, K_, N_;
  uint32_t kl_ = 0, kr_ = 0;
  HilStmtId L_, E_;
  LstNode root_{};
};

}  // namespace

TEST_F(TrUnroll, EveryTripCountAndFactorLeavesTheSameValues) {
  for (bool unknown : {false, true})
    for (int32_t t = 0; t <= 9; ++t)
      for (int32_t f = 2; f <= 4; ++f) {
        build(1, t, unknown);
        run();
        int64_t k0 = K(), i0 = I();
        unroll(f);
        run();
        EXPECT_EQ(K(), k0) << "trips " << t << " factor " << f << (unknown ? " unknown" : "");
        EXPECT_EQ(I(), i0) << "trips " << t << " factor " << f << (unknown ? " unknown" : "");
        TearDown();
        SetUp();
      }
}

TEST_F(TrUnroll, FactorDividingTheTripCountLeavesNoRemainder) {
  build(1, 8);
  unroll(4);
  HilLoopStmt* l = loop(L_);
  int32_t v = 0;
  ASSERT_TRUE(GetConstValue(l->StepVal, &v));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(count(l->BodyStmts), 4);
  // The loop is followed by the end of the procedure: no remainder loop.
  EXPECT_EQ(hilStmt(hilStmt(L_.raw())->StNext)->STMT_KIND, STMT_KIND_EXIT);
}

TEST_F(TrUnroll, SmallTripCountUnrollsCompletely) {
  build(1, 3);
  unroll(4);
  // K = 0 is followed by I = 1, three copies and I = 4.
  uint32_t s = hilStmt(hilStmt(hilStmt(E_.raw())->StNext)->StNext)->StNext;
  EXPECT_EQ(count(s), 5);
  for (uint32_t x = s; x; x = hilStmt(x)->StNext) EXPECT_NE(hilStmt(x)->STMT_KIND, STMT_KIND_LOOP);
  run();
  EXPECT_EQ(I(), 4);
}

TEST_F(TrUnroll, RemainderLoopStartsWhereTheMainLoopStops) {
  build(1, 0, true);
  unroll(3);
  HilLoopStmt* l = loop(L_);
  uint32_t r = hilStmt(L_.raw())->StNext;
  ASSERT_EQ(hilStmt(r)->STMT_KIND, STMT_KIND_LOOP);
  HilLoopStmt* rl = reinterpret_cast<HilLoopStmt*>(hilStmt(r));
  EXPECT_EQ(hilText(rl->InitialVal)->OpCode, OP_R_VAL);
  EXPECT_EQ(hilTxOpnds(hilText(rl->InitialVal))[0], I_.raw());
  EXPECT_EQ(count(l->BodyStmts), 3);
  EXPECT_EQ(count(rl->BodyStmts), 1);
}

TEST_F(TrUnroll, LoopThatDoesNotRunIsLeftWhole) {
  // A constant trip count of 0 is found before anything is cut.
  build(5, 4);
  uint32_t body = loop(L_)->BodyStmts;
  unroll(2);
  EXPECT_EQ(loop(L_)->BodyStmts, body);
  EXPECT_EQ(count(body), 1);
  run();
  EXPECT_EQ(K(), 0);
  EXPECT_EQ(I(), 5);
}

TEST_F(TrUnroll, ScalarReplacementLoadsBeforeAndStoresAfterInsideAGuard) {
  // The element K stays in a scalar across the loop: loaded in front of
  // it, stored after it, both under a guard that the loop runs (the trip
  // count is unknown); the guard's other branch leaves the index at its
  // start.  The values come out as before for 0, 1 and 5 trips.
  for (int32_t t : {0, 1, 5}) {
    build(1, t, true, true);
    run();
    int64_t k0 = K(), i0 = I();
    SHELF* table = ShelfCreate(1, sizeof(ScalarRepEntry), 0);
    ShelfAppend(table);
    auto* e = static_cast<ScalarRepEntry*>(ShelfAppend(table));
    e->NumInnermostLoops = 1;
    e->Flags = SCR_LOAD | SCR_STORE;
    UnrAppendRef(e->Refs, kr_, 0, 0, 0);
    UnrAppendRef(static_cast<ScalarRepEntry*>(ShelfGet(table, 1))->Refs, kl_, 0, 0, 0);
    TrNest(&root_).ScalarRepTable = table;
    unroll(1);
    uint32_t v = static_cast<ScalarRepEntry*>(ShelfGet(table, 1))->Scalar;
    ASSERT_NE(v, 0u);
    EXPECT_EQ(hilText(kr_)->OpCode, OP_R_VAL);
    EXPECT_EQ(hilText(kl_)->OpCode, OP_L_VAL);
    EXPECT_EQ(hilTxOpnds(hilText(kr_))[0], v);
    // K = 0, then the guard in the loop's place.
    uint32_t g = hilStmt(hilStmt(hilStmt(E_.raw())->StNext)->StNext)->StNext;
    ASSERT_EQ(hilStmt(g)->STMT_KIND, STMT_KIND_FLOW);
    EXPECT_EQ(hilStmt(g)->SRC_KIND, SRC_KIND_F_IF_BLOCK);
    uint32_t load = hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(g)))[0].TargetStmt;
    EXPECT_EQ(hilStmt(load)->StNext, L_.raw());
    EXPECT_NE(std::string(hilName(hilVar(v)->Name)).find("ScRep"), std::string::npos);
    run();
    EXPECT_EQ(K(), k0) << t;
    EXPECT_EQ(I(), i0) << t;
    TearDown();
    SetUp();
  }
}
