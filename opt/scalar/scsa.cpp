// Shape analysis: the subscript table of every array-valued reference (one
// row per subscript, one column per scalarization loop, the constant term
// last), the section list that numbers the reference's loops, the extents
// of an expression's loops, and the loop order chosen for an assignment.
#include <cstring>
#include <vector>

#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/ivatab.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/scalar/scpriv.h"
#include "support/interr.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"

namespace {

// The shape-transformation stack: TRANSPOSE entries (kind 1) while the
// analysis is inside a TRANSPOSE argument.
std::vector<int32_t> shape_stack;

// The DO loops around the statement whose references are being analysed,
// outermost first, as the induction-variable analysis numbers them (none
// without that analysis, or for a statement the Analyzer has not seen).
LINKED_LIST* enclosing_loops = nullptr;

// Every loop that holds the statement: the loops strictly enclosing the
// statement's leaf of the loop tree.  (The innermost loop's own list of
// enclosing loops would leave that loop out, and a subscript varying with
// its index would look invariant.)
LINKED_LIST* statement_loops(HilStmtId s) {
  if (!IVAResultsLive() || !AnState.IntervalTree || !CurCfg) return nullptr;
  StmtInfo* si = AnStmtInfo(s);
  if (!si || !si->CfgNode || !CfgNodeInUse(CurCfg, (int32_t)si->CfgNode)) return nullptr;
  CFG_NODE* c = CfgNode(CurCfg, (int32_t)si->CfgNode);
  bool holds = false;
  for (int32_t i = 0; i < c->nstmts && !holds; ++i) holds = c->stmts[i] == s.raw();
  if (!holds || !c->loopLeaf) return nullptr;
  LINKED_LIST* l = IVAEnclosingLoops(AnState.IntervalTree, &c->loopLeaf->Links);
  return l && LnkListCount(l) > 0 ? l : nullptr;
}

// A default-integer scalar expression as an integer part plus a sum of
// symbolic terms c * x: the integer constants of its sums, differences,
// negations and products by a constant fold into the integer part, the
// terms of one scalar variable combine into one, and every other operand
// (a call, an element, a quotient, another kind) is a term of its own that
// never combines.  So a start such as 2*N+2 is 2 and the term 2*N, which
// the dependence test reads as a multiple of one variable, and an extent
// such as (2*N+11)-(2*N+2)+1 is the constant 10.
struct LinearSplit {
  struct Term {
    HilTextId Leaf;
    uint32_t Var;  // the variable of a plain reference, 0 for any other term
    int64_t Coef;
  };
  int64_t Const = 0;
  std::vector<Term> Terms;
  bool Overflow = false;

  static bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
  int64_t mul(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r) || !fits(r)) Overflow = true;
    return r;
  }
  int64_t add(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r) || !fits(r)) Overflow = true;
    return r;
  }

  static uint32_t var_of(HilTextId x) {
    if (ScOp(x) != OP_R_VAL) return 0;
    HilDict* d = hilDict(ScO(x)[0]);
    return d && d->DictKind == DICT_KIND_VARIABLE && d->DictType == DT_LONG_INTEGER ? ScO(x)[0] : 0;
  }

  void leaf(HilTextId x, int64_t m) {
    uint32_t v = var_of(x);
    if (v)
      for (Term& t : Terms)
        if (t.Var == v) {
          t.Coef = add(t.Coef, m);
          return;
        }
    Terms.push_back({x, v, m});
  }

  // Adds m times x.
  void walk(HilTextId x, int64_t m) {
    if (Overflow || !x) return;
    int k = 0;
    int32_t c = ScConst(x, &k);
    if (k) {
      Const = add(Const, mul(m, c));
      return;
    }
    if (ScRank(x) != 0 || ScT(x)->TxResultType != DT_LONG_INTEGER) return leaf(x, m);
    uint32_t* o = ScO(x);
    switch (ScOp(x)) {
      case OP_ADD:
        walk(HilTextId(o[0]), m);
        return walk(HilTextId(o[1]), m);
      case OP_SUB:
        walk(HilTextId(o[0]), m);
        return walk(HilTextId(o[1]), mul(m, -1));
      case OP_NEG: return walk(HilTextId(o[0]), mul(m, -1));
      case OP_PAREN: return walk(HilTextId(o[0]), m);
      case OP_MUL: {
        int ka = 0, kb = 0;
        int32_t a = ScConst(HilTextId(o[0]), &ka);
        int32_t b = ka ? 0 : ScConst(HilTextId(o[1]), &kb);
        if (ka && a != 0) return walk(HilTextId(o[1]), mul(m, a));
        if (kb && b != 0) return walk(HilTextId(o[0]), mul(m, b));
        return leaf(x, m);
      }
      default: return leaf(x, m);
    }
  }

  // The symbolic part as a text: the terms in order, each x, -x or c * x.
  HilTextId sym() const {
    HilTextId s{};
    for (const Term& t : Terms) {
      if (t.Coef == 0) continue;
      HilTextId x = ScCopy(t.Leaf);
      if (t.Coef == -1 && !s) x = hilCreateUnary(OP_NEG, DT_LONG_INTEGER, x);
      else if (t.Coef != 1 && t.Coef != -1) x = ScBin(OP_MUL, hilCreateIntImm((int32_t)t.Coef), x);
      s = !s ? x : ScBin(t.Coef == -1 ? OP_SUB : OP_ADD, s, x);
    }
    return s;
  }
};

