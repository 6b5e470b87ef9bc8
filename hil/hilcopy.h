// Copies of HIL between units: a whole unit, one table or one entry
// appended to the current unit, the source-file list, and the relocation
// of an entry to another index of its table.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

HILCOM* hilCopyComArea(HILCOM* src);
uint32_t hilCopyTable(HILCOM* src, int table);
uint32_t hilCopyEntry(uint32_t index, HILCOM* src, int table);
void hilAppendFileTab(HILCOM* src);
void hilRelocateObj(int table, uint32_t from, uint32_t to);
