// The globals of the HIL translation by lifetime.
//
// Run (never reset): fmt_error_log_hook, registered once by the layer that
// logs the FORMAT encoder's errors; fmt_item_names, a table.
//
// Source file (hilgen_reset_file): hil_unit_table, hil_unit_capacity,
// hil_unit_count, the units that wait for object creation.
//
// Unit (init_gen_unit, per program unit): gen_unit, the counts and list
// heads of the translation and the alias pool, which gen_alias_sets frees
// at the end of the unit; hilgen_reset_file frees a pool left by a unit
// that stopped early.
//
// Unit, also reset by init_gen_unit: the set-up BLOCK of each scope and each
// procedure's own spec-expression list (genproc.cpp, gen_side_tables_reset);
// the automatic objects' lengths and shadows (genauto.cpp, genauto_reset_unit);
// the directive cursor (genstmt.cpp), reset by reset_gen_stmt_counter.
//
// Scope (reset by every UnitAstToHil): the innermost loop, the scope's
// label list and the ASSIGN counter (genctl.cpp, reset_control_state).
//
// Call (saved and restored around each use): the default storage class of
// gen_scope_dict and the guard of the spec-expression walk (genproc.cpp);
// the depth of WHERE construct bodies (genctl.cpp) and the actual arguments
// whose OPTIONAL dummies a statement's translation takes as absent or as
// tested (genfunc.cpp), which reset_control_state also clears.
//
// The HIL of a unit lives in its own com area (HILCOM), made per unit by
// init_hilcom through hilInit and released by hilRelease; hil/ keeps
// hilComP, the unit being written or read, which each user sets before use.
#include "hilgen/hgstate.h"

#include <cstdlib>

#include "hilgen/genunit.h"
#include "hilgen/hilgen.h"

void hilgen_reset_file() {
  free(hil_unit_table);
  hil_unit_table = nullptr;
  hil_unit_capacity = 0;
  hil_unit_count = 0;
  alias_pool_free();
}
