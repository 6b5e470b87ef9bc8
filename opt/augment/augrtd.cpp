// Run-time descriptors: their variables and components in the HIL, the
// grouping of a pointer with its descriptor, and the statements that fill a
// descriptor at run time.
#include <cstdio>
#include <cstring>
#include <string>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"
#include "hil/scutil.h"
#include "runtime/rtd.h"
#include "support/qrlstor.h"

namespace {
// The descriptor variable being built and its last component.
uint32_t building_var = 0;
uint32_t last_component = 0;
// MakeRTD sets this to the descriptor's own name, and MakeRTDComponent puts it before each
// component name, so the first lower bound of RTD%A is called RTD%A.LB1.
std::string comp_prefix;

// Callers must test known and not the result, because 0 comes back both for a constant zero and
// for an expression that is absent or not constant.
int32_t const_of(uint32_t t, int* known) {
  *known = 0;
  if (!t) return 0;
  return GetIntVal(HilTextId(t), known);
}

bool is_literal(uint32_t e) {
  HilDict* d = hilDict(e);
  return d && d->DictKind == DICT_KIND_LITERAL;
}

// Gives the stem of a descriptor's name. A name that starts with an angle bracket loses its first
// and last characters, so "<tmp>" (5 characters, substr(1, 3)) becomes "tmp". A lone bracket
// becomes an empty string, since the size test keeps size - 2 from wrapping.
std::string base_name(uint32_t e) {
  HilVariable* v = AVar(e);
  if (!v) return "";
  const char* n = hilName(v->Name);
  std::string s = n ? n : "";
  if (!s.empty() && s[0] == '<') s = s.size() >= 2 ? s.substr(1, s.size() - 2) : "";
  return s;
}

// The element length of an entry; -1 with RtdLengthExpr set when it is
// known only at run time.
int32_t element_length(uint32_t e) {
  // RtdLengthExpr is set here but not cleared, so a caller that tests it afterwards has to zero it
  // first. A result of 0 means that no length could be found.
  HilDict* d = hilDict(e);
  if (!d) return 0;
  uint32_t dt = d->DictType;
  int32_t len = 0;
  if (dt == DT_FORTRAN_CHARACTER && d->DictKind == DICT_KIND_VARIABLE) {
    int known = 0;
    uint32_t cl = AVar(e)->CharLength;
    int32_t v = const_of(cl, &known);
    if (known) {
      len = v;
    } else if (cl) {
      aug.RtdLengthExpr = cl;
      return -1;
    } else {
      len = (int32_t)d->DictSize;
    }
  } else if (dt == DT_DERIVED_TYPE || dt == DT_FORTRAN_CHARACTER || dt == DT_FORTRAN_BYTE) {
    if (d->DictRank > 0) {
      // For an array, ScGetArrayElemSize gives either a constant size or, with a zero result, the
      // text that computes it. That text is handed on through RtdLengthExpr in the same way as a
      // run-time CHARACTER length.
      HilTextId size_text;
      len = ScGetArrayElemSize(HilDictId(e), &size_text);
      if (!len && size_text) {
        aug.RtdLengthExpr = size_text.raw();
        return -1;
      }
      return len;
    }
    len = (int32_t)d->DictSize;
  } else {
    len = dt < DT_LAST ? (int32_t)hilTypeSize[dt] : 0;
  }
  // The elements of a padded variable take twice their size, so a 4-byte element counts as 8.
  // GetRTD and SetRTDForAllocate repeat this doubling where they take the size straight from
  // hilTypeSize, and the three places must agree.
  if (d->DictKind == DICT_KIND_VARIABLE && (AVar(e)->Flags & HV_IsPadded)) len *= 2;
  return len;
}

// The kind of the initial value is tested before GetIntFromInit is called, because that function
// reports an error for an entry that is not a simple value.
uint32_t comp_init_value(uint32_t comp, int* known) {
  *known = 0;
  HilVariable* v = AVar(comp);
  if (!v || !v->InitialValue) return 0;
  HilInit* in = hilInitEntry(v->InitialValue);
  if (!in || in->INIT_KIND != INIT_KIND_VALUE) return 0;
  *known = 1;
  return (uint32_t)GetIntFromInit(v->InitialValue);
}

// A zero component is skipped silently, so the emitters can pass on what RtdBound returns for a
// dimension the descriptor lacks. A zero expression for a real component is reported as an error.
// The store goes through RtdCompRef and therefore follows RtdIndirect.
void emit(uint32_t comp, uint32_t expr) {
  if (!comp) return;
  if (!expr) {
    AUG_ERROR("a descriptor component has no value \n");
    return;
  }
  uint32_t lhs = RtdCompRef(comp, 1);
  AugInsertFull(MkAssignStmt(lhs, expr, DT_LONG_INTEGER));
}

// A component with an initial value is used as an immediate, otherwise it is loaded at run time.
// This is right only while an initial value is removed from a component whose contents a statement
// changes.
uint32_t imm_or_ref(uint32_t comp) {
  int known = 0;
  int32_t v = (int32_t)comp_init_value(comp, &known);
  return known ? IntImm(v) : RtdCompRef(comp, 0);
}

// An OriginSum of 0 means that no term has been added yet, so whoever starts a new descriptor must
// reset it before the first dimension.
void add_origin(uint32_t term) {
  aug.OriginSum =
      aug.OriginSum ? hilCreateBinary(OP_ADD, DT_LONG_INTEGER, HilTextId(aug.OriginSum), HilTextId(term)).raw() : term;
}

// max(e, 0): an extent is never negative.
uint32_t clamp_extent(uint32_t e) {
  int known = 0;
  int32_t v = const_of(e, &known);
  // A constant is folded at once, so -3 becomes an immediate 0 and 7 stays 7. Only a run-time
  // extent costs a MAX operation.
  if (known) return IntImm(v < 0 ? 0 : v);
  return Mk2(OP_MAX, DT_LONG_INTEGER, e, IntImm(0));
}

// The pointer leads into the descriptor's own storage. Callers fetch it again after calls that
// create dictionary, text or descriptor entries, and new code here should do the same.
HilBoundItem* bound_item(HilArrayDesc* ad, int k) { return ad && k < ad->Rank ? &hilBoundItems(ad)[k] : nullptr; }
}  // namespace

