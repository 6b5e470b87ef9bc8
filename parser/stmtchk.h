// Checks and reshapings that the statement actions of several grammar
// areas share: subprogram prefixes, I/O specifiers without keywords, IMPLICIT
// letter lists, structure components and substrings, entity initializers,
// and the name of the parsed unit.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"
#include "parser/unitname.h"  // program_unit_name

// The first token of the first prefix of a prefix list.
TokenId first_prefix_token(ListId prefix_list);
// Stores the prefixes of a SUBROUTINE or FUNCTION statement in its fields.
void apply_subroutine_prefixes(NodeId stmt, ListId prefix_list);
void apply_function_prefixes(NodeId stmt, ListId prefix_list);

// An I/O specifier of the kind with its value; its span runs from the
// keyword token (from the value when 0) to the value's end.
NodeId new_io_spec(int32_t kind, TokenId first_token, NodeId value);
// A first specifier without a keyword becomes UNIT.
void unit_from_first_positional(ListId spec_list);
// As above, and after it a second one without a keyword becomes FMT (or
// FMT_OR_NML for a name); an integer format becomes a label.
void unit_and_format_from_positionals(ListId spec_list);

// The letter token of an IMPLICIT letter expression, 0 when it has none.
TokenId letter_of(NodeId expr);
// Turns each expression of an IMPLICIT letter list into a LETTER_SPEC.
void convert_letter_specs(ListId list);
// An ASSUMED_SIZE_SPEC over the shape list, its span filled in later.
NodeId new_assumed_size_spec(ListId shape_spec_list);

// The checks of a structure component (pointer objects and the left side
// of a pointer assignment); returns the node checked.
NodeId check_structure_component(NodeId node);
// A substring of a character constant where a variable must stand.
void check_constant_substring(NodeId node);
// A designator brought to the shape that semantics expects: a substring at
// the end of a structure reference applies to the whole reference, one
// inside it is removed; a subscripted dummy argument is marked.
NodeId normalize_structure_ref(NodeId node);

// Entity declarations with initial values in a declaration without "::".
void check_entity_initializers(ListId entity_decl_list);
