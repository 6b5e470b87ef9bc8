// IPA files and their tables: the in-memory anchors and chunks, record
// references, the record layouts (byte offsets, little-endian fields), the
// allocator, the writer and the reader.
//
// A record lives in a 4096-byte chunk of its table and is read and written
// only through the field accessors below, at the offsets named here; no
// host struct is ever copied to or from a file.
#pragma once
#include <cstdint>
#include <cstdio>

#include "hil/hilcom.h"

struct SHELF;
struct IPA_FILE_ANCHOR;

constexpr uint32_t IPA_CHUNK_SIZE = 4096;
constexpr uint32_t IPA_HEADER_SIZE = 264;
constexpr uint32_t IPA_TABLE_HEADER_SIZE = 332;
constexpr uint32_t IPA_MAGIC = 0xABCD;
constexpr const char* IPA_HEADER_TEXT = "ZRQ IPA V1 R1";

// Table types, in anchor order.
enum IpaTableType : int {
  CG_NODE_TABLE = 1,
  PROC_ENTRY_TABLE,
  CG_EDGE_TABLE,
  ARG_TABLE,
  MOD_REF_TABLE,
  ESD_TABLE,
  IPA_NAME_TABLE,
  IPA_DESC_TABLE,
};
constexpr int IPA_TABLE_COUNT = 8;

// Record sizes.
constexpr uint32_t CG_NODE_SIZE = 92, CG_EDGE_SIZE = 64, ARG_SIZE = 32, MOD_REF_SIZE = 8, ESD_SIZE = 44;
constexpr uint32_t PROC_ENTRY_MIN = 24;
inline uint32_t ProcEntrySize(uint32_t parms) { return parms == 0 ? 24 : 20 + 4 * parms; }
inline uint32_t DescSize(uint32_t rank) { return 12 + 8 * (rank > 1 ? rank : 1); }

// A record reference: chunk (1 for the first; 0 none) and byte offset.
struct IpaRef {
  uint16_t chunk = 0;
  uint16_t offset = 0;
  bool none() const { return chunk == 0; }
  bool operator==(const IpaRef&) const = default;
  uint32_t word() const { return uint32_t(chunk) | (uint32_t(offset) << 16); }
  static IpaRef of(uint32_t w) { return IpaRef{uint16_t(w & 0xFFFF), uint16_t(w >> 16)}; }
};

// Little-endian fields of a record or a file image.
inline uint32_t ipa_get32(const uint8_t* p, uint32_t off) {
  return uint32_t(p[off]) | uint32_t(p[off + 1]) << 8 | uint32_t(p[off + 2]) << 16 | uint32_t(p[off + 3]) << 24;
}
inline void ipa_put32(uint8_t* p, uint32_t off, uint32_t v) {
  p[off] = uint8_t(v);
  p[off + 1] = uint8_t(v >> 8);
  p[off + 2] = uint8_t(v >> 16);
  p[off + 3] = uint8_t(v >> 24);
}
inline uint16_t ipa_get16(const uint8_t* p, uint32_t off) { return uint16_t(p[off] | p[off + 1] << 8); }
inline void ipa_put16(uint8_t* p, uint32_t off, uint16_t v) {
  p[off] = uint8_t(v);
  p[off + 1] = uint8_t(v >> 8);
}
// A reference is two halves: chunk, then offset.
inline IpaRef ipa_getref(const uint8_t* p, uint32_t off) { return IpaRef{ipa_get16(p, off), ipa_get16(p, off + 2)}; }
inline void ipa_putref(uint8_t* p, uint32_t off, IpaRef r) {
  ipa_put16(p, off, r.chunk);
  ipa_put16(p, off + 2, r.offset);
}
inline void ipa_or32(uint8_t* p, uint32_t off, uint32_t bits) { ipa_put32(p, off, ipa_get32(p, off) | bits); }
inline void ipa_add32(uint8_t* p, uint32_t off, uint32_t n) { ipa_put32(p, off, ipa_get32(p, off) + n); }
void ipa_putdouble(uint8_t* p, uint32_t off, double v);
double ipa_getdouble(const uint8_t* p, uint32_t off);

