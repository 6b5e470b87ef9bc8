// Procedure references: the resolution of every function reference, CALL
// and defined operator or assignment call, with the checks of the actual
// argument list, generic resolution, MAX and MIN, argument association, the
// checks of each actual against its dummy, dummy procedures, the checks
// deferred to the end of the unit, and actual arguments passed by value.
//
// Checks answer 1 (valid) or 0 and log their own numbered messages.  Nodes
// are AST handles, entities symbol-table handles.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"
#include "sema/symid.h"

// The value of associated_actual and arg_index for a keyword that names no
// dummy and for a required dummy that was not given.
constexpr int32_t UNMATCHED = -2;
// The most actual arguments a reference may have.
constexpr int32_t MAX_ACTUAL_ARGS = 256;

// ---- the reference (procref.cpp) ---------------------------------------------

// Resolves the reference whose name node, actual-argument list and entity
// are given; the name node's symref receives the referenced procedure (the
// chosen specific of a generic) or 0.  1 when the reference is valid.
int32_t resolve_procedure_ref(NodeId name, ListId args, EntityId entity);
// Fills map[0 .. num_args-1] with the actuals of the resolved reference by
// dummy position (0 for none).  The map needs a slot for every dummy and
// every positional actual (arrange_map_slots).
void arrange_actual_args(NodeId reference, int32_t* map);
// The slots a map for arrange_actual_args needs: the larger of the
// procedure's num_args and the number of actuals.
int32_t arrange_map_slots(NodeId reference);
// The statement-function body check of every actual that is not a name.
int32_t check_stmt_func_call_args(NodeId reference, int32_t a, int32_t b);
// check_conversion with the typeless rules; a LOGICAL/INTEGER conversion
// retypes the node.
int32_t convert_actual_arg(NodeId node, int32_t type_kind, int32_t length);
int32_t check_implicit_interface_args(EntityId procedure, ListId args);
void check_recursion(NodeId name);
// Whether the procedure has an explicit interface (a SUBROUTINE, FUNCTION
// or ENTRY with INTERFACE_PROCEDURE, DEFINED_PROCEDURE or
// INTRINSIC_PROCEDURE).
bool has_explicit_interface(EntityId procedure);
// A KEYWORD replaced by its actual_arg, then a VAL_ARG or REF_ARG by its
// expr; the second form keeps a KEYWORD's wrapper and strips only %VAL and
// %REF.
NodeId unwrap_actual(NodeId element);
NodeId unwrap_val_ref(NodeId element);

// ---- the actual-argument list (actargs.cpp) ----------------------------------

int32_t check_actual_args(EntityId procedure, ListId args);
// An ambiguous name (5372) or one of error type (5082) used at v: reported,
// and true.
bool unusable_name(EntityId e, NodeId v);

// ---- generic resolution (generic.cpp) ----------------------------------------

EntityId resolve_generic_ref(NodeId name, ListId args, EntityId generic, EntityId first_cell);
int32_t actual_matches_dummy(NodeId actual, EntityId variable, EntityId intrinsic_specific);
int32_t actual_type_fits_dummy(NodeId actual, EntityId variable, EntityId intrinsic_specific);
int32_t is_exact_match(EntityId specific);
// Whether the procedure is an intrinsic specific (a SUBROUTINE, FUNCTION or
// ENTRY with INTRINSIC_PROCEDURE).
bool is_intrinsic_procedure(EntityId procedure);
// Whether an expression of type CHARACTER is a constant (ctyplss rules).
bool is_character_constant(NodeId node);

// ---- MAX and MIN (maxmin.cpp) --------------------------------------------------

// X: a FUNCTION entity, or a LIST cell of a generic's specific_list.
EntityId resolve_max_min_ref(ListId args, EntityId x, EntityId default_specific, NodeId name);
int32_t type_kinds_agree(int32_t a, int32_t b);
int32_t first_dummy_type_kind(EntityId procedure);

// ---- argument association (argassoc.cpp) -------------------------------------

int32_t associate_args(NodeId name, EntityId procedure, ListId args);
int32_t match_args_to_dummies(ListId args, EntityId first_dummy_cell, int32_t* failure, int32_t* count);
void report_association_errors(NodeId name, ListId args, EntityId first_dummy_cell, int32_t failure, int32_t count);

// ---- actual against dummy (dummychk.cpp) ---------------------------------------

int32_t check_dummy_actual(EntityId dummy, NodeId actual, int32_t intrinsic);
int32_t check_arg_type_extension(NodeId actual, int32_t dummy_type_kind);
bool has_constant_char_length(EntityId variable);
bool is_array_element_designator(NodeId actual);

// ---- dummy procedures and deferred checks (dummychk.cpp) -----------------------

int32_t check_dummy_procedure(EntityId actual, EntityId dummy, NodeId node);
int32_t same_dummy_characteristics(EntityId a, EntityId b);
int32_t same_result_characteristics(EntityId a, EntityId b);
int32_t same_type_and_rank(EntityId a, EntityId b);
int32_t types_interchangeable(EntityId a, EntityId b);
int32_t names_procedure(NodeId node);
int32_t names_dummy_procedure(NodeId node);
void mark_possible_dummy_procedures(EntityId procedure);
void queue_volatile_arg(EntityId dummy, NodeId actual, TokenId token);
void check_deferred_args();
// The unit's list of deferred checks emptied without running them.
void procref_reset_unit();

// ---- %VAL (byvalue.cpp) ----------------------------------------------------------

int32_t check_val_arg(NodeId val_arg, int32_t explicit_interface);
int32_t has_array_or_long_char_component(EntityId type);
