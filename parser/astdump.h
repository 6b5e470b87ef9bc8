// The AST dump: the cells of the pool, the node tree and the token array,
// printed into the listing as the option fe_dump_ast selects (bit 1 the
// cells, bit 2 the tree, bit 4 the tokens).
#pragma once
#include <cstdint>

// Layout constants of the node tree.
constexpr int AST_DUMP_LIST_LIMIT = 1000;  // index of the last list element printed
constexpr int AST_DUMP_WIDTH = 80;
constexpr int AST_DUMP_BREAK_SEARCH = 10;
constexpr int AST_DUMP_INDENT = 22;

void astdump();
// Prints node and its subtree, one line per node, as a child of parent at
// the given depth.
void ast_dispatch(uint32_t node, uint32_t parent, int depth);
// Prints one dump line through the line wrapper.
void ast_dump_wrap_line(const char* line);
