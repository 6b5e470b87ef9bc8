// The dependence test: vector operations and their listing form, the
// driver with its exact single-variable tests, the general stage, the
// assumption options and the storage association, against tables of
// subscript pairs and against brute-force enumeration of small loop nests.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilutil.h"
#include "opt/analyze/ivatab.h"
#include "opt/dd/dd.h"
#include "opt/dd/ddbox.h"
#include "opt/msgint.h"
#include "dd_fixture.h"
#include "opt_fixture.h"
#include "support/trace.h"

namespace {

using ddfix::Rows;
using ddfix::Vec;
using ddfix::VecList;

class DDTestBase : public ddfix::DDBase {};

constexpr int LT = DV_LT, LE = DV_LE, NE = DV_NE, ST = DV_STAR, GE = DV_GE, GT = DV_GT;

// ---------------------------------------------------------------------------
// Vectors

class DDVectors : public DDTestBase {
 protected:
  void SetUp() override {
    DDTestBase::SetUp();
    plain_unit();
  }
};

VecList g_seen;
void collect(int32_t n, const DepVectorElem* v) { g_seen.emplace_back(v, v + n); }
VecList expand(const Vec& v, int neg) {
  g_seen.clear();
  std::vector<DepVectorElem> b(v.begin(), v.end());
  ExpandDepVector((int32_t)v.size(), b.data(), neg, collect);
  return g_seen;
}

TEST_F(DDVectors, ElementsAndLegality) {
  std::vector<DepVectorElem> eq{0, 0};
  EXPECT_EQ(DepVectorMayBeNegative(2, eq.data()), 0);
  EXPECT_EQ(DepVectorIsNegative(2, eq.data()), 0);
  std::vector<DepVectorElem> le_gt{DV_LE, DV_GT}, lt_gt{DV_LT, DV_GT};
  EXPECT_EQ(DepVectorMayBeNegative(2, le_gt.data()), 1);
  EXPECT_EQ(DepVectorMayBeNegative(2, lt_gt.data()), 0);
  std::vector<DepVectorElem> list{DV_LE, 1, DV_END, DV_END};
  EXPECT_EQ(LoopCarriesNoDep(2, list.data(), 0), 0);
  EXPECT_EQ(LoopCarriesNoDep(2, list.data(), 1), 0);  // '<=' admits '=' and does not protect loop 1
  std::vector<DepVectorElem> lt{DV_LT, 1, DV_END, DV_END};
  EXPECT_EQ(LoopCarriesNoDep(2, lt.data(), 1), 1);
  std::vector<DepVectorElem> mv{DV_LT, DV_GT, DV_END, DV_END};
  EXPECT_EQ(CanMoveLoopInnermost(2, mv.data(), 0), 0);  // (>,<) may be negative
  EXPECT_EQ(CanMoveLoopInnermost(2, mv.data(), 1), 1);
  for (int m = 1; m <= 7; ++m) EXPECT_EQ(DirectionMaskOfElem(ElemOfDirectionMask((uint8_t)m)), m);
}

TEST_F(DDVectors, ExpansionOrderAndNegativeActions) {
  EXPECT_EQ(expand({ST}, 0), (VecList{{LT}, {0}, {GT}}));
  VecList six = expand({NE, ST}, 0);
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(six.front(), (Vec{LT, LT}));
  EXPECT_EQ(six.back(), (Vec{GT, GT}));
  EXPECT_EQ(expand({ST, LT}, 1), (VecList{{LT, LT}, {0, LT}}));
  EXPECT_EQ(expand({ST, LT}, 2), (VecList{{LT, LT}, {0, LT}, {LT, GT}}));
  std::vector<DepVectorElem> none{DV_END};
  DepVectorElem* e = ExpandDepVectorList(1, none.data());
  EXPECT_EQ(e[0], DV_END);
  std::vector<DepVectorElem> two{DV_LE, DV_STAR, DV_END};
  EXPECT_EQ(read_list(ExpandDepVectorList(1, two.data()), 1), (VecList{{LT}, {0}, {LT}, {0}, {GT}}));
}

TEST_F(DDVectors, Normalisation) {
  struct Case {
    Vec in, out;
  } cases[] = {{{0, LT, 0}, {0, 1, 0}}, {{GT, 0}, {-1, 0}}, {{LT, LT}, {LT, LT}}, {{LE}, {LE}}, {{0, 0}, {0, 0}}};
  for (const Case& c : cases) {
    std::vector<DepVectorElem> v(c.in.begin(), c.in.end());
    NormalizeDepVector((int32_t)v.size(), v.data());
    EXPECT_EQ(Vec(v.begin(), v.end()), c.out);
  }
}

TEST_F(DDVectors, PrintAndReadBack) {
  std::vector<DepVectorElem> v{0, -3, DV_LT, DV_STAR};
  EXPECT_EQ(listing_of([&] { DepVectorPrint(4, v.data()); }), "    (0,-3,<,*)\n");
  // Every element's text reads back as the same element.
  std::vector<DepVectorElem> all{0, 5, -124, 124, DV_LT, DV_LE, DV_NE, DV_STAR, DV_GE, DV_GT};
  std::string text = listing_of([&] { DepVectorPrint((int32_t)all.size(), all.data()); });
  FILE* in = fmemopen(text.data(), text.size(), "r");
  int32_t n = 0;
  DepVectorElem buf[32];
  ASSERT_EQ(ReadDepVector(in, &n, buf), 0);
  EXPECT_EQ(Vec(buf, buf + n), Vec(all.begin(), all.end()));
  EXPECT_EQ(ReadDepVector(in, &n, buf), -1);
  fclose(in);
  std::string src = "(<=, -200 ; a comment\n , 7)";
  in = fmemopen(src.data(), src.size(), "r");
  ASSERT_EQ(ReadDepVector(in, &n, buf), 0);
  EXPECT_EQ(Vec(buf, buf + n), (Vec{LE, GT, 7}));
  fclose(in);
}

TEST_F(DDVectors, SharedRoutines) {
  std::vector<DepVectorElem> b{0, DV_LT, DV_END};
  EXPECT_EQ(listing_of([&] { PrintDepVectorList(b.data()); }), "=  <  + \n");
  std::vector<DepVectorElem> ones(25, 1);
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "1 ";
  EXPECT_EQ(listing_of([&] { PrintDepVectorList(ones.data()); }), twenty + " and more\n");
  int32_t cap = 22;
  auto* buf = static_cast<DepVectorElem*>(QRL_ALLOC(22, LT_COMPILATION, "DepVectorElem"));
  EXPECT_EQ(GrowDepVectorBuffer(2, buf, 3, 10, &cap, 0), buf);
  EXPECT_EQ(cap, 22);
  GrowDepVectorBuffer(2, buf, 3, 11, &cap, 0);
  EXPECT_EQ(cap, 23);
  EXPECT_EQ(DDBoxGcd(0, 0), 0);
  EXPECT_EQ(DDBoxGcd(-12, 0), 12);
  EXPECT_EQ(DDBoxGcd(12, -18), 6);
}

// ---------------------------------------------------------------------------
// The driver and the exact tests

class DDDriver : public DDTestBase {
 protected:
  void SetUp() override {
    DDTestBase::SetUp();
    plain_unit();
  }
};

TEST_F(DDDriver, SubscriptPairs) {
  struct Case {
    const char* what;
    Rows a, b;
    std::vector<std::pair<int, int>> loops;
    VecList want;
  } cases[] = {
      {"A(I+1) / A(I)", {{1, 1}}, {{1, 0}}, {{1, 10}}, {{1}}},
      {"A(I) / A(I+1)", {{1, 0}}, {{1, 1}}, {{1, 10}}, {{-1}}},
      {"A(2I) / A(2I+1)", {{2, 0}}, {{2, 1}}, {{1, 10}}, {}},
      {"A(I) / A(I+10), I = 1..5", {{1, 0}}, {{1, 10}}, {{1, 5}}, {}},
      {"A(1) / A(2)", {{0, 1}}, {{0, 2}}, {{1, 10}}, {}},
      {"A(3) / A(I), I = 3..10", {{0, 3}}, {{1, 0}}, {{3, 10}}, {{GE}}},
      {"A(I) / A(3), I = 3..10", {{1, 0}}, {{0, 3}}, {{3, 10}}, {{LE}}},
      {"A(I,I) / A(I+1,I+2)", {{1, 0}, {1, 0}}, {{1, 1}, {1, 2}}, {{1, 10}}, {}},
      // The crossing: 2I = -2I' + 2 meets at I + I' = 1 (I = 0, I' = 1 and back).
      {"A(2I) / A(-2I+2), I = 0..1", {{2, 0}}, {{-2, 2}}, {{0, 1}}, {{NE}}},
      {"A(2I) / A(-2I+3)", {{2, 0}}, {{-2, 3}}, {{0, 5}}, {}},
      {"A(I) / A(-I+6), I = 1..5", {{1, 0}}, {{-1, 6}}, {{1, 5}}, {{ST}}},
      {"A(I+J,J) / A(I+J,J+1)", {{1, 1, 0}, {0, 1, 0}}, {{1, 1, 0}, {0, 1, 1}}, {{1, 10}, {1, 10}}, {{1, -1}}},
      {"a loop of one trip", {{0, 1}}, {{0, 1}}, {{4, 4}}, {{0}}},
  };
  for (const Case& c : cases) {
    auto lb = box(c.loops);
    int n = (int)c.loops.size();
    EXPECT_EQ(run(table(c.a, lb), table(c.b, lb), n, 0, n - 1, star(n)), c.want) << c.what;
  }
}

TEST_F(DDDriver, PositiveOnlySplits) {
  auto lb = box({{1, 10}, {1, 10}});
  // Constant equal subscripts: the candidate is (*,*).
  SA_TABLE* a = table({{0, 0, 1}}, lb);
  SA_TABLE* b = table({{0, 0, 1}}, lb);
  EXPECT_EQ(run(a, b, 2, 0, 1, star(2), 1), (VecList{{LT, ST}, {0, LT}, {0, 0}}));
  auto one = box({{1, 10}});
  EXPECT_EQ(run(table({{1, 0}}, one), table({{1, 1}}, one), 1, 0, 0, star(1), 1), (VecList{}));
  EXPECT_EQ(run(table({{1, 1}}, one), table({{1, 0}}, one), 1, 0, 0, star(1), 1), (VecList{{1}}));
  // An outer loop before BeginLoop counts as '='.
  SA_TABLE* c = table({{1, 0, 0}}, lb);
  SA_TABLE* d = table({{1, 0, 1}}, lb);
  EXPECT_EQ(run(c, d, 2, 1, 1, star(1)), (VecList{}));
}

TEST_F(DDDriver, BadInputIsReportedAndEveryDirectionStays) {
  auto lb = box({{1, 10}});
  SA_TABLE* a = table({{1, 0}}, lb);
  testing::internal::CaptureStdout();
  VecList r = run(a, a, 0, 0, 0, star(1));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Improper loop counts passed to DDBox"), std::string::npos);
  EXPECT_EQ(r, (VecList{{ST}}));
  testing::internal::CaptureStdout();
  std::vector<DepVectorElem> bad{5, DV_END};
  DDBox(a, a, 1, 0, 0, bad.data(), 0, 0);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("DDBox error"), std::string::npos);
}

