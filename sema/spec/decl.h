// Declarations in the two specification passes: type declaration
// statements, attribute specifiers and their appliers, the attribute
// statements, EXTERNAL and INTRINSIC, INTEGER POINTER, the types of dummy
// arguments and function results, ENTRY in pass 2, statement functions,
// IMPLICIT and the implicit maps, initial values and named constants, and
// array specifications.  Nodes are AST cell indexes; entities EntityId
// handles; name tokens TokenId handles.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "sema/symid.h"

// Bits that only the declarations set (not dumped): a variable re-typed once
// after a late IMPLICIT (aux_attrs), and a derived type given VOLATILE
// (type_attrs).
constexpr uint32_t IMPLICIT_RETYPED = 0x20;
constexpr uint32_t VOLATILE_DTYPE = 0x200;

// ---- the unit's state (sema/spec/declstate.cpp) ------------------------------

// Resets the declarations' unit state; spc_reset_unit calls it.
void decl_reset_unit();
// The variable for which the current CHARACTER statement's length selector
// was evaluated; later entities of the statement copy its length.
extern EntityId char_length_source;

// ---- type declaration statements (sema/spec/typedecl.cpp) -------------------

void spc_type_decl_pass1(int32_t stmt);
void spc_type_decl_pass2(int32_t stmt);
void spc_attr_specs_pass2(int32_t entity_decl, int32_t attr_spec_list);
// Gives v the statement's type; entity_decl 0 for a FUNCTION statement's
// type prefix; kind as the statement's kind check returned it.
void apply_type_spec(EntityId v, int32_t stmt, int32_t entity_decl, int32_t kind);
// The type code of a type statement kind and kind value (0 for a statement
// kind that is not one of the twelve).
int32_t type_stmt_type_kind(int stmt_kind, int32_t kind);
// The kind of a type statement from its kind selector (or an entity's own
// length selector, byte_size 1), through the kind check of its type.
int32_t type_stmt_kind(int stmt_kind, int32_t kind_expr, int byte_size);
bool is_type_decl_stmt(int stmt_kind);

// ---- attribute specifiers and appliers (sema/spec/attrs.cpp) -----------------

void spc_attr_specs(int32_t entity_decl, int32_t attr_spec_list);
int give_intent(EntityId dummy, uint32_t intent_bit, TokenId token);
int give_optional(EntityId dummy, TokenId token);
int give_public(EntityId e, TokenId token);
int give_private(EntityId e, TokenId token);
int give_save(EntityId e, TokenId token);
int give_static(EntityId e, TokenId token);
int give_automatic(EntityId e, TokenId token);
int give_volatile(EntityId e, TokenId token);
int give_dimension(EntityId v, int32_t array_spec, TokenId token);
int give_allocatable(EntityId v, TokenId token);
int give_pointer(EntityId v, TokenId token);
int give_target(EntityId v, TokenId token);
int give_parameter(EntityId v, int32_t expr, TokenId token);

// ---- attribute statements (sema/spec/attrstmt.cpp) ---------------------------

void spc_intent_stmt(int32_t stmt);
void spc_optional_stmt(int32_t stmt);
void spc_access_stmt(int32_t stmt);
void spc_save_stmt(int32_t stmt);
void spc_dimension_stmt(int32_t stmt);
void spc_allocatable_stmt(int32_t stmt);
void spc_pointer_stmt(int32_t stmt);
void spc_target_stmt(int32_t stmt);
void spc_parameter_stmt(int32_t stmt);
void spc_static_stmt(int32_t stmt);
void spc_automatic_stmt(int32_t stmt);
void spc_volatile_stmt(int32_t stmt);
EntityId spc_attr_object(EntityId e, TokenId token);
bool check_entity_usable(EntityId e, int32_t name_node);

void spc_access_stmt_pass2(int32_t stmt);
void spc_save_stmt_pass2(int32_t stmt);
void spc_dimension_stmt_pass2(int32_t stmt);
void spc_allocatable_stmt_pass2(int32_t stmt);
void spc_pointer_stmt_pass2(int32_t stmt);
void spc_target_stmt_pass2(int32_t stmt);
void spc_automatic_stmt_pass2(int32_t stmt);
void spc_static_stmt_pass2(int32_t stmt);
void spc_volatile_stmt_pass2(int32_t stmt);
int check_allocatable_rank(EntityId v, TokenId token);
int check_pointer_shape(EntityId v, TokenId token);
int check_static_attr(EntityId v, TokenId token);
int check_automatic_attr(EntityId v, TokenId token);

