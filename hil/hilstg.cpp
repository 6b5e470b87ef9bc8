// HIL unit storage: table sizes, creating and releasing units, entry
// allocation and table growth, the FileTab, entry sizes, the three name
// hashes and the parallel tables.
#include <cstdlib>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "support/interr.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"

namespace {
// Owns the storage of a unit. Entry bytes lie in a chain of pool chunks per table, and IndexTable
// maps an index to its entry. hilInit sets up both and makes the unit current; hilAlloc then
// appends, calling hilNewPool or hilRemapIndexTable when bytes or indices run out. Chunks stay
// where they are, so entry pointers outlive growth, while the arrays indexed in step with a table
// may move. hilRelease frees those arrays singly and the rest with the unit's lifetime.
constexpr uint32_t chunk_factor[HIL_TABLES] = {50, 10, 30, 30, 40, 10, 10};

// Clears only the added tail, so new slots read as null until hilAlloc fills them. The array may
// move.
uint8_t** grow_slots(uint8_t** old, uint32_t old_count, uint32_t new_count) {
  auto* p = static_cast<uint8_t**>(CK_REALLOC(old, (int32_t)(sizeof(uint8_t*) * new_count)));
  memset(p + old_count, 0, sizeof(uint8_t*) * (new_count - old_count));
  return p;
}
template <class T>
T* grow_array(T* old, uint32_t old_count, uint32_t new_count) {
  auto* p = static_cast<T*>(CK_REALLOC(old, (int32_t)(sizeof(T) * new_count)));
  memset(static_cast<void*>(p + old_count), 0, sizeof(T) * (new_count - old_count));
  return p;
}
}  // namespace

// The floors keep the smallest increment at 10 / 4 = 2; with 0 a table could not grow. With a = 10
// the first table gets 10 slots and a chunk of 10 * 50 = 500 bytes. The results are global, so
// they also govern later growth of units that already exist.
uint32_t hilTableSizes(uint32_t a, uint32_t b) {
  if (a < 10) a = 10;
  if (b < 20) b = 20;
  const uint32_t inc[HIL_TABLES] = {a, 10 * b, b, a / 4, a / 2, 2 * a, a / 4};
  uint32_t total = sizeof(HILCOM) + sizeof(HILAUX);
  for (int t = 0; t < HIL_TABLES; ++t) {
    hilIndexIncrement[t] = inc[t];
    hilChunkSize[t] = inc[t] * chunk_factor[t];
    total += hilChunkSize[t];
  }
  return total + 8 * inc[HIL_TABLE_ST] + 8 * inc[HIL_TABLE_DI];
}

HilPoolHost* hilNewPool(int table, uint32_t size) {
  PhaseTimerStart("hil.Reallocate");
  // An entry too big for a normal chunk gets one made to measure. The extra 12 are the bytes
  // NextNode skips at the start of Pool.
  uint32_t bytes = size + 12 > hilChunkSize[table] ? size + 12 : hilChunkSize[table];
  auto* chunk = static_cast<HilPoolHost*>(
      QRL_CALLOC(bytes + offsetof(HilPoolHost, Pool), hilComP->Lifetime, "char"));
  HilAuxHost* ah = hilAuxHost();
  chunk->Next = ah->PoolHead[table];
  chunk->Pool.NextNode = 12;
  chunk->Pool.MaxAllocated = bytes - 1;
  ah->PoolHead[table] = chunk;
  PhaseTimerStop("hil.Reallocate");
  return chunk;
}

