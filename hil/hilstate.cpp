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
//
// Run (the Fortran printer's, hil/hilfor.cpp): its line state `hilfor`,
// begun afresh by each print, put back to its start by hilfor_reset.
//
// Run (never reset; registered by the layers above, hil/hilsvc.h):
// hil_services.  Per call (back to 0 when each call returns): the depth of
// the SSA definitions that a bound follows, hil_ssa_depth.
#include "hil/hilopts.h"
#include "hil/hilstate.h"
#include "hil/hilsvc.h"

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
HilServices hil_services = {};
int32_t hil_ssa_depth = 0;

void hilRegisterServices(const HilServices& s) {
  auto take = [](auto& slot, auto value) {
    if (value) slot = value;
  };
  take(hil_services.option_bool, s.option_bool);
  take(hil_services.option_indices, s.option_indices);
  take(hil_services.new_immediate, s.new_immediate);
  take(hil_services.literal_value, s.literal_value);
  take(hil_services.array_elem_size, s.array_elem_size);
  take(hil_services.ssa_opt_level, s.ssa_opt_level);
  take(hil_services.ssa_coverage, s.ssa_coverage);
  take(hil_services.ssa_first_use_of_text, s.ssa_first_use_of_text);
  take(hil_services.ssa_get_reaching_def, s.ssa_get_reaching_def);
  take(hil_services.ssa_is_phi, s.ssa_is_phi);
  take(hil_services.ssa_real_reaching_def, s.ssa_real_reaching_def);
  take(hil_services.ssa_get_text, s.ssa_get_text);
  take(hil_services.ssa_stmt_of_text, s.ssa_stmt_of_text);
}

void hilClearServices() { hil_services = HilServices{}; }

int hilOptionBool(int32_t keyword, uint32_t stmt) {
  return hil_services.option_bool ? hil_services.option_bool(keyword, stmt) : 0;
}

int hilOptionIndices(int32_t keyword, uint32_t stmt, uint32_t** list) {
  *list = nullptr;
  return hil_services.option_indices ? hil_services.option_indices(keyword, stmt, list) : 0;
}

bool hilTraceT() { return hil_opt_bit(hilComP, hilopt::astitrace_t); }
