// Array-valued transformational intrinsics lowered into a temporary of the
// result's shape that then replaces the call: MAXLOC and MINLOC, SHAPE,
// CSHIFT and EOSHIFT along one dimension, SPREAD with a constant
// dimension.
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"

namespace {

using namespace scb;

// A new temporary of the given extents (the loops 1..r) and its element
// reference under the loop index variables.
HilTextId new_temp(const HilTextId* ext, int32_t r, uint32_t type) {
  ScEnsureIndexVars(r);
  HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, type, 0, HilTextId(), r, 1);
  HilDictId tv(ScO(T)[0]);
  if (hilVar(tv.raw())->CLASS == CLASS_STACKED) {
    if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
    ScInsertGetStorage(tv);
  }
  return T;
}

// The whole temporary as a section reference of rank r.
HilTextId whole_ref(HilTextId T, const HilTextId* ext, int32_t r, uint32_t op) { return ScWholeRef(T, ext, r, op); }

void replace_call(HilTextId call, HilTextId value) {
  SC_TEXT_SIDE* e = ScTextSide(call);
  HilTextId P(e ? e->Parent : 0);
  if (ScOp(P) == OP_CALL) ScT(value)->OpCode = ScIsSubscript(value) ? OP_L_SUBSCRIPT : OP_L_VAL;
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
  HilTextId a = value_arg(arg(call, 0)), dim = arg(call, 1), mask = value_arg(arg(call, 2));
  int ok = 0;
  int32_t d = const_dim(dim, &ok);
  int32_t r = ScRank(a);
  if (!ok || r <= 0 || (dim && r != 1) || (dim && d != 1)) {
    ScNotHandled("MAXLOC or MINLOC with a dimension of an array of rank above 1");
    return 1;
  }
  uint32_t type = ScT(a)->TxResultType;
  uint32_t rtype = ScT(call)->TxResultType;
  HilTextId best = ScNewScalarTemp(type);
  ScPlaceStmt(eval(assign(ScCopy(best), huge(type, id == IF_F_MAXLOC))));
  // The location: a scalar for DIM=1 of a vector, else one element per dimension.
  HilTextId loc_ext[1] = {hilCreateIntImm(r)};
  HilTextId T{};
  HilTextId scalar{};
  if (dim) {
    scalar = ScNewScalarTemp(rtype);
    ScPlaceStmt(eval(assign(ScCopy(scalar), hilCreateIntImm(1))));
  } else {
    HilTextId one[1] = {ScCopy(sc.ImmOneInt)};
    uint32_t onew[1] = {one[0].raw()};
    T = ScNewArrayTemp(loc_ext, onew, rtype, 0, HilTextId(), 1, 1);
    for (int32_t i = 1; i <= r; ++i) {
      HilTextId e = ScCopy(T);
      ScO(e)[4] = hilCreateIntImm(i).raw();
      ScPlaceStmt(eval(assign(e, hilCreateIntImm(1))));
    }
  }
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
  if (mask) {
    to_rhs(mask);
    HilTextId m = ScExpr(mask, sc.LoopIndexVars);
    to_rhs(m);
    cond = hilCreateTextV(OP_AND, DT_LONG_LOGICAL, m.raw(), cond.raw());
  }
  HilStmtId first = eval(assign(ScCopy(best), x));
  HilStmtId last = first;
  for (int32_t dd = 1; dd <= r; ++dd) {
    // Fortran dimension dd is driven by loop r - dd + 1.
    HilTextId idx = ScCopy(HilTextId(sc.LoopIndexVars[r - dd]));
    HilTextId e{};
    if (dim) {
      e = ScCopy(scalar);
    } else {
      e = ScCopy(T);
      ScO(e)[4] = hilCreateIntImm(dd).raw();
    }
    HilStmtId s = eval(assign(e, idx));
    hilLinkStmts(last, s);
    last = s;
  }
  ScAddToBody(inner, ScMakeIf(cond, first));
  if (dim) replace_call(call, rform(scalar));
  else replace_call(call, whole_ref(T, loc_ext, 1, OP_R_SUBSCRIPT));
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
  if (!ad || (!whole && !ScIsSubscript(a)) || (ad->Flags & HD_IS_ASSUMED_SIZE)) {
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
    for (int32_t d = 1; d <= r; ++d) extents[(size_t)d - 1] = ScCopy(ext[r - d]);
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

// CSHIFT (array, shift, dim) and EOSHIFT (array, shift, boundary, dim).
int shift(HilTextId call, uint32_t id) {
  bool eo = id == IF_F_EOSHIFT;
  HilTextId a = value_arg(arg(call, 0)), s = arg(call, 1), boundary = eo ? arg(call, 2) : HilTextId();
  HilTextId dim = arg(call, eo ? 3 : 2);
  int ok = 0;
  int32_t d = dim ? const_dim(dim, &ok) : 1;
  if (!dim) ok = 1;
  int32_t r = ScRank(a);
  if (!ok || r <= 0 || d < 1 || d > r || (s && ScRank(s) > 0) || (boundary && ScRank(boundary) > 0)) {
    ScNotHandled("CSHIFT or EOSHIFT with an array-valued or variable argument");
    return 1;
  }
  uint32_t type = ScT(a)->TxResultType;
  ScSA(a);
  HilTextId ext[17] = {};
  ScGetExtents(a, ext);
  int32_t L = r - d + 1;  // the loop of the shifted dimension
  HilTextId n = ext[L - 1];
  // The shift amount, evaluated once before the loops.
  HilTextId amount = ScNewScalarTemp(DT_LONG_INTEGER);
  HilTextId sv = s ? rform(s) : hilCreateIntImm(0);
  if (ScT(sv)->TxResultType != DT_LONG_INTEGER) sv = hilConvertTo(sv, DT_LONG_INTEGER);
  if (!eo) {
    // t = MOD(s, n); IF (t < 0) t = t + n
    ScPlaceStmt(eval(assign(ScCopy(amount), hilCreateTextV(OP_MOD, DT_LONG_INTEGER, sv.raw(), ScCopy(n).raw()))));
    HilStmtId fix = eval(assign(ScCopy(amount), hilCreateBinary(OP_ADD, DT_LONG_INTEGER, rform(amount), ScCopy(n))));
    ScPlaceStmt(ScMakeIf(hilCreateTextV(OP_LT, DT_LONG_LOGICAL, rform(amount).raw(), hilCreateIntImm(0).raw()), fix));
  } else {
    ScPlaceStmt(eval(assign(ScCopy(amount), sv)));
  }
  HilTextId T = new_temp(ext, r, type);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  // The source element's index along the shifted loop.
  std::vector<uint32_t> vars(sc.LoopIndexVars, sc.LoopIndexVars + r);
  HilTextId J(sc.LoopIndexVars[L - 1]);
  HilTextId moved = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, ScCopy(J), rform(amount));
  if (!eo) {
    // MOD(J + t - 1, n) + 1
    HilTextId m = hilCreateTextV(OP_MOD, DT_LONG_INTEGER,
                                 hilCreateBinary(OP_SUB, DT_LONG_INTEGER, moved, hilCreateIntImm(1)).raw(),
                                 ScCopy(n).raw());
    moved = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, m, hilCreateIntImm(1));
  }
  vars[(size_t)L - 1] = moved.raw();
  HilTextId src = ScCopy(a);
  to_rhs(src);
  ScSA(src);
  HilTextId x = ScExpr(src, vars.data());
  to_rhs(x);
  if (!eo) {
    ScAddToBody(inner, eval(assign(ScCopy(T), x)));
  } else {
    HilTextId b = boundary ? rform(boundary) : ScZeroOfType(type);
    ScAddToBody(inner, eval(assign(ScCopy(T), b)));
    HilTextId in_lo = hilCreateTextV(OP_GE, DT_LONG_LOGICAL, ScCopy(moved).raw(), hilCreateIntImm(1).raw());
    HilTextId in_hi = hilCreateTextV(OP_LE, DT_LONG_LOGICAL, ScCopy(moved).raw(), ScCopy(n).raw());
    HilTextId cond = hilCreateTextV(OP_AND, DT_LONG_LOGICAL, in_lo.raw(), in_hi.raw());
    ScAddToBody(inner, ScMakeIf(cond, eval(assign(ScCopy(T), x))));
  }
  replace_call(call, whole_ref(T, ext, r, OP_R_SUBSCRIPT));
  return 0;
}

int spread(HilTextId call) {
  HilTextId src = value_arg(arg(call, 0)), dim = arg(call, 1), nc = arg(call, 2);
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
  HilTextId T = new_temp(ext.data(), r + 1, type);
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
