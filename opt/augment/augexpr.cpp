// Code Augmentation's expression rewriter: a post-order walk of one
// expression slot on an explicit stack, handing each item to the lowering
// its opcode calls for, restarted when a lowering replaced items the walk
// had already passed.
#include <cstdio>
#include <cstring>
#include <string>

#include "diag/msglog.h"
#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/scsize.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"
#include "support/shelf.h"

namespace {
// The slot whose tree is being walked (a root replacement lands in it).
uint32_t* cur_slot = nullptr;
// Set by a rule that makes AugmentExpr return at once.
bool stop_walk = false;

// An outer setting of sc.CurStack wins over the default stack. stack_storage_rule uses this to run
// a nested walk without touching the items the outer walk still has waiting.
STACK* work() { return sc.CurStack ? sc.CurStack : aug.ExprStack1; }

void push_item(uint32_t t) { *static_cast<uint32_t*>(StackPush(work())) = t; }

void empty_stack() {
  while (!StackIsEmpty(work())) StackPop(work());
}

uint32_t parent_of(uint32_t t) {
  AugTextInfo* i = AugText(t);
  return i ? i->Parent : 0;
}

bool visited(uint32_t t) {
  AugTextInfo* i = AugText(t);
  return i && (i->Flags & AUG_VISITED);
}

uint32_t proc_code(uint32_t t) {
  HilProcDesc* pd = AProcDesc(AOp(t)[0]);
  return pd ? pd->FunctionCode : 0;
}

// Gives an empty string in place of null, so callers can compare or append the result directly.
const char* var_name(uint32_t d) {
  HilVariable* v = AVar(d);
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}

// Rebuilds the RTD of a variable at most once per value of StmtCounter. With RtdReinit 5 and
// StmtCounter 8 it is rebuilt and RtdReinit becomes 8; a second reference under the same count
// finds 8 < 8 false. A RtdReinit of 0 or less turns the rule off.
void reinit_rule(uint32_t v) {
  AugDictInfo* di = AugDict(v);
  if (!di || AProcDesc(v)) return;
  if (di->RtdReinit > 0 && di->RtdReinit < aug.StmtCounter) {
    di->RtdReinit = aug.StmtCounter;
    aug.RtdHostPointer = 0;
    // RtdForShadow is raised just for this call of GetRTD and has to be lowered again before other
    // rules call it.
    aug.RtdForShadow = 1;
    uint32_t r = GetRTD(v);
    if (HilVariable* vv = AVar(v)) vv->RTD = r;
    aug.RtdForShadow = 0;
  }
}

// Gives the variable behind a pointer its RTD at the first reference that needs it; later
// references find it set. A pointer without a ShadowVar is an error for the forms passed with
// indirect_form, and is passed over for the others.
void pointee_rule(uint32_t v, bool indirect_form) {
  HilVariable* vv = AVar(v);
  if (!vv || vv->h.DictType != DT_POINTER) return;
  if (!vv->ShadowVar) {
    if (indirect_form) AUG_ERROR("ShadowDi == 0 ?\n");
    return;
  }
  uint32_t sh = vv->ShadowVar;
  if (AVar(sh) && !AVar(sh)->RTD) {
    // GetRTD is called for the shadow variable, so the pointer it belongs to is handed over
    // through this shared field.
    aug.RtdHostPointer = v;
    uint32_t r = GetRTD(sh);
    AVar(sh)->RTD = r;
  }
}

// Fills operand 1 of a subscript with the value of the variable that holds the object's address.
// An existing RoVar is used for any variable; a new one is made only for an expanded scalar of
// stacked or shadow class.
void address_operand_rule(uint32_t t, uint32_t v) {
  HilVariable* vv = AVar(v);
  if (!vv) return;
  uint32_t ro = AugDict(v)->RoVar;
  if (!ro) {
    HilArrayDesc* ad = AArrayDesc(v);
    if (!(ad && (ad->Flags & HD_IS_EXPANDED_SCALAR) && (vv->CLASS == CLASS_STACKED || vv->CLASS == CLASS_SHADOW)))
      return;
    ro = GetRoVar(v);
  }
  uint32_t p = MkRef(OP_R_VAL, ro, DT_LONG_INTEGER);
  AOp(t)[1] = p;
}

// Here the item's own result type is tested, where pointee_rule tests the type of the variable. A
// scalar pointer item directly under an assignment is therefore caught even if its variable is not
// typed as a pointer.
void pointer_target_rule(uint32_t t, uint32_t v) {
  HilText* x = hilText(t);
  if (x->TxResultRank != 0 || x->TxResultType != DT_POINTER) return;
  if (AOpc(parent_of(t)) != OP_ASSIGN) return;
  HilVariable* vv = AVar(v);
  if (!vv || !vv->ShadowVar || !AVar(vv->ShadowVar) || AVar(vv->ShadowVar)->RTD) return;
  aug.RtdHostPointer = v;
  uint32_t sh = vv->ShadowVar;
  uint32_t r = GetRTD(sh);
  AVar(sh)->RTD = r;
}

uint32_t stacked_rule(uint32_t t, uint32_t v) {
  HilVariable* vv = AVar(v);
  if (vv && vv->CLASS == CLASS_STACKED && vv->h.DictSize == 0) return MakeStackedCharIndirect(t);
  return 0;
}

// Left references that the later L_VAL rules must leave alone: the scalar pointer, CHARACTER or
// derived-type target of an assignment, the base of a substring, and a literal. Comparing operand
// 0 of the parent with t separates the left side of the assignment from the right.
bool l_val_skip(uint32_t t, uint32_t v) {
  HilText* x = hilText(t);
  uint32_t p = parent_of(t);
  if (x->TxResultRank == 0 &&
      (x->TxResultType == DT_POINTER || x->TxResultType == DT_FORTRAN_CHARACTER ||
       x->TxResultType == DT_DERIVED_TYPE) &&
      AOpc(p) == OP_ASSIGN && AOp(p)[0] == t)
    return true;
  if (AOpc(p) == OP_L_SUBSTRING || AOpc(p) == OP_R_SUBSTRING) return true;
  HilDict* d = hilDict(v);
  return d && d->DictKind == DICT_KIND_LITERAL;
}

// For these codes only the arguments are lowered. The test comes before the one on the result's
// rank, so they keep their item even when the result is an array.
bool in_char_intrinsics(uint32_t code) {
  switch (code) {
    case IF_F_ACHAR:
    case IF_F_ADJUSTL:
    case IF_F_ADJUSTR:
    case IF_F_CHAR:
    case IF_F_IACHAR:
    case IF_F_ICHAR:
    case IF_F_INDEX:
    case IF_F_LGE:
    case IF_F_LGT:
    case IF_F_LLE:
    case IF_F_LLT:
    case IF_F_REPEAT:
    case IF_F_SCAN:
    case IF_F_LEN_TRIM:
    case IF_F_VERIFY:
    // The run time needs the lengths of these two as well.
    case IF_F_GETENV:
    case IF_F_SYSTEM:
      return true;
    default:
      return false;
  }
}

// The replacement of a descriptor location: N in the place of T.
void place_descriptor(uint32_t t, uint32_t n, uint32_t var, uint32_t mark_var) {
  // The three settings belong together: the emptied stack drops items of the old tree, stop_walk
  // makes AugmentExpr return, and TextChanged makes AugmentExprSlot clear the marks and walk again
  // from the root.
  ReplaceInParent(t, n);
  empty_stack();
  aug.TextChanged = 1;
  if (var && mark_var) AugDict(mark_var)->NoFlagUpdate = 1;
  stop_walk = true;
}

// For a pointer the RTD belongs to its shadow variable, so that one is looked up. When none is
// found the problem is reported and 0 comes back; the callers then refer to AugLiteralOne() to
// keep the tree complete.
uint32_t described_rtd_var(uint32_t e, uint32_t report_item) {
  HilVariable* ev = AVar(e);
  if (ev && ev->h.DictType == DT_POINTER) e = ev->ShadowVar;
  ev = AVar(e);
  uint32_t r = ev ? ev->RTD : 0;
  uint32_t var = RtdBase(r);
  if (!var) {
    ReportMissingRtd(report_item);
    return 0;
  }
  return var;
}

// Finds the object in one of three ways: RTDLOC takes the variable its argument refers to, a
// CHARACTER argument gives a name to look up, and any other argument must be a constant that is
// used as the dictionary index.
void descriptor_location(uint32_t t, uint32_t code) {
  uint32_t* o = AOp(t);
  // Operand 3 is the number of arguments and operand 4 the first of them. Without an argument the
  // item stays as it is.
  uint32_t a = o[3] ? o[4] : 0;
  if (!a) return;
  uint32_t e = 0, named = 0;
  if (code == IF_F_RTDLOC) {
    e = AOp(a)[0];
  } else if (hilText(a)->TxResultType == DT_FORTRAN_CHARACTER) {
    uint32_t lit = AOp(a)[0];
    HilDict* ld = hilDict(lit);
    std::string name;
    if (ld && ld->DictKind == DICT_KIND_LITERAL)
      name.assign(reinterpret_cast<const char*>(hilLitValue(reinterpret_cast<HilLiteral*>(ld))), ld->DictSize);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    uint32_t found = hilFindVar(name.c_str()).raw();
    if (!found) {
      printf("DI NAME  not found\n");
      return;
    }
    // A name that begins with RTD% is itself the variable wanted, so the step from an object to
    // its RTD is skipped for it.
    if (name.compare(0, 4, "RTD%") == 0) named = found;
    else e = found;
  } else {
    uint32_t under = a;
    if (AOpc(under) == OP_L_TEMP || AOpc(under) == OP_R_TEMP) under = AOp(under)[0];
    int known = 0;
    e = (uint32_t)GetIntVal(HilTextId(under), &known);
    if (!known) e = 0;
  }
  // An indirect argument needs no variable: the result is computed from the argument plus 4, and
  // whatever was looked up above is not used.
  if (AOpc(a) == OP_L_INDIRECT) {
    place_descriptor(t, Mk2(OP_ADD, DT_LONG_INTEGER, a, IntImm(4)), 0, 0);
    return;
  }
  uint32_t var = named ? named : described_rtd_var(e, t);
  uint32_t n = MkRef(OP_L_VAL, var ? var : AugLiteralOne(), DT_POINTER);
  place_descriptor(t, n, var, var);
}

// Goes by the callee's name, compared with case. It runs on the first visit to a call, before the
// operands are pushed, so the walk then sees the arguments as changed here.
void routine_name_rule(uint32_t t) {
  const char* name = var_name(AOp(t)[0]);
  uint32_t* o = AOp(t);
  uint32_t a = o[3] ? o[4] : 0;
  if (!strcmp(name, "free")) {
    if (!a) return;
    uint32_t w = AOp(a)[0];
    HilVariable* wv = AVar(w);
    HilArrayDesc* ad = AArrayDesc(w);
    // An expanded scalar of shadow class is reached through its RoVar, so that variable takes the
    // object's place in the argument of free.
    if (wv && ad && (ad->Flags & HD_IS_EXPANDED_SCALAR) && wv->CLASS == CLASS_SHADOW) {
      uint32_t ro = AugDict(w)->RoVar;
      if (ro)
        AOp(a)[0] = ro;
      else
        printf("Amen error01\n");
    }
  } else if (!strcmp(name, "dumprtd_")) {
    if (a) hilChangeTxOpCode(HilTextId(a), OP_R_VAL);
  } else if (!strcmp(name, "rtdloc") || !strcmp(name, "rtdpdiloc")) {
    if (!a) return;
    uint32_t e;
    if (!strcmp(name, "rtdloc")) {
      e = AOp(a)[0];
    } else {
      uint32_t under = a;
      if (AOpc(under) == OP_L_TEMP || AOpc(under) == OP_R_TEMP) under = AOp(under)[0];
      int known = 0;
      e = (uint32_t)GetIntVal(HilTextId(under), &known);
    }
    uint32_t var = described_rtd_var(e, t);
    uint32_t n = MkRef(OP_L_VAL, var ? var : AugLiteralOne(), DT_POINTER);
    uint32_t p = parent_of(t);
    uint32_t mark = 0;
    // Under an assignment the variable on the left side is the one marked NoFlagUpdate, unlike in
    // descriptor_location, which marks the variable it found. Elsewhere mark stays 0 and nothing
    // is marked.
    if (var && AOpc(p) == OP_ASSIGN) mark = AOp(AOp(p)[0])[0];
    place_descriptor(t, n, var, mark);
  }
}

// Whether the elements of an array reference may lie apart in storage: a
// section with a step other than 1 or of more than one dimension, an
// assumed-shape dummy or a pointer's target.
bool may_be_strided(uint32_t x) {
  // Clearing the low bit folds the R form of an opcode onto its L form. This depends on the
  // numbering: the L form must be even and its R form one higher.
  uint32_t op = AOpc(x) & ~1u;
  uint32_t v = op == OP_L_VAL || op == OP_L_SUBSCRIPT || op == OP_L_INDIRECT ? AOp(x)[0] : 0;
  HilVariable* vv = AVar(v);
  // When the layout cannot be told from the reference, the answer is true, which leads to the
  // slower but general treatment.
  if (!vv || op == OP_L_INDIRECT || vv->h.DictType == DT_POINTER || vv->CLASS == CLASS_SHADOW) return true;
  HilArrayDesc* ad = AArrayDesc(v);
  if (!ad || (ad->Flags & HD_IS_ASSUMED_SHAPE)) return true;
  if (op != OP_L_SUBSCRIPT) return false;
  if (AOp(x)[1]) return true;
  uint32_t sections = 0;
  for (uint32_t k = 0; k < AOp(x)[3]; ++k) {
    uint32_t s = AOp(x)[4 + k];
    if (AOpc(s) != OP_SECTION) continue;
    ++sections;
    int known = 0;
    uint32_t step = AOp(s)[3];
    // A missing step counts as 1. A step whose value GetIntVal cannot determine counts as strided.
    if (step && (GetIntVal(HilTextId(step), &known) != 1 || !known)) return true;
  }
  // A(1:5) has one subscript and is taken as contiguous. A(1:5, 2) has two, one of them a section,
  // and is not. B(3, 4) has no section and is a single element.
  return AOp(x)[3] > 1 && sections > 0;
}

// A scalar TRANSFER of an array SOURCE whose result may be longer than one
// of SOURCE's elements takes its bytes from as many elements as it spans:
// the run-time routine copies them, not the rule below, which reads a
// CHARACTER result from the first element alone and a numeric one from
// the storage that follows the first element.
bool transfer_spans_elements(uint32_t t) {
  uint32_t* o = AOp(t);
  uint32_t n = o[3];
  uint32_t src = n > 0 ? o[4] : 0, mold = n > 1 ? o[5] : 0;
  // With a SIZE argument, or without MOLD, the question does not arise and the answer is false.
  if (!src || !mold || (n > 2 && o[6])) return false;
  uint32_t type = hilText(t)->TxResultType;
  if (type == DT_DERIVED_TYPE || type == DT_POINTER) return false;
  if (hilText(src)->TxResultRank == 0 || hilText(mold)->TxResultRank != 0) return false;
  if (type != DT_FORTRAN_CHARACTER && !may_be_strided(src)) return false;
  // Sizes are read off references alone (a substring's is not known here).
  auto size = [](uint32_t x) {
    uint32_t op = AOpc(x) & ~1u;
    bool ref = op == OP_L_VAL || op == OP_L_SUBSCRIPT || op == OP_L_INDIRECT || op == OP_L_TEMP;
    return ref ? hilResultSize(HilTextId(x)) : -1;
  };
  int32_t sb = size(src), mb = size(mold);
  // A size that is not known counts as possibly longer. With 4-byte elements, an 8-byte MOLD gives
  // true and a 4-byte one false.
  return sb <= 0 || mb <= 0 || mb > sb;
}

// Replaces a TRANSFER by a direct read of SOURCE's storage. It returns what ReplaceInParent
// returns: the new item if the TRANSFER was the root of the tree, otherwise 0. The item is handled
// on its second visit, when the walk has been through SOURCE already.
uint32_t transfer_rule(uint32_t t) {
  uint32_t* o = AOp(t);
  uint32_t n = o[3];
  uint32_t src = n > 0 ? o[4] : 0, mold = n > 1 ? o[5] : 0, size = n > 2 ? o[6] : 0;
  if (!src) return 0;
  if (!size && mold && hilText(mold)->TxResultRank == 0 && hilText(src)->TxResultRank > 0) {
    // An array value computed into a temporary comes wrapped: the
    // temporary is what is read.
    while (AOpc(src) == OP_L_TEMP && AOp(src)[0] && hilText(AOp(src)[0])->TxResultRank > 0) src = AOp(src)[0];
    // A whole array is read from its first element.
    HilArrayDesc* wad = (AOpc(src) == OP_L_VAL || AOpc(src) == OP_R_VAL) ? AArrayDesc(AOp(src)[0]) : nullptr;
    if (wad && wad->Rank > 0) {
      int32_t rank = wad->Rank;
      uint32_t e = hilCreateText((uint32_t)rank, OP_R_SUBSCRIPT).raw();
      AOp(e)[0] = AOp(src)[0];
      AOp(e)[3] = (uint32_t)rank;
      // Each subscript is the lower bound of its dimension, or 1 where none is recorded: an array
      // declared A(0:9, 5) gives A(0, 1). The bound is copied so that the new item does not share
      // a tree with the array's descriptor.
      for (int32_t p = 0; p < rank; ++p) {
        uint32_t lb = hilBoundItems(AArrayDesc(AOp(src)[0]))[p].LowerBound;
        AOp(e)[4 + p] = lb ? hilCopyTextTree(HilTextId(lb)).raw() : IntImm(1);
      }
      hilText(e)->TxResultType = hilText(src)->TxResultType;
      hilText(e)->TxResultRank = (int8_t)rank;
      src = e;
    }
    // SOURCE made scalar: each section subscript becomes its start.
    if (AOpc(src) == OP_R_SUBSCRIPT || AOpc(src) == OP_L_SUBSCRIPT) {
      uint32_t* so = AOp(src);
      // A(2:8, 3) becomes A(2, 3): operand 1 of a section is its start, and subscripts of other
      // kinds stay as they are.
      for (uint32_t k = 0; k < so[3]; ++k)
        if (AOpc(so[4 + k]) == OP_SECTION) so[4 + k] = AOp(so[4 + k])[1];
    }
    hilText(src)->TxResultRank = 0;
    // A result longer than one element of SOURCE takes the bytes of the
    // elements that follow too: SOURCE's storage from its first element,
    // read as the result's type.
    uint32_t rtype = hilText(t)->TxResultType, stype = hilText(src)->TxResultType;
    auto bytes_of = [](uint32_t x, uint32_t type) {
      HilTextId text{};
      if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) return ScGetExprDataSize(HilTextId(x), type, &text);
      return type < DT_LAST ? (int32_t)hilTypeSize[type] : 0;
    };
    int32_t rb = hilText(t)->TxResultRank == 0 ? bytes_of(mold, rtype) : 0;
    // A CHARACTER result whose length is known only at run time is read
    // that way whatever it is (its first bytes are SOURCE's either way).
    HilTextId rlen{};
    if (hilText(t)->TxResultRank == 0 && rtype == DT_FORTRAN_CHARACTER && rb <= 0)
      ScGetExprDataSize(HilTextId(mold), rtype, &rlen);
    int32_t sb = bytes_of(src, stype);
    uint32_t sop = AOpc(src);
    uint32_t tdef = 0;
    // A derived-type result needs its type definition, which is taken from MOLD's variable either
    // directly or through its array descriptor. If none is found, tdef stays 0 and the wider read
    // below is not built.
    if (rtype == DT_DERIVED_TYPE) {
      uint32_t m = mold;
      while (m && AOpc(m) == OP_L_TEMP) m = AOp(m)[0];
      HilVariable* mv = m ? AVar(AOp(m)[0]) : nullptr;
      HilDesc* d = mv ? hilDesc(mv->Descriptor) : nullptr;
      if (d && d->DESC_KIND == DESC_KIND_TYPEDEF) tdef = mv->Descriptor;
      else if (d && d->DESC_KIND == DESC_KIND_ARRAY) tdef = reinterpret_cast<HilArrayDesc*>(d)->Typedef;
    }
    bool element = sop == OP_R_SUBSCRIPT || sop == OP_L_SUBSCRIPT || sop == OP_R_INDIRECT || sop == OP_L_INDIRECT;
    // Only a subscript or an indirect reference has an element address to start from. For an
    // 8-byte result from 4-byte elements, an 8-byte shadow variable is made and read at the
    // address of the first element, so it covers two elements.
    if (rb > 0 && sb > 0 && rb > sb && element &&
        (rtype != DT_DERIVED_TYPE || tdef)) {
      uint32_t v = hilCreateTemp(rtype, 0, (uint32_t)rb, CLASS_SHADOW, "misc").raw();
      hilSetOwner(HilDictId(v), HilDictId(aug.RtdOwner), HilDictId());
      if (rtype == DT_FORTRAN_CHARACTER) AVar(v)->CharLength = IntImm(rb);
      if (tdef) AVar(v)->Descriptor = tdef;
      uint32_t at = hilChangeTxSide(HilTextId(src), 1).raw();
      src = MkIndirect(OP_R_INDIRECT, v, at, rtype);
    } else if (rlen && element) {
      uint32_t v = hilCreateTemp(rtype, 0, 0, CLASS_SHADOW, "misc").raw();
      hilSetOwner(HilDictId(v), HilDictId(aug.RtdOwner), HilDictId());
      // The size is not known here, so the variable is created with size 0 and carries a copy of
      // MOLD's length expression instead.
      AVar(v)->CharLength = hilCopyTextTree(rlen).raw();
      src = MkIndirect(OP_R_INDIRECT, v, hilChangeTxSide(HilTextId(src), 1).raw(), rtype);
    }
  } else if (!size && mold && hilText(t)->TxResultRank == 0 && hilText(src)->TxResultRank == 0) {
    // A scalar SOURCE of another type or size than MOLD (a TRANSFER that
    // no earlier pass gave a temporary, as in a bound computed at a call):
    // its storage read as the result's type.
    uint32_t rtype = hilText(t)->TxResultType, stype = hilText(src)->TxResultType;
    HilTextId unused{};
    int32_t rb = rtype == DT_FORTRAN_CHARACTER ? ScGetExprDataSize(HilTextId(mold), rtype, &unused)
                 : rtype < DT_LAST             ? (int32_t)hilTypeSize[rtype]
                                               : 0;
    uint32_t sop = AOpc(src) & ~1u;
    bool ref = sop == OP_L_VAL || sop == OP_L_SUBSCRIPT || sop == OP_L_INDIRECT;
    // A computed value has no address to read through, so only references qualify. For a 4-byte
    // real SOURCE and an integer MOLD of that size, the same 4 bytes are read as an integer. When
    // the types agree, SOURCE goes in as it stands.
    if (rtype != stype && rtype != DT_DERIVED_TYPE && rtype != DT_POINTER && rb > 0 && ref) {
      uint32_t v = hilCreateTemp(rtype, 0, (uint32_t)rb, CLASS_SHADOW, "misc").raw();
      hilSetOwner(HilDictId(v), HilDictId(aug.RtdOwner), HilDictId());
      if (rtype == DT_FORTRAN_CHARACTER) AVar(v)->CharLength = IntImm(rb);
      src = MkIndirect(OP_R_INDIRECT, v, hilChangeTxSide(HilTextId(src), 1).raw(), rtype);
    }
  }
  if (hilText(t)->TxResultRank != 0) return 0;
  uint32_t p = parent_of(t);
  // As an argument of a call the source keeps its form; anywhere else it is turned to the side
  // that yields a value.
  if (AOpc(p) != OP_CALL) src = hilChangeTxSide(HilTextId(src), 2).raw();
  return ReplaceInParent(t, src);
}

