// Routines that the procedure references call and that other work of this
// round builds.  Each body in pending_s11.cpp is a stand-in, marked with
// the issue that replaces it; delete a declaration and its body when its
// owner lands.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

// stand-in until issue 22 lands (name references): the entity bound to the
// name node's name, stored as its symref; none when the name is not bound.
EntityId reference_name(NodeId name);

// stand-in until issue 26 lands (statement labels): nothing is checked.
void ProcessLabel(NodeId label);
void CheckBranchLabel(NodeId label);

// stand-in until issue 26 lands (semantic utilities): the node that
// designates the base object of a designator (the leftmost part of a
// component reference, the name of a subscripted reference, the parent of
// a substring).
NodeId SemUtlGetBaseAi(NodeId node);

// stand-in until issue 26 lands (kind checks): the default REAL kind.
int32_t check_complex_kind(NodeId kind_param);
