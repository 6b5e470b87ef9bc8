// Text items: the constructor, operand kinds, the slot stack, the pre-order
// and post-order walks, copies, equality, integer values, opcode and side
// changes and result sizes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hiltext.h"
#include "support/interr.h"
#include "support/qrlstor.h"

namespace {
// Creates text items and walks, copies, compares and evaluates the trees they form, guided by the
// operand layout in hilOpTable. Both walks share TxStack and keep addresses of operand slots
// rather than item indexes, so a visited item can be replaced in its parent. Null entries mark
// where a walk begins, which lets one walk run inside another as long as the inner one is finished
// or broken off first.
HilText* tx(uint32_t i) { return hilText(i); }
// CountOpndPos is one-based and 0 means no counted operands, so a value of 4 puts the count in
// operand 3.
uint32_t count_of(const HilText* t) {
  const HilOpRow& r = hilOpTable[t->OpCode];
  return r.CountOpndPos ? hilTxOpnds(const_cast<HilText*>(t))[r.CountOpndPos - 1] : 0;
}
// Whether operand i of an item is a text operand.
bool is_text_opnd(const HilText* t, uint32_t i) {
  const HilOpRow& r = hilOpTable[t->OpCode];
  // The range is inclusive at both ends. Operands beyond the fixed ones are the counted ones, and
  // those are text.
  if ((int32_t)i < r.NumFixedOpnds) return (int32_t)i >= r.FirstTextOpnd && (int32_t)i <= r.LastTextOpnd;
  return true;
}
}  // namespace

// The item takes 4 bytes plus 4 per operand: 4 fixed and 2 counted operands need 28. The type
// starts as a scalar long integer, so callers wanting another type must set it, and they must fill
// the operands other than the count.
HilTextId hilCreateText(uint32_t count, uint32_t opcode) {
  const HilOpRow& r = hilOpTable[opcode];
  uint32_t n = (uint32_t)r.NumFixedOpnds + (r.CountOpndPos ? count : 0);
  uint32_t i = hilAlloc(4 + 4 * n, HIL_TABLE_TX);
  HilText* t = tx(i);
  t->OpCode = (uint16_t)opcode;
  t->TxResultType = DT_LONG_INTEGER;
  t->TxResultRank = 0;
  if (r.CountOpndPos) hilTxOpnds(t)[r.CountOpndPos - 1] = count;
  return HilTextId(i);
}

uint32_t hilTxNumOpnds(HilTextId id) {
  HilText* t = tx(id.raw());
  if (!t) return 0;
  return (uint32_t)hilOpTable[t->OpCode].NumFixedOpnds + count_of(t);
}

// Gives 0 for a missing item or an index out of range. Counted operands have no entry in the kind
// table and are reported as text indexes.
uint32_t hilTxOpndKind(HilTextId id, int32_t i) {
  HilText* t = tx(id.raw());
  if (!t || i < 0 || (uint32_t)i >= hilTxNumOpnds(id)) return 0;
  const HilOpRow& r = hilOpTable[t->OpCode];
  if (i < r.NumFixedOpnds) return r.OpndKind[i];
  return DATA_TYPE_TX_INDEX;
}

void TxStackCreate(TX_STACK* s) {
  s->Top = -1;
  s->Size = 100;
  s->Data = static_cast<uint32_t**>(QRL_CALLOC(100 * sizeof(uint32_t*), LT_COMPILATION, "INDEX"));
  if (!s->Data) HIL_REPORT("hiltextc", "TxStackCreate: Unable to obtain space for Data");
}

// Doubles the storage when full, so the 101st entry grows it from 100 to 200. Data may move, so no
// address into it may be kept across a push.
void TxStackPush(TX_STACK* s, uint32_t* slot) {
  s->Top += 1;
  if (s->Top >= s->Size) {
    s->Size *= 2;
    s->Data = static_cast<uint32_t**>(
        QRL_REALLOC(s->Data, (uint32_t)(s->Size * sizeof(uint32_t*)), LT_COMPILATION, "INDEX *"));
  }
  s->Data[s->Top] = slot;
}

