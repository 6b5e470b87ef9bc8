#include "parser/nodes.h"

#include "lexer/token.h"
#include "parser/astpool.h"
#include "parser/nametab.h"

uint32_t new_name_node(int32_t token) {
  enter_token_name(token, IDENTIFIER_TK);
  uint32_t node = new_ast_node(4, "name_ast");
  ast_cell(node) = NAME_KIND;
  ast_cell(node + 3) = token;
  return node;
}