// Turns an intrinsic into a call of a run-time entry chosen by function code and result type. If
// there is no entry name, the arguments are still lowered and the item is otherwise left alone.
void runtime_intrinsic_call(uint32_t t) {
  uint32_t code = proc_code(t);
  const char* name = MakeTifEntryName(code, hilText(t)->TxResultType);
  uint32_t sym = 0;
  if (name && *name) {
    sym = AugPtrFuncSym(name);
    AVar(sym)->h.DictType = DT_NULL;
  }
  AugmentCallArgs(t);
  if (!sym) return;
  uint32_t fn = AOp(t)[0];
  HilVariable* fv = AVar(fn);
  HilProcDesc* ipd = AProcDesc(fn);
  if (fv) AVar(sym)->Flags = fv->Flags;
  uint32_t nargs = ipd ? ipd->NumArgs : 0;
  HilDescId nd = hilCreateProcDesc(nargs);
  auto* npd = reinterpret_cast<HilProcDesc*>(hilDesc(nd.raw()));
  // Looked up again because a descriptor has been created since the first lookup; the old pointer
  // is not relied on across that creation.
  ipd = AProcDesc(fn);
  if (ipd) {
    npd->Flags = ipd->Flags;
    npd->FunctionCode = ipd->FunctionCode;
    for (uint32_t i = 0; i < nargs; ++i) hilArgList(npd)[i] = hilArgList(ipd)[i];
  }
  // The copied flags still describe a builtin function, while the entry is called as a routine, so
  // both bits are removed and the change is recorded.
  npd->Flags &= ~(HP_IS_FUNCTION | HP_IS_BUILTIN);
  npd->Flags |= HP_IS_FUNC_CHANGED_TO_CALL;
  AVar(sym)->Descriptor = nd.raw();
  HilStmt* cs = hilStmt(aug.CurStmt);
  // The symbol is put into the root item of the current statement, not into t, and only if that is
  // an EVAL statement whose root is an intrinsic or a call.
  if (cs && cs->STMT_KIND == STMT_KIND_EVAL) {
    uint32_t root = reinterpret_cast<HilEvalStmt*>(cs)->EvalExpr;
    if (AOpc(root) == OP_INTRINSIC || AOpc(root) == OP_CALL) {
      AOp(root)[0] = sym;
      hilText(root)->OpCode = OP_CALL;
    }
  }
}