uint32_t* TxStackPop(TX_STACK* s) {
  if (s->Top < 0) {
    printf("TxStack Error: Unable to pop empty stack\n");
    return nullptr;
  }
  return s->Data[s->Top--];
}

uint32_t* TxStackTop(TX_STACK* s) {
  if (s->Top < 0) {
    printf("TxStack Error: Unable to read empty stack\n");
    return nullptr;
  }
  return s->Data[s->Top];
}

bool TxStackIsEmpty(const TX_STACK* s) { return s->Top < 0; }
// Keeps the storage for reuse.
void TxStackClear(TX_STACK* s) { s->Top = -1; }

// Leaves a capacity of 0, which doubling cannot raise, so TxStackCreate must run again before the
// next push.
void TxStackFree(TX_STACK* s) {
  QRL_FREE(s->Data);
  s->Data = nullptr;
  s->Size = 0;
  s->Top = -1;
}

namespace {
// Pushes from the last operand to the first, so that the first is popped, and visited, first. Null
// operands are left out.
uint32_t push_children(TX_STACK* s, uint32_t id) {
  HilText* t = tx(id);
  if (!t) return 0;
  uint32_t n = (uint32_t)hilOpTable[t->OpCode].NumFixedOpnds + count_of(t);
  uint32_t pushed = 0;
  uint32_t* ops = hilTxOpnds(t);
  for (uint32_t i = n; i-- > 0;)
    if (is_text_opnd(t, i) && ops[i]) {
      TxStackPush(s, &ops[i]);
      ++pushed;
    }
  return pushed;
}
// Must count by the same test that push_children uses, because TxPopChildren removes this many
// entries.
uint32_t text_children(uint32_t id) {
  HilText* t = tx(id);
  if (!t) return 0;
  uint32_t n = (uint32_t)hilOpTable[t->OpCode].NumFixedOpnds + count_of(t);
  uint32_t c = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (is_text_opnd(t, i) && hilTxOpnds(t)[i]) ++c;
  return c;
}
}  // namespace

uint32_t TxPushChildren(HilTextId t) { return push_children(&TxStack, t.raw()); }

// Counts the item's present children, so its operands must not have gained or lost text items
// since they were pushed.
void TxPopChildren(HilTextId t) {
  int32_t n = (int32_t)text_children(t.raw());
  if (TxStack.Top + 1 < n) {
    printf("TxPopChildren Error: Not enough entries on stack\n");
    return;
  }
  TxStack.Top -= n;
}

// Leaves a null marker, then the children, then the current slot on top. Every step of the
// pre-order walk keeps this arrangement, and the skip and replace calls depend on it.
HilTextId TxPreorderFirst(uint32_t* slot) {
  if (!slot || !*slot) return HilTextId();
  TxStackPush(&TxStack, nullptr);
  TxPushChildren(HilTextId(*slot));
  TxStackPush(&TxStack, slot);
  return HilTextId(*slot);
}

// Drops the current slot; the one beneath is its first child or, for a leaf, the next pending
// item. For an item with leaf operands a and b the order is item, a, b. Reaching the marker
// consumes it and ends the walk.
HilTextId TxPreorderNext() {
  if (TxStackIsEmpty(&TxStack)) {
    HIL_REPORT("hiltextc", "TxPreorderNext: Unexpected emtpy stack");
    return HilTextId();
  }
  TxStackPop(&TxStack);
  uint32_t* slot = TxStackPop(&TxStack);
  if (!slot) return HilTextId();
  TxPushChildren(HilTextId(*slot));
  TxStackPush(&TxStack, slot);
  return HilTextId(*slot);
}

// The slot on top hides the children, so it is lifted off and put back. The item stays current and
// the next step goes to what follows its subtree.
void TxPreorderSkipChildren() {
  uint32_t* slot = TxStackPop(&TxStack);
  if (slot) TxPopChildren(HilTextId(*slot));
  TxStackPush(&TxStack, slot);
}

