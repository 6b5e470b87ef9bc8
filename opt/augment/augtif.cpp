// Inquiry and transformational intrinsics: LBOUND, UBOUND, SIZE and SHAPE
// as loads of descriptor components, MERGE as a two-way IF, LEN as a size,
// and the run-time entry names of the array-valued intrinsics.
#include <initializer_list>
#include <string>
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
uint32_t bounds_base = 0;

uint32_t copy(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

uint32_t load(uint32_t comp) {
  if (bounds_base) return MkIndirect(OP_R_INDIRECT, comp, copy(bounds_base), DT_LONG_INTEGER);
  return MkRef(OP_R_VAL, comp, DT_LONG_INTEGER);
}
uint32_t address(uint32_t comp) {
  if (bounds_base) return MkIndirect(OP_L_INDIRECT, comp, copy(bounds_base), DT_LONG_INTEGER);
  return MkRef(OP_L_VAL, comp, DT_LONG_INTEGER);
}

uint32_t max0(uint32_t value) {
  uint32_t t = hilCreateText(2, OP_INTRINSIC).raw();
  uint32_t fn = FindIntrinsicFunctions(IF_F_MAX0).raw();
  uint32_t* o = AOp(t);
  o[0] = fn;
  o[3] = 2;
  o[4] = value;
  o[5] = IntImm(0);
  hilText(t)->TxResultType = DT_LONG_INTEGER;
  return t;
}

// value when the extent is positive, else `otherwise` (a dimension of
// extent 0 has the lower bound 1 and the upper bound 0).
uint32_t when_not_empty(uint32_t extent, uint32_t value, int32_t otherwise) {
  uint32_t t = hilCreateText(0, OP_CEXPR).raw();
  uint32_t* o = AOp(t);
  o[0] = Mk2(OP_GT, DT_LONG_LOGICAL, extent, IntImm(0));
  o = AOp(t);
  o[1] = value;
  o[2] = IntImm(otherwise);
  hilText(t)->TxResultType = DT_LONG_INTEGER;
  return t;
}

bool same_object(uint32_t a, uint32_t b) {
  if (!a || !b) return false;
  if (a == b) return true;
  HilVariable* va = AVar(a);
  HilVariable* vb = AVar(b);
  return (va && va->ShadowVar == b) || (vb && vb->ShadowVar == a);
}

// Whether the bound inquiry T about the array V is evaluated only to index
// an element of V itself: T reaches an index of an element reference (rank
// 0) to V through integer arithmetic alone.  An element of an array of
// extent 0 is never referenced, so there the bound needs no guard for that
// case: the descriptor's value serves (the loops over array sections that
// the Scalarizer makes index each array so, once per element).
bool indexes_own_element(uint32_t t, uint32_t v) {
  uint32_t cur = t;
  for (int depth = 0; depth < 64; ++depth) {
    AugTextInfo* ti = AugText(cur);
    uint32_t p = ti ? ti->Parent : 0;
    if (!p || !hilText(p)) return false;
    uint32_t op = AOpc(p);
    switch (op) {
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_NEG:
      case OP_PAREN:
        if (hilText(p)->TxResultType != DT_LONG_INTEGER || hilText(p)->TxResultRank != 0) return false;
        cur = p;
        continue;
      case OP_L_SUBSCRIPT:
      case OP_R_SUBSCRIPT: {
        const uint32_t* o = AOp(p);
        uint32_t pos = ti->OperandPos;
        if (hilText(p)->TxResultRank != 0 || pos < 4 || pos >= 4 + o[3]) return false;
        return same_object(o[0], v);
      }
      default:
        return false;
    }
  }
  return false;
}

uint32_t ensure_rtd(uint32_t w, uint32_t host) {
  HilVariable* v = AVar(w);
  if (!v) return 0;
  if (!v->RTD) {
    aug.RtdHostPointer = host;
    uint32_t r = GetRTD(w);
    AVar(w)->RTD = r;
  }
  return AVar(w)->RTD;
}

int32_t rtd_rank(uint32_t r, uint32_t w) {
  uint32_t rk = RtdField(r, 6);
  HilVariable* v = AVar(rk);
  if (v && v->InitialValue) return GetIntFromInit(v->InitialValue);
  return AVar(w) ? AVar(w)->h.DictRank : 0;
}

// The integer shadow variable through which a descriptor component is
// loaded at a computed address: the Scalarizer's, else one made for the
// unit.
uint32_t shadow_int_var() {
  if (sc.ShadowInt && AOpc(sc.ShadowInt.raw())) return AOp(sc.ShadowInt.raw())[0];
  if (!aug.ShadowIntVar) {
    aug.ShadowIntVar = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_SHADOW, "misc").raw();
    hilSetOwner(HilDictId(aug.ShadowIntVar), HilDictId(aug.RtdOwner), HilDictId());
  }
  return aug.ShadowIntVar;
}

