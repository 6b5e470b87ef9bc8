// Reductions as loops (SUM, PRODUCT, MAXVAL, MINVAL, COUNT, ANY, ALL of a
// whole array, with or without a mask), the array inquiries SIZE, LBOUND
// and UBOUND at compile time, and the element count of a SIZE call.
#include <cfloat>
#include <cstring>
#include <vector>

#include "hil/hilcopy.h"
#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"
#include "hil/scsize.h"

HilStmtId ScMakeIf(HilTextId cond, HilStmtId body) {
  HilStmtId f = hilCreateIfFlow(cond, body, HilStmtId());
  hilStmt(f.raw())->SRC_KIND = SRC_KIND_F_IF_LOGICAL;
  HilStmtId last = body;
  while (hilStmt(last.raw())->StNext) last = HilStmtId(hilStmt(last.raw())->StNext);
  hilLinkStmts(last, hilCreateLeaveFlow(f, 0));
  return f;
}

namespace {

HilTextId rv(HilTextId lval) {
  HilTextId r = ScCopy(lval);
  ScT(r)->OpCode = ScIsSubscript(r) ? OP_R_SUBSCRIPT : OP_R_VAL;
  return r;
}

HilTextId assign(HilTextId l, HilTextId r) {
  HilTextId a = hilCreateTextV(OP_ASSIGN, ScT(l)->TxResultType, l.raw(), r.raw());
  return a;
}

// The number of the largest magnitude of a type, negative when `neg`: the
// largest finite value of a real type, negated; for an integer type HUGE,
// or the most negative integer (-HUGE - 1), as the run-time library's
// MAXVAL of no elements gives.
HilTextId huge_of(uint32_t type, bool neg) {
  switch (type) {
    case DT_BYTE_INTEGER: return ScNewImmediate(neg ? -128 : 127, type);
    case DT_SHORT_INTEGER: return ScNewImmediate(neg ? -32768 : 32767, type);
    case DT_LONG_INTEGER: return ScNewImmediate(neg ? INT32_MIN : 2147483647, type);
    default: break;
  }
  uint8_t bytes[16] = {};
  uint32_t size = hilTypeSize[type];
  if (size == 4) {
    float f = neg ? -FLT_MAX : FLT_MAX;
    memcpy(bytes, &f, 4);
  } else {
    double d = neg ? -DBL_MAX : DBL_MAX;
    memcpy(bytes, &d, 8);
    size = 8;
  }
  HilDictId lit = hilFindOrCreateLiteral(type, size, HilNameId(), bytes);
  return ScRef(OP_R_VAL, lit, type);
}

using scb::arg;
using scb::to_rhs;
using scb::value_arg;

void put_result(HilTextId call, HilTextId value) {
  if (!ScReplaceInParent(call, value)) sc_root_repl = value;
}

}  // namespace

namespace {

HilTextId init_value(uint32_t id, uint32_t type) {
  switch (id) {
    case IF_F_SUM: case IF_F_COUNT: return ScZeroOfType(type);
    case IF_F_PRODUCT: return ScOneOfType(type);
    case IF_F_MAXVAL: return huge_of(type, true);
    case IF_F_MINVAL: return huge_of(type, false);
    case IF_F_ANY: return ScNewImmediate(0, type);
    default: return ScNewImmediate(1, type);
  }
}

// The statement that folds element x (and the mask element m) into the
// target element: t = t + x, IF (x > t) t = x, IF (x) t = t + 1, ...
HilStmtId fold_stmt(uint32_t id, uint32_t type, HilTextId target, HilTextId x, HilTextId m) {
  HilTextId value{}, cond{};
  switch (id) {
    case IF_F_SUM: value = hilCreateTextV(OP_ADD, type, rv(target).raw(), x.raw()); break;
    case IF_F_PRODUCT: value = hilCreateTextV(OP_MUL, type, rv(target).raw(), x.raw()); break;
    case IF_F_MAXVAL:
    case IF_F_MINVAL:
      cond = hilCreateTextV(id == IF_F_MAXVAL ? OP_GT : OP_LT, DT_LONG_LOGICAL, ScCopy(x).raw(), rv(target).raw());
      value = x;
      break;
    case IF_F_ANY: value = hilCreateTextV(OP_OR, type, rv(target).raw(), x.raw()); break;
    case IF_F_ALL: value = hilCreateTextV(OP_AND, type, rv(target).raw(), x.raw()); break;
    default:
      value = hilCreateTextV(OP_ADD, type, rv(target).raw(), ScOneOfType(type).raw());
      cond = x;
      break;
  }
  if (m) cond = cond ? hilCreateTextV(OP_AND, ScT(m)->TxResultType, m.raw(), cond.raw()) : m;
  HilStmtId body = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(ScCopy(target), value));
  if (cond) body = ScMakeIf(cond, body);
  return body;
}


// A reduction along dimension d of a rank-r argument: along the first
// dimension the result's loops outside, the reduced dimension's loop
// innermost; along another, a nest that clears the result and one that
// walks the array in storage order.  Into the left side of
// the assignment when the call is its whole right side (returns 1, the
// statement consumed), else into a temporary that replaces the call.
// The reduction's update statement: the element of the array (and of
// the mask) under the loop index variables folded into target.
HilStmtId element_update(uint32_t id, uint32_t type, HilTextId target, HilTextId a, HilTextId mask) {
  to_rhs(a);
  HilTextId x = ScExpr(a, sc.LoopIndexVars);
  to_rhs(x);
  HilTextId m{};
  if (mask) {
    to_rhs(mask);
    m = ScExpr(mask, sc.LoopIndexVars);
    to_rhs(m);
  }
  return fold_stmt(id, type, target, x, m);
}

int replace_with_temp(HilTextId call, HilTextId target, const HilTextId* ext, int32_t r);

int reduce_dim(HilTextId call, uint32_t id, HilTextId a, HilTextId mask, int32_t d) {
  int32_t r = ScRank(a);
  uint32_t type = ScT(call)->TxResultType;
  ScSA(a);
  if (mask) ScSA(mask);
  int32_t red = r - d + 1;  // the loop of the reduced dimension
  std::vector<int32_t> order;
  for (int32_t L = 1; L <= r; ++L)
    if (L != red) order.push_back(L);
  order.push_back(red);
  ScSAPermute(a, order.data(), r);
  if (mask) ScSAPermute(mask, order.data(), r);
  HilTextId ext[17] = {};
  ScGetExtents(a, ext);
  ScEnsureIndexVars(r);
  SC_TEXT_SIDE* side = ScTextSide(call);
  HilTextId P(side ? side->Parent : 0);
  bool whole_rhs = ScOp(P) == OP_ASSIGN && side->Slot == 1 && ScTextSide(P) && !ScTextSide(P)->Parent &&
                   hilStmt(sc.CurStmt.raw())->STMT_KIND == STMT_KIND_EVAL &&
                   reinterpret_cast<HilEvalStmt*>(hilStmt(sc.CurStmt.raw()))->EvalExpr == P.raw();
  HilTextId L = whole_rhs ? HilTextId(ScO(P)[0]) : HilTextId();
  if (whole_rhs && (!ScIsSubscript(L) || ScRank(L) != r - 1 || ScO(L)[1] || ScMentions(a, ScO(L)[0]) ||
                    ScMentions(mask, ScO(L)[0]) || ScT(L)->TxResultType != type))
    whole_rhs = false;
  HilTextId target{};
  if (whole_rhs) {
    ScSA(L);
    target = ScExpr(L, sc.LoopIndexVars);
  } else {
    target = ScNewArrayTemp(ext, sc.LoopIndexVars, type, 0, HilTextId(), r - 1, 1);
    HilDictId tv(ScO(target)[0]);
    ScStackTempStorage(tv);
  }
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r - 1, &outer, &inner, 1);
  ScAddToBody(inner, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(ScCopy(target), init_value(id, type))));
  if (red != r) {
    // Along a dimension other than the first: the result set to the
    // initial value first, then a second nest walks the array in storage
    // order (the reduced loop where its dimension stands, the first
    // dimension innermost), folding each element into its result
    // element.  Every result element still sees its elements in the order
    // of the reduced index, so the result is the same as one element at
    // a time, but the walk reads whole columns.
    HilTextId e2[17] = {};
    uint32_t v2[17] = {};
    int32_t k = 0;
    for (int32_t i = 0; i < red - 1; ++i) e2[k] = ext[i], v2[k++] = sc.LoopIndexVars[i];
    e2[k] = ext[r - 1], v2[k++] = sc.LoopIndexVars[r - 1];
    for (int32_t i = red - 1; i < r - 1; ++i) e2[k] = ext[i], v2[k++] = sc.LoopIndexVars[i];
    HilStmtId wouter{}, winner{};
    ScMakeLoopNest(e2, v2, r, &wouter, &winner, 1);
    if (!wouter) return 1;
    ScAddToBody(winner, element_update(id, type, target, a, mask));
    ScMarkReduction(wouter, 0, call);
    if (outer && (id == IF_F_SUM || id == IF_F_PRODUCT || whole_rhs)) ScMarkReduction(outer, 0, call);
    sc.Changed = 1;
    if (whole_rhs) {
      if (GetCurrStmt() == sc.CurStmt && !sc.Nested) DeleteCurrStmt();
      return 1;
    }
    return replace_with_temp(call, target, ext, r);
  }
  HilStmtId rl{}, rl_inner{};
  ScMakeLoopNest(ext + (r - 1), sc.LoopIndexVars + (r - 1), 1, &rl, &rl_inner, 0);
  ScAddToBody(inner, rl);
  HilStmtId upd = element_update(id, type, target, a, mask);
  ScAddToBody(rl, upd);
  // The reduction's marks in the Analyzer's statement records: with DIM
  // the innermost loop, the outermost one holding the call.
  bool sum_or_product = id == IF_F_SUM || id == IF_F_PRODUCT;
  if (sum_or_product) {
    ScMarkReduction(upd, 1);
    ScMarkReduction(rl, 1);
  }
  if (sum_or_product || whole_rhs) ScMarkReduction(outer ? outer : rl, 0, call);
  sc.Changed = 1;
  if (whole_rhs) {
    if (GetCurrStmt() == sc.CurStmt && !sc.Nested) DeleteCurrStmt();
    return 1;
  }
  return replace_with_temp(call, target, ext, r);
}

