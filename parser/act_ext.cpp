// Production actions of the language extensions: the BYTE, DOUBLE COMPLEX
// and *n type specifications, the extension IMPLICIT specifications,
// initial values between slashes, the STATIC, AUTOMATIC, VIRTUAL and
// VOLATILE attributes and statements, the integer POINTER statement, the
// %VAL and %REF argument qualifiers, the FUNCTION statements with a length
// after the name or without a dummy list, the EXTRINSIC prefixes, Hollerith
// constants and the NUM= specifier.
//
// Each form is built the same way at every language level; under any of the
// standard levels (77STD, 90STD, 90PURE) the action also reports it as not
// standard.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/placement.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"
#include "support/options.h"

namespace {

// The language levels 77STD, 90STD and 90PURE have one of the two lowest
// bits of the level word set; 90EXT has neither.
bool extension_checking() { return (file_options.langlvl.value & 3) != 0; }

// A language-level message of the extension grammar: from token a to
// token b, or about a node.
void ext_at(int msgno, TokenId a, TokenId b, const char* insert = nullptr) {
  if (!extension_checking()) return;
  if (insert != nullptr)
    log_at_tokens_insert(msgno, a, b, insert);
  else
    log_at_tokens(msgno, a, b);
}
void ext_on(int msgno, NodeId node, const char* insert = nullptr) {
  if (!extension_checking()) return;
  if (insert != nullptr)
    log_about_insert(msgno, node, insert);
  else
    log_about(msgno, node);
}

// Resets the span of an array specification (its span node is cell 2) to
// run from token a to token b.
void set_array_spec_span(NodeId spec, TokenId a, TokenId b) {
  auto span = get_field(spec, FLD_explicit_assumed_or_deferred_shape_spec_ast_span);
  if (!span) {
    set_field(spec, FLD_explicit_assumed_or_deferred_shape_spec_ast_span, new_span(a, b));
    return;
  }
  set_field(span, FLD_span_ast_left_token, a);
  set_field(span, FLD_span_ast_right_token, b);
}

// The length of an *n form: an INT_LITERAL for the digit string.
NodeId star_length(TokenId digits) { return new_literal_node(AST_INT_LITERAL, digits, NO_NODE); }

}  // namespace

// ---- Type specifications ---------------------------------------------------

// type_spec -> BYTE
void byte_type_action() {
  NodeId node = new_ast_record(AST_BYTE_STMT);
  set_field(node, FLD_byte_stmt_ast_span, new_span(rhs(1), rhs(1)));
  ext_at(msg::K7329_SPECIFICATION_IS_NOT_PERMITTED, rhs(1), rhs(1), "BYTE");
  set_result(node);
}

// type_spec -> double_complex (its value the DOUBLE or DOUBLECOMPLEX token)
void doublecomplex_type_action() {
  NodeId node = new_ast_record(AST_DOUBLECOMPLEX_STMT);
  set_field(node, FLD_doublecomplex_stmt_ast_span, new_span(rhs(1), rhs(1)));
  ext_at(msg::K7329_SPECIFICATION_IS_NOT_PERMITTED, rhs(1), rhs(1), "DOUBLE COMPLEX");
  set_result(node);
}

namespace {
// type_spec -> TYPE * DIGIT_STRING
void star_type(int32_t kind) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_intrinsic_declaration_stmt_ast_expr, star_length(rhs(3)));
  set_field(node, FLD_intrinsic_declaration_stmt_ast_span, new_span(rhs(1), rhs(3)));
  ext_at(msg::K7328_SPECIFYING_LENGTH_IN_THIS, rhs(2), rhs(3));
  set_result(node);
}
}  // namespace

void integer_star_type_action() { star_type(AST_INTEGER_STAR_STMT); }
void real_star_type_action() { star_type(AST_REAL_STAR_STMT); }
void complex_star_type_action() { star_type(AST_COMPLEX_STAR_STMT); }
void logical_star_type_action() { star_type(AST_LOGICAL_STAR_STMT); }

// ---- IMPLICIT specifications -----------------------------------------------

namespace {
// implicit_spec -> TYPE * DIGIT_STRING ( letter_spec_list rparen ).  The
// INTEGER form converts its letters after its language-level check, the
// other three before it.
void implicit_star(int32_t kind, bool convert_first) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_expr, star_length(rhs(3)));
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_letter_spec_list, rhs_list(5));
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_span, new_span(rhs(1), rhs(3)));
  if (convert_first) convert_letter_specs(rhs_list(5));
  ext_at(msg::K7328_SPECIFYING_LENGTH_IN_THIS, rhs(2), rhs(3));
  if (!convert_first) convert_letter_specs(rhs_list(5));
  set_result(node);
}
// implicit_spec -> WORD ( letter_spec_list rparen ): the span covers the
// type word only.  Every record of these kinds holds the letter list in
// cell 1 and the span in cell 2.
void implicit_word(int32_t kind, const char* word) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_implicit_byte_spec_ast_letter_spec_list, rhs_list(3));
  set_field(node, FLD_implicit_byte_spec_ast_span, new_span(rhs(1), rhs(1)));
  convert_letter_specs(rhs_list(3));
  ext_at(msg::K7329_SPECIFICATION_IS_NOT_PERMITTED, rhs(1), rhs(1), word);
  set_result(node);
}
}  // namespace

