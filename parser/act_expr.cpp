// Production actions of names, labels, operators, expressions, literal
// constants, array constructors and designators.
#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/nametab.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace {

// Ties one way of writing a relational operator to its dotted form. The field read holds the token
// code as it arrives, code and text are what the token is rewritten to, and kind is the kind of
// the operator node.
struct RelationalForm {
  uint16_t read;
  uint16_t code;
  const char* text;
  int32_t kind;
};
// Symbolic and dotted spellings lead to the same row values, so later code sees one code and one
// text per operator: "/=" and "<>" both become ".ne.". The dotted codes map to themselves. Each
// text must be exactly four characters, because operator_from_token interns it with that fixed
// length.
constexpr RelationalForm kRelational[] = {
    {EQ_TK, EQ_TK, ".eq.", AST_EQ_OP},           {DOUBLE_EQUAL_TK, EQ_TK, ".eq.", AST_EQ_OP},
    {NE_TK, NE_TK, ".ne.", AST_NE_OP},           {NOT_EQUAL_TK, NE_TK, ".ne.", AST_NE_OP},
    {LESS_GREATER_TK, NE_TK, ".ne.", AST_NE_OP}, {LT_TK, LT_TK, ".lt.", AST_LT_OP},
    {LESS_TK, LT_TK, ".lt.", AST_LT_OP},         {LE_TK, LE_TK, ".le.", AST_LE_OP},
    {LESS_EQUAL_TK, LE_TK, ".le.", AST_LE_OP},   {GT_TK, GT_TK, ".gt.", AST_GT_OP},
    {GREATER_TK, GT_TK, ".gt.", AST_GT_OP},      {GE_TK, GE_TK, ".ge.", AST_GE_OP},
    {GREATER_EQUAL_TK, GE_TK, ".ge.", AST_GE_OP},
};

// Handles the intrinsic operators that are not relational; operator_from_token tries kRelational
// first. Plus and minus get their binary kinds here, since the token alone does not tell how it is
// used, and unary_operation changes them later. A code not listed gives 0, which
// operator_precedence also ranks as 0.
int32_t intrinsic_operator_kind(int code) {
  switch (code) {
    case POWER_TK: return AST_POWER_OP;
    case STAR_TK: return AST_STAR_OP;
    case SLASH_TK: return AST_SLASH_OP;
    case PLUS_TK: return AST_PLUS_OP;
    case MINUS_TK: return AST_MINUS_OP;
    case CONCAT_TK: return AST_CONCAT_OP;
    case NOT_TK: return AST_NOT_OP;
    case AND_TK: return AST_AND_OP;
    case OR_TK: return AST_OR_OP;
    case EQV_TK: return AST_EQV_OP;
    case NEQV_TK: return AST_NEQV_OP;
    default: return 0;
  }
}

// A kind parameter is not standard FORTRAN 77.
void check_kind_param(TokenId token) {
  if (langlvl_77std()) log_at_tokens(msg::K7322_KIND_PARAMETERS_ARE_NOT, token, token);
}

NodeId new_span_node(TokenId left, TokenId right) { return new_span(left, right); }

}  // namespace

// A larger number binds tighter; callers compare the numbers, so their order is what matters.
// Signs rank the same whether unary or binary (8), below "**" (10) and "*" (9). Defined operators
// sit at both ends: 11 when unary, 1 when binary.
int operator_precedence(int32_t kind) {
  switch (kind) {
    case AST_DEFINED_UNARY_OP: return 11;
    case AST_POWER_OP: return 10;
    case AST_STAR_OP:
    case AST_SLASH_OP: return 9;
    case AST_PLUS_OP:
    case AST_MINUS_OP:
    case AST_UNARY_PLUS_OP:
    case AST_UNARY_MINUS_OP: return 8;
    case AST_CONCAT_OP: return 7;
    case AST_EQ_OP:
    case AST_NE_OP:
    case AST_LT_OP:
    case AST_LE_OP:
    case AST_GT_OP:
    case AST_GE_OP:
    case AST_LG_OP: return 6;
    case AST_NOT_OP: return 5;
    case AST_AND_OP: return 4;
    case AST_OR_OP: return 3;
    case AST_EQV_OP:
    case AST_NEQV_OP: return 2;
    case AST_DEFINED_BINARY_OP: return 1;
    default: return 0;
  }
}

