// Actions of the type declaration statements, type specifiers, attribute
// specifications, entity declarations, array specifications and
// derived-type definitions (parser/grammar/20_declarations.grm).
#include "parser/act_decl.h"

#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

using namespace declact;

// ---------------------------------------------------------------------------
// Helpers shared by the declaration areas.

namespace declact {

// Turns an omitted list into a fresh empty head, so the attribute cell of a declaration holds a
// list even when no attribute was written. A list that was given is passed through, not copied.
ListId list_or_empty(ListId list) { return list ? list : new_list_head(); }

// Rewrites both ends of the span node that the cell already refers to; it makes no new span, so
// the node must have been built with one. Array specifications use this because their parentheses
// belong to the enclosing production, whose tokens are known only later.
void set_span_tokens(NodeId node, int span_cell, TokenId first, TokenId last) {
  NodeId span = node_at(node, span_cell);
  set_field(span, FLD_span_ast_left_token, first);
  set_field(span, FLD_span_ast_right_token, last);
}

}  // namespace declact

namespace {

// The cells of the attribute list, the entity list and the span of a type
// declaration statement, found by its kind.
struct DeclCells {
  // These are field descriptors, not values: they tell get_field and set_field where a given
  // statement layout keeps each item, so one routine can complete statements of different layouts.
  AstField<ListId> attrs, entities;
  AstField<NodeId> span;
};
// DOUBLE PRECISION, DOUBLE COMPLEX and BYTE share one layout. INTEGER, REAL, COMPLEX and LOGICAL
// take the default case, and so does a kind that is not listed, without a message. A new
// declaration kind whose cells lie elsewhere therefore needs its own case, or complete_decl writes
// into the wrong cells.
DeclCells decl_cells(int32_t kind) {
  switch (kind) {
    case AST_CHARACTER_STMT:
      return {FLD_character_stmt_ast_attr_spec_list, FLD_character_stmt_ast_entity_decl_list,
              FLD_character_stmt_ast_span};
    case AST_DOUBLEPRECISION_STMT:
    case AST_DOUBLECOMPLEX_STMT:
    case AST_BYTE_STMT:
      return {FLD_doubleprecision_stmt_ast_attr_spec_list,
              FLD_doubleprecision_stmt_ast_entity_decl_list, FLD_doubleprecision_stmt_ast_span};
    case AST_TYPE_STMT:
      return {FLD_type_stmt_ast_attr_spec_list, FLD_type_stmt_ast_entity_decl_list,
              FLD_type_stmt_ast_span};
    default:
      return {FLD_intrinsic_declaration_stmt_ast_attr_spec_list,
              FLD_intrinsic_declaration_stmt_ast_entity_decl_list,
              FLD_intrinsic_declaration_stmt_ast_span};
  }
}

// Fills in what the statement production knows of the node that the type
// specifier made: label, lists and the span's right end.
void complete_decl(NodeId node, NodeId label, ListId attrs, ListId entities, TokenId last) {
  // The cells are chosen by the node's present kind, so the type specifier must have stored the
  // final kind before this runs. It must also have made the span with its left end, as only the
  // right end is moved here, from the end of the specifier to the last token of the statement. The
  // entity list is stored as it comes, without the empty-list substitute that the attributes get.
  DeclCells c = decl_cells(kind_of(node));
  set_stmt_label(node, label);
  set_field(node, c.attrs, list_or_empty(attrs));
  set_field(node, c.entities, entities);
  set_field(get_field(node, c.span), FLD_span_ast_right_token, last);
}

// The language-level checks of a statement with "::": the "::" itself, then
// the attributes, if any.
void check_colon_form(TokenId colon, ListId attrs) {
  // Nothing is reported outside the 77std language level. Within it, "INTEGER :: I" gives one
  // message, at the "::", while "INTEGER, SAVE, TARGET :: I" gives a second one reaching from SAVE
  // to TARGET.
  if (!langlvl_77std()) return;
  log_at_tokens(msg::K7303_USE_OF_TO_SEPARATE_OBJECTS, colon, colon);
  // Must precede the lookups below, which take the elements of the first and last links and so
  // need at least one attribute.
  if (list_length(attrs) == 0) return;
  NodeId first = link_element(list_first_link(attrs));
  NodeId last = link_element(list_last_link(attrs));
  log_at_tokens(msg::K7304_ATTRIBUTES_ON_A_TYPE, stmt_left_token(first), stmt_right_token(last));
}

// A new CHARACTER_STMT of the *len forms.
NodeId new_char_star_stmt(NodeId label, NodeId length, ListId attrs, ListId entities, TokenId first,
                          TokenId last) {
  // The *len forms have no type specifier node to complete, so the whole statement is built in one
  // step with both span ends known. The length goes into the same cell that char_selector fills
  // for the parenthesized forms, and the kind expression cell is not set.
  NodeId node = new_statement_node(AST_CHARACTER_STMT, label, first, last);
  set_field(node, FLD_character_stmt_ast_length_selector, length);
  set_field(node, FLD_character_stmt_ast_attr_spec_list, list_or_empty(attrs));
  set_field(node, FLD_character_stmt_ast_entity_decl_list, entities);
  return node;
}

// T1: the kind selector's node, or a new node, becomes the statement.
void intrinsic_type_spec(int32_t kind) {
  // $1 is the type keyword and $2 the optional kind selector. For "REAL(8)" kind_selector_action
  // has already made a node holding the 8 and a span that ends at ")" but has no left end. That
  // node is reused: the left end becomes the REAL token and the kind becomes AST_REAL_STMT. A
  // plain "REAL" gets a new node with a one-token span.
  NodeId node = rhs_node(2);
  if (!node) {
    node = new_ast_record(kind);
    set_field(node, FLD_intrinsic_declaration_stmt_ast_span, new_span(rhs(1), rhs(1)));
  } else {
    set_field(get_field(node, FLD_intrinsic_declaration_stmt_ast_span), FLD_span_ast_left_token,
              rhs(1));
  }
  // Cell 0 holds the node kind. Overwriting it is needed for a reused selector node, which arrives
  // as AST_INTEGER_STMT whatever the keyword was; it works because the four intrinsic kinds keep
  // one layout. For a new node it stores the same value again.
  cell(node, 0) = kind;
  set_result(node);
}

// C1: a CHARACTER_STMT made by a selector; the left end of its span is
// filled in by the type specifier.
void char_selector(NodeId kind_expr, NodeId length, TokenId close) {
  // The node is already the future statement, not a separate selector. Its span stays without a
  // left end until character_type_spec_action supplies the CHARACTER token, so the message below
  // takes its range from $1 and the closing token instead of from the span.
  NodeId node = new_ast_record(AST_CHARACTER_STMT);
  set_field(node, FLD_character_stmt_ast_expr, kind_expr);
  set_field(node, FLD_character_stmt_ast_length_selector, length);
  set_field(node, FLD_character_stmt_ast_span, new_span(NO_TOKEN, close));
  if (langlvl_77std()) log_at_tokens(msg::K7306_KIND_OR_LENGTH_SELECTOR_IS, rhs(1), close);
  set_result(node);
}

// The span runs from $1 to the given token: the keyword alone for a one-word attribute, or up to
// ")" for INTENT(IN).
void attr(int32_t kind, TokenId last) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_attr_spec_ast_span, new_span(rhs(1), last));
  set_result(node);
}

