// The called side of the argument conventions: at a procedure's first
// statement its dummies and result get their descriptors and lengths, the
// procedure descriptor gets the hidden argument slots, pointer dummies
// their "p_rtd%" records, and assumed-shape dummies local descriptor copies
// where the incoming descriptor cannot serve as it is.  At the end of a
// recursive procedure the initial values of its automatic descriptors
// become assignments at entry.
#include <string>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"
#include "support/rtdsize.h"

namespace {
uint32_t cur_proc_desc = 0;  // the procedure descriptor being built
int32_t cur_array_rank = 0;  // the rank of the dummy being given a local copy
bool result_is_arg = false;
bool building = false;  // a new procedure descriptor is being built
int last_unit_bounds = 1;
uint32_t last_ptr_aggregate = 0;

HilProcDesc* pdesc(uint32_t d) {
  HilDesc* x = hilDesc(d);
  return x && x->DESC_KIND == DESC_KIND_PROCEDURE ? reinterpret_cast<HilProcDesc*>(x) : nullptr;
}

void set_slot(uint32_t slot, uint32_t arg, uint16_t flags, bool keep_flags = false) {
  HilProcDesc* pd = pdesc(cur_proc_desc);
  if (!pd) return;
  if (slot >= pd->NumArgs) {
    AUG_ERROR("Invalid Descriptor for Proc \n");
    return;
  }
  HilProcArg& a = hilArgList(pd)[slot];
  a.Argument = arg;
  a.Flags = keep_flags ? (uint16_t)(a.Flags | flags) : flags;
}

void make_dummy(uint32_t v, bool children) {
  HilVariable* x = AVar(v);
  if (!x) return;
  x->CLASS = CLASS_DUMMY_ARG;
  if (x->Owner != aug.CurProc) hilSetOwner(HilDictId(v), HilDictId(aug.CurProc), HilDictId());
  if (!children) return;
  for (uint32_t c = AVar(v)->CharLength; c; c = AVar(c)->Next) {
    HilVariable* cv = AVar(c);
    cv->CLASS = CLASS_DUMMY_ARG;
    cv->InitialValue = 0;
    cv->Flags &= ~(HV_IsInitialized | HV_IsConst);
  }
}

uint32_t MakeLengthArg(uint32_t v) {
  const char* n = hilName(AVar(v)->Name);
  std::string name = std::string("Length_") + (n ? n : "");
  uint32_t l = hilCreateVarInOwner(DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG, name.c_str(), HilDictId(aug.RtdOwner),
                                   HilDictId())
                   .raw();
  // A dummy argument, not a compiler temporary: it is read as a value.
  AVar(l)->Flags = HV_IsReferenced;
  return l;
}

// The length variable takes the place of a length expression: the entry's
// CharLength reads it, and so does every item that shared the old one.
void length_reads(uint32_t v, uint32_t l) {
  uint32_t old = AVar(v)->CharLength;
  AVar(v)->CharLength = MkRef(OP_R_VAL, l, DT_LONG_INTEGER);
  if (old && hilText(old)) {
    HilText* t = hilText(old);
    t->OpCode = OP_R_VAL;
    t->TxResultType = DT_LONG_INTEGER;
    t->TxResultRank = 0;
    hilTxOpnds(t)[0] = l;
  }
}

uint32_t MakePointerArgAggregate(uint32_t x, uint32_t slot) {
  AugDictInfo* di = AugDict(x);
  if (di->AutoRtd) {
    if (building) set_slot(slot, di->AutoRtd, 0, true);
    return di->AutoRtd;
  }
  HilVariable* xv = AVar(x);
  uint32_t s = xv->ShadowVar;
  int32_t r = aug.RtdFixedForm ? 1 : (AVar(s) ? AVar(s)->h.DictRank : 0);
  int c = (AVar(s) && AVar(s)->h.DictType == DT_FORTRAN_CHARACTER && (r != 0 || aug.RtdFixedForm)) ? 1 : 0;
  xv->CLASS = CLASS_DUMMY_ARG;
  const char* n = hilName(xv->Name);
  std::string name = std::string("p_rtd%") + (n ? n : "");
  uint32_t owner = xv->Owner;
  uint32_t agg = hilCreateVarInOwner(DT_DERIVED_TYPE, 0, (uint32_t)(4 + hilRtdSize(r, c)), CLASS_DUMMY_ARG,
                                     name.c_str(), HilDictId(owner), HilDictId())
                     .raw();
  AVar(agg)->Flags = HV_IsReferenced | HV_IsDefined;
  AugDict(x)->AutoRtd = agg;
  last_ptr_aggregate = agg;
  uint32_t rtd = AVar(s) ? AVar(s)->RTD : 0;
  uint32_t dv = RtdBase(rtd);
  uint32_t first_comp = dv ? AVar(dv)->CharLength : 0;
  if (dv) {
    AVar(dv)->CLASS = CLASS_DUMMY_ARG;
    hilSetOwner(HilDictId(dv), HilDictId(agg), HilDictId());
    AVar(dv)->Offset += 4;
    AVar(dv)->Flags |= HV_IsComponent;
  }
  hilSetOwner(HilDictId(x), HilDictId(agg), HilDictId());
  AVar(x)->Offset = 0;
  AVar(x)->Flags |= HV_IsComponent;
  uint32_t after = dv;
  for (uint32_t cc = first_comp; cc && dv;) {
    uint32_t next = AVar(cc)->Next;
    HilVariable* cv = AVar(cc);
    cv->CLASS = CLASS_DUMMY_ARG;
    cv->Offset += 4;
    cv->InitialValue = 0;
    cv->Flags &= ~(HV_IsInitialized | HV_IsConst);
    hilSetOwner(HilDictId(cc), HilDictId(agg), HilDictId(after));
    after = cc;
    cc = next;
  }
  if (AugDict(s)) AugDict(s)->PtrGrouped = 1;
  if (building) set_slot(slot, agg, 0, true);
  if (slot == 0 && result_is_arg) {
    if (aug.EqFcnLastAggregate) {
      if (!aug.EqFcnVar) {
        aug.EqFcnVar = hilCreateVarInOwner(DT_EQUIVALENCE, 0, AVar(agg)->h.DictSize, CLASS_DUMMY_ARG, "EQ_Fcn",
                                           HilDictId(aug.RtdOwner), HilDictId())
                           .raw();
        hilSetOwner(HilDictId(aug.EqFcnLastAggregate), HilDictId(aug.EqFcnVar), HilDictId());
      }
      uint32_t last = AVar(aug.EqFcnVar)->CharLength;
      while (last && AVar(last)->Next) last = AVar(last)->Next;
      hilSetOwner(HilDictId(agg), HilDictId(aug.EqFcnVar), HilDictId(last));
    }
    aug.EqFcnLastAggregate = agg;
    aug.EqFcnMembers++;
  }
  return agg;
}

void MakeLocalRtdCopy(uint32_t a) {
  aug.RtdAutoRequest = 1;
  uint32_t local = AugDict(a)->AutoRtd;
  if (!local) {
    // The copy is filled whole from the incoming descriptor at entry; it
    // lives on the stack, so its components take no static values.
    int32_t static_init = aug.RtdStaticInit;
    aug.RtdStaticInit = 0;
    local = MakeRTD(a, cur_array_rank, 1);
    aug.RtdStaticInit = static_init;
    AugDict(a)->AutoRtd = local;
  }
  aug.RtdAutoRequest = 0;
  uint32_t incoming = AVar(a)->RTD;
  uint32_t lhs = MkRef(OP_L_VAL, RtdBase(local), DT_DERIVED_TYPE);
  uint32_t rhs = MkRef(OP_R_VAL, RtdBase(incoming), DT_DERIVED_TYPE);
  AugInsertFull(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(Mk2(OP_ASSIGN, DT_DERIVED_TYPE, lhs, rhs))).raw());
  AVar(a)->RTD = local;
  if (!last_unit_bounds) AdjustRTDLowerBounds(a);
}

