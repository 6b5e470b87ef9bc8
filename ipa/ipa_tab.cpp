// IPA tables: anchors, the chunk allocator, record lookups, and the IPA file
// writer and reader.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "hil/hilfile.h"
#include "ipa/ipacoll.h"
#include "ipa/ipatab.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
#include "support/tempfiles.h"
#include "support/trace.h"

namespace {
// An entry is indexed by table type minus one. A positive value is the fixed size in bytes of that
// table's records, while -1 makes IpaAllocRecord use the size its caller passes.
const int32_t kRecordSizes[IPA_TABLE_COUNT] = {92, -1, 64, 32, 8, 44, -1, -1};

// Ends the process with status 1, so the callers can go on to use the type without testing it
// again.
[[noreturn]] void wrong_type(const char* where, int type) {
  listing_printf("QUARLING INTERNAL ERROR, %s ", where);
  listing_printf("Wrong IPA table type  %d\n", type);
  exit(1);
}
}  // namespace

// Stores the low 32 bits at off and the high 32 bits at off + 4. The value 1.0 has the bits
// 0x3FF0000000000000, so 0 goes to off and 0x3FF00000 to off + 4. Copying the bytes puts no
// alignment demand on p for a double.
void ipa_putdouble(uint8_t* p, uint32_t off, double v) {
  uint64_t bits;
  memcpy(&bits, &v, 8);
  ipa_put32(p, off, uint32_t(bits));
  ipa_put32(p, off + 4, uint32_t(bits >> 32));
}
double ipa_getdouble(const uint8_t* p, uint32_t off) {
  // The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  uint64_t bits = uint64_t(ipa_get32(p, off)) | uint64_t(ipa_get32(p, off + 4)) << 32;
  double v;
  memcpy(&v, &bits, 8);
  return v;
}

// The anchor starts with no chunks and belongs to the ipa_lifetime in force at the call. The shelf
// of chunks is made only when IpaNewChunk first runs.
IPA_TABLE_ANCHOR* NewIpaTableAnchor(int32_t record_size) {
  auto* t = static_cast<IPA_TABLE_ANCHOR*>(QRL_CALLOC(sizeof(IPA_TABLE_ANCHOR), ipa_lifetime, "IPA_TABLE_ANCHOR"));
  t->record_size = record_size;
  return t;
}

IPA_FILE_ANCHOR* NewIpaFileAnchor() {
  auto* a = static_cast<IPA_FILE_ANCHOR*>(QRL_CALLOC(sizeof(IPA_FILE_ANCHOR), ipa_lifetime, "IPA_FILE_ANCHOR"));
  for (int i = 0; i < IPA_TABLE_COUNT; ++i) {
    a->tables[i] = NewIpaTableAnchor(kRecordSizes[i]);
    // The link back to the file lets IpaAllocRecord, which is handed only a table, raise the
    // file's record counts.
    a->tables[i]->file = a;
  }
  return a;
}

// Chunk numbers start at 1 and the shelf's indexes at 0, so chunk 1 is element 0. Number 0, a
// number past the last chunk and a table that has no shelf yet give null.
IPA_CHUNK* IpaChunk(IPA_TABLE_ANCHOR* t, uint32_t number) {
  if (!t->chunks || number == 0 || number > (uint32_t)ShelfCount(t->chunks)) return nullptr;
  return static_cast<IPA_CHUNK*>(ShelfGet(t->chunks, (int32_t)number - 1));
}

// The type is only checked here, since the anchor already fixes the table. The new chunk becomes
// the current one, and whatever room was left in the previous chunk stays unused.
IPA_CHUNK* IpaNewChunk(IPA_TABLE_ANCHOR* t, int type) {
  if (type < 1 || type > IPA_TABLE_COUNT) wrong_type("ipa_table", type);
  if (!t->chunks) t->chunks = ShelfCreate(1, sizeof(IPA_CHUNK), ipa_lifetime);
  auto* c = static_cast<IPA_CHUNK*>(ShelfAppend(t->chunks));
  t->chunk_count += 1;
  t->current = t->chunk_count;
  t->free_bytes = (int32_t)IPA_CHUNK_SIZE;
  // Each chunk has its own fixed-size buffer, which never grows, so records are addressed as chunk
  // number plus byte offset.
  c->data = static_cast<uint8_t*>(QRL_CALLOC(IPA_CHUNK_SIZE, ipa_lifetime, "char"));
  c->record_count = 0;
  c->used = 0;
  return c;
}

