// Storage and static data of a checked compilation: where each symbol of
// the Z-code tables lives in the object, from the sizes, offsets and
// alignments that the Z-code gives (never a layout of the host), the
// literals with their bytes, and the DATA records applied in order over
// zero-filled statics.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "backend/tq32/tqread.h"

enum TqPlace : uint8_t {
  TQ_NONE = 0,      // not storage of the object (automatic, argument, procedure)
  TQ_INTERNAL = 1,  // MT_STATIC, MT_CODE: local to the object
  TQ_DEFINED = 2,   // MT_EXT_DEF: defined and global
  TQ_COMMON = 3,    // MT_EXT_MDEF: a common symbol, defined once DATA sets it
  TQ_EXTERNAL = 4,  // MT_EXT_REF: defined elsewhere
  TQ_INSIDE = 5,    // kind 3: a place inside its owner
};

struct TqSymbol {
  uint32_t id = 0, size = 0, owner = 0, offset = 0, align = 0, flags1 = 0, flags2 = 0;
  uint8_t dt = 0, storage_class = 0;
  TqPlace place = TQ_NONE;
  bool has_data = false;  // a DATA record sets part of it
  std::string name;
  // For TQ_INSIDE: the outermost owner and the offset in it.
  uint32_t base = 0, base_offset = 0;
  // A large temporary of the compiler that lives on the heap instead of its
  // procedure's frame (see tq_heap_temporary).
  bool heap = false;
};

struct TqLiteral {
  uint32_t id = 0, length = 0;
  uint8_t dt = 0;
  bool writable = false;  // access 2; access 1 is read-only
  std::string bytes;      // the value; a CHARACTER literal ends with one zero byte beyond its length
};

// One DATA record on its object: `count` copies of `value` from `offset`
// of symbol `object` (the outermost owner), applied in record order.
struct TqInit {
  uint32_t object, offset, count;
  std::string value;
};

struct TqStorage {
  std::vector<TqSymbol> symbols;  // by id; [0] unused
  std::vector<TqLiteral> literals;
  std::vector<TqInit> inits;
  // The indexes into `inits` of each object's records, in record order.
  std::unordered_map<uint32_t, std::vector<uint32_t>> inits_of;
};

// Builds the storage of a read unit; false with *err at the first record
// that does not fit (an unknown owner, a place outside its owner, a DATA
// record outside its object, a value over 16 bytes given inline).
bool tq_build_storage(const TqUnit& unit, TqStorage* st, TqError* err);

// Reads the four streams named (the pool first, then the header and
// data, then the code), validates them and lays out their storage.  A
// fault is printed as "tq32.exe: stream N offset K: what" and gives the
// exit code 2; 0 is success.
int tq_load_streams(const char* const names[4], bool shared, TqUnit* unit, TqStorage* storage);

// The back end's command line: [-O object] [-A listing] [-I 3|0] [-m]
// and the four stream names; with `routing` also -L (the LLVM path) and
// -v (say which path translates), which only tq32.exe takes.  The -I
// level is checked and kept, but the streams' own level chooses the code
// generator and its optimization.
struct TqArgs {
  const char* object = nullptr;
  const char* listing = nullptr;
  bool shared = false, optimize = false, llvm = false, verbose = false;
  const char* names[4] = {};
};
// False, with what is wrong in *why, for a command line it cannot take.
bool tq_parse_args(int argc, char** argv, bool routing, TqArgs* args, std::string* why);

// Temporaries of the compiler above this many bytes get their storage from
// the heap: the stack of a program (8 MB by default on Linux) would not hold
// many of them, and they are as large as the arrays of the expression.
constexpr uint32_t kTqHeapTempBytes = 64 * 1024;

