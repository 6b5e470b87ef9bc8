// Code Augmentation's driver: the state of one run over a HIL unit, the side
// tables, the constants of the unit, the builders and the insertion rules
// that every part of the pass shares.
#include "opt/augment/augment.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"
#include "hil/scutil.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
#include "support/trace.h"

namespace {
template <class T>
T* side(HilParallelTable* t, uint32_t i, int table) {
  if (!t || !i || i > (uint32_t)hilComP->Tables[table].MaxIndex) return nullptr;
  return static_cast<T*>(t->Base) + i;
}
}  // namespace

// Entries made after a table grew start as zeros (the parallel tables grow
// with their HIL tables); the pointers are re-read at every use.
AugStmtInfo* AugStmt(uint32_t s) { return side<AugStmtInfo>(aug.StmtTable, s, HIL_TABLE_ST); }
AugTextInfo* AugText(uint32_t t) { return side<AugTextInfo>(aug.TextTable, t, HIL_TABLE_TX); }
AugDictInfo* AugDict(uint32_t d) { return side<AugDictInfo>(aug.DictTable, d, HIL_TABLE_DI); }

HilArrayDesc* AArrayDesc(uint32_t d) {
  HilVariable* v = AVar(d);
  if (!v) return nullptr;
  HilDesc* de = hilDesc(v->Descriptor);
  return de && de->DESC_KIND == DESC_KIND_ARRAY ? reinterpret_cast<HilArrayDesc*>(de) : nullptr;
}
HilProcDesc* AProcDesc(uint32_t d) {
  HilVariable* v = AVar(d);
  if (!v) return nullptr;
  HilDesc* de = hilDesc(v->Descriptor);
  return de && de->DESC_KIND == DESC_KIND_PROCEDURE ? reinterpret_cast<HilProcDesc*>(de) : nullptr;
}

uint32_t CharProcResult(uint32_t d) {
  HilProcDesc* pd = AProcDesc(d);
  if (!pd || !(pd->Flags & HP_IS_FUNCTION)) return 0;
  uint32_t r = AVar(d)->ShadowVar;
  HilVariable* rv = AVar(r);
  return rv && rv->h.DictType == DT_FORTRAN_CHARACTER && rv->h.DictRank == 0 ? r : 0;
}

void AugInternalError(const char* file, int line, const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  internal_check_report(file, line, "%s", text);
  // What was not lowered cannot become correct code: the unit fails.
  aug.AugmentResult = 12;
}

uint32_t MkRef(uint32_t op, uint32_t var, uint32_t type) {
  uint32_t t = hilCreateText(0, op).raw();
  AOp(t)[0] = var;
  hilText(t)->TxResultType = (uint8_t)type;
  return t;
}
uint32_t MkIndirect(uint32_t op, uint32_t var, uint32_t ptr, uint32_t type) {
  uint32_t t = MkRef(op, var, type);
  AOp(t)[1] = ptr;
  return t;
}
uint32_t Mk2(uint32_t op, uint32_t type, uint32_t a, uint32_t b) {
  uint32_t t = hilCreateText(0, op).raw();
  AOp(t)[0] = a;
  AOp(t)[1] = b;
  hilText(t)->TxResultType = (uint8_t)type;
  return t;
}
uint32_t Mk1(uint32_t op, uint32_t type, uint32_t a) {
  uint32_t t = hilCreateText(0, op).raw();
  AOp(t)[0] = a;
  hilText(t)->TxResultType = (uint8_t)type;
  return t;
}
uint32_t MkAssignStmt(uint32_t lhs, uint32_t rhs, uint32_t type) {
  return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(Mk2(OP_ASSIGN, type, lhs, rhs))).raw();
}
uint32_t MkCall(uint32_t fn, uint32_t type, int n, const uint32_t* args) {
  uint32_t t = hilCreateText((uint32_t)n, OP_CALL).raw();
  uint32_t* o = AOp(t);
  o[0] = fn;
  o[3] = (uint32_t)n;
  for (int i = 0; i < n; ++i) o[4 + i] = args[i];
  hilText(t)->TxResultType = (uint8_t)type;
  return t;
}
uint32_t IntImm(int32_t v) { return ScNewImmediate(v, DT_LONG_INTEGER).raw(); }

uint32_t ByteLiteral(uint8_t value, const char* name) {
  return hilCreateLiteral(DT_UNSIGNED_BYTE_INTEGER, 1, hilCreateName(name), &value).raw();
}

uint32_t MakeIntLiteral(int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
  return hilCreateLiteral(DT_LONG_INTEGER, 4, hilCreateName(text), b).raw();
}

namespace {
// Inserts each statement of the list that starts at s, in order.
template <class F>
void each_of_list(uint32_t s, F put) {
  while (s) {
    HilStmt* p = hilStmt(s);
    uint32_t next = p->StNext;
    p->StNext = p->StPrev = 0;
    put(s);
    s = next;
  }
}
}  // namespace

void AugInsertShort(uint32_t s) {
  each_of_list(s, [](uint32_t one) { ScPlaceStmt(HilStmtId(one)); });
}

void AugInsertFull(uint32_t s) {
  each_of_list(s, [](uint32_t one) {
    if (aug.AugInsertPoint) {
      HilStmt* at = hilStmt(aug.AugInsertPoint);
      uint32_t next = at->StNext;
      hilLinkStmts(HilStmtId(aug.AugInsertPoint), HilStmtId(one));
      if (next) hilLinkStmts(HilStmtId(one), HilStmtId(next));
      aug.AugInsertPoint = one;
    } else {
      ScPlaceStmt(HilStmtId(one));
    }
  });
}

