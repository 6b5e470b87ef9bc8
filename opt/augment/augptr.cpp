// Pointer assignment: P => T becomes the store of the target's address, the
// pointer descriptor's shape (a copy of the target's descriptor or a
// section descriptor made in place) and the updates of its Flags.
#include <cstdio>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"

extern uint32_t AugPtrTargetRtd;

namespace {
uint32_t copy(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

uint32_t desc_ref(uint32_t var, int left, uint32_t base) {
  if (base) return MkIndirect(left ? OP_L_INDIRECT : OP_R_INDIRECT, var, copy(base), DT_DERIVED_TYPE);
  return MkRef(left ? OP_L_VAL : OP_R_VAL, var, DT_DERIVED_TYPE);
}

uint32_t ensure_rtd(uint32_t s, uint32_t host) {
  HilVariable* v = AVar(s);
  if (!v) return 0;
  if (!v->RTD) {
    aug.RtdHostPointer = host;
    uint32_t r = GetRTD(s);
    AVar(s)->RTD = r;
  }
  return AVar(s)->RTD;
}

// Each section subscript becomes its start; the reference loses its rank.
uint32_t scalarize(uint32_t t) {
  uint32_t op = AOpc(t);
  if (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) {
    uint32_t* o = AOp(t);
    for (uint32_t k = 0; k < o[3]; ++k)
      if (AOpc(o[4 + k]) == OP_SECTION) AOp(t)[4 + k] = copy(AOp(AOp(t)[4 + k])[1]);
  }
  if (hilText(t)) hilText(t)->TxResultRank = 0;
  return t;
}

bool const_is(uint32_t t, int32_t v) {
  int known = 0;
  int32_t x = t ? GetIntVal(HilTextId(t), &known) : 1;
  return (!t && v == 1) || (known && x == v);
}

bool same_shape(uint32_t t, int32_t n, uint32_t tobj) {
  if (n <= 0) return false;
  uint32_t op = AOpc(t);
  if (op == OP_R_VAL && AVar(AOp(t)[0]) && AVar(AOp(t)[0])->h.DictType == DT_POINTER) return true;
  if (op == OP_L_SUBSTRING) return false;
  HilArrayDesc* ad = AArrayDesc(tobj);
  if (!ad || ad->Rank != n) return false;
  if (op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT) {
    // A plain reference has no second operand: it is the whole array.
    return op == OP_L_VAL || op == OP_R_VAL;
  }
  uint32_t* o = AOp(t);
  for (int p = 0; p < ad->Rank && (uint32_t)p < o[3]; ++p) {
    HilBoundItem& b = hilBoundItems(AArrayDesc(tobj))[p];
    int known = 0;
    int32_t lb = b.LowerBound ? GetIntVal(HilTextId(b.LowerBound), &known) : 1;
    if (known && lb != 1) return false;
    uint32_t sec = AOp(t)[4 + p];
    if (AOpc(sec) != OP_SECTION) return false;
    uint32_t* so = AOp(sec);
    if (!const_is(so[3], 1) || !const_is(so[1], 1)) return false;
    if (!so[0] || !b.Extent || !hilTxEqual(HilTextId(so[0]), HilTextId(b.Extent))) return false;
  }
  return true;
}

uint32_t flags_of(uint32_t s) {
  HilVariable* v = AVar(s);
  return v && v->RTD ? RtdField(v->RTD, 3) : 0;
}

void put(uint32_t expr) { AugInsertShort(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(expr)).raw()); }
}  // namespace

