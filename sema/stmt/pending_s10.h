// Routines that the statement semantics calls and that other work of this
// round builds.  Each body in pending_s10.cpp is a stand-in, marked with the
// issue that replaces it; delete the declaration and its body when the
// owner lands.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

// ---- expression semantics: names and subscripts --------------------------------
// stand-in until the name references of the expression semantics land (S06):
// the entity a CALL names; a new name becomes an external subroutine.
EntityId reference_subroutine(int32_t name, NodeId call_stmt);
// stand-in until the constant subscript checks land (S06): nothing is found
// out of bounds (0).
NodeId SemExpCheckConstSubscripts(NodeId node, int32_t context, int32_t* value, int32_t* lower, int32_t* upper);

// ---- procedure references --------------------------------------------------------
// stand-in until the procedure references land (S11): the name node gets the
// entity it was given, or 0 for a generic name (no specific is chosen).
int32_t resolve_procedure_ref(NodeId name, ListId args, EntityId entity);

