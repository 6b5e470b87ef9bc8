// HIL files: writing a unit to a stream or a named file, reading it back
// as a new unit, and the zero-byte compression of their blocks.
//
// A HIL file comes from outside the run that reads it (the interprocedural
// step reads back what the compile steps wrote), so the reader checks every
// read and every field before it trusts it, and a damaged file ends in a
// report, never in a unit that points outside its own memory.
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hil/hilfile.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "support/interr.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"
#include "support/outpath.h"
#include "support/tempfiles.h"

// The records lie in memory in the file's byte order.
static_assert(std::endian::native == std::endian::little);

namespace {
constexpr uint32_t kHeadBytes = 120;
constexpr uint32_t kTailStart = 1332;
constexpr uint32_t kTailBytes = 872;
static_assert(kTailStart + kTailBytes == sizeof(HILCOM));
// Limits of what a reader accepts: no real unit comes near them, and they
// keep a damaged count from asking for memory without end.
constexpr int32_t kMaxIndexLimit = (1 << 22) - 1;
constexpr uint32_t kMaxHint = 1u << 21;
constexpr uint32_t kMaxPoolBytes = 1u << 28;
// The free room of a merged pool: at most its used size or 16 MB.
constexpr uint32_t kMaxPoolRoom = 1u << 24;
constexpr uint32_t kMaxFiles = 1u << 16;

uint32_t round8(uint64_t n) { return (uint32_t)((n + 7) & ~(uint64_t)7); }

// The compressed form of n bytes: a mask byte per 8 bytes, then the
// group's non-zero bytes.
void compress_into(const uint8_t* p, uint32_t n, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(n + n / 8 + 8);
  for (uint32_t g = 0; g < n; g += 8) {
    uint32_t end = g + 8 < n ? g + 8 : n;
    size_t mask_at = out.size();
    out.push_back(0);
    uint8_t mask = 0;
    for (uint32_t i = g; i < end; ++i)
      if (p[i]) {
        mask |= (uint8_t)(0x80u >> (i - g));
        out.push_back(p[i]);
      }
    out[mask_at] = mask;
  }
}

// Expands a block's L bytes into a zero-filled destination; the expanded
// length, or -1 for a group cut short or a non-zero byte past `cap`.
int64_t expand(const uint8_t* in, uint32_t len, uint8_t* dest, uint32_t cap) {
  uint64_t at = 0;
  uint32_t i = 0;
  while (i < len) {
    uint8_t mask = in[i++];
    for (int b = 0; b < 8; ++b) {
      if (!(mask & (0x80u >> b))) continue;
      if (i >= len || at + (uint64_t)b >= cap) return -1;
      dest[at + (uint64_t)b] = in[i++];
    }
    at += 8;
  }
  return (int64_t)at;
}

// Buffered output that counts its bytes and remembers a failed write.
struct Out {
  FILE* f;
  std::vector<uint8_t> buf;
  std::vector<uint8_t> block;  // scratch of put_block
  int64_t count = 0;
  bool failed = false;
  explicit Out(FILE* stream) : f(stream) { buf.reserve(1 << 16); }
  void put(const void* p, size_t n) {
    if (failed || n == 0) return;
    if (buf.size() + n > (1 << 16)) flush();
    if (n >= (1 << 16)) {
      if (fwrite(p, 1, n, f) != n) failed = true;
    } else {
      const auto* b = static_cast<const uint8_t*>(p);
      buf.insert(buf.end(), b, b + n);
    }
    count += (int64_t)n;
  }
  void u32(uint32_t v) { put(&v, 4); }
  void flush() {
    if (!failed && !buf.empty() && fwrite(buf.data(), 1, buf.size(), f) != buf.size()) failed = true;
    buf.clear();
  }
  bool finish() {
    flush();
    if (fflush(f) != 0 || ferror(f)) failed = true;
    return !failed;
  }
};

// A compressed block of n > 0 bytes (the empty FileTab is the block L = 0).
void put_block(Out& o, const void* p, uint32_t n) {
  if (n == 0) {
    o.u32(0);
    return;
  }
  compress_into(static_cast<const uint8_t*>(p), n, o.block);
  o.u32((uint32_t)o.block.size());
  o.put(o.block.data(), o.block.size());
}

uint8_t* image(HilPoolHost* c) { return reinterpret_cast<uint8_t*>(&c->Pool); }

void put_table(Out& o, HILCOM* u, int t) {
  HilAuxHost* ah = hilAuxHostOf(u);
  struct Chunk {
    HilPoolHost* host;
    uint32_t r, before;
  };
  std::vector<Chunk> chunks;
  uint64_t next = 12, room = 12;
  for (HilPoolHost* c = ah->PoolHead[t]; c; c = c->Next) {
    uint32_t r = round8(c->Pool.NextNode - 12);
    chunks.push_back({c, r, (uint32_t)(next - 12)});
    next += r;
    room += c->Pool.MaxAllocated - 12;
  }
  // The merged pool holds every rounded data area: never less room than
  // its NextNode asks for.
  if (room < next - 1) room = next - 1;
  o.u32(0);
  o.u32((uint32_t)next);
  o.u32((uint32_t)room);
  for (const Chunk& c : chunks) {
    if (!c.r) continue;
    // The rounding may reach past the chunk: those bytes count as zero.
    uint32_t data = c.host->Pool.MaxAllocated + 1 - 12;
    put_block(o, image(c.host) + 12, c.r < data ? c.r : data);
  }
  o.u32(0);
  int32_t n = u->Tables[t].NextIndex;
  std::vector<uint32_t> offsets((size_t)n, 0);
  uint8_t** slots = hilHost(u)->IndexTable[t];
  size_t last = 0;
  for (int32_t i = 1; i < n && slots; ++i) {
    const uint8_t* p = slots[i];
    if (!p) continue;
    for (size_t k = 0; k < chunks.size(); ++k) {
      size_t j = (last + k) % chunks.size();
      const uint8_t* start = image(chunks[j].host);
      if (p > start && p <= start + chunks[j].host->Pool.MaxAllocated) {
        offsets[(size_t)i] = (uint32_t)(p - start) + chunks[j].before;
        last = j;
        break;
      }
    }
  }
  put_block(o, offsets.data(), 4 * (uint32_t)n);
}

int64_t put_unit(FILE* stream) {
  PhaseTimerStart("hil.Put");
  HILCOM* u = hilComP;
  Out o(stream);
  o.u32((uint32_t)u->Tables[HIL_TABLE_DI].MaxIndex);
  o.u32((uint32_t)u->Tables[HIL_TABLE_ST].MaxIndex);
  HILCOM c;
  memcpy(&c, u, sizeof c);
  for (HilTable& t : c.Tables) t.IndexTable = 0;
  c.TextLoc = c.StmtLoc = 0;
  c.Lifetime = 0;
  c.HilAux = 0;
  c.FileTab = 0;
  HilUnitHost* h = hilHost(u);
  // A count without its table would promise entries the file lacks.
  if (!h->FileTab) c.FileTabCount = 0;
  const auto* b = reinterpret_cast<const uint8_t*>(&c);
  o.put(b, kHeadBytes);
  o.put(b + kTailStart, kTailBytes);
  put_block(o, h->TextLocs, 16 * (uint32_t)u->Tables[HIL_TABLE_TX].NextIndex);
  put_block(o, h->StmtLocs, 20 * (uint32_t)u->Tables[HIL_TABLE_ST].NextIndex);
  put_block(o, h->FileTab, 4 * c.FileTabCount);
  for (uint32_t code = 0; code < IF_LAST; ++code)
    if (u->IntrinsicDict[code]) {
      o.u32(code);
      o.u32(u->IntrinsicDict[code]);
    }
  o.u32(0);
  o.u32(0);
  o.u32(hilAuxOf(u)->UniqueNameCounter);
  o.u32(hilAuxOf(u)->LabelCounter);
  for (int t = 0; t < HIL_TABLES; ++t) put_table(o, u, t);
  bool ok = o.finish();
  PhaseTimerStop("hil.Put");
  return ok ? o.count : -1;
}

// Buffered input over a stream; `left` is what the stream still holds
// when that is known (a regular file), else -1.
struct In {
  FILE* f;
  int64_t left = -1;
  std::string section = "the size hints";
  std::string damage;
  std::vector<uint8_t> scratch;
  explicit In(FILE* stream) : f(stream) {
    struct stat st;
    long at = ftell(stream);
    if (at >= 0 && fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode)) left = (int64_t)st.st_size - at;
  }
  bool fail(const char* what) {
    if (damage.empty()) damage = section + ": " + what;
    return false;
  }
  bool get(void* p, size_t n) {
    if (!damage.empty()) return false;
    if (left >= 0 && (int64_t)n > left) return fail("the file ends early");
    if (n && fread(p, 1, n, f) != n) return fail("the file ends early");
    if (left >= 0) left -= (int64_t)n;
    return true;
  }
  bool u32(uint32_t& v) { return get(&v, 4); }
  // Whether the rest of the stream can expand to n bytes (8 per byte).
  bool may_hold(uint64_t n) { return left < 0 || n <= 8 * (uint64_t)left + 8; }
  // One block into a zero-filled destination of cap bytes, whose expanded
  // length must be `expect` (or, for expect -1, anything that fits).
  bool block(void* dest, uint32_t cap, int64_t expect, uint32_t* expanded = nullptr) {
    uint32_t len = 0;
    if (!u32(len)) return false;
    // A block of cap bytes compresses to at most cap + cap / 8 + 1.
    if ((uint64_t)len > (uint64_t)cap + cap / 8 + 1) return fail("a block is longer than its destination");
    if (left >= 0 && (int64_t)len > left) return fail("the file ends early");
    scratch.resize(len);
    if (!get(scratch.data(), len)) return false;
    int64_t e = expand(scratch.data(), len, static_cast<uint8_t*>(dest), cap);
    if (e < 0) return fail("a block does not fit its destination");
    if (expect >= 0 && e != expect) return fail("a block has the wrong length");
    if (expanded) *expanded = (uint32_t)e;
    return true;
  }
};

