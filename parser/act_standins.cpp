// Actions of the stand-in productions (parser/grammar/95_standins.grm).
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/nametab.h"
#include "parser/spans.h"

void standin_entity_decl_action() {
  uint32_t node = new_ast_record(AST_ENTITY_DECL);
  uint32_t name = rhs_node(1);
  ast_cell(node + AF_entity_decl_ast_name) = static_cast<int32_t>(name);
  ast_cell(node + AF_entity_decl_ast_data_stmt_value_list) = static_cast<int32_t>(new_list_head());
  ast_cell(node + AF_entity_decl_ast_span) =
      static_cast<int32_t>(new_span(left_span(name), left_span(name)));
  set_result(node);
}

void standin_array_spec_action() {
  uint32_t node = new_ast_record(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC);
  ast_cell(node + AF_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list) = rhs(1);
  ast_cell(node + AF_explicit_assumed_or_deferred_shape_spec_ast_span) =
      static_cast<int32_t>(new_span(0, 0));
  set_result(node);
}

void standin_shape_upper_action() {
  uint32_t node = new_ast_record(AST_SHAPE_SPEC);
  ast_cell(node + AF_shape_spec_ast_upper_expr) = rhs(1);
  set_result(node);
}

void standin_shape_bounds_action() {
  uint32_t node = new_ast_record(AST_SHAPE_SPEC);
  ast_cell(node + AF_shape_spec_ast_lower_expr) = rhs(1);
  ast_cell(node + AF_shape_spec_ast_upper_expr) = rhs(3);
  set_result(node);
}

void standin_paren_shape_action() {
  uint32_t spec = rhs_node(2);
  uint32_t span = node_at(spec, AF_explicit_assumed_or_deferred_shape_spec_ast_span);
  ast_cell(span + AF_span_ast_left_token) = rhs(1);
  ast_cell(span + AF_span_ast_right_token) = rhs(3);
  set_result(spec);
}

void standin_common_block_name_action() {
  uint32_t name = rhs_node(1);
  int32_t token = field(name, AF_name_ast_token);
  lex_tokens[token].code = COMMON_BLOCK_NAME_TK;
  enter_token_name(token, COMMON_BLOCK_NAME_TK);
  set_result(name);
}

void standin_paren_length_action() {
  uint32_t node = new_ast_record(AST_PARENTHESIZED_EXPR);
  ast_cell(node + AF_parenthesized_expr_ast_expr) = rhs(2);
  ast_cell(node + AF_parenthesized_expr_ast_span) = static_cast<int32_t>(new_span(rhs(1), rhs(3)));
  set_result(node);
}

void standin_type_prefix_action() {
  int32_t token = rhs(1);
  int code = lex_tokens[token].code;
  int32_t kind = code == INTEGER_TK     ? AST_INTEGER_STMT
                 : code == CHARACTER_TK ? AST_CHARACTER_STMT
                                        : AST_DOUBLEPRECISION_STMT;
  uint32_t node = new_ast_record(kind);
  ast_cell(node + ast_kind_record(kind).span_cell) = static_cast<int32_t>(new_span(token, token));
  set_result(node);
}
