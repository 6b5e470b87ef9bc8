// Padding of COMMON blocks across the whole program at link time.
#pragma once
#include "hil/hilcom.h"

// Before the procedures are compiled again: reads every unit of the IPA
// files, agrees on one padded layout for each COMMON block that all units
// declare alike and can follow, and moves what the step knows of COMMON
// storage by byte offset (MOD/USE ranges, constant globals, the members'
// external symbols) into the padded layouts.  No
// block is padded unless every object of the link came with its IPA file
// and no procedure of the safety list (defined elsewhere) is called.
void IpaDecideCommonPads(char** inputs, int count, int32_t files);
// Lays out the COMMON blocks of a unit just read as agreed.
void IpaApplyCommonPads(HILCOM* unit);