// The size of the entry at `off` of a pool whose used part ends at
// `limit`, read only where the pool has the bytes; 0 for an entry that is
// no entry of its table or does not fit.
uint64_t checked_entry_size(const uint8_t* base, uint32_t off, uint32_t limit, int t) {
  if (off < 12 || off >= limit) return 0;
  const uint8_t* b = base + off;
  uint64_t avail = limit - off;
  auto has = [avail](uint64_t n) { return n <= avail; };
  auto u16 = [b](int o) { return (uint64_t)(b[o] | b[o + 1] << 8); };
  auto u32 = [b](int o) {
    return (uint64_t)((uint32_t)b[o] | (uint32_t)b[o + 1] << 8 | (uint32_t)b[o + 2] << 16 | (uint32_t)b[o + 3] << 24);
  };
  uint64_t size = 0;
  switch (t) {
    case HIL_TABLE_DI:
      if (b[0] == DICT_KIND_VARIABLE) size = 72;
      else if (b[0] == DICT_KIND_LITERAL && has(8)) size = 14 + u32(4);
      else if (b[0] == DICT_KIND_RTD && has(10)) size = 44 + 12 * u16(8);
      break;
    case HIL_TABLE_TX: {
      if (!has(2)) return 0;
      uint64_t op = u16(0);
      if (op >= OP_LAST) return 0;
      const HilOpRow& r = hilOpTable[op];
      uint64_t n = (uint64_t)r.NumFixedOpnds;
      if (r.CountOpndPos) {
        if (!has(4 + 4 * (uint64_t)r.CountOpndPos)) return 0;
        n += u32(4 + 4 * (r.CountOpndPos - 1));
      }
      size = 4 + 4 * n;
      break;
    }
    case HIL_TABLE_ST:
      switch (b[0]) {
        case STMT_KIND_BLOCK:
        case STMT_KIND_DATA:
        case STMT_KIND_LABEL: size = 20; break;
        case STMT_KIND_DECLARE: size = has(16) ? 20 + 4 * u16(14) : 0; break;
        case STMT_KIND_ENTER: size = 40; break;
        case STMT_KIND_EVAL: size = 16; break;
        case STMT_KIND_EXIT: size = 28; break;
        case STMT_KIND_FLOW: size = has(18) ? 28 + 16 * u16(16) : 0; break;
        case STMT_KIND_IO: size = has(16) ? 20 + 4 * u16(14) : 0; break;
        case STMT_KIND_LOOP: size = has(60) ? 60 + 4 * u16(58) : 0; break;
        case STMT_KIND_NULL: size = 12; break;
        case STMT_KIND_PRAGMA: size = has(16) ? 16 + 8 * u16(14) : 0; break;
      }
      break;
    case HIL_TABLE_AL:
      if (has(4) && b[0] < ALIAS_KIND_LAST) size = 4 + 4 * u16(2);
      break;
    case HIL_TABLE_DE:
      switch (b[0]) {
        case DESC_KIND_POINTER: size = 10; break;
        case DESC_KIND_ARRAY: size = has(9) && (int8_t)b[8] >= 0 ? 20 + 16 * (uint64_t)b[8] : 0; break;
        case DESC_KIND_PROCEDURE: size = has(10) ? 20 + 8 * u16(8) : 0; break;
        case DESC_KIND_NAMELIST:
        case DESC_KIND_TYPEDEF: size = has(10) ? 12 + 4 * u16(8) : 0; break;
        case DESC_KIND_VAR_MAP: size = has(10) ? 12 + 8 * u16(8) : 0; break;
        case DESC_KIND_OPTIONS: size = 536; break;
      }
      break;
    case HIL_TABLE_NAME: {
      const void* nul = memchr(b, 0, avail);
      if (nul) size = (uint64_t)(static_cast<const uint8_t*>(nul) - b) + 1;
      break;
    }
    case HIL_TABLE_INIT:
      switch (b[0]) {
        case INIT_KIND_VALUE: size = 16; break;
        case INIT_KIND_REP_VALUE:
        case INIT_KIND_OBJECT: size = 20; break;
        case INIT_KIND_LOOP: size = 28; break;
      }
      break;
  }
  return size <= avail ? size : 0;
}

