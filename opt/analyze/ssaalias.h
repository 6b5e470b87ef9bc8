// The alias query that the SSA build asks for every reference: which
// other storage a reference may or must share.  init_alias_info starts a
// query and returns the number of answers; next_alias hands them out one
// by one (null when asked for more than were counted).
#pragma once
#include <cstdint>

// A piece of storage: dictionary index, procedure (0 a global, -1 the
// current unit without interprocedural information), byte offset and
// extent.
struct AliasID {
  int32_t DictId;
  int32_t ProcId;
  uint32_t Offset;
  uint32_t Extent;
};

// Level 0 asks about the variable itself, level n about what it reaches
// through n pointer dereferences.
int init_alias_info(uint32_t text, AliasID* ref, int level);
// The next answer; must is 1 for a certain alias.
AliasID* next_alias(int* must, int* value);