uint32_t MakeSizeProduct(uint32_t t, uint32_t w, uint32_t host) {
  uint32_t r = ensure_rtd(w, host);
  uint32_t product = 0;
  int32_t n = AVar(w) ? AVar(w)->h.DictRank : 0;
  for (int i = 0; i < n; ++i) {
    uint32_t term = max0(load(RtdBound(r, i, 1)));
    product = product ? Mk2(OP_MUL, DT_LONG_INTEGER, term, product) : term;
  }
  if (!product) product = IntImm(1);
  return ReplaceInParent(t, product);
}
// The extent of each section subscript of the reference r to the variable
// w, in the order of its subscripts (the last dimension first); a bound
// the subscript leaves out is the variable's own, from its descriptor.
// None when the descriptor has no such dimension.
std::vector<uint32_t> section_extents(uint32_t r, uint32_t w) {
  std::vector<uint32_t> out;
  uint32_t rtd = 0;
  int32_t rank = 0;
  for (uint32_t k = 0; k < AOp(r)[3]; ++k) {
    uint32_t sec = AOp(r)[4 + k];
    if (AOpc(sec) != OP_SECTION) continue;
    const uint32_t* o = AOp(sec);
    if (o[0]) {
      out.push_back(max0(copy(o[0])));
      continue;
    }
    uint32_t lo = copy(o[1]), hi = copy(o[2]);
    if (!lo || !hi) {
      if (!rtd) {
        rtd = ensure_rtd(w, 0);
        rank = rtd_rank(rtd, w);
      }
      // Subscripts are held as the descriptor's dimensions are, the
      // last dimension first.
      int32_t p = (int32_t)k;
      if (!rtd || p >= rank) return {};
      uint32_t lb = load(RtdBound(rtd, p, 0));
      if (!lo) lo = lb;
      if (!hi)
        hi = Mk2(OP_SUB, DT_LONG_INTEGER, Mk2(OP_ADD, DT_LONG_INTEGER, load(RtdBound(rtd, p, 1)), copy(lb)),
                 IntImm(1));
    }
    HilTextId n = hilTripCount(HilTextId(lo), HilTextId(hi), HilTextId(o[3] ? copy(o[3]) : IntImm(1)));
    out.push_back(max0(n.raw()));
  }
  return out;
}
}  // namespace

const char* MakeTifEntryName(uint32_t code, uint32_t type) {
  const char* sfx = "";
  switch (type) {
#define AUG_TIF_SUFFIX(DT, S) \
  case DT_##DT:               \
    sfx = S;                  \
    break;
#include "opt/augment/augtifsfx.def"
#undef AUG_TIF_SUFFIX
    default:
      break;
  }
  static std::string name;
  switch (code) {
#define AUG_TIF(IF, C)              \
  case IF_F_##IF:                   \
    name = std::string("_qv") + C + sfx; \
    return name.c_str();
#define AUG_TIF_FIXED(IF, N) \
  case IF_F_##IF:            \
    return N;
#include "opt/augment/augtif.def"
#undef AUG_TIF
#undef AUG_TIF_FIXED
    default:
      return "";
  }
}

