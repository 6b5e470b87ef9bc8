// Reductions as loops (SUM, PRODUCT, MAXVAL, MINVAL, COUNT, ANY, ALL of a
// whole array, with or without a mask), the array inquiries SIZE, LBOUND
// and UBOUND at compile time, and the element count of a SIZE call.
#include <cfloat>
#include <cstring>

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
  ScT(r)->OpCode = OP_R_VAL;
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

int ScRed(HilTextId call) {
  uint32_t id = ScGetIntrinsicId(call);
  bool maskfirst = id == IF_F_COUNT || id == IF_F_ANY || id == IF_F_ALL;
  bool simple = id == IF_F_SUM || id == IF_F_PRODUCT || id == IF_F_MAXVAL || id == IF_F_MINVAL || maskfirst;
  HilTextId a = arg(call, 0);
  HilTextId dim = arg(call, 1);
  if (!simple || !a || ScRank(a) <= 0 || (dim && ScRank(a) != 1) || ScRank(call) > 0) {
    ScNotHandled("this transformational intrinsic");
    return 1;
  }
  HilTextId mask = maskfirst ? HilTextId() : arg(call, 2);
  uint32_t type = ScT(call)->TxResultType;
  HilTextId t = ScNewScalarTemp(type);
  HilTextId init{};
  switch (id) {
    case IF_F_SUM: case IF_F_COUNT: init = ScZeroOfType(type); break;
    case IF_F_PRODUCT: init = ScOneOfType(type); break;
    case IF_F_MAXVAL: init = huge_of(type, true); break;
    case IF_F_MINVAL: init = huge_of(type, false); break;
    case IF_F_ANY: init = ScNewImmediate(0, type); break;
    default: init = ScNewImmediate(1, type); break;
  }
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(ScCopy(t), init)));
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
  HilTextId value{};
  HilTextId cond{};
  switch (id) {
    case IF_F_SUM: value = hilCreateTextV(OP_ADD, type, rv(t).raw(), x.raw()); break;
    case IF_F_PRODUCT: value = hilCreateTextV(OP_MUL, type, rv(t).raw(), x.raw()); break;
    case IF_F_MAXVAL:
    case IF_F_MINVAL:
      // IF (x > t) t = x, and the same with < for MINVAL.
      cond = hilCreateTextV(id == IF_F_MAXVAL ? OP_GT : OP_LT, DT_LONG_LOGICAL, ScCopy(x).raw(), rv(t).raw());
      value = x;
      break;
    case IF_F_ANY: value = hilCreateTextV(OP_OR, type, rv(t).raw(), x.raw()); break;
    case IF_F_ALL: value = hilCreateTextV(OP_AND, type, rv(t).raw(), x.raw()); break;
    default:
      value = hilCreateTextV(OP_ADD, type, rv(t).raw(), ScOneOfType(type).raw());
      cond = x;
      break;
  }
  if (mask) {
    to_rhs(mask);
    HilTextId m = ScExpr(mask, sc.LoopIndexVars);
    to_rhs(m);
    cond = cond ? hilCreateTextV(OP_AND, ScT(m)->TxResultType, m.raw(), cond.raw()) : m;
  }
  HilStmtId body = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign(ScCopy(t), value));
  if (cond) body = ScMakeIf(cond, body);
  ScAddToBody(inner, body);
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
