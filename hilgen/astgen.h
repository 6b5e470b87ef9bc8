// What the semantic driver calls of the translation into HIL.  Nodes are
// AST cell indexes; HIL statements and dictionary entries are HIL indexes.
#pragma once
#include <cstdint>

#include "sema/symid.h"

#include "hil/hilcom.h"

// Creates the HIL unit of the compilation unit in a fresh entry of the HIL
// unit table, sets up its com area and file table and makes it current.
HILCOM* gen_hil_unit();
// Resets the translation's per-unit state.
void init_gen_unit();
// Makes the dictionary entries of a scope's entities and contained scopes.
void gen_scope_dict(EntityId scope);
// The procedure entries and ENTER statements of the program units.
void gen_main_program(EntityId program);
void gen_block_data(EntityId block_data);
// The module's unit entry and the entry of its data; a module whose data
// is all of zero size has that entry only when empty_too (a variable of
// zero size is placed in it, so that it has an owner like the others).
void gen_module_dict(EntityId module, bool empty_too = false);
// Resets the statement translation's per-unit counter.
void reset_gen_stmt_counter();
// Translates one unit's statements; returns its ENTER statement.
int32_t UnitAstToHil(int32_t program_part, int32_t* chain);
// Builds the alias sets of the current HIL unit.
void gen_alias_sets();
// The HIL literal of a front-end constant, made once and cached.
int32_t gen_const_literal(EntityId literal);
// The fields of the current HIL unit and of ENTER statements that the
// semantic driver writes.
void set_hil_first_stmt(int32_t enter);
void set_hil_outermost_proc(int32_t dict);
void set_enter_child_proc(int32_t enter, int32_t child);
void set_enter_sibling_proc(int32_t enter, int32_t sibling);

// The HIL dictionary entry of an entity (0 for kinds without one).
int32_t get_hil_dict(EntityId e);