const char* const kTableNames[HIL_TABLES] = {"DI", "TX", "ST", "AL", "DE", "NAME", "INIT"};

// What a reader allocated outside the unit's lifetime, released again when
// the file turns out damaged.
struct Partial {
  HilUnitStore* store = nullptr;
  int32_t lifetime = -1;
  void release() {
    if (store) {
      for (auto*& slots : store->host.IndexTable) {
        CK_FREE(slots);
        slots = nullptr;
      }
      CK_FREE(store->host.TextLocs);
      CK_FREE(store->host.StmtLocs);
    }
    if (lifetime >= 0) qrlfreeLifetime(lifetime, 0, __FILE__, __LINE__);
    store = nullptr;
    lifetime = -1;
  }
};

bool read_table(In& in, HilUnitStore* store, int t) {
  in.section = std::string("the table ") + kTableNames[t];
  HILCOM* c = &store->com;
  uint32_t zero = 0, next = 0, max = 0;
  if (!in.u32(zero) || !in.u32(next) || !in.u32(max)) return false;
  if (max >= kMaxPoolBytes || next < 12 || next > max + 1) return in.fail("the pool header is out of range");
  if (max + 1 - next > (next > kMaxPoolRoom ? next : kMaxPoolRoom)) return in.fail("the pool's free room is out of range");
  if (!in.may_hold(next - 12)) return in.fail("the pool is larger than the file");
  auto* chunk = static_cast<HilPoolHost*>(QRL_CALLOC(max + 1 + offsetof(HilPoolHost, Pool), c->Lifetime, "char"));
  uint8_t* pool = image(chunk);
  uint32_t at = 12;
  for (;;) {
    uint32_t e = 0;
    if (!in.block(pool + at, next - at, -1, &e)) return false;
    if (e == 0) break;
    at += e;
  }
  if (at != next) return in.fail("the pool blocks do not fill the pool");
  chunk->Pool.NextPool = 0;
  chunk->Pool.NextNode = next;
  chunk->Pool.MaxAllocated = max;
  store->host.Aux->host.PoolHead[t] = chunk;
  int32_t n = c->Tables[t].NextIndex;
  if (!in.may_hold(4 * (uint64_t)n)) return in.fail("the index table is larger than the file");
  std::vector<uint32_t> offsets((size_t)n, 0);
  if (!in.block(offsets.data(), 4 * (uint32_t)n, round8(4 * (uint64_t)n))) return false;
  if (offsets[0] != 0) return in.fail("slot 0 of the index table is not empty");
  auto* slots = static_cast<uint8_t**>(CK_CALLOC(c->Tables[t].MaxIndex + 1, sizeof(uint8_t*)));
  store->host.IndexTable[t] = slots;
  for (int32_t i = 1; i < n; ++i) {
    uint32_t off = offsets[(size_t)i];
    if (!off) continue;
    if (!checked_entry_size(pool, off, next, t)) return in.fail("an entry lies outside its pool or is no entry");
    slots[i] = pool + off;
  }
  return true;
}

