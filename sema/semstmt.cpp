// The statement semantics' entry points that are not built yet.
#include "sema/semstmt.h"

// stand-in until the deferred argument checks land (S11).
void check_deferred_args() {}
