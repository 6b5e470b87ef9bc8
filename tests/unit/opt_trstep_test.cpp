// The transformation algebra (steps, composition, matrices, the mappings
// of dependence vectors, the coalescing table, loop moves), the parallel
// and coalescing choices, the expression helpers, and the internal table:
// the bounds of every kind of step checked against the iteration space of
// the source nest by enumeration.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilcom.h"
#include "opt/optcore.h"
#include "opt/trans/trexpr.h"
#include "opt/trans/trpar.h"
#include "opt/trans/trstep.h"
#include "opt/trans/trtab.h"
#include "scalar_fixture.h"
#include "support/trace.h"

#include "listing_capture.h"

namespace {

using Vec = std::vector<int>;
constexpr int LT = DV_LT, LE = DV_LE, NE = DV_NE, ST = DV_STAR, GE = DV_GE, GT = DV_GT;

// Flattens the vectors into the form the algebra takes: n elements per vector, closed by n DV_END
// elements so that the terminator fills a whole vector. An empty list is then just n DV_END, which
// the tests use for "no dependences". The callers pass data(), so the returned vector has to
// outlive the call.
std::vector<DepVectorElem> list_of(const std::vector<Vec>& vs, int n) {
  std::vector<DepVectorElem> l;
  for (const Vec& v : vs)
    for (int e : v) l.push_back((DepVectorElem)e);
  for (int i = 0; i < n; ++i) l.push_back(DV_END);
  return l;
}
// The inverse of list_of. There is no count: the walk steps n elements at a time and stops where
// the first element of a vector is DV_END, so n must be the width the list was written with.
std::vector<Vec> read_list(const DepVectorElem* l, int n) {
  std::vector<Vec> out;
  for (; l[0] != DV_END; l += n) out.emplace_back(l, l + n);
  return out;
}

std::string ddfix_listing(const std::function<void()>& f) { return CaptureListing(f); }

class TrAlgebra : public ScUnit {};

// Each case is the sum of row[k] * v[k], taken over directions as well as distances. LT stands for
// a positive distance here: (1,1) on (LT,-1) is at least 1 - 1 = 0, hence LE, while LT - LT can
// have any sign, hence '*'. A zero coefficient drops its element, even a '*'. The sum 200 of two
// distances of 100 is expected as LT and not as a distance.
TEST_F(TrAlgebra, RowTransformationOfElements) {
  struct Case {
    Vec row, v;
    int want;
  } cases[] = {
      {{1, 1}, {100, 100}, LT}, {{1, 1}, {LT, -1}, LE}, {{1, 1}, {LT, 0}, LT},
      {{1, 1}, {GT, 1}, GE},    {{1, -1}, {LT, LT}, ST}, {{1, 0}, {3, ST}, 3},
      {{2, 1}, {-1, 1}, -1},    {{-1, 0}, {LT, 0}, GT},
  };
  for (const Case& c : cases) {
    DepVectorElem v[2] = {(DepVectorElem)c.v[0], (DepVectorElem)c.v[1]};
    EXPECT_EQ(ApplyUnimodularRowTransformation(2, v, c.row.data()), c.want) << c.row[0] << "," << c.row[1];
  }
}

// The merged loop runs in the order of the old pair, so the first element that is not zero decides
// the sign. (LE,GT) is positive if the first part is, and negative if the first part is zero, but
// never zero: NE. (3,-2) keeps only its direction, LT, because the distance in the merged loop
// depends on the inner trip count.
TEST_F(TrAlgebra, CoalescingCombinesElements) {
  Transformation* t = NewTransformation(TR_COALESCE, 2);
  t->NumCoalesceNests = 1;
  CoalesceFirst(t, 0) = 0;
  CoalesceLast(t, 0) = 1;
  t->NewNumLoops = 1;
  struct Case {
    Vec v;
    int want;
  } cases[] = {{{LT, GT}, LT}, {{0, GT}, GT}, {{LE, GT}, NE}, {{3, -2}, LT}, {{GE, LE}, ST}, {{0, 0}, 0}};
  for (const Case& c : cases) {
    DepVectorElem v[2] = {(DepVectorElem)c.v[0], (DepVectorElem)c.v[1]}, out[2];
    EXPECT_EQ(ComputeNewDepVector(2, v, t, 0, out), 1);
    EXPECT_EQ(out[0], c.want);
  }
}

// A distance of 2 under blocks of 8 either stays in its block, giving block distance 0 and element
// distance 2, or crosses into a later block, giving LT with any element distance. The new order is
// both block loops and then both element loops, so one vector of two elements becomes two of four.
TEST_F(TrAlgebra, BlockingSplitsADistance) {
  int32_t sizes[2] = {8, 8};
  Transformation* t = NewBlockingTransformation(2, 0, 1, sizes);
  DepVectorElem v[2] = {2, 0};
  std::vector<DepVectorElem> raw;
  BlockDepVector(2, v, t, raw);
  // read_list needs a terminator as wide as the new nest, which has four loops.
  raw.insert(raw.end(), 4, DV_END);
  EXPECT_EQ(read_list(raw.data(), 4), (std::vector<Vec>{{LT, 0, ST, 0}, {0, 0, 2, 0}}));
  // The list form has the '*' expanded.
  auto in = list_of({{2, 0}}, 2);
  int32_t m = 0;
  // Expanding '*' into LT, 0 and GT turns the crossing vector into three. With the one that stays
  // in its block that makes the 4 vectors counted in m.
  DepVectorElem* out = ComputeNewDepVectorList(2, in.data(), t, 0, &m);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(read_list(out, 4), (std::vector<Vec>{{LT, 0, LT, 0}, {LT, 0, 0, 0}, {LT, 0, GT, 0}, {0, 0, 2, 0}}));
}

TEST_F(TrAlgebra, ComposeAndInvert) {
  Transformation* id = NewIdentityTransformation(3);
  Transformation* sh = NewLoopShiftTransformation(3, 2, 2);  // loop 2 to the front
  // The first argument is the step applied first. Composing with the identity has to give back an
  // equal step, not a chain of two.
  Transformation* c = ComposeTransformations(id, sh);
  EXPECT_TRUE(TransformationsEqual(c, sh));
  // The reversal names loop 0 as numbered after the shift, which is old loop 2. The merged step
  // keeps its mask by old loop number, so the bit is looked up at 2 although the loop now stands
  // at 0.
  Transformation* rp = ComposeTransformations(sh, NewReversalTransformation(3, 0));
  ASSERT_EQ(rp->Tag, TR_REVERSE_PERMUTE);
  EXPECT_EQ(rp->Next, nullptr);
  EXPECT_EQ(rp->PermutationMap[2], 0);
  EXPECT_NE(ReverseMask(rp, 2), 0);  // old loop 2, now at 0, runs backwards
  Transformation* sk = NewSkewTransformation(3, 1, 0, 2);
  Transformation* u = ComposeTransformations(sh, sk);
  ASSERT_EQ(u->Tag, TR_UNIMODULAR);
  int32_t* ms = ComputeUnimodularMatrix(sh);
  int32_t prod[9], ident[9];
  // With index vectors as columns, the later step multiplies from the left: skew times shift. The
  // other order would describe the skew applied first.
  MultiplyMatrices(3, sk->Matrix, ms, prod);
  EXPECT_EQ(std::vector<int32_t>(u->Matrix, u->Matrix + 9), std::vector<int32_t>(prod, prod + 9));
  MultiplyMatrices(3, u->Matrix, u->InvMatrix, ident);
  EXPECT_TRUE(IsIdentityMatrix(3, ident));
  // The inverse of a 2 x 2 matrix of determinant -1, and of a permutation.
  int32_t m2[4] = {0, 1, 1, 0};
  int32_t* i2 = invertMatrix(2, m2);
  EXPECT_EQ(std::vector<int32_t>(i2, i2 + 4), (std::vector<int32_t>{0, 1, 1, 0}));
  // The determinant is 2 * 0 - 1 * 1 = -1, so the inverse is the adjugate (0,-1,-1,2) with every
  // sign turned: (0,1,1,-2). A determinant of 1 or -1 is what keeps the inverse in integers.
  int32_t m3[4] = {2, 1, 1, 0};  // det -1
  int32_t* i3 = invertMatrix(2, m3);
  EXPECT_EQ(std::vector<int32_t>(i3, i3 + 4), (std::vector<int32_t>{0, 1, 1, -2}));
  EXPECT_EQ(matrixDeterminant(m3, 2), -1);
  int32_t p4[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
  int32_t* ip = invertMatrix(4, p4);
  // The inverse of a permutation matrix is its transpose: the 1 in row 0, column 2 must turn up in
  // row 2, column 0.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(ip[i * 4 + j], p4[j * 4 + i]);
  EXPECT_TRUE(IsIdentityTransformation(NewLoopShiftTransformation(3, 1, 0)));
}

TEST_F(TrAlgebra, LoopSetsAndIterationCounts) {
  Transformation* sh = NewLoopShiftTransformation(3, 2, 2);
  // Bit k of a set stands for loop k. The shift takes loop 2 to position 0, so bit 2 becomes bit
  // 0.
  EXPECT_EQ(ComputeNewloopSet(3, 0b100, sh, 0), 0b001u);
  Transformation* c = NewTransformation(TR_COALESCE, 3);
  c->NumCoalesceNests = 1;
  CoalesceFirst(c, 0) = 0;
  CoalesceLast(c, 0) = 1;
  c->NewNumLoops = 2;
  EXPECT_EQ(ComputeNewloopSet(3, 0b011, c, 0), 0b01u);
  // A coalesced loop belongs to the new set only if all the loops merged into it were in the old
  // one. Loop 0 without loop 1 therefore gives the empty set, and loop 2, which was not merged,
  // only moves down to bit 1.
  EXPECT_EQ(ComputeNewloopSet(3, 0b001, c, 0), 0u);
  EXPECT_EQ(ComputeNewloopSet(3, 0b100, c, 0), 0b10u);
  double ic[3] = {10, 20, 30};
  int32_t icc[3] = {1, 1, 0};
  int32_t out = 0;
  // The counts and their flags are rewritten in place: 10 * 20 = 200 for the merged pair, then the
  // old loop 2 with its count and flag moved down to index 1. Only the first out entries describe
  // the new nest.
  ComputeNewIterationCounts(3, c, 0, ic, icc, &out);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(ic[0], 200.0);
  EXPECT_EQ(ic[1], 30.0);
  EXPECT_EQ(icc[0], 1);
  EXPECT_EQ(icc[1], 0);
}

TEST_F(TrAlgebra, MoveLoopOutwards) {
  // Only '=' at the loop moved: no skew.
  auto eq = list_of({{1, 0}}, 2);
  Transformation* t = nullptr;
  // Interchange turns (1,0) into (0,1), which is still lexicographically positive, so a
  // permutation is enough.
  EXPECT_TRUE(MoveLoopOutwards(2, eq.data(), 1, 1, 0, 1, 1, &t));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Tag, TR_REVERSE_PERMUTE);
  // (1,-1): a reversal of loop 1 and no skew.
  auto a = list_of({{1, -1}}, 2);
  t = nullptr;
  // A plain interchange would give (-1,1), which runs backwards. Reversing loop 1 first makes the
  // vector (1,1), and that survives the interchange.
  EXPECT_TRUE(MoveLoopOutwards(2, a.data(), 1, 1, 0, 1, 1, &t));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Tag, TR_REVERSE_PERMUTE);
  EXPECT_EQ(t->PermutationMap[1], 0);
  EXPECT_NE(ReverseMask(t, 1), 0);
  // (1,-1) and (0,1): the plain orientation with a skew factor of 1.
  auto b = list_of({{1, -1}, {0, 1}}, 2);
  t = nullptr;
  // Neither orientation works for both vectors: without a reversal (1,-1) becomes (-1,1), with it
  // (0,1) becomes (-1,0). Only a skew helps: i1 + i0 has distance 0 for the first vector and 1 for
  // the second, so neither is negative in the loop moved out.
  EXPECT_FALSE(MoveLoopOutwards(2, b.data(), 1, 1, 0, 1, 1, &t));
  EXPECT_TRUE(MoveLoopOutwards(2, b.data(), 1, 1, 1, 1, 0, &t));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Tag, TR_UNIMODULAR);
  EXPECT_EQ(t->Matrix[2], 1);  // new i1 = i1 + i0
  EXPECT_TRUE(DepVectorsStayLegal(2, b.data(), t, 1));
  EXPECT_EQ(FindLargestFullyPermutableLoopNest(2, b.data(), 1, 0, 1, 0, &t), 0);
}