// Appends one record and returns its reference, the chunk number and the offset the chunk had
// reached. In a table of 44-byte records the first call gives chunk 1 offset 0 and the second
// chunk 1 offset 44. No record spans two chunks: when the rest is too small, a new chunk is
// opened.
IpaRef IpaAllocRecord(IPA_TABLE_ANCHOR* t, int type, uint32_t size) {
  if (type < 1 || type > IPA_TABLE_COUNT) wrong_type("ipa_table", type);
  uint32_t need = t->record_size > 0 ? (uint32_t)t->record_size : size;
  // Without this limit even a fresh chunk could be too small, and the record would run past its
  // buffer.
  if (need > IPA_CHUNK_SIZE) fatal_error("IPA record larger than a chunk");
  if (t->chunk_count == 0 || t->current == 0 || t->free_bytes < (int32_t)need) IpaNewChunk(t, type);
  IPA_CHUNK* c = IpaChunk(t, (uint32_t)t->current);
  // The reference must be taken before used is raised, as the old value is where the new record
  // starts. The chunk count equals the current chunk here because IpaNewChunk sets both to the
  // same number.
  IpaRef ref{uint16_t(t->chunk_count), uint16_t(c->used)};
  t->free_bytes -= (int32_t)need;
  c->record_count += 1;
  c->used += need;
  IPA_FILE_ANCHOR* a = t->file;
  // Only these five tables have a count in the file anchor. The reader compares the same five with
  // the totals of the chunk directories.
  switch (type) {
    case CG_NODE_TABLE: a->cg_node_cnt += 1; break;
    case PROC_ENTRY_TABLE: a->proc_entry_cnt += 1; break;
    case CG_EDGE_TABLE: a->cg_edge_cnt += 1; break;
    case ARG_TABLE: a->arg_cnt += 1; break;
    case ESD_TABLE: a->esd_cnt += 1; break;
    default: break;
  }
  return ref;
}

// Meant for references that came from IpaAllocRecord: a missing chunk is fatal, and the offset is
// used as given. IpaRecordChecked is the variant that tests the range and returns null.
uint8_t* IpaRecord(IPA_TABLE_ANCHOR* t, IpaRef ref) {
  IPA_CHUNK* c = IpaChunk(t, ref.chunk);
  if (!c) fatal_error("IpaRecord: no such record");
  return c->data + ref.offset;
}

uint8_t* IpaRecordChecked(IPA_TABLE_ANCHOR* t, IpaRef ref, uint32_t need) {
  IPA_CHUNK* c = t ? IpaChunk(t, ref.chunk) : nullptr;
  // The whole span asked for must lie in the used part. With 132 bytes used, offset 88 and a need
  // of 44 just fit, while offset 100 with the same need gives null.
  if (!c || uint32_t(ref.offset) + need > c->used) return nullptr;
  return c->data + ref.offset;
}

// Allocates in the current anchor's table. For a table of fixed records the size passed must equal
// the table's record size, because check_records compares the stored word with it.
IpaRef IpaNewSized(int type, uint32_t size, uint8_t** bytes) {
  IPA_TABLE_ANCHOR* t = IpaTable(ipa_cur_anchor, type);
  IpaRef r = IpaAllocRecord(t, type, size);
  uint8_t* p = IpaRecord(t, r);
  // The first word of a record holds its own size, which is how the reader steps through records
  // of varying length. Mod/ref records and names have no such word; their first bytes are payload.
  if (type != MOD_REF_TABLE && type != IPA_NAME_TABLE) ipa_put32(p, 0, size);
  if (bytes) *bytes = p;
  return r;
}

// Each call stores a new copy of the text, even when the same name is already in the table. The
// record is the text plus its NUL, so an empty name takes one byte.
IpaRef IpaNewName(const char* text) {
  size_t n = strlen(text);
  // A name longer than a chunk is cut to what fits (names are Fortran
  // identifiers, far shorter).
  if (n > IPA_CHUNK_SIZE - 1) n = IPA_CHUNK_SIZE - 1;
  uint8_t* p;
  IpaRef r = IpaNewSized(IPA_NAME_TABLE, (uint32_t)n + 1, &p);
  memcpy(p, text, n);
  p[n] = 0;
  return r;
}