// The call becomes the temporary (of rank r - 1) as a whole section.
int replace_with_temp(HilTextId call, HilTextId target, const HilTextId* ext, int32_t r) {
  uint32_t type = ScT(call)->TxResultType;
  HilTextId tv(ScO(target)[0]);
  HilTextId ref = hilCreateText((uint32_t)(r - 1), OP_R_SUBSCRIPT);
  ScO(ref)[0] = tv.raw();
  ScT(ref)->TxResultType = (uint8_t)type;
  ScT(ref)->TxResultRank = (int8_t)(r - 1);
  for (int32_t i = 0; i < r - 1; ++i) {
    HilTextId sct = hilCreateText(0, OP_SECTION);
    ScO(sct)[0] = ScCopy(ext[i]).raw();
    ScO(sct)[1] = ScCopy(sc.ImmOneInt).raw();
    ScO(sct)[2] = ScCopy(ext[i]).raw();
    ScO(sct)[3] = ScCopy(sc.ImmOneInt).raw();
    ScO(ref)[4 + i] = sct.raw();
  }
  ScRefreshLinks(ref);
  put_result(call, ref);
  return 0;
}

}  // namespace

int ScRed(HilTextId call) {
  uint32_t id = ScGetIntrinsicId(call);
  bool maskfirst = id == IF_F_COUNT || id == IF_F_ANY || id == IF_F_ALL;
  bool simple = id == IF_F_SUM || id == IF_F_PRODUCT || id == IF_F_MAXVAL || id == IF_F_MINVAL || maskfirst;
  HilTextId a = arg(call, 0);
  HilTextId dim = arg(call, 1);
  HilTextId mask = maskfirst ? HilTextId() : arg(call, 2);
  a = value_arg(a);
  mask = value_arg(mask);
  // A scalar MASK comes passed by reference too: the loops test its value.
  if (mask && ScOp(mask) == OP_L_TEMP && ScO(mask)[0]) mask = HilTextId(ScO(mask)[0]);
  if (simple && a && dim && ScRank(a) > 1 && ScRank(call) == ScRank(a) - 1) {
    int k = 0;
    int32_t d = ScConst(dim, &k);
    if (k && d >= 1 && d <= ScRank(a)) return reduce_dim(call, id, a, mask, d);
  }
  if (!simple || !a || ScRank(a) <= 0 || (dim && ScRank(a) != 1) || ScRank(call) > 0) {
    ScNotHandled("this transformational intrinsic");
    return 1;
  }
  uint32_t type = ScT(call)->TxResultType;
  HilTextId t = ScNewScalarTemp(type);
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(ScCopy(t), init_value(id, type))));
  ScSA(a);
  if (mask) ScSA(mask);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(a, ext);
  ScEnsureIndexVars(r);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  HilStmtId upd = element_update(id, type, t, a, mask);
  ScAddToBody(inner, upd);
  // Without DIM every loop of a SUM or PRODUCT nest is a reduction loop.
  if (id == IF_F_SUM || id == IF_F_PRODUCT) {
    ScMarkReduction(upd, 1);
    for (HilStmtId l = outer; l && hilStmt(l.raw())->STMT_KIND == STMT_KIND_LOOP;) {
      ScMarkReduction(l, 1);
      HilStmtId first(reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()))->BodyStmts);
      l = first;
    }
  }
  sc.Changed = 1;
  put_result(call, rv(t));
  return 0;
}

namespace {

// A component array named without subscripts (S%C, P%C through a pointer):
// the translation into HIL gives it a subscript of the declared bounds and
// marks it by the word after its subscripts, 1 for a whole array.  Only the
// program's own items carry that word; one with a section per dimension of
// the component is then read like a variable.  The structure must be a
// scalar: with an array of structures (S%C) the rank comes from S and the
// reference is a section.
bool whole_component(HilTextId x) {
  if (!ScIsSubscript(x) || x.raw() >= sc.ProgramTextLimit) return false;
  HilVariable* g = hilVar(ScO(x)[0]);
  HilDict* owner = g ? hilDict(g->Owner) : nullptr;
  if (!owner || owner->DictKind != DICT_KIND_VARIABLE || owner->DictRank != 0) return false;
  HilArrayDesc* ad = ScArrayDesc(HilDictId(ScO(x)[0]));
  uint32_t n = ScO(x)[3];
  if (!ad || (int32_t)n != ad->Rank || ScRank(x) != ad->Rank) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (ScOp(HilTextId(ScO(x)[4 + i])) != OP_SECTION) return false;
  return ScO(x)[4 + n] == 1;
}

bool whole_ref(HilTextId x) {
  uint32_t op = ScOp(x);
  return op == OP_L_VAL || op == OP_R_VAL || ScIsWholeArrayRef(x) || whole_component(x);
}

bool whole_ref_or_indirect(HilTextId x) {
  uint32_t op = ScOp(x);
  return whole_ref(x) || op == OP_L_INDIRECT || op == OP_R_INDIRECT;
}

// The extent of dimension d (1-based) of an array-valued argument.
HilTextId dim_extent(HilTextId x, int32_t d) {
  HilDictId v(ScO(x)[0]);
  HilArrayDesc* ad = ScArrayDesc(v);
  if (whole_ref(x)) {
    if (!ad || d < 1 || d > ad->Rank) return HilTextId();
    HilBoundItem b = hilBoundItems(ad)[ad->Rank - d];
    HilTextId e(b.Extent);
    if (!e && b.LowerBound && b.UpperBound)  // no extent item: from the bounds
      return hilTripCount(ScCopy(HilTextId(b.LowerBound)), ScCopy(HilTextId(b.UpperBound)), hilCreateIntImm(1));
    return e ? ScCopy(e) : HilTextId();
  }
  // A section, or an array expression (X + 1, a temporary that holds a
  // function's result): the extents its shape analysis gives.
  if (!ScIsSubscript(x) && ScRank(x) <= 0) return HilTextId();
  ScSA(x);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(x, ext);
  if (d < 1 || d > r) return HilTextId();
  return ScExtentValue(ext[r - d]);
}

// The product of X's extents along its RANK dimensions, or none when one
// of them is not known.  A zero extent makes the product the constant 0
// (the folding product of HIL stands for a zero by no item at all).
HilTextId extent_product(HilTextId x, int32_t rank) {
  HilTextId result{};
  bool zero = false;
  for (int32_t i = 1; i <= rank; ++i) {
    HilTextId e = dim_extent(x, i);
    if (!e) return HilTextId();
    int k = 0;
    if (ScConst(e, &k) == 0 && k) zero = true;
    result = i == 1 ? e : hilCreateBinary(OP_MUL, DT_LONG_INTEGER, result, e);
  }
  return zero ? hilCreateIntImm(0) : result;
}

// LBOUND or UBOUND of dimension d as an expression: the descriptor's bound
// of a whole array of known shape, 1 and the extent for a section, and a
// call with that DIM for an array whose bounds exist only at run time
// (Code Augmentation reads those from the descriptor).
HilTextId bound_of(HilTextId x, uint32_t id, int32_t d, bool runtime, uint32_t type) {
  if (runtime) {
    HilTextId args[2] = {ScCopy(x), hilCreateIntImm(d)};
    return ScIntrinsicCall(id, type, args, 2);
  }
  if (whole_ref(x)) {
    HilArrayDesc* ad = ScArrayDesc(HilDictId(ScO(x)[0]));
    if (!ad || d < 1 || d > ad->Rank) return HilTextId();
    HilBoundItem b = hilBoundItems(ad)[ad->Rank - d];
    return ScCopy(HilTextId(id == IF_F_LBOUND ? b.LowerBound : b.UpperBound));
  }
  if (id == IF_F_LBOUND) return ScCopy(sc.ImmOneInt);
  return dim_extent(x, d);
}

// LBOUND or UBOUND without DIM: a rank-1 temporary with one element per
// dimension, filled last dimension first before the statement, replaces
// the call.
bool bound_vector(HilTextId call, uint32_t id, HilTextId x, int32_t rank, bool runtime) {
  uint32_t type = ScT(call)->TxResultType;
  std::vector<HilTextId> values((size_t)rank);
  for (int32_t d = 1; d <= rank; ++d) {
    values[(size_t)d - 1] = bound_of(x, id, d, runtime, type);
    if (!values[(size_t)d - 1]) {
      ScNotHandled("an array inquiry whose value is not known here");
      return false;
    }
  }
  HilTextId ext[1] = {hilCreateIntImm(rank)};
  uint32_t one[1] = {ScCopy(sc.ImmOneInt).raw()};
  HilTextId T = ScNewArrayTemp(ext, one, type, 0, HilTextId(), 1, 1);
  for (int32_t d = rank; d >= 1; --d) {
    HilTextId e = ScCopy(T);
    ScO(e)[4] = hilCreateIntImm(d).raw();
    ScPlaceStmt(scb::eval(scb::assign(e, values[(size_t)d - 1])));
  }
  HilTextId whole = ScWholeRef(T, ext, 1, OP_R_SUBSCRIPT);
  SC_TEXT_SIDE* side = ScTextSide(call);
  if (side && ScPassesByReference(HilTextId(side->Parent))) ScT(whole)->OpCode = OP_L_SUBSCRIPT;
  put_result(call, whole);
  sc.Changed = 1;
  sc.InquirySeen = 1;
  return true;
}

// SIZE, LBOUND or UBOUND of an array expression of rank r.
bool expr_inquiry(HilTextId call, uint32_t id, HilTextId x, HilTextId dim) {
  int32_t rank = ScRank(x);
  int k = 0;
  int32_t d = dim ? ScConst(dim, &k) : 0;
  // Of a rank-1 argument DIM can only be 1.
  if (dim && !k && rank == 1) d = 1, k = 1;
  if (dim && !k) {
    ScNotHandled("an array inquiry with a variable dimension");
    return false;
  }
  if (!dim && id != IF_F_SIZE) return bound_vector(call, id, x, rank, false);
  HilTextId result{};
  if (id == IF_F_LBOUND) {
    result = ScCopy(sc.ImmOneInt);
  } else if (dim) {
    result = dim_extent(x, d);
  } else {
    result = extent_product(x, rank);
  }
  if (!result) {
    ScNotHandled("an array inquiry whose value is not known here");
    return false;
  }
  if (ScT(result)->TxResultType != ScT(call)->TxResultType) result = hilConvertTo(result, ScT(call)->TxResultType);
  put_result(call, result);
  sc.InquirySeen = 1;
  return true;
}

}  // namespace

