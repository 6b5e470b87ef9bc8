// The Analyzer's control structures: statement blocks, the control-flow
// graph with its node and edge records, the dominator trees, the
// dominance frontiers, the loop tree, dead-code removal and the segment
// lists; and the Analyzer's trace helpers.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilrec.h"
#include "opt/analyze/ivatab.h"
#include "support/dgraph.h"
#include "support/lnklist.h"
#include "support/shelf.h"
#include "support/tree.h"

// ---------------------------------------------------------------------------
// Caller kinds of Analyzer.
enum {
  AN_FROM_ASTI = 0,
  AN_FROM_IPA = 1,
  AN_FROM_SCALARIZER = 2,
  AN_REBUILD = 3,
  AN_CONTROL_ONLY = 4,
  AN_FROM_AUTOINLINE = 5
};

// Edge kinds.
enum {
#define AN_BR(name, value, label) BR_##name = value,
#include "opt/analyze/anbr.def"
#undef AN_BR
};
// The dump label of an edge kind.
const char* DumpEdgeKind(int32_t kind);

// ---------------------------------------------------------------------------
// Statement blocks.

struct StmtBlockStmt {
  LINKED_LIST_NODE Links;
  uint32_t Stmt;
};

struct StmtBlock {
  LINKED_LIST_NODE Links;
  LINKED_LIST* Stmts;  // of StmtBlockStmt
  int32_t CfgNode;
  int32_t Number;
  uint8_t Flags;
};
constexpr uint8_t SB_PROCESSED = 0x01, SB_PUSHED = 0x02, SB_LOOP_BODY = 0x04, SB_AFTER_LOOP = 0x08;

// The block list of the statement range; kind goes to AnCallerKind.
LINKED_LIST* AnStBlk(uint32_t first, uint32_t last, int kind);
// The block of a statement (through its StmtInfo block number), while the
// blocks exist.
StmtBlock* AnStmtBlock(uint32_t stmt);
void DumpStmtBlocks(LINKED_LIST* blocks);
// Frees the blocks of the last AnStBlk.
void DestroyStBlk();

// ---------------------------------------------------------------------------
// The control-flow graph.

struct DOM_WORKAREA;
struct CFG_NODE {
  int32_t rpoNumber;
  int32_t rpoNext;
  int32_t idom;
  int32_t ipdom;
  int32_t word4;
  SHELF* frontier;
  SHELF* backFrontier;
  int32_t nstmts;
  uint32_t* stmts;
  INODE* loopLeaf;
  void* lstNode;  // the Transformer's loop graphs
  void* ssaWord;
  DOM_WORKAREA* domWork;
  void* word13;
  TREE_NODE* domNode;
  TREE_NODE* pdomNode;
  uint8_t flags;
};
constexpr uint8_t CFG_START = 0x80, CFG_AFTER_LOOP = 0x40, CFG_LOOP_HEADER = 0x20, CFG_LIVE = 0x10;
constexpr uint8_t LCFG_START = 0x02, LCFG_BACK = 0x04, LCFG_STOP = 0x08;

struct CFG_EDGE {
  int32_t ordinal;
  uint32_t sourceStmt;
  uint32_t targetStmt;
  int32_t kind;
  uint32_t flags;  // bit 0 executable
};
constexpr uint32_t CFGE_EXECUTABLE = 0x01;

// The current graph (the same graph as AnState.Cfg).
extern DIRECTED_GRAPH* CurCfg;

inline CFG_NODE* CfgNode(DIRECTED_GRAPH* g, int32_t n) {
  return reinterpret_cast<CFG_NODE*>(g->node_payloads + (int64_t)n * g->user_node_size);
}
inline CFG_EDGE* CfgEdge(DIRECTED_GRAPH* g, int32_t e) {
  return reinterpret_cast<CFG_EDGE*>(g->edge_payloads + (int64_t)e * g->user_edge_size);
}
inline bool CfgNodeInUse(DIRECTED_GRAPH* g, int32_t n) { return n >= 1 && n <= g->max_nodes && !g->nodes[n].free; }
inline int32_t CfgEntry(DIRECTED_GRAPH* g) { return g->entry_node; }
inline int32_t CfgExit(DIRECTED_GRAPH* g) { return g->user_node; }

