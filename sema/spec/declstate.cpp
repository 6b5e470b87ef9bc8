// The declarations' unit state and its one reset.
//
// Unit lifetime (reset by decl_reset_unit, which spc_reset_unit calls):
//   char_length_source   the variable whose length the current CHARACTER
//                        statement's length selector gave; every CHARACTER
//                        statement and every type prefix start it afresh
#include "sema/spec/decl.h"

EntityId char_length_source;

void decl_reset_unit() { char_length_source = NO_ENTITY; }
