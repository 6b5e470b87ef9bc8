// The records of the HIL tables, as they lie in the pools (and in HIL files):
// dictionary entries, text items, statements, alias sets, descriptors and
// initializers.  Counted parts follow each record's fixed part; the helpers
// give their addresses.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Lays out the records kept in the table pools and gives typed access to them. Records refer to
// each other by 32-bit table index, not by pointer, and hilVar, hilStmt and their siblings turn an
// index into a typed pointer through hilEntry. Counted parts start right after the fixed part. The
// sizes are repeated as plain numbers in hilEntrySize, so the two must change together.
struct HilDict {
  uint8_t DictKind;
  uint8_t DictType;
  int8_t DictRank;
  uint8_t unused;
  uint32_t DictSize;
};

// Flags of a VARIABLE, by bit.
enum : uint32_t {
#define HIL_VAR_FLAG(NAME, BIT) HV_##NAME = 1u << BIT,
#include "hil/hilflags.def"
};

// Flags of the PROCEDURE, ARRAY and POINTER descriptors and of a
// procedure's argument slots, each counted from its top bit in the order
// of hil/hilflags.def.
namespace hil_flag_position {
// Each list is expanded twice: here the enum numbers the names from 0, and further down each
// number becomes a mask of the same name outside this namespace. Inserting a name in the middle of
// a list shifts the masks of all names after it.
enum : int {
#define HIL_PROC_FLAG(name, constant) constant,
#include "hil/hilflags.def"
};
enum : int {
#define HIL_ARG_FLAG(name, constant) constant,
#include "hil/hilflags.def"
};
enum : int {
#define HIL_ARRAY_FLAG(name, constant) constant,
#include "hil/hilflags.def"
};
enum : int {
#define HIL_POINTER_FLAG(name, constant) constant,
#include "hil/hilflags.def"
};
}  // namespace hil_flag_position
// Position 0 gives 0x80000000 and position 3 gives 0x10000000; the 16-bit families below start at
// 0x8000.
#define HIL_PROC_FLAG(name, constant) constexpr uint32_t constant = 1u << (31 - hil_flag_position::constant);
#define HIL_ARG_FLAG(name, constant) constexpr uint16_t constant = uint16_t(0x8000u >> hil_flag_position::constant);
#define HIL_ARRAY_FLAG(name, constant) constexpr uint16_t constant = uint16_t(0x8000u >> hil_flag_position::constant);
#define HIL_POINTER_FLAG(name, constant) constexpr uint16_t constant = uint16_t(0x8000u >> hil_flag_position::constant);
#include "hil/hilflags.def"

struct HilVariable {
  HilDict h;
  uint32_t Name;
  uint8_t CLASS;
  uint8_t unused[3];
  uint32_t AliasSet, Owner, Next, Descriptor;
  uint32_t ShadowVar;  // the function result
  uint32_t CharLength;  // FirstChild unless DT_FORTRAN_CHARACTER
  uint32_t Offset, InitialValue, RTD, HostRTD;
  uint16_t Alignment;
  uint16_t unused2;
  uint32_t HashValWidth, HashValName;
  uint32_t Flags;
};
static_assert(sizeof(HilVariable) == 72);

// Alignment makes sizeof 16, yet the value bytes start at 14, directly after Flags, so hilTail
// would miss them. A literal with DictSize 5 takes 19 bytes.
struct HilLiteral {
  HilDict h;
  uint32_t SourceForm;
  uint16_t Flags;  // bit 15 IsWritable, 14 IsFBinary, 13 IsFOctal, 12 IsFHex, 11 IsHollerith
};
inline uint8_t* hilLitValue(HilLiteral* l) { return reinterpret_cast<uint8_t*>(l) + 14; }

struct HilRtd {
  HilDict h;
  uint16_t NumberOfBounds;
  uint16_t unused;
  uint32_t RTD, DescType, DataType, Flags, Reserved, Length, Rank, RelativeVO;
};
static_assert(sizeof(HilRtd) == 44);
// Each bound takes three words, 12 bytes, so an entry with two bounds is 68 bytes long.
inline uint32_t* hilRtdBounds(HilRtd* r) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(r) + 44); }

struct HilText {
  uint16_t OpCode;
  uint8_t TxResultType;
  int8_t TxResultRank;
};
// The record has no operand count of its own: hilEntrySize takes it from the opcode's row and, for
// some opcodes, adds the value of one operand.
inline uint32_t* hilTxOpnds(HilText* t) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(t) + 4); }

