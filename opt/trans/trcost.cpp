// The memory cost model: the distinct cache lines (and TLB pages) that one
// tile of a loop nest touches as polynomials of the block sizes, the upper
// bound of each block size, the loop order the model prefers and the cost
// of an order in cycles per iteration.
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "opt/trans/trcost.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trpoly.h"
#include "support/trace.h"

// Estimates the cache lines and TLB pages that one tile of a loop nest touches, and derives a loop
// order and a cost from them. Linear forms are arrays of n + 1 numbers, the loop coefficients
// followed by the constant. MemcostComputeDL turns them into the polynomial of one reference,
// after MemcostCheckCoupled has merged dimensions that share a loop, and MemcostAddTerm sums the
// references. SelectLoopSort and EstimateMemCostOfPermutation evaluate such sums against the
// capacities kc and kt, with miss costs from the global Machine.
void SubscriptSpanForm(int32_t n, const ArrayCoeffType* row, uint32_t loop_set, double* f) {
  for (int32_t i = 0; i <= n; ++i) f[i] = 0.0;
  for (int32_t i = 0; i < n && i < 16; ++i) {
    if (!(loop_set & (1u << i)) || row[i] == 0) continue;
    double a = std::fabs((double)row[i]);
    f[i] = a;
    f[n] -= a;
  }
}

// Weights the span of each subscript by the stride of its dimension and adds them up. A k above d
// is reported and cut to d; a k below 1 is reported and leaves f all zero.
void AddressSpanForm(int32_t n, int32_t d, const CoeffMatrix& q, const ArrayCoeffType* stride, int32_t k,
                     uint32_t loop_set, double* f) {
  for (int32_t i = 0; i <= n; ++i) f[i] = 0.0;
  if (k < 1 || k > d) {
    TR_INTERNAL("Bad value of argument: i=%d", k);
    if (k > d) k = d;
  }
  std::vector<double> g((size_t)n + 1);
  for (int32_t dim = 1; dim <= k; ++dim) {
    SubscriptSpanForm(n, &q.rows[dim * q.n], loop_set, g.data());
    for (int32_t i = 0; i <= n; ++i) f[i] += (double)stride[dim] * g[(size_t)i];
  }
}

// Widening to 64 bits first keeps the absolute value of INT32_MIN representable. A row of zeros
// gives 0, which callers must not divide by.
int32_t RowGcd(int32_t n, const ArrayCoeffType* row) {
  int64_t g = 0;
  for (int32_t i = 0; i < n; ++i) g = std::gcd(g, std::llabs((int64_t)row[i]));
  return g > INT32_MAX ? INT32_MAX : (int32_t)g;
}

// One range covers all coupled loops: if a loop occurs in dimensions 1 and 3 of 4, dimensions 1 to
// 3 become one, row 4 moves to row 2 and d becomes 2. Without coupling nothing is changed.
// Afterwards q and stride point into q2 and s2, which must outlive their use.
void MemcostCheckCoupled(int32_t n, int32_t* d, CoeffMatrix* q, const ArrayCoeffType** stride, CoeffMatrix* q2,
                         ArrayCoeffType* s2) {
  int32_t lo_all = 0, hi_all = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t lo = 0, hi = 0;
    for (int32_t k = 1; k <= *d; ++k)
      if (q->at(k, i) != 0) {
        if (!lo) lo = k;
        hi = k;
      }
    if (lo && lo < hi) {
      if (!lo_all || lo < lo_all) lo_all = lo;
      if (hi > hi_all) hi_all = hi;
    }
  }
  if (!lo_all) return;
  const ArrayCoeffType* s = *stride;
  int32_t L = lo_all, H = hi_all;
  q2->n = n;
  for (int32_t k = 1; k <= L; ++k) {
    for (int32_t i = 0; i < n; ++i) q2->at(k, i) = q->at(k, i);
    s2[k] = s[k];
  }
  for (int32_t j = L + 1; j <= H; ++j) {
    // Expresses dimension j in steps of dimension L: with strides 8 and 800, m is 100, and a loop
    // with coefficient 1 in both ends up with 101. Where no ratio can be formed, 4096 takes its
    // place.
    int64_t m = (s[j] == -1 || s[L] == -1 || s[L] == 0) ? 4096 : s[j] / s[L];
    for (int32_t i = 0; i < n; ++i) {
      int64_t v = (int64_t)q2->at(L, i) + m * q->at(j, i);
      q2->at(L, i) = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
    }
  }
  for (int32_t k = H + 1; k <= *d; ++k) {
    for (int32_t i = 0; i < n; ++i) q2->at(k - (H - L), i) = q->at(k, i);
    s2[k - (H - L)] = s[k];
  }
  *d -= H - L;
  q2->d = *d;
  *q = *q2;
  *stride = s2;
  if (TrTraceOn()) listing_printf("MemcostComputeDL: coupled dimensions found\n");
}

