// Array-valued transformational intrinsics lowered into a temporary of the
// result's shape that then replaces the call: MAXLOC and MINLOC, SHAPE,
// SPREAD with a constant dimension, and CSHIFT and EOSHIFT along one
// dimension, which an array assignment otherwise keeps in its element
// expression for the loop splitting.
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"
#include "hil/scsize.h"

namespace {

using namespace scb;

// A new temporary of the given extents (the loops 1..r) and its element
// reference under the loop index variables.
// CHARACTER and derived-type elements take their size from `like`.
HilTextId new_temp(const HilTextId* ext, int32_t r, uint32_t type, HilTextId like = HilTextId()) {
  ScEnsureIndexVars(r);
  int32_t esize = 0;
  HilTextId len{};
  if ((type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) && like) {
    esize = ScGetExprDataSize(like, type, &len);
    if (esize < 0) esize = 0;
  }
  HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, type, esize, len, r, 1);
  HilDictId tv(ScO(T)[0]);
  ScStackTempStorage(tv);
  return T;
}

// EOSHIFT's boundary when none is given: blanks for CHARACTER (one blank,
// padded by the assignment), the zero of any other type.
HilTextId default_boundary(uint32_t type) {
  if (type != DT_FORTRAN_CHARACTER) return ScZeroOfType(type);
  const char blank[1] = {' '};
  HilDictId lit = hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, 1, HilNameId(), blank);
  return ScRef(OP_R_VAL, lit, DT_FORTRAN_CHARACTER);
}

// The whole temporary as a section reference of rank r.
HilTextId whole_ref(HilTextId T, const HilTextId* ext, int32_t r, uint32_t op) { return ScWholeRef(T, ext, r, op); }

void replace_call(HilTextId call, HilTextId value) {
  SC_TEXT_SIDE* e = ScTextSide(call);
  HilTextId P(e ? e->Parent : 0);
  if (ScPassesByReference(P)) ScT(value)->OpCode = ScIsSubscript(value) ? OP_L_SUBSCRIPT : OP_L_VAL;
  if (!ScReplaceInParent(call, value)) sc_root_repl = value;
  sc.Changed = 1;
}

HilTextId huge(uint32_t type, bool neg) {
  switch (type) {
    case DT_BYTE_INTEGER: return ScNewImmediate(neg ? -127 : 127, type);
    case DT_SHORT_INTEGER: return ScNewImmediate(neg ? -32767 : 32767, type);
    case DT_LONG_INTEGER: return ScNewImmediate(neg ? -2147483647 : 2147483647, type);
    default: return neg ? ScNegHugeLiteral(type) : ScHugeLiteral(type);
  }
}

int32_t const_dim(HilTextId d, int* ok) {
  *ok = 1;
  if (!d) return 0;
  int k = 0;
  int32_t v = ScConst(d, &k);
  if (!k) *ok = 0;
  return v;
}

