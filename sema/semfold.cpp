// Stand-ins until the intrinsic table is built: the default-kind rule
// changes nothing and intrinsic names are empty.  The REAL text conversions
// are in sema/fold/literals.cpp.
#include "sema/semfold.h"

#include <cstring>

int32_t Check4Def(int32_t type_kind) { return type_kind; }
const char* intrinsic_name(int32_t) { return ""; }
