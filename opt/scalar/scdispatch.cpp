// The expression dispatcher: walks one expression tree depth first,
// records every item's parent and operand slot, and hands array
// assignments, reductions, inquiries and other array constructs to the
// routines that lower them.  Constructs this compiler does not scalarize
// are reported as internal errors and left unchanged.
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/scsize.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"

namespace {

// The callee name of an EVAL statement's call (the right side of an
// assignment of its result, or the call itself), or null.
const char* eval_callee(HilStmtId s) {
  HilStmt* st = hilStmt(s.raw());
  if (!st || st->STMT_KIND != STMT_KIND_EVAL) return nullptr;
  HilTextId e(reinterpret_cast<HilEvalStmt*>(st)->EvalExpr);
  if (ScOp(e) == OP_ASSIGN) e = HilTextId(ScO(e)[1]);
  if (ScOp(e) != OP_CALL) return nullptr;
  HilVariable* fn = hilVar(ScO(e)[0]);
  return fn ? hilName(fn->Name) : nullptr;
}

}  // namespace

bool ScIsIOEnd(HilStmtId s) {
  const char* n = eval_callee(s);
  return n && !strcmp(n, "_qvfEndIO");
}

void ScAbandon() { sc_abandon = 1; }

namespace {

bool ScIsTempNeededForArgSimple(HilTextId ref) {
  int copy_back = 0;
  return ScIsTempNeededForArg(ref, HilTextId(), &copy_back) != 0;
}

void push_flags(HilTextId c, HilTextId P) {
  SC_TEXT_SIDE* e = ScTextSide(c);
  SC_TEXT_SIDE* pe = ScTextSide(P);
  if (!e) return;
  e->Flags &= (uint16_t)(SC_TX_TIF_CALL | SCF_OWN | SCF_TIF | SCF_INLINE | SCF_SCALARIZED | SCF_SA_DONE | SCF_SEPARATE);
  if (!P) return;
  if (ScRank(P) > 0) e->Flags |= SCF_IN_ARRAY;
  uint32_t pop = ScOp(P);
  if (pop == OP_CALL || (pop == OP_INTRINSIC && ScIsTransformational(P) && pe &&
                         (pe->LibCall || ScGetIntrinsicId(P) == IF_F_RESHAPE)))
    e->Flags |= SCF_IN_ARG;
  if (pe)
    e->Flags |= pe->Flags & (SCF_IN_ARG | SCF_IN_SPREAD | SCF_IN_SUM | SCF_IN_TRANSPOSE | SCF_IN_ARRAY | SCF_VECSUB |
                             SCF_IN_TIF_ARG);
  if (pop == OP_INTRINSIC) {
    uint32_t id = ScGetIntrinsicId(P);
    if (ScIsTransformational(P)) e->Flags |= SCF_IN_TIF_ARG;
    if (id == IF_F_SPREAD) e->Flags |= SCF_IN_SPREAD;
    if (id == IF_F_TRANSPOSE) e->Flags |= SCF_IN_TRANSPOSE;
    if (id == IF_F_SUM) e->Flags |= SCF_IN_SUM;
  }
  if (pop == OP_CALL) e->Flags |= SCF_CALL_ARG;
  if (ScIsSubscript(P) && ScRank(c) > 0) e->Flags |= SCF_VECSUB;
}

HilTextId replace(HilTextId, HilTextId P, uint32_t slot, HilTextId nw) {
  if (P) {
    ScO(P)[slot] = nw.raw();
    ScSetParent(nw, P, slot);
  }
  return nw;
}

// LEN of a reference with a known length.
HilTextId len_of(HilTextId call) {
  if (hilTxNumOpnds(call) < 5) return HilTextId();
  HilTextId a(ScO(call)[4]);
  uint32_t op = ScOp(a);
  if (op != OP_R_VAL && op != OP_R_SUBSCRIPT && op != OP_R_INDIRECT && op != OP_L_VAL && op != OP_L_SUBSCRIPT)
    return HilTextId();
  HilDict* d = hilDict(ScO(a)[0]);
  if (!d || d->DictSize == 0) return HilTextId();
  if (d->DictType == DT_FORTRAN_BYTE) return ScCopy(sc.ImmOneInt);
  if (d->DictKind == DICT_KIND_VARIABLE) {
    HilTextId len(reinterpret_cast<HilVariable*>(d)->CharLength);
    return len ? ScCopy(len) : HilTextId();
  }
  if (d->DictKind == DICT_KIND_LITERAL) return ScNewImmediate((int32_t)d->DictSize, DT_LONG_INTEGER);
  return HilTextId();
}

// Whether an item in slot of P is the argument of LEN (directly or
// through the temporary that passes it): its length is all that is read.
bool len_argument(HilTextId P) {
  if (ScOp(P) == OP_L_TEMP && ScTextSide(P)) P = HilTextId(ScTextSide(P)->Parent);
  return ScOp(P) == OP_INTRINSIC && ScGetIntrinsicId(P) == IF_F_LEN;
}

// A concatenation whose value is passed by address: an actual argument,
// an I/O item or an intrinsic's argument other than LEN's.  P is the
// concatenation's parent; parentheses are looked through.
bool concat_by_address(HilTextId P) {
  while (ScOp(P) == OP_PAREN && ScTextSide(P) && ScTextSide(P)->Parent) P = HilTextId(ScTextSide(P)->Parent);
  switch (ScOp(P)) {
    case OP_CALL: case OP_L_TEMP: case OP_INTRINSIC: return !len_argument(P);
    default: return false;
  }
}

// The item is the target of a pointer assignment (through conversions
// and parentheses).
bool ptr_assign_target(HilTextId t) {
  for (SC_TEXT_SIDE* e = ScTextSide(t); e && e->Parent; e = ScTextSide(t)) {
    HilTextId p(e->Parent);
    if (ScOp(p) == OP_PTR_ASSIGN) return ScO(p)[1] == t.raw();
    if (ScOp(p) != OP_CONV && ScOp(p) != OP_PAREN) return false;
    t = p;
  }
  return false;
}

bool array_assignment(HilTextId t) {
  if (ScOp(t) != OP_ASSIGN) return false;
  return ScRank(t) > 0 || ScRank(HilTextId(ScO(t)[0])) > 0 || ScRank(HilTextId(ScO(t)[1])) > 0;
}

void arg_temp(HilTextId call, uint32_t at, bool read_only = false);

// Whether the stored array a (an argument) may share storage with the
// left side L: the same variable, storage associated by EQUIVALENCE, or a
// pointer on one side and a pointer or TARGET on the other.
bool may_share_storage(HilTextId L, HilTextId a) {
  if (ScOp(a) == OP_L_TEMP && ScO(a)[0]) a = HilTextId(ScO(a)[0]);
  if (ScOp(L) == OP_L_SUBSTRING) L = HilTextId(ScO(L)[0]);
  if (!ScO(L)[0] || !ScO(a)[0]) return false;
  if (ScMentions(a, ScO(L)[0])) return true;
  HilVariable* lv = hilVar(ScO(L)[0]);
  HilVariable* av = hilVar(ScO(a)[0]);
  if (!lv || !av || lv->h.DictKind != DICT_KIND_VARIABLE || av->h.DictKind != DICT_KIND_VARIABLE) return false;
  auto pointer = [](HilTextId r, HilVariable* v) {
    if (v->h.DictType == DT_POINTER && !(v->Flags & HV_IsAllocatable)) return true;
    if ((ScIsSubscript(r) || ScOp(r) == OP_L_INDIRECT || ScOp(r) == OP_R_INDIRECT) && ScO(r)[1]) {
      HilTextId p(ScO(r)[1]);
      return p && ScT(p)->TxResultType == DT_POINTER && !(v->Flags & HV_IsAllocatable);
    }
    return false;
  };
  bool lp = pointer(L, lv), ap = pointer(a, av);
  if ((lp && (ap || (av->Flags & HV_IsTarget))) || (ap && (lv->Flags & HV_IsTarget))) return true;
  HilVariable* lo = lv->Owner ? hilVar(lv->Owner) : nullptr;
  HilVariable* ao = av->Owner ? hilVar(av->Owner) : nullptr;
  return lo && ao && lo->h.DictType == DT_EQUIVALENCE && ao->h.DictType == DT_EQUIVALENCE;
}

// An array argument that names storage the run-time routine can read in
// place (through a temporary of the call, too); any other array value,
// TRANSPOSE(A) or A + 1, has none.
bool stored_array_arg(HilTextId a) {
  if (ScOp(a) == OP_L_TEMP && ScO(a)[0]) a = HilTextId(ScO(a)[0]);
  uint32_t op = ScOp(a);
  return op == OP_L_VAL || op == OP_R_VAL || op == OP_L_INDIRECT || op == OP_R_INDIRECT || ScIsSubscript(a);
}

// A TRANSFER of an array SOURCE to a scalar, assigned to a left side that
// may not have MOLD's type or length: the run-time routine writes a result
// of MOLD's type and length, so it goes into a temporary of those, which
// the assignment then converts, truncates or pads.  A CHARACTER left
// side's length is MOLD's when both are the same constant or the left
// side is MOLD itself.
bool transfer_result_needs_temp(HilTextId t, HilTextId L) {
  uint32_t type = ScT(t)->TxResultType;
  if (ScGetIntrinsicId(t) != IF_F_TRANSFER || ScRank(t) != 0 || type == DT_DERIVED_TYPE || type == DT_POINTER)
    return false;
  HilTextId src = scb::arg(t, 0), mold = scb::arg(t, 1);
  if (!src || !mold || scb::arg(t, 2) || ScRank(src) == 0) return false;
  // A numeric result is stored whole: the left side must be of its type.
  if (type != DT_FORTRAN_CHARACTER) return ScT(L)->TxResultType != type;
  HilTextId m = scb::value_arg(mold);
  if ((ScOp(L) == OP_L_VAL || ScOp(L) == OP_R_VAL) && (ScOp(m) == OP_L_VAL || ScOp(m) == OP_R_VAL) &&
      ScO(L)[0] == ScO(m)[0])
    return false;
  HilTextId ll{}, ml{};
  int32_t lb = ScGetExprDataSize(L, DT_FORTRAN_CHARACTER, &ll);
  int32_t mb = ScGetExprDataSize(m, DT_FORTRAN_CHARACTER, &ml);
  return lb <= 0 || mb <= 0 || lb != mb;
}

// Whether the elements of the stored array a lie next to each other: a
// whole array or a section of stride 1 of a rank-1 array, of a variable
// (a temporary of the Scalarizer among them) that is neither
// assumed-shape, reached through a pointer nor a component of an array of
// structures.
bool adjacent_elements(HilTextId a) {
  uint32_t op = ScOp(a);
  HilVariable* v = hilVar(ScO(a)[0]);
  if (!v || v->h.DictType == DT_POINTER) return false;
  HilArrayDesc* ad = ScArrayDesc(HilDictId(ScO(a)[0]));
  if (!ad || (ad->Flags & HD_IS_ASSUMED_SHAPE)) return false;
  // A component of the elements of an array of structures (Q%A, Q(:)%A):
  // its elements lie a structure apart.
  if (v->Flags & HV_IsComponent) {
    HilVariable* o = v->Owner ? hilVar(v->Owner) : nullptr;
    if (o && o->h.DictKind == DICT_KIND_VARIABLE && o->h.DictType == DT_DERIVED_TYPE && o->h.DictRank > 0)
      return false;
  }
  if ((ScIsSubscript(a) || op == OP_L_INDIRECT || op == OP_R_INDIRECT) && ScO(a)[1]) return false;
  if (op == OP_L_VAL || op == OP_R_VAL || ScIsWholeArrayRef(a)) return true;
  if (!ScIsSubscript(a) || ScNumSubs(a) != 1) return false;
  HilTextId s = ScSub(a, 0);
  if (ScOp(s) != OP_SECTION) return false;
  int known = 0;
  return !ScO(s)[3] || (ScConst(HilTextId(ScO(s)[3]), &known) == 1 && known);
}

HilTextId intrinsic_second(HilTextId t, HilTextId P, uint32_t slot) {
  SC_TEXT_SIDE* e = ScTextSide(t);
  uint32_t id = ScGetIntrinsicId(t);
  sc_root_repl = HilTextId();
  if (e && e->LibCall && ScRank(t) == 0 && (id == IF_F_LBOUND || id == IF_F_UBOUND || id == IF_F_SIZE) &&
      hilTxNumOpnds(t) > 5 && ScO(t)[5]) {
    // A bound or extent along a dimension known only at run time: Code
    // Augmentation reads it from the descriptor, in any expression.  An
    // array expression (SIZE(A + 1, K)) is computed into a temporary
    // first, which has one.
    HilTextId a(ScO(t)[4]);
    if (a && ScRank(a) > 0 && !stored_array_arg(a)) {
      arg_temp(t, 4);
      // The temporary is inquired of as a section of its full extents
      // (its descriptor is made for a section).
      HilTextId w(ScO(t)[4]);
      if (!sc_abandon && ScOp(w) == OP_L_VAL) {
        HilTextId sec = ScWholeArrayToSection(ScCopy(w));
        if (sec && ScIsSubscript(sec)) {
          ScO(t)[4] = sec.raw();
          ScSetParent(sec, t, 4);
        }
      }
    }
    return t;
  }
  if (e && e->LibCall) {
    ScLibCallDim(t);
    for (uint32_t i = 4; i < hilTxNumOpnds(t) && !sc_abandon; ++i) {
      HilTextId a(ScO(t)[i]);
      if (a && ScRank(a) > 0 && !stored_array_arg(a)) arg_temp(t, i);
    }
    // A scalar TRANSFER reads its SOURCE as storage from the first
    // element: a SOURCE whose elements may not be adjacent (a section of
    // stride other than 1, of an assumed-shape or pointer array) is read
    // from a copy.
    if (!sc_abandon && id == IF_F_TRANSFER && ScRank(t) == 0 && hilTxNumOpnds(t) > 4) {
      HilTextId a(ScO(t)[4]);
      if (a && ScOp(a) == OP_L_TEMP && ScO(a)[0]) a = HilTextId(ScO(a)[0]);
      if (a && ScRank(a) > 0 && stored_array_arg(a) && !adjacent_elements(a)) arg_temp(t, 4, true);
    }
    if (sc_abandon) return t;
    // Done by a run-time routine: as the whole right side of an
    // assignment the call stays for the later lowering; but not under a
    // WHERE mask, where only the selected elements are assigned: there the
    // result goes into a temporary, which the masked assignment reads.
    // A scalar result (TRANSFER to a scalar MOLD) assigned to an array
    // goes into a scalar temporary below, which the loop then spreads.
    bool spread = ScRank(t) == 0 && ScOp(P) == OP_ASSIGN && ScRank(HilTextId(ScO(P)[0])) > 0;
    if (ScOp(P) == OP_ASSIGN && slot == 1 && !ScTextSide(P)->Parent && !spread && !sc.InWhere &&
        !transfer_result_needs_temp(t, HilTextId(ScO(P)[0]))) {
      // The routine writes its result while it still reads its arguments:
      // an argument that may share storage with the left side is read
      // from a copy made before the statement.
      HilTextId L(ScO(P)[0]);
      for (uint32_t i = 4; i < hilTxNumOpnds(t) && !sc_abandon; ++i) {
        HilTextId a(ScO(t)[i]);
        if (a && ScRank(a) > 0 && stored_array_arg(a) && may_share_storage(L, a)) arg_temp(t, i, true);
      }
      ScAbandon();
      return t;
    }
    if (ScLibCallTemp(t) || ScLibCallResultTemp(t)) {
      if (!P) {
        HilTextId r = sc_root_repl;
        sc_root_repl = HilTextId();
        return r ? r : t;
      }
      return HilTextId(ScO(P)[slot]);
    }
    ScNotHandled("a transformational intrinsic done at run time inside an expression");
    ScAbandon();
    return t;
  }
  // The result of a CHARACTER intrinsic used as an I/O item, an actual
  // argument, a concatenation operand or an operand of a comparison needs
  // an object of its own: it is computed into a temporary first.
  if (ScRank(t) == 0 && ScT(t)->TxResultType == DT_FORTRAN_CHARACTER && P &&
      (id == IF_F_ADJUSTL || id == IF_F_ADJUSTR || id == IF_F_REPEAT) &&
      (ScOp(P) == OP_CALL || ScOp(P) == OP_CONCAT || ScOp(P) == OP_L_TEMP ||
       (ScOp(P) >= OP_EQ && ScOp(P) <= OP_GE))) {
    ScTempForExpr(t, 0);
    return HilTextId(ScO(P)[slot]);
  }
  // A CHARACTER MERGE anywhere but as the whole right side of an
  // assignment (which Code Augmentation stores into directly) is computed
  // into a temporary of its sources' length first.
  bool scalar_merge = id == IF_F_MERGE && hilTxNumOpnds(t) >= 7;
  for (uint32_t k = 4; scalar_merge && k < 7; ++k) scalar_merge = ScRank(HilTextId(ScO(t)[k])) == 0;
  if (ScRank(t) == 0 && ScT(t)->TxResultType == DT_FORTRAN_CHARACTER && P && scalar_merge &&
      !(ScOp(P) == OP_ASSIGN && slot == 1) && !len_argument(P)) {
    ScTempForExpr(t, 0);
    return HilTextId(ScO(P)[slot]);
  }
  // An array MERGE of CHARACTER values of a length known only at run
  // time, used in place: its elements have no object of that length to
  // go to, so the whole value is assigned to a stacked temporary of the
  // sources' length before the statement, and the temporary is used.
  // Of LEN only the length is read: that of TSOURCE.
  if (id == IF_F_MERGE && ScRank(t) > 0 && ScRank(t) <= 7 && ScT(t)->TxResultType == DT_FORTRAN_CHARACTER && P &&
      !(ScOp(P) == OP_ASSIGN && slot == 1) && hilTxNumOpnds(t) >= 7) {
    HilTextId len{};
    int32_t n = ScGetExprDataSize(HilTextId(ScO(t)[4]), DT_FORTRAN_CHARACTER, &len);
    if (n <= 0 && len && len_argument(P)) {
      HilTextId ts(ScO(t)[4]);
      ScO(P)[slot] = ts.raw();
      ScSetParent(ts, P, slot);
      sc.Changed = 1;
      return ts;
    }
    if (n <= 0 && len) {
      HilTextId c = ScCopy(t), ext[17] = {};
      ScSA(c);
      int32_t r = ScRank(t);
      bool known = ScGetExtents(c, ext) == r;
      for (int32_t i = 0; known && i < r; ++i) known = static_cast<bool>(ext[i]);
      if (known) {
        ScEnsureIndexVars(r);
        HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, DT_FORTRAN_CHARACTER, 0, ScCopy(len), r, 1);
        HilDictId tv(ScO(T)[0]);
        if (sc.CurProc) hilVar(tv.raw())->Owner = sc.CurProc.raw();
        ScStackTempStorage(tv);
        HilTextId src = ScCopy(t);
        ScSA(src);
        HilStmtId outer{}, inner{};
        ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
        HilTextId x = ScExpr(src, sc.LoopIndexVars);
        ScAddToBody(inner, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, DT_FORTRAN_CHARACTER,
                                                                                   ScCopy(T).raw(), x.raw())));
        HilTextId whole = ScWholeRef(T, ext, r, ScPassesByReference(P) ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT);
        ScO(P)[slot] = whole.raw();
        ScSetParent(whole, P, slot);
        ScRefreshLinks(P);
        ScSA(whole);
        sc.Changed = 1;
        return whole;
      }
    }
  }
  switch (id) {
    case IF_F_SUM: case IF_F_PRODUCT: case IF_F_MAXVAL: case IF_F_MINVAL: case IF_F_COUNT:
    case IF_F_ANY: case IF_F_ALL:
      if (scopt::check()) ScCheckConform(t);
      if (ScRed(t)) ScAbandon();
      break;
    case IF_F_PACK: case IF_F_UNPACK: case IF_F_RESHAPE:
      if (scopt::check()) ScCheckConform(t);
      if (ScPackFamily(t, id)) ScAbandon();
      break;
    case IF_F_MAXLOC: case IF_F_MINLOC: case IF_F_CSHIFT: case IF_F_EOSHIFT: case IF_F_SHAPE:
      if (ScArrayTif(t, id)) ScAbandon();
      break;
    case IF_F_SIZE: case IF_F_LBOUND: case IF_F_UBOUND:
      ScInquiry(t, id);
      break;
    case IF_F_LEN: {
      HilTextId r = len_of(t);
      // LEN of a function result, of a concatenation or of a MERGE: the
      // length alone, the value is not computed.
      if (!r && hilTxNumOpnds(t) >= 5) {
        HilTextId a(ScO(t)[4]);
        if (ScOp(a) == OP_L_TEMP) a = HilTextId(ScO(a)[0]);
        if (ScOp(a) == OP_CALL || ScOp(a) == OP_CONCAT ||
            (ScOp(a) == OP_INTRINSIC && ScGetIntrinsicId(a) == IF_F_MERGE))
          r = ScCharLength(a);
      }
      if (r) return replace(t, P, slot, r);
      break;
    }
    case IF_F_SPREAD:
      if (ScArrayTif(t, id)) ScAbandon();
      break;
    case IF_F_TRIM: {
      // TRIM of a function result, now held in a temporary: a substring
      // of the temporary, as the pre-pass makes of TRIM of a reference.
      HilTextId a = hilTxNumOpnds(t) >= 5 ? HilTextId(ScO(t)[4]) : HilTextId();
      if (ScOp(a) == OP_L_TEMP) a = HilTextId(ScO(a)[0]);
      if (ScOp(a) == OP_R_VAL) ScT(a)->OpCode = OP_L_VAL;  // the substring's base is an address
      HilTextId r = ScTrimCall(t);
      if (r != t) return replace(t, P, slot, r);
      break;
    }
    case IF_F_TRANSPOSE:
      break;
    case IF_F_MVBITS:
      if (hilTxNumOpnds(t) > 7 && ScRank(HilTextId(ScO(t)[7])) > 0) {
        ScElementalCall(t);
        ScAbandon();
      }
      break;
    default:
      break;
  }
  if (!P && sc_root_repl) {
    HilTextId r = sc_root_repl;
    sc_root_repl = HilTextId();
    return r;
  }
  return P ? HilTextId(ScO(P)[slot]) : t;
}