// Field offsets of the records.
namespace cgn {  // CG_NODE_TABLE
constexpr uint32_t SIZE = 0, FLAGS = 4, LAST_ST = 8, PROC = 12, HOST_PROC = 16, ENTRY_CNT = 20, FIRST_ENTRY = 24,
                   CALL_CNT = 28, FIRST_CALL = 32, IOCALL_CNT = 36, UI = 40, STMTS = 44, COMPLEX = 48, HIL_SIZE = 52,
                   HIL_OFF = 56, IMOD_CNT = 60, IMOD = 64, IREF_CNT = 68, IREF = 72, SMOD_CNT = 76, SMOD = 80,
                   SREF_CNT = 84, SREF = 88;
}
static_assert(cgn::SREF + 4 == CG_NODE_SIZE);
namespace pe {  // PROC_ENTRY_TABLE
constexpr uint32_t SIZE = 0, NEXT = 4, ESD = 8, STMT = 12, PARM_CNT = 16, PARMS = 20;
}
static_assert(pe::PARMS + 4 == PROC_ENTRY_MIN);
namespace cge {  // CG_EDGE_TABLE
constexpr uint32_t SIZE = 0, FLAGS = 4, NEXT = 8, SOURCE = 12, DEST = 16, C_ST = 20, C_TX = 24, ARG_CNT = 28,
                   FIRST_ARG = 32, UI = 36, AI = 40, UC = 44, AC = 48, BLOCK_SIZE = 52, PATH = 56, NESTING = 60;
}
static_assert(cge::NESTING + 4 == CG_EDGE_SIZE);
namespace arg {  // ARG_TABLE
constexpr uint32_t SIZE = 0, FLAGS = 4, ESD = 8, TYPE = 12, CONST = 16, UVALUE = 20, RVALUE = 24;
}
static_assert(arg::RVALUE + 8 == ARG_SIZE);
namespace mr {  // MOD_REF_TABLE
constexpr uint32_t ITEM = 0, NEXT = 4;
}
static_assert(mr::NEXT + 4 == MOD_REF_SIZE);
namespace esd {  // ESD_TABLE
constexpr uint32_t SIZE = 0, FLAGS = 4, PROC = 8, IX = 12, NAME = 16, TYPE = 20, BYTES = 24, VALUE = 28, BASE = 36,
                   OFFSET = 40;
}
static_assert(esd::OFFSET + 4 == ESD_SIZE);
namespace dsc {  // IPA_DESC_TABLE
constexpr uint32_t SIZE = 0, RANK = 4, LEN = 8, BOUNDS = 12;
}
static_assert(dsc::BOUNDS + 8 == 20);
namespace hdr {  // the file header and the table header
constexpr uint32_t TABLE_OFFSET = 256, HIL_COUNT = 260;
constexpr uint32_t MAGIC1 = 0, MAGIC2 = 4, ZERO = 8, COUNTS = 12, TOTAL = 40, SECTIONS = 44, SRCNAME = 76;
}
static_assert(hdr::HIL_COUNT + 4 == IPA_HEADER_SIZE);
static_assert(hdr::SECTIONS + 4 * IPA_TABLE_COUNT == hdr::SRCNAME && hdr::SRCNAME + 256 == IPA_TABLE_HEADER_SIZE);

// Flags of a CG_NODE_TABLE record.
enum : uint32_t {
  IS_MAIN_PROCEDURE = 0x1,
  IS_EMBEDDED_ROUTINE = 0x4,
  CONTAINS_EMBEDDED = 0x8,
  HAS_MULTIPLE_ENTRY = 0x10,
  XALIAS = 0x20,
  IS_LEAF_NODE = 0x40,
  IS_BLOCK_DATA = 0x80,
  FAILED_RTN_TEST = 0x20000,
  USES_PROFILE = 0x200000,
  HAS_POINTER_ASSIGN = 0x400000,
  IS_SUPERSAFE_NODE = 0x1000000,
  IS_SAFE_NODE = 0x2000000,
  IS_UNSAFE_NODE = 0x4000000,
};
// Flags of a CG_EDGE_TABLE record.
enum : uint32_t {
  ACTUAL_IS_PROC_ENTRY = 0x1,
  CALLED_IS_PROC_PARM = 0x2,
  CALLED_IS_INTERNAL = 0x4,
  HAS_INLINE_OFF = 0x1000,
};
// Flags of an ARG_TABLE record.
enum : uint32_t {
  IS_ARRAY_LVAL = 0x1,
  IS_ARRAY_LSUB = 0x2,
  IS_ARRAY_SECTION = 0x4,
  IS_L_SUBSTRING = 0x8,
  IS_PARM = 0x10,
  IS_SCALAR_LVAL = 0x20,
  IS_PROC_ENTRY = 0x40,
  ALIAS_SET_EMPTY = 0x80,
  IS_GLOBAL = 0x100,
  HAS_ESD = 0x400,
  IS_CONST = 0x1000,
  // With IS_PROC_ENTRY: an intrinsic procedure passed as an actual
  // argument, which the run-time library defines.
  IS_INTRINSIC_ENTRY = 0x2000,
};
// Flags of an ESD_TABLE record.
enum : uint32_t {
  ESD_SCALAR_INIT = 0x2,
  ESD_STRUCT_NAME = 0x4,
  ESD_COMMON_NAME = 0x8,
  ESD_PROC_ENTRY = 0x10,
  ESD_ARRAY = 0x20,
  ESD_PARM = 0x40,
  PARM_ALIAS_SET_EMPTY = 0x80,
  ESD_PARM_CNTL_DEPEND = 0x100,
  ESD_PARM_IN_SUBSCRPT = 0x200,
  ESD_PARM_ARRAY_BND = 0x400,
  ESD_PARM_IS_CHARLENG = 0x800,
  ESD_PARM_LOOP_CNTL = 0x1000,
  ESD_PASS_BY_VALUE = 0x4000,
  ESD_VAR_IN_COMMON = 0x10000,
  ESD_POINTER = 0x40000,
  ESD_PTR_TARGET = 0x100000,
  ESD_ASSUMED_SHAPE = 0x200000,
  EXPLICIT_SHAPE_ARRAY = 0x400000,
  ESD_ASSUMED_SIZE = 0x800000,
  UNKNOW_ARRAY_BOUND = 0x1000000,
  ESD_DEFERRED_SHAPE = 0x2000000,
};

