// The store of a HIL unit: its com area HILCOM (the 2,204-byte image that HIL
// files keep), the auxiliary area HILAUX, the seven entry tables with their
// index tables and pools, the hashes, the parallel tables, the source
// locations, and the unit's creation and release.
//
// The images keep the 32-bit layout of the format; their address words stay
// 0.  The host addresses (index tables, location arrays, pools, hashes,
// FileTab, HILAUX) live in side records allocated right after each image
// (HilUnitHost after HILCOM, HilAuxHost after HILAUX, HilPoolHost before a
// pool image), reached through hilHost(), hilAux() and the pool links.
#pragma once
#include <cstddef>
#include <cstdint>

#include "hil/hilenums.h"
#include "support/handle.h"

// Typed indexes of the HIL tables; 0 is none.
using HilDictId = Handle<struct HilDictTag>;
using HilTextId = Handle<struct HilTextTag>;
using HilStmtId = Handle<struct HilStmtTag>;
using HilAliasId = Handle<struct HilAliasTag>;
using HilDescId = Handle<struct HilDescTag>;
using HilNameId = Handle<struct HilNameTag>;
using HilInitId = Handle<struct HilInitTag>;

constexpr int HIL_TABLES = HIL_TABLE_LAST;
constexpr int HIL_HASH_SIZE = 521;

struct HilTable {
  uint32_t IndexTable;  // address word: 0 (hilIndexTable gives the array)
  int32_t TotalNodeSize;
  int32_t NextIndex;
  int32_t MaxIndex;
};

struct HilLocPos {
  uint32_t Line;
  uint16_t File;
  uint16_t Col;
};
struct TextLoc {
  HilLocPos From, To;
};
struct StmtLoc {
  uint32_t Isn;
  HilLocPos From, To;
};
static_assert(sizeof(TextLoc) == 16 && sizeof(StmtLoc) == 20);

// Bits of the flag byte at offset 1920.
constexpr uint8_t HIL_INACTIVE = 0x01;
constexpr uint8_t HIL_CLONE = 0x02;

struct HILCOM {
  HilTable Tables[HIL_TABLES];
  uint32_t TextLoc;  // address word: 0
  uint32_t StmtLoc;  // address word: 0
  uint32_t IntrinsicDict[IF_LAST];
  uint32_t FirstStmt;
  uint8_t UnitOptions[528];
  uint8_t UnitParams[40];
  uint32_t OutermostProc;
  uint32_t SourceLang;
  uint8_t CopyFlags;  // bit 0 is carried over by copies of the com area
  uint8_t pad1[3];
  int32_t Lifetime;
  uint8_t UnitFlags;  // HIL_INACTIVE, HIL_CLONE
  uint8_t pad2[3];
  uint32_t HilAux;  // address word: 0
  char ProgramUnitName[256];
  uint32_t FileTabCount;
  uint32_t FileTab;  // address word: 0
  // The first of the two words that HIL leaves unused: the unit's
  // `kelpa_opt`, the back end's own optimization (2 the optimizing code
  // generator, 0 the template one), which the Z-code streams hand on.
  uint32_t BackEndOpt;
  uint32_t unused;
  uint32_t ModuleDataVar;
};
static_assert(sizeof(HILCOM) == 2204);
static_assert(offsetof(HILCOM, TextLoc) == 112 && offsetof(HILCOM, StmtLoc) == 116);
static_assert(offsetof(HILCOM, IntrinsicDict) == 120 && offsetof(HILCOM, FirstStmt) == 1332);
static_assert(offsetof(HILCOM, UnitOptions) == 1336 && offsetof(HILCOM, UnitParams) == 1864);
static_assert(offsetof(HILCOM, OutermostProc) == 1904 && offsetof(HILCOM, SourceLang) == 1908);
static_assert(offsetof(HILCOM, CopyFlags) == 1912 && offsetof(HILCOM, Lifetime) == 1916);
static_assert(offsetof(HILCOM, UnitFlags) == 1920 && offsetof(HILCOM, HilAux) == 1924);
static_assert(offsetof(HILCOM, ProgramUnitName) == 1928 && offsetof(HILCOM, FileTabCount) == 2184);
static_assert(offsetof(HILCOM, FileTab) == 2188 && offsetof(HILCOM, BackEndOpt) == 2192 &&
              offsetof(HILCOM, ModuleDataVar) == 2200);


struct HilAuxTable {
  uint32_t PoolHead;        // address word: 0
  uint32_t ParallelTables;  // address word: 0
};
constexpr uint32_t HIL_HASHES_VALID = 1;
struct HILAUX {
  HilAuxTable Tables[HIL_TABLES];
  uint32_t UniqueNameCounter;
  uint32_t LabelCounter;
  int32_t HashFlags;
  uint32_t LiteralHash[HIL_HASH_SIZE];   // address words: 0
  uint32_t VariableHash[HIL_HASH_SIZE];  // address words: 0
  uint32_t LabelHash[HIL_HASH_SIZE];     // address words: 0
};
static_assert(sizeof(HILAUX) == 6320);
static_assert(offsetof(HILAUX, UniqueNameCounter) == 56 && offsetof(HILAUX, LiteralHash) == 68);