// The argument slot of the callee's explicit interface for the operand at
// `at` of a call, or null without an interface.
const HilProcArg* interface_dummy(HilTextId call, uint32_t at) {
  HilVariable* fn = hilVar(ScO(call)[0]);
  auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
  if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE || !(pd->Flags & HP_HAS_PROTOTYPE) || at < 4 ||
      at - 4 >= pd->NumArgs)
    return nullptr;
  return &hilArgList(pd)[at - 4];
}

// A section whose subscripts are all triplets or scalars, given to an
// assumed-shape dummy, is passed in place with a section descriptor
// (Code Augmentation builds it); a vector subscript still needs a copy.
bool passed_by_section_descriptor(HilTextId call, uint32_t at, HilTextId a) {
  const HilProcArg* d = interface_dummy(call, at);
  HilVariable* dv = d ? hilVar(d->Argument) : nullptr;
  auto* dd = dv ? reinterpret_cast<HilArrayDesc*>(hilDesc(dv->Descriptor)) : nullptr;
  if (!dd || dd->h.DESC_KIND != DESC_KIND_ARRAY || !(dd->Flags & HD_IS_ASSUMED_SHAPE)) return false;
  for (uint32_t k = 0; k < ScNumSubs(a); ++k) {
    HilTextId s = ScSub(a, k);
    if (ScOp(s) != OP_SECTION && ScRank(s) > 0) return false;
  }
  return true;
}