void set_entry(SA_TABLE_ENTRY& e, HilTextId value) {
  int k = 0;
  int32_t v = ScConst(value, &k);
  e.Level = 0;
  e.Coef = 0;
  e.Sym = 0;
  if (!value) return;
  if (k) {
    e.Coef = v;
    return;
  }
  LinearSplit ls;
  ls.walk(value, 1);
  if (ls.Overflow) {
    e.Sym = value.raw();
    return;
  }
  e.Coef = (int32_t)ls.Const;
  // An expression that is one term of its own stays the text it was.
  bool whole = ls.Const == 0 && ls.Terms.size() == 1 && ls.Terms[0].Coef == 1 && ls.Terms[0].Leaf == value;
  e.Sym = whole ? value.raw() : ls.sym().raw();
}

// An entry's value as a text (none for 0).
HilTextId entry_value(const SA_TABLE_ENTRY& e) {
  HilTextId c = hilCreateIntImmOrNull(e.Coef);
  if (!e.Sym) return c;
  HilTextId x = ScCopy(HilTextId(e.Sym));
  return c ? ScBin(OP_ADD, c, x) : x;
}

// A scalar subscript (or a section's start minus its step) over the e
// enclosing loops of the statement: the coefficients the induction-variable
// analysis gives go into the loop columns 0 .. e - 1, the rest into the
// constant term.  The values are taken from the statement's own texts,
// whose SSA references lead to the definitions' forms; a term that varies
// with the enclosing loops keeps its level of invariance.  The value is
// a - b (b may be none); plain receives the constant term as it is before
// the split, b_level the level from which b is invariant.
void split_over_loops(SA_TABLE_ENTRY* row, int32_t n, HilTextId a, HilTextId b, HilTextId whole,
                      SA_TABLE_ENTRY* plain, int32_t* b_level = nullptr) {
  int32_t e = enclosing_loops ? (int32_t)LnkListCount(enclosing_loops) : 0;
  set_entry(row[n], whole);
  if (plain) *plain = row[n];
  if (e == 0 || !a) return;
  // Invariant in the outermost loop: no loop column, and nothing to build.
  TREE_NODE* outer = &reinterpret_cast<IVA_LOOP_NODE*>(LnkListFirst(enclosing_loops))->Loop->Links;
  if (IVAIsInvariant(a.raw(), outer) && (!b || IVAIsInvariant(b.raw(), outer))) return;
  std::vector<SA_TABLE_ENTRY> fa((size_t)e + 1), fb((size_t)e + 1);
  IVALinearForm(a.raw(), e, enclosing_loops, fa.data());
  if (b) IVALinearForm(b.raw(), e, enclosing_loops, fb.data());
  if (b_level) *b_level = fb[e].Level;
  bool varies = false;
  for (int32_t k = 0; k < e; ++k)
    if (fa[k].Coef || fa[k].Sym || fb[k].Coef || fb[k].Sym || ((fa[k].Flags | fb[k].Flags) & SAE_UNKNOWN))
      varies = true;
  int32_t level = fa[e].Level > fb[e].Level ? fa[e].Level : fb[e].Level;
  if (!varies) {
    // Invariant in every enclosing loop: the constant as the subscript
    // gives it, at the level from which it is invariant.
    if (row[n].Sym) row[n].Level = level;
    return;
  }
  for (int32_t k = 0; k < e; ++k) {
    SA_TABLE_ENTRY& x = row[k];
    x.Coef = fa[k].Coef - fb[k].Coef;
    HilTextId sa(fa[k].Sym), sb(fb[k].Sym);
    x.Sym = (sa && sb) ? ScBin(OP_SUB, sa, sb).raw() : sa ? sa.raw() : sb ? hilCreateUnary(OP_NEG, DT_LONG_INTEGER, sb).raw() : 0;
    x.Level = x.Sym ? (fa[k].Level > fb[k].Level ? fa[k].Level : fb[k].Level) : 0;
    x.Flags = (uint16_t)((fa[k].Flags | fb[k].Flags) & SAE_UNKNOWN);
  }
  HilTextId ca = entry_value(fa[e]), cb = entry_value(fb[e]);
  HilTextId rest = ca && cb ? ScBin(OP_SUB, ca, cb) : ca ? ca : cb ? hilCreateUnary(OP_NEG, DT_LONG_INTEGER, cb) : HilTextId();
  set_entry(row[n], rest);
  if (row[n].Sym) row[n].Level = level;
  row[n].Flags = (uint16_t)((fa[e].Flags | fb[e].Flags) & SAE_UNKNOWN);
}