TEST_F(DDDriver, OverflowMakesTheAnswerInconclusive) {
  auto lb = box({{1, 10}, {1, 10}});
  // The distance 2 of I put into the second subscript leaves 32 bits.
  SA_TABLE* a = table({{1, 0, 2}, {INT32_MAX, 1, 0}}, lb);
  SA_TABLE* b = table({{1, 0, 0}, {1, 1, 0}}, lb);
  VecList r = run(a, b, 2, 0, 1, star(2));
  EXPECT_EQ(r, (VecList{{ST, ST}}));
}

TEST_F(DDDriver, ManyVariablesGiveTheSameAnswer) {
  // 20 loops in each reference, 3 of them common: the variables pass 31.
  std::vector<std::pair<int, int>> b(20, {1, 10});
  auto lb = box(b);
  Rows ra{std::vector<int32_t>(21, 0)}, rb{std::vector<int32_t>(21, 0)};
  ra[0][0] = 1;
  ra[0][20] = 1;
  rb[0][0] = 1;
  VecList r = run(table(ra, lb), table(rb, lb), 3, 0, 2, star(3));
  EXPECT_EQ(r, (VecList{{1, ST, ST}}));
}

// ---------------------------------------------------------------------------
// The general stage

class DDSecond : public DDTestBase {
 protected:
  void SetUp() override {
    DDTestBase::SetUp();
    plain_unit();
  }
};

