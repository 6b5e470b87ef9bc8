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
#include "opt/analyze/analyze.h"
#include "opt/analyze/aniva.h"
#include "opt/trans/trexpr.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trunroll.h"
#include "support/shelf.h"

namespace {

class TrReplicate : public OptUnit {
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
    qrlfreeLifetime(lt_, 0, __FILE__, __LINE__);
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
      case OP_GT: return eval(o[0]) > eval(o[1]);
      case OP_EQ: return eval(o[0]) == eval(o[1]);
      case OP_NE: return eval(o[0]) != eval(o[1]);
      case OP_NOT: return !eval(o[0]);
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
    again:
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
      } else if (h->STMT_KIND == STMT_KIND_FLOW && !(reinterpret_cast<HilFlowStmt*>(h)->Flags & HF_IS_STRUCTURED)) {
        // A branch: on to its target.
        auto* f = reinterpret_cast<HilFlowStmt*>(h);
        uint32_t to = 0;
        if (!f->FlowExpr) {
          to = f->DefaultStmt;
        } else if (h->SRC_KIND == SRC_KIND_F_ARITH_IF) {
          int64_t v = eval(f->FlowExpr);
          to = hilFlowCases(f)[v < 0 ? 0 : v == 0 ? 1 : 2].TargetStmt;
        } else if (eval(f->FlowExpr)) {
          to = hilFlowCases(f)[0].TargetStmt;
        }
        if (to) {
          s = to;
          goto again;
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
  // I = 0; 10 I = I + 1; K = K * 3 + I; IF (I < N) GOTO 10 (or the
  // arithmetic IF (I - N) 10, 20, 20); 20 CONTINUE: a loop built from a
  // label and a branch, in the loop tree as its four statements.
  void build_if_loop(int32_t n, bool arith) {
    I_ = var("I");
    K_ = var("K");
    N_ = var("N");
    HilDictId p = procedure("P", 0);
    HilStmtId head = hilCreateNewLabelStmt(SRC_KIND_F_LABEL);
    HilStmtId exit_label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL);
    HilStmtId inc = set(I_, bin(OP_ADD, rv(I_), HilTextId(ImmExpr(1))));
    HilStmtId body = set(K_, bin(OP_ADD, bin(OP_MUL, rv(K_), HilTextId(ImmExpr(3))), rv(I_)));
    HilStmtId br;
    if (arith) {
      br = hilCreateFlowStmt(SRC_KIND_F_ARITH_IF, bin(OP_SUB, rv(I_), rv(N_)), 3);
      HilFlowStmt* f = reinterpret_cast<HilFlowStmt*>(hilStmt(br.raw()));
      const uint8_t kinds[3] = {CHOICE_KIND_LT, CHOICE_KIND_EQ, CHOICE_KIND_GT};
      for (int i = 0; i < 3; ++i) {
        HilTextId z = HilTextId(ImmExpr(0));
        f = reinterpret_cast<HilFlowStmt*>(hilStmt(br.raw()));
        hilFlowCases(f)[i] = HilCase{kinds[i], {0, 0, 0}, z.raw(), 0, i ? exit_label.raw() : head.raw()};
      }
      f->Flags |= HF_NO_FALLTHROUGH;
    } else {
      br = hilCreateIfFlow(HilTextId(hilCreateTextV(OP_LT, DT_LONG_LOGICAL, rv(I_).raw(), rv(N_).raw()).raw()), head,
                           HilStmtId());
      HilFlowStmt* f = reinterpret_cast<HilFlowStmt*>(hilStmt(br.raw()));
      f->Flags &= ~HF_IS_STRUCTURED;
      hilStmt(br.raw())->SRC_KIND = SRC_KIND_F_IF_LOGICAL;
    }
    E_ = proc(p, 1,
              {set(N_, HilTextId(ImmExpr(n))), set(K_, HilTextId(ImmExpr(0))), set(I_, HilTextId(ImmExpr(0))), head,
               inc, body, br, exit_label},
              9);
    set_unit(E_);
    tree_ = TreeCreate(lt_);
    root_ = LstNode{};
    root_.b.Kind = LST_LOOP;
    root_.NstSz = 1;
    root_.Flags = LF_NOT_DO;
    for (HilStmtId x : {head, inc, body, br}) {
      auto* c = reinterpret_cast<LstNode*>(TreeNewNode(tree_, sizeof(LstNode)));
      c->b.Stmt = x.raw();
      TreeInsertChild(tree_, &root_.b.Links, &c->b.Links, 0);
    }
    head_ = head.raw();
  }
  void SetUp() override {
    OptUnit::SetUp();
    lt_ = qrlCreateLifetime(4096, __FILE__, __LINE__);
  }
  TREE* tree_ = nullptr;
  int32_t lt_ = 0;
  uint32_t head_ = 0;
  HilDictId I_, K_, N_;
  uint32_t kl_ = 0, kr_ = 0;
  HilStmtId L_, E_;
  LstNode root_{};
};

}  // namespace