bool assumed_shape_array(HilVariable* v) {
  auto* d = v ? reinterpret_cast<HilArrayDesc*>(hilDesc(v->Descriptor)) : nullptr;
  return d && d->h.DESC_KIND == DESC_KIND_ARRAY && (d->Flags & HD_IS_ASSUMED_SHAPE);
}

}  // namespace

HilVariable* ScRefArray(HilTextId ref, bool* through_pointer) {
  HilVariable* v = hilVar(ScO(ref)[0]);
  *through_pointer = false;
  if (v && v->h.DictType == DT_POINTER && hilVar(v->ShadowVar)) {
    *through_pointer = !(v->Flags & HV_IsAllocatable);
    v = hilVar(v->ShadowVar);
  }
  if (ScIsSubscript(ref) && ScO(ref)[1]) {
    HilVariable* p = hilVar(ScO(HilTextId(ScO(ref)[1]))[0]);
    if (p && p->h.DictType == DT_POINTER && !(p->Flags & HV_IsAllocatable)) *through_pointer = true;
  }
  return v;
}

// An assumed-shape array, a pointer's target or a component of an array
// of structures may be spread over its parent's storage; a callee that is
// not given a descriptor (no interface, an explicit-shape or assumed-size
// dummy) reads its argument as contiguous, so it gets a copy, and the
// copy goes back after the call.
bool ScArgNeedsContiguousCopy(HilTextId call, uint32_t at, HilTextId arg) {
  if (ScRank(arg) <= 0) return false;
  uint32_t op = ScOp(arg);
  if (op != OP_L_VAL && op != OP_L_INDIRECT && !ScIsSubscript(arg)) return false;
  HilVariable* fn = hilVar(ScO(call)[0]);
  auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
  if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE || pd->FunctionCode || (pd->Flags & HP_IS_IO_ROUTINE))
    return false;
  bool through_pointer = false;
  HilVariable* v = ScRefArray(arg, &through_pointer);
  // A component of an array of structures: its elements a structure apart.
  bool strided = v && (v->Flags & HV_IsComponent) && ScMayBeNonContiguous(arg);
  if (!through_pointer && !assumed_shape_array(v) && !strided) return false;
  if (const HilProcArg* d = interface_dummy(call, at)) {
    HilVariable* dv = hilVar(d->Argument);
    HilDesc* dd = dv ? hilDesc(dv->Descriptor) : nullptr;
    if (dv && dv->h.DictType == DT_POINTER) return false;
    if (dd && (dd->DESC_KIND == DESC_KIND_POINTER || assumed_shape_array(dv))) return false;
  }
  return true;
}