int RtdDataTypeCode(uint32_t dt) {
  switch (dt) {
    case DT_DERIVED_TYPE:
      return RTD_DT_DERIVED;
    case DT_FORTRAN_CHARACTER:
      return RTD_DT_CHARACTER;
    case DT_MBCS_CHARACTER:
      return RTD_DT_MBCS;
    case DT_SHORT_FLOAT:
    case DT_LONG_FLOAT:
    case DT_EXTENDED_FLOAT:
      return RTD_DT_REAL;
    case DT_SHORT_COMPLEX:
    case DT_LONG_COMPLEX:
    case DT_EXTENDED_COMPLEX:
      return RTD_DT_COMPLEX;
    case DT_POINTER:
      return RTD_DT_POINTER;
    default:
      break;
  }
  // These range tests depend on the order in which the DT_ values are declared: a type placed
  // between the end points is classified with them. A type that matches nothing gets the code 0.
  if ((dt >= DT_BYTE_INTEGER && dt <= DT_UNSIGNED_EXTENDED_INTEGER) || dt == DT_FORTRAN_BYTE) return RTD_DT_INTEGER;
  if (dt >= DT_BYTE_LOGICAL && dt <= DT_EXTENDED_LOGICAL) return RTD_DT_LOGICAL;
  return 0;
}

uint32_t RtdBase(uint32_t rtd) {
  HilDict* d = hilDict(rtd);
  return d && d->DictKind == DICT_KIND_RTD ? reinterpret_cast<HilRtd*>(d)->RTD : 0;
}
// Treats the members of HilRtd from RTD onward as an array of words. MakeRTD fills them as 0
// variable, 1 DescType, 2 DataType, 3 Flags, 4 Reserved, 5 Length, 6 Rank and 7 RVO. The index is
// not checked, and the layout of HilRtd must keep to this order.
uint32_t RtdField(uint32_t rtd, int which) {
  HilDict* d = hilDict(rtd);
  if (!d || d->DictKind != DICT_KIND_RTD) return 0;
  return (&reinterpret_cast<HilRtd*>(d)->RTD)[which];
}
// Each dimension has three consecutive entries: 0 is the lower bound, 1 the extent and 2 the
// multiplier. For k = 2 and which = 1 the index is 3 * 2 + 1 = 7. A k outside the descriptor gives
// 0.
uint32_t RtdBound(uint32_t rtd, int k, int which) {
  HilDict* d = hilDict(rtd);
  if (!d || d->DictKind != DICT_KIND_RTD) return 0;
  auto* r = reinterpret_cast<HilRtd*>(d);
  if (k < 0 || k >= r->NumberOfBounds) return 0;
  return hilRtdBounds(r)[3 * k + which];
}

uint32_t RtdCompRef(uint32_t comp, int left) {
  // A descriptor that lives in an object reached through an address.
  if (aug.RtdIndirect && aug.RtdIndirectBase) {
    // The address tree is copied for each reference, so that one tree is not shared between
    // several statements.
    uint32_t base = hilCopyTextTree(HilTextId(aug.RtdIndirectBase)).raw();
    return MkIndirect(left ? OP_L_INDIRECT : OP_R_INDIRECT, comp, base, DT_LONG_INTEGER);
  }
  return MkRef(left ? OP_L_VAL : OP_R_VAL, comp, DT_LONG_INTEGER);
}

// Builds the literal with its bytes in low-to-high order: 300 with a width of 4 is stored as 44,
// 1, 0, 0. Widths 1 and 2 choose the byte and short types, and other widths the long type.
uint32_t MakeRTDInit(int32_t value, int width) {
  uint32_t type = width == 1 ? DT_BYTE_INTEGER : width == 2 ? DT_SHORT_INTEGER : DT_LONG_INTEGER;
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
  uint32_t lit = hilFindOrCreateLiteral(type, (uint32_t)width, hilCreateName(text), b).raw();
  return hilCreateInitValue(HilTextId(MkRef(OP_R_VAL, lit, type))).raw();
}

int32_t GetIntFromInit(uint32_t init) {
  HilInit* in = hilInitEntry(init);
  if (!in || in->INIT_KIND != INIT_KIND_VALUE) {
    AUG_ERROR("input to GetIntFromInit must be simple init_kind \n");
    return 0;
  }
  HilText* t = hilText(in->a);
  if (!t) return 0;
  // An immediate carries its value in the operand itself. Otherwise the operand names a dictionary
  // entry, which must be a literal, or the result is 0.
  if (t->OpCode == OP_IMMEDIATE) return (int32_t)hilTxOpnds(t)[0];
  HilDict* d = hilDict(hilTxOpnds(t)[0]);
  if (!d || d->DictKind != DICT_KIND_LITERAL) return 0;
  // At most four bytes are copied and the rest stay zero, so a short literal leaves no stray high
  // bytes. Putting the value together by shifts makes the result independent of the host's byte
  // order.
  uint8_t b[4] = {0, 0, 0, 0};
  memcpy(b, hilLitValue(reinterpret_cast<HilLiteral*>(d)), d->DictSize < 4 ? d->DictSize : 4);
  int32_t v = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
  // Short literals are sign-extended, so a one-byte literal holding 200 reads back as -56.
  if (d->DictSize == 1) v = (int8_t)v;
  if (d->DictSize == 2) v = (int16_t)v;
  return v;
}

// Does nothing unless RtdStaticInit is set. Otherwise it replaces the component's initial value
// and marks it constant, which lets comp_init_value fold it into later origin terms.
void SetRtdInitValue(uint32_t comp, int32_t value, int width) {
  HilVariable* v = AVar(comp);
  if (!v || !aug.RtdStaticInit) return;
  uint32_t init = MakeRTDInit(value, width);
  // The variable is looked up again because MakeRTDInit creates a literal and an initial-value
  // entry, and a pointer obtained earlier should not be kept across that.
  v = AVar(comp);
  v->InitialValue = init;
  v->Flags |= HV_IsInitialized | HV_IsConst;
}

