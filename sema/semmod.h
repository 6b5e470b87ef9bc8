// What the symbol table and the semantic driver call of the module files
// and the module table.
#pragma once
#include <cstdint>

// Empties the table of loaded modules for a new compilation unit.
void reset_module_table();
// Prints the loaded modules (the symbol-table dump calls it last).
void dump_module_table();
// Writes the module file of a MODULE_UNIT node.
void module_write(int32_t unit);
// The negative entity number of a module entity, relocating it on first
// use; 0 stays 0, a number already relocated is returned unchanged.  With
// a module row the number is in that module's file numbering.  For a USE
// entity the result is the entity it stands for.
int32_t relocate(int32_t entity, int32_t module_row);
// The USE associations of a scoping unit: the list of its USE statements.
void process_use_statements(int32_t use_stmt_list);
