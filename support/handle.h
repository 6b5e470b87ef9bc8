// Typed 32-bit handles: an index into one of the compiler's tables of
// 32-bit records (tokens, AST nodes, lists, names, and later entities,
// values and HIL entries) wrapped in a type of its own.
//
// A handle is exactly its 32-bit index: the same size, trivially copyable,
// passed in a register, storable in a 32-bit cell through raw().  Index 0 is
// the null handle of every kind.  A handle is made from an integer only
// explicitly, and handles of different kinds never convert into each other,
// so that passing a token where a node is wanted is a compile error.
#pragma once
#include <compare>
#include <cstdint>
#include <type_traits>

template <class Tag>
struct Handle {
  uint32_t v;

  // Uninitialised by default like an integer; Handle{} is the null handle.
  Handle() = default;
  constexpr explicit Handle(uint32_t raw) : v(raw) {}
  Handle(const Handle&) = default;
  // Assignable only as a variable: writing into a handle that a call
  // returned (say rhs(1) = ...) would change nothing, and does not compile.
  Handle& operator=(const Handle&) & = default;

  // The index into the handle's table.
  constexpr uint32_t index() const { return v; }
  // The 32-bit word that a cell or a stack slot stores.
  constexpr uint32_t raw() const { return v; }
  constexpr int32_t word() const { return static_cast<int32_t>(v); }

  constexpr bool is_null() const { return v == 0; }
  constexpr explicit operator bool() const { return v != 0; }

  static constexpr Handle null() { return Handle(0); }
  // The handle of the word stored in a cell or a stack slot.
  static constexpr Handle from_word(int32_t w) { return Handle(static_cast<uint32_t>(w)); }

  friend constexpr bool operator==(Handle, Handle) = default;
  friend constexpr auto operator<=>(Handle, Handle) = default;
};

template <class H>
inline constexpr bool is_handle_v = false;
template <class Tag>
inline constexpr bool is_handle_v<Handle<Tag>> = true;
