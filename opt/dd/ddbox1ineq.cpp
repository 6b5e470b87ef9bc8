// The exact stage's inequality tests over the free parameters of the
// solved equations: rows of one parameter tighten its bounds, parameters
// bounded on their favourable side only are eliminated (acyclic test), and
// rows x - y <= w are searched for negative cycles (loop-residue test).
#include <cstdlib>
#include <cstddef>
#include <deque>

#include "opt/dd/ddbox1.h"

namespace {

int64_t iabs(int64_t a) {
  if (a == INT64_MIN) return DD1Overflow = 1, 0;
  return a < 0 ? -a : a;
}

// A private copy that the tests may rewrite. A row means sum + constant >= 0, and both tests work
// on the same copy, so bounds and constants changed by acyclic carry over to residue.
struct Work {
  DD1Mat R;
  std::vector<ParamBound> B;
  std::vector<int32_t> Left;  // parameters left in a row; 0 the row is gone
  int32_t N = 0, P = 0, W = 0;
  // The acyclic graph: 2P nodes.
  std::vector<int32_t> Cnt;
  // Counts distinct successors of a node; Cnt holds how many times row pairs produced the same
  // edge.
  std::vector<int32_t> Out;
  std::vector<uint8_t> Present;
  int64_t& at(int32_t i, int32_t j) { return R[(size_t)i * (size_t)W + (size_t)j]; }
  int32_t& cnt(int32_t a, int32_t b) { return Cnt[(size_t)a * (size_t)(2 * P) + (size_t)b]; }
  // Node j stands for the upper side of parameter j and node P + j for its lower side, since a
  // negative coefficient limits the parameter from above. With P = 3, a positive coefficient at j
  // = 1 gives node 4 and partner 1.
  int32_t node(int32_t j, int32_t i) { return at(i, j) < 0 ? j : P + j; }
  int32_t partner(int32_t j, int32_t i) { return at(i, j) < 0 ? P + j : j; }
};

void add_edge(Work& w, int32_t a, int32_t b) {
  if (w.cnt(a, b)++ == 0) w.Out[(size_t)a] += 1;
}
void drop_edge(Work& w, std::deque<int32_t>& list, int32_t a, int32_t b) {
  // The edge may already have been cleared when acyclic eliminated one of its ends.
  if (w.cnt(a, b) == 0) return;
  if (--w.cnt(a, b) == 0) {
    w.Out[(size_t)a] -= 1;
    if (w.Out[(size_t)a] == 0 && w.Present[(size_t)a]) list.push_front(a);
  }
}

// 1 no solution, else 3.
int graphrow(Work& w, int32_t i) {
  std::vector<int32_t> nz;
  for (int32_t j = 0; j < w.P; ++j)
    if (w.at(i, j) != 0) nz.push_back(j);
  if (nz.empty()) {
    w.Left[(size_t)i] = 0;
    return w.at(i, w.P) < 0 ? 1 : 3;
  }
  if (nz.size() == 1) {
    w.Left[(size_t)i] = 0;
    return TightenBound(w.at(i, nz[0]), w.at(i, w.P), &w.B[(size_t)nz[0]]) ? 3 : 1;
  }
  w.Left[(size_t)i] = (int32_t)nz.size();
  for (size_t a = 0; a < nz.size(); ++a)
    for (size_t b = a + 1; b < nz.size(); ++b) {
      int32_t j = nz[a], k = nz[b];
      // An edge says that a limit of one parameter depends on a limit of another. The row -x + y +
      // 2 >= 0, or x <= y + 2, links the upper side of x to that of y, and the lower side of y to
      // that of x.
      add_edge(w, w.node(j, i), w.partner(k, i));
      add_edge(w, w.node(k, i), w.partner(j, i));
      w.Present[(size_t)j] = w.Present[(size_t)(w.P + j)] = 1;
      w.Present[(size_t)k] = w.Present[(size_t)(w.P + k)] = 1;
    }
  return 3;
}

int32_t rows_left(const Work& w) {
  int32_t n = 0;
  for (int32_t i = 0; i < w.N; ++i) n += w.Left[(size_t)i] > 0;
  return n;
}

// Eliminates one parameter at a time. A node without successors means that no remaining row limits
// that parameter on that side, so moving it as far as possible that way can only help, and
// solvability is preserved. Answers 1 for a contradiction, 3 when no row is left, 2 when a cycle
// stops it.
int acyclic(Work& w) {
  std::deque<int32_t> list;
  for (int32_t x = 0; x < 2 * w.P; ++x)
    if (w.Present[(size_t)x] && w.Out[(size_t)x] == 0) list.push_front(x);
  while (!list.empty() && rows_left(w) > 0) {
    int32_t x = list.front();
    list.pop_front();
    int32_t v = x < w.P ? x : x - w.P;
    // Both nodes of a parameter may be queued; the first one handled clears both marks and the
    // second is skipped here.
    if (!w.Present[(size_t)v]) continue;
    const ParamBound& b = w.B[(size_t)v];
    bool upper = x < w.P;
    bool bounded = upper ? b.HasUpper : b.HasLower;
    int64_t val = upper ? b.Upper : b.Lower;
    w.Present[(size_t)v] = w.Present[(size_t)(w.P + v)] = 0;
    // Removing the edges into v can leave other nodes without successors, and those become the
    // next candidates.
    for (int32_t i = 0; i < 2 * w.P; ++i)
      for (int32_t t : {v, w.P + v})
        if (w.cnt(i, t)) {
          w.cnt(i, t) = 0;
          w.Out[(size_t)i] -= 1;
          if (w.Out[(size_t)i] == 0 && w.Present[(size_t)i]) list.push_front(i);
        }
    for (int32_t i = 0; i < w.N; ++i) {
      if (w.Left[(size_t)i] == 0 || w.at(i, v) == 0) continue;
      // Without a bound on the favourable side the row can be met whatever its other terms are, so
      // it goes, together with the edges its other parameters gave.
      if (!bounded) {
        // v can be taken large enough (small enough) for the row.
        std::vector<int32_t> nz;
        for (int32_t j = 0; j < w.P; ++j)
          if (j != v && w.at(i, j) != 0) nz.push_back(j);
        for (size_t a = 0; a < nz.size(); ++a)
          for (size_t c = a + 1; c < nz.size(); ++c) {
            drop_edge(w, list, w.node(nz[a], i), w.partner(nz[c], i));
            drop_edge(w, list, w.node(nz[c], i), w.partner(nz[a], i));
          }
        w.Left[(size_t)i] = 0;
        continue;
      }
      // The bound takes the place of v: with x <= 10, the row x - y >= 0 becomes 10 - y >= 0,
      // which then tightens y to at most 10.
      w.at(i, w.P) = DD1Add(w.at(i, w.P), DD1Mul(val, w.at(i, v)));
      w.at(i, v) = 0;
      if (--w.Left[(size_t)i] == 1) {
        w.Left[(size_t)i] = 0;
        for (int32_t j = 0; j < w.P; ++j)
          if (w.at(i, j) != 0 && !TightenBound(w.at(i, j), w.at(i, w.P), &w.B[(size_t)j])) return 1;
      }
    }
    if (DD1Overflow) return 2;
  }
  return rows_left(w) > 0 ? 2 : 3;
}

// The row's bounded terms replaced by their bounds; 1 no solution, 3 the
// row changed, 0 unchanged.
int ChkResidueRow(Work& w, int32_t i) {
  bool changed = false;
  for (int32_t j = 0; j < w.P; ++j) {
    int64_t c = w.at(i, j);
    const ParamBound& b = w.B[(size_t)j];
    // Each term takes its largest possible value, so the new row is only a necessary condition: it
    // can disprove a solution but not prove one. With x <= 3, 2x + y - z + 1 >= 0 becomes y - z +
    // 7 >= 0.
    if ((c > 0 && b.HasUpper) || (c < 0 && b.HasLower)) {
      w.at(i, w.P) = DD1Add(w.at(i, w.P), DD1Mul(c > 0 ? b.Upper : b.Lower, c));
      w.at(i, j) = 0;
      w.Left[(size_t)i] -= 1;
      changed = true;
    }
  }
  if (!changed) return 0;
  int32_t left = 0, last = -1;
  for (int32_t j = 0; j < w.P; ++j)
    if (w.at(i, j) != 0) ++left, last = j;
  if (left == 0) {
    w.Left[(size_t)i] = 0;
    return w.at(i, w.P) < 0 ? 1 : 3;
  }
  if (left == 1) {
    w.Left[(size_t)i] = 0;
    return TightenBound(w.at(i, last), w.at(i, w.P), &w.B[(size_t)last]) ? 3 : 1;
  }
  return 3;
}

// ceil(k / m), m > 0.
int64_t ceil_div(int64_t k, int64_t m) {
  int64_t q = k / m;
  if (k % m != 0 && k > 0) ++q;
  return q;
}

struct Edge {
  int32_t X, Y;
  int64_t W;
};
// Start is the node where the path began, W its total weight, and Up and Down are bit sets of the
// nodes entered while climbing and while descending.
struct Path {
  int32_t Start;
  int64_t W;
  uint32_t Up, Down;
};

constexpr int64_t kResidueArea = 128000;

int residue(Work& w) {
  int32_t P = w.P;
  if (P >= 15) return 2;
  int32_t nn = P + 1;
  std::vector<int64_t> weight((size_t)nn * (size_t)nn, 0);
  std::vector<uint8_t> has((size_t)nn * (size_t)nn, 0);
  std::vector<Edge> edges;
  std::vector<uint8_t> taken((size_t)w.N, 0);
  bool nondiff = false, changed = true;
  // Another pass is needed after a change, because a shortened row may now be a difference and a
  // tightened bound may help a row already visited.
  while (changed) {
    changed = false;
    for (int32_t i = 0; i < w.N; ++i) {
      if (w.Left[(size_t)i] == 0 || taken[(size_t)i]) continue;
      int32_t nz[3], k = 0;
      for (int32_t j = 0; j < P && k < 3; ++j)
        if (w.at(i, j) != 0) nz[k++] = j;
      if (k == 2 && w.at(i, nz[0]) == DD1Sub(0, w.at(i, nz[1]))) {
        int64_t m = iabs(w.at(i, nz[0]));
        if (m == 0) return 2;
        // The negative coefficient marks the left-hand parameter: -x + y + 4 >= 0 is x - y <= 4,
        // an edge from x to y of weight 4.
        int32_t x = w.at(i, nz[0]) < 0 ? nz[0] : nz[1];
        int32_t y = x == nz[0] ? nz[1] : nz[0];
        int64_t wt = ceil_div(w.at(i, P), m);
        size_t e = (size_t)x * (size_t)nn + (size_t)y;
        taken[(size_t)i] = 1;
        if (has[e] && weight[e] <= wt) continue;
        has[e] = 1;
        weight[e] = wt;
        edges.push_back({x, y, wt});
        continue;
      }
      // Stays set even if the row later becomes a difference, since a relaxed row can no longer
      // support the answer 3.
      nondiff = true;
      int r = ChkResidueRow(w, i);
      if (r == 1) return 1;
      if (r == 3) changed = true;
    }
    if (DD1Overflow) return 2;
  }
  // Node P stands for the constant 0, so 2 <= v <= 5 becomes an edge v to P of weight 5 and one P
  // to v of weight -2. This comes after the loop above because that loop may tighten bounds.
  for (int32_t v = 0; v < P; ++v) {
    const ParamBound& b = w.B[(size_t)v];
    if (b.HasUpper) {
      size_t e = (size_t)v * (size_t)nn + (size_t)P;
      if (!has[e] || weight[e] > b.Upper) has[e] = 1, weight[e] = b.Upper;
      edges.push_back({v, P, b.Upper});
    }
    if (b.HasLower) {
      size_t e = (size_t)P * (size_t)nn + (size_t)v;
      int64_t wt = DD1Sub(0, b.Lower);
      if (!has[e] || weight[e] > wt) has[e] = 1, weight[e] = wt;
      edges.push_back({P, v, wt});
    }
  }
  // Edges into each node, from below and from above.
  std::vector<std::vector<Edge>> below((size_t)nn), above((size_t)nn);
  for (const Edge& e : edges) {
    // A later, smaller weight for the same pair replaces this edge.
    if (e.W > weight[(size_t)e.X * (size_t)nn + (size_t)e.Y]) continue;
    (e.X < e.Y ? below : above)[(size_t)e.Y].push_back(e);
  }
  // Caps the number of paths: P = 5 allows 4096, and 4096 * 16 = 65536 fits the limit, while P = 6
  // gives 262144 and is inconclusive. The rows were examined before this, so a contradiction found
  // there still counts.
  int64_t allowed = 2 * P + 2 > 31 ? 0 : (int64_t)1 << (2 * P + 2);
  if (allowed * 16 > kResidueArea) return 2;
  std::vector<Path> paths;
  std::vector<std::vector<int32_t>> at((size_t)nn);
  auto make = [&](int32_t q, Path p) {
    if ((int64_t)paths.size() >= allowed) return false;
    paths.push_back(p);
    at[(size_t)q].push_back((int32_t)paths.size() - 1);
    return true;
  };
  // Paths first climb through increasing nodes, so those ending at a lower node are complete
  // before they are extended to q. One starts only where an edge from a higher node could close
  // it.
  for (int32_t q = 0; q <= P; ++q) {
    if (!above[(size_t)q].empty() && !make(q, {q, 0, 1u << q, 0})) return 2;
    for (const Edge& e : below[(size_t)q]) {
      std::vector<int32_t> from = at[(size_t)e.X];
      for (int32_t pi : from) {
        Path p = paths[(size_t)pi];
        if (!make(q, {p.Start, DD1Add(p.W, e.W), p.Up | (1u << q), p.Down})) return 2;
      }
    }
  }
  // The descent runs from high to low for the same reason: paths at the higher node e.X are
  // already complete.
  for (int32_t q = P - 1; q >= 0; --q) {
    for (const Edge& e : above[(size_t)q]) {
      std::vector<int32_t> from = at[(size_t)e.X];
      for (int32_t pi : from) {
        Path p = paths[(size_t)pi];
        int64_t wt = DD1Add(p.W, e.W);
        if (p.Up & (1u << q)) {
          // Adding the inequalities around a closed path cancels the parameters: x - y <= -1 and y
          // - x <= 0 give 0 <= -1, a contradiction.
          if (wt < 0 && q == p.Start) return 1;
          continue;
        }
        if (!make(q, {p.Start, wt, p.Up, p.Down | (1u << q)})) return 2;
      }
    }
  }
  if (DD1Overflow) return 2;
  return nondiff ? 2 : 3;
}

}  // namespace