// MaxIndex is the highest usable index, so m + 1 slots exist: with 9 and an increment of 10, the
// arrays go from 10 to 20 slots and MaxIndex becomes 19. Whatever is indexed in step with the
// table has to grow here too, or a new index would lie beyond its end.
void hilRemapIndexTable(int table) {
  PhaseTimerStart("hil.Reallocate");
  HilTable& t = hilComP->Tables[table];
  HilUnitHost* h = hilHost(hilComP);
  uint32_t m = (uint32_t)t.MaxIndex, k = hilIndexIncrement[table];
  h->IndexTable[table] = grow_slots(h->IndexTable[table], m + 1, m + 1 + k);
  for (HilParallelTable* p = hilAuxHost()->ParallelTables[table]; p; p = p->Next) {
    p->Base = CK_REALLOC(p->Base, (int32_t)((m + 1 + k) * p->ElementSize));
    memset(static_cast<char*>(p->Base) + (m + 1) * p->ElementSize, 0, k * p->ElementSize);
  }
  if (table == HIL_TABLE_TX) h->TextLocs = grow_array(h->TextLocs, m + 1, m + 1 + k);
  if (table == HIL_TABLE_ST) h->StmtLocs = grow_array(h->StmtLocs, m + 1, m + 1 + k);
  t.MaxIndex = (int32_t)(m + k);
  PhaseTimerStop("hil.Reallocate");
}

uint32_t hilAlloc(uint32_t size, int table) {
  HilTable& t = hilComP->Tables[table];
  uint32_t index = (uint32_t)t.NextIndex;
  if ((uint32_t)t.MaxIndex < index) hilRemapIndexTable(table);
  // Rounding up to 4 keeps the following entry aligned: a 19-byte literal takes 20.
  size = (size + 3) & ~3u;
  HilPoolHost* chunk = hilAuxHost()->PoolHead[table];
  // Only the newest chunk is tried; the space left in it is given up when the request does not
  // fit.
  if (chunk->Pool.NextNode + size > chunk->Pool.MaxAllocated) chunk = hilNewPool(table, size);
  uint8_t* entry = reinterpret_cast<uint8_t*>(&chunk->Pool) + chunk->Pool.NextNode;
  chunk->Pool.NextNode += size;
  t.TotalNodeSize += (int32_t)size;
  hilHost(hilComP)->IndexTable[table][index] = entry;
  t.NextIndex += 1;
  return index;
}

// Makes a placeholder variable that must land on a fixed dictionary index, so it depends on
// nothing else having been entered before or between these calls. A mismatch is reported.
void InitDummyDict(uint32_t expected, const char* name, uint32_t type) {
  HilDictId v = hilCreateProcVar(HilNameId(hilCreateName(name).raw()));
  HilVariable* var = hilVar(v.raw());
  var->CLASS = CLASS_TAG;
  var->h.DictType = (uint8_t)type;
  var->h.DictSize = hilTypeSize[type];
  if (v.raw() != expected) HIL_REPORT("hilstg", "InitDummyDict: Dictionary index is unexpect value");
}

