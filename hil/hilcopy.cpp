// Copying HIL between units and relocating entries.
#include <cstring>
#include <vector>

#include "hil/hilcopy.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "support/interr.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"

namespace {
// One chunk of the table being copied and where its copy lies.
struct PoolMapEntry {
  const uint8_t* OldStart;
  const uint8_t* OldEnd;
  uint8_t* NewStart;
};

uint8_t* image(HilPoolHost* chunk) { return reinterpret_cast<uint8_t*>(&chunk->Pool); }

// The address in the copy of an address in the source, searching the map
// cyclically from the chunk that matched last.
uint8_t* translate(const std::vector<PoolMapEntry>& map, size_t& last, const uint8_t* p) {
  // With three chunks and last at 2, the order tried is 2, 0, 1. An address 24 bytes into a chunk
  // comes back 24 bytes into its copy; one outside all chunks gives nullptr.
  for (size_t k = 0; k < map.size(); ++k) {
    size_t i = (last + k) % map.size();
    if (p >= map[i].OldStart && p < map[i].OldEnd) {
      last = i;
      return map[i].NewStart + (p - map[i].OldStart);
    }
  }
  return nullptr;
}
}  // namespace

// Builds a separate duplicate of a unit: pool chunks are copied byte for byte, then the
// index-table pointers are rebased into the new chunks, so entries keep their indexes. The copy is
// returned without being assigned to hilComP.
HILCOM* hilCopyComArea(HILCOM* src) {
  PhaseTimerStart("hil.CopyComArea");
  uint32_t chunk = hilTableSizes((uint32_t)src->Tables[HIL_TABLE_DI].MaxIndex,
                                 (uint32_t)src->Tables[HIL_TABLE_ST].MaxIndex);
  int32_t lt = qrlCreateLifetime(chunk, __FILE__, __LINE__);
  auto* store = static_cast<HilUnitStore*>(QRL_CALLOC(sizeof(HilUnitStore), lt, "HILCOM"));
  HILCOM* c = &store->com;
  HilUnitHost* h = &store->host;
  HilUnitHost* sh = hilHost(src);
  c->Lifetime = lt;
  h->Aux = static_cast<HilAuxStore*>(QRL_CALLOC(sizeof(HilAuxStore), lt, "HILAUX"));
  HILAUX* aux = &h->Aux->aux;
  HilAuxHost* ah = &h->Aux->host;
  const HILAUX* saux = hilAuxOf(src);
  const HilAuxHost* sah = hilAuxHostOf(src);
  aux->UniqueNameCounter = saux->UniqueNameCounter;
  aux->LabelCounter = saux->LabelCounter;
  aux->HashFlags = saux->HashFlags & (int32_t)HIL_HASHES_VALID;
  for (int k = 0; k < 3; ++k)
    for (int b = 0; b < HIL_HASH_SIZE; ++b) {
      // Appending through the tail pointer keeps each chain in source order; pushing at the front
      // would reverse it.
      HIL_HASH_BUCKET** tail = &ah->Hash[k][b];
      for (const HIL_HASH_BUCKET* sb = sah->Hash[k][b]; sb; sb = sb->Next) {
        auto* nb = static_cast<HIL_HASH_BUCKET*>(QRL_CALLOC(sizeof(HIL_HASH_BUCKET), lt, "HIL_HASH_BUCKET"));
        nb->Index = sb->Index;
        *tail = nb;
        tail = &nb->Next;
      }
    }
  std::vector<PoolMapEntry> map;
  for (int t = 0; t < HIL_TABLES; ++t) {
    map.clear();
    HilPoolHost** link = &ah->PoolHead[t];
    for (HilPoolHost* sp = sah->PoolHead[t]; sp; sp = sp->Next) {
      // MaxAllocated is used as the last offset in the image, so a value of 4095 means 4096 bytes.
      uint32_t bytes = sp->Pool.MaxAllocated + 1;
      auto* np = static_cast<HilPoolHost*>(QRL_ALLOC(bytes + offsetof(HilPoolHost, Pool), lt, "char"));
      np->Next = nullptr;
      np->pad[0] = np->pad[1] = 0;
      memcpy(image(np), image(sp), bytes);
      *link = np;
      link = &np->Next;
      map.push_back({image(sp), image(sp) + bytes, image(np)});
    }
    HilParallelTable** plink = &ah->ParallelTables[t];
    uint32_t slots = (uint32_t)src->Tables[t].MaxIndex + 1;
    for (const HilParallelTable* sp = sah->ParallelTables[t]; sp; sp = sp->Next) {
      auto* np = static_cast<HilParallelTable*>(CK_CALLOC(1, sizeof(HilParallelTable)));
      if (!np) HIL_REPORT("hilstg", "hilCopyComArea: Unable to obtain space for *PTableLink");
      np->ElementSize = sp->ElementSize;
      np->Base = CK_CALLOC((int32_t)slots, (int32_t)sp->ElementSize);
      if (!np->Base) HIL_REPORT("hilstg", "hilCopyComArea: Unable to obtain space for (*PTableLink)->Base");
      memcpy(np->Base, sp->Base, (size_t)slots * sp->ElementSize);
      *plink = np;
      plink = &np->Next;
    }
    c->Tables[t].TotalNodeSize = src->Tables[t].TotalNodeSize;
    c->Tables[t].NextIndex = src->Tables[t].NextIndex;
    c->Tables[t].MaxIndex = src->Tables[t].MaxIndex;
    h->IndexTable[t] = static_cast<uint8_t**>(CK_CALLOC((int32_t)slots, sizeof(uint8_t*)));
    if (!h->IndexTable[t]) HIL_REPORT("hilstg", "hilCopyComArea: Unable to obtain space for IndexTable");
    // Indexes this table's map, so it restarts at 0 for each table.
    size_t last = 0;
    // A table that a partial read left without entries stays without.
    for (int32_t i = 1; i < src->Tables[t].NextIndex && sh->IndexTable[t]; ++i)
      if (const uint8_t* p = sh->IndexTable[t][i]) h->IndexTable[t][i] = translate(map, last, p);
  }
  // Of the remaining com area, the program unit name, UnitParams, UnitFlags and the file table are
  // not carried over.
  c->FirstStmt = src->FirstStmt;
  memcpy(c->IntrinsicDict, src->IntrinsicDict, sizeof c->IntrinsicDict);
  memcpy(c->UnitOptions, src->UnitOptions, sizeof c->UnitOptions);
  c->OutermostProc = src->OutermostProc;
  c->SourceLang = src->SourceLang;
  c->CopyFlags = src->CopyFlags & 1;
  uint32_t ntx = (uint32_t)src->Tables[HIL_TABLE_TX].MaxIndex + 1;
  uint32_t nst = (uint32_t)src->Tables[HIL_TABLE_ST].MaxIndex + 1;
  h->TextLocs = static_cast<TextLoc*>(CK_CALLOC((int32_t)ntx, sizeof(TextLoc)));
  if (!h->TextLocs) HIL_REPORT("hilstg", "hilCopyComArea: Unable to obtain space for TextLoc");
  h->StmtLocs = static_cast<StmtLoc*>(CK_CALLOC((int32_t)nst, sizeof(StmtLoc)));
  if (!h->StmtLocs) HIL_REPORT("hilstg", "hilCopyComArea: Unable to obtain space for StmtLoc");
  memcpy(h->TextLocs, sh->TextLocs, ntx * sizeof(TextLoc));
  memcpy(h->StmtLocs, sh->StmtLocs, nst * sizeof(StmtLoc));
  // The walk stacks are shared between units, so they are made only when no unit is live; the test
  // has to come before the count rises.
  if (hil_live_units == 0) {
    TxStackCreate(&TxStack);
    StmtWalkStackCreate();
  }
  ++hil_live_units;
  PhaseTimerStop("hil.CopyComArea");
  return c;
}

