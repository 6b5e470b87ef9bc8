// Routines that the declarations call and that other work of this round
// builds; each body in pending_s09.cpp is a stand-in until its owner lands.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/stmt/helpers.h"
#include "sema/symid.h"

// stand-in until use association lands: no entity comes from a module here,
// so no module is named.
EntityId module_of_entity(EntityId e);
