// The exact multi-variable stage of the dependence test is not part of the
// compiler yet: it answers "inconclusive" and the general stage decides.
#include "opt/dd/ddbox.h"

int DDBox1(DDTest*, uint8_t*, DepVectorElem*, int32_t*, int32_t*) { return 2; }
