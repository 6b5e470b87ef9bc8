// The handles of the parser's tables: AST nodes, list heads and list links
// (all cells of the AST cell pool) and names (the name table).  Each is its
// 32-bit index; 0 is none.  Tokens have theirs in lexer/token.h.
#pragma once
#include <cstdint>
#include <type_traits>

#include "support/handle.h"

struct NodeTag;
struct ListTag;
struct LinkTag;
struct NameTag;

// An AST node: the index of its kind cell.
using NodeId = Handle<NodeTag>;
// A list head (first link, last link, count); it carries no kind cell.
using ListId = Handle<ListTag>;
// A 2-cell list link (next, element).
using LinkId = Handle<LinkTag>;
// A name-table index.
using NameId = Handle<NameTag>;

inline constexpr NodeId NO_NODE{};
inline constexpr ListId NO_LIST{};
inline constexpr NameId NO_NAME{};

static_assert(sizeof(NodeId) == 4 && sizeof(ListId) == 4 && sizeof(LinkId) == 4 &&
                  sizeof(NameId) == 4,
              "handles are their 32-bit index");
static_assert(std::is_trivially_copyable_v<NodeId> && std::is_trivially_copyable_v<ListId>,
              "handles are stored in 32-bit cells");
