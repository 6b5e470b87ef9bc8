// The structured view of the current unit (see strview.h).
#include "opt/strview.h"

#include "hil/hilcom.h"
#include "hil/hiltrace.h"
#include "support/trace.h"

void PrintStructuredView() {
  if (!hilComP) return;
  PrtHilCom(hilComP);
  PrtDescTable();
  PrtDictTable();
  PrtTextTable();
  PrtTextLocTable();
  PrtStmtTable();
  PrtStmtLocTable();
  PrtAliasTable();
  PrtInitTable();
  listing_printf("\nStructured view of program:\n\n");
  PrtStmtList(1, hilComP->FirstStmt, 0);
}