bool read_unit(In& in, int flag, Partial& part) {
  uint32_t hint_di = 0, hint_st = 0;
  if (!in.u32(hint_di) || !in.u32(hint_st)) return false;
  in.section = "the com area";
  HILCOM head;
  memset(&head, 0, sizeof head);
  auto* b = reinterpret_cast<uint8_t*>(&head);
  if (!in.get(b, kHeadBytes) || !in.get(b + kTailStart, kTailBytes)) return false;
  for (const HilTable& t : head.Tables)
    if (t.NextIndex < 1 || t.MaxIndex < 0 || t.MaxIndex > kMaxIndexLimit || t.NextIndex > t.MaxIndex + 1 ||
        t.TotalNodeSize < 0)
      return in.fail("a table header is out of range");
  if (hint_di > kMaxHint || hint_st > kMaxHint) return in.fail("the size hints are out of range");
  if (!in.may_hold(16 * (uint64_t)head.Tables[HIL_TABLE_TX].NextIndex) ||
      !in.may_hold(20 * (uint64_t)head.Tables[HIL_TABLE_ST].NextIndex))
    return in.fail("the tables are larger than the file");
  if (hint_di != (uint32_t)head.Tables[HIL_TABLE_DI].MaxIndex || hint_st != (uint32_t)head.Tables[HIL_TABLE_ST].MaxIndex)
    return in.fail("the size hints disagree with the tables");
  if (!memchr(head.ProgramUnitName, 0, sizeof head.ProgramUnitName)) return in.fail("the unit name has no end");
  if (head.FileTabCount > kMaxFiles) return in.fail("the file count is out of range");
  if (head.FirstStmt >= (uint32_t)head.Tables[HIL_TABLE_ST].NextIndex ||
      head.OutermostProc >= (uint32_t)head.Tables[HIL_TABLE_DI].NextIndex ||
      head.ModuleDataVar >= (uint32_t)head.Tables[HIL_TABLE_DI].NextIndex)
    return in.fail("an index of the com area is out of range");
  uint32_t chunk = hilTableSizes(hint_di, hint_st);
  part.lifetime = qrlCreateLifetime(chunk, __FILE__, __LINE__);
  auto* store = static_cast<HilUnitStore*>(QRL_CALLOC(sizeof(HilUnitStore), part.lifetime, "HILCOM"));
  part.store = store;
  HILCOM* c = &store->com;
  memcpy(c, &head, sizeof head);
  c->Lifetime = part.lifetime;
  HilUnitHost* h = &store->host;
  uint32_t ntx = (uint32_t)c->Tables[HIL_TABLE_TX].MaxIndex + 1, nst = (uint32_t)c->Tables[HIL_TABLE_ST].MaxIndex + 1;
  in.section = "the text locations";
  h->TextLocs = static_cast<TextLoc*>(CK_CALLOC((int32_t)ntx, sizeof(TextLoc)));
  if (!h->TextLocs) HIL_REPORT("hilstg", "hilGet: Unable to obtain space for TextLoc");
  uint64_t used = 16 * (uint64_t)c->Tables[HIL_TABLE_TX].NextIndex;
  if (!in.block(h->TextLocs, 16 * ntx, round8(used))) return false;
  in.section = "the statement locations";
  h->StmtLocs = static_cast<StmtLoc*>(CK_CALLOC((int32_t)nst, sizeof(StmtLoc)));
  if (!h->StmtLocs) HIL_REPORT("hilstg", "hilGet: Unable to obtain space for StmtLoc");
  used = 20 * (uint64_t)c->Tables[HIL_TABLE_ST].NextIndex;
  if (!in.block(h->StmtLocs, 20 * nst, round8(used))) return false;
  in.section = "the file table";
  if (c->FileTabCount)
    h->FileTab = static_cast<uint32_t*>(QRL_CALLOC(4 * c->FileTabCount, c->Lifetime, "NAME_INDEX"));
  if (!in.block(h->FileTab, 4 * c->FileTabCount, round8(4 * (uint64_t)c->FileTabCount))) return false;
  in.section = "the intrinsic entries";
  for (uint32_t pairs = 0;; ++pairs) {
    uint32_t code = 0, index = 0;
    if (!in.u32(code) || !in.u32(index)) return false;
    if (index == 0) break;
    if (code >= IF_LAST || index >= (uint32_t)c->Tables[HIL_TABLE_DI].NextIndex || pairs >= IF_LAST)
      return in.fail("an intrinsic entry is out of range");
    c->IntrinsicDict[code] = index;
  }
  in.section = "the counters";
  h->Aux = static_cast<HilAuxStore*>(QRL_CALLOC(sizeof(HilAuxStore), c->Lifetime, "HILAUX"));
  if (!in.u32(h->Aux->aux.UniqueNameCounter) || !in.u32(h->Aux->aux.LabelCounter)) return false;
  for (int t = 0; t < HIL_TABLES; ++t) {
    if (!read_table(in, store, t)) return false;
    if (flag && t == HIL_TABLE_ST) break;
  }
  return true;
}
}  // namespace

