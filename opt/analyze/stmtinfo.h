// The Analyzer's per-statement record and the text table of the tree-height
// reduction, as far as the passes around the Analyzer write them.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "hil/hilrec.h"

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

// A 4-byte parallel table over text items for the tree-height reduction;
// the Scalarizer's driver makes it at optimization level 4 and above.
extern HilParallelTable* TreeHeightTable;
