// Stand-ins: see pending.h.  Each is a stand-in until the issue that owns
// the routine lands; none of them changes anything.
#include "sema/spec/pending.h"

#include "sema/semspec.h"

void process_use_statements(int32_t) {}  // stand-in until the module issue lands