// Rounds inwards to integers: 2t - 5 >= 0 gives t >= 3, 2t + 5 >= 0 gives t >= -2, -2t + 5 >= 0
// gives t <= 2 and -2t - 5 >= 0 gives t <= -3. A bound only replaces a looser one.
bool TightenBound(int64_t a, int64_t b, ParamBound* bound) {
  int64_t aa = iabs(a), bb = iabs(b);
  if (aa == 0) return a == 0 ? b >= 0 : true;  // (an overflow is already flagged)
  int64_t q = bb / aa;
  int64_t r = bb % aa != 0 ? 1 : 0;
  if (a > 0) {
    int64_t L = b > 0 ? -q : q + r;
    if (!bound->HasLower || L > bound->Lower) bound->Lower = L;
    bound->HasLower = 1;
  } else {
    int64_t U = b > 0 ? q : -(q + r);
    if (!bound->HasUpper || U < bound->Upper) bound->Upper = U;
    bound->HasUpper = 1;
  }
  return !(bound->HasLower && bound->HasUpper && bound->Upper < bound->Lower);
}

// Needs *count of at least 1. Removal only lowers *count; the numbers remain in *rows, so its size
// is not the number of valid rows.
int FoldSingleVarRow(DD1Mat* rows, std::vector<ParamBound>* bounds, int32_t P, int32_t* count) {
  int32_t i = *count - 1;
  int64_t* row = &(*rows)[(size_t)i * (size_t)(P + 1)];
  int32_t nz = 0, last = -1;
  for (int32_t j = 0; j < P; ++j)
    if (row[j] != 0) ++nz, last = j;
  if (nz == 0) {
    *count -= 1;
    return row[P] < 0 ? 1 : 3;
  }
  if (nz == 1) {
    *count -= 1;
    return TightenBound(row[last], row[P], &(*bounds)[(size_t)last]) ? 3 : 1;
  }
  return 3;
}

