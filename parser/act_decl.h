// Small helpers of the production actions of the declaration areas (type
// declarations, derived types, attribute and specification statements,
// DATA, PARAMETER, IMPLICIT and COMMON): parser/act_decl.cpp and
// parser/act_spec.cpp.
#pragma once
#include <cstdint>

#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/gramact.h"

namespace declact {

// Cell c of a node, to read or write.
inline int32_t& cell(uint32_t node, int c) { return ast_cell(node + static_cast<uint32_t>(c)); }
// Stores a node or list index in cell c.
inline void set(uint32_t node, int c, uint32_t value) {
  ast_cell(node + static_cast<uint32_t>(c)) = static_cast<int32_t>(value);
}
// The list, or a new empty list when it is 0.
uint32_t list_or_empty(uint32_t list);
// Sets the two tokens of the span node in the node's span cell.
void set_span_tokens(uint32_t node, int span_cell, int32_t first, int32_t last);

}  // namespace declact
