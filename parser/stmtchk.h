// Checks and reshapings that the statement actions of several grammar
// areas share: subprogram prefixes, I/O specifiers without keywords, IMPLICIT
// letter lists, structure components and substrings, entity initializers,
// and the name of the parsed unit.
#pragma once
#include <cstdint>

#include "parser/unitname.h"  // program_unit_name

// The first token of the first prefix of a prefix list.
int32_t first_prefix_token(uint32_t prefix_list);
// Stores the prefixes of a SUBROUTINE or FUNCTION statement in its fields.
void apply_subroutine_prefixes(uint32_t stmt, uint32_t prefix_list);
void apply_function_prefixes(uint32_t stmt, uint32_t prefix_list);

// An I/O specifier of the kind with its value; its span runs from the
// keyword token (from the value when 0) to the value's end.
uint32_t new_io_spec(int32_t kind, int32_t first_token, uint32_t value);
// A first specifier without a keyword becomes UNIT.
void unit_from_first_positional(uint32_t spec_list);
// As above, and after it a second one without a keyword becomes FMT (or
// FMT_OR_NML for a name); an integer format becomes a label.
void unit_and_format_from_positionals(uint32_t spec_list);

// The letter token of an IMPLICIT letter expression, 0 when it has none.
int32_t letter_of(uint32_t expr);
// Turns each expression of an IMPLICIT letter list into a LETTER_SPEC.
void convert_letter_specs(uint32_t list);
// An ASSUMED_SIZE_SPEC over the shape list, its span filled in later.
uint32_t new_assumed_size_spec(uint32_t shape_spec_list);

// The checks of a structure component (pointer objects and the left side
// of a pointer assignment); returns the node checked.
uint32_t check_structure_component(uint32_t node);
// A substring of a character constant where a variable must stand.
void check_constant_substring(uint32_t node);
// A designator brought to the shape that semantics expects: a substring at
// the end of a structure reference applies to the whole reference, one
// inside it is removed; a subscripted dummy argument is marked.
uint32_t normalize_structure_ref(uint32_t node);

// Entity declarations with initial values in a declaration without "::".
void check_entity_initializers(uint32_t entity_decl_list);