bool ScInquiry(HilTextId call, uint32_t id) {
  HilTextId x = arg(call, 0);
  HilTextId dim = arg(call, 1);
  HilDictId v = x ? HilDictId(ScO(x)[0]) : HilDictId();
  HilArrayDesc* ad = ScArrayDesc(v);
  // An allocatable, pointer or assumed-shape array has its bounds only at
  // run time: SIZE
  // is computed into a temporary before the statement, LBOUND and UBOUND
  // stay for Code Augmentation.
  HilDict* xd = x ? hilDict(ScO(x)[0]) : nullptr;
  if (xd && xd->DictKind == DICT_KIND_VARIABLE && xd->DictType == DT_POINTER &&
      hilDict(reinterpret_cast<HilVariable*>(xd)->ShadowVar))
    xd = hilDict(reinterpret_cast<HilVariable*>(xd)->ShadowVar);
  bool through_ptr = x && (ScOp(x) == OP_L_INDIRECT || ScOp(x) == OP_R_INDIRECT || (ScIsSubscript(x) && ScO(x)[1]));
  // So has a pointer component of an element of an array of structures
  // (A(K)%MEM), which comes as the element of the component's pointers.
  HilDict* pd0 = x ? hilDict(ScO(x)[0]) : nullptr;
  bool pointer_element = x && ScIsSubscript(x) && ScRank(x) == 0 && pd0 && pd0->DictKind == DICT_KIND_VARIABLE &&
                         pd0->DictType == DT_POINTER && xd != pd0 && xd->DictRank > 0;
  if ((whole_ref_or_indirect(x) || pointer_element) && xd && xd->DictKind == DICT_KIND_VARIABLE && xd->DictSize == 0 &&
      !(ad && (ad->Flags & HD_IS_ASSUMED_SIZE))) {
    if (xd->DictRank > 0 && reinterpret_cast<HilVariable*>(xd)->CLASS == CLASS_DUMMY_ARG && id == IF_F_SIZE)
      sc.DummySizeSeen = 1;
    if (id == IF_F_SIZE) ScTempForExpr(call, 0);
    if (!dim && id != IF_F_SIZE && id != IF_F_SHAPE) {
      int32_t r = xd->DictRank > 0 ? xd->DictRank : ScRank(x);
      return bound_vector(call, id, x, r, true);
    }
    return true;
  }
  // Through a pointer, a component of fixed shape has its declared bounds:
  // read like a variable when whole, like a section otherwise.
  bool fixed_through_ptr = through_ptr && ScIsSubscript(x) && xd && xd->DictSize > 0;
  // An array expression, or a section of a temporary the Scalarizer made:
  // its bounds are 1 and its extents, its size their product.
  uint32_t xop = ScOp(x);
  bool reference = whole_ref_or_indirect(x) || xop == OP_L_SUBSTRING || xop == OP_R_SUBSTRING ||
                   (ScIsSubscript(x) && ad);
  if (x && ScRank(x) > 0 && !reference && !through_ptr) return expr_inquiry(call, id, x, dim);
  // A temporary grown at run time (a constructor whose size was only
  // estimated) is reached through its pointer; its section has the
  // extent of the values stored, its bounds are 1 and that extent.
  if (through_ptr && ScIsSubscript(x) && ScRank(x) > 0 && xd && xd->DictKind == DICT_KIND_VARIABLE &&
      (reinterpret_cast<HilVariable*>(xd)->Flags & HV_IsCompilerTemp) &&
      reinterpret_cast<HilVariable*>(xd)->CLASS == CLASS_SHADOW) {
    bool sections = true;
    for (uint32_t p = 0; p < ScNumSubs(x); ++p)
      sections = sections && ScOp(ScSub(x, p)) == OP_SECTION && ScO(ScSub(x, p))[0];
    if (sections) return expr_inquiry(call, id, x, dim);
  }
  // A section of a pointer's target (Q(2:), PS%P(:, J)): like any section,
  // its bounds are 1 and its extents, which its triplets give (an omitted
  // bound is the target's, read from the descriptor).  A vector subscript
  // stays refused.
  if (through_ptr && !fixed_through_ptr && ScIsSubscript(x) && ScRank(x) > 0) {
    bool known = true;
    for (uint32_t p = 0; p < ScNumSubs(x); ++p) {
      HilTextId sub = ScSub(x, p);
      known = known && (ScOp(sub) == OP_SECTION || ScRank(sub) == 0);
    }
    if (known) return expr_inquiry(call, id, x, dim);
  }
  if (!x || !ad || (through_ptr && !fixed_through_ptr)) {
    ScNotHandled("an array inquiry of this argument");
    return false;
  }
  HilVariable* var = hilVar(v.raw());
  if (var->CLASS == CLASS_DUMMY_ARG && id == IF_F_SIZE) sc.DummySizeSeen = 1;
  // A section of an assumed-size array has its extents; the whole array
  // has its declared bounds except the last upper bound, which SIZE and
  // UBOUND of the last dimension would need.
  if ((ad->Flags & HD_IS_ASSUMED_SIZE) && whole_ref(x)) {
    int kd = 0;
    int32_t dd = dim ? ScConst(dim, &kd) : 0;
    if (!(id == IF_F_LBOUND && dim && kd) && !(dim && kd && dd >= 1 && dd < ad->Rank)) {
      ScNotHandled("an array inquiry of an assumed-size array");
      return false;
    }
  }
  int32_t rank = whole_ref(x) ? ad->Rank : ScRank(x);
  HilTextId result{};
  int k = 0;
  int32_t d = dim ? ScConst(dim, &k) : 0;
  // Of a rank-1 argument DIM can only be 1.
  if (dim && !k && rank == 1) d = 1, k = 1;
  if (dim && !k) {
    ScNotHandled("an array inquiry with a variable dimension");
    return false;
  }
  if (!dim && (id == IF_F_LBOUND || id == IF_F_UBOUND)) return bound_vector(call, id, x, rank, false);
  if (id == IF_F_SHAPE) {
    ScNotHandled("an array-valued array inquiry");
    return false;
  }
  if (id == IF_F_SIZE) {
    if (dim) {
      result = dim_extent(x, d);
    } else {
      result = extent_product(x, rank);
    }
  } else if (id == IF_F_LBOUND) {
    if (whole_ref(x)) {
      ad = ScArrayDesc(v);
      if (d >= 1 && d <= ad->Rank) result = ScCopy(HilTextId(hilBoundItems(ad)[ad->Rank - d].LowerBound));
    } else {
      result = ScCopy(sc.ImmOneInt);
    }
  } else {
    if (whole_ref(x)) {
      ad = ScArrayDesc(v);
      if (d >= 1 && d <= ad->Rank) result = ScCopy(HilTextId(hilBoundItems(ad)[ad->Rank - d].UpperBound));
    } else {
      result = dim_extent(x, d);
    }
  }
  if (!result) {
    ScNotHandled("an array inquiry whose value is not known here");
    return false;
  }
  if (ScT(result)->TxResultType != ScT(call)->TxResultType)
    result = hilConvertTo(result, ScT(call)->TxResultType);
  put_result(call, result);
  sc.InquirySeen = 1;
  return true;
}

HilTextId ScMakeSizeCall(HilTextId ref) {
  HilTextId args[2] = {ref, HilTextId()};
  return ScIntrinsicCall(IF_F_SIZE, DT_LONG_INTEGER, args, 2);
}

HilTextId ScSize(HilTextId size_call) {
  HilTextId x = arg(size_call, 0);
  if (!x) return ScCopy(sc.ImmZeroInt);
  HilTextId result{};
  int32_t rank = whole_ref(x) && ScArrayDesc(HilDictId(ScO(x)[0])) ? ScArrayDesc(HilDictId(ScO(x)[0]))->Rank
                                                                    : ScRank(x);
  for (int32_t i = 1; i <= rank; ++i) {
    HilTextId e = dim_extent(x, i);
    if (!e) return HilTextId();
    result = i == 1 ? e : hilCreateBinary(OP_MUL, DT_LONG_INTEGER, result, e);
  }
  return result ? result : ScCopy(sc.ImmZeroInt);
}

int ScIsTempNeededForArg(HilTextId a, HilTextId, int* copy_back) {
  *copy_back = 1;
  // A section is passed in place when it is contiguous: unit steps, and
  // every dimension but the last spanning the whole declared extent.
  if (!ScIsSubscript(a) || ScO(a)[1]) return 1;
  HilDictId v(ScO(a)[0]);
  HilArrayDesc* ad = ScArrayDesc(v);
  if (!ad || (int32_t)ScNumSubs(a) != ad->Rank) return 1;
  bool partial_seen = false;
  for (int32_t p = ad->Rank - 1; p >= 0; --p) {
    HilTextId s = ScSub(a, (uint32_t)p);
    ad = ScArrayDesc(v);
    if (ScOp(s) != OP_SECTION) {
      if (ScRank(s) > 0) return 1;
      partial_seen = true;
      continue;
    }
    int k = 0;
    if (ScConst(HilTextId(ScO(s)[3]), &k) != 1 || !k) return 1;
    if (partial_seen) return 1;
    bool full = hilTxEqual(HilTextId(ScO(s)[0]), HilTextId(hilBoundItems(ad)[p].Extent)) &&
                hilTxEqual(HilTextId(ScO(s)[1]), HilTextId(hilBoundItems(ad)[p].LowerBound));
    if (!full) partial_seen = true;
  }
  return 0;
}

