// Block size selection: the block sizes of a nest that minimise the memory
// cycles per iteration while one tile's lines fit the cache and its pages
// the TLB.  One loop is solved exactly, two by testing the candidate optima
// of a bilinear model, more by growing the outer blocks around the two
// innermost.
#include <cmath>
#include <vector>

#include "opt/trans/trcost.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trpoly.h"
#include "support/trace.h"

double PerIterationCost1(double a, double b, double x) { return (a * x + b) / x; }

double PerIterationCost2(double a1, double a2, double a12, double a0, double x1, double x2) {
  return (a1 * x1 + a2 * x2 + a12 * x1 * x2 + a0) / (x1 * x2);
}

int32_t SolveQuadratic(double a, double b, double c, double* r1, double* r2) {
  if (a == 0.0) {
    if (b == 0.0) return 0;
    *r1 = *r2 = -c / b;
    return 1;
  }
  // A negative discriminant gives roots that are not numbers; they fail
  // every bound test of the callers.
  double disc = std::sqrt(b * b - 4.0 * a * c);
  *r1 = (disc - b) / (2.0 * a);
  *r2 = (-b - disc) / (2.0 * a);
  return 1;
}

int32_t Block1(double a, double b, double c1, double e1, double c2, double e2, double lo, double hi, double* x) {
  const double c[2] = {c1, c2}, e[2] = {e1, e2};
  for (int i = 0; i < 2; ++i) {
    if (c[i] == 0.0) {
      if (e[i] < 0.0) return 0;
    } else if (c[i] < 0.0) {
      lo = std::fmax(lo, e[i] / c[i]);
    } else {
      hi = std::fmin(hi, e[i] / c[i]);
    }
  }
  if (lo > hi) return 0;
  if (lo > 0.0 || hi < 0.0) {
    *x = PerIterationCost1(a, b, lo) > PerIterationCost1(a, b, hi) ? hi : lo;
    return 1;
  }
  if (b != 0.0 || (lo == 0.0 && hi == 0.0)) return 0;
  *x = lo;
  return 1;
}

