// ALLOCATE, DEALLOCATE and NULLIFY, the descriptor Flags builders, and the
// inquiries ALLOCATED, ASSOCIATED and PRESENT.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"
#include "runtime/rtd.h"

namespace {
// The address through which the pointee's descriptor is reached, or 0.
uint32_t left_base = 0;

uint32_t copy(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

void collect_objects(uint32_t t, std::vector<uint32_t>* out) {
  if (!t) return;
  if (AOpc(t) == OP_COMMA) {
    collect_objects(AOp(t)[0], out);
    collect_objects(AOp(t)[1], out);
    return;
  }
  out->push_back(t);
}

uint32_t comp_ref(uint32_t comp, int left, uint32_t type, uint32_t base) {
  if (base) return MkIndirect(left ? OP_L_INDIRECT : OP_R_INDIRECT, comp, copy(base), type);
  return MkRef(left ? OP_L_VAL : OP_R_VAL, comp, type);
}

uint32_t flags_of(uint32_t s) {
  HilVariable* v = AVar(s);
  return v && v->RTD ? RtdField(v->RTD, 3) : 0;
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

uint32_t leave_flow(uint32_t flow, uint32_t mark) {
  uint32_t x = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, HilStmtId(flow)).raw();
  reinterpret_cast<HilExitStmt*>(hilStmt(x))->EndExpr = mark;
  return x;
}

// A structured IF on cond; its branches are filled by the caller.
uint32_t guard_if(uint32_t src, uint32_t cond) {
  uint32_t f = hilCreateFlowStmt(src, HilTextId(cond), 1).raw();
  auto* fl = reinterpret_cast<HilFlowStmt*>(hilStmt(f));
  fl->Flags |= HF_IS_STRUCTURED;
  HilCase& c = hilFlowCases(fl)[0];
  c.CHOICE_KIND = CHOICE_KIND_EQ;
  c.LowValue = IntImm(1);
  return f;
}

void set_branch(uint32_t f, bool true_branch, uint32_t head) {
  auto* fl = reinterpret_cast<HilFlowStmt*>(hilStmt(f));
  if (true_branch)
    hilFlowCases(fl)[0].TargetStmt = head;
  else
    fl->DefaultStmt = head;
}

uint32_t chain(const std::vector<uint32_t>& list) {
  for (size_t i = 0; i + 1 < list.size(); ++i) hilLinkStmts(HilStmtId(list[i]), HilStmtId(list[i + 1]));
  return list.empty() ? 0 : list[0];
}

uint32_t eval_stmt(uint32_t src, uint32_t expr) { return hilCreateEvalStmt(src, HilTextId(expr)).raw(); }

uint32_t allocate_error_call(int32_t code) {
  uint32_t line = 0, file = 0;
  if (StmtLoc* sl = hilStmtLocs(); sl && aug.CurStmt) {
    line = sl[aug.CurStmt].From.Line;
    file = sl[aug.CurStmt].From.File;
  }
  const char* name = hilFileName(hilComP, file);
  std::string n = name ? name : "";
  uint32_t lit = hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, (uint32_t)n.size(), HilNameId(), n.data()).raw();
  // The library reads the name and takes the three numbers by address.
  uint32_t args[4] = {MkRef(OP_L_VAL, lit, DT_FORTRAN_CHARACTER), Mk1(OP_L_TEMP, DT_LONG_INTEGER, IntImm((int32_t)line)),
                      Mk1(OP_L_TEMP, DT_LONG_INTEGER, IntImm(code)),
                      Mk1(OP_L_TEMP, DT_LONG_INTEGER, IntImm((int32_t)n.size()))};
  return eval_stmt(SRC_KIND_F_CALL, MkCall(GetAllocateErrorSym(), DT_NULL, 4, args));
}

// The statements of a failing branch: the status or the error call, then
// the exit of the IF.
uint32_t allocate_status(uint32_t stat, uint32_t flow, uint32_t mark, int32_t code, bool several) {
  std::vector<uint32_t> list;
  if (stat) {
    uint32_t type = hilText(stat)->TxResultType;
    uint32_t lhs = hilChangeTxSide(HilTextId(copy(stat)), 1).raw();
    uint32_t rhs = IntImm(code);
    if (several) rhs = Mk2(OP_OR, type, hilChangeTxSide(HilTextId(copy(stat)), 2).raw(), rhs);
    list.push_back(MkAssignStmt(lhs, rhs, type));
  } else {
    list.push_back(allocate_error_call(code));
  }
  list.push_back(leave_flow(flow, mark));
  return chain(list);
}

void init_allocate_stat(uint32_t stat) {
  if (!stat) return;
  uint32_t type = hilText(stat)->TxResultType;
  AugInsertShort(MkAssignStmt(hilChangeTxSide(HilTextId(copy(stat)), 1).raw(), IntImm(0), type));
}

uint32_t address_operand(uint32_t t) {
  uint32_t op = AOpc(t);
  if (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT || op == OP_L_INDIRECT || op == OP_R_INDIRECT) return AOp(t)[1];
  return 0;
}

uint32_t null_literal() {
  uint8_t b[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  return hilCreateLiteral(DT_LONG_INTEGER, 4, hilCreateName("xFFFFFFFF"), b).raw();
}

uint32_t x00_literal() {
  uint8_t z = 0;
  return hilCreateLiteral(DT_UNSIGNED_BYTE_INTEGER, 1, hilCreateName("x00"), &z).raw();
}

uint32_t element_size_of(uint32_t v) {
  HilVariable* x = AVar(v);
  int32_t size = x && x->h.DictType < DT_LAST ? (int32_t)hilTypeSize[x->h.DictType] : 0;
  if ((x->h.DictType == DT_FORTRAN_CHARACTER || x->h.DictType == DT_DERIVED_TYPE)) {
    if (x->h.DictType == DT_FORTRAN_CHARACTER && x->CharLength) {
      int known = 0;
      int32_t l = GetIntVal(HilTextId(x->CharLength), &known);
      if (!known) return copy(x->CharLength);
      size = l;
    } else if (x->h.DictRank == 0) {
      size = (int32_t)x->h.DictSize;
    } else if (HilDesc* d = hilDesc(x->Descriptor); d && d->DESC_KIND == DESC_KIND_ARRAY) {
      // An array of a derived type: the size of its type.
      HilDesc* td = hilDesc(reinterpret_cast<HilArrayDesc*>(d)->Typedef);
      if (td) size = (int32_t)td->DescSize;
    }
  }
  if (x->Flags & HV_IsPadded) size *= 2;
  return IntImm(size ? size : 1);
}

uint32_t AugmentTempAllocate(uint32_t a) {
  uint32_t o = AOp(a)[0];
  uint32_t t = AOp(o)[0];
  HilVariable* tv = AVar(t);
  uint32_t size;
  if (tv->h.DictSize) {
    size = IntImm((int32_t)tv->h.DictSize);
  } else {
    size = element_size_of(t);
    if (AOpc(o) == OP_R_SUBSCRIPT || AOpc(o) == OP_L_SUBSCRIPT)
      for (uint32_t k = 0; k < AOp(o)[3]; ++k) {
        uint32_t sec = AOp(o)[4 + k];
        if (AOpc(sec) == OP_SECTION && AOp(sec)[0]) {
          // The product is taken by the run-time library, which saturates
          // it: a size past 32 bits must fail to allocate, not wrap.
          uint32_t args[2] = {size, copy(AOp(sec)[0])};
          size = MkCall(GetTempSizeSym(), DT_LONG_INTEGER, 2, args);
        }
      }
  }
  SetRTDForAllocate(o, 0);
  uint32_t lhs = (AOpc(o) == OP_L_VAL || AOpc(o) == OP_R_VAL) ? hilChangeTxSide(HilTextId(copy(o)), 1).raw()
                                                              : hilChangeTxSide(HilTextId(copy(AOp(o)[1])), 1).raw();
  // The run-time library's allocation ends the program with its message
  // when the storage cannot be had (never a null block written through);
  // a derived-type temporary starts zeroed.
  uint32_t args[1] = {size};
  uint32_t call = MkCall(AVar(t)->h.DictType == DT_DERIVED_TYPE ? GetTempGetZeroSym() : GetTempGetSym(), DT_POINTER,
                         1, args);
  AugInsertShort(MkAssignStmt(lhs, call, DT_LONG_INTEGER));
  DeleteCurrStmt();
  return 0;
}

uint32_t AugmentReallocate(uint32_t a) {
  uint32_t o = AOp(a)[0];
  uint32_t p = AOp(o)[0];
  hilText(o)->OpCode = OP_R_VAL;
  uint32_t s = AVar(p)->ShadowVar;
  uint32_t es = s ? element_size_of(s) : IntImm(1);
  uint32_t args[2] = {copy(o), Mk2(OP_MUL, DT_LONG_INTEGER, AOp(a)[1], es)};
  uint32_t call = MkCall(GetReallocSym(), DT_POINTER, 2, args);
  AugTextInfo* ti = AugText(a);
  if (!ti || !ti->Parent) {
    AUG_ERROR("Parent not found\n");
    return 0;
  }
  return ReplaceInParent(a, call);
}

bool has_base(uint32_t o) {
  uint32_t op = AOpc(o);
  return op == OP_R_INDIRECT || op == OP_L_INDIRECT || op == OP_R_SUBSCRIPT || op == OP_L_SUBSCRIPT;
}

bool may_need_reallocate(uint32_t p) {
  HilVariable* v = AVar(p);
  HilDesc* d = v ? hilDesc(v->Descriptor) : nullptr;
  return d && d->DESC_KIND == DESC_KIND_POINTER && (reinterpret_cast<HilPointerDesc*>(d)->Flags & HPD_MAY_NEED_REALLOCATE);
}
}  // namespace

uint32_t MakeFlagsTest(uint32_t flags, int bit) {
  uint32_t f = comp_ref(flags, 0, DT_UNSIGNED_BYTE_INTEGER, left_base);
  uint32_t t = hilCreateText(2, OP_INTRINSIC).raw();
  uint32_t* o = AOp(t);
  o[0] = FindIntrinsicFunctions(IF_F_BTEST).raw();
  o = AOp(t);
  o[3] = 2;
  o[4] = f;
  o[5] = IntImm(bit);
  hilText(t)->TxResultType = DT_LONG_LOGICAL;
  return t;
}

uint32_t MakeFlagsUpdate(uint32_t flags, uint32_t literal, uint32_t op) {
  uint32_t lhs = comp_ref(flags, 1, DT_UNSIGNED_BYTE_INTEGER, left_base);
  uint32_t rhs = Mk2(op, DT_UNSIGNED_BYTE_INTEGER, comp_ref(flags, 0, DT_UNSIGNED_BYTE_INTEGER, left_base),
                     MkRef(OP_R_VAL, literal, DT_UNSIGNED_BYTE_INTEGER));
  return Mk2(OP_ASSIGN, DT_UNSIGNED_BYTE_INTEGER, lhs, rhs);
}

namespace {
// The Flags field is reached through the base: it lies in a structure at
// an address (a shadow), or it is the field of the descriptor that an
// element of an array of structures holds (the base names the element).
bool field_at_base(uint32_t field, uint32_t base) {
  if (!base) return false;
  HilVariable* v = AVar(field);
  if (v->CLASS == CLASS_SHADOW) return true;
  uint32_t op = AOpc(base);
  return (v->Flags & HV_IsComponent) && (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) &&
         hilText(base)->TxResultType == DT_DERIVED_TYPE;
}
}  // namespace

uint32_t MakeFlagsCopy(uint32_t f1, uint32_t f2, uint32_t right_base) {
  uint32_t lb = field_at_base(f1, left_base) ? left_base : 0;
  uint32_t rb = field_at_base(f2, right_base) ? right_base : 0;
  if (rb && hilText(rb)->TxResultType == DT_POINTER) rb = hilChangeTxSide(HilTextId(copy(rb)), 2).raw();
  return Mk2(OP_ASSIGN, DT_UNSIGNED_BYTE_INTEGER, comp_ref(f1, 1, DT_UNSIGNED_BYTE_INTEGER, lb),
             comp_ref(f2, 0, DT_UNSIGNED_BYTE_INTEGER, rb));
}

void AugSetLeftBase(uint32_t base) { left_base = base; }

// A pointer component of an element of an array of structures, t(i)%p,
// is the component array subscripted by the element.  Each element holds
// its own descriptor beside the pointer, so the descriptor's fields are
// reached through the element's address, t(i) itself (the fields' offsets
// are in the record).  0 when ref is not such a reference.
uint32_t AugElementRecordBase(uint32_t ref) {
  if (!ref) return 0;
  uint32_t op = AOpc(ref);
  if ((op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT) || AOp(ref)[1]) return 0;
  // The element may be named through the pointer or through its target
  // (the pointer's shadow); the address is the pointer's.
  uint32_t p = AOp(ref)[0];
  HilVariable* pv = AVar(p);
  if (pv && pv->h.DictType != DT_POINTER && AVar(pv->ShadowVar) && AVar(pv->ShadowVar)->h.DictType == DT_POINTER) {
    p = pv->ShadowVar;
    pv = AVar(p);
  }
  if (!pv || pv->h.DictType != DT_POINTER || !(pv->Flags & HV_IsComponent)) return 0;
  uint32_t array = hilStructureArrayOf(p);
  if (!array) return 0;
  uint32_t a = hilChangeTxSide(HilTextId(copy(ref)), 1).raw();
  AOp(a)[0] = array;
  hilText(a)->TxResultRank = 0;
  hilText(a)->TxResultType = DT_DERIVED_TYPE;
  return a;
}

namespace {
// The descriptor of an element of an array of structures other than the
// first has none of the initial values the first takes at entry: its
// constant fields (kinds, flags, length, rank) are stored before the
// element's pointer is first given a state.
void init_element_rtd(uint32_t r, uint32_t base) {
  HilDict* d = hilDict(r);
  if (!d || d->DictKind != DICT_KIND_RTD) return;
  std::vector<uint32_t> comps;
  for (int k = 1; k <= 7; ++k) comps.push_back(RtdField(r, k));
  for (int k = 0; k < reinterpret_cast<HilRtd*>(hilDict(r))->NumberOfBounds; ++k)
    for (int w = 0; w < 3; ++w) comps.push_back(RtdBound(r, k, w));
  for (uint32_t c : comps) {
    HilVariable* cv = AVar(c);
    if (!cv || !(cv->Flags & HV_IsInitialized) || !cv->InitialValue) continue;
    HilInit* in = hilInitEntry(cv->InitialValue);
    if (!in || in->INIT_KIND != INIT_KIND_VALUE || !hilText(in->a)) continue;
    uint32_t type = hilText(in->a)->TxResultType;
    uint32_t value = copy(in->a);
    AugInsertShort(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(Mk2(OP_ASSIGN, type, comp_ref(c, 1, type, base), value))).raw());
  }
}
// A descriptor that lies in a structure reached through an address (an
// element of an array of structures that a pointer holds, a structure a
// pointer points to) has no initial values: its storage is allocated at
// run time.  Nor has the descriptor of a dummy's component: the caller's
// storage holds it, and the caller sets its header only where it names
// the component itself (an element other than the first of an array of
// structures not even then).  ALLOCATE stores the constant header (kind,
// data type) with the fields it fills; the run time reads the kind to
// size the storage.  A descriptor with initial values has its header,
// unless it lies in the record of a module this unit only uses (a
// component of the module's structure): the module's unit knows nothing
// of that descriptor and gives it no initial values.
void init_record_rtd_header(uint32_t r, uint32_t target, uint32_t base) {
  uint32_t kind = RtdField(r, 1), type = RtdField(r, 2), reserved = RtdField(r, 4);
  HilVariable* kv = AVar(kind);
  HilVariable* tv = AVar(target);
  if (!kv || !tv || ((kv->Flags & HV_IsInitialized) && !InitDroppedHere(kind))) return;
  uint32_t dt = tv->h.DictType;
  int k = dt == DT_DERIVED_TYPE ? RTD_DERIVED : tv->h.DictRank != 0 ? RTD_ARRAY : RTD_SCALAR;
  auto put = [&](uint32_t field, int value) {
    if (!field) return;
    char name[8];
    snprintf(name, sizeof name, "x%02X", value & 0xff);
    uint32_t lit = ByteLiteral((uint8_t)value, name);
    AugInsertShort(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                     HilTextId(Mk2(OP_ASSIGN, DT_UNSIGNED_BYTE_INTEGER,
                                                   comp_ref(field, 1, DT_UNSIGNED_BYTE_INTEGER, base),
                                                   MkRef(OP_R_VAL, lit, DT_UNSIGNED_BYTE_INTEGER))))
                       .raw());
  };
  put(kind, k);
  put(type, RtdDataTypeCode(dt));
  put(reserved, 1);
}
}  // namespace