// The bounds record of a section's loop over its c enclosing columns:
// 1 .. the extent, the extent symbolic when it is not a constant.
LBA_TABLE* section_bounds(int32_t c, HilTextId extent) {
  LBA_TABLE* b = IVANewBounds(c);
  b->Lower[c].Coef = 1;
  b->MinV = 1;
  // The extent split as the subscripts are: an integer part, and a
  // symbolic part when it has one.
  set_entry(b->Upper[c], extent);
  b->MaxV = b->Upper[c].Coef;
  if (b->Upper[c].Sym) {
    b->MaxE = b->Upper[c].Sym;
    b->Flags |= LBA_MAX_VARIES;
  }
  return b;
}

HilTextId section_base(HilTextId ref) {
  HilTextId ptr(ScO(ref)[1]);
  HilDictId v(ScO(ref)[0]);
  if (!ptr) return ScRef(OP_L_VAL, v, hilDict(v.raw())->DictType);
  return ScCopy(ptr);
}

// Whether dimension p of the referenced array surely has the lower bound
// 1: a declared bound of 1, in an array whose bounds its declaration gives
// (an allocatable or pointer array takes its bounds at run time).
bool declared_lower_bound_one(HilTextId ref, uint32_t p) {
  HilDictId v(ScO(ref)[0]);
  HilArrayDesc* ad = hilDict(v.raw()) ? ScArrayDesc(v) : nullptr;
  if (!ad || (int32_t)p >= ad->Rank ||
      (ad->Flags & (HD_IS_DEFERRED_SHAPE | HD_IS_ASSUMED_SIZE | HD_IS_UNKNOWN_SHAPE | HD_IS_UNKNOWN_RANK)))
    return false;
  int k = 0;
  return ScConst(HilTextId(hilBoundItems(ad)[p].LowerBound), &k) == 1 && k;
}

