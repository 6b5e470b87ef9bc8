// Routines that the derived-type, interface, COMMON, EQUIVALENCE and
// NAMELIST handlers call and that other work of this round builds: the
// type declarations and array specifications (the declaration issue), the
// kind checks, generic specifics and element offsets (the statement
// helpers issue), and module ownership (the module issue).  Each body in
// pending_s12.cpp is a stand-in until its owner lands; delete a
// declaration here when the real one arrives.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

// ---- type declarations and array specifications ------------------------------
// stand-in until the type declarations land: gives the type code of the
// statement with the kind, its element size, and a CHARACTER length of 1.
void apply_type_spec(EntityId variable, int32_t type_statement, int32_t entity_decl, int32_t kind);
// stand-in until the array specifications land: explicit shapes whose bounds
// are integer literals become DIMENSION lists; anything else is left alone.
void apply_array_spec(EntityId variable, int32_t array_spec, int32_t name_token);
// stand-in until the attribute appliers land: nothing recorded, answers 1.
int give_dimension(EntityId variable, int32_t array_spec, int32_t token);
// stand-in until the pass-2 declarations land: accepts every pointer.
int check_pointer_shape(EntityId variable, int32_t token);
// stand-ins until the attribute specifiers land: nothing applied.
void spc_attr_specs(int32_t entity_decl, int32_t attr_spec_list);
void spc_attr_specs_pass2(int32_t entity_decl, int32_t attr_spec_list);
// stand-ins until the initial values land: nothing checked or stored.
void check_initialization(EntityId variable, int32_t expr, int32_t name_token);
void entity_decl_data_stmt(int32_t entity_decl);
// stand-in until the array specifications land (the rule of its Part).
int mul_overflows(int32_t a, int32_t b);
// stand-ins until integer pointers land (the tests of their Part).
int is_pointee(EntityId e);
int is_integer_pointer(EntityId e);
void apply_pointee_implicit_type(EntityId variable);
// stand-ins until IMPLICIT and the result and dummy types land: nothing.
void spc_implicit_part(int32_t implicit_part_stmt_list);
void spc_subroutine_types(int32_t subroutine_stmt, EntityId scope);
void spc_function_types(int32_t function_stmt, EntityId scope);
// The variable whose CHARACTER length the current statement evaluated;
// stand-in until the type declarations land (they own it).
extern EntityId char_length_source;

// ---- kind checks, generic specifics, element offsets ---------------------------
// stand-in until the kind checks land: the default REAL kind.
int32_t check_complex_kind(NodeId kind_expr, int32_t stmt_kind, int32_t byte_size_flag);
// stand-in until the statement helpers land: the cell goes to the front of
// the generic's specific list, an intrinsic function of a generic name to
// the end, as their Part says.
void add_generic_specific(EntityId generic, EntityId procedure);
// stand-in until the semantic utilities land: the 0-based array-element
// index of a reference whose subscripts fold to INTEGER constants.
int32_t SemUtlElementOffset(NodeId reference, int32_t* index);

// ---- modules -------------------------------------------------------------------
// stand-in until module loading lands: no module is known.
EntityId module_of_entity(EntityId e);
