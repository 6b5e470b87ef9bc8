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

// One function of .text.  A procedure has a subprogram; an ENTRY's stub,
// which has no source of its own, only its call-frame entry.
struct TqDbgFunction {
  std::string name, linkage;  // the procedure's name and its symbol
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
  };
  std::vector<Rel> rels;
};

// .debug_abbrev, .debug_info, .debug_pubnames, .debug_pubtypes,
// .debug_frame and .debug_line, in that order.
std::vector<TqDbgSection> tq_debug_sections(const TqDbgUnit& u);