// One chunk of a table.
struct IPA_CHUNK {
  uint8_t* data;  // IPA_CHUNK_SIZE bytes, zero-filled
  uint32_t record_count;
  uint32_t used;
};

struct IPA_TABLE_ANCHOR {
  int32_t record_size;  // -1: variable
  int32_t chunk_count;
  SHELF* chunks;         // of IPA_CHUNK, numbered from 1 as references count them
  int32_t current;       // the chunk new records go into (0: none)
  int32_t free_bytes;
  IPA_FILE_ANCHOR* file;
};

struct IPA_FILE_ANCHOR {
  char filename[256];
  char srcname[256];
  int32_t ipa_version;
  int32_t cg_node_cnt, block_data_cnt, proc_entry_cnt, cg_edge_cnt, arg_cnt, esd_cnt, external_proc_cnt;
  IPA_TABLE_ANCHOR* tables[IPA_TABLE_COUNT];  // by type - 1
  // The link step's objects made for this file's procedures.
  char** objects;
  int32_t object_capacity;
};

// The IPA state of the collection and the link step.
extern IPA_FILE_ANCHOR* ipa_cur_anchor;
extern int32_t ipa_lifetime;
extern uint32_t ipa_hil_off;
// The link step's dump switch of the reader (dump_ipaio).
extern int32_t ipa_dump_ipaio;

IPA_FILE_ANCHOR* NewIpaFileAnchor();
IPA_TABLE_ANCHOR* NewIpaTableAnchor(int32_t record_size);
inline IPA_TABLE_ANCHOR* IpaTable(IPA_FILE_ANCHOR* a, int type) { return a->tables[type - 1]; }
IpaRef IpaAllocRecord(IPA_TABLE_ANCHOR* table, int type, uint32_t size);
IPA_CHUNK* IpaNewChunk(IPA_TABLE_ANCHOR* table, int type);
IPA_CHUNK* IpaChunk(IPA_TABLE_ANCHOR* table, uint32_t number);
// The record's bytes; the reference must be one the table holds.
uint8_t* IpaRecord(IPA_TABLE_ANCHOR* table, IpaRef ref);
// The record's bytes when `need` bytes from ref lie inside the used part of
// one of the table's chunks, else nullptr.
uint8_t* IpaRecordChecked(IPA_TABLE_ANCHOR* table, IpaRef ref, uint32_t need);
// A new record with its size word set (tables with a size word).
IpaRef IpaNewSized(int type, uint32_t size, uint8_t** bytes);
// A NUL-terminated copy of text in the name table of ipa_cur_anchor.
IpaRef IpaNewName(const char* text);
IpaRef AddNamedProcRecord(const char* name);
uint8_t* FindEsdRecord(IpaRef proc, uint32_t ix, IpaRef* out);
// The name of an ESD record of ipa_cur_anchor ("" when it has none).
const char* EsdNameText(const uint8_t* esd);
// The text at a name reference of an anchor ("" for none or a bad one).
const char* IpaNameAt(IPA_FILE_ANCHOR* a, IpaRef name);

// The writer, on a file open for update; each returns 0, or nonzero after
// a failed write.
int IpaWriteFirstHil(HILCOM* unit, FILE* file, const char* name);
int IpaAppendHil(HILCOM* unit, FILE* file, const char* name);
int IpaWriteTables(FILE* file, const char* name, IPA_FILE_ANCHOR* anchor);

// Reads the tables of an IPA file into a new anchor in `lifetime`.  A file
// that cannot be opened, or whose header, table header, directories or
// sections are not consistent with each other and with the file's size, is
// reported ("Non conforming IPA file %s") and gives nullptr.
IPA_FILE_ANCHOR* ReadIpaIn(const char* path, int32_t lifetime);
// The same check and load from bytes in memory (the file's contents).
IPA_FILE_ANCHOR* ReadIpaBytes(const uint8_t* bytes, size_t size, const char* path, int32_t lifetime);

// The text dump of an anchor's tables into "ipa.dump" (into `to` when it is
// given, for tests).
void ipa_dump_file(IPA_FILE_ANCHOR* anchor, const char* title);
void ipa_dump_to(FILE* out, IPA_FILE_ANCHOR* anchor, const char* title);
