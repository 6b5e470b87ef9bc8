// The whole program's call graph at link time: its nodes, edges, entry
// points, actual arguments, external symbols and cross references, built
// from the IPA files read by the link step, with its walk order and the
// "ipa.anal" dump.  Indexes of every table are 1-based; 0 means none.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hil/hilcom.h"
#include "ipa/astiipa.h"
#include "ipa/ipatab.h"

// Flags the graph adds to its nodes and edges.
enum : uint32_t {
  IS_REACHED = 0x2,
  IS_RECURSIVE_NODE = 0x2000,
  HAS_INLINED_CALLS = 0x10000,
};
enum : uint32_t {
  EDGE_OF_REACHED = 0x8,
  CALLS_ALTERNATE_ENTRY = 0x10,
  IS_PARENT_EDGE = 0x40,
  IS_BACK_EDGE = 0x100,
  FEWER_ACTUALS = 0x400,
  IS_INLINED_EDGE = 0x4000,
  MUST_BE_INLINED = 0x10000,
};
// Flags of an actual argument set by the inlining checks.
enum : uint32_t {
  ARG_TYPE_MISMATCH = 0x4000,
  ARG_SHAPE_MISMATCH = 0x40000,
  ARG_SHAPE_CONFORMS = 0x100000,
  BOUNDS_RESOLVED = 0x200000,
};

struct CG_NODE_INFO {
  int32_t node = 0;
  uint32_t flags = 0;
  uint8_t* record = nullptr;  // its CG_NODE_TABLE record
  IPA_FILE_ANCHOR* anchor = nullptr;
  int32_t host = 0;
  int32_t name_esd = 0;
  uint32_t entry_stmt = 0;
  int32_t first_entry = 0;
  int32_t entry_cnt = 0;
  int32_t parm_cnt = 0;
  std::vector<int32_t> parm_esds;
  CG_NODE_INFO* next = nullptr;
  CG_NODE_INFO* prev = nullptr;
  std::vector<int32_t> imod_esds, iref_esds;
  std::vector<uint32_t> smod_dicts, sref_dicts;
  int32_t fp_ix = 0, fp_ix2 = 0;
  void *gmod = nullptr, *guse = nullptr, *spare = nullptr, *gref = nullptr;
  HILCOM* hil_unit = nullptr;
  std::string name;          // its primary name ("host$name" for a contained one)
  std::vector<int32_t> out;  // out-edges, the most recently added first
  std::vector<int32_t> in;
};

struct CG_EDGE_INFO {
  int32_t edge = 0;
  uint32_t flags = 0;
  uint8_t* record = nullptr;  // its CG_EDGE_TABLE record (nullptr for an artificial edge)
  IPA_FILE_ANCHOR* anchor = nullptr;
  std::vector<uint32_t> tx_list;  // newest first
  int32_t first_arg = 0;
  int32_t arg_cnt = 0;
  int32_t entry = 0;
  int32_t source = 0, dest = 0;
  double freq = 0.0;
  // The inliner's {callee dictionary index, caller dictionary index} pairs.
  std::vector<std::pair<int32_t, int32_t>>* DiTransTable = nullptr;
  // A call record of its own (an edge made after inlining): c_st, c_tx.
  uint32_t c_st = 0, c_tx = 0;
};

struct PROC_ENTRY {
  int32_t index = 0;
  uint8_t* record = nullptr;
  IPA_FILE_ANCHOR* anchor = nullptr;
  int32_t esd = 0;
  std::vector<int32_t> formals;  // CG_ESD indexes of its parms
};

struct CG_ARG {
  int32_t index = 0;
  uint32_t flags = 0;
  uint8_t* record = nullptr;
  IPA_FILE_ANCHOR* anchor = nullptr;
  int32_t arg_esd = 0;
  int32_t parm_chain = 0;
  int32_t parm_esd = 0;
};

struct CG_ESD {
  int32_t index = 0;
  uint32_t flags = 0;
  uint8_t* record = nullptr;
  IPA_FILE_ANCHOR* anchor = nullptr;
  int32_t proc = 0;
  int32_t base = 0;
  int32_t global = 0;
  std::string name;
  int32_t parm_no = 0;
  int32_t arg_list = 0;
};

struct XrefRange {
  int32_t start = 0, count = 0;
};

