// Stand-ins for the storage-association, derived-type, namelist, automatic-
// object, alias-set, I/O and FORMAT translation while those are being built.
//
// To whoever lands the real routines: remove each entry from this file as
// its definition appears in its own source file (they are weak, so a real
// definition that is linked in wins, but an object that nothing else pulls
// from the archive would silently lose to the stand-in).  The interfaces are
// declared in hilgen/genpriv.h.
#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"

#define GEN_STANDIN __attribute__((weak))
