// What the optimizer driver asks of the interprocedural subsystem: the IPA
// file anchor of the compile-time collection, the walk that writes a
// unit's interprocedural information, and the interprocedural SSA step of
// a procedure sequence.  The interprocedural library defines them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "hil/hilcom.h"

struct ASTI_PARAMS;
struct IPA_FILE_ANCHOR;

extern IPA_FILE_ANCHOR* ipa_cur_anchor;
extern int32_t ipa_lifetime;

IPA_FILE_ANCHOR* NewIpaFileAnchor();
// Writes the unit's interprocedural information into `file`; 0 on success.
int ipa_walk_unit(HILCOM* unit, ASTI_PARAMS* params, int position, int count, FILE* file);
int up_map_uses(int result);
