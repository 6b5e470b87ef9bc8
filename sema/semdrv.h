// The semantic driver as the per-file compilation calls it.
#pragma once

// Semantic analysis of the parsed program unit.
void SemDrvAnalyzeUnit();
// Translates the analysed unit into HIL; every unit made is appended to the
// HIL unit table.
void SemDrvGenerateHil();
// Prints the symbol table into the listing.
void dump_symbol_table();
// Installs the automatic-promotion settings of the current autodbl value.
void print_autodbl_settings();
