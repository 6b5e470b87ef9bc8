// Lists in the AST cell pool.  A list is a 3-cell head (first link, last
// link, count) and 2-cell links (next, element).  A list head carries no
// kind cell.  0 is an absent list: every routine that takes a list accepts
// 0 and then makes a head, and readers treat 0 as empty.
#pragma once
#include <cstdint>

#include "parser/handles.h"

enum { LIST_FIRST = 0, LIST_LAST = 1, LIST_COUNT = 2 };  // head cells
enum { LINK_NEXT = 0, LINK_ELEMENT = 1 };                // link cells

ListId new_list_head();
ListId list_append(ListId list, NodeId element);
ListId list_prepend(ListId list, NodeId element);
ListId list_append_if_any(ListId list, NodeId element);
// The node's first field (a statement's label) when it has one.
ListId list_append_first_field(ListId list, NodeId node);
ListId list_prepend_first_field(ListId list, NodeId node);
// Joins b after a; b's head must not be used afterwards.
ListId list_concat(ListId a, ListId b);
// Reverses the links of a list head in place.
void list_reverse(ListId list);
