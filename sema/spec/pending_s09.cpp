// Stand-ins: see pending_s09.h.
#include "sema/spec/pending_s09.h"

#include "support/options.h"

int32_t check_complex_kind(NodeId, int32_t, int32_t) { return default_real_kind; }  // stand-in until issue 26 lands
EntityId module_of_entity(EntityId) { return NO_ENTITY; }  // stand-in until use association lands
