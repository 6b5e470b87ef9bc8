#include "opt/analyze/stmtinfo.h"

#include "hil/hiltext.h"
#include "opt/analyze/analyze.h"

HilParallelTable* TreeHeightTable;

StmtInfo* AnStmtInfo(HilStmtId s) {
  if (!AnState.StmtTable || !hilComP || !s || s.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex) return nullptr;
  return static_cast<StmtInfo*>(AnState.StmtTable->Base) + s.raw();
}

void StmtInfoCarryMarks(const HilParallelTable* from, HilParallelTable* to) {
  if (!from || !to || !hilComP) return;
  auto* a = static_cast<const StmtInfo*>(from->Base);
  auto* b = static_cast<StmtInfo*>(to->Base);
  uint32_t n = (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex;
  for (uint32_t s = 1; s <= n; ++s) {
    b[s].Flags |= a[s].Flags & SI_REDUCTION;
    if (!b[s].ScalarizerWord) b[s].ScalarizerWord = a[s].ScalarizerWord;
  }
}

void AnTextChildren(uint32_t t, std::vector<uint32_t>& out) {
  out.clear();
  HilText* x = t ? hilText(t) : nullptr;
  if (!x || x->OpCode >= OP_LAST) return;
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && hilTxOpnds(x)[i])
      out.push_back(hilTxOpnds(x)[i]);
}