TEST_F(TrReplicate, EveryTripCountAndFactorLeavesTheSameValues) {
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

TEST_F(TrReplicate, FactorDividingTheTripCountLeavesNoRemainder) {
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

TEST_F(TrReplicate, SmallTripCountUnrollsCompletely) {
  build(1, 3);
  unroll(4);
  // K = 0 is followed by I = 1, three copies and I = 4.
  uint32_t s = hilStmt(hilStmt(hilStmt(E_.raw())->StNext)->StNext)->StNext;
  EXPECT_EQ(count(s), 5);
  for (uint32_t x = s; x; x = hilStmt(x)->StNext) EXPECT_NE(hilStmt(x)->STMT_KIND, STMT_KIND_LOOP);
  run();
  EXPECT_EQ(I(), 4);
}

TEST_F(TrReplicate, RemainderLoopStartsWhereTheMainLoopStops) {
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

TEST_F(TrReplicate, LoopThatDoesNotRunIsLeftWhole) {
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

TEST_F(TrReplicate, ScalarReplacementLoadsBeforeAndStoresAfterInsideAGuard) {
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

TEST_F(TrReplicate, IfLoopCopiesLeaveEarlyAndTheLastGoesRound) {
  // Asked to interleave, the copies of a body with a branch are made one
  // after the other all the same.
  for (bool arith : {false, true})
    for (int32_t n = 1; n <= 9; ++n)
      for (int32_t f = 2; f <= 4; ++f) {
        build_if_loop(n, arith);
        run();
        int64_t k0 = K(), i0 = I();
        TrNest(&root_).InterleavingFlag = n % 2 == 0;
        unroll(f);
        // The label, f copies of the two statements and their branches,
        // and the new label in front of the exit.
        int k = 0;
        for (uint32_t s = hilStmt(head_)->StNext; s && hilStmt(s)->STMT_KIND != STMT_KIND_LABEL; s = hilStmt(s)->StNext)
          ++k;
        EXPECT_EQ(k, 3 * f) << n << " " << f;
        run();
        EXPECT_EQ(K(), k0) << "n " << n << " factor " << f << (arith ? " arithmetic IF" : "");
        EXPECT_EQ(I(), i0) << "n " << n << " factor " << f << (arith ? " arithmetic IF" : "");
        TearDown();
        SetUp();
      }
}

TEST_F(TrReplicate, ReductionCopiesAccumulateApartAndAreCombinedAfterTheLoop) {
  // K = K + I with K a sum reduction: each unrolled copy adds into its
  // own accumulator, set to 0 in front of the loop and added to K after
  // it; the remainder loop adds into K itself.
  for (bool unknown : {false, true})
    for (int32_t t = 0; t <= 9; ++t)
    for (int32_t f = 2; f <= 4; ++f) {
      build(1, t, unknown);
      HilStmtId b = HilStmtId(loop(L_)->BodyStmts);
      HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(b.raw()))->EvalExpr);
      uint32_t lhs = hilTxOpnds(a)[0];
      uint32_t use = rv(K_).raw();
      hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(b.raw()))->EvalExpr))[1] =
          bin(OP_ADD, HilTextId(use), rv(I_)).raw();
      run();
      int64_t k0 = K(), i0 = I();
      SHELF* table = ShelfCreate(1, sizeof(ReductionAccumEntry), 0);
      ShelfAppend(table);
      auto* e = static_cast<ReductionAccumEntry*>(ShelfAppend(table));
      *e = ReductionAccumEntry{1, nullptr, 1, 1, 1, nullptr, K_.raw()};
      UnrAppendRef(e->ScalarRefs, lhs, 0, 0, 0);
      UnrAppendRef(static_cast<ReductionAccumEntry*>(ShelfGet(table, 1))->ScalarRefs, use, 0, 0, 0);
      TrNest(&root_).ReductionAccumTable = table;
      unroll(f);
      auto* orig = static_cast<ReductionAccumEntry*>(ShelfGet(table, 1));
      // No copy is made when a constant trip count is 0 or 1.
      if (!unknown && t <= 1) {
        EXPECT_EQ(orig->AssocAccums, nullptr);
        run();
        EXPECT_EQ(K(), k0);
        TearDown();
        SetUp();
        continue;
      }
      ASSERT_NE(orig->AssocAccums, nullptr);
      EXPECT_EQ(ShelfCount(orig->AssocAccums), (!unknown && t < f ? t : f) - 1);
      int32_t first = ShelfCount(orig->AssocAccums) ? *static_cast<int32_t*>(ShelfGet(orig->AssocAccums, 0)) : 0;
      if (ShelfCount(orig->AssocAccums) > 0) {
        uint32_t acc = static_cast<ReductionAccumEntry*>(ShelfGet(table, first))->ScalarVar;
        EXPECT_NE(std::string(hilName(hilVar(acc)->Name)).find("ScRed"), std::string::npos);
      }
      run();
      EXPECT_EQ(K(), k0) << "trips " << t << " factor " << f;
      EXPECT_EQ(I(), i0) << "trips " << t << " factor " << f;
      TearDown();
      SetUp();
    }
}