void AugInitRecordRtd(uint32_t r, uint32_t target, uint32_t base, bool element) {
  // An element of a dummy array of structures has a descriptor without
  // initial values: it takes the header as any descriptor in a dummy.
  if (element) init_element_rtd(r, base);
  init_record_rtd_header(r, target, base);
}

uint32_t AugmentAllocate(uint32_t a) {
  std::vector<uint32_t> objs;
  collect_objects(AOp(a)[0], &objs);
  if (objs.empty()) return 0;
  if (AOpc(objs[0]) == OP_L_VAL && may_need_reallocate(AOp(objs[0])[0])) return AugmentReallocate(a);
  if (ScIsTempAllocation(HilTextId(a))) return AugmentTempAllocate(a);
  uint32_t stat = AOp(a)[1];
  bool several = AOpc(AOp(a)[0]) == OP_COMMA;
  init_allocate_stat(stat);
  for (uint32_t o : objs) {
    uint32_t s = AOp(o)[0];
    uint32_t b = AOp(o)[1];
    uint32_t p = b ? AOp(b)[0] : 0;
    HilVariable* sv = AVar(s);
    if (!sv) continue;
    if (!p) p = sv->ShadowVar;
    uint32_t base = address_operand(b);
    bool element = false;
    if (!base) element = (base = AugElementRecordBase(b)) != 0;
    uint32_t r = ensure_rtd(s, AVar(s)->ShadowVar);
    AugInitRecordRtd(r, s, base, element);
    HilVariable* pv = AVar(p);
    bool allocatable = pv && (pv->Flags & HV_IsAllocatable);
    if (allocatable && AOpc(b) == OP_R_INDIRECT) {
      HilVariable* owner = AVar(pv->Owner);
      if (owner && owner->ShadowVar == p) allocatable = false;
    }
    left_base = base;
    uint32_t saved_point = aug.AugInsertPoint;
    uint32_t holder = eval_stmt(SRC_KIND_F_ASSIGNMENT, 0);
    aug.AugInsertPoint = holder;
    SetRTDForAllocate(o, base);
    uint32_t desc = comp_ref(RtdBase(r), 1, DT_LONG_INTEGER, base);
    // A CHARACTER scalar of assumed or run-time length has no size of its
    // own: its length is the storage it takes.
    uint32_t size = IntImm((int32_t)AVar(s)->h.DictSize);
    if (AVar(s)->h.DictType == DT_FORTRAN_CHARACTER && AVar(s)->h.DictRank == 0 && !AVar(s)->h.DictSize &&
        AVar(s)->CharLength)
      size = copy(AVar(s)->CharLength);
    uint32_t args[2] = {desc, Mk1(OP_L_TEMP, DT_LONG_INTEGER, size)};
    uint32_t call = MkCall(GetAllocate3Sym(), DT_POINTER, 2, args);
    uint32_t lhs = hilChangeTxSide(HilTextId(copy(b)), 1).raw();
    AugInsertFull(MkAssignStmt(lhs, call, DT_LONG_INTEGER));
    uint32_t test_ref = hilChangeTxSide(HilTextId(copy(b)), 2).raw();
    uint32_t op = AOpc(test_ref);
    if (op != OP_R_VAL && op != OP_R_SUBSCRIPT && op != OP_R_INDIRECT) AUG_ERROR("Invalid Opcode \n");
    hilText(test_ref)->TxResultRank = 0;
    uint32_t cond = Mk2(OP_EQ, DT_LONG_LOGICAL, test_ref, Mk1(OP_CONV, DT_POINTER, IntImm(0)));
    uint32_t g2 = guard_if(SRC_KIND_F_IF_BLOCK, cond);
    set_branch(g2, true, allocate_status(stat, g2, 0, 1, several));
    set_branch(g2, false, leave_flow(g2, 0));
    AugInsertFull(g2);
    uint32_t list = hilStmt(holder)->StNext;
    if (list) hilStmt(list)->StPrev = 0;
    aug.AugInsertPoint = saved_point;
    if (allocatable) {
      uint32_t g1 = guard_if(SRC_KIND_F_IF_LOGICAL, MakeFlagsTest(flags_of(s), 7));
      set_branch(g1, true, allocate_status(stat, g1, 0, 2, several));
      uint32_t last = list;
      while (last && hilStmt(last)->StNext) last = hilStmt(last)->StNext;
      uint32_t x = leave_flow(g1, 1);
      if (last)
        hilLinkStmts(HilStmtId(last), HilStmtId(x));
      else
        list = x;
      set_branch(g1, false, list);
      AugInsertShort(g1);
    } else {
      AugInsertShort(list);
    }
    left_base = 0;
  }
  DeleteCurrStmt();
  return 0;
}