// Stores the new item in the parent and exchanges the pending children. The walk continues with
// the children of the new item, which is not visited itself.
void TxPreorderReplace(HilTextId t) {
  uint32_t* slot = TxStackPop(&TxStack);
  if (!slot) return;
  uint32_t old = *slot;
  *slot = t.raw();
  TxPopChildren(HilTextId(old));
  TxPushChildren(t);
  TxStackPush(&TxStack, slot);
}

// Pops through this walk's marker and leaves an enclosing walk's entries as they were.
void TxPreorderBreak() {
  for (;;) {
    if (TxStackIsEmpty(&TxStack)) {
      HIL_REPORT("hiltextc", "TxPreorderBreak: Unexpected emtpy stack");
      return;
    }
    if (!TxStackPop(&TxStack)) return;
  }
}

namespace {
// From the slot on top: a marker and the children, down to a leaf; then
// the leaf's marker is taken off again.
void descend() {
  for (;;) {
    // Read before the push, which may move Data.
    uint32_t* top = TxStack.Data[TxStack.Top];
    TxStackPush(&TxStack, nullptr);
    if (push_children(&TxStack, *top) == 0) break;
  }
  TxStackPop(&TxStack);
}
}  // namespace

// The two markers at the bottom tell the end of the walk from the single marker between a parent
// and its children.
HilTextId TxPostorderFirst(uint32_t* slot) {
  if (!slot || !*slot) return HilTextId();
  TxStackPush(&TxStack, nullptr);
  TxStackPush(&TxStack, nullptr);
  TxStackPush(&TxStack, slot);
  descend();
  return HilTextId(*TxStack.Data[TxStack.Top]);
}

// For a root with leaves a and b the stack is marker, marker, root, marker, b, a, and a is
// current. Removing a exposes b, which is visited next. Removing b exposes the inner marker, so
// the root's children are done and the root follows. Removing the root exposes both end markers,
// and the walk returns null.
HilTextId TxPostorderNext() {
  if (TxStackIsEmpty(&TxStack)) {
    HIL_REPORT("hiltextc", "TxPostorderNext: Unexpected emtpy stack");
    return HilTextId();
  }
  TxStackPop(&TxStack);
  // A slot here is a sibling still to do, so its own children must come first.
  if (TxStack.Top >= 0 && TxStack.Data[TxStack.Top]) {
    descend();
    return HilTextId(*TxStack.Data[TxStack.Top]);
  }
  TxStackPop(&TxStack);
  if (TxStack.Top >= 0 && TxStack.Data[TxStack.Top] && *TxStack.Data[TxStack.Top])
    return HilTextId(*TxStack.Data[TxStack.Top]);
  TxStackPop(&TxStack);
  return HilTextId();
}

void TxPostorderBreak() {
  for (;;) {
    if (TxStackIsEmpty(&TxStack)) {
      HIL_REPORT("hiltextc", "TxPostorderBreak: Unexpected emtpy stack");
      return;
    }
    if (!TxStackPop(&TxStack)) {
      if (TxStackIsEmpty(&TxStack)) {
        HIL_REPORT("hiltextc", "TxPostorderBreak: Unexpected emtpy stack");
        return;
      }
      // A single marker has a parent slot beneath it and belongs to an inner level; two in a row
      // are the start of this walk, and both are removed.
      if (!TxStack.Data[TxStack.Top]) {
        TxStackPop(&TxStack);
        return;
      }
    }
  }
}

// Writes through the current slot without touching pending entries. That suits post-order, where
// the children are already done; in pre-order the old item's children would still be visited,
// which TxPreorderReplace avoids.
void TxSetCurrent(HilTextId t) {
  if (TxStack.Top >= 0 && TxStack.Data[TxStack.Top]) *TxStack.Data[TxStack.Top] = t.raw();
}