namespace {

struct Point {
  double x1, x2;
};

bool in(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Six candidates from one constraint c1·x1 + c2·x2 + c12·x1·x2 <= R: the
// boundary on each side of the box, and the points where the cost is
// stationary along the boundary.  False when the constraint cannot hold.
bool constraint_candidates(double a1, double a2, double a0, const BlockConstraint& k, double lo1, double hi1,
                           double lo2, double hi2, Point* cand) {
  double p1 = k.c1, p2 = k.c2, p12 = k.c12, R = k.rhs;
  if (p1 == 0.0 && p2 == 0.0 && p12 == 0.0) return R >= 0.0;
  const double xs[2] = {lo1, hi1};
  for (int i = 0; i < 2; ++i) {
    double den = p2 + p12 * xs[i];
    if (den != 0.0) {
      double x2 = (R - p1 * xs[i]) / den;
      if (in(x2, lo2, hi2)) cand[i] = {xs[i], x2};
    }
  }
  const double ys[2] = {lo2, hi2};
  for (int i = 0; i < 2; ++i) {
    double den = p1 + p12 * ys[i];
    if (den != 0.0) {
      double x1 = (R - p2 * ys[i]) / den;
      if (in(x1, lo1, hi1)) cand[2 + i] = {x1, ys[i]};
    }
  }
  if (p12 != 0.0 || (p1 != 0.0 && p2 != 0.0)) {
    double a = a1 * p12 * R + a1 * p1 * p2 - a2 * p1 * p1 + a0 * p1 * p12;
    double b = 2.0 * a2 * p1 * R + 2.0 * a0 * p1 * p2;
    double c = -a2 * R * R - a0 * p2 * R;
    double r[2];
    if (SolveQuadratic(a, b, c, &r[0], &r[1]))
      for (int i = 0; i < 2; ++i) {
        double den = p2 + p12 * r[i];
        if (!in(r[i], lo1, hi1) || den == 0.0) continue;
        double x2 = (R - p1 * r[i]) / den;
        if (in(x2, lo2, hi2)) cand[4 + i] = {r[i], x2};
      }
  }
  return true;
}

double lhs(const BlockConstraint& k, const Point& p) { return k.c1 * p.x1 + k.c2 * p.x2 + k.c12 * p.x1 * p.x2; }

}  // namespace

int32_t Block2(double a1, double a2, double a12, double a0, BlockConstraint cache, BlockConstraint tlb, double lo1,
               double hi1, double lo2, double hi2, double* x1, double* x2) {
  if (!(lo1 > 0.0) || !(lo2 > 0.0)) return 0;
  Point cand[19];
  for (Point& p : cand) p = {lo1, lo2};
  cand[1] = {lo1, hi2};
  cand[2] = {hi1, lo2};
  cand[3] = {hi1, hi2};
  if (!constraint_candidates(a1, a2, a0, cache, lo1, hi1, lo2, hi2, &cand[4])) return 0;
  if (!constraint_candidates(a1, a2, a0, tlb, lo1, hi1, lo2, hi2, &cand[10])) return 0;
  {
    const BlockConstraint &p = cache, &q = tlb;
    double a = p.c12 * q.c1 - p.c1 * q.c12;
    double b = p.c2 * q.c1 - p.c1 * q.c2 + p.rhs * q.c12 - p.c12 * q.rhs;
    double c = p.rhs * q.c2 - p.c2 * q.rhs;
    double r[2];
    if (SolveQuadratic(a, b, c, &r[0], &r[1]))
      for (int i = 0; i < 2; ++i) {
        double den = p.c2 + p.c12 * r[i];
        if (!in(r[i], lo1, hi1) || den == 0.0) continue;
        double y = (p.rhs - p.c1 * r[i]) / den;
        if (in(y, lo2, hi2)) cand[16 + i] = {r[i], y};
      }
  }
  if ((a1 < 0.0 || a2 < 0.0 || a0 < 0.0) && a1 != 0.0 && a2 != 0.0) {
    Point s{-a0 / a1, -a0 / a2};
    if (in(s.x1, lo1, hi1) && in(s.x2, lo2, hi2)) cand[18] = s;
  }
  bool found = false;
  double best = 0.0;
  for (const Point& p : cand) {
    if (!(lhs(cache, p) <= cache.rhs + 0.1) || !(lhs(tlb, p) <= tlb.rhs + 0.1)) continue;
    double cost = PerIterationCost2(a1, a2, a12, a0, p.x1, p.x2);
    if (!found || cost < best) {
      found = true;
      best = cost;
      *x1 = p.x1;
      *x2 = p.x2;
    }
  }
  return found ? 1 : 0;
}

namespace {

struct Bilinear {
  double s, t, w, q;
};

// value(u, v) = s + t·u + w·v + q·u·v of a tree in loops i and j, the
// other entries of x fixed.
Bilinear fit(int32_t n, TREE* tree, std::vector<double> x, int32_t i, int32_t j) {
  auto at = [&](double u, double v) {
    x[(size_t)i] = u;
    x[(size_t)j] = v;
    return PolynomialEvaluate(n, tree, x.data());
  };
  Bilinear b;
  b.s = at(0, 0);
  b.t = at(1, 0) - b.s;
  b.w = at(0, 1) - b.s;
  b.q = at(1, 1) - b.t - b.w - b.s;
  return b;
}

}  // namespace

void SelectBlockSizes(int32_t n, TREE* dl, TREE* dp, const int32_t* bmax, int32_t kc, int32_t kt, int32_t* bout,
                      double* mem_cost, int32_t* order) {
  double cc = Machine.data_mem_parm[MEM_CACHE].miss_cost, ct = Machine.data_mem_parm[MEM_TLB].miss_cost;
  std::vector<double> x((size_t)n, 1.0), M((size_t)n);
  // A loop that runs no trip (a zero-sized section) has no block larger
  // than 1: its range of sizes is [1, 1], not empty.
  for (int32_t i = 0; i < n; ++i) M[(size_t)i] = bmax[i] < 1 ? 1 : bmax[i];
  double prod = 1.0;
  double DL = PolynomialEvaluate(n, dl, x.data()), DP = PolynomialEvaluate(n, dp, x.data());
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  if (DL > kc || DP > kt) {
    for (int32_t i = 0; i < n; ++i) bout[i] = 1;
    *mem_cost = cc * DL + ct * DP;
    return;
  }
  // The two innermost loops for the point z, the outer entries fixed.
  auto solve_inner = [&](std::vector<double>& z) {
    double F = 1.0;
    for (int32_t i = 0; i < n - 2; ++i) F *= z[(size_t)i];
    Bilinear l = fit(n, dl, z, n - 2, n - 1), p = fit(n, dp, z, n - 2, n - 1);
    double y1 = z[(size_t)n - 2], y2 = z[(size_t)n - 1];
    int32_t ok = Block2((cc * l.t + ct * p.t) / F, (cc * l.w + ct * p.w) / F, (cc * l.q + ct * p.q) / F,
                        (cc * l.s + ct * p.s) / F, {l.t, l.w, l.q, kc - l.s}, {p.t, p.w, p.q, kt - p.s}, 1.0,
                        M[(size_t)n - 2], 1.0, M[(size_t)n - 1], &y1, &y2);
    if (ok) {
      z[(size_t)n - 2] = y1;
      z[(size_t)n - 1] = y2;
    }
    return ok;
  };
  if (n == 1) {
    std::vector<double> z{0.0};
    double DL0 = PolynomialEvaluate(1, dl, z.data()), DP0 = PolynomialEvaluate(1, dp, z.data());
    z[0] = 1.0;
    double t = PolynomialEvaluate(1, dl, z.data()) - DL0, u = PolynomialEvaluate(1, dp, z.data()) - DP0;
    double x0 = 1.0;
    if (Block1(cc * t + ct * u, cc * DL0 + ct * DP0, t, kc - DL0, u, kt - DP0, 1.0, M[0], &x0))
      x[0] = x0;
    else
      TR_INTERNAL("Expected to find a legal solution for Block1() ???");
  } else if (n == 2) {
    if (!solve_inner(x)) TR_INTERNAL("Expected to find a legal solution for Block2() ???");
  } else if (n > 2) {
    std::vector<double> score((size_t)n);
    for (bool again = true; again;) {
      again = false;
      std::vector<int32_t> cands;
      for (int32_t p = 0; p <= n - 3; ++p) {
        if (!(std::trunc(x[(size_t)p]) < M[(size_t)p])) continue;
        double s = (cc * PolynomialDerivative(n, dl, x.data(), p) + ct * PolynomialDerivative(n, dp, x.data(), p) -
                    (cc * DL + ct * DP) / x[(size_t)p]) /
                   prod;
        score[(size_t)p] = s;
        if (s < 0.0) cands.push_back(p);
      }
      if (cands.empty()) {
        if (!solve_inner(x)) TR_INTERNAL("Expected to find a legal solution for Block2() ???");
        break;
      }
      // Candidates by increasing score, stable.
      for (size_t i = 1; i < cands.size(); ++i) {
        int32_t v = cands[i];
        size_t j = i;
        while (j > 0 && score[(size_t)cands[j - 1]] > score[(size_t)v]) {
          cands[j] = cands[j - 1];
          --j;
        }
        cands[j] = v;
      }
      for (int32_t p : cands) {
        double cost0 = cc * DL + ct * DP, avg = cost0 / prod;
        std::vector<double> y = x;
        y[(size_t)p] =
            std::fmin(std::fmin(x[(size_t)p] - cost0 / (prod * score[(size_t)p]), M[(size_t)p]), x[(size_t)p] + 10.0);
        while (std::trunc(y[(size_t)p]) > std::trunc(x[(size_t)p])) {
          std::vector<double> z = y;
          int32_t ok = solve_inner(z);
          double T = 1.0;
          for (double v : z) T *= v;
          double DLy = PolynomialEvaluate(n, dl, z.data()), DPy = PolynomialEvaluate(n, dp, z.data());
          if (ok && (cc * DLy + ct * DPy) / T <= avg) {
            prod = prod * z[(size_t)p] / x[(size_t)p] * z[(size_t)n - 2] / x[(size_t)n - 2] * z[(size_t)n - 1] /
                   x[(size_t)n - 1];
            DL = DLy;
            DP = DPy;
            x[(size_t)p] = z[(size_t)p];
            x[(size_t)n - 2] = z[(size_t)n - 2];
            x[(size_t)n - 1] = z[(size_t)n - 1];
            again = true;
            break;
          }
          y[(size_t)p] = (x[(size_t)p] + y[(size_t)p]) * 0.5;
        }
        if (again) break;
      }
    }
  }
  prod = 1.0;
  for (int32_t i = 0; i < n; ++i) {
    double v = std::trunc(x[(size_t)i]);
    if (!(v >= 1.0)) v = 1.0;  // a failed step never leaves a block below 1
    bout[i] = (int32_t)v;
    x[(size_t)i] = v;
    prod *= v;
  }
  DL = PolynomialEvaluate(n, dl, x.data());
  DP = PolynomialEvaluate(n, dp, x.data());
  *mem_cost = (cc * DL + ct * DP) / prod;
  // Small blocks outermost, the largest innermost (stable).  A block that
  // spans the whole range of a loop of the band leaves that loop whole, as
  // it was: it ranks above every partial block, so that the order written
  // (or chosen for locality) is kept among such loops and a short loop
  // such as a 1..5 component loop is never moved outside the loops it was
  // written inside only because its whole range is a small number.  Loops
  // outside the band (a range of 1 here) keep their block of 1.
  auto rank = [&](int32_t i) {
    return M[(size_t)i] > 1.0 && bout[i] >= M[(size_t)i] ? INT64_MAX : (int64_t)bout[i];
  };
  for (int32_t i = 1; i < n; ++i) {
    int32_t v = order[i], j = i;
    while (j > 0 && rank(order[j - 1]) > rank(v)) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = v;
  }
  std::vector<int32_t> tile((size_t)n);
  double p_cost = 0.0;
  int32_t group = 0;
  EstimateMemCostOfPermutation(n, dl, dp, bmax, kc, kt, order, &p_cost, &group, tile.data());
  if (!(p_cost > 2.0 * *mem_cost)) {
    for (int32_t i = 0; i < n; ++i) bout[i] = tile[(size_t)i];
    if (TrTraceOn()) {
      listing_printf("SelectBlockSizes() -- blocking is unnecessary:\n");
      listing_printf("    MemCost = %1f cycles per iteration\n", *mem_cost);
      listing_printf("    p_MemCost = %1f cycles per iteration\n", p_cost);
    }
  }
}
