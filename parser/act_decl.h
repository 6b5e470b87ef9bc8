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
inline int32_t& cell(NodeId node, int c) { return node_cell(node, c); }
// The list, or a new empty list when it is none.
ListId list_or_empty(ListId list);
// Sets the two tokens of the span node in the node's span cell.
void set_span_tokens(NodeId node, int span_cell, TokenId first, TokenId last);

}  // namespace declact
