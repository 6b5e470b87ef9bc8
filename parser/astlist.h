// Lists in the AST cell pool.  A list is a 3-cell head (first link, last
// link, count) and 2-cell links (next, element).  A list head carries no
// kind cell.  0 is an absent list: every routine that takes a list accepts
// 0 and then makes a head, and readers treat 0 as empty.
#pragma once
#include <cstdint>

enum { LIST_FIRST = 0, LIST_LAST = 1, LIST_COUNT = 2 };  // head cells
enum { LINK_NEXT = 0, LINK_ELEMENT = 1 };                // link cells

uint32_t new_list_head();
uint32_t list_append(uint32_t list, int32_t element);
uint32_t list_prepend(uint32_t list, int32_t element);
uint32_t list_append_if_any(uint32_t list, int32_t element);
uint32_t list_append_first_field(uint32_t list, uint32_t node);
uint32_t list_prepend_first_field(uint32_t list, uint32_t node);
// Joins b after a; b's head must not be used afterwards.
uint32_t list_concat(uint32_t a, uint32_t b);
// Reverses the links of a list head in place.
void list_reverse(uint32_t list);