TEST_F(DDSecond, RefinementWithGcdAndBanerjee) {
  auto lb = box({{1, 10}});
  std::vector<DepVectorElem> in{DV_STAR, DV_END};
  EXPECT_EQ(read_list(DDBox2(table({{2, 0}}, lb), table({{2, 1}}, lb), 1, 0, 0, in.data(), 0), 1), VecList{});
  auto five = box({{1, 5}});
  EXPECT_EQ(read_list(DDBox2(table({{1, 0}}, five), table({{1, 10}}, five), 1, 0, 0, in.data(), 0), 1), VecList{});
  EXPECT_EQ(read_list(DDBox2(table({{1, 0}}, lb), table({{1, 1}}, lb), 1, 0, 0, in.data(), 0), 1), (VecList{{GT}}));
  EXPECT_EQ(read_list(DDBox2(table({{1, 0}}, lb), table({{1, 1}}, lb), 1, 0, 0, in.data(), 1), 1), VecList{});
  SA_TABLE* u1 = table({{1, 0}}, lb);
  SA_TABLE* u2 = table({{1, 0}}, lb);
  u1->Rows[0][0].Flags |= SAE_UNKNOWN;
  EXPECT_EQ(read_list(DDBox2(u1, u2, 1, 0, 0, in.data(), 0), 1), (VecList{{LT}, {0}, {GT}}));
  auto two = box({{1, 10}, {1, 10}});
  std::vector<DepVectorElem> gs{DV_GT, DV_STAR, DV_END, DV_END}, es{0, DV_STAR, DV_END, DV_END};
  SA_TABLE* c1 = table({{0, 0, 1}}, two);
  SA_TABLE* c2 = table({{0, 0, 1}}, two);
  EXPECT_EQ(read_list(DDBox2(c1, c2, 2, 0, 1, gs.data(), 1), 2), VecList{});
  EXPECT_EQ(read_list(DDBox2(c1, c2, 2, 0, 1, es.data(), 1), 2), (VecList{{0, LT}, {0, 0}}));
}

TEST_F(DDSecond, TriangularBoundsNarrowTheRange) {
  // DO I = 1, 10; DO J = I, 10: A(J - I) against A(-1) never meet, though
  // J - I alone ranges over -9 .. 9 in the rectangle.
  auto lb = box({{1, 10}, {1, 10}});
  lb[1]->Lower[0].Coef = 1;
  lb[1]->Lower[1].Coef = 0;
  lb[1]->Flags |= LBA_MIN_VARIES;
  EXPECT_EQ(run(table({{-1, 1, 0}}, lb), table({{0, 0, -1}}, lb), 2, 0, 1, star(2)), VecList{});
  // A(J - I) against A(0) meet where J = I.
  VecList r = run(table({{-1, 1, 0}}, lb), table({{0, 0, 0}}, lb), 2, 0, 1, star(2));
  EXPECT_FALSE(r.empty());
}