void stack_storage_rule(uint32_t t) {
  aug.LastStackStmt = aug.CurStmt;
  uint32_t v = AOp(t)[0];
  HilVariable* vv = AVar(v);
  if (!vv) return;
  if (vv->h.DictType == DT_FORTRAN_CHARACTER) {
    if (vv->CharLength) {
      // The length expression needs a walk of its own in the middle of the outer one. It runs on
      // the second stack, and the state shared by both walks is saved and put back.
      STACK* saved = sc.CurStack;
      uint32_t* saved_slot = cur_slot;
      bool saved_stop = stop_walk;
      sc.CurStack = aug.ExprStack2;
      uint32_t slot = vv->CharLength;
      uint32_t r = AugmentExpr(&slot);
      sc.CurStack = saved;
      cur_slot = saved_slot;
      stop_walk = saved_stop;
      // The nested walk worked on a local slot, so the result has to be stored in the variable
      // here, whether or not the root was replaced.
      AVar(v)->CharLength = r ? r : slot;
    }
    vv = AVar(v);
    // A scalar CHARACTER object takes its length as the size to reserve, or 0 if it has none. A
    // CHARACTER array goes on to the size computation below.
    if (vv->h.DictRank == 0) AOp(t)[1] = vv->CharLength ? hilCopyTextTree(HilTextId(vv->CharLength)).raw() : 0;
  }
  // An array (of CHARACTER too) takes the byte size of its whole storage.
  if (vv->h.DictType != DT_FORTRAN_CHARACTER || vv->h.DictRank > 0) {
    // A scalar that is not CHARACTER has no array descriptor and leaves here with operand 0
    // unchanged.
    if (!AArrayDesc(v)) return;
    aug.RtdHostPointer = 0;
    uint32_t r = GetRTD(v);
    AVar(v)->RTD = r;
    // The run-time library multiplies: a size past 32 bits, or one the heap
    // cannot give, ends the program with its message instead of wrapping
    // or handing out a null block.
    uint32_t args[2] = {MkRef(OP_R_VAL, RtdBound(r, 0, 2), DT_LONG_INTEGER),
                        MkRef(OP_R_VAL, RtdBound(r, 0, 1), DT_LONG_INTEGER)};
    AOp(t)[1] = MkCall(GetTempSizeSym(), DT_LONG_INTEGER, 2, args);
  }
  // Operand 0 is exchanged last, because the steps above still need the object itself; from here
  // on the item names the variable for its address.
  uint32_t ro = GetRoVar(v);
  AOp(t)[0] = ro;
}