HILCOM* hilInit(uint32_t a, uint32_t b) {
  PhaseTimerStart("hil.Init");
  uint32_t chunk = hilTableSizes(a, b);
  int32_t lt = qrlCreateLifetime(chunk, __FILE__, __LINE__);
  auto* store = static_cast<HilUnitStore*>(QRL_CALLOC(sizeof(HilUnitStore), lt, "HILCOM"));
  HILCOM* c = &store->com;
  // Has to come before the dummy entries, since hilAlloc works on the current unit. The new unit
  // is still current on return.
  hilComP = c;
  c->Lifetime = lt;
  store->host.Aux = static_cast<HilAuxStore*>(QRL_CALLOC(sizeof(HilAuxStore), lt, "HILAUX"));
  for (int t = 0; t < HIL_TABLES; ++t) {
    uint32_t size = hilChunkSize[t];
    auto* pool = static_cast<HilPoolHost*>(QRL_CALLOC(size + offsetof(HilPoolHost, Pool), lt, "char"));
    pool->Pool.NextNode = 12;
    pool->Pool.MaxAllocated = size - 1;
    store->host.Aux->host.PoolHead[t] = pool;
    uint32_t inc = hilIndexIncrement[t];
    store->host.IndexTable[t] = static_cast<uint8_t**>(CK_CALLOC((int32_t)inc, sizeof(uint8_t*)));
    c->Tables[t].NextIndex = 1;
    c->Tables[t].MaxIndex = (int32_t)inc - 1;
  }
  store->host.TextLocs =
      static_cast<TextLoc*>(CK_CALLOC(c->Tables[HIL_TABLE_TX].MaxIndex + 1, sizeof(TextLoc)));
  store->host.StmtLocs =
      static_cast<StmtLoc*>(CK_CALLOC(c->Tables[HIL_TABLE_ST].MaxIndex + 1, sizeof(StmtLoc)));
  static const struct {
    const char* name;
    uint32_t type;
  } allvar[ALLVAR_LAST] = {
      {"ALLVAR_ALL", DT_NULL},
      {"ALLVAR_INT8", DT_EXTENDED_INTEGER},
      {"ALLVAR_INT4", DT_LONG_INTEGER},
      {"ALLVAR_INT2", DT_SHORT_INTEGER},
      {"ALLVAR_INT1", DT_BYTE_INTEGER},
      {"ALLVAR_REAL16", DT_EXTENDED_FLOAT},
      {"ALLVAR_REAL8", DT_LONG_FLOAT},
      {"ALLVAR_REAL4", DT_SHORT_FLOAT},
      {"ALLVAR_COMPLEX32", DT_EXTENDED_COMPLEX},
      {"ALLVAR_COMPLEX16", DT_LONG_COMPLEX},
      {"ALLVAR_COMPLEX8", DT_SHORT_COMPLEX},
      {"ALLVAR_GLOBAL", DT_NULL},
      {"ALLVAR_FORMAL", DT_NULL},
      {"ALLVAR_LOCAL", DT_NULL},
      {"ALLVAR_FORMAL_I", DT_NULL},
      {"ALLVAR_LOCAL_I", DT_NULL},
  };
  // Index 0 stays unused, so the first row must get dictionary index 1.
  for (uint32_t i = 0; i < ALLVAR_LAST; ++i) InitDummyDict(i + 1, allvar[i].name, allvar[i].type);
  if (hil_live_units == 0) {
    TxStackCreate(&TxStack);
    StmtWalkStackCreate();
  }
  ++hil_live_units;
  PhaseTimerStop("hil.Init");
  return c;
}

// Frees the separately allocated arrays first, because the pointers to them lie in storage that
// goes with the lifetime. The unit is made current meanwhile, since hilDestroyParallelTable works
// on hilComP.
void hilRelease(HILCOM* unit) {
  if (!unit) return;
  PhaseTimerStart("hil.Release");
  HILCOM* saved = hilComP;
  hilComP = unit;
  HilUnitHost* h = hilHost(unit);
  for (int t = 0; t < HIL_TABLES; ++t) {
    while (HilParallelTable* p = hilAuxHost()->ParallelTables[t]) hilDestroyParallelTable(t, p);
    CK_FREE(h->IndexTable[t]);
    h->IndexTable[t] = nullptr;
  }
  CK_FREE(h->TextLocs);
  CK_FREE(h->StmtLocs);
  h->TextLocs = nullptr;
  h->StmtLocs = nullptr;
  // The unit itself goes here, so nothing may read through unit or h from now on; the comparison
  // further down uses only the pointer value.
  qrlfreeLifetime(unit->Lifetime, 0, __FILE__, __LINE__);
  if (--hil_live_units == 0) {
    TxStackFree(&TxStack);
    StmtWalkStackFree();
  }
  // A released current unit leaves no current unit, never a dangling one.
  hilComP = saved == unit ? nullptr : saved;
  PhaseTimerStop("hil.Release");
}

void hilAllocFileTab(uint32_t n) {
  hilHost(hilComP)->FileTab =
      static_cast<uint32_t*>(QRL_CALLOC(4 * n, hilComP->Lifetime, "NAME_INDEX"));
  hilComP->FileTabCount = n;
}

// hilName takes no unit, so the given one is made current for the lookup and the old one put back.
// The result is never null: a missing unit, table or name, or an index out of range, gives an
// empty string.
const char* hilFileName(HILCOM* unit, uint32_t i) {
  if (!unit || i >= unit->FileTabCount || !hilHost(unit)->FileTab) return "";
  HILCOM* saved = hilComP;
  hilComP = unit;
  const char* name = hilName(hilHost(unit)->FileTab[i]);
  hilComP = saved;
  return name ? name : "";
}

