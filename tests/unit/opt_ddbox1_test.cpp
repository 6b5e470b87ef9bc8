// The exact multi-variable stage of the dependence test: its equation
// solver and inequality tests on their own, then the stage behind the
// driver on symbolic subscript pairs, its memo and its traces, and a
// brute-force oracle over random nests with symbolic terms.
#include <random>
#include <set>

#include "dd_fixture.h"
#include "opt/dd/ddbox1.h"

namespace {

using namespace ddfix;

constexpr int LT = DV_LT, GT = DV_GT;

int64_t apply(const DD1Mat& eq, int32_t n, int32_t i, const std::vector<int64_t>& x) {
  int64_t s = eq[(size_t)i * (size_t)(n + 1) + (size_t)n];
  for (int32_t j = 0; j < n; ++j) s += eq[(size_t)i * (size_t)(n + 1) + (size_t)j] * x[(size_t)j];
  return s;
}

// The instance of the map at parameters t.
std::vector<int64_t> at_params(const DD1Mat& map, int32_t n, int32_t p, const std::vector<int64_t>& t) {
  std::vector<int64_t> x((size_t)n);
  for (int32_t j = 0; j < n; ++j) {
    int64_t s = map[(size_t)j * (size_t)(p + 1) + (size_t)p];
    for (int32_t l = 0; l < p; ++l) s += map[(size_t)j * (size_t)(p + 1) + (size_t)l] * t[(size_t)l];
    x[(size_t)j] = s;
  }
  return x;
}

TEST(DD1Solver, EquationsAndTheirMaps) {
  struct Case {
    const char* what;
    int32_t n, m;
    DD1Mat eq;
    int want;
    int32_t params;
  } cases[] = {
      {"2x = 5", 1, 1, {2, -5}, 1, 0},
      {"2x = 6", 1, 1, {2, -6}, 3, 0},
      {"4x - 6y = 2", 2, 1, {4, -6, -2}, 3, 1},
      {"x - y - 1 = 0", 2, 1, {1, -1, -1}, 3, 1},
      {"6x + 10y + 15z = 1", 3, 1, {6, 10, 15, -1}, 3, 2},
      {"6x + 10y + 14z = 1", 3, 1, {6, 10, 14, -1}, 1, 0},
      {"x + y = 3, 2x + 2y = 6, x - y = 1", 2, 3, {1, 1, -3, 2, 2, -6, 1, -1, -1}, 3, 0},
      {"x + y = 3, 2x + 2y = 7", 2, 2, {1, 1, -3, 2, 2, -7}, 1, 0},
      {"2x + 4y - 6z = 2, x + z = 5", 3, 2, {2, 4, -6, -2, 1, 0, 1, -5}, 3, 1},
  };
  for (const Case& c : cases) {
    DD1Mat map;
    int32_t p = -1;
    ASSERT_EQ(solveeq(c.eq, c.n, c.m, &map, &p), c.want) << c.what;
    if (c.want != 3) continue;
    EXPECT_EQ(p, c.params) << c.what;
    for (int64_t t = -3; t <= 3; ++t) {
      std::vector<int64_t> x = at_params(map, c.n, p, std::vector<int64_t>((size_t)p, t));
      for (int32_t i = 0; i < c.m; ++i) EXPECT_EQ(apply(c.eq, c.n, i, x), 0) << c.what;
    }
  }
  // x - y - 1 = 0 through the equal-magnitude rule: x = t, y = t - 1.
  DD1Mat map;
  int32_t p = 0;
  ASSERT_EQ(solveeq({1, -1, -1}, 2, 1, &map, &p), 3);
  EXPECT_EQ(map, (DD1Mat{1, 0, 1, -1}));
  // 4x - 6y = 2: consecutive parameters give consecutive solutions.
  ASSERT_EQ(solveeq({4, -6, -2}, 2, 1, &map, &p), 3);
  EXPECT_EQ(std::abs(map[0]), 3);
  EXPECT_EQ(std::abs(map[2]), 2);
  // The system's unique solution.
  ASSERT_EQ(solveeq({1, 1, -3, 2, 2, -6, 1, -1, -1}, 2, 3, &map, &p), 3);
  EXPECT_EQ(map, (DD1Mat{2, 1}));
}

TEST(DD1Solver, RandomSystemsAnswerExactly) {
  // Every solution in a box is reached by some parameters, and every
  // parameter choice is a solution; no solution in the box when the
  // solver says there is none (the systems are small enough for the box).
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int iter = 0; iter < 3000; ++iter) {
    int32_t n = pick(1, 3), m = pick(1, 3);
    DD1Mat eq((size_t)m * (size_t)(n + 1));
    for (auto& e : eq) e = pick(-3, 3);
    DD1Mat map;
    int32_t p = 0;
    DD1Overflow = 0;
    int r = solveeq(eq, n, m, &map, &p);
    std::set<std::vector<int64_t>> box, reached;
    std::vector<int64_t> x((size_t)n);
    std::function<void(int32_t)> walk = [&](int32_t j) {
      if (j == n) {
        for (int32_t i = 0; i < m; ++i)
          if (apply(eq, n, i, x) != 0) return;
        box.insert(x);
        return;
      }
      for (int64_t v = -4; v <= 4; ++v) x[(size_t)j] = v, walk(j + 1);
    };
    walk(0);
    if (r == 1) {
      EXPECT_TRUE(box.empty()) << "iteration " << iter;
      continue;
    }
    std::vector<int64_t> t((size_t)p);
    std::function<void(int32_t)> params = [&](int32_t l) {
      if (l == p) {
        std::vector<int64_t> y = at_params(map, n, p, t);
        for (int32_t i = 0; i < m; ++i) ASSERT_EQ(apply(eq, n, i, y), 0) << "iteration " << iter;
        reached.insert(y);
        return;
      }
      for (int64_t v = -12; v <= 12; ++v) t[(size_t)l] = v, params(l + 1);
    };
    params(0);
    for (const auto& s : box) EXPECT_TRUE(reached.count(s)) << "iteration " << iter << ": a solution not reached";
  }
}