TEST_F(TrReplicate, InvariantDivisorBecomesAReciprocalInFrontOfTheLoop) {
  // K = K + I / N with N invariant in the loop: DivRep = 1 / N goes in
  // front of the loop and the division becomes a multiplication by it.
  build(1, 0, true);
  HilStmtId b = HilStmtId(loop(L_)->BodyStmts);
  uint32_t div = bin(OP_DIV, rv(I_), rv(N_)).raw();
  hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(b.raw()))->EvalExpr))[1] =
      bin(OP_ADD, rv(K_), HilTextId(div)).raw();
  SHELF* table = ShelfCreate(1, sizeof(DivideRepEntry), 0);
  ShelfAppend(table);
  auto* e = static_cast<DivideRepEntry*>(ShelfAppend(table));
  e->NumInnermostLoops = 1;
  e->DivOpTxt = div;
  TrNest(&root_).DivideRepTable = table;
  unroll(1);
  EXPECT_EQ(hilText(div)->OpCode, OP_MUL);
  uint32_t r = hilTxOpnds(hilText(div))[1];
  ASSERT_EQ(hilText(r)->OpCode, OP_R_VAL);
  uint32_t v = hilTxOpnds(hilText(r))[0];
  EXPECT_NE(std::string(hilName(hilVar(v)->Name)).find("DivRep"), std::string::npos);
  uint32_t s = hilStmt(L_.raw())->StPrev;
  HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr);
  EXPECT_EQ(hilTxOpnds(hilText(hilTxOpnds(a)[0]))[0], v);
  EXPECT_EQ(hilText(hilTxOpnds(a)[1])->OpCode, OP_DIV);
}

