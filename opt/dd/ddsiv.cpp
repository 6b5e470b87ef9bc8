// The first stage of the dependence test: every subscript dimension is
// classified; constant subscripts are compared, single-variable subscripts
// give by exact arithmetic a constraint on their variable (a distance, a
// line a*x + b*x' = c, or a point), the constraints of one variable are
// intersected and substituted into the subscripts that couple it with
// others.  x is the first reference's iteration, x' the second's.
#include <cstring>

#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/dd/ddbox.h"
#include "opt/optcore.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// a mod b, without the one quotient that does not fit.
int64_t rem(int64_t a, int64_t b) { return b == -1 || b == 1 ? 0 : a % b; }

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool lower_fixed(DDBoxVars* v) { return v->LowKnown && !v->MinVaries; }
bool upper_fixed(DDBoxVars* v) { return v->HighKnown && !v->MaxVaries; }

bool point_in_bounds(DDBoxVars* v, int64_t p, int64_t q) {
  LoadLoopBounds(v);
  int64_t lo = p < q ? p : q, hi = p < q ? q : p;
  if (v->LowKnown && lo < v->L) return false;
  if (v->HighKnown && hi > v->U) return false;
  return true;
}

void set_point_distance(DDConstraint* c) {
  c->Kind = DDC_POINT;
  c->BothKnown = c->XKnown = c->XpKnown = 1;
  c->D = c->Xp - c->X;
  c->Dirs = c->D == 0 ? DM_EQ : c->D > 0 ? DM_LT : DM_GT;
}

void clear_constraint(DDConstraint* c) {
  memset(c, 0, sizeof *c);
  c->Dirs = DM_ALL;
}

// Compares two symbolic parts (none counts as 0): 0 less, 1 equal,
// 2 greater, 3 cannot tell.
int compare_sym(uint32_t a, uint32_t b) {
  if (a == b) return 1;
  HilTextId x = a ? hilCopyTextTree(HilTextId(a)) : hilCreateIntImm(0);
  HilTextId y = b ? hilCopyTextTree(HilTextId(b)) : hilCreateIntImm(0);
  return hilCompareIntExpr(x, y);
}

bool entry_indeterminate(const SA_TABLE_ENTRY* e) { return e->Level != 0 || (e->Flags & SAE_UNKNOWN); }

// Two symbolic constant terms whose difference is an integer: the
// difference moves into the integer constants and both parts go.
void fold_sym_difference(DDTest* t, DDBoxSubs& s) {
  if (!s.CS1 || !s.CS2 || !hilComP) return;
  // The same text on both sides (the usual case: one loop-invariant
  // variable in both subscripts) differs by 0 or by nothing known, and
  // either way nothing moves; the copies and the simplification of the
  // difference would only make texts to throw away.
  if (hilTxEqual(HilTextId(s.CS1), HilTextId(s.CS2))) return;
  HilTextId d = SimplifyExpr(hilCreateBinary(OP_SUB, DT_LONG_INTEGER, hilCopyTextTree(HilTextId(s.CS1)),
                                             hilCopyTextTree(HilTextId(s.CS2))));
  int known = 0;
  int32_t v = d ? GetIntVal(d, &known) : 0;
  if (!d) known = 1, v = 0;
  // Equal parts stay: the comparison below takes them as equal, and
  // assume(uniquevals) may still narrow the pair.
  if (!known || v == 0) return;
  s.C1 = DDAdd(t, s.C1, v);
  s.Fold = v;
  s.CS1 = s.CS2 = 0;
}

}  // namespace

void LoadLoopBounds(DDBoxVars* v) {
  if (v->Loaded) return;
  v->Loaded = 1;
  LBA_TABLE* b = v->Lba;
  if (!b) return;
  v->LowKnown = b->MinE == 0;
  v->HighKnown = b->MaxE == 0;
  v->MinVaries = (b->Flags & LBA_MIN_VARIES) != 0;
  v->MaxVaries = (b->Flags & LBA_MAX_VARIES) != 0;
  v->L = b->MinV;
  v->U = b->MaxV;
  v->Span = v->U > v->L ? v->U - v->L : v->L - v->U;
  v->MinE = b->MinE;
  v->MaxE = b->MaxE;
}