namespace {

// The temporaries' mode of the current request (see ScTempForExpr).
int temp_mode = 0;

// The k-th actual argument of a call, looked through an OP_L_TEMP.
HilTextId actual_arg(HilTextId call, uint32_t k) {
  HilTextId a = arg(call, k);
  if (a && ScOp(a) == OP_L_TEMP) a = HilTextId(ScO(a)[0]);
  return a;
}

// Position of a dummy argument in the callee's argument list, or -1.
int32_t dummy_position(HilProcDesc* pd, uint32_t var) {
  if (!pd || !var) return -1;
  for (uint32_t k = 0; k < pd->NumArgs; ++k)
    if (hilArgList(pd)[k].Argument == var) return (int32_t)k;
  return -1;
}

// A copy of x, an expression of the callee's interface, with every dummy
// argument replaced by the call's actual argument; SIZE of a dummy becomes
// the extent of the actual.  A null result when it cannot be done here.
// Set while the arguments of TRANSFER in SIZE(TRANSFER(S, MOLD)) are
// substituted: there an assumed-shape dummy may stand for its actual
// array, whose shape it has (only the size in bytes is asked for).
bool transfer_operands = false;

HilTextId subst_actuals(HilTextId x, HilProcDesc* pd, HilTextId call) {
  if (!x) return x;
  uint32_t op = ScOp(x);
  if (op == OP_L_TEMP) return subst_actuals(HilTextId(ScO(x)[0]), pd, call);
  if (op == OP_L_VAL || op == OP_R_VAL) {
    int32_t k = dummy_position(pd, ScO(x)[0]);
    if (k < 0) return ScCopy(x);
    HilTextId a = actual_arg(call, (uint32_t)k);
    HilArrayDesc* dad = ScArrayDesc(HilDictId(ScO(x)[0]));
    bool same_shape = transfer_operands && dad && (dad->Flags & HD_IS_ASSUMED_SHAPE) && ScRank(a) == dad->Rank;
    if (!a || (ScRank(a) > 0 && !same_shape)) return HilTextId();
    HilTextId c = ScCopy(a);
    if (op == OP_R_VAL) to_rhs(c);
    return c;
  }
  if (op == OP_INTRINSIC && ScGetIntrinsicId(x) == IF_F_LEN) {
    // LEN of an array dummy: the element length of the actual array.
    HilTextId d = arg(x, 0);
    if (d && ScOp(d) == OP_L_TEMP) d = HilTextId(ScO(d)[0]);
    uint32_t dop = d ? ScOp(d) : 0;
    int32_t k = (dop == OP_L_VAL || dop == OP_R_VAL) ? dummy_position(pd, ScO(d)[0]) : -1;
    HilTextId a = k >= 0 ? actual_arg(call, (uint32_t)k) : HilTextId();
    if (a && ScRank(a) > 0 && ScT(a)->TxResultType == DT_FORTRAN_CHARACTER) {
      HilTextId text{};
      int32_t n = ScGetExprDataSize(a, DT_FORTRAN_CHARACTER, &text);
      if (n > 0) return ScNewImmediate(n, DT_LONG_INTEGER);
      return text ? ScCopy(text) : HilTextId();
    }
    // LEN of a pointer dummy names its target through the pointer: the
    // length of the actual pointer's target (the dummy's own assumed
    // length would stand for itself).
    HilTextId p = (dop == OP_R_INDIRECT || dop == OP_L_INDIRECT) ? HilTextId(ScO(d)[1]) : HilTextId();
    uint32_t pop = p ? ScOp(p) : 0;
    int32_t pk = (pop == OP_L_VAL || pop == OP_R_VAL) ? dummy_position(pd, ScO(p)[0]) : -1;
    HilTextId pa = pk >= 0 ? actual_arg(call, (uint32_t)pk) : HilTextId();
    if (pk >= 0) {
      if (!pa || ScT(pa)->TxResultType != DT_FORTRAN_CHARACTER) return HilTextId();
      HilTextId text{};
      int32_t n = ScGetExprDataSize(pa, DT_FORTRAN_CHARACTER, &text);
      if (n >= 0) return ScNewImmediate(n, DT_LONG_INTEGER);
      return text ? ScCopy(text) : HilTextId();
    }
  }
  // An element of an array dummy of lower bounds 1: the element of the
  // actual that it is associated with, when the actual is a whole array or
  // a section of stride 1 (a dummy of rank 2 or more must be assumed-shape,
  // so that the shapes agree).
  if ((op == OP_R_SUBSCRIPT || op == OP_L_SUBSCRIPT) && dummy_position(pd, ScO(x)[0]) >= 0) {
    HilTextId a = actual_arg(call, (uint32_t)dummy_position(pd, ScO(x)[0]));
    if (!a || ScO(x)[1] || whole_component(a)) return HilTextId();
    HilDictId av(ScO(a)[0]), dv(ScO(x)[0]);
    HilVariable* avar = hilVar(av.raw());
    HilArrayDesc* aad = ScArrayDesc(av);
    HilArrayDesc* dad = ScArrayDesc(dv);
    if (!avar || avar->h.DictType == DT_POINTER || !aad || !dad || aad->Rank != dad->Rank ||
        (dad->Rank > 1 && !(dad->Flags & HD_IS_ASSUMED_SHAPE)) || ScNumSubs(x) != (uint32_t)dad->Rank)
      return HilTextId();
    for (int32_t i = 0; i < dad->Rank; ++i) {
      HilTextId lb(hilBoundItems(dad)[i].LowerBound);
      int known = 0;
      if (lb && !(ScConst(lb, &known) == 1 && known)) return HilTextId();
    }
    bool subscripted = ScIsSubscript(a);
    if (!subscripted && (ScOp(a) != OP_R_VAL && ScOp(a) != OP_L_VAL)) return HilTextId();
    if (!subscripted && avar->CLASS == CLASS_SHADOW) return HilTextId();
    if (subscripted && ScNumSubs(a) != (uint32_t)dad->Rank) return HilTextId();
    HilTextId c = ScCopy(x);
    ScO(c)[0] = av.raw();
    if (subscripted && ScO(a)[1]) {
      HilTextId base = ScCopy(HilTextId(ScO(a)[1]));
      to_rhs(base);
      ScO(c)[1] = base.raw();
    }
    for (uint32_t p = 0; p < ScNumSubs(x); ++p) {
      HilTextId sub = subst_actuals(ScSub(x, p), pd, call);
      if (!sub) return HilTextId();
      // The first element of the section (of stride 1), else the array's
      // lower bound, + (i - 1).
      HilTextId lb(hilBoundItems(ScArrayDesc(av))[aad->Rank - 1 - (int32_t)p].LowerBound);
      HilTextId start = lb;
      if (subscripted) {
        HilTextId sec = ScSub(a, p);
        if (ScOp(sec) != OP_SECTION) return HilTextId();
        int known = 0;
        if (ScO(sec)[3] && !(ScConst(HilTextId(ScO(sec)[3]), &known) == 1 && known)) return HilTextId();
        if (ScO(sec)[1]) start = HilTextId(ScO(sec)[1]);
      }
      int one = 0;
      if (start && !(ScConst(start, &one) == 1 && one)) {
        HilTextId from = ScCopy(start);
        to_rhs(from);
        sub = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, from,
                              hilCreateBinary(OP_SUB, DT_LONG_INTEGER, sub, hilCreateIntImm(1)));
      }
      ScO(c)[4 + p] = sub.raw();
    }
    return c;
  }
  // LBOUND and UBOUND of an assumed-shape dummy along a constant DIM: its
  // declared lower bound, and that plus the actual's extent less 1.
  if (op == OP_INTRINSIC && (ScGetIntrinsicId(x) == IF_F_LBOUND || ScGetIntrinsicId(x) == IF_F_UBOUND) && arg(x, 1)) {
    HilTextId d = arg(x, 0);
    if (d && ScOp(d) == OP_L_TEMP) d = HilTextId(ScO(d)[0]);
    uint32_t dop = d ? ScOp(d) : 0;
    int32_t k = (dop == OP_L_VAL || dop == OP_R_VAL) ? dummy_position(pd, ScO(d)[0]) : -1;
    HilArrayDesc* dad = k >= 0 ? ScArrayDesc(HilDictId(ScO(d)[0])) : nullptr;
    int known = 0;
    int32_t dv = ScConst(arg(x, 1), &known);
    if (dad && (dad->Flags & HD_IS_ASSUMED_SHAPE) && known && dv >= 1 && dv <= dad->Rank) {
      HilTextId lbt(hilBoundItems(dad)[dad->Rank - dv].LowerBound);
      HilTextId lb = lbt ? subst_actuals(lbt, pd, call) : hilCreateIntImm(1);
      if (!lb) return HilTextId();
      if (ScGetIntrinsicId(x) == IF_F_LBOUND) return lb;
      HilTextId sargs[2] = {ScCopy(d), hilCreateIntImm(dv)};
      HilTextId sz = subst_actuals(ScIntrinsicCall(IF_F_SIZE, DT_LONG_INTEGER, sargs, 2), pd, call);
      if (!sz) return HilTextId();
      return hilCreateBinary(OP_SUB, DT_LONG_INTEGER, hilCreateBinary(OP_ADD, DT_LONG_INTEGER, lb, sz),
                             hilCreateIntImm(1));
    }
  }
  if (op == OP_INTRINSIC && ScGetIntrinsicId(x) == IF_F_SIZE) {
    HilTextId d = arg(x, 0);
    if (d && ScOp(d) == OP_L_TEMP) d = HilTextId(ScO(d)[0]);
    // SIZE(TRANSFER(S, MOLD)) of a rank-1 result: its extent, with the
    // actuals put into the call.
    if (d && ScGetIntrinsicId(d) == IF_F_TRANSFER && ScRank(d) == 1) {
      HilTextId dim = arg(x, 1);
      int known = 0;
      if (dim && !(ScConst(dim, &known) == 1 && known)) return HilTextId();
      bool saved = transfer_operands;
      transfer_operands = true;
      HilTextId c = subst_actuals(d, pd, call), e{};
      transfer_operands = saved;
      if (!c || !ScTransferExtent(c, &e)) return HilTextId();
      return e;
    }
    uint32_t dop = d ? ScOp(d) : 0;
    int32_t k = (dop == OP_L_VAL || dop == OP_R_VAL) ? dummy_position(pd, ScO(d)[0]) : -1;
    if (k >= 0) {
      HilTextId a = actual_arg(call, (uint32_t)k);
      // A pointer component named whole (S%P) comes as the pointer itself,
      // of rank 0: its rank is its target's.
      int32_t arank = a ? ScRank(a) : 0;
      HilVariable* pv = a && whole_ref(a) && ScT(a)->TxResultType == DT_POINTER ? hilVar(ScO(a)[0]) : nullptr;
      if (arank <= 0 && pv && pv->h.DictType == DT_POINTER && hilVar(pv->ShadowVar))
        arank = hilVar(pv->ShadowVar)->h.DictRank;
      if (!a || arank <= 0) return HilTextId();
      HilTextId dim = arg(x, 1);
      int known = 0;
      int32_t dv = dim ? ScConst(dim, &known) : 0;
      // Along a dimension known only at run time: SIZE of the actual
      // along that dimension, which the run-time route computes.
      if (dim && !known) {
        HilTextId d2 = subst_actuals(dim, pd, call);
        if (!d2 || !(whole_ref(a) || ScIsSubscript(a))) return HilTextId();
        HilTextId w = ScCopy(a);
        to_rhs(w);
        HilTextId sargs[2] = {w, d2};
        return ScIntrinsicCall(IF_F_SIZE, DT_LONG_INTEGER, sargs, 2);
      }
      int32_t rank = whole_ref(a) && ScArrayDesc(HilDictId(ScO(a)[0])) ? ScArrayDesc(HilDictId(ScO(a)[0]))->Rank
                                                                          : arank;
      HilTextId r{};
      for (int32_t i = dim ? dv : 1; i <= (dim ? dv : rank); ++i) {
        HilTextId e = dim_extent(a, i);
        // A whole array whose extents come with its descriptor (an
        // assumed-shape dummy passed on, an allocatable or pointer array):
        // SIZE(A, I), which Code Augmentation reads from the descriptor.
        // A pointer component at an address (S(I)%P, SP%P) reads its own.
        HilDict* ad = whole_ref_or_indirect(a) ? hilDict(ScO(a)[0]) : nullptr;
        bool with_desc = ad && (ad->DictType == DT_POINTER || (whole_ref(a) && ad->DictSize == 0));
        if (!e && with_desc) {
          HilTextId w = ScCopy(a);
          to_rhs(w);
          HilTextId sargs[2] = {w, hilCreateIntImm(i)};
          e = ScIntrinsicCall(IF_F_SIZE, DT_LONG_INTEGER, sargs, 2);
        }
        if (!e) return HilTextId();
        r = r ? hilCreateBinary(OP_MUL, DT_LONG_INTEGER, r, e) : e;
      }
      return r;
    }
  }
  HilTextId c = ScCopy(x);
  uint32_t n = hilTxNumOpnds(c);
  for (uint32_t i = 0; i < n; ++i) {
    if (hilTxOpndKind(c, (int32_t)i) != DATA_TYPE_TX_INDEX || !ScO(x)[i]) continue;
    if ((op == OP_INTRINSIC || op == OP_CALL) && i == 0) continue;
    HilTextId s = subst_actuals(HilTextId(ScO(x)[i]), pd, call);
    if (!s) return HilTextId();
    ScO(c)[i] = s.raw();
  }
  return c;
}

