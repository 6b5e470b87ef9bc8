// The com area of the current HIL unit, as far as the support library and
// the driver need it.  The HIL issue fills in the rest of the com area.
#pragma once
#include <cstdint>

struct HILCOM {
  int32_t astitrace_t;  // the unit's trace option astitrace_t
  int32_t src_file;     // the unit's source file: its index in FileTab
};
extern HILCOM* hilComP;

// Whether the current unit's trace option astitrace_t is set (false when
// there is no current unit).
bool hilTraceT();
