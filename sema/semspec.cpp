// The specification semantics' entry points.  Stand-ins until the
// specification semantics is built: no unit gets a scope, no pass does
// anything, nothing is promoted.
#include "sema/semspec.h"

void spc_setup_scope(int32_t) {}
void spc_pass1(int32_t) {}
void spc_procedure_types(int32_t, EntityId) {}
void spc_pass2(int32_t, int32_t) {}
void hpf_specification_driver(int32_t) {}
void check_module_entities(int32_t) {}
void check_generic_interfaces(int32_t) {}
void spc_stmt_functions(int32_t) {}
void check_spec_expr_names() {}
void spc_data_stmts(int32_t) {}
void spc_storage_association(int32_t, EntityId, EntityId) {}
void promote_entry(EntityId) {}
int autodbl_setting_of(int32_t) { return 0; }
