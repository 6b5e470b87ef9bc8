// The Analyzer's per-statement record and the text table of the tree-height
// reduction, as far as the passes around the Analyzer write them.
#pragma once
#include <cstdint>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"

// One entry of AnState's statement table (24 bytes).
struct StmtInfo {
  uint32_t Block;
  uint32_t TransformerWord;
  uint32_t ScalarizerWord;  // the source item of a loop the Scalarizer made
  uint32_t CfgNode;
  uint32_t Spare;
  uint16_t Flags;
  uint16_t Pad;
};
static_assert(sizeof(StmtInfo) == 24, "StmtInfo is six words");
constexpr uint16_t SI_TO_BE_REMOVED = 0x0001, SI_REDUCTION = 0x0002, SI_BLOCK_LEADER = 0x8000;

// The statement's entry, or none while the Analyzer's statement table does
// not exist or the statement lies past it.
StmtInfo* AnStmtInfo(HilStmtId s);

// Carries the Scalarizer's marks (SI_REDUCTION, the word naming the
// reduction or loop a statement was generated from) from an old statement
// table into a new one, so that the Transformer finds them after the
// Analyzer ran again over the Scalarizer's statements.
void StmtInfoCarryMarks(const HilParallelTable* from, HilParallelTable* to);

// The arrays a loop the Scalarizer made for an elemental array assignment
// runs over: every whole array of the statement (the arrays conform)
// whose dimension `dim` has as many elements as the loop has trips.
struct LoopExtentArray {
  uint32_t var, base;  // the array, and the variable its storage is reached through (or 0)
  int32_t dim;
  bool operator==(const LoopExtentArray&) const = default;
};

// Records them for `loop` with the final value the loop has now; a loop's
// second record replaces its first.
void AnRecordLoopExtent(HilStmtId loop, std::vector<LoopExtentArray> arrays);

// Whether two loops with records, the second run right after the first
// with nothing else in between, run equally often: their final values are
// still the recorded ones and they share an array (whose extents nothing
// in such loops can change).
bool AnLoopExtentsMeet(HilStmtId a, HilStmtId b);

// After the loop `gone` became part of `kept` (fusion): kept's trip count
// is now known to be the extent of gone's arrays too.
void AnJoinLoopExtents(HilStmtId kept, HilStmtId gone);

// Forgets every record (a unit's optimization begins or ends).
void AnLoopExtentsReset();

// A 4-byte parallel table over text items for the tree-height reduction;
// the Scalarizer's driver makes it at optimization level 4 and above.
extern HilParallelTable* TreeHeightTable;

// The text an EXIT statement evaluates (a RETURN value, a STOP or PAUSE
// call), or 0.  The exits that leave or continue a construct keep the
// number of the construct's part in EndExpr, not a text item.
inline uint32_t AnExitText(const HilExitStmt* x) {
  return x->EXIT_KIND == EXIT_KIND_LEAVE_FLOW || x->EXIT_KIND == EXIT_KIND_CONTINUE_FLOW ? 0 : x->EndExpr;
}

// Visits the top-level texts of a statement: ENTER's first call, EVAL's
// expression, RETURN's value, FLOW's condition and case values, I/O's
// items, and of a LOOP its initial, final and step values and initial
// expression, plus its index, WHILE, UNTIL and increment expressions when
// `whole_loop` is set.  False for a statement kind it does not know (the
// kinds without texts visit nothing and give true).
template <typename F>
bool AnStmtTexts(uint32_t s, bool whole_loop, F&& visit) {
  HilStmt* st = hilStmt(s);
  auto text = [&](uint32_t t) {
    if (t) visit(t);
  };
  switch (st->STMT_KIND) {
    case STMT_KIND_ENTER: text(reinterpret_cast<HilEnterStmt*>(st)->FirstCall); return true;
    case STMT_KIND_EVAL: text(reinterpret_cast<HilEvalStmt*>(st)->EvalExpr); return true;
    case STMT_KIND_EXIT: {
      auto* x = reinterpret_cast<HilExitStmt*>(st);
      if (x->EXIT_KIND == EXIT_KIND_RETURN) text(x->EndExpr);
      return true;
    }
    case STMT_KIND_FLOW: {
      auto* f = reinterpret_cast<HilFlowStmt*>(st);
      text(f->FlowExpr);
      HilCase* c = hilFlowCases(f);
      for (uint32_t k = 0; k < f->NbrOfCases; ++k) {
        text(c[k].LowValue);
        text(c[k].HighValue);
      }
      return true;
    }
    case STMT_KIND_IO: {
      auto* io = reinterpret_cast<HilIOStmt*>(st);
      for (uint32_t k = io->StartOfItemList; k < io->SizeOfIOList; ++k) text(hilTail(io)[k]);
      return true;
    }
    case STMT_KIND_LOOP: {
      auto* lp = reinterpret_cast<HilLoopStmt*>(st);
      if (whole_loop)
        for (uint32_t t : {lp->IndexVar, lp->InitialVal, lp->FinalVal, lp->StepVal, lp->InitialExpr, lp->WhileExpr,
                           lp->UntilExpr, lp->IncrExpr})
          text(t);
      else
        for (uint32_t t : {lp->InitialVal, lp->FinalVal, lp->StepVal, lp->InitialExpr}) text(t);
      return true;
    }
    case STMT_KIND_BLOCK:
    case STMT_KIND_DATA:
    case STMT_KIND_DECLARE:
    case STMT_KIND_LABEL:
    case STMT_KIND_NULL:
    case STMT_KIND_PRAGMA: return true;
    default: return false;
  }
}

// The text operands of an item (none for a null or unknown item), in order.
void AnTextChildren(uint32_t t, std::vector<uint32_t>& out);

// Calls f with each text operand of an item, in the order AnTextChildren
// gives them, without making the list: the passes that walk every text of
// a unit call it on each node.
template <class F>
void AnEachTextChild(uint32_t t, F&& f) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!x || x->OpCode >= OP_LAST) return;
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && hilTxOpnds(x)[i]) f(hilTxOpnds(x)[i]);
}

// Whether `p` holds for the item t or for an item of the text below it;
// `p` takes the item (null and unknown items are never passed).
template <class P>
bool AnTextAny(uint32_t t, P&& p) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!x || x->OpCode >= OP_LAST) return false;
  if (p(x)) return true;
  bool found = false;
  AnEachTextChild(t, [&](uint32_t k) { found = found || AnTextAny(k, p); });
  return found;
}