// Appends a bitwise copy of entry i of src to the current unit and returns its new index, or 0 for
// index 0, one past the table, or an emptied slot. Indexes held inside the entry are not adjusted.
uint32_t hilCopyEntry(uint32_t i, HILCOM* src, int t) {
  if (i == 0 || (int32_t)i >= src->Tables[t].NextIndex) return 0;
  const uint8_t* e = hilHost(src)->IndexTable[t][i];
  if (!e) return 0;
  uint32_t size = hilEntrySize(e, t);
  uint32_t n = hilAlloc(size, t);
  memcpy(hilEntry(t, n), e, size);
  return n;
}

// Appends a whole table of src to the current unit and returns the index that source slot 1
// received. With 50 returned, source entry 3 is now entry 52, so references to it need 49 added.
uint32_t hilCopyTable(HILCOM* src, int t) {
  PhaseTimerStart("hil.CopyTable");
  uint32_t first = (uint32_t)hilComP->Tables[t].NextIndex;
  int32_t n = src->Tables[t].NextIndex;
  for (int32_t i = 1; i < n; ++i) {
    if (hilHost(src)->IndexTable[t][i]) {
      hilCopyEntry((uint32_t)i, src, t);
      continue;
    }
    // A slot that a relocation emptied keeps its place in the numbering.
    HilTable& tb = hilComP->Tables[t];
    // Slot NextIndex must exist before it is taken; MaxIndex 100 with NextIndex 101 calls for the
    // remap first.
    if (tb.MaxIndex < tb.NextIndex) hilRemapIndexTable(t);
    tb.NextIndex += 1;
  }
  HilUnitHost* h = hilHost(hilComP);
  HilUnitHost* sh = hilHost(src);
  // Source file numbers move behind the files already listed: with three in the table, file 2
  // becomes 5. Copy the tables before hilAppendFileTab, which raises FileTabCount and would make
  // the shift too large.
  uint16_t shift = (uint16_t)hilComP->FileTabCount;
  auto shift_files = [shift](HilLocPos& p) { p.File = (uint16_t)(p.File + shift); };
  if (t == HIL_TABLE_TX && h->TextLocs && sh->TextLocs)
    for (int32_t i = 1; i < n; ++i) {
      TextLoc l = sh->TextLocs[i];
      shift_files(l.From);
      shift_files(l.To);
      h->TextLocs[first + (uint32_t)i - 1] = l;
    }
  if (t == HIL_TABLE_ST && h->StmtLocs && sh->StmtLocs)
    for (int32_t i = 1; i < n; ++i) {
      StmtLoc l = sh->StmtLocs[i];
      shift_files(l.From);
      shift_files(l.To);
      h->StmtLocs[first + (uint32_t)i - 1] = l;
    }
  PhaseTimerStop("hil.CopyTable");
  return first;
}