HilTextId hilCopyTextTreeCb(HilTextId root, HilCopyCallback cb) {
  if (!root) return HilTextId();
  // The slots still to fill, on one heap stack that every copy shares (a
  // callback may copy in turn: each copy pops what it pushed).  A stack of
  // lifetime pieces per copy would stay allocated until the end of the
  // compilation, since pieces are never given back one by one.
  static std::vector<uint32_t*> pending;
  // Entries below this depth belong to copies still in progress further out.
  size_t base = pending.size();
  uint32_t result = 0;
  pending.push_back(&result);
  // Walking from a local slot means the copy needs no parent of the root and leaves the source as
  // it is.
  uint32_t slot = root.raw();
  for (HilTextId s = TxPreorderFirst(&slot); s; s = TxPreorderNext()) {
    HilText* st = tx(s.raw());
    HilTextId n = hilCreateText(count_of(st), st->OpCode);
    st = tx(s.raw());
    HilText* nt = tx(n.raw());
    nt->TxResultType = st->TxResultType;
    nt->TxResultRank = st->TxResultRank;
    // The walk reaches source items in the same order in which their target slots come off this
    // stack. That holds because the loop below pushes in reverse and skips null operands, just as
    // push_children does.
    uint32_t* target = pending.back();
    pending.pop_back();
    *target = n.raw();
    uint32_t cnt = (uint32_t)hilOpTable[st->OpCode].NumFixedOpnds + count_of(st);
    for (uint32_t i = cnt; i-- > 0;) {
      uint32_t v = hilTxOpnds(st)[i];
      if (!is_text_opnd(st, i))
        hilTxOpnds(nt)[i] = v;
      else if (v)
        pending.push_back(&hilTxOpnds(nt)[i]);
    }
    // At this point the new item has its type and plain operands, but its text children are not
    // yet copied.
    if (cb) cb(s, n);
  }
  pending.resize(base);
  return HilTextId(result);
}

HilTextId hilCopyTextTree(HilTextId t) { return hilCopyTextTreeCb(t, nullptr); }

// Compares structure, not mathematical value: a + b and b + a differ. The exception is a reference
// to an integer literal against an immediate, so a literal 5 equals an immediate 5 even if their
// types differ.
int hilTxEqual(HilTextId a, HilTextId b) {
  if (a == b) return 1;
  if (!a || !b) return 0;
  HilText* ta = tx(a.raw());
  HilText* tb = tx(b.raw());
  if ((ta->OpCode == OP_R_VAL && tb->OpCode == OP_IMMEDIATE) ||
      (ta->OpCode == OP_IMMEDIATE && tb->OpCode == OP_R_VAL)) {
    int ka = 0, kb = 0;
    int32_t va = GetIntVal(a, &ka), vb = GetIntVal(b, &kb);
    return ka && kb && va == vb;
  }
  if (ta->OpCode != tb->OpCode || ta->TxResultType != tb->TxResultType || ta->TxResultRank != tb->TxResultRank)
    return 0;
  // The loop takes its length from the first item, so the counts must agree before it runs.
  if (hilOpTable[ta->OpCode].CountOpndPos && count_of(ta) != count_of(tb)) return 0;
  uint32_t n = hilTxNumOpnds(a);
  bool scratch = ta->OpCode == OP_L_SUBSCRIPT || ta->OpCode == OP_R_SUBSCRIPT || ta->OpCode == OP_CALL ||
                 ta->OpCode == OP_INTRINSIC;
  for (uint32_t i = n; i-- > 0;) {
    // For these opcodes operand 2 does not take part in the comparison.
    if (scratch && i == 2) continue;
    uint32_t x = hilTxOpnds(ta)[i], y = hilTxOpnds(tb)[i];
    if (is_text_opnd(ta, i)) {
      if (!hilTxEqual(HilTextId(x), HilTextId(y))) return 0;
    } else if (x != y) {
      return 0;
    }
  }
  return 1;
}

