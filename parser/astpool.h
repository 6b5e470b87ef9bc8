// The AST cell pool: every node of a unit's syntax tree is a run of
// consecutive 32-bit cells addressed by its cell index; index 0 means none.
//
// The pool grows in blocks of 65,536 cells.  A block is never freed and
// never moves; blocks brought into use by one unit are zero-filled and
// reused by the next.  Slot k of the block table holds the address of
// block k offset back by k * 65,536 cells, so that cell i is element i of
// slot i >> 16.  The table itself may move when it grows, so nothing keeps
// its address across an allocation.
#pragma once
#include <cstdint>
#include <cstdio>

#include "support/options.h"

constexpr uint32_t AST_BLOCK_CELLS = 65536;

// Block table; the slots hold offset block addresses as integers, so that
// the offset never forms an out-of-range pointer.
extern uintptr_t* ast_base;
extern uint32_t ast_base_slots;   // number of slots of ast_base
extern uint32_t ast_next_cell;    // first free cell
extern uint32_t ast_cell_limit;   // one past the last cell of the blocks in use

// Node kinds that the parse engine itself makes; the node catalogue holds
// the rest.
enum { NULL_AST_KIND = 0, INT_LITERAL_KIND = 31 };

// Cell i of the pool.
inline int32_t& ast_cell(uint32_t i) {
  return *reinterpret_cast<int32_t*>(ast_base[i >> 16] + static_cast<uintptr_t>(i) * 4);
}

// Brings the next block into use; returns the new ast_cell_limit.
uint32_t allocate_more_ast_space();

// Allocates a node of n cells (1 <= n <= 65,536) under its record name and
// returns its index.  Cells not written by the caller read 0.  A node never
// straddles a block: when it does not fit, it starts at the next block and
// the cells left at the end of the old block stay zero.
inline uint32_t new_ast_node(uint32_t n, const char* record) {
  uint32_t start = ast_next_cell;
  ast_next_cell = start + n;
  if (ast_next_cell > ast_cell_limit) {
    start = ast_cell_limit;
    ast_next_cell = ast_cell_limit + n;
    allocate_more_ast_space();
  }
  if (file_options.fe_dump_ast.value & 8) {
    printf("*** Allocating %d cells for \"%s\" starting at index %d\n",
           (int)(ast_next_cell - start), record, (int)start);
    fflush(stdout);
  }
  return start;
}

// Action of the start production: empties the cell pool and the name table
// for the unit and makes the null node at index 0.
void reset_ast();
