// INTERIM: actions of parser/grammar/05_interim.grm, the stand-ins for the
// shared expression and program-unit nonterminals.  They make the nodes
// that the real areas make for the same text, so that the declaration
// areas' tests hold when the stand-ins go.
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/spans.h"

namespace {
// Builds AST nodes for expressions, literals, labels and a simple program unit straight from the
// parse stack. The actions read their operands from the slots of the production being reduced, and
// those that produce a new value write it over $1. Since $1 is often an input as well, it must be
// read before that final store. Slots are plain 32-bit words holding a token, a node or a list
// head, and only the production tells which. Statements are gathered into a list first, which
// interim_unit_action then moves into a program part.
inline int32_t& rhs(int i) { return PARSE_STACK[rhs_start + i - 1]; }
inline uint32_t nd(int i) { return static_cast<uint32_t>(rhs(i)); }

// Enters the token in the name table under its current code before making the node. A kind_param
// of 0 means the literal has no kind parameter.
uint32_t literal(int32_t kind, int32_t token, uint32_t kind_param) {
  enter_token_name(token, lex_tokens[token].code);
  uint32_t n = new_ast_record(kind);
  ast_cell(n + AF_literal_ast_token) = token;
  ast_cell(n + AF_literal_ast_kind_param) = static_cast<int32_t>(kind_param);
  return n;
}

int32_t operator_kind(int code) {
  switch (code) {
    case PLUS_TK: return AST_PLUS_OP;
    case MINUS_TK: return AST_MINUS_OP;
    case STAR_TK: return AST_STAR_OP;
    case SLASH_TK: return AST_SLASH_OP;
    case POWER_TK: return AST_POWER_OP;
    // Any token other than the five arithmetic ones gets the defined-operator kind.
    default: return AST_DEFINED_OP;
  }
}

// A minus in front of an integer or real literal is folded into it.
bool fold_minus(uint32_t lit) {
  int32_t kind = ast_cell(lit);
  // Other operands are left untouched, and the caller has to build a unary operation. A literal
  // that is already negative also ends here, so a second minus is not folded.
  if (kind != AST_INT_LITERAL && kind != AST_REAL_LITERAL) return false;
  int32_t token = ast_cell(lit + AF_literal_ast_token);
  bool is_int = kind == AST_INT_LITERAL;
  // The code changes before the name is entered again because names are looked up by text and code
  // together. For -5 the text stays "5", and the entry under the negative code is separate from
  // the one for plain 5.
  lex_tokens[token].code = is_int ? NEGATIVE_INT_TK : NEGATIVE_REAL_TK;
  enter_token_name(token, lex_tokens[token].code);
  // The kind is rewritten in place, so the node index held by the caller stays valid.
  ast_cell(lit) = is_int ? AST_NEG_INT_LITERAL : AST_NEG_REAL_LITERAL;
  return true;
}
}  // namespace

void interim_unit_action() {
  uint32_t part = new_ast_record(AST_PROGRAM_PART);
  // The list cells need their heads before anything can be appended. The two excluded cells hold a
  // single statement each, not a list.
  for (int c = 1; c <= 19; ++c)
    if (c != AF_program_part_ast_private_or_public_stmt && c != AF_program_part_ast_save_stmt)
      ast_cell(part + c) = static_cast<int32_t>(new_list_head());
  uint32_t list = nd(1);
  // The first cell of a list head and of a link both give the next link, so one expression serves
  // for the start and for each step. The elements are appended through new links, while the
  // statement nodes themselves are shared.
  for (uint32_t link = static_cast<uint32_t>(ast_cell(list)); link;
       link = static_cast<uint32_t>(ast_cell(link)))
    list_append(static_cast<uint32_t>(ast_cell(part + AF_program_part_ast_declaration_construct_list)),
                ast_cell(link + 1));
  uint32_t unit = new_ast_record(AST_PROGRAM_UNIT);
  ast_cell(unit + AF_unit_ast_program_part) = static_cast<int32_t>(part);
  ast_cell(unit + AF_unit_ast_subprogram_list) = static_cast<int32_t>(new_list_head());
  rhs(1) = static_cast<int32_t>(unit);
}

void interim_first_stmt_action() {
  uint32_t list = new_list_head();
  // A statement that produced no node has 0 in its slot and is skipped, so the list may start out
  // empty.
  if (rhs(1) != 0) list_append(list, rhs(1));
  rhs(1) = static_cast<int32_t>(list);
}

void interim_next_stmt_action() {
  // The list head is already in $1 and stays there as the result, so nothing is stored back.
  if (rhs(2) != 0) list_append(nd(1), rhs(2));
}

void interim_label_action() {
  int32_t token = rhs(1);
  // The name is entered as a label whatever code the token carries; the token's code itself does
  // not change.
  enter_token_name(token, LABEL_TK);
  uint32_t n = new_ast_record(AST_LABEL);
  ast_cell(n + AF_label_ast_token) = token;
  rhs(1) = static_cast<int32_t>(n);
}

void interim_operator_action() {
  int32_t token = rhs(1);
  enter_token_name(token, lex_tokens[token].code);
  // Plus and minus start out with their binary kinds; interim_unary_action changes the kind if the
  // operator turns out to be a prefix.
  uint32_t n = new_ast_record(operator_kind(lex_tokens[token].code));
  ast_cell(n + AF_operator_ast_token) = token;
  rhs(1) = static_cast<int32_t>(n);
}

