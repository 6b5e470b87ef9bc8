// The parser's node, list and token routines on bare 32-bit indexes, as the
// AST and grammar tests build their trees by hand: each form wraps its
// arguments in their handles, calls the typed routine and gives back the
// bare index.  A call with a handle still reaches the typed routine itself.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/handles.h"
#include "parser/nodes.h"
#include "parser/placement.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace handle_compat {
// Nodes and lists come in as unsigned indexes and go through the constructor, which has to be
// named because no handle converts from an integer by itself. An index of 0 gives the null handle.
inline NodeId N(uint32_t v) { return NodeId(v); }
inline ListId L(uint32_t v) { return ListId(v); }
// Tokens travel as signed words here, so they go through from_word, which keeps all 32 bits: -1
// becomes raw 0xffffffff, and word() gives -1 back.
inline TokenId T(int32_t v) { return TokenId::from_word(v); }
}  // namespace handle_compat

// Lists.
inline uint32_t list_append(uint32_t list, int32_t element) {
  // This does not call itself: with handles as arguments only the typed overload fits, since a
  // handle does not convert back to an integer. The same holds for the other forms that share a
  // name with their routine.
  return list_append(handle_compat::L(list), NodeId::from_word(element)).raw();
}
inline uint32_t list_prepend(uint32_t list, int32_t element) {
  return list_prepend(handle_compat::L(list), NodeId::from_word(element)).raw();
}
inline uint32_t list_append_if_any(uint32_t list, int32_t element) {
  // An element of 0 is passed on as the null node; the decision about it is left to the typed
  // routine.
  return list_append_if_any(handle_compat::L(list), NodeId::from_word(element)).raw();
}
inline uint32_t list_append_first_field(uint32_t list, uint32_t node) {
  return list_append_first_field(handle_compat::L(list), handle_compat::N(node)).raw();
}
inline uint32_t list_prepend_first_field(uint32_t list, uint32_t node) {
  return list_prepend_first_field(handle_compat::L(list), handle_compat::N(node)).raw();
}
inline uint32_t list_concat(uint32_t a, uint32_t b) {
  return list_concat(handle_compat::L(a), handle_compat::L(b)).raw();
}
inline void list_reverse(uint32_t list) { list_reverse(handle_compat::L(list)); }

// Spans.
inline uint32_t new_span(int32_t first, int32_t last) {
  // The arguments are signed token words but the result is the unsigned index of the span, hence
  // raw() and not word().
  return new_span(handle_compat::T(first), handle_compat::T(last)).raw();
}
inline uint32_t stmt_span(uint32_t node) { return stmt_span(handle_compat::N(node)).raw(); }
inline int32_t stmt_left_token(uint32_t node) {
  // Token results go back through word(), so they have the same signed type as field() and compare
  // with it without a sign mismatch.
  return stmt_left_token(handle_compat::N(node)).word();
}
inline int32_t stmt_right_token(uint32_t node) {
  return stmt_right_token(handle_compat::N(node)).word();
}
inline int32_t left_span(uint32_t node) { return left_span(handle_compat::N(node)).word(); }
inline int32_t right_span(uint32_t node) { return right_span(handle_compat::N(node)).word(); }
inline int32_t left_token(uint32_t node) { return left_token(handle_compat::N(node)).word(); }
inline int32_t right_token(uint32_t node) { return right_token(handle_compat::N(node)).word(); }

// Expressions (parser/gramact.h, which also names the actions' rhs).
NodeId unary_operation(NodeId op, NodeId operand);
NodeId binary_operation(NodeId left, NodeId op, NodeId right);
inline uint32_t unary_operation(uint32_t op, uint32_t operand) {
  // The typed forms must be declared above this point. Without them the call would find just the
  // integer overload, which cannot take a NodeId, and would not compile.
  return unary_operation(handle_compat::N(op), handle_compat::N(operand)).raw();
}
inline uint32_t binary_operation(uint32_t left, uint32_t op, uint32_t right) {
  // The operator stands between its operands, as in source text. All three are plain integers
  // here, so the compiler no longer notices a wrong order.
  return binary_operation(handle_compat::N(left), handle_compat::N(op), handle_compat::N(right))
      .raw();
}

// Program parts and placement.
inline uint32_t place_statement(uint32_t part, uint32_t stmt) {
  // The part comes first and the statement second; swapped indexes would compile here, both being
  // uint32_t.
  return place_statement(handle_compat::N(part), handle_compat::N(stmt)).raw();
}
inline void merge_part(uint32_t into, uint32_t block) {
  merge_part(handle_compat::N(into), handle_compat::N(block));
}
inline uint32_t end_program_part(uint32_t part) {
  return end_program_part(handle_compat::N(part)).raw();
}

// Statement checks.
inline int32_t first_prefix_token(uint32_t prefix_list) {
  return first_prefix_token(handle_compat::L(prefix_list)).word();
}
inline void apply_subroutine_prefixes(uint32_t stmt, uint32_t prefix_list) {
  apply_subroutine_prefixes(handle_compat::N(stmt), handle_compat::L(prefix_list));
}
inline void apply_function_prefixes(uint32_t stmt, uint32_t prefix_list) {
  apply_function_prefixes(handle_compat::N(stmt), handle_compat::L(prefix_list));
}
inline uint32_t new_io_spec(int32_t kind, int32_t first_token, uint32_t value) {
  // kind is a plain number and passes through unwrapped. A value of 0 arrives as the null node, a
  // first_token of 0 as the null token.
  return new_io_spec(kind, handle_compat::T(first_token), handle_compat::N(value)).raw();
}
inline void unit_from_first_positional(uint32_t spec_list) {
  unit_from_first_positional(handle_compat::L(spec_list));
}
inline void unit_and_format_from_positionals(uint32_t spec_list) {
  unit_and_format_from_positionals(handle_compat::L(spec_list));
}
// The result is the word of a token, not a character code.
inline int32_t letter_of(uint32_t expr) { return letter_of(handle_compat::N(expr)).word(); }
inline void convert_letter_specs(uint32_t list) { convert_letter_specs(handle_compat::L(list)); }
inline uint32_t new_assumed_size_spec(uint32_t shape_spec_list) {
  return new_assumed_size_spec(handle_compat::L(shape_spec_list)).raw();
}
inline uint32_t check_structure_component(uint32_t node) {
  return check_structure_component(handle_compat::N(node)).raw();
}
inline void check_constant_substring(uint32_t node) {
  check_constant_substring(handle_compat::N(node));
}
inline void check_entity_initializers(uint32_t list) {
  check_entity_initializers(handle_compat::L(list));
}

// Cells and lists.
inline int32_t field(uint32_t node, int cell) { return ast_cell(node + cell); }
inline uint32_t node_at(uint32_t node, int cell) {
  // Reads the same cell as field(), but unsigned, so that a node or list found there can go
  // straight into the forms above.
  return static_cast<uint32_t>(ast_cell(node + cell));
}
// The kind is in the node's first cell. The null node answers 0 without a read of cell 0.
inline int32_t kind_of(uint32_t node) { return node == 0 ? 0 : ast_cell(node); }
inline uint32_t list_length(uint32_t list) { return list_length(handle_compat::L(list)); }
inline uint32_t list_element(uint32_t list, uint32_t i) {
  // i is handed on as it is, with no range check here.
  return list_element(handle_compat::L(list), i).raw();
}