TEST_F(DDSecond, AnUnknownBoundLeavesThatSideOpen) {
  // A(I) against A(I + 100000): with the upper bound unknown the two can
  // meet (a bound of 99999 would wrongly separate them).
  LBA_TABLE* b = bounds(0, 1, 0);
  b->MaxE = 1;  // symbolic: not known
  b->Upper[0].Sym = 1;
  b->Flags |= LBA_MAX_VARIES;
  std::vector<LBA_TABLE*> lb{b};
  std::vector<DepVectorElem> in{DV_STAR, DV_END};
  VecList r = read_list(DDBox2(table({{1, 0}}, lb), table({{1, 100000}}, lb), 1, 0, 0, in.data(), 0), 1);
  EXPECT_EQ(r, (VecList{{GT}}));
}

// ---------------------------------------------------------------------------
// Assumptions and the list algebra

class DDAssume : public DDTestBase {};

TEST_F(DDAssume, ElementComparisonAndLists) {
  DepVectorElem in = 0, out = 0;
  EXPECT_EQ(ElemComp(DV_LE, DV_LT, &in, &out), 2);
  EXPECT_EQ(in, DV_LT);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(ElemComp(3, DV_LT, &in, &out), 0);
  EXPECT_EQ(ElemComp(DV_GT, 5, &in, &out), 3);
  EXPECT_EQ(ElemComp(DV_LT, DV_LT, &in, &out), 1);
  std::vector<DepVectorElem> a{DV_STAR, DV_END}, b{DV_LT, 0, DV_END};
  DepVectorElem* r = nullptr;
  int32_t size = 0;
  ASSERT_EQ(ConstrainDepVectorList(a.data(), b.data(), 1, &r, &size), 1);
  EXPECT_EQ(read_list(r, 1), (VecList{{LT}, {0}}));
  std::vector<DepVectorElem> c{DV_LT, DV_LT, 0, DV_END};
  int32_t fill = 3;
  CompactDepVectorList(c.data(), &fill, 1);
  EXPECT_EQ(read_list(c.data(), 1), (VecList{{LT}, {0}}));
  EXPECT_EQ(fill, 2);
}

TEST_F(DDAssume, NoDepsAtTheInnerLoopMakesItsElementEqual) {
  plain_unit();
  auto lb = box({{1, 10}, {1, 10}});
  SA_TABLE* t1 = table({{0, 0, 1}}, lb);
  SA_TABLE* t2 = table({{0, 0, 1}}, lb);
  // assume(deps) covers the variable at the inner loop (level 1).
  t1->TableFlags |= SAT_OPTPTRS | SAT_DEPS;
  t2->TableFlags |= SAT_OPTPTRS;
  t1->Rows[0][1].Flags |= SAE_DEPS;
  std::vector<DepVectorElem> res{DV_LT, DV_LE, 0, DV_LT, DV_END, DV_END};
  DDBoxResultList = GrowDepVectorBuffer(4, DDBoxResultList, 2, 0, &DDBoxResultCapacity, 0);
  memcpy(DDBoxResultList, res.data(), res.size());
  ASSERT_EQ(ApplyAssumeDeps(t1, t2, 0, 1, 2), 1);
  EXPECT_EQ(read_list(DDBoxResultList, 2), (VecList{{LT, 0}}));
  // Neither table under the option: nothing changes.
  t1->TableFlags &= (uint16_t)~SAT_DEPS;
  EXPECT_EQ(ApplyAssumeDeps(t1, t2, 0, 1, 2), 0);
}

TEST_F(DDAssume, UniqueValuesOfAnIndexArrayLeaveOnlyTheSameIteration) {
  HilDictId p = procedure("P", 1u << 21);
  HilDictId x = variable("x", p);
  HilDictId idx = variable("idx", p);
  HilStmtId in = stmt(5);
  HilStmtId l = loop(3, {in});
  set_unit(proc(p, 1, {dir(2, "assume(uniquevals(idx))"), l}, 8));
  set_bit(1673, 2);  // dependences assumed at unit level
  ASSERT_EQ(OptionIndicesAnywhere(OPTKW_assume_uniquevals), 1);
  OptIndexList* ul = nullptr;
  ASSERT_EQ(OptionIndices(OPTKW_assume_uniquevals, l, &ul), 1);
  ASSERT_TRUE(ul);
  EXPECT_EQ(ul[1], idx.raw());
  LBA_TABLE* b = bounds(0, 1, 10);
  b->LoopStmt = l.raw();
  std::vector<LBA_TABLE*> lb{b};
  // X(IDX(I)) twice: the subscript of X is the reference IDX(I), which has
  // a table of its own.
  auto ref = [&](HilDictId v, uint32_t op) {
    HilTextId t = hilCreateText(1, op);
    hilTxOpnds(hilText(t.raw()))[0] = v.raw();
    return t;
  };
  auto x_of_idx = [&]() {
    HilTextId i = ref(idx, OP_R_SUBSCRIPT);
    SA_TABLE* ti = table({{1, 0}}, lb);
    ti->RefText = i.raw();
    ti->RefStmt = in.raw();
    hilTxOpnds(hilText(i.raw()))[2] = (uint32_t)(SubscriptTableRegistry.Count - 1);
    SA_TABLE* tx = table({{0, 0}}, lb);
    tx->Rows[0][1].Sym = i.raw();
    tx->RefText = ref(x, OP_R_SUBSCRIPT).raw();
    tx->RefStmt = in.raw();
    return tx;
  };
  SA_TABLE* a = x_of_idx();
  SA_TABLE* c = x_of_idx();
  set_bit(1336, 4);  // astitrace_t
  VecList r;
  std::string trace = listing_of([&] { r = run(a, c, 1, 0, 0, star(1)); });
  EXPECT_EQ(r, (VecList{{0}}));
  EXPECT_NE(trace.find("Recursively invoking DDBox in uniquevals processing"), std::string::npos) << trace;
  EXPECT_NE(trace.find("uniquevals covers all loops"), std::string::npos) << trace;
}