// Builds a procedure known only by name as four linked records. The node points to its ESD and to
// its one entry, the ESD points back to the node and to the name, and the entry points to the ESD.
// The result is the node's reference.
IpaRef AddNamedProcRecord(const char* name) {
  uint8_t *node, *e, *entry;
  IpaRef nref = IpaNewSized(CG_NODE_TABLE, CG_NODE_SIZE, &node);
  IpaRef eref = IpaNewSized(ESD_TABLE, ESD_SIZE, &e);
  ipa_putref(e, esd::PROC, nref);
  IpaRef name_ref = IpaNewName(name);
  // References are kept across allocations and turned into pointers again when a record is next
  // written, here and for the node below.
  e = IpaRecord(IpaTable(ipa_cur_anchor, ESD_TABLE), eref);
  ipa_putref(e, esd::NAME, name_ref);
  ipa_or32(e, esd::FLAGS, ESD_PROC_ENTRY);
  node = IpaRecord(IpaTable(ipa_cur_anchor, CG_NODE_TABLE), nref);
  ipa_putref(node, cgn::PROC, eref);
  ipa_put32(node, cgn::ENTRY_CNT, 1);
  IpaRef pref = IpaNewSized(PROC_ENTRY_TABLE, PROC_ENTRY_MIN, &entry);
  ipa_putref(entry, pe::ESD, eref);
  node = IpaRecord(IpaTable(ipa_cur_anchor, CG_NODE_TABLE), nref);
  ipa_putref(node, cgn::FIRST_ENTRY, pref);
  return nref;
}

// Linear search over all chunks for the first ESD that matches both the owning node and the
// dictionary index. The same index under another node is a different symbol. Returns null when
// there is none, and then leaves *out alone.
uint8_t* FindEsdRecord(IpaRef proc, uint32_t ix, IpaRef* out) {
  IPA_TABLE_ANCHOR* t = IpaTable(ipa_cur_anchor, ESD_TABLE);
  for (int32_t c = 1; c <= t->chunk_count; ++c) {
    IPA_CHUNK* ch = IpaChunk(t, (uint32_t)c);
    // ESDs have a fixed size, so the scan can step by it without reading each record's size word.
    for (uint32_t off = 0; off + ESD_SIZE <= ch->used; off += ESD_SIZE) {
      uint8_t* r = ch->data + off;
      if (ipa_getref(r, esd::PROC) == proc && ipa_get32(r, esd::IX) == ix) {
        if (out) *out = IpaRef{uint16_t(c), uint16_t(off)};
        return r;
      }
    }
  }
  return nullptr;
}

const char* IpaNameAt(IPA_FILE_ANCHOR* a, IpaRef name) {
  // A missing anchor, an absent reference and one outside the table all yield the empty string, so
  // callers can print the result without a null test.
  if (!a || name.none()) return "";
  // Names end with their NUL inside the used part of their chunk (the
  // reader checks that every name chunk ends with one).
  const uint8_t* p = IpaRecordChecked(IpaTable(a, IPA_NAME_TABLE), name, 1);
  return p ? reinterpret_cast<const char*>(p) : "";
}

// The name reference is resolved in ipa_cur_anchor, so the anchor of the file the record came from
// must be current.
const char* EsdNameText(const uint8_t* e) { return e ? IpaNameAt(ipa_cur_anchor, ipa_getref(e, esd::NAME)) : ""; }

// ---------------------------------------------------------------- writer

