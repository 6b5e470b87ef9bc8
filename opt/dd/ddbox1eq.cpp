// The exact stage's integer equation solver: a system of linear equations
// with integer coefficients has no integer solution, or its solutions are
// exactly an affine map of free integer parameters (unimodular row
// reduction).  Also the operations that keep such maps while the search
// makes two instances of a loop variable one.
#include <cstdlib>
#include <utility>

#include "opt/dd/ddbox1.h"

// On overflow the result is 0 and the flag stays set, so callers compute on with a wrong value and
// must test DD1Overflow before they believe a result.
int64_t DD1Add(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return DD1Overflow = 1, 0;
  return r;
}
int64_t DD1Sub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return DD1Overflow = 1, 0;
  return r;
}
int64_t DD1Mul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return DD1Overflow = 1, 0;
  return r;
}

namespace {

int64_t iabs(int64_t a) {
  if (a == INT64_MIN) return DD1Overflow = 1, 0;
  return a < 0 ? -a : a;
}
// Truncating division and remainder, guarded.
int64_t idiv(int64_t a, int64_t b) {
  // Both cases would trap in the hardware division; they become 0 with the flag set instead.
  if (b == 0 || (a == INT64_MIN && b == -1)) return DD1Overflow = 1, 0;
  return a / b;
}
int64_t imod(int64_t a, int64_t b) {
  if (b == 0 || (a == INT64_MIN && b == -1)) return DD1Overflow = 1, 0;
  return a % b;
}
// Euclid on magnitudes, so signs do not matter and gcd64(0, 0) is 0: gcd64(12, -18) goes through
// the pairs (18, 12), (12, 6), (6, 0) and gives 6.
int64_t gcd64(int64_t a, int64_t b) {
  a = iabs(a);
  b = iabs(b);
  while (b) {
    int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

// Runs Euclid's algorithm on column c between neighbouring rows, from the bottom up, so that the
// gcd of rows r and below gathers in row r. Rows above r are not touched, which lets the system
// solver keep the pivots it already has.
void ReduceColumn(DD1Mat* w, int32_t rows, int32_t width, int32_t c, int32_t r) {
  DD1Mat& W = *w;
  auto at = [&](int32_t i, int32_t j) -> int64_t& { return W[(size_t)i * (size_t)width + (size_t)j]; };
  for (int32_t b = rows - 1; b > r; --b) {
    // An overflowed entry becomes 0 or stops shrinking, so without the flag test this loop might
    // not end.
    while (at(b, c) != 0 && !DD1Overflow) {
      // The quotient is taken on magnitudes and then signed, so the upper entry shrinks towards 0.
      // With 7 above -3, q is -2 and 7 becomes 1; after the swap -3 stands above 1, q is -3, and
      // the next swap leaves 1 above 0.
      int64_t q = idiv(iabs(at(b - 1, c)), iabs(at(b, c)));
      if ((at(b - 1, c) < 0) != (at(b, c) < 0)) q = -q;
      if (q != 0)
        for (int32_t j = 0; j < width; ++j) at(b - 1, j) = DD1Sub(at(b - 1, j), DD1Mul(q, at(b, j)));
      for (int32_t j = 0; j < width; ++j) std::swap(at(b - 1, j), at(b, j));
    }
  }
}

// Solves a*x + b*y = c by the extended Euclidean algorithm on |a| and |b|. For 2x + 3y = 7 it
// finds g = 1, u = -1, v = 1, m = 7, hence x = -3t - 7 and y = 2t + 7.
int SolveTwoVarEquation(int64_t a, int64_t b, int64_t c, DD1Mat* map) {
  int64_t s0 = 1, r0 = iabs(a), s1 = 0, r1 = iabs(b);
  while (r1 != 0) {
    int64_t q = r0 / r1;
    int64_t s = DD1Sub(s0, DD1Mul(q, s1));
    s0 = s1;
    s1 = s;
    int64_t r = r0 - q * r1;
    r0 = r1;
    r1 = r;
  }
  int64_t g = r0;
  // The other cofactor is found by dividing by b, so b = 0 cannot be handled here; solveeq sends
  // equations with a zero coefficient to SolveEquationSystem.
  if (g == 0 || b == 0) return DD1Overflow = 1, 1;
  int64_t u = a == 0 ? 0 : (a < 0 ? -s0 : s0);
  // Only the cofactor of a is tracked in the loop; this one follows from u*a + v*b = g, where the
  // division is exact.
  int64_t v = idiv(DD1Sub(g, DD1Mul(u, a)), b);
  if (imod(iabs(c), g) != 0) return 1;
  int64_t m = c / g;
  map->assign(4, 0);
  (*map)[0] = -(b / g);
  (*map)[1] = DD1Mul(u, m);
  (*map)[2] = a / g;
  (*map)[3] = DD1Mul(v, m);
  return 3;
}

// Solves sum c_j x_j = k, with the constant on the right, unlike the equation rows, so the caller
// negates it. The n - 1 columns before the last are the free parameters.
int SolveOneEquation(const int64_t* c, int64_t k, int32_t n, DD1Mat* map) {
  int32_t pivot = -1;
  int64_t g = iabs(c[0]);
  for (int32_t j = 0; j < n; ++j) {
    if (iabs(c[j]) == 1) {
      pivot = j;
      g = 1;
      break;
    }
    g = gcd64(g, c[j]);
  }
  // The left side takes only multiples of the gcd: 4x + 6y + 10z = 5 has no integer solution
  // because 2 does not divide 5.
  if (g == 0 || imod(iabs(k), g) != 0) return 1;
  int32_t p = n - 1;
  map->assign((size_t)n * (size_t)(p + 1), 0);
  auto at = [&](int32_t i, int32_t j) -> int64_t& { return (*map)[(size_t)i * (size_t)(p + 1) + (size_t)j]; };
  if (pivot >= 0) {
    // A coefficient of 1 or -1 lets its unknown be written in terms of the others, which become
    // the parameters. In 3x - y + 2z = 5 the pivot is y with s = -1, giving y = 3x + 2z - 5.
    int64_t s = c[pivot] > 0 ? 1 : -1;
    int32_t t = 0;
    for (int32_t j = 0; j < n; ++j) {
      if (j == pivot) continue;
      at(j, t) = 1;
      at(pivot, t) = DD1Mul(-s, c[j]);
      ++t;
    }
    at(pivot, p) = DD1Mul(s, k);
    return 3;
  }
  // Each row of W holds a combination of the unknowns followed by its value under c. The reduction
  // leaves the gcd in row 0 and value 0 in the others, so row 0 scaled gives one solution and the
  // other rows are the directions that may be added freely.
  int32_t width = n + 1;
  DD1Mat W((size_t)n * (size_t)width, 0);
  for (int32_t j = 0; j < n; ++j) {
    W[(size_t)j * (size_t)width + (size_t)j] = 1;
    W[(size_t)j * (size_t)width + (size_t)n] = c[j];
  }
  ReduceColumn(&W, n, width, n, 0);
  if (W[(size_t)n] < 0)
    for (int32_t j = 0; j < width; ++j) W[(size_t)j] = DD1Sub(0, W[(size_t)j]);
  // The gcd was found non-zero above and row operations preserve it, so a zero here can only
  // follow an overflow.
  if (W[(size_t)n] == 0) return DD1Overflow = 1, 1;
  int64_t kk = k / W[(size_t)n];
  for (int32_t j = 0; j < n; ++j) {
    at(j, p) = DD1Mul(kk, W[(size_t)j]);
    for (int32_t r = 1; r < n; ++r) at(j, r - 1) = W[(size_t)r * (size_t)width + (size_t)j];
  }
  return 3;
}

// Reduces the identity joined to the transposed coefficients to echelon form, then finds the
// multipliers t of the rows by forward substitution. For x + y = 5 and x - y = 1 the rows become
// (0, 1 | 1, -1) and (1, -1 | 0, 2), so t = (5, 3), x = 3 and y = 2.
int SolveEquationSystem(const DD1Mat& eq, int32_t m, int32_t n, DD1Mat* map, int32_t* p) {
  int32_t width = n + m;
  DD1Mat W((size_t)n * (size_t)width, 0);
  auto at = [&](int32_t i, int32_t j) -> int64_t& { return W[(size_t)i * (size_t)width + (size_t)j]; };
  std::vector<int64_t> rhs((size_t)m);
  for (int32_t j = 0; j < n; ++j) at(j, j) = 1;
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t j = 0; j < n; ++j) at(j, n + i) = eq[(size_t)i * (size_t)(n + 1) + (size_t)j];
    rhs[(size_t)i] = DD1Sub(0, eq[(size_t)i * (size_t)(n + 1) + (size_t)n]);
  }
  int32_t r = 0;
  for (int32_t j = n; j < n + m && r < n; ++j) {
    ReduceColumn(&W, n, width, j, r);
    // An equation that depends on earlier ones yields no pivot, and row r stays available for the
    // next column.
    if (at(r, j) != 0) ++r;
  }
  if (n > 0 && m > 0 && at(0, n) < 0)
    for (int32_t j = 0; j < width; ++j) at(0, j) = DD1Sub(0, at(0, j));
  std::vector<int64_t> t;
  int32_t d = 0;
  // Equation i involves only the d multipliers already fixed and at most one new one. With a pivot
  // it determines that one, which must be an integer; without a pivot it is merely checked for
  // consistency.
  for (int32_t i = 0; i < m; ++i) {
    int64_t s = 0;
    for (int32_t l = 0; l < d; ++l) s = DD1Add(s, DD1Mul(t[(size_t)l], at(l, n + i)));
    int64_t piv = d < n ? at(d, n + i) : 0;
    if (piv != 0) {
      int64_t diff = DD1Sub(rhs[(size_t)i], s);
      if (imod(diff, piv) != 0) return 1;
      t.push_back(diff / piv);
      ++d;
    } else if (s != rhs[(size_t)i]) {
      return 1;
    }
  }
  *p = n - d;
  int32_t pw = *p + 1;
  map->assign((size_t)n * (size_t)pw, 0);
  for (int32_t k = 0; k < n; ++k) {
    int64_t c = 0;
    for (int32_t l = 0; l < d; ++l) c = DD1Add(c, DD1Mul(t[(size_t)l], at(l, k)));
    (*map)[(size_t)k * (size_t)pw + (size_t)*p] = c;
    for (int32_t q = d; q < n; ++q) (*map)[(size_t)k * (size_t)pw + (size_t)(q - d)] = at(q, k);
  }
  // A 1 with DD1Overflow set does not prove that there is no solution; the flag has to be read
  // along with the answer.
  return DD1Overflow ? 1 : 3;
}

int solveeq(const DD1Mat& eq_in, int32_t n, int32_t m_in, DD1Mat* map, int32_t* p) {
  // Rows without a coefficient are dropped first (0 = k: no solution
  // unless k is 0), so that every special form below has its unknowns.
  DD1Mat eq;
  int32_t m = 0;
  for (int32_t i = 0; i < m_in; ++i) {
    const int64_t* row = &eq_in[(size_t)i * (size_t)(n + 1)];
    bool any = false;
    for (int32_t j = 0; j < n; ++j) any |= row[j] != 0;
    if (!any) {
      if (row[n] != 0) return 1;
      continue;
    }
    eq.insert(eq.end(), row, row + n + 1);
    ++m;
  }
  map->clear();
  *p = 0;
  int r;
  if (m == 1 && n == 1) {
    int64_t c = eq[0], k = eq[1];
    if (imod(iabs(k), iabs(c)) != 0) return 1;
    map->assign(1, DD1Sub(0, k / c));
    r = 3;
  } else if (m == 1 && n == 2 && (eq[0] == 0 || eq[1] == 0)) {
    if (eq[0] == 0) DD_ERROR("DDBox error");
    r = SolveEquationSystem(eq, m, n, map, p);
  } else if (m == 1 && n == 2) {
    int64_t c0 = eq[0], c1 = eq[1], k = eq[2];
    *p = 1;
    // Equal magnitudes need no Euclid: the first unknown is the parameter itself. For 2x - 2y + 6
    // = 0 this gives x = t and y = t + 3.
    if (iabs(c1) == iabs(c0)) {
      if (imod(iabs(k), iabs(c0)) != 0) return 1;
      int64_t s0 = c0 > 0 ? 1 : -1, s1 = c1 > 0 ? 1 : -1;
      map->assign(4, 0);
      (*map)[0] = 1;
      (*map)[2] = -s0 * s1;
      (*map)[3] = DD1Mul(-s1, k / iabs(c0));
      r = 3;
    } else {
      r = SolveTwoVarEquation(c0, c1, DD1Sub(0, k), map);
    }
  } else if (m == 1 && n > 2) {
    *p = n - 1;
    r = SolveOneEquation(eq.data(), DD1Sub(0, eq[(size_t)n]), n, map);
  } else if (m > 1 && n == 1) {
    // The first equation fixes the only unknown and the others just have to agree with it.
    int64_t c0 = eq[0], k0 = eq[1];
    if (imod(iabs(k0), iabs(c0)) != 0) return 1;
    int64_t x = DD1Sub(0, k0 / c0);
    for (int32_t i = 1; i < m; ++i)
      if (DD1Add(DD1Mul(eq[(size_t)i * 2], x), eq[(size_t)i * 2 + 1]) != 0) return 1;
    map->assign(1, x);
    r = 3;
  } else {
    // When every row was dropped, this yields the identity map with n parameters, meaning that all
    // unknowns are free.
    r = SolveEquationSystem(eq, m, n, map, p);
  }
  if (DD1Overflow) return 1;
  return r;
}

// Adds v's two columns into the lower one; when the sum is zero in every row, as for 2 and -2, v
// leaves the equations and both columns go. Both columns must exist and differ. A return of 1
// leaves *e unchanged.
int reduce(int32_t v, DD1Equations* e) {
  int32_t a = e->Cm[(size_t)v].C1, b = e->Cm[(size_t)v].C2;
  if (a > b) std::swap(a, b);
  int32_t w = e->Cols + 1;
  bool merge = false;
  for (int32_t i = 0; i < e->Rows; ++i)
    if (DD1Add(e->Eq[(size_t)i * (size_t)w + (size_t)a], e->Eq[(size_t)i * (size_t)w + (size_t)b]) != 0) merge = true;
  int32_t cols = merge ? e->Cols - 1 : e->Cols - 2;
  DD1Mat out;
  int32_t rows = 0;
  for (int32_t i = 0; i < e->Rows; ++i) {
    const int64_t* row = &e->Eq[(size_t)i * (size_t)w];
    std::vector<int64_t> nr;
    for (int32_t j = 0; j < e->Cols; ++j) {
      if (j == b) continue;
      if (j == a) {
        if (merge) nr.push_back(DD1Add(row[a], row[b]));
        continue;
      }
      nr.push_back(row[j]);
    }
    nr.push_back(row[e->Cols]);
    bool any = false;
    for (int32_t j = 0; j < cols; ++j) any |= nr[(size_t)j] != 0;
    if (!any) {
      if (nr[(size_t)cols] != 0) return 1;
      continue;
    }
    out.insert(out.end(), nr.begin(), nr.end());
    ++rows;
  }
  // Renumbers the columns of the other variables. With a = 1 and b = 4 both removed, column 3
  // becomes 2 and column 6 becomes 4.
  auto shift = [&](int32_t c) {
    if (c == DD1_NOCOL) return c;
    if (merge) return c > b ? c - 1 : c;
    if (c > b) return c - 2;
    if (c > a) return c - 1;
    return c;
  };
  for (size_t u = 0; u < e->Cm.size(); ++u) {
    if ((int32_t)u == v) continue;
    e->Cm[u].C1 = shift(e->Cm[u].C1);
    e->Cm[u].C2 = shift(e->Cm[u].C2);
  }
  VSide& s = e->Cm[(size_t)v];
  if (merge) {
    s.C1 = s.C2 = a;
  } else {
    // The equations no longer restrict v, so expvteq later gives both of its instances one free
    // parameter, chosen by this slot.
    s.C1 = s.C2 = DD1_NOCOL;
    s.Slot = e->Extra;
    e->Extra += 2;
  }
  e->Eq = std::move(out);
  e->Rows = rows;
  e->Cols = cols;
  return 3;
}

void expvteq(uint32_t vars, int32_t total, const DD1Mat& sol, int32_t a, int32_t b, const DD1Equations& e,
             DD1Mat* map, int32_t* rows, int32_t* params, std::vector<VSide>* cm) {
  // The extra rows and parameters follow the solved ones, which moves the constant column from b
  // to b + E. Every slot used below must therefore be less than E.
  int32_t E = e.Extra;
  *rows = a + E;
  *params = b + E;
  int32_t pw = b + E + 1;
  map->assign((size_t)(a + E) * (size_t)pw, 0);
  for (int32_t r = 0; r < a; ++r) {
    for (int32_t l = 0; l < b; ++l) (*map)[(size_t)r * (size_t)pw + (size_t)l] = sol[(size_t)r * (size_t)(b + 1) + (size_t)l];
    (*map)[(size_t)r * (size_t)pw + (size_t)(b + E)] = sol[(size_t)r * (size_t)(b + 1) + (size_t)b];
  }
  *cm = e.Cm;
  for (int32_t v = 0; v < total; ++v) {
    if (!(vars & (1u << v))) continue;
    VSide& s = (*cm)[(size_t)v];
    // Both instances point to the same row, so they are equal in every solution.
    if (s.C1 == DD1_NOCOL) {
      int32_t r = a + s.Slot;
      (*map)[(size_t)r * (size_t)pw + (size_t)(b + s.Slot)] = 1;
      s.C1 = s.C2 = r;
    } else if (s.C2 == DD1_NOCOL) {
      // The instance without a column gets a free parameter of its own. The swap keeps C1 for the
      // first reference when the existing column belongs to the second.
      int32_t r = a + s.Slot;
      (*map)[(size_t)r * (size_t)pw + (size_t)(b + s.Slot)] = 1;
      s.C2 = r;
      if (s.Which == 1) std::swap(s.C1, s.C2);
    }
  }
}
