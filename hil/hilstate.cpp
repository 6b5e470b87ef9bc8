// The HIL's globals.
//
// Run (never reset; replaced by each hilTableSizes call): hilIndexIncrement,
// hilChunkSize.  The current unit hilComP is set by every user before use;
// hilRelease of the current unit sets it to null.
//
// Live units (made with the first live unit by hilInit, freed with the last
// by hilRelease): hil_live_units, the text-walk stack TxStack, the
// statement-walk stack StmtWalkStack.  Each unit's own state lives in its
// com area and its lifetime.
//
// Grown on demand, kept for the run: the unique-name scratch buffer
// hil_name_buf (standard allocator; freed by the release of the last unit).
// The dump switches are set and cleared around each table dump.
#include "hil/hilstate.h"

#include "hil/hilcom.h"

HILCOM* hilComP = nullptr;
uint32_t hilIndexIncrement[HIL_TABLES];
uint32_t hilChunkSize[HIL_TABLES];
int32_t hil_live_units = 0;
TX_STACK TxStack = {-1, 0, nullptr};
STACK* StmtWalkStack = nullptr;
char* hil_name_buf = nullptr;
uint32_t hil_name_buf_size = 0;
bool hil_plain_refs = false;
bool hil_init_table = false;

bool hilTraceT() { return hilComP && (hilComP->UnitOptions[HIL_TRACE_BYTE] & HIL_TRACE_T); }
