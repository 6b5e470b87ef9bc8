// What the production actions of the grammar areas share: the right-hand
// side of the production being reduced, and the operations on expressions
// that several areas apply.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"
#include "parser/nodes.h"
#include "parser/parser.h"

// $i of the production being reduced (1-based); $$ is $1.  A slot holds a
// token, a node or a list head, as the grammar symbol says: rhs(i) reads it
// as a token, rhs_node(i) as a node, rhs_list(i) as a list; rhs_word(i) is
// the slot itself, for the actions that pass a value on whatever it is.
inline int32_t& rhs_word(int i) { return PARSE_STACK[rhs_start + i - 1]; }
inline TokenId rhs(int i) { return TokenId::from_word(rhs_word(i)); }
inline NodeId rhs_node(int i) { return NodeId::from_word(rhs_word(i)); }
inline ListId rhs_list(int i) { return ListId::from_word(rhs_word(i)); }
inline void set_result(NodeId node) { PARSE_STACK[rhs_start] = node.word(); }
inline void set_result(ListId list) { PARSE_STACK[rhs_start] = list.word(); }
inline void set_result(TokenId token) { PARSE_STACK[rhs_start] = token.word(); }

// The precedence of an operator kind (11 the tightest, 0 for none).
int operator_precedence(int32_t kind);
// A unary operation of an operator node over an operand: a plus or minus
// becomes unary, a minus over an integer or real literal is folded into a
// negative literal.
NodeId unary_operation(NodeId op, NodeId operand);
NodeId binary_operation(NodeId left, NodeId op, NodeId right);
// The operator node of an intrinsic operator token; relational tokens are
// given their letter form (code and text) first.
NodeId operator_from_token(TokenId token);
// A literal becomes negative: its token is re-coded and entered again.
void make_negative_literal(NodeId literal);