void InitDDBoxVars(DDTest* t) {
  memset(t->Vars, 0, sizeof(DDBoxVars) * (size_t)t->NVars);
  for (int32_t j = 0; j < t->NVars; ++j) {
    DDBoxVars& v = t->Vars[j];
    SA_TABLE* tb = t->T1;
    if (j < t->CommonNesting) {
      v.Owner = 0;
      v.Column = j;
      v.Outer = j < t->BeginLoop;
    } else if (j < t->L1) {
      v.Owner = 1;
      v.Column = j;
    } else {
      v.Owner = 2;
      v.Column = t->CommonNesting + j - t->L1;
      tb = t->T2;
    }
    v.Lba = v.Column < tb->Loops ? static_cast<LBA_TABLE*>(tb->LoopBounds[v.Column]) : nullptr;
    clear_constraint(&v.Con);
  }
}

int InitDDBoxSubs(DDTest* t) {
  for (int32_t k = 0; k < t->Dims; ++k) {
    DDBoxSubs& s = t->Subs[k];
    memset(&s, 0, sizeof s);
    s.Var = -9999;
    for (int32_t j = 0; j < t->NVars; ++j) {
      DDBoxVars& v = t->Vars[j];
      SA_TABLE_ENTRY* e1 = DDEntry(t, t->T1, 1, j, k);
      SA_TABLE_ENTRY* e2 = DDEntry(t, t->T2, 2, j, k);
      int kind = 0;
      bool nz = false;
      for (SA_TABLE_ENTRY* e : {e1, e2}) {
        if (!e) continue;
        if (e->Coef != 0) nz = true;
        if (e->Sym && kind != 4) kind = 2;
        // An unknown term, or one that varies in the nest, is indeterminate
        // even when it has a symbolic part.
        if (entry_indeterminate(e)) kind = 4;
      }
      if (!nz && kind == 0) continue;
      v.InUse = 1;
      if (s.Variables == 1 && s.SymKind == 0) t->Vars[s.Var].Coupled += 1;
      if (j < 32) {
        s.VarSet |= 1u << j;
        if (e1 && (e1->Coef || e1->Sym)) s.FirstSet |= 1u << j;
        if (e2 && (e2->Coef || e2->Sym)) s.SecondSet |= 1u << j;
      }
      if (kind == 4) {
        s.SymKind = 4;
        t->Indeterminate = 1;
      } else if (kind == 2 && s.SymKind != 4) {
        s.SymKind = 2;
      }
      s.Var = j;
      s.Variables += 1;
      if (s.Variables > 1 || s.SymKind != 0) v.Coupled += 1;
    }
    if (s.Variables == 1) {
      SA_TABLE_ENTRY* e1 = DDEntry(t, t->T1, 1, s.Var, k);
      SA_TABLE_ENTRY* e2 = DDEntry(t, t->T2, 2, s.Var, k);
      s.S1 = e1 ? e1->Sym : 0;
      s.A1 = e1 ? e1->Coef : 0;
      s.S2 = e2 ? e2->Sym : 0;
      s.A2 = e2 ? e2->Coef : 0;
    }
    const SA_TABLE_ENTRY& k1 = t->T1->Rows[k][t->T1->Loops];
    const SA_TABLE_ENTRY& k2 = t->T2->Rows[k][t->T2->Loops];
    s.CS1 = k1.Sym;
    s.C1 = k1.Coef;
    s.CS2 = k2.Sym;
    s.C2 = k2.Coef;
    if (entry_indeterminate(&k1) || entry_indeterminate(&k2)) {
      s.SymKind = 4;
      t->Indeterminate = 1;
    } else if (s.CS1 || s.CS2) {
      fold_sym_difference(t, s);
    }
    if (s.SymKind != 4 && (s.CS1 || s.CS2)) {
      if (s.SymKind == 0) {
        s.SymKind = 1;
        if (s.Variables == 1) t->Vars[s.Var].Coupled += 1;
      } else if (s.SymKind == 2) {
        s.SymKind = 3;
      }
    }
    if (s.Variables == 0 && s.SymKind != 4) {
      if (s.SymKind == 0) {
        s.Done = 1;
        if (s.C1 != s.C2) return 0;
      } else {
        int c = compare_sym(s.CS1, s.CS2);
        if ((c == 0 && s.C1 <= s.C2) || (c == 2 && s.C1 >= s.C2)) return 0;
        if (c == 1 && s.C1 != s.C2) return 0;
        if (c == 1) {
          // Always true; assume(uniquevals) may still narrow it.
        } else if (c != 3 && c != 0 && c != 2) {
          listing_printf("unexpected rtn from expression compare\n");
          DD_ERROR("DDBox error");
        }
        if (c != 1) t->OpenCount += 1, s.Open = 1;
      }
    } else if (s.Variables == 1 && s.SymKind != 4) {
      DDBoxVars& v = t->Vars[s.Var];
      if (s.SymKind == 0) {
        t->SivCount += 1;
        v.Single += 1;
      } else {
        if (s.SymKind != 2 && compare_sym(s.CS1, s.CS2) == 1) {
          s.CS1 = s.CS2 = 0;
          s.SymKind = s.SymKind == 1 ? 0 : 2;
          if (DDTraceT()) listing_printf("symbolic addends equal and removed\n");
        }
        if (s.SymKind == 2 && s.A1 == s.A2 && s.C1 == s.C2 && s.S1 && s.S2 && compare_sym(s.S1, s.S2) == 1) {
          s.S1 = s.S2 = 0;
          s.SymKind = 0;
          if (s.A1 == 0) s.A1 = 1;
          if (s.A2 == 0) s.A2 = 1;
          if (DDTraceT()) listing_printf("symbolic subs equiv to 1i, 1iprime\n");
        }
        if (s.SymKind == 0) {
          t->SivCount += 1;
          v.Single += 1;
          v.Coupled -= 1;
        } else {
          t->OpenCount += 1;
        }
      }
    } else {
      t->OpenCount += 1;
      if (s.Variables == 0) s.Open = 1;
    }
    if (s.SymKind != 0) t->Symbolic = 1;
    if (s.SymKind == 2 || s.SymKind == 3) t->SymCoef = 1;
  }
  return 2;
}

