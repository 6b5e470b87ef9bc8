// The calling side of the argument conventions: omitted arguments, array
// temporaries removed, descriptor and length arguments in the second half
// of a call's argument list, and the data items of the I/O library calls
// with their sizes, lengths and descriptors.
#include <cstdio>
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"
#include "hil/scsize.h"
#include "hil/scutil.h"

namespace {
uint32_t copy(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

uint32_t parent_of(uint32_t t) {
  AugTextInfo* i = AugText(t);
  return i ? i->Parent : 0;
}

bool is_desc_call(uint32_t t) {
  AugTextInfo* i = AugText(t);
  return i && (i->Flags & AUG_IS_DESC_CALL);
}

uint32_t call_arg_count(uint32_t t) { return is_desc_call(t) ? AugText(t)->OrigArgCount : AOp(t)[3]; }

HilProcDesc* callee_desc(uint32_t t) { return AProcDesc(AOp(t)[0]); }

// The procedure descriptor that holds the dummies as written.
HilProcDesc* dummy_desc_of(uint32_t t) {
  uint32_t fn = AOp(t)[0];
  AugDictInfo* di = AugDict(fn);
  if (di && di->SavedProcDesc) {
    HilDesc* d = hilDesc(di->SavedProcDesc);
    if (d && d->DESC_KIND == DESC_KIND_PROCEDURE) return reinterpret_cast<HilProcDesc*>(d);
  }
  return AProcDesc(fn);
}

uint32_t code_of(uint32_t t) {
  HilProcDesc* pd = dummy_desc_of(t);
  return pd ? pd->FunctionCode : 0;
}

void link_operand(uint32_t parent, uint32_t pos, uint32_t item) {
  if (AugTextInfo* i = AugText(item)) {
    i->Parent = parent;
    i->OperandPos = pos;
  }
}

bool is_pointer_ref(uint32_t a) {
  uint32_t op = AOpc(a);
  if (op != OP_L_SUBSCRIPT && op != OP_L_INDIRECT && op != OP_L_VAL) return false;
  HilVariable* v = AVar(AOp(a)[0]);
  return v && v->h.DictType == DT_POINTER;
}

bool is_subscript(uint32_t a) { return AOpc(a) == OP_L_SUBSCRIPT || AOpc(a) == OP_R_SUBSCRIPT; }

void mark_descriptor_call(uint32_t t) {
  if (ScTextSideEntry* e = ScTextSide(HilTextId(t))) e->Constructor |= 1;
}

// The first subscript of section dimension p of reference a: the
// section's start, else the dimension's lower bound, declared or (for a
// deferred shape) read from the array's descriptor.
uint32_t section_start(uint32_t a, uint32_t p) {
  uint32_t sec = AOp(a)[4 + p];
  if (AOp(sec)[1]) return copy(AOp(sec)[1]);
  uint32_t v = AOp(a)[0];
  HilArrayDesc* ad = AArrayDesc(v);
  if (ad && (int32_t)p < ad->Rank && hilBoundItems(ad)[p].LowerBound)
    return copy(hilBoundItems(ad)[p].LowerBound);
  HilVariable* x = AVar(v);
  if (!x) return 0;
  if (!x->RTD) AVar(v)->RTD = GetRTD(v);
  uint32_t lb = RtdBound(AVar(v)->RTD, (int)p, 0);
  if (!lb) return 0;
  uint32_t base = AOp(a)[1];
  if (base && AOpc(base) == OP_R_INDIRECT) return MkIndirect(OP_R_INDIRECT, lb, copy(AOp(base)[1]), DT_LONG_INTEGER);
  return MkRef(OP_R_VAL, lb, DT_LONG_INTEGER);
}

void scalarize(uint32_t a) {
  if (!a) return;
  if (is_subscript(a)) {
    for (uint32_t k = 0; k < AOp(a)[3]; ++k)
      if (AOpc(AOp(a)[4 + k]) == OP_SECTION) {
        uint32_t first = section_start(a, k);
        AOp(a)[4 + k] = first;
      }
  }
  hilText(a)->TxResultRank = 0;
}

uint32_t ensure_rtd(uint32_t v, uint32_t host) {
  HilVariable* x = AVar(v);
  if (!x) return 0;
  if (!x->RTD) {
    aug.RtdHostPointer = host;
    uint32_t r = GetRTD(v);
    AVar(v)->RTD = r;
  }
  return AVar(v)->RTD;
}

// An assumed-shape dummy numbers its elements from 1 and takes the
// descriptor it is given as laid out for those bounds.  An array whose own
// descriptor may hold other lower bounds (declared ones, an allocatable's
// or a pointer target's, a dummy's declared ones) passes a copy made just
// before the call: the copy's lower bounds become 1 and its origin moves
// by (LB - 1) * MP per dimension, so the same elements are addressed.
bool may_have_other_lower_bounds(uint32_t v) {
  HilVariable* x = AVar(v);
  if (!x || x->h.DictRank <= 0 || !AArrayDesc(v)) return false;
  if ((x->Flags & HV_IsAllocatable) || x->CLASS == CLASS_SHADOW) return true;
  return !HasUnitLowerBounds(v);
}

uint32_t unit_lower_bound_copy(uint32_t v, uint32_t d, uint32_t base = 0) {
  int32_t n = AVar(v)->h.DictRank;
  int32_t static_init = aug.RtdStaticInit;
  aug.RtdStaticInit = 0;
  aug.RtdHostPointer = 0;
  uint32_t c = MakeRTD(v, n, 1);
  aug.RtdStaticInit = static_init;
  aug.RtdLengthExpr = 0;
  if (!c) return d;
  // It serves one call: on the stack of a procedure that may recurse, so
  // that a deeper call does not overwrite the copy an outer callee reads.
  uint8_t cls = aug.ProcMayRecurse ? CLASS_AUTO : CLASS_STATIC;
  AVar(RtdBase(c))->CLASS = cls;
  for (uint32_t k = AVar(RtdBase(c))->CharLength; k; k = AVar(k)->Next) AVar(k)->CLASS = cls;
  uint32_t lhs = MkRef(OP_L_VAL, RtdBase(c), DT_DERIVED_TYPE);
  uint32_t rhs = base ? MkIndirect(OP_R_INDIRECT, RtdBase(d), copy(base), DT_DERIVED_TYPE)
                      : MkRef(OP_R_VAL, RtdBase(d), DT_DERIVED_TYPE);
  AugInsertFull(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(Mk2(OP_ASSIGN, DT_DERIVED_TYPE, lhs, rhs))).raw());
  uint32_t rvo = RtdField(c, 7);
  uint32_t shift = 0;
  for (int k = 0; k < n; ++k) {
    uint32_t lb = RtdBound(c, k, 0), mp = RtdBound(c, k, 2);
    if (!lb || !mp) continue;
    uint32_t term = Mk2(OP_MUL, DT_LONG_INTEGER,
                        Mk2(OP_SUB, DT_LONG_INTEGER, MkRef(OP_R_VAL, lb, DT_LONG_INTEGER), IntImm(1)),
                        MkRef(OP_R_VAL, mp, DT_LONG_INTEGER));
    shift = shift ? Mk2(OP_ADD, DT_LONG_INTEGER, shift, term) : term;
  }
  if (rvo && shift)
    AugInsertFull(MkAssignStmt(MkRef(OP_L_VAL, rvo, DT_LONG_INTEGER),
                               Mk2(OP_ADD, DT_LONG_INTEGER, MkRef(OP_R_VAL, rvo, DT_LONG_INTEGER), shift),
                               DT_LONG_INTEGER));
  for (int k = 0; k < n; ++k)
    if (uint32_t lb = RtdBound(c, k, 0)) AugInsertFull(MkAssignStmt(MkRef(OP_L_VAL, lb, DT_LONG_INTEGER), IntImm(1), DT_LONG_INTEGER));
  return c;
}

// Every assignment inside a record whose right side is an array gets the
// array's descriptor as its right side.  A scalar right side may be the
// nested record of a derived-type component, walked in turn.
void descriptors_in_record(uint32_t rec, bool all) {
  std::vector<uint32_t> work{rec};
  while (!work.empty()) {
    uint32_t t = work.back();
    work.pop_back();
    if (!t || !hilText(t)) continue;
    if (AOpc(t) == OP_ASSIGN) {
      uint32_t r = AOp(t)[1];
      if (r && hilText(r)->TxResultRank > 0) {
        uint32_t v = AOp(r)[0];
        HilVariable* vv = AVar(v);
        bool take = all;
        if (!take && vv && (vv->h.DictType == DT_FORTRAN_CHARACTER || (vv->Flags & HV_IsPadded))) {
          take = !(vv->Flags & HV_IsComponent) || (AVar(vv->Owner) && AVar(vv->Owner)->h.DictType == DT_DERIVED_TYPE);
        }
        if (take && vv) {
          uint32_t d = ensure_rtd(v, 0);
          // The reference keeps its rank: the library reads an array there.
          uint32_t n = MkRef(OP_L_VAL, RtdBase(d), DT_DERIVED_TYPE);
          hilText(n)->TxResultRank = hilText(r)->TxResultRank;
          AOp(t)[1] = n;
        }
      } else if (r) {
        // A scalar stored value may hold a nested table: a structure
        // member's or component's type table, built by a value sequence.
        work.push_back(r);
      }
      continue;
    }
    HilText* x = hilText(t);
    if (x->OpCode > OP_LAST) continue;
    const HilOpRow& row = hilOpTable[x->OpCode];
    uint32_t* o = hilTxOpnds(x);
    for (int i = row.FirstTextOpnd; i <= row.LastTextOpnd; ++i)
      if (row.OpndKind[i] == DATA_TYPE_TX_INDEX) work.push_back(o[i]);
    if (row.CountOpndPos)
      for (uint32_t i = 0; i < o[row.CountOpndPos - 1]; ++i) work.push_back(o[row.NumFixedOpnds + i]);
  }
}

// The internal unit record of a file that may not be contiguous: its
// empty component takes the descriptor of the file's section.  The
// section is the outermost array-valued item (a substring of a section
// before the section, whose records are the substrings).
void internal_unit_record(uint32_t rec) {
  uint32_t empty = 0, array = 0;
  for (HilTextId t = TxPreorderFirst(&rec); t; t = TxPreorderNext()) {
    if (AOpc(t.raw()) == OP_ASSIGN && !AOp(t.raw())[1]) empty = t.raw();
    if (!array && hilText(t.raw())->TxResultRank > 0 && AOpc(t.raw()) != OP_ASSIGN) array = t.raw();
  }
  if (!empty || !array) return;
  uint32_t d = CreateRTDforArraySections(array);
  if (!d) return;
  AOp(empty)[1] = MkRef(OP_L_VAL, RtdBase(d), DT_DERIVED_TYPE);
  // the address of the first record: of a substring section, the
  // substring of the first element
  if (AOpc(array) == OP_L_SUBSTRING || AOpc(array) == OP_R_SUBSTRING) {
    hilText(array)->TxResultRank = 0;
    array = AOp(array)[0];
  }
  scalarize(array);
}
}  // namespace

