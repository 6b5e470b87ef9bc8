// The alias query the SSA construction asks for each reference, and the
// pointer gen/kill sets and segment graph behind its deeper levels.
//
// Use: n = init_alias_info(text, &ref, level); then next_alias exactly n
// times.  ref.dict_id is the referenced variable, ref.proc_id the current
// procedure (-1 without interprocedural information); the query fills in
// the offset and extent.  Level 0 asks what storage the variable itself
// shares (COMMON and EQUIVALENCE before interprocedural analysis); level n
// what it reaches through n pointer dereferences.  An answer with dict id
// AID_ALL (1) stands for every variable: it is the answer of a unit
// without pointer operations at levels above 0, of a build that passed its
// limits, and of every query of a unit that had an alias-analysis error.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/analyze/anaset.h"

int init_alias_info(uint32_t text, AliasID* ref, int level);
// The next answer (valid until the next call); *must is 1 for a must
// alias, *value the answer's call site or -1.
AliasID* next_alias(int* must, int* value);

// The level-0 answers of x as identifiers (x's procedure), appended to
// `out`, without disturbing a query in progress; false after a fault.
bool alias_storage_aliases(const AliasID* x, std::vector<AliasID>& out);

// ---------------------------------------------------------------------------
// The segment graph of the current CFG.

struct SegNodeType {
  int32_t numIn, numOut, firstIn, firstOut;
  uint32_t flag;  // bit 0: a merge node
  int32_t blockOrText;  // the CFG node of a merge node, the text of a text node
};
constexpr uint32_t SEG_MERGE = 0x1;
struct SegEdgeType {
  int32_t from, to, nextIn, nextOut, cfgEdgeId;
};
struct SEGinfo {
  int32_t numNodes, numEdges, numMerge;
  SegNodeType* nodes;  // 1 .. numNodes
  SegEdgeType* edges;  // 1 .. numEdges
};

struct DIRECTED_GRAPH;
struct TREE_NODE;
// The graph in `lifetime`; null after a fault (reported, and the unit's
// answers become "all variables").
SEGinfo* build_segment_graph(DIRECTED_GRAPH* cfg, TREE_NODE* dom_root, const int32_t* seg_list, int32_t lifetime);

// ---------------------------------------------------------------------------
// Pointer gen/kill sets.

// Builds the gen and kill lists of every segment node of the current CFG
// (after the segment lists).
void palias_build();
int palias_query(uint32_t text, const AliasID* ref, int level);
AliasID* palias_next(int* value);
// The segment graph of the last build (for tests and dumps).
SEGinfo* palias_segment_graph();
// The limit of identifiers per build.
constexpr int32_t MAX_ALIASES = 300;