// Links the new component after last_component, so the order of the calls is the order of the
// component list. MakeRTD must have set building_var and comp_prefix and cleared last_component
// first. Without RtdStaticInit the initial value is dropped.
uint32_t MakeRTDComponent(const char* name, uint32_t type, uint32_t size, uint32_t offset, uint32_t init, int defined,
                          int constant) {
  std::string full = comp_prefix + "." + name;
  // The same test decides in MakeRTD whether the descriptor of a non-literal goes on the stack, so
  // the two conditions have to change together.
  uint32_t cls = (aug.RtdAutoRequest || (aug.ProcMayRecurse && aug.RtdStaticInit)) ? CLASS_AUTO : CLASS_STATIC;
  uint32_t c = hilCreateVarInOwner(type, 0, size, cls, full.c_str(), HilDictId(building_var), HilDictId(last_component)).raw();
  HilVariable* v = AVar(c);
  v->Offset = offset;
  v->Flags = HV_IsReferenced | HV_IsComponent;
  if (defined) v->Flags |= HV_IsDefined;
  if (init && aug.RtdStaticInit) {
    v->InitialValue = init;
    v->Flags |= HV_IsInitialized;
    if (constant) v->Flags |= HV_IsConst;
  }
  last_component = c;
  return c;
}

namespace {
// A descriptor on the stack whose components have initial values: at the
// END of the procedure the values become assignments at its entry.
void queue_auto_rtd(uint32_t var) {
  // The same descriptor can arrive twice, once from MakeRTD and once from GroupPointerWithRTD. The
  // search keeps its values from being assigned twice.
  for (int32_t i = 0; i < aug.AutoRtdCount; ++i)
    if (aug.AutoRtdList[i] == var) return;
  if (aug.AutoRtdCount == aug.AutoRtdCap) {
    int32_t cap = aug.AutoRtdCap + 10;
    aug.AutoRtdList =
        static_cast<uint32_t*>(qrlrealloc(aug.AutoRtdList, (uint32_t)cap * 4, LT_ASTI, __FILE__, __LINE__, "DI_INDEX"));
    aug.AutoRtdCap = cap;
  }
  aug.AutoRtdList[aug.AutoRtdCount++] = var;
}
}  // namespace

