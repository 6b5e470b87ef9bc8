// The structured view of the current HIL unit, the dump that the optimizer
// driver, the Analyzer and the interprocedural code print under their
// trace switches.
#pragma once

// The unit's com area and tables, then "Structured view of program:" and
// the statement list, into the listing.
void PrintStructuredView();
