// The cross reference's recording entry points.  Stand-ins until the cross
// reference is built: nothing is recorded.
#include "diag/xref.h"

void xref_reference(int32_t, int, int32_t) {}
int add_xref(int32_t, int32_t, int, int32_t, int32_t) { return -1; }
void xref_note_use(int32_t, int) {}
