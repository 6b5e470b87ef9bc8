// Stand-ins: see pending.h.  Each is a stand-in until the issue that owns
// the routine lands; none of them changes anything.
#include "sema/spec/pending.h"

#include "sema/semspec.h"

void spc_type_decl_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_intent_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_optional_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_access_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_save_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_dimension_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_allocatable_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_pointer_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_target_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_parameter_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_external_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_intrinsic_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_static_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_automatic_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_volatile_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_integer_pointer_stmt(int32_t) {}  // stand-in until its declaration issue lands
void common_stmt_pass1(int32_t) {}  // stand-in until its declaration issue lands
void data_stmt_names(int32_t) {}  // stand-in until its declaration issue lands
void spc_namelist_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_derived_type_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_type_stmt_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_type_decl_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_integer_pointer_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_access_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_static_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_automatic_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_volatile_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_save_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_pointer_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_target_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_dimension_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_allocatable_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_parameter_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void common_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void data_stmt_objects(int32_t) {}  // stand-in until its declaration issue lands
void spc_namelist_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_derived_type_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_type_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_implicit_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_implicit_none(int32_t) {}  // stand-in until its declaration issue lands
void sem_data_stmt(int32_t) {}  // stand-in until its declaration issue lands
void spc_interface_pass1(int32_t, int32_t) {}  // stand-in until the interface issue lands
void spc_interface_pass2(int32_t, int32_t) {}  // stand-in until the interface issue lands
void retype_subroutine_dummies(int32_t, EntityId) {}  // stand-in until the IMPLICIT issue lands
void retype_function_dummies(int32_t, EntityId) {}  // stand-in until the IMPLICIT issue lands
void spc_equivalence_pass1(int32_t) {}  // stand-in until the EQUIVALENCE issue lands
void spc_equivalence_pass2(int32_t) {}  // stand-in until the EQUIVALENCE issue lands
void spc_module_accessibility() {}  // stand-in until the end-of-scope checks land
void check_scope_declarations() {}  // stand-in until the end-of-scope checks land
void stmt_func_body_names(int32_t) {}  // stand-in until the end-of-scope checks land
void set_default_accessibility(EntityId, EntityId) {}  // stand-in until the module issue lands
void mark_possible_dummy_procedures(EntityId) {}  // stand-in until the procedure-reference issue lands
void spc_procedure_types(int32_t, EntityId) {}  // stand-in until its issue lands
void hpf_specification_driver(int32_t) {}  // stand-in until its issue lands
void check_module_entities(int32_t) {}  // stand-in until its issue lands
void check_generic_interfaces(int32_t) {}  // stand-in until its issue lands
void spc_stmt_functions(int32_t) {}  // stand-in until its issue lands
void check_spec_expr_names() {}  // stand-in until its issue lands
void spc_storage_association(int32_t, EntityId, EntityId) {}  // stand-in until its issue lands
void P2_process_entry(int32_t) {}  // stand-in until the ENTRY types of pass 2 land