TREE_NODE* MemcostComputeDL(TREE* tree, int32_t n, int32_t d, int32_t w, const CoeffMatrix& q0,
                            const ArrayCoeffType* stride, uint32_t loop_set, CoeffMatrix* q2, ArrayCoeffType* s2) {
  // A copy of the descriptor, so that redirecting it to q2 leaves the caller's q0 as it was.
  CoeffMatrix q = q0;
  MemcostCheckCoupled(n, &d, &q, &stride, q2, s2);
  // Dimensions 1 to s step by less than a line and are counted together by address; from s + 1 on,
  // each distinct subscript value is counted as lines of its own.
  int32_t s = d;
  for (int32_t k = 1; k <= d; ++k) {
    int64_t g = RowGcd(n, &q.rows[k * q.n]);
    if (stride[k] == -1 || stride[k] >= w || g * stride[k] >= w) {
      s = k - 1;
      break;
    }
  }
  bool tr = TrTraceOn();
  if (tr) {
    listing_printf("In MemcostComputeDL() ...\n");
    listing_printf("m = %d ; NumDimensions = %d ; LineSize = %d ; S = %d\n", n, d, w, s);
    for (int32_t k = 1; k <= d; ++k)
      for (int32_t i = 0; i < n; ++i) listing_printf("newC[%d,%d] = %d\n", k, i, q.at(k, i));
  }
  TREE_NODE* product = nullptr;
  // Under this condition at least two factors follow, so a product node never has a single child.
  // In the other cases the one factor is returned by itself, or null when d is below 1.
  if (d >= 2 && s < d) {
    auto* p = PolyNode(TreeNewNode(tree, sizeof(PolynomialNode)));
    p->kind = POLYNOMIAL_PRODUCT;
    product = &p->links;
  }
  TREE_NODE* last = nullptr;
  auto add = [&](double* c) {
    last = PolynomialNewLinear(tree, c);
    if (product) TreeInsertChild(tree, product, last, 0);
  };
  if (s >= 1) {
    double* c = PolynomialNewCoefficients(n);
    AddressSpanForm(n, d, q, stride, s, loop_set, c);
    // The address span in lines, plus one for the first: with stride 8, w = 128 and 17 iterations,
    // 8 * 16 / 128 + 1 = 2.
    double inv = w > 0 ? 1.0 / w : 0.0;
    for (int32_t i = 0; i <= n; ++i) c[i] *= inv;
    c[n] += 1.0;
    add(c);
  }
  for (int32_t k = s + 1; k <= d; ++k) {
    double* c = PolynomialNewCoefficients(n);
    SubscriptSpanForm(n, &q.rows[k * q.n], loop_set, c);
    int32_t g = RowGcd(n, &q.rows[k * q.n]);
    // Subscript values lie g apart, so span / g + 1 counts them: coefficient 2 over 10 iterations
    // gives 18 / 2 + 1 = 10. A zero row contributes the factor 1.
    double h = g < 1 ? 0.0 : 1.0 / g;
    for (int32_t i = 0; i <= n; ++i) c[i] *= h;
    c[n] += 1.0;
    add(c);
  }
  if (tr) listing_printf("... leaving MemcostComputeDL\n");
  return product ? product : last;
}

void MemcostAddTerm(TREE* tree, TREE_NODE** sum, int32_t* terms, TREE_NODE* term) {
  // The first term is the whole tree; the second puts both under a sum,
  // which takes every later term as its next child.
  if (!term) return;
  if (*terms == 0) {
    *sum = term;
  } else if (*terms == 1) {
    auto* p = PolyNode(TreeNewNode(tree, sizeof(PolynomialNode)));
    p->kind = POLYNOMIAL_SUM;
    TreeInsertChild(tree, &p->links, *sum, 0);
    TreeInsertChild(tree, &p->links, term, 0);
    *sum = &p->links;
  } else {
    TreeInsertChild(tree, *sum, term, 0);
  }
  ++*terms;
}

// A loop outside loop_set, or past the first 16, gets the bound 1 and so is not blocked.
void InitBmax(int32_t n, const double* ic, uint32_t loop_set, int32_t* bmax) {
  for (int32_t i = 0; i < n; ++i)
    bmax[i] = (i < 16 && (loop_set & (1u << i))) ? (int32_t)std::fmin(1024.0, ic[i]) : 1;
}

void LimitBmaxByExtent(int32_t n, const double* f, int32_t extent, int32_t* bmax) {
  if (extent == -1) return;
  for (int32_t i = 0; i < n; ++i)
    if (f[i] > 0.0) {
      // The bound is lowered, never raised, and truncated: extent 100 with coefficient 3 allows
      // 33. It can drop to 0 when the coefficient exceeds the extent.
      double b = (double)extent / f[i];
      if (b < bmax[i]) bmax[i] = (int32_t)b;
    }
}

