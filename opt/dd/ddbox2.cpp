// The general stage of the dependence test: each direction vector is
// refined hierarchically, every part tested with the GCD test and the
// Banerjee bounds test under its directions; the elementary vectors that
// survive are the answer.  The bounds arithmetic is done in 128 bits, and a
// bound that is not known is taken far beyond any value an index can take,
// so that side of the range stays open.
#include <cstring>
#include <vector>

#include "opt/dd/ddbox.h"
#include "support/qrlstor.h"

namespace {

using wide = __int128;
constexpr wide kOpen = (wide)1 << 88;

struct Box2 {
  SA_TABLE* T1;
  SA_TABLE* T2;
  int32_t CN, BL, EL, N, Subs;
  bool SubsUsable;
  std::vector<wide> Lo, Hi;        // per common loop
  std::vector<int64_t> Diff;       // per subscript: c2 - c1
  std::vector<char> SymDiff;       // per subscript: a symbolic constant term
  int Positive;
  bool Triangular;
  // Per common loop its bound forms over the enclosing loops (constant
  // last), when the loop's record gives usable ones.
  std::vector<std::vector<wide>> LoForm, HiForm;
  std::vector<char> HasForm;
  DepVectorElem* Out;
  int32_t Fill, Cap;
};

// Subscripts the GCD and Banerjee tests can use: the shared test, and no
// constant term whose value is not known (the tests read its integer part
// as the whole term).
bool table_symbol_free(const SA_TABLE* t) {
  if (!SubscriptTableIsSymbolFree(t)) return false;
  for (int32_t k = 0; k < t->Dims; ++k)
    if (t->Rows[k][t->Loops].Flags & SAE_UNKNOWN) return false;
  return true;
}

bool bounds_symbol_free(const LBA_TABLE* b) { return IVABoundsAreSymbolFree(b) != 0; }

bool triangular(const LBA_TABLE* b) {
  for (int32_t i = 0; i < b->Loops; ++i)
    if (b->Lower[i].Coef || b->Upper[i].Coef || b->Lower[i].Sym || b->Upper[i].Sym) return true;
  return false;
}

// The range of a loop's counter: open where it is not a known constant.
void loop_range(const LBA_TABLE* b, wide* lo, wide* hi) {
  *lo = -kOpen;
  *hi = kOpen;
  if (!b || !bounds_symbol_free(b)) return;
  bool tri = triangular(b);
  const SA_TABLE_ENTRY& l = b->Lower[b->Loops];
  const SA_TABLE_ENTRY& u = b->Upper[b->Loops];
  if (!tri && !l.Sym) *lo = l.Coef;
  else if (!b->MinE && !(b->Flags & LBA_MIN_VARIES)) *lo = b->MinV;
  if (!tri && !u.Sym) *hi = u.Coef;
  else if (!b->MaxE && !(b->Flags & LBA_MAX_VARIES)) *hi = b->MaxV;
}

int64_t gcd64(int64_t a, int64_t b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b) {
    int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

SA_TABLE_ENTRY& coef(SA_TABLE* t, int32_t k, int32_t col) { return t->Rows[k][col]; }

// Element of common loop c under vector v: '=' before the tested loops,
// '*' after them.
DepVectorElem elem_at(const Box2& b, const DepVectorElem* v, int32_t c) {
  if (c < b.BL) return DV_EQ;
  if (c > b.EL) return DV_STAR;
  return v[c - b.BL];
}

bool gcd_test(const Box2& b, const DepVectorElem* v) {
  for (int32_t k = 0; k < b.Subs; ++k) {
    bool skip = false;
    int64_t g = 0;
    for (int32_t c = 0; c < b.CN && !skip; ++c) {
      const SA_TABLE_ENTRY& e1 = coef(b.T1, k, c);
      const SA_TABLE_ENTRY& e2 = coef(b.T2, k, c);
      if (e1.Sym || e2.Sym) skip = true;
      if (elem_at(b, v, c) != DV_EQ) {
        g = gcd64(g, e1.Coef);
        g = gcd64(g, e2.Coef);
      } else {
        g = gcd64(g, (int64_t)e1.Coef - e2.Coef);
      }
    }
    for (SA_TABLE* t : {b.T1, b.T2})
      for (int32_t c = b.CN; c < t->Loops && !skip; ++c) {
        if (coef(t, k, c).Sym) skip = true;
        g = gcd64(g, coef(t, k, c).Coef);
      }
    if (skip || g == 1 || b.SymDiff[(size_t)k]) continue;
    if (g != 0 && b.Diff[(size_t)k] % g != 0) return false;
    if (g == 0 && b.Diff[(size_t)k] != 0) return false;
  }
  return true;
}

void extend(wide v, wide* mn, wide* mx, bool* any) {
  if (!*any || v < *mn) *mn = v;
  if (!*any || v > *mx) *mx = v;
  *any = true;
}

// The range of a*x - b*x' over the region the element allows; false when
// the region is empty.
bool loop_part(wide a, wide b, wide L, wide U, DepVectorElem e, wide* mn, wide* mx) {
  bool any = false;
  auto at = [&](wide x, wide xp) { extend(a * x - b * xp, mn, mx, &any); };
  if (e == DV_EQ) {
    if (U < L) return false;
    at(L, L);
    at(U, U);
  } else if (e > 0 && e <= DV_MAX_DIST) {
    if (U - e < L) return false;
    at(L, L + e);
    at(U - e, U);
  } else if (e < 0 && e >= -DV_MAX_DIST) {
    if (U + e < L) return false;
    at(L - e, L);
    at(U, U + e);
  } else if (e == DV_LT) {
    if (U - L < 1) return false;
    at(L, L + 1);
    at(U - 1, U);
    at(L, U);
  } else if (e == DV_GT) {
    if (U - L < 1) return false;
    at(L + 1, L);
    at(U, U - 1);
    at(U, L);
  } else {
    if (U < L) return false;
    at(L, L);
    at(L, U);
    at(U, L);
    at(U, U);
  }
  return true;
}

// A bound form over the 2C unknowns (the first instances x_0 .. x_C-1,
// then the second instances x'_0 .. x'_C-1), constant last.
using Form = std::vector<wide>;
constexpr wide kTooBig = (wide)1 << 100;

// The least (most = false: the greatest) value of the objective when each
// unknown, from the last down, is replaced by the bound form its
// coefficient's sign asks for; false when the numbers grow too large.
bool eliminate(std::vector<wide> c, const std::vector<Form>& lo, const std::vector<Form>& hi, bool least, wide* out) {
  size_t u2 = c.size();
  wide acc = 0;
  for (size_t u = u2; u-- > 0;) {
    wide cu = c[u];
    if (cu == 0) continue;
    const Form& f = (cu > 0) == least ? lo[u] : hi[u];
    acc += cu * f[u2];
    for (size_t w = 0; w < u; ++w) {
      c[w] += cu * f[w];
      if (c[w] > kTooBig || c[w] < -kTooBig) return false;
    }
    if (acc > kTooBig * 4 || acc < -kTooBig * 4) return false;
  }
  *out = acc;
  return true;
}

// The range of sum (a_k x_k - b_k x'_k) for triangular bounds: the
// elimination once with the bound forms as they are and once with the
// second instances bounded by the directions; the tighter of each.
void triangular_range(const Box2& b, int32_t k, const DepVectorElem* v, wide* lb, wide* ub) {
  int32_t C = b.CN;
  size_t u2 = (size_t)(2 * C);
  std::vector<Form> lo(u2, Form(u2 + 1, 0)), hi(u2, Form(u2 + 1, 0));
  for (int32_t c = 0; c < C; ++c)
    for (int side = 0; side < 2; ++side) {
      size_t u = (size_t)(c + side * C);
      if (b.HasForm[(size_t)c]) {
        for (int32_t i = 0; i < c; ++i) {
          lo[u][(size_t)(i + side * C)] = b.LoForm[(size_t)c][(size_t)i];
          hi[u][(size_t)(i + side * C)] = b.HiForm[(size_t)c][(size_t)i];
        }
        lo[u][u2] = b.LoForm[(size_t)c][(size_t)c];
        hi[u][u2] = b.HiForm[(size_t)c][(size_t)c];
      } else {
        lo[u][u2] = b.Lo[(size_t)c];
        hi[u][u2] = b.Hi[(size_t)c];
      }
    }
  std::vector<wide> obj(u2, 0);
  for (int32_t c = 0; c < C; ++c) {
    obj[(size_t)c] = coef(b.T1, k, c).Coef;
    obj[(size_t)(c + C)] = -(wide)coef(b.T2, k, c).Coef;
  }
  wide m = 0;
  if (eliminate(obj, lo, hi, true, &m) && m > *lb) *lb = m;
  if (eliminate(obj, lo, hi, false, &m) && m < *ub) *ub = m;
  // The second instances bounded by the directions.
  for (int32_t c = 0; c < C; ++c) {
    DepVectorElem e = elem_at(b, v, c);
    size_t u = (size_t)(c + C);
    Form same(u2 + 1, 0);
    same[(size_t)c] = 1;
    auto shifted = [&](wide d) {
      Form f = same;
      f[u2] = d;
      return f;
    };
    if (e == DV_EQ) lo[u] = hi[u] = same;
    else if (e == DV_LE) lo[u] = same;
    else if (e == DV_GE) hi[u] = same;
    else if (e == DV_LT || (e > 0 && e <= DV_MAX_DIST)) lo[u] = shifted(1);
    else if (e == DV_GT || (e < 0 && e >= -DV_MAX_DIST)) hi[u] = shifted(-1);
  }
  if (eliminate(obj, lo, hi, true, &m) && m > *lb) *lb = m;
  if (eliminate(obj, lo, hi, false, &m) && m < *ub) *ub = m;
}

bool banerjee_test(const Box2& b, const DepVectorElem* v) {
  for (int32_t k = 0; k < b.Subs; ++k) {
    bool skip = false;
    wide lb = 0, ub = 0;
    for (int32_t c = 0; c < b.CN && !skip; ++c) {
      const SA_TABLE_ENTRY& e1 = coef(b.T1, k, c);
      const SA_TABLE_ENTRY& e2 = coef(b.T2, k, c);
      if (e1.Sym || e2.Sym) {
        skip = true;
        break;
      }
      wide mn = 0, mx = 0;
      if (!loop_part(e1.Coef, e2.Coef, b.Lo[(size_t)c], b.Hi[(size_t)c], elem_at(b, v, c), &mn, &mx))
        return false;
      lb += mn;
      ub += mx;
    }
    if (skip || b.SymDiff[(size_t)k]) continue;
    if (b.Triangular) triangular_range(b, k, v, &lb, &ub);
    // The right side: c2 - c1 - (terms of the first reference's own loops)
    // + (terms of the second's).
    wide rmin = b.Diff[(size_t)k], rmax = b.Diff[(size_t)k];
    for (int side = 1; side <= 2 && !skip; ++side) {
      SA_TABLE* t = side == 1 ? b.T1 : b.T2;
      for (int32_t c = b.CN; c < t->Loops; ++c) {
        const SA_TABLE_ENTRY& e = coef(t, k, c);
        if (e.Sym) {
          skip = true;
          break;
        }
        if (!e.Coef) continue;
        wide lo, hi;
        loop_range(static_cast<LBA_TABLE*>(t->LoopBounds[c]), &lo, &hi);
        if (hi < lo) return false;  // a loop without a trip
        wide w = e.Coef;
        wide tmin = w > 0 ? w * lo : w * hi, tmax = w > 0 ? w * hi : w * lo;
        if (side == 1) {
          rmin -= tmax;
          rmax -= tmin;
        } else {
          rmin += tmin;
          rmax += tmax;
        }
      }
    }
    if (skip) continue;
    if (rmax < lb || ub < rmin) return false;
  }
  return true;
}

void emit(Box2& b, const DepVectorElem* v) {
  if (b.Fill + 2 * b.N > b.Cap) {
    int32_t cap = b.Cap + 100 * b.N;
    b.Out = static_cast<DepVectorElem*>(QRL_REALLOC(b.Out, (uint32_t)cap, LT_DDLOC, "DepVectorElem"));
    b.Cap = cap;
  }
  memcpy(b.Out + b.Fill, v, (size_t)b.N);
  b.Fill += b.N;
}

void refine(Box2& b, DepVectorElem* v) {
  if (b.Positive && DepVectorIsNegative(b.N, v)) return;
  bool pass = true;
  if (b.SubsUsable) pass = gcd_test(b, v) && banerjee_test(b, v);
  if (!pass) return;
  int32_t p = 0;
  while (p < b.N && v[p] != DV_STAR && v[p] != DV_NE && v[p] != DV_LE && v[p] != DV_GE) ++p;
  if (p == b.N) {
    emit(b, v);
    return;
  }
  DepVectorElem e = v[p];
  DepVectorElem parts[3];
  int np = 0;
  if (e == DV_STAR) parts[np++] = DV_LT, parts[np++] = DV_EQ, parts[np++] = DV_GT;
  else if (e == DV_NE) parts[np++] = DV_LT, parts[np++] = DV_GT;
  else if (e == DV_LE) parts[np++] = DV_LT, parts[np++] = DV_EQ;
  else parts[np++] = DV_EQ, parts[np++] = DV_GT;
  for (int i = 0; i < np; ++i) {
    v[p] = parts[i];
    refine(b, v);
  }
  v[p] = e;
}

}  // namespace

DepVectorElem* DDBox2(SA_TABLE* first, SA_TABLE* second, int32_t cn, int32_t bl, int32_t el,
                      const DepVectorElem* vectors, int positive_only) {
  int32_t n = el - bl + 1;
  if (!first || !second || cn < 0 || bl < 0 || bl > el || el > cn - 1 || !vectors || n > DV_MAX_LEN ||
      cn > first->Loops || cn > second->Loops || first->Dims != second->Dims) {
    DD_ERROR("DDBox2:  invalid input.\n");
    // The input vectors stand: every direction they allow.
    if (n < 1) n = 1;
    int32_t count = vectors ? DepVectorListLength(vectors, n) : 0;
    auto* out = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)((count + 1) * n), LT_DDLOC, "DepVectorElem"));
    if (count) memcpy(out, vectors, (size_t)(count * n));
    memset(out + count * n, DV_END, (size_t)n);
    return out;
  }
  Box2 b;
  b.T1 = first;
  b.T2 = second;
  b.CN = cn;
  b.BL = bl;
  b.EL = el;
  b.N = n;
  b.Subs = first->Dims;
  b.Positive = positive_only;
  b.SubsUsable = table_symbol_free(first) && table_symbol_free(second);
  b.Lo.resize((size_t)cn);
  b.Hi.resize((size_t)cn);
  for (int32_t c = 0; c < cn; ++c)
    loop_range(static_cast<LBA_TABLE*>(first->LoopBounds[c]), &b.Lo[(size_t)c], &b.Hi[(size_t)c]);
  b.Triangular = false;
  b.LoForm.assign((size_t)cn, {});
  b.HiForm.assign((size_t)cn, {});
  b.HasForm.assign((size_t)cn, 0);
  for (int32_t c = 0; c < cn; ++c) {
    auto* r = static_cast<LBA_TABLE*>(first->LoopBounds[c]);
    if (!r || !bounds_symbol_free(r) || r->Loops != c) continue;
    bool sym = false;
    for (int32_t i = 0; i < c; ++i) sym = sym || r->Lower[i].Sym || r->Upper[i].Sym;
    if (sym) continue;
    if (triangular(r)) b.Triangular = true;
    b.HasForm[(size_t)c] = 1;
    for (int32_t i = 0; i <= c; ++i) {
      b.LoForm[(size_t)c].push_back(r->Lower[i].Coef);
      b.HiForm[(size_t)c].push_back(r->Upper[i].Coef);
    }
    if (r->Lower[c].Sym) b.LoForm[(size_t)c][(size_t)c] = -kOpen;
    if (r->Upper[c].Sym) b.HiForm[(size_t)c][(size_t)c] = kOpen;
  }
  b.Diff.resize((size_t)b.Subs);
  b.SymDiff.resize((size_t)b.Subs);
  for (int32_t k = 0; k < b.Subs; ++k) {
    const SA_TABLE_ENTRY& k1 = first->Rows[k][first->Loops];
    const SA_TABLE_ENTRY& k2 = second->Rows[k][second->Loops];
    b.Diff[(size_t)k] = (int64_t)k2.Coef - k1.Coef;
    b.SymDiff[(size_t)k] = (k1.Sym || k2.Sym) ? 1 : 0;
  }
  b.Cap = 101 * n;
  b.Fill = 0;
  b.Out = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)b.Cap, LT_DDLOC, "DepVectorElem"));
  DepVectorElem w[DV_MAX_LEN];
  for (const DepVectorElem* v = vectors; v[0] != DV_END; v += n) {
    if (positive_only && DepVectorIsNegative(n, v)) continue;
    memcpy(w, v, (size_t)n);
    refine(b, w);
  }
  if (b.Fill + n > b.Cap) {
    b.Out = static_cast<DepVectorElem*>(QRL_REALLOC(b.Out, (uint32_t)(b.Fill + n), LT_DDLOC, "DepVectorElem"));
    b.Cap = b.Fill + n;
  }
  memset(b.Out + b.Fill, DV_END, (size_t)n);
  return b.Out;
}
