// Node makers and small helpers shared by the production actions of every
// grammar area.
#pragma once
#include <cstdint>

#include "diag/msglog.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"

enum { NAME_KIND = 1 };

// Enters the token's text as an identifier and makes a NAME node for it.
uint32_t new_name_node(int32_t token);
// Enters the token's text as a name with the token's own code and makes an
// operator node of the given kind.
uint32_t new_operator_node(int32_t kind, int32_t token);
// Enters the token's text as a name with the token's own code and makes a
// literal node of the given kind with its kind parameter (0 for none).
uint32_t new_literal_node(int32_t kind, int32_t token, uint32_t kind_param);

// Brings a statement label's token to its canonical text: at most five
// digits (3127), no leading zeros, "0" for a label of zeros (3188).
void normalize_label_token(int32_t token);
// A LABEL node for a label token: normalised and entered with LABEL_TK.
uint32_t new_label_node(int32_t token);
// A LABEL node made from an integer literal read where a label stands.
uint32_t new_label_from_literal(uint32_t literal);

// The statement's label field gets the label, and the label's stmt field
// the statement.
void set_stmt_label(uint32_t stmt, uint32_t label);
// A statement node of the kind with its label and a span from first to last
// (its first keyword and its eos token, as a rule).
uint32_t new_statement_node(int32_t kind, uint32_t label, int32_t first, int32_t last);

// Fields by cell.
inline int32_t field(uint32_t node, int cell) { return ast_cell(node + cell); }
inline uint32_t node_at(uint32_t node, int cell) {
  return static_cast<uint32_t>(ast_cell(node + cell));
}
inline int32_t kind_of(uint32_t node) { return node == 0 ? 0 : ast_cell(node); }

// Lists: element count (0 for an absent list), and a walk over elements.
uint32_t list_length(uint32_t list);
uint32_t list_first_link(uint32_t list);
inline uint32_t link_next(uint32_t link) { return static_cast<uint32_t>(ast_cell(link)); }
inline uint32_t link_element(uint32_t link) { return static_cast<uint32_t>(ast_cell(link + 1)); }
// The element at position i (0-based), 0 when there is none.
uint32_t list_element(uint32_t list, uint32_t i);

// The name index of a NAME node (of its token), 0 for no node.
int32_t name_index_of(uint32_t name_node);
// Text of a token.
const char* token_text(int32_t token);

// Language levels of the option langlvl.
bool langlvl_77std();          // LANGLVL(77STD)
bool langlvl_90std_or_pure();  // LANGLVL(90STD) or LANGLVL(90PURE)

// Messages positioned at a token range (no node).
void log_at_tokens(int msgno, int32_t from, int32_t to);
void log_at_tokens_insert(int msgno, int32_t from, int32_t to, const char* insert);
// The range a message about a node points at: from its first to its last
// token; no position for node 0 or tokens outside the token array.
void node_span(uint32_t node, SRC_POS* from, SRC_POS* to);
// Messages about a node (positioned by its extent).
void log_about(int msgno, uint32_t node);
void log_about_insert(int msgno, uint32_t node, const char* insert);
// 7319 "%s statement is not permitted in standard Fortran." about the node,
// under LANGLVL(77STD) only.
void check_77std_statement(uint32_t node, const char* keyword);