uint32_t AugmentBoundsTif(uint32_t t) {
  HilProcDesc* pd = AProcDesc(AOp(t)[0]);
  uint32_t code = pd ? pd->FunctionCode : 0;
  enum { LB, UB, SZ } kind = code == IF_F_LBOUND ? LB : code == IF_F_UBOUND ? UB : SZ;
  uint32_t nargs = AOp(t)[3];
  uint32_t array = nargs > 0 ? AOp(t)[4] : 0;
  uint32_t dim = nargs > 1 ? AOp(t)[5] : 0;
  // An array value computed into a temporary may come wrapped as passed
  // by reference: the temporary is what is inquired of.
  while (array && AOpc(array) == OP_L_TEMP && AOp(array)[0] && hilText(AOp(array)[0])->TxResultRank > 0) {
    array = AOp(array)[0];
    AOp(t)[4] = array;
  }
  uint32_t op = AOpc(array);
  bool subscript = op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT;
  bool indirect = op == OP_L_INDIRECT || op == OP_R_INDIRECT;
  if (!(op == OP_L_VAL || op == OP_R_VAL || subscript || indirect)) {
    AUG_ERROR("Invalid 1st arg of BOUNDs TIF\n");
    return 0;
  }
  uint32_t v = AOp(array)[0];
  HilVariable* vv = AVar(v);
  if (!vv) return 0;
  uint32_t w = v, host = 0;
  bool pointer = vv->h.DictType == DT_POINTER && vv->ShadowVar;
  if (pointer) {
    host = v;
    w = vv->ShadowVar;
  }
  aug.RtdHostPointer = host;
  bounds_base = 0;
  bool component = vv->Flags & HV_IsComponent;
  if (component) {
    uint32_t ptr = AOp(array)[1];
    if (subscript && AOpc(ptr) == OP_R_INDIRECT)
      bounds_base = AOp(ptr)[1];
    else if (indirect)
      bounds_base = pointer ? ptr : (AOpc(ptr) == OP_R_INDIRECT ? AOp(ptr)[1] : 0);
    // An element's pointer component whose target is the array (t(i)%p):
    // the element holds the descriptor.  Not so for a component of the
    // structure such a pointer points to (t(i)%q%p), whose descriptor is
    // in that structure, reached through the pointer's value.
    HilVariable* pv = (subscript || indirect) && ptr && (AOpc(ptr) == OP_R_SUBSCRIPT || AOpc(ptr) == OP_L_SUBSCRIPT)
                          ? AVar(AOp(ptr)[0])
                          : nullptr;
    bool own_target = !pv || pv->h.DictType != DT_POINTER || !pv->ShadowVar || vv->Owner != pv->ShadowVar;
    if (uint32_t e = (subscript || indirect) && own_target ? AugElementRecordBase(ptr) : 0) bounds_base = e;
    // The pointer component of an element named itself (t(i)%p as the
    // Scalarizer writes the bounds of its loops over the target).
    if (uint32_t e = subscript && pointer && !ptr ? AugElementRecordBase(array) : 0) bounds_base = e;
  }
  uint32_t result;
  // SIZE of a section of a variable (where the Scalarizer left the inquiry,
  // as in an implied DO's bound): its subscripts' extents, not the
  // variable's.
  if (kind == SZ && subscript && !component && !pointer && hilText(array)->TxResultRank > 0) {
    std::vector<uint32_t> ext = section_extents(array, w);
    int known_dim = 0;
    int32_t d = 0;
    if (dim) {
      uint32_t dv = dim;
      if (AOpc(dv) == OP_L_TEMP || AOpc(dv) == OP_R_TEMP) dv = AOp(dv)[0];
      if (AOpc(dv) == OP_IMMEDIATE) d = (int32_t)AOp(dv)[0], known_dim = 1;
      else if ((AOpc(dv) == OP_R_VAL || AOpc(dv) == OP_L_VAL) && hilDict(AOp(dv)[0]) &&
               hilDict(AOp(dv)[0])->DictKind == DICT_KIND_LITERAL)
        d = ScLiteralValue(HilDictId(AOp(dv)[0])), known_dim = 1;
    }
    if ((int32_t)ext.size() == hilText(array)->TxResultRank && (!dim || (known_dim && d >= 1 && d <= (int32_t)ext.size()))) {
      uint32_t value = 0;
      if (dim) {
        value = ext[ext.size() - (size_t)d];
      } else {
        for (uint32_t e : ext) value = value ? Mk2(OP_MUL, DT_LONG_INTEGER, value, e) : e;
      }
      bounds_base = 0;
      return ReplaceInParent(t, value);
    }
  }
  if (kind == SZ && !dim) {
    result = MakeSizeProduct(t, w, host);
    bounds_base = 0;
    return result;
  }
  uint32_t dim_val = dim;
  if (AOpc(dim_val) == OP_L_TEMP || AOpc(dim_val) == OP_R_TEMP) dim_val = AOp(dim_val)[0];
  int known = 0;
  int32_t d = 0;
  if (AOpc(dim_val) == OP_IMMEDIATE) {
    d = (int32_t)AOp(dim_val)[0];
    known = 1;
  } else if ((AOpc(dim_val) == OP_R_VAL || AOpc(dim_val) == OP_L_VAL) && hilDict(AOp(dim_val)[0]) &&
             hilDict(AOp(dim_val)[0])->DictKind == DICT_KIND_LITERAL) {
    d = ScLiteralValue(HilDictId(AOp(dim_val)[0]));
    known = 1;
  }
  if (!dim) {
    // LBOUND or UBOUND without DIM: of a rank-1 array it is its only
    // dimension; other ranks are expanded per dimension before this.
    if (AVar(w) && AVar(w)->h.DictRank == 1) {
      d = 1;
      known = 1;
    } else {
      AUG_ERROR("LBOUND or UBOUND without DIM of an array of rank %d\n", AVar(w) ? (int)AVar(w)->h.DictRank : 0);
      bounds_base = 0;
      return 0;
    }
  }
  uint32_t value;
  if (known) {
    uint32_t r = ensure_rtd(w, host);
    int32_t rank = rtd_rank(r, w);
    int k = rank - d;
    uint32_t lb = RtdBound(r, k, 0), ex = RtdBound(r, k, 1);
    bool guarded = kind == SZ || subscript || indirect || component || !indexes_own_element(t, v);
    if (!guarded)
      value = kind == LB ? load(lb)
                         : Mk2(OP_SUB, DT_LONG_INTEGER, Mk2(OP_ADD, DT_LONG_INTEGER, load(ex), load(lb)), IntImm(1));
    else if (kind == LB)
      value = when_not_empty(load(ex), load(lb), 1);
    else if (kind == SZ)
      value = load(ex);
    else
      value = when_not_empty(load(ex), Mk2(OP_SUB, DT_LONG_INTEGER, Mk2(OP_ADD, DT_LONG_INTEGER, load(ex), load(lb)),
                                           IntImm(1)),
                             0);
  } else {
    uint32_t r;
    if (pointer)
      r = ensure_rtd(w, host);
    else if (op == OP_L_VAL || op == OP_R_VAL)
      r = ensure_rtd(w, 0);
    else
      r = CreateRTDforArraySections(array);
    int32_t rank = rtd_rank(r, w);
    uint32_t sh = shadow_int_var();
    auto at = [&](int which) {
      uint32_t a = address(RtdBound(r, 0, which));
      uint32_t dv = hilChangeTxSide(HilTextId(copy(dim)), 2).raw();
      uint32_t off = Mk2(OP_MUL, DT_LONG_INTEGER, Mk2(OP_SUB, DT_LONG_INTEGER, IntImm(rank), dv),
                         MkRef(OP_R_VAL, MakeIntLiteral(12), DT_LONG_INTEGER));
      return MkIndirect(OP_R_INDIRECT, sh, Mk2(OP_ADD, DT_LONG_INTEGER, a, off), DT_LONG_INTEGER);
    };
    if (kind == LB)
      value = when_not_empty(at(1), at(0), 1);
    else if (kind == SZ)
      value = at(1);
    else
      value = when_not_empty(at(1), Mk2(OP_SUB, DT_LONG_INTEGER, Mk2(OP_ADD, DT_LONG_INTEGER, at(1), at(0)), IntImm(1)), 0);
  }
  if (kind == SZ || (kind == UB && subscript)) value = max0(value);
  bounds_base = 0;
  return ReplaceInParent(t, value);
}