namespace {

// DO J = 1, m / DO I = 1, n / K = K + (I + 10 * J) ** 2 * J: unrolling the
// outer loop jams its copies into the inner body; every iteration must be
// done once whatever the factors and trip counts.
class TrReplicate2 : public TrReplicate {
 protected:
  void build2(int32_t m, int32_t n, bool unknown) {
    I_ = var("I");
    J_ = var("J");
    K_ = var("K");
    N_ = var("N");
    HilDictId p = procedure("P", 0);
    HilTextId x = bin(OP_ADD, rv(I_), bin(OP_MUL, HilTextId(ImmExpr(10)), rv(J_)));
    HilTextId x2 = bin(OP_MUL, x, bin(OP_ADD, rv(I_), bin(OP_MUL, HilTextId(ImmExpr(10)), rv(J_))));
    HilStmtId body = set(K_, bin(OP_ADD, rv(K_), bin(OP_MUL, x2, rv(J_))));
    Lj_ = hilCreateLoopStmt(SRC_KIND_F_DO);
    L_ = hilCreateLoopStmt(SRC_KIND_F_DO);
    HilStmtId xi = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, L_);
    HilStmtId xj = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, Lj_);
    auto ctl = [&](HilStmtId s, HilDictId v, int32_t hi) {
      HilLoopStmt* l = loop(s);
      l->IndexVar = lv(v).raw();
      l->InitialVal = ImmExpr(1);
      l->FinalVal = unknown ? bin(OP_ADD, rv(N_), HilTextId(ImmExpr(hi))).raw() : ImmExpr(hi);
      loop(s)->StepVal = ImmExpr(1);
    };
    ctl(Lj_, J_, m);
    ctl(L_, I_, n);
    loop(L_)->BodyStmts = chain({body, xi}).raw();
    loop(Lj_)->BodyStmts = chain({L_, xj}).raw();
    E_ = proc(p, 1, {set(N_, HilTextId(ImmExpr(0))), set(K_, HilTextId(ImmExpr(0))), Lj_}, 9);
    set_unit(E_);
    root_ = LstNode{};
    nest_.loops = {Lj_.raw(), L_.raw()};
    nest_.lead = 0;
  }
  void unroll2(int32_t fj, int32_t fi) {
    TrNestInfo& info = TrNest(&root_);
    info.UnrollNestSize = 2;
    info.UnrollFactor[0] = fj;
    info.UnrollFactor[1] = fi;
    UnrollingPhase(nullptr, &root_, &nest_);
  }
  HilDictId J_;
  HilStmtId Lj_;
  TrUnrollNest nest_;
};

}  // namespace

TEST_F(TrReplicate2, OuterUnrollingJamsCopiesIntoTheInnerBody) {
  for (bool unknown : {false, true})
    for (int32_t m = 0; m <= 5; ++m)
      for (int32_t n = 0; n <= 3; ++n)
        for (auto [fj, fi] : {std::pair{2, 1}, {3, 2}, {1, 3}, {4, 4}}) {
          build2(m, n, unknown);
          run();
          int64_t k0 = K(), i0 = I(), j0 = vars_[J_.raw()];
          unroll2(fj, fi);
          run();
          std::string what = "m " + std::to_string(m) + " n " + std::to_string(n) + " factors " +
                             std::to_string(fj) + "," + std::to_string(fi) + (unknown ? " unknown" : "");
          EXPECT_EQ(K(), k0) << what;
          EXPECT_EQ(vars_[J_.raw()], j0) << what;
          // The inner index is left as the last inner loop run leaves it.
          if (m > 0) {
            EXPECT_EQ(I(), i0) << what;
          }
          TearDown();
          SetUp();
        }
}

