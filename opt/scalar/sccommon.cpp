// Small HIL helpers of the Scalarizer: references, folded integer
// arithmetic, intrinsic calls, and the parent links of the text side table.
#include "hil/hildict.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"
#include "support/interr.h"

// References and calls keep their symbol in operand 0 and their counted operands from index 4, a
// layout that the builders and the tree walks here share. ScSetParent and ScRefreshLinks record in
// the side table where each text hangs, and ScReplaceInParent relies on that record, so the links
// must be current before a text is exchanged. New trees are built from copies, because a text has
// room for one parent and slot. A construct that cannot be lowered ends in ScNotHandled, which
// marks the unit as failed in the shared state sc.
HilArrayDesc* ScArrayDesc(HilDictId v) {
  HilVariable* var = hilVar(v.raw());
  if (!var || var->h.DictKind != DICT_KIND_VARIABLE) return nullptr;
  auto* d = reinterpret_cast<HilArrayDesc*>(hilDesc(var->Descriptor));
  return d && d->h.DESC_KIND == DESC_KIND_ARRAY ? d : nullptr;
}

HilTextId ScRef(uint32_t op, HilDictId v, uint32_t type) {
  HilTextId t = hilCreateText(0, op);
  ScO(t)[0] = v.raw();
  ScT(t)->TxResultType = (uint8_t)type;
  return t;
}

HilTextId ScCopy(HilTextId t) { return t ? hilCopyTextTree(t) : HilTextId(); }

HilTextId ScBin(uint32_t op, HilTextId a, HilTextId b) { return hilCreateBinary(op, DT_LONG_INTEGER, a, b); }

// A result of 0 means nothing by itself: a null text and an unknown value give it too, so the
// caller must test known. Immediates are read directly, and GetIntVal decides for other texts.
int32_t ScConst(HilTextId t, int* known) {
  *known = 0;
  HilText* x = hilText(t.raw());
  if (!x) return 0;
  if (x->OpCode == OP_IMMEDIATE) {
    *known = 1;
    return (int32_t)hilTxOpnds(x)[0];
  }
  return GetIntVal(t, known);
}

HilDictId ScIntrinsic(uint32_t code) { return FindIntrinsicFunctions(code); }

// Only the name is compared, so storage shared under another name has to be tested separately.
bool ScMentions(HilTextId t, uint32_t var) {
  if (!t) return false;
  uint32_t op = ScOp(t);
  if ((op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(t) || op == OP_L_INDIRECT || op == OP_R_INDIRECT) &&
      ScO(t)[0] == var)
    return true;
  uint32_t n = hilTxNumOpnds(t);
  // The operand kind is checked first because other operands hold plain numbers, which could equal
  // a text's index by chance.
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && ScMentions(HilTextId(ScO(t)[i]), var)) return true;
  return false;
}

HilTextId ScIntrinsicCall(uint32_t code, uint32_t type, const HilTextId* args, uint32_t n) {
  HilDictId fn = ScIntrinsic(code);
  HilTextId t = hilCreateText(n, OP_INTRINSIC);
  ScO(t)[0] = fn.raw();
  for (uint32_t i = 0; i < n; ++i) ScO(t)[4 + i] = args[i].raw();
  ScT(t)->TxResultType = (uint8_t)type;
  return t;
}

uint32_t ScCountedStart(HilTextId t) { return (uint32_t)hilOpTable[ScOp(t)].NumFixedOpnds; }

// A child without a side table entry is skipped silently. The slot is kept in 16 bits.
void ScSetParent(HilTextId child, HilTextId parent, uint32_t slot) {
  if (SC_TEXT_SIDE* e = ScTextSide(child)) {
    e->Parent = parent.raw();
    e->Slot = (uint16_t)slot;
  }
}

bool ScReplaceInParent(HilTextId old, HilTextId nw) {
  SC_TEXT_SIDE* e = ScTextSide(old);
  // A root has no parent to patch; the caller gets false and must install the new text itself.
  if (!e || !e->Parent) return false;
  HilTextId p(e->Parent);
  uint32_t slot = e->Slot;
  // The recorded slot may be out of date after the tree was changed. Unless it still holds the old
  // text nothing is written, so an unrelated operand is not overwritten.
  if (ScO(p)[slot] != old.raw()) return false;
  ScO(p)[slot] = nw.raw();
  ScSetParent(nw, p, slot);
  return true;
}

namespace {
// The link of t itself is not touched, so a subtree keeps its place in the tree above. A text
// reachable from two parents ends with the link visited last.
void refresh(HilTextId t) {
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId c(ScO(t)[i]);
    if (!c) continue;
    ScSetParent(c, t, i);
    refresh(c);
  }
}
}  // namespace

