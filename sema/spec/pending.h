// Routines that the specification semantics calls and that other work
// builds.  Each body in pending.cpp is a stand-in that does nothing (or
// answers the neutral result) until its owner lands; the owners are named
// by group.  Delete a declaration here when the real one arrives.
#pragma once
#include <cstdint>

#include "sema/fold/optype.h"
#include "sema/expr/analyze.h"
#include "sema/fold/pending.h"
#include "sema/symid.h"

// Statement handlers of the declarations, attribute statements, derived
// types, interfaces, DATA and NAMELIST (stand-ins until the declaration,
// derived-type, interface and DATA issues land).  Argument: the statement.
void spc_type_decl_pass1(int32_t stmt);
void spc_intent_stmt(int32_t stmt);
void spc_optional_stmt(int32_t stmt);
void spc_access_stmt(int32_t stmt);
void spc_save_stmt(int32_t stmt);
void spc_dimension_stmt(int32_t stmt);
void spc_allocatable_stmt(int32_t stmt);
void spc_pointer_stmt(int32_t stmt);
void spc_target_stmt(int32_t stmt);
void spc_parameter_stmt(int32_t stmt);
void spc_external_stmt(int32_t stmt);
void spc_intrinsic_stmt(int32_t stmt);
void spc_static_stmt(int32_t stmt);
void spc_automatic_stmt(int32_t stmt);
void spc_volatile_stmt(int32_t stmt);
void spc_integer_pointer_stmt(int32_t stmt);
void common_stmt_pass1(int32_t stmt);
void data_stmt_names(int32_t stmt);
void spc_namelist_pass1(int32_t stmt);
void spc_derived_type_pass1(int32_t stmt);
void spc_type_stmt_pass1(int32_t stmt);
void spc_type_decl_pass2(int32_t stmt);
void spc_integer_pointer_pass2(int32_t stmt);
void spc_access_stmt_pass2(int32_t stmt);
void spc_static_stmt_pass2(int32_t stmt);
void spc_automatic_stmt_pass2(int32_t stmt);
void spc_volatile_stmt_pass2(int32_t stmt);
void spc_save_stmt_pass2(int32_t stmt);
void spc_pointer_stmt_pass2(int32_t stmt);
void spc_target_stmt_pass2(int32_t stmt);
void spc_dimension_stmt_pass2(int32_t stmt);
void spc_allocatable_stmt_pass2(int32_t stmt);
void spc_parameter_stmt_pass2(int32_t stmt);
void common_stmt_pass2(int32_t stmt);
void data_stmt_objects(int32_t stmt);
void spc_namelist_pass2(int32_t stmt);
void spc_derived_type_pass2(int32_t stmt);
void spc_type_stmt_pass2(int32_t stmt);
void spc_implicit_stmt(int32_t stmt);
void spc_implicit_none(int32_t stmt);
void sem_data_stmt(int32_t stmt);
void spc_interface_pass1(int32_t stmt, int32_t program_part);
void spc_interface_pass2(int32_t stmt, int32_t program_part);
void retype_subroutine_dummies(int32_t unit_stmt, EntityId scope);
void retype_function_dummies(int32_t unit_stmt, EntityId scope);
void spc_equivalence_pass1(int32_t equivalence_stmt_list);
void spc_equivalence_pass2(int32_t equivalence_stmt_list);
void spc_module_accessibility();
void check_scope_declarations();
void stmt_func_body_names(int32_t expr);
// Statement semantics: module accessibility, USE, dummy procedures.
void set_default_accessibility(EntityId entity, EntityId module);
void mark_possible_dummy_procedures(EntityId scope);
// Expression semantics and folding.
inline int SemExpAnalyze(int32_t node, int context) { return SemExpAnalyze(NodeId::from_word(node), context); }
// The later passes that the semantic driver calls are declared in
// sema/semspec.h; their stand-in bodies are in pending.cpp too.
void P2_process_entry(int32_t entry);
