// The register cost model's tables and polynomials and the search for unroll
// factors: subscript offsets, register classes, the extra registers of
// unrolled scalars, the comparators and the configuration search.
#include <gtest/gtest.h>

#include <vector>

#include "hil/hilenums.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trpoly.h"
#include "opt/trans/trscrep.h"
#include "support/qrlstor.h"
#include "support/shelf.h"

namespace {

class TrUnroll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override {
    saved = Machine;
    Machine.num_fixed_regs = 29;
    Machine.num_float_regs = 32;
  }
  void TearDown() override {
    Machine = saved;
    qrlfreeLifetime(LT_ASTI_T, 0, __FILE__, __LINE__);
  }
  MachineInfo saved{};

  // A tree of one linear form c0*x0 + c1*x1 + k.
  static TREE* form(double c0, double c1, double k) {
    TREE* t = TreeCreate(LT_ASTI_T);
    double* c = PolynomialNewCoefficients(2);
    c[0] = c0, c[1] = c1, c[2] = k;
    PolynomialNewLinear(t, c);
    return t;
  }
  static UnrollPolynomials polys(TREE* a_fr, TREE* ls) {
    return UnrollPolynomials{form(0, 0, 0), a_fr, form(0, 0, 0), form(0, 0, 0), form(0, 0, 0), form(0, 0, 0), ls};
  }
};

// A table of rows over two loops (levels 0 and 1): {coef level 0, coef
// level 1, constant, symbolic constant}.
struct Row {
  int32_t c0, c1, k;
  uint32_t sym;
};
struct Table {
  std::vector<std::vector<SA_TABLE_ENTRY>> rows;
  std::vector<SA_TABLE_ENTRY*> ptrs;
  SA_TABLE t{};
  explicit Table(std::initializer_list<Row> rs) {
    for (const Row& r : rs) rows.push_back({{r.c0, 0, 0, 0}, {r.c1, 0, 0, 0}, {r.k, r.sym, 0, 0}});
    for (auto& r : rows) ptrs.push_back(r.data());
    t.Dims = (int32_t)rows.size();
    t.Loops = 2;
    t.Rows = ptrs.data();
  }
};

}  // namespace

TEST_F(TrUnroll, SimpleSubscriptOffsets) {
  struct Case {
    const char* what;
    Table table;
    int expect;
    int32_t off0, off1;
  };
  Case cases[] = {
      {"A(I+1,J-2)", Table{{1, 0, 1, 0}, {0, 1, -2, 0}}, 1, 1, -2},
      {"A(I,3): J in no row", Table{{1, 0, 0, 0}, {0, 0, 3, 0}}, 1, 0, 0},
      {"A(2*I)", Table{{2, 0, 0, 0}}, 0, 0, 0},
      {"A(I+J)", Table{{1, 1, 0, 0}}, 0, 0, 0},
      {"A(I,I)", Table{{1, 0, 0, 0}, {1, 0, 0, 0}}, 0, 0, 0},
      {"A(I+N)", Table{{1, 0, 0, 7}}, 0, 0, 0},
  };
  for (Case& c : cases) {
    int32_t off[2] = {99, 99};
    int r = SimpleSubscriptOffsets(&c.table.t, 0, 1, off);
    EXPECT_EQ(r, c.expect) << c.what;
    if (r) {
      EXPECT_EQ(off[0], c.off0) << c.what;
      EXPECT_EQ(off[1], c.off1) << c.what;
    }
  }
  EXPECT_EQ(SimpleSubscriptOffsets(nullptr, 0, 1, nullptr), 0);
}

TEST_F(TrUnroll, RegisterClasses) {
  struct Case {
    int32_t type, cls;
  } cases[] = {{DT_SHORT_FLOAT, 1},   {DT_LONG_FLOAT, 1},   {DT_EXTENDED_FLOAT, 2}, {DT_SHORT_COMPLEX, 2},
               {DT_LONG_COMPLEX, 2},  {DT_EXTENDED_COMPLEX, 2}, {DT_LONG_INTEGER, 0}, {DT_LONG_LOGICAL, 0}};
  for (const Case& c : cases) EXPECT_EQ(RegisterClassOfType(c.type), c.cls) << c.type;
}

TEST_F(TrUnroll, UnrolledEntriesNeedOneRegisterPerExtraCopy) {
  // Two fixed-point entries kept across the innermost loop: 2*x1 - 2 extra
  // registers, none while it is not unrolled.
  SHELF* table = NewScalarRepTable();
  for (int32_t nil : {1, 1}) static_cast<ScalarRepEntry*>(ShelfAppend(table))->NumInnermostLoops = nil;
  TREE *fixed = nullptr, *floating = nullptr;
  RegCostScalarRepUnroll(2, 0, 0, table, &fixed, &floating);
  const double x[2] = {2, 3}, one[2] = {1, 1};
  EXPECT_EQ(PolynomialEvaluate(2, fixed, x), 4.0);
  EXPECT_EQ(PolynomialEvaluate(2, fixed, one), 0.0);
  EXPECT_EQ(PolynomialEvaluate(2, floating, x), 0.0);
  // An entry kept across both loops counts one per copy of either.
  static_cast<ScalarRepEntry*>(ShelfGet(table, 2))->NumInnermostLoops = 2;
  RegCostScalarRepUnroll(2, 0, 0, table, &fixed, &floating);
  EXPECT_EQ(PolynomialEvaluate(2, fixed, x), 6.0);

  // The accumulators of a reduction cost the same way over their loops.
  SHELF* acc = ShelfCreate(1, sizeof(ReductionAccumEntry), LT_ASTI_T);
  ShelfAppend(acc);
  static_cast<ReductionAccumEntry*>(ShelfAppend(acc))->NumInnermostLoops = 1;
  RegCostAccumulators(2, 0, 0, acc, &fixed, &floating);
  const double y[2] = {4, 4};
  EXPECT_EQ(PolynomialEvaluate(2, fixed, y), 3.0);
}

