// Code Augmentation's shared state, its three side tables over the HIL
// tables, and the routines its files call of one another.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"

struct STACK;
struct HilParallelTable;

// The statement side table (8 bytes per statement).
struct AugStmtInfo {
  uint32_t PendingStmt;  // statement (list) to put in front of this one
  uint32_t RewalkStmt;   // the walk stops here
};
// The text side table (16 bytes per text item).
struct AugTextInfo {
  uint32_t Parent;
  uint32_t OperandPos;  // index of the parent's operand word that holds the item
  uint16_t Flags;
  uint16_t unused;
  uint32_t OrigArgCount;
};
constexpr uint16_t AUG_VISITED = 0x1000;
constexpr uint16_t AUG_IS_DESC_CALL = 0x2000;
constexpr uint16_t AUG_ROTATED = 0x4000;  // a result call's arguments were rotated
// The dictionary side table (36 bytes per entry).
struct AugDictInfo {
  uint32_t RtdCount;
  uint32_t RoVar;
  uint32_t AutoRtd;
  uint32_t SavedRtd;
  uint32_t SavedProcDesc;
  uint32_t NoFlagUpdate;
  uint32_t PtrGrouped;
  uint32_t UnitBoundsFlag;
  uint32_t RtdReinit;  // for a procedure: its result variable once made a subroutine
};
static_assert(sizeof(AugStmtInfo) == 8 && sizeof(AugTextInfo) == 16 && sizeof(AugDictInfo) == 36);

struct AUG_STATE {
  // Walk position.
  uint32_t CurStmt;
  uint32_t StmtCounter;
  uint32_t CurEnterStmt;
  uint32_t CurProc;
  uint32_t RtdOwner;
  uint32_t RoutineOwner;
  STACK* EnterStack;
  STACK* ExprStack1;
  STACK* ExprStack2;
  int32_t EntryPending;
  int32_t InEntryLists;
  uint32_t PrologueHead;
  uint32_t AugInsertPoint;
  int32_t InInternalProc;
  int32_t HasAltEntries;
  int32_t ProcMayRecurse;
  uint32_t FirstAugDesc;
  int32_t AugmentResult;
  // The "EQ_Fcn" state of functions with several entry points.
  uint32_t EqFcnVar;
  int32_t EqFcnMembers;
  uint32_t EqFcnLastAggregate;
  uint32_t EqFcnResultOwner;
  // Side tables.
  HilParallelTable* StmtTable;
  HilParallelTable* TextTable;
  HilParallelTable* DictTable;
  // Switches of the descriptor makers.
  uint32_t RtdHostPointer;
  int32_t RtdForShadow;
  int32_t RtdFixedForm;
  int32_t RtdAutoRequest;
  int32_t RtdStaticInit;
  int32_t RtdIndirect;
  uint32_t RtdIndirectBase;
  uint32_t RtdLengthExpr;
  uint32_t SectionLength;  // a section's substring length (a text item), for mode 1
  int32_t SectionLengthSet;
  uint32_t SectionStride;
  int32_t SkipSectionInit;  // a SPREAD result's section is filled by its caller  // the current section stride (a text item; 0 is 1)
  uint32_t* AutoRtdList;
  int32_t AutoRtdCount, AutoRtdCap;
  // Routine cache.
  uint32_t RoutineCache[16];
  uint32_t EmptyArrayRtd;
  uint32_t ShadowIntVar;
  uint32_t SizeSyms[4];
  uint32_t CalleeMark;
  // Operand walk.
  int32_t TextChanged;
  uint32_t LastReplacement;
  uint32_t LastStackStmt;
  // Short-circuit IFs.
  uint32_t CondTopStmt;
  uint32_t FirstNewBranch;
  // Descriptor being set.
  uint32_t CurRtd;
  uint32_t OriginSum;
  // Constants of the unit.
  uint32_t FlagIsAllocated, FlagIsAssociated, FlagNotAssociated, FlagOKtoDeallocate, FlagNotOKtoDeallocate;
  uint32_t LiteralOne;
  uint32_t IntOne, IntZero;
};
extern AUG_STATE aug;
// Kept across units: a host's scan found what only a contained procedure
// can settle.
extern int32_t ScanIncomplete;
// While a pointer assignment's target section is made (augptr.cpp): the
// descriptor the section writes into in place of a new one; 0 otherwise.
extern uint32_t AugPtrTargetRtd;