namespace {
// A set of the variable's children, the extra member and the variable.
uint32_t member_alias_set(uint32_t v, uint32_t extra) {
  std::vector<uint32_t> m;
  for (uint32_t c = AVar(v)->h.DictType == DT_FORTRAN_CHARACTER ? 0 : AVar(v)->CharLength; c; c = AVar(c)->Next)
    m.push_back(c);
  if (extra) m.push_back(extra);
  m.push_back(v);
  uint32_t set = hilCreateAlias(ALIAS_KIND_SET, (uint32_t)m.size()).raw();
  uint32_t* mem = hilAliasMembers(hilAlias(set));
  for (size_t i = 0; i < m.size(); ++i) mem[i] = m[i];
  return set;
}

bool unit_optimized() { return hilComP && (hilComP->UnitParams[4] & 3); }
}  // namespace

void MakeAggregateMemberAliasSets(uint32_t agg) {
  HilVariable* a = AVar(agg);
  if (!a || a->AliasSet || a->h.DictType == DT_FORTRAN_CHARACTER) return;
  std::vector<uint32_t> kids;
  for (uint32_t c = a->CharLength; c; c = AVar(c)->Next) kids.push_back(c);
  if (kids.empty()) return;
  for (uint32_t c : kids) {
    uint32_t set = member_alias_set(c, agg);
    AVar(c)->AliasSet = set;
  }
  AVar(agg)->AliasSet = AVar(kids[0])->AliasSet;
  for (uint32_t c : kids) {
    if (AVar(c)->h.DictType == DT_FORTRAN_CHARACTER) continue;
    for (uint32_t g = AVar(c)->CharLength; g; g = AVar(g)->Next) {
      uint32_t set = member_alias_set(g, agg);
      AVar(g)->AliasSet = set;
    }
  }
}

uint32_t SectionElementLength(uint32_t x) {
  if (AOpc(x) == OP_L_SUBSTRING || AOpc(x) == OP_R_SUBSTRING) {
    uint32_t s = AOp(x)[1], e = AOp(x)[2];
    int ks = 0, ke = 0;
    int32_t sv = s ? GetIntVal(HilTextId(s), &ks) : 0;
    int32_t ev = e ? GetIntVal(HilTextId(e), &ke) : 0;
    if (ks && ke) return IntImm(ev - sv + 1 < 0 ? 0 : ev - sv + 1);
    return hilTripCount(HilTextId(copy(s)), HilTextId(copy(e)), HilTextId(IntImm(1))).raw();
  }
  HilTextId size_text;
  int32_t n = ScGetExprDataSize(HilTextId(x), hilText(x)->TxResultType, &size_text);
  if (n > 0) return IntImm(n);
  return size_text ? size_text.raw() : IntImm(0);
}

uint32_t SectionByteSize(uint32_t x) {
  uint32_t type = hilText(x)->TxResultType;
  uint32_t len = (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE)
                     ? SectionElementLength(x)
                     : IntImm(type < DT_LAST ? (int32_t)hilTypeSize[type] : 0);
  if (hilText(x)->TxResultRank <= 0) return len;
  uint32_t count;
  uint32_t call = ScMakeSizeCall(HilTextId(copy(x))).raw();
  HilVariable* v = AVar(AOp(x)[0]);
  if (is_subscript(x) && v && v->h.DictSize == 0)
    count = AugmentBoundsTif(call);
  else
    count = ScSize(HilTextId(call)).raw();
  if (!count) {
    AUG_ERROR("amsect004\n");
    return len;
  }
  return hilCreateBinary(OP_MUL, DT_LONG_INTEGER, HilTextId(count), HilTextId(len)).raw();
}