// The rule of one item; returns the value of a lowering that reports one.
uint32_t apply_rule(uint32_t t, bool second) {
  // AugmentExpr calls this twice for an item, with second false before its operands are walked and
  // true after. Most rules wait for the second call, when the operands are already lowered; the
  // first is used for routines known by name and for the comma depth.
  uint32_t op = AOpc(t);
  switch (op) {
    case OP_INTRINSIC: {
      if (!second) return 0;
      uint32_t code = proc_code(t);
      switch (code) {
        case IF_F_LBOUND:
        case IF_F_UBOUND:
        case IF_F_SIZE:
        case IF_F_SHAPE:
          return AugmentBoundsTif(t);
        case IF_F_ASSOCIATED:
          return AugmentAssociated(t);
        case IF_F_ALLOCATED:
          return AugmentAllocated(t);
        case IF_F_PRESENT:
          return AugmentPresent(t);
        case IF_F_LEN:
          return AugmentLen(t);
        case IF_F_MERGE:
          return AugmentMerge(t);
        case IF_F_RTDLOC:
        case IF_F_RTDDILOC:
          descriptor_location(t, code);
          return 0;
        case IF_F_TRANSFER:
          if (hilText(t)->TxResultRank == 0 && !transfer_spans_elements(t)) {
            uint32_t r = transfer_rule(t);
            // The value is nonzero only when the TRANSFER was the root. Its second visit is the
            // last item of the walk, so nothing is left on the stack when the walk stops.
            if (r) stop_walk = true;
            return r;
          }
          runtime_intrinsic_call(t);
          return 0;
        default:
          if (in_char_intrinsics(code)) {
            AugmentCallArgs(t);
            return 0;
          }
          if (hilText(t)->TxResultRank != 0) runtime_intrinsic_call(t);
          return 0;
      }
    }
    case OP_CALL:
      if (!second) {
        routine_name_rule(t);
      } else {
        AugmentCallArgs(t);
      }
      return 0;
    case OP_PTR_ASSIGN:
      return second ? AugmentPointerAssign(t) : 0;
    case OP_ALLOCATE:
      if (!second) return 0;
      // The same item is lowered differently while InEntryLists is set: to storage on the stack
      // instead of an ordinary allocation.
      return aug.InEntryLists ? AugmentStackAllocate(t) : AugmentAllocate(t);
    case OP_DEALLOCATE:
      return second ? AugmentDeallocate(t) : 0;
    case OP_NULLIFY:
      return second ? AugmentNullify(t) : 0;
    case OP_R_SUBSCRIPT:
    case OP_L_SUBSCRIPT: {
      if (!second) return 0;
      uint32_t v = AOp(t)[0];
      reinit_rule(v);
      if (op == OP_L_SUBSCRIPT && AProcDesc(v)) return 0;
      pointee_rule(v, false);
      address_operand_rule(t, v);
      if (op == OP_L_SUBSCRIPT) pointer_target_rule(t, v);
      return 0;
    }
    case OP_L_VAL: {
      if (!second) return 0;
      uint32_t v = AOp(t)[0];
      // A stacked CHARACTER object has no storage of its own: as a left
      // side or a substring's base too it is reached through its address.
      if (AVar(v) && AVar(v)->CLASS == CLASS_STACKED && AVar(v)->h.DictSize == 0) {
        reinit_rule(v);
        return stacked_rule(t, v);
      }
      if (l_val_skip(t, v)) return 0;
      reinit_rule(v);
      HilVariable* vv = AVar(v);
      uint32_t p = parent_of(t);
      // A shadow object that already has a RoVar is handed to a call as the value of that
      // variable, in place of a reference to the object.
      if (vv && vv->CLASS == CLASS_SHADOW && AugDict(v)->RoVar && AOpc(p) == OP_CALL) {
        uint32_t n = MkRef(OP_R_VAL, AugDict(v)->RoVar, DT_LONG_INTEGER);
        return ReplaceInParent(t, n);
      }
      if (AProcDesc(v)) return 0;
      pointee_rule(v, false);
      pointer_target_rule(t, v);
      return 0;
    }
    case OP_R_VAL: {
      if (!second) return 0;
      uint32_t v = AOp(t)[0];
      reinit_rule(v);
      pointee_rule(v, true);
      return stacked_rule(t, v);
    }
    case OP_L_INDIRECT:
      if (!second) return 0;
      reinit_rule(AOp(t)[0]);
      pointee_rule(AOp(t)[0], true);
      return 0;
    case OP_R_INDIRECT:
      if (second) pointee_rule(AOp(t)[0], true);
      return 0;
    case OP_COMMA:
      if (!second) {
        // Raised on the first visit and lowered on the second, so the depth is above zero just
        // while the operands of a comma are being walked.
        sc.CommaDepth++;
      } else {
        sc.CommaDepth--;
        // If lowering left nothing in the first operand, the comma gives way to its second one. At
        // the root it stays.
        if (!AOp(t)[0] && parent_of(t)) ReplaceInParent(t, AOp(t)[1]);
      }
      return 0;
    case OP_GET_STACK_STORAGE:
      if (second) stack_storage_rule(t);
      return 0;
    default:
      return 0;
  }
}
}  // namespace

