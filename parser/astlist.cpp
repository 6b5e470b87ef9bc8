#include "parser/astlist.h"

#include "parser/astpool.h"

uint32_t new_list_head() {
  // Fresh cells read 0: first, last and count are already empty.
  return new_ast_node(3, "list_node_head_ast");
}

static uint32_t new_link(uint32_t next, int32_t element) {
  uint32_t link = new_ast_node(2, "list_node_ast");
  ast_cell(link + LINK_NEXT) = static_cast<int32_t>(next);
  ast_cell(link + LINK_ELEMENT) = element;
  return link;
}

uint32_t list_append(uint32_t list, int32_t element) {
  if (list == 0) list = new_list_head();
  uint32_t link = new_link(0, element);
  uint32_t last = static_cast<uint32_t>(ast_cell(list + LIST_LAST));
  if (last == 0)
    ast_cell(list + LIST_FIRST) = static_cast<int32_t>(link);
  else
    ast_cell(last + LINK_NEXT) = static_cast<int32_t>(link);
  ast_cell(list + LIST_LAST) = static_cast<int32_t>(link);
  ast_cell(list + LIST_COUNT) += 1;
  return list;
}

uint32_t list_prepend(uint32_t list, int32_t element) {
  if (list == 0) list = new_list_head();
  uint32_t link = new_link(static_cast<uint32_t>(ast_cell(list + LIST_FIRST)), element);
  ast_cell(list + LIST_FIRST) = static_cast<int32_t>(link);
  if (ast_cell(list + LIST_LAST) == 0) ast_cell(list + LIST_LAST) = static_cast<int32_t>(link);
  ast_cell(list + LIST_COUNT) += 1;
  return list;
}

uint32_t list_append_if_any(uint32_t list, int32_t element) {
  if (list == 0) list = new_list_head();
  if (element != 0) list = list_append(list, element);
  return list;
}

uint32_t list_append_first_field(uint32_t list, uint32_t node) {
  return list_append_if_any(list, ast_cell(node + 1));
}

uint32_t list_prepend_first_field(uint32_t list, uint32_t node) {
  if (list == 0) list = new_list_head();
  int32_t field = ast_cell(node + 1);
  if (field != 0) list = list_prepend(list, field);
  return list;
}

uint32_t list_concat(uint32_t a, uint32_t b) {
  if (a == 0) return b != 0 ? b : new_list_head();
  if (b == 0) return a;
  if (ast_cell(a + LIST_COUNT) == 0) return b;
  if (ast_cell(b + LIST_COUNT) == 0) return a;
  uint32_t a_last = static_cast<uint32_t>(ast_cell(a + LIST_LAST));
  ast_cell(a_last + LINK_NEXT) = ast_cell(b + LIST_FIRST);
  ast_cell(a + LIST_LAST) = ast_cell(b + LIST_LAST);
  ast_cell(a + LIST_COUNT) += ast_cell(b + LIST_COUNT);
  return a;
}

// Iterative form of the reversal: each link in turn moves to the front.
void list_reverse(uint32_t list) {
  uint32_t first = static_cast<uint32_t>(ast_cell(list + LIST_FIRST));
  if (first == 0 || ast_cell(first + LINK_NEXT) == 0) return;
  uint32_t prev = 0;
  uint32_t link = first;
  while (link != 0) {
    uint32_t next = static_cast<uint32_t>(ast_cell(link + LINK_NEXT));
    ast_cell(link + LINK_NEXT) = static_cast<int32_t>(prev);
    prev = link;
    link = next;
  }
  ast_cell(list + LIST_FIRST) = static_cast<int32_t>(prev);
  ast_cell(list + LIST_LAST) = static_cast<int32_t>(first);
}