namespace {

// 0 equal coefficients, 1 crossing, 2 only x', 3 only x, 4 x = x', 5 general.
int classify(const DDBoxSubs& s, bool outer) {
  int type;
  if (s.A1 == 0) type = 2;
  else if (s.A2 == 0) type = 3;
  else if (s.A2 == s.A1) type = 0;
  else if (s.A1 + s.A2 == 0) type = 1;
  else type = 5;
  if (outer && (type == 5 || type == 1)) type = 4;
  return type;
}

// The constraint of one single-variable subscript; 0 proves independence.
int siv_constraint(DDTest* t, const DDBoxSubs& s, int type, DDBoxVars* v, DDConstraint* c) {
  LoadLoopBounds(v);
  int64_t diff = DDSub(t, s.C2, s.C1);  // c2 - c1
  switch (type) {
    case 0: {
      // a*x + c1 = a*x' + c2: d = x' - x = (c1 - c2) / a.
      int64_t num = -diff;
      if (rem(num, s.A1) != 0) return 0;
      int64_t d = num / s.A1;
      if (lower_fixed(v) && upper_fixed(v) && (d > v->Span || -d > v->Span)) return 0;
      c->Kind = DDC_DISTANCE;
      c->D = d;
      c->A = 1;
      c->B = -1;
      c->C = -d;
      c->Dirs = d == 0 ? DM_EQ : d > 0 ? DM_LT : DM_GT;
      return 1;
    }
    case 1: {
      // a*(x + x') = c2 - c1: a dependence exactly when a divides c2 - c1;
      // x + x' = s, odd s crosses between two iterations.
      if (rem(diff, s.A1) != 0) return 0;
      int64_t sum = diff / s.A1;
      int64_t q = floor_div(sum, 2);
      bool odd = (sum - 2 * q) != 0;
      if (!point_in_bounds(v, q, odd ? q + 1 : q)) return 0;
      c->Kind = DDC_LINE;
      c->A = s.A1;
      c->B = -s.A2;
      c->C = diff;
      uint8_t dirs = odd ? (DM_LT | DM_GT) : DM_ALL;
      if (lower_fixed(v) && upper_fixed(v)) {
        // The pairs x + x' = s inside the bounds: x from lo to hi.
        int64_t lo = v->L > sum - v->U ? v->L : sum - v->U;
        int64_t hi = v->U < sum - v->L ? v->U : sum - v->L;
        uint8_t exact = 0;
        if (!odd && lo <= q && q <= hi) exact |= DM_EQ;
        int64_t below = floor_div(sum - 1, 2);
        if (lo <= (hi < below ? hi : below)) exact |= DM_LT | DM_GT;
        dirs &= exact;
        if (!dirs) return 0;
      }
      c->Dirs = dirs;
      if (!v->MinVaries && !v->MaxVaries) {
        c->Crossing = 1;
        c->Cross = q;
      }
      return 1;
    }
    case 2:
    case 3:
    case 4: {
      int64_t num, den;
      if (type == 2) num = -diff, den = s.A2;       // x' = (c1 - c2) / a2
      else if (type == 3) num = diff, den = s.A1;   // x = (c2 - c1) / a1
      else num = diff, den = s.A1 - s.A2;           // x = x' = (c2 - c1) / (a1 - a2)
      if (den == 0) {
        if (num != 0) return 0;
        return 1;  // always true: no constraint
      }
      if (rem(num, den) != 0) return 0;
      int64_t q = num / den;
      if (!point_in_bounds(v, q, q)) return 0;
      c->Kind = DDC_POINT;
      uint8_t dirs = DM_ALL;
      if (type == 2) {
        c->XpKnown = 1;
        c->Xp = q;
        // d = q - x: no x below q at the lower bound, none above at the upper.
        if (lower_fixed(v) && q == v->L) dirs &= (uint8_t)~DM_LT;
        if (upper_fixed(v) && q == v->U) dirs &= (uint8_t)~DM_GT;
      } else if (type == 3) {
        c->XKnown = 1;
        c->X = q;
        if (lower_fixed(v) && q == v->L) dirs &= (uint8_t)~DM_GT;
        if (upper_fixed(v) && q == v->U) dirs &= (uint8_t)~DM_LT;
      } else {
        c->X = c->Xp = q;
        set_point_distance(c);
        return 1;
      }
      c->Dirs = dirs;
      return 1;
    }
    default: {
      // a1*x - a2*x' = c2 - c1.
      int32_t g = DDBoxGcd((int32_t)s.A1, (int32_t)s.A2);
      if (g != 0 && rem(diff, g) != 0) return 0;
      c->Kind = DDC_LINE;
      c->A = s.A1;
      c->B = -s.A2;
      c->C = diff;
      c->Dirs = DM_ALL;
      return 1;
    }
  }
}

// Solves a*v + b*w = c for w given v: 0 when there is no integer w.
bool solve_other(DDTest* t, int64_t a, int64_t b, int64_t c, int64_t v, int64_t* w, bool* any) {
  int64_t rest = DDSub(t, c, DDMul(t, a, v));
  *any = false;
  if (b == 0) {
    if (rest != 0) return false;
    *any = true;
    return true;
  }
  if (rem(rest, b) != 0) return false;
  *w = rest / b;
  return true;
}

}  // namespace

