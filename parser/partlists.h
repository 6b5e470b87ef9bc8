// The lists that program parts and blocks (BLOCK, DO_BLOCK) both carry, and
// appending to them.  Placement and construct nesting share these.
#pragma once
#include <cstdint>

#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"

namespace partlists {

// Only AST_PROGRAM_PART has the program part layout. The cell functions below take a node of any
// other kind for a block, so give them a PROGRAM_PART, BLOCK or DO_BLOCK and nothing else.
inline bool is_program_part(NodeId part) { return kind_of(part) == AST_PROGRAM_PART; }

inline AstField<ListId> exec_cell(NodeId part) {
  return is_program_part(part) ? FLD_program_part_ast_execution_part_construct_list
                               : FLD_block_ast_execution_part_construct_list;
}
inline AstField<ListId> local_label_cell(NodeId part) {
  return is_program_part(part) ? FLD_program_part_ast_local_label_list
                               : FLD_block_ast_local_label_list;
}
// In a block this list is temporary: merge_part moves it into the enclosing part's list, while the
// local label list stays with its block.
inline AstField<ListId> unit_label_cell(NodeId part) {
  return is_program_part(part) ? FLD_program_part_ast_unit_label_list
                               : FLD_block_ast_temp_unit_label_list;
}
inline AstField<ListId> format_cell(NodeId part) {
  return is_program_part(part) ? FLD_program_part_ast_format_stmt_list
                               : FLD_block_ast_temp_format_stmt_list;
}
inline AstField<ListId> construct_name_cell(NodeId part) {
  return is_program_part(part) ? FLD_program_part_ast_construct_name_list
                               : FLD_block_ast_temp_construct_name_list;
}

// The result is stored back because list_append returns the list to use from then on; given
// NO_LIST, it makes a new one.
inline void append(NodeId node, AstField<ListId> cell, NodeId element) {
  set_field(node, cell, list_append(get_field(node, cell), element));
}
// Appends the statement's label, when it has one.
inline void append_label(NodeId node, AstField<ListId> cell, NodeId stmt) {
  set_field(node, cell, list_append_first_field(get_field(node, cell), stmt));
}

}  // namespace partlists
