// Stand-ins for the intrinsic-reference routines that pending.h declares.
#include "sema/fold/pending.h"

