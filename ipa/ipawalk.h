// The compile-time IPA walk of a unit and the link-time reading of a
// procedure's HIL back from its IPA file.
#pragma once
#include <cstdint>
#include <cstdio>

#include "hil/hilcom.h"

struct ASTI_PARAMS;

// Writes `unit` (unit i of count) into the open IPA file and records its
// procedures, calls and symbols in ipa_cur_anchor; after the last unit the
// tables follow.  0, or nonzero after a failed write.
int ipa_wlk(HILCOM* unit, FILE* file, int i, int count, ASTI_PARAMS* params);
// The optimizer driver's fixed hook points: nothing, the first argument.
int ipa_unit_hook(int first, int second, int third, int fourth);

// Reads the HIL unit of the procedure whose CG_NODE_TABLE record is given
// from the IPA file `path`.  Mode 2 may reuse the unit read last when the
// node is that unit's host (CONTAINS_EMBEDDED, node_key equal to the
// cached key) or one of its internal procedures (IS_EMBEDDED_ROUTINE,
// host_key equal to it); other modes always read.  0 with *out set, or
// nonzero when the unit cannot be read.
int ReadProcHil(const uint8_t* node_record, uint32_t node_key, uint32_t host_key, const char* path, int mode,
                HILCOM** out);
void ipa_read_cache_clear();