int IsWholeArraySection(uint32_t r) {
  if (AOpc(r) != OP_L_SUBSCRIPT) return 0;
  uint32_t a = AOp(r)[0];
  HilVariable* v = AVar(a);
  HilArrayDesc* ad = AArrayDesc(a);
  if (!v || !ad || v->h.DictRank != hilText(r)->TxResultRank) return 0;
  bool whole = ScIsWholeArrayRef(HilTextId(r));
  for (int p = 0; p < ad->Rank && (uint32_t)p < AOp(r)[3]; ++p) {
    uint32_t sec = AOp(r)[4 + p];
    if (AOpc(sec) != OP_SECTION) continue;
    HilBoundItem& b = hilBoundItems(AArrayDesc(a))[p];
    int known = 0;
    int32_t lb = b.LowerBound ? GetIntVal(HilTextId(b.LowerBound), &known) : 1;
    if (b.LowerBound && (!known || lb != 1)) return 0;
    if (AOp(sec)[0] && b.Extent && !hilTxEqual(HilTextId(AOp(sec)[0]), HilTextId(b.Extent))) return 0;
    int ks = 0;
    int32_t s = AOp(sec)[1] ? GetIntVal(HilTextId(AOp(sec)[1]), &ks) : 1;
    if (AOp(sec)[1] && (!ks || s != 1)) return 0;
    // A start of 1 is the lower bound only where the declaration gives
    // it: an allocatable or pointer array takes its bounds when it is
    // allocated or associated.
    if (AOp(sec)[1] && !b.LowerBound &&
        (ad->Flags & (HD_IS_DEFERRED_SHAPE | HD_IS_UNKNOWN_SHAPE | HD_IS_UNKNOWN_RANK)))
      return 0;
    // A stride other than 1 skips elements, and an extent that the
    // declaration does not give (an assumed-shape or deferred dimension)
    // cannot be shown to cover it: such a section needs its own
    // descriptor unless the Scalarizer made it from the whole array.
    int kt = 0;
    int32_t t = AOp(sec)[3] ? GetIntVal(HilTextId(AOp(sec)[3]), &kt) : 1;
    if (!whole && AOp(sec)[3] && (!kt || t != 1)) return 0;
    if (!whole && AOp(sec)[0] && !b.Extent) return 0;
  }
  return 1;
}

uint32_t CloneCallWithDescriptors(uint32_t t) {
  if (AOpc(t) != OP_CALL && AOpc(t) != OP_INTRINSIC) {
    AUG_ERROR("amsect error04 \n");
    return 0;
  }
  uint32_t n = AOp(t)[3];
  uint32_t nc = hilCreateText(2 * n, AOpc(t)).raw();
  uint32_t* o = AOp(nc);
  uint32_t* old = AOp(t);
  o[0] = old[0];
  o[1] = old[1];
  o[2] = old[2];
  o[3] = 2 * n;
  for (uint32_t i = 0; i < n; ++i) {
    AOp(nc)[4 + i] = AOp(t)[4 + i];
    link_operand(nc, 4 + i, AOp(t)[4 + i]);
  }
  hilText(nc)->TxResultType = hilText(t)->TxResultType;
  hilText(nc)->TxResultRank = hilText(t)->TxResultRank;
  AugText(nc)->Flags |= AUG_IS_DESC_CALL;
  AugText(nc)->OrigArgCount = n;
  // The descriptor-call mark stays with the call, so that its later array
  // arguments get their descriptors too.
  if (ScIsDescriptorCall(HilTextId(t))) mark_descriptor_call(nc);
  // The routine's own descriptor takes the hidden slots, once.
  uint32_t fn = AOp(t)[0];
  HilVariable* fv = AVar(fn);
  if (fv && fv->Descriptor && fv->Descriptor < aug.FirstAugDesc && !AugDict(fn)->SavedProcDesc) {
    HilProcDesc* opd = AProcDesc(fn);
    if (opd) {
      uint32_t nd = hilCreateProcDesc(2 * n).raw();
      auto* npd = reinterpret_cast<HilProcDesc*>(hilDesc(nd));
      opd = AProcDesc(fn);
      npd->Flags = opd->Flags | HP_HAS_PROTOTYPE;
      npd->FunctionCode = opd->FunctionCode;
      for (uint32_t i = 0; i < opd->NumArgs && i < 2 * n; ++i) hilArgList(npd)[i] = hilArgList(opd)[i];
      AugDict(fn)->SavedProcDesc = AVar(fn)->Descriptor;
      AVar(fn)->Descriptor = nd;
    }
  }
  if (HilProcDesc* pd = AProcDesc(fn)) pd->Flags |= HP_RTD_IN_PARM_LIST;
  if (parent_of(t)) {
    ReplaceInParent(t, nc);
  } else {
    ReplaceInParent(t, nc);
    HilStmt* cs = hilStmt(aug.CurStmt);
    if (cs && cs->STMT_KIND == STMT_KIND_EVAL && reinterpret_cast<HilEvalStmt*>(cs)->EvalExpr == t)
      reinterpret_cast<HilEvalStmt*>(cs)->EvalExpr = nc;
  }
  aug.TextChanged = 1;
  return nc;
}

uint32_t AddDescriptorArg(uint32_t /*x*/, uint32_t call) {
  if (is_desc_call(call)) return call;
  return CloneCallWithDescriptors(call);
}