uint32_t AugmentLen(uint32_t t) {
  uint32_t x = AOp(t)[3] ? AOp(t)[4] : 0;
  if (!x) return 0;
  HilTextId size_text;
  int32_t n = ScGetExprDataSize(HilTextId(x), hilText(x)->TxResultType, &size_text);
  uint32_t value = size_text ? size_text.raw() : IntImm(n < 0 ? 0 : n);
  return ReplaceInParent(t, value);
}

uint32_t AugmentMerge(uint32_t t) {
  uint32_t n = AOp(t)[3];
  if (n < 3) return 0;
  uint32_t ts = hilChangeTxSide(HilTextId(AOp(t)[4]), 2).raw();
  uint32_t fs = hilChangeTxSide(HilTextId(AOp(t)[5]), 2).raw();
  uint32_t mask = AOp(t)[6];
  uint32_t type = hilText(t)->TxResultType;
  AugTextInfo* ti = AugText(t);
  uint32_t parent = ti ? ti->Parent : 0;
  // A CHARACTER or derived-type value as the whole right side is stored
  // straight into the left side.
  bool character = (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) && AOpc(parent) == OP_ASSIGN;
  uint32_t target = 0;
  if (character) {
    target = AOp(parent)[0];
  } else if (type == DT_DERIVED_TYPE) {
    // Used in place (an I/O item, an actual argument): a temporary of the
    // sources' type.
    HilTextId size_text;
    int32_t size = ScGetExprDataSize(HilTextId(ts), type, &size_text);
    // The type's descriptor from the variable either source names (a
    // structure constructor's value sequence ends with its temporary).
    uint32_t tdef = 0;
    for (uint32_t x : {ts, fs}) {
      while (x && AOpc(x) == OP_COMMA) x = AOp(x)[1];
      uint32_t op = x ? AOpc(x) : 0;
      if (tdef || !(op == OP_R_VAL || op == OP_L_VAL || op == OP_R_SUBSCRIPT || op == OP_L_SUBSCRIPT ||
                    op == OP_R_INDIRECT || op == OP_L_INDIRECT))
        continue;
      HilVariable* sv = AVar(AOp(x)[0]);
      HilDesc* d = sv ? hilDesc(sv->Descriptor) : nullptr;
      if (d && d->DESC_KIND == DESC_KIND_TYPEDEF) tdef = sv->Descriptor;
      else if (d && d->DESC_KIND == DESC_KIND_ARRAY) tdef = reinterpret_cast<HilArrayDesc*>(d)->Typedef;
    }
    if (size <= 0) size = ScGetExprDataSize(HilTextId(fs), type, &size_text);
    if (size <= 0 || !tdef) {
      AUG_ERROR("MERGE of derived-type values of a size not known here, used in place, is not augmented in this "
                "compiler");
      return 0;
    }
    uint32_t v = hilCreateTemp(type, 0, (uint32_t)size, CLASS_AUTO, "misc").raw();
    hilSetOwner(HilDictId(v), HilDictId(aug.RtdOwner), HilDictId());
    AVar(v)->Descriptor = tdef;
    target = MkRef(OP_L_VAL, v, type);
  } else if (type == DT_FORTRAN_CHARACTER) {
    // A CHARACTER value used in place (an I/O item, an operand): a
    // temporary of the sources' length.
    HilTextId size_text;
    int32_t len = ScGetExprDataSize(HilTextId(ts), type, &size_text);
    if (len > 0) {
      uint32_t v = hilCreateTemp(type, 0, (uint32_t)len, CLASS_AUTO, "misc").raw();
      hilSetOwner(HilDictId(v), HilDictId(aug.RtdOwner), HilDictId());
      target = MkRef(OP_L_VAL, v, type);
    } else {
      // A length known only at run time has no temporary here yet: one
      // character would cut every value, so the unit fails instead.
      AUG_ERROR("MERGE of CHARACTER values whose length is known only at run time, used in place, is not augmented "
                "in this compiler");
      return 0;
    }
  } else {
    target = ScNewScalarTemp(type).raw();
  }
  if (!target) {
    uint32_t v = hilCreateTemp(type, 0, type < DT_LAST ? hilTypeSize[type] : 4, CLASS_AUTO, "misc").raw();
    hilSetOwner(HilDictId(v), HilDictId(aug.RtdOwner), HilDictId());
    target = MkRef(OP_L_VAL, v, type);
  }
  uint32_t yes = MkAssignStmt(copy(target), ts, type);
  uint32_t no = MkAssignStmt(copy(target), fs, type);
  uint32_t f = hilCreateFlowStmt(SRC_KIND_F_IF_LOGICAL, HilTextId(mask), 1).raw();
  auto* fl = reinterpret_cast<HilFlowStmt*>(hilStmt(f));
  fl->Flags |= HF_IS_STRUCTURED;
  hilFlowCases(fl)[0].CHOICE_KIND = CHOICE_KIND_EQ;
  hilFlowCases(fl)[0].TargetStmt = yes;
  fl->DefaultStmt = no;
  for (uint32_t s : {yes, no}) {
    uint32_t x = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, HilStmtId(f)).raw();
    hilLinkStmts(HilStmtId(s), HilStmtId(x));
  }
  AugInsertShort(f);
  uint32_t r = hilChangeTxOpCode(HilTextId(copy(target)), OP_R_VAL).raw();
  uint32_t result = ReplaceInParent(t, r);
  if (character) DeleteCurrStmt();
  return result;
}