// Returns 0 when a parent took the new item and n when t was the root. In that case the walked
// slot is updated too, and a rule passes n on so that AugmentExpr can return it.
uint32_t ReplaceInParent(uint32_t t, uint32_t n) {
  AugTextInfo* ti = AugText(t);
  uint32_t p = ti ? ti->Parent : 0;
  uint32_t pos = ti ? ti->OperandPos : 0;
  // The new item takes over parent and position, so that a later rule can replace it in turn.
  if (AugTextInfo* ni = AugText(n)) {
    ni->Parent = p;
    ni->OperandPos = pos;
  }
  if (p) {
    AOp(p)[pos] = n;
    aug.LastReplacement = n;
    return 0;
  }
  if (cur_slot && *cur_slot == t) *cur_slot = n;
  aug.LastReplacement = n;
  return n;
}

// Parent and position are recorded before the push, because the rules read them as soon as the
// item is popped.
void PushTextOperand(uint32_t pos, uint32_t parent, uint32_t item) {
  if (!item) return;
  if (AugTextInfo* i = AugText(item)) {
    i->Parent = parent;
    i->OperandPos = pos;
  }
  push_item(item);
}

// Operands are pushed from last to first, the counted ones before the fixed ones, so they are
// popped in their written order with the fixed ones first.
void PushTextOperands(uint32_t t) {
  HilText* x = hilText(t);
  if (!x || x->OpCode > OP_LAST) return;
  const HilOpRow& row = hilOpTable[x->OpCode];
  uint32_t* o = hilTxOpnds(x);
  if (row.CountOpndPos) {
    // CountOpndPos counts from one, and 0 means no counted operands. With CountOpndPos 4,
    // NumFixedOpnds 4 and a count of 2 in o[3], operand 5 is pushed and then operand 4.
    uint32_t count = o[row.CountOpndPos - 1];
    for (uint32_t i = count; i-- > 0;) {
      uint32_t pos = (uint32_t)row.NumFixedOpnds + i;
      if (o[pos]) PushTextOperand(pos, t, o[pos]);
      // The operand pointer is fetched again after each push instead of being held across it.
      o = hilTxOpnds(hilText(t));
    }
  }
  for (int i = row.LastTextOpnd; i >= row.FirstTextOpnd; --i) {
    if (row.OpndKind[i] != DATA_TYPE_TX_INDEX) continue;
    if (o[i]) PushTextOperand((uint32_t)i, t, o[i]);
    o = hilTxOpnds(hilText(t));
  }
}