TEST_F(TrReplicate, InterleavedCopiesRepeatTheIndexRecoveryInFrontOfEachStatement) {
  // J = I recovers the old index; K = K * 3 + J and M = M * 5 + J are
  // interleaved: J = I; K..; J = I + 1; K..; J = I; M..; J = I + 1; M..
  HilDictId jv, mv;
  for (int32_t t = 0; t <= 9; ++t) {
    build(1, t, true);
    jv = var("J");
    mv = var("M");
    HilStmtId rec = set(jv, rv(I_));
    HilStmtId s1 = set(K_, bin(OP_ADD, bin(OP_MUL, rv(K_), HilTextId(ImmExpr(3))), rv(jv)));
    HilStmtId s2 = set(mv, bin(OP_ADD, bin(OP_MUL, rv(mv), HilTextId(ImmExpr(5))), rv(jv)));
    HilStmtId x = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, L_);
    loop(L_)->BodyStmts = chain({rec, s1, s2, x}).raw();
    run();
    int64_t k0 = K(), m0 = vars_[mv.raw()], i0 = I();
    TrUnrollNest nest;
    nest.loops = {L_.raw()};
    nest.lead = 1;
    TrNestInfo& info = TrNest(&root_);
    info.UnrollNestSize = 1;
    info.UnrollFactor[0] = 2;
    info.InterleavingFlag = true;
    UnrollingPhase(nullptr, &root_, &nest);
    EXPECT_EQ(count(loop(L_)->BodyStmts), 8);
    uint32_t third = hilStmt(hilStmt(loop(L_)->BodyStmts)->StNext)->StNext;
    HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(third))->EvalExpr);
    EXPECT_EQ(hilTxOpnds(hilText(hilTxOpnds(a)[0]))[0], jv.raw());
    EXPECT_EQ(hilText(hilTxOpnds(a)[1])->OpCode, OP_ADD);
    run();
    EXPECT_EQ(K(), k0) << t;
    EXPECT_EQ(vars_[mv.raw()], m0) << t;
    EXPECT_EQ(I(), i0) << t;
    TearDown();
    SetUp();
  }
}

TEST_F(TrReplicate, ReciprocalOfARecoveredIndexIsPrecededByItsRecovery) {
  // J = N recovers an index at the head of the body; K = K + I / J: the
  // reciprocal in front of the loop needs J, so a copy of J = N goes first.
  build(1, 0, true);
  HilDictId jv = var("J");
  HilStmtId rec = set(jv, rv(N_));
  uint32_t div = bin(OP_DIV, rv(I_), rv(jv)).raw();
  HilStmtId s1 = set(K_, bin(OP_ADD, rv(K_), HilTextId(div)));
  HilStmtId x = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, L_);
  loop(L_)->BodyStmts = chain({rec, s1, x}).raw();
  SHELF* table = ShelfCreate(1, sizeof(DivideRepEntry), 0);
  ShelfAppend(table);
  auto* e = static_cast<DivideRepEntry*>(ShelfAppend(table));
  e->NumInnermostLoops = 1;
  e->DivOpTxt = div;
  TrNest(&root_).DivideRepTable = table;
  TrUnrollNest nest;
  nest.loops = {L_.raw()};
  nest.lead = 1;
  TrNest(&root_).UnrollNestSize = 1;
  TrNest(&root_).UnrollFactor[0] = 1;
  UnrollingPhase(nullptr, &root_, &nest);
  uint32_t recip = hilStmt(L_.raw())->StPrev;
  uint32_t copy = hilStmt(recip)->StPrev;
  ASSERT_NE(copy, rec.raw());
  HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(copy))->EvalExpr);
  EXPECT_EQ(hilTxOpnds(hilText(hilTxOpnds(a)[0]))[0], jv.raw());
  EXPECT_EQ(hilText(div)->OpCode, OP_MUL);
}