TEST_F(TrAlgebra, PermutationTable) {
  const TrPermTable& p = TrPermutations();
  // The permutations of 1 to 5 elements lie one block after another. The blocks take 1 + 4 + 18 +
  // 96 + 600 = 719 entries, so the table has one entry beyond them.
  EXPECT_EQ(p.Entries.size(), 720u);
  const int fact[6] = {1, 1, 2, 6, 24, 120};
  for (int q = 1; q <= 5; ++q) {
    EXPECT_EQ(p.Factorial[q], fact[q]);
    // Block q starts at q! - 1, the total of k * k! over all smaller k. For q = 3 that is 1 + 4 =
    // 5 = 3! - 1.
    const uint16_t* b = &p.Entries[(size_t)(fact[q] - 1)];
    std::set<std::vector<uint16_t>> seen;
    std::vector<uint16_t> prev;
    for (int k = 0; k < fact[q]; ++k) {
      std::vector<uint16_t> perm(b + k * q, b + (k + 1) * q);
      if (k == 0) {
        for (int i = 0; i < q; ++i) EXPECT_EQ(perm[(size_t)i], i);
      } else {
        // Within a block the permutations rise strictly in lexicographic order from the identity,
        // so none can appear twice.
        EXPECT_LT(prev, perm);
      }
      seen.insert(perm);
      prev = perm;
    }
    EXPECT_EQ((int)seen.size(), fact[q]);
  }
}

