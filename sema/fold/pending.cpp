// Stand-ins for the intrinsic-reference routines that pending.h declares.
#include "sema/fold/pending.h"

int32_t intrinsic_result_source_arg(int32_t) { return 0; }
int32_t check_intrinsic_typeless_args(int32_t, int32_t, int32_t, int32_t) { return 0; }