TEST_F(TrUnroll, ComparatorsCostFirstThenTheirTieBreak) {
  auto cfg = [](double cost, int32_t tuf, int32_t tpf) {
    UnrollConfiguration c{};
    c.Cost = cost;
    c.TotalUnrollFactor = tuf;
    c.TotalParallelFactor = tpf;
    return c;
  };
  struct Case {
    UnrollComparator cmp;
    UnrollConfiguration cur, best;
    int expect;
  } cases[] = {
      {CompareForRegisterReuse, cfg(1, 8, 1), cfg(2, 1, 1), 1},
      {CompareForRegisterReuse, cfg(3, 1, 1), cfg(2, 8, 1), 0},
      {CompareForRegisterReuse, cfg(2, 2, 1), cfg(2, 4, 1), 1},
      {CompareForRegisterReuse, cfg(2, 4, 1), cfg(2, 4, 4), 2},
      {CompareForParallelism, cfg(2, 4, 4), cfg(2, 2, 2), 1},
      {CompareForParallelism, cfg(2, 2, 2), cfg(2, 4, 2), 1},
      {CompareForParallelism, cfg(2, 4, 2), cfg(2, 4, 2), 2},
      {CompareForReductions, cfg(2, 4, 1), cfg(2, 2, 1), 1},
      {CompareForReductions, cfg(2, 2, 1), cfg(2, 4, 1), 0},
      {CompareForReductions, cfg(2, 2, 1), cfg(2, 2, 1), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.cmp(c.cur, c.best), c.expect);
}

TEST_F(TrUnroll, SearchPicksTheCheapestFactorWithinTheRegisters) {
  const double start[2] = {1, 1}, upper[2] = {4, 1}, counts[2] = {100, 100};
  const int32_t exact[2] = {1, 1};
  double out[2] = {0, 0};
  // ls = x0 + 1: one load shared by all copies.  100 is divided by 4, so
  // 4 copies cost ls / 4 = 1.25, the least.
  SelectUnrollConfiguration(polys(form(1, 0, 0), form(1, 0, 1)), 2, 1u, start, upper, counts, exact, 0, 0,
                            CompareForRegisterReuse, out);
  EXPECT_EQ(out[0], 4.0);
  EXPECT_EQ(out[1], 1.0);
  // Seven floating registers per copy: four copies need 28, above four
  // fifths of 32, so three is the most the search takes.
  SelectUnrollConfiguration(polys(form(7, 0, 0), form(1, 0, 1)), 2, 1u, start, upper, counts, exact, 0, 0,
                            CompareForRegisterReuse, out);
  EXPECT_EQ(out[0], 3.0);
  // A loop outside the search set keeps its start factor.
  SelectUnrollConfiguration(polys(form(1, 0, 0), form(1, 0, 1)), 2, 0u, start, upper, counts, exact, 0, 0,
                            CompareForRegisterReuse, out);
  EXPECT_EQ(out[0], 1.0);
}

TEST_F(TrUnroll, EqualCostsGoToTheTieBreak) {
  // ls = 2*x0 costs 2 per source trip at every factor dividing 12.
  const double start[2] = {1, 1}, upper[2] = {4, 1}, counts[2] = {12, 12};
  const int32_t exact[2] = {1, 1};
  double out[2] = {0, 0};
  SelectUnrollConfiguration(polys(form(1, 0, 0), form(2, 0, 0)), 2, 1u, start, upper, counts, exact, 0, 0,
                            CompareForRegisterReuse, out);
  EXPECT_EQ(out[0], 1.0);
  SelectUnrollConfiguration(polys(form(1, 0, 0), form(2, 0, 0)), 2, 1u, start, upper, counts, exact, 0, 0,
                            CompareForReductions, out);
  EXPECT_EQ(out[0], 4.0);
}

TEST_F(TrUnroll, RemainderTripsLowerTheSaving) {
  // 8 trips.  Without a constant count f copies may leave f - 1 trips to a
  // remainder, P = 1 - (f-1)/8; with one P = 1 - (8 mod f)/8.  ls = 4 at
  // every factor, so f copies cost 4 - (4 - 4/f) * P.
  const double start[2] = {1, 1}, upper[2] = {4, 1}, counts[2] = {8, 8};
  const int32_t inexact[2] = {0, 0}, exact[2] = {1, 1};
  double out[2] = {0, 0};
  // f=2: 2.25; f=3: 2.0; f=4: 2.125.
  SelectUnrollConfiguration(polys(form(1, 0, 0), form(0, 0, 4)), 2, 1u, start, upper, counts, inexact, 0, 0,
                            CompareForRegisterReuse, out);
  EXPECT_EQ(out[0], 3.0);
  // f=2: 2.0; f=3: 2.0; f=4 divides the count: ls / 4 = 1.0.
  SelectUnrollConfiguration(polys(form(1, 0, 0), form(0, 0, 4)), 2, 1u, start, upper, counts, exact, 0, 0,
                            CompareForRegisterReuse, out);
  EXPECT_EQ(out[0], 4.0);
}