uint32_t AugmentStackAllocate(uint32_t a) {
  std::vector<uint32_t> objs;
  collect_objects(AOp(a)[0], &objs);
  for (uint32_t o : objs) {
    uint32_t s = AOp(o)[0];
    uint32_t b = AOp(o)[1];
    uint32_t p = b ? AOp(b)[0] : 0;
    uint32_t size;
    if (AOpc(o) == OP_R_SUBSCRIPT) {
      uint32_t r = SetRTDForAllocate(o, 0);
      AVar(s)->RTD = r;
      // The size is the element's length times every extent, each product
      // taken by the run-time library: a size past 32 bits ends the program
      // with a message instead of wrapping to a small block (the multipliers
      // of the descriptor wrap, and are only used once the block exists).
      auto* rd = reinterpret_cast<HilRtd*>(hilDict(r));
      int n = rd ? rd->NumberOfBounds : 0;
      if (n <= 0) {
        size = IntImm(0);
      } else {
        size = MkRef(OP_R_VAL, RtdBound(r, n - 1, 2), DT_LONG_INTEGER);
        for (int k = n - 1; k >= 0; --k) {
          uint32_t args[2] = {size, MkRef(OP_R_VAL, RtdBound(r, k, 1), DT_LONG_INTEGER)};
          size = MkCall(GetAutoSizeSym(), DT_LONG_INTEGER, 2, args);
        }
      }
    } else if (AOpc(o) == OP_R_INDIRECT) {
      size = copy(AVar(s)->CharLength);
    } else {
      printf("amptr.c-Unexpected OpCode from FE \n");
      continue;
    }
    uint32_t g = hilCreateText(0, OP_GET_STACK_STORAGE).raw();
    AOp(g)[0] = p;
    AOp(g)[1] = size;
    hilText(g)->TxResultType = DT_LONG_INTEGER;
    AugInsertShort(eval_stmt(SRC_KIND_F_CALL, g));
  }
  DeleteCurrStmt();
  return 0;
}