// The span cell of both array specification wrappers.
constexpr int kShapeSpan = AF_explicit_assumed_or_deferred_shape_spec_ast_span;
// entity_with_shape and attr_dimension_action write through kShapeSpan without looking at which of
// the two wrappers they hold. If the span cells differed, one wrapper would have another cell
// overwritten.
static_assert(kShapeSpan == AF_assumed_size_spec_ast_span, "array specifications keep one layout");

// Z: the assumed-size dimension "*" with its lower bound, last in the list.
void assumed_size(ListId list, NodeId lower, TokenId star) {
  // The star node in the upper-bound cell is what tells "*" from an omitted upper bound, which is
  // NO_NODE. For "10, 2:*" the list arrives with the dimension 10, and a shape with lower bound 2
  // and the star as upper bound is appended. The span of the wrapper gets its parentheses later,
  // from the entity or the DIMENSION attribute.
  NodeId star_node = new_ast_record(AST_STAR);
  set_field(star_node, FLD_star_ast_token, star);
  NodeId shape = new_ast_record(AST_SHAPE_SPEC);
  set_field(shape, FLD_shape_spec_ast_lower_expr, lower);
  set_field(shape, FLD_shape_spec_ast_upper_expr, star_node);
  set_result(new_assumed_size_spec(list_append(list, shape)));
}

