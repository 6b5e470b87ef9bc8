// Derived types, TYPE(name) objects and pointees, interface blocks,
// generic interfaces with defined operators and assignment, COMMON,
// EQUIVALENCE and the storage layout, NAMELIST and the end-of-scope
// declaration checks.  Nodes are AST cell indexes; entities EntityId
// handles.
#pragma once
#include <cstdint>

#include "sema/entity.h"
#include "sema/semspec.h"
#include "sema/spec/decl.h"  // VOLATILE_DTYPE
#include "sema/symid.h"

// ---- entity sizes in bytes, as insert_entity makes them ----------------------
constexpr int32_t DERIVED_TYPE_BYTES = 48;
constexpr int32_t VARIABLE_BYTES = 104;
constexpr int32_t LIST_CELL_BYTES = 28;
constexpr int32_t COMMON_BYTES = 44;
constexpr int32_t EQUIVALENCE_BYTES = 48;
constexpr int32_t NAMELIST_BYTES = 36;
constexpr int32_t GENERIC_PROCEDURE_BYTES = 52;
constexpr int32_t GENERIC_OP_BYTES = 32;


// The storage an object takes in a derived type, a common block or an
// equivalence set: a descriptor and a word for a pointer, twice the size of
// a padded object of intrinsic type, else its size.
int32_t storage_size(EntityId v);

// ---- derived types (dtype.cpp) ------------------------------------------------
void spc_derived_type_pass1(int32_t def);
EntityId declare_derived_type_name(int32_t type_stmt);
int is_intrinsic_type_name(int32_t name_node);
void spc_derived_type_pass2(int32_t def);
void declare_intrinsic_components(int32_t stmt, EntityId type);
void declare_derived_components(int32_t stmt, EntityId type);
void apply_component_attrs(int32_t entity_decl, int32_t attr_spec_list);
int has_pointer_attr(int32_t attr_spec_list);
void size_function_result(EntityId result);
int has_pointer_component(EntityId type);

// ---- TYPE(name) objects and pointees (typeobj.cpp) -----------------------------
void spc_type_stmt_pass1(int32_t stmt);
void spc_type_stmt_pass2(int32_t stmt);
void spc_integer_pointer_pass2(int32_t stmt);
void spc_pointer_def_pass2(int32_t pointer_name, int32_t pointee);
int check_pointee_type(EntityId pointee, int32_t token);
// The usability test of a name that the user wrote: 5372 for an ERROR
// entity, 5082 for a variable or function of the error type (both at the
// node); 1 when the entity may be used.
int spc_usable_entity(EntityId e, int32_t node);

// ---- interface blocks (interface.cpp) ------------------------------------------
void spc_interface_pass1(int32_t interface, int32_t program_part);
EntityId declare_generic_spec(int32_t interface, int32_t program_part);
void spc_interface_pass2(int32_t interface, int32_t program_part);

// ---- generic interfaces (generic.cpp) --------------------------------------------
// check_generic_interfaces is declared in sema/semspec.h.
void resolve_module_procedures(int32_t stmt, EntityId generic, int* member);
int check_operator_specific(int32_t spec, EntityId candidate, int32_t name_node);
int check_assignment_specific(int32_t spec, EntityId candidate, int32_t name_node);
void add_specific_if_distinct(EntityId generic, EntityId candidate, int32_t name_node);
int distinct_by_position(EntityId p, EntityId q);
int distinct_by_keyword(EntityId p, EntityId q);
int is_not_op(int32_t op);
int is_two_operand_op(int32_t op);
int is_one_byte_type(EntityId v);

// ---- COMMON (common.cpp) ---------------------------------------------------------
void common_stmt_pass1(int32_t stmt);
void common_stmt_pass2(int32_t stmt);
int check_common_block_name(int32_t name_node);
int check_common_object(EntityId member, EntityId block, int32_t name_node);
EntityId layout_common_block(EntityId block);

// ---- EQUIVALENCE and storage association (equiv.cpp) ---------------------------
void spc_equivalence_pass1(int32_t equivalence_stmt_list);
void enter_equivalence_objects(int32_t stmt);
void spc_equivalence_pass2(int32_t equivalence_stmt_list);
void create_equiv_set(int32_t stmt);
int check_equiv_object(EntityId e, int32_t name_node);
int check_equiv_reference(EntityId e, int32_t object, int* error, int32_t name_node);
// spc_storage_association is declared in sema/semspec.h.
void associate_equiv_stmt(int32_t stmt);
int check_equiv_compatibility(EntityId e, EntityId set, int32_t object, int32_t name_node);
void propagate_equiv_attributes(EntityId e, EntityId set);
int32_t equiv_object_offset(EntityId e, int32_t object, int* error, int32_t name_node);
void merge_equiv_sets(EntityId target, EntityId e, int32_t object, int32_t* point, int32_t name_node);
void normalize_equiv_sets(EntityId equiv_head);
void layout_scope_commons(EntityId common_head);
int common_equiv_conflict(EntityId member, EntityId block, int32_t running);

// ---- NAMELIST and end-of-scope checks (namelist.cpp, scopecheck.cpp) -----------
void spc_namelist_pass1(int32_t stmt);
void spc_namelist_pass2(int32_t stmt);
void spc_module_accessibility();
void check_scope_declarations();
void replicate_constant_value(EntityId v);
void compute_array_layout(EntityId v);
void stmt_func_body_names(int32_t expr);
// Pass 2: the variables that stmt_func_body_names made get their implicit types.
void type_stmt_func_body_names(int32_t expr);