int maxloc(HilTextId call, uint32_t id) {
  // The call carries (ARRAY, MASK): the result is one location per dimension.
  HilTextId a = value_arg(arg(call, 0)), mask = value_arg(arg(call, 1));
  int32_t r = ScRank(a);
  if (r <= 0) {
    ScNotHandled("MAXLOC or MINLOC of a scalar");
    return 1;
  }
  uint32_t type = ScT(a)->TxResultType;
  uint32_t rtype = ScT(call)->TxResultType;
  HilTextId best = ScNewScalarTemp(type);
  ScPlaceStmt(eval(assign(ScCopy(best), huge(type, id == IF_F_MAXLOC))));
  HilTextId loc_ext[1] = {hilCreateIntImm(r)};
  HilTextId one[1] = {ScCopy(sc.ImmOneInt)};
  uint32_t onew[1] = {one[0].raw()};
  HilTextId T = ScNewArrayTemp(loc_ext, onew, rtype, 0, HilTextId(), 1, 1);
  for (int32_t i = 1; i <= r; ++i) {
    HilTextId e = ScCopy(T);
    ScO(e)[4] = hilCreateIntImm(i).raw();
    ScPlaceStmt(eval(assign(e, hilCreateIntImm(0))));
  }
  // The first element selected is taken whatever its value (the most
  // negative integer for MAXLOC too); with none selected the location is 0.
  HilTextId seen = ScNewScalarTemp(DT_LONG_INTEGER);
  ScPlaceStmt(eval(assign(ScCopy(seen), hilCreateIntImm(0))));
  ScSA(a);
  if (mask) ScSA(mask);
  HilTextId ext[17] = {};
  ScGetExtents(a, ext);
  ScEnsureIndexVars(r);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  to_rhs(a);
  HilTextId x = ScExpr(a, sc.LoopIndexVars);
  to_rhs(x);
  HilTextId cond = hilCreateTextV(id == IF_F_MAXLOC ? OP_GT : OP_LT, DT_LONG_LOGICAL, ScCopy(x).raw(), rform(best).raw());
  HilTextId first_one = hilCreateTextV(OP_EQ, DT_LONG_LOGICAL, rform(seen).raw(), hilCreateIntImm(0).raw());
  bool real = type == DT_SHORT_FLOAT || type == DT_LONG_FLOAT || type == DT_EXTENDED_FLOAT;
  if (real) {
    // A NaN compares with nothing: one is taken only while no number has
    // been (seen 1), and the first number then replaces it (seen 2).
    HilTextId only_nan = hilCreateTextV(OP_EQ, DT_LONG_LOGICAL, rform(seen).raw(), hilCreateIntImm(1).raw());
    HilTextId number = hilCreateTextV(OP_EQ, DT_LONG_LOGICAL, ScCopy(x).raw(), ScCopy(x).raw());
    first_one = hilCreateTextV(OP_OR, DT_LONG_LOGICAL, first_one.raw(),
                               hilCreateTextV(OP_AND, DT_LONG_LOGICAL, only_nan.raw(), number.raw()).raw());
  }
  cond = hilCreateTextV(OP_OR, DT_LONG_LOGICAL, first_one.raw(), cond.raw());
  if (mask) {
    to_rhs(mask);
    HilTextId m = ScExpr(mask, sc.LoopIndexVars);
    to_rhs(m);
    cond = hilCreateTextV(OP_AND, DT_LONG_LOGICAL, m.raw(), cond.raw());
  }
  HilStmtId first = eval(assign(ScCopy(best), ScCopy(x)));
  HilStmtId last = eval(assign(ScCopy(seen), hilCreateIntImm(real ? 2 : 1)));
  hilLinkStmts(first, last);
  if (real) {
    HilTextId nan = hilCreateTextV(OP_NE, DT_LONG_LOGICAL, ScCopy(x).raw(), ScCopy(x).raw());
    HilStmtId s = ScMakeIf(nan, eval(assign(ScCopy(seen), hilCreateIntImm(1))));
    hilLinkStmts(last, s);
    last = s;
  }
  for (int32_t dd = 1; dd <= r; ++dd) {
    // Fortran dimension dd is driven by loop r - dd + 1.
    HilTextId idx = ScCopy(HilTextId(sc.LoopIndexVars[r - dd]));
    HilTextId e = ScCopy(T);
    ScO(e)[4] = hilCreateIntImm(dd).raw();
    HilStmtId s = eval(assign(e, idx));
    hilLinkStmts(last, s);
    last = s;
  }
  ScAddToBody(inner, ScMakeIf(cond, first));
  replace_call(call, whole_ref(T, loc_ext, 1, OP_R_SUBSCRIPT));
  return 0;
}

// SHAPE of an array expression of rank r (r = 0: of a scalar, an array of
// no elements).
int shape_of_expr(HilTextId call, HilTextId a, int32_t r) {
  HilTextId ext[17] = {};
  if (r > 0) {
    if (ScOp(a) == OP_L_TEMP && ScO(a)[0]) a = HilTextId(ScO(a)[0]);
    ScSA(a);
    if (ScGetExtents(a, ext) != r) {
      ScNotHandled("SHAPE of this argument");
      return 1;
    }
  }
  HilTextId loc_ext[1] = {hilCreateIntImm(r)};
  HilTextId one[1] = {ScCopy(sc.ImmOneInt)};
  uint32_t onew[1] = {one[0].raw()};
  uint32_t rtype = ScT(call)->TxResultType;
  HilTextId T = ScNewArrayTemp(loc_ext, onew, rtype, 0, HilTextId(), 1, 1);
  for (int32_t d = r; d >= 1; --d) {
    HilTextId e = ScCopy(T);
    ScO(e)[4] = hilCreateIntImm(d).raw();
    HilTextId x = ScExtentValue(ext[r - d]);
    if (ScT(x)->TxResultType != rtype) x = hilConvertTo(x, rtype);
    ScPlaceStmt(eval(assign(e, x)));
  }
  sc.InquirySeen = 1;
  replace_call(call, whole_ref(T, loc_ext, 1, OP_R_SUBSCRIPT));
  return 0;
}