// A new ENTITY_DECL.
NodeId new_entity(NodeId name, NodeId array_spec, NodeId length_ext, NodeId length, NodeId init,
                  TokenId first, TokenId last) {
  // The value list starts as an empty head, not as a null cell. length_ext is set only for a
  // length written before the array specification, while length is the one that takes effect,
  // wherever it stood.
  NodeId node = new_ast_record(AST_ENTITY_DECL);
  set_field(node, FLD_entity_decl_ast_name, name);
  set_field(node, FLD_entity_decl_ast_array_spec, array_spec);
  set_field(node, FLD_entity_decl_ast_length_ext, length_ext);
  set_field(node, FLD_entity_decl_ast_length_selector, length);
  set_field(node, FLD_entity_decl_ast_expr, init);
  set_field(node, FLD_entity_decl_ast_data_stmt_value_list, new_list_head());
  set_field(node, FLD_entity_decl_ast_span, new_span(first, last));
  return node;
}

// An entity or component with an array specification: $1 name, $2 length,
// $3 "(", $4 array specification, $5 ")", $6 length, init.
NodeId entity_with_shape(NodeId init) {
  // The length may stand on either side of the shape. In "A*4(10)*8" both are present: the message
  // points at the 8, and the 4 is kept. In "A(10)*8" the length is 8 and length_ext stays null.
  NodeId shape = rhs_node(4);
  set_span_tokens(shape, kShapeSpan, rhs(3), rhs(5));
  TokenId left = left_span(rhs_node(1));
  // Picks the rightmost part that was written: the initializer, else the trailing length, else the
  // ")". A trailing length that was rejected as a duplicate still counts towards the span.
  TokenId right = init ? right_token(init) : rhs_node(6) ? right_token(rhs_node(6)) : rhs(5);
  if (rhs_node(2) && rhs_node(6)) log_about(msg::LENGTH_WAS_ALREADY_SPECIFIED, rhs_node(6));
  NodeId length = rhs_node(2) ? rhs_node(2) : rhs_node(6);
  return new_entity(rhs_node(1), shape, rhs_node(2), length, init, left, right);
}

// An entity or component without one: $1 name, $2 length, init.
NodeId entity_without_shape(NodeId init) {
  // With no initializer and no length the entity ends where its name begins, giving a one-token
  // span. A length given here goes into the length cell only; length_ext stays null because there
  // is no shape for it to precede.
  TokenId left = left_span(rhs_node(1));
  TokenId right = init ? right_token(init) : rhs_node(2) ? right_token(rhs_node(2)) : left;
  return new_entity(rhs_node(1), NO_NODE, NO_NODE, rhs_node(2), init, left, right);
}

