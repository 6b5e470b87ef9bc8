// Routines that the intrinsic folding and argument checks call and that
// other work of this round provides: declarations with stand-in bodies
// (pending_s14.cpp).  Delete each when its owner lands.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/stmt/procref.h"
#include "sema/symid.h"

// stand-in until issue 27 (procedure references) lands: the actual
// arguments of a FUNCTION_REF by dummy position, positional ones in order
// and KEYWORD ones at their arg_index; map slots past the arguments are
// left as they are.
// stand-in until issue 27 (checks of actual against dummy) lands: no other
// type is accepted and nothing is converted.
// stand-in until issue 28 (derived types) lands: whether the derived type
// has a POINTER component at any depth.
int32_t has_pointer_component(EntityId derived_type);