// The 12-byte head shared by all statements. STMT_KIND tells which of the structs below the record
// really is, so test it before casting.
struct HilStmt {
  uint8_t STMT_KIND;
  uint8_t Flags;  // bit 7 HasTIF, bit 6 HasArraySection
  uint16_t SRC_KIND;
  uint32_t StPrev, StNext;
};
constexpr uint8_t HS_HAS_TIF = 0x80, HS_HAS_ARRAY_SECTION = 0x40;
struct HilBlockStmt { HilStmt h; uint32_t FirstStmt, LastStmt; };
struct HilDataStmt { HilStmt h; uint32_t ObjectList, ValueList; };
struct HilDeclareStmt { HilStmt h; uint8_t DECLARE_KIND, unused; uint16_t NbrOfNames; uint32_t Label; };
struct HilEnterStmt { HilStmt h; uint32_t Name, ChildProc, SiblingProc, NextEntry, FirstCall, FirstExit, InitStmtList; };
struct HilEvalStmt { HilStmt h; uint32_t EvalExpr; };
struct HilExitStmt { HilStmt h; uint8_t EXIT_KIND, unused[3]; uint32_t StartStmt, EndExpr, NextExit; };
struct HilCase { uint8_t CHOICE_KIND, unused[3]; uint32_t LowValue, HighValue, TargetStmt; };
struct HilFlowStmt { HilStmt h; uint32_t FlowExpr; uint16_t NbrOfCases, unused; uint32_t DefaultStmt; uint16_t Flags, unused2; };
constexpr uint16_t HF_IS_PARALLEL = 0x8000, HF_IS_STRUCTURED = 0x4000, HF_NO_FALLTHROUGH = 0x2000;
struct HilIOStmt { HilStmt h; uint8_t IO_KIND, unused; uint16_t SizeOfIOList; uint16_t StartOfItemList, unused2; };
struct HilLabelStmt { HilStmt h; uint32_t Label; int32_t AssignIndex; };
struct HilLoopStmt {
  HilStmt h;
  uint32_t IndexVar, InitialVal, FinalVal, StepVal, InitialExpr, WhileExpr, IncrExpr, UntilExpr;
  uint32_t BeforeStmts, BodyStmts, AfterStmts;
  uint16_t Flags, NbrOfLocalVars;
};
constexpr uint16_t HL_IS_PARALLEL = 0x8000, HL_BEFORE_LOCK = 0x4000, HL_AFTER_LOCK = 0x2000;
struct HilPragmaStmt { HilStmt h; uint8_t PRAGMA_KIND, unused; uint16_t NbrOfPragmaSpecs; };
static_assert(sizeof(HilBlockStmt) == 20 && sizeof(HilDeclareStmt) == 20 && sizeof(HilEnterStmt) == 40);
static_assert(sizeof(HilEvalStmt) == 16 && sizeof(HilExitStmt) == 28 && sizeof(HilFlowStmt) == 28);
static_assert(sizeof(HilIOStmt) == 20 && sizeof(HilLabelStmt) == 20 && sizeof(HilLoopStmt) == 60);
static_assert(sizeof(HilPragmaStmt) == 16 && sizeof(HilCase) == 16);
// Right only where the fixed part ends exactly at sizeof(T), with no padding before the counted
// items.
template <class T>
inline uint32_t* hilTail(T* s) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(s) + sizeof(T)); }
inline HilCase* hilFlowCases(HilFlowStmt* f) { return reinterpret_cast<HilCase*>(hilTail(f)); }

struct HilAlias { uint8_t ALIAS_KIND, unused; uint16_t NbrOfMembers; };
inline uint32_t* hilAliasMembers(HilAlias* a) { return hilTail(a); }

// Where a kind has a counted part, its count or rank sits at byte 8, right after this head.
struct HilDesc { uint8_t DESC_KIND, unused[3]; uint32_t DescSize; };
struct HilPointerDesc { HilDesc h; uint16_t Flags; };
struct HilArrayDesc { HilDesc h; int8_t Rank; uint8_t unused; uint16_t Flags; uint32_t RelativeVO, Typedef; };
struct HilBoundItem { uint32_t LowerBound, UpperBound, Multiplier, Extent; };
struct HilProcDesc { HilDesc h; uint16_t NumArgs, unused; uint32_t FunctionCode, Flags; };
struct HilProcArg { uint32_t Argument; uint16_t Flags, unused; };
struct HilCountDesc { HilDesc h; uint16_t Count, unused; };  // NAMELIST, TYPEDEF, VAR_MAP
static_assert(sizeof(HilArrayDesc) == 20 && sizeof(HilProcDesc) == 20 && sizeof(HilCountDesc) == 12);
inline HilBoundItem* hilBoundItems(HilArrayDesc* d) { return reinterpret_cast<HilBoundItem*>(hilTail(d)); }
inline HilProcArg* hilArgList(HilProcDesc* d) { return reinterpret_cast<HilProcArg*>(hilTail(d)); }

// The struct shows the longest form, 28 bytes. A VALUE entry is allocated with 16 and ends after
// b, REP_VALUE and OBJECT with 20 and end after c; writing d or e there would reach past the
// entry.
struct HilInit { uint8_t INIT_KIND, unused[3]; uint32_t Next; uint32_t a, b, c, d, e; };
// VALUE: a Expr, b Offset; REP_VALUE: + c Repetition; OBJECT: a Var, b Offset, c Size;
// LOOP: a ObjectList, b IVar, c Initial, d Final, e Step.

inline HilDict* hilDict(uint32_t i) { return static_cast<HilDict*>(hilEntry(HIL_TABLE_DI, i)); }
// The cast checks no kind: the same index could name a literal, so test DictKind first, as
// hilInitHash does.
inline HilVariable* hilVar(uint32_t i) { return static_cast<HilVariable*>(hilEntry(HIL_TABLE_DI, i)); }
inline HilText* hilText(uint32_t i) { return static_cast<HilText*>(hilEntry(HIL_TABLE_TX, i)); }
inline HilStmt* hilStmt(uint32_t i) { return static_cast<HilStmt*>(hilEntry(HIL_TABLE_ST, i)); }
inline HilAlias* hilAlias(uint32_t i) { return static_cast<HilAlias*>(hilEntry(HIL_TABLE_AL, i)); }
inline HilDesc* hilDesc(uint32_t i) { return static_cast<HilDesc*>(hilEntry(HIL_TABLE_DE, i)); }
inline const char* hilName(uint32_t i) { return static_cast<const char*>(hilEntry(HIL_TABLE_NAME, i)); }
inline HilInit* hilInitEntry(uint32_t i) { return static_cast<HilInit*>(hilEntry(HIL_TABLE_INIT, i)); }