namespace {
// The conditional covers the whole expression: 0 means everything was written, 1 that the write
// fell short.
int write_all(FILE* f, const void* p, size_t n) { return n == 0 || fwrite(p, 1, n, f) == n ? 0 : 1; }

void make_header(uint8_t* h, uint32_t table_offset, uint32_t hil_count) {
  // Bytes of the header that no field sets are written as zero.
  memset(h, 0, IPA_HEADER_SIZE);
  memcpy(h, IPA_HEADER_TEXT, strlen(IPA_HEADER_TEXT));
  ipa_put32(h, hdr::TABLE_OFFSET, table_offset);
  ipa_put32(h, hdr::HIL_COUNT, hil_count);
}

int read_header(FILE* f, uint8_t* h) {
  rewind(f);
  return fread(h, 1, IPA_HEADER_SIZE, f) == IPA_HEADER_SIZE ? 0 : 1;
}

int put_header(FILE* f, const uint8_t* h) {
  // Leaves the stream just behind the header, so whoever writes a unit or the tables next has to
  // seek first.
  rewind(f);
  return write_all(f, h, IPA_HEADER_SIZE);
}

// Expects the stream to stand where the unit belongs. TABLE_OFFSET serves as the append point: at
// 1000, a unit of 240 bytes moves it to 1240 and raises HIL_COUNT by one. The header is rewritten
// only after the unit has gone out.
int append_unit(HILCOM* unit, FILE* f, uint8_t* h) {
  HILCOM* saved = hilComP;
  // hilPutStream takes no unit argument, so the unit is made current for the call, and the former
  // one is put back before the result is tested.
  hilComP = unit;
  int32_t n = hilPutStream(f);
  hilComP = saved;
  // Returning here leaves the stream's error flag set for collect_units to test; the rewind in
  // put_header would clear it.
  if (n < 0) return 1;
  ipa_put32(h, hdr::TABLE_OFFSET, ipa_get32(h, hdr::TABLE_OFFSET) + (uint32_t)n);
  ipa_put32(h, hdr::HIL_COUNT, ipa_get32(h, hdr::HIL_COUNT) + 1);
  return put_header(f, h);
}
}  // namespace

int IpaWriteFirstHil(HILCOM* unit, FILE* f, const char*) {
  uint8_t h[IPA_HEADER_SIZE];
  make_header(h, IPA_HEADER_SIZE, 0);
  // AddNode copies this offset into the nodes it makes, so it has to be set before the unit is
  // walked.
  ipa_hil_off = IPA_HEADER_SIZE;
  if (put_header(f, h)) return 1;
  if (fseek(f, IPA_HEADER_SIZE, SEEK_SET)) return 1;
  return append_unit(unit, f, h);
}

int IpaAppendHil(HILCOM* unit, FILE* f, const char*) {
  uint8_t h[IPA_HEADER_SIZE];
  if (read_header(f, h)) return 1;
  ipa_hil_off = ipa_get32(h, hdr::TABLE_OFFSET);
  // On an update stream a read must be followed by a positioning call before a write, so this seek
  // is needed even if the place were already right.
  if (fseek(f, (long)ipa_hil_off, SEEK_SET)) return 1;
  return append_unit(unit, f, h);
}

