// The specification semantics' state, by lifetime, and its one reset.
//
// Unit lifetime (reset by spc_reset_unit, which sema_reset_unit calls
// with init_symbol_table at the start of every compilation unit):
//   last_spec_token      pass 1 writes it, pass 2 of the same scope reads it
//   spc_attr_tables      the attribute tables of the unit's scopes
//   data_stmt_state      the DATA set being processed (data.cpp); the HPF
//                        directives keep nothing beyond one directive
//   autodbl_settings     is not reset here: check_options installs it for
//                        every unit (print_autodbl_settings) before the
//                        analysis starts
// Run lifetime: the conflict masks of the attribute matrix, built once by
// the first consistency check and constant afterwards.
#include "sema/spec/spcstate.h"

#include <utility>

#include "sema/spec/decl.h"
#include "sema/spec/data.h"
#include "sema/spec/globals.h"
#include "sema/spec/spec.h"

int32_t last_spec_token = -1;
std::vector<SpcAttrTable> spc_attr_tables;
uint8_t autodbl_settings[AUTODBL_ROW_BYTES];

bool attr_masks_pending = true;
uint32_t attr_conflict_masks[17];
static_assert(SPEC_ATTR_COUNT == 17, "one conflict mask per attribute");

void spc_reset_unit() {
  last_spec_token = -1;
  std::vector<SpcAttrTable>().swap(spc_attr_tables);
  decl_reset_unit();
  data_reset_unit();
  std::vector<SpcGlobalName>().swap(spc_global_names());
  std::vector<SpcExternalRef>().swap(spc_external_refs());
}