// Appends the file name indexes of src to the current unit's table; if the current unit has no
// table, nothing changes. The old array is replaced, not released here.
void hilAppendFileTab(HILCOM* src) {
  HilUnitHost* h = hilHost(hilComP);
  if (!h->FileTab) return;
  uint32_t a = hilComP->FileTabCount, b = src->FileTabCount;
  auto* tab = static_cast<uint32_t*>(QRL_ALLOC(4 * (a + b) + 4, hilComP->Lifetime, "NAME_INDEX"));
  memcpy(tab, h->FileTab, 4 * a);
  if (b && hilHost(src)->FileTab) memcpy(tab + a, hilHost(src)->FileTab, 4 * b);
  h->FileTab = tab;
  hilComP->FileTabCount = a + b;
}

// Moves an entry to another slot by moving its pointer; its bytes stay in the pool, and whatever
// entry the target slot held is no longer indexed there. References to the old index in other
// entries are not rewritten.
void hilRelocateObj(int t, uint32_t from, uint32_t to) {
  HilTable& tb = hilComP->Tables[t];
  if (to == 0 || (int32_t)to >= tb.NextIndex) {
    HIL_REPORT("hilstg", "hilRelocateObj: ToIndex is out of range");
    return;
  }
  if (from == 0 || (int32_t)from >= tb.NextIndex) {
    HIL_REPORT("hilstg", "hilRelocateObj: FromIndex is out of range");
    return;
  }
  // Without this return the clearing below would wipe the entry just stored.
  if (from == to) return;
  HilUnitHost* h = hilHost(hilComP);
  h->IndexTable[t][to] = h->IndexTable[t][from];
  h->IndexTable[t][from] = nullptr;
  for (HilParallelTable* p = hilAuxHost()->ParallelTables[t]; p; p = p->Next) {
    char* base = static_cast<char*>(p->Base);
    memcpy(base + (size_t)to * p->ElementSize, base + (size_t)from * p->ElementSize, p->ElementSize);
    memset(base + (size_t)from * p->ElementSize, 0, p->ElementSize);
  }
  if (t == HIL_TABLE_TX) {
    h->TextLocs[to] = h->TextLocs[from];
    h->TextLocs[from] = TextLoc{};
  }
  if (t == HIL_TABLE_ST) {
    h->StmtLocs[to] = h->StmtLocs[from];
    h->StmtLocs[from] = StmtLoc{};
  }
  // Only a vacated last slot is given back: with NextIndex 10, moving 9 lowers it to 9, while
  // moving 5 leaves an empty slot so that later indexes stay valid.
  if ((int32_t)from == tb.NextIndex - 1) tb.NextIndex = (int32_t)from;
}
