// Stand-ins until the optimizer is built: it has nothing to do and always
// succeeds.
#include "opt/astidrvr.h"

int astidrvr(int, ASTI_PARAMS*, HILCOM**, int32_t, int32_t) { return 0; }

void MsgOptionsHeader() {}
void MsgPrintReports() {}

void dump_full_alias_info() {}