namespace {
uint32_t arg(uint32_t t, uint32_t i) { return i < AOp(t)[3] ? AOp(t)[4 + i] : 0; }

void left_form(uint32_t t, uint32_t i) {
  uint32_t a = arg(t, i);
  if (a) AOp(t)[4 + i] = hilChangeTxSide(HilTextId(a), 1).raw();
}

uint32_t size_sym(int which) {
  static const char* const names[4] = {"_qvalsz", "_qvsmsz", "_qvmmsz", "_qvtfsz"};
  if (!aug.SizeSyms[which]) aug.SizeSyms[which] = AugFuncSym(names[which]);
  return aug.SizeSyms[which];
}

// The size routine is a subroutine: its call leaves no value.
uint32_t size_call(int which, std::initializer_list<uint32_t> args) {
  std::vector<uint32_t> a;
  for (uint32_t x : args) a.push_back(x);
  return hilCreateEvalStmt(SRC_KIND_F_CALL, HilTextId(MkCall(size_sym(which), DT_NULL, (int)a.size(), a.data()))).raw();
}

uint32_t r_form(uint32_t t) {
  if (AOpc(t) == OP_L_VAL) hilText(t)->OpCode = OP_R_VAL;
  return t;
}

bool result_is_temp(uint32_t t) {
  uint32_t a0 = arg(t, 0);
  HilVariable* v = a0 ? AVar(AOp(a0)[0]) : nullptr;
  return v && (v->Flags & HV_IsCompilerTemp);
}
}  // namespace

