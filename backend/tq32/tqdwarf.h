// The debugging tables of the level-0 code generator under -g: the same
// content as the LLVM path writes for our programs (DWARF 4): one compile
// unit for the source file, one subprogram per procedure with its code's
// range and EBP as its frame base, the names of the procedures, the line
// table of the statements and the call-frame table of every function (the
// frame of the templates: push ebp; mov ebp, esp ... leave; ret).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A type of the variables: a Fortran base type (INTEGER, REAL, COMPLEX,
// LOGICAL: `encoding` is the DWARF base-type encoding), CHARACTER of a
// length (a string type of `size` bytes), an array of `elem` with its
// bounds in Fortran order, or a derived type with its components.
struct TqDbgType {
  enum Kind : uint8_t { BASE, STRING, ARRAY, STRUCT } kind = BASE;
  std::string name;
  uint32_t size = 0, encoding = 0;
  uint32_t elem = 0;                                // ARRAY: index of the element type
  std::vector<std::pair<int32_t, int32_t>> dims;    // ARRAY: (lower, upper) from the first dimension
  struct Member {
    std::string name;
    uint32_t type, offset;
  };
  std::vector<Member> members;  // STRUCT
};

// A variable of a procedure, and where it lives: a DWARF location
// expression; `addr_at` >= 0 is the place in it of a 4-byte address of
// symbol `sym` (an object's symbol: the linker relocates it).
struct TqDbgVar {
  std::string name;
  uint32_t type = 0;  // index into TqDbgUnit::types
  std::string loc;
  int addr_at = -1;
  int sym = -1;
  bool param = false;  // a dummy argument
};

// One function of .text.  A procedure has a subprogram; an ENTRY's stub,
// which has no source of its own, only its call-frame entry.
struct TqDbgFunction {
  std::string name, linkage;  // the procedure's Fortran name and its symbol
  std::vector<TqDbgVar> vars;
  uint32_t lo = 0, hi = 0;    // [lo, hi) in .text
  bool subprogram = true;
  // Each return: where its "leave" is and where the code after its "ret" is.
  std::vector<std::pair<uint32_t, uint32_t>> returns;
};

// A row of the line table: the code from `addr` on is of source line `line`
// (0: of no line, as the start of a procedure before its first statement).
struct TqDbgRow {
  uint32_t addr = 0, line = 0;
  bool prologue_end = false;  // the first statement of a procedure
  // The code from `addr` on has no line at all (an ENTRY's stub) until the
  // next row: the line table's sequence ends here.
  bool end = false;
};

struct TqDbgUnit {
  std::string file, dir;  // the source's name and its directory
  uint32_t text_size = 0;
  std::vector<TqDbgType> types;
  std::vector<TqDbgFunction> fns;  // in address order
  std::vector<TqDbgRow> rows;      // in address order
};

// A section of the tables, with the 32-bit places in it that the linker
// relocates: each holds an offset from the start of section `target`
// (-1: .text; else the index of another section of the list).
struct TqDbgSection {
  const char* name;
  std::string bytes;
  struct Rel {
    uint32_t at;
    int target;
    int sym = -1;  // >= 0: against this symbol of the object instead (target unused)
  };
  std::vector<Rel> rels;
};

// .debug_abbrev, .debug_info, .debug_pubnames, .debug_pubtypes,
// .debug_frame and .debug_line, in that order.
std::vector<TqDbgSection> tq_debug_sections(const TqDbgUnit& u);