int shape(HilTextId call) {
  HilTextId a = arg(call, 0);
  HilDictId v = a ? HilDictId(ScO(a)[0]) : HilDictId();
  HilArrayDesc* ad = ScArrayDesc(v);
  uint32_t op = ScOp(a);
  bool whole = op == OP_L_VAL || op == OP_R_VAL || ScIsWholeArrayRef(a);
  // An allocatable or pointer array is named by its pointer: the shape is
  // its target's, read from the descriptor at run time.
  HilDict* vd = hilDict(v.raw());
  bool by_desc = false;
  if (!ad && whole && vd && vd->DictKind == DICT_KIND_VARIABLE && vd->DictType == DT_POINTER &&
      hilVar(v.raw())->ShadowVar) {
    ad = ScArrayDesc(HilDictId(hilVar(v.raw())->ShadowVar));
    by_desc = true;
  }
  // So is an array pointer component named through the structure that
  // holds it (S%P, T(K)%P): the descriptor is that structure's.
  if (a && (op == OP_L_INDIRECT || op == OP_R_INDIRECT) && ScRank(a) > 0 && vd &&
      vd->DictKind == DICT_KIND_VARIABLE && vd->DictType == DT_POINTER && hilVar(v.raw())->ShadowVar) {
    ad = ScArrayDesc(HilDictId(hilVar(v.raw())->ShadowVar));
    by_desc = whole = ad != nullptr;
  }
  // A scalar has the shape of no dimensions; an array expression (or a
  // section of a temporary) that of its shape analysis.
  bool expr = a && !whole && ScRank(a) > 0 && (!ad || !ScIsSubscript(a));
  if (a && ScRank(a) == 0 && (!vd || vd->DictRank == 0)) return shape_of_expr(call, a, 0);
  if (expr) return shape_of_expr(call, a, ScRank(a));
  // A section of an assumed-size array has all its extents; the whole
  // array lacks the last.
  if (!ad || (!whole && !ScIsSubscript(a)) || ((ad->Flags & HD_IS_ASSUMED_SIZE) && whole)) {
    ScNotHandled("SHAPE of this argument");
    return 1;
  }
  // So is that of an array whose extents are not declared (assumed shape).
  for (int32_t p = 0; whole && p < ad->Rank; ++p)
    if (!hilBoundItems(ad)[p].Extent) by_desc = true;
  int32_t r = whole ? ad->Rank : ScRank(a);
  std::vector<HilTextId> extents((size_t)r);
  if (by_desc) {
    for (int32_t d = 1; d <= r; ++d) {
      HilTextId args[2] = {ScCopy(a), hilCreateIntImm(d)};
      extents[(size_t)d - 1] = ScIntrinsicCall(IF_F_SIZE, DT_LONG_INTEGER, args, 2);
    }
  } else if (whole) {
    for (int32_t d = 1; d <= r; ++d) {
      ad = ScArrayDesc(v);
      extents[(size_t)d - 1] = ScCopy(HilTextId(hilBoundItems(ad)[ad->Rank - d].Extent));
    }
  } else {
    ScSA(a);
    HilTextId ext[17] = {};
    ScGetExtents(a, ext);
    for (int32_t d = 1; d <= r; ++d) extents[(size_t)d - 1] = ScExtentValue(ext[r - d]);
  }
  HilTextId loc_ext[1] = {hilCreateIntImm(r)};
  HilTextId one[1] = {ScCopy(sc.ImmOneInt)};
  uint32_t onew[1] = {one[0].raw()};
  uint32_t rtype = ScT(call)->TxResultType;
  HilTextId T = ScNewArrayTemp(loc_ext, onew, rtype, 0, HilTextId(), 1, 1);
  for (int32_t d = r; d >= 1; --d) {
    HilTextId e = ScCopy(T);
    ScO(e)[4] = hilCreateIntImm(d).raw();
    ScPlaceStmt(eval(assign(e, extents[(size_t)d - 1])));
  }
  sc.InquirySeen = 1;
  replace_call(call, whole_ref(T, loc_ext, 1, OP_R_SUBSCRIPT));
  return 0;
}


