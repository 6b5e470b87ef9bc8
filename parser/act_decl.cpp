// Actions of the type declaration statements, type specifiers, attribute
// specifications, entity declarations, array specifications and
// derived-type definitions (parser/grammar/20_declarations.grm).
#include "parser/act_decl.h"

#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

using namespace declact;

// ---------------------------------------------------------------------------
// Helpers shared by the declaration areas.

namespace declact {

uint32_t list_or_empty(uint32_t list) { return list != 0 ? list : new_list_head(); }

void set_span_tokens(uint32_t node, int span_cell, int32_t first, int32_t last) {
  uint32_t span = node_at(node, span_cell);
  cell(span, AF_span_ast_left_token) = first;
  cell(span, AF_span_ast_right_token) = last;
}

}  // namespace declact

namespace {

// The cells of the attribute list, the entity list and the span of a type
// declaration statement, found by its kind.
struct DeclCells {
  int attrs, entities, span;
};
DeclCells decl_cells(int32_t kind) {
  switch (kind) {
    case AST_CHARACTER_STMT:
      return {AF_character_stmt_ast_attr_spec_list, AF_character_stmt_ast_entity_decl_list,
              AF_character_stmt_ast_span};
    case AST_DOUBLEPRECISION_STMT:
    case AST_DOUBLECOMPLEX_STMT:
    case AST_BYTE_STMT:
      return {AF_doubleprecision_stmt_ast_attr_spec_list,
              AF_doubleprecision_stmt_ast_entity_decl_list, AF_doubleprecision_stmt_ast_span};
    case AST_TYPE_STMT:
      return {AF_type_stmt_ast_attr_spec_list, AF_type_stmt_ast_entity_decl_list,
              AF_type_stmt_ast_span};
    default:
      return {AF_intrinsic_declaration_stmt_ast_attr_spec_list,
              AF_intrinsic_declaration_stmt_ast_entity_decl_list,
              AF_intrinsic_declaration_stmt_ast_span};
  }
}

// Fills in what the statement production knows of the node that the type
// specifier made: label, lists and the span's right end.
void complete_decl(uint32_t node, uint32_t label, uint32_t attrs, uint32_t entities,
                   int32_t last) {
  DeclCells c = decl_cells(kind_of(node));
  set_stmt_label(node, label);
  set(node, c.attrs, list_or_empty(attrs));
  set(node, c.entities, entities);
  cell(node_at(node, c.span), AF_span_ast_right_token) = last;
}

// The language-level checks of a statement with "::": the "::" itself, then
// the attributes, if any.
void check_colon_form(int32_t colon, uint32_t attrs) {
  if (!langlvl_77std()) return;
  log_at_tokens(7303, colon, colon);
  if (list_length(attrs) == 0) return;
  uint32_t first = node_at(node_at(attrs, LIST_FIRST), LINK_ELEMENT);
  uint32_t last = node_at(node_at(attrs, LIST_LAST), LINK_ELEMENT);
  log_at_tokens(7304, stmt_left_token(first), stmt_right_token(last));
}

// A new CHARACTER_STMT of the *len forms.
uint32_t new_char_star_stmt(uint32_t label, uint32_t length, uint32_t attrs, uint32_t entities,
                            int32_t first, int32_t last) {
  uint32_t node = new_statement_node(AST_CHARACTER_STMT, label, first, last);
  set(node, AF_character_stmt_ast_length_selector, length);
  set(node, AF_character_stmt_ast_attr_spec_list, list_or_empty(attrs));
  set(node, AF_character_stmt_ast_entity_decl_list, entities);
  return node;
}

// T1: the kind selector's node, or a new node, becomes the statement.
void intrinsic_type_spec(int32_t kind) {
  uint32_t node = rhs_node(2);
  if (node == 0) {
    node = new_ast_record(kind);
    set(node, AF_intrinsic_declaration_stmt_ast_span, new_span(rhs(1), rhs(1)));
  } else {
    cell(node_at(node, AF_intrinsic_declaration_stmt_ast_span), AF_span_ast_left_token) = rhs(1);
  }
  cell(node, 0) = kind;
  set_result(node);
}

// C1: a CHARACTER_STMT made by a selector; the left end of its span is
// filled in by the type specifier.
void char_selector(uint32_t kind_expr, uint32_t length, int32_t close) {
  uint32_t node = new_ast_record(AST_CHARACTER_STMT);
  set(node, AF_character_stmt_ast_expr, kind_expr);
  set(node, AF_character_stmt_ast_length_selector, length);
  set(node, AF_character_stmt_ast_span, new_span(0, close));
  if (langlvl_77std()) log_at_tokens(7306, rhs(1), close);
  set_result(node);
}

void attr(int32_t kind, int32_t last) {
  uint32_t node = new_ast_record(kind);
  set(node, AF_attr_spec_ast_span, new_span(rhs(1), last));
  set_result(node);
}

// The span cell of both array specification wrappers.
constexpr int kShapeSpan = AF_explicit_assumed_or_deferred_shape_spec_ast_span;
static_assert(kShapeSpan == AF_assumed_size_spec_ast_span, "array specifications keep one layout");

// Z: the assumed-size dimension "*" with its lower bound, last in the list.
void assumed_size(uint32_t list, uint32_t lower, int32_t star) {
  uint32_t star_node = new_ast_record(AST_STAR);
  cell(star_node, AF_star_ast_token) = star;
  uint32_t shape = new_ast_record(AST_SHAPE_SPEC);
  set(shape, AF_shape_spec_ast_lower_expr, lower);
  set(shape, AF_shape_spec_ast_upper_expr, star_node);
  set_result(new_assumed_size_spec(list_append(list, static_cast<int32_t>(shape))));
}

// A new ENTITY_DECL.
uint32_t new_entity(uint32_t name, uint32_t array_spec, uint32_t length_ext, uint32_t length,
                    uint32_t init, int32_t first, int32_t last) {
  uint32_t node = new_ast_record(AST_ENTITY_DECL);
  set(node, AF_entity_decl_ast_name, name);
  set(node, AF_entity_decl_ast_array_spec, array_spec);
  set(node, AF_entity_decl_ast_length_ext, length_ext);
  set(node, AF_entity_decl_ast_length_selector, length);
  set(node, AF_entity_decl_ast_expr, init);
  set(node, AF_entity_decl_ast_data_stmt_value_list, new_list_head());
  set(node, AF_entity_decl_ast_span, new_span(first, last));
  return node;
}

// An entity or component with an array specification: $1 name, $2 length,
// $3 "(", $4 array specification, $5 ")", $6 length, init.
uint32_t entity_with_shape(uint32_t init) {
  uint32_t shape = rhs_node(4);
  set_span_tokens(shape, kShapeSpan, rhs(3), rhs(5));
  int32_t left = left_span(rhs_node(1));
  int32_t right = init != 0 ? right_token(init) : rhs_node(6) != 0 ? right_token(rhs_node(6)) : rhs(5);
  if (rhs_node(2) != 0 && rhs_node(6) != 0) log_about(3186, rhs_node(6));
  uint32_t length = rhs_node(2) != 0 ? rhs_node(2) : rhs_node(6);
  return new_entity(rhs_node(1), shape, rhs_node(2), length, init, left, right);
}

// An entity or component without one: $1 name, $2 length, init.
uint32_t entity_without_shape(uint32_t init) {
  int32_t left = left_span(rhs_node(1));
  int32_t right = init != 0 ? right_token(init) : rhs_node(2) != 0 ? right_token(rhs_node(2)) : left;
  return new_entity(rhs_node(1), 0, 0, rhs_node(2), init, left, right);
}

uint32_t new_type_def(int32_t kind, uint32_t name, int32_t last) {
  uint32_t node = new_statement_node(kind, rhs_node(1), rhs(2), last);
  set(node, AF_derived_type_stmt_ast_name, name);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------
// Type declaration statements.

void type_decl_stmt_action() {  // 289
  uint32_t node = rhs_node(2);
  complete_decl(node, rhs_node(1), 0, rhs_node(3), rhs(4));
  check_entity_initializers(rhs_node(3));
  set_result(node);
}

void type_decl_colon_stmt_action() {  // 290
  uint32_t node = rhs_node(2);
  complete_decl(node, rhs_node(1), rhs_node(3), rhs_node(5), rhs(6));
  check_colon_form(rhs(4), rhs_node(3));
  set_result(node);
}

void char_star_stmt_action() {  // 291
  uint32_t node = new_char_star_stmt(rhs_node(1), rhs_node(4), 0, rhs_node(5), rhs(2), rhs(6));
  check_entity_initializers(rhs_node(5));
  set_result(node);
}

void char_star_colon_stmt_action() {  // 292
  uint32_t node = new_char_star_stmt(rhs_node(1), rhs_node(4), rhs_node(5), rhs_node(7), rhs(2), rhs(8));
  check_colon_form(rhs(6), rhs_node(5));
  set_result(node);
}

void char_star_comma_stmt_action() {  // 293
  uint32_t node = new_char_star_stmt(rhs_node(1), rhs_node(4), 0, rhs_node(6), rhs(2), rhs(7));
  check_entity_initializers(rhs_node(6));
  set_result(node);
}

// Type specifiers.
void integer_type_spec_action() { intrinsic_type_spec(AST_INTEGER_STMT); }
void real_type_spec_action() { intrinsic_type_spec(AST_REAL_STMT); }
void complex_type_spec_action() { intrinsic_type_spec(AST_COMPLEX_STMT); }
void logical_type_spec_action() { intrinsic_type_spec(AST_LOGICAL_STMT); }

void double_precision_type_spec_action() {  // 296
  uint32_t node = new_ast_record(AST_DOUBLEPRECISION_STMT);
  set(node, AF_doubleprecision_stmt_ast_span, new_span(rhs(1), rhs(1)));
  set_result(node);
}

void character_type_spec_action() {  // 298
  uint32_t node = rhs_node(2);
  if (node == 0) {
    node = new_ast_record(AST_CHARACTER_STMT);
    set(node, AF_character_stmt_ast_span, new_span(rhs(1), rhs(1)));
  } else {
    cell(node_at(node, AF_character_stmt_ast_span), AF_span_ast_left_token) = rhs(1);
  }
  set_result(node);
}

void derived_type_spec_action() {  // 300
  uint32_t node = new_ast_record(AST_TYPE_STMT);
  set(node, AF_type_stmt_ast_name, rhs_node(3));
  set(node, AF_type_stmt_ast_span, new_span(rhs(1), rhs(4)));
  if (langlvl_77std()) log_at_tokens(7320, rhs(1), rhs(4));
  set_result(node);
}

// Selectors.
void kind_selector_action() {  // 319
  uint32_t node = new_ast_record(AST_INTEGER_STMT);
  set(node, AF_intrinsic_declaration_stmt_ast_expr, rhs_node(3));
  set(node, AF_intrinsic_declaration_stmt_ast_span, new_span(0, rhs(4)));
  if (langlvl_77std()) log_at_tokens(7306, rhs(1), rhs(4));
  set_result(node);
}

void char_selector_len_kind_action() { char_selector(rhs_node(8), rhs_node(4), rhs(9)); }     // 321
void char_selector_len_then_kind_action() { char_selector(rhs_node(5), rhs_node(2), rhs(6)); }  // 322
void char_selector_kind_len_action() { char_selector(rhs_node(4), rhs_node(5), rhs(6)); }     // 323
void length_selector_action() { char_selector(0, rhs_node(2), rhs(3)); }                  // 324
void length_selector_len_action() { char_selector(0, rhs_node(4), rhs(5)); }              // 325

void char_length_paren_action() {  // 326
  uint32_t node = new_ast_record(AST_PARENTHESIZED_EXPR);
  set(node, AF_parenthesized_expr_ast_expr, rhs_node(2));
  set(node, AF_parenthesized_expr_ast_span, new_span(rhs(1), rhs(3)));
  set_result(node);
}

void char_length_literal_action() {  // 327
  uint32_t literal = rhs_node(1);
  uint32_t kind_param = node_at(literal, AF_literal_ast_kind_param);
  if (kind_param != 0) {
    int32_t token = right_span(kind_param);
    log_at_tokens(3192, token, token);
    cell(literal, AF_literal_ast_kind_param) = 0;
  }
}

void star_node_action() {  // 329
  uint32_t node = new_ast_record(AST_STAR);
  cell(node, AF_star_ast_token) = rhs(1);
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
void attr_in_intent_action() { attr(AST_IN_INTENT, rhs(4)); }
void attr_out_intent_action() { attr(AST_OUT_INTENT, rhs(4)); }
void attr_inout_intent_action() { attr(AST_INOUT_INTENT, rhs(4)); }

void attr_dimension_action() {  // 307, 280
  uint32_t shape = rhs_node(3);
  set_span_tokens(shape, kShapeSpan, rhs(2), rhs(4));
  uint32_t node = new_ast_record(AST_DIMENSION);
  set(node, AF_attr_spec_ast_array_spec, shape);
  set(node, AF_attr_spec_ast_span, new_span(rhs(1), rhs(4)));
  set_result(node);
}

// ---------------------------------------------------------------------------
// Entity declarations.

void entity_decl_array_action() {  // 317
  uint32_t init = rhs_node(7);
  uint32_t node = entity_with_shape(init);
  if (langlvl_77std() && init != 0) log_about(7324, init);
  set_result(node);
}

void entity_decl_action() {  // 318
  uint32_t init = rhs_node(3);
  uint32_t node = entity_without_shape(init);
  if (langlvl_77std() && init != 0) log_about(7324, init);
  set_result(node);
}

// ---------------------------------------------------------------------------
// Array specifications.

namespace {
void shape_spec(uint32_t lower, uint32_t upper) {
  uint32_t node = new_ast_record(AST_SHAPE_SPEC);
  set(node, AF_shape_spec_ast_lower_expr, lower);
  set(node, AF_shape_spec_ast_upper_expr, upper);
  set_result(node);
}
}  // namespace

void shape_spec_bounds_action() { shape_spec(rhs_node(1), rhs_node(3)); }  // 338
void shape_spec_upper_action() { shape_spec(0, rhs_node(1)); }          // 339
void shape_spec_lower_action() { shape_spec(rhs_node(1), 0); }          // 342
void shape_spec_colon_action() { shape_spec(0, 0); }                 // 343

void assumed_size_star_action() { assumed_size(0, 0, rhs(1)); }                        // 344
void assumed_size_list_star_action() { assumed_size(rhs_node(1), 0, rhs(3)); }            // 345
void assumed_size_lower_star_action() { assumed_size(0, rhs_node(1), rhs(3)); }           // 346
void assumed_size_list_lower_star_action() { assumed_size(rhs_node(1), rhs_node(3), rhs(5)); }  // 347

// ---------------------------------------------------------------------------
// Derived-type definitions.

void type_def_stmt_action() { set_result(new_type_def(AST_TYPE_DEF, rhs_node(3), rhs(4))); }  // 268
void type_def_colon_stmt_action() { set_result(new_type_def(AST_TYPE_DEF, rhs_node(4), rhs(5))); }
void private_type_def_stmt_action() { set_result(new_type_def(AST_PRIVATE_TYPE, rhs_node(6), rhs(7))); }
void public_type_def_stmt_action() { set_result(new_type_def(AST_PUBLIC_TYPE, rhs_node(6), rhs(7))); }

void private_type_stmt_action() {  // 266
  set_result(new_statement_node(AST_PRIVATE_TYPE_STMT, rhs_node(1), rhs(2), rhs(3)));
}
void sequence_type_stmt_action() {  // 267
  set_result(new_statement_node(AST_SEQUENCE_TYPE_STMT, rhs_node(1), rhs(2), rhs(3)));
}

void end_type_stmt_action() {  // 272
  uint32_t node = new_statement_node(AST_END_TYPE_STMT, rhs_node(1), rhs(2), rhs(4));
  set(node, AF_end_stmt_ast_name, rhs_node(3));
  set_result(node);
}

void derived_type_def_action() {  // 265
  uint32_t type_stmt = rhs_node(1);
  uint32_t specs = rhs_node(2);
  uint32_t components = rhs_node(3);
  // Error recovery may stand a marker token in place of END TYPE (its value
  // is then a token index, not a node); the definition then ends where its
  // TYPE statement ends.
  uint32_t end = rhs_node(4) < ast_next_cell && kind_of(rhs_node(4)) == AST_END_TYPE_STMT
                     ? rhs_node(4)
                     : 0;
  int32_t left = stmt_left_token(type_stmt);
  int32_t right = end != 0 ? stmt_right_token(end) : stmt_right_token(type_stmt);

  uint32_t def = new_ast_record(AST_DERIVED_TYPE_DEF);
  set(def, AF_derived_type_def_ast_derived_type_stmt, type_stmt);
  set(def, AF_derived_type_def_ast_type_declaration_stmt_list, components);
  uint32_t labels = new_list_head();
  set(def, AF_derived_type_def_ast_unit_label_list, labels);
  set(def, AF_derived_type_def_ast_end_stmt, end);
  set(def, AF_derived_type_def_ast_span, new_span(left, right));

  if (list_length(components) == 0) log_at_tokens(3150, left, right);

  for (uint32_t link = node_at(specs, LIST_FIRST); link; link = node_at(link, LINK_NEXT)) {
    uint32_t s = node_at(link, LINK_ELEMENT);
    bool is_private = kind_of(s) == AST_PRIVATE_TYPE_STMT;
    int field = is_private ? AF_derived_type_def_ast_private_type_stmt
                           : AF_derived_type_def_ast_sequence_type_stmt;
    if (node_at(def, field) != 0) {
      log_at_tokens_insert(3189, stmt_left_token(s), stmt_right_token(s), is_private ? "PRIVATE" : "SEQUENCE");
      continue;
    }
    set(def, field, s);
    list_append_first_field(labels, s);
  }
  for (uint32_t link = node_at(components, LIST_FIRST); link; link = node_at(link, LINK_NEXT))
    list_append_first_field(labels, node_at(link, LINK_ELEMENT));
  if (end != 0) {
    list_append_first_field(labels, end);
    uint32_t end_name = node_at(end, AF_end_stmt_ast_name);
    uint32_t type_name = node_at(type_stmt, AF_derived_type_stmt_ast_name);
    if (end_name != 0) {
      int32_t end_token = cell(end_name, AF_name_ast_token);
      int32_t type_token = cell(type_name, AF_name_ast_token);
      if (lex_tokens[end_token].name != lex_tokens[type_token].name)
        log_at_tokens(3190, end_token, end_token);
    }
  }
  if (langlvl_77std()) log_about(7320, def);
  set_result(def);
}

void component_def_stmt_action() {  // 275
  uint32_t node = rhs_node(2);
  complete_decl(node, rhs_node(1), rhs_node(3), rhs_node(4), rhs(5));
  set_result(node);
}

void component_char_star_action() {  // 276
  set_result(new_char_star_stmt(rhs_node(1), rhs_node(4), 0, rhs_node(5), rhs(2), rhs(6)));
}
void component_char_star_colon_action() {  // 277
  set_result(new_char_star_stmt(rhs_node(1), rhs_node(4), 0, rhs_node(6), rhs(2), rhs(7)));
}
void component_char_star_attr_action() {  // 278
  set_result(new_char_star_stmt(rhs_node(1), rhs_node(4), rhs_node(6), rhs_node(8), rhs(2), rhs(9)));
}

void component_decl_array_action() { set_result(entity_with_shape(0)); }  // 283
void component_decl_action() { set_result(entity_without_shape(0)); }     // 284
