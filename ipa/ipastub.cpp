// The interprocedural SSA step of a procedure sequence passes the result
// through until the per-procedure back end records the uses it finds.
#include "ipa/astiipa.h"
#include "opt/ipacoll.h"

int up_map_uses(int) { return 0; }