// The 12-byte head of a pool chunk; entries follow it.
struct HilPool {
  uint32_t NextPool;  // address word: 0
  uint32_t NextNode;
  uint32_t MaxAllocated;
};
static_assert(sizeof(HilPool) == 12);
// A chunk as the host holds it: the link to the next older chunk, then the
// image.
struct HilPoolHost {
  HilPoolHost* Next;
  uint32_t pad[2];
  HilPool Pool;
};

struct HIL_HASH_BUCKET {
  HIL_HASH_BUCKET* Next;
  uint32_t Index;
};

struct HilParallelTable {
  HilParallelTable* Next;
  uint32_t ElementSize;
  void* Base;
};

enum HilHashKind { HIL_HASH_LITERAL, HIL_HASH_VARIABLE, HIL_HASH_LABEL };

struct HilAuxHost {
  HilPoolHost* PoolHead[HIL_TABLES];
  HilParallelTable* ParallelTables[HIL_TABLES];
  HIL_HASH_BUCKET* Hash[3][HIL_HASH_SIZE];
};
struct HilAuxStore {
  HILAUX aux;
  HilAuxHost host;
};

struct HilUnitHost {
  uint8_t** IndexTable[HIL_TABLES];
  TextLoc* TextLocs;
  StmtLoc* StmtLocs;
  HilAuxStore* Aux;
  uint32_t* FileTab;  // N. indexes of the source files' names
};
struct HilUnitStore {
  HILCOM com;
  HilUnitHost host;
};

extern HILCOM* hilComP;

inline HilUnitHost* hilHost(HILCOM* c) { return &reinterpret_cast<HilUnitStore*>(c)->host; }
inline HILAUX* hilAuxOf(HILCOM* c) { return &hilHost(c)->Aux->aux; }
inline HilAuxHost* hilAuxHostOf(HILCOM* c) { return &hilHost(c)->Aux->host; }
inline HILAUX* hilAux() { return hilAuxOf(hilComP); }
inline HilAuxHost* hilAuxHost() { return hilAuxHostOf(hilComP); }
// The address of entry i of a table of the current unit (null for 0, an
// index past the table, or a table that a partial read left without
// entries).
inline void* hilEntry(int table, uint32_t i) {
  if (i == 0 || i > (uint32_t)hilComP->Tables[table].MaxIndex) return nullptr;
  uint8_t** slots = hilHost(hilComP)->IndexTable[table];
  return slots ? slots[i] : nullptr;
}
inline TextLoc* hilTextLocs() { return hilHost(hilComP)->TextLocs; }
inline StmtLoc* hilStmtLocs() { return hilHost(hilComP)->StmtLocs; }

// Whether the current unit's trace option astitrace_t is set (false when
// there is no current unit).
bool hilTraceT();

// Table sizes: per table the index-table increment and the pool chunk size.
uint32_t hilTableSizes(uint32_t dict_estimate, uint32_t stmt_estimate);
extern uint32_t hilIndexIncrement[HIL_TABLES];
extern uint32_t hilChunkSize[HIL_TABLES];

HILCOM* hilInit(uint32_t dict_estimate, uint32_t stmt_estimate);
void hilRelease(HILCOM* unit);
uint32_t hilAlloc(uint32_t size, int table);
HilPoolHost* hilNewPool(int table, uint32_t size);
void hilRemapIndexTable(int table);
void hilAllocFileTab(uint32_t n);
uint32_t hilEntrySize(const void* entry, int table);
uint32_t hilHash(const void* bytes, uint32_t length);
HIL_HASH_BUCKET* hilNewHashBucket(uint32_t index);
// Links a new bucket for index at the front of chain `bucket` of a hash.
void hilHashEnter(HilHashKind hash, uint32_t bucket, uint32_t index);
void hilInitHash();
bool hilHashesValid();
HilParallelTable* hilCreateParallelTable(int table, uint32_t element_size);
void hilDestroyParallelTable(int table, HilParallelTable* ptable);
void InitDummyDict(uint32_t expected, const char* name, uint32_t type);
// The number of live units (units made and not yet released).
int32_t hilLiveUnits();
// The name of source file i of the current unit ("" when there is none).
const char* hilFileName(HILCOM* unit, uint32_t i);

// The internal-error banner with the HIL source unit's name.
#define HIL_REPORT(unit, ...) internal_check_report(unit, __LINE__, __VA_ARGS__)