TEST_F(TrAlgebra, ParallelChoice) {
  TrSetParallelParams(4, 100.0, 1.1, 100.0);
  double ic[2] = {100.0, 100.0};
  // No dependences, locality nest size 1: loop 0 alone.
  auto none = list_of({}, 2);
  Transformation* t = NewIdentityTransformation(2);
  // The threshold is passed by address because the call may raise it, so it is set again before
  // the second search.
  double x = 100.0;
  EXPECT_EQ(FindParallelLoops(2, 1, none.data(), ic, &t, &x, 1, 4), 1);
  ASSERT_EQ(t->Tag, TR_REVERSE_PERMUTE);
  // The check is on the leading permutation alone. The result has a parallel step chained behind
  // it, as asserted next, so the copy is the branch taken.
  EXPECT_TRUE(IsIdentityTransformation(t->Next ? CopyTransformation(t, 0) : t));
  ASSERT_NE(t->Next, nullptr);
  EXPECT_EQ(t->Next->Tag, TR_PARALLEL);
  EXPECT_NE(ParallelLoop(t->Next, 0), 0);
  EXPECT_EQ(ParallelLoop(t->Next, 1), 0);
  // (1,0): loop 1 goes to the front and runs in parallel.
  auto one = list_of({{1, 0}}, 2);
  t = NewIdentityTransformation(2);
  x = 100.0;
  // Loop 0 carries the dependence (1,0) and loop 1 has distance 0. After the interchange the
  // vector is (0,1): the outer loop is free to run in parallel and the inner one carries the
  // dependence.
  EXPECT_GE(FindParallelLoops(2, 0, one.data(), ic, &t, &x, 1, 4), 1);
  ASSERT_EQ(t->Tag, TR_REVERSE_PERMUTE);
  EXPECT_EQ(t->PermutationMap[0], 1);
  EXPECT_EQ(t->PermutationMap[1], 0);
  ASSERT_NE(t->Next, nullptr);
  EXPECT_EQ(t->Next->Tag, TR_PARALLEL);
  EXPECT_NE(ParallelLoop(t->Next, 0), 0);
  int32_t m = 0;
  EXPECT_EQ(read_list(ComputeNewDepVectorList(2, one.data(), t, 0, &m), 2), (std::vector<Vec>{{0, 1}}));
}

