// Small services that every file of the specification semantics uses:
// statement positions, messages about nodes and the names of NAME nodes.
#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/spec/spec.h"
#include "support/phase.h"

// A stmt of 0 or below leaves the previous position in force. Otherwise file, line and column come
// from the start of the leftmost token.
void set_semantic_stmt_position(int32_t stmt) {
  if (stmt <= 0) return;
  TokenId t = left_token(NodeId::from_word(stmt));
  const SRC_POS& p = token_record(t).pos;
  semantic_position = SEMANTIC_POSITION{static_cast<int32_t>(p.file), static_cast<int32_t>(pos_line(p.start)),
                                        static_cast<int32_t>(pos_column(p.start))};
}

// Without a node both ends stay NO_POS. Null inserts are passed on as empty strings.
void spc_report(int message, int32_t node, const char* a, const char* b, const char* c) {
  SRC_POS from = NO_POS, to = NO_POS;
  if (node > 0) node_span(NodeId::from_word(node), &from, &to);
  log_message(message, from, to, a ? a : "", b ? b : "", c ? c : "");
}

// Gives 0 alike for an absent node, a node of another kind and a NAME without a token, so callers
// need no test beforehand.
int32_t spc_name_id(int32_t name_node) {
  if (name_node <= 0 || ast_cell(static_cast<uint32_t>(name_node)) != AST_NAME) return 0;
  TokenId t = get_field(NodeId::from_word(name_node), FLD_name_ast_token);
  return t.is_null() ? 0 : token_record(t).name;
}