// The unit's literal 1 and its five Flags literals are made at their first
// use, so that a unit that needs none keeps its literal table as it was.
uint32_t AugLiteralOne() {
  if (!aug.LiteralOne) aug.LiteralOne = MakeIntLiteral(1);
  return aug.LiteralOne;
}

uint32_t AugIntZero() {
  if (!aug.IntZero) aug.IntZero = IntImm(0);
  return aug.IntZero;
}

uint32_t AugFlagLiteral(AugFlag which) {
  static const struct {
    uint8_t value;
    const char* name;
  } rows[] = {{0x80, "IsAllocated"},
              {0x40, "IsAssociated"},
              {0xBF, "NotAssociated"},
              {0x20, "OKtoDeallocate"},
              {0xDF, "NotOKtoDeallocate"}};
  uint32_t* slots[] = {&aug.FlagIsAllocated, &aug.FlagIsAssociated, &aug.FlagNotAssociated, &aug.FlagOKtoDeallocate,
                       &aug.FlagNotOKtoDeallocate};
  uint32_t& slot = *slots[which];
  if (!slot) slot = ByteLiteral(rows[which].value, rows[which].name);
  return slot;
}

int AugmentUnit() {
  // Step 1 and 4: the whole state starts afresh for every unit.
  memset(&aug, 0, sizeof aug);
  aug.StmtCounter = 1;
  ClearPrologueOrders(false);
  if (TraceC()) listing_printf("Code Augmentation entered \n");
  aug.ExprStack1 = StackCreate(120, 4, LT_ASTI);
  aug.ExprStack2 = StackCreate(120, 4, LT_ASTI);
  aug.EnterStack = StackCreate(20, 4, LT_ASTI);
  STACK* saved_work = sc.WorkStack;
  STACK* saved_second = sc.SecondStack;
  STACK* saved_cur = sc.CurStack;
  sc.WorkStack = aug.ExprStack1;
  sc.SecondStack = aug.ExprStack2;
  sc.CurStack = aug.ExprStack1;
  sc.AppendMode = 0;
  // No Scalarizer walk is current: a statement it placed last is no place
  // for this pass's statements.
  sc.GenTail = HilStmtId();
  aug.StmtTable = hilCreateParallelTable(HIL_TABLE_ST, sizeof(AugStmtInfo));
  aug.TextTable = hilCreateParallelTable(HIL_TABLE_TX, sizeof(AugTextInfo));
  aug.DictTable = hilCreateParallelTable(HIL_TABLE_DI, sizeof(AugDictInfo));
  aug.RtdStaticInit = 1;
  aug.FirstAugDesc = (uint32_t)hilComP->Tables[HIL_TABLE_DE].NextIndex;

  bool own_walk_stack = false;
  if (!StmtWalkStack) {
    StmtWalkStackCreate();
    own_walk_stack = true;
  }
  StmtWalk(&hilComP->FirstStmt, HilStmtId(), AugmentStmt, nullptr);
  if (own_walk_stack) StmtWalkStackFree();
  ClearPrologueOrders(true);
  DropForeignModuleInits();

  // Equivalenced pointer results of the entry points of one function.
  if (aug.EqFcnVar) {
    aug.EqFcnMembers++;
    HilAliasId set = hilCreateAlias(ALIAS_KIND_SET, (uint32_t)aug.EqFcnMembers);
    HilAliasId cls = hilCreateAlias(ALIAS_KIND_CLASS, 1);
    hilAliasMembers(hilAlias(cls.raw()))[0] = set.raw();
    AVar(aug.EqFcnVar)->AliasSet = cls.raw();
    uint32_t* m = hilAliasMembers(hilAlias(set.raw()));
    int n = 0;
    m[n++] = aug.EqFcnVar;
    for (uint32_t c = AVar(aug.EqFcnVar)->CharLength; c && n < aug.EqFcnMembers; c = AVar(c)->Next) m[n++] = c;
    // The results' storage owner (their EQUIVALENCE group) is replaced by
    // "EQ_Fcn"; a procedure that owns its result directly stays as it is.
    if (HilVariable* o = AVar(aug.EqFcnResultOwner); o && o->h.DictType == DT_EQUIVALENCE) {
      o->h.DictType = DT_NULL;
      o->CLASS = CLASS_TAG;
    }
  } else if (HilVariable* o = AVar(aug.EqFcnResultOwner)) {
    if (o->h.DictType == DT_EQUIVALENCE) o->CLASS = CLASS_DUMMY_ARG;
  }

  hilDestroyParallelTable(HIL_TABLE_ST, aug.StmtTable);
  hilDestroyParallelTable(HIL_TABLE_TX, aug.TextTable);
  hilDestroyParallelTable(HIL_TABLE_DI, aug.DictTable);
  aug.StmtTable = aug.TextTable = aug.DictTable = nullptr;
  StackFree(aug.ExprStack1);
  StackFree(aug.ExprStack2);
  StackFree(aug.EnterStack);
  sc.WorkStack = saved_work;
  sc.SecondStack = saved_second;
  sc.CurStack = saved_cur;
  aug.ExprStack1 = aug.ExprStack2 = aug.EnterStack = nullptr;
  if (DumpC()) CheckAugmentedHil();
  if (TraceC()) listing_printf("Code Augmentation exits \n");
  return aug.AugmentResult;
}