bool blocked_op(uint32_t op) {
  return op == OP_CALL || op == OP_CONSTRUCTOR || op == OP_IMPLIED_DO || op == OP_L_TEMP || op == OP_R_TEMP ||
         op == OP_COMMA || op == OP_CONCAT || op == OP_L_SUBSTRING || op == OP_R_SUBSTRING;
}

// Whether the tree holds only what the array assignment lowering turns
// into element expressions: no procedure calls, constructors, or
// transformational calls other than shifts (whose normal form is let
// through).  The call in hand (skip) is judged by its arguments.
bool plain_tree(HilTextId t, HilTextId skip) {
  if (!t) return true;
  uint32_t op = ScOp(t);
  bool shift_call = false;
  if (t == skip) {
    shift_call = true;
  } else if (op == OP_INTRINSIC && ScRank(t) == 0 &&
             (ScGetIntrinsicId(t) == IF_F_SIZE || ScGetIntrinsicId(t) == IF_F_LBOUND ||
              ScGetIntrinsicId(t) == IF_F_UBOUND)) {
    // A bound or extent of one dimension (of an allocatable's or a
    // pointer's descriptor, in its subscripts): a scalar that reads no
    // element.
    return true;
  } else if (op == OP_INTRINSIC && ScIsTransformational(t)) {
    SC_TEXT_SIDE* e = ScTextSide(t);
    if (!ScIsShiftCall(t) || (e && e->LibCall)) return false;
    shift_call = true;
  } else if (blocked_op(op)) {
    return false;
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId c(ScO(t)[i]);
    if (shift_call && i == 4) c = value_arg(c);
    // A scalar argument passed by reference stands for its value.
    if (shift_call && i > 4 && ScOp(c) == OP_L_TEMP && ScO(c)[0]) c = HilTextId(ScO(c)[0]);
    if (shift_call && i == 4 && ScOp(c) == OP_COMMA) {
      if (!plain_tree(HilTextId(ScO(c)[0]), skip) || !plain_tree(HilTextId(ScO(c)[1]), skip)) return false;
      continue;
    }
    if (!plain_tree(c, skip)) return false;
  }
  return true;
}

// The assignment whose element expression can keep the shift call for the
// loop splitting: the call lies in its right side under elemental
// operations only, the left side is an array section that the call's
// arguments neither read nor may share storage with, and nothing in the
// assignment needs a lowering of its own.  None otherwise (the shift then
// goes through a temporary).
HilTextId split_root(HilTextId call, HilTextId a, HilTextId s, HilTextId boundary) {
  if (scopt::check()) return HilTextId();
  int32_t r = ScRank(call);
  HilTextId t = call, root{};
  while (!root) {
    SC_TEXT_SIDE* e = ScTextSide(t);
    HilTextId P(e ? e->Parent : 0);
    if (!P) return HilTextId();
    uint32_t op = ScOp(P);
    if (op == OP_ASSIGN) {
      SC_TEXT_SIDE* pe = ScTextSide(P);
      if (e->Slot != 1 || !pe || pe->Parent) return HilTextId();
      root = P;
      break;
    }
    if (ScRank(P) != r || ScIsSubscript(P) || blocked_op(op) || (op == OP_INTRINSIC && ScIsTransformational(P)))
      return HilTextId();
    t = P;
  }
  HilTextId L(ScO(root)[0]);
  if (!ScIsSubscript(L) || ScRank(L) != r || ScRank(a) != r) return HilTextId();
  uint32_t lv = ScO(L)[0];
  for (uint32_t p = 0; p < ScNumSubs(L); ++p)
    if (ScMentions(ScSub(L, p), lv)) return HilTextId();
  if (!plain_tree(HilTextId(ScO(root)[1]), call) || !plain_tree(L, call)) return HilTextId();
  for (HilTextId x : {a, s, boundary})
    if (x && (ScMentions(x, lv) || ScAssignDeps(L, x, r))) return HilTextId();
  return root;
}