// Creates the descriptor variable, its HIL entry and its components in offset order, with initial
// values where they are constant. Here n is the rank. Mode 1 numbers the descriptor, gives it unit
// lower bounds and takes the element length from SectionLength when that is set. No statements are
// made here; a length known only at run time is left in RtdLengthExpr for the caller.
uint32_t MakeRTD(uint32_t e, int32_t n, int mode) {
  bool lit = is_literal(e);
  HilDict* d = hilDict(e);
  if (!d) return 0;
  HilVariable* ev = AVar(e);
  bool module_ptr = false;
  // When the entry's pointer lives in module storage, the descriptor takes the same class, ahead
  // of the tests for stack placement.
  if (ev && ev->ShadowVar) {
    HilVariable* p = AVar(ev->ShadowVar);
    module_ptr = p && p->h.DictType == DT_POINTER && p->CLASS == CLASS_EXT_MDEF;
  }
  std::string base = lit ? "" : base_name(e);
  if (mode == 1 || lit) {
    // The counter keeps the names of several descriptors of one entry apart, as in RTD%A1 and
    // RTD%A2. A literal has no stem, so its first descriptor is RTD%1.
    uint32_t count = ++AugDict(e)->RtdCount;
    base += std::to_string(count);
  }
  std::string prefix = "RTD%" + base;
  uint32_t size = aug.RtdFixedForm ? (uint32_t)RTD_FIXED_FORM_SIZE : (uint32_t)RTD_SIZE(n);
  uint32_t cls;
  bool auto_by_recursion = false;
  if (module_ptr) {
    cls = CLASS_EXT_MDEF;
  } else if (!lit && (aug.RtdAutoRequest || (aug.ProcMayRecurse && aug.RtdStaticInit))) {
    cls = CLASS_AUTO;
    // Only a descriptor put on the stack because of recursion is queued for assignments at
    // procedure entry. One placed there by RtdAutoRequest is not queued at this point.
    auto_by_recursion = !aug.RtdAutoRequest;
  } else {
    cls = CLASS_STATIC;
  }
  uint32_t var = hilCreateVarInOwner(DT_DERIVED_TYPE, 0, size, cls, prefix.c_str(), HilDictId(aug.RtdOwner), HilDictId())
                     .raw();
  AVar(var)->Flags = HV_IsReferenced | HV_IsDefined;
  if (auto_by_recursion) queue_auto_rtd(var);
  // Room for at least one dimension is reserved, even for a scalar.
  uint32_t r = hilCreateRtd((uint32_t)(n > 0 ? n : 1)).raw();
  reinterpret_cast<HilRtd*>(hilDict(r))->RTD = var;
  building_var = var;
  last_component = 0;
  comp_prefix = prefix;
  d = hilDict(e);
  ev = AVar(e);
  uint32_t dt = d->DictType;
  int8_t erank = d->DictRank;
  // The entry is looked up inside the lambda, which runs after its argument has created the
  // component, so the address is fresh at the moment of the store.
  auto set_field = [&](int which, uint32_t c) { (&reinterpret_cast<HilRtd*>(hilDict(r))->RTD)[which] = c; };

  int desc_type = dt == DT_DERIVED_TYPE ? RTD_DERIVED : erank != 0 ? RTD_ARRAY : RTD_SCALAR;
  set_field(1, MakeRTDComponent("DescType", DT_UNSIGNED_BYTE_INTEGER, 1, 0, MakeRTDInit(desc_type, 1), 0, 1));
  if (dt == DT_DERIVED_TYPE && ev) {
    // A member with the structure array's shape (a scalar component of
    // its elements) shares its descriptor; an array component of an
    // element of an array that a pointer holds, or of an assumed-shape
    // array, has a shape of its own (of the same rank, perhaps).
    HilArrayDesc* ed = AArrayDesc(e);
    bool e_deferred = ed && (ed->Flags & HD_IS_DEFERRED_SHAPE);
    bool e_assumed = ed && (ed->Flags & HD_IS_ASSUMED_SHAPE);
    // For a derived type, the CharLength field is the head of the component list. A component that
    // already has a descriptor keeps it.
    for (uint32_t c = AVar(e)->CharLength; c; c = AVar(c)->Next) {
      HilVariable* cv = AVar(c);
      HilArrayDesc* cd = AArrayDesc(c);
      bool c_deferred = cd && (cd->Flags & HD_IS_DEFERRED_SHAPE);
      bool c_assumed = cd && (cd->Flags & HD_IS_ASSUMED_SHAPE);
      if (!cv->RTD && cv->h.DictRank == erank && c_deferred == e_deferred && c_assumed == e_assumed) cv->RTD = r;
    }
  }
  set_field(2, MakeRTDComponent("DataType", DT_UNSIGNED_BYTE_INTEGER, 1, 1, MakeRTDInit(RtdDataTypeCode(dt), 1), 0, 1));
  bool padded = ev && (AVar(e)->Flags & HV_IsPadded);
  set_field(3, MakeRTDComponent("Flags", DT_UNSIGNED_BYTE_INTEGER, 1, 2, MakeRTDInit(padded ? RTD_PADDED : 0, 1), 1, 0));
  set_field(4, MakeRTDComponent("Reserved", DT_UNSIGNED_BYTE_INTEGER, 1, 3, MakeRTDInit(1, 1), 0, 1));
  if (n == 0 && !aug.RtdFixedForm) {
    // A CHARACTER scalar's descriptor holds its length after the header,
    // where the run time reads it: an assumed-length pointer dummy takes
    // its length from there.  A length known only at run time is stored
    // by whoever fills the descriptor (RtdLengthExpr).
    if (dt == DT_FORTRAN_CHARACTER && !lit) {
      // Cleared first so that afterwards a non-zero value can only come from this call of
      // element_length.
      aug.RtdLengthExpr = 0;
      int32_t slen = element_length(e);
      set_field(5, MakeRTDComponent("Length", DT_LONG_INTEGER, 4, 4, slen >= 0 ? MakeRTDInit(slen, 4) : 0, 0,
                                    slen >= 0 ? 1 : 0));
    }
    GroupPointerWithRTD(e, var, r, n);
    return r;
  }
  aug.RtdLengthExpr = 0;
  int32_t len = element_length(e);
  uint32_t len_init = 0;
  // A section's own length takes precedence over the element length of the entry. If it is not
  // constant, its expression is left in RtdLengthExpr and the component gets no initial value.
  if (mode == 1 && aug.SectionLengthSet) {
    int known = 0;
    int32_t v = const_of(aug.SectionLength, &known);
    if (known) len_init = MakeRTDInit(v, 4);
    if (!known) aug.RtdLengthExpr = aug.SectionLength;
  } else if (len != 0) {
    len_init = MakeRTDInit(len, 4);
  }
  set_field(5, MakeRTDComponent("Length", DT_LONG_INTEGER, 4, 4, len_init, 0, 1));
  set_field(6, MakeRTDComponent("Rank", DT_LONG_INTEGER, 4, 8, MakeRTDInit(n, 4), 0, 1));
  // The fixed form stops after Rank: it has no origin or bounds, and it is not grouped with a
  // pointer.
  if (aug.RtdFixedForm) return r;

  HilArrayDesc* ad = lit ? nullptr : AArrayDesc(e);
  // Clearing RelativeVO makes const_of report it as unknown, so the RVO component of an
  // allocatable array starts without a fixed value.
  if (ad && ev && (AVar(e)->Flags & HV_IsAllocatable)) ad->RelativeVO = 0;
  bool unknown = ad && (ad->Flags & HD_IS_UNKNOWN_SHAPE);
  int known = 0;
  int32_t rvo = ad && !unknown ? const_of(ad->RelativeVO, &known) : 0;
  set_field(7, MakeRTDComponent("RVO", DT_LONG_INTEGER, 4, 12, known ? MakeRTDInit(rvo, 4) : 0, 1, known));
  // Dimension numbers in the names run against the storage order. With n = 2, i = 1 gives k = 0
  // and LB2, EX2, MP2 at offsets 16, 20 and 24, and i = 2 gives LB1, EX1, MP1 at 28, 32 and 36. So
  // k = n - 1 is the first dimension, whose multiplier is the element size.
  for (int32_t i = 1; i <= n; ++i) {
    int k = i - 1;
    int dnum = n + 1 - i;
    ad = lit ? nullptr : AArrayDesc(e);
    HilBoundItem* b = unknown ? nullptr : bound_item(ad, k);
    char nm[16];
    uint32_t lb_init = 0, ex_init = 0, mp_init = 0;
    int kl = 0, ke = 0, km = 0;
    if (mode == 1 || lit) {
      lb_init = MakeRTDInit(1, 4);
      kl = 1;
    } else if (b) {
      int32_t v = const_of(b->LowerBound, &kl);
      if (kl) lb_init = MakeRTDInit(v, 4);
    }
    if (b) {
      int32_t v = const_of(b->Extent, &ke);
      if (ke) ex_init = MakeRTDInit(v < 0 ? 0 : v, 4);
      // Fetched again because MakeRTDInit may have been called since the last lookup.
      b = bound_item(lit ? nullptr : AArrayDesc(e), k);
      int32_t m = const_of(b->Multiplier, &km);
      if (km) mp_init = MakeRTDInit(m, 4);
    }
    snprintf(nm, sizeof nm, "LB%d", dnum);
    uint32_t lb = MakeRTDComponent(nm, DT_LONG_INTEGER, 4, (uint32_t)(12 * i + 4), lb_init, 0, kl);
    snprintf(nm, sizeof nm, "EX%d", dnum);
    uint32_t ex = MakeRTDComponent(nm, DT_LONG_INTEGER, 4, (uint32_t)(12 * i + 8), ex_init, 1, ke);
    snprintf(nm, sizeof nm, "MP%d", dnum);
    uint32_t mp = MakeRTDComponent(nm, DT_LONG_INTEGER, 4, (uint32_t)(12 * i + 12), mp_init, 1, km);
    // The bounds table is located only after the three components exist, since creating them adds
    // dictionary entries.
    uint32_t* tb = hilRtdBounds(reinterpret_cast<HilRtd*>(hilDict(r)));
    tb[3 * k] = lb;
    tb[3 * k + 1] = ex;
    tb[3 * k + 2] = mp;
  }
  GroupPointerWithRTD(e, var, r, n);
  return r;
}