TEST(DD1Solver, MergingTheInstancesOfALoop) {
  // A(i) against A(i'): under '=' the only equation is 0 = 0 and goes; i
  // leaves the equations with a parameter of its own.
  DD1Equations e;
  e.Eq = {1, -1, 0};
  e.Rows = 1;
  e.Cols = 2;
  e.Cm.assign(1, VSide{0, 1, 0, 0});
  ASSERT_EQ(reduce(0, &e), 3);
  EXPECT_EQ(e.Rows, 0);
  EXPECT_EQ(e.Cm[0].C1, DD1_NOCOL);
  EXPECT_EQ(e.Extra, 2);
  // A(2i) against A(2i' + 1): the row becomes 0 = -1.
  DD1Equations f;
  f.Eq = {2, -2, -1};
  f.Rows = 1;
  f.Cols = 2;
  f.Cm.assign(1, VSide{0, 1, 0, 0});
  EXPECT_EQ(reduce(0, &f), 1);
  // A(2i + j) against A(i' + j'): merging i leaves 3i + j - j' = 0.
  DD1Equations g;
  g.Eq = {2, -1, 1, -1, 0};
  g.Rows = 1;
  g.Cols = 4;
  g.Cm = {VSide{0, 1, 0, 0}, VSide{2, 3, 0, 0}};
  ASSERT_EQ(reduce(0, &g), 3);
  EXPECT_EQ(g.Eq, (DD1Mat{1, 1, -1, 0}));
  EXPECT_EQ(g.Cm[0].C2, 0);
  EXPECT_EQ(g.Cm[1].C1, 1);
  EXPECT_EQ(g.Cm[1].C2, 2);
}

struct IneqCase {
  const char* what;
  int32_t P;
  DD1Mat rows;
  std::vector<ParamBound> bounds;
  int want;
};

