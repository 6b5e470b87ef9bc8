// The linker's globals by lifetime.  bnd386 links one program each run.
//
// Run (never reset): bnd_verbose, set from the command line (-v).  The
// names of the run-time library and of the C compiler that links are
// constants (bnd386.cpp), as is the list of the C-library names that the
// run-time library calls (rtnames.inc, made at build time).
#include "backend/bnd386/bndstate.h"

bool bnd_verbose = false;
