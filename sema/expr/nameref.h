// Name references: what a name used in an expression or a CALL denotes.
// Each finds the visible entity and, by its kind, answers it, converts it in
// place (a dummy that turns out to be a procedure, an external that turns
// out to be a function) or creates what is missing (an implicitly typed
// variable, an external function or subroutine, an intrinsic).
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

// A name used as a data object.
EntityId reference_name(NodeId name_node);
// The same, predicting that an unknown name of a contained procedure belongs
// to its host.
EntityId reference_or_predict_name(NodeId name_node);
// A name followed by an argument list: a function, an intrinsic, or the
// variable of an array element or substring.  node is where messages go.
EntityId reference_function(int32_t name, NodeId node);
// The name of a CALL.
EntityId reference_subroutine(int32_t name, NodeId node);
