// Source spans: the first and last token of a construct, for message
// positions and the cross reference.
//
// Statements and many other nodes hold a SPAN node in their span field;
// expressions and other small nodes derive their extent from their parts.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"

// A SPAN node with the two token indexes (none, none for one filled in later).
NodeId new_span(TokenId first_token, TokenId last_token);

// The cell of the kind's span field when the kind takes its extent from a
// span node, else 0.  Kinds whose extent comes from their parts have none,
// even when their record holds a span (expressions, triplets, arguments).
int stmt_span_cell(int32_t kind);
// The SPAN node of a node whose kind has a span field; none otherwise.
NodeId stmt_span(NodeId node);
// First and last token of a node's span node; stops the compiler when the
// node has none.
TokenId stmt_left_token(NodeId node);
TokenId stmt_right_token(NodeId node);
// Leftmost and rightmost token of a node without a span field, from its
// parts; stops the compiler for a kind that has no such rule.
TokenId left_span(NodeId node);
TokenId right_span(NodeId node);
// The extent of any node: its span node when it has one, else its parts.
TokenId left_token(NodeId node);
TokenId right_token(NodeId node);