void interim_unary_action() {
  uint32_t op = nd(1), operand = nd(2);
  // For -5 the literal itself becomes the result and the operator node is left out of the tree;
  // for -x folding fails and a unary operation is built below.
  if (ast_cell(op) == AST_MINUS_OP && fold_minus(operand)) {
    rhs(1) = static_cast<int32_t>(operand);
    return;
  }
  // Every kind except minus becomes unary plus, so $1 must be a plus or minus operator.
  ast_cell(op) = ast_cell(op) == AST_MINUS_OP ? AST_UNARY_MINUS_OP : AST_UNARY_PLUS_OP;
  uint32_t n = new_ast_record(AST_UNARY_OP);
  ast_cell(n + AF_operation_ast_op) = static_cast<int32_t>(op);
  ast_cell(n + AF_operation_ast_left_expr) = static_cast<int32_t>(operand);
  rhs(1) = static_cast<int32_t>(n);
}

void interim_binary_action() {
  uint32_t n = new_ast_record(AST_BINARY_OP);
  ast_cell(n + AF_operation_ast_op) = rhs(2);
  // The left operand is taken from $1 before the last line replaces it with the new node.
  ast_cell(n + AF_operation_ast_left_expr) = rhs(1);
  ast_cell(n + AF_operation_ast_right_expr) = rhs(3);
  rhs(1) = static_cast<int32_t>(n);
}

void interim_paren_action() {
  uint32_t n = new_ast_record(AST_PARENTHESIZED_EXPR);
  ast_cell(n + AF_parenthesized_expr_ast_expr) = rhs(2);
  // The parentheses themselves, $1 and $3, mark the ends of the span.
  ast_cell(n + AF_parenthesized_expr_ast_span) = static_cast<int32_t>(new_span(rhs(1), rhs(3)));
  rhs(1) = static_cast<int32_t>(n);
}

void interim_subscript_action() {
  uint32_t n = new_ast_record(AST_SUBSCRIPTED_REF);
  ast_cell(n + AF_subscripted_ref_ast_name) = rhs(1);
  ast_cell(n + AF_subscripted_ref_ast_section_subscript_list) = rhs(3);
  // The span covers the parenthesized subscripts only; the name in $1 lies before it.
  ast_cell(n + AF_subscripted_ref_ast_span) = static_cast<int32_t>(new_span(rhs(2), rhs(4)));
  rhs(1) = static_cast<int32_t>(n);
}

// $2 is the kind parameter node, or 0 when none was given.
void interim_int_literal_action() { rhs(1) = static_cast<int32_t>(literal(AST_INT_LITERAL, rhs(1), nd(2))); }
void interim_real_literal_action() { rhs(1) = static_cast<int32_t>(literal(AST_REAL_LITERAL, rhs(1), nd(2))); }
// For a literal used as a kind parameter: it has none of its own, so $2 is not read.
void interim_kind_int_action() { rhs(1) = static_cast<int32_t>(literal(AST_INT_LITERAL, rhs(1), 0)); }
void interim_char_literal_action() { rhs(1) = static_cast<int32_t>(literal(AST_CHAR_LITERAL, rhs(1), 0)); }
void interim_true_action() { rhs(1) = static_cast<int32_t>(literal(AST_TRUE_LOGICAL_LITERAL, rhs(1), 0)); }
void interim_false_action() { rhs(1) = static_cast<int32_t>(literal(AST_FALSE_LOGICAL_LITERAL, rhs(1), 0)); }
void interim_binary_literal_action() { rhs(1) = static_cast<int32_t>(literal(AST_BINARY_LITERAL, rhs(1), 0)); }
void interim_octal_literal_action() { rhs(1) = static_cast<int32_t>(literal(AST_OCTAL_LITERAL, rhs(1), 0)); }
void interim_hex_literal_action() { rhs(1) = static_cast<int32_t>(literal(AST_HEX_LITERAL, rhs(1), 0)); }

void interim_signed_action() {
  // A nonzero $1 means a minus sign was present. The result of fold_minus is not needed, since the
  // literal is changed in place and $2 is passed on in either case.
  if (rhs(1) != 0) fold_minus(nd(2));
  rhs(1) = rhs(2);
}

void interim_complex_action() {
  uint32_t n = new_ast_record(AST_COMPLEX_LITERAL);
  // The parts are $2 and $4; $3 between them is not kept, and the span runs from $1 to $5.
  ast_cell(n + AF_complex_literal_ast_real_part) = rhs(2);
  ast_cell(n + AF_complex_literal_ast_imag_part) = rhs(4);
  ast_cell(n + AF_complex_literal_ast_span) = static_cast<int32_t>(new_span(rhs(1), rhs(5)));
  rhs(1) = static_cast<int32_t>(n);
}

void interim_assignment_spec_action() {
  int32_t token = rhs(3);
  enter_token_name(token, lex_tokens[token].code);
  uint32_t n = new_ast_record(AST_DEFINED_ASSIGNMENT);
  // The token from $3 goes into the operator token cell, so this kind must share the operator
  // nodes' layout.
  ast_cell(n + AF_operator_ast_token) = token;
  rhs(1) = static_cast<int32_t>(n);
}