// The extents of an array-valued function's result, from the callee's
// result variable with the actual arguments put in for the dummies; an
// extent that is not a constant or a plain value goes into an INTEGER
// scalar computed before the statement.  0 when they cannot be had.
int call_result_shape(HilTextId call, HilTextId* extents) {
  HilVariable* fn = hilVar(ScO(call)[0]);
  auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
  if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE) return 0;
  HilDictId res(fn->ShadowVar);
  HilDict* rd = hilDict(res.raw());
  if (!rd || rd->DictType == DT_POINTER) return 0;
  HilArrayDesc* ad = ScArrayDesc(res);
  if (!ad || ad->Rank != ScRank(call)) return 0;
  int32_t rank = ad->Rank;
  for (int32_t i = 0; i < rank; ++i) {
    ad = ScArrayDesc(res);
    HilTextId e(hilBoundItems(ad)[i].Extent);
    if (!e) {
      // Without an extent item: UB - LB + 1, or UB alone over a lower bound 1.
      HilTextId lb(hilBoundItems(ad)[i].LowerBound), ub(hilBoundItems(ad)[i].UpperBound);
      if (!ub) return 0;
      int one = 0;
      if (!lb || (ScConst(lb, &one) == 1 && one)) {
        e = ub;
      } else {
        e = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, hilCreateBinary(OP_SUB, DT_LONG_INTEGER, ScCopy(ub), ScCopy(lb)),
                            hilCreateIntImm(1));
      }
    }
    int known = 0;
    ScConst(e, &known);
    if (known) {
      extents[i] = ScCopy(e);
      continue;
    }
    HilTextId x = subst_actuals(e, pd, call);
    if (!x) return 0;
    ScConst(x, &known);
    if (!known && ScOp(x) != OP_R_VAL) {
      HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
      HilTextId clamp[2] = {x, ScNewImmediate(0, DT_LONG_INTEGER)};
      HilTextId m = ScIntrinsicCall(IF_F_MAX0, DT_LONG_INTEGER, clamp, 2);
      m = ExprPreWalk(m);
      ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(t, m)));
      x = rv(t);
    }
    extents[i] = x;
  }
  extents[rank] = HilTextId();
  return 1;
}

// The ENTER statement of entry fn in the statement list at s or in the
// lists of the procedures the procedures there contain.
HilStmtId find_enter(uint32_t s, uint32_t fn) {
  for (; s && hilStmt(s); s = hilStmt(s)->StNext) {
    if (hilStmt(s)->STMT_KIND != STMT_KIND_ENTER) continue;
    for (uint32_t x = s; x && hilStmt(x) && hilStmt(x)->STMT_KIND == STMT_KIND_ENTER;) {
      auto* xe = reinterpret_cast<HilEnterStmt*>(hilStmt(x));
      if (xe->Name == fn) return HilStmtId(x);
      x = xe->NextEntry;
      if (x == s) break;
    }
    for (uint32_t c = reinterpret_cast<HilEnterStmt*>(hilStmt(s))->ChildProc;
         c && hilStmt(c) && hilStmt(c)->STMT_KIND == STMT_KIND_ENTER;
         c = reinterpret_cast<HilEnterStmt*>(hilStmt(c))->SiblingProc) {
      if (hilStmt(c)->StPrev) continue;  // linked into this list: met above
      if (HilStmtId r = find_enter(c, fn)) return r;
    }
  }
  return HilStmtId();
}

// A CHARACTER result whose length is a specification expression keeps it
// in a variable of the callee that the callee's entry code sets
// (len = MAX0(expression, 0)): that right side, or none.
HilTextId entry_length_expr(uint32_t fn, uint32_t var) {
  HilStmtId en = find_enter(hilComP ? hilComP->FirstStmt : 0, fn);
  if (!en) return HilTextId();
  for (uint32_t s = reinterpret_cast<HilEnterStmt*>(hilStmt(en.raw()))->InitStmtList; s && hilStmt(s);
       s = hilStmt(s)->StNext) {
    if (hilStmt(s)->STMT_KIND != STMT_KIND_EVAL) continue;
    HilTextId a(reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr);
    if (ScOp(a) == OP_ASSIGN && ScOp(HilTextId(ScO(a)[0])) == OP_L_VAL && ScO(HilTextId(ScO(a)[0]))[0] == var)
      return HilTextId(ScO(a)[1]);
  }
  return HilTextId();
}

// The value of a length expression when it is known here: a constant, LEN
// of an object of known length, MAX0 or MAX of such values.
bool fold_length(HilTextId x, int32_t* v) {
  int known = 0;
  int32_t c = ScConst(x, &known);
  if (known) {
    *v = c;
    return true;
  }
  if (ScOp(x) != OP_INTRINSIC) return false;
  uint32_t id = ScGetIntrinsicId(x);
  if (id == IF_F_LEN) {
    HilTextId a = arg(x, 0);
    if (a && ScOp(a) == OP_L_TEMP) a = HilTextId(ScO(a)[0]);
    if (!a || ScT(a)->TxResultType != DT_FORTRAN_CHARACTER) return false;
    HilTextId st{};
    int32_t n = ScGetExprDataSize(a, DT_FORTRAN_CHARACTER, &st);
    if (n < 0 || (n == 0 && st)) return false;
    *v = n;
    return true;
  }
  if (id == IF_F_MAX0 || id == IF_F_MAX) {
    uint32_t n = hilTxNumOpnds(x);
    bool any = false;
    int32_t m = 0;
    for (uint32_t i = 4; i < n; ++i) {
      int32_t w = 0;
      if (!ScO(x)[i] || !fold_length(HilTextId(ScO(x)[i]), &w)) return false;
      m = any && m > w ? m : w;
      any = true;
    }
    if (!any) return false;
    *v = m;
    return true;
  }
  return false;
}