TEST_F(TrReplicate, ElementForwardedWithinEachCopyIsStoredAfterThatCopy) {
  // K = M * 3 + I; M = K with K an element whose value is forwarded to
  // the read in the same iteration and stored at its end; the unrolled
  // loop carries the dependence, so every copy has an entry of its own,
  // stored after that copy.
  for (int32_t t = 0; t <= 9; ++t)
    for (int32_t f = 2; f <= 3; ++f) {
      build(1, t, true, true);
      HilDictId mv = var("M");
      HilStmtId s1 = hilCreateEvalStmt(
          SRC_KIND_F_ASSIGNMENT,
          bin(OP_ASSIGN, HilTextId(kl_), bin(OP_ADD, bin(OP_MUL, rv(mv), HilTextId(ImmExpr(3))), rv(I_))));
      HilStmtId s2 = set(mv, HilTextId(kr_));
      HilStmtId x = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, L_);
      loop(L_)->BodyStmts = chain({s1, s2, x}).raw();
      run();
      int64_t k0 = K(), m0 = vars_[mv.raw()], i0 = I();
      SHELF* table = ShelfCreate(1, sizeof(ScalarRepEntry), 0);
      ShelfAppend(table);
      auto* e = static_cast<ScalarRepEntry*>(ShelfAppend(table));
      e->NumInnermostLoops = -1;
      e->Flags = SCR_STORE;
      UnrAppendRef(e->Refs, kl_, 0, 0, 0);
      UnrAppendRef(static_cast<ScalarRepEntry*>(ShelfGet(table, 1))->Refs, kr_, 0, 0, 0);
      TrNest(&root_).ScalarRepTable = table;
      unroll(f);
      EXPECT_EQ(ShelfCount(table) - 1, f);
      EXPECT_EQ(static_cast<ScalarRepEntry*>(ShelfGet(table, 2))->NumInnermostLoops, -2);
      // Each copy: the two statements and the store.
      EXPECT_EQ(count(loop(L_)->BodyStmts), 3 * f);
      run();
      EXPECT_EQ(K(), k0) << "trips " << t << " factor " << f;
      EXPECT_EQ(vars_[mv.raw()], m0) << "trips " << t << " factor " << f;
      EXPECT_EQ(I(), i0) << "trips " << t << " factor " << f;
      TearDown();
      SetUp();
    }
}

TEST_F(TrReplicate, IndexPassedByReferenceGivesEachCopyATemporaryOfItsValue) {
  // K = I where the I is an address marked as a procedure's argument:
  // the copy passes a temporary holding I + 1; an unmarked address of I
  // is copied as it stands.
  build(1, 8);
  HilParallelTable* saved = AnState.TextTable;
  AnState.TextTable = hilCreateParallelTable(HIL_TABLE_TX, sizeof(AN_TEXT_INFO));
  HilStmtId b = HilStmtId(loop(L_)->BodyStmts);
  uint32_t marked = lv(I_).raw(), plain = lv(I_).raw();
  AnTextInfo(marked)->Flags |= ANT_CALL_ARG;
  hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(b.raw()))->EvalExpr))[1] =
      bin(OP_ADD, HilTextId(marked), HilTextId(plain)).raw();
  unroll(2);
  uint32_t copy = hilStmt(loop(L_)->BodyStmts)->StNext;
  HilText* sum = hilText(hilTxOpnds(hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(copy))->EvalExpr))[1]);
  HilText* t = hilText(hilTxOpnds(sum)[0]);
  ASSERT_EQ(t->OpCode, OP_L_TEMP);
  HilText* add = hilText(hilTxOpnds(t)[0]);
  ASSERT_EQ(add->OpCode, OP_ADD);
  EXPECT_EQ(hilText(hilTxOpnds(add)[0])->OpCode, OP_R_VAL);
  EXPECT_EQ(hilTxOpnds(hilText(hilTxOpnds(add)[0]))[0], I_.raw());
  int32_t c = 0;
  ASSERT_TRUE(GetConstValue(hilTxOpnds(add)[1], &c));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(hilText(hilTxOpnds(sum)[1])->OpCode, OP_L_VAL);
  hilDestroyParallelTable(HIL_TABLE_TX, AnState.TextTable);
  AnState.TextTable = saved;
}
