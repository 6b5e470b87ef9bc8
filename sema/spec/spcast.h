// Cell access on AST nodes kept as words, shared by the declaration files
// of the specification semantics that walk statements field by field.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/spec/spec.h"

namespace spc_ast {

inline int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
inline void set_cell(int32_t node, int k, int32_t v) {
  if (node > 0) ast_cell(static_cast<uint32_t>(node + k)) = v;
}
inline int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }
// The token of a NAME node (0 for none).
inline int32_t name_token(int32_t name_node) { return node_kind(name_node) == AST_NAME ? cell(name_node, AF_name_ast_token) : 0; }
// The text of a NAME node's token as written ("" for none).
inline const char* name_node_text(int32_t name_node) {
  int32_t t = name_token(name_node);
  return t > 0 ? lex_text + lex_tokens[t].text : "";
}
// The text of the token of a NAME or operator node (cell 3 of both).
inline const char* token_node_text(int32_t node) {
  int32_t t = node > 0 ? cell(node, 3) : 0;
  return t > 0 ? lex_text + lex_tokens[t].text : "";
}
inline int32_t symref(int32_t name_node) { return cell(name_node, AF_name_ast_symref); }
inline void set_symref(int32_t name_node, int32_t e) { set_cell(name_node, AF_name_ast_symref, e); }
// The number of elements of a list (0 for none).
inline int32_t list_count(int32_t list) { return list > 0 ? cell(list, LIST_COUNT) : 0; }

}  // namespace spc_ast
