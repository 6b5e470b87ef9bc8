/*
 * Appends a NAME node's token text to the buffer; a refused node leaves buffer and *sym untouched,
 * though *parent is cleared first.
 */
#include "sema/pending_s17.h"

#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"

using semexp::cell;
using semexp::kind;
using semexp::symref;

int build_str_from_ai(std::string& buffer, NodeId node, EntityId* sym, EntityId* parent, int) {
  *parent = EntityId();
  if (kind(node) != AST_NAME) return 1;
  buffer += token_text(cell(node, AF_name_ast_token));
  if (!*sym) *sym = symref(node);
  return 0;
}
