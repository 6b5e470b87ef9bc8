// The semantic driver as the per-file compilation calls it.
#pragma once

// Semantic analysis of the parsed program unit.
void SemDrvAnalyzeUnit();
// The translation of the analysed unit into HIL, SemDrvGenerateHil, is in
// hilgen/hilgen.h.
// Prints the symbol table into the listing.
void dump_symbol_table();
// Installs the automatic-promotion settings of the current autodbl value.
void print_autodbl_settings();