// Places the pointer and its descriptor side by side in one block, the descriptor 4 bytes after
// the start of the pointer, so that one can be found from the other. It leaves things as they are
// when there is no suitable pointer or the entry has been grouped before.
void GroupPointerWithRTD(uint32_t e, uint32_t var, uint32_t /*rtd*/, int32_t n) {
  HilVariable* ev = AVar(e);
  if (!ev) return;
  uint32_t ptr;
  // An allocatable entry is grouped only when its shadow pointer belongs to a common block.
  // RtdHostPointer, when set, still replaces that pointer.
  if (ev->Flags & HV_IsAllocatable) {
    HilVariable* link = AVar(ev->ShadowVar);
    HilVariable* owner = link ? AVar(link->Owner) : nullptr;
    if (!owner || owner->h.DictType != DT_COMMON) return;
    ptr = aug.RtdHostPointer ? aug.RtdHostPointer : ev->ShadowVar;
  } else {
    ptr = aug.RtdHostPointer;
  }
  HilVariable* pv = AVar(ptr);
  if (!pv || pv->h.DictType != DT_POINTER) return;
  if (AugDict(e)->PtrGrouped) return;
  AugDict(e)->PtrGrouped = 1;
  uint32_t agg;
  uint32_t base;
  uint32_t vcls = AVar(var)->CLASS;
  // A free-standing pointer gets a new aggregate of descriptor size plus 4 and becomes its first
  // component at offset 0. The aggregate and the pointer take the descriptor's storage class.
  if (!(pv->Flags & HV_IsComponent)) {
    uint32_t size = (aug.RtdFixedForm ? (uint32_t)RTD_FIXED_FORM_SIZE : (uint32_t)RTD_SIZE(n)) + 4;
    std::string name = std::string("p_rtd%") + (hilName(pv->Name) ? hilName(pv->Name) : "");
    agg = hilCreateVarInOwner(DT_DERIVED_TYPE, 0, size, vcls, name.c_str(), HilDictId(aug.RtdOwner), HilDictId()).raw();
    AVar(agg)->Flags = HV_IsReferenced | HV_IsDefined;
    pv = AVar(ptr);
    pv->CLASS = (uint8_t)vcls;
    hilSetOwner(HilDictId(ptr), HilDictId(agg), HilDictId());
    pv = AVar(ptr);
    pv->Offset = 0;
    pv->Flags |= HV_IsComponent;
    base = 4;
  } else {
    agg = pv->Owner;
    // A pointer that is already a component stays where it is. With the pointer at offset 16 the
    // descriptor starts at 20, and its Rank, at 8 within the descriptor, lands at 28.
    base = pv->Offset + 4;
  }
  HilVariable* av = AVar(agg);
  if (!av || (av->h.DictType != DT_DERIVED_TYPE && av->h.DictType != DT_COMMON)) return;
  uint32_t acls = av->CLASS;
  // A module's storage already holds the descriptor beside its pointer:
  // moving the descriptor's parts into it must not grow it (each move adds
  // the part's size to the block), or the module's own object would give
  // the block another size than the objects that use the module.
  bool module_block = (av->Flags & HV_IsModuleData) != 0;
  uint32_t block_size = av->h.DictSize;
  // An aggregate of the dummy or shadow class keeps no initial values in its parts. The test reads
  // the part's own class, so the new class must be assigned before this is called.
  auto strip = [](HilVariable* c) {
    if (c->CLASS == CLASS_DUMMY_ARG || c->CLASS == CLASS_SHADOW) {
      c->InitialValue = 0;
      c->Flags &= ~(HV_IsInitialized | HV_IsConst);
    }
  };
  // The head of the list is saved before the descriptor variable and its components are given a
  // new owner.
  uint32_t first_comp = AVar(var)->CharLength;
  HilVariable* vv = AVar(var);
  vv->CLASS = (uint8_t)acls;
  hilSetOwner(HilDictId(var), HilDictId(agg), HilDictId(ptr));
  vv = AVar(var);
  vv->Offset += base;
  vv->Flags |= HV_IsComponent;
  uint32_t after = var;
  for (uint32_t c = first_comp; c;) {
    // The next component is read before hilSetOwner, which links this one into the aggregate's
    // list and so changes its Next.
    uint32_t next = AVar(c)->Next;
    HilVariable* cv = AVar(c);
    cv->CLASS = (uint8_t)acls;
    cv->Offset += base;
    strip(cv);
    hilSetOwner(HilDictId(c), HilDictId(agg), HilDictId(after));
    after = c;
    c = next;
  }
  if (module_block) {
    // Puts the block's old size back and enlarges it only when the descriptor really ends beyond
    // it. A block of 100 with a descriptor ending at 80 stays 100.
    uint32_t end = AVar(var)->Offset + AVar(var)->h.DictSize;
    AVar(agg)->h.DictSize = end > block_size ? end : block_size;
  }
  // A pointer component of a variable on the stack: its descriptor there
  // cannot be initialised statically.
  if (acls == CLASS_AUTO) queue_auto_rtd(var);
}