uint32_t rtd_length_ref(uint32_t v) {
  uint32_t r = AVar(v)->RTD;
  uint32_t len = RtdField(r, 5);
  return len ? MkRef(OP_R_VAL, len, DT_LONG_INTEGER) : 0;
}
}  // namespace

void AugmentProcInterface() {
  result_is_arg = false;
  building = false;
  cur_proc_desc = 0;
  HilStmt* es = hilStmt(aug.CurEnterStmt);
  if (!es || es->STMT_KIND != STMT_KIND_ENTER) return;
  auto* enter = reinterpret_cast<HilEnterStmt*>(es);
  uint32_t p = enter->Name;
  uint32_t enter_src = enter->h.SRC_KIND;
  HilVariable* pv = AVar(p);
  if (!pv) return;
  uint32_t old_desc = AugDict(p)->SavedProcDesc ? AugDict(p)->SavedProcDesc : pv->Descriptor;
  HilProcDesc* pd = pdesc(old_desc);
  if (!pd) return;
  uint32_t n = pd->NumArgs;
  bool need = false;
  std::vector<uint32_t> args(n), lengths(n, 0);
  std::vector<bool> assumed(n, false);
  for (uint32_t i = 0; i < n; ++i) args[i] = hilArgList(pdesc(old_desc))[i].Argument;
  bool pointer_dummy = false;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t a = args[i];
    HilVariable* av = AVar(a);
    if (!av) continue;
    aug.RtdHostPointer = 0;
    if (av->h.DictType == DT_POINTER) {
      pointer_dummy = true;
      uint32_t s = av->ShadowVar;
      if (s && AVar(s) && !AVar(s)->RTD) {
        int32_t saved = aug.RtdStaticInit;
        aug.RtdStaticInit = 0;
        uint32_t r = GetRTD(s);
        AVar(s)->RTD = r;
        aug.RtdStaticInit = saved;
      }
      // An assumed-length pointer (an array or a scalar) takes its length
      // from the descriptor that comes with it.
      HilVariable* sv = s ? AVar(s) : nullptr;
      if (sv && sv->RTD && sv->h.DictType == DT_FORTRAN_CHARACTER && (sv->Flags & HV_IsAssumedSizeChar)) {
        uint32_t len = rtd_length_ref(s);
        if (len) AVar(s)->CharLength = len;
      }
    } else if (HilArrayDesc* ad = AArrayDesc(a)) {
      if (av->h.DictType == DT_FORTRAN_CHARACTER) need = true;
      bool shape = ad->Flags & HD_IS_ASSUMED_SHAPE;
      if (shape || (ad->Rank > 0 && !hilBoundItems(ad)[0].Multiplier)) {
        if (shape) need = true;
        assumed[i] = shape;
        aug.RtdStaticInit = shape ? 0 : 1;
        if (enter->h.SRC_KIND != SRC_KIND_F_PROGRAM && !aug.AugInsertPoint) {
          aug.PrologueHead = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId()).raw();
          aug.AugInsertPoint = aug.PrologueHead;
        }
        // An ENTRY computes the bounds of its adjustable dummies again from
        // the values it is called with: the descriptor that an earlier entry
        // point made is refilled in this entry's prologue.
        uint32_t r;
        if (shape && AugDict(a)->SavedRtd) {
          r = AugDict(a)->SavedRtd;
        } else if (!shape && AVar(a)->RTD && enter_src == SRC_KIND_F_ENTRY) {
          uint32_t saved_reinit = AugDict(a)->RtdReinit;
          AugDict(a)->RtdReinit = 1;
          r = GetRTD(a);
          AugDict(a)->RtdReinit = saved_reinit;
        } else {
          r = GetRTD(a);
        }
        AVar(a)->RTD = r;
        aug.RtdStaticInit = 1;
        if (shape) {
          int u = HasUnitLowerBounds(a);
          AugDict(a)->UnitBoundsFlag = (uint32_t)u;
          last_unit_bounds = u;
          if (!u || aug.HasAltEntries) {
            cur_array_rank = AArrayDesc(a)->Rank;
            AugDict(a)->SavedRtd = AVar(a)->RTD;
            MakeLocalRtdCopy(a);
          }
          av = AVar(a);
          int known = 0;
          if (av->h.DictType == DT_FORTRAN_CHARACTER && av->CharLength &&
              (GetIntVal(HilTextId(av->CharLength), &known), !known)) {
            // The length comes with the incoming descriptor.
            uint32_t incoming = AugDict(a)->SavedRtd ? AugDict(a)->SavedRtd : AVar(a)->RTD;
            uint32_t len = RtdField(incoming, 5);
            if (len) AVar(a)->CharLength = MkRef(OP_R_VAL, len, DT_LONG_INTEGER);
          }
        }
      }
    } else if (av->h.DictType == DT_FORTRAN_CHARACTER || CharProcResult(a)) {
      need = true;
    }
    av = AVar(a);
    uint32_t w = av->h.DictType == DT_POINTER ? av->ShadowVar : a;
    if (w && AVar(w) && !AVar(w)->RTD && sc.DummySizeSeen && AVar(w)->h.DictSize == 0 && AVar(w)->h.DictRank == 1) {
      uint32_t r = GetRTD(w);
      AVar(w)->RTD = r;
    }
  }
  // The result.
  pv = AVar(p);
  uint32_t r = (pdesc(old_desc)->Flags & HP_IS_FUNC_CHANGED_TO_CALL) && AugDict(p)->RtdReinit ? AugDict(p)->RtdReinit
                                                                                                : pv->ShadowVar;
  HilVariable* rv = AVar(r);
  uint32_t result_len = 0, result_desc = 0;
  if (rv && (rv->h.DictRank > 0 || rv->h.DictType == DT_POINTER || rv->h.DictType == DT_DERIVED_TYPE ||
             rv->h.DictType == DT_FORTRAN_CHARACTER)) {
    need = true;
    result_is_arg = true;
    if (!aug.EqFcnResultOwner) aug.EqFcnResultOwner = rv->Owner;
    rv->CLASS = CLASS_DUMMY_ARG;
    hilSetOwner(HilDictId(r), HilDictId(aug.CurProc), HilDictId());
    enter = reinterpret_cast<HilEnterStmt*>(hilStmt(aug.CurEnterStmt));
    if (enter->h.SRC_KIND == SRC_KIND_F_FUNCTION) enter->h.SRC_KIND = SRC_KIND_F_SUBROUTINE;
    if (enter->h.SRC_KIND == SRC_KIND_F_INTERNAL_FUNCTION) enter->h.SRC_KIND = SRC_KIND_F_INTERNAL_SUBROUTINE;
    rv = AVar(r);
    if (rv->h.DictType == DT_POINTER) {
      uint32_t s = rv->ShadowVar;
      if (s && AVar(s) && !AVar(s)->RTD) {
        // No host pointer: the result's record is made below, once.
        aug.RtdHostPointer = 0;
        uint32_t d = GetRTD(s);
        AVar(s)->RTD = d;
      }
      MakePointerArgAggregate(r, 0);
    } else if (rv->h.DictRank == 0 && rv->h.DictType == DT_FORTRAN_CHARACTER) {
      result_len = MakeLengthArg(r);
      length_reads(r, result_len);
    } else if (rv->h.DictRank > 0) {
      if (HilArrayDesc* ad = AArrayDesc(r)) {
        ad->Flags |= HD_IS_EXPANDED_SCALAR | HD_REQUIRES_RTD;
      }
      int32_t saved = aug.RtdStaticInit;
      aug.RtdStaticInit = 0;
      uint32_t d = GetRTD(r);
      AVar(r)->RTD = d;
      aug.RtdStaticInit = saved;
      // The caller's descriptor arrives in the hidden slot; a result with
      // other lower bounds works on a local copy adjusted for them, and the
      // slot keeps naming the incoming descriptor the copy is made from.
      uint32_t incoming = d;
      if (AArrayDesc(r) && !HasUnitLowerBounds(r)) {
        last_unit_bounds = 0;
        cur_array_rank = AArrayDesc(r)->Rank;
        MakeLocalRtdCopy(r);
      }
      rv = AVar(r);
      if (rv->h.DictType == DT_FORTRAN_CHARACTER && (rv->Flags & HV_IsAssumedSizeChar))
        AVar(r)->CharLength = rtd_length_ref(r);
      result_desc = RtdBase(incoming);
    }
  }
  if (need) {
    uint32_t slots = result_is_arg ? 2 * n + 2 : 2 * n;
    uint32_t nd = hilCreateProcDesc(slots).raw();
    HilProcDesc* npd = pdesc(nd);
    HilProcDesc* opd = pdesc(old_desc);
    npd->FunctionCode = opd->FunctionCode;
    npd->Flags = opd->Flags | HP_HAS_PROTOTYPE | HP_RTD_IN_PARM_LIST;
    cur_proc_desc = nd;
    building = true;
    if (!AugDict(p)->SavedProcDesc) AugDict(p)->SavedProcDesc = AVar(p)->Descriptor;
    AVar(p)->Descriptor = nd;
    uint32_t base = result_is_arg ? 1 : 0;
    if (result_is_arg) {
      rv = AVar(r);
      if (rv->h.DictType == DT_POINTER) {
        set_slot(0, last_ptr_aggregate, 0);
      } else {
        set_slot(0, r, 0);
        if (rv->h.DictType == DT_FORTRAN_CHARACTER && rv->h.DictRank == 0) {
          make_dummy(r, false);
          set_slot(n + 1, result_len, HA_INTENT_IN | HA_PASS_BY_VALUE);
        } else if (rv->h.DictRank > 0) {
          set_slot(0, r, HA_INTENT_OUT);
          if (!result_desc) result_desc = ScNewTempVar(DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG, HilDictId(aug.CurProc)).raw();
          if (!result_desc) {
            result_desc = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG, "misc").raw();
            hilSetOwner(HilDictId(result_desc), HilDictId(aug.CurProc), HilDictId());
          }
          set_slot(n + 1, result_desc, HA_INTENT_OUT);
          make_dummy(result_desc, true);
        } else {
          make_dummy(r, true);
        }
      }
    }
    for (uint32_t j = 0; j < n; ++j) {
      uint32_t a = args[j];
      HilProcArg src = hilArgList(pdesc(old_desc))[j];
      set_slot(base + j, src.Argument, src.Flags);
      HilVariable* av = AVar(a);
      if (!av) continue;
      uint32_t hidden = base + n + j + (result_is_arg ? 1 : 0);
      if (assumed[j]) {
        uint32_t inc = AugDict(a)->UnitBoundsFlag == 1 && !AugDict(a)->SavedRtd ? AVar(a)->RTD : AugDict(a)->SavedRtd;
        if (!inc) inc = AVar(a)->RTD;
        uint32_t dv = RtdBase(inc);
        set_slot(hidden, dv, HA_INTENT_IN);
        make_dummy(dv, true);
      } else if (av->h.DictType == DT_FORTRAN_CHARACTER) {
        uint32_t l = MakeLengthArg(a);
        lengths[j] = l;
        set_slot(hidden, l, HA_INTENT_IN | HA_PASS_BY_VALUE);
        if (AVar(a)->Flags & HV_IsAssumedSizeChar) length_reads(a, l);
      } else if (uint32_t rv = CharProcResult(a)) {
        // A dummy function of CHARACTER type gets the length of the actual
        // function with it; a result of assumed length (CHARACTER*(*) W)
        // takes that length.
        uint32_t l = MakeLengthArg(a);
        lengths[j] = l;
        set_slot(hidden, l, HA_INTENT_IN | HA_PASS_BY_VALUE);
        if (AVar(rv)->Flags & HV_IsAssumedSizeChar) length_reads(rv, l);
      }
    }
  } else {
    cur_proc_desc = old_desc;
  }
  // Pointer dummies travel with their descriptors in one record.
  if (pointer_dummy) {
    for (uint32_t j = 0; j < n; ++j) {
      HilVariable* av = AVar(args[j]);
      if (av && av->h.DictType == DT_POINTER) MakePointerArgAggregate(args[j], j + (result_is_arg ? 1 : 0));
    }
  }
  // The result's hidden argument next to it.
  if (result_is_arg && need) {
    HilProcDesc* npd = pdesc(cur_proc_desc);
    if (n + 1 >= npd->NumArgs) {
      AUG_ERROR("Invalid Descriptor for Proc \n");
      return;
    }
    HilProcArg kept = hilArgList(npd)[n + 1];
    for (uint32_t k = n; k >= 1; --k) hilArgList(pdesc(cur_proc_desc))[k + 1] = hilArgList(pdesc(cur_proc_desc))[k];
    hilArgList(pdesc(cur_proc_desc))[1] = kept;
  }
}