void implicit_integer_star_action() { implicit_star(AST_IMPLICIT_INTEGER_STAR, false); }
void implicit_real_star_action() { implicit_star(AST_IMPLICIT_REAL_STAR, true); }
void implicit_complex_star_action() { implicit_star(AST_IMPLICIT_COMPLEX_STAR, true); }
void implicit_logical_star_action() { implicit_star(AST_IMPLICIT_LOGICAL_STAR, true); }
void implicit_byte_action() { implicit_word(AST_IMPLICIT_BYTE, "BYTE"); }
void implicit_doublecomplex_action() {
  implicit_word(AST_IMPLICIT_DOUBLECOMPLEX, "DOUBLE COMPLEX");
}
void implicit_static_action() { implicit_word(AST_IMPLICIT_STATIC, "STATIC"); }
void implicit_automatic_action() { implicit_word(AST_IMPLICIT_AUTOMATIC, "AUTOMATIC"); }
void implicit_undefined_action() { implicit_word(AST_IMPLICIT_UNDEFINED, "UNDEFINED"); }

// ---- Entity declarations with initial values between slashes -------------

// entity_decl -> name char_length_opt ( array_spec ) char_length_opt
//                / data_stmt_value_list /
void entity_decl_array_values_action() {
  NodeId spec = rhs_node(4), before = rhs_node(2), after = rhs_node(6);
  set_array_spec_span(spec, rhs(3), rhs(5));
  if (before && after) log_about(msg::LENGTH_WAS_ALREADY_SPECIFIED, after);
  NodeId node = new_ast_record(AST_ENTITY_DECL);
  set_field(node, FLD_entity_decl_ast_name, rhs_node(1));
  set_field(node, FLD_entity_decl_ast_array_spec, spec);
  set_field(node, FLD_entity_decl_ast_length_ext, before);
  set_field(node, FLD_entity_decl_ast_length_selector, before ? before : after);
  set_field(node, FLD_entity_decl_ast_data_stmt_value_list, rhs_list(8));
  set_field(node, FLD_entity_decl_ast_span, new_span(left_span(rhs_node(1)), rhs(9)));
  ext_at(msg::K7324_INITIALIZING_AN_OBJECT_IN_THIS, rhs(7), rhs(9));
  set_result(node);
}

// entity_decl -> name char_length_opt / data_stmt_value_list /
void entity_decl_values_action() {
  NodeId node = new_ast_record(AST_ENTITY_DECL);
  set_field(node, FLD_entity_decl_ast_name, rhs_node(1));
  set_field(node, FLD_entity_decl_ast_length_selector, rhs_node(2));
  set_field(node, FLD_entity_decl_ast_data_stmt_value_list, rhs_list(4));
  set_field(node, FLD_entity_decl_ast_span, new_span(left_span(rhs_node(1)), rhs(5)));
  ext_at(msg::K7324_INITIALIZING_AN_OBJECT_IN_THIS, rhs(3), rhs(5));
  set_result(node);
}

// ---- Attribute specifications ----------------------------------------------

namespace {
void attribute(int32_t kind, const char* word) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_attr_spec_ast_span, new_span(rhs(1), rhs(1)));
  ext_at(msg::K7329_SPECIFICATION_IS_NOT_PERMITTED, rhs(1), rhs(1), word);
  set_result(node);
}
}  // namespace

void static_attr_action() { attribute(AST_STATIC, "STATIC"); }
void automatic_attr_action() { attribute(AST_AUTOMATIC, "AUTOMATIC"); }
void volatile_attr_action() { attribute(AST_VOLATILE, "VOLATILE"); }

// attr_spec -> VIRTUAL ( array_spec rparen ): the shape of DIMENSION.
void virtual_attr_action() {
  NodeId spec = rhs_node(3);
  set_array_spec_span(spec, rhs(2), rhs(4));
  NodeId node = new_ast_record(AST_VIRTUAL);
  set_field(node, FLD_attr_spec_ast_array_spec, spec);
  set_field(node, FLD_attr_spec_ast_span, new_span(rhs(1), rhs(4)));
  ext_at(msg::K7329_SPECIFICATION_IS_NOT_PERMITTED, rhs(1), rhs(4), "VIRTUAL");
  set_result(node);
}

