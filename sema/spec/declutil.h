// Small helpers that the declaration files of the specification semantics
// share: AST cells, name tokens, messages at a name, cross references and
// nameless entities that carry a name.
#pragma once
#include <cstdint>

#include "diag/msglog.h"
#include "diag/xref.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace declutil {

inline int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
inline void set_cell(int32_t node, int k, int32_t v) {
  if (node > 0) ast_cell(static_cast<uint32_t>(node + k)) = v;
}
inline int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }
inline int32_t bytes_of(int kind) { return entity_kind_info[kind].bytes; }
inline bool xref_wanted() { return file_options.xref.value == 1 || file_options.attr.value == 1; }
inline void xref(int32_t node, int usage, EntityId e) {
  if (xref_wanted() && node > 0) xref_reference(node, usage, e.v);
}

// The token of a NAME node (none for another node).
inline TokenId name_token(int32_t name_node) {
  if (node_kind(name_node) != AST_NAME) return TokenId();
  return get_field(NodeId::from_word(name_node), FLD_name_ast_token);
}
inline int32_t token_name(TokenId t) { return t.is_null() ? 0 : token_record(t).name; }
// The name as written.
inline const char* name_text_of(TokenId t) { return t.is_null() ? "" : lex_text + token_record(t).text; }

// A message with no node at the token's position (both ends).
inline void report_at_name(int message, TokenId t, const char* a = nullptr, const char* b = nullptr,
                           const char* c = nullptr) {
  SRC_POS p = t.is_null() ? NO_POS : token_record(t).pos;
  log_message(message, p, p, a ? a : "", b ? b : "", c ? c : "");
}

inline uint32_t vattrs(EntityId v) { return sym_bits(v, var_f::variable_attrs); }
inline bool is_variable(EntityId e) { return e && entity_kind(e) == VARIABLE_KIND; }
inline bool is_dummy_kind(int k) {
  return k == DUMMY_VARIABLE_KIND || k == DUMMY_PROCEDURE_KIND || k == DUMMY_SUBROUTINE_KIND ||
         k == DUMMY_FUNCTION_KIND;
}
// An entity made available by use association.
inline bool is_module_entity(EntityId e) { return e.v < 0; }

// A nameless entity whose name word is then the given name id.
inline EntityId insert_named_nameless(int32_t name, int kind) {
  EntityId e = insert_entity(0, kind, bytes_of(kind));
  sym_word(e, hdr_f::name) = name;
  return e;
}

inline EntityId new_list_cell(EntityId element) {
  EntityId c = insert_entity(0, LIST_KIND, bytes_of(LIST_KIND));
  set_sym_ent(c, list_f::symbol_reference, element);
  return c;
}

// The elements of an AST list, with the link (so that an element can be
// replaced in place).
template <class F>
void for_each_link(int32_t list, F f) {
  if (list <= 0) return;
  for (int32_t l = cell(list, LIST_FIRST); l != 0; l = cell(l, LINK_NEXT)) f(l, cell(l, LINK_ELEMENT));
}

// The name node of a SUBROUTINE or FUNCTION statement (0 for another node).
inline int32_t stmt_name_node(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_SUBROUTINE:
    case AST_RECURSIVE_SUBROUTINE: return cell(stmt, AF_subroutine_stmt_ast_name);
    case AST_FUNCTION:
    case AST_RECURSIVE_FUNCTION: return cell(stmt, AF_function_stmt_ast_name);
    default: return 0;
  }
}

}  // namespace declutil