// The emitters work on aug.CurRtd.
void SetRTDLowerBound(int k, uint32_t e) { emit(RtdBound(aug.CurRtd, k, 0), e); }
void SetRTDExtent(int k, uint32_t e) { emit(RtdBound(aug.CurRtd, k, 1), e); }
// A constant stride of 1, or none, leaves the multiplier as it is. A stride of 2 over 4-byte
// elements gives 8.
void SetRTDSectionMultiplier(int k, uint32_t e) {
  int known = 0;
  int32_t s = const_of(aug.SectionStride, &known);
  if (aug.SectionStride && !(known && s == 1))
    e = Mk2(OP_MUL, DT_LONG_INTEGER, e, hilCopyTextTree(HilTextId(aug.SectionStride)).raw());
  emit(RtdBound(aug.CurRtd, k, 2), e);
}
// Computes this dimension's multiplier from the multiplier and extent at k + 1, so the callers
// walk k downward. For A(3,5) with 4-byte elements, k = 1 holds multiplier 4 and extent 3, and k =
// 0 becomes 12.
void SetRTDMultiplier(int k) {
  uint32_t e = Mk2(OP_MUL, DT_LONG_INTEGER, RtdCompRef(RtdBound(aug.CurRtd, k + 1, 2), 0),
                   RtdCompRef(RtdBound(aug.CurRtd, k + 1, 1), 0));
  emit(RtdBound(aug.CurRtd, k, 2), e);
}
// Reads the Length component at run time, so the length has to be stored before this statement.
void SetRTDFirstMultiplier(int k) { emit(RtdBound(aug.CurRtd, k, 2), RtdCompRef(RtdField(aug.CurRtd, 5), 0)); }
void SetRTDLength() {
  uint32_t e = aug.RtdLengthExpr ? hilCopyTextTree(HilTextId(aug.RtdLengthExpr)).raw() : 0;
  // A length written as a LEN intrinsic is expanded by AugmentLen first, because the statement
  // made here is to hold the expanded form.
  if (AOpc(e) == OP_INTRINSIC) {
    HilProcDesc* pd = AProcDesc(AOp(e)[0]);
    if (pd && pd->FunctionCode == IF_F_LEN) {
      e = AugmentLen(e);
      if (!e) AUG_ERROR("Error010a - zero widthtxi \n");
    }
  }
  emit(RtdField(aug.CurRtd, 5), e);
}
// Adds lower bound times multiplier for one dimension, so both must be settled before the call.
// Constant pairs are folded, with unsigned arithmetic so that an overflow wraps, and a lower bound
// of 1 needs no multiplication.
void AddOriginTerm(int k) {
  uint32_t lb = RtdBound(aug.CurRtd, k, 0), mp = RtdBound(aug.CurRtd, k, 2);
  int kl = 0, km = 0;
  int32_t l = (int32_t)comp_init_value(lb, &kl);
  int32_t m = (int32_t)comp_init_value(mp, &km);
  if (kl && km) {
    add_origin(IntImm((int32_t)((uint32_t)l * (uint32_t)m)));
  } else if (kl && l == 1) {
    add_origin(imm_or_ref(mp));
  } else {
    add_origin(Mk2(OP_MUL, DT_LONG_INTEGER, imm_or_ref(lb), imm_or_ref(mp)));
  }
}
// A section's lower bound is 1, so its term is just the multiplier.
void AddSectionOriginTerm(int k) { add_origin(imm_or_ref(RtdBound(aug.CurRtd, k, 2))); }
// Stores the negated sum of the terms. For A(3,5) with 4-byte elements and unit lower bounds the
// terms are 12 and 4, and the origin is -16; adding 1 * 4 and 1 * 12 for A(1,1) leads back to
// offset 0.
void SetRTDOrigin(uint32_t rvo) {
  if (!rvo) return;
  int known = 0;
  int32_t v = const_of(aug.OriginSum, &known);
  // A constant can be an initial value only in a static component reached directly. On the stack
  // or behind an address it has to be stored by a statement.
  if (!aug.OriginSum || (known && !aug.RtdIndirect && AVar(rvo)->CLASS == CLASS_STATIC)) {
    SetRtdInitValue(rvo, aug.OriginSum ? (int32_t)(0u - (uint32_t)v) : 0, 4);
    return;
  }
  emit(rvo, Mk1(OP_NEG, DT_LONG_INTEGER, aug.OriginSum));
  // The origin is now set by that statement; a static value left beside
  // it would be read by a later section of this descriptor.
  if (HilVariable* v = AVar(rvo)) {
    v->InitialValue = 0;
    v->Flags &= ~(HV_IsInitialized | HV_IsConst);
  }
}

