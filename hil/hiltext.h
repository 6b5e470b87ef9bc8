// Text items of the current unit, the expression walks and the tree
// operations.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// A stack of operand-slot addresses.
struct TX_STACK {
  // Index of the newest entry, -1 when empty.
  int32_t Top;
  // Capacity in entries, not bytes.
  int32_t Size;
  uint32_t** Data;
};

// `count` is ignored for opcodes without counted operands.
HilTextId hilCreateText(uint32_t count, uint32_t opcode);
uint32_t hilTxNumOpnds(HilTextId t);
uint32_t hilTxOpndKind(HilTextId t, int32_t i);

void TxStackCreate(TX_STACK* s);
void TxStackPush(TX_STACK* s, uint32_t* slot);
uint32_t* TxStackPop(TX_STACK* s);
uint32_t* TxStackTop(TX_STACK* s);
bool TxStackIsEmpty(const TX_STACK* s);
void TxStackClear(TX_STACK* s);
void TxStackFree(TX_STACK* s);
uint32_t TxPushChildren(HilTextId t);
void TxPopChildren(HilTextId t);

// Call Next until it returns null, or Break when leaving early; otherwise entries stay on the
// shared stack and disturb an enclosing walk.
HilTextId TxPreorderFirst(uint32_t* slot);
HilTextId TxPreorderNext();
void TxPreorderSkipChildren();
void TxPreorderReplace(HilTextId t);
void TxPreorderBreak();
HilTextId TxPostorderFirst(uint32_t* slot);
HilTextId TxPostorderNext();
void TxPostorderBreak();
void TxSetCurrent(HilTextId t);

using HilCopyCallback = void (*)(HilTextId old_item, HilTextId new_item);
HilTextId hilCopyTextTree(HilTextId t);
HilTextId hilCopyTextTreeCb(HilTextId t, HilCopyCallback cb);
// Two null trees are equal.
int hilTxEqual(HilTextId a, HilTextId b);
int hilTxIsSameRef(HilTextId l, HilTextId r);
// Returns 0 with *known cleared when there is no constant, so test `known`, not the value.
int32_t GetIntVal(HilTextId t, int* known);
HilTextId hilChangeTxOpCode(HilTextId t, uint32_t opcode);
HilTextId hilChangeTxSide(HilTextId t, int mode);
// -1 means unknown.
int32_t hilResultSize(HilTextId t);