TEST(DD1Ineq, BoundsAcyclicAndResidueTests) {
  ParamBound b;
  ASSERT_TRUE(TightenBound(2, -3, &b));
  EXPECT_TRUE(b.HasLower && b.Lower == 2);
  ParamBound u;
  ASSERT_TRUE(TightenBound(-2, 3, &u));
  EXPECT_TRUE(u.HasUpper && u.Upper == 1);
  EXPECT_FALSE(TightenBound(-2, 3, &b));
  ParamBound none;
  ParamBound up5{0, 1, 0, 5}, lo5{1, 0, 5, 0};
  IneqCase cases[] = {
      {"2t - 3 >= 0 and -2t + 3 >= 0", 1, {2, -3, -2, 3}, {none}, 1},
      {"t1 - t2 >= 1, t1 <= 5, t2 >= 5 (acyclic)", 2, {1, -1, -1}, {up5, lo5}, 1},
      {"t1 - t2 >= 1, t1 <= 6, t2 >= 5", 2, {1, -1, -1}, {ParamBound{0, 1, 0, 6}, lo5}, 3},
      {"t1 - t2 >= 1 and t2 - t1 >= 0 (negative residue cycle)", 2, {1, -1, -1, -1, 1, 0}, {none, none}, 1},
      {"t1 - t2 >= 1 and t2 - t1 >= -1", 2, {1, -1, -1, -1, 1, 1}, {none, none}, 3},
      {"three parameters in one row, unbounded", 3, {1, 2, -1, 5}, {none, none, none}, 3},
      {"3t1 - 3t2 + 4 >= 0 and t2 - t1 >= 2: edge weight ceil(4/3)", 2, {3, -3, 4, -1, 1, -2}, {none, none}, 3},
      {"t1 + t2 >= 1 and -t1 - t2 >= 1: no difference rows", 2, {1, 1, -1, -1, -1, -1}, {none, none}, 2},
  };
  for (const IneqCase& c : cases) {
    DD1Overflow = 0;
    int32_t count = (int32_t)(c.rows.size() / (size_t)(c.P + 1));
    EXPECT_EQ(IneqTest(c.rows, c.bounds, count, c.P), c.want) << c.what;
  }
  // Six parameters in a cycle of difference rows: the residue search
  // would need 2^14 path records.
  DD1Mat rows;
  for (int i = 0; i < 6; ++i) {
    std::vector<int64_t> r(7, 0);
    r[(size_t)i] = 1;
    r[(size_t)((i + 1) % 6)] = -1;
    rows.insert(rows.end(), r.begin(), r.end());
  }
  EXPECT_EQ(IneqTest(rows, std::vector<ParamBound>(6), 6, 6), 2);
  DD1Mat five;
  for (int i = 0; i < 5; ++i) {
    std::vector<int64_t> r(6, 0);
    r[(size_t)i] = 1;
    r[(size_t)((i + 1) % 5)] = -1;
    r[5] = -1;
    five.insert(five.end(), r.begin(), r.end());
  }
  EXPECT_EQ(IneqTest(five, std::vector<ParamBound>(5), 5, 5), 1);
  // A value past 64 bits makes the test inconclusive.
  DD1Overflow = 0;
  EXPECT_EQ(IneqTest({-INT64_MAX, 1, 0}, {ParamBound{1, 0, 2, 0}, none}, 1, 2), 2);
  EXPECT_TRUE(DD1Overflow);
  DD1Overflow = 0;
}

// ---------------------------------------------------------------------------
// The stage behind the driver

class DD1Stage : public DDUnit {
 protected:
  void SetUp() override {
    DDUnit::SetUp();
    n_ = var("N");
    m_ = var("M");
  }
  uint32_t n_ = 0, m_ = 0;
};

