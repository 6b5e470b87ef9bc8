// The support layer's state by lifetime; listed in support/supstate.cpp.
#pragma once

// The phase timers of a source file: none recorded yet.
void support_reset_file();
// The phase timers' times and storage figures of a new unit (the names of
// the phases recorded so far stay).
void support_reset_unit();