// The length of a CHARACTER function result: the callee's declared length
// with the actual arguments put in for its dummies.  1 with *len set when
// it is known here (never below 0); 1 with *text set to an INTEGER scalar
// computed before the statement when it is known only at run time; 0
// when it cannot be had.
int call_result_length(HilTextId call, int32_t* len, HilTextId* text, bool pointer_target = false) {
  *len = 0;
  *text = HilTextId();
  HilVariable* fn = hilVar(ScO(call)[0]);
  auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
  if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE) return 0;
  HilVariable* res = hilVar(fn->ShadowVar);
  // A pointer result's length is its target's.
  if (pointer_target && res && res->h.DictType == DT_POINTER) res = hilVar(res->ShadowVar);
  if (!res || res->h.DictType != DT_FORTRAN_CHARACTER) return 0;
  HilTextId L(res->CharLength);
  if (!L) return 0;
  if (fold_length(L, len)) {
    if (*len < 0) *len = 0;
    return 1;
  }
  if (ScOp(L) == OP_R_VAL && dummy_position(pd, ScO(L)[0]) < 0) {
    HilTextId d = entry_length_expr(ScO(call)[0], ScO(L)[0]);
    if (!d) return 0;
    L = d;
  }
  HilTextId x = subst_actuals(L, pd, call);
  if (!x) return 0;
  if (fold_length(x, len)) {
    if (*len < 0) *len = 0;
    return 1;
  }
  HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
  HilTextId clamp[2] = {x, ScNewImmediate(0, DT_LONG_INTEGER)};
  HilTextId m = ScIntrinsicCall(IF_F_MAX0, DT_LONG_INTEGER, clamp, 2);
  m = ExprPreWalk(m);
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(t, m)));
  *text = rv(t);
  return 1;
}

// The result of an array-valued pointer function inside an expression:
// a pointer temporary is associated with it (P => F(X)) before the
// statement, and the call's place takes P's target, a section of full
// bounds read through the pointer as for a pointer the program declares.
// The target is a compiler copy of the callee's result target.
HilStmtId pointer_result_temp(HilTextId call, int32_t r, HilTextId* ref, HilTextId* full) {
  HilVariable* fn = hilVar(ScO(call)[0]);
  HilVariable* res = fn ? hilVar(fn->ShadowVar) : nullptr;
  HilVariable* tgt = res && res->h.DictType == DT_POINTER ? hilVar(res->ShadowVar) : nullptr;
  if (!tgt || tgt->h.DictRank != r) {
    ScNotHandled("a temporary for a CHARACTER, derived-type or pointer value");
    return HilStmtId();
  }
  uint32_t ttype = tgt->h.DictType;
  HilTextId len{};
  int32_t esize = 0;
  if (ttype == DT_FORTRAN_CHARACTER) {
    // The length the interface declares, the actual arguments put in.
    if (!call_result_length(call, &esize, &len, true)) {
      ScNotHandled("a temporary for a CHARACTER, derived-type or pointer value");
      return HilStmtId();
    }
    fn = hilVar(ScO(call)[0]);
    res = hilVar(fn->ShadowVar);
  }
  HilDictId owner = sc.CurProc ? sc.CurProc : HilDictId(hilComP->OutermostProc);
  HilDictId a = ScNewTempVar(ttype, r, tgt->h.DictSize, CLASS_SHADOW, owner);
  tgt = hilVar(res->ShadowVar);
  HilVariable* av = hilVar(a.raw());
  av->Descriptor = tgt->Descriptor;
  tgt = hilVar(res->ShadowVar);
  av->Flags |= tgt->Flags & (HV_IsTarget | HV_IsPadded);
  if (ttype == DT_FORTRAN_CHARACTER) {
    av->CharLength = (len ? len : ScNewImmediate(esize, DT_LONG_INTEGER)).raw();
  } else {
    av->CharLength = tgt->CharLength;
  }
  HilDictId p = ScNewTempVar(DT_POINTER, 0, 4, CLASS_AUTO, owner);
  HilDescId pdesc = hilCreatePointerDesc();
  hilDesc(pdesc.raw())->DescSize = 4;
  HilVariable* pv = hilVar(p.raw());
  pv->Descriptor = pdesc.raw();
  pv->ShadowVar = a.raw();
  hilVar(a.raw())->ShadowVar = p.raw();
  sc.Changed = 1;
  // P => F(X).
  HilTextId l = ScRef(OP_L_VAL, p, DT_POINTER);
  ScT(l)->TxResultRank = (int8_t)r;
  HilTextId pa = hilCreateText(0, OP_PTR_ASSIGN);
  ScO(pa)[0] = l.raw();
  ScO(pa)[1] = call.raw();
  ScT(pa)->TxResultType = DT_POINTER;
  ScT(pa)->TxResultRank = (int8_t)r;
  ScSetParent(call, pa, 1);
  HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, pa);
  ScPlaceStmt(s);
  HilTextId v = ScRef(OP_R_VAL, p, ttype);
  ScT(v)->TxResultRank = (int8_t)r;
  HilTextId sec = ScWholeArrayToSection(v);
  *ref = sec;
  if (full) *full = ScCopy(sec);
  return s;
}

}  // namespace

// The length of a scalar CHARACTER value as an INTEGER item: for a
// function result the callee's declared length (see call_result_length),
// for another expression the size of its value; none when unknown here.
HilTextId ScCharLength(HilTextId e) {
  if (ScOp(e) == OP_L_TEMP) e = HilTextId(ScO(e)[0]);
  if (!e || ScRank(e) != 0 || ScT(e)->TxResultType != DT_FORTRAN_CHARACTER) return HilTextId();
  int32_t n = 0;
  HilTextId text{};
  if (ScOp(e) == OP_CALL) {
    if (!call_result_length(e, &n, &text)) return HilTextId();
    return text ? text : ScNewImmediate(n, DT_LONG_INTEGER);
  }
  n = ScGetExprDataSize(e, DT_FORTRAN_CHARACTER, &text);
  if (n > 0 || (n == 0 && !text)) return ScNewImmediate(n, DT_LONG_INTEGER);
  return text ? ScCopy(text) : HilTextId();
}

// The temporary that holds the value of e, and the statement that fills
// it, placed before the current statement.  Done here: a scalar value of
// a numeric or logical type, and (mode 3) the whole result of an
// array-valued function shaped from its interface.
HilStmtId ScMakeTemp(HilTextId e, HilTextId* ref, HilTextId* full) {
  *ref = HilTextId();
  if (full) *full = HilTextId();
  if (ScOp(e) == OP_L_TEMP) e = HilTextId(ScO(e)[0]);
  to_rhs(e);
  uint32_t T = ScT(e)->TxResultType;
  int32_t r = ScRank(e);
  // A scalar CHARACTER intrinsic result whose length is a constant goes
  // into a temporary of that length; other CHARACTER, derived-type and
  // pointer values are not done here.
  // A scalar CHARACTER value gets a temporary of its length (for a
  // function result the length the callee declares); a length known only
  // at run time makes the temporary a stacked one, given its storage
  // before the statement.
  int32_t char_len = 0;
  HilTextId len_text{};
  bool char_temp = false;
  if (T == DT_FORTRAN_CHARACTER && r == 0 && ScOp(e) == OP_CALL) {
    char_temp = call_result_length(e, &char_len, &len_text) != 0;
  } else if (T == DT_FORTRAN_CHARACTER && r == 0) {
    // An intrinsic's result or a concatenation: the size of the value.
    HilTextId st{};
    char_len = ScGetExprDataSize(e, T, &st);
    if (char_len <= 0 && st) len_text = ScCopy(st);
    // A constant length of 0 (REPEAT(S, 0), a concatenation of empty
    // strings) is a temporary of no storage.
    char_temp = char_len > 0 || len_text ||
                (char_len == 0 && (ScOp(e) == OP_CONCAT || ScOp(e) == OP_INTRINSIC));
  }
  // The whole result of an array-valued function of CHARACTER or derived
  // type: elements of the length its interface declares, of its type's
  // size.
  int32_t array_esize = 0;
  HilTextId array_len{};
  bool array_call = r > 0 && temp_mode == 3 && ScOp(e) == OP_CALL;
  if (array_call && T == DT_FORTRAN_CHARACTER) {
    if (call_result_length(e, &array_esize, &array_len)) char_temp = true;
  } else if (array_call && T == DT_DERIVED_TYPE) {
    HilTextId unused{};
    array_esize = ScGetDictDataSize(HilDictId(ScO(e)[0]), &unused);
  }
  if (array_call && T == DT_POINTER) return pointer_result_temp(e, r, ref, full);
  // A scalar derived-type function result: a temporary like the callee's
  // result variable (its size and type).
  HilVariable* dt_result = nullptr;
  if (T == DT_DERIVED_TYPE && r == 0 && ScOp(e) == OP_CALL) {
    HilVariable* fn = hilVar(ScO(e)[0]);
    HilVariable* rv = fn && fn->ShadowVar ? hilVar(fn->ShadowVar) : nullptr;
    if (rv && rv->h.DictType == DT_DERIVED_TYPE && rv->h.DictSize > 0) dt_result = rv;
  }
  // A scalar derived-type TRANSFER result: a temporary of MOLD's type.
  uint32_t dt_typedef = 0;
  uint16_t dt_align = 4;
  int32_t dt_size = dt_result ? (int32_t)dt_result->h.DictSize : 0;
  if (T == DT_DERIVED_TYPE && r == 0 && ScOp(e) == OP_INTRINSIC && ScGetIntrinsicId(e) == IF_F_TRANSFER) {
    HilTextId mold = scb::value_arg(scb::arg(e, 1));
    uint32_t mop = ScOp(mold);
    bool ref = mop == OP_L_VAL || mop == OP_R_VAL || ScIsSubscript(mold);
    HilTextId unused{};
    int32_t n = ScGetExprDataSize(mold, DT_DERIVED_TYPE, &unused);
    if (ref && n > 0) {
      dt_typedef = ScTypedefOf(HilDictId(ScO(mold)[0]));
      if (dt_typedef) dt_size = n;
      if (HilVariable* mv = hilVar(ScO(mold)[0]); mv && mv->Alignment) dt_align = mv->Alignment;
    }
  }
  if ((T == DT_FORTRAN_CHARACTER && !char_temp) || (T == DT_DERIVED_TYPE && array_esize <= 0 && !dt_result && !dt_typedef) || T == DT_POINTER) {
    ScNotHandled("a temporary for a CHARACTER, derived-type or pointer value");
    return HilStmtId();
  }
  HilTextId tref{};
  if (char_temp && r == 0) {
    tref = ScNewTemp(0, nullptr, T, len_text ? 0 : char_len, len_text ? len_text : sc.ImmZeroInt);
    HilDictId tv(ScO(tref)[0]);
    hilVar(tv.raw())->Owner = sc.CurProc.raw() ? sc.CurProc.raw() : hilVar(tv.raw())->Owner;
    if (len_text) {
      hilVar(tv.raw())->CLASS = CLASS_STACKED;
      hilSetDictSize(tv, 0);
      ++sc.StackTempCount;
      sc.RunTimeAlloc = 1;
      if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
      ScInsertGetStorage(tv);
    }
  } else if (r == 0) {
    tref = ScNewScalarTemp(T);
    hilVar(ScO(tref)[0])->Owner = sc.CurProc.raw() ? sc.CurProc.raw() : hilVar(ScO(tref)[0])->Owner;
    if (dt_result) {
      HilDictId tv(ScO(tref)[0]);
      hilSetDictSize(tv, dt_result->h.DictSize);
      hilVar(tv.raw())->Descriptor = dt_result->Descriptor;
      hilVar(tv.raw())->Alignment = dt_result->Alignment;
    } else if (dt_typedef) {
      HilDictId tv(ScO(tref)[0]);
      hilSetDictSize(tv, (uint32_t)dt_size);
      hilVar(tv.raw())->Descriptor = dt_typedef;
      hilVar(tv.raw())->Alignment = dt_align;
    }
  } else if (temp_mode == 3 && ScOp(e) == OP_CALL) {
    HilTextId ext[17] = {};
    if (r > 16 || !call_result_shape(e, ext)) {
      ScNotHandled("a temporary for a function result of this shape");
      return HilStmtId();
    }
    tref = ScNewArrayTemp(ext, nullptr, T, array_len ? 0 : array_esize, array_len, r, 1);
    HilDictId tv(ScO(tref)[0]);
    ScStackTempStorage(tv);
    if (SC_TEXT_SIDE* x = ScTextSide(tref)) x->WholeArray = 1;
  } else {
    ScNotHandled("a temporary for this array expression");
    return HilStmtId();
  }
  sc.Changed = 1;
  HilTextId a = hilCreateTextV(OP_ASSIGN, T, tref.raw(), e.raw());
  ScT(a)->TxResultRank = (int8_t)r;
  ScSetParent(e, a, 1);
  HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a);
  ScPlaceStmt(s);
  *ref = ScCopy(tref);
  if (full) *full = ScCopy(tref);
  return s;
}

