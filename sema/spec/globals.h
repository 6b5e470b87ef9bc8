// The global names that the analysed program unit defines: its own name,
// the names of its ENTRY statements and of its named common blocks.  The
// driver checks them against the other units of the file, since one
// object cannot hold two definitions of an external name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diag/msglog.h"

struct SpcGlobalName {
  std::string name;  // as the name table spells it
  // The message that a later clash with this name reports: 5107 main
  // program, 5108 module, 5109 block data, 5110 subroutine, 5111
  // function, 5114 entry point; 0 for a common block.
  int message;
  SRC_POS pos;  // the name in its statement
};

// Unit lifetime: cleared by spc_reset_unit.
std::vector<SpcGlobalName>& spc_global_names();

// The external procedures that the unit references without defining them
// (CALL, a function reference, EXTERNAL, an interface body), each at its
// name's first token in the unit: the driver checks them against the
// common blocks of the other units of the file, since one object cannot
// hold a common block and a procedure of one name.  Unit lifetime, as
// above.
struct SpcExternalRef {
  std::string name;
  SRC_POS pos;
};
std::vector<SpcExternalRef>& spc_external_refs();
// Notes the name of NAME node name_node with the message above.
void spc_note_global(int message, int32_t name_node);
