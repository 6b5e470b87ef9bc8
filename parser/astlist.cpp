// Lists in the AST cell pool: a 3-cell head and 2-cell links.
#include "parser/astlist.h"

#include "parser/astpool.h"

namespace {

// A null list has index 0 and would address the pool's first cells, so callers rule it out or make
// a head first.
int32_t& head_cell(ListId list, int cell) {
  return ast_cell(list.index() + static_cast<uint32_t>(cell));
}
int32_t& link_cell(LinkId link, int cell) {
  return ast_cell(link.index() + static_cast<uint32_t>(cell));
}
LinkId head_link(ListId list, int cell) { return LinkId::from_word(head_cell(list, cell)); }

LinkId new_link(LinkId next, NodeId element) {
  LinkId link(new_ast_node(2, "list_node_ast"));
  link_cell(link, LINK_NEXT) = next.word();
  link_cell(link, LINK_ELEMENT) = element.word();
  return link;
}

}  // namespace

ListId new_list_head() {
  // Fresh cells read 0: first, last and count are already empty.
  return ListId(new_ast_node(3, "list_node_head_ast"));
}

// Callers must keep the returned id: a null list gets a new head here, which they learn of only
// through the result.
ListId list_append(ListId list, NodeId element) {
  if (list.is_null()) list = new_list_head();
  LinkId link = new_link(LinkId{}, element);
  LinkId last = head_link(list, LIST_LAST);
  if (last.is_null())
    head_cell(list, LIST_FIRST) = link.word();
  else
    link_cell(last, LINK_NEXT) = link.word();
  head_cell(list, LIST_LAST) = link.word();
  head_cell(list, LIST_COUNT) += 1;
  return list;
}

ListId list_prepend(ListId list, NodeId element) {
  if (list.is_null()) list = new_list_head();
  LinkId link = new_link(head_link(list, LIST_FIRST), element);
  head_cell(list, LIST_FIRST) = link.word();
  // Only the first element of an empty list also becomes its last; later prepends leave the last
  // link alone.
  if (head_cell(list, LIST_LAST) == 0) head_cell(list, LIST_LAST) = link.word();
  head_cell(list, LIST_COUNT) += 1;
  return list;
}

// A null element adds nothing, yet a null list still comes back as a real head with count 0.
ListId list_append_if_any(ListId list, NodeId element) {
  if (list.is_null()) list = new_list_head();
  if (element) list = list_append(list, element);
  return list;
}

ListId list_append_first_field(ListId list, NodeId node) {
  return list_append_if_any(list, NodeId::from_word(ast_cell(node.index() + 1)));
}

ListId list_prepend_first_field(ListId list, NodeId node) {
  if (list.is_null()) list = new_list_head();
  NodeId field = NodeId::from_word(ast_cell(node.index() + 1));
  if (field) list = list_prepend(list, field);
  return list;
}

// Relinks b's links behind a's instead of copying them: counts 2 and 3 give 5 under a's head. The
// two must be different lists, since joining a non-empty list to itself would close its chain into
// a ring.
ListId list_concat(ListId a, ListId b) {
  if (a.is_null()) return b ? b : new_list_head();
  if (b.is_null()) return a;
  // The result can be b's head, so a caller that goes on using a would miss the elements.
  if (head_cell(a, LIST_COUNT) == 0) return b;
  if (head_cell(b, LIST_COUNT) == 0) return a;
  LinkId a_last = head_link(a, LIST_LAST);
  link_cell(a_last, LINK_NEXT) = head_cell(b, LIST_FIRST);
  head_cell(a, LIST_LAST) = head_cell(b, LIST_LAST);
  head_cell(a, LIST_COUNT) += head_cell(b, LIST_COUNT);
  return a;
}

// Iterative form of the reversal: each link in turn moves to the front.
void list_reverse(ListId list) {
  LinkId first = head_link(list, LIST_FIRST);
  if (first.is_null() || link_cell(first, LINK_NEXT) == 0) return;
  LinkId prev{};
  LinkId link = first;
  while (link) {
    // The successor is read before the link is turned round, or the rest of the chain would be
    // lost.
    LinkId next = LinkId::from_word(link_cell(link, LINK_NEXT));
    link_cell(link, LINK_NEXT) = prev.word();
    prev = link;
    link = next;
  }
  // For links 5, 7, 9, prev ends at 9 and the old first, 5, becomes last; its next was cleared in
  // the first pass. The count stays as it was.
  head_cell(list, LIST_FIRST) = prev.word();
  head_cell(list, LIST_LAST) = first.word();
}
