// Production actions of OPEN, CLOSE, READ, WRITE, PRINT, BACKSPACE,
// ENDFILE, REWIND and INQUIRE, of their specifiers and item lists, and of
// the FORMAT statement.
//
// Every specifier of every I/O statement is one io_spec node whose kind
// names the specifier.  The parser only gives the specifiers written
// without a keyword their meaning by position; which specifiers a statement
// allows is for the I/O semantics to say.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace {

// The specifier kind of a keyword token.
int32_t io_spec_kind(TokenId token) {
  switch (token_record(token).code) {
#define IO_SPEC(tok, kind) \
  case tok:                \
    return AST_##kind;
#include "parser/iospecs.def"
#undef IO_SPEC
    default:
      return AST_INVALID_IO_KEY;
  }
}

// A STAR node for the default unit, which the source does not write.
NodeId new_default_unit_star() {
  NodeId star = new_ast_record(AST_STAR);
  set_field(star, FLD_star_ast_token, NO_TOKEN);
  return star;
}

// The control list of PRINT and of the short READ: the default unit, then
// the format (a name may be a namelist group).
ListId default_unit_control_list(NodeId format) {
  ListId list = list_append(NO_LIST, new_io_spec(AST_UNIT, NO_TOKEN, new_default_unit_star()));
  int32_t kind = kind_of(format) == AST_NAME ? AST_FMT_OR_NML : AST_FMT;
  return list_append(list, new_io_spec(kind, NO_TOKEN, format));
}

ListId list_or_empty(ListId list) { return list ? list : new_list_head(); }

// A statement whose specifier list is $4:
// label_opt KEYWORD ( spec_list ) eos.
NodeId new_spec_list_stmt(int32_t kind, int list_cell, bool unit_and_format, int eos) {
  ListId specs = rhs_list(4);
  if (unit_and_format)
    unit_and_format_from_positionals(specs);
  else
    unit_from_first_positional(specs);
  NodeId node = new_statement_node(kind, rhs_node(1), rhs(2), rhs(eos));
  set_field(node, list_cell, specs);
  return node;
}

// label_opt KEYWORD_EXT expr eos: a list of one UNIT specifier.
NodeId new_short_position_stmt(int32_t kind) {
  NodeId node = new_statement_node(kind, rhs_node(1), rhs(2), rhs(4));
  NodeId unit = new_io_spec(AST_UNIT, NO_TOKEN, rhs_node(3));
  static_assert(AF_backspace_stmt_ast_position_spec_list == AF_endfile_stmt_ast_position_spec_list &&
                AF_backspace_stmt_ast_position_spec_list == AF_rewind_stmt_ast_position_spec_list);
  set_field(node, FLD_backspace_stmt_ast_position_spec_list, list_append(NO_LIST, unit));
  return node;
}

}  // namespace

// ---- Specifiers ----

// unit_value: a specifier without a keyword.
void positional_io_spec_action() { set_result(new_io_spec(AST_NO_IO_KEY, NO_TOKEN, rhs_node(1))); }

// KEYWORD = value
void keyword_io_spec_action() { set_result(new_io_spec(io_spec_kind(rhs(1)), rhs(1), rhs_node(3))); }

// format -> expr: an integer literal is a format label.
void format_expr_action() {
  NodeId value = rhs_node(1);
  if (kind_of(value) != AST_INT_LITERAL) return;
  auto kind_param = get_field(value, FLD_literal_ast_kind_param);
  if (kind_param) log_about(msg::K3184_LABEL_MUST_NOT_HAVE_A, kind_param);
  set_result(new_label_from_literal(value));
}

// An input item that is a variable.
void input_variable_action() { check_constant_substring(rhs_node(1)); }

// ---- Statements ----

// label_opt OPEN ( spec_list ) eos
void open_stmt_action() {
  set_result(new_spec_list_stmt(AST_OPEN_STMT, AF_open_stmt_ast_connect_spec_list, false, 6));
}

// label_opt CLOSE ( spec_list ) eos
void close_stmt_action() {
  set_result(new_spec_list_stmt(AST_CLOSE_STMT, AF_close_stmt_ast_close_spec_list, false, 6));
}

