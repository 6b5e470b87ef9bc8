// The reader of a compilation's four Z-code streams, shared by the back end
// and the stream dump: records decoded through the writer's own tables (the
// forms and their layouts of zcode/zcforms.def, the opcode and form pairs of
// zcode/zcpairs.def), each checked against its form, the pairing, the pool
// size and the stream it stands in; the header counts against what follows
// them, ids against the counts.  The streams are outside input: nothing is
// allocated or indexed by a value read before it has been checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The first problem found: the stream, the offset of the record from the
// stream's first byte, and what is wrong.
struct ZcReadError {
  int stream = -1;
  uint32_t offset = 0;
  std::string what;
};

// A checked record: where it is and its operands in the order of its form's
// layout, reserved fields left out (a name gives its length and its pool
// offset; a byte stored minus one is given as the emitter's argument).
// Debugging records: the Fortran type in word 4 of a variable's TEST record
// and in word 1 of an RMEM record (0: not known), with the size of one
// element in the next word; the kinds of TEST beyond 1 (automatic), 5
// (static) and 129 (a procedure): a dummy argument passed by value (its
// own symbol), one passed by address (word 3 is the symbol of its
// address), and storage of the object (COMMON, module and global data,
// placed through its owner).
enum : uint32_t {
  ZC_DBG_INTEGER = 1, ZC_DBG_REAL, ZC_DBG_COMPLEX, ZC_DBG_LOGICAL, ZC_DBG_CHARACTER, ZC_DBG_DERIVED
};
enum : uint32_t { ZC_DBG_KIND_VALUE_ARG = 2, ZC_DBG_KIND_BY_ADDRESS = 3, ZC_DBG_KIND_STORAGE = 7 };

struct ZcRecord {
  int stream;
  uint32_t offset;
  uint8_t opcode, form;
  uint16_t length;
  uint32_t v[16];
  int nv;
};

// The nine counts of the header, by table (TAB_SYM .. TAB_DBG_BLK).
struct ZcHeader {
  uint32_t symbols = 0, types = 0, literals = 0, functions = 0, syma = 0, symb = 0,
           dbg_symbols = 0, dbg_types = 0, dbg_blocks = 0;
};

struct ZcReadUnit {
  ZcHeader header;
  // The back end's optimization level (byte 7 of the compile-unit
  // information block): 2 for the optimizing code generator, 0 for the
  // template one; 0 when the streams have no such block.
  uint8_t backend_level = 0;
  // The optimization level of the same block (byte 6, the two low bits of
  // `optimize`): 0 at -O, which also ran the Transformer, 2 at -O2.
  uint8_t unit_level = 0;
  std::vector<ZcRecord> records[3];  // streams 0, 1, 2 without their EOF
  std::string pool;
};

// The little-endian value of an operand of type 'w' (word), 'h' or 'Z'
// (half) or 'b' or 'z' (byte) at p.
uint32_t zc_get(const unsigned char* p, char type);

// The head of a record: its length (head included), opcode and form bytes.
struct ZcHead {
  uint32_t length;
  int opcode, form;
};
// False when fewer than the head's 4 bytes are left.
bool zc_read_head(const unsigned char* p, size_t avail, ZcHead* head);

// The length that the record's form gives it: the operand bytes and the
// head; a BUALI record adds 4 bytes per member of the count at byte 8 once
// the record (its length and the bytes left, `avail`) reaches that count.
// 0 for a form that is not written.
uint64_t zc_form_length(const ZcHead& head, const unsigned char* p, size_t avail);

// The operands of a record that holds its form's length, into rec->v and
// rec->nv; returns the index in rec->v of the first name (its length, then
// its offset) that lies outside a pool of `pool_size` bytes, or -1.
int zc_decode_operands(const unsigned char* p, int form, size_t pool_size, ZcRecord* rec);

// The opcode is written in that form; the opcode is written at all (80 of
// the 133 are, in one form or more).
bool zc_opcode_in_form(int opcode, int form);
bool zc_opcode_written(int opcode);

// Checks one record at `p` with `avail` bytes left in its stream against
// its form, the opcode pairing, the stream and the pool size; fills *rec.
// False with *err set when it is malformed.
bool zc_check_record(int stream, uint32_t offset, const unsigned char* p, size_t avail,
                     size_t pool_size, ZcRecord* rec, ZcReadError* err);

// Reads and checks the four streams (0 header, 1 data, 2 code, 3 pool);
// streams 0, 1 and 3 are taken before stream 2.  False with *err set at
// the first problem.
bool zc_read_streams(const std::string streams[4], ZcReadUnit* unit, ZcReadError* err);

// The bytes of a stream's channel `name`: a plain file, or with `shared`
// the block "/SHAREMEM." + name and its spill file.  A name without '/' is
// taken in the TMP directory.  False with *why set when it cannot be read.
bool zc_read_channel(const char* name, bool shared, std::string* bytes, std::string* why);

// Appends the bytes of the file at `path`; false with *why set when it
// cannot be opened or read.
bool zc_read_file(const char* path, std::string* bytes, std::string* why);