void complete_section(HilTextId ref, uint32_t p, HilTextId s) {
  uint32_t d = ScNumSubs(ref);
  uint32_t* o = ScO(s);
  HilTextId dim = hilCreateIntImm((int32_t)(d - p));
  if (!o[1]) {
    HilTextId args[2] = {section_base(ref), dim};
    HilTextId lb = ScIntrinsicCall(IF_F_LBOUND, DT_LONG_INTEGER, args, 2);
    ScO(s)[1] = lb.raw();
    ScSetParent(lb, s, 1);
  }
  o = ScO(s);
  if (o[0]) return;
  HilTextId start(o[1]), end(o[2]), step(o[3]);
  if (!step) {
    step = ScCopy(sc.ImmOneInt);
    ScO(s)[3] = step.raw();
  }
  HilTextId ext{};
  int k1 = 0, k2 = 0;
  if (end) {
    ext = hilTripCount(ScCopy(start), ScCopy(end), ScCopy(step));
  } else if (ScConst(start, &k1) == 1 && k1 && ScConst(step, &k2) == 1 && k2 && declared_lower_bound_one(ref, p)) {
    // From the lower bound to the end by 1: the whole extent.
    HilTextId args[2] = {section_base(ref), ScCopy(dim)};
    ext = ScIntrinsicCall(IF_F_SIZE, DT_LONG_INTEGER, args, 2);
  } else {
    HilTextId a1[2] = {section_base(ref), ScCopy(dim)};
    HilTextId a2[2] = {section_base(ref), ScCopy(dim)};
    HilTextId hi = ScBin(OP_SUB, ScBin(OP_ADD, ScIntrinsicCall(IF_F_LBOUND, DT_LONG_INTEGER, a1, 2),
                                       ScIntrinsicCall(IF_F_SIZE, DT_LONG_INTEGER, a2, 2)),
                         hilCreateIntImm(1));
    ext = hilTripCount(ScCopy(start), hi, ScCopy(step));
  }
  ScO(s)[0] = ext.raw();
  ScSetParent(ext, s, 0);
}

void sa_ref(HilTextId ref, int32_t first_loop);

void sa_inner(HilTextId t, int32_t loop) {
  if (!t) return;
  if (ScIsSubscript(t)) {
    SC_TEXT_SIDE* e = ScTextSide(t);
    if (e) e->Flags |= SCF_SA_DONE;
    sa_ref(t, loop);
    return;
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX) sa_inner(HilTextId(ScO(t)[i]), loop);
}

void sa_ref(HilTextId ref, int32_t a) {
  int32_t r = ScRank(ref) > 0 ? ScRank(ref) : 0;
  int32_t d = (int32_t)ScNumSubs(ref);
  // The DO loops around the statement come first (none without the
  // Analyzer's loop structures), then the scalarization loops.
  int32_t e = enclosing_loops ? (int32_t)LnkListCount(enclosing_loops) : 0, n = e + r;
  SA_TABLE* tb = NewSubscriptTable(d, n);
  tb->RefText = ref.raw();
  tb->RefStmt = sc.CurStmt.raw();
  if (ScO(ref)[2] == 0xFFFFFFFFu) tb->TableFlags |= SAT_NOT_ANALYZABLE;
  if (r > 0) tb->TableFlags |= SAT_SECTION;
  ScO(ref)[2] = (uint32_t)(SubscriptTableRegistry.Count - 1);
  // The per-loop words grow by three: the section list, the spread list
  // and the constants that rebuild the element subscripts.
  auto* lb = static_cast<void**>(QRL_CALLOC((uint32_t)(sizeof(void*) * (size_t)(n + 3)), LT_IVALBASA, "void *"));
  tb->LoopBounds = lb;
  if (enclosing_loops)
    for (LINKED_LIST_NODE* p = LnkListFirst(enclosing_loops); p; p = LnkListNext(enclosing_loops, p)) {
      auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(p);
      if (ln->Level >= 0 && ln->Level < e) lb[ln->Level] = ln->Loop->LoopBoundsOf;
    }
  ScSaSection* list = nullptr;
  SA_TABLE_ENTRY* whole = nullptr;
  if (r > 0) {
    list = static_cast<ScSaSection*>(
        QRL_CALLOC((uint32_t)(sizeof(ScSaSection) * (size_t)(r + 1)), LT_IVALBASA, "struct ST_STACK_ELEMENT_"));
    lb[n] = list;
    list[0].Pos = e;
    whole = static_cast<SA_TABLE_ENTRY*>(
        QRL_CALLOC((uint32_t)(sizeof(SA_TABLE_ENTRY) * (size_t)(d > 0 ? d : 1)), LT_IVALBASA, "SA_TABLE_ENTRY"));
    lb[n + 2] = whole;
  }
  int32_t i = 0;
  for (int32_t p = 0; p < d; ++p) {
    HilTextId s = ScSub(ref, (uint32_t)p);
    SA_TABLE_ENTRY* row = tb->Rows[p];
    bool section = ScOp(s) == OP_SECTION;
    if ((section || ScRank(s) > 0) && i < r) {
      int32_t loop = a + i, j = e + i;
      if (section) complete_section(ref, (uint32_t)p, s);
      s = ScSub(ref, (uint32_t)p);
      list[i + 1] = {loop, p, ScGetDimExtent(s, ref, (uint32_t)p).raw()};
      list[0].Loop = i + 1;
      if (section) {
        HilTextId start(ScO(s)[1]), step(ScO(s)[3]);
        set_entry(row[j], ScCopy(step));
        HilTextId base = ScBin(OP_SUB, ScCopy(start), ScCopy(step));
        int32_t step_level = 0;
        split_over_loops(row, n, start, step, base, &whole[p], &step_level);
        if (row[j].Sym) row[j].Level = step_level;
        lb[j] = section_bounds(j, HilTextId(ScO(s)[0]));
      } else {
        set_entry(row[n], s);
        whole[p] = row[n];
        lb[j] = section_bounds(j, HilTextId(list[i + 1].Extent));
        sa_inner(s, loop);
      }
      ++i;
    } else {
      split_over_loops(row, n, s, HilTextId(), s, whole ? &whole[p] : nullptr);
      sa_inner(s, a + i);
    }
  }
}

