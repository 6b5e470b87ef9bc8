// What both code generators know of a unit before they translate it: the
// value types of the Z-code data types, the SYMT types and what BUILDE
// says of each procedure symbol, stream 2 grouped into procedures (ENT ...
// END) with their entries and parameters, the host of each internal
// procedure, the frame symbols and heap temporaries each procedure owns,
// and which procedures keep their locals in one frame block that their
// internal procedures reach through a hidden parameter, with its layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"

// The type of a value.  AGGR values are carried by their address.
struct TqTy {
  enum K : uint8_t { VOID, INT, UINT, FLT, CPX, ADDR, AGGR } k = VOID;
  uint32_t size = 0;
  bool operator==(const TqTy& o) const { return k == o.k && (k == ADDR || k == VOID || size == o.size); }
  bool operator!=(const TqTy& o) const { return !(*this == o); }
  bool integer() const { return k == INT || k == UINT; }
  bool addr() const { return k == ADDR || k == AGGR; }
  // Held in a general register: integers of up to 4 bytes (extended to 32
  // bits by their signedness) and addresses.
  bool gpr() const { return (integer() && size <= 4) || addr(); }
  bool xmm() const { return k == FLT && (size == 4 || size == 8); }
};

// The type of a ZC_DT of `size` bytes; false when the pair has none.
bool tq_ty_of(uint32_t dt, uint32_t size, TqTy* t);

// What the code needs of a procedure symbol beyond its storage: its result
// type, linkage and internal byte from BUILDE and SYMT.
struct TqProcInfo {
  TqTy result;
  uint32_t linkage = 0, internal = 1, nargs = 0;
  bool has_builde = false;
};

// The SYMT types by id and the BUILDE facts by symbol id.
struct TqProcTables {
  std::vector<TqProcInfo> info;
  std::map<uint32_t, TqTy> types;
};

// One ENT ... END of stream 2.
struct TqProc {
  size_t first = 0, last = 0;    // record indexes of the first ENT and of END
  std::vector<uint32_t> ents;    // entry symbols in order
  std::vector<size_t> entpos;    // the record index of each entry's ENT
  std::vector<std::vector<uint32_t>> params;  // the PSTR symbols of each entry
  bool internal = false, fmt_eval = false, is_main = false;
  int host = -1;              // the host procedure of an internal one
  bool frame_param = false;   // takes its host's frame as hidden parameter
  bool is_host = false;       // its locals live in one frame block
  std::map<uint32_t, uint32_t> frame_off;  // hosts: frame symbol -> offset
  uint32_t frame_size = 0;
};

struct TqProcs {
  std::vector<TqProc> procs;
  std::map<uint32_t, int> proc_of_ent;                 // entry symbol -> procedure
  std::map<uint32_t, std::set<uint32_t>> owned;        // procedure -> its frame symbols
  std::map<uint32_t, std::vector<uint32_t>> heap_of;   // procedure -> its heap temporaries
};

// Reads the SYMT and BUILDE records of stream 0.  False, with the record's
// place and the text in *err, for a result type that is not defined or is
// an aggregate.
bool tq_read_proc_tables(const TqUnit& u, const TqStorage& st, TqProcTables* out, TqError* err);

// Groups stream 2 into procedures and finds hosts and frames.  False, with
// the place and the text in *err, when the stream is not a sequence of
// procedures.
bool tq_scan_procs(const TqUnit& u, const TqStorage& st, const TqProcTables& tables, TqProcs* out,
                   TqError* err);

// The host of each of the procedures (anything with a `host` member), for
// tq_dbg_visible: made again in *memo when the procedures have changed in
// number.
template <class Procs>
const std::vector<int>& tq_dbg_hosts(const Procs& procs, std::vector<int>* memo) {
  if (memo->size() != procs.size()) {
    memo->clear();
    for (const auto& p : procs) memo->push_back(p.host);
  }
  return *memo;
}

// Whether the debugging tables of procedure `cur` describe symbol `id`:
// the symbols of the unit's dictionary are offered to every procedure
// (in a module, the dummies and locals of all its procedures), and one
// owned by a procedure (through the owners of what it lies in) is seen in
// that procedure and in the procedures it contains, not in the others.
// The procedure that owns symbol `id` (through the owners of what it lies
// in), or -1 for data of no procedure (COMMON, module data).
int tq_dbg_owner(const TqStorage& st, const std::map<uint32_t, int>& proc_of_ent, uint32_t id);
bool tq_dbg_visible(const TqStorage& st, const std::map<uint32_t, int>& proc_of_ent, const std::vector<int>& host,
                    int cur, uint32_t id);

// The offset from the address on the stack of the symbol of IND or STO
// record r (form BUDR0 or BUDR1, its symbol defined): a based symbol (one
// placed in an object reached through an address, a dummy argument, a
// pointee) is found at its offset and those of its owners up to that
// object.  BUDR1's operand takes back what the address already holds,
// against the offsets of the whole chain of owners placed inside others.
int64_t tq_based_offset(const TqStorage& st, const TqRecord& r);

// The type of the value that a call of procedure symbol s leaves (`info`:
// its BUILDE facts; `defined`: it is one of the unit's procedures): its
// result type, except that the run-time I/O and program-control routines
// (external, linkage 4) return an INTEGER status that the code may store,
// and *soft says that the value is dropped when it does not.
TqTy tq_call_result(const TqProcInfo& info, const TqSymbol& s, bool defined, bool* soft);
