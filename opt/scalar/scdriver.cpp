// The Scalarizer's entry and state: for now it leaves the unit unchanged.
#include "opt/scalar/scalar.h"

#include "hil/hilrec.h"
#include "hil/hilstmt.h"

SC_STATE sc;

SC_TEXT_SIDE* ScTextSide(HilTextId t) {
  if (!sc.TextSide || !t || t.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_TX].MaxIndex) return nullptr;
  return static_cast<SC_TEXT_SIDE*>(sc.TextSide->Base) + t.raw();
}

SC_STMT_SIDE* ScStmtSide(HilStmtId s) {
  if (!sc.StmtSide || !s || s.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex) return nullptr;
  return static_cast<SC_STMT_SIDE*>(sc.StmtSide->Base) + s.raw();
}

bool ScIsWholeArrayRef(HilTextId t) {
  SC_TEXT_SIDE* e = ScTextSide(t);
  return e && e->WholeArray;
}
bool ScIsDescriptorCall(HilTextId t) {
  SC_TEXT_SIDE* e = ScTextSide(t);
  return e && (e->ConMark & 1);
}
bool ScIsTempAllocation(HilTextId t) {
  SC_TEXT_SIDE* e = ScTextSide(t);
  return e && (e->ImpliedDo & 2);
}
void ScMarkTempAllocation(HilTextId t) {
  if (SC_TEXT_SIDE* e = ScTextSide(t)) e->ImpliedDo |= 2;
}

int ScDriver(HilStmtId, HilStmtId, int, int) { return 0; }
int ScStmt(HilStmtId) { return 0; }
void ScEntryBounds() {}
void ScFreeTemp(HilDictId) {}
int ScChanged() { return sc.Changed; }

void ScAppendStmt(HilStmtId s) {
  if (!sc.AppendTail) {
    sc.AppendHead = sc.AppendTail = s;
    return;
  }
  hilLinkStmts(sc.AppendTail, s);
  sc.AppendTail = s;
}

void ScPlaceStmt(HilStmtId s) {
  if (sc.GenTail) {
    HilStmt* t = hilStmt(sc.GenTail.raw());
    HilStmtId next(t->StNext);
    hilLinkStmts(sc.GenTail, s);
    if (next) hilLinkStmts(s, next);
    sc.GenTail = s;
  } else if (sc.AppendMode > 0) {
    ScAppendStmt(s);
  } else {
    InsertBeforeCurrStmt(s);
  }
}

HilDictId ScNewTempVar(uint32_t, int32_t, uint32_t, uint32_t, HilDictId) { return HilDictId(); }
HilTextId ScNewScalarTemp(uint32_t) { return HilTextId(); }
HilTextId ScNewTemp(int32_t, const HilTextId*, uint32_t, int32_t, HilTextId) { return HilTextId(); }
HilTextId ScNewArrayTemp(const HilTextId*, const uint32_t*, uint32_t, int32_t, HilTextId, int32_t, int) {
  return HilTextId();
}
void ScNewIndexVars(int32_t) {}
void ScInsertStackSave(HilStmtId) {}
void ScInsertStackRestore() {}
void ScInsertGetStorage(HilDictId) {}
HilTextId ScMakeSizeCall(HilTextId) { return HilTextId(); }
HilTextId ScSize(HilTextId) { return HilTextId(); }
