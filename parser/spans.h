// Source spans: the first and last token of a construct, for message
// positions and the cross reference.
//
// Statements and many other nodes hold a SPAN node in their span field;
// expressions and other small nodes derive their extent from their parts.
#pragma once
#include <cstdint>

// A SPAN node with the two token indexes (0, 0 for one filled in later).
uint32_t new_span(int32_t first_token, int32_t last_token);

// The cell of the kind's span field when the kind takes its extent from a
// span node, else 0.  Kinds whose extent comes from their parts have none,
// even when their record holds a span (expressions, triplets, arguments).
int stmt_span_cell(int32_t kind);
// The SPAN node of a node whose kind has a span field; 0 otherwise.
uint32_t stmt_span(uint32_t node);
// First and last token of a node's span node; stops the compiler when the
// node has none.
int32_t stmt_left_token(uint32_t node);
int32_t stmt_right_token(uint32_t node);
// Leftmost and rightmost token of a node without a span field, from its
// parts; stops the compiler for a kind that has no such rule.
int32_t left_span(uint32_t node);
int32_t right_span(uint32_t node);
// The extent of any node: its span node when it has one, else its parts.
int32_t left_token(uint32_t node);
int32_t right_token(uint32_t node);
