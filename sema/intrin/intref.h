// Queries on one reference to an intrinsic procedure: its result type, kind
// and rank, its shape, element byte size and character length, the checks
// of its actual arguments against the chosen specific, the typeless
// actuals it leaves untyped, and the actual that gives it its type.
#pragma once
#include <cstdint>
#include <vector>

#include "parser/handles.h"
#include "sema/expr/shape.h"
#include "sema/symid.h"

// An argument map has one slot per keyword of the intrinsic table (ten),
// or more for a reference with more actuals (MAX and MIN), and always one
// empty slot after the last actual.
constexpr int32_t INTRIN_ARG_MAP_SLOTS = 10;
// The slot of a folding handler's map that holds the reference's type_kind.
constexpr int32_t INTRIN_MAP_TYPE_KIND_SLOT = 9;

// The name child of a reference (a FUNCTION_REF's or SUBSCRIPTED_REF's
// name, a NAME itself); other nodes stop the compiler.
NodeId intrinsic_name_child(NodeId node);
// The intrinsic FUNCTION entity a reference designates, or none.
EntityId intrinsic_function_of(NodeId node);
// The actuals of a resolved reference by keyword position.
void fill_intrinsic_arg_map(NodeId node, std::vector<int32_t>* map);

// Fills the TKR word *result (type, kind, rank) of a reference to the
// function id; node is the FUNCTION_REF or 0 for the specific alone.
void Intrinsic_Result(int32_t* result, int32_t id, NodeId node);
int32_t intrinsic_result_shape(NodeId node, expr_shape* shape);
int32_t intrinsic_result_byte_size(NodeId node, int32_t* size);
int32_t intrinsic_result_length(NodeId node, int32_t* length);
// Nonzero when the actuals (map by keyword position) fit the specific id.
int32_t Check_Args(NodeId node, int32_t id, int32_t* map);
int32_t check_intrinsic_typeless_args(int32_t type_kind, int32_t length, NodeId node, int32_t mode);
NodeId intrinsic_result_source_arg(NodeId node);