// Returns the entry's existing descriptor unless RtdReinit asks for it to be filled again;
// otherwise makes one and emits what is not constant. A new descriptor is not recorded in the
// entry here: SetRTDForAllocate, for one, stores the result itself.
uint32_t GetRTD(uint32_t e) {
  if (is_literal(e)) return MakeRTDforLiteral(e);
  HilVariable* v = AVar(e);
  if (!v) return 0;
  if (v->RTD && !AugDict(e)->RtdReinit) return v->RTD;
  HilArrayDesc* ad = AArrayDesc(e);
  int32_t n = ad && !aug.RtdFixedForm ? ad->Rank : 0;
  int known = 0;
  int32_t c = 0;
  // RelativeVO is read before MakeRTD runs, because MakeRTD zeroes it for an allocatable. The
  // value is used at the end only if the field is still set.
  if (ad && v->h.DictSize && n > 0) c = const_of(ad->RelativeVO, &known);
  aug.RtdLengthExpr = 0;
  uint32_t r = v->RTD ? v->RTD : MakeRTD(e, n, 0);
  v = AVar(e);
  if (!r) return 0;
  // The caller gets the descriptor without statements to fill it. CurRtd has not been changed yet,
  // so only RtdHostPointer needs resetting.
  if (!aug.RtdStaticInit || (v->CLASS == CLASS_SHADOW && !aug.RtdForShadow)) {
    aug.RtdHostPointer = 0;
    return r;
  }
  if (v->RTD) {
    // Made before: a run-time length is read from the entry again.
    aug.RtdLengthExpr = 0;
    if (n > 0) element_length(e);
  }
  uint32_t saved_rtd = aug.CurRtd;
  aug.CurRtd = r;
  if (aug.RtdLengthExpr) SetRTDLength();
  aug.OriginSum = 0;
  // The walk starts at the first dimension, k = n - 1, since the multipliers of the others build
  // on it.
  for (int k = n - 1; k >= 0; --k) {
    ad = AArrayDesc(e);
    HilBoundItem* b = bound_item(ad, k);
    if (!b) break;
    int kl = 0, ku = 0;
    uint32_t L = b->LowerBound;
    int32_t lv = const_of(L, &kl);
    if (kl && lv != 1) {
      SetRtdInitValue(RtdBound(r, k, 0), lv, 4);
    } else if (!kl && L) {
      SetRTDLowerBound(k, hilCopyTextTree(HilTextId(L)).raw());
    } else if (!L) {
      kl = 1;
      lv = 1;
    }
    ad = AArrayDesc(e);
    b = bound_item(ad, k);
    if (b->UpperBound) {
      uint32_t slot = b->UpperBound;
      // A nested rewrite: on the second stack, so that the items the
      // outer walk still holds stay for it, with its restart request.
      STACK* saved_stack = sc.CurStack;
      int32_t saved_changed = aug.TextChanged;
      sc.CurStack = aug.ExprStack2;
      uint32_t rr = AugmentExprSlot(&slot);
      sc.CurStack = saved_stack;
      aug.TextChanged = saved_changed;
      b = bound_item(AArrayDesc(e), k);
      b->UpperBound = rr ? rr : slot;
      uint32_t U = b->UpperBound;
      int32_t uv = const_of(U, &ku);
      if (kl && ku) {
        // Bounds -1:5 give 5 - (-1) + 1 = 7. Bounds 5:3 give -1, which is stored as 0.
        int32_t ex = uv - lv + 1;
        SetRtdInitValue(RtdBound(r, k, 1), ex < 0 ? 0 : ex, 4);
      } else {
        uint32_t uc = hilCopyTextTree(HilTextId(U)).raw();
        // With a lower bound of 1 the upper bound is itself the extent. Otherwise the extent is
        // computed as upper + (1 - lower).
        uint32_t ext = (kl && lv == 1)
                           ? uc
                           : Mk2(OP_ADD, DT_LONG_INTEGER, uc,
                                 Mk2(OP_SUB, DT_LONG_INTEGER, IntImm(1), hilCopyTextTree(HilTextId(L)).raw()));
        SetRTDExtent(k, clamp_extent(ext));
      }
    }
    b = bound_item(AArrayDesc(e), k);
    int km = 0;
    int32_t mv = const_of(b->Multiplier, &km);
    if (km) {
      SetRtdInitValue(RtdBound(r, k, 2), mv, 4);
    } else if (k == n - 1) {
      v = AVar(e);
      if (v->h.DictType == DT_FORTRAN_CHARACTER) {
        int kc = 0;
        int32_t cl = const_of(v->CharLength, &kc);
        if (kc)
          SetRtdInitValue(RtdBound(r, k, 2), cl, 4);
        else
          SetRTDFirstMultiplier(k);
      } else {
        int32_t sz = v->h.DictType < DT_LAST ? (int32_t)hilTypeSize[v->h.DictType] : 0;
        if (v->Flags & HV_IsPadded) sz *= 2;
        SetRtdInitValue(RtdBound(r, k, 2), sz, 4);
      }
    } else {
      SetRTDMultiplier(k);
    }
    AddOriginTerm(k);
  }
  if (n > 0 && !aug.RtdFixedForm) {
    uint32_t rvo = RtdField(r, 7);
    SetRTDOrigin(rvo);
    ad = AArrayDesc(e);
    if (ad && ad->RelativeVO && known) SetRtdInitValue(rvo, c, 4);
  }
  aug.RtdLengthExpr = 0;
  aug.CurRtd = saved_rtd;
  aug.RtdHostPointer = 0;
  return r;
}

// Fills the descriptor that lies at the address base, taking the shape from the operands of ref.
// While RtdIndirect is set, component references made through RtdCompRef go through that address.
uint32_t SetRTDForAllocate(uint32_t ref, uint32_t base) {
  HilText* t = hilText(ref);
  if (!t) return 0;
  int32_t n = t->TxResultRank < 0 ? 0 : t->TxResultRank;
  uint32_t e = AOp(ref)[0];
  HilVariable* v = AVar(e);
  if (!v) return 0;
  uint32_t r = v->RTD;
  if (!r) {
    // GetRTD has to run before RtdIndirect is set, or the statements it emits would store through
    // base as well.
    r = GetRTD(e);
    AVar(e)->RTD = r;
  }
  uint32_t saved_rtd = aug.CurRtd;
  aug.CurRtd = r;
  aug.RtdIndirect = 1;
  aug.RtdIndirectBase = base;
  aug.OriginSum = 0;
  bool subs = AOpc(ref) == OP_R_SUBSCRIPT || AOpc(ref) == OP_L_SUBSCRIPT;
  for (int k = n - 1; k >= 0; --k) {
    // In a subscript operator, operand 3 is the number of subscripts and the subscripts themselves
    // start at operand 4.
    uint32_t sec = subs && (uint32_t)k < AOp(ref)[3] ? AOp(ref)[4 + k] : 0;
    uint32_t ext = 0, start = 0;
    if (AOpc(sec) == OP_SECTION) {
      uint32_t* so = AOp(sec);
      start = so[1];
      // A section such as 0:9 without a ready extent gets its trip count, 10 here, with a stride
      // of 1 when none is given. A plain subscript is taken as the extent itself, with a lower
      // bound of 1.
      ext = so[0] ? hilCopyTextTree(HilTextId(so[0])).raw()
                  : hilTripCount(hilCopyTextTree(HilTextId(so[1])), hilCopyTextTree(HilTextId(so[2])),
                                 so[3] ? hilCopyTextTree(HilTextId(so[3])) : HilTextId(IntImm(1)))
                        .raw();
    } else if (sec) {
      start = 0;
      ext = hilCopyTextTree(HilTextId(sec)).raw();
    }
    SetRTDExtent(k, clamp_extent(ext));
    // The test asks whether there is a lower-bound expression, not what its value is, so an
    // explicit lower bound of 0 is kept.
    SetRTDLowerBound(k, start ? hilCopyTextTree(HilTextId(start)).raw() : IntImm(1));
    if (k == n - 1) {
      v = AVar(e);
      aug.RtdLengthExpr = 0;
      int32_t len;
      if (v->h.DictType == DT_FORTRAN_CHARACTER || v->h.DictType == DT_DERIVED_TYPE) {
        len = element_length(e);
      } else {
        len = v->h.DictType < DT_LAST ? (int32_t)hilTypeSize[v->h.DictType] : 0;
        // A padded object's elements take twice their size here too.
        if (v->Flags & HV_IsPadded) len *= 2;
      }
      // A constant length is turned into an immediate so that it takes the same path as a run-time
      // one. SetRTDLength must come before SetRTDFirstMultiplier, which loads the stored length.
      if (!aug.RtdLengthExpr) aug.RtdLengthExpr = IntImm(len);
      SetRTDLength();
      aug.RtdLengthExpr = 0;
      SetRTDFirstMultiplier(k);
    } else {
      SetRTDMultiplier(k);
    }
    AddOriginTerm(k);
  }
  if (n > 0) {
    uint32_t rank = RtdField(r, 6);
    // A descriptor that is not static has its rank stored by a statement, along with its bounds.
    if (rank && AVar(rank)->CLASS != CLASS_STATIC) emit(rank, IntImm(n));
    uint32_t rvo = RtdField(r, 7);
    if (rvo) {
      if (aug.OriginSum || AVar(rvo)->CLASS != CLASS_STATIC)
        emit(rvo, aug.OriginSum ? Mk1(OP_NEG, DT_LONG_INTEGER, aug.OriginSum) : IntImm(0));
      else
        SetRtdInitValue(rvo, 0, 4);
    }
  }
  // If these stayed set, component references for later descriptors would still go through this
  // address.
  aug.RtdIndirect = 0;
  aug.RtdIndirectBase = 0;
  aug.CurRtd = saved_rtd;
  return r;
}

