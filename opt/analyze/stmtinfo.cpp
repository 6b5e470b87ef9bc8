#include "opt/analyze/stmtinfo.h"

#include "opt/analyze/analyze.h"

HilParallelTable* TreeHeightTable;

StmtInfo* AnStmtInfo(HilStmtId s) {
  if (!AnState.StmtTable || !hilComP || !s || s.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex) return nullptr;
  return static_cast<StmtInfo*>(AnState.StmtTable->Base) + s.raw();
}