// An operand that is itself a unary operation whose operator binds no
// tighter than the operator applied to it.
static void check_operand_precedence(NodeId op, NodeId operand) {
  // Parentheses escape the check: in a * (-b) the operand is an AST_PARENTHESIZED_EXPR. So does a
  // * -1, because unary_operation has already folded the minus into the literal.
  if (kind_of(operand) != AST_UNARY_OP) return;
  auto inner = get_field(operand, FLD_operation_ast_op);
  // Equal precedence is reported too. For a + -b the test is 8 >= 8 and for a ** -b it is 10 >= 8,
  // so both are logged; a .and. .not. b gives 4 >= 5 and passes. The message points at the inner
  // operator, and the tree is still built.
  if (operator_precedence(kind_of(op)) >= operator_precedence(kind_of(inner)))
    log_about(msg::OPERATOR_PRECEDENCE_IS_INVALID, inner);
}

// Negates a literal in place: its token, name entry and node kind all change, and no new node is
// made. The argument must be an AST_INT_LITERAL or a real literal, because whatever is not an
// integer is treated as real.
void make_negative_literal(NodeId literal) {
  auto token = get_field(literal, FLD_literal_ast_token);
  bool integer = kind_of(literal) == AST_INT_LITERAL;
  token_record(token).code = integer ? NEGATIVE_INT_TK : NEGATIVE_REAL_TK;
  // The new code is read back from the token record, so the assignment above has to come first;
  // otherwise the name would be entered under the old code.
  enter_token_name(token, token_record(token).code);
  set_kind(literal, integer ? AST_NEG_INT_LITERAL : AST_NEG_REAL_LITERAL);
}

// Builds the node for a prefix operator, or returns the operand itself when a minus stands before
// a plain number. -5 becomes one AST_NEG_INT_LITERAL, while +5 stays an AST_UNARY_OP. For - -5 the
// inner part is already a negative literal, so the outer minus wraps it in a unary node.
NodeId unary_operation(NodeId op, NodeId operand) {
  // The operator node comes with the binary kind, so it is retagged in place before its kind is
  // tested below. Other operators, such as .not., keep theirs.
  if (kind_of(op) == AST_PLUS_OP) set_kind(op, AST_UNARY_PLUS_OP);
  if (kind_of(op) == AST_MINUS_OP) set_kind(op, AST_UNARY_MINUS_OP);
  check_operand_precedence(op, operand);
  if (kind_of(op) == AST_UNARY_MINUS_OP &&
      (kind_of(operand) == AST_INT_LITERAL || kind_of(operand) == AST_REAL_LITERAL)) {
    make_negative_literal(operand);
    // The operator node is not linked into the result; the sign lives on in the literal's kind and
    // token code.
    return operand;
  }
  NodeId node = new_ast_record(AST_UNARY_OP);
  set_field(node, FLD_operation_ast_op, op);
  // A unary operation keeps its single operand in the left cell; the right one is not set here.
  set_field(node, FLD_operation_ast_left_expr, operand);
  return node;
}

NodeId binary_operation(NodeId left, NodeId op, NodeId right) {
  NodeId node = new_ast_record(AST_BINARY_OP);
  set_field(node, FLD_operation_ast_op, op);
  set_field(node, FLD_operation_ast_left_expr, left);
  set_field(node, FLD_operation_ast_right_expr, right);
  // The right operand alone is checked, since a sign may well open the left one, as in -a + b.
  check_operand_precedence(op, right);
  return node;
}

// Makes the operator node and, for a relational operator, also rewrites the token itself: "<="
// ends up with code LE_TK and text ".le.", as if the dotted form had been written.
NodeId operator_from_token(TokenId token) {
  TOKEN_RECORD& t = token_record(token);
  for (const RelationalForm& r : kRelational) {
    if (t.code != r.read) continue;
    t.code = r.code;
    t.text = intern_lexeme(r.text, 4);
    return new_operator_node(r.kind, token);
  }
  return new_operator_node(intrinsic_operator_kind(token_record(token).code), token);
}

// ---- Names and labels ----

void label_action() { set_result(new_label_node(rhs(1))); }

// The name between the slashes of a common block.
void common_block_name_action() {
  TokenId token = rhs(1);
  // The record is recoded before the name is entered, so that both carry COMMON_BLOCK_NAME_TK.
  token_record(token).code = COMMON_BLOCK_NAME_TK;
  enter_token_name(token, COMMON_BLOCK_NAME_TK);
  NodeId node = new_ast_record(AST_NAME);
  set_field(node, FLD_name_ast_token, token);
  set_result(node);
}