// Statements of a per-element amount (an array-valued SHIFT): they go at
// the head of the body of the loop around the split loop, not before the
// nest.
std::vector<HilStmtId>* amount_stmts = nullptr;
void put(HilStmtId st) {
  if (amount_stmts) amount_stmts->push_back(st);
  else ScPlaceStmt(st);
}

// An argument of rank r - 1 (SHIFT or BOUNDARY without dimension dim) as
// its element over the nest's loop index variables: its dimensions follow
// the array's, skipping the shifted one.
HilTextId shifted_elem(HilTextId x, int32_t r, int32_t dim) {
  HilTextId e = rform(value_arg(x));
  ScSA(e);
  std::vector<uint32_t> vars((size_t)r);
  for (int32_t k = 1; k < r; ++k) vars[(size_t)k - 1] = sc.LoopIndexVars[r - k < dim ? k : k - 1];
  e = ScExpr(e, vars.data());
  to_rhs(e);
  return e;
}

// The shift call in its normal form for the loop splitting: the amount
// reduced, a variable amount evaluated into temporaries placed now (before
// the nest).  None when the call shifts nothing; *array is then its array
// argument in value form.  ext receives the extents of the array.
HilTextId normal_form(HilTextId call, uint32_t id, int32_t dim, HilTextId* array, HilTextId* ext) {
  bool eo = id == IF_F_EOSHIFT;
  HilTextId a = value_arg(arg(call, 0)), s = arg(call, 1), boundary = eo ? arg(call, 2) : HilTextId();
  int32_t r = ScRank(a), depth = r - dim;
  uint32_t type = ScT(call)->TxResultType;
  ScSA(a);
  ScGetExtents(a, ext);
  HilTextId E = ext[depth];
  to_rhs(a);
  *array = a;
  sc.Changed = 1;
  auto keep_array = [&]() { return HilTextId(); };
  int ke = 0, ks = 0;
  int32_t es = ScConst(E, &ke);
  int32_t sv = s ? ScConst(s, &ks) : 0;
  if (!s) ks = 1;
  if (ke && es == 0) return keep_array();
  HilTextId S{};
  HilTextId bounds[4] = {};
  if (ks && ke) {
    if (!eo) {
      sv %= es;
      if (sv < 0) sv += es;
    } else if (sv > es || sv <= -es) {
      sv = es;
    }
    if (sv == 0) return keep_array();
    S = hilCreateIntImm(sv);
  } else if (ks && sv == 0) {
    return keep_array();
  } else {
    HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
    HilTextId x = ScRank(s) > 0 ? shifted_elem(s, r, dim) : rform(s);
    if (ScT(x)->TxResultType != DT_LONG_INTEGER) x = hilConvertTo(x, DT_LONG_INTEGER);
    auto lt = [](uint32_t op, HilTextId p, HilTextId q) { return hilCreateTextV(op, DT_LONG_LOGICAL, p.raw(), q.raw()); };
    if (!eo) {
      // t = MOD(s, E); IF (t < 0) t = t + E.  An extent known only at run
      // time may be 0: the divisor is then 1 (the loops run no times).
      HilTextId div = ScCopy(E);
      if (!ke) {
        HilTextId margs[2] = {div, hilCreateIntImm(1)};
        div = ScIntrinsicCall(IF_F_MAX0, DT_LONG_INTEGER, margs, 2);
      }
      put(eval(assign(ScCopy(t), hilCreateTextV(OP_MOD, DT_LONG_INTEGER, x.raw(), div.raw()))));
      HilStmtId fix = eval(assign(ScCopy(t), hilCreateBinary(OP_ADD, DT_LONG_INTEGER, rform(t), ScCopy(E))));
      put(ScMakeIf(lt(OP_LT, rform(t), hilCreateIntImm(0)), fix));
    } else {
      // t = s; IF (t > E .OR. t <= -E) t = E (all boundary); then the
      // bounds of the two ranges: [t1, t2] reads the array, [t3, t4] is
      // the boundary.
      put(eval(assign(ScCopy(t), x)));
      HilTextId out = hilCreateTextV(OP_OR, DT_LONG_LOGICAL, lt(OP_GT, rform(t), ScCopy(E)).raw(),
                                     lt(OP_LE, rform(t), hilCreateUnary(OP_NEG, DT_LONG_INTEGER, ScCopy(E))).raw());
      put(ScMakeIf(out, eval(assign(ScCopy(t), ScCopy(E)))));
      HilTextId tb[4];
      for (HilTextId& b : tb) b = ScNewScalarTemp(DT_LONG_INTEGER);
      auto sub = [](HilTextId p, HilTextId q) { return hilCreateBinary(OP_SUB, DT_LONG_INTEGER, p, q); };
      HilTextId then_v[4] = {hilCreateIntImm(1), sub(ScCopy(E), rform(t)),
                             hilCreateBinary(OP_ADD, DT_LONG_INTEGER, sub(ScCopy(E), rform(t)), hilCreateIntImm(1)),
                             ScCopy(E)};
      HilTextId else_v[4] = {sub(hilCreateIntImm(1), rform(t)), ScCopy(E), hilCreateIntImm(1),
                             hilCreateUnary(OP_NEG, DT_LONG_INTEGER, rform(t))};
      HilStmtId heads[2] = {}, tails[2] = {};
      for (int part = 0; part < 2; ++part)
        for (int i = 0; i < 4; ++i) {
          HilStmtId st = eval(assign(ScCopy(tb[i]), part ? else_v[i] : then_v[i]));
          if (!heads[part]) heads[part] = st;
          else hilLinkStmts(tails[part], st);
          tails[part] = st;
        }
      HilStmtId f = hilCreateIfFlow(lt(OP_GT, rform(t), hilCreateIntImm(0)), heads[0], heads[1]);
      hilLinkStmts(tails[0], hilCreateLeaveFlow(f, 0));
      hilLinkStmts(tails[1], hilCreateLeaveFlow(f, 0));
      put(f);
      for (int i = 0; i < 4; ++i) bounds[i] = rform(tb[i]);
    }
    S = rform(t);
  }
  HilTextId comma = hilCreateBinary(OP_COMMA, ScT(a)->TxResultType, ScCopy(E), a);
  ScT(comma)->TxResultRank = (int8_t)r;
  std::vector<HilTextId> args{comma, S};
  if (eo) {
    HilTextId b = !boundary ? default_boundary(type) : ScRank(boundary) > 0 ? shifted_elem(boundary, r, dim) : rform(boundary);
    if (ScT(b)->TxResultType != type) b = hilConvertTo(b, type);
    args.push_back(b);
  }
  args.push_back(hilCreateIntImm(depth));
  if (bounds[0]) args.insert(args.end(), bounds, bounds + 4);
  HilTextId nc = ScIntrinsicCall(id, type, args.data(), (uint32_t)args.size());
  ScO(nc)[0] = ScO(call)[0];
  ScT(nc)->TxResultRank = ScT(call)->TxResultRank;
  return nc;
}

