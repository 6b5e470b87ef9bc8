// The optimizer's state by lifetime; listed in opt/optstate.cpp.
#pragma once

// What the optimizer keeps of one HIL unit that its passes do not set up
// themselves: the alias analysis' record of a failed unit and the
// Analyzer's loop extents.  The driver calls it as each unit begins and
// as the analysis of a unit is freed.
void opt_reset_unit();