// A descriptor on the stack gets its constant components by assignment
// before anything else the entry does: the bound computations of the entry
// prologue read them (an extent's multiplier starts from the element size),
// as they read a static descriptor's initial values.  Every entry point of
// the procedure runs the assignments in its own prologue.
void EmitAutoRtdInits() {
  std::vector<std::pair<uint32_t, uint32_t>> inits;  // component, value
  for (int32_t i = 0; i < aug.AutoRtdCount; ++i) {
    uint32_t v = aug.AutoRtdList[i];
    std::vector<uint32_t> comps;
    for (uint32_t c = AVar(v) ? AVar(v)->CharLength : 0; c; c = AVar(c)->Next) comps.push_back(c);
    // The components a pointer's record took over from the descriptor.
    HilVariable* vv = AVar(v);
    if (vv && comps.empty() && (vv->Flags & HV_IsComponent)) {
      for (uint32_t c = AVar(vv->Owner) ? AVar(vv->Owner)->CharLength : 0; c; c = AVar(c)->Next) {
        HilVariable* cv = AVar(c);
        if (c != v && cv->Offset >= vv->Offset && hilName(cv->Name) && hilName(vv->Name) &&
            std::string(hilName(cv->Name)).rfind(std::string(hilName(vv->Name)) + ".", 0) == 0)
          comps.push_back(c);
      }
    }
    for (uint32_t c : comps) {
      HilVariable* cv = AVar(c);
      if (!cv->InitialValue) continue;
      HilInit* in = hilInitEntry(cv->InitialValue);
      if (!in || in->INIT_KIND != INIT_KIND_VALUE) continue;
      inits.emplace_back(c, in->a);
      cv = AVar(c);
      cv->InitialValue = 0;
      cv->Flags &= ~(HV_IsInitialized | HV_IsConst);
    }
  }
  if (inits.empty()) return;
  auto enter_of = [](uint32_t st) {
    HilStmt* p = hilStmt(st);
    return p && p->STMT_KIND == STMT_KIND_ENTER ? reinterpret_cast<HilEnterStmt*>(p) : nullptr;
  };
  bool first_entry = true;
  for (uint32_t es = aug.CurEnterStmt; es; es = enter_of(es) ? enter_of(es)->NextEntry : 0) {
    if (!enter_of(es)) break;
    uint32_t head = 0, tail = 0;
    for (auto [c, value] : inits) {
      uint32_t e = first_entry ? value : hilCopyTextTree(HilTextId(value)).raw();
      uint32_t type = hilText(e)->TxResultType;
      uint32_t s = MkAssignStmt(MkRef(OP_L_VAL, c, type), e, type);
      if (tail) hilLinkStmts(HilStmtId(tail), HilStmtId(s));
      else head = s;
      tail = s;
    }
    HilEnterStmt* e = enter_of(es);
    uint32_t rest = e->InitStmtList;
    e->InitStmtList = head;
    hilStmt(head)->StPrev = 0;
    if (rest) hilLinkStmts(HilStmtId(tail), HilStmtId(rest));
    first_entry = false;
  }
}
