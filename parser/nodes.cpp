#include "parser/nodes.h"

#include <cstring>

#include "diag/msglog.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/nametab.h"
#include "parser/spans.h"
#include "support/options.h"

namespace {
constexpr int32_t LANGLVL_77STD_BIT = 0x100;
constexpr int LABEL_DIGITS = 5;
}  // namespace

uint32_t new_name_node(int32_t token) {
  enter_token_name(token, IDENTIFIER_TK);
  uint32_t node = new_ast_record(AST_NAME);
  ast_cell(node + AF_name_ast_token) = token;
  return node;
}

uint32_t new_operator_node(int32_t kind, int32_t token) {
  enter_token_name(token, lex_tokens[token].code);
  uint32_t node = new_ast_record(kind);
  ast_cell(node + AF_operator_ast_token) = token;
  return node;
}

uint32_t new_literal_node(int32_t kind, int32_t token, uint32_t kind_param) {
  enter_token_name(token, lex_tokens[token].code);
  uint32_t node = new_ast_record(kind);
  ast_cell(node + AF_literal_ast_token) = token;
  ast_cell(node + AF_literal_ast_kind_param) = static_cast<int32_t>(kind_param);
  return node;
}

void normalize_label_token(int32_t token) {
  const char* text = token_text(token);
  int length = lexeme_length(lex_tokens[token].text);
  int kept = length;
  if (kept > LABEL_DIGITS) {
    log_at_tokens(3127, token, token);
    kept = LABEL_DIGITS;
  }
  int first = 0;
  while (first < kept && text[first] == '0') ++first;
  char canonical[LABEL_DIGITS + 1];
  int n;
  if (first == kept) {
    log_at_tokens(3188, token, token);
    canonical[0] = '0';
    n = 1;
  } else {
    n = kept - first;
    memcpy(canonical, text + first, static_cast<size_t>(n));
  }
  canonical[n] = '\0';
  if (n != length || memcmp(canonical, text, static_cast<size_t>(n)) != 0)
    lex_tokens[token].text = intern_lexeme(canonical, static_cast<uint16_t>(n));
}

uint32_t new_label_node(int32_t token) {
  normalize_label_token(token);
  enter_token_name(token, LABEL_TK);
  uint32_t node = new_ast_record(AST_LABEL);
  ast_cell(node + AF_label_ast_token) = token;
  return node;
}

uint32_t new_label_from_literal(uint32_t literal) {
  return new_label_node(field(literal, AF_literal_ast_token));
}

void set_stmt_label(uint32_t stmt, uint32_t label) {
  ast_cell(stmt + 1) = static_cast<int32_t>(label);
  if (label != 0) ast_cell(label + AF_label_ast_stmt) = static_cast<int32_t>(stmt);
}

uint32_t new_statement_node(int32_t kind, uint32_t label, int32_t first, int32_t last) {
  uint32_t node = new_ast_record(kind);
  set_stmt_label(node, label);
  ast_cell(node + stmt_span_cell(kind)) = static_cast<int32_t>(new_span(first, last));
  return node;
}

uint32_t list_length(uint32_t list) {
  return list == 0 ? 0 : static_cast<uint32_t>(ast_cell(list + 2));
}

uint32_t list_first_link(uint32_t list) {
  return list == 0 ? 0 : static_cast<uint32_t>(ast_cell(list));
}

uint32_t list_element(uint32_t list, uint32_t i) {
  uint32_t link = list_first_link(list);
  for (; link != 0 && i > 0; --i) link = link_next(link);
  return link == 0 ? 0 : link_element(link);
}

int32_t name_index_of(uint32_t name_node) {
  if (name_node == 0) return 0;
  return lex_tokens[field(name_node, AF_name_ast_token)].name;
}

const char* token_text(int32_t token) { return lex_text + lex_tokens[token].text; }

bool langlvl_77std() { return (file_options.langlvl.value & LANGLVL_77STD_BIT) != 0; }

bool langlvl_90std_or_pure() {
  int32_t level = file_options.langlvl.value;
  return !(level & LANGLVL_77STD_BIT) && (level & 3) != 0;
}

void log_at_tokens(int msgno, int32_t from, int32_t to) {
  log_message(msgno, lex_tokens[from].pos, lex_tokens[to].pos);
}

void log_at_tokens_insert(int msgno, int32_t from, int32_t to, const char* insert) {
  log_message(msgno, lex_tokens[from].pos, lex_tokens[to].pos, insert);
}

namespace {

// The position of a token, when the token array holds it.
bool token_pos(int32_t token, SRC_POS* out) {
  if (!lex_tokens || token <= 0 || token >= lex_index) return false;
  *out = lex_tokens[token].pos;
  return true;
}

}  // namespace

// The range a message about a node points at: from its first to its last
// token, or no position when the node is 0 or its tokens are not in the
// token array.
void node_span(uint32_t node, SRC_POS* from, SRC_POS* to) {
  *from = *to = NO_POS;
  SRC_POS a, b;
  if (node != 0 && token_pos(left_token(node), &a) && token_pos(right_token(node), &b)) {
    *from = a;
    *to = b;
  }
}

void log_about(int msgno, uint32_t node) {
  SRC_POS from, to;
  node_span(node, &from, &to);
  log_message(msgno, from, to);
}

void log_about_insert(int msgno, uint32_t node, const char* insert) {
  SRC_POS from, to;
  node_span(node, &from, &to);
  log_message(msgno, from, to, insert);
}

void check_77std_statement(uint32_t node, const char* keyword) {
  if (langlvl_77std()) log_about_insert(7319, node, keyword);
}