// ---- Specification statements -----------------------------------------------

namespace {
// label_opt KEYWORD double_colon_opt list eos: the statements whose list
// field is cell 2.
void list_statement(int32_t kind, const char* word) {
  NodeId node = new_ast_record(kind);
  set_stmt_label(node, rhs_node(1));
  set_field(node, 2, rhs_node(4));
  set_field(node, 3, new_span(rhs(2), rhs(5)));
  ext_on(msg::K7319_STATEMENT_IS_NOT_PERMITTED_IN, node, word);
  set_result(node);
}
}  // namespace

void static_stmt_action() { list_statement(AST_STATIC_STMT, "STATIC"); }
void automatic_stmt_action() { list_statement(AST_AUTOMATIC_STMT, "AUTOMATIC"); }
void volatile_stmt_action() { list_statement(AST_VOLATILE_STMT, "VOLATILE"); }

// virtual_stmt -> label_opt VIRTUAL double_colon_opt name ( array_spec )
//                 dimension_more eos
void virtual_stmt_action() {
  NodeId spec = rhs_node(6);
  set_array_spec_span(spec, rhs(5), rhs(7));
  NodeId array = new_ast_record(AST_ARRAY);
  set_field(array, FLD_array_or_object_ast_name, rhs_node(4));
  set_field(array, FLD_array_or_object_ast_array_spec, spec);
  NodeId node = new_ast_record(AST_VIRTUAL_STMT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_virtual_stmt_ast_array_or_object_list, list_prepend(rhs_list(8), array));
  set_field(node, FLD_virtual_stmt_ast_span, new_span(rhs(2), rhs(9)));
  ext_on(msg::K7319_STATEMENT_IS_NOT_PERMITTED_IN, node, "VIRTUAL");
  set_result(node);
}

// pointer_stmt -> label_opt POINTER pointer_def_list eos: the integer
// POINTER statement, in the cells of its own record but traced under the
// record name of the POINTER statement.
void integer_pointer_stmt_action() {
  NodeId node(new_ast_node(CELLS_integer_pointer_stmt_ast, "pointer_stmt_ast"));
  set_kind(node, AST_INTEGER_POINTER_STMT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_integer_pointer_stmt_ast_pointer_def_list, rhs_list(3));
  set_field(node, FLD_integer_pointer_stmt_ast_span, new_span(rhs(2), rhs(4)));
  ext_on(msg::K7331_THIS_FORM_OF_THE_POINTER, node);
  set_result(node);
}

// pointer_def -> ( name , name array_spec_opt rparen ): the pointee is an
// OBJECT even with an array specification.
void pointer_def_action() {
  NodeId object = new_ast_record(AST_OBJECT);
  set_field(object, FLD_array_or_object_ast_name, rhs_node(4));
  set_field(object, FLD_array_or_object_ast_array_spec, rhs_node(5));
  NodeId node = new_ast_record(AST_POINTER_DEF);
  set_field(node, FLD_pointer_def_ast_pointer_name, rhs_node(2));
  set_field(node, FLD_pointer_def_ast_array_or_object, object);
  set_field(node, FLD_pointer_def_ast_span, new_span(rhs(1), rhs(6)));
  set_result(node);
}

// ---- Argument qualifiers -----------------------------------------------------

namespace {
// The qualifier node is made before its operand is read: its span has the
// qualifier token on the left and 0 on the right until completed.
void qualifier(int32_t kind, const char* word) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_qualified_arg_spec_ast_span, new_span(rhs(1), NO_TOKEN));
  ext_at(msg::K7335_IS_NOT_PERMITTED_IN_STANDARD, rhs(1), rhs(1), word);
  set_result(node);
}
// Completes qualifier q with its operand and its closing parenthesis.
void complete_qualifier(NodeId q, NodeId operand, TokenId close) {
  set_field(q, FLD_qualified_arg_spec_ast_expr, operand);
  set_field(get_field(q, FLD_qualified_arg_spec_ast_span), FLD_span_ast_right_token, close);
}
}  // namespace

void val_qualifier_action() { qualifier(AST_VAL_ARG, "%VAL"); }
void ref_qualifier_action() { qualifier(AST_REF_ARG, "%REF"); }

// arg_qualifier ( expr rparen ), in actual arguments and in dummy arguments
// (with a name as the operand).
void qualified_arg_action() { complete_qualifier(rhs_node(1), rhs_node(3), rhs(4)); }

// actual_arg_spec -> name = arg_qualifier ( expr rparen )
void keyword_qualified_arg_action() {
  complete_qualifier(rhs_node(3), rhs_node(5), rhs(6));
  NodeId node = new_ast_record(AST_KEYWORD);
  set_field(node, FLD_keyword_arg_spec_ast_name, rhs_node(1));
  set_field(node, FLD_keyword_arg_spec_ast_actual_arg, rhs_node(3));
  set_result(node);
}