// Leaves the call in its normal form in the assignment, whose lowering
// splits it out of the loops, or puts the array argument in its place
// when it shifts nothing.
int shift_in_place(HilTextId call, uint32_t id, HilTextId root, int32_t dim) {
  HilTextId a{}, ext[17] = {};
  HilTextId nc = normal_form(call, id, dim, &a, ext);
  HilTextId nw = nc ? nc : a;
  if (!ScReplaceInParent(call, nw)) sc_root_repl = nw;
  if (!nc) return 0;
  ScRefreshLinks(nc);
  ScNoteShift(root, ScRank(a) - dim);
  return 0;
}

// CSHIFT (array, shift, dim) and EOSHIFT (array, shift, boundary, dim).
int shift(HilTextId call, uint32_t id) {
  bool eo = id == IF_F_EOSHIFT;
  HilTextId a = value_arg(arg(call, 0)), s = arg(call, 1), boundary = eo ? arg(call, 2) : HilTextId();
  HilTextId dim = arg(call, eo ? 3 : 2);
  int ok = 0;
  int32_t d = dim ? const_dim(dim, &ok) : 1;
  if (!dim) ok = 1;
  int32_t r = ScRank(a);
  bool array_args = (s && ScRank(s) > 0) || (boundary && ScRank(boundary) > 0);
  if (!ok || r <= 0 || d < 1 || d > r || (s && ScRank(s) > 0 && ScRank(s) != r - 1) ||
      (boundary && ScRank(boundary) > 0 && ScRank(boundary) != r - 1)) {
    ScNotHandled("CSHIFT or EOSHIFT with an array-valued or variable argument");
    return 1;
  }
  ScSA(a);
  HilTextId aext[17] = {};
  ScGetExtents(a, aext);
  if (!aext[r - d]) {
    ScNotHandled("an array expression whose extents are not known");
    return 1;
  }
  HilTextId root = array_args ? HilTextId() : split_root(call, a, s, boundary);
  if (root && ScSplitAllowed(root, r - d)) return shift_in_place(call, id, root, d);
  // Elsewhere the shift is computed into a temporary by a nest of its own,
  // split at once.
  uint32_t type = ScT(a)->TxResultType;
  HilTextId src{}, ext[17] = {};
  ScEnsureIndexVars(r);
  std::vector<HilStmtId> per_elem;
  if (ScRank(s) > 0) amount_stmts = &per_elem;
  HilTextId nc = normal_form(call, id, d, &src, ext);
  amount_stmts = nullptr;
  // The temporary's CHARACTER or derived-type elements are sized like the
  // array argument's.
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) {
    HilTextId len{};
    if (ScGetExprDataSize(a, type, &len) <= 0 && !len && type == DT_DERIVED_TYPE) {
      ScNotHandled("CSHIFT or EOSHIFT of derived-type values of unknown size");
      return 1;
    }
  }
  HilTextId T = new_temp(ext, r, type, a);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  if (!outer) return 1;
  HilTextId x = ScExpr(nc ? nc : src, sc.LoopIndexVars);
  to_rhs(x);
  HilStmtId body = eval(assign(ScCopy(T), x));
  ScAddToBody(inner, body);
  if (nc) {
    if (SC_STMT_SIDE* e = ScStmtSide(body)) {
      e->PendingSplits = 1;
      e->SplitLevels = (uint16_t)(1u << (r - d));
    }
    scsplit(body, body, r, outer, inner, ScRank(s) > 0);
    // A per-element amount made the split loop the innermost: the amount
    // is reduced at the head of the body of the loop around it, once the
    // index variables of all enclosing loops are set.
    HilStmtId around = outer;
    for (int32_t i = 0; i < r - 2; ++i) around = HilStmtId(reinterpret_cast<HilLoopStmt*>(hilStmt(around.raw()))->BodyStmts);
    HilStmtId after{};
    for (HilStmtId st : per_elem) {
      hilInsertLoopBodyStmt(st, around, after);
      after = st;
    }
  }
  replace_call(call, whole_ref(T, ext, r, OP_R_SUBSCRIPT));
  return 0;
}