// Whether the automatic symbol S is one of the compiler's array temporaries
// (the expression temporaries of the Scalarizer and of Code Augmentation)
// of more than kTqHeapTempBytes.  The Z-code marks no temporary of the HIL
// as such, so they are known by the names the HIL gives them: a base, "_"
// and the HIL's unique number ("T_12", "misc_7"), which no variable of the
// program has (the front end keeps every Fortran name in lower case).
// Such a symbol that code outside its own procedure reaches (an internal
// procedure, through its host's frame) stays in the frame; tq_build_storage
// sets TqSymbol::heap on the others.  The code generators take the block
// from _qvfTempGet on entry to the procedure and give it to _qvfTempFree at
// every return, so that each activation (recursion, a call in a loop) has
// its own and none outlives it.
bool tq_heap_temporary(const TqSymbol& s);

// Whether the aggregate that record I of RS loads (LOD, IND) is stored
// before any other record could change memory: STR or STO of an aggregate
// comes next, or after the address it is stored through (LOD of a scalar,
// SWP).  Then the code generators carry its address as the value when it is
// above kTqHeapTempBytes (a temporary into its array), so that it is moved
// from place to place (memmove) and never copied onto the stack.  END is
// the index of the procedure's END record.
bool tq_aggregate_stored_next(const TqStorage& st, const std::vector<TqRecord>& rs, size_t i, size_t end);

// The alignment used for a symbol: its own, or for 0 the natural one of its
// size (the largest power of two dividing it, at most 8).
uint32_t tq_alignment(const TqSymbol& s);

// The bytes of an object after its DATA records: zero, then each record
// in order, later over earlier.
std::string tq_object_image(const TqStorage& st, uint32_t object);
// The same bytes made a window at a time and handed to `sink` in order, in
// pieces of at most `window` bytes, so that a large object is never held
// whole: a DATA record of many copies of one value is expanded only into
// the window it covers.  False as soon as `sink` returns false.
using TqBytesSink = std::function<bool(const char* bytes, size_t size)>;
constexpr size_t kTqStreamWindow = 256 * 1024;
bool tq_object_stream(const TqStorage& st, uint32_t object, const TqBytesSink& sink,
                      size_t window = kTqStreamWindow);
// The same bytes written over `dst`, which holds the object's size in zero
// bytes, so that an object is built once, where it is written from.
void tq_object_fill(const TqStorage& st, uint32_t object, char* dst);
// Whether the object's bytes are all zero (no DATA record, or only zero
// values), without building them: such storage goes to .bss.
bool tq_object_is_zero(const TqStorage& st, uint32_t object);

// The Fortran name of the procedure whose code is records [first, last) of
// the code stream, from its debugging record (a module procedure's symbol
// carries its module's name too); empty without one.
std::string tq_proc_fortran_name(const TqUnit& unit, size_t first, size_t last);

// The debugging types of stream 0 that describe variables: arrays (the
// element's type id and the bounds), records (their components, each with
// its type id, Fortran type, element size and offset) and the type names
// (TDEF: the record and its name).
struct TqDbgTypeRecords {
  struct Arry {
    uint32_t elem;
    int32_t lo, hi;
  };
  struct Member {
    uint32_t type, ftype, esize, offset;
    std::string name;
  };
  struct Rec {
    uint32_t size = 0;
    std::vector<Member> members;
  };
  std::map<uint32_t, Arry> arry;
  std::map<uint32_t, Rec> rec;
  std::map<uint32_t, std::pair<uint32_t, std::string>> tdef;
  // The bounds of an array type, from its first dimension to its last
  // (empty when `id` is no array type).
  std::vector<std::pair<int32_t, int32_t>> dims(uint32_t id) const;
};
TqDbgTypeRecords tq_read_debug_types(const TqUnit& unit);
// The source file of the unit as the debugging tables name it: its last
// component in *file, and in *dir the absolute directory that holds it
// (the source's directory as written, taken from the working directory
// when it is relative), so that a debugger run elsewhere finds it.
void tq_debug_source(const TqUnit& unit, std::string* dir, std::string* file);