// Needed before a tree is walked again: an item still marked would be taken for its second visit,
// and its first-visit rule and its operands would be skipped.
void ClearVisitedMarks(uint32_t* slot) {
  for (HilTextId t = TxPreorderFirst(slot); t; t = TxPreorderNext())
    if (AugTextInfo* i = AugText(t.raw())) i->Flags &= (uint16_t)~AUG_VISITED;
}

// Returns the last nonzero value a rule gave, which for a replaced root is the new root, or 0. For
// A + B the sum is popped, pushed back with a mark and covered by its operands; A and B are each
// visited twice, and then the sum comes up again for its second visit.
uint32_t AugmentExpr(uint32_t* slot) {
  if (!slot || !*slot) return 0;
  uint32_t* saved_slot = cur_slot;
  cur_slot = slot;
  stop_walk = false;
  uint32_t root = *slot;
  if (AugTextInfo* i = AugText(root)) {
    i->Parent = 0;
    i->OperandPos = 0;
  }
  push_item(root);
  sc.CommaDepth = 0;
  uint32_t r = 0;
  while (!StackIsEmpty(work())) {
    uint32_t t = *static_cast<uint32_t*>(StackPop(work()));
    if (!t || !hilText(t)) continue;
    bool was_visited = visited(t);
    uint32_t v = apply_rule(t, was_visited);
    if (v) r = v;
    if (stop_walk) break;
    if (!was_visited && hilText(t) && (cur_slot == slot)) {
      // A rule may have replaced t in its parent on the first visit; its
      // operands are then the replacement's business.
      push_item(t);
      if (AugTextInfo* i = AugText(t)) i->Flags |= AUG_VISITED;
      PushTextOperands(t);
    }
  }
  stop_walk = false;
  cur_slot = saved_slot;
  return r;
}

