// Stand-ins: see pending_s09.h.
#include "sema/spec/pending_s09.h"

#include "support/options.h"

EntityId module_of_entity(EntityId) { return NO_ENTITY; }  // stand-in until use association lands