// The cost model takes its parameters from the unit's options; a value the
// unit was not given (0) keeps the model's own.
TEST_F(TrAlgebra, ParallelParamsFromTheUnitOptions) {
  // Offsets count from a point 1336 bytes before UnitOptions, so 1364 lands on byte 28 and 1368 on
  // byte 32. memcpy writes the value without asking anything of the alignment of the buffer.
  auto put_word = [](int32_t off, int32_t v) { memcpy(hilComP->UnitOptions + (off - 1336), &v, 4); };
  auto put_real = [](int32_t off, double v) { memcpy(hilComP->UnitOptions + (off - 1336), &v, 8); };
  // This pass runs before the test writes any option, so it shows the model's own values. The same
  // two calls, in this order, follow every later change before the parameters are read.
  OptionsUpdate(0, 0);
  TrParallelParamsFromOptions();
  TrParallelParams d = TrCurrentParallelParams();
  EXPECT_EQ(d.processors, 4);
  EXPECT_EQ(d.overhead, 100.0);
  EXPECT_EQ(d.growth, 1.1);
  EXPECT_EQ(d.initial, 100.0);
  double ic[2] = {100.0, 100.0};
  auto none = list_of({}, 2);
  // A nest that is made parallel multiplies the threshold by the growth factor: 100 * 1.1 = 110
  // and 100 * 2 = 200. A nest left serial does not touch it, so the last case still has 2.0e6,
  // above its work of 1.0e6.
  struct Case {
    int32_t procs;
    double overhead, growth, initial;
    int want;        // loops made parallel
    double x_after;  // the threshold after the nest
  } cases[] = {
      {4, 100.0, 1.1, 100.0, 1, 110.0},
      {8, 50.0, 2.0, 100.0, 1, 200.0},
      // W = 100 x 100 x 100 work units: a start threshold above it leaves
      // the nest serial.
      {4, 100.0, 1.1, 2.0e6, 0, 2.0e6},
  };
  for (const Case& c : cases) {
    // Every case writes all four options, so none inherits a value from the case before.
    put_word(1364, c.procs);
    put_real(1368, c.overhead);
    put_real(1376, c.growth);
    put_real(1384, c.initial);
    OptionsUpdate(0, 0);
    TrParallelParamsFromOptions();
    TrParallelParams p = TrCurrentParallelParams();
    EXPECT_EQ(p.processors, c.procs);
    EXPECT_EQ(p.overhead, c.overhead);
    Transformation* t = NewIdentityTransformation(2);
    double x = p.initial;
    EXPECT_EQ(FindParallelLoops(2, 1, none.data(), ic, &t, &x, 1, p.processors), c.want) << c.initial;
    EXPECT_DOUBLE_EQ(x, c.x_after) << c.growth;
  }
}

TEST_F(TrAlgebra, CoalesceSequence) {
  Transformation* p = NewParallelTransformation(3);
  ParallelLoop(p, 0) = ParallelLoop(p, 1) = 1;
  Transformation* t = p;
  // Loops 0 and 1 are adjacent and both parallel, so one coalescing step for the pair is put
  // behind the parallel step, and three loops become two.
  CoalesceSequence(&t);
  ASSERT_NE(t->Next, nullptr);
  EXPECT_EQ(t->Next->Tag, TR_COALESCE);
  EXPECT_EQ(t->Next->NumCoalesceNests, 1);
  EXPECT_EQ(CoalesceFirst(t->Next, 0), 0);
  EXPECT_EQ(CoalesceLast(t->Next, 0), 1);
  EXPECT_EQ(t->Next->OldNumLoops, 3);
  EXPECT_EQ(t->Next->NewNumLoops, 2);
  Transformation* q = NewParallelTransformation(3);
  ParallelLoop(q, 0) = 1;
  // A single parallel loop has nothing to merge with, so no step is added.
  CoalesceSequence(&q);
  EXPECT_EQ(q->Next, nullptr);
  Transformation* r = NewParallelTransformation(2);
  ParallelLoop(r, 0) = ParallelLoop(r, 1) = 1;
  r->Next = NewSkewTransformation(2, 1, 0, 1);
  CoalesceSequence(&r);
  // Nothing is added when another step already follows the parallel one. An inserted coalescing
  // step would make the chain three steps long.
  EXPECT_EQ(r->Next->Next, nullptr);
}