namespace {

// The caller's OPTIONAL dummy that an array argument names, or none: such
// an argument may be absent, and its copy is then neither made nor passed.
HilDictId optional_dummy_of(HilTextId a) {
  uint32_t op = ScOp(a);
  if (op != OP_L_VAL && !ScIsSubscript(a)) return HilDictId();
  if (ScIsSubscript(a) && ScO(a)[1]) return HilDictId();
  uint32_t v = ScO(a)[0];
  HilVariable* proc = hilVar(sc.CurProc.raw());
  auto* pd = proc ? reinterpret_cast<HilProcDesc*>(hilDesc(proc->Descriptor)) : nullptr;
  if (!v || !pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE) return HilDictId();
  for (uint32_t i = 0; i < pd->NumArgs; ++i)
    if (hilArgList(pd)[i].Argument == v && (hilArgList(pd)[i].Flags & HA_OPTIONAL)) return HilDictId(v);
  return HilDictId();
}

// PRESENT(V) of the caller's dummy V.
HilTextId present_of(HilDictId v, uint32_t type, int32_t rank) {
  HilTextId arg = ScRef(OP_L_VAL, v, type);
  ScT(arg)->TxResultRank = (int8_t)rank;
  HilTextId t = hilCreateText(1, OP_INTRINSIC);
  ScO(t)[0] = FindIntrinsicFunctions(IF_F_PRESENT).raw();
  ScO(t)[3] = 1;
  ScO(t)[4] = arg.raw();
  ScT(t)->TxResultType = DT_LONG_LOGICAL;
  ScSetParent(arg, t, 4);
  return t;
}

// Copies a non-contiguous array section argument (or evaluates an array
// expression argument) into a temporary before the call and, for a
// section whose dummy the interface does not make INTENT(IN), back after
// the statement.
// With read_only the argument is only read (an intrinsic's operand):
// nothing goes back.
void arg_temp(HilTextId call, uint32_t at, bool read_only) {
  HilTextId a(ScO(call)[at]);
  uint32_t type = ScT(a)->TxResultType;
  int32_t esize = 0;
  HilTextId len{};
  bool is_ref = ScIsSubscript(a);
  // A substring of a section, C(:)(2:4), names storage the callee may
  // define as well: it is copied back like a section.
  bool is_substr = (ScOp(a) == OP_L_SUBSTRING || ScOp(a) == OP_R_SUBSTRING) && ScIsSubscript(HilTextId(ScO(a)[0]));
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) {
    // A reference has its entry's element size; any other expression
    // (PACK(C, M), C // 'x', a substring of a section) the size its
    // operands give it, a run-time length as an expression.
    HilTextId val = a;
    if (ScOp(val) == OP_L_TEMP && ScO(val)[0]) val = HilTextId(ScO(val)[0]);
    if (is_ref) esize = ScGetDictDataSize(HilDictId(ScO(a)[0]), &len);
    else esize = ScGetExprDataSize(val, type, &len);
    if (esize <= 0 && !len && type == DT_DERIVED_TYPE) {
      ScNotHandled("a derived-type array expression of unknown size as an actual argument");
      ScAbandon();
      return;
    }
    if (esize < 0) esize = 0;
  }
  // A dummy without INTENT is both read and written; only INTENT(IN)
  // leaves the out bit clear.
  bool copy_back = (is_ref || is_substr) && !read_only;
  if (const HilProcArg* d = read_only ? nullptr : interface_dummy(call, at))
    copy_back = copy_back && (d->Flags & HA_INTENT_OUT);
  // A vector-subscripted actual cannot be defined by the callee: nothing
  // goes back.
  HilTextId base = is_substr ? HilTextId(ScO(a)[0]) : a;
  for (uint32_t k = 0; copy_back && k < ScNumSubs(base); ++k)
    if (ScOp(ScSub(base, k)) != OP_SECTION && ScRank(ScSub(base, k)) > 0) copy_back = false;
  // The caller's OPTIONAL dummy may be absent: the temporary then has no
  // elements (its extents are not read from the absent descriptor), the
  // copies are skipped and the callee gets the absent argument (a null
  // address, through P below).
  HilDictId optional = type == DT_FORTRAN_CHARACTER ? HilDictId() : optional_dummy_of(a);
  int32_t arank = ScRank(a);
  ScSA(a);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(a, ext);
  if (optional) {
    for (int32_t i = 0; i < r; ++i) {
      HilTextId c = hilCreateText(0, OP_CEXPR);
      ScO(c)[0] = present_of(optional, type, arank).raw();
      ScO(c)[1] = ext[i].raw();
      ScO(c)[2] = hilCreateIntImm(0).raw();
      ScT(c)->TxResultType = DT_LONG_INTEGER;
      ext[i] = c;
    }
  }
  ScEnsureIndexVars(r);
  HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, type, esize, len, r, 1);
  HilDictId tv(ScO(T)[0]);
  ScStackTempStorage(tv);
  HilStmtId saved_gen = sc.GenTail, saved_head = sc.AppendHead, saved_tail = sc.AppendTail;
  int32_t saved_mode = sc.AppendMode;
  if (optional) {
    sc.GenTail = HilStmtId();
    sc.AppendMode = 1;
    sc.AppendHead = sc.AppendTail = HilStmtId();
  }
  // An expression passed by reference comes wrapped in a temporary; the
  // copy reads the expression's value, not the temporary's address.
  HilTextId val = a;
  if (ScOp(val) == OP_L_TEMP && ScO(val)[0]) val = HilTextId(ScO(val)[0]);
  HilTextId src = ScCopy(val);
  if (is_ref) ScT(src)->OpCode = OP_R_SUBSCRIPT;
  ScSA(src);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  HilTextId x = ScExpr(src, sc.LoopIndexVars);
  ScAddToBody(inner, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                       hilCreateTextV(OP_ASSIGN, type, ScCopy(T).raw(), x.raw())));
  HilDictId addr{};
  if (optional) {
    // P = 0; IF (PRESENT(A)) THEN <copy into T>; P = address of T; END IF
    addr = ScNewTempVar(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, sc.CurProc);
    hilVar(addr.raw())->Flags |= HV_IsAddress | HV_IsReferenced | HV_IsDefined;
    // The address of T's first element.
    HilTextId first = ScCopy(T);
    for (int32_t i = 0; i < r; ++i) ScO(first)[4 + i] = hilCreateIntImm(1).raw();
    ScPlaceStmt(scb::eval(hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, ScRef(OP_L_VAL, addr, DT_LONG_INTEGER).raw(),
                                         first.raw())));
    HilStmtId body = sc.AppendHead;
    sc.AppendMode = saved_mode;
    sc.AppendHead = saved_head;
    sc.AppendTail = saved_tail;
    sc.GenTail = saved_gen;
    ScPlaceStmt(scb::eval(hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, ScRef(OP_L_VAL, addr, DT_LONG_INTEGER).raw(),
                                         hilCreateIntImm(0).raw())));
    ScPlaceStmt(ScMakeIf(present_of(optional, type, arank), body));
  }
  if (copy_back) {
    HilTextId dst = ScCopy(a);
    if (is_substr) {
      ScT(dst)->OpCode = OP_L_SUBSTRING;
      ScT(HilTextId(ScO(dst)[0]))->OpCode = OP_L_SUBSCRIPT;
    } else {
      ScT(dst)->OpCode = OP_L_SUBSCRIPT;
    }
    ScSA(dst);
    HilStmtId o2{}, i2{};
    ScMakeLoopNest(ext, sc.LoopIndexVars, r, &o2, &i2, 0);
    HilTextId y = ScExpr(dst, sc.LoopIndexVars);
    HilTextId tr = ScCopy(T);
    ScT(tr)->OpCode = OP_R_SUBSCRIPT;
    ScAddToBody(i2, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, type, y.raw(), tr.raw())));
    if (optional) o2 = ScMakeIf(present_of(optional, type, arank), o2);
    if (sc.GenTail) ScPlaceStmt(o2);
    else InsertAfterCurrStmt(o2);
  }
  HilTextId whole = ScRef(OP_L_VAL, tv, type);
  if (optional) {
    // The argument is T reached through P: a null address when absent.
    HilVariable* t = hilVar(tv.raw());
    HilDictId shadow = ScNewTempVar(type, r, t->h.DictSize, CLASS_SHADOW, sc.CurProc);
    HilVariable* sv = hilVar(shadow.raw());
    sv->Descriptor = t->Descriptor;
    sv->Flags |= HV_IsAddress | HV_IsReferenced | HV_IsDefined;
    whole = ScRef(OP_L_INDIRECT, shadow, type);
    HilTextId ptr = ScRef(OP_R_VAL, addr, DT_LONG_INTEGER);
    ScO(whole)[1] = ptr.raw();
    ScSetParent(ptr, whole, 1);
  }
  ScT(whole)->TxResultRank = (int8_t)r;
  ScO(call)[at] = whole.raw();
  ScSetParent(whole, call, at);
  sc.Changed = 1;
}