TEST_F(DD1Stage, SymbolicSubscriptPairs) {
  auto lb = box({{1, 10}});
  struct Case {
    const char* what;
    Rows a, b;
    std::vector<uint32_t> sa, sb;
    VecList want;
  } cases[] = {
      {"A(I+2N) / A(I+2M+1)", {{1, 0}}, {{1, 1}}, {term(n_, 2)}, {term(m_, 2)}, {{LT}, {GT}}},
      {"A(I+N) / A(I+M)", {{1, 0}}, {{1, 0}}, {term(n_)}, {term(m_)}, {{0}, {LT}, {GT}}},
      {"A(2I+N) / A(2I+N*3+1): an odd difference", {{2, 0}}, {{2, 1}}, {term(n_)}, {term(n_, 3)}, {}},
      {"A(I+N) / A(2I+N*3)", {{1, 0}}, {{2, 0}}, {term(n_)}, {term(n_, 3)}, {{0}, {LT}, {GT}}},
      {"A(2I+2N) / A(2I+4N+1)", {{2, 0}}, {{2, 1}}, {term(n_, 2)}, {term(n_, 4)}, {}},
      {"A(I+N, I) / A(I+M, I+1)", {{1, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {term(n_)}, {term(m_)}, {{-1}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(table(c.a, lb, c.sa), table(c.b, lb, c.sb), 1, 0, 0, star(1)), c.want) << c.what;
}

TEST_F(DD1Stage, BypassedLoopGivesEveryDirectionUntested) {
  // Loop J (outer) occurs in no subscript; I has the distance 0.
  auto lb = box({{1, 10}, {1, 10}});
  SA_TABLE* a = table({{0, 1, 0}, {0, 1, 0}}, lb, {term(n_)});
  SA_TABLE* b = table({{0, 1, 0}, {0, 1, 0}}, lb, {term(m_)});
  EXPECT_EQ(run(a, b, 2, 0, 1, star(2)), (VecList{{0, 0}, {LT, 0}, {GT, 0}}));
  DD1PositiveOnly = 1;
  VecList pos = run(a, b, 2, 0, 1, star(2), 1);
  DD1PositiveOnly = 0;
  EXPECT_EQ(pos, (VecList{{0, 0}, {LT, 0}}));
}

TEST_F(DD1Stage, TracesAndTheMemo) {
  set_bit(1336, 4);  // astitrace_t
  auto lb = box({{1, 10}});
  auto pair_a = [&] {
    return run(table({{1, 0}}, lb, {term(n_, 2)}), table({{1, 1}}, lb, {term(m_, 2)}), 1, 0, 0, star(1));
  };
  VecList first, again, other;
  std::string l1 = listing_of([&] { first = pair_a(); });
  EXPECT_NE(l1.find("    using DDBox1 \n"), std::string::npos);
  EXPECT_NE(l1.find("     Nodep from DDBox1 \n"), std::string::npos);
  EXPECT_NE(l1.find("      Initializing dep memos\n"), std::string::npos);
  EXPECT_NE(l1.find("... Memo Cell Empty\n"), std::string::npos);
  std::string l2 = listing_of([&] { again = pair_a(); });
  EXPECT_NE(l2.find(" ......compares equal\n"), std::string::npos);
  EXPECT_EQ(l2.find("Initializing dep memos"), std::string::npos);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, (VecList{{LT}, {GT}}));
  // The same inequalities (none) and codes, other equations: B(I+N) /
  // B(I+M) keeps its '='.
  std::string l3 = listing_of([&] {
    other = run(table({{1, 0}}, lb, {term(n_)}), table({{1, 0}}, lb, {term(m_)}), 1, 0, 0, star(1));
  });
  EXPECT_EQ(other, (VecList{{0}, {LT}, {GT}}));
  EXPECT_EQ(l3.find(" ......compares equal\n"), std::string::npos);
}

TEST_F(DD1Stage, AnUnfinishedMemoEntryIsAMiss) {
  // An entry made by a call that ended inconclusive has no answer: the
  // next lookup of the same problem recomputes it.
  set_bit(1336, 4);
  auto lb = box({{1, 10}});
  std::vector<DepVectorElem> codes{DV_STAR};
  DD1Mat rows;
  std::vector<ParamBound> bounds;
  std::vector<int64_t> shape{1, 2, 3};
  DD1MemoKey key{&rows, 0, 0, &bounds, codes.data(), 1, 0, 0, 0, &shape, 0, false};
  int32_t slot = -1, fill = 0;
  DDBox(table({{1, 0}}, lb), table({{1, 0}}, lb), 1, 0, 0, list_of(star(1), 1).data(), 0, 0);
  EXPECT_EQ(DDBoxMemoLookup(key, &slot, &fill), 0);
  ASSERT_GE(slot, 0);
  int32_t again = -1;
  EXPECT_EQ(DDBoxMemoLookup(key, &again, &fill), 0);
  EXPECT_EQ(again, slot);
  DepVectorElem answer[] = {DV_LT};
  DDBoxMemoStore(again, 1, answer);
  EXPECT_EQ(DDBoxMemoLookup(key, &again, &fill), 1);
  EXPECT_EQ(fill, 1);
  EXPECT_EQ(DDBoxResultList[0], DV_LT);
}

TEST_F(DD1Stage, MemoLimits) {
  auto lb = box({{1, 10}});
  DDBox(table({{1, 0}}, lb), table({{1, 0}}, lb), 1, 0, 0, list_of(star(1), 1).data(), 0, 0);
  std::vector<DepVectorElem> codes{DV_STAR};
  std::vector<ParamBound> bounds(2);
  std::vector<int64_t> shape;
  int32_t fill = 0;
  // 511 non-zero entries are never kept.
  DD1Mat big(511 * 3, 0);
  for (int i = 0; i < 511; ++i) big[(size_t)i * 3] = 1;
  int32_t slot = -1;
  DD1MemoKey k{&big, 511, 2, &bounds, codes.data(), 1, 0, 0, 0, &shape, 0, false};
  EXPECT_EQ(DDBoxMemoLookup(k, &slot, &fill), 0);
  EXPECT_EQ(slot, -1);
  // The 401st insertion starts the memo afresh.
  std::string l = listing_of([&] {
    for (int i = 0; i < 401; ++i) {
      DD1Mat row{1, -1, i};
      DD1MemoKey key{&row, 1, 2, &bounds, codes.data(), 1, 0, 0, 0, &shape, 0, true};
      int32_t s = -1;
      DDBoxMemoLookup(key, &s, &fill);
      DDBoxMemoStore(s, 0, nullptr);
    }
  });
  EXPECT_NE(l.find("      ReInitializing dep memos\n"), std::string::npos);
  // Two problems that differ only in the positive-only flag never share
  // an answer.
  DD1Mat row{1, -1, 0};
  DepVectorElem lt[] = {DV_LT};
  DD1MemoKey a{&row, 1, 2, &bounds, codes.data(), 1, 0, 0, 0, &shape, 0, false};
  DD1MemoKey b{&row, 1, 2, &bounds, codes.data(), 1, 0, 0, 1, &shape, 0, false};
  int32_t sa = -1, sb = -1;
  ASSERT_EQ(DDBoxMemoLookup(a, &sa, &fill), 0);
  DDBoxMemoStore(sa, 1, lt);
  EXPECT_EQ(DDBoxMemoLookup(b, &sb, &fill), 0);
  EXPECT_NE(sa, sb);
}

// ---------------------------------------------------------------------------
// Brute force: random nests with symbolic terms, against every iteration
// pair and every integer value of the symbolic variables.

struct SymProblem {
  int loops = 0, dims = 0;
  std::vector<std::pair<int, int>> bounds;
  std::vector<bool> has_bounds;
  Rows a, b;
  // Per dimension and side: the symbolic variable (0 none, 1 N, 2 M) and
  // its coefficient.
  std::vector<std::array<int, 4>> sym;
  // A loop whose upper bound is N, a loop whose lower bound is the index
  // of the loop around it (-1 none).
  int n_bound = -1, tri = -1;
  // Loops of one reference only (0 or 1 each) after the common ones, and
  // their bounds.
  int own1 = 0, own2 = 0;
  std::pair<int, int> own_bounds[2];
};

int sgn(int64_t x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// Whether a*N + b*M = r (one row per dimension, at most two) has an
// integer solution.
int64_t gcd2(int64_t x, int64_t y) {
  x = std::llabs(x), y = std::llabs(y);
  while (y) x %= y, std::swap(x, y);
  return x;
}
bool solvable(const std::array<int64_t, 3>* eq, int dims) {
  const std::array<int64_t, 3>* rows[2];
  int n = 0;
  for (int k = 0; k < dims; ++k) {
    if (eq[k][0] == 0 && eq[k][1] == 0) {
      if (eq[k][2] != 0) return false;
      continue;
    }
    rows[n++] = &eq[k];
  }
  if (n == 0) return true;
  const auto& p = *rows[0];
  if (n == 1) return p[2] % gcd2(p[0], p[1]) == 0;
  const auto& q = *rows[1];
  int64_t det = p[0] * q[1] - p[1] * q[0];
  if (det != 0) {
    int64_t dn = p[2] * q[1] - p[1] * q[2], dm = p[0] * q[2] - p[2] * q[0];
    return dn % det == 0 && dm % det == 0;
  }
  // Dependent rows: both must say the same.
  if (p[0] * q[2] != q[0] * p[2] || p[1] * q[2] != q[1] * p[2]) return false;
  return p[2] % gcd2(p[0], p[1]) == 0;
}

std::set<Vec> sym_truth(const SymProblem& p, int lo_free, int hi_free) {
  std::set<Vec> out;
  int n = p.loops, n1 = n + p.own1, n2 = n + p.own2;
  std::vector<int> x((size_t)n1), y((size_t)n2);
  int nval = 0;
  std::function<void(int)> walk = [&](int i) {
    if (i == n1 + n2) {
      std::array<int64_t, 3> eq[2];
      for (int k = 0; k < p.dims; ++k) {
        int64_t d = p.a[(size_t)k][(size_t)n1] - p.b[(size_t)k][(size_t)n2];
        for (int j = 0; j < n1; ++j) d += (int64_t)p.a[(size_t)k][(size_t)j] * x[(size_t)j];
        for (int j = 0; j < n2; ++j) d -= (int64_t)p.b[(size_t)k][(size_t)j] * y[(size_t)j];
        std::array<int64_t, 3> e{0, 0, -d};
        const auto& s = p.sym[(size_t)k];
        if (s[0]) e[(size_t)(s[0] - 1)] += s[1];
        if (s[2]) e[(size_t)(s[2] - 1)] -= s[3];
        if (p.n_bound >= 0) {
          // N is fixed by the loop bound being enumerated.
          e[2] -= e[0] * nval;
          e[0] = 0;
        }
        eq[k] = e;
      }
      if (!solvable(eq, p.dims)) return;
      Vec dv((size_t)n);
      for (int j = 0; j < n; ++j) dv[(size_t)j] = y[(size_t)j] - x[(size_t)j];
      out.insert(dv);
      return;
    }
    int j = i < n1 ? i : i - n1;
    std::vector<int>& v = i < n1 ? x : y;
    int lo = lo_free, hi = hi_free;
    if (j >= n) {
      lo = p.own_bounds[i < n1 ? 0 : 1].first;
      hi = p.own_bounds[i < n1 ? 0 : 1].second;
    } else if (p.has_bounds[(size_t)j]) {
      lo = p.bounds[(size_t)j].first;
      hi = p.bounds[(size_t)j].second;
    }
    if (j == p.tri) lo = v[(size_t)(j - 1)];
    if (j == p.n_bound) hi = nval;
    for (int val = lo; val <= hi; ++val) {
      v[(size_t)j] = val;
      walk(i + 1);
    }
  };
  if (p.n_bound < 0) {
    walk(0);
  } else {
    for (nval = -1; nval <= 7; ++nval) walk(0);
  }
  return out;
}

bool covers(int e, int d) {
  if (DepElemIsDistance((DepVectorElem)e)) return e == d;
  return (DirectionMaskOfElem((DepVectorElem)e) & (d == 0 ? DM_EQ : d > 0 ? DM_LT : DM_GT)) != 0;
}

void signs_of(const Vec& v, size_t i, Vec& cur, std::set<Vec>& out) {
  if (i == v.size()) {
    out.insert(cur);
    return;
  }
  for (int s : {-1, 0, 1}) {
    DepVectorElem e = (DepVectorElem)v[i];
    bool ok = DepElemIsDistance(e) ? sgn(e) == s : covers(e, s);
    if (!ok) continue;
    cur.push_back(s);
    signs_of(v, i + 1, cur, out);
    cur.pop_back();
  }
}

bool found_in(const Vec& d, const VecList& ans) {
  for (const Vec& v : ans) {
    bool all = true;
    for (size_t j = 0; j < d.size() && all; ++j) all = covers(v[j], d[j]);
    if (all) return true;
  }
  return false;
}

class DD1Oracle : public DD1Stage {};

TEST_F(DD1Oracle, AnswersCoverEveryDependenceAndAreExactWithoutBounds) {
  set_bit(1336, 4);  // the traces tell which stage decided
  std::mt19937 rng(20261228);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int reached = 0, decided = 0, exact_checked = 0, with_bounds = 0, own_loops = 0;
  for (int iter = 0; iter < 12000; ++iter) {
    SymProblem p;
    bool unbounded = iter % 3 == 0;
    p.loops = unbounded ? pick(1, 2) : pick(1, 3);
    p.dims = pick(1, 2);
    for (int j = 0; j < p.loops; ++j) {
      int lo = pick(1, 3);
      p.bounds.push_back({lo, pick(lo, 6)});
      p.has_bounds.push_back(!unbounded && pick(0, 4) != 0);
    }
    // Bounds that enter the stage's problem: N as an upper bound, and a
    // lower bound that is the enclosing loop's index.
    if (!unbounded && iter % 4 == 1) {
      int j = pick(0, p.loops - 1);
      if (p.has_bounds[(size_t)j]) p.n_bound = j;
    }
    if (!unbounded && iter % 4 == 2 && p.loops > 1) {
      int j = pick(1, p.loops - 1);
      if (p.has_bounds[(size_t)j] && p.has_bounds[(size_t)(j - 1)]) p.tri = j;
    }
    if (!unbounded && iter % 5 == 3 && p.loops < 3) {
      p.own1 = pick(0, 1);
      p.own2 = p.loops + p.own1 < 3 ? pick(1 - p.own1, 1) : 0;
      for (auto& b : p.own_bounds) {
        int lo = pick(1, 3);
        b = {lo, pick(lo, 5)};
      }
    }
    int n1 = p.loops + p.own1, n2 = p.loops + p.own2;
    for (int k = 0; k < p.dims; ++k) {
      std::vector<int32_t> ra((size_t)n1 + 1, 0), rb((size_t)n2 + 1, 0);
      for (int j = 0; j < n1; ++j) ra[(size_t)j] = pick(0, 2) ? pick(-3, 3) : 0;
      for (int j = 0; j < n2; ++j) rb[(size_t)j] = pick(0, 2) ? pick(-3, 3) : 0;
      ra[(size_t)n1] = pick(-3, 3);
      rb[(size_t)n2] = pick(-3, 3);
      p.a.push_back(ra);
      p.b.push_back(rb);
      static const int coefs[] = {1, 2, 3, -1, -2};
      std::array<int, 4> s{0, 0, 0, 0};
      if (pick(0, 2)) s[0] = pick(1, 2), s[1] = coefs[pick(0, 4)];
      if (pick(0, 2)) s[2] = pick(1, 2), s[3] = coefs[pick(0, 4)];
      p.sym.push_back(s);
    }
    std::vector<LBA_TABLE*> lb;
    for (int j = 0; j < p.loops; ++j)
      lb.push_back(p.has_bounds[(size_t)j] ? bounds(j, p.bounds[(size_t)j].first, p.bounds[(size_t)j].second) : nullptr);
    if (p.n_bound >= 0) {
      LBA_TABLE* b = lb[(size_t)p.n_bound];
      b->Upper[p.n_bound].Coef = 0;
      b->Upper[p.n_bound].Sym = term(n_);
      b->MaxE = b->Upper[p.n_bound].Sym;
      b->MaxV = 0;
    }
    if (p.tri >= 0) {
      LBA_TABLE* b = lb[(size_t)p.tri];
      b->Lower[p.tri - 1].Coef = 1;
      b->Lower[p.tri].Coef = 0;
      b->MinV = p.bounds[(size_t)(p.tri - 1)].first;
      b->Flags |= LBA_MIN_VARIES;
    }
    auto make = [&](const Rows& rows, int side) {
      std::vector<uint32_t> syms;
      for (int k = 0; k < p.dims; ++k) {
        const auto& s = p.sym[(size_t)k];
        int v = side == 0 ? s[0] : s[2], c = side == 0 ? s[1] : s[3];
        syms.push_back(v ? term(v == 1 ? n_ : m_, c) : 0);
      }
      std::vector<LBA_TABLE*> loops = lb;
      if (side == 0 ? p.own1 : p.own2)
        loops.push_back(bounds(p.loops, p.own_bounds[side].first, p.own_bounds[side].second));
      return table(rows, loops, syms);
    };
    VecList ans;
    std::string trace = listing_of([&] { ans = run(make(p.a, 0), make(p.b, 1), p.loops, 0, p.loops - 1, star(p.loops)); });
    bool used = trace.find("using DDBox1") != std::string::npos;
    bool inconclusive = trace.find("Inconclusive from DDBox1") != std::string::npos;
    reached += used;
    with_bounds += used && (p.n_bound >= 0 || p.tri >= 0);
    own_loops += used && (p.own1 || p.own2);
    decided += used && !inconclusive;
    std::set<Vec> real = sym_truth(p, 0, 5);
    for (const Vec& d : real) ASSERT_TRUE(found_in(d, ans)) << "iteration " << iter << ": a dependence the answer misses";
    DD1PositiveOnly = 1;
    VecList pos = run(make(p.a, 0), make(p.b, 1), p.loops, 0, p.loops - 1, star(p.loops), 1);
    DD1PositiveOnly = 0;
    for (const Vec& d : real) {
      size_t j = 0;
      while (j < d.size() && d[j] == 0) ++j;
      if (j < d.size() && d[j] < 0) continue;
      ASSERT_TRUE(found_in(d, pos)) << "iteration " << iter << ": a non-negative dependence the answer misses";
    }
    // Without bounds, over one loop, the stage's own answer is exact: the
    // equations are solved exactly and one direction row is decided by its
    // bounds.  (With more rows the loop-residue test may keep directions
    // that have no solution: it rounds k/m up and follows only some cycle
    // shapes.)  The box holds a witness of every direction.
    if (unbounded && used && !inconclusive && p.loops == 1) {
      ++exact_checked;
      std::set<Vec> want, got;
      for (const Vec& d : sym_truth(p, -40, 40)) {
        Vec s;
        for (int e : d) s.push_back(sgn(e));
        want.insert(s);
      }
      for (const Vec& v : ans) {
        Vec cur;
        signs_of(v, 0, cur, got);
      }
      if (got != want) {
        std::string desc;
        for (int k = 0; k < p.dims; ++k) {
          for (int32_t c : p.a[(size_t)k]) desc += std::to_string(c) + " ";
          desc += "sym " + std::to_string(p.sym[(size_t)k][0]) + "*" + std::to_string(p.sym[(size_t)k][1]) + " / ";
          for (int32_t c : p.b[(size_t)k]) desc += std::to_string(c) + " ";
          desc += "sym " + std::to_string(p.sym[(size_t)k][2]) + "*" + std::to_string(p.sym[(size_t)k][3]) + "; ";
        }
        ADD_FAILURE() << desc << trace;
      }
      ASSERT_EQ(got, want) << "iteration " << iter << ": the answer is not exact";
    }
    SubscriptRegistryReset();
  }
  EXPECT_GE(reached, 10000);
  EXPECT_GT(decided, reached * 8 / 10);
  EXPECT_GT(with_bounds, 2000);
  EXPECT_GT(own_loops, 800);
  EXPECT_GT(exact_checked, 1500) << reached << " " << decided;
}

}  // namespace
