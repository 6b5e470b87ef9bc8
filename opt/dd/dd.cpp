// Stand-ins until the dependence analysis is built: there is no state.
#include "opt/dd/dd.h"

void DDEquivInit() {}
void DDEquivFree() {}