// label_opt READ ( spec_list ) input_item_list_opt eos
void read_stmt_action() {
  NodeId node = new_spec_list_stmt(AST_READ_STMT, AF_read_stmt_ast_io_control_spec_list, true, 7);
  set_field(node, FLD_read_stmt_ast_input_item_list, list_or_empty(rhs_list(6)));
  set_result(node);
}

// label_opt READ format input_tail_opt eos
void short_read_stmt_action() {
  NodeId node = new_statement_node(AST_READ_STMT, rhs_node(1), rhs(2), rhs(5));
  set_field(node, FLD_read_stmt_ast_io_control_spec_list, default_unit_control_list(rhs_node(3)));
  set_field(node, FLD_read_stmt_ast_input_item_list, list_or_empty(rhs_list(4)));
  set_result(node);
}

// label_opt WRITE ( spec_list ) output_item_list_opt eos
void write_stmt_action() {
  NodeId node = new_spec_list_stmt(AST_WRITE_STMT, AF_write_stmt_ast_io_control_spec_list, true, 7);
  set_field(node, FLD_write_stmt_ast_output_item_list, list_or_empty(rhs_list(6)));
  set_result(node);
}

// label_opt PRINT format output_tail_opt eos
void print_stmt_action() {
  NodeId node = new_statement_node(AST_WRITE_STMT, rhs_node(1), rhs(2), rhs(5));
  set_field(node, FLD_write_stmt_ast_io_control_spec_list, default_unit_control_list(rhs_node(3)));
  set_field(node, FLD_write_stmt_ast_output_item_list, list_or_empty(rhs_list(4)));
  set_result(node);
}

// label_opt BACKSPACE expr eos, and ( spec_list )
void short_backspace_stmt_action() { set_result(new_short_position_stmt(AST_BACKSPACE_STMT)); }
void backspace_stmt_action() {
  set_result(new_spec_list_stmt(AST_BACKSPACE_STMT, AF_backspace_stmt_ast_position_spec_list, false, 6));
}

// label_opt ENDFILE expr eos, and ( spec_list )
void short_endfile_stmt_action() { set_result(new_short_position_stmt(AST_ENDFILE_STMT)); }
void endfile_stmt_action() {
  set_result(new_spec_list_stmt(AST_ENDFILE_STMT, AF_endfile_stmt_ast_position_spec_list, false, 6));
}

// label_opt REWIND expr eos, and ( spec_list )
void short_rewind_stmt_action() { set_result(new_short_position_stmt(AST_REWIND_STMT)); }
void rewind_stmt_action() {
  set_result(new_spec_list_stmt(AST_REWIND_STMT, AF_rewind_stmt_ast_position_spec_list, false, 6));
}

// label_opt INQUIRE ( spec_list ) eos: by file or by unit
void inquire_stmt_action() {
  set_result(new_spec_list_stmt(AST_INQUIRE_FILE_STMT, AF_inquire_file_stmt_ast_inquire_spec_list, false, 6));
}

// label_opt INQUIRE ( IOLENGTH = variable ) output_item_list eos
void inquire_iolength_stmt_action() {
  NodeId node = new_statement_node(AST_INQUIRE_IO_STMT, rhs_node(1), rhs(2), rhs(9));
  set_field(node, FLD_inquire_io_stmt_ast_expr, rhs_node(6));
  set_field(node, FLD_inquire_io_stmt_ast_output_item_list, rhs_list(8));
  set_result(node);
}

// ---- FORMAT ----

// label_opt FORMAT format_text format_expr_list eos
void format_stmt_action() {
  NodeId node = new_statement_node(AST_FORMAT_STMT, rhs_node(1), rhs(2), rhs(5));
  set_field(node, FLD_format_stmt_ast_format_items, rhs_node(3));
  set_field(node, FLD_format_stmt_ast_expr_list, rhs_list(4));
  set_result(node);
}

// The whole parenthesised format text, as the lexer delivers it in one
// token.
void format_text_action() { set_result(new_literal_node(AST_CHAR_LITERAL, rhs(1), NO_NODE)); }