NodeId new_type_def(int32_t kind, NodeId name, TokenId last) {
  // $1 is the label and $2 the first token in the TYPE statement rules that call this. The
  // position of the name and of the last token varies with the form, so callers pass those two.
  NodeId node = new_statement_node(kind, rhs_node(1), rhs(2), last);
  set_field(node, FLD_derived_type_stmt_ast_name, name);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------
// Type declaration statements.

void type_decl_stmt_action() {  // 289
  // The specifier node in $2 becomes the statement itself. The forms without "::" send their
  // entities through check_entity_initializers; those with "::" go to check_colon_form instead.
  NodeId node = rhs_node(2);
  complete_decl(node, rhs_node(1), NO_LIST, rhs_list(3), rhs(4));
  check_entity_initializers(rhs_list(3));
  set_result(node);
}

void type_decl_colon_stmt_action() {  // 290
  // $3 is the attribute list, $4 the "::" and $5 the entities. The raw $3 is handed to the check,
  // which treats a list of length zero as no attributes.
  NodeId node = rhs_node(2);
  complete_decl(node, rhs_node(1), rhs_list(3), rhs_list(5), rhs(6));
  check_colon_form(rhs(4), rhs_list(3));
  set_result(node);
}

void char_star_stmt_action() {  // 291
  // $4 is the length after the asterisk, $5 the entities and $6 the end of the statement.
  NodeId node = new_char_star_stmt(rhs_node(1), rhs_node(4), NO_LIST, rhs_list(5), rhs(2), rhs(6));
  check_entity_initializers(rhs_list(5));
  set_result(node);
}

void char_star_colon_stmt_action() {  // 292
  NodeId node =
      new_char_star_stmt(rhs_node(1), rhs_node(4), rhs_list(5), rhs_list(7), rhs(2), rhs(8));
  check_colon_form(rhs(6), rhs_list(5));
  set_result(node);
}

void char_star_comma_stmt_action() {  // 293
  // One more symbol stands between the length and the entities than in the plain form, so the
  // entities are $6 and the last token $7.
  NodeId node = new_char_star_stmt(rhs_node(1), rhs_node(4), NO_LIST, rhs_list(6), rhs(2), rhs(7));
  check_entity_initializers(rhs_list(6));
  set_result(node);
}

// Type specifiers.
void integer_type_spec_action() { intrinsic_type_spec(AST_INTEGER_STMT); }
void real_type_spec_action() { intrinsic_type_spec(AST_REAL_STMT); }
void complex_type_spec_action() { intrinsic_type_spec(AST_COMPLEX_STMT); }
void logical_type_spec_action() { intrinsic_type_spec(AST_LOGICAL_STMT); }

void double_precision_type_spec_action() {  // 296
  NodeId node = new_ast_record(AST_DOUBLEPRECISION_STMT);
  set_field(node, FLD_doubleprecision_stmt_ast_span, new_span(rhs(1), rhs(1)));
  set_result(node);
}

void character_type_spec_action() {  // 298
  // "CHARACTER(LEN=10)" arrives with a node from char_selector that lacks only the left end of its
  // span. A bare CHARACTER gets a new node whose length and kind cells are left unset, and whose
  // span covers the keyword until complete_decl extends it.
  NodeId node = rhs_node(2);
  if (!node) {
    node = new_ast_record(AST_CHARACTER_STMT);
    set_field(node, FLD_character_stmt_ast_span, new_span(rhs(1), rhs(1)));
  } else {
    set_field(get_field(node, FLD_character_stmt_ast_span), FLD_span_ast_left_token, rhs(1));
  }
  set_result(node);
}

void derived_type_spec_action() {  // 300
  NodeId node = new_ast_record(AST_TYPE_STMT);
  set_field(node, FLD_type_stmt_ast_name, rhs_node(3));
  set_field(node, FLD_type_stmt_ast_span, new_span(rhs(1), rhs(4)));
  if (langlvl_77std()) log_at_tokens(msg::K7320_DERIVED_TYPES_ARE_NOT, rhs(1), rhs(4));
  set_result(node);
}

// Selectors.
void kind_selector_action() {  // 319
  // AST_INTEGER_STMT is a provisional kind, replaced by intrinsic_type_spec once the keyword is
  // known. The missing left end of the span is filled in there too, so this node must not be used
  // as a statement before that.
  NodeId node = new_ast_record(AST_INTEGER_STMT);
  set_field(node, FLD_intrinsic_declaration_stmt_ast_expr, rhs_node(3));
  set_field(node, FLD_intrinsic_declaration_stmt_ast_span, new_span(NO_TOKEN, rhs(4)));
  if (langlvl_77std()) log_at_tokens(msg::K7306_KIND_OR_LENGTH_SELECTOR_IS, rhs(1), rhs(4));
  set_result(node);
}

// The arguments are kind, length and closing token, whatever order the source uses. In "(LEN=4,
// KIND=1)" the 4 is $4, the 1 is $8 and the ")" is $9, so the call passes $8 first. The two forms
// without a kind pass NO_NODE for it.
void char_selector_len_kind_action() { char_selector(rhs_node(8), rhs_node(4), rhs(9)); }     // 321
void char_selector_len_then_kind_action() { char_selector(rhs_node(5), rhs_node(2), rhs(6)); }  // 322
void char_selector_kind_len_action() { char_selector(rhs_node(4), rhs_node(5), rhs(6)); }     // 323
void length_selector_action() { char_selector(NO_NODE, rhs_node(2), rhs(3)); }                // 324
void length_selector_len_action() { char_selector(NO_NODE, rhs_node(4), rhs(5)); }            // 325

void char_length_paren_action() {  // 326
  // The parentheses are kept as a node of their own, so the span of the length covers $1 to $3 and
  // not just the expression inside.
  NodeId node = new_ast_record(AST_PARENTHESIZED_EXPR);
  set_field(node, FLD_parenthesized_expr_ast_expr, rhs_node(2));
  set_field(node, FLD_parenthesized_expr_ast_span, new_span(rhs(1), rhs(3)));
  set_result(node);
}

void char_length_literal_action() {  // 327
  // Changes the literal in place and sets no new result. For "CHARACTER*4_2" the kind parameter is
  // reported and then removed, so the node goes on as a plain 4.
  NodeId literal = rhs_node(1);
  auto kind_param = get_field(literal, FLD_literal_ast_kind_param);
  if (kind_param) {
    TokenId token = right_span(kind_param);
    log_at_tokens(msg::K3192_WHEN_A_CHAR_LENGTH_IS, token, token);
    set_field(literal, FLD_literal_ast_kind_param, NO_NODE);
  }
}

void star_node_action() {  // 329
  NodeId node = new_ast_record(AST_STAR);
  set_field(node, FLD_star_ast_token, rhs(1));
  set_result(node);
}

// ---------------------------------------------------------------------------
// Attribute specifications.

void attr_parameter_action() { attr(AST_PARAMETER, rhs(1)); }
void attr_public_action() { attr(AST_PUBLIC, rhs(1)); }
void attr_private_action() { attr(AST_PRIVATE, rhs(1)); }
void attr_allocatable_action() { attr(AST_ALLOCATABLE, rhs(1)); }
void attr_external_action() { attr(AST_EXTERNAL, rhs(1)); }
void attr_intrinsic_action() { attr(AST_INTRINSIC, rhs(1)); }
void attr_optional_action() { attr(AST_OPTIONAL, rhs(1)); }
void attr_pointer_action() { attr(AST_POINTER, rhs(1)); }
void attr_save_action() { attr(AST_SAVE, rhs(1)); }
void attr_target_action() { attr(AST_TARGET, rhs(1)); }
// The INTENT forms end at their fourth symbol, the ")", and the direction is recorded in the node
// kind alone.
void attr_in_intent_action() { attr(AST_IN_INTENT, rhs(4)); }
void attr_out_intent_action() { attr(AST_OUT_INTENT, rhs(4)); }
void attr_inout_intent_action() { attr(AST_INOUT_INTENT, rhs(4)); }

void attr_dimension_action() {  // 307, 280
  // Two spans are set: that of the shape covers "(" to ")", while that of the attribute starts at
  // the keyword $1. The shape span must already exist, as set_span_tokens only changes its ends.
  NodeId shape = rhs_node(3);
  set_span_tokens(shape, kShapeSpan, rhs(2), rhs(4));
  NodeId node = new_ast_record(AST_DIMENSION);
  set_field(node, FLD_attr_spec_ast_array_spec, shape);
  set_field(node, FLD_attr_spec_ast_span, new_span(rhs(1), rhs(4)));
  set_result(node);
}

// ---------------------------------------------------------------------------
// Entity declarations.

void entity_decl_array_action() {  // 317
  // The initializer is read here and passed down because $7 exists in this production only; the
  // component rule that shares entity_with_shape has no such symbol.
  NodeId init = rhs_node(7);
  NodeId node = entity_with_shape(init);
  if (langlvl_77std() && init) log_about(msg::K7324_INITIALIZING_AN_OBJECT_IN_THIS, init);
  set_result(node);
}

void entity_decl_action() {  // 318
  NodeId init = rhs_node(3);
  NodeId node = entity_without_shape(init);
  if (langlvl_77std() && init) log_about(msg::K7324_INITIALIZING_AN_OBJECT_IN_THIS, init);
  set_result(node);
}

// ---------------------------------------------------------------------------
// Array specifications.

namespace {
void shape_spec(NodeId lower, NodeId upper) {
  NodeId node = new_ast_record(AST_SHAPE_SPEC);
  set_field(node, FLD_shape_spec_ast_lower_expr, lower);
  set_field(node, FLD_shape_spec_ast_upper_expr, upper);
  set_result(node);
}
}  // namespace

// The four forms differ just in which bounds are null: "2:5" stores 2 and 5, "5" stores no lower
// bound and 5, "2:" stores 2 and no upper bound, and ":" stores neither. Later code has to tell
// them apart by these null cells.
void shape_spec_bounds_action() { shape_spec(rhs_node(1), rhs_node(3)); }  // 338
void shape_spec_upper_action() { shape_spec(NO_NODE, rhs_node(1)); }       // 339
void shape_spec_lower_action() { shape_spec(rhs_node(1), NO_NODE); }       // 342
void shape_spec_colon_action() { shape_spec(NO_NODE, NO_NODE); }           // 343

// The four forms are "*", "10, *", "2:*" and "10, 2:*". In the last, the list is $1, the lower
// bound $3 and the star $5.
void assumed_size_star_action() { assumed_size(NO_LIST, NO_NODE, rhs(1)); }            // 344
void assumed_size_list_star_action() { assumed_size(rhs_list(1), NO_NODE, rhs(3)); }   // 345
void assumed_size_lower_star_action() { assumed_size(NO_LIST, rhs_node(1), rhs(3)); }  // 346
void assumed_size_list_lower_star_action() {
  assumed_size(rhs_list(1), rhs_node(3), rhs(5));
}  // 347

// ---------------------------------------------------------------------------
// Derived-type definitions.

void type_def_stmt_action() { set_result(new_type_def(AST_TYPE_DEF, rhs_node(3), rhs(4))); }  // 268
void type_def_colon_stmt_action() { set_result(new_type_def(AST_TYPE_DEF, rhs_node(4), rhs(5))); }
// The access is carried by the node kind, not by a field, so code looking for a type definition
// has to accept AST_TYPE_DEF, AST_PRIVATE_TYPE and AST_PUBLIC_TYPE.
void private_type_def_stmt_action() { set_result(new_type_def(AST_PRIVATE_TYPE, rhs_node(6), rhs(7))); }
void public_type_def_stmt_action() { set_result(new_type_def(AST_PUBLIC_TYPE, rhs_node(6), rhs(7))); }

void private_type_stmt_action() {  // 266
  set_result(new_statement_node(AST_PRIVATE_TYPE_STMT, rhs_node(1), rhs(2), rhs(3)));
}
void sequence_type_stmt_action() {  // 267
  set_result(new_statement_node(AST_SEQUENCE_TYPE_STMT, rhs_node(1), rhs(2), rhs(3)));
}

void end_type_stmt_action() {  // 272
  NodeId node = new_statement_node(AST_END_TYPE_STMT, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_end_stmt_ast_name, rhs_node(3));
  set_result(node);
}

void derived_type_def_action() {  // 265
  NodeId type_stmt = rhs_node(1);
  ListId specs = rhs_list(2);
  ListId components = rhs_list(3);
  // Error recovery may stand a marker token in place of END TYPE (its value
  // is then a token index, not a node); the definition then ends where its
  // TYPE statement ends.
  NodeId end = rhs_node(4).index() < ast_next_cell && kind_of(rhs_node(4)) == AST_END_TYPE_STMT
                   ? rhs_node(4)
                   : NO_NODE;
  TokenId left = stmt_left_token(type_stmt);
  TokenId right = end ? stmt_right_token(end) : stmt_right_token(type_stmt);

  NodeId def = new_ast_record(AST_DERIVED_TYPE_DEF);
  set_field(def, FLD_derived_type_def_ast_derived_type_stmt, type_stmt);
  set_field(def, FLD_derived_type_def_ast_type_declaration_stmt_list, components);
  // The head is stored in the definition while empty and filled through the same handle below, in
  // the order PRIVATE and SEQUENCE statements, components, END TYPE.
  ListId labels = new_list_head();
  set_field(def, FLD_derived_type_def_ast_unit_label_list, labels);
  set_field(def, FLD_derived_type_def_ast_end_stmt, end);
  set_field(def, FLD_derived_type_def_ast_span, new_span(left, right));

  // A definition without components is reported but still built, so the code below must cope with
  // an empty component list.
  if (list_length(components) == 0) log_at_tokens(msg::MISSING_COMPONENT_DEFINITIONS, left, right);

  for (LinkId link = list_first_link(specs); link; link = link_next(link)) {
    NodeId s = link_element(link);
    // Any specification that is not a PRIVATE statement is taken as SEQUENCE, so a further kind in
    // this list would need its own branch.
    bool is_private = kind_of(s) == AST_PRIVATE_TYPE_STMT;
    int field = is_private ? AF_derived_type_def_ast_private_type_stmt
                           : AF_derived_type_def_ast_sequence_type_stmt;
    // The first statement of each sort wins. With PRIVATE, SEQUENCE, PRIVATE the third is reported
    // and skipped: it neither replaces the first nor adds an entry to the label list. The test
    // relies on a new record having null in these cells.
    if (node_at(def, field)) {
      log_at_tokens_insert(msg::K3189_MUST_NOT_APPEAR_MORE_THAN, stmt_left_token(s), stmt_right_token(s),
                           is_private ? "PRIVATE" : "SEQUENCE");
      continue;
    }
    set_field(def, field, s);
    list_append_first_field(labels, s);
  }
  for (LinkId link = list_first_link(components); link; link = link_next(link))
    list_append_first_field(labels, link_element(link));
  if (end) {
    list_append_first_field(labels, end);
    // The name after END TYPE is optional and is compared only when present. The comparison uses
    // the name index of the tokens, not the tokens themselves, since the two occurrences are
    // different tokens. A mismatch is reported at the END TYPE name and leaves the definition as
    // it is.
    auto end_name = get_field(end, FLD_end_stmt_ast_name);
    auto type_name = get_field(type_stmt, FLD_derived_type_stmt_ast_name);
    if (end_name) {
      auto end_token = get_field(end_name, FLD_name_ast_token);
      auto type_token = get_field(type_name, FLD_name_ast_token);
      if (token_name_index(end_token) != token_name_index(type_token))
        log_at_tokens(msg::K3190_THIS_TYPE_NAME_MUST_BE, end_token, end_token);
    }
  }
  if (langlvl_77std()) log_about(msg::K7320_DERIVED_TYPES_ARE_NOT, def);
  set_result(def);
}

void component_def_stmt_action() {  // 275
  // Components are completed like ordinary declarations but without check_colon_form or
  // check_entity_initializers. At the 77std level derived_type_def_action reports the definition
  // as a whole.
  NodeId node = rhs_node(2);
  complete_decl(node, rhs_node(1), rhs_list(3), rhs_list(4), rhs(5));
  set_result(node);
}

void component_char_star_action() {  // 276
  set_result(new_char_star_stmt(rhs_node(1), rhs_node(4), NO_LIST, rhs_list(5), rhs(2), rhs(6)));
}
void component_char_star_colon_action() {  // 277
  set_result(new_char_star_stmt(rhs_node(1), rhs_node(4), NO_LIST, rhs_list(6), rhs(2), rhs(7)));
}
void component_char_star_attr_action() {  // 278
  // $6 holds the attributes, $8 the components and $9 the last token. Of the three *len component
  // forms this is the one that passes an attribute list; the others get an empty one.
  set_result(
      new_char_star_stmt(rhs_node(1), rhs_node(4), rhs_list(6), rhs_list(8), rhs(2), rhs(9)));
}

// Components share the entity builders but pass no initializer, so their span ends at the length,
// the ")" or the name.
void component_decl_array_action() { set_result(entity_with_shape(NO_NODE)); }  // 283
void component_decl_action() { set_result(entity_without_shape(NO_NODE)); }     // 284