// Repeats the walk until a pass leaves TextChanged unset. It returns the new root if the slot no
// longer holds the original one, otherwise 0, so callers can tell whether to store something.
uint32_t AugmentExprSlot(uint32_t* slot) {
  if (!slot || !*slot) return 0;
  uint32_t orig = *slot;
  for (;;) {
    uint32_t r = AugmentExpr(slot);
    if (r) *slot = r;
    if (!aug.TextChanged) break;
    aug.TextChanged = 0;
    empty_stack();
    ClearVisitedMarks(slot);
  }
  return *slot != orig ? *slot : 0;
}

// Creates the integer variable that holds the address of e, named RO_X for a variable X, and
// records it in e's RoVar. An existing RoVar is overwritten, so callers that want to keep it must
// look first.
uint32_t GetRoVar(uint32_t e) {
  std::string name = std::string("RO_") + var_name(e);
  uint32_t v = hilCreateVarInOwner(DT_LONG_INTEGER, 0, hilTypeSize[DT_LONG_INTEGER], CLASS_AUTO, name.c_str(),
                                   HilDictId(aug.RtdOwner), HilDictId())
                   .raw();
  AVar(v)->Flags = HV_IsReferenced | HV_IsDefined;
  AugDict(e)->RoVar = v;
  return v;
}