// Writes the table header, then for each table a directory followed by the used bytes of its
// chunks. The header holds every section's offset, so a first pass computes sizes and directories
// and a second one writes. It starts at TABLE_OFFSET, so all units must have been appended before.
int IpaWriteTables(FILE* f, const char*, IPA_FILE_ANCHOR* a) {
  uint8_t h[IPA_HEADER_SIZE];
  if (read_header(f, h)) return 1;
  if (fseek(f, (long)ipa_get32(h, hdr::TABLE_OFFSET), SEEK_SET)) return 1;
  uint8_t th[IPA_TABLE_HEADER_SIZE] = {};
  ipa_put32(th, hdr::MAGIC1, IPA_MAGIC);
  ipa_put32(th, hdr::MAGIC2, IPA_MAGIC);
  std::vector<std::vector<uint8_t>> dirs(IPA_TABLE_COUNT);
  uint32_t totals[IPA_TABLE_COUNT] = {};
  uint32_t position = IPA_TABLE_HEADER_SIZE, total = 0;
  for (int t = 0; t < IPA_TABLE_COUNT; ++t) {
    IPA_TABLE_ANCHOR* tab = a->tables[t];
    uint32_t c = (uint32_t)tab->chunk_count;
    // Two words for the chunk count and the directory size, then a pair for each chunk, with one
    // zero pair for an empty table. Zero chunks give 16 bytes, one also 16, and three give 32.
    uint32_t dsize = 8 + 8 * (c > 1 ? c : 1);
    std::vector<uint8_t>& d = dirs[t];
    d.assign(dsize, 0);
    ipa_put32(d.data(), 0, c);
    ipa_put32(d.data(), 4, dsize);
    uint32_t used = 0;
    for (uint32_t i = 1; i <= c; ++i) {
      IPA_CHUNK* ch = IpaChunk(tab, i);
      ipa_put32(d.data(), 8 * i, ch->record_count);
      ipa_put32(d.data(), 8 * i + 4, ch->used);
      totals[t] += ch->record_count;
      used += ch->used;
    }
    uint32_t size = dsize + (tab->record_size > 0 ? (uint32_t)tab->record_size * totals[t] : used);
    // Section offsets count from the table header and not from the start of the file; load
    // rebuilds the same sums and compares.
    ipa_put32(th, hdr::SECTIONS + 4 * (uint32_t)t, position);
    position += size;
    total += size;
  }
  ipa_put32(th, hdr::COUNTS + 0, totals[CG_NODE_TABLE - 1]);
  // Block data and external procedures have no table of their own, so these two counts come from
  // the anchor and not from the totals.
  ipa_put32(th, hdr::COUNTS + 4, (uint32_t)a->block_data_cnt);
  ipa_put32(th, hdr::COUNTS + 8, totals[PROC_ENTRY_TABLE - 1]);
  ipa_put32(th, hdr::COUNTS + 12, totals[CG_EDGE_TABLE - 1]);
  ipa_put32(th, hdr::COUNTS + 16, totals[ARG_TABLE - 1]);
  ipa_put32(th, hdr::COUNTS + 20, totals[ESD_TABLE - 1]);
  ipa_put32(th, hdr::COUNTS + 24, (uint32_t)a->external_proc_cnt);
  ipa_put32(th, hdr::TOTAL, total);
  // Copying at most 255 characters leaves the last byte of the field zero.
  memcpy(th + hdr::SRCNAME, a->srcname, strnlen(a->srcname, 255));
  if (write_all(f, th, sizeof th)) return 1;
  for (int t = 0; t < IPA_TABLE_COUNT; ++t) {
    if (write_all(f, dirs[t].data(), dirs[t].size())) return 1;
    IPA_TABLE_ANCHOR* tab = a->tables[t];
    for (int32_t i = 1; i <= tab->chunk_count; ++i) {
      IPA_CHUNK* ch = IpaChunk(tab, (uint32_t)i);
      if (write_all(f, ch->data, ch->used)) return 1;
    }
  }
  // Buffered bytes may fail only when they reach the file, so the flush is part of the result.
  return fflush(f) == 0 ? 0 : 1;
}

FILE* IpaOpenOutput(const char* name, std::string* tmp) {
  struct stat st;
  // A name that does not exist yet makes stat fail and takes the temporary file route, as a
  // regular file does.
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a FIFO is written in place.
    tmp->clear();
    return fopen(name, "wb+");
  }
  *tmp = std::string(name) + ".XXXXXX";
  int fd = create_listed_temp(tmp->data(), 0);
  if (fd >= 0) {
    // The file gets the mode a plain creation would give it.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  // The stream is opened for reading too, because each later append reads the header back.
  FILE* f = fd < 0 ? nullptr : fdopen(fd, "w+b");
  if (!f) {
    // When fdopen fails, the descriptor is still open and the file exists, so both are cleaned up
    // here. The cleared name then tells that no temporary is in use.
    if (fd >= 0) {
      close(fd);
      remove_listed_temp(tmp->c_str());
    }
    tmp->clear();
    return nullptr;
  }
  return f;
}