class DDStorage : public DDTestBase {
 protected:
  void SetUp() override {
    DDTestBase::SetUp();
    plain_unit();
  }
  HilDictId storage(uint32_t type, const char* name) { return hilCreateVarNamed(type, 0, 400, CLASS_AUTO, name, 0); }
  // A one-dimensional member of `owner` at `offset`: elements 1 .. n of
  // `len` bytes.
  HilDictId member(const char* name, uint32_t type, HilDictId owner, int32_t offset, int32_t n, int32_t len) {
    HilDictId v = hilCreateVarNamed(type, 1, (uint32_t)(n * len), CLASS_AUTO, name, 0);
    HilDescId d = hilCreateArrayDesc(0, 1);
    auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
    hilBoundItems(ad)[0].LowerBound = hilCreateIntImm(1).raw();
    hilBoundItems(ad)[0].UpperBound = hilCreateIntImm(n).raw();
    hilBoundItems(ad)[0].Multiplier = hilCreateIntImm(len).raw();
    HilVariable* hv = hilVar(v.raw());
    hv->Descriptor = d.raw();
    hv->Owner = owner.raw();
    hv->Offset = (uint32_t)offset;
    return v;
  }
};

TEST_F(DDStorage, MembersOfSharedStorage) {
  auto lb = box({{1, 10}});
  HilDictId blk = storage(DT_COMMON, "blk"), other = storage(DT_COMMON, "oth");
  HilDictId a = member("a", DT_SHORT_FLOAT, blk, 0, 10, 4);   // bytes 0 .. 39
  HilDictId b = member("b", DT_SHORT_FLOAT, blk, 100, 10, 4);  // bytes 100 .. 139
  HilDictId c = member("c", DT_SHORT_FLOAT, other, 0, 10, 4);
  SA_TABLE* ta = table({{1, 0}}, lb);
  SA_TABLE* tb = table({{1, 0}}, lb);
  SA_TABLE *o1 = nullptr, *o2 = nullptr;
  int32_t word = 7;
  EXPECT_EQ(DDEquiv(a.raw(), ta, b.raw(), tb, &word, &o1, &o2), 0);
  EXPECT_EQ(DDEquiv(a.raw(), ta, c.raw(), tb, &word, &o1, &o2), 0);
  // A(I) and B(I) with B at byte 20 of A: B(I) is A(I + 5).
  HilDictId e = storage(DT_EQUIVALENCE, "eq");
  HilDictId x = member("x", DT_SHORT_FLOAT, e, 0, 10, 4);
  HilDictId y = member("y", DT_LONG_INTEGER, e, 20, 10, 4);
  ASSERT_EQ(DDEquiv(x.raw(), ta, y.raw(), tb, &word, &o1, &o2), 1);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(run(o1, o2, 1, 0, 0, star(1)), (VecList{{-5}}));
  // The same source table linearised again comes from the memo.
  ta->RefText = hilCreateText(1, OP_R_SUBSCRIPT).raw();
  SA_TABLE* again = DDLin(x.raw(), ta, 0, 1);
  EXPECT_EQ(again, DDLin(x.raw(), ta, 0, 1));
  // REAL*8 against REAL*4 in one storage: no common scale, every direction.
  HilDictId d8 = member("d8", DT_LONG_FLOAT, e, 0, 10, 8);
  ASSERT_EQ(DDEquiv(d8.raw(), ta, x.raw(), tb, &word, &o1, &o2), 1);
  EXPECT_EQ(run(o1, o2, 1, 0, 0, star(1)), (VecList{{ST}}));
}

TEST_F(DDAssume, MessagesNameBothReferencesOrNone) {
  HilDictId p = procedure("P", 1u << 21);
  HilDictId x = variable("x", p);
  HilStmtId s1 = stmt(4), s2 = stmt(6);
  HilStmtId l = loop(3, {s1, s2});
  // The loop report (row 39) is kept where rpt(inlist) is on.
  set_unit(proc(p, 1, {dir(2, "rpt(inlist)"), l}, 8));
  auto lb = box({{1, 10}});
  lb[0]->LoopStmt = l.raw();
  SA_TABLE* a = table({{1, 0}}, lb);
  SA_TABLE* b = table({{1, 0}}, lb);
  HilTextId r = hilCreateText(1, OP_R_SUBSCRIPT);
  hilTxOpnds(hilText(r.raw()))[0] = x.raw();
  a->RefText = b->RefText = r.raw();
  a->RefStmt = s2.raw();
  b->RefStmt = s1.raw();
  PrtDepMsg(0, a, b, nullptr);
  PrtDepMsg(1, table({{1, 0}}, lb), b, nullptr);
  PrtDepMsg(2, a, b, lb[0]);
  std::vector<std::pair<int, std::string>> got;
  for (auto& sec : msg_sections)
    for (msgent_* e = sec.head; e; e = e->next) got.push_back({e->row, e->text});
  std::vector<int> rows;
  for (auto& g : got) rows.push_back(g.first);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{16, 19, 39}));
  for (auto& g : got) {
    if (g.first == 16) {
      EXPECT_EQ(g.second, "NoDeps option limited dep: x at 4 & x at 6.");
    }
  }
}