int spread(HilTextId call) {
  HilTextId src = value_arg(arg(call, 0)), dim = arg(call, 1), nc = arg(call, 2);
  // A scalar SOURCE comes passed by reference too: the copies are its value.
  if (src && ScOp(src) == OP_L_TEMP && ScO(src)[0]) src = HilTextId(ScO(src)[0]);
  int ok = 0;
  int32_t d = const_dim(dim, &ok);
  int32_t r = ScRank(src);
  if (!ok || d < 1 || d > r + 1 || !nc) {
    ScNotHandled("SPREAD with a variable dimension");
    return 1;
  }
  uint32_t type = ScT(call)->TxResultType;
  HilTextId sext[17] = {};
  if (r > 0) {
    ScSA(src);
    ScGetExtents(src, sext);
  }
  // Result loop of the new dimension; the source's loop k becomes k or k + 1.
  int32_t Ls = (r + 1) - d + 1;
  HilTextId ncopies = ScNewScalarTemp(DT_LONG_INTEGER);
  HilTextId ncv = rform(nc);
  ScPlaceStmt(eval(assign(ScCopy(ncopies), ncv)));
  HilStmtId zero_fix = eval(assign(ScCopy(ncopies), hilCreateIntImm(0)));
  ScPlaceStmt(ScMakeIf(hilCreateTextV(OP_LT, DT_LONG_LOGICAL, rform(ncopies).raw(), hilCreateIntImm(0).raw()), zero_fix));
  std::vector<HilTextId> ext((size_t)r + 2);
  for (int32_t k = 1; k <= r + 1; ++k) {
    if (k == Ls) ext[(size_t)k - 1] = rform(ncopies);
    else ext[(size_t)k - 1] = sext[(k < Ls ? k : k - 1) - 1];
  }
  HilTextId T{};
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) {
    // The copies have the source's element size (a CHARACTER length known
    // only at run time is its length expression) and type.
    HilTextId len{};
    HilDictId sv = ScIsSubscript(src) || ScOp(src) == OP_L_VAL || ScOp(src) == OP_R_VAL ? HilDictId(ScO(src)[0])
                                                                                       : HilDictId();
    int32_t esize = r > 0 && sv ? ScGetDictDataSize(sv, &len) : ScGetExprDataSize(src, type, &len);
    if (esize < 0) esize = 0;
    HilVariable* v = sv ? hilVar(sv.raw()) : nullptr;
    HilDesc* vd = v ? hilDesc(v->Descriptor) : nullptr;
    uint32_t tdef = !vd ? 0 : vd->DESC_KIND == DESC_KIND_TYPEDEF ? v->Descriptor
                          : vd->DESC_KIND == DESC_KIND_ARRAY ? reinterpret_cast<HilArrayDesc*>(vd)->Typedef : 0;
    if (type == DT_DERIVED_TYPE && !tdef) tdef = ScTypedefOfExpr(src);
    if ((esize == 0 && (!len || type == DT_DERIVED_TYPE)) || (type == DT_DERIVED_TYPE && !tdef)) {
      ScNotHandled("SPREAD of values whose size is not known here");
      return 1;
    }
    if (esize == 0) {
      // The length is taken once, before the statement changes what it
      // is computed from.
      HilTextId lt = ScNewScalarTemp(DT_LONG_INTEGER);
      HilTextId lv = ScCopy(len);
      to_rhs(lv);
      ScPlaceStmt(eval(assign(ScCopy(lt), lv)));
      len = rform(lt);
    }
    uint32_t saved = sc.DerivedInfo;
    if (type == DT_DERIVED_TYPE) sc.DerivedInfo = tdef;
    ScEnsureIndexVars(r + 1);
    T = ScNewArrayTemp(ext.data(), sc.LoopIndexVars, type, esize, esize ? HilTextId() : ScCopy(len), r + 1, 1);
    sc.DerivedInfo = saved;
    HilDictId tv(ScO(T)[0]);
    ScStackTempStorage(tv);
  } else {
    T = new_temp(ext.data(), r + 1, type);
  }
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext.data(), sc.LoopIndexVars, r + 1, &outer, &inner, 1);
  std::vector<uint32_t> vars((size_t)r + 1);
  for (int32_t k = 1; k <= r; ++k) vars[(size_t)k - 1] = sc.LoopIndexVars[(k < Ls ? k : k + 1) - 1];
  HilTextId x = ScCopy(src);
  to_rhs(x);
  if (r > 0) {
    ScSA(x);
    x = ScExpr(x, vars.data());
    to_rhs(x);
  }
  ScAddToBody(inner, eval(assign(ScCopy(T), x)));
  replace_call(call, whole_ref(T, ext.data(), r + 1, OP_R_SUBSCRIPT));
  return 0;
}

}  // namespace

// Lowers the array-valued transformational call; returns 1 when it was
// left as it is (the statement is then not scalarized further).
int ScArrayTif(HilTextId call, uint32_t id) {
  switch (id) {
    case IF_F_MAXLOC: case IF_F_MINLOC: return maxloc(call, id);
    case IF_F_SHAPE: return shape(call);
    case IF_F_CSHIFT: case IF_F_EOSHIFT: return shift(call, id);
    case IF_F_SPREAD: return spread(call);
    default: break;
  }
  ScNotHandled("this transformational intrinsic");
  return 1;
}