// Tells whether a left-side reference and a right-side one name the same place. hilTxEqual cannot
// answer this, since the two sides have different opcodes.
int hilTxIsSameRef(HilTextId l, HilTextId r) {
  HilText* tl = tx(l.raw());
  HilText* tr = tx(r.raw());
  if (!tl || !tr) return 0;
  uint32_t* lo = hilTxOpnds(tl);
  uint32_t* ro = hilTxOpnds(tr);
  if (tl->OpCode == OP_L_VAL) return tr->OpCode == OP_R_VAL && lo[0] == ro[0];
  if (tl->OpCode != OP_L_SUBSCRIPT || tr->OpCode != OP_R_SUBSCRIPT || lo[0] != ro[0]) return 0;
  if (!hilTxEqual(HilTextId(lo[1]), HilTextId(ro[1]))) return 0;
  uint32_t n = lo[3];
  // The right side may have more subscripts than the left; with 2 against 3, just the first two
  // are compared.
  if (ro[3] < n) return 0;
  for (uint32_t i = 0; i < n; ++i)
    if (!hilTxEqual(HilTextId(lo[4 + i]), HilTextId(ro[4 + i]))) return 0;
  return 1;
}

// Finds the constant value of an integer item, looking through temporaries, parentheses and
// negation. Non-integer result types and anything not constant leave *known at 0.
int32_t GetIntVal(HilTextId id, int* known) {
  *known = 0;
  HilText* t = tx(id.raw());
  if (!t) return 0;
  uint8_t rt = t->TxResultType;
  if (rt != DT_BYTE_INTEGER && rt != DT_SHORT_INTEGER && rt != DT_LONG_INTEGER && rt != DT_EXTENDED_INTEGER) return 0;
  uint32_t* ops = hilTxOpnds(t);
  switch (t->OpCode) {
    case OP_IMMEDIATE: *known = 1; return (int32_t)ops[0];
    case OP_L_VAL:
    case OP_R_VAL: {
      HilDict* d = hilDict(ops[0]);
      if (!d || d->DictKind != DICT_KIND_LITERAL) return 0;
      const uint8_t* v = hilLitValue(reinterpret_cast<HilLiteral*>(d));
      // Literal bytes are read lowest first, independent of the host's byte order: 01 02 00 00
      // gives 1 + 2 * 256 = 513. Two-byte values are sign-extended, so FE FF gives -2.
      switch (d->DictSize) {
        case 4: *known = 1; return (int32_t)((uint32_t)v[0] | (uint32_t)v[1] << 8 | (uint32_t)v[2] << 16 | (uint32_t)v[3] << 24);
        case 2: *known = 1; return (int16_t)(v[0] | v[1] << 8);
        // A byte FF is -1 as a byte integer but 255 for other one-byte types.
        case 1: *known = 1; return d->DictType == DT_BYTE_INTEGER ? (int32_t)(int8_t)v[0] : (int32_t)v[0];
        case 8: {
          // An 8-byte integer is known when its value fits 32 bits.
          int64_t x = 0;
          for (int k = 7; k >= 0; --k) x = (int64_t)((uint64_t)x << 8 | v[k]);
          if (x < INT32_MIN || x > INT32_MAX) return 0;
          *known = 1;
          return (int32_t)x;
        }
      }
      HIL_REPORT("hiltextc", "GetIntVal:  #2.");
      return 0;
    }
    case OP_L_TEMP:
    case OP_R_TEMP:
    case OP_PAREN: return GetIntVal(HilTextId(ops[0]), known);
    // Negated as unsigned because negating the smallest 32-bit integer would overflow; here it
    // wraps to itself.
    case OP_NEG: return (int32_t)(0u - (uint32_t)GetIntVal(HilTextId(ops[0]), known));
  }
  return 0;
}