// Whether the callee of CALL cannot reach the variable of L but through
// its arguments, so that its result may be built in L's own storage: a
// local of the caller that is no dummy, no target, in no COMMON block,
// EQUIVALENCE group or module, and not the host's own variable when the
// callee is an internal procedure (which sees its host's variables).
bool lhs_hidden_from_callee(HilTextId L, HilTextId call) {
  HilVariable* v = hilVar(ScO(L)[0]);
  if (!v || (v->CLASS != CLASS_AUTO && v->CLASS != CLASS_STATIC)) return false;
  if (v->Flags & (HV_IsTarget | HV_IsComponent | HV_IsModuleData)) return false;
  if (ScIsSubscript(L) && ScO(L)[1]) return false;
  HilVariable* fn = hilVar(ScO(call)[0]);
  auto* fd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
  bool internal_callee = fd && fd->h.DESC_KIND == DESC_KIND_PROCEDURE && (fd->Flags & HP_IS_INTERNAL);
  if (!internal_callee) return true;
  // An internal callee: a local of a sibling internal caller is hidden.
  HilVariable* cur = hilVar(sc.CurProc.raw());
  auto* cd = cur ? reinterpret_cast<HilProcDesc*>(hilDesc(cur->Descriptor)) : nullptr;
  bool internal_caller = cd && cd->h.DESC_KIND == DESC_KIND_PROCEDURE && (cd->Flags & HP_IS_INTERNAL);
  return internal_caller && v->Owner == sc.CurProc.raw() && ScO(call)[0] != sc.CurProc.raw();
}

