// Program parts and the placement of statements.
//
// The grammar reads the statements of a scoping unit as one flat sequence;
// each statement node is placed, as it is reduced, into the current part:
// the unit's PROGRAM_PART, or the BLOCK or DO_BLOCK of the innermost open
// construct.  Placement sorts the statements into the part's lists (USE,
// implicit part, declarations, execution part and the side lists that
// semantics wants at hand) and reports misplaced statements.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"

// A PROGRAM_PART with an empty list in each of its 17 list fields.
NodeId new_program_part();
// A BLOCK or DO_BLOCK with its six lists empty.
NodeId new_block(int32_t kind);
// Moves the FORMAT, DATA, unit label and construct name lists of a finished
// block behind those of the part or block that encloses it.
void merge_part(NodeId into, NodeId block);

// How a statement of a kind is placed.
enum PLACE_CLASS : uint8_t {
  PLACE_NONE,        // not placed at all (BAD_STMT and non-statements)
  PLACE_IMPLICIT,    // IMPLICIT and IMPLICIT NONE
  PLACE_PARAMETER,
  PLACE_FORMAT,
  PLACE_ENTRY,
  PLACE_NAMELIST,
  PLACE_DATA,
  PLACE_ASSIGNMENT,  // an assignment that may define a statement function
  PLACE_SPEC,        // every other specification statement
  PLACE_EXEC,        // executable statements, the unit's END statement
  PLACE_IF,          // IF constructs and logical IF statements
  PLACE_CASE,
  PLACE_WHERE,       // WHERE constructs and statements
  PLACE_HPF_SPEC,    // HPF specification directives
  PLACE_DO,          // a DO statement: opens a DO block
  PLACE_END_DO,
};
int placement_class(int32_t kind);

// Places the statement by its kind into the current part and returns the
// new current part (a DO statement opens a block, a statement that ends
// loops returns the part that encloses them).  A statement of 0 is skipped.
NodeId place_statement(NodeId part, NodeId stmt);

// The placement of one class (place_statement chooses among them).
void place_implicit(NodeId part, NodeId stmt);
void place_parameter(NodeId part, NodeId stmt);
void place_format(NodeId part, NodeId stmt);
void place_entry(NodeId part, NodeId stmt);
void place_namelist(NodeId part, NodeId stmt);
void place_data(NodeId part, NodeId stmt);
NodeId place_assignment(NodeId part, NodeId stmt);
void place_specification(NodeId part, NodeId stmt);
NodeId place_executable(NodeId part, NodeId stmt);
void place_if_construct(NodeId part, NodeId stmt);
void place_case_construct(NodeId part, NodeId stmt);
void place_where_construct(NodeId part, NodeId stmt);
void place_hpf_spec_directive(NodeId part, NodeId stmt);

// The end of a program part: closes the DO loops still open, settles the
// SAVE statements and collects the dummy arguments used with subscripts.
// Returns the PROGRAM_PART.
NodeId end_program_part(NodeId part);

// Dummy arguments: the first mark of each NAME of the list is set.
void mark_dummy_names(ListId dummy_list);
// A NAME node for every name with both marks into the part's
// indexed_dummy_name_list; then every name's marks are cleared.
void collect_indexed_dummy_names(NodeId part);
// Clears both marks of every name.
void clear_dummy_marks();
// A new list of the labels (cell 1) of the list's statements, in order.
ListId label_list_of(ListId list);

// The END statement checks of a unit: the name on the END statement, the
// END statement placed as the last executable statement (main programs and
// subprograms) and the unit's label list completed.  last_token is the END
// statement's last token.
void check_end_statement(NodeId unit, TokenId last_token);