// ---- Operators and operations ----

void unary_operation_action() { set_result(unary_operation(rhs_node(1), rhs_node(2))); }

void binary_operation_action() {
  set_result(binary_operation(rhs_node(1), rhs_node(2), rhs_node(3)));
}

void operator_token_action() { set_result(operator_from_token(rhs(1))); }

void defined_unary_op_action() { set_result(new_operator_node(AST_DEFINED_UNARY_OP, rhs(1))); }
void defined_binary_op_action() { set_result(new_operator_node(AST_DEFINED_BINARY_OP, rhs(1))); }
void defined_operator_action() { set_result(new_operator_node(AST_DEFINED_OP, rhs(1))); }

// Logs the message but still produces an operator node, so the enclosing action has a value to
// work with.
void logical_operator_action() {
  log_at_tokens(msg::K3187_TRUE_AND_FALSE_MUST_NOT, rhs(1), rhs(1));
  defined_operator_action();
}

// ASSIGNMENT ( = ): the "=" token.
void defined_assignment_action() { set_result(new_operator_node(AST_DEFINED_ASSIGNMENT, rhs(3))); }

// ---- Primaries ----

void boz_primary_action() {
  // At most one message is logged, with the FORTRAN 77 test taking precedence. The action sets no
  // result of its own.
  if (langlvl_77std())
    log_about(msg::K7159_BINARY_OCTAL_OR_HEXADECIMAL, rhs_node(1));
  else if (langlvl_90std_or_pure())
    log_about(msg::K7339_BINARY_OCTAL_OR_HEXADECIMAL, rhs_node(1));
}

void paren_primary_action() {
  TokenId open = rhs(1), close = rhs(3);
  ListId list = rhs_list(2);
  NodeId node;
  // One expression is a parenthesized expression and two form a complex constant. Any other count
  // is reported and still built as a complex constant from the first and last elements: (a, b, c)
  // gives a as the real part and c as the imaginary part.
  if (list_length(list) == 1) {
    node = new_ast_record(AST_PARENTHESIZED_EXPR);
    set_field(node, FLD_parenthesized_expr_ast_expr, list_element(list, 0));
    set_field(node, FLD_parenthesized_expr_ast_span, new_span_node(open, close));
  } else {
    if (list_length(list) != 2) log_at_tokens(msg::INVALID_ARITHMETIC_CONSTRUCT, open, close);
    node = new_ast_record(AST_COMPLEX_LITERAL);
    set_field(node, FLD_complex_literal_ast_real_part, list_element(list, 0));
    set_field(node, FLD_complex_literal_ast_imag_part, list_element(list, list_length(list) - 1));
    set_field(node, FLD_complex_literal_ast_span, new_span_node(open, close));
  }
  set_result(node);
}

// ---- Literal constants ----

void int_literal_action() { set_result(new_literal_node(AST_INT_LITERAL, rhs(1), rhs_node(2))); }

void kind_param_int_action() {
  check_kind_param(rhs(1));
  set_result(new_literal_node(AST_INT_LITERAL, rhs(1), NO_NODE));
}

void kind_param_name_action() {
  check_kind_param(rhs(1));
  set_result(new_name_node(rhs(1)));
}

void boz_literal_action() {
  TokenId token = rhs(1);
  int code = token_record(token).code;
  // Hexadecimal is the fallback for a code that is neither binary nor octal.
  int32_t kind = code == BINARY_CONSTANT_TK  ? AST_BINARY_LITERAL
                 : code == OCTAL_CONSTANT_TK ? AST_OCTAL_LITERAL
                                             : AST_HEX_LITERAL;
  set_result(new_literal_node(kind, token, NO_NODE));
}

void real_literal_action() { set_result(new_literal_node(AST_REAL_LITERAL, rhs(1), rhs_node(2))); }

// The kind parameter stands before the text here, unlike in the numeric and logical literals, so
// the token is symbol 2 and the kind symbol 1.
void char_literal_action() { set_result(new_literal_node(AST_CHAR_LITERAL, rhs(2), rhs_node(1))); }