TEST_F(DDStorage, ATwoDimensionalMemberIsLinearisedWithItsComputedMultiplier) {
  auto lb = box({{1, 10}});
  HilDictId e = storage(DT_EQUIVALENCE, "eq");
  // X(10,5) over Y(50): the descriptor lists the last dimension first and
  // gives only the first dimension's multiplier.
  HilDictId x = hilCreateVarNamed(DT_SHORT_FLOAT, 2, 200, CLASS_AUTO, "x", 0);
  HilDescId d = hilCreateArrayDesc(0, 2);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
  HilBoundItem* bi = hilBoundItems(ad);
  bi[0].LowerBound = hilCreateIntImm(1).raw();
  bi[0].UpperBound = hilCreateIntImm(5).raw();
  bi[1].LowerBound = hilCreateIntImm(1).raw();
  bi[1].UpperBound = hilCreateIntImm(10).raw();
  bi[1].Multiplier = hilCreateIntImm(4).raw();
  hilVar(x.raw())->Descriptor = d.raw();
  hilVar(x.raw())->Owner = e.raw();
  HilDictId y = member("y", DT_SHORT_FLOAT, e, 0, 50, 4);
  SA_TABLE* x_i2 = table({{0, 2}, {1, 0}}, lb);  // X(I, 2)
  SA_TABLE *o1 = nullptr, *o2 = nullptr;
  int32_t word = 0;
  ASSERT_EQ(DDEquiv(x.raw(), x_i2, y.raw(), table({{1, 10}}, lb), &word, &o1, &o2), 1);
  EXPECT_EQ(run(o1, o2, 1, 0, 0, star(1)), (VecList{{0}}));  // X(I,2) is Y(I+10)
  ASSERT_EQ(DDEquiv(x.raw(), x_i2, y.raw(), table({{1, 0}}, lb), &word, &o1, &o2), 1);
  EXPECT_EQ(run(o1, o2, 1, 0, 0, star(1)), VecList{});  // Y(I+10) lies past I = 10
}

TEST_F(DDStorage, ExceedDimsComparesLinearPositions) {
  HilDictId p = procedure("P", 1u << 21);
  HilDictId x = hilCreateVarNamed(DT_SHORT_FLOAT, 2, 200, CLASS_AUTO, "x", 0);
  HilDescId d = hilCreateArrayDesc(0, 2);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
  HilBoundItem* bi = hilBoundItems(ad);
  bi[0].LowerBound = hilCreateIntImm(1).raw();
  bi[0].UpperBound = hilCreateIntImm(5).raw();
  bi[0].Multiplier = hilCreateIntImm(40).raw();
  bi[1].LowerBound = hilCreateIntImm(1).raw();
  bi[1].UpperBound = hilCreateIntImm(10).raw();
  bi[1].Multiplier = hilCreateIntImm(4).raw();
  hilVar(x.raw())->Descriptor = d.raw();
  HilStmtId in = stmt(4);
  set_unit(proc(p, 1, {dir(2, "assume(exceeddims(x))"), loop(3, {in})}, 8));
  set_bit(1673, 2);  // dependences assumed at unit level
  auto lb = box({{1, 10}});
  HilTextId r = hilCreateText(2, OP_R_SUBSCRIPT);
  hilTxOpnds(hilText(r.raw()))[0] = x.raw();
  // X(I+10, 1) against X(I, 2): apart by dimensions, the same element by
  // position once the first subscript may run past its extent.
  auto make = [&](const Rows& rows) {
    SA_TABLE* t = table(rows, lb);
    t->RefText = r.raw();
    t->RefStmt = in.raw();
    return t;
  };
  EXPECT_EQ(run(make({{0, 1}, {1, 10}}), make({{0, 2}, {1, 0}}), 1, 0, 0, star(1)), (VecList{{0}}));
  SA_TABLE* a = table({{0, 1}, {1, 10}}, lb);
  SA_TABLE* b = table({{0, 2}, {1, 0}}, lb);
  EXPECT_EQ(run(a, b, 1, 0, 0, star(1)), VecList{});
}

// ---------------------------------------------------------------------------
// Brute force: small random nests against enumeration of every iteration
// pair.

struct Problem {
  int loops, dims;
  std::vector<std::pair<int, int>> bounds;
  std::vector<char> tri;  // loop j starts at the index of loop j - 1
  Rows a, b;
};

