// Routines that module loading calls and that other work of this round
// builds.  stand-in until the semantic support helpers land: a specific is
// appended to the generic's specific list.
#pragma once
#include "sema/symid.h"

void add_generic_specific(EntityId generic, EntityId specific);
