// The back end's reader of a compilation's four Z-code streams: each record
// checked against the record forms the compiler writes (zcode/zcforms.def),
// the header counts against what follows them, names against the string
// pool and ids against the counts.  The streams are outside input: nothing
// is allocated or indexed by a value read before it has been checked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The first problem found: the stream, the offset of the record from the
// stream's first byte, and what is wrong.
struct TqError {
  int stream = -1;
  uint32_t offset = 0;
  std::string what;
};

// A checked record: where it is and its operands in the order of its form's
// layout (a name gives its length and its pool offset).
struct TqRecord {
  int stream;
  uint32_t offset;
  uint8_t opcode, form;
  uint16_t length;
  uint32_t v[16];
  int nv;
};

// The nine counts of the header, by table (TAB_SYM .. TAB_DBG_BLK).
struct TqHeader {
  uint32_t symbols = 0, types = 0, literals = 0, functions = 0, syma = 0, symb = 0,
           dbg_symbols = 0, dbg_types = 0, dbg_blocks = 0;
};

struct TqUnit {
  TqHeader header;
  std::vector<TqRecord> records[3];  // streams 0, 1, 2 without their EOF
  std::string pool;
};

// Checks one record at `p` with `avail` bytes left in its stream against
// its form, the opcode pairing and the pool size; fills *rec.  False with
// *err set when it is malformed.
bool tq_check_record(int stream, uint32_t offset, const unsigned char* p, size_t avail,
                     size_t pool_size, TqRecord* rec, TqError* err);

// Reads and checks the four streams (0 header, 1 data, 2 code, 3 pool);
// streams 0, 1 and 3 are taken before stream 2.  False with *err set at
// the first problem.
bool tq_read_streams(const std::string streams[4], TqUnit* unit, TqError* err);

// The bytes of a stream's channel `name`: a plain file, or with `shared`
// the block "/SHAREMEM." + name and its spill file.  A name without '/' is
// taken in the TMP directory.  False with *why set when it cannot be read.
bool tq_channel_bytes(const char* name, bool shared, std::string* bytes, std::string* why);