namespace {
// A CHARACTER scalar pointer of a length known only at run time
// (CHARACTER(LEN=N), POINTER :: P) given to a POINTER dummy: the dummy may
// be of assumed length, which it reads from the descriptor, so the
// length is stored there before the call.  A dummy's own descriptor has
// its caller's.
void store_pointer_length(uint32_t x) {
  uint32_t op = AOpc(x);
  if (op != OP_L_VAL && op != OP_R_VAL) return;
  HilVariable* pv = AVar(AOp(x)[0]);
  if (!pv || pv->h.DictType != DT_POINTER) return;
  HilVariable* sv = AVar(pv->ShadowVar);
  if (!sv || sv->h.DictType != DT_FORTRAN_CHARACTER || sv->h.DictRank != 0 || !sv->RTD || !sv->CharLength) return;
  int known = 0;
  GetIntVal(HilTextId(sv->CharLength), &known);
  uint32_t len = RtdField(sv->RTD, 5);
  if (known || !len || !AVar(len) || AVar(len)->CLASS == CLASS_DUMMY_ARG) return;
  uint32_t value = hilCopyTextTree(HilTextId(sv->CharLength)).raw();
  AugInsertShort(MkAssignStmt(MkRef(OP_L_VAL, len, DT_LONG_INTEGER), value, DT_LONG_INTEGER));
}

// The call of an assignment X = F(...) stores into X: the rewritten call
// has the result object at position 0 and its hidden argument at n + 1.
uint32_t clone_result_call(uint32_t assign, uint32_t call, uint32_t x, uint32_t hidden) {
  uint32_t n = AOp(call)[3];
  uint32_t nc = hilCreateText(2 * n + 2, AOpc(call)).raw();
  uint32_t* o = AOp(nc);
  uint32_t* old = AOp(call);
  o[0] = old[0];
  o[1] = old[1];
  o[2] = old[2];
  o[3] = 2 * n + 2;
  AOp(nc)[4] = x;
  link_operand(nc, 4, x);
  for (uint32_t i = 0; i < n; ++i) {
    AOp(nc)[5 + i] = AOp(call)[4 + i];
    link_operand(nc, 5 + i, AOp(call)[4 + i]);
  }
  if (hidden) {
    AOp(nc)[4 + n + 1] = hidden;
    link_operand(nc, 4 + n + 1, hidden);
  }
  AugText(nc)->Flags |= AUG_IS_DESC_CALL;
  AugText(nc)->OrigArgCount = n + 1;
  uint32_t fn = AOp(call)[0];
  HilVariable* fv = AVar(fn);
  if (fv && fv->Descriptor && fv->Descriptor < aug.FirstAugDesc && !AugDict(fn)->SavedProcDesc) {
    if (HilProcDesc* opd = AProcDesc(fn)) {
      uint32_t nd = hilCreateProcDesc(2 * n + 2).raw();
      auto* npd = reinterpret_cast<HilProcDesc*>(hilDesc(nd));
      opd = AProcDesc(fn);
      npd->Flags = opd->Flags | HP_HAS_PROTOTYPE;
      npd->FunctionCode = opd->FunctionCode;
      hilArgList(npd)[0].Flags = HA_INTENT_OUT;
      for (uint32_t i = 0; i < opd->NumArgs && i + 1 < 2 * n + 2; ++i) hilArgList(npd)[i + 1] = hilArgList(opd)[i];
      AugDict(fn)->SavedProcDesc = AVar(fn)->Descriptor;
      AVar(fn)->Descriptor = nd;
    }
  }
  if (HilProcDesc* pd = AProcDesc(fn)) {
    pd->Flags &= ~HP_IS_FUNCTION;
    pd->Flags |= HP_IS_SUBROUTINE | HP_IS_FUNC_CHANGED_TO_CALL | HP_RTD_IN_PARM_LIST;
  }
  if (AVar(fn)) {
    AVar(fn)->h.DictType = DT_NULL;
  }
  hilText(nc)->TxResultType = DT_NULL;
  hilText(nc)->TxResultRank = 0;
  if (sc.CommaDepth > 0) {
    // Inside a comma list the assignment's value is still wanted.
    uint32_t rhs = hilChangeTxSide(HilTextId(copy(AOp(assign)[0])), 2).raw();
    hilText(assign)->OpCode = OP_COMMA;
    AOp(assign)[0] = nc;
    AOp(assign)[1] = rhs;
    link_operand(assign, 0, nc);
  } else {
    HilStmt* cs = hilStmt(aug.CurStmt);
    if (cs && cs->STMT_KIND == STMT_KIND_EVAL) reinterpret_cast<HilEvalStmt*>(cs)->EvalExpr = nc;
    ReplaceInParent(assign, nc);
  }
  aug.TextChanged = 1;
  return nc;
}

uint32_t result_operand(uint32_t x, uint32_t assign) {
  uint32_t call = AOp(assign)[1];
  if (AOpc(call) == OP_R_VAL && hilText(call)->TxResultRank > 0) return assign;
  if (AOpc(call) != OP_CALL && AOpc(call) != OP_INTRINSIC) return assign;
  if (is_desc_call(call)) return call;
  if (AOpc(call) == OP_INTRINSIC && code_of(call) == IF_F_SPREAD) aug.SkipSectionInit = 1;
  uint32_t type = hilText(x)->TxResultType;
  int32_t rank = hilText(x)->TxResultRank;
  uint32_t hidden = 0;
  if (rank > 0 && !is_pointer_ref(x)) {
    uint32_t desc;
    if (AOpc(x) == OP_L_VAL || AOpc(x) == OP_R_VAL)
      desc = ensure_rtd(AOp(x)[0], 0);
    else if (IsWholeArraySection(x))
      desc = ensure_rtd(AOp(x)[0], 0);
    else {
      // A part of an array: the run-time SPREAD writes through the
      // descriptor as it stands, so its bounds and multipliers are filled
      // here (only a whole array's own descriptor is complete without it).
      aug.SkipSectionInit = 0;
      desc = CreateRTDforArraySections(x);
    }
    if (desc) hidden = MkRef(OP_L_VAL, RtdBase(desc), DT_DERIVED_TYPE);
  } else if (rank == 0 && AOpc(call) == OP_INTRINSIC && code_of(call) == IF_F_TRANSFER) {
    // The run-time TRANSFER to a scalar: no result descriptor, the result
    // has MOLD's type and length (the target is of that length).
    hidden = IntImm(0);
  } else if (rank == 0 && type == DT_FORTRAN_CHARACTER) {
    // A CHARACTER result passes the length of its target next to it.
    hidden = SectionElementLength(x);
  }
  aug.SkipSectionInit = 0;
  if (is_subscript(x) && rank > 0) scalarize(x);
  return clone_result_call(assign, call, x, hidden);
}
}  // namespace

