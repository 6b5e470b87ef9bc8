// The linker's state by lifetime; listed in bndstate.cpp.
#pragma once

// Run: -v, the steps are said on stderr.
extern bool bnd_verbose;