int IpaCloseOutput(FILE* f, const char* name, const std::string& tmp, int ok) {
  // Closing can report the last failed write, so it comes before the rename; a file that failed
  // here never takes the final name.
  if (fclose(f) != 0) ok = 0;
  if (tmp.empty()) return ok ? 0 : 1;
  // The file is complete, but the compilation that made it is not over:
  // it stays on the list until the compiler is done with the source.  The
  // rename and the change of name on the list go together, so that a
  // signal finds the file under the name listed.
  {
    AsyncSignalsHeld held;
    if (ok && rename(tmp.c_str(), name) != 0) ok = 0;
    if (ok) add_temp_file(name);
  }
  // On failure only the temporary is deleted, and what stood under the final name before stays as
  // it was.
  if (!ok) unlink(tmp.c_str());
  remove_temp_file(tmp.c_str());
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------- reader

namespace {
// The checks of one loaded file beyond its directories: every record of a
// table lies inside its chunk, walks by its own size to the chunk's used
// bytes, and every reference it holds designates a record of the table it
// names.
struct Loaded {
  IPA_FILE_ANCHOR* a;
  bool ref_ok(int type, IpaRef r, bool allow_none = true) const {
    // Absent references count as good unless the caller forbids them, as the first argument of a
    // call that has arguments does.
    if (r.none()) return allow_none;
    IPA_TABLE_ANCHOR* t = IpaTable(a, type);
    IPA_CHUNK* c = IpaChunk(t, r.chunk);
    if (!c || r.offset >= c->used) return false;
    // In a table of 44-byte records offset 88 begins a record and offset 90 does not. Records of
    // varying length have no such grid to test against.
    if (t->record_size > 0) return r.offset % (uint32_t)t->record_size == 0;
    return true;
  }
};

// Runs after all tables are loaded, because a record may refer to a later chunk or a later table.
// It stops at the first mismatch.
bool check_records(IPA_FILE_ANCHOR* a) {
  Loaded L{a};
  for (int type = 1; type <= IPA_TABLE_COUNT; ++type) {
    IPA_TABLE_ANCHOR* t = IpaTable(a, type);
    for (int32_t ci = 1; ci <= t->chunk_count; ++ci) {
      IPA_CHUNK* ch = IpaChunk(t, (uint32_t)ci);
      uint32_t off = 0, n = 0;
      if (type == IPA_NAME_TABLE) {
        // Texts one after the other: the chunk ends with a NUL.
        for (uint32_t i = 0; i < ch->used; ++i)
          if (ch->data[i] == 0) n += 1;
        if (ch->used > 0 && ch->data[ch->used - 1] != 0) return false;
        if (n != ch->record_count) return false;
        continue;
      }
      while (off < ch->used) {
        uint8_t* r = ch->data + off;
        uint32_t size = t->record_size > 0 ? (uint32_t)t->record_size : 0;
        if (off + 4 > ch->used) return false;
        // Mod/ref records have no size word, so their size comes from the table alone.
        if (type != MOD_REF_TABLE) {
          uint32_t word = ipa_get32(r, 0);
          if (t->record_size > 0 && word != size) return false;
          if (t->record_size < 0) size = word;
        }
        // The smallest size keeps the loop moving: a record of size zero would be visited forever.
        if (size < 8 || off + size > ch->used) return false;
        switch (type) {
          case CG_NODE_TABLE:
            if (!L.ref_ok(ESD_TABLE, ipa_getref(r, cgn::PROC)) || !L.ref_ok(ESD_TABLE, ipa_getref(r, cgn::HOST_PROC)) ||
                !L.ref_ok(PROC_ENTRY_TABLE, ipa_getref(r, cgn::FIRST_ENTRY)) ||
                !L.ref_ok(CG_EDGE_TABLE, ipa_getref(r, cgn::FIRST_CALL)))
              return false;
            for (uint32_t f : {cgn::IMOD, cgn::IREF, cgn::SMOD, cgn::SREF})
              if (!L.ref_ok(MOD_REF_TABLE, ipa_getref(r, f))) return false;
            break;
          case PROC_ENTRY_TABLE: {
            uint32_t p = ipa_get32(r, pe::PARM_CNT);
            // The count is bounded before a size is computed from it. At four bytes a parameter, a
            // count of 0x40000000 would wrap to 0 in 32 bits.
            if (p > (IPA_CHUNK_SIZE - 20) / 4 || size != ProcEntrySize(p)) return false;
            if (!L.ref_ok(PROC_ENTRY_TABLE, ipa_getref(r, pe::NEXT)) || !L.ref_ok(ESD_TABLE, ipa_getref(r, pe::ESD)))
              return false;
            for (uint32_t i = 0; i < p; ++i)
              if (!L.ref_ok(ESD_TABLE, ipa_getref(r, pe::PARMS + 4 * i))) return false;
            break;
          }
          case CG_EDGE_TABLE: {
            if (!L.ref_ok(CG_EDGE_TABLE, ipa_getref(r, cge::NEXT)) || !L.ref_ok(ESD_TABLE, ipa_getref(r, cge::SOURCE)) ||
                !L.ref_ok(ESD_TABLE, ipa_getref(r, cge::DEST)))
              return false;
            // The arguments lie one after the other in one chunk.
            uint32_t n_args = ipa_get32(r, cge::ARG_CNT);
            IpaRef first = ipa_getref(r, cge::FIRST_ARG);
            if (n_args > 0) {
              if (!L.ref_ok(ARG_TABLE, first, false)) return false;
              IPA_CHUNK* ac = IpaChunk(IpaTable(a, ARG_TABLE), first.chunk);
              // The sum is made in 64 bits so that a huge argument count cannot wrap round to a
              // small end offset.
              if (uint64_t(first.offset) + uint64_t(n_args) * ARG_SIZE > ac->used) return false;
            }
            break;
          }
          case ARG_TABLE:
            // Without HAS_ESD the field holds the type of an expression argument and not a
            // reference, so there is nothing to follow.
            if (ipa_get32(r, arg::FLAGS) & HAS_ESD)
              if (!L.ref_ok(ESD_TABLE, ipa_getref(r, arg::ESD))) return false;
            break;
          case MOD_REF_TABLE:
            if (!L.ref_ok(MOD_REF_TABLE, ipa_getref(r, mr::NEXT))) return false;
            break;
          case ESD_TABLE: {
            uint32_t fl = ipa_get32(r, esd::FLAGS);
            if (!L.ref_ok(CG_NODE_TABLE, ipa_getref(r, esd::PROC)) || !L.ref_ok(IPA_NAME_TABLE, ipa_getref(r, esd::NAME)) ||
                !L.ref_ok(ESD_TABLE, ipa_getref(r, esd::BASE)))
              return false;
            // The value field has three uses. An initial value is raw literal data and must not be
            // followed, a derived type has a name there, and an array has its descriptor.
            if (!(fl & ESD_SCALAR_INIT)) {
              IpaRef v = ipa_getref(r, esd::VALUE);
              if (fl & ESD_STRUCT_NAME) {
                if (!L.ref_ok(IPA_NAME_TABLE, v)) return false;
              } else if (fl & ESD_ARRAY) {
                if (!L.ref_ok(IPA_DESC_TABLE, v)) return false;
              }
            }
            break;
          }
          case IPA_DESC_TABLE: {
            uint32_t rank = ipa_get32(r, dsc::RANK);
            if (rank > (IPA_CHUNK_SIZE - 12) / 8 || size != DescSize(rank)) return false;
            break;
          }
          default: break;
        }
        off += size;
        n += 1;
      }
      if (n != ch->record_count) return false;
    }
  }
  return true;
}

// Builds an anchor from the bytes, or returns null when something does not agree. The outer checks
// use 64-bit sums, so large offsets from the file do not wrap.
IPA_FILE_ANCHOR* load(const uint8_t* b, size_t size, const char* path, int32_t lifetime) {
  if (size < IPA_HEADER_SIZE) return nullptr;
  uint64_t tab = ipa_get32(b, hdr::TABLE_OFFSET);
  if (tab < IPA_HEADER_SIZE || tab + IPA_TABLE_HEADER_SIZE > size) return nullptr;
  const uint8_t* th = b + tab;
  uint64_t avail = size - tab;  // bytes from the table header on
  if (ipa_get32(th, hdr::MAGIC1) != IPA_MAGIC || ipa_get32(th, hdr::MAGIC2) != IPA_MAGIC || ipa_get32(th, hdr::ZERO) != 0)
    return nullptr;
  int32_t saved = ipa_lifetime;
  // The anchor and chunks are allocated under the caller's lifetime. From here on errors clear ok
  // instead of returning, so that the old lifetime is always restored at the end.
  ipa_lifetime = lifetime;
  IPA_FILE_ANCHOR* a = NewIpaFileAnchor();
  snprintf(a->filename, sizeof a->filename, "%s", path);
  memcpy(a->srcname, th + hdr::SRCNAME, 255);
  a->srcname[255] = 0;
  // The order must match the one in which IpaWriteTables stores the counts. IpaAllocRecord does
  // not run for loaded records, so the counts have to come from the header.
  int32_t* counts[] = {&a->cg_node_cnt, &a->block_data_cnt, &a->proc_entry_cnt, &a->cg_edge_cnt,
                       &a->arg_cnt,     &a->esd_cnt,        &a->external_proc_cnt};
  for (int i = 0; i < 7; ++i) *counts[i] = (int32_t)ipa_get32(th, hdr::COUNTS + 4 * (uint32_t)i);
  uint64_t position = IPA_TABLE_HEADER_SIZE;
  bool ok = true;
  uint64_t totals[IPA_TABLE_COUNT] = {};
  for (int t = 0; t < IPA_TABLE_COUNT && ok; ++t) {
    IPA_TABLE_ANCHOR* tab_a = a->tables[t];
    uint64_t offset = ipa_get32(th, hdr::SECTIONS + 4 * (uint32_t)t);
    // Sections must follow each other without gaps or overlap. The second test makes sure the two
    // leading directory words can be read.
    if (offset != position || position + 8 > avail) {
      ok = false;
      break;
    }
    uint32_t c = ipa_get32(th, (uint32_t)position);
    uint32_t dsize = ipa_get32(th, (uint32_t)position + 4);
    // A chunk count the file cannot hold (16-bit chunk numbers, and a
    // directory that fits the file) is damage.
    if (c > 0xFFFF || dsize != 8 + 8 * uint64_t(c > 1 ? c : 1) || position + dsize > avail) {
      ok = false;
      break;
    }
    const uint8_t* dir = th + position;
    position += dsize;
    if (c == 0) {
      if (ipa_get32(dir, 8) != 0 || ipa_get32(dir, 12) != 0) ok = false;
      continue;
    }
    for (uint32_t i = 1; i <= c && ok; ++i) {
      uint32_t records = ipa_get32(dir, 8 * i), used = ipa_get32(dir, 8 * i + 4);
      // The first limit protects the chunk buffer that is filled below, the second the bytes
      // copied from.
      if (used > IPA_CHUNK_SIZE || position + used > avail) {
        ok = false;
        break;
      }
      if (tab_a->record_size > 0 && uint64_t(records) * (uint32_t)tab_a->record_size != used) {
        ok = false;
        break;
      }
      IPA_CHUNK* ch = IpaNewChunk(tab_a, t + 1);
      ch->record_count = records;
      ch->used = used;
      memcpy(ch->data, th + position, used);
      position += used;
      totals[t] += records;
    }
    // IpaNewChunk leaves free_bytes at a full chunk; the correction makes a later IpaAllocRecord
    // append behind the loaded records.
    if (ok) tab_a->free_bytes = (int32_t)(IPA_CHUNK_SIZE - IpaChunk(tab_a, c)->used);
  }
  // The sections add up to the total, and the file ends with them.
  if (ok && (position != ipa_get32(th, hdr::TOTAL) + uint64_t(IPA_TABLE_HEADER_SIZE) || position != avail)) ok = false;
  if (ok) {
    // These are the counts that have a table to be compared with; the block data and external
    // procedure counts have none.
    const int kinds[] = {CG_NODE_TABLE, PROC_ENTRY_TABLE, CG_EDGE_TABLE, ARG_TABLE, ESD_TABLE};
    int32_t* want[] = {&a->cg_node_cnt, &a->proc_entry_cnt, &a->cg_edge_cnt, &a->arg_cnt, &a->esd_cnt};
    for (int i = 0; i < 5; ++i)
      if (totals[kinds[i] - 1] != (uint64_t)(uint32_t)*want[i]) ok = false;
  }
  if (ok) ok = check_records(a);
  ipa_lifetime = saved;
  return ok ? a : nullptr;
}

void non_conforming(const char* path) {
  printf("Non conforming IPA file %s\n", path);
  listing_printf("Non conforming IPA file %s\n", path);
}
}  // namespace

IPA_FILE_ANCHOR* ReadIpaBytes(const uint8_t* bytes, size_t size, const char* path, int32_t lifetime) {
  IPA_FILE_ANCHOR* a = load(bytes, size, path, lifetime);
  if (!a) {
    non_conforming(path);
    return nullptr;
  }
  if (ipa_dump_ipaio == 1) {
    IPA_FILE_ANCHOR* saved = ipa_cur_anchor;
    // Name lookups during the dump go through the current anchor, so the file just read is made
    // current for that time only.
    ipa_cur_anchor = a;
    ipa_dump_file(a, "ipa_table ReadIpaIn");
    ipa_cur_anchor = saved;
  }
  return a;
}

IPA_FILE_ANCHOR* ReadIpaIn(const char* path, int32_t lifetime) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    INTERNAL_CHECK_REPORT("ReadIpaIn: can not open input file");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // A read of zero bytes means either the end of the file or an error, and the flag has to be
  // fetched before the stream is closed.
  bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) {
    non_conforming(path);
    return nullptr;
  }
  return ReadIpaBytes(bytes.data(), bytes.size(), path, lifetime);
}