int IntersectConstraints(DDTest* t, DDBoxVars* v, DDConstraint* x, const DDConstraint* y) {
  if (x->Kind == DDC_NONE) {
    *x = *y;
    return 1;
  }
  if (y->Kind == DDC_NONE) return 1;
  if (x->Kind == DDC_DISTANCE && y->Kind == DDC_DISTANCE) return x->D == y->D ? 1 : 0;
  if (x->Kind != DDC_POINT && y->Kind != DDC_POINT) {
    int64_t D = DDSub(t, DDMul(t, x->A, y->B), DDMul(t, y->A, x->B));
    int64_t Nx = DDSub(t, DDMul(t, x->C, y->B), DDMul(t, y->C, x->B));
    int64_t Np = DDSub(t, DDMul(t, x->A, y->C), DDMul(t, y->A, x->C));
    if (D == 0) {
      if (Nx == 0 && Np == 0) {
        // The same line: the tighter direction set stays.
        x->Dirs &= y->Dirs;
        return x->Dirs ? 1 : 0;
      }
      return 0;
    }
    if (rem(Nx, D) != 0 || rem(Np, D) != 0) return 0;
    int64_t px = Nx / D, pp = Np / D;
    if (!point_in_bounds(v, px, pp)) return 0;
    uint8_t dirs = x->Dirs & y->Dirs;
    clear_constraint(x);
    x->X = px;
    x->Xp = pp;
    set_point_distance(x);
    return (x->Dirs & dirs) ? 1 : 0;
  }
  if (x->Kind == DDC_POINT && y->Kind == DDC_POINT) {
    if (x->XKnown && y->XKnown && x->X != y->X) return 0;
    if (x->XpKnown && y->XpKnown && x->Xp != y->Xp) return 0;
    bool had = x->BothKnown;
    if (y->XKnown && !x->XKnown) x->XKnown = 1, x->X = y->X;
    if (y->XpKnown && !x->XpKnown) x->XpKnown = 1, x->Xp = y->Xp;
    uint8_t dirs = x->Dirs & y->Dirs;
    if (x->XKnown && x->XpKnown && !had) {
      set_point_distance(x);
      return (x->Dirs & dirs) ? 1 : 0;
    }
    x->Dirs = dirs;
    return dirs ? 1 : 0;
  }
  // One point and one line or distance.
  const DDConstraint* p = x->Kind == DDC_POINT ? x : y;
  const DDConstraint* l = x->Kind == DDC_POINT ? y : x;
  DDConstraint r = *p;
  uint8_t dirs = x->Dirs & y->Dirs;
  if (r.XKnown && r.XpKnown) {
    if (DDAdd(t, DDMul(t, l->A, r.X), DDMul(t, l->B, r.Xp)) != l->C) return 0;
  } else if (r.XKnown) {
    int64_t w = 0;
    bool any = false;
    if (!solve_other(t, l->A, l->B, l->C, r.X, &w, &any)) return 0;
    if (any) {
      *x = r;
      x->Dirs = dirs;
      return dirs ? 1 : 0;
    }
    if (!point_in_bounds(v, w, w)) return 0;
    r.Xp = w;
    r.XpKnown = 1;
  } else if (r.XpKnown) {
    int64_t w = 0;
    bool any = false;
    // a*x + b*x' = c with x' known: solve for x.
    if (!solve_other(t, l->B, l->A, l->C, r.Xp, &w, &any)) return 0;
    if (any) {
      *x = r;
      x->Dirs = dirs;
      return dirs ? 1 : 0;
    }
    if (!point_in_bounds(v, w, w)) return 0;
    r.X = w;
    r.XKnown = 1;
  }
  *x = r;
  set_point_distance(x);
  return (x->Dirs & dirs) ? 1 : 0;
}

