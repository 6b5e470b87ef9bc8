// The induction-variable analysis: loop counters and bounds, the linear
// forms of scalar definitions over the counters of the enclosing loops,
// and the memoised SSA helpers that find the definition behind a use.
#pragma once
#include <cstdint>

#include "opt/analyze/ivatab.h"

struct TREE;
struct TREE_NODE;

// One entry per SSA id.
struct IVA_SSA_TABLE_ENTRY {
  IVA_FORM* Form;
  uint32_t ReachingValue;
  uint32_t CanonicalDef;
  uint8_t State;  // IVAS_ bits
  uint8_t IvaMark;
};
constexpr uint8_t IVAS_FORM = 0x01, IVAS_RV_BUSY = 0x02, IVAS_RV_DONE = 0x04, IVAS_CD_DONE = 0x08;

struct IVA_STATE {
  IVA_SSA_TABLE_ENTRY* Table;
  uint32_t LastDict;
  uint32_t LastText;
  uint32_t LastSsa;
  uint32_t Spare;
};
extern IVA_STATE IvaState;
// 1 while the results of the last analysis (the IVA table, the loops'
// bounds records and lists, the Analyzer's subscript tables) are held in
// lifetime 8; freeing it (a new registry, the unit's release) ends them.
inline int IVAResultsLive() { return IvaState.Table ? 1 : 0; }

// The analysis over the loop tree from `start` (the root).
void AnIVA(TREE* tree, TREE_NODE* start);
// The depth of a loop-tree node (0 for the root).
int32_t IVALoopDepth(TREE_NODE* node);
// The form of an integer expression over n loops (list: the loops,
// outermost first) into out's n + 1 terms.
void IVALinearForm(uint32_t text, int32_t n, LINKED_LIST* list, SA_TABLE_ENTRY* out);
// 0 invariant in the loop, 1 linear, 2 not analysable.
int ComputeLoopBehaviorForText(uint32_t text, TREE_NODE* loop);
// Gives forms to the linear scalar assignments of a text tree in a loop.
void IVAScanText(uint32_t text, TREE_NODE* loop);
IVA_FORM* IVAFormOfDef(uint32_t def);
uint32_t IVAReachingValue(uint32_t ref);
uint32_t IVACanonicalDef(uint32_t def);
// The value number of a reference's canonical definition (0 for none).
uint32_t IVAValueNumber(uint32_t ref, uint32_t* def);
// 1 when the expression is invariant in the loop (none: free of the
// operators that are never invariant).
int IVAIsInvariant(uint32_t text, TREE_NODE* loop);
// The loop (a loop-tree node, the root outside every loop) of a CFG node.
TREE_NODE* IVALoopOfNode(int32_t cfg_node);

// While one is open, the invariance questions remember, for each variable
// asked about, the loops that hold a definition of it.  Open one only
// where neither the SSA references, the CFG nor the loop tree change
// until it closes; a scope opened inside another starts a fresh cache and
// gives the outer one back when it closes.
class IVADefLoopScope {
 public:
  IVADefLoopScope();
  ~IVADefLoopScope();
  IVADefLoopScope(const IVADefLoopScope&) = delete;
  IVADefLoopScope& operator=(const IVADefLoopScope&) = delete;

 private:
  void* cache_;
  void* outer_;
};

// The Analyzer's word of a text item: the statement that holds it and
// whether it is passed to a procedure or an intrinsic.
struct AN_TEXT_INFO {
  uint32_t TextStmt;
  uint8_t Flags;  // ANT_ bits
  uint8_t unused[3];
};
constexpr uint8_t ANT_CALL_ARG = 0x01, ANT_INTRINSIC_ARG = 0x02;
AN_TEXT_INFO* AnTextInfo(uint32_t text);
// The subscript tables of the unit's subscripted references, the text
// items' statements and argument marks, and the arrays that must keep
// their layout.
void AnSA(TREE* tree, TREE_NODE* start);
void AnSAText(uint32_t text, uint32_t stmt, int32_t n, LINKED_LIST* loops);

// Queries over the results of the last analysis.
TREE_NODE* IVALoopOfRef(uint32_t id);
int IVAIsInductionAssign(uint32_t id);
// The form as an expression of the DO index variables (flags: one word
// per level, nonzero to use the loop's counter itself); none when a
// level's loop is not a DO loop.
uint32_t IVALinearText(const IVA_FORM* form, TREE_NODE* node, const int32_t* flags);
// The header phi of a variable in a loop, 0 for none.
uint32_t FindHeaderDefOfVar(TREE_NODE* loop, uint32_t var);
// 1 when the definition's value is read in a later trip of the loop other
// than by induction-variable updates (which are marked instead).
int ScalarCarriesFlow(uint32_t def, TREE_NODE* loop);
// Fills the dependence analysis's table of SSA services.
void IVARegisterDDServices();