// ---- EXTERNAL and INTRINSIC (sema/spec/extintr.cpp) --------------------------

void spc_external_stmt(int32_t stmt);
void spc_intrinsic_stmt(int32_t stmt);
void spc_attr_external(EntityId n, EntityId v, TokenId token);
void spc_attr_intrinsic(int32_t entity_decl, EntityId n, EntityId v, TokenId token);
int give_external(EntityId p, TokenId token);
int give_intrinsic(EntityId p, TokenId token);

// ---- integer pointers (sema/spec/intptr.cpp) ---------------------------------

void spc_integer_pointer_stmt(int32_t stmt);
void spc_pointer_def(int32_t pointer_name, int32_t item, int32_t pointer_def);
int check_pointee_entity(EntityId e, TokenId token);
EntityId create_pointee_variable(int32_t name);
void apply_pointee_implicit_type(EntityId v);
int is_integer_pointer(EntityId e);
int is_pointee(EntityId e);

// ---- result and dummy types, ENTRY, statement functions (proctypes.cpp) ------

void spc_subroutine_types(int32_t stmt, EntityId scope);
void spc_function_types(int32_t stmt, EntityId scope);
void type_dummy_arguments(int32_t dummy_arg_list, int* private_flag);
void P2_process_entry(int32_t entry);
void spc_stmt_function_pass2(int32_t assignment);
// spc_procedure_types and spc_stmt_functions: sema/semspec.h.

// ---- IMPLICIT (sema/spec/implicit.cpp) ---------------------------------------

constexpr int IMAP_CLASS_DEFINED = 35;  // word of the letters given a class
constexpr int IMAP_TYPE_DEFINED = 36;   // word of the letters given a type
EntityId own_implicit_map();
void spc_implicit_part(int32_t implicit_part_stmt_list);
void spc_implicit_none(int32_t stmt);
void spc_implicit_stmt(int32_t stmt);
EntityId implicit_char_type(int32_t length_selector, int32_t kind);
void retype_subroutine_dummies(int32_t stmt, EntityId scope);
void retype_function_dummies(int32_t stmt, EntityId scope);
void retype_dummy_arguments(int32_t dummy_arg_list, int* private_flag);
// The module-procedure step: a PUBLIC module procedure with a PRIVATE
// derived type among its arguments or result becomes PRIVATE (4104).
void private_type_step(EntityId procedure, int32_t name_node, int private_flag);
// The letter index of a name text's first character.
int implicit_letter_of(const char* text);

// ---- initial values and named constants (sema/spec/initval.cpp) -------------

void check_initialization(EntityId v, int32_t expr, TokenId token);
int set_parameter_value(EntityId v, int32_t expr, TokenId token);
// The longest CHARACTER value that a DATA statement or a named constant
// may give an object: its image is built whole at compile time, in the
// value table and then in the object file.
constexpr int32_t kMaxCompileTimeCharLength = 1 << 28;
// The largest object (in bytes) whose initial value or named-constant value
// is built at compile time, for the same reason.
constexpr int32_t kMaxCompileTimeValueBytes = 1 << 28;
EntityId eval_initializer(EntityId v, int32_t expr, TokenId token);
void spc_parameter_stmt_pass2(int32_t stmt);
void entity_decl_data_stmt(int32_t entity_decl);
int has_parameter_spec(int32_t attr_spec_list);

// ---- array specifications (sema/spec/arrayspec.cpp) --------------------------

struct ARRAY_BOUND {
  int32_t value = 0;
  int32_t is_constant = 0;
  int32_t is_valid = 0;
  int32_t expr = 0;
  // A constant outside the INTEGER(4) range (its range message logged).
  int32_t out_of_range = 0;
};
void apply_array_spec(EntityId v, int32_t array_spec, TokenId token);
void eval_array_bound(int is_component, int pointee_mode, int32_t bound, int is_lower, ARRAY_BOUND* out);
// 1 when a is not 0 and a times b lies outside the 32-bit signed range (the
// product is taken in 64 bits).
int mul_overflows(int32_t a, int32_t b);
int extent_overflows(int32_t upper, int32_t lower);
// Recomputes the multipliers and the size of v's dimensions from an element
// size (4480 at the name for a size beyond 2147483647 bytes).
void recompute_multipliers(EntityId v, int32_t element_bytes, TokenId token);