// Goes from cheap to costly: single-parameter rows, then elimination, then the cycle search on
// what remains.
int IneqTest(const DD1Mat& rows, const std::vector<ParamBound>& bounds, int32_t count, int32_t P) {
  // Crossed bounds are not looked for here; TightenBound reports them at the moment they arise.
  if (count == 0) return 3;
  Work w;
  w.N = count;
  w.P = P;
  w.W = P + 1;
  // Only the first count rows are valid, as FoldSingleVarRow leaves removed ones in the storage.
  w.R.assign(rows.begin(), rows.begin() + (ptrdiff_t)count * (ptrdiff_t)(P + 1));
  w.B = bounds;
  w.B.resize((size_t)P + 1);
  w.Left.assign((size_t)count, 0);
  w.Cnt.assign((size_t)(2 * P) * (size_t)(2 * P), 0);
  w.Out.assign((size_t)(2 * P), 0);
  w.Present.assign((size_t)(2 * P), 0);
  for (int32_t i = 0; i < count; ++i)
    if (graphrow(w, i) == 1) return 1;
  if (rows_left(w) == 0) return 3;
  int r = acyclic(w);
  // Checked before r is used, because a value zeroed by an overflow could have produced either a 1
  // or a 3.
  if (DD1Overflow) return 2;
  if (r != 2) return r;
  r = residue(w);
  if (DD1Overflow) return 2;
  return r;
}
