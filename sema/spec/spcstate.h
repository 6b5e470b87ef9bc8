// The unit state of the specification semantics that more than one of its
// files reads (see spcstate.cpp for the lifetimes).
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

// One scope's attribute table: the scope entity number (element 0 of the
// table) and the attribute set of each name id that was given one.  The
// names are kept sparse, so a table grows with the names its scope gives
// attributes to, whatever the unit's name count or names entered later.
struct SpcAttrTable {
  int32_t scope = 0;
  std::unordered_map<int32_t, uint32_t> sets;
};
extern std::vector<SpcAttrTable> spc_attr_tables;

// Run lifetime: the conflict masks of the attribute matrix, built from it
// by the first consistency check (bit j of mask i: attribute i conflicts
// with an attribute j already given).
extern bool attr_masks_pending;
extern uint32_t attr_conflict_masks[17];