void sa_walk(HilTextId t) {
  if (!t) return;
  SC_TEXT_SIDE* e = ScTextSide(t);
  bool done = e && (e->Flags & SCF_SA_DONE);
  if (ScIsSubscript(t)) {
    if (!done) {
      if (e) e->Flags |= SCF_SA_DONE;
      sa_ref(t, 1);
      ScSaTable* tb = ScSaTableOf(t);
      for (size_t k = shape_stack.size(); k-- > 0;) {
        int32_t k2 = ScSaNumSections(tb);
        if (shape_stack[k] == 1 && k2 == 2) std::swap(ScSaSectionAt(tb, 0).Loop, ScSaSectionAt(tb, 1).Loop);
        else if (shape_stack[k] == 1 && k2 == 1) ScSaSectionAt(tb, 0).Loop = 3 - ScSaSectionAt(tb, 0).Loop;
      }
    }
    return;
  }
  if (ScOp(t) == OP_INTRINSIC && ScGetIntrinsicId(t) == IF_F_TRANSPOSE) {
    shape_stack.push_back(1);
    sa_walk(HilTextId(ScO(t)[4]));
    shape_stack.pop_back();
    return;
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX) sa_walk(HilTextId(ScO(t)[i]));
}

bool find_extents(HilTextId t, HilTextId* out, int32_t* rank) {
  if (!t) return false;
  if (ScIsSubscript(t)) {
    ScSaTable* tb = ScSaTableOf(t);
    if (int32_t k = ScSaNumSections(tb); k > 0) {
      for (int32_t i = 0; i < k; ++i) {
        int32_t L = ScSaSectionAt(tb, i).Loop;
        if (L >= 1 && L <= 16) out[L - 1] = HilTextId(ScSaSectionAt(tb, i).Extent);
      }
      *rank = k;
      out[*rank] = HilTextId();
      return true;
    }
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && find_extents(HilTextId(ScO(t)[i]), out, rank))
      return true;
  return false;
}