uint32_t AugmentSectionOperand(uint32_t x, int mode, uint32_t pos) {
  int32_t rank = hilText(x)->TxResultRank;
  if (mode == 1 && rank > 0) return 0;
  uint32_t p = parent_of(x);
  if (AOpc(p) == OP_ASSIGN && AOp(p)[0] == x) return result_operand(x, p);
  if (AOpc(p) == OP_INTRINSIC) {
    switch (code_of(p)) {
      case IF_F_LBOUND:
      case IF_F_UBOUND:
      case IF_F_SIZE:
      case IF_F_ASSOCIATED:
      case IF_F_ALLOCATED:
      case IF_F_PRESENT:
        return p;
      default:
        break;
    }
  }
  if (AOpc(p) != OP_CALL && AOpc(p) != OP_INTRINSIC) {
    HilStmt* cs = hilStmt(aug.CurStmt);
    if (cs && cs->STMT_KIND == STMT_KIND_IO) {
      AUG_ERROR("Amsect.c  input not expected: array/array sections in I/O\n");
    } else {
      printf("Parent = %d, TxI = %d \n", (int)p, (int)x);
      AUG_ERROR("Invalid sections input or wrong result type to Amsect\n");
    }
    return p;
  }
  uint32_t type = hilText(x)->TxResultType;
  bool pointer = is_pointer_ref(x);
  if (rank == 0 && type == DT_DERIVED_TYPE && !pointer) return p;
  uint32_t j = pos - 4;
  uint32_t length = 0, desc = 0;
  uint32_t own_desc_of = 0;  // the array whose own descriptor goes to an assumed-shape dummy
  uint32_t desc_base = 0;    // the structure that holds the descriptor, when it is not at its own place
  bool wrap_zero = false;
  if (aug.RtdFixedForm) {
    if (AOpc(x) != OP_IMMEDIATE) {
      uint32_t op = AOpc(x);
      if (op != OP_L_VAL && op != OP_L_INDIRECT && op != OP_L_SUBSCRIPT && op != OP_L_SUBSTRING && op != OP_L_TEMP) {
        uint32_t tmp = Mk1(OP_L_TEMP, type, x);
        AOp(p)[pos] = tmp;
        link_operand(p, pos, tmp);
        link_operand(tmp, 0, x);
        x = tmp;
      }
      uint32_t v = 0;
      for (HilTextId t = TxPreorderFirst(&x); t; t = TxPreorderNext()) {
        uint32_t o = AOpc(t.raw());
        if (o == OP_L_VAL || o == OP_R_VAL || o == OP_L_SUBSCRIPT || o == OP_R_SUBSCRIPT || o == OP_L_INDIRECT ||
            o == OP_R_INDIRECT) {
          v = AOp(t.raw())[0];
          TxPreorderBreak();
          break;
        }
      }
      HilVariable* vv = AVar(v);
      uint32_t host = 0;
      if (vv && vv->h.DictType == DT_POINTER && vv->ShadowVar) {
        host = v;
        v = vv->ShadowVar;
      }
      // A value of another type than the object it names (DBLE(K)) would
      // be described by that object's type and length: it goes into a
      // scalar temporary of its own type, which the descriptor describes.
      if (v && AOpc(x) == OP_L_TEMP && hilDict(v) && hilDict(v)->DictType != type && type < DT_LAST &&
          type != DT_FORTRAN_CHARACTER && type != DT_DERIVED_TYPE && type != DT_POINTER && hilTypeSize[type] > 0) {
        uint32_t tv = hilCreateTemp(type, 0, hilTypeSize[type], CLASS_AUTO, "misc").raw();
        hilSetOwner(HilDictId(tv), HilDictId(aug.RtdOwner), HilDictId());
        AugInsertShort(MkAssignStmt(MkRef(OP_L_VAL, tv, type), AOp(x)[0], type));
        uint32_t r = MkRef(OP_L_VAL, tv, type);
        AOp(p)[pos] = r;
        link_operand(p, pos, r);
        x = r;
        v = tv;
        host = 0;
      }
      if (AVar(v) && AVar(v)->h.DictRank > 0 && hilText(x)->TxResultRank == 0 && !AVar(v)->RTD) {
        // An element of an array (SPREAD(B(1, 2), K, N)): a descriptor
        // made in this form is not kept as the array's own, which its
        // later sections read their multipliers from.
        aug.RtdHostPointer = host;
        desc = GetRTD(v);
      } else if (AVar(v)) {
        desc = ensure_rtd(v, host);
      } else if (hilDict(v) && hilDict(v)->DictKind == DICT_KIND_LITERAL) {
        // A constant's temporary: the run time reads its type and length
        // from the constant's descriptor.
        desc = GetRTD(v);
      }
      // A scalar's own descriptor made in the short form (its length after
      // the header, as the prologue makes it for an automatic CHARACTER)
      // has no rank, which the run-time routine reads: this argument gets
      // one of the full form of its own.
      if (desc && AVar(v) && !RtdField(desc, 6)) {
        uint32_t own = AVar(v)->RTD;
        AVar(v)->RTD = 0;
        aug.RtdHostPointer = host;
        desc = GetRTD(v);
        AVar(v)->RTD = own;
      }
      // A CHARACTER scalar whose length is known only at run time (an
      // automatic or assumed-length one): its descriptor is given that
      // length before the call that reads it.
      HilVariable* cv = AVar(v);
      int lk = 0;
      if (desc && cv && cv->h.DictType == DT_FORTRAN_CHARACTER && cv->h.DictRank == 0 && cv->CharLength &&
          (GetIntVal(HilTextId(cv->CharLength), &lk), !lk)) {
        uint32_t len = copy(cv->CharLength);
        AugInsertShort(MkAssignStmt(RtdCompRef(RtdField(desc, 5), 1), len, DT_LONG_INTEGER));
      }
    }
    wrap_zero = !desc;
  } else {
    HilProcDesc* pd = dummy_desc_of(p);
    uint32_t dummy = 0;
    int32_t idx = (int32_t)j;
    if (pd && is_desc_call(p) && AOp(p)[3] != 2u * pd->NumArgs) idx -= 1;
    if (idx < 0) return p;
    if (pd && (pd->Flags & HP_HAS_PROTOTYPE) && (uint32_t)idx < pd->NumArgs) dummy = hilArgList(pd)[idx].Argument;
    HilVariable* dv = AVar(dummy);
    HilDesc* dd = dv ? hilDesc(dv->Descriptor) : nullptr;
    // BYTE and CHARACTER actuals take their dummy's type.
    if (dv && dv->h.DictType == DT_FORTRAN_CHARACTER && type == DT_FORTRAN_BYTE) {
      hilText(x)->TxResultType = DT_FORTRAN_CHARACTER;
      type = DT_FORTRAN_CHARACTER;
    } else if (dv && dv->h.DictType == DT_FORTRAN_BYTE && type == DT_FORTRAN_CHARACTER && rank == 0) {
      hilText(x)->TxResultType = DT_FORTRAN_BYTE;
      return 0;
    }
    bool ptr_dummy = (dd && dd->DESC_KIND == DESC_KIND_POINTER) || (dv && dv->h.DictType == DT_POINTER);
    uint32_t code = code_of(p);
    bool random = (code == IF_F_RANDOM_NUMBER && j == 0) ||
                  ((code == IF_F_RANDOM_SEED || code == IF_F_DATE_AND_TIME) && rank > 0);
    // An array argument of an intrinsic whose call was made a run-time call
    // with descriptor arguments travels with its descriptor: the library
    // reads its shape from it.
    bool runtime_tif = rank > 0 && code && is_desc_call(p);
    bool desc_call = ScIsDescriptorCall(HilTextId(p)) || random || runtime_tif;
    bool assumed = dd && dd->DESC_KIND == DESC_KIND_ARRAY &&
                   (reinterpret_cast<HilArrayDesc*>(dd)->Flags & HD_IS_ASSUMED_SHAPE);
    bool wanted = ((!dummy || !dd) && rank > 0) || random || assumed;
    bool array_dummy = dd && dd->DESC_KIND == DESC_KIND_ARRAY && !ptr_dummy;
    bool data_only = (!wanted && array_dummy) || (!dd && !desc_call && !ptr_dummy);
    if (data_only) {
      // A pointer given to a dummy that is not one (or to a routine without
      // interface) passes its value: the address of the target's data.
      if (pointer && !ptr_dummy) hilChangeTxSide(HilTextId(x), 2);
      // Every CHARACTER actual passes its length by value: a scalar its
      // own, an array passed without a descriptor its element length.
      if (type == DT_FORTRAN_CHARACTER) length = SectionElementLength(x);
      if (rank > 0) scalarize(x);
      if (!length) return p;
    } else if (ptr_dummy || (rank == 0 && desc_call)) {
      if (type == DT_FORTRAN_CHARACTER && rank == 0 && !ptr_dummy) length = SectionElementLength(x);
      if (ptr_dummy) store_pointer_length(x);
      // A pointer component of a structure at an address for a POINTER
      // dummy: the pointer's own place, which its descriptor follows (of
      // an element of an array of structures, the component array's
      // element I).
      uint32_t g = (AOpc(x) == OP_L_INDIRECT || AOpc(x) == OP_R_INDIRECT) ? AOp(x)[0] : 0;
      HilVariable* gv = AVar(g);
      bool placed = false;
      if (ptr_dummy && gv && gv->h.DictType == DT_POINTER && (gv->Flags & HV_IsComponent) && gv->ShadowVar &&
          AOp(x)[1]) {
        uint32_t at = AOp(x)[1];
        bool element = AugElementRecordBase(at) != 0;
        bool record = is_subscript(at) && AVar(AOp(at)[0]) && AVar(AOp(at)[0])->h.DictType == DT_DERIVED_TYPE;
        uint32_t r;
        if (element || (record && gv->h.DictRank > 0)) {
          r = hilChangeTxSide(HilTextId(copy(at)), 1).raw();
          AOp(r)[0] = g;
          hilText(r)->TxResultType = DT_POINTER;
          hilText(r)->TxResultRank = 0;
        } else {
          r = MkIndirect(OP_L_INDIRECT, g, copy(at), DT_POINTER);
        }
        AOp(p)[pos] = r;
        link_operand(p, pos, r);
        x = r;
        placed = true;
      }
      // (The element's pointer named so is in place already.)
      if (is_subscript(x) && !AOp(x)[1] && AVar(AOp(x)[0]) && AVar(AOp(x)[0])->h.DictType == DT_POINTER &&
          hilText(x)->TxResultRank == 0)
        placed = true;
      if (ptr_dummy && !placed && is_subscript(x)) {
        // A section for a POINTER dummy: the address of its first element
        // goes through the pointer's address variable.
        uint32_t base = AOp(x)[1];
        uint32_t bop = AOpc(base);
        if (!base) {
          AUG_ERROR("amsect  error03  \n");
        } else if (ScIsWholeArrayRef(HilTextId(x)) && (bop == OP_R_VAL || bop == OP_R_INDIRECT)) {
          // The Scalarizer wrote the whole pointer as a section: the
          // pointer itself goes, its descriptor after it.
          uint32_t r = hilChangeTxSide(HilTextId(copy(base)), 1).raw();
          hilText(r)->TxResultType = DT_POINTER;
          hilText(r)->TxResultRank = 0;
          AOp(p)[pos] = r;
          link_operand(p, pos, r);
          x = r;
        } else {
          uint32_t ptr = AOp(base)[0];
          uint32_t ro = GetRoVar(ptr);
          uint32_t first = copy(x);
          scalarize(first);
          hilText(first)->OpCode = OP_L_SUBSCRIPT;
          AugInsertShort(MkAssignStmt(MkRef(OP_L_VAL, ro, DT_LONG_INTEGER), first, DT_LONG_INTEGER));
          uint32_t r = MkRef(OP_L_VAL, ro, DT_LONG_INTEGER);
          AOp(p)[pos] = r;
          link_operand(p, pos, r);
          x = r;
        }
      }
    } else {
      uint32_t op = AOpc(x);
      uint32_t ref = x;
      if (op == OP_L_TEMP && AOpc(AOp(x)[0]) == OP_R_VAL) ref = AOp(x)[0];
      uint32_t rop = AOpc(ref);
      if (rop == OP_L_VAL || rop == OP_R_VAL || rop == OP_L_INDIRECT || rop == OP_R_INDIRECT) {
        uint32_t v = AOp(ref)[0];
        uint32_t host = 0;
        HilVariable* vv = AVar(v);
        if (vv && vv->h.DictType == DT_POINTER && vv->ShadowVar) {
          host = v;
          v = vv->ShadowVar;
        }
        desc = ensure_rtd(v, host);
        own_desc_of = v;
        // A pointer component of a structure at an address (PS%P, the
        // element PA(I) of a pointer's array, or the element A(I) of an
        // array of structures, a dummy one too): the descriptor is in
        // that structure, and of an element the pointer is the component
        // array's element I.
        uint32_t at = (rop == OP_L_INDIRECT || rop == OP_R_INDIRECT) && host && (AVar(host)->Flags & HV_IsComponent)
                          ? AOp(ref)[1]
                          : 0;
        uint32_t pref = 0;
        if (at) {
          // The element of an array of structures holds the descriptor of
          // its own pointer component's target; a component of what that
          // pointer points to (B(I)%Q%P) has its descriptor there.
          HilVariable* av = is_subscript(at) ? AVar(AOp(at)[0]) : nullptr;
          bool own_target = !av || av->h.DictType != DT_POINTER || !av->ShadowVar || AVar(host)->Owner != av->ShadowVar;
          desc_base = own_target ? AugElementRecordBase(at) : 0;
          bool element = desc_base != 0;
          if (!desc_base) desc_base = copy(at);
          bool record = is_subscript(at) && AVar(AOp(at)[0]) && AVar(AOp(at)[0])->h.DictType == DT_DERIVED_TYPE;
          if (element || (record && AVar(host)->h.DictRank > 0)) {
            pref = hilChangeTxSide(HilTextId(copy(at)), 2).raw();
            AOp(pref)[0] = host;
            hilText(pref)->TxResultType = DT_POINTER;
            hilText(pref)->TxResultRank = 0;
          }
        }
        // The data argument of a pointer is its target's address, the
        // pointer's value; its descriptor follows in the second half.
        if (pref) {
          AOp(p)[pos] = pref;
          link_operand(p, pos, pref);
          x = pref;
        } else if (pointer && (op == OP_L_VAL || op == OP_L_INDIRECT)) {
          hilChangeTxSide(HilTextId(x), 2);
        }
      } else if (is_subscript(ref)) {
        if (IsWholeArraySection(ref)) {
          desc = ensure_rtd(AOp(ref)[0], 0);
          own_desc_of = AOp(ref)[0];
        } else {
          desc = CreateRTDforArraySections(ref);
        }
      }
      // Only a user procedure's assumed-shape dummy counts from 1; the
      // run-time library reads the bounds the descriptor holds.
      if (!(assumed && !ptr_dummy && !code) || !may_have_other_lower_bounds(own_desc_of)) own_desc_of = 0;
      if (type == DT_FORTRAN_CHARACTER && rank == 0 && !desc) length = SectionElementLength(x);
    }
  }
  if (is_subscript(x) && hilText(x)->TxResultRank > 0) scalarize(x);
  bool random_arg = false;
  if (!aug.RtdFixedForm) {
    uint32_t code = code_of(p);
    random_arg = (code == IF_F_RANDOM_NUMBER && j == 0) ||
                 ((code == IF_F_RANDOM_SEED || code == IF_F_DATE_AND_TIME) && rank > 0);
  }
  uint32_t n = AddDescriptorArg(x, p);
  if (!n) return p;
  if (random_arg) mark_descriptor_call(n);
  uint32_t half = AOp(n)[3] / 2;
  // An intrinsic's temporary of a variable's value passes the variable.
  if (AOpc(n) == OP_INTRINSIC && AOpc(x) == OP_L_TEMP && AOpc(AOp(x)[0]) == OP_R_VAL) {
    if (!parent_of(x)) AUG_ERROR("Error003 in amsect\n");
    uint32_t v = MkRef(OP_L_VAL, AOp(AOp(x)[0])[0], hilText(AOp(x)[0])->TxResultType);
    hilText(v)->TxResultRank = hilText(AOp(x)[0])->TxResultRank;
    x = v;
  }
  if (AOp(n)[4 + j] != x) {
    AOp(n)[4 + j] = x;
    link_operand(n, 4 + j, x);
  }
  uint32_t k = 4 + half + j;
  // A scalar structure travels without a descriptor, a pointer to one too:
  // its dummy (a plain one, or a pointer, whose descriptor lies after it)
  // takes none, and one in that slot would stand in for the next dummy's.
  bool scalar_record = rank == 0 && type == DT_DERIVED_TYPE;
  if (half + j < AOp(n)[3] && !AOp(n)[k] && !scalar_record) {
    uint32_t hidden = 0;
    if (length)
      hidden = length;
    else if (desc && own_desc_of)
      hidden = MkRef(OP_L_VAL, RtdBase(unit_lower_bound_copy(own_desc_of, desc, desc_base)), DT_DERIVED_TYPE);
    else if (desc && desc_base)
      hidden = MkIndirect(OP_L_INDIRECT, RtdBase(desc), copy(desc_base), DT_DERIVED_TYPE);
    else if (desc)
      hidden = MkRef(OP_L_VAL, RtdBase(desc), DT_DERIVED_TYPE);
    else if (wrap_zero)
      hidden = IntImm(0);
    if (hidden) {
      AOp(n)[k] = hidden;
      link_operand(n, k, hidden);
    }
  }
  return n;
}