// Rewrites the item in place, so an opcode with more fixed operands than the old one is reported
// and refused. Operands, type and rank stay as they were.
HilTextId hilChangeTxOpCode(HilTextId id, uint32_t op) {
  HilText* t = tx(id.raw());
  if (!t || t->OpCode == op) return id;
  if (hilOpTable[op].NumFixedOpnds > hilOpTable[t->OpCode].NumFixedOpnds) {
    HIL_REPORT("hiltextc", "hilChangeTxOpCode: Text item too small for new OpCode");
    return id;
  }
  t->OpCode = (uint16_t)op;
  return id;
}

HilTextId hilChangeTxSide(HilTextId id, int mode) {
  HilText* t = tx(id.raw());
  if (!t) return HilTextId();
  uint16_t op = t->OpCode;
  bool pair = op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT ||
              op == OP_L_INDIRECT || op == OP_R_INDIRECT || op == OP_L_TEMP || op == OP_R_TEMP ||
              op == OP_L_SUBSTRING || op == OP_R_SUBSTRING;
  if (!pair) return id;
  // In each pair the L_ form has the even code.
  uint16_t l = op & ~1u, r = op | 1u;
  // Mode 1 forces the left form, 2 the right, and other values switch sides. Opcodes outside the
  // listed pairs have already been returned unchanged.
  if (mode == 1)
    t->OpCode = l;
  else if (mode == 2)
    t->OpCode = r;
  else
    t->OpCode = op == l ? r : l;
  return id;
}

// Size of the item's result, or -1 when it is not known at compile time.
int32_t hilResultSize(HilTextId id) {
  HilText* t = tx(id.raw());
  if (!t) return -1;
  uint32_t* ops = hilTxOpnds(t);
  switch (t->OpCode) {
    case OP_L_VAL:
    case OP_R_VAL:
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: {
      HilDict* d = hilDict(ops[0]);
      if (!d) return -1;
      // A character variable's size comes from its length expression, and is known when that is
      // constant.
      if (d->DictKind == DICT_KIND_VARIABLE && d->DictType == DT_FORTRAN_CHARACTER) {
        int known = 0;
        int32_t v = GetIntVal(HilTextId(reinterpret_cast<HilVariable*>(d)->CharLength), &known);
        return known ? v : -1;
      }
      return (int32_t)d->DictSize;
    }
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT: {
      HilDict* d = hilDict(ops[0]);
      if (!d || d->DictKind != DICT_KIND_VARIABLE || d->DictRank <= 0) {
        HIL_REPORT("hiltextc", "hilResultSize: Invalid Dict entry in SUBSCRIPT operator");
        return -1;
      }
      HilDesc* de = hilDesc(reinterpret_cast<HilVariable*>(d)->Descriptor);
      if (!de || de->DESC_KIND != DESC_KIND_ARRAY) {
        HIL_REPORT("hiltextc", "hilResultSize: Invalid Descripor in SUBSCRIPT operator");
        return -1;
      }
      auto* ad = reinterpret_cast<HilArrayDesc*>(de);
      if (ad->Rank <= 0) return -1;
      int known = 0;
      // The element size is the Multiplier of the last bound item, so an array whose multiplier
      // there is not constant gives -1.
      int32_t v = GetIntVal(HilTextId(hilBoundItems(ad)[ad->Rank - 1].Multiplier), &known);
      return known ? v : -1;
    }
    case OP_L_TEMP:
    case OP_R_TEMP: return hilResultSize(HilTextId(ops[0]));
    case OP_ASSIGN:
      if (t->TxResultType == DT_FORTRAN_CHARACTER) return hilResultSize(HilTextId(ops[0]));
      break;
    case OP_CONCAT: {
      int32_t a = hilResultSize(HilTextId(ops[0]));
      int32_t b = hilResultSize(HilTextId(ops[1]));
      // Lengths 3 and 5 give 8. An unknown side must be caught before adding, or -1 and 5 would
      // pass for 4.
      return a < 0 || b < 0 ? -1 : a + b;
    }
  }
  return t->TxResultType < DT_LAST ? (int32_t)hilTypeSize[t->TxResultType] : -1;
}
