// Reductions as loops (SUM, PRODUCT, MAXVAL, MINVAL, COUNT, ANY, ALL of a
// whole array, with or without a mask), the array inquiries SIZE, LBOUND
// and UBOUND at compile time, and the element count of a SIZE call.
#include <cfloat>
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"

HilTextId sc_root_repl{};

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

// The largest finite value of a type, negated when `neg`.
HilTextId huge_of(uint32_t type, bool neg) {
  switch (type) {
    case DT_BYTE_INTEGER: return ScNewImmediate(neg ? -127 : 127, type);
    case DT_SHORT_INTEGER: return ScNewImmediate(neg ? -32767 : 32767, type);
    case DT_LONG_INTEGER: return ScNewImmediate(neg ? -2147483647 : 2147483647, type);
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

HilTextId arg(HilTextId call, uint32_t i) {
  uint32_t at = 4 + i;
  return at < hilTxNumOpnds(call) ? HilTextId(ScO(call)[at]) : HilTextId();
}

void to_rhs(HilTextId x) {
  if (ScOp(x) == OP_L_SUBSCRIPT) ScT(x)->OpCode = OP_R_SUBSCRIPT;
  if (ScOp(x) == OP_L_VAL) ScT(x)->OpCode = OP_R_VAL;
}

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

bool mentions(HilTextId t, uint32_t var) {
  if (!t) return false;
  uint32_t op = ScOp(t);
  if ((op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(t) || op == OP_L_INDIRECT || op == OP_R_INDIRECT) &&
      ScO(t)[0] == var)
    return true;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && mentions(HilTextId(ScO(t)[i]), var)) return true;
  return false;
}

// A reduction along dimension d of a rank-r argument: the result's loops
// outside, the reduced dimension's loop innermost, into the left side of
// the assignment when the call is its whole right side (returns 1, the
// statement consumed), else into a temporary that replaces the call.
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
  if (whole_rhs && (!ScIsSubscript(L) || ScRank(L) != r - 1 || ScO(L)[1] || mentions(a, ScO(L)[0]) ||
                    mentions(mask, ScO(L)[0]) || ScT(L)->TxResultType != type))
    whole_rhs = false;
  HilTextId target{};
  if (whole_rhs) {
    ScSA(L);
    target = ScExpr(L, sc.LoopIndexVars);
  } else {
    target = ScNewArrayTemp(ext, sc.LoopIndexVars, type, 0, HilTextId(), r - 1, 1);
    HilDictId tv(ScO(target)[0]);
    if (hilVar(tv.raw())->CLASS == CLASS_STACKED) {
      if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
      ScInsertGetStorage(tv);
    }
  }
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r - 1, &outer, &inner, 1);
  ScAddToBody(inner, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(ScCopy(target), init_value(id, type))));
  HilStmtId rl{}, rl_inner{};
  ScMakeLoopNest(ext + (r - 1), sc.LoopIndexVars + (r - 1), 1, &rl, &rl_inner, 0);
  ScAddToBody(inner, rl);
  to_rhs(a);
  HilTextId x = ScExpr(a, sc.LoopIndexVars);
  to_rhs(x);
  HilTextId m{};
  if (mask) {
    to_rhs(mask);
    m = ScExpr(mask, sc.LoopIndexVars);
    to_rhs(m);
  }
  ScAddToBody(rl, fold_stmt(id, type, target, x, m));
  sc.Changed = 1;
  if (whole_rhs) {
    if (GetCurrStmt() == sc.CurStmt && !sc.Nested) DeleteCurrStmt();
    return 1;
  }
  // The call becomes the temporary as a whole section.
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
  to_rhs(a);
  HilTextId x = ScExpr(a, sc.LoopIndexVars);
  to_rhs(x);
  HilTextId m{};
  if (mask) {
    to_rhs(mask);
    m = ScExpr(mask, sc.LoopIndexVars);
    to_rhs(m);
  }
  ScAddToBody(inner, fold_stmt(id, type, t, x, m));
  sc.Changed = 1;
  put_result(call, rv(t));
  return 0;
}

namespace {

bool whole_ref(HilTextId x) {
  uint32_t op = ScOp(x);
  return op == OP_L_VAL || op == OP_R_VAL || ScIsWholeArrayRef(x);
}

// The extent of dimension d (1-based) of an array-valued argument.
HilTextId dim_extent(HilTextId x, int32_t d) {
  HilDictId v(ScO(x)[0]);
  HilArrayDesc* ad = ScArrayDesc(v);
  if (whole_ref(x)) {
    if (!ad || d < 1 || d > ad->Rank) return HilTextId();
    HilTextId e(hilBoundItems(ad)[ad->Rank - d].Extent);
    return e ? ScCopy(e) : HilTextId();
  }
  if (!ScIsSubscript(x)) return HilTextId();
  ScSA(x);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(x, ext);
  if (d < 1 || d > r) return HilTextId();
  return ScCopy(ext[r - d]);
}

}  // namespace

bool ScInquiry(HilTextId call, uint32_t id) {
  HilTextId x = arg(call, 0);
  HilTextId dim = arg(call, 1);
  HilDictId v = x ? HilDictId(ScO(x)[0]) : HilDictId();
  HilArrayDesc* ad = ScArrayDesc(v);
  if (!x || !ad || ScOp(x) == OP_L_INDIRECT || ScOp(x) == OP_R_INDIRECT || (ScIsSubscript(x) && ScO(x)[1])) {
    ScNotHandled("an array inquiry of this argument");
    return false;
  }
  HilVariable* var = hilVar(v.raw());
  if (var->CLASS == CLASS_DUMMY_ARG && id == IF_F_SIZE) sc.DummySizeSeen = 1;
  if (ad->Flags & HD_IS_ASSUMED_SIZE) {
    ScNotHandled("an array inquiry of an assumed-size array");
    return false;
  }
  int32_t rank = whole_ref(x) ? ad->Rank : ScRank(x);
  HilTextId result{};
  int k = 0;
  int32_t d = dim ? ScConst(dim, &k) : 0;
  if (dim && !k) {
    ScNotHandled("an array inquiry with a variable dimension");
    return false;
  }
  if (id == IF_F_SHAPE || (!dim && id != IF_F_SIZE)) {
    ScNotHandled("an array-valued array inquiry");
    return false;
  }
  if (id == IF_F_SIZE) {
    if (dim) {
      result = dim_extent(x, d);
    } else {
      for (int32_t i = 1; i <= rank; ++i) {
        HilTextId e = dim_extent(x, i);
        if (!e) {
          result = HilTextId();
          break;
        }
        result = i == 1 ? e : hilCreateBinary(OP_MUL, DT_LONG_INTEGER, result, e);
      }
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

HilStmtId ScTempForExpr(HilTextId, int) {
  ScNotHandled("a temporary for this expression");
  return HilStmtId();
}

HilStmtId ScMakeTemp(HilTextId, HilTextId*) {
  ScNotHandled("a temporary for this expression");
  return HilStmtId();
}