namespace {
// The dictionary entries that a tree reads or writes, and those that its
// assignments store into.
void tree_vars(HilTextId x, std::vector<uint32_t>* read, std::vector<uint32_t>* stored) {
  std::vector<HilTextId> work{x};
  while (!work.empty()) {
    HilTextId t = work.back();
    work.pop_back();
    if (!t) continue;
    if (stored && ScOp(t) == OP_ASSIGN) {
      HilTextId l(ScO(t)[0]);
      if (l && hilTxOpndKind(l, 0) == DATA_TYPE_DI_INDEX) stored->push_back(ScO(l)[0]);
    }
    uint32_t m = hilTxNumOpnds(t);
    for (uint32_t j = 0; j < m; ++j) {
      int32_t k = hilTxOpndKind(t, (int32_t)j);
      if (k == DATA_TYPE_TX_INDEX) work.push_back(HilTextId(ScO(t)[j]));
      else if (read && k == DATA_TYPE_DI_INDEX) read->push_back(ScO(t)[j]);
    }
  }
}

// Inside a comma list an expression moved into a statement of its own runs
// before the list's assignments: that is only sound when it reads nothing
// they store (the I/O control blocks of a format, say).
bool movable_out_of_commas(HilTextId e) {
  HilTextId root = e;
  for (int guard = 0; guard < 100000; ++guard) {
    SC_TEXT_SIDE* s = ScTextSide(root);
    if (!s || !s->Parent) break;
    root = HilTextId(s->Parent);
  }
  std::vector<uint32_t> stored, read;
  tree_vars(root, nullptr, &stored);
  tree_vars(e, &read, nullptr);
  for (uint32_t v : read)
    for (uint32_t w : stored)
      if (v == w) return false;
  return true;
}
}  // namespace

// A scalar pointer-valued function called for its target's value (under
// an OP_CONV of the target's type) or passed to a non-pointer dummy (an
// OP_L_TEMP of that): the callee returns the pointer through the record it
// is given, so the result goes into a temporary pointer by a pointer
// assignment of its own first, and the target is reached through it.
// Returns the item that took the place of the call's parent, or none.
HilTextId ScPointerResultTemp(HilTextId call) {
  SC_TEXT_SIDE* cs = ScTextSide(call);
  HilTextId conv = cs ? HilTextId(cs->Parent) : HilTextId();
  if (ScOp(conv) != OP_CONV) return HilTextId();
  SC_TEXT_SIDE* vs = ScTextSide(conv);
  HilTextId P = vs ? HilTextId(vs->Parent) : HilTextId();
  uint32_t slot = vs ? vs->Slot : 0;
  if (!P || ScOp(P) == OP_PTR_ASSIGN) return HilTextId();
  HilVariable* fn = hilVar(ScO(call)[0]);
  uint32_t rv = fn ? fn->ShadowVar : 0;
  uint32_t pointee = rv && hilVar(rv) && hilVar(rv)->h.DictType == DT_POINTER ? hilVar(rv)->ShadowVar : 0;
  if (!pointee || !hilVar(pointee) || hilVar(pointee)->h.DictRank != 0) return HilTextId();
  uint32_t type = hilVar(pointee)->h.DictType;
  if (type == DT_POINTER || ScT(conv)->TxResultType != type) return HilTextId();
  // A CHARACTER target whose length depends on the callee's dummies takes
  // the length the interface declares, the actual arguments put in
  // (worked out before the statement when it is known only at run time).
  HilTextId len{};
  int32_t esize = 0;
  bool dummy_length = hilVar(pointee)->h.DictSize == 0;
  if (dummy_length) {
    if (type != DT_FORTRAN_CHARACTER || !call_result_length(call, &esize, &len, true)) return HilTextId();
    fn = hilVar(ScO(call)[0]);
    rv = fn->ShadowVar;
    pointee = hilVar(rv)->ShadowVar;
  }
  // The temporary pointer and its target entry, like the result's.
  uint32_t tp = hilCopyEntry(rv, hilComP, HIL_TABLE_DI);
  uint32_t tt = hilCopyEntry(pointee, hilComP, HIL_TABLE_DI);
  hilRenameVar(HilDictId(tp), "T_ptr");
  hilRenameVar(HilDictId(tt), "<T_ptr*>");
  uint32_t owner = sc.CurProc.raw();
  hilVar(tp)->CLASS = CLASS_AUTO;
  hilVar(tp)->Flags = (hilVar(tp)->Flags & ~HV_IsFunctionResult) | HV_IsCompilerTemp;
  hilVar(tp)->ShadowVar = tt;
  hilVar(tp)->RTD = 0;
  hilVar(tt)->CLASS = CLASS_SHADOW;
  hilVar(tt)->Flags &= ~HV_IsFunctionResult;
  hilVar(tt)->ShadowVar = tp;
  hilVar(tt)->RTD = 0;
  if (dummy_length) hilVar(tt)->CharLength = (len ? len : ScNewImmediate(esize, DT_LONG_INTEGER)).raw();
  if (owner) {
    hilSetOwner(HilDictId(tp), HilDictId(owner), HilDictId());
    hilSetOwner(HilDictId(tt), HilDictId(owner), HilDictId());
  }
  // T_ptr => F(...), placed before the statement.
  HilTextId lhs = hilCreateText(0, OP_L_VAL);
  ScO(lhs)[0] = tp;
  ScT(lhs)->TxResultType = (uint8_t)type;
  HilTextId pa = hilCreateTextV(OP_PTR_ASSIGN, type, lhs.raw(), conv.raw());
  ScSetParent(conv, pa, 1);
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_POINTER_ASSIGNMENT, pa));
  sc.Changed = 1;
  // The target in the call's place, through the pointer: its object for
  // an actual argument or an I/O item (in the place of the OP_L_TEMP), else
  // its value.
  bool object = ScOp(P) == OP_L_TEMP;
  if (object) {
    SC_TEXT_SIDE* ps = ScTextSide(P);
    HilTextId G = ps ? HilTextId(ps->Parent) : HilTextId();
    if (!G) return HilTextId();
    slot = ps->Slot;
    P = G;
  }
  HilTextId ptr = hilCreateText(0, OP_R_VAL);
  ScO(ptr)[0] = tp;
  ScT(ptr)->TxResultType = DT_POINTER;
  HilTextId put = hilCreateText(0, object ? OP_L_INDIRECT : OP_R_INDIRECT);
  ScO(put)[0] = tt;
  ScO(put)[1] = ptr.raw();
  ScT(put)->TxResultType = (uint8_t)type;
  ScSetParent(ptr, put, 1);
  ScO(P)[slot] = put.raw();
  ScSetParent(put, P, slot);
  ScRefreshLinks(P);
  return put;
}