struct CallGraph {
  std::vector<CG_NODE_INFO> nodes{1};  // by graph node index
  std::vector<CG_EDGE_INFO> edges{1};
  std::vector<PROC_ENTRY> entries{1};
  std::vector<CG_ARG> args{1};
  std::vector<CG_ESD> esds{1};
  std::vector<std::string> globals{1};
  std::vector<std::pair<uint32_t, int32_t>> esd_xref{1};   // {dictionary index, CG_ESD index}
  std::vector<std::pair<int32_t, uint32_t>> dict_xref{1};  // {ESD_GLOBAL index, dictionary index}
  std::vector<XrefRange> esd_xref_hdr, dict_xref_hdr;      // by graph node
  int32_t main = 0;
  CG_NODE_INFO* first = nullptr;  // the main program's node, the order's start
  CG_NODE_INFO* last = nullptr;
  int32_t has_recursion = 0;
  std::vector<int32_t> block_data;
  int32_t formal_cnt = 0;
};

// The IPA state of the link step.
struct IpaState {
  IPA_LINK_PARAMS* link_parms = nullptr;
  IPA_LINK_PARAMS* options = nullptr;
  FILE* report = nullptr;  // "ipa.report"
  int32_t file_cnt = 0;
  std::vector<IPA_FILE_ANCHOR*> anchors;  // file_cnt + 2 slots
  CallGraph cg;
  CG_NODE_INFO* current = nullptr;  // the procedure being optimized
};
extern IpaState ipa;

// 1 when every called procedure is defined, 0 after the missing report,
// -1 when the program has no main program (reported).
int CallGraphCollect();
// The names that the last CallGraphCollect found called and not defined,
// in the order of its report.
const std::vector<std::string>& CallGraphMissingNames();
void CallGraphBuild(int build);
void CallGraphDump(const char* path = "ipa.anal");
// The graph node of a procedure name (0 for none), its entry ordinal.
int32_t LookupProcedure(const char* name, int32_t* ordinal);
void IpaError(const char* text);
void IpaWarning(const char* message, const char* text);
// The whole graph and its temporaries go.
void CallGraphFree();

// Primary names of a CG_NODE_TABLE record and the called names of an edge,
// shared with the safety list.
std::string IpaPrimaryName(IPA_FILE_ANCHOR* a, const uint8_t* node);
std::string IpaEsdName(IPA_FILE_ANCHOR* a, IpaRef esd);
// For each record of a table of an anchor (fixed-size tables).
template <class F>
void IpaForRecords(IPA_FILE_ANCHOR* a, int type, F f) {
  IPA_TABLE_ANCHOR* t = IpaTable(a, type);
  if (!t || t->record_size <= 0) return;
  for (int32_t c = 1; c <= t->chunk_count; ++c) {
    IPA_CHUNK* ch = IpaChunk(t, (uint32_t)c);
    for (uint32_t off = 0; off + (uint32_t)t->record_size <= ch->used; off += (uint32_t)t->record_size)
      f(IpaRef{uint16_t(c), uint16_t(off)}, ch->data + off);
  }
}
// The names a procedure record defines: its primary name, then the names
// of its ENTRY points.
std::vector<std::string> IpaEntryNames(IPA_FILE_ANCHOR* a, const uint8_t* node);
// The names a procedure record's calls reach (callees, procedures passed
// as actual arguments), in call-chain order.
std::vector<std::string> IpaCalledNames(IPA_FILE_ANCHOR* a, const uint8_t* node, int32_t* proc_parm_calls);
// The call records of a node's procedure (in chain order) and the flags
// and CG_ESD indexes (0 for none) of a call record's actual arguments.
std::vector<const uint8_t*> IpaNodeCallRecords(const CG_NODE_INFO& n);
std::vector<std::pair<uint32_t, int32_t>> IpaCallRecordActuals(IPA_FILE_ANCHOR* a, const uint8_t* edge);
// The procedure-name list of the safety list (slot file_cnt of the anchors).
IPA_FILE_ANCHOR* ProcessSafetyList(IPA_LINK_PARAMS* parms, int32_t lifetime);

// Translation between dictionary indexes of a node and external symbols.
int32_t DiTransLookup(const std::vector<std::pair<int32_t, int32_t>>* table, int32_t index, int direction);
int32_t DictToEsdIndex(CG_NODE_INFO* n, int32_t dict);
int32_t EsdToDictIndex(CG_NODE_INFO* n, int32_t global);
void CheckInlineArgs(CG_EDGE_INFO* e);
void UpdateEdgeTxList(uint32_t old_tx, uint32_t new_tx);
