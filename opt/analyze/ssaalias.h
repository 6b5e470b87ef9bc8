// The alias query that the SSA build asks for every reference is the
// Analyzer's own (alias sets, pointer gen/kill sets): see analias.h.
#pragma once
#include "opt/analyze/analias.h"