// ---------------------------------------------------------------------------
// Expressions and the internal table.

class TrTable : public ScUnit {
 protected:
  void SetUp() override {
    ScUnit::SetUp();
    begin();
  }
  // The value of an integer expression, the variables taken from env.
  int64_t eval(uint32_t t) {
    HilText* x = hilText(t);
    uint32_t* o = hilTxOpnds(x);
    int32_t v = 0;
    // Constants are settled here because the switch has no case for them. Variables go through
    // env.at, which throws for an index that has no value yet, so a bound that uses an inner index
    // too early fails the test.
    if (GetConstValue(t, &v)) return v;
    switch (x->OpCode) {
      case OP_R_VAL:
      case OP_L_VAL: return env.at(o[0]);
      case OP_ADD: return eval(o[0]) + eval(o[1]);
      case OP_SUB: return eval(o[0]) - eval(o[1]);
      case OP_MUL: return eval(o[0]) * eval(o[1]);
      // C++ division truncates towards zero, so code generated for a floor or a ceiling has to
      // correct negative values itself to pass.
      case OP_DIV: return eval(o[0]) / eval(o[1]);
      case OP_MOD: return eval(o[0]) % eval(o[1]);
      case OP_NEG: return -eval(o[0]);
      case OP_CONV: return eval(o[0]);
      case OP_INTRINSIC: {
        // Operand 0 names the function, operand 3 holds the number of arguments, and the arguments
        // start at operand 4. Any function other than IF_F_MAX0 is taken as a minimum.
        int64_t r = eval(o[4]);
        bool mx = o[0] == FindIntrinsicFunctions(IF_F_MAX0).raw();
        for (uint32_t i = 1; i < o[3]; ++i) r = mx ? std::max(r, eval(o[4 + i])) : std::min(r, eval(o[4 + i]));
        return r;
      }
      default: ADD_FAILURE() << "opcode " << x->OpCode; return 0;
    }
  }
  HilDictId var(const char* name) { return hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, name, 1); }
  // DO var = lo, hi, st as a LOOP statement (bounds as text builders).
  uint32_t do_loop(HilDictId v, HilTextId lo, HilTextId hi, int32_t st = 1) {
    HilStmtId l = hilCreateLoopStmt(SRC_KIND_F_DO);
    auto* s = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
    // The index is stored as an l-value text. Its operand 0 is the variable, which is how space()
    // finds it again.
    s->IndexVar = lv(v).raw();
    s->InitialVal = lo.raw();
    s->FinalVal = hi.raw();
    s->StepVal = imm(st).raw();
    return l.raw();
  }
  using Point = std::vector<int64_t>;
  // The iteration space of a nest given by its loops, in order.
  std::vector<Point> space(const std::vector<uint32_t>& loops) {
    std::vector<Point> pts;
    std::vector<uint32_t> vars;
    for (uint32_t l : loops) vars.push_back(hilTxOpnds(hilText(reinterpret_cast<HilLoopStmt*>(hilStmt(l))->IndexVar))[0]);
    std::function<void(size_t)> rec = [&](size_t k) {
      if (k == loops.size()) {
        Point p;
        for (uint32_t v : vars) p.push_back(env[v]);
        pts.push_back(p);
        return;
      }
      auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loops[k]));
      // The bounds are evaluated on entry to each loop, when env already holds the outer indexes,
      // so triangular nests come out right. The step must not be zero, or the loop below could run
      // without end.
      int64_t lo = eval(l->InitialVal), hi = eval(l->FinalVal), st = eval(l->StepVal);
      for (int64_t i = lo; st > 0 ? i <= hi : i >= hi; i += st) {
        env[vars[k]] = i;
        rec(k + 1);
      }
    };
    rec(0);
    return pts;
  }
  // The points of the old indexes that the transcription table runs
  // through, in its order.
  std::vector<Point> transcribed(transcriptionTable_* x, const std::vector<uint32_t>& old_vars) {
    std::vector<Point> pts;
    int n = x->newNumLoops;
    std::function<void(int)> rec = [&](int k) {
      if (k == n) {
        // Only the assignments at level n, the loop body, are run, in list order. They compute the
        // old indexes from the new ones. Where the list is empty, the new loops run the old
        // variables themselves and env already has their values.
        for (assignStats_* a = x->init[n]; a; a = a->next) {
          HilText* as = hilText(reinterpret_cast<HilEvalStmt*>(hilStmt(a->stmt))->EvalExpr);
          env[hilTxOpnds(hilText(hilTxOpnds(as)[0]))[0]] = eval(hilTxOpnds(as)[1]);
        }
        Point p;
        for (uint32_t v : old_vars) p.push_back(env[v]);
        pts.push_back(p);
        return;
      }
      uint32_t v = hilTxOpnds(hilText(x->NEWINDEX[k]))[0];
      int64_t lo = eval(x->low[k]), hi = eval(x->high[k]), st = eval(x->step[k]);
      // Transformed loops must count upwards even where the source loop had a negative step, which
      // is why the loop below tests only i <= hi. Its cap on the points makes wrong bounds show up
      // as a mismatch, not as a huge list.
      EXPECT_GT(st, 0);
      for (int64_t i = lo; i <= hi && pts.size() < 100000; i += st) {
        env[v] = i;
        rec(k + 1);
      }
    };
    rec(0);
    return pts;
  }
  // Keyed by dictionary id, not by name. It is shared by eval, space and transcribed, which set
  // the indexes as they walk.
  std::map<uint32_t, int64_t> env;
};