// Works out the exact size, without hilAlloc's rounding, from the kind and counts stored in the
// entry, so those must be filled in first. An unknown kind gives 0 without a report, an unknown
// table 0 with one.
uint32_t hilEntrySize(const void* entry, int table) {
  const auto* b = static_cast<const uint8_t*>(entry);
  auto u16 = [b](int off) { return (uint32_t)(b[off] | b[off + 1] << 8); };
  auto u32 = [b](int off) { return (uint32_t)b[off] | (uint32_t)b[off + 1] << 8 | (uint32_t)b[off + 2] << 16 | (uint32_t)b[off + 3] << 24; };
  switch (table) {
    case HIL_TABLE_DI:
      switch (b[0]) {
        case DICT_KIND_VARIABLE: return 72;
        case DICT_KIND_LITERAL: return 14 + u32(4);
        case DICT_KIND_RTD: return 44 + 12 * u16(8);
      }
      return 0;
    case HIL_TABLE_TX: {
      uint32_t op = u16(0);
      if (op > OP_LAST) return 4;
      const HilOpRow& r = hilOpTable[op];
      uint32_t n = (uint32_t)r.NumFixedOpnds;
      // CountOpndPos counts from 1, and 0 means no counted part. With 2 fixed operands, position 2
      // and the value 3 there, n is 5 and the entry 24 bytes.
      if (r.CountOpndPos) n += u32(4 + 4 * (r.CountOpndPos - 1));
      return 4 + 4 * n;
    }
    case HIL_TABLE_ST:
      switch (b[0]) {
        case STMT_KIND_BLOCK:
        case STMT_KIND_DATA:
        case STMT_KIND_LABEL: return 20;
        case STMT_KIND_DECLARE: return 20 + 4 * u16(14);
        case STMT_KIND_ENTER: return 40;
        case STMT_KIND_EVAL: return 16;
        case STMT_KIND_EXIT: return 28;
        case STMT_KIND_FLOW: return 28 + 16 * u16(16);
        case STMT_KIND_IO: return 20 + 4 * u16(14);
        case STMT_KIND_LOOP: return 60 + 4 * u16(58);
        case STMT_KIND_NULL: return 12;
        case STMT_KIND_PRAGMA: return 16 + 8 * u16(14);
      }
      return 0;
    case HIL_TABLE_AL: return 4 + 4 * u16(2);
    case HIL_TABLE_DE:
      switch (b[0]) {
        case DESC_KIND_POINTER: return 10;
        case DESC_KIND_ARRAY: return 20 + 16 * (uint32_t)(int8_t)b[8];
        case DESC_KIND_PROCEDURE: return 20 + 8 * u16(8);
        case DESC_KIND_NAMELIST:
        case DESC_KIND_TYPEDEF: return 12 + 4 * u16(8);
        case DESC_KIND_VAR_MAP: return 12 + 8 * u16(8);
        case DESC_KIND_OPTIONS: return 536;
      }
      return 0;
    case HIL_TABLE_NAME: return (uint32_t)strlen(static_cast<const char*>(entry)) + 1;
    case HIL_TABLE_INIT:
      switch (b[0]) {
        case INIT_KIND_VALUE: return 16;
        case INIT_KIND_REP_VALUE:
        case INIT_KIND_OBJECT: return 20;
        case INIT_KIND_LOOP: return 28;
      }
      return 0;
  }
  HIL_REPORT("hilstg", "Table ID %d is not supported", table);
  return 0;
}

// Each step shifts by 4 bits in 32-bit arithmetic, so only the last eight bytes affect the result.
// The bytes of "AB" give 65 * 16 + 66 = 1106 before the modulo. Different names can share a
// bucket, so an equal hash does not prove an equal name.
uint32_t hilHash(const void* bytes, uint32_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = 16 * h + p[i];
  if (h >= 0x10000000u) {
    h ^= (h >> 28) << 4;
    h &= 0x0FFFFFFFu;
  }
  return h % HIL_HASH_SIZE;
}