int32_t hilPutStream(FILE* stream) {
  if (!hilComP) return -1;
  int64_t n = put_unit(stream);
  return n < 0 || n > INT32_MAX ? -1 : (int32_t)n;
}

FILE* hil_open_beside(const char* name, std::string& tmp) {
  if (!output_replaceable(name)) {
    // A device or a FIFO is written in place.
    tmp.clear();
    return fopen(name, "wb");
  }
  tmp = std::string(name) + ".XXXXXX";
  int fd = create_listed_temp(tmp.data(), 0);
  FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (!f) {
    if (fd >= 0) {
      close(fd);
      remove_listed_temp(tmp.c_str());
    }
    return nullptr;
  }
  return f;
}

int hilPut(const char* name) {
  if (!hilComP) return 1;
  std::string tmp;
  FILE* f = hil_open_beside(name, tmp);
  if (!f) {
    HIL_REPORT("hilstg", "hilPut: Unable to open output file");
    return 1;
  }
  bool ok = put_unit(f) >= 0;
  if (fclose(f) != 0) ok = false;
  if (tmp.empty()) return ok ? 0 : 1;
  if (ok && rename(tmp.c_str(), name) != 0) ok = false;
  if (!ok) unlink(tmp.c_str());
  remove_temp_file(tmp.c_str());
  return ok ? 0 : 1;
}

