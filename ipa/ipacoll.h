// The compile-time interprocedural collection: the IPA file anchor, the
// walk that writes a unit's interprocedural information, and the use map
// of a procedure at link time.  The optimizer's driver reaches them
// through the services IpaRegisterOptServices gives it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "hil/hilcom.h"

struct ASTI_PARAMS;
struct IPA_FILE_ANCHOR;

extern IPA_FILE_ANCHOR* ipa_cur_anchor;
extern int32_t ipa_lifetime;

IPA_FILE_ANCHOR* NewIpaFileAnchor();
// The IPA file is written under a temporary name beside `name` (in *tmp;
// empty when a device is written in place), opened for update, and renamed
// into place by IpaCloseOutput when `ok`, so that a failed compilation
// leaves the old file or none.  IpaOpenOutput gives nullptr when the file
// cannot be made; IpaCloseOutput 0 when the file is in place.
FILE* IpaOpenOutput(const char* name, std::string* tmp);
int IpaCloseOutput(FILE* file, const char* name, const std::string& tmp, int ok);
// Writes the unit's interprocedural information into `file`; 0 on success.
int ipa_walk_unit(HILCOM* unit, ASTI_PARAMS* params, int position, int count, FILE* file);
int up_map_uses(int result);
// The collection's two fixed hook points: nothing, the first argument.
int ipa_unit_hook(int first, int second, int third, int fourth);
// Gives the optimizer's driver the collection of a compile step and the
// use map of a procedure at link time.
void IpaRegisterOptServices();
