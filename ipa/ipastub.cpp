// Stand-ins until the link-time interprocedural step is built.  The
// step's driver does nothing and makes no archive, so the link goes on
// with the ordinary objects; the call-site summaries of the interprocedural
// SSA step pass the result through.
#include "ipa/astiipa.h"
#include "opt/ipacoll.h"

int astiipa(char**, int, IPA_LINK_PARAMS*, const char*, const char*) { return 0; }
int up_map_uses(int) { return 0; }