int hilGetStream(FILE* stream, int flag, HILCOM** unit) {
  PhaseTimerStart("hil.Get");
  In in(stream);
  Partial part;
  bool ok = read_unit(in, flag, part);
  if (!ok) {
    HIL_REPORT("hilstg", "hilGet: damaged HIL file, %s", in.damage.c_str());
    part.release();
    PhaseTimerStop("hil.Get");
    return 1;
  }
  HILCOM* c = &part.store->com;
  if (hil_live_units == 0) {
    TxStackCreate(&TxStack);
    StmtWalkStackCreate();
  }
  ++hil_live_units;
  hilComP = c;
  if (unit) *unit = c;
  PhaseTimerStop("hil.Get");
  return 0;
}

int hilGet(const char* name, int flag) {
  FILE* f = fopen(name, "rb");
  if (!f) {
    HIL_REPORT("hilstg", "hilGet: Unable to open input file");
    return 1;
  }
  HILCOM* unit = nullptr;
  int rc = hilGetStream(f, flag, &unit);
  fclose(f);
  return rc;
}

void hilCompress(const void* bytes, uint32_t n, FILE* stream) { hilCompressLen(bytes, n, stream); }

int32_t hilCompressLen(const void* bytes, uint32_t n, FILE* stream) {
  if (n == 0) return 0;
  Out o(stream);
  put_block(o, bytes, n);
  return o.finish() ? (int32_t)o.count : -1;
}

int32_t hilUncompress(void* dest, uint32_t capacity, FILE* stream) {
  In in(stream);
  uint32_t e = 0;
  if (!in.block(dest, capacity, -1, &e)) return -1;
  return (int32_t)e;
}
