// Typed 32-bit handles of the symbol table: entity numbers and value-table
// offsets.  Each is one 32-bit field, built explicitly from an integer and
// compared like one, so that an entity number is never mixed up with a node,
// a name or a byte offset.  The layout is the bare integer's: records store
// the integer (`.v`), and the handles are rebuilt when a word is read.
#pragma once
#include <compare>
#include <cstdint>

// A signed entity number: >= 0 in the entity space of the compilation,
// < 0 an entity loaded from a module file; 0 is no entity.
struct EntityId {
  int32_t v = 0;
  constexpr EntityId() = default;
  constexpr explicit EntityId(int32_t n) : v(n) {}
  constexpr explicit operator bool() const { return v != 0; }
  friend constexpr bool operator==(EntityId, EntityId) = default;
  friend constexpr auto operator<=>(EntityId, EntityId) = default;
};

// A byte offset into the value table.
struct ValueId {
  int32_t v = 0;
  constexpr ValueId() = default;
  constexpr explicit ValueId(int32_t n) : v(n) {}
  friend constexpr bool operator==(ValueId, ValueId) = default;
  friend constexpr auto operator<=>(ValueId, ValueId) = default;
};

constexpr EntityId NO_ENTITY{};