void SelectLoopSort(int32_t n, TREE* dl, TREE* dp, int32_t kc, int32_t kt, int32_t* order) {
  std::vector<double> x((size_t)n, 1.0), score((size_t)n, 0.0);
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  double DL = PolynomialEvaluate(n, dl, x.data()), DP = PolynomialEvaluate(n, dp, x.data());
  // If a single iteration already exceeds a capacity, the original order stands.
  if (DL > kc || DP > kt) return;
  double cc = Machine.data_mem_parm[MEM_CACHE].miss_cost, ct = Machine.data_mem_parm[MEM_TLB].miss_cost;
  double cost = cc * DL + ct * DP;
  // The score is the derivative of cost per iteration at a tile of one iteration. Scores -5, -20,
  // -1 give the order 2, 0, 1, with loop 1 innermost.
  for (int32_t i = 0; i < n; ++i)
    score[(size_t)i] = cc * PolynomialDerivative(n, dl, x.data(), i) + ct * PolynomialDerivative(n, dp, x.data(), i) -
                       cost / x[(size_t)i];
  // Stable insertion sort by decreasing score: the loop whose growth lowers
  // the cost per iteration most ends up innermost.
  for (int32_t i = 1; i < n; ++i) {
    int32_t v = order[i], j = i;
    while (j > 0 && score[(size_t)order[j - 1]] < score[(size_t)v]) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = v;
  }
}

void EstimateMemCostOfPermutation(int32_t n, TREE* dl, TREE* dp, const int32_t* bmax, int32_t kc, int32_t kt,
                                  const int32_t* order, double* mem_cost, int32_t* locality_group_size,
                                  int32_t* tile) {
  std::vector<double> x((size_t)n, 1.0);
  double DLprev = PolynomialEvaluate(n, dl, x.data()), DPprev = PolynomialEvaluate(n, dp, x.data());
  double DL = DLprev, DP = DPprev;
  // p ends at the position where growth stopped, so the group size n - 1 - p is n when every loop
  // fits and -1 when even one iteration does not.
  int32_t p = n;
  if (!(DL > kc || DP > kt)) {
    for (p = n - 1; p >= 0; --p) {
      int32_t j = order[p];
      // The loop keeps a tile of 1; skipping it also avoids dividing by bmax[j] - 1 = 0 below.
      if (bmax[j] <= 1) continue;
      x[(size_t)j] = bmax[j];
      double DLn = PolynomialEvaluate(n, dl, x.data()), DPn = PolynomialEvaluate(n, dp, x.data());
      if (DLn <= kc && DPn <= kt) {
        DLprev = DL = DLn;
        DPprev = DP = DPn;
        continue;
      }
      // The tile of loop j is cut where the lines (or pages) reach the
      // capacity; a measure that did not grow sets no bound.
      double bc = DLn != DLprev ? (bmax[j] - 1) * (kc - DLprev) / (DLn - DLprev) + 1.0 : HUGE_VAL;
      // Interpolates between tile sizes 1 and bmax[j]. With bmax[j] = 101, a count growing from 10
      // to 110 and a capacity of 60, the cut is at 100 * 50 / 100 + 1 = 51.
      double bt = DPn != DPprev ? (bmax[j] - 1) * (kt - DPprev) / (DPn - DPprev) + 1.0 : HUGE_VAL;
      double b = bc < bt ? bc : bt;
      if (!(b >= 1.0)) b = 1.0;
      if (b > bmax[j]) b = bmax[j];
      x[(size_t)j] = std::trunc(b);
      // Uses the truncated tile, so that the line and page counts belong to the size actually
      // reported.
      double f = (x[(size_t)j] - 1.0) / (bmax[j] - 1);
      DL = DLprev + (DLn - DLprev) * f;
      DP = DPprev + (DPn - DPprev) * f;
      break;
    }
  }
  // T is the number of iterations in the tile, which turns the miss cost of a tile into a cost per
  // iteration.
  double T = 1.0;
  for (int32_t i = 0; i < n; ++i) {
    tile[i] = (int32_t)x[(size_t)i];
    T *= x[(size_t)i];
  }
  double cc = Machine.data_mem_parm[MEM_CACHE].miss_cost, ct = Machine.data_mem_parm[MEM_TLB].miss_cost;
  *mem_cost = (cc * DL + ct * DP) / T;
  *locality_group_size = n - 1 - p;
  if (TrTraceOn()) {
    listing_printf("Call to EstimateMemCostOfPermutation:\n");
    for (int32_t i = 0; i < n; ++i) listing_printf("    LoopSort[%d] = %d\n", i, order[i]);
    listing_printf("    MemCost = %1f cycles per iteration\n", *mem_cost);
    listing_printf("    localityGroupSize = %d\n", *locality_group_size);
  }
}