void PassByTemp(uint32_t t, uint32_t pos, uint32_t a) {
  if (!a) return;
  uint32_t op = AOpc(a);
  // A value already in a temporary goes by that temporary's address: a
  // second one would pass the address of the first.
  if (op == OP_L_VAL || op == OP_L_INDIRECT || op == OP_L_SUBSCRIPT || op == OP_L_SUBSTRING || op == OP_L_TEMP) return;
  uint32_t tmp = Mk1(OP_L_TEMP, hilText(a)->TxResultType, a);
  AOp(t)[pos] = tmp;
  if (AugTextInfo* i = AugText(tmp)) {
    i->Parent = t;
    i->OperandPos = pos;
  }
}

void AugmentTifCall(uint32_t t) {
  HilProcDesc* pd = AProcDesc(AOp(t)[0]);
  uint32_t code = pd ? pd->FunctionCode : 0;
  auto by_ref = [&](uint32_t i) { PassByTemp(t, 4 + i, arg(t, i)); };
  switch (code) {
    case IF_F_ALL:
    case IF_F_ANY:
    case IF_F_COUNT:
      left_form(t, 2);
      if (result_is_temp(t))
        AugInsertShort(size_call(0, {copy(arg(t, 1)), copy(arg(t, 4)), r_form(copy(arg(t, 3)))}));
      by_ref(3);
      break;
    case IF_F_CSHIFT:
      by_ref(3);
      by_ref(4);
      left_form(t, 2);
      break;
    case IF_F_EOSHIFT:
      by_ref(5);
      by_ref(3);
      by_ref(4);
      left_form(t, 2);
      break;
    case IF_F_MATMUL:
      left_form(t, 2);
      left_form(t, 3);
      if (result_is_temp(t)) AugInsertShort(size_call(2, {copy(arg(t, 1)), copy(arg(t, 4)), copy(arg(t, 5))}));
      break;
    case IF_F_MAXVAL:
    case IF_F_MINVAL:
    case IF_F_PRODUCT:
    case IF_F_SUM:
      left_form(t, 2);
      left_form(t, 4);
      if (result_is_temp(t))
        AugInsertShort(size_call(1, {copy(arg(t, 1)), copy(arg(t, 5)), r_form(copy(arg(t, 3))), copy(arg(t, 7))}));
      by_ref(3);
      break;
    case IF_F_SPREAD: {
      // SOURCE goes by address.  The result's own storage is never pointed
      // at SOURCE: the run time writes the copies there, and an allocatable
      // or pointer result so redirected would overwrite SOURCE itself.
      if (arg(t, 0) && arg(t, 2)) left_form(t, 2);
      by_ref(3);
      by_ref(4);
      break;
    }
    case IF_F_TRANSFER: {
      left_form(t, 2);
      left_form(t, 3);
      by_ref(0);
      by_ref(2);
      by_ref(3);
      uint32_t a4 = arg(t, 4);
      if (!(AOpc(a4) == OP_IMMEDIATE && AOp(a4)[0] == 0)) by_ref(4);
      uint32_t a0 = arg(t, 0);
      while (AOpc(a0) == OP_L_TEMP) a0 = AOp(a0)[0];
      HilArrayDesc* ad = a0 ? AArrayDesc(AOp(a0)[0]) : nullptr;
      // A result that a stacked temporary holds is sized from the call
      // before its storage is taken; a variable (a function's own result,
      // a dummy) already has its storage.
      HilVariable* rv = a0 ? AVar(AOp(a0)[0]) : nullptr;
      if (ad && (ad->Flags & HD_REQUIRES_RTD) && rv && rv->CLASS == CLASS_STACKED) {
        uint32_t at = aug.LastStackStmt;
        if (!at) {
          AUG_ERROR("Error in transfer in amtif\n");
          break;
        }
        uint32_t s = size_call(3, {copy(arg(t, 1)), copy(arg(t, 5)), copy(arg(t, 6)), copy(arg(t, 4))});
        uint32_t prev = hilStmt(at)->StPrev;
        if (prev) hilLinkStmts(HilStmtId(prev), HilStmtId(s));
        hilLinkStmts(HilStmtId(s), HilStmtId(at));
      }
      break;
    }
    default:
      return;
  }
  // The run-time entries take every argument at its place: a scalar passed
  // without a descriptor has 0 in its descriptor's slot (an empty operand
  // would be left out of the call and move the later descriptors down).
  if (code == IF_F_TRANSFER) return;
  for (uint32_t i = 0; i < AOp(t)[3]; ++i)
    if (!AOp(t)[4 + i]) AOp(t)[4 + i] = copy(AugIntZero());
}