uint32_t AugmentDeallocate(uint32_t d) {
  std::vector<uint32_t> objs;
  collect_objects(AOp(d)[0], &objs);
  if (objs.empty()) return 0;
  if (AOpc(objs[0]) == OP_R_VAL && may_need_reallocate(AOp(objs[0])[0])) {
    uint32_t args[1] = {copy(objs[0])};
    AugInsertShort(eval_stmt(SRC_KIND_F_CALL, MkCall(GetFreeSym(), DT_NULL, 1, args)));
    DeleteCurrStmt();
    return 0;
  }
  uint32_t stat = AOp(d)[1];
  init_allocate_stat(stat);
  for (uint32_t o : objs) {
    uint32_t s = AOp(o)[0];
    // Only an indirect or subscripted object has a base operand; a plain
    // reference names the pointer variable itself.
    uint32_t b = has_base(o) ? AOp(o)[1] : 0;
    uint32_t p = b ? AOp(b)[0] : 0;
    HilVariable* pv = AVar(p);
    // A pointer component in the structure at an address (PS%P, and
    // PA(I)%P of an element of an array of structures reached through a
    // pointer): the object names the pointer itself, whose fields are at
    // that address.
    uint32_t self = 0;
    if ((AOpc(o) == OP_R_INDIRECT || AOpc(o) == OP_L_INDIRECT) && b && AVar(s) &&
        AVar(s)->h.DictType == DT_POINTER && AVar(s)->ShadowVar && (AVar(s)->Flags & HV_IsComponent)) {
      self = o;
      p = s;
      s = AVar(s)->ShadowVar;
    } else if (!pv || !pv->ShadowVar) {
      // The object may name the pointer itself.
      if (AVar(s) && AVar(s)->h.DictType == DT_POINTER && AVar(s)->ShadowVar) {
        p = s;
        s = AVar(s)->ShadowVar;
      } else {
        AUG_ERROR("Error08 in Amptr.c    \n");
        continue;
      }
    } else {
      s = pv->ShadowVar;
    }
    uint32_t base = (AOpc(o) == OP_R_SUBSCRIPT || AOpc(o) == OP_R_INDIRECT) ? address_operand(b) : 0;
    // T(I)%P named as the pointer itself is the component array's element
    // I: its descriptor is in element I of T, not in the first.
    uint32_t eb = b ? AugElementRecordBase(b) : p == AOp(o)[0] ? AugElementRecordBase(o) : 0;
    if (eb) base = eb;
    if (self) {
      base = b;
      b = self;
    }
    ensure_rtd(s, p);
    left_base = base;
    uint32_t g = guard_if(SRC_KIND_F_IF_LOGICAL, MakeFlagsTest(flags_of(s), 5));
    bool scalar = AVar(s)->h.DictRank == 0;
    // A scalar's storage is the pointer's value; an array's, the address of
    // its first element.
    uint32_t what = scalar || self ? hilChangeTxSide(HilTextId(copy(b ? b : o)), 2).raw() : copy(o);
    uint32_t args[1] = {what};
    std::vector<uint32_t> yes;
    yes.push_back(eval_stmt(SRC_KIND_F_CALL, MkCall(GetFreeSym(), DT_NULL, 1, args)));
    // The padded mark stays: it belongs to the object, not to its state.
    bool padded = AVar(s)->Flags & HV_IsPadded;
    uint32_t reset = padded ? ByteLiteral(RTD_PADDED, "x04") : x00_literal();
    yes.push_back(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                    HilTextId(Mk2(OP_ASSIGN, DT_UNSIGNED_BYTE_INTEGER,
                                                  comp_ref(flags_of(s), 1, DT_UNSIGNED_BYTE_INTEGER, base),
                                                  MkRef(OP_R_VAL, reset, DT_UNSIGNED_BYTE_INTEGER))))
                      .raw());
    if (scalar) {
      // The pointer itself is stored, one word, as NULLIFY stores it: typed
      // as its target, the store was a copy of the target's size over the
      // storage after the pointer.
      uint32_t lhs = hilChangeTxSide(HilTextId(copy(b ? b : o)), 1).raw();
      hilText(lhs)->TxResultRank = 0;
      hilText(lhs)->TxResultType = DT_LONG_INTEGER;
      yes.push_back(MkAssignStmt(lhs, MkRef(OP_R_VAL, null_literal(), DT_LONG_INTEGER), DT_LONG_INTEGER));
    }
    yes.push_back(leave_flow(g, 0));
    set_branch(g, true, chain(yes));
    set_branch(g, false, allocate_status(stat, g, 1, 2, false));
    AugInsertShort(g);
    left_base = 0;
  }
  DeleteCurrStmt();
  return 0;
}