// Whether t calls a procedure of the program (not a run-time routine).
bool program_function(HilTextId t) {
  HilVariable* fn = hilVar(ScO(t)[0]);
  auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
  return pd && pd->h.DESC_KIND == DESC_KIND_PROCEDURE && (pd->Flags & HP_IS_FUNCTION) && !pd->FunctionCode &&
         !(pd->Flags & HP_IS_IO_ROUTINE);
}

// Whether t is evaluated inside the loops of an array construct: an
// enclosing item is an array value or a reduction of one, and no implied
// DO (whose variable t may read) lies in between.
bool in_array_work(HilTextId t) {
  for (SC_TEXT_SIDE* e = ScTextSide(t); e && e->Parent; e = ScTextSide(HilTextId(e->Parent))) {
    HilTextId p(e->Parent);
    uint32_t op = ScOp(p);
    if (op == OP_IMPLIED_DO) return false;
    if (ScRank(p) > 0) return true;
    if (op == OP_INTRINSIC && ScIsTransformational(p)) {
      for (uint32_t i = 4; i < hilTxNumOpnds(p); ++i)
        if (ScO(p)[i] && ScRank(HilTextId(ScO(p)[i])) > 0) return true;
    }
  }
  return false;
}

// Whether t lies in an argument of the I/O run-time entry "_qvfBeginIO"
// (its control-block stores).
bool in_io_call(HilTextId t) {
  for (SC_TEXT_SIDE* e = ScTextSide(t); e && e->Parent; e = ScTextSide(HilTextId(e->Parent))) {
    HilTextId p(e->Parent);
    if (ScOp(p) != OP_CALL) continue;
    HilVariable* fn = hilVar(ScO(p)[0]);
    auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
    if (pd && pd->h.DESC_KIND == DESC_KIND_PROCEDURE && (pd->Flags & HP_IS_IO_ROUTINE)) return true;
  }
  return false;
}

// A copy of an array reference's elements in array element order in a
// temporary filled before the statement: the whole temporary, or none.
HilTextId contiguous_copy(HilTextId R) {
  uint32_t type = ScT(R)->TxResultType;
  int32_t esize = 0;
  HilTextId len{};
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) {
    esize = ScGetDictDataSize(HilDictId(ScO(R)[0]), &len);
    if (esize <= 0 && !len) return HilTextId();
    if (esize < 0) esize = 0;
  }
  HilTextId src = ScCopy(R);
  ScT(src)->OpCode = OP_R_SUBSCRIPT;
  ScSA(src);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(src, ext);
  if (r != ScRank(R) || r <= 0) return HilTextId();
  ScEnsureIndexVars(r);
  HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, type, esize, len, r, 1);
  HilDictId tv(ScO(T)[0]);
  ScStackTempStorage(tv);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  if (!outer) return HilTextId();
  HilTextId e = ScExpr(src, sc.LoopIndexVars);
  ScAddToBody(inner, scb::eval(scb::assign(ScCopy(T), e)));
  sc.Changed = 1;
  return ScWholeRef(T, ext, r, OP_R_SUBSCRIPT);
}

// The I/O entry of a namelist statement (kind 3 in the low byte of its
// second argument): in its seventh argument, the table's store of the
// first array member's address gets the address of its first element.
bool namelist_begin_io(HilTextId call) {
  HilVariable* fn = hilVar(ScO(call)[0]);
  const char* name = fn ? hilName(fn->Name) : nullptr;
  if (!name || strcmp(name, "_qvfBeginIO") != 0 || hilTxNumOpnds(call) < 11) return false;
  HilTextId kind(ScO(call)[5]);
  if (!kind || ScOp(kind) != OP_IMMEDIATE || (ScO(kind)[0] & 0xff) != 3) return false;
  std::vector<HilTextId> work{HilTextId(ScO(call)[10])};
  while (!work.empty()) {
    HilTextId x = work.back();
    work.pop_back();
    if (!x) continue;
    if (ScOp(x) == OP_ASSIGN && ScRank(HilTextId(ScO(x)[1])) > 0) {
      HilTextId R(ScO(x)[1]);
      // A function result, now in a temporary, comes wrapped in the
      // temporary of an expression passed by reference.
      if (ScOp(R) == OP_L_TEMP && ScOp(HilTextId(ScO(R)[0])) == OP_CALL) {
        HilTextId c(ScO(R)[0]);
        ScSetParent(c, R, 0);
        ScTempForExpr(c, 3);
        if (sc_abandon) return true;
      }
      if (ScOp(R) == OP_L_TEMP && ScIsSubscript(HilTextId(ScO(R)[0]))) {
        R = HilTextId(ScO(R)[0]);
        ScO(x)[1] = R.raw();
        ScSetParent(R, x, 1);
      }
      if (ScIsSubscript(R) && !ScIsContiguousSection(R)) {
        // An array that may have gaps (an assumed-shape dummy, a strided
        // section): its elements are copied in order into a temporary
        // before the statement, whose first element is given instead.
        HilTextId c = contiguous_copy(R);
        if (c) {
          sc_io_block_temp = 1;
          ScO(x)[1] = c.raw();
          ScSetParent(c, x, 1);
          R = c;
        }
      }
      if (!ScIsSubscript(R) || !ScIsContiguousSection(R)) {
        ScNotHandled("a namelist member that is not contiguous");
        ScAbandon();
        return true;
      }
      ScT(R)->OpCode = OP_L_SUBSCRIPT;
      ScScalarizeRef(R);
      return true;
    }
    uint32_t m = hilTxNumOpnds(x);
    for (uint32_t j = m; j-- > 0;)
      if (hilTxOpndKind(x, (int32_t)j) == DATA_TYPE_TX_INDEX) work.push_back(HilTextId(ScO(x)[j]));
  }
  return true;
}

