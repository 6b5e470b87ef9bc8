// Stand-ins: see pending.h.  Each is a stand-in until the issue that owns
// the routine lands; none of them changes anything.
#include "sema/spec/pending.h"

#include "sema/semspec.h"

void common_stmt_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_namelist_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_derived_type_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_type_stmt_pass1(int32_t) {}  // stand-in until its declaration issue lands
void spc_integer_pointer_pass2(int32_t) {}  // stand-in until its declaration issue lands
void common_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_namelist_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_derived_type_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_type_stmt_pass2(int32_t) {}  // stand-in until its declaration issue lands
void spc_interface_pass1(int32_t, int32_t) {}  // stand-in until the interface issue lands
void spc_interface_pass2(int32_t, int32_t) {}  // stand-in until the interface issue lands
void spc_equivalence_pass1(int32_t) {}  // stand-in until the EQUIVALENCE issue lands
void spc_equivalence_pass2(int32_t) {}  // stand-in until the EQUIVALENCE issue lands
void spc_module_accessibility() {}  // stand-in until the end-of-scope checks land
void check_scope_declarations() {}  // stand-in until the end-of-scope checks land
void stmt_func_body_names(int32_t) {}  // stand-in until the end-of-scope checks land
void process_use_statements(int32_t) {}  // stand-in until the module issue lands
void check_module_entities(int32_t) {}  // stand-in until its issue lands
void check_generic_interfaces(int32_t) {}  // stand-in until its issue lands
void check_spec_expr_names() {}  // stand-in until its issue lands
void spc_storage_association(int32_t, EntityId, EntityId) {}  // stand-in until its issue lands
