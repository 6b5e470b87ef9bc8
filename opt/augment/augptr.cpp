// Pointer assignment: P => T becomes the store of the target's address, the
// pointer descriptor's shape (a copy of the target's descriptor or a
// section descriptor made in place) and the updates of its Flags.
#include <cstdio>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"

namespace {
uint32_t copy(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

// The pointer assignment is done by the statements put before the
// current one: a pointer assignment statement goes; one inside an
// expression (a structure constructor's pointer component, in the comma
// list that fills the constructor's temporary) leaves its slot empty,
// and the comma then stands for its other operand.
void drop_ptr_assign(uint32_t pa) {
  AugTextInfo* i = AugText(pa);
  if (i && i->Parent) {
    AOp(i->Parent)[i->OperandPos] = 0;
    return;
  }
  DeleteCurrStmt();
}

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
// A section without a start begins at the array's lower bound: the one its
// descriptor holds (a pointer's target, an allocatable array), else the
// declared one, else 1.
uint32_t scalarize(uint32_t t) {
  uint32_t op = AOpc(t);
  if (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) {
    uint32_t* o = AOp(t);
    for (uint32_t k = 0; k < o[3]; ++k) {
      if (AOpc(o[4 + k]) != OP_SECTION) continue;
      uint32_t start = AOp(AOp(t)[4 + k])[1];
      if (start) {
        start = copy(start);
      } else {
        HilVariable* v = AVar(AOp(t)[0]);
        HilArrayDesc* ad = v ? AArrayDesc(AOp(t)[0]) : nullptr;
        uint32_t rtd = v ? v->RTD : 0;
        uint32_t lb = ad && (int32_t)k < ad->Rank ? hilBoundItems(ad)[k].LowerBound : 0;
        int known = 0;
        if (lb && (GetIntVal(HilTextId(lb), &known), known)) start = copy(lb);
        else if (rtd && RtdBound(rtd, (int)k, 0)) start = RtdCompRef(RtdBound(rtd, (int)k, 0), 0);
        else if (lb) start = copy(lb);
        else start = IntImm(1);
      }
      AOp(t)[4 + k] = start;
      o = AOp(t);
    }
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
  // A pointer, named or reached through an address (a component of a
  // pointee), gives its whole target.
  if ((op == OP_R_VAL || op == OP_R_INDIRECT) && AVar(AOp(t)[0]) && AVar(AOp(t)[0])->h.DictType == DT_POINTER)
    return true;
  // So does the pointer component of an element of an array of structures.
  if ((op == OP_R_SUBSCRIPT || op == OP_L_SUBSCRIPT) && !AOp(t)[1] && hilText(t)->TxResultType == DT_POINTER &&
      AVar(AOp(t)[0]) && AVar(AOp(t)[0])->h.DictType == DT_POINTER)
    return true;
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

// The call of a pointer-valued function under the right side of =>, or 0.
uint32_t pointer_call(uint32_t t) {
  while (AOpc(t) == OP_PAREN || AOpc(t) == OP_CONV) t = AOp(t)[0];
  return AOpc(t) == OP_CALL && hilText(t)->TxResultType == DT_POINTER ? t : 0;
}

void link(uint32_t parent, uint32_t pos, uint32_t item) {
  if (!item) return;
  if (AugTextInfo* ti = AugText(item)) {
    ti->Parent = parent;
    ti->OperandPos = pos;
  }
}

// An argument of the call names the pointer, its record, its target or
// the target's descriptor.
bool reads_pointer(uint32_t call, uint32_t n, uint32_t p) {
  HilVariable* pv = AVar(p);
  uint32_t s = pv->ShadowVar;
  uint32_t names[4] = {p, pv->Owner, s, AVar(s) && AVar(s)->RTD ? RtdBase(AVar(s)->RTD) : 0};
  for (uint32_t i = 0; i < 2 * n; ++i) {
    uint32_t a = AOp(call)[6 + i];
    if (!a) continue;
    for (HilTextId x = TxPreorderFirst(&a); x; x = TxPreorderNext()) {
      uint32_t op = AOpc(x.raw());
      if (op != OP_L_VAL && op != OP_R_VAL && op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT && op != OP_L_INDIRECT &&
          op != OP_R_INDIRECT)
        continue;
      uint32_t v = AOp(x.raw())[0];
      for (uint32_t w : names)
        if (w && v == w) {
          TxPreorderBreak();
          return true;
        }
    }
  }
  return false;
}

// P => F(X): F returns a pointer, so it was made a subroutine whose first
// argument is the record of its result (the address followed by the
// descriptor, which the function fills).  P's own record is that
// argument: the call stores P's address, shape and Flags at once.  The
// call keeps its lowered arguments; its operands become the result, an
// empty hidden slot (a pointer result has none), the arguments and their
// hidden arguments.
void pointer_function_assign(uint32_t l, uint32_t call) {
  uint32_t p = AOp(l)[0];
  HilVariable* pv = AVar(p);
  if (!pv || pv->h.DictType != DT_POINTER) {
    AUG_ERROR("LHS of => non-ptr? \n");
    return;
  }
  if (!pv->ShadowVar) {
    AUG_ERROR("LShadowDi==0? \n");
    return;
  }
  ensure_rtd(pv->ShadowVar, p);
  AugTextInfo* ci = AugText(call);
  bool desc = ci && (ci->Flags & AUG_IS_DESC_CALL);
  uint32_t n = desc ? ci->OrigArgCount : AOp(call)[3];
  uint32_t nc = hilCreateText(2 * n + 2, OP_CALL).raw();
  AOp(nc)[0] = AOp(call)[0];
  AOp(nc)[1] = AOp(call)[1];
  AOp(nc)[2] = AOp(call)[2];
  AOp(nc)[3] = 2 * n + 2;
  uint32_t res = hilChangeTxSide(HilTextId(copy(l)), 1).raw();
  hilText(res)->TxResultType = DT_POINTER;
  hilText(res)->TxResultRank = 0;
  // The record that begins with the pointer is what goes.
  pv = AVar(p);
  HilVariable* ov = pv ? AVar(pv->Owner) : nullptr;
  if ((pv->Flags & HV_IsComponent) && ov && pv->Offset == ov->Offset &&
      (AOpc(res) == OP_L_VAL || AOpc(res) == OP_L_INDIRECT)) {
    AOp(res)[0] = pv->Owner;
    hilText(res)->TxResultType = DT_DERIVED_TYPE;
  }
  AOp(nc)[4] = res;
  link(nc, 4, res);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t a = AOp(call)[4 + i];
    AOp(nc)[6 + i] = a;
    link(nc, 6 + i, a);
    uint32_t h = desc && n + i < AOp(call)[3] ? AOp(call)[4 + n + i] : 0;
    AOp(nc)[6 + n + i] = h;
    link(nc, 6 + n + i, h);
  }
  hilText(nc)->TxResultType = DT_NULL;
  hilText(nc)->TxResultRank = 0;
  if (AugTextInfo* ni = AugText(nc)) {
    ni->Flags |= AUG_IS_DESC_CALL | AUG_ROTATED;
    ni->OrigArgCount = n + 1;
  }
  // The routine's interface takes the result slots, once: from the
  // descriptor it had before this pass gave it hidden slots.
  uint32_t fn = AOp(call)[0];
  HilVariable* fv = AVar(fn);
  HilProcDesc* cur = fv ? AProcDesc(fn) : nullptr;
  bool done = cur && (cur->Flags & HP_IS_FUNC_CHANGED_TO_CALL) && cur->NumArgs == 2 * n + 2;
  if (fv && cur && !done) {
    AugDictInfo* di = AugDict(fn);
    uint32_t old = di && di->SavedProcDesc ? di->SavedProcDesc : fv->Descriptor;
    auto* opd = reinterpret_cast<HilProcDesc*>(hilDesc(old));
    uint32_t flags = opd ? opd->Flags : cur->Flags;
    uint32_t code = opd ? opd->FunctionCode : cur->FunctionCode;
    uint32_t nd = hilCreateProcDesc(2 * n + 2).raw();
    auto* npd = reinterpret_cast<HilProcDesc*>(hilDesc(nd));
    opd = reinterpret_cast<HilProcDesc*>(hilDesc(old));
    npd->Flags = (flags & ~HP_IS_FUNCTION) | HP_HAS_PROTOTYPE | HP_IS_SUBROUTINE | HP_IS_FUNC_CHANGED_TO_CALL |
                 HP_RTD_IN_PARM_LIST;
    npd->FunctionCode = code;
    hilArgList(npd)[0].Flags = HA_INTENT_OUT;
    for (uint32_t i = 0; opd && i < opd->NumArgs && i < n; ++i) hilArgList(npd)[2 + i] = hilArgList(opd)[i];
    fv = AVar(fn);
    if (di && !di->SavedProcDesc) di->SavedProcDesc = fv->Descriptor;
    fv->Descriptor = nd;
    fv->h.DictType = DT_NULL;
  }
  // A pointer that is also read through an argument (P => F(P)) must keep
  // its old target during the call: the result goes into a copy of its
  // record, which is then copied back.
  uint32_t rec = AOp(res)[0];
  HilVariable* rv = AVar(rec);
  uint32_t tmp = 0;
  if (AOpc(res) == OP_L_VAL && rv && rv->h.DictType == DT_DERIVED_TYPE && reads_pointer(nc, n, p)) {
    tmp = hilCreateTemp(DT_DERIVED_TYPE, 0, rv->h.DictSize, CLASS_AUTO, "misc").raw();
    hilSetOwner(HilDictId(tmp), HilDictId(aug.RtdOwner), HilDictId());
    AugInsertShort(MkAssignStmt(MkRef(OP_L_VAL, tmp, DT_DERIVED_TYPE), MkRef(OP_R_VAL, rec, DT_DERIVED_TYPE),
                                DT_DERIVED_TYPE));
    AOp(res)[0] = tmp;
  }
  AugInsertShort(hilCreateEvalStmt(SRC_KIND_F_CALL, HilTextId(nc)).raw());
  if (tmp)
    AugInsertShort(MkAssignStmt(MkRef(OP_L_VAL, rec, DT_DERIVED_TYPE), MkRef(OP_R_VAL, tmp, DT_DERIVED_TYPE),
                                DT_DERIVED_TYPE));
}
}  // namespace

// F(X) whose result is a pointer, where the value of its target is wanted
// (an operand, an I/O item, the right side of an assignment to a variable
// of another type): the result goes into a pointer temporary first, as for
// P => F(X), and the reference reads the temporary's target (an actual
// argument given by a temporary copy is the target itself).  A scalar
// target only; a pointer assignment, a result assigned whole and an actual
// argument keep their own forms.
namespace {
// A pointer temporary of this procedure whose target is `shadow`, each the
// other's shadow.
uint32_t pointer_temp_for(uint32_t shadow) {
  uint32_t ptr = hilCreateTemp(DT_POINTER, 0, 4, CLASS_AUTO, "misc").raw();
  hilSetOwner(HilDictId(ptr), HilDictId(aug.RtdOwner), HilDictId());
  HilDescId pd = hilCreatePointerDesc();
  hilDesc(pd.raw())->DescSize = 4;
  HilVariable* pv = AVar(ptr);
  pv->Descriptor = pd.raw();
  pv->Flags |= HV_IsReferenced | HV_IsDefined;
  pv->ShadowVar = shadow;
  AVar(shadow)->ShadowVar = ptr;
  return ptr;
}

}  // namespace

void PointerResultAsValue(uint32_t t) {
  if (AOpc(t) != OP_CALL || hilText(t)->TxResultType != DT_POINTER) return;
  AugTextInfo* ti = AugText(t);
  uint32_t parent = ti ? ti->Parent : 0;
  uint32_t up = parent;
  while (AOpc(up) == OP_PAREN || AOpc(up) == OP_CONV) {
    AugTextInfo* ui = AugText(up);
    up = ui ? ui->Parent : 0;
  }
  uint32_t op = AOpc(up);
  if (!up || op == OP_PTR_ASSIGN || (op == OP_ASSIGN && up == parent) || op == OP_CALL) return;
  HilVariable* fv = AVar(AOp(t)[0]);
  HilVariable* rv = fv ? AVar(fv->ShadowVar) : nullptr;
  if (!rv || rv->h.DictType != DT_POINTER) return;
  uint32_t target = rv->ShadowVar;
  HilVariable* tv = AVar(target);
  if (!tv || tv->h.DictRank != 0 || tv->h.DictType == DT_FORTRAN_CHARACTER || tv->h.DictType == DT_POINTER) return;
  uint32_t type = tv->h.DictType, size = tv->h.DictSize, desc = tv->Descriptor;
  uint32_t shadow = hilCreateTemp(type, 0, size, CLASS_SHADOW, "misc").raw();
  AVar(shadow)->Descriptor = desc;
  AVar(shadow)->Flags |= HV_IsReferenced | HV_IsDefined;
  uint32_t ptr = pointer_temp_for(shadow);
  pointer_function_assign(MkRef(OP_L_VAL, ptr, DT_POINTER), t);
  // A conversion of the result to its target's own type goes with it.
  uint32_t replaced = t;
  while (AOpc(parent) == OP_CONV && hilText(parent)->TxResultType == type) {
    replaced = parent;
    AugTextInfo* pi = AugText(parent);
    parent = pi ? pi->Parent : 0;
  }
  // An actual argument is the target itself, not a copy of its value.
  if (AOpc(parent) == OP_L_TEMP && hilText(parent)->TxResultType == type) {
    ReplaceInParent(parent, MkIndirect(OP_L_INDIRECT, shadow, MkRef(OP_R_VAL, ptr, DT_POINTER), type));
    return;
  }
  ReplaceInParent(replaced, MkIndirect(OP_R_INDIRECT, shadow, MkRef(OP_R_VAL, ptr, DT_POINTER), type));
}

namespace {
// L => T for a right side that is no function call: the statements that
// give the pointer its target, its descriptor and its flags.  False after
// an internal error.
bool lower_pointer_assign(uint32_t l, uint32_t t) {
  uint32_t lbase = 0, rbase = 0, tobj = 0, rptr = 0, subaddr = 0, whole_address = 0;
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
      HilVariable* ov = AVar(tobj);
      if (!b && ov && ov->h.DictType == DT_POINTER && ov->ShadowVar && hilText(t)->TxResultType == DT_POINTER) {
        // The pointer component of an element of an array of structures
        // (P => T(K)%Q): its target, with the element's descriptor.
        rptr = tobj;
        tobj = ov->ShadowVar;
        from_ptr = true;
        rbase = AugElementRecordBase(t);
        break;
      }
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
    case OP_L_INDIRECT: {
      // A whole allocatable array: the pointer takes its descriptor, and
      // the address that the array's link holds.
      uint32_t q = AOp(t)[0];
      HilVariable* qv = AVar(q);
      if (qv && qv->h.DictRank > 0 && qv->h.DictType != DT_POINTER && (qv->Flags & HV_IsAllocatable) &&
          AArrayDesc(q) && AOp(t)[1]) {
        tobj = q;
        whole_address = copy(AOp(t)[1]);
      } else {
        rbase = AOp(t)[1];
      }
      break;
    }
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
      return false;
  }
  uint32_t p = AOp(l)[0];
  HilVariable* pv = AVar(p);
  if (!pv || pv->h.DictType != DT_POINTER) {
    AUG_ERROR("LHS of => non-ptr? \n");
    return false;
  }
  uint32_t s = pv->ShadowVar;
  if (!s) {
    AUG_ERROR("LShadowDi==0? \n");
    return false;
  }
  int32_t n = AVar(s)->h.DictRank;
  uint32_t lop = AOpc(l);
  if (lop == OP_L_INDIRECT || lop == OP_R_INDIRECT || lop == OP_L_SUBSCRIPT) lbase = AOp(l)[1];
  // The pointer component of an element of an array of structures: the
  // element holds the descriptor.
  bool element = false;
  if (!lbase) element = (lbase = AugElementRecordBase(l)) != 0;
  bool same = tobj && (whole_address ? AArrayDesc(tobj)->Rank == n : same_shape(t, n, tobj));
  if ((from_ptr || n > 0) && tobj && AVar(tobj) && !AVar(tobj)->RTD && top != OP_L_SUBSTRING)
    ensure_rtd(tobj, from_ptr ? rptr : 0);
  uint32_t srtd = ensure_rtd(s, p);
  uint32_t trtd = tobj && AVar(tobj) ? AVar(tobj)->RTD : 0;
  if (!(same && trtd)) AugInitRecordRtd(srtd, s, lbase, element);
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
  if (whole_address) {
    v = whole_address;
  } else if (subaddr) {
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
  return true;
}

// Whether a function called for P => F(X) may read the pointer of L other
// than through its arguments (reads_pointer looks at those): P is not a
// plain local of this procedure (it is module or COMMON data, a dummy, a
// component of a structure or of a pointer's target), or this procedure's
// internal procedures see it.  The function's result then goes into a
// pointer of its own, since storing it straight into P's record would
// give P its new target while the function still reads the old one.
bool result_may_meet_pointer(uint32_t l) {
  if (AOpc(l) != OP_L_VAL) return true;
  uint32_t p = AOp(l)[0];
  HilVariable* pv = AVar(p);
  if (!pv || pv->h.DictType != DT_POINTER || !pv->ShadowVar) return true;
  ensure_rtd(pv->ShadowVar, p);
  pv = AVar(p);
  if (pv->CLASS != CLASS_AUTO && pv->CLASS != CLASS_STATIC) return true;
  // A local pointer's record is made with its descriptor, named for it.
  HilVariable* ov = AVar(pv->Owner);
  const char* on = ov ? hilName(ov->Name) : nullptr;
  if ((pv->Flags & HV_IsComponent) && !(on && std::strncmp(on, "p_rtd%", 6) == 0)) return true;
  auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(aug.CurEnterStmt));
  return e && e->h.STMT_KIND == STMT_KIND_ENTER && e->ChildProc;
}

// A pointer of this procedure for the result of a function whose target
// is like that of the pointer S points for.
uint32_t result_pointer_like(uint32_t s) {
  HilVariable* sv = AVar(s);
  uint32_t shadow = hilCreateTemp(sv->h.DictType, sv->h.DictRank, sv->h.DictSize, CLASS_SHADOW, "misc").raw();
  sv = AVar(s);
  HilVariable* tv = AVar(shadow);
  tv->Descriptor = sv->Descriptor;
  tv->CharLength = sv->CharLength;
  tv->Flags |= HV_IsReferenced | HV_IsDefined;
  return pointer_temp_for(shadow);
}
}  // namespace

uint32_t AugmentPointerAssign(uint32_t pa) {
  uint32_t l = AOp(pa)[0];
  uint32_t t = AOp(pa)[1];
  // A walk that restarts after the statement was replaced finds no right
  // side (below).
  if (!t) return 0;
  while (AOpc(t) == OP_PAREN) t = AOp(t)[0];
  if (uint32_t call = pointer_call(t)) {
    // A call rewritten just now is walked again first.
    if (aug.TextChanged) return 0;
    HilVariable* lv = AVar(AOp(l)[0]);
    if (lv && lv->h.DictType == DT_POINTER && lv->ShadowVar && result_may_meet_pointer(l)) {
      // The result into a pointer of its own, then P => that pointer.
      uint32_t s = AVar(AOp(l)[0])->ShadowVar;
      uint32_t tmp = result_pointer_like(s);
      pointer_function_assign(MkRef(OP_L_VAL, tmp, DT_POINTER), call);
      uint32_t r = MkRef(OP_R_VAL, tmp, DT_POINTER);
      hilText(r)->TxResultRank = AVar(s)->h.DictRank;
      AOp(pa)[1] = 0;
      if (lower_pointer_assign(l, r)) drop_ptr_assign(pa);
      return 0;
    }
    pointer_function_assign(l, call);
    AOp(pa)[1] = 0;
    drop_ptr_assign(pa);
    return 0;
  }
  if (lower_pointer_assign(l, t)) drop_ptr_assign(pa);
  return 0;
}