// Expects a descriptor filled for unit lower bounds. Moving a bound from 1 to L adds (1 - L) *
// multiplier to the origin: with L = 0 and a multiplier of 4, an origin of -4 becomes 0, so the
// first element keeps its address.
void AdjustRTDLowerBounds(uint32_t e) {
  HilArrayDesc* ad = AArrayDesc(e);
  HilVariable* v = AVar(e);
  if (!ad || !v) return;
  uint32_t saved = aug.CurRtd;
  aug.CurRtd = v->RTD;
  for (int k = 0; k < ad->Rank; ++k) {
    ad = AArrayDesc(e);
    uint32_t L = hilBoundItems(ad)[k].LowerBound;
    int known = 0;
    int32_t lv = const_of(L, &known);
    if ((known && lv == 1) || !L) continue;
    SetRTDLowerBound(k, hilCopyTextTree(HilTextId(L)).raw());
    uint32_t rvo = RtdField(aug.CurRtd, 7);
    uint32_t term = Mk2(OP_MUL, DT_LONG_INTEGER,
                        Mk2(OP_SUB, DT_LONG_INTEGER, IntImm(1), hilCopyTextTree(HilTextId(L)).raw()),
                        RtdCompRef(RtdBound(aug.CurRtd, k, 2), 0));
    emit(rvo, Mk2(OP_ADD, DT_LONG_INTEGER, RtdCompRef(rvo, 0), term));
  }
  aug.CurRtd = saved;
}

// A lower bound known only at run time counts as not being 1, even if it may turn out to be. An
// entry without an array descriptor gives 0 too.
int HasUnitLowerBounds(uint32_t e) {
  HilArrayDesc* ad = AArrayDesc(e);
  HilVariable* v = AVar(e);
  if (!ad || !v) return 0;
  for (int k = 0; k < v->h.DictRank && k < ad->Rank; ++k) {
    int known = 0;
    int32_t lv = const_of(hilBoundItems(ad)[k].LowerBound, &known);
    if (!known || lv != 1) return 0;
  }
  return 1;
}

// The descriptor is not remembered for the literal, so each call makes a new one under the next
// number.
uint32_t MakeRTDforLiteral(uint32_t k) {
  HilDict* d = hilDict(k);
  if (!d) return 0;
  int32_t n = d->DictRank > 0 ? d->DictRank : 0;
  uint32_t s = d->DictSize;
  aug.RtdLengthExpr = 0;
  uint32_t r = MakeRTD(k, n, 0);
  uint32_t saved = aug.CurRtd;
  aug.CurRtd = r;
  if (aug.RtdLengthExpr) SetRTDLength();
  aug.RtdLengthExpr = 0;
  if (n > 0 && s > 0) {
    HilTextId size_text;
    int32_t b = ScGetArrayElemSize(HilDictId(k), &size_text);
    // A 12-byte constant with 4-byte elements gets extent 3, multiplier 4 and origin -4. The
    // origin matches the lower bound of 1 that MakeRTD gives to literals.
    if (b > 0) {
      SetRtdInitValue(RtdBound(r, 0, 1), (int32_t)s / b, 4);
      SetRtdInitValue(RtdBound(r, 0, 2), b, 4);
      SetRtdInitValue(RtdField(r, 7), -b, 4);
    }
  }
  aug.CurRtd = saved;
  return r;
}

// The descriptor is made once and then reused. The result is a reference to the descriptor
// variable, not the HIL entry that GetRTD returns. Bounds 1:0 with extent 0 describe an array
// without elements, and since they are constants MakeRTD can set them without statements.
uint32_t GetEmptyArrayRTD() {
  if (aug.EmptyArrayRtd) return aug.EmptyArrayRtd;
  uint32_t tmp = hilCreateTemp(DT_LONG_INTEGER, 1, 0, CLASS_STATIC, "misc").raw();
  hilSetOwner(HilDictId(tmp), HilDictId(aug.RtdOwner), HilDictId());
  HilDescId ad = hilCreateArrayDesc(0, 1);
  auto* a = reinterpret_cast<HilArrayDesc*>(hilDesc(ad.raw()));
  hilBoundItems(a)[0].LowerBound = IntImm(1);
  hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(ad.raw())))[0].UpperBound = IntImm(0);
  hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(ad.raw())))[0].Extent = IntImm(0);
  hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(ad.raw())))[0].Multiplier = IntImm(4);
  AVar(tmp)->Descriptor = ad.raw();
  uint32_t r = MakeRTD(tmp, 1, 0);
  AVar(tmp)->RTD = r;
  aug.EmptyArrayRtd = MkRef(OP_L_VAL, RtdBase(r), DT_LONG_INTEGER);
  return aug.EmptyArrayRtd;
}