// The graph of the block list.
DIRECTED_GRAPH* AnCFG(LINKED_LIST* blocks);
// The constant trip count of a DO loop, or -1 with *not_constant set.
int32_t DoTripCount(uint32_t loop, int* not_constant);
void DumpCFG(DIRECTED_GRAPH* g);

// ---------------------------------------------------------------------------
// Dominators and frontiers.

struct DOM_RESULT {
  TREE* tree;
  TREE_NODE* root;
};
// Tree nodes: the links, then the graph node.
struct DOM_TREE_NODE {
  TREE_NODE Links;
  int32_t Node;
};

// Direction 1 dominators from entry, 2 post-dominators from exit.
void AnDom(DIRECTED_GRAPH* g, int direction, int32_t entry, int32_t exit, DOM_RESULT* result);
void DumpDominators(DIRECTED_GRAPH* g, int which, int style);
void DFlistBuild(DIRECTED_GRAPH* g, TREE* tree, int direction);
void DumpFrontiers(DIRECTED_GRAPH* g, int direction);

// ---------------------------------------------------------------------------
// The loop tree.

constexpr uint8_t INODE_D = 0x02, INODE_I = 0x04, INODE_N = 0x08, INODE_COUNTER_IS_INDEX = 0x10;
TREE* AnLoop(DIRECTED_GRAPH* g, TREE* dom_tree, int* changed);
void DumpIntervals(TREE* tree, TREE_NODE* node);
// The root of a loop tree (the node without a parent).
INODE* AnLoopRoot(TREE* tree);
// Places the leaves (each a node's rpoNumber and its tree node, in the
// order they come) among a loop's children (their rpoNumbers and nodes),
// as placing them one by one would: each goes in front of the first child
// (loop or leaf placed before it) whose number is 0 or larger than its
// own, and one with number 0 goes last.
void AnPlaceLeaves(std::vector<int32_t>& rpos, std::vector<TREE_NODE*>& nodes,
                   const std::vector<std::pair<int32_t, TREE_NODE*>>& leaves);

// ---------------------------------------------------------------------------
// Dead code.

void AnMkDead(uint32_t first, uint32_t last);
void MarkStmtToBeRemoved(uint32_t stmt);
void mark_redundant_goto(uint32_t first, uint32_t last);
int32_t AnRmDead(uint32_t first, uint32_t last);

// ---------------------------------------------------------------------------
// Segment lists.

int32_t* AuxSegList(DIRECTED_GRAPH* g);
extern int32_t* AnSegList;
extern int32_t AnPointerOpCount;

// ---------------------------------------------------------------------------
// Flow conditions and tree heights.

void NormalizeFlowCondition(uint32_t stmt);
void HoistConditionToTemp(uint32_t stmt);
int32_t TreeHeight(uint32_t text);
void TreeHeightReduction(uint32_t stmt);
void TryCommutativeTransformation(uint32_t text);
void TryAssociativityTransformation(uint32_t text);

// ---------------------------------------------------------------------------
// Driver state and trace helpers.

extern int AnCallerKind;
extern int ProfileStepDone;
extern int32_t AnConstChanged;
extern int32_t AnRmDeadCount;
extern int DeadNodeSkipping;
extern int32_t StmtBlockLifetime;

bool AnTraceA();
bool AnDumpA();
// The number that stands for a record's address in traces: given in
// order of first print within the run.
uint32_t AnStableId(const void* p);
// Forgets the addresses numbered so far (their storage is going), while
// the numbers go on counting: a later object at a reused address gets a
// number of its own.
void AnForgetStableIds();
// Optimization level of the unit.
int32_t AnOptLevel();

// Statement fields.
template <class T>
inline T* AnSt(uint32_t s) {
  return reinterpret_cast<T*>(hilStmt(s));
}
// The last statement of a loop's body (the list followed along StNext).
uint32_t AnLoopBodyLast(uint32_t loop);