int sign(int x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// The distance vectors of every pair of iterations that touch one element.
std::set<Vec> truth(const Problem& p) {
  std::set<Vec> out;
  int n = p.loops;
  std::vector<int> x((size_t)n), y((size_t)n);
  std::function<void(int)> walk = [&](int i) {
    if (i == 2 * n) {
      for (int k = 0; k < p.dims; ++k) {
        int s1 = p.a[(size_t)k][(size_t)n], s2 = p.b[(size_t)k][(size_t)n];
        for (int j = 0; j < n; ++j) {
          s1 += p.a[(size_t)k][(size_t)j] * x[(size_t)j];
          s2 += p.b[(size_t)k][(size_t)j] * y[(size_t)j];
        }
        if (s1 != s2) return;
      }
      Vec d((size_t)n);
      for (int j = 0; j < n; ++j) d[(size_t)j] = y[(size_t)j] - x[(size_t)j];
      out.insert(d);
      return;
    }
    int j = i % n;
    std::vector<int>& v = i < n ? x : y;
    int from = p.tri[(size_t)j] ? v[(size_t)j - 1] : p.bounds[(size_t)j].first;
    for (int val = from; val <= p.bounds[(size_t)j].second; ++val) {
      v[(size_t)j] = val;
      walk(i + 1);
    }
  };
  walk(0);
  return out;
}

bool covers(int e, int d) {
  if (DepElemIsDistance((DepVectorElem)e)) return e == d;
  return (DirectionMaskOfElem((DepVectorElem)e) & (d == 0 ? DM_EQ : d > 0 ? DM_LT : DM_GT)) != 0;
}

// The sign vectors an answer allows.
void signs_of(const Vec& v, size_t i, Vec& cur, std::set<Vec>& out) {
  if (i == v.size()) {
    out.insert(cur);
    return;
  }
  for (int s : {-1, 0, 1}) {
    int d = s;
    DepVectorElem e = (DepVectorElem)v[i];
    bool ok = DepElemIsDistance(e) ? sign(e) == s : covers(e, d);
    if (!ok) continue;
    cur.push_back(s);
    signs_of(v, i + 1, cur, out);
    cur.pop_back();
  }
}

class DDOracle : public DDTestBase {
 protected:
  void SetUp() override {
    DDTestBase::SetUp();
    plain_unit();
  }
};

TEST_F(DDOracle, AnswersCoverEveryDependenceAndAreExactForSingleVariableSubscripts) {
  std::mt19937 rng(20261228);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int exact_problems = 0;
  for (int iter = 0; iter < 10000; ++iter) {
    Problem p;
    p.loops = pick(1, 3);
    p.dims = pick(1, 2);
    for (int j = 0; j < p.loops; ++j) {
      int lo = pick(1, 3);
      p.bounds.push_back({lo, pick(lo, 6)});
    }
    bool single = iter % 2 == 0;
    p.tri.assign((size_t)p.loops, 0);
    if (!single && iter % 4 == 1)
      for (int j = 1; j < p.loops; ++j) p.tri[(size_t)j] = 1;
    for (int k = 0; k < p.dims; ++k) {
      std::vector<int32_t> ra((size_t)p.loops + 1, 0), rb((size_t)p.loops + 1, 0);
      if (single) {
        // One variable at most, with equal, opposite or one-sided
        // coefficients.
        int j = pick(-1, p.loops - 1);
        if (j >= 0) {
          int a1 = pick(-3, 3);
          int kind = pick(0, 3);
          int a2 = kind == 0 ? a1 : kind == 1 ? -a1 : kind == 2 ? 0 : pick(-3, 3);
          if (kind == 3) a1 = 0;
          ra[(size_t)j] = a1;
          rb[(size_t)j] = a2;
        }
      } else {
        for (int j = 0; j < p.loops; ++j) {
          ra[(size_t)j] = pick(0, 2) ? pick(-3, 3) : 0;
          rb[(size_t)j] = pick(0, 2) ? pick(-3, 3) : 0;
        }
      }
      ra[(size_t)p.loops] = pick(-3, 3);
      rb[(size_t)p.loops] = pick(-3, 3);
      p.a.push_back(ra);
      p.b.push_back(rb);
    }
    auto lb = box(p.bounds);
    for (int j = 1; j < p.loops; ++j) {
      if (!p.tri[(size_t)j]) continue;
      // DO J = I, U: the lower bound is the outer index; the smallest value
      // is the outer loop's.
      LBA_TABLE* t = lb[(size_t)j];
      t->Lower[j - 1].Coef = 1;
      t->Lower[j].Coef = 0;
      t->MinV = lb[(size_t)j - 1]->MinV;
      t->Flags |= LBA_MIN_VARIES;
    }
    VecList ans = run(table(p.a, lb), table(p.b, lb), p.loops, 0, p.loops - 1, star(p.loops));
    std::set<Vec> real = truth(p);
    for (const Vec& d : real) {
      bool found = false;
      for (const Vec& v : ans) {
        bool all = true;
        for (int j = 0; j < p.loops && all; ++j) all = covers(v[(size_t)j], d[(size_t)j]);
        if (all) found = true;
      }
      ASSERT_TRUE(found) << "iteration " << iter << ": a dependence the answer misses";
    }
    // Only the lexicographically non-negative ones, when asked.
    VecList pos = run(table(p.a, lb), table(p.b, lb), p.loops, 0, p.loops - 1, star(p.loops), 1);
    for (const Vec& d : real) {
      size_t j = 0;
      while (j < d.size() && d[j] == 0) ++j;
      if (j < d.size() && d[j] < 0) continue;
      bool found = false;
      for (const Vec& v : pos) {
        bool all = true;
        for (int k = 0; k < p.loops && all; ++k) all = covers(v[(size_t)k], d[(size_t)k]);
        if (all) found = true;
      }
      if (!found) {
        std::string desc;
        for (int k = 0; k < p.dims; ++k) {
          for (int32_t c : p.a[(size_t)k]) desc += std::to_string(c) + " ";
          desc += "/ ";
          for (int32_t c : p.b[(size_t)k]) desc += std::to_string(c) + " ";
          desc += "; ";
        }
        for (auto& b : p.bounds) desc += std::to_string(b.first) + ".." + std::to_string(b.second) + " ";
        desc += "missing";
        for (int e : d) desc += " " + std::to_string(e);
        desc += " got";
        for (const Vec& v : pos) {
          desc += " (";
          for (int e : v) desc += std::to_string(e) + ",";
          desc += ")";
        }
        ADD_FAILURE() << desc;
      }
      ASSERT_TRUE(found) << "iteration " << iter << ": a non-negative dependence the answer misses";
    }
    // The outermost loop taken as the same iteration (BeginLoop 1).
    if (p.loops > 1) {
      VecList inner = run(table(p.a, lb), table(p.b, lb), p.loops, 1, p.loops - 1, star(p.loops - 1));
      for (const Vec& d : real) {
        if (d[0] != 0) continue;
        bool found = false;
        for (const Vec& v : inner) {
          bool all = true;
          for (int k = 1; k < p.loops && all; ++k) all = covers(v[(size_t)k - 1], d[(size_t)k]);
          if (all) found = true;
        }
        ASSERT_TRUE(found) << "iteration " << iter << ": a dependence inside the outer loop the answer misses";
      }
    }
    if (!single) continue;
    ++exact_problems;
    std::set<Vec> want, got;
    for (const Vec& d : real) {
      Vec s;
      for (int e : d) s.push_back(sign(e));
      want.insert(s);
    }
    for (const Vec& v : ans) {
      Vec cur;
      signs_of(v, 0, cur, got);
    }
    ASSERT_EQ(got, want) << "iteration " << iter << ": the answer is not exact";
    SubscriptRegistryReset();
  }
  EXPECT_EQ(exact_problems, 5000);
}

}  // namespace