namespace {
// A CHARACTER function passed as an argument takes its length along in the
// second half, where a CHARACTER variable's goes: the dummy function of
// the callee (CHARACTER*(*) W) gets it as its result length.  A dummy
// function passed on gives the length it came with.
uint32_t function_actual_length(uint32_t t, uint32_t i, uint32_t a) {
  uint32_t rv = CharProcResult(AOp(a)[0]);
  HilTextId st;
  int32_t n = ScGetDictDataSize(HilDictId(rv), &st);
  uint32_t len = n > 0 ? IntImm(n) : 0;
  // A length that is still an inquiry of the result itself (a function
  // of assumed length that is not a dummy, which semantics reports) has
  // no value here: the slot keeps its place with 0.
  if (!len) len = st && AOpc(st.raw()) != OP_INTRINSIC ? copy(st.raw()) : IntImm(0);
  uint32_t c = AddDescriptorArg(a, t);
  if (!c) return t;
  uint32_t k = 4 + AOp(c)[3] / 2 + i;
  if (AOp(c)[3] / 2 + i < AOp(c)[3] && !AOp(c)[k]) {
    AOp(c)[k] = len;
    link_operand(c, k, len);
  }
  return c;
}
}  // namespace

uint32_t AugmentCallArgs(uint32_t t) {
  HilProcDesc* pd = callee_desc(t);
  bool io = pd && (pd->Flags & HP_IS_IO_ROUTINE);
  const char* name = AVar(AOp(t)[0]) ? hilName(AVar(AOp(t)[0])->Name) : nullptr;
  bool begin_io = io && name && !strcmp(name, "_qvfBeginIO");
  int mode = 0;  // 1: namelist (A), 2: internal file (B)
  if (begin_io && AOp(t)[3] > 1) {
    int known = 0;
    int32_t cw = GetIntVal(HilTextId(AOp(t)[5]), &known);
    if (known && (cw & 0xff) == 2) mode = 1;
    else if (known && (cw & (1 << 23))) mode = 2;
  }
  uint32_t count = call_arg_count(t);
  bool callee_not_rewritten = !AugDict(AOp(t)[0]) || !AugDict(AOp(t)[0])->SavedProcDesc;
  // A result assigned: the left side becomes the call's first argument.
  // CHAR and ACHAR store one byte into their result and do not pad it, so
  // their result goes into a temporary that the assignment copies and pads.
  uint32_t parent = parent_of(t);
  uint32_t rtype = hilText(t)->TxResultType;
  uint32_t fcode = AOpc(t) == OP_INTRINSIC && pd ? pd->FunctionCode : 0;
  bool one_byte_result = fcode == IF_F_CHAR || fcode == IF_F_ACHAR;
  if (AOpc(parent) == OP_ASSIGN && AOp(parent)[1] == t && !is_desc_call(t) && !one_byte_result &&
      ((!io && hilText(t)->TxResultRank > 0) || rtype == DT_FORTRAN_CHARACTER || rtype == DT_DERIVED_TYPE ||
       rtype == DT_POINTER || fcode == IF_F_TRANSFER)) {
    uint32_t r = AugmentSectionOperand(AOp(parent)[0], 0, 4);
    uint32_t item = r && r != parent ? r : t;
    if (AugTextInfo* ti = AugText(item)) ti->OrigArgCount = count + 1;
    return 0;
  }
  bool derived_walk = false;
  for (uint32_t i = 0; i < count; ++i) {
    aug.RtdFixedForm = 0;
    uint32_t a = AOp(t)[4 + i];
    if (!a) {
      if (!io) {
        uint32_t z = IntImm(0);
        AOp(t)[4 + i] = z;
        link_operand(t, 4 + i, z);
      }
      continue;
    }
    // An array copied into a temporary for the call goes by address.
    if (AOpc(a) == OP_L_TEMP) {
      uint32_t in = AOp(a)[0];
      if (AOpc(in) == OP_PAREN) in = AOp(in)[0];
      HilVariable* v = (AOpc(in) == OP_R_VAL || AOpc(in) == OP_R_SUBSCRIPT) ? AVar(AOp(in)[0]) : nullptr;
      if (v && (v->h.DictRank > 0 || (v->Flags & HV_IsCompilerTemp))) {
        hilText(in)->OpCode = AOpc(in) == OP_R_VAL ? OP_L_VAL : OP_L_SUBSCRIPT;
        AOp(t)[4 + i] = in;
        link_operand(t, 4 + i, in);
        a = in;
      }
    }
    pd = callee_desc(t);
    uint32_t code = pd ? pd->FunctionCode : 0;
    if (code && hilText(a)->TxResultRank == 0) {
      if ((code == IF_F_CSHIFT && i == 2) || (code == IF_F_EOSHIFT && (i == 2 || i == 3)) ||
          ((code == IF_F_TRANSFER || code == IF_F_RANDOM_SEED) && (i == 1 || i == 2)) ||
          code == IF_F_RANDOM_NUMBER || (code == IF_F_SPREAD && i == 1))
        aug.RtdFixedForm = 1;
    }
    uint32_t type = hilText(a)->TxResultType;
    if (!io) {
      if (hilText(a)->TxResultRank > 0 || aug.RtdFixedForm || type == DT_FORTRAN_CHARACTER ||
          type == DT_FORTRAN_BYTE || is_pointer_ref(a)) {
        uint32_t r = AugmentSectionOperand(a, 0, 4 + i);
        if (r) t = r;
        if (aug.TextChanged) break;
      } else if (!code && (AOpc(a) == OP_L_VAL || AOpc(a) == OP_R_VAL) && CharProcResult(AOp(a)[0])) {
        t = function_actual_length(t, i, a);
        if (aug.TextChanged) break;
      }
      continue;
    }
    // I/O calls.
    pd = callee_desc(t);
    uint32_t nargs = AOp(t)[3];
    if (hilText(a)->TxResultRank > 0) {
      if (i == 0) scalarize(a);
      uint32_t r = AugmentSectionOperand(a, 1, 4 + i);
      if (r) t = r;
      if (aug.TextChanged) break;
    }
    bool size_needed = pd && (pd->Flags & HP_IS_IO_SIZE_NEEDED);
    if (i == 2 && size_needed && nargs > 1 && AOp(t)[5] && hilText(AOp(t)[5])->TxResultType == DT_DERIVED_TYPE)
      derived_walk = true;
    if (i == 0 && mode == 2) internal_unit_record(a);
    if (i == 3 && derived_walk) descriptors_in_record(a, false);
    if (i == 6 && mode == 1) descriptors_in_record(a, true);
  }
  // Sizes and lengths the translation left to this pass.
  if (io && !aug.TextChanged) {
    pd = callee_desc(t);
    uint32_t nargs = AOp(t)[3];
    bool size_needed = pd && (pd->Flags & HP_IS_IO_SIZE_NEEDED);
    bool len_needed = pd && (pd->Flags & HP_IS_IO_LEN_NEEDED);
    uint32_t x = nargs > 1 ? AOp(t)[5] : 0;
    if (x && size_needed && nargs > 2 && !AOp(t)[6]) {
      int known = 0;
      int32_t tw = nargs > 4 ? GetIntVal(HilTextId(AOp(t)[8]), &known) : 0;
      uint32_t size;
      if (known && (tw & (1 << 30))) {
        uint32_t v = AOp(x)[0];
        uint32_t d;
        bool plain = AOpc(x) == OP_L_VAL || AOpc(x) == OP_L_INDIRECT;
        if (plain) {
          HilVariable* vv = AVar(v);
          uint32_t host = 0;
          if (vv && vv->ShadowVar && vv->CLASS != CLASS_SHADOW) {
            host = v;
            v = vv->ShadowVar;
          }
          d = ensure_rtd(v, host);
        } else {
          d = CreateRTDforArraySections(x);
        }
        uint32_t ptr = AOp(x)[1];
        if (plain && (AOpc(x) == OP_L_INDIRECT) && AOpc(ptr) == OP_R_INDIRECT)
          size = MkIndirect(OP_L_INDIRECT, RtdBase(d), copy(AOp(ptr)[1]), DT_DERIVED_TYPE);
        else
          size = MkRef(OP_L_VAL, RtdBase(d), DT_DERIVED_TYPE);
      } else {
        size = SectionByteSize(x);
        if (nargs > 5 && hilText(x)->TxResultType == DT_FORTRAN_CHARACTER && AVar(AOp(x)[0]) &&
            hilText(x)->TxResultRank > 0) {
          HilTextId lt;
          int32_t es = ScGetArrayElemSize(HilDictId(AOp(x)[0]), &lt);
          AOp(t)[9] = es ? IntImm(es) : lt.raw();
        }
      }
      AOp(t)[6] = size;
      link_operand(t, 6, size);
      scalarize(x);
    }
    if (x && len_needed && nargs > 5 && !AOp(t)[9]) {
      uint32_t l = SectionElementLength(x);
      AOp(t)[9] = l;
      link_operand(t, 9, l);
      scalarize(x);
    } else if (x && nargs > 5 && hilText(x)->TxResultRank > 0) {
      scalarize(x);
    }
  }
  aug.RtdFixedForm = 0;
  if (aug.TextChanged) return 0;
  // Omitted arguments of a prototyped callee whose dummies take hidden
  // arguments get the empty-array descriptor there.
  HilProcDesc* dpd = dummy_desc_of(t);
  if (dpd && (dpd->Flags & HP_HAS_PROTOTYPE) && !io) {
    for (uint32_t i = 0; i < count && i < dpd->NumArgs; ++i) {
      uint32_t a = AOp(t)[4 + i];
      if (AOpc(a) == OP_IMMEDIATE && AOp(a)[0] == 0) {
        uint32_t f = hilArgList(dummy_desc_of(t))[i].Argument;
        HilVariable* fv = AVar(f);
        HilDesc* fd = fv ? hilDesc(fv->Descriptor) : nullptr;
        bool needs = fv && ((fd && fd->DESC_KIND == DESC_KIND_POINTER) ||
                            (fd && fd->DESC_KIND == DESC_KIND_ARRAY &&
                             (reinterpret_cast<HilArrayDesc*>(fd)->Flags & HD_IS_ASSUMED_SHAPE)) ||
                            fv->h.DictType == DT_FORTRAN_CHARACTER);
        if (!needs) continue;
        uint32_t n = AddDescriptorArg(a, t);
        if (!n) continue;
        t = n;
        uint32_t k = 4 + AOp(t)[3] / 2 + i;
        uint32_t e = copy(GetEmptyArrayRTD());
        AOp(t)[k] = e;
        link_operand(t, k, e);
      }
    }
  }
  // A pointer passed where its record is the dummy: the record goes.  In
  // an optimized unit the records get the alias sets of their members.
  bool opt = unit_optimized();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t a = AOp(t)[4 + i];
    if ((AOpc(a) == OP_L_VAL || AOpc(a) == OP_L_INDIRECT) && AVar(AOp(a)[0])) {
      HilVariable* v = AVar(AOp(a)[0]);
      HilVariable* o = AVar(v->Owner);
      if (v->h.DictType == DT_POINTER && (v->Flags & HV_IsComponent) && o && v->Offset == o->Offset)
        AOp(a)[0] = v->Owner;
      HilVariable* w = AVar(AOp(a)[0]);
      const char* n = w ? hilName(w->Name) : nullptr;
      if (opt && w && w->h.DictType == DT_DERIVED_TYPE && n && strstr(n, "p_rtd%"))
        MakeAggregateMemberAliasSets(AOp(a)[0]);
    }
  }
  if (opt) {
    for (uint32_t i = 0; i < AOp(t)[3]; ++i) {
      uint32_t a = AOp(t)[4 + i];
      uint32_t op = AOpc(a);
      if (op != OP_L_VAL && op != OP_R_VAL && op != OP_L_INDIRECT && op != OP_R_INDIRECT) continue;
      HilVariable* w = AVar(AOp(a)[0]);
      if (!w) continue;
      HilVariable* o = AVar(w->Owner);
      if (w->h.DictType == DT_POINTER && (w->Flags & HV_IsComponent) && o) MakeAggregateMemberAliasSets(w->Owner);
      const char* n = hilName(w->Name);
      if (w->h.DictType == DT_DERIVED_TYPE && n && (strstr(n, "RTD%") || strstr(n, "p_rtd%")))
        MakeAggregateMemberAliasSets(AOp(a)[0]);
    }
  }
  // A function made a subroutine: its result's hidden argument follows
  // the result, once per call.  A reference that still yields a pointer
  // has no result argument yet (P => F(X) puts it in front later, in the
  // rotated order), so its arguments stay where they are.
  HilProcDesc* cur = callee_desc(t);
  AugTextInfo* ti = AugText(t);
  if (cur && (cur->Flags & HP_IS_FUNC_CHANGED_TO_CALL) && is_desc_call(t) && ti && !(ti->Flags & AUG_ROTATED) &&
      hilText(t)->TxResultType != DT_POINTER && count >= 1 && count < AOp(t)[3]) {
    ti->Flags |= AUG_ROTATED;
    uint32_t kept = AOp(t)[4 + count];
    for (uint32_t k = count - 1; k >= 1; --k) {
      AOp(t)[4 + k + 1] = AOp(t)[4 + k];
      link_operand(t, 4 + k + 1, AOp(t)[4 + k]);
    }
    AOp(t)[5] = kept;
    if (kept) link_operand(t, 5, kept);
    HilProcDesc* d = callee_desc(t);
    if (callee_not_rewritten && d->NumArgs && (d->Flags & HP_HAS_PROTOTYPE)) {
      if (count >= d->NumArgs) {
        AUG_ERROR("Invalid Descriptor for Proc \n");
      } else {
        HilProcArg k0 = hilArgList(d)[count];
        for (uint32_t k = count - 1; k >= 1; --k) hilArgList(d)[k + 1] = hilArgList(d)[k];
        hilArgList(d)[1] = k0;
      }
    }
  }
  if (!io) AugmentTifCall(t);
  if (!io && !aug.TextChanged) PointerResultAsValue(t);
  return 0;
}