AugStmtInfo* AugStmt(uint32_t s);
AugTextInfo* AugText(uint32_t t);
AugDictInfo* AugDict(uint32_t d);

// Small accessors.
inline HilVariable* AVar(uint32_t d) {
  HilDict* e = hilDict(d);
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}
inline uint32_t* AOp(uint32_t t) { return hilTxOpnds(hilText(t)); }
inline uint32_t AOpc(uint32_t t) { return t ? hilText(t)->OpCode : 0; }
HilArrayDesc* AArrayDesc(uint32_t d);
HilProcDesc* AProcDesc(uint32_t d);
// The result variable of a function entry whose result is a CHARACTER
// scalar (a function passed as an argument passes its length with it,
// as a CHARACTER variable does), or 0.
uint32_t CharProcResult(uint32_t d);
inline bool TraceC() { return hil_opt_bit(hilComP, hilopt::astitrace_c); }
inline bool DumpC() { return hil_opt_bit(hilComP, hilopt::astidump_c); }
inline bool OptDdim() { return hil_opt_bit(hilComP, hilopt::ddim); }
inline bool OptQvfp() { return hil_opt_bit(hilComP, hilopt::qvfp); }

// The internal-error report of this subsystem (banner, line, file, text;
// then the two stubs) and carry on.
#define AUG_ERROR(...) AugInternalError(__FILE_NAME__, __LINE__, __VA_ARGS__)
void AugInternalError(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Builders.
uint32_t MkRef(uint32_t op, uint32_t var, uint32_t type);
uint32_t MkIndirect(uint32_t op, uint32_t var, uint32_t ptr, uint32_t type);
uint32_t Mk2(uint32_t op, uint32_t type, uint32_t a, uint32_t b);
uint32_t Mk1(uint32_t op, uint32_t type, uint32_t a);
uint32_t MkAssignStmt(uint32_t lhs, uint32_t rhs, uint32_t type);
uint32_t MkCall(uint32_t fn, uint32_t type, int n, const uint32_t* args);
uint32_t IntImm(int32_t v);
enum AugFlag { FLAG_IS_ALLOCATED, FLAG_IS_ASSOCIATED, FLAG_NOT_ASSOCIATED, FLAG_OK_TO_DEALLOCATE, FLAG_NOT_OK_TO_DEALLOCATE };
uint32_t AugFlagLiteral(AugFlag which);
uint32_t AugLiteralOne();
uint32_t AugIntZero();
uint32_t ByteLiteral(uint8_t value, const char* name);
uint32_t MakeIntLiteral(int32_t value);

// Insertion rules: the short one (the Scalarizer's point, its append list,
// before the visited statement) and the full one (the prologue first).
void AugInsertShort(uint32_t s);
void AugInsertFull(uint32_t s);

// Per statement (augstmt.cpp).
int AugmentStmt(HilStmtId s);

// Descriptors (augrtd.cpp).
uint32_t MakeRTD(uint32_t entry, int32_t rank, int mode);
uint32_t MakeRTDComponent(const char* name, uint32_t type, uint32_t size, uint32_t offset, uint32_t init, int defined,
                          int constant);
uint32_t MakeRTDInit(int32_t value, int width);
int32_t GetIntFromInit(uint32_t init);
void GroupPointerWithRTD(uint32_t entry, uint32_t var, uint32_t rtd, int32_t rank);
uint32_t GetRTD(uint32_t entry);
uint32_t SetRTDForAllocate(uint32_t ref, uint32_t base);
void AdjustRTDLowerBounds(uint32_t entry);
int HasUnitLowerBounds(uint32_t entry);
uint32_t MakeRTDforLiteral(uint32_t literal);
uint32_t GetEmptyArrayRTD();
int RtdDataTypeCode(uint32_t dt);
uint32_t RtdBase(uint32_t rtd);  // the descriptor variable
uint32_t RtdField(uint32_t rtd, int which);  // 0 DescType ... 7 RelativeVO
uint32_t RtdBound(uint32_t rtd, int k, int which);  // 0 LB, 1 EX, 2 MP
uint32_t RtdCompRef(uint32_t comp, int left);
void SetRTDLowerBound(int k, uint32_t e);
void SetRTDExtent(int k, uint32_t e);
void SetRTDSectionMultiplier(int k, uint32_t e);
void SetRTDMultiplier(int k);
void SetRTDFirstMultiplier(int k);
void SetRTDLength();
void AddOriginTerm(int k);
void AddSectionOriginTerm(int k);
void SetRTDOrigin(uint32_t rvo);
void SetRtdInitValue(uint32_t comp, int32_t value, int width);

// Routine symbols (augsym.cpp).
uint32_t AugPtrFuncSym(const char* name);
uint32_t AugFuncSym(const char* name);
#define AUG_ROUTINE(FN, NAME, KIND, TYPE) uint32_t FN();
#include "opt/augment/augroutines.def"
#undef AUG_ROUTINE

// Operand walk (augexpr.cpp).
uint32_t AugmentExprSlot(uint32_t* slot);
uint32_t AugmentExpr(uint32_t* slot);
void PushTextOperands(uint32_t t);
void PushTextOperand(uint32_t pos, uint32_t parent, uint32_t item);
void ClearVisitedMarks(uint32_t* slot);
uint32_t GetRoVar(uint32_t entry);
uint32_t MakeStackedCharIndirect(uint32_t t);
void ReportMissingRtd(uint32_t t);
// Puts `n` in the place of `t` (in its parent, or returns n for a root).
uint32_t ReplaceInParent(uint32_t t, uint32_t n);

// Short-circuit IFs (augcond.cpp).
int AugmentShortCircuitIf(uint32_t s);
int NegateRelational(uint32_t t);

// The check after the walk (augcheck.cpp).
void CheckAugmentedHil();

// The lowerings of calls, pointers, allocation and intrinsics.
void AugmentProcInterface();
void EmitAutoRtdInits();
// The entry prologues whose order is mended at the end of their procedure
// (augstmt.cpp): none at the start of a unit; after the walk a mark still
// in a list is taken out (TAKE_OUT_MARKS).
void ClearPrologueOrders(bool take_out_marks);
// Whether REC is the record of the module this unit defines (augsym.cpp).
bool ModuleRecordDefinedHere(uint32_t rec);
// In a unit that uses a module, the descriptor fields made in the module's
// record keep no initial values: the module's own unit gives them, and a
// second definition of the record would not link (augsym.cpp).
void DropForeignModuleInits();
// Whether V is a field in the record of a module this unit only uses, whose
// initial value DropForeignModuleInits takes away: whoever gives such a
// descriptor a state stores its constant fields itself.
bool InitDroppedHere(uint32_t v);
uint32_t AugmentCallArgs(uint32_t t);
uint32_t AugmentPointerAssign(uint32_t t);
void PointerResultAsValue(uint32_t t);
uint32_t AugmentAllocate(uint32_t t);
uint32_t AugmentStackAllocate(uint32_t t);
uint32_t AugmentDeallocate(uint32_t t);
uint32_t AugmentNullify(uint32_t t);
uint32_t AugmentBoundsTif(uint32_t t);
uint32_t AugmentAssociated(uint32_t t);
uint32_t AugmentAllocated(uint32_t t);
uint32_t AugmentPresent(uint32_t t);
uint32_t AugmentLen(uint32_t t);
uint32_t AugmentMerge(uint32_t t);
// Section descriptors and the Flags builders.
uint32_t CreateRTDforArraySections(uint32_t ref);
uint32_t MakeFlagsTest(uint32_t flags, int bit);
uint32_t MakeFlagsUpdate(uint32_t flags, uint32_t literal, uint32_t op);
uint32_t MakeFlagsCopy(uint32_t f1, uint32_t f2, uint32_t right_base);
void AugSetLeftBase(uint32_t base);
uint32_t AugElementRecordBase(uint32_t ref);
// The fields of a descriptor at base that have no initial values there: of
// an element of an array of structures other than the first (element), or
// in storage reached through an address.
void AugInitRecordRtd(uint32_t r, uint32_t target, uint32_t base, bool element);
void AugmentTifCall(uint32_t t);
void MakeAggregateMemberAliasSets(uint32_t aggregate);
void PassByTemp(uint32_t t, uint32_t pos, uint32_t a);
// The run-time entry name of an array-valued intrinsic ("" when none).
const char* MakeTifEntryName(uint32_t code, uint32_t type);