void logical_literal_action() {
  TokenId token = rhs(1);
  int32_t kind =
      token_record(token).code == TRUE_TK ? AST_TRUE_LOGICAL_LITERAL : AST_FALSE_LOGICAL_LITERAL;
  set_result(new_literal_node(kind, token, rhs_node(2)));
}

// A sign before a literal of a DATA value: the sign's value is 0 for a
// plus and the token for a minus; a minus makes the literal negative.
void signed_int_literal_action() {
  NodeId literal = rhs_node(2);
  if (rhs(1)) make_negative_literal(literal);
  set_result(literal);
}
// Can share the integer action because make_negative_literal picks the integer or real form from
// the literal's kind.
void signed_real_literal_action() { signed_int_literal_action(); }

void complex_literal_action() {
  NodeId node = new_ast_record(AST_COMPLEX_LITERAL);
  set_field(node, FLD_complex_literal_ast_real_part, rhs_node(2));
  set_field(node, FLD_complex_literal_ast_imag_part, rhs_node(4));
  set_field(node, FLD_complex_literal_ast_span, new_span_node(rhs(1), rhs(5)));
  set_result(node);
}

// 'text'(range): the range's span covers the parentheses.
void constant_substring_action() {
  NodeId constant = rhs_node(1), range = rhs_node(3);
  TokenId close = rhs(4);
  // The range already has a span node, running over its own parts, so its two tokens are
  // overwritten rather than a new span made.
  auto range_span = get_field(range, FLD_subscript_triplet_ast_span);
  set_field(range_span, FLD_span_ast_left_token, rhs(2));
  set_field(range_span, FLD_span_ast_right_token, close);
  NodeId node = new_ast_record(AST_SUBSTRING);
  set_field(node, FLD_substring_ast_parent_string, constant);
  set_field(node, FLD_substring_ast_substring_pair, range);
  set_field(node, FLD_substring_ast_span, new_span_node(left_span(constant), close));
  set_result(node);
}

// ---- Array constructors and implied DOs ----

void array_constructor_action() {
  NodeId node = new_ast_record(AST_ARRAY_CONSTRUCTOR);
  set_field(node, FLD_array_constructor_ast_object_or_value_list, rhs_list(2));
  set_field(node, FLD_array_constructor_ast_span, new_span_node(rhs(1), rhs(3)));
  if (langlvl_77std()) log_about(msg::K7302_ARRAY_CONSTRUCTORS_ARE_NOT, node);
  set_result(node);
}

void implied_do_control_action() {
  NodeId node = new_ast_record(AST_IMPLIED_DO);
  set_field(node, FLD_implied_do_ast_name, rhs_node(1));
  set_field(node, FLD_implied_do_ast_start_expr, rhs_node(3));
  set_field(node, FLD_implied_do_ast_end_expr, rhs_node(5));
  set_field(node, FLD_implied_do_ast_step_expr, rhs_node(6));
  // The parentheses lie outside this rule, so the span starts without tokens. implied_do_action
  // fills it in and needs the span node to exist.
  set_field(node, FLD_implied_do_ast_span, new_span_node(NO_TOKEN, NO_TOKEN));
  set_result(node);
}

// Completes the node that implied_do_control_action made instead of creating another: it adds the
// object list and sets the span to the outer parentheses.
void implied_do_action() {
  NodeId node = rhs_node(4);
  set_field(node, FLD_implied_do_ast_object_or_value_list, rhs_list(2));
  auto span = get_field(node, FLD_implied_do_ast_span);
  set_field(span, FLD_span_ast_left_token, rhs(1));
  set_field(span, FLD_span_ast_right_token, rhs(5));
  set_result(node);
}

// ---- Designators ----

void data_ref_action() {
  NodeId node = new_ast_record(AST_DATA_REF);
  set_field(node, FLD_data_ref_ast_reference, rhs_node(1));
  set_field(node, FLD_data_ref_ast_part_ref, rhs_node(3));
  set_result(node);
}

// The span covers the parentheses and not the name.
static NodeId new_subscripted_ref(NodeId name, ListId list, TokenId open, TokenId close) {
  NodeId node = new_ast_record(AST_SUBSCRIPTED_REF);
  set_field(node, FLD_subscripted_ref_ast_name, name);
  set_field(node, FLD_subscripted_ref_ast_section_subscript_list, list);
  set_field(node, FLD_subscripted_ref_ast_span, new_span_node(open, close));
  return node;
}

