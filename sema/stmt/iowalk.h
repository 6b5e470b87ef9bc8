// The walk over a specifier list, shared by every I/O statement check.
#pragma once
#include "diag/msgnames.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/stmt/iointernal.h"
#include "sema/stmt/stmt.h"

namespace semio {

// Takes a specifier list in order, resolves labels and sorts out what the statement's column does
// not accept, so that the caller's rule sees accepted specifiers only.
template <class Rule>
void walk_specs(ListId list, int column, const char* statement_name, Rule rule) {
  // The next link is read after the rule has run, so an unlinked link must keep its own next
  // field.
  for (LinkId link = list_first_link(list); link; link = link_next(link)) {
    NodeId spec = link_element(link);
    NodeId value = spec_value(spec);
    if (is_label(value)) ProcessLabel(value);
    int32_t kind = kind_of(spec);
    // Guards the table index: only kinds 224 to 261 have a row.
    if (kind < FIRST_SPEC || kind >= FIRST_SPEC + SPEC_COUNT) {
      reject_spec(list, link, statement_name);
      continue;
    }
    const IoCell& cell = spec_row(kind).cells[column];
    if (cell.kind == CELL_NO_KEY)
      log_at_first_token(msg::SPECIFIER_MISSING_FOR_THIS_ITEM, spec);
    else if (cell.kind == CELL_REJECT)
      reject_spec(list, link, statement_name);
    else
      rule(spec, link, cell);
  }
}

}  // namespace semio