HilTextId visit(HilTextId t, HilTextId P, uint32_t slot) {
  if (!t || sc_abandon) return t;
  ScSetParent(t, P, slot);
  push_flags(t, P);
  sc.CurText = t;
  if (ScRank(t) > sc.NumLoopIndexVars) ScEnsureIndexVars(ScRank(t));
  uint32_t op = ScOp(t);
  if (op == OP_INTRINSIC && ScIsTransformational(t)) {
    ScTifClassify(t);
    if (SC_TEXT_SIDE* e = ScTextSide(t)) e->Flags |= SCF_TIF;
  }
  if (op == OP_ASSIGN) {
    sc.CurLhs = HilTextId(ScO(t)[0]);
    sc.CurRhs = HilTextId(ScO(t)[1]);
    sc.InLhs = 1;
  }
  if (op == OP_COMMA) ++sc.CommaDepth;
  if (op == OP_CONSTRUCTOR) ++sc.ConstructorDepth;
  if (ScT(t)->TxResultType == DT_FORTRAN_CHARACTER && ScOp(P) == OP_CALL) ++sc.CharArgDepth;
  uint32_t n = op == OP_CONSTRUCTOR ? 0 : hilTxNumOpnds(t);
  // A store of a value sequence (a structure constructor's array
  // component) that its loops now do before the statement: the sequence
  // drops it, else it would run once more as an element assignment with
  // the index variables past their last value.
  HilTextId done_seq{};
  for (uint32_t i = 0; i < n && !sc_abandon; ++i) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId c(ScO(t)[i]);
    if (!c) continue;
    if (op == OP_INTRINSIC && i == 5 && ScOp(c) == OP_CONSTRUCTOR && ScGetIntrinsicId(t) == IF_F_RESHAPE) {
      // RESHAPE reads the extents straight from its SHAPE constructor:
      // the constructor stays, its scalar values (SIZE(B, 1)) are lowered.
      uint32_t nv = ScO(c)[2];
      for (uint32_t j = 0; j < nv && !sc_abandon; ++j) {
        HilTextId v(ScO(c)[3 + j]);
        if (!v || ScRank(v) != 0 || ScOp(v) == OP_IMPLIED_DO) continue;
        HilTextId r = visit(v, c, 3 + j);
        if (r != v && ScO(c)[3 + j] == v.raw()) {
          ScO(c)[3 + j] = r.raw();
          ScSetParent(r, c, 3 + j);
        }
      }
      continue;
    }
    if (op == OP_ASSIGN && i == 1) sc.InLhs = 0;
    HilTextId r = visit(c, t, i);
    if (op == OP_COMMA && i == 0 && ScOp(c) == OP_ASSIGN && sc.DoneAssign == c) done_seq = t;
    if (r != c && ScO(t)[i] == c.raw()) {
      ScO(t)[i] = r.raw();
      ScSetParent(r, t, i);
    }
  }
  if (op == OP_COMMA) --sc.CommaDepth;
  if (op == OP_CONSTRUCTOR) --sc.ConstructorDepth;
  if (ScT(t)->TxResultType == DT_FORTRAN_CHARACTER && ScOp(P) == OP_CALL) --sc.CharArgDepth;
  if (sc_abandon) return t;
  if (P) t = HilTextId(ScO(P)[slot]);
  op = ScOp(t);
  switch (op) {
    case OP_COMMA:
      return t == done_seq ? HilTextId(ScO(t)[1]) : t;
    case OP_SECTION:
      if (!ScO(t)[0] && ScO(t)[1] && ScO(t)[2]) {
        HilTextId step(ScO(t)[3]);
        HilTextId ext = hilTripCount(ScCopy(HilTextId(ScO(t)[1])), ScCopy(HilTextId(ScO(t)[2])),
                                     step ? ScCopy(step) : ScCopy(sc.ImmOneInt));
        ScO(t)[0] = ext.raw();
        ScSetParent(ext, t, 0);
      }
      return t;
    case OP_INTRINSIC:
      return intrinsic_second(t, P, slot);
    case OP_CONSTRUCTOR: {
      sc_root_repl = HilTextId();
      if (ScArrayConstructor(t, P)) {
        ScAbandon();
        return t;
      }
      if (!P && sc_root_repl) {
        HilTextId r = sc_root_repl;
        sc_root_repl = HilTextId();
        return r;
      }
      return P ? HilTextId(ScO(P)[slot]) : t;
    }
    case OP_IMPLIED_DO:
      if (!sc.ConstructorDepth) {
        ScNotHandled("an implied DO outside an array constructor");
        ScAbandon();
      }
      return t;
    case OP_CALL: {
      if (namelist_begin_io(t)) return t;
      // CALL MVBITS with an array TO (the fourth argument): the call runs
      // per element, its arguments need no copies.
      if (ScGetIntrinsicId(t) == IF_F_MVBITS && hilTxNumOpnds(t) > 7 && ScRank(HilTextId(ScO(t)[7])) > 0) {
        ScElementalCall(t);
        ScAbandon();
        return t;
      }
      uint32_t nn = hilTxNumOpnds(t);
      for (uint32_t i = 4; i < nn; ++i) {
        HilTextId a(ScO(t)[i]);
        if (a && ScRank(a) > 0 && ScIsSubscript(a)) {
          int copy_back = 0;
          if (!passed_by_section_descriptor(t, i, a) &&
              (ScArgNeedsContiguousCopy(t, i, a) || ScIsTempNeededForArg(a, t, &copy_back)))
            arg_temp(t, i);
        } else if (a && ScRank(a) > 0 && ScOp(a) != OP_L_VAL && ScOp(a) != OP_R_VAL && ScOp(a) != OP_L_INDIRECT &&
                   ScOp(a) != OP_R_INDIRECT) {
          // An array expression is evaluated into a temporary first.
          arg_temp(t, i);
        }
        if (sc_abandon) return t;
      }
      // A CHARACTER function result used anywhere but as the whole right
      // side of an assignment (an I/O item, an actual argument, an operand)
      // is computed into a temporary of the callee's result length first.
      if (ScRank(t) == 0 && ScT(t)->TxResultType == DT_FORTRAN_CHARACTER && P &&
          !(ScOp(P) == OP_ASSIGN && slot == 1) && !len_argument(P)) {
        ScTempForExpr(t, 0);
        return HilTextId(ScO(P)[slot]);
      }
      // So is a derived-type function result: the callee returns it
      // through the object it is given, which only an assignment provides.
      if (ScRank(t) == 0 && ScT(t)->TxResultType == DT_DERIVED_TYPE && P && !ScGetIntrinsicId(t) &&
          !(ScOp(P) == OP_ASSIGN && slot == 1)) {
        ScTempForExpr(t, 0);
        return HilTextId(ScO(P)[slot]);
      }
      if (ScRank(t) == 0 && ScT(t)->TxResultType == DT_POINTER && P && !ScGetIntrinsicId(t) && !sc.CommaDepth) {
        // The call stays under its conversion, which has moved into the
        // pointer assignment placed before the statement.
        if (ScPointerResultTemp(t)) return t;
      }
      if (ScRank(t) > 0 && ScT(t)->TxResultType == DT_POINTER && ptr_assign_target(t)) {
        // A pointer-valued function as the target of =>: Code
        // Augmentation passes the pointer's own record as the result.
        return t;
      }
      if (ScRank(t) > 0) {
        // The whole right side of an assignment that the call does not
        // read: its result goes straight into the left side (Code
        // Augmentation passes the left side as the result).
        bool direct = ScOp(P) == OP_ASSIGN && slot == 1 && ScTextSide(P) && !ScTextSide(P)->Parent;
        HilTextId L = direct ? HilTextId(ScO(P)[0]) : HilTextId();
        if (direct) {
          uint32_t lop = ScOp(L);
          direct = lop == OP_L_VAL || (ScIsSubscript(L) && !ScIsTempNeededForArgSimple(L));
        }
        if (direct && !lhs_hidden_from_callee(L, t)) direct = false;
        if (direct) {
          std::vector<HilTextId> work{t};
          while (!work.empty() && direct) {
            HilTextId x = work.back();
            work.pop_back();
            if (!x) continue;
            uint32_t xo = ScOp(x);
            if ((xo == OP_L_VAL || xo == OP_R_VAL || ScIsSubscript(x)) && ScO(x)[0] == ScO(L)[0] && x != t) direct = false;
            uint32_t m = hilTxNumOpnds(x);
            for (uint32_t j = 0; j < m; ++j)
              if (hilTxOpndKind(x, (int32_t)j) == DATA_TYPE_TX_INDEX) work.push_back(HilTextId(ScO(x)[j]));
          }
        }
        if (direct) {
          ScAbandon();
          return t;
        }
        // Inside an expression the result goes into a temporary first;
        // the reference takes the call's place.
        sc_root_repl = HilTextId();
        bool pointer_result = ScT(t)->TxResultType == DT_POINTER;
        ScTempForExpr(t, 3);
        if (sc_abandon) return t;
        if (P) {
          HilTextId nr(ScO(P)[slot]);
          // A pointer result comes converted to its target's type; the
          // target's section has that type, the conversion goes.
          SC_TEXT_SIDE* ps = ScTextSide(P);
          if (pointer_result && ScOp(P) == OP_CONV && ScT(P)->TxResultType == ScT(nr)->TxResultType && ps &&
              ps->Parent)
            ScReplaceInParent(P, nr);
          return nr;
        }
        if (sc_root_repl) {
          HilTextId r = sc_root_repl;
          sc_root_repl = HilTextId();
          return r;
        }
        return t;
      }
      // A function of the program with a scalar result inside an array
      // expression is referenced once for the statement, not once per
      // element: its value goes into a temporary first.
      if (ScRank(t) == 0 && in_array_work(t) && program_function(t)) {
        uint32_t type = ScT(t)->TxResultType;
        if (type != DT_FORTRAN_CHARACTER && type != DT_DERIVED_TYPE && type != DT_POINTER && type != DT_NULL && P) {
          ScTempForExpr(t, 0);
          return HilTextId(ScO(P)[slot]);
        }
      }
      return t;
    }
    case OP_PAREN: {
      // A parenthesized CHARACTER value passed by address (an actual
      // argument (C) with C of assumed length, (S(2:3)), (A(I))) is a
      // value of its own: it is computed into a temporary of its length
      // (a stacked one when that is known only at run time) first.  Only
      // a variable of fixed length is copied by the code generator.
      if (ScRank(t) != 0 || ScT(t)->TxResultType != DT_FORTRAN_CHARACTER || !P || !concat_by_address(P)) return t;
      HilTextId in(ScO(t)[0]);
      while (ScOp(in) == OP_PAREN) in = HilTextId(ScO(in)[0]);
      if ((ScOp(in) == OP_R_VAL || ScOp(in) == OP_L_VAL) && hilDict(ScO(in)[0]) && hilDict(ScO(in)[0])->DictSize > 0)
        return t;
      HilTextId len{};
      if (ScGetExprDataSize(t, DT_FORTRAN_CHARACTER, &len) <= 0 && !len) return t;
      ScTempForExpr(t, 0);
      return HilTextId(ScO(P)[slot]);
    }
    case OP_CONCAT:
      // A concatenation passed by address (an actual argument, an I/O
      // item, an intrinsic's argument) is computed into a temporary of
      // its length first.
      if (ScRank(t) == 0 && P && concat_by_address(P)) {
        ScTempForExpr(t, 0);
        return HilTextId(ScO(P)[slot]);
      }
      return t;
    case OP_ASSIGN: {
      // A store into an I/O control block (a namelist table, the table of
      // a derived-type item, whose array members are given by their
      // descriptors) is not an array assignment: the I/O entry's call
      // handles it below.
      if (in_io_call(t) && ScRank(t) == 0 && ScRank(HilTextId(ScO(t)[0])) == 0) return t;
      bool top = !P || ScOp(P) == OP_COMMA || ScOp(P) == OP_CALL;
      if (top && array_assignment(t)) {
        HilTextId R(ScO(t)[1]);
        if (ScOp(R) == OP_INTRINSIC && ScTextSide(R) && ScTextSide(R)->LibCall && ScRank(R) > 0) return t;
        if (ScT(t)->TxResultType == DT_DERIVED_TYPE && ScOp(R) == OP_COMMA) {
          // A structure constructor assigned to every element: its value
          // sequence (the stores of the components into its temporary,
          // then the temporary) is done once before the statement, and
          // the temporary is assigned.
          std::vector<HilTextId> stores;
          HilTextId v = R;
          while (ScOp(v) == OP_COMMA) {
            stores.push_back(HilTextId(ScO(v)[0]));
            v = HilTextId(ScO(v)[1]);
          }
          if (ScRank(v) != 0 || (ScOp(v) != OP_R_VAL && ScOp(v) != OP_L_VAL)) {
            ScNotHandled("a derived-type value sequence");
            ScAbandon();
            return t;
          }
          for (HilTextId a : stores) ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
          HilTextId val = ScCopy(v);
          scb::to_rhs(val);
          ScO(t)[1] = val.raw();
          ScSetParent(val, t, 1);
          sc.Changed = 1;
        }
        // A store of a value sequence (a structure constructor's array
        // component) makes the value whole: a WHERE mask, of another
        // shape, does not govern it.
        int saved_where = sc.InWhere;
        if (ScOp(P) == OP_COMMA) sc.InWhere = 0;
        scasn(t);
        sc.InWhere = saved_where;
      }
      return t;
    }
    default:
      return t;
  }
}

}  // namespace

HilTextId ScExprDispatch(HilTextId root) {
  if (!root) return HilTextId();
  int saved_comma = sc.CommaDepth, saved_con = sc.ConstructorDepth;
  int saved_abandon = sc_abandon;
  sc.CommaDepth = sc.ConstructorDepth = 0;
  sc_abandon = 0;
  sc.InLhs = 0;
  sc.CharArgDepth = 0;
  HilTextId r = visit(root, HilTextId(), 0);
  sc.CommaDepth = saved_comma;
  sc.ConstructorDepth = saved_con;
  sc_abandon = saved_abandon;
  return r != root ? r : HilTextId();
}