void ScRefreshLinks(HilTextId root) {
  if (root) refresh(root);
}

// The list also holds the inquiries LBOUND, UBOUND, SIZE and SHAPE. Elemental intrinsics such as
// MERGE give false.
bool ScIsTransformational(HilTextId t) {
  if (ScOp(t) != OP_INTRINSIC) return false;
  switch (ScGetIntrinsicId(t)) {
    case IF_F_ALL: case IF_F_ANY: case IF_F_COUNT: case IF_F_CSHIFT: case IF_F_DOT_PRODUCT:
    case IF_F_EOSHIFT: case IF_F_LBOUND: case IF_F_MATMUL: case IF_F_MAXLOC: case IF_F_MAXVAL:
    case IF_F_MINLOC: case IF_F_MINVAL: case IF_F_PACK: case IF_F_PRODUCT: case IF_F_RESHAPE:
    case IF_F_SHAPE: case IF_F_SIZE: case IF_F_SPREAD: case IF_F_SUM: case IF_F_TRANSFER:
    case IF_F_TRANSPOSE: case IF_F_UBOUND: case IF_F_UNPACK:
      return true;
    default:
      return false;
  }
}

// Stopping the walk is left to the caller, and the dispatcher calls ScAbandon right after this.
void ScNotHandled(const char* what) {
  ++sc_not_handled;
  // The statement stays as it is, which later passes cannot compile
  // correctly: the unit fails rather than getting wrong code.
  sc.Status = 12;
  internal_check_report("scdriver", __LINE__, "Scalarizer: %s is not scalarized in this compiler\n", what);
}

// Every section runs from 1 to its extent with step 1, so T must have lower bounds of 1. Extents 5
// and 3 give T(1:5:1, 1:3:1), with 5 and 3 also stored as the sections' trip counts in operand 0.
HilTextId ScWholeRef(HilTextId T, const HilTextId* ext, int32_t r, uint32_t op) {
  HilTextId ref = hilCreateText((uint32_t)r, op);
  ScO(ref)[0] = ScO(T)[0];
  ScT(ref)->TxResultType = ScT(T)->TxResultType;
  ScT(ref)->TxResultRank = (int8_t)r;
  for (int32_t i = 0; i < r; ++i) {
    HilTextId s = hilCreateText(0, OP_SECTION);
    ScO(s)[0] = ScCopy(ext[i]).raw();
    ScO(s)[1] = ScCopy(sc.ImmOneInt).raw();
    ScO(s)[2] = ScCopy(ext[i]).raw();
    ScO(s)[3] = ScCopy(sc.ImmOneInt).raw();
    ScO(ref)[4 + i] = s.raw();
  }
  ScRefreshLinks(ref);
  return ref;
}

// The type descriptor of a derived-type value's variable, or 0.
uint32_t ScTypedefOf(HilDictId var) {
  HilVariable* x = hilVar(var.raw());
  HilDesc* d = x ? hilDesc(x->Descriptor) : nullptr;
  if (!d) return 0;
  // A scalar's descriptor is the typedef itself, so its index is the answer; an array's descriptor
  // names the element type instead.
  if (d->DESC_KIND == DESC_KIND_TYPEDEF) return x->Descriptor;
  if (d->DESC_KIND == DESC_KIND_ARRAY) return reinterpret_cast<HilArrayDesc*>(d)->Typedef;
  return 0;
}

uint32_t ScTypedefOfExpr(HilTextId e) {
  // The value of a comma is its second operand, while a temporary or parentheses wrap theirs in
  // operand 0. The loop peels any nesting of these down to the text that carries the type.
  while (e && (ScOp(e) == OP_COMMA || ScOp(e) == OP_L_TEMP || ScOp(e) == OP_PAREN))
    e = HilTextId(ScO(e)[ScOp(e) == OP_COMMA ? 1 : 0]);
  if (!e) return 0;
  uint32_t op = ScOp(e);
  if (op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(e) || op == OP_L_INDIRECT || op == OP_R_INDIRECT)
    return ScTypedefOf(HilDictId(ScO(e)[0]));
  if (op == OP_CALL) {
    HilVariable* fn = hilVar(ScO(e)[0]);
    return fn && fn->ShadowVar ? ScTypedefOf(HilDictId(fn->ShadowVar)) : 0;
  }
  return 0;
}

// An intrinsic counts only once its side table entry is marked LibCall, so that must be settled
// before this is asked.
bool ScPassesByReference(HilTextId P) {
  if (ScOp(P) == OP_CALL) return true;
  SC_TEXT_SIDE* e = ScOp(P) == OP_INTRINSIC ? ScTextSide(P) : nullptr;
  return e && e->LibCall;
}