namespace {

int32_t to32(DDTest* t, int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) {
    t->Overflow = 1;
    return 0;
  }
  return (int32_t)v;
}

// Substitutes variable j's constraint into the subscripts that couple it
// with other variables; 0 when a subscript is left without a variable and
// its two constants differ.
int propagate(DDTest* t, int32_t j) {
  DDBoxVars& v = t->Vars[j];
  if (j >= 32) return 2;
  for (int32_t k = 0; k < t->Dims; ++k) {
    DDBoxSubs& s = t->Subs[k];
    if (!(s.VarSet & (1u << j))) continue;
    if (!(s.Variables > 1 || s.SymKind != 0) || s.Variables < 1 || s.SymKind == 4) continue;
    if (s.SymKind != 0 && s.SymKind != 1) continue;
    if (!t->P1) {
      t->P1 = CopySubscriptTable(t->T1);
      t->P2 = CopySubscriptTable(t->T2);
    }
    SA_TABLE_ENTRY* e1 = DDEntry(t, t->P1, 1, j, k);
    SA_TABLE_ENTRY* e2 = DDEntry(t, t->P2, 2, j, k);
    SA_TABLE_ENTRY& k1 = t->P1->Rows[k][t->P1->Loops];
    SA_TABLE_ENTRY& k2 = t->P2->Rows[k][t->P2->Loops];
    int64_t A = e1 ? e1->Coef : 0, B = e2 ? e2->Coef : 0;
    if (e1 && e1->Sym) continue;
    if (e2 && e2->Sym) continue;
    const DDConstraint& c = v.Con;
    if (c.Kind == DDC_DISTANCE && A != 0 && B != 0) {
      k1.Coef = to32(t, DDSub(t, k1.Coef, DDMul(t, A, c.D)));
      e1->Coef = 0;
      e2->Coef = to32(t, B - A);
      s.FirstSet &= ~(1u << j);
      if (B == A) s.SecondSet &= ~(1u << j);
    } else if (c.Kind == DDC_POINT) {
      if (c.XKnown && A != 0) {
        k1.Coef = to32(t, DDAdd(t, k1.Coef, DDMul(t, A, c.X)));
        e1->Coef = 0;
        s.FirstSet &= ~(1u << j);
      }
      if (c.XpKnown && B != 0) {
        k2.Coef = to32(t, DDAdd(t, k2.Coef, DDMul(t, B, c.Xp)));
        e2->Coef = 0;
        s.SecondSet &= ~(1u << j);
      }
    }
    bool occurs = (e1 && e1->Coef) || (e2 && e2->Coef);
    if (occurs) continue;
    v.Coupled -= 1;
    if (v.Single == 0 && v.Coupled == 0) v.InUse = 0;
    s.Variables -= 1;
    s.VarSet &= ~(1u << j);
    if (s.Variables > 1 || s.SymKind != 0) continue;
    t->OpenCount -= 1;
    if (s.Variables == 0) {
      // No variable left: the two constants decide.
      s.Done = 1;
      s.C1 = DDAdd(t, k1.Coef, s.Fold);
      s.C2 = k2.Coef;
      if (s.C1 != s.C2) return 0;
      continue;
    }
    int32_t w = s.Var;
    if (w == j || !(s.VarSet & (1u << w))) {
      w = -1;
      for (int32_t i = 0; i < 32 && i < t->NVars; ++i)
        if (s.VarSet & (1u << i)) {
          w = i;
          break;
        }
    }
    if (w < 0) continue;
    s.Var = w;
    DDBoxVars& vw = t->Vars[w];
    vw.Coupled -= 1;
    vw.Single += 1;
    t->SivCount += 1;
    SA_TABLE_ENTRY* w1 = DDEntry(t, t->P1, 1, w, k);
    SA_TABLE_ENTRY* w2 = DDEntry(t, t->P2, 2, w, k);
    s.A1 = w1 ? w1->Coef : 0;
    s.A2 = w2 ? w2->Coef : 0;
    s.S1 = s.S2 = 0;
    s.C1 = DDAdd(t, k1.Coef, s.Fold);
    s.C2 = k2.Coef;
    s.Tested = 0;
  }
  return 2;
}