// ---- FUNCTION statements -------------------------------------------------

namespace {
NodeId new_function(NodeId label, NodeId name, NodeId length, ListId dummies, NodeId result_name) {
  NodeId node = new_ast_record(AST_FUNCTION);
  set_stmt_label(node, label);
  set_field(node, FLD_function_stmt_ast_name, name);
  set_field(node, FLD_function_stmt_ast_length, length);
  set_field(node, FLD_function_stmt_ast_dummy_arg_list, dummies ? dummies : new_list_head());
  set_field(node, FLD_function_stmt_ast_result_name, result_name);
  return node;
}
TokenId name_token(NodeId name) { return get_field(name, FLD_name_ast_token); }
}  // namespace

// label_opt function_prefix FUNCTION name * char_length ( dummy_list_opt )
// result_opt eos
void function_length_action() {
  ListId prefixes = rhs_list(2);
  NodeId result_name = rhs_node(10);
  NodeId node = new_function(rhs_node(1), rhs_node(4), rhs_node(6), rhs_list(8), result_name);
  set_field(node, FLD_function_stmt_ast_span, new_span(first_prefix_token(prefixes), rhs(11)));
  apply_function_prefixes(node, prefixes);
  if (result_name) {
    TokenId t = name_token(result_name);
    if (token_name_index(t) == token_name_index(name_token(rhs_node(4))))
      log_at_tokens(msg::K3216_WHEN_RESULT_IS_SPECIFIED, t, t);
  }
  ext_at(msg::K7328_SPECIFYING_LENGTH_IN_THIS, rhs(5), right_span(rhs_node(6)));
  // Its dummy arguments are marked as those of the standard form are, so
  // that subscripted uses of them are found the same way.
  mark_dummy_names(get_field(node, FLD_function_stmt_ast_dummy_arg_list));
  set_result(node);
}

// label_opt function_prefix_opt FUNCTION name eos: repaired with an empty
// dummy list.
void function_no_parens_action() {
  ListId prefixes = rhs_list(2);
  NodeId node = new_function(rhs_node(1), rhs_node(4), NO_NODE, NO_LIST, NO_NODE);
  TokenId left = prefixes ? first_prefix_token(prefixes) : rhs(3);
  set_field(node, FLD_function_stmt_ast_span, new_span(left, rhs(5)));
  if (prefixes) apply_function_prefixes(node, prefixes);
  log_at_tokens(msg::K3215_MISSING_INSERTED_TO_COMPLETE, rhs(5), rhs(5));
  set_result(node);
}

// label_opt function_prefix FUNCTION name * char_length eos
void function_length_no_parens_action() {
  ListId prefixes = rhs_list(2);
  NodeId node = new_function(rhs_node(1), rhs_node(4), rhs_node(6), NO_LIST, NO_NODE);
  set_field(node, FLD_function_stmt_ast_span, new_span(first_prefix_token(prefixes), rhs(7)));
  apply_function_prefixes(node, prefixes);
  log_at_tokens(msg::K3215_MISSING_INSERTED_TO_COMPLETE, rhs(7), rhs(7));
  ext_at(msg::K7328_SPECIFYING_LENGTH_IN_THIS, rhs(5), right_span(rhs_node(6)));
  set_result(node);
}

// ---- EXTRINSIC prefixes ------------------------------------------------------

// extrinsic_kind -> HPF   and   extrinsic_kind -> HPF_LOCAL
void extrinsic_hpf_action() {
  NodeId node = new_ast_record(AST_EXTRINSIC_HPF);
  set_field(node, FLD_prefix_ast_token, rhs(1));
  set_result(node);
}
void extrinsic_hpf_local_action() {
  NodeId node = new_ast_record(AST_EXTRINSIC_HPF_LOCAL);
  set_field(node, FLD_prefix_ast_token, rhs(1));
  set_result(node);
}
// extrinsic_prefix -> EXTRINSIC ( extrinsic_kind rparen )
void extrinsic_prefix_action() {
  NodeId node = rhs_node(3);
  set_field(node, FLD_prefix_ast_span, new_span(rhs(1), rhs(4)));
  set_result(node);
}

// ---- Hollerith constants -----------------------------------------------------

// literal_constant -> HOLLERITH   and   data_constant -> HOLLERITH
void hollerith_action() {
  ext_at(msg::K7330_HOLLERITH_CONSTANTS_ARE_NOT, rhs(1), rhs(1));
  set_result(new_literal_node(AST_HOLLERITH_LITERAL, rhs(1), NO_NODE));
}

// ---- NUM= ----------------------------------------------------------------------

// io_spec -> NUM = variable
void num_spec_action() { set_result(new_io_spec(AST_NUM, rhs(1), rhs_node(3))); }
