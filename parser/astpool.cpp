// The AST cell pool: every node of a unit's syntax tree as a run of 32-bit
// cells.
#include "parser/astpool.h"

#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "parser/nametab.h"
#include "parser/nesting.h"

uintptr_t* ast_base = nullptr;
uint32_t ast_base_slots = 0;
uint32_t ast_next_cell = 0;
uint32_t ast_cell_limit = 0;

namespace {
// The blocks' own addresses, slot by slot: the owner of the storage (the
// offset addresses in ast_base do not point into their blocks).
void** block_memory = nullptr;
constexpr uint32_t kSlotGrowth = 64;
// The last block whose limit still fits the 32-bit cell index with room
// for one more node above it.
constexpr uint32_t kMaxBlocks = 65534;
}  // namespace

uint32_t allocate_more_ast_space() {
  uint32_t k = ast_cell_limit >> 16;
  if (k >= kMaxBlocks)
    fatal_error("Internal Compiler Error: Ran out of space for ast_base in routine allocate_more_ast_space");
  if (k == ast_base_slots) {
    uint32_t slots = ast_base_slots + kSlotGrowth;
    void* grown = realloc(ast_base, slots * sizeof *ast_base);
    if (!grown)
      fatal_error("Internal Compiler Error: Ran out of space for ast_base in routine allocate_more_ast_space");
    ast_base = static_cast<uintptr_t*>(grown);
    void* owned = realloc(block_memory, slots * sizeof *block_memory);
    if (!owned)
      fatal_error("Internal Compiler Error: Ran out of space for ast_base in routine allocate_more_ast_space");
    block_memory = static_cast<void**>(owned);
    for (uint32_t i = ast_base_slots; i < slots; ++i) {
      ast_base[i] = 0;
      block_memory[i] = nullptr;
    }
    ast_base_slots = slots;
  }
  uintptr_t offset = static_cast<uintptr_t>(k) * AST_BLOCK_CELLS * 4;
  if (ast_base[k] == 0) {
    // A new block comes zeroed (its pages are touched only when cells are
    // used); a block kept from an earlier unit is cleared.
    void* block = calloc(AST_BLOCK_CELLS, 4);
    if (!block)
      fatal_error("Internal Compiler Error: Ran out of space for ast_base[k] in routine allocate_more_ast_space");
    block_memory[k] = block;
    ast_base[k] = reinterpret_cast<uintptr_t>(block) - offset;
  } else {
    memset(reinterpret_cast<void*>(ast_base[k] + offset), 0, AST_BLOCK_CELLS * 4);
  }
  ast_cell_limit += AST_BLOCK_CELLS;
  return ast_cell_limit;
}

void reset_ast() {
  reset_name_table();
  ast_next_cell = 0;
  ast_cell_limit = 0;
  block_stack_depth = 0;
  max_case_values = 0;
  uint32_t null_node = new_ast_node(1, "null_ast");
  ast_cell(null_node) = NULL_AST_KIND;
  ast_cell(0) = 0;
}