// 0 independent, 1 none under the mask, 2 a constraint that fits.
int siv_test(DDTest* t, DDBoxSubs& s, int32_t j, uint8_t mask) {
  DDBoxVars& v = t->Vars[j];
  DDConstraint scratch;
  clear_constraint(&scratch);
  bool fresh = v.Con.Kind == DDC_NONE;
  DDConstraint* c = fresh ? &v.Con : &scratch;
  if (fresh) clear_constraint(c);
  int type = classify(s, v.Outer != 0);
  if (siv_constraint(t, s, type, &v, c) == 0) return 0;
  if (!fresh && IntersectConstraints(t, &v, &v.Con, &scratch) == 0) return 0;
  if (v.Owner == 0 && !(v.Con.Dirs & mask)) return 1;
  return 2;
}

}  // namespace

int DDBoxSIVPass(DDTest* t, uint8_t* masks, int more_vectors) {
  bool first = true;
  for (int pass = 0; pass < t->Dims + 2; ++pass) {
    if (t->SivCount < 1 && !first) return 2;
    bool progress = false;
    for (int32_t k = 0; k < t->Dims; ++k) {
      DDBoxSubs& s = t->Subs[k];
      if (s.Done) continue;
      // A subscript without loop variables whose constant terms are
      // symbolic: the terms may vary in the nest (an index array read at
      // the loop's index, which makes the subscript indeterminate), and
      // that is where assume(uniquevals) speaks.
      if (s.Variables == 0 && s.SymKind == 4 && s.CS1 && s.CS2 && OptionIndicesAnywhere(OPTKW_assume_uniquevals)) {
        int32_t kind = -1;
        if (UniqueValsTest(t, &s, t->EndLoop - t->BeginLoop + 1, &kind)) {
          if (s.Open) t->OpenCount -= 1, s.Open = 0;
          s.Done = 1;
          if (kind == 0) {
            PrtDepMsg(1, t->T1, t->T2, nullptr);
            return 0;
          }
        }
        continue;
      }
      if (s.Variables == 0 && s.SymKind != 0 && s.SymKind != 4) {
        if (s.CS1 && s.CS2 && OptionIndicesAnywhere(OPTKW_assume_uniquevals)) {
          int32_t kind = -1;
          if (UniqueValsTest(t, &s, t->EndLoop - t->BeginLoop + 1, &kind)) {
            if (s.Open) t->OpenCount -= 1, s.Open = 0;
            if (kind == 0) {
              PrtDepMsg(1, t->T1, t->T2, nullptr);
              s.Done = 1;
              return 0;
            }
          }
        }
        s.Done = 1;
        continue;
      }
      if (s.Variables == 1 && s.SymKind == 0 && !s.Tested) {
        int32_t j = s.Var;
        DDBoxVars& v = t->Vars[j];
        if (v.Tested == 0) s.FirstSingle = 1;
        int r = siv_test(t, s, j, masks[j]);
        if (r == 0 || (r == 1 && !more_vectors)) return 0;
        s.Tested = 1;
        s.Done = 1;
        progress = true;
        v.Tested += 1;
        t->SivCount -= 1;
        if (v.Tested == v.Single && v.Coupled > 0 && v.Con.Kind != DDC_NONE && t->NVars < 32)
          if (propagate(t, j) == 0) return 0;
        if (r == 1) return 1;
      }
    }
    if (first) {
      for (int32_t j = 0; j < t->NVars && t->Vars[j].Outer; ++j) {
        DDBoxVars& v = t->Vars[j];
        if (v.Con.Kind != DDC_NONE || v.Coupled <= 0) continue;
        v.Con.Kind = DDC_DISTANCE;
        v.Con.D = 0;
        v.Con.A = 1;
        v.Con.B = -1;
        v.Con.C = 0;
        v.Con.Dirs = DM_EQ;
        if (t->NVars < 32 && propagate(t, j) == 0) return 0;
        progress = true;
      }
      first = false;
      continue;
    }
    if (!progress) break;
  }
  return 2;
}