uint32_t MakeStackedCharIndirect(uint32_t t) {
  uint32_t v = AOp(t)[0];
  uint32_t ro = AugDict(v)->RoVar;
  if (!ro) ro = GetRoVar(v);
  uint32_t op = AOpc(t) == OP_L_VAL ? OP_L_INDIRECT : OP_R_INDIRECT;
  uint32_t n = MkIndirect(op, v, MkRef(OP_R_VAL, ro, DT_LONG_INTEGER), DT_FORTRAN_CHARACTER);
  // The rank is carried over by hand, since MkIndirect is given a type but no rank.
  hilText(n)->TxResultRank = hilText(t)->TxResultRank;
  return ReplaceInParent(t, n);
}

// The file comes from the current statement, the line and column from the text item. Either part
// stays at NO_POS when its table or index is absent. The result code is set to 12 and control
// returns, so the walk goes on and callers must cope.
void ReportMissingRtd(uint32_t t) {
  SRC_POS pos = NO_POS;
  if (StmtLoc* sl = hilStmtLocs(); sl && aug.CurStmt) pos.file = sl[aug.CurStmt].From.File;
  if (TextLoc* tl = hilTextLocs(); tl && t) pos.start = pos.end = make_pos(tl[t].From.Line, tl[t].From.Col);
  log_asti_message(4, pos, pos);
  aug.AugmentResult = 12;
}
