// The HIL enumerations, their two name tables, the type sizes, the opcode
// table, the value kinds of I/O and pragma specifiers and the intrinsic
// signature table.  All are generated from the .def files beside this one.
#pragma once
#include <cstdint>

#define HIL_GROUP(G) enum G##Enum : uint32_t {
#define HIL_ENUM(G, N) G##N,
#define HIL_GROUP_END(G) };
#include "hil/hilenums.def"
#include "hil/hilenums_tail.def"
#undef HIL_GROUP
#undef HIL_ENUM
#undef HIL_GROUP_END
enum IF_Enum : uint32_t {
#define IFCODE(N, C) IF_F_##N = C,
#include "support/ifcodes.def"
#undef IFCODE
  IF_LAST
};

// The number of members of each group and the group's first entry in the
// name tables.
enum HilEnumGroup : uint32_t {
#define HIL_GROUP(G) HIL_GROUP_##G,
#define HIL_ENUM(G, N)
#define HIL_GROUP_END(G)
#include "hil/hilenums.def"
  HIL_GROUP_IF_,
#include "hil/hilenums_tail.def"
#undef HIL_GROUP
#undef HIL_ENUM
#undef HIL_GROUP_END
  HIL_GROUP_COUNT
};
extern const uint32_t hilEnumBase[HIL_GROUP_COUNT];
extern const uint32_t hilEnumCount[HIL_GROUP_COUNT];
constexpr uint32_t HIL_ENUM_NAMES = 792;
extern const char* const hilEnumNames[HIL_ENUM_NAMES];
extern const char* const hilEnumShortNames[HIL_ENUM_NAMES];
// The short name of member v of group g ("?" for a value outside the group).
const char* hilShortName(HilEnumGroup g, uint32_t v);

// The byte size of a scalar of each DT_ type.
extern const uint32_t hilTypeSize[DT_LAST];

// One row of the opcode table.
struct HilOpRow {
  int16_t FirstTextOpnd;
  int16_t LastTextOpnd;
  int16_t NumFixedOpnds;
  int16_t CountOpndPos;  // 0: no count operand; else the count is operand CountOpndPos - 1
  uint8_t OpndKind[6];   // DATA_TYPE_ codes of the fixed operands
};
static_assert(sizeof(HilOpRow) == 14);
extern const HilOpRow hilOpTable[OP_LAST + 1];
// The operand labels of the dumps: fixed operand i of an opcode, and the
// label of its counted operands ("" when it has none).
extern const char* const hilOpndName[OP_LAST + 1][6];
extern const char* const hilCountedOpndName[OP_LAST + 1];

// The DATA_TYPE_ kind of the value word of each I/O and pragma specifier.
extern const uint16_t hilIOKeywordKind[IO_KEYWORD_LAST + 1];
extern const uint16_t hilPragmaKeywordKind[PRAGMA_KEYWORD_LAST + 1];

// The intrinsic signature table, one row of 50 bytes per IF_ code.
struct HilIntrinsicArg {
  uint8_t Type;
  uint8_t Size;
  uint8_t Flags;  // bit 0: optional
};
struct HilIntrinsicSig {
  char Name[32];
  uint8_t ResultType;
  uint8_t ResultSize;
  uint8_t NumArgs;
  HilIntrinsicArg Args[5];
};
static_assert(sizeof(HilIntrinsicSig) == 50);
extern const HilIntrinsicSig hilIntrinsicSig[IF_LAST];
