// The Scalarizer's HIL-building utilities, reference tests and statement-
// list surgery, shared with the translation into HIL, Z-code generation,
// Code Augmentation and the Analyzer; their registration as the HIL's
// services (hil/hilsvc.h).  Text items made here are new and unshared.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "hil/scsize.h"

// ---------------------------------------------------------------------------
// State the Scalarizer's driver owns and these utilities read.

// One entry of the Scalarizer's text side table (a HIL parallel table of
// the text table, 32 bytes per text item).
struct ScTextSideEntry {
  uint32_t Parent;     // parent text item, 0 at a root
  uint16_t Flags;      // SC_TX_ bits
  uint16_t Slot;       // operand position of the item in its parent
  uint32_t TifTested;  // 1 once ScIsTifCall has answered for the item
  uint32_t WholeArray;   // a section built from a whole array
  uint32_t SynthEnd;     // a section END that was synthesized
  uint32_t Constructor;  // the array-constructor lowering's word
  uint32_t LibCall;      // the call is done by a run-time routine into a temporary
  uint32_t ImpliedDo;    // the item is the value list of an implied DO
};
static_assert(sizeof(ScTextSideEntry) == 32);
// Flag bit: the item calls a transformational intrinsic that the
// Scalarizer lowers.
constexpr uint16_t SC_TX_TIF_CALL = 0x100;

// The text side table of the current unit: the driver makes it at a unit's
// first call and destroys it (and clears this) at the last; null outside.
extern struct HilParallelTable* ScTextSideTable;
// The side entry of a text item; null without a table.
ScTextSideEntry* ScTextSide(HilTextId t);

// The lifetime of the statement being scalarized (0 when none); the driver
// sets and releases it.  ScScratchLifetime gives it, or makes a lifetime of
// 8,192 bytes when there is none.
extern int32_t ScStmtLifetime;
int32_t ScScratchLifetime();

// ---------------------------------------------------------------------------
// Constructors.

HilTextId ScNewImmediate(int32_t value, uint32_t type);
HilTextId ScIntegerOne();
HilTextId ScNewLogicalImmediate(int32_t value);
HilTextId ScMakeNot(HilTextId t);
HilStmtId ScMakeAssign(HilTextId lhs, HilTextId rhs);
HilStmtId ScAssignZero(HilTextId x);
HilStmtId ScAssignOne(HilTextId x);
HilStmtId ScAssignLogical(HilTextId x, int32_t value);
// The zero and one of a HIL type (the transformational pre-pass owns them).
HilTextId ScZeroOfType(uint32_t type);
HilTextId ScOneOfType(uint32_t type);
HilDictId ScMax0Func();
HilDictId ScLboundFunc();
HilDictId ScUboundFunc();
HilDictId ScSizeFunc();
// An OP_R_VAL of a new literal holding the largest (most negative) finite
// value of a floating type, in the target's byte order.
HilTextId ScHugeLiteral(uint32_t type);
HilTextId ScNegHugeLiteral(uint32_t type);

// ---------------------------------------------------------------------------
// Queries.

uint32_t ScGetIntrinsicId(HilTextId t);
int ScIsTifCall(HilTextId t);
HilTextId ScScalarizeRef(HilTextId t);
int ScMayBeNonContiguous(HilTextId t);
int ScIsContiguousSection(HilTextId t);
int ScIsSimpleArrayRef(HilTextId t);
void ScSetTreeParents(HilTextId t);
void ScSetItemParents(HilTextId t);

// ---------------------------------------------------------------------------
// Statement lists.

// The one-trip loop table of the clean-up pass.
constexpr int SC_LOOP_TABLE_SIZE = 10;
struct ScLoopTable {
  uint32_t IndexVar[SC_LOOP_TABLE_SIZE];
  uint32_t InitialVal[SC_LOOP_TABLE_SIZE];
  uint32_t TripCount[SC_LOOP_TABLE_SIZE];
  uint32_t Count;
};
static_assert(sizeof(ScLoopTable) == 124);
void ScInitLoopTable(ScLoopTable* table);

HilStmtId FindParent(HilStmtId s);
void ScUnlinkStmt(HilStmtId s, ScLoopTable* table = nullptr);
void ScSpliceBody(HilStmtId loop, HilStmtId list, HilStmtId last);
void ScInsertListBefore(HilStmtId s, HilStmtId list, HilStmtId last);
void ScReplaceChildList(HilStmtId parent, HilStmtId old_list, HilStmtId new_list);
int32_t ScLoopTripCount(HilTextId init, HilTextId final_value);
// Replaces in the tree at *slot every use of a recorded index variable.
void ScSubstIndexVars(uint32_t* slot, ScLoopTable* table);
void ScCleanStmtList(int depth, ScLoopTable* table, HilStmtId s, HilStmtId stop);
void ScCleanStmt(int depth, ScLoopTable* table, HilStmtId s);
void ScRemoveTrivialLoops(HilStmtId first, HilStmtId stop);

// Registers the immediates, literal values and element sizes with the HIL;
// the compiler does it once at start-up.
void ScRegisterHilServices();