uint32_t AugmentPointerAssign(uint32_t pa) {
  uint32_t l = AOp(pa)[0];
  uint32_t t = AOp(pa)[1];
  while (AOpc(t) == OP_PAREN) t = AOp(t)[0];
  uint32_t lbase = 0, rbase = 0, tobj = 0, rptr = 0, subaddr = 0;
  bool from_ptr = false, len_differs = false;
  uint32_t top = AOpc(t);
  switch (top) {
    case OP_R_VAL:
    case OP_R_INDIRECT: {
      uint32_t q = AOp(t)[0];
      HilVariable* qv = AVar(q);
      if (qv && qv->h.DictType == DT_POINTER) {
        tobj = qv->ShadowVar;
        rptr = q;
        from_ptr = true;
      } else {
        tobj = q;
      }
      if (top == OP_R_INDIRECT) {
        uint32_t a = AOp(t)[1];
        bool temp_ref = (AOpc(a) == OP_R_VAL || AOpc(a) == OP_R_INDIRECT) && AVar(AOp(a)[0]) &&
                        (AVar(AOp(a)[0])->Flags & HV_IsCompilerTemp);
        if (!temp_ref && a) {
          // The address is evaluated once, into a pointer temporary.
          uint32_t tmp = ScNewScalarTemp(DT_POINTER).raw();
          if (!tmp) {
            uint32_t v = hilCreateTemp(DT_POINTER, 0, 4, CLASS_AUTO, "misc").raw();
            hilSetOwner(HilDictId(v), HilDictId(aug.RtdOwner), HilDictId());
            tmp = MkRef(OP_L_VAL, v, DT_POINTER);
          }
          AugInsertShort(MkAssignStmt(hilChangeTxSide(HilTextId(copy(tmp)), 1).raw(), a, DT_LONG_INTEGER));
          a = hilChangeTxSide(HilTextId(copy(tmp)), 2).raw();
          AOp(t)[1] = a;
        }
        rbase = a;
      }
      break;
    }
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT: {
      tobj = AOp(t)[0];
      uint32_t b = AOp(t)[1];
      if (b) {
        from_ptr = true;
        rptr = AOp(b)[0];
        if (AOpc(b) == OP_R_INDIRECT) rbase = AOp(b)[1];
      }
      break;
    }
    case OP_L_VAL: {
      // A whole array named without subscripts is the target object all
      // the same: the pointer takes its descriptor.
      HilVariable* av = AVar(AOp(t)[0]);
      if (av && av->h.DictRank > 0 && av->h.DictType != DT_POINTER && AArrayDesc(AOp(t)[0])) tobj = AOp(t)[0];
      break;
    }
    case OP_L_TEMP:
      if (AOpc(AOp(t)[0]) != OP_R_VAL) AUG_ERROR(" ??..Inside L_TEMP of =>  \n");
      break;
    case OP_L_INDIRECT:
      rbase = AOp(t)[1];
      break;
    case OP_L_SUBSTRING: {
      uint32_t ref = AOp(t)[0], s = AOp(t)[1];
      tobj = AOp(ref)[0];
      HilVariable* ov = AVar(tobj);
      HilVariable* link = ov ? AVar(ov->ShadowVar) : nullptr;
      if (link && link->h.DictType == DT_POINTER) from_ptr = true;
      HilVariable* lv = AVar(AOp(l)[0]);
      HilVariable* ls = lv ? AVar(lv->ShadowVar) : nullptr;
      if (ov && ls && hilCompareIntExpr(HilTextId(ov->CharLength), HilTextId(ls->CharLength)) != 1) len_differs = true;
      if (const_is(s, 1)) {
        subaddr = copy(ref);
      } else {
        uint32_t r = copy(ref);
        if (hilText(r)->TxResultRank) scalarize(r);
        subaddr = Mk2(OP_ADD, DT_POINTER, r, Mk2(OP_SUB, DT_LONG_INTEGER, copy(s), IntImm(1)));
      }
      break;
    }
    default:
      AUG_ERROR(" TBC ??..Input OpCode RHS of => \n");
      return 0;
  }
  uint32_t p = AOp(l)[0];
  HilVariable* pv = AVar(p);
  if (!pv || pv->h.DictType != DT_POINTER) {
    AUG_ERROR("LHS of => non-ptr? \n");
    return 0;
  }
  uint32_t s = pv->ShadowVar;
  if (!s) {
    AUG_ERROR("LShadowDi==0? \n");
    return 0;
  }
  int32_t n = AVar(s)->h.DictRank;
  uint32_t lop = AOpc(l);
  if (lop == OP_L_INDIRECT || lop == OP_R_INDIRECT || lop == OP_L_SUBSCRIPT) lbase = AOp(l)[1];
  bool same = tobj && same_shape(t, n, tobj);
  if ((from_ptr || n > 0) && tobj && AVar(tobj) && !AVar(tobj)->RTD && top != OP_L_SUBSTRING)
    ensure_rtd(tobj, from_ptr ? rptr : 0);
  uint32_t srtd = ensure_rtd(s, p);
  uint32_t trtd = tobj && AVar(tobj) ? AVar(tobj)->RTD : 0;
  if (same && trtd) {
    put(Mk2(OP_ASSIGN, DT_DERIVED_TYPE, desc_ref(RtdBase(srtd), 1, lbase), desc_ref(RtdBase(trtd), 0, rbase)));
  } else if (n > 0) {
    int32_t saved_ind = aug.RtdIndirect;
    uint32_t saved_base = aug.RtdIndirectBase;
    aug.RtdIndirect = (int32_t)p;
    aug.RtdIndirectBase = lbase;
    AugPtrTargetRtd = srtd;
    CreateRTDforArraySections(t);
    AugPtrTargetRtd = 0;
    aug.RtdIndirect = saved_ind;
    aug.RtdIndirectBase = saved_base;
  }
  uint32_t v;
  if (subaddr) {
    v = subaddr;
  } else if (rbase) {
    v = copy(t);
  } else if (n > 0 && top != OP_R_VAL) {
    v = scalarize(copy(t));
    if (AOpc(v) == OP_R_SUBSCRIPT) hilChangeTxOpCode(HilTextId(v), OP_L_SUBSCRIPT);
  } else if (top == OP_L_SUBSCRIPT) {
    v = copy(t);
  } else {
    v = copy(t);
    hilText(v)->OpCode = from_ptr ? OP_R_VAL : OP_L_VAL;
  }
  if (hilText(v)->TxResultRank) scalarize(v);
  uint32_t lhs = hilChangeTxSide(HilTextId(copy(l)), 1).raw();
  hilText(lhs)->TxResultRank = 0;
  AugInsertShort(MkAssignStmt(lhs, v, DT_LONG_INTEGER));
  uint32_t tvar = AOp(top == OP_L_SUBSTRING ? AOp(t)[0] : t)[0];
  if (!(AugDict(tvar) && AugDict(tvar)->NoFlagUpdate)) {
    AugSetLeftBase(lbase);
    if (from_ptr && tobj && flags_of(tobj))
      put(MakeFlagsCopy(flags_of(s), flags_of(tobj), rbase));
    else
      put(MakeFlagsUpdate(flags_of(s), AugFlagLiteral(FLAG_IS_ASSOCIATED), OP_OR));
    bool allocatable = tobj && AVar(tobj) && (AVar(tobj)->Flags & HV_IsAllocatable);
    if (!from_ptr || len_differs || allocatable) {
      put(MakeFlagsUpdate(flags_of(s), AugFlagLiteral(FLAG_NOT_OK_TO_DEALLOCATE), OP_AND));
    } else {
      HilArrayDesc* tad = AArrayDesc(tobj);
      if (!ScIsWholeArrayRef(HilTextId(t)) && n > 0 && tad && n == tad->Rank &&
          (top == OP_L_SUBSCRIPT || top == OP_L_SUBSTRING) && trtd) {
        uint32_t args[2] = {desc_ref(RtdBase(srtd), 1, lbase), desc_ref(RtdBase(trtd), 1, rbase)};
        put(MkCall(GetRtdComparePSym(), DT_NULL, 2, args));
      }
    }
    AugSetLeftBase(0);
  }
  DeleteCurrStmt();
  return 0;
}