uint32_t AugmentNullify(uint32_t n) {
  std::vector<uint32_t> objs;
  collect_objects(AOp(n)[0], &objs);
  for (uint32_t o : objs) {
    uint32_t v = AOp(o)[0];
    uint32_t p = 0;
    if (AVar(v) && AVar(v)->h.DictType == DT_POINTER) {
      p = v;
    } else {
      uint32_t a = address_operand(o);
      if (AOpc(a) != OP_R_VAL) {
        AUG_ERROR("Error4\n");
        continue;
      }
      p = AOp(a)[0];
      if (!AVar(p) || AVar(p)->h.DictType != DT_POINTER) {
        AUG_ERROR("Error5\n");
        continue;
      }
    }
    uint32_t base = (AOpc(o) == OP_R_INDIRECT || AOpc(o) == OP_L_INDIRECT) ? AOp(o)[1] : 0;
    uint32_t eb = AugElementRecordBase(base ? base : p == v ? o : address_operand(o));
    if (eb) base = eb;
    uint32_t s = AVar(p)->ShadowVar;
    if (!s) continue;
    ensure_rtd(s, p);
    if (eb) init_element_rtd(AVar(s)->RTD, base);
    left_base = base;
    AugInsertShort(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                     HilTextId(MakeFlagsUpdate(flags_of(s), AugFlagLiteral(FLAG_NOT_ASSOCIATED), OP_AND)))
                       .raw());
    uint32_t lhs = p == v ? hilChangeTxSide(HilTextId(copy(o)), 1).raw()
                          : hilChangeTxSide(HilTextId(copy(address_operand(o))), 1).raw();
    // The pointer itself is stored, one word: a reference typed as the
    // pointer would be a copy of the size of its target.
    hilText(lhs)->TxResultRank = 0;
    hilText(lhs)->TxResultType = DT_LONG_INTEGER;
    AugInsertShort(MkAssignStmt(lhs, MkRef(OP_R_VAL, null_literal(), DT_LONG_INTEGER), DT_LONG_INTEGER));
    left_base = 0;
  }
  DeleteCurrStmt();
  return 0;
}

