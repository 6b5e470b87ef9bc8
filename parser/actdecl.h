// The production actions of the declaration areas (type declarations,
// derived types, attribute and specification statements, DATA, PARAMETER,
// IMPLICIT and COMMON) and the small helpers they share.
#pragma once
#include <cstdint>

#include "driver/options.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/parser.h"

// Replaces every element of a letter list, in its list link, by a
// LETTER_SPEC node: a NAME gives a single letter, a BINARY_OP over MINUS_OP
// a range; anything else is reported (3164) and keeps both letters 0.
void convert_letter_specs(uint32_t list);
// The letter token of an operand of a letter specification: a NAME's token
// (3163 when its text is not one character), else 0 after 3163.
int32_t letter_of(uint32_t operand);
// The first entity with an initial value draws 3191 (the statement has no
// "::").
void check_entity_initializers(uint32_t entity_decl_list);
// A substring of a character constant draws 3182.
void check_constant_substring(uint32_t node);
// An ASSUMED_SIZE_SPEC over the list, with an empty span.
uint32_t new_assumed_size_spec(uint32_t shape_spec_list);

namespace declact {

inline int32_t& rhs(int i) { return PARSE_STACK[rhs_start + i - 1]; }
inline uint32_t rnode(int i) { return static_cast<uint32_t>(PARSE_STACK[rhs_start + i - 1]); }
inline void result(uint32_t node) { PARSE_STACK[rhs_start] = static_cast<int32_t>(node); }
inline int32_t& cell(uint32_t node, int c) { return ast_cell(node + static_cast<uint32_t>(c)); }
inline uint32_t child(uint32_t node, int c) { return static_cast<uint32_t>(ast_cell(node + c)); }
inline int32_t kind_of(uint32_t node) { return node == 0 ? 0 : ast_cell(node); }
inline void set(uint32_t node, int c, uint32_t value) {
  ast_cell(node + static_cast<uint32_t>(c)) = static_cast<int32_t>(value);
}

// LANGLVL(77STD): the bit of value 256 of the language level.
inline bool std77() { return (file_options.langlvl.value & 0x100) != 0; }

// The statement's label field (cell 1) gets the label, and the label's
// stmt field the statement.
void attach_label(uint32_t stmt, uint32_t label);
// Messages over a token range, or about a node (positioned by its extent).
void log_tokens(int msgno, int32_t from, int32_t to, const char* insert = nullptr);
void log_node(int msgno, uint32_t node, const char* insert = nullptr);
// A new node of the kind with its label and a span from first to last.
uint32_t new_stmt(int32_t kind, uint32_t label, int32_t first, int32_t last);
// Element count of a list (0 for no list).
uint32_t count_of(uint32_t list);
// The list, or a new empty list when it is 0.
uint32_t list_or_empty(uint32_t list);
// Sets the two tokens of the span node in the node's span cell.
void set_span_tokens(uint32_t node, int span_cell, int32_t first, int32_t last);

}  // namespace declact
