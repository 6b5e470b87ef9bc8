// Transformational intrinsics that a run-time routine computes (MATMUL,
// TRANSFER, CSHIFT and EOSHIFT along a run-time dimension) used inside an
// expression, as an actual argument or as an I/O item: the routine's
// result goes into a temporary by a statement of its own, T = call, which
// the later lowering hands to the routine whole, and a full section of T
// (or, for a scalar result, T itself) takes the call's place.
#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"
#include "hil/scsize.h"

namespace {

using scb::arg;
using scb::eval;
using scb::rform;
using scb::value_arg;

// The extents of an array argument, last dimension first (as the shape
// analysis gives them); 0 when they are not known.
int32_t arg_extents(HilTextId a, HilTextId* out) {
  if (ScOp(a) == OP_L_TEMP && ScO(a)[0]) a = HilTextId(ScO(a)[0]);
  int32_t ra = ScRank(a);
  if (ra <= 0 || ra > 7) return 0;
  // A constructor of scalar values ((/ S /), (/ A, B, C /)) has as many
  // elements as values.
  if (ScOp(a) == OP_CONSTRUCTOR) {
    uint32_t n = ScO(a)[2];
    for (uint32_t i = 0; i < n; ++i) {
      HilTextId v(ScO(a)[3 + i]);
      if (!v || ScRank(v) != 0 || ScOp(v) == OP_IMPLIED_DO || ScOp(v) == OP_CONSTRUCTOR) return 0;
    }
    out[0] = hilCreateIntImm((int32_t)n);
    out[1] = HilTextId();
    return 1;
  }
  HilTextId c = ScCopy(a);
  scb::to_rhs(c);
  if (ScOp(c) == OP_R_VAL || ScOp(c) == OP_R_INDIRECT) c = ScWholeArrayToSection(c);
  ScSA(c);
  if (ScGetExtents(c, out) != ra) return 0;
  for (int32_t i = 0; i < ra; ++i)
    if (!out[i]) return 0;
  return ra;
}

HilTextId as_long(HilTextId x) {
  return ScT(x)->TxResultType == DT_LONG_INTEGER ? x : hilConvertTo(x, DT_LONG_INTEGER);
}

HilTextId mul(HilTextId a, HilTextId b) {
  int ka = 0, kb = 0;
  int32_t va = ScConst(a, &ka), vb = ScConst(b, &kb);
  if (ka && kb) return hilCreateIntImm(va * vb);
  return hilCreateBinary(OP_MUL, DT_LONG_INTEGER, a, b);
}

// Byte size of one element of x (a run-time size as an expression in *len).
int32_t elem_bytes(HilTextId x, HilTextId* len) {
  if (ScOp(x) == OP_L_TEMP && ScO(x)[0]) x = HilTextId(ScO(x)[0]);
  *len = HilTextId();
  uint32_t type = ScT(x)->TxResultType;
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) {
    int32_t s = ScGetExprDataSize(x, type, len);
    if (s > 0) *len = HilTextId();
    return s > 0 ? s : 0;
  }
  return type < DT_LAST ? (int32_t)hilTypeSize[type] : 0;
}

HilTextId bytes_text(int32_t n, HilTextId len) { return n > 0 ? hilCreateIntImm(n) : as_long(ScCopy(len)); }

