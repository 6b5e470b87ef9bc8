// The loop transformer's loop structure tree of one run of top-level loop
// nests: I-nodes for loops, S-nodes for statements, with each loop's control
// flow graph (LCFG) and dependence graph (LDG) over its direct children.
#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>

#include "opt/analyze/ancfg.h"
#include "opt/dd/ddio.h"
#include "support/dgraph.h"
#include "support/tree.h"

namespace trtext {
enum Id {
#define TRT(name, text) name,
#include "opt/trans/trtext.def"
#undef TRT
  Count
};
extern const char* const Text[Count];
}  // namespace trtext
#define TRT_(name) trtext::Text[trtext::name]

// Shape bits.
constexpr uint8_t SH_D = 0x01, SH_I = 0x02, SH_N = 0x04, SH_H = 0x08, SH_FUSED = 0x10, SH_EXACT = 0x20,
                  SH_TRANSCRIBE = 0x40;
// Flags.
constexpr uint16_t LF_IO = 0x8000, LF_CALL = 0x4000, LF_NOT_DO = 0x2000, LF_IMPROPER = 0x1000, LF_CARRIED_CD = 0x800,
                   LF_ALIAS_DEF = 0x40, LF_CTRL_NOT_INT = 0x20, LF_IF_INCOMPLETE = 0x10;
// Flags2: a loop that distribution made (its first piece keeps the loop's
// id, the k-th further piece gets id * kSplitIdBase + k).
constexpr uint16_t LF2_SPLIT = 0x8000;
constexpr int32_t kSplitIdBase = 4096;
// S-node bits beyond IsLoop and IsNotLast.
constexpr uint8_t SB_LAST_OF_BLOCK = 0x04, SB_FROM_BEFORE = 0x08, SB_FROM_AFTER = 0x10;
// An S-node that transcription placed beside a rebuilt nest in the nest's
// parent (the new outermost LOOP statement, the old indexes' exit values).
constexpr uint8_t SB_BESIDE_NEST = 0x20;

// One node of the tree; the leading part is what the dependence analysis
// reads (ddio.h).
struct LstNode {
  LST_NODE b;
  int32_t Id;
  int32_t LcfgNo;
  int32_t LdgNo;
  uint8_t Shape;
  uint16_t Flags2;
  uint16_t Flags;
  int32_t PHdr;
  uint32_t HdrStmt;
  DIRECTED_GRAPH* Lcfg;
  DIRECTED_GRAPH* Ldg;
  INODE* Inode;
  LstNode* Leftmost;
  LstNode* RightSib;
  double IterationCount;
  int32_t NstSz;
  int32_t Nstndx;
  // S-node words.
  int32_t Block;
  uint32_t Root;
  LstNode* InnerChild;  // the inner-loop child of the statement, for the LDG
  // Transcription: the first statement of the old innermost body (on the
  // new innermost loop of a rebuilt nest), and an S-node's segment.
  uint32_t FirstBodyStmt;
  int32_t NumInitStmts;
  int32_t Segment;
};
inline bool IsINode(const LstNode* n) { return n && (n->b.Kind & LST_LOOP); }

// LCFG nodes.
constexpr int32_t LCFG_START_NODE = 1, LCFG_BACK_NODE = 2, LCFG_STOP_NODE = 3;
struct LcfgEdge {
  int32_t Kind;
  LstNode* Src;
  int32_t Spare;
};
// LDG.
struct LdgNode {
  LstNode* Child;
  void* Pi;
  uint8_t Flags;  // 1 statement, 2 START
};
struct LdgEdge {
  int32_t Level;
  uint32_t Var;
  int32_t BranchKind;
  uint8_t Flags;
};
constexpr uint8_t LE_CONT = 1, LE_DATA = 2, LE_PSEUDO = 4, LE_TRUE = 8, LE_ANTI = 0x10, LE_OUTP = 0x20, LE_INDE = 0x40;

// The current run.
struct LstState {
  TREE* Tree = nullptr;
  LstNode* Root = nullptr;
  std::unordered_map<const INODE*, LstNode*> ByInode;
  std::unordered_map<uint32_t, LstNode*> ByStmt;  // first S-node of a statement
};
extern LstState CurLst;