uint32_t AugmentAllocated(uint32_t t) {
  uint32_t a = AOp(t)[3] ? AOp(t)[4] : 0;
  uint32_t p = a ? AOp(a)[0] : 0;
  HilVariable* pv = AVar(p);
  if (!pv) return 0;
  uint32_t s = pv->h.DictType == DT_POINTER ? pv->ShadowVar : p;
  if (s == p && pv->ShadowVar == 0) {
    // The reference names the array: its pointer is the array's link.
    s = p;
    p = pv->ShadowVar;
  }
  ensure_rtd(s, p);
  uint32_t saved = left_base;
  left_base = 0;
  uint32_t r = MakeFlagsTest(flags_of(s), 7);
  left_base = saved;
  return ReplaceInParent(t, r);
}

namespace {
// The pointer of element I of an array of structures is the component
// array's element I: its value, from the element's reference base (an
// L_SUBSCRIPT of the array of structures).
uint32_t element_pointer_value(uint32_t p, uint32_t base) {
  uint32_t v = hilChangeTxSide(HilTextId(copy(base)), 2).raw();
  AOp(v)[0] = p;
  hilText(v)->TxResultType = DT_POINTER;
  hilText(v)->TxResultRank = 0;
  return v;
}
}  // namespace

uint32_t AugmentAssociated(uint32_t t) {
  uint32_t n = AOp(t)[3];
  uint32_t e = n > 0 ? AOp(t)[4] : 0;
  uint32_t target = n > 1 ? AOp(t)[5] : 0;
  if (!e) return 0;
  uint32_t p = AOp(e)[0];
  uint32_t lbase = 0;
  if (!AVar(p) || AVar(p)->h.DictType != DT_POINTER) {
    uint32_t a = address_operand(e);
    if (AOpc(a) != OP_R_VAL) {
      AUG_ERROR("Error02 \n");
      return 0;
    }
    p = AOp(a)[0];
    if (!AVar(p) || AVar(p)->h.DictType != DT_POINTER) {
      AUG_ERROR("Error03 \n");
      return 0;
    }
  }
  if (AOpc(e) == OP_R_INDIRECT || AOpc(e) == OP_L_INDIRECT) lbase = AOp(e)[1];
  if (uint32_t eb = AugElementRecordBase(lbase ? lbase : p == AOp(e)[0] ? e : address_operand(e))) lbase = eb;
  uint32_t s = AVar(p)->ShadowVar;
  if (!s) {
    AUG_ERROR("Invalid input from Front End? \n");
    return 0;
  }
  ensure_rtd(s, p);
  left_base = lbase;
  uint32_t b = MakeFlagsTest(flags_of(s), 6);
  left_base = 0;
  if (!target) return ReplaceInParent(t, b);
  // The target holder and its base.
  uint32_t tv = AOp(target)[0];
  uint32_t holder = 0, holder_ptr = 0, rbase = 0;
  if (AVar(tv) && AVar(tv)->h.DictType == DT_POINTER) {
    holder = AVar(tv)->ShadowVar;
    holder_ptr = tv;
  } else if ((AOpc(target) == OP_L_SUBSCRIPT || AOpc(target) == OP_L_INDIRECT) && AOp(target)[1]) {
    uint32_t base = AOp(target)[1];
    holder_ptr = AOp(base)[0];
    holder = tv;
    if (AOpc(base) == OP_R_INDIRECT) rbase = AOp(base)[1];
  }
  uint32_t pval = lbase ? MkIndirect(OP_R_INDIRECT, p, copy(lbase), DT_POINTER) : MkRef(OP_R_VAL, p, DT_POINTER);
  if (lbase && AVar(p)->h.DictRank > 0 && (AOpc(lbase) == OP_L_SUBSCRIPT || AOpc(lbase) == OP_R_SUBSCRIPT))
    pval = element_pointer_value(p, lbase);
  uint32_t taddr;
  uint32_t top = AOpc(target);
  // A target that is itself the pointer component of an element of an
  // array of structures, T(J)%Q: its value and its descriptor are those
  // of element J, not of the first.
  uint32_t telement = 0;
  if (holder_ptr == tv && AVar(tv)->h.DictRank > 0) {
    if (top == OP_L_INDIRECT || top == OP_R_INDIRECT)
      telement = AugElementRecordBase(AOp(target)[1]);
    else if (top == OP_L_SUBSCRIPT || top == OP_R_SUBSCRIPT)
      telement = AugElementRecordBase(target);
  }
  if (telement) {
    taddr = element_pointer_value(tv, telement);
    rbase = telement;
  } else if ((top == OP_L_VAL || top == OP_L_SUBSCRIPT || top == OP_L_INDIRECT) && AVar(tv) &&
             AVar(tv)->h.DictType == DT_POINTER) {
    // The target pointer's value is an address, compared as one.
    taddr = hilChangeTxSide(HilTextId(copy(target)), 2).raw();
    hilText(taddr)->TxResultRank = 0;
    hilText(taddr)->TxResultType = DT_POINTER;
  } else {
    taddr = copy(target);
    if (AOpc(taddr) == OP_L_SUBSCRIPT || AOpc(taddr) == OP_R_SUBSCRIPT) {
      uint32_t* so = AOp(taddr);
      for (uint32_t k = 0; k < so[3]; ++k)
        if (AOpc(so[4 + k]) == OP_SECTION) so[4 + k] = copy(AOp(so[4 + k])[1]);
    }
    hilText(taddr)->TxResultRank = 0;
    hilText(taddr)->TxResultType = DT_POINTER;
  }
  uint32_t eq = Mk2(OP_EQ, DT_LONG_LOGICAL, pval, taddr);
  uint32_t be = Mk2(OP_AND, DT_LONG_LOGICAL, b, eq);
  bool scalar = AVar(s)->h.DictRank == 0;
  if (scalar) return ReplaceInParent(t, be);
  uint32_t tr = 0;
  bool section = (top == OP_L_SUBSCRIPT || top == OP_R_SUBSCRIPT) && hilText(target)->TxResultRank > 0 &&
                 !(AVar(tv) && AVar(tv)->h.DictType == DT_POINTER);
  if (section) {
    tr = CreateRTDforArraySections(target);
  } else {
    uint32_t h = holder ? holder : tv;
    tr = ensure_rtd(h, holder_ptr);
  }
  if (!tr) return ReplaceInParent(t, be);
  uint32_t rb = rbase;
  uint32_t args[2] = {comp_ref(RtdBase(AVar(s)->RTD), 1, DT_DERIVED_TYPE, lbase),
                      comp_ref(RtdBase(tr), 1, DT_DERIVED_TYPE, rb)};
  uint32_t call = MkCall(GetRtdCompareSym(), DT_LONG_LOGICAL, 2, args);
  return ReplaceInParent(t, Mk2(OP_AND, DT_LONG_LOGICAL, call, be));
}

uint32_t AugmentPresent(uint32_t t) {
  uint32_t a = AOp(t)[3] ? AOp(t)[4] : 0;
  if (!a) return 0;
  uint32_t c = copy(a);
  hilText(c)->TxResultRank = 0;
  hilText(c)->TxResultType = DT_LONG_INTEGER;
  return ReplaceInParent(t, Mk2(OP_NE, DT_LONG_LOGICAL, c, copy(AugIntZero())));
}
