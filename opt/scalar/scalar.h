// The Scalarizer of array expressions: its entry, its state record, its two
// side tables over the HIL text and statement tables, the placement rule for
// generated statements, and the temporaries it makes.  Code Augmentation
// uses the state, the temporaries and the text marks declared here.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "hil/scutil.h"

struct STACK;

// One element of the shape-transformation stack (12 bytes).
struct ST_STACK_ELEMENT_ {
  int32_t kind;
  uint32_t a, b;
};

// The Scalarizer's state, one record per compilation, cleared at a unit's
// first call.
struct SC_STATE {
  HilStmtId CurStmt;
  HilStmtId PrevStmt;
  HilTextId CurText;
  HilTextId CurLhs;
  uint32_t* LoopIndexVars;  // T. indexes of OP_R_VAL items, one per loop level
  int32_t NumLoopIndexVars;
  int32_t LoopIndexCap;
  int32_t HaveAnalysis;
  int32_t AtArrayTop;
  int32_t InLhs;
  int32_t Changed;
  struct HilParallelTable* TextSide;
  struct HilParallelTable* StmtSide;
  uint32_t* DepVectors;  // 8 bytes per vector (one byte per loop level)
  int32_t DepVecCap, DepVecUsed;
  HilTextId ImmZeroInt, ImmOneInt, ImmOneLog, ImmZeroLog;
  // Reuse lists of array temporaries (entry 0 unused).
  uint32_t* ReuseTemps;
  uint32_t* ReuseSources;
  int32_t ReuseCount, ReuseCap;
  int32_t ReuseWindow;
  HilStmtId ReuseWindowStmt;
  // Shape-transformation stack.
  int32_t ShapeStackCount, ShapeStackCap;
  ST_STACK_ELEMENT_* ShapeStack;
  int32_t Dispatched;
  HilDictId CurProc;
  int32_t StackTempCount;
  int32_t RunTimeSize;
  int32_t RunTimeAlloc;
  int32_t InWhere;
  int32_t MaskEval;
  int32_t ForceLoopTemp;
  int32_t WhereSense;
  HilTextId WhereMask, WhereNegMask, WhereSavedSection, WhereCheckMask;
  HilStmtId WhereMaskStmt;
  HilStmtId LastWhereNest;
  uint32_t* FreeList;
  int32_t FreeListCap, FreeListCount;
  int32_t InWhereBody;
  int32_t StmtHasArrayWork;
  int32_t RedScratch;
  HilTextId ShadowInt;  // OP_L_VAL of the unit's CLASS_SHADOW INTEGER temporary
  int32_t ArgCopyBack;
  int32_t MakingArgTemp;
  uint32_t FirstNewText;
  int32_t SplittingComma;
  HilDictId ConformableSym;
  HilTextId CheckExtents;
  int32_t CheckExtentsSize;
  int32_t Promote;
  HilStmtId GenTail;
  HilTextId CheckArgs[3];  // operand count, source line, rank
  int32_t InIOCall;
  int32_t CharArgDepth;
  uint32_t DerivedInfo;
  int32_t Active;
  int32_t Status;
  int32_t InWhereStmt;
  int32_t NeedsCleanup;
  // Set when SIZE was asked of a dummy argument of the current procedure.
  int32_t DummySizeSeen;
  // Set by the inquiry lowerings; cleared at a procedure entry.
  int32_t InquirySeen;
  // The first text index the Scalarizer made: items below it are the
  // program's own, as the translation into HIL made them.
  uint32_t ProgramTextLimit;
  // Generated-statement append depth shared with Code Augmentation, its
  // insertion point and the list appended to.
  int32_t AppendMode;
  HilStmtId InsertPoint;
  HilStmtId AppendHead, AppendTail;
  // The dispatcher's work stack and the second expression stack (4-byte
  // T. indexes); Code Augmentation replaces both for its own walks.
  STACK* WorkStack;
  STACK* SecondStack;
  STACK* CurStack;
  int32_t CommaDepth;
  int32_t DerivedCommaDepth;
  int32_t ConstructorDepth;
  int32_t TifArgCount;
  int32_t SpreadFlag;
  int32_t Nested;
  int32_t RaisedLevel;  // the level was 0 and reads 1 during the run
  int32_t StmtLifetime;
  int32_t ArrayTempCounter;
  HilStmtId PendingSave;
  HilStmtId LastStackStmt;
  HilTextId CurRhs;
  HilStmtId ConsumedStmt;  // set when a lowering consumed the whole statement
  // The last array assignment done by the loops placed before its
  // statement: one that is a store of a value sequence leaves it.
  HilTextId DoneAssign;
};