// The result extents of a run-time MATMUL, CSHIFT, EOSHIFT or TRANSFER
// (last dimension first); false when this form has none here.
bool result_extents(HilTextId call, uint32_t id, int32_t r, HilTextId* ext) {
  HilTextId a = value_arg(arg(call, 0));
  HilTextId ae[17] = {};
  switch (id) {
    case IF_F_CSHIFT:
    case IF_F_EOSHIFT: {
      if (arg_extents(a, ae) != r) return false;
      for (int32_t i = 0; i < r; ++i) ext[i] = ScCopy(ae[i]);
      return true;
    }
    case IF_F_MATMUL: {
      HilTextId b = value_arg(arg(call, 1)), be[17] = {};
      int32_t ra = arg_extents(a, ae), rb = arg_extents(b, be);
      if (!ra || !rb) return false;
      // Rows of A (its dimension 1) and columns of B (its dimension 2).
      if (ra == 2 && rb == 2 && r == 2) {
        ext[1] = ScCopy(ae[1]);
        ext[0] = ScCopy(be[0]);
      } else if (ra == 1 && rb == 2 && r == 1) {
        ext[0] = ScCopy(be[0]);
      } else if (ra == 2 && rb == 1 && r == 1) {
        ext[0] = ScCopy(ae[1]);
      } else {
        return false;
      }
      return true;
    }
    case IF_F_TRANSFER: {
      if (r != 1) return false;
      HilTextId size = arg(call, 2);
      if (size) {
        HilTextId s = value_arg(size);
        ext[0] = as_long(rform(s));
        return true;
      }
      // As many MOLD elements as it takes to hold all of SOURCE: the
      // source's bytes divided by the mold's element size, rounded up.
      HilTextId mold = value_arg(arg(call, 1)), sl{}, ml{};
      int32_t sb = elem_bytes(a, &sl), mb = elem_bytes(mold, &ml);
      if ((!sb && !sl) || (!mb && !ml)) return false;
      HilTextId total = bytes_text(sb, sl);
      if (ScRank(a) > 0) {
        int32_t ra = arg_extents(a, ae);
        if (!ra) return false;
        for (int32_t i = 0; i < ra; ++i) total = mul(total, as_long(ScCopy(ae[i])));
      }
      int kt = 0;
      int32_t vt = ScConst(total, &kt);
      if (kt && mb > 0) {
        ext[0] = hilCreateIntImm((vt + mb - 1) / mb);
        return true;
      }
      HilTextId m = bytes_text(mb, ml);
      HilTextId num = hilCreateBinary(OP_SUB, DT_LONG_INTEGER, hilCreateBinary(OP_ADD, DT_LONG_INTEGER, total, m),
                                      hilCreateIntImm(1));
      HilTextId q = hilCreateBinary(OP_DIV, DT_LONG_INTEGER, num, ScCopy(m));
      HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
      ScPlaceStmt(eval(scb::assign(ScCopy(t), q)));
      ext[0] = rform(t);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool ScTransferExtent(HilTextId call, HilTextId* extent) {
  HilTextId ext[17] = {};
  if (ScGetIntrinsicId(call) != IF_F_TRANSFER || !result_extents(call, IF_F_TRANSFER, 1, ext)) return false;
  *extent = ext[0];
  return true;
}

bool ScLibCallResultTemp(HilTextId call) {
  uint32_t id = ScGetIntrinsicId(call);
  if (id != IF_F_MATMUL && id != IF_F_TRANSFER && id != IF_F_CSHIFT && id != IF_F_EOSHIFT) return false;
  uint32_t type = ScT(call)->TxResultType;
  int32_t r = ScRank(call);
  if (r == 0) {
    // A scalar result (TRANSFER to a scalar MOLD): a scalar temporary.
    if (type == DT_POINTER || (type == DT_DERIVED_TYPE && id != IF_F_TRANSFER)) return false;
    ScTempForExpr(call, 0);
    return true;
  }
  HilTextId ext[17] = {};
  if (r > 7 || !result_extents(call, id, r, ext)) return false;
  // CHARACTER and derived-type elements are sized like those of the array
  // argument (of MOLD for TRANSFER).
  int32_t esize = 0;
  HilTextId len{};
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) {
    esize = elem_bytes(value_arg(arg(call, id == IF_F_TRANSFER ? 1 : 0)), &len);
    if (!esize && !len) return false;
  }
  HilTextId T = ScNewArrayTemp(ext, nullptr, type, esize, len, r, 1);
  HilDictId tv(ScO(T)[0]);
  if (sc.CurProc) hilVar(tv.raw())->Owner = sc.CurProc.raw();
  ScStackTempStorage(tv);
  return ScAssignToArrayTemp(call, T, ext, r, type);
}