void empty_subscripts_action() {
  // An empty pair of parentheses gets a list with no elements rather than no list, which keeps f()
  // distinct from a plain name.
  set_result(new_subscripted_ref(rhs_node(1), new_list_head(), rhs(2), rhs(3)));
}

void subscripted_ref_action() {
  set_result(new_subscripted_ref(rhs_node(1), rhs_list(3), rhs(2), rhs(4)));
}

// For a(i)(2:3), symbols 1 to 4 form the inner reference a(i) and symbols 5 to 7 the range. The
// substring's span covers the second pair of parentheses only, whereas constant_substring_action
// starts its span at the constant.
void subscripted_substring_action() {
  NodeId ref = new_subscripted_ref(rhs_node(1), rhs_list(3), rhs(2), rhs(4));
  NodeId node = new_ast_record(AST_SUBSTRING);
  set_field(node, FLD_substring_ast_parent_string, ref);
  set_field(node, FLD_substring_ast_substring_pair, rhs_node(6));
  set_field(node, FLD_substring_ast_span, new_span_node(rhs(5), rhs(7)));
  set_result(node);
}

void keyword_arg_action() {
  NodeId node = new_ast_record(AST_KEYWORD);
  set_field(node, FLD_keyword_arg_spec_ast_name, rhs_node(1));
  set_field(node, FLD_keyword_arg_spec_ast_actual_arg, rhs_node(3));
  set_result(node);
}

static NodeId new_triplet(NodeId lower, NodeId upper, NodeId stride, TokenId left, TokenId right) {
  NodeId node = new_ast_record(AST_SUBSCRIPT_TRIPLET);
  set_field(node, FLD_subscript_triplet_ast_lbound_expr, lower);
  set_field(node, FLD_subscript_triplet_ast_ubound_expr, upper);
  set_field(node, FLD_subscript_triplet_ast_stride_expr, stride);
  set_field(node, FLD_subscript_triplet_ast_span, new_span_node(left, right));
  return node;
}

// lower : upper : stride, each part optional.
void triplet_action() {
  NodeId lower = rhs_node(1), upper = rhs_node(3), stride = rhs_node(4);
  TokenId colon = rhs(2);
  // An absent part has no span to ask for, so the colon stands in. For 2:n the span runs from 2 to
  // n, for 2: it ends at the colon, and for a lone colon both ends are that token.
  TokenId left = lower ? left_span(lower) : colon;
  TokenId right = stride ? right_span(stride) : upper ? right_span(upper) : colon;
  set_result(new_triplet(lower, upper, stride, left, right));
}

// lower :: stride
void double_colon_triplet_action() {
  NodeId lower = rhs_node(1), stride = rhs_node(3);
  TokenId left = lower ? left_span(lower) : rhs(2);
  // The stride is required in this form, so its span is read without a test. The upper bound is
  // always absent, and ::2 starts at the double colon.
  set_result(new_triplet(lower, NO_NODE, stride, left, right_span(stride)));
}

// A single expression where a substring range must stand.
void substring_expr_action() {
  NodeId expr = rhs_node(1);
  // The expression is taken as the upper bound, so s(3) is reported but yields the same bounds as
  // s(:3), and the substring can still be built.
  NodeId node = new_triplet(NO_NODE, expr, NO_NODE, left_span(expr), right_span(expr));
  log_about(msg::INVALID_SUBSTRING_RANGE, expr);
  set_result(node);
}

void variable_action() { set_result(normalize_structure_ref(rhs_node(1))); }

// ---- Array specifications ----

// A list of shape specifications.
void array_spec_action() {
  NodeId node = new_ast_record(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC);
  set_field(node, FLD_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list, rhs_list(1));
  // No parentheses are known yet, so the span is left without tokens for the action that sees
  // them, such as paren_array_spec_action.
  set_field(node, FLD_explicit_assumed_or_deferred_shape_spec_ast_span,
            new_span_node(NO_TOKEN, NO_TOKEN));
  set_result(node);
}

// ( array specification ): the specification's span covers the parentheses.
void paren_array_spec_action() {
  NodeId spec = rhs_node(2);
  // Cell 2 of the specification holds the span node that array_spec_action created; it is updated
  // in place and the same specification is passed on.
  NodeId span = node_at(spec, 2);
  set_field(span, FLD_span_ast_left_token, rhs(1));
  set_field(span, FLD_span_ast_right_token, rhs(3));
  set_result(spec);
}
