// What the semantic driver and the symbol table call of the specification
// semantics: the passes over a unit's specification part, the storage
// layout and automatic promotion.  Nodes are AST cell indexes.
#pragma once
#include <cstdint>

#include "sema/symid.h"

void spc_setup_scope(int32_t unit);
void spc_pass1(int32_t program_part);
void spc_procedure_types(int32_t unit, EntityId scope);
void spc_pass2(int32_t unit, int32_t program_part);
void hpf_specification_driver(int32_t program_part);
void check_module_entities(int32_t unit);
void check_generic_interfaces(int32_t program_part);
void spc_stmt_functions(int32_t program_part);
void check_spec_expr_names();
void spc_data_stmts(int32_t program_part);
void spc_storage_association(int32_t equivalence_stmt_list, EntityId first_equiv, EntityId first_common);
// The bytes that a promotion added to the size (0 when none).
int32_t promote_entry(EntityId e);
// The automatic-promotion setting of the unit for a type code: 0 none,
// 1 promote, 2 pad.
int autodbl_setting_of(int32_t type_kind);
