// Node makers and small helpers shared by the production actions of every
// grammar area.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/handles.h"

enum { NAME_KIND = 1 };

// Enters the token's text as an identifier and makes a NAME node for it.
NodeId new_name_node(TokenId token);
// Enters the token's text as a name with the token's own code and makes an
// operator node of the given kind.
NodeId new_operator_node(int32_t kind, TokenId token);
// Enters the token's text as a name with the token's own code and makes a
// literal node of the given kind with its kind parameter (none for none).
NodeId new_literal_node(int32_t kind, TokenId token, NodeId kind_param);

// Brings a statement label's token to its canonical text: at most five
// digits (3127), no leading zeros, "0" for a label of zeros (3188).
void normalize_label_token(TokenId token);
// A LABEL node for a label token: normalised and entered with LABEL_TK.
NodeId new_label_node(TokenId token);
// A LABEL node made from an integer literal read where a label stands.
NodeId new_label_from_literal(NodeId literal);

// The statement's label field gets the label, and the label's stmt field
// the statement.
void set_stmt_label(NodeId stmt, NodeId label);
// A statement node of the kind with its label and a span from first to last
// (its first keyword and its eos token, as a rule).
NodeId new_statement_node(int32_t kind, NodeId label, TokenId first, TokenId last);

// Fields by cell number, each read as the handle of what it holds.
inline int32_t& node_cell(NodeId node, int cell) {
  return ast_cell(node.index() + static_cast<uint32_t>(cell));
}
inline int32_t field(NodeId node, int cell) { return node_cell(node, cell); }
inline NodeId node_at(NodeId node, int cell) { return NodeId::from_word(node_cell(node, cell)); }
inline ListId list_at(NodeId node, int cell) { return ListId::from_word(node_cell(node, cell)); }
inline TokenId token_at(NodeId node, int cell) { return TokenId::from_word(node_cell(node, cell)); }
inline void set_field(NodeId node, int cell, int32_t value) { node_cell(node, cell) = value; }
inline void set_field(NodeId node, int cell, NodeId value) { node_cell(node, cell) = value.word(); }
inline void set_field(NodeId node, int cell, ListId value) { node_cell(node, cell) = value.word(); }
inline void set_field(NodeId node, int cell, TokenId value) {
  node_cell(node, cell) = value.word();
}
inline int32_t kind_of(NodeId node) { return node.is_null() ? 0 : ast_cell(node.index()); }
inline void set_kind(NodeId node, int32_t kind) { ast_cell(node.index()) = kind; }

// Typed fields of the catalogue (FLD_<record>_<field>, parser/astnodes.h).
template <class T>
inline T get_field(NodeId node, AstField<T> f) {
  if constexpr (is_handle_v<T>)
    return T::from_word(node_cell(node, f.cell));
  else
    return node_cell(node, f.cell);
}
template <class T>
inline void set_field(NodeId node, AstField<T> f, std::type_identity_t<T> value) {
  if constexpr (is_handle_v<T>)
    node_cell(node, f.cell) = value.word();
  else
    node_cell(node, f.cell) = value;
}

// Lists: element count (0 for an absent list), and a walk over elements.
uint32_t list_length(ListId list);
LinkId list_first_link(ListId list);
LinkId list_last_link(ListId list);
inline LinkId link_next(LinkId link) { return LinkId::from_word(ast_cell(link.index())); }
inline NodeId link_element(LinkId link) { return NodeId::from_word(ast_cell(link.index() + 1)); }
inline void set_link_element(LinkId link, NodeId element) {
  ast_cell(link.index() + 1) = element.word();
}
// The element at position i (0-based), none when there is none.
NodeId list_element(ListId list, uint32_t i);
// Calls f with the node word of every element of the list whose head is
// the cell word list (0 or less: no list), for callers that keep AST cells
// as words.
template <class F>
void for_each_element_word(int32_t list, F f) {
  if (list <= 0) return;
  for (LinkId l = list_first_link(ListId::from_word(list)); l; l = link_next(l)) f(link_element(l).word());
}

// The name index of a NAME node (of its token), none for no node.
NameId name_index_of(NodeId name_node);
// The name the token was entered as (none before it is entered).
inline NameId token_name_index(TokenId token) {
  return NameId::from_word(token_record(token).name);
}
// Text of a token; the second form serves the dump, which walks token
// fields as words.
const char* token_text(TokenId token);
inline const char* token_text(int32_t token) { return token_text(TokenId::from_word(token)); }

// Language levels of the option langlvl.
bool langlvl_77std();          // LANGLVL(77STD)
bool langlvl_90std_or_pure();  // LANGLVL(90STD) or LANGLVL(90PURE)

// Messages positioned at a token range (no node).
void log_at_tokens(int msgno, TokenId from, TokenId to);
void log_at_tokens_insert(int msgno, TokenId from, TokenId to, const char* insert);
// The range a message about a node points at: from its first to its last
// token; no position for node 0 or tokens outside the token array.
void node_span(NodeId node, SRC_POS* from, SRC_POS* to);
// Messages about a node (positioned by its extent).
void log_about(int msgno, NodeId node);
void log_about_insert(int msgno, NodeId node, const char* insert);
// A text insert of a message: a C string (a null one prints nothing and
// ends the inserts) or a string that outlives the call.
struct DiagInsert {
  const char* text;
  DiagInsert(const char* t) : text(t) {}
  DiagInsert(const std::string& s) : text(s.c_str()) {}
};
// Logs catalogue message msgno about a node (its span; no position for a
// null node) with at most ten text inserts, one per %s of its format; an
// insert not given prints nothing.
void diag_at(int msgno, NodeId node, std::initializer_list<DiagInsert> inserts = {});
// 7319 "%s statement is not permitted in standard Fortran." about the node,
// under LANGLVL(77STD) only.
void check_77std_statement(NodeId node, const char* keyword);