// Replaces e in its parent by a reference to a temporary holding its
// value.  Mode 0: a plain value; mode 3: a function result, assigned whole
// to an array temporary (the reference put in is a full section of it).
HilStmtId ScTempForExpr(HilTextId e, int mode) {
  SC_TEXT_SIDE* se = ScTextSide(e);
  HilTextId P = se ? HilTextId(se->Parent) : HilTextId();
  uint32_t slot = se ? se->Slot : 0;
  // An actual argument wrapped in an OP_L_TEMP: the temporary itself is
  // what is passed, in the wrapper's place.
  if (ScOp(P) == OP_L_TEMP && ScTextSide(P) && ScOp(HilTextId(ScTextSide(P)->Parent)) == OP_CALL) {
    slot = ScTextSide(P)->Slot;
    P = HilTextId(ScTextSide(P)->Parent);
  }
  bool movable = sc.CommaDepth && mode == 0 && movable_out_of_commas(e);
  int saved_mode = temp_mode, saved_force = sc.ForceLoopTemp;
  temp_mode = mode;
  if (mode == 3) sc.ForceLoopTemp = 1;
  HilTextId ref{}, full{};
  HilStmtId first = ScMakeTemp(e, &ref, &full);
  temp_mode = saved_mode;
  sc.ForceLoopTemp = saved_force;
  if (!ref) return first;
  if (ScOp(P) != OP_CALL) {
    to_rhs(ref);
    to_rhs(full);
  }
  HilTextId put = mode == 0 ? ref : full;
  if (!sc.CommaDepth || movable) {
    if (P) {
      ScO(P)[slot] = put.raw();
      ScSetParent(put, P, slot);
      ScRefreshLinks(P);
    } else {
      sc_root_repl = put;
    }
  }
  if (mode != 0) ScSA(put);
  return first;
}

// A DIM expression of a reduction done by a run-time routine goes into an
// INTEGER temporary first, whose address the routine is given.
void ScLibCallDim(HilTextId call) {
  uint32_t id = ScGetIntrinsicId(call);
  // The shifts' and SPREAD's run-time routines read their scalar INTEGER
  // arguments (SHIFT, DIM, NCOPIES) as default integers: one of another
  // kind is converted into a temporary first.
  if (id == IF_F_CSHIFT || id == IF_F_EOSHIFT || id == IF_F_SPREAD) {
    for (uint32_t i = 1; 4 + i < hilTxNumOpnds(call); ++i) {
      if (id == IF_F_EOSHIFT && i == 2) continue;  // BOUNDARY
      HilTextId x = arg(call, i);
      if (!x || ScRank(x) > 0) continue;
      HilTextId v = ScOp(x) == OP_L_TEMP && ScO(x)[0] ? HilTextId(ScO(x)[0]) : x;
      uint32_t ty = ScT(v)->TxResultType;
      if (ty == DT_LONG_INTEGER || (ty != DT_BYTE_INTEGER && ty != DT_SHORT_INTEGER)) continue;
      HilTextId d = ScCopy(v);
      to_rhs(d);
      HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
      ScPlaceStmt(scb::eval(scb::assign(ScCopy(t), hilConvertTo(d, DT_LONG_INTEGER))));
      HilTextId ref = ScCopy(t);
      ScO(call)[4 + i] = ref.raw();
      ScSetParent(ref, call, 4 + i);
      sc.Changed = 1;
    }
    return;
  }
  HilTextId dim = arg(call, 1);
  bool reduction = id == IF_F_SUM || id == IF_F_PRODUCT || id == IF_F_MAXVAL || id == IF_F_MINVAL ||
                   id == IF_F_ALL || id == IF_F_ANY || id == IF_F_COUNT;
  if (!reduction || !dim || ScOp(dim) == OP_L_VAL || ScOp(dim) == OP_R_VAL || ScOp(dim) == OP_IMMEDIATE) return;
  HilTextId d = ScOp(dim) == OP_L_TEMP && ScO(dim)[0] ? HilTextId(ScO(dim)[0]) : dim;
  to_rhs(d);
  HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
  ScPlaceStmt(scb::eval(scb::assign(ScCopy(t), d)));
  HilTextId ref = ScCopy(t);
  ScO(call)[4 + 1] = ref.raw();
  ScSetParent(ref, call, 4 + 1);
  sc.Changed = 1;
}

// A reduction along a dimension known only at run time (SUM(A, DIM=K) and
// its family) inside an expression or as an I/O item: its result goes into
// an array temporary by a statement of its own, which stays whole for the
// run-time routine, and a full section of the temporary replaces the call.
// Result dimension j is ARRAY's dimension j below K and j + 1 from K on, so
// its extent is computed before the statement as E(j) = extent j, then
// E(j) = extent j + 1 when K <= j; the temporary is sized by them.
bool ScLibCallTemp(HilTextId call) {
  using scb::eval;
  using scb::rform;
  uint32_t id = ScGetIntrinsicId(call);
  switch (id) {
    case IF_F_SUM: case IF_F_PRODUCT: case IF_F_MAXVAL: case IF_F_MINVAL:
    case IF_F_ALL: case IF_F_ANY: case IF_F_COUNT:
    case IF_F_SPREAD:
      break;
    default:
      return false;
  }
  bool spread = id == IF_F_SPREAD;
  HilTextId a = value_arg(arg(call, 0)), dim = arg(call, 1), nc = spread ? arg(call, 2) : HilTextId();
  int32_t ra = ScRank(a), r = ScRank(call);
  if (spread) {
    if (!a || !dim || !nc || ra > 6 || r != ra + 1) return false;
  } else if (!a || !dim || ra < 2 || ra > 7 || r != ra - 1) {
    return false;
  }
  // An argument already moved into a temporary is the whole temporary.
  HilTextId aext[17] = {};
  if (ra > 0) {
    if (ScOp(a) == OP_L_VAL || ScOp(a) == OP_R_VAL) a = ScWholeArrayToSection(ScCopy(a));
    ScSA(a);
    if (ScGetExtents(a, aext) != ra) return false;
  }
  for (int32_t i = 0; i < ra; ++i)
    if (!aext[i]) return false;
  // aext and the temporary's extents hold the last dimension first.
  auto extent_of = [&](int32_t d) { return ScCopy(aext[ra - d]); };
  HilTextId ext[16] = {};
  auto kform = [&]() {
    HilTextId k = rform(dim);
    if (ScT(k)->TxResultType != DT_LONG_INTEGER) k = hilConvertTo(k, DT_LONG_INTEGER);
    return k;
  };
  if (spread) {
    // SPREAD(SOURCE, K, N): result dimension j is SOURCE's dimension j below
    // K, N copies (none when N < 0) at K, and SOURCE's dimension j - 1 above.
    HilTextId n = ScNewScalarTemp(DT_LONG_INTEGER);
    HilTextId nv = rform(nc);
    if (ScT(nv)->TxResultType != DT_LONG_INTEGER) nv = hilConvertTo(nv, DT_LONG_INTEGER);
    ScPlaceStmt(eval(assign(ScCopy(n), nv)));
    ScPlaceStmt(ScMakeIf(hilCreateTextV(OP_LT, DT_LONG_LOGICAL, rv(n).raw(), hilCreateIntImm(0).raw()),
                         eval(assign(ScCopy(n), hilCreateIntImm(0)))));
    for (int32_t j = 1; j <= r; ++j) {
      HilTextId e = ScNewScalarTemp(DT_LONG_INTEGER);
      ScPlaceStmt(eval(assign(ScCopy(e), j <= ra ? extent_of(j) : rv(n))));
      if (j >= 2) {
        HilTextId cond = hilCreateTextV(OP_LT, DT_LONG_LOGICAL, kform().raw(), hilCreateIntImm(j).raw());
        ScPlaceStmt(ScMakeIf(cond, eval(assign(ScCopy(e), extent_of(j - 1)))));
      }
      HilTextId cond = hilCreateTextV(OP_EQ, DT_LONG_LOGICAL, kform().raw(), hilCreateIntImm(j).raw());
      ScPlaceStmt(ScMakeIf(cond, eval(assign(ScCopy(e), rv(n)))));
      ext[r - j] = rv(e);
    }
  }
  for (int32_t j = 1; j <= r && !spread; ++j) {
    HilTextId e = ScNewScalarTemp(DT_LONG_INTEGER);
    ScPlaceStmt(eval(assign(ScCopy(e), extent_of(j))));
    HilTextId k = rform(dim);
    if (ScT(k)->TxResultType != DT_LONG_INTEGER) k = hilConvertTo(k, DT_LONG_INTEGER);
    HilTextId cond = hilCreateTextV(OP_LE, DT_LONG_LOGICAL, k.raw(), hilCreateIntImm(j).raw());
    ScPlaceStmt(ScMakeIf(cond, eval(assign(ScCopy(e), extent_of(j + 1)))));
    ext[r - j] = rv(e);
  }
  uint32_t type = ScT(call)->TxResultType;
  HilTextId T = ScNewArrayTemp(ext, nullptr, type, 0, HilTextId(), r, 1);
  HilDictId tv(ScO(T)[0]);
  hilVar(tv.raw())->Owner = sc.CurProc.raw() ? sc.CurProc.raw() : hilVar(tv.raw())->Owner;
  ScStackTempStorage(tv);
  return ScAssignToArrayTemp(call, T, ext, r, type);
}

// Assigns CALL, an array value of rank R and TYPE, to the whole of the
// temporary T of extents EXT before the statement, and puts T in CALL's
// place.  An actual argument or I/O item passed through a temporary: the
// new temporary itself is passed, in the wrapper's place.
bool ScAssignToArrayTemp(HilTextId call, HilTextId T, const HilTextId* ext, int32_t r, uint32_t type) {
  SC_TEXT_SIDE* side = ScTextSide(call);
  HilTextId P = side ? HilTextId(side->Parent) : HilTextId();
  HilTextId old = call;
  if (ScOp(P) == OP_L_TEMP && ScTextSide(P) && ScOp(HilTextId(ScTextSide(P)->Parent)) == OP_CALL) {
    old = P;
    P = HilTextId(ScTextSide(P)->Parent);
  }
  HilTextId lhs = ScWholeRef(T, ext, r, OP_L_SUBSCRIPT);
  HilTextId value = ScWholeRef(T, ext, r, ScPassesByReference(P) ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT);
  if (!ScReplaceInParent(old, value)) sc_root_repl = value;
  HilTextId s = hilCreateTextV(OP_ASSIGN, type, lhs.raw(), call.raw());
  ScT(s)->TxResultRank = (int8_t)r;
  ScSetParent(call, s, 1);
  ScPlaceStmt(scb::eval(s));
  ScSA(value);
  sc.Changed = 1;
  return true;
}
