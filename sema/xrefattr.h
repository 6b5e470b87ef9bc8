// The cross reference's view of the AST, the tokens and the symbol table:
// the hooks that the start-up registers with the section writer.
#pragma once
#include "diag/xref.h"

const XrefHooks& sema_xref_hooks();
