// The constant folding's services.  Stand-ins until the folding is built:
// the conversions give 0 and the default-kind rule changes nothing.
#include "sema/semfold.h"

#include <cstring>

int32_t Check4Def(int32_t type_kind) { return type_kind; }
const char* intrinsic_name(int32_t) { return ""; }