void permute(HilTextId t, const int32_t* order, int32_t n) {
  if (!t) return;
  if (ScIsSubscript(t)) {
    ScSaTable* tb = ScSaTableOf(t);
    if (int32_t ns = ScSaNumSections(tb); ns > 0) {
      for (int32_t i = 0; i < ns; ++i) {
        ScSaSection& sec = ScSaSectionAt(tb, i);
        int32_t level = -1;
        for (int32_t k = 0; k < n; ++k)
          if (order[k] == sec.Loop || order[k] == -sec.Loop) level = k;
        if (level < 0) continue;
        if (order[level] < 0) {
          SA_TABLE_ENTRY* row = tb->Rows[sec.Pos];
          SA_TABLE_ENTRY& c = row[ScSaEnclosing(tb) + i];
          // c * (E + 1 - J): negate the coefficient and add c * (E + 1), to
          // the constant the element subscript is rebuilt from and to the
          // table's own constant term.
          HilTextId ctext = c.Sym ? ScBin(OP_ADD, hilCreateIntImmOrNull(c.Coef), ScCopy(HilTextId(c.Sym)))
                                  : hilCreateIntImmOrNull(c.Coef);
          HilTextId inc = ScBin(OP_MUL, ctext, ScBin(OP_ADD, ScCopy(HilTextId(sec.Extent)), hilCreateIntImm(1)));
          for (SA_TABLE_ENTRY* k0 : {&ScSaElementConst(tb, sec.Pos), &row[tb->Loops]}) {
            int32_t lvl = k0->Level;
            HilTextId kt = k0->Sym ? ScBin(OP_ADD, hilCreateIntImmOrNull(k0->Coef), ScCopy(HilTextId(k0->Sym)))
                                   : hilCreateIntImmOrNull(k0->Coef);
            set_entry(*k0, ScBin(OP_ADD, kt, ScCopy(inc)));
            if (!k0->Sym && !k0->Coef) *k0 = SA_TABLE_ENTRY{};
            else if (k0->Sym) k0->Level = lvl;
          }
          c.Coef = -c.Coef;
          if (c.Sym) c.Sym = hilCreateUnary(OP_NEG, DT_LONG_INTEGER, ScCopy(HilTextId(c.Sym))).raw();
        }
        sec.Loop = level + 1;
      }
    }
  }
  uint32_t m = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < m; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX) permute(HilTextId(ScO(t)[i]), order, n);
}

}  // namespace

ScSaTable* ScSaTableOf(HilTextId ref) {
  if (!ScIsSubscript(ref)) return nullptr;
  SA_TABLE* tb = SubscriptTableAt((int32_t)ScO(ref)[2]);
  return tb && tb->RefText == ref.raw() ? tb : nullptr;
}

void ScSaReset(bool fresh) {
  if (fresh) SubscriptRegistryReset();
  else SubscriptRegistryRelease();
  shape_stack.clear();
}

void ScSA(HilTextId root) {
  PhaseTimerStart("Scalarizer.ScSA");
  // A nested call (an extent that needs its subscript's table) belongs to
  // the same statement: the list stays the caller's.
  LINKED_LIST* saved = enclosing_loops;
  if (!saved) enclosing_loops = statement_loops(sc.CurStmt);
  sa_walk(root);
  enclosing_loops = saved;
  PhaseTimerStop("Scalarizer.ScSA");
}

HilTextId ScGetDimExtent(HilTextId s, HilTextId ref, uint32_t p) {
  if (ScOp(s) == OP_SECTION) {
    if (!ScO(s)[0]) complete_section(ref, p, s);
    return HilTextId(ScO(s)[0]);
  }
  if (ScIsSubscript(s)) {
    ScSaTable* tb = ScSaTableOf(s);
    if (!tb) {
      ScSA(s);
      tb = ScSaTableOf(s);
    }
    for (uint32_t q = 0; tb && q < ScNumSubs(s); ++q) {
      HilTextId x = ScSub(s, q);
      if (ScOp(x) == OP_SECTION || ScRank(x) > 0) return ScGetDimExtent(x, s, q);
    }
  }
  uint32_t n = hilTxNumOpnds(s);
  for (uint32_t i = 0; s && i < n; ++i) {
    if (hilTxOpndKind(s, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId c(ScO(s)[i]);
    if (c && (ScRank(c) > 0 || ScOp(c) == OP_SECTION)) return ScGetDimExtent(c, ref, p);
  }
  internal_check_report("scsa", __LINE__, "ScGetDimExtent:  dimension is not array-valued.\n");
  return ScCopy(sc.ImmOneInt);
}

int32_t ScGetExtents(HilTextId expr, HilTextId* out) {
  out[0] = HilTextId();
  int32_t rank = 0;
  find_extents(expr, out, &rank);
  return rank;
}

HilTextId ScExtentValue(HilTextId ext) {
  if (!ext) return ext;
  int known = 0;
  int32_t v = ScConst(ext, &known);
  if (known) return v < 0 ? hilCreateIntImm(0) : ScCopy(ext);
  return hilCreateBinary(OP_MAX, DT_LONG_INTEGER, ScCopy(ext), hilCreateIntImm(0));
}

void ScSAPermute(HilTextId root, const int32_t* order, int32_t n) { permute(root, order, n); }
