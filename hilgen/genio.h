// The I/O translation's shared state and builders: the per-statement I/O
// state, the INTEGER*4 blocks passed to the run-time library, the item
// calls and the format argument.
#pragma once
#include <cstdint>

#include "hilgen/genpriv.h"

// The per-statement I/O state (one statement is translated at a time).
struct IoState {
  HilTextId unit{}, iostat{}, rec{}, fmt{}, spec{};
  HilStmtId err{}, end{}, eor{};  // LABEL statements
  uint32_t flags = 0;
  int direction = 0;   // 0 READ, 1 WRITE
  int fmt_kind = 0;    // 0 unformatted, 1 list-directed, 2 namelist, 3 formatted
  bool has_rec = false, internal = false;
  int32_t fmt_node = 0;  // the node format errors are reported at
};
extern IoState io_state;

// An INTEGER*4 block temporary of n elements, and its address chain.
struct IoBlock {
  HilDictId var{};
  HilTextId chain{};
};
IoBlock IoBlockDesc(const char* base, int32_t n);
// Stores value in element i (from 1); the chain grows by the store.
// A null value stores 0, or (keep_empty) leaves the store's right side
// empty for Code Augmentation to fill.
void StoreIoElement(IoBlock& b, int32_t i, HilTextId value, bool keep_empty = false);
HilTextId NewIoComma(HilTextId store, HilTextId chain);

HilDictId IoStateVar(const char* name);
HilTextId HandleRVal();
// OP_ASSIGN of a call to the handle (which = 1) or the return code (0).
HilTextId IoResultAssign(HilTextId call, int which);
// An EVAL (SRC_KIND_F_ASSIGNMENT) of an expression.
HilStmtId IoEval(HilTextId expr);
// The ERR=, END= and EOR= branches on the last return code.
StmtList IoBranches();

// Items (genioitem.cpp).
StmtList IoListToHil(int32_t list);
HilTextId ItemByteCount(int32_t node, uint32_t* cls);
HilTextId ItemCharLength(int32_t node);
HilTextId NewLenCall(HilTextId item);
HilTextId NewSizeCall(HilTextId item);
HilTextId NewMul(HilTextId a, HilTextId b);
HilTextId NewAdd(HilTextId a, HilTextId b);
bool HasCall(HilTextId item);
// Whether a procedure other than an intrinsic function is called in item.
bool HasProcedureCall(HilTextId item);
bool HasSection(HilTextId item);
HilTextId NamelistTable(HilDictId group);
StmtList IolengthToHil(int32_t list, HilTextId* length);

// Formats (genfmt.cpp).
void FormatSpecToHil(int32_t node);
int FmtErrorCallback(int code, int item, int offset, int ch, int start, int d, int e);
