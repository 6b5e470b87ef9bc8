// The semantic driver: the entry of semantic analysis for one compilation
// unit and of its translation into HIL.
#pragma once
#include <cstdint>

#include "sema/symid.h"
#include "support/phase.h"

// semantic_position (support/phase.h) is the statement that the analysis
// is working on; the statement passes keep it up to date and the driver
// sets it to -1, -1, -1 before and after each unit.  The phase text of a fatal error prints it.

// Semantic analysis of the parsed program unit.
void SemDrvAnalyzeUnit();
// The translation of the analysed unit into HIL, SemDrvGenerateHil, is in
// hilgen/hilgen.h.
// Prints the symbol table into the listing.
void dump_symbol_table();
// Installs the automatic-promotion settings of the current autodbl value.
void print_autodbl_settings();

// The passes, by unit node (AST cell index).
void SemDrvPass1(int32_t unit);
void SemDrvCheckNoExecutables(int32_t unit, int message);
void SemDrvPass2(int32_t unit);
void SemDrvDataPass(int32_t unit);
void SemDrvStorageLayout(int32_t unit);

// The analysed unit as the translation into HIL reads it: the unit node of
// the tree (0 when the tree holds no unit) and a unit's scope entity.
int32_t SemDrvRootUnit();
EntityId SemDrvUnitScope(int32_t unit);
