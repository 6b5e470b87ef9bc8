// The semantic driver: the entry of semantic analysis for one compilation
// unit and of its translation into HIL.
#pragma once
#include <cstdint>

// The statement that the semantic analysis is working on: source file, line
// and column; all -1 outside a unit's analysis.  The statement passes keep
// it up to date; the phase text of a fatal error prints it.
struct SemanticPosition {
  int32_t file = -1;
  int32_t line = -1;
  int32_t column = -1;
};
extern SemanticPosition semantic_position;

// Semantic analysis of the parsed program unit.
void SemDrvAnalyzeUnit();
// Translates the analysed unit into HIL; every unit made is appended to the
// HIL unit table.
void SemDrvGenerateHil();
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
int32_t SemDrvGenerateScopeHil(int32_t units, int32_t* chain);
