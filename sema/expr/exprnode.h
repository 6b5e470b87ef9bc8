// Small readers of expression nodes shared by the expression semantics: the
// cells, the TKR word's parts and the symbol word, by node handle.
#pragma once
#include <cstdint>

#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/handles.h"
#include "sema/entity.h"
#include "sema/symid.h"
#include "sema/symtab.h"

namespace semexp {

inline int32_t cell(NodeId n, int k) { return ast_cell(n.index() + static_cast<uint32_t>(k)); }
inline NodeId node_cell_at(NodeId n, int k) { return NodeId::from_word(cell(n, k)); }
inline ListId list_cell_at(NodeId n, int k) { return ListId::from_word(cell(n, k)); }
inline int32_t kind(NodeId n) { return n.is_null() ? 0 : ast_cell(n.index()); }
inline uint32_t tkr(NodeId n) { return static_cast<uint32_t>(cell(n, 1)); }
inline int type(NodeId n) { return static_cast<int>(tkr(n) & 0xff); }
inline int kind_byte(NodeId n) { return static_cast<int>((tkr(n) >> 8) & 0xff); }
inline int rank(NodeId n) { return static_cast<int>(tkr(n) >> 16); }
// The node's type code, type << 8 | kind.
inline int32_t type_kind(NodeId n) { return make_type_kind(type(n), kind_byte(n)); }
inline EntityId symref(NodeId n) { return EntityId(cell(n, 2)); }
inline bool is_literal_entity(EntityId e) { return e && entity_kind(e) == LITERAL_KIND; }

constexpr int32_t TK_CHARACTER1 = 0x501;
constexpr int32_t TK_BYTE1 = 0x601;
constexpr int32_t TK_INTEGER4 = 0x104;
constexpr int32_t TK_INTEGER8 = 0x108;
constexpr int32_t TK_DERIVED = 0x700;

// The literal that stands for the node's value, if any: a LITERAL symbol,
// except on a SUBSTRING of CHARACTER(1) (whose symbol is its parent's).
inline EntityId value_literal(NodeId n) {
  EntityId e = symref(n);
  if (!is_literal_entity(e)) return NO_ENTITY;
  if (kind(n) == AST_SUBSTRING && type_kind(n) == TK_CHARACTER1) return NO_ENTITY;
  return e;
}

}  // namespace semexp