TEST_F(TrTable, ExpressionHelpers) {
  int32_t v = 0;
  EXPECT_TRUE(GetConstValue(AddExprs(imm(3).raw(), imm(4).raw()), &v));
  EXPECT_EQ(v, 7);
  HilDictId x = var("X");
  uint32_t r = rv(x).raw();
  // Adding zero must return the very same text, not an equivalent new one.
  EXPECT_EQ(AddExprs(imm(0).raw(), r), r);
  EXPECT_EQ(hilText(MulExprs(imm(-1).raw(), r))->OpCode, OP_NEG);
  EXPECT_TRUE(GetConstValue(MulExprs(imm(0).raw(), r), &v));
  EXPECT_EQ(v, 0);
  elem_Type* q = CombineTwoExpr(NewConstElem(7), NewConstElem(2), OP_DIV);
  EXPECT_EQ(q->kind, 0);
  // An element of kind 0 holds the constant itself in value, here 7 / 2 truncated to 3. In an
  // element of kind 1, value is the id of an expression text.
  EXPECT_EQ(q->value, 3);
  elem_Type* e = NewExprElem(r);
  EXPECT_EQ((uint32_t)CombineTwoExpr(e, NewConstElem(1), OP_DIV)->value, r);
  // A constant division by zero is not folded.
  elem_Type* z = CombineTwoExpr(NewConstElem(7), NewConstElem(0), OP_DIV);
  EXPECT_EQ(z->kind, 1);
  uint32_t args[3] = {imm(4).raw(), imm(9).raw(), imm(2).raw()};
  uint32_t mn = GenIntrinsicCall("MIN", 3, args);
  EXPECT_EQ(hilTxOpnds(hilText(mn))[3], 3u);
  EXPECT_EQ(eval(mn), 2);
  EXPECT_EQ(MakeElem(hilCreateBinary(OP_MUL, DT_LONG_INTEGER, imm(3), imm(4)).raw())->value, 12);
  // Exact floor and ceiling division, folded and in code, for every sign.
  for (int num = -9; num <= 9; ++num)
    for (int d : {1, 2, 3, 7}) {
      env[x.raw()] = num;
      // The reference floor, written without FloorDiv. For -7 / 2 it is -((7 + 1) / 2) = -4, where
      // plain division would give -3.
      int64_t fl = num >= 0 ? num / d : -((-num + d - 1) / d);
      EXPECT_EQ(FloorDiv(num, d), fl);
      // The ceiling is the negated floor of the negated number: for 7 / 2, -floor(-7 / 2) = -(-4)
      // = 4.
      EXPECT_EQ(CeilDiv(num, d), -FloorDiv(-num, d));
      EXPECT_EQ(eval(FloorDivExpr(rv(x).raw(), d)), fl) << num << "/" << d;
      EXPECT_EQ(eval(CeilDivExpr(rv(x).raw(), d)), CeilDiv(num, d)) << num << "/" << d;
      // A constant numerator takes the folding path, and it has to agree with the generated code
      // tested above.
      EXPECT_EQ(eval(FloorDivExpr(imm(num).raw(), d)), fl);
    }
}

TEST_F(TrTable, BoundTermsWithADivisor) {
  // row[0] is the constant term, and the null entry means that the index has no coefficient. The
  // divisor applies to the bound, and the last argument of GenBoundExpr picks the rounding: 0 is a
  // lower bound and rounds up, 1 is an upper bound and rounds down. So -7 over 2 gives -3 and -4.
  elem_Ptr row[2] = {NewConstElem(7), nullptr};
  row[0]->divisor = 2;
  uint32_t idx[1] = {0};
  EXPECT_EQ(eval(GenBoundExpr(1, 0, idx, row, 0)), 4);  // (7 - 1) / 2 + 1
  EXPECT_EQ(eval(GenBoundExpr(1, 0, idx, row, 1)), 3);
  row[0]->value = 8;
  EXPECT_EQ(eval(GenBoundExpr(1, 0, idx, row, 1)), 4);  // the case (N + 1) / d - 1 gets wrong
  row[0]->value = -7;
  EXPECT_EQ(eval(GenBoundExpr(1, 0, idx, row, 0)), -3);
  EXPECT_EQ(eval(GenBoundExpr(1, 0, idx, row, 1)), -4);
  InternalTransTable_* t = NewInternalTable(1, 0);
  std::string out = ddfix_listing([&] { EXPECT_TRUE(errorFound(t)); });
  EXPECT_NE(out.find("errorFound:invalid value for new_n 0\n"), std::string::npos);
}

