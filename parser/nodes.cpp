// Node makers and small helpers shared by the production actions of every
// grammar area.
#include "parser/nodes.h"

#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/nametab.h"
#include "parser/spans.h"
#include "support/options.h"

namespace {
// Builds syntax tree nodes from tokens, reads the tree's lists, and gives messages their source
// positions. The makers for names, operators, literals and labels enter the token in the name
// table before they make the node. The node stores only the token, and later comparisons get the
// name index through it. Messages about a node take their range from its first and last tokens.
constexpr int32_t LANGLVL_77STD_BIT = 0x100;
constexpr int LABEL_DIGITS = 5;
}  // namespace

NodeId new_name_node(TokenId token) {
  // The fixed code gives equal spellings one name index, even if the lexer gave the tokens
  // different codes. Operators and literals keep the token's own code.
  enter_token_name(token, IDENTIFIER_TK);
  NodeId node = new_ast_record(AST_NAME);
  set_field(node, FLD_name_ast_token, token);
  return node;
}

NodeId new_operator_node(int32_t kind, TokenId token) {
  enter_token_name(token, token_record(token).code);
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_operator_ast_token, token);
  return node;
}

NodeId new_literal_node(int32_t kind, TokenId token, NodeId kind_param) {
  enter_token_name(token, token_record(token).code);
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_literal_ast_token, token);
  set_field(node, FLD_literal_ast_kind_param, kind_param);
  return node;
}

// Cuts to five digits first and strips zeros second: 0012345 is reported, cut to 00123 and becomes
// 123. A label of zeros keeps a single 0. The token itself is changed, so everything that reads it
// later sees the new text.
void normalize_label_token(TokenId token) {
  const char* text = token_text(token);
  int length = lexeme_length(token_record(token).text);
  int kept = length;
  if (kept > LABEL_DIGITS) {
    log_at_tokens(msg::K3127_STATEMENT_LABELS_MUST_NOT_BE, token, token);
    kept = LABEL_DIGITS;
  }
  int first = 0;
  while (first < kept && text[first] == '0') ++first;
  char canonical[LABEL_DIGITS + 1];
  int n;
  if (first == kept) {
    log_at_tokens(msg::K3188_AT_LEAST_ONE_DIGIT_IN, token, token);
    canonical[0] = '0';
    n = 1;
  } else {
    n = kept - first;
    memcpy(canonical, text + first, static_cast<size_t>(n));
  }
  canonical[n] = '\0';
  // Text that is already canonical keeps its lexeme. The length test comes first, so memcmp
  // compares texts of equal length.
  if (n != length || memcmp(canonical, text, static_cast<size_t>(n)) != 0)
    token_record(token).text = intern_lexeme(canonical, static_cast<uint16_t>(n));
}

NodeId new_label_node(TokenId token) {
  // This must precede the entry into the name table, or 010 and 10 would become two different
  // labels.
  normalize_label_token(token);
  enter_token_name(token, LABEL_TK);
  NodeId node = new_ast_record(AST_LABEL);
  set_field(node, FLD_label_ast_token, token);
  return node;
}

NodeId new_label_from_literal(NodeId literal) {
  // The literal's token is reused, so its name word changes from the literal's name to the
  // label's.
  return new_label_node(get_field(literal, FLD_literal_ast_token));
}

void set_stmt_label(NodeId stmt, NodeId label) {
  set_field(stmt, 1, label);
  // A null label clears the statement's cell and has no back link to set.
  if (label) set_field(label, FLD_label_ast_stmt, stmt);
}

NodeId new_statement_node(int32_t kind, NodeId label, TokenId first, TokenId last) {
  NodeId node = new_ast_record(kind);
  set_stmt_label(node, label);
  set_field(node, stmt_span_cell(kind), new_span(first, last));
  return node;
}

uint32_t list_length(ListId list) {
  // A list head has three cells: first link, last link and count. An absent list must be caught
  // before its cells are read.
  return list.is_null() ? 0 : static_cast<uint32_t>(ast_cell(list.index() + 2));
}

LinkId list_first_link(ListId list) {
  return list.is_null() ? LinkId{} : LinkId::from_word(ast_cell(list.index()));
}

LinkId list_last_link(ListId list) {
  return list.is_null() ? LinkId{} : LinkId::from_word(ast_cell(list.index() + 1));
}

NodeId list_element(ListId list, uint32_t i) {
  LinkId link = list_first_link(list);
  // Walks from the front, so the cost grows with i; a position past the end gives NO_NODE.
  for (; link && i > 0; --i) link = link_next(link);
  return link ? link_element(link) : NO_NODE;
}

NameId name_index_of(NodeId name_node) {
  if (name_node.is_null()) return NO_NAME;
  return token_name_index(get_field(name_node, FLD_name_ast_token));
}

const char* token_text(TokenId token) { return lex_text + token_record(token).text; }

bool langlvl_77std() { return (file_options.langlvl.value & LANGLVL_77STD_BIT) != 0; }

bool langlvl_90std_or_pure() {
  int32_t level = file_options.langlvl.value;
  // The 77STD bit overrides the two low bits: 0x102 gives false, 0x002 gives true.
  return !(level & LANGLVL_77STD_BIT) && (level & 3) != 0;
}

void log_at_tokens(int msgno, TokenId from, TokenId to) {
  log_message(msgno, token_record(from).pos, token_record(to).pos);
}

void log_at_tokens_insert(int msgno, TokenId from, TokenId to, const char* insert) {
  log_message(msgno, token_record(from).pos, token_record(to).pos, insert);
}

namespace {

// The position of a token, when the token array holds it.
bool token_pos(TokenId token, SRC_POS* out) {
  // Tests the index before token_record reads the array.
  if (!lex_tokens || token.is_null() || token.raw() >= (uint32_t)lex_index) return false;
  *out = token_record(token).pos;
  return true;
}

}  // namespace

// The range a message about a node points at: from its first to its last
// token, or no position when the node is 0 or its tokens are not in the
// token array.
void node_span(NodeId node, SRC_POS* from, SRC_POS* to) {
  *from = *to = NO_POS;
  SRC_POS a, b;
  // Both ends must be found, so a caller gets a full range or none, not half of one.
  if (node && token_pos(left_token(node), &a) && token_pos(right_token(node), &b)) {
    *from = a;
    *to = b;
  }
}

void log_about(int msgno, NodeId node) {
  SRC_POS from, to;
  node_span(node, &from, &to);
  log_message(msgno, from, to);
}

void log_about_insert(int msgno, NodeId node, const char* insert) {
  SRC_POS from, to;
  node_span(node, &from, &to);
  log_message(msgno, from, to, insert);
}

void diag_at(int msgno, NodeId node, std::initializer_list<DiagInsert> inserts) {
  // Entries not filled stay null, and inserts past the tenth are dropped.
  const char* p[10] = {};
  int n = 0;
  for (const DiagInsert& i : inserts)
    if (n < 10) p[n++] = i.text;
  SRC_POS from, to;
  node_span(node, &from, &to);
  log_message(msgno, from, to, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
}

void check_77std_statement(NodeId node, const char* keyword) {
  if (langlvl_77std()) log_about_insert(msg::K7319_STATEMENT_IS_NOT_PERMITTED_IN, node, keyword);
}