HIL_HASH_BUCKET* hilNewHashBucket(uint32_t index) {
  auto* b = static_cast<HIL_HASH_BUCKET*>(
      QRL_CALLOC(sizeof(HIL_HASH_BUCKET), hilComP->Lifetime, "HIL_HASH_BUCKET"));
  b->Index = index;
  return b;
}

// Adds at the head of the chain without looking for duplicates, so the newest entry comes first.
void hilHashEnter(HilHashKind hash, uint32_t bucket, uint32_t index) {
  HIL_HASH_BUCKET* b = hilNewHashBucket(index);
  HIL_HASH_BUCKET*& head = hilAuxHost()->Hash[hash][bucket];
  b->Next = head;
  head = b;
}

bool hilHashesValid() { return hilAux()->HashFlags & HIL_HASHES_VALID; }

// Enters the named variables, literals and named labels already in the tables. The chains are not
// emptied first, so a second run on the same unit would enter them all again.
void hilInitHash() {
  PhaseTimerStart("hil.InitHash");
  for (int32_t i = 1; i < hilComP->Tables[HIL_TABLE_DI].NextIndex; ++i) {
    HilDict* d = hilDict((uint32_t)i);
    if (!d) continue;
    if (d->DictKind == DICT_KIND_VARIABLE) {
      const HilVariable* v = reinterpret_cast<HilVariable*>(d);
      if (const char* name = v->Name ? hilName(v->Name) : nullptr)
        hilHashEnter(HIL_HASH_VARIABLE, hilHash(name, (uint32_t)strlen(name)), (uint32_t)i);
    } else if (d->DictKind == DICT_KIND_LITERAL) {
      hilHashEnter(HIL_HASH_LITERAL, hilHash(hilLitValue(reinterpret_cast<HilLiteral*>(d)), d->DictSize),
                   (uint32_t)i);
    }
  }
  for (int32_t i = 1; i < hilComP->Tables[HIL_TABLE_ST].NextIndex; ++i) {
    HilStmt* s = hilStmt((uint32_t)i);
    if (!s || s->STMT_KIND != STMT_KIND_LABEL) continue;
    if (const char* name = hilName(reinterpret_cast<HilLabelStmt*>(s)->Label))
      hilHashEnter(HIL_HASH_LABEL, hilHash(name, (uint32_t)strlen(name)), (uint32_t)i);
  }
  HILAUX* aux = hilAux();
  aux->HashFlags |= HIL_HASHES_VALID;
  aux->UniqueNameCounter = 0;
  aux->LabelCounter = 90000;
  PhaseTimerStop("hil.InitHash");
}

// Being on the list is what makes hilRemapIndexTable enlarge the table. Growth may move Base, so
// read it afresh from the struct after any hilAlloc on this table.
HilParallelTable* hilCreateParallelTable(int table, uint32_t element_size) {
  PhaseTimerStart("hil.CreateParallelTab");
  auto* p = static_cast<HilParallelTable*>(CK_CALLOC(1, sizeof(HilParallelTable)));
  p->ElementSize = element_size;
  p->Base = CK_CALLOC(hilComP->Tables[table].MaxIndex + 1, (int32_t)element_size);
  HilAuxHost* ah = hilAuxHost();
  p->Next = ah->ParallelTables[table];
  ah->ParallelTables[table] = p;
  PhaseTimerStop("hil.CreateParallelTab");
  return p;
}

// Walks the addresses of the links, so removing the head needs no special case. A ptable that is
// not on this table's list is left alone.
void hilDestroyParallelTable(int table, HilParallelTable* ptable) {
  PhaseTimerStart("hil.DestroyParallelTab");
  for (HilParallelTable** link = &hilAuxHost()->ParallelTables[table]; *link; link = &(*link)->Next) {
    if (*link != ptable) continue;
    *link = ptable->Next;
    CK_FREE(ptable->Base);
    CK_FREE(ptable);
    break;
  }
  PhaseTimerStop("hil.DestroyParallelTab");
}

int32_t hilLiveUnits() { return hil_live_units; }
