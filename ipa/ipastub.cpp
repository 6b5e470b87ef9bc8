// A stand-in until the interprocedural analysis is built: it does nothing
// and succeeds.
#include "ipa/astiipa.h"

int astiipa(char**, int, IPA_LINK_PARAMS*, const char*, const char*) { return 0; }