extern SC_STATE sc;

// Text side table entry (32 bytes per text item), shared with the
// HIL-building utilities.
using SC_TEXT_SIDE = ScTextSideEntry;

// Statement side table entry (24 bytes per statement).
struct SC_STMT_SIDE {
  int32_t MaskStmt;
  uint32_t NextNest;
  uint16_t PendingSplits;
  uint16_t SplitLevels;
  uint32_t StackLink;
  uint32_t StmtInfo;
  uint32_t unused;
};
static_assert(sizeof(SC_STMT_SIDE) == 24);

// Flag bits of the text side table's flag word.
enum : uint16_t {
  SCF_OWN = 0x0001,
  SCF_VECSUB = 0x0002,
  SCF_IN_ARRAY = 0x0004,
  SCF_TIF = 0x0008,
  SCF_INLINE = 0x0010,
  SCF_SCALARIZED = 0x0020,
  SCF_SA_DONE = 0x0040,
  SCF_SEPARATE = 0x0080,
  SCF_VISITED = 0x0200,
  SCF_CALL_ARG = 0x0400,
  SCF_IN_TIF_ARG = 0x0800,
  SCF_IN_SUM = 0x1000,
  SCF_IN_TRANSPOSE = 0x2000,
  SCF_IN_SPREAD = 0x4000,
  SCF_IN_ARG = 0x8000,
};

// Side-table entries (ScTextSide in hil/scutil.h); null without a table or
// for index 0.  The tables move when the text or statement table grows:
// re-read after making items.
SC_STMT_SIDE* ScStmtSide(HilStmtId s);

// The text marks Code Augmentation reads.
bool ScIsWholeArrayRef(HilTextId t);
bool ScIsDescriptorCall(HilTextId t);
bool ScIsTempAllocation(HilTextId t);
void ScMarkTempAllocation(HilTextId t);

// The entry: first and last statement of the range, and the unit's first
// and last call.  Returns the status (0, or 12 after a DIM error).
int ScDriver(HilStmtId first, HilStmtId last, int firstCall, int lastCall);
// The per-statement walk callback (3 for an ENTER, else 0).
int ScStmt(HilStmtId s);
void ScEntryBounds();
void ScFreeTemp(HilDictId temp);
// Whether the last run changed the unit (the optimizer re-runs analysis).
int ScChanged();
// The fixed part of element addresses of descriptor-based arrays in the
// Scalarizer's loop nests, computed once before each nest (after Code
// Augmentation, before the unit's translation into Z-code).  The loop
// index variables the Scalarizer makes are noted for it.
void ScHoistAddresses();
void ScNoteIndexVar(HilDictId v);
void ScForgetIndexVars();
// Destroys the two side tables of the current unit (they outlive the
// Scalarizer's last call, for Code Augmentation).
void ScReleaseSideTables();

// The placement rule: after GenTail (which then moves), else appended
// while the append depth is positive, else before the current statement.
void ScPlaceStmt(HilStmtId s);
void ScAppendStmt(HilStmtId s);

// Temporaries.
HilDictId ScNewTempVar(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, HilDictId owner);
HilTextId ScNewScalarTemp(uint32_t type);
HilTextId ScNewTemp(int32_t rank, const HilTextId* extents, uint32_t type, int32_t size, HilTextId length);
HilTextId ScNewArrayTemp(const HilTextId* extents, const uint32_t* refs, uint32_t type, int32_t esize,
                         HilTextId length, int32_t rank, int store);
void ScNewIndexVars(int32_t count);
void ScInsertStackSave(HilStmtId s);
HilStmtId ScInsertStackRestore();
void ScInsertGetStorage(HilDictId temp);
void ScStackTempStorage(HilDictId temp);

// SIZE of a reference as an intrinsic call, and the element count of a
// SIZE call (0 when it yields none).
HilTextId ScMakeSizeCall(HilTextId ref);
HilTextId ScSize(HilTextId size_call);
