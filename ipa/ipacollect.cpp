// Stand-ins until the interprocedural collection is built: no anchor, and
// a walk that writes nothing.
#include "opt/ipacoll.h"

IPA_FILE_ANCHOR* ipa_cur_anchor = nullptr;
int32_t ipa_lifetime = 0;

IPA_FILE_ANCHOR* NewIpaFileAnchor() { return nullptr; }
int ipa_walk_unit(HILCOM*, ASTI_PARAMS*, int, int, FILE*) { return 0; }
int up_map_uses(int) { return 0; }
