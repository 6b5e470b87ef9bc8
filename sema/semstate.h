// The semantic analysis' state by lifetime; listed in sema/semstate.cpp.
#pragma once

// Everything the semantic analysis keeps for one compilation unit, brought
// back to its start: an empty symbol table (with its sentinel and outer
// scope), the specification and statement parts' unit state, the module
// table and the unit's messages of long implied DOs.  The semantic driver
// calls it as each unit begins, before it makes the unit's standard types.
void sema_reset_unit();
