// Dumps of the current HIL unit into the listing.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Declares the printers that write the tables of the current unit to the listing: some take no
// arguments and cover a whole table, some print one entry or a tree from an index at a given
// indent, and small helpers print entry heads, index names and source locations.
void PrtEntryHead(int table, uint32_t index);
void PrtIndexName(const char* prefix, int table, uint32_t index);
void PrtIndexRef(const char* prefix, int table, uint32_t index, bool plain);
void PrtSourceLoc(int table, uint32_t index, int width);
void PrtHilCom(HILCOM* c);
void PrtDictTable();
void PrtTextTable();
void PrtStmtTable();
void PrtAliasTable();
void PrtDescTable();
void PrtInitTable();
void PrtTextLocTable();
void PrtStmtLocTable();
void PrtDictEntry(uint32_t index, int indent);
void PrtTextEntry(uint32_t index, int indent);
void PrtStmtEntry(uint32_t index, int indent);
void PrtAliasEntry(uint32_t index, int indent);
void PrtDescEntry(uint32_t index, int indent);
void PrtInitEntry(uint32_t index, int indent);
void PrtTextTree(uint32_t index, int indent);
void PrtExprTree(uint32_t index, int indent);
void PrtStmtList(int mode, uint32_t first, uint32_t end);