struct NestCase {
  const char* name;
  // Loops: (lo, hi, step) of each loop, lo and hi as a constant plus a
  // coefficient of an outer index.
  struct L {
    // A bound is lo + lo_coef * index(lo_of). The "of" field counts only when its coefficient is
    // not zero, and must then name a loop further out. For example {0, 1, 0, 10, 0, 0, 1} is J =
    // I, 10 inside loop 0.
    int lo, lo_coef, lo_of, hi, hi_coef, hi_of, st;
  };
  std::vector<L> loops;
  std::function<Transformation*(int)> step;
  bool same_set_only;  // the order changes
};

TEST_F(TrTable, BoundsOfEveryStepMatchTheSourceNest) {
  auto perm = [](int n, std::vector<int> map) {
    Transformation* t = NewTransformation(TR_REVERSE_PERMUTE, n);
    // map[i] is the new position of old loop i, not the old loop found at position i.
    for (int i = 0; i < n; ++i) t->PermutationMap[i] = (uint8_t)map[(size_t)i];
    return t;
  };
  auto coal = [](int n, int f, int l) {
    Transformation* t = NewTransformation(TR_COALESCE, n);
    t->NumCoalesceNests = 1;
    CoalesceFirst(t, 0) = f;
    CoalesceLast(t, 0) = l;
    // Merging loops f to l replaces l - f + 1 loops by one. The case with steps merges three loops
    // of 4, 4 and 3 trips into a single loop of 48.
    t->NewNumLoops = n - (l - f);
    return t;
  };
  std::vector<NestCase> cases = {
      {"interchange", {{1, 0, 0, 10, 0, 0, 1}, {1, 0, 0, 20, 0, 0, 1}}, [&](int n) { return perm(n, {1, 0}); }, true},
      {"triangular interchange",
       {{1, 0, 0, 10, 0, 0, 1}, {0, 1, 0, 10, 0, 0, 1}},
       [&](int n) { return perm(n, {1, 0}); },
       true},
      {"upper triangular interchange",
       {{1, 0, 0, 9, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1}},
       [&](int n) { return perm(n, {1, 0}); },
       true},
      {"reversal", {{1, 0, 0, 6, 0, 0, 1}, {2, 1, 0, 9, 0, 0, 1}}, [&](int n) { return NewReversalTransformation(n, 0); },
       true},
      {"skew", {{1, 0, 0, 5, 0, 0, 1}, {1, 0, 0, 7, 0, 0, 1}}, [&](int n) { return NewSkewTransformation(n, 1, 0, 1); },
       true},
      // I + J <= 10 bounds only the outermost new loop: a constraint
      // whose one coefficient is new loop 0.
      {"skew of an anti-diagonal nest", {{1, 0, 0, 5, 0, 0, 1}, {1, 0, 0, 10, -1, 0, 1}},
       [&](int n) { return NewSkewTransformation(n, 0, 1, 1); }, true},
      {"skew by 2", {{1, 0, 0, 5, 0, 0, 1}, {1, 0, 0, 4, 0, 0, 1}},
       [&](int n) { return NewSkewTransformation(n, 1, 0, 2); }, true},
      {"wavefront then interchange", {{1, 0, 0, 4, 0, 0, 1}, {1, 0, 0, 6, 0, 0, 1}},
       [&](int n) {
         // After the skew the second index is I + J, and the interchange puts it outside, so the
         // outer loop runs from 1 + 1 = 2 to 4 + 6 = 10 and the inner bounds must clip each
         // diagonal to the source rectangle.
         Transformation* s = NewSkewTransformation(n, 1, 0, 1);
         return ComposeTransformations(s, perm(n, {1, 0}));
       },
       true},
      {"step 2 interchange", {{1, 0, 0, 11, 0, 0, 2}, {3, 0, 0, 7, 0, 0, 1}}, [&](int n) { return perm(n, {1, 0}); },
       true},
      {"negative step reversal", {{10, 0, 0, 1, 0, 0, -3}, {1, 0, 0, 4, 0, 0, 1}},
       [&](int n) { return NewReversalTransformation(n, 1); }, true},
      {"coalesce 10 x 20", {{1, 0, 0, 10, 0, 0, 1}, {1, 0, 0, 20, 0, 0, 1}}, [&](int n) { return coal(n, 0, 1); },
       false},
      {"coalesce with steps", {{3, 0, 0, 12, 0, 0, 3}, {-2, 0, 0, 5, 0, 0, 2}, {1, 0, 0, 3, 0, 0, 1}},
       [&](int n) { return coal(n, 0, 2); }, false},
      {"coalesce inner two", {{1, 0, 0, 3, 0, 0, 1}, {1, 0, 0, 4, 0, 0, 1}, {1, 0, 0, 5, 0, 0, 1}},
       [&](int n) { return coal(n, 1, 2); }, false},
      {"block", {{1, 0, 0, 10, 0, 0, 1}, {1, 0, 0, 7, 0, 0, 1}},
       [&](int n) {
         // 4 does not divide 10 and 3 does not divide 7, so the last tiles are partial and the
         // element loops have to be cut off at the source bounds.
         int32_t sizes[2] = {4, 3};
         return NewBlockingTransformation(n, 0, 1, sizes);
       },
       true},
      // The tiles as a wavefront: block loops of unequal sizes combined,
      // every point once.
      {"wavefront of blocks", {{1, 0, 0, 17, 0, 0, 1}, {2, 0, 0, 23, 0, 0, 1}},
       [&](int n) {
         int32_t sizes[2] = {4, 7};
         Transformation* t = NewBlockingTransformation(n, 0, 1, sizes);
         Transformation* w = NewTransformation(TR_UNIMODULAR, 4);
         // Blocking two loops gives four, so the matrix is 4 x 4. New loop 0 is the sum of the two
         // block indexes and new loop 1 is the old block loop 0, while the element loops keep
         // their rows. The determinant is -1, so the inverse is integral.
         w->Matrix = allocIdentityMatrix(4);
         w->Matrix[1] = 1;
         w->Matrix[4] = 1;
         w->Matrix[5] = 0;
         w->InvMatrix = invertMatrix(4, w->Matrix);
         return ComposeTransformations(t, w);
       },
       true},
      // An element loop moved out of its block loop, which keeps its step:
      // one trip of the block loop for each element, every point once.
      {"element loop outside its block loop", {{1, 0, 0, 11, 0, 0, 1}, {1, 0, 0, 3, 0, 0, 1}},
       [&](int n) {
         // Blocking one loop of two gives three, hence the permutation of size 3. It swaps the
         // block loop with its own element loop and leaves the untouched loop innermost.
         int32_t sizes[1] = {4};
         return ComposeTransformations(NewBlockingTransformation(n, 0, 0, sizes), perm(3, {1, 0, 2}));
       },
       true},
  };
  for (const NestCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HilDictId> vars;
    std::vector<uint32_t> loops, old_vars;
    for (size_t k = 0; k < c.loops.size(); ++k) {
      const NestCase::L& l = c.loops[k];
      // All loops share one name. They stay apart because env and the bounds go by id.
      HilDictId v = var("I");
      auto bound = [&](int con, int coef, int of) {
        HilTextId b = imm(con);
        // A bound reads vars of an outer loop, so the loops have to be built from the outside in.
        if (coef) b = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, b,
                                      hilCreateBinary(OP_MUL, DT_LONG_INTEGER, imm(coef), rv(vars[(size_t)of])));
        return b;
      };
      loops.push_back(do_loop(v, bound(l.lo, l.lo_coef, l.lo_of), bound(l.hi, l.hi_coef, l.hi_of), l.st));
      vars.push_back(v);
      old_vars.push_back(v.raw());
    }
    std::vector<Point> want = space(loops);
    int n = (int)loops.size();
    InternalTransTable_* t = init_InternalTransTable(n, loops.data());
    ASSERT_NE(t, nullptr);
    InternalTransTable_* t2 = ApplyTransformationSequence(c.step(n), 1, t);
    ASSERT_NE(t2, nullptr);
    transcriptionTable_* x = build_transcriptionTable(t2);
    ASSERT_NE(x, nullptr);
    std::vector<Point> got = transcribed(x, old_vars);
    if (c.same_set_only) {
      std::sort(want.begin(), want.end());
      // Sorting drops only the order and keeps repeated points, so a point run twice or left out
      // still fails. The coalescing cases skip the sort, because merging loops must also preserve
      // the order of the source nest.
      std::sort(got.begin(), got.end());
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(TrTable, PermutationPathAndIllegalSteps) {
  HilDictId i = var("I"), j = var("J");
  uint32_t loops[2] = {do_loop(i, imm(1), imm(10)), do_loop(j, imm(1), imm(20))};
  InternalTransTable_* t = init_InternalTransTable(2, loops);
  ASSERT_NE(t, nullptr);
  Transformation* p = NewTransformation(TR_REVERSE_PERMUTE, 2);
  p->PermutationMap[0] = 1;
  p->PermutationMap[1] = 0;
  InternalTransTable_* t2 = ApplyTransformationSequence(p, 1, t);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->inner, nullptr);  // no index recovery
  // The new outer loop runs J itself. For a pure permutation no new index is made, so nothing has
  // to be computed back in the body.
  EXPECT_EQ(hilTxOpnds(hilText(t2->NEWINDEX[0]))[0], j.raw());
  // A step that cannot be shown legal leaves no table: the nest is not
  // transformed.
  InternalTransTable_* u = init_InternalTransTable(2, loops);
  // An unknown lower bound for loop 0 makes blocking illegal. The table is a fresh one, so the
  // result does not depend on the interchange above.
  u->LB[0] = UNKNOWN_B;
  int32_t sizes[2] = {4, 4};
  EXPECT_FALSE(IsLegalTrans(2, NewBlockingTransformation(2, 0, 1, sizes), u->LB, u->UB, u->S));
  EXPECT_EQ(ApplyTransformationSequence(NewBlockingTransformation(2, 0, 1, sizes), 1, u), nullptr);
  // A zero step gives no table.
  uint32_t zero[1] = {do_loop(i, imm(1), imm(10), 0)};
  // The zero step is refused when the table is first built, before any transformation is applied.
  EXPECT_EQ(init_InternalTransTable(1, zero), nullptr);
}

}  // namespace