bool TrTraceOn();
void TrInternal(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
#define TR_INTERNAL(...) TrInternal(__FILE_NAME__, __LINE__, __VA_ARGS__)
void TrNumberedError(const char* file, int n);
uint32_t TrStable(const void* p);
inline LstNode* LstParent(LstNode* n) { return reinterpret_cast<LstNode*>(n->b.Links.parent); }
inline LstNode* LstFirst(LstNode* n) { return reinterpret_cast<LstNode*>(n->b.Links.first_child); }
inline LstNode* LstNext(LstNode* n) { return reinterpret_cast<LstNode*>(n->b.Links.next_sibling); }
// The first child of n that is a loop (an I-node), or null.
inline LstNode* LstFirstINode(LstNode* n) {
  for (LstNode* c = LstFirst(n); c; c = LstNext(c))
    if (IsINode(c)) return c;
  return nullptr;
}
// The position (from 1) of a child among its parent's children; 0 when it
// is not one of them.
inline int32_t LstChildPosition(LstNode* parent, LstNode* child) {
  int32_t k = 1;
  for (LstNode* c = LstFirst(parent); c; c = LstNext(c), ++k)
    if (c == child) return k;
  return 0;
}
int32_t LstChildCount(LstNode* n);
LstNode* LstLastChild(LstNode* n);

// Passes and helpers.
// `before`, when given, holds the siblings in front of `first` in order
// (the caller walks them anyway; the tree links children forwards only).
TREE* trinit(INODE* first, int32_t count, const std::span<TREE_NODE* const>* before = nullptr);
void trperfect(TREE* lst, TREE_NODE* root);
void MarkEligible(LstNode* node);
bool EndOfPerfectNest(LstNode* node, int32_t depth);
uint32_t LSTLoopStmt(TREE* lst, LstNode* node);
LstNode* LSTNextINodeSibling(TREE* lst, LstNode* node);
LstNode* LSTFirstNestHead(TREE* lst, LstNode* node);

void LCFGCreate(TREE* lst, LstNode* node);
int LCFGBuild(TREE* lst, LstNode* node);
void LCFGCloseRoot(TREE* lst, LstNode* root);
int32_t LcfgAddEdge(DIRECTED_GRAPH* g, int32_t from, int32_t to, int32_t kind, LstNode* src);
inline CFG_NODE* LcfgNodeOf(DIRECTED_GRAPH* g, int32_t n) { return CfgNode(g, n); }
inline LstNode* LcfgChild(DIRECTED_GRAPH* g, int32_t n) { return reinterpret_cast<LstNode*>(CfgNode(g, n)->lstNode); }
inline LcfgEdge* LcfgEdgeOf(DIRECTED_GRAPH* g, int32_t e) {
  return reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size);
}

void InitLDG(TREE* lst, LstNode* node, int32_t lifetime);
void ComputeCDG(TREE* lst, LstNode* node);
void AddReverseControlEdge(TREE* lst, LstNode* node);
void AddGotoContinueEdge(LstNode* node);
void BuildCDG(TREE* lst, LstNode* node, int32_t lifetime);

void PrintLST(TREE* lst);
void PrintAllLCFG(TREE* lst);
void PrintLCFG(LstNode* node);
void LCFGPrint(DIRECTED_GRAPH* g);
void PrintLDG(DIRECTED_GRAPH* g);
void PrintSCC(LINKED_LIST* comps);
const char* LcfgKindName(int32_t kind);
void UpdateLCFG(TREE* lst, LstNode* node);
void UpdateParentLCFG(TREE* lst, LstNode* node);
bool CDReaches(int32_t target, int32_t start, DIRECTED_GRAPH* ldg);

// Dependence testing of a loop and its dependence graph.
void DDMain(TREE* lst, LstNode* node, int32_t mode);
void BuildLDG(TREE* lst, LstNode* node, int32_t lifetime);
// The graph of the loop-independent dependences between the children of a
// loop whose nest IO lists are built (an entry of the two-nest test; the
// mode word is the caller's, the test always asks for loop-independent
// dependences only).  The graph lives in lifetime 6.
void DDNestLDG(TREE* lst, LstNode* node, int32_t mode);
void DDPrintDirectionVector(const DepVectorElem* list);
bool DDEntriesMarked();
void DDClearEntriesMarked();
// Whether DDMain marks induction-variable uses of inner loops (and leaves
// out their pairs) or pairs them like any other use; on by default.
void DDSetInductionMarking(bool on);
bool DDUnplacedRefs();

// Loop distribution.
void trdist(TREE* lst, TREE_NODE* root);
DIRECTED_GRAPH* ComputePiGraph(LstNode* node, LINKED_LIST* comps, int32_t lifetime);
bool PiTrivial(LstNode* node, DGRAPH_COMPONENT* comp);
bool ShouldDistribute(LstNode* node);
void UpdateLST(LstNode* node);
void PrintPiGraph(DIRECTED_GRAPH* pi);

// Reduction recognition.
void trreduction(TREE* lst, TREE_NODE* root);

// Registers the SSA services of the reference lists unless the Analyzer did.
void TrEnsureSsaServices();