namespace {

// Loops of one reference only: each reference may run inside a loop of its
// own besides the common ones; the directions describe the common loops.
TEST_F(DDOracle, OwnLoopsOfEachReferenceStayCovered) {
  std::mt19937 rng(1228);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int iter = 0; iter < 3000; ++iter) {
    int cn = pick(1, 2), l1 = cn + pick(0, 1), l2 = cn + pick(0, 1), dims = pick(1, 2);
    std::vector<std::pair<int, int>> b1, b2;
    for (int j = 0; j < l1; ++j) {
      int lo = pick(1, 3);
      b1.push_back({lo, pick(lo, 5)});
    }
    b2.assign(b1.begin(), b1.begin() + cn);
    for (int j = cn; j < l2; ++j) {
      int lo = pick(1, 3);
      b2.push_back({lo, pick(lo, 5)});
    }
    Rows ra, rb;
    for (int k = 0; k < dims; ++k) {
      std::vector<int32_t> a((size_t)l1 + 1), b((size_t)l2 + 1);
      for (auto& c : a) c = pick(0, 1) ? pick(-3, 3) : 0;
      for (auto& c : b) c = pick(0, 1) ? pick(-3, 3) : 0;
      ra.push_back(a);
      rb.push_back(b);
    }
    auto lb1 = box(b1), lb2 = box(b2);
    for (int j = 0; j < cn; ++j) lb2[(size_t)j] = lb1[(size_t)j];
    VecList ans = run(table(ra, lb1), table(rb, lb2), cn, 0, cn - 1, star(cn));
    // Every pair of iterations.
    std::vector<int> x((size_t)l1), y((size_t)l2);
    std::function<void(int)> walk = [&](int i) {
      if (i == l1 + l2) {
        for (int k = 0; k < dims; ++k) {
          int s1 = ra[(size_t)k][(size_t)l1], s2 = rb[(size_t)k][(size_t)l2];
          for (int j = 0; j < l1; ++j) s1 += ra[(size_t)k][(size_t)j] * x[(size_t)j];
          for (int j = 0; j < l2; ++j) s2 += rb[(size_t)k][(size_t)j] * y[(size_t)j];
          if (s1 != s2) return;
        }
        bool found = false;
        for (const Vec& v : ans) {
          bool all = true;
          for (int j = 0; j < cn && all; ++j) all = covers(v[(size_t)j], y[(size_t)j] - x[(size_t)j]);
          if (all) found = true;
        }
        ASSERT_TRUE(found) << "iteration " << iter << ": a dependence the answer misses";
        return;
      }
      bool first = i < l1;
      int j = first ? i : i - l1;
      const auto& bd = first ? b1[(size_t)j] : b2[(size_t)j];
      for (int val = bd.first; val <= bd.second; ++val) {
        (first ? x : y)[(size_t)j] = val;
        walk(i + 1);
      }
    };
    walk(0);
    SubscriptRegistryReset();
  }
}

}  // namespace
