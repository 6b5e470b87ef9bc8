// Actions of the specification statements: INTENT, OPTIONAL, PUBLIC and
// PRIVATE, SAVE, DIMENSION, ALLOCATABLE, POINTER, TARGET, NAMELIST,
// EQUIVALENCE, DATA, PARAMETER, IMPLICIT and COMMON
// (parser/grammar/21_specifications.grm).
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/act_decl.h"
#include "parser/astlist.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

using namespace declact;

namespace {

// A statement node with one list, its label and its span from the keyword
// $2 to the statement end.
NodeId list_stmt(int32_t kind, int list_cell, ListId list, TokenId last) {
  // The label node is read from $1 and the keyword token from $2, so a production that comes here
  // must have them in those two places. The list and the last token sit at different positions
  // from one statement to the next and are therefore passed in.
  NodeId node = new_statement_node(kind, rhs_node(1), rhs(2), last);
  // The cell number is a run-time value, because statements of different node kinds share this
  // function. It must be a cell of the kind passed along with it.
  set_field(node, list_cell, list);
  return node;
}

// One function serves AST_ARRAY and AST_OBJECT, since both kinds keep their name and shape in the
// same two cells; the kind alone tells them apart.
NodeId new_name_and_shape(int32_t kind, NodeId name, NodeId shape) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_array_or_object_ast_name, name);
  set_field(node, FLD_array_or_object_ast_array_spec, shape);
  return node;
}

// D2: ALLOCATABLE, POINTER, TARGET.
void attribute_stmt(int32_t element_kind, int32_t stmt_kind, int list_cell, const char* keyword) {
  // The first item is spelled out in the statement's own production, and $6 holds the ones after
  // it. For POINTER a, b(:) the list arrives with b, and a is put in front, which keeps source
  // order.
  NodeId first = new_name_and_shape(element_kind, rhs_node(4), rhs_node(5));
  NodeId node = list_stmt(stmt_kind, list_cell, list_prepend(rhs_list(6), first), rhs(7));
  // None of the three statements exists in FORTRAN 77, so the whole statement is checked, not a
  // single token of it.
  check_77std_statement(node, keyword);
  set_result(node);
}

// A3 to A5: one more ARRAY or OBJECT appended to the list $1.
void more_objects(int32_t element_kind) {
  // The list is extended in place, so no result is set. $3 is the name and $4 its shape, one
  // position earlier than in attribute_stmt, because $1 is the list and no label or keyword comes
  // first.
  list_append(rhs_list(1), new_name_and_shape(element_kind, rhs_node(3), rhs_node(4)));
}

// The specification is reduced before the statement around it, when neither the keyword nor the
// statement end is at hand. The span is therefore a placeholder that intent_stmt_action replaces.
NodeId new_intent_spec(int32_t kind) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_intent_stmt_ast_span, new_span(NO_TOKEN, NO_TOKEN));
  return node;
}

// A blank common block is represented by NO_NODE as its name, so code that reads the name cell has
// to allow for that.
NodeId new_common_block(NodeId name, ListId objects) {
  NodeId node = new_ast_record(AST_COMMON_BLOCK);
  set_field(node, FLD_common_block_ast_name, name);
  set_field(node, FLD_common_block_ast_common_block_object_list, objects);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------
// INTENT, OPTIONAL, PUBLIC, PRIVATE, SAVE.

void intent_stmt_action() {  // 348
  // The node already made for $4 becomes the statement itself. That is why label, names and span
  // are set one by one here and new_statement_node is not used.
  NodeId node = rhs_node(4);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_intent_stmt_ast_name_list, rhs_list(7));
  // Overwrites the NO_TOKEN span, now that $2 and $8 give both ends. It comes before the check,
  // which gets the node but no tokens.
  set_field(node, FLD_intent_stmt_ast_span, new_span(rhs(2), rhs(8)));
  check_77std_statement(node, "INTENT");
  set_result(node);
}

// The direction is recorded only as the node kind: INTENT(IN) yields an AST_IN_INTENT_STMT, which
// has no label or names until the statement is reduced.
void in_intent_spec_action() { set_result(new_intent_spec(AST_IN_INTENT_STMT)); }
void out_intent_spec_action() { set_result(new_intent_spec(AST_OUT_INTENT_STMT)); }
void inout_intent_spec_action() { set_result(new_intent_spec(AST_INOUT_INTENT_STMT)); }

// OPTIONAL needs at least one name, so its list is stored as it comes, without the list_or_empty
// used for PUBLIC, PRIVATE and SAVE.
void optional_stmt_action() {  // 349
  NodeId node = list_stmt(AST_OPTIONAL_STMT, AF_optional_stmt_ast_name_list, rhs_list(4), rhs(5));
  check_77std_statement(node, "OPTIONAL");
  set_result(node);
}

// PUBLIC may stand without names, to set the default accessibility of a module. It then gets an
// empty list, so readers tell PUBLIC from PUBLIC a by the length of the list and need no test for
// a missing one.
void public_stmt_action() {  // 350
  NodeId node = list_stmt(AST_PUBLIC_STMT, AF_access_stmt_ast_access_id_list,
                          list_or_empty(rhs_list(3)), rhs(4));
  check_77std_statement(node, "PUBLIC");
  set_result(node);
}

// PRIVATE uses the same access_stmt list cell as PUBLIC; the node kind is the only difference
// between the two results.
void private_stmt_action() {  // 351
  NodeId node = list_stmt(AST_PRIVATE_STMT, AF_access_stmt_ast_access_id_list,
                          list_or_empty(rhs_list(3)), rhs(4));
  check_77std_statement(node, "PRIVATE");
  set_result(node);
}

// A bare SAVE applies to everything in the scoping unit that can be saved, and is kept as an empty
// list. SAVE itself belongs to FORTRAN 77, so the statement is not checked here; only a double
// colon in it is reported, by save_colon_list_action.
void save_stmt_action() {  // 353
  set_result(list_stmt(AST_SAVE_STMT, AF_save_stmt_ast_saved_entity_list,
                       list_or_empty(rhs_list(3)), rhs(4)));
}

void save_colon_list_action() {  // 852
  // The message covers the double colon alone. The list behind it is passed on unchanged, so SAVE
  // :: a and SAVE a lead to the same node.
  if (langlvl_77std()) log_at_tokens(msg::K7307_USE_OF_IN_A_SAVE, rhs(1), rhs(1));
  set_result(rhs_list(2));
}

void object_name_action() {  // 354
  NodeId node = new_ast_record(AST_OBJECT_NAME);
  set_field(node, FLD_saved_entity_ast_name, rhs_node(1));
  set_result(node);
}

// In SAVE /blk/ the slashes are $1 and $3, hence the name at $2. They are not stored: the node
// kind is what separates a common block from a variable of the same name in the saved entity list.
void common_block_name_entity_action() {  // 355
  NodeId node = new_ast_record(AST_COMMON_BLOCK_NAME);
  set_field(node, FLD_saved_entity_ast_name, rhs_node(2));
  set_result(node);
}

// ---------------------------------------------------------------------------
// DIMENSION, ALLOCATABLE, POINTER, TARGET.

void dimension_stmt_action() {  // 356
  // The shape node was built without its parentheses, which belong to this production. Its span is
  // set here so that it runs from $5 to $7, parentheses included.
  NodeId shape = rhs_node(6);
  set_span_tokens(shape, AF_explicit_assumed_or_deferred_shape_spec_ast_span, rhs(5), rhs(7));
  // In DIMENSION :: a(10), b(5) the name a is $4 and its shape $6, while b comes in the list $8
  // from dimension_more_action. Prepending a restores source order.
  NodeId first = new_name_and_shape(AST_ARRAY, rhs_node(4), shape);
  NodeId node = list_stmt(AST_DIMENSION_STMT, AF_dimension_stmt_ast_array_or_object_list,
                          list_prepend(rhs_list(8), first), rhs(9));
  // $3 is zero when the optional double colon is left out. Without that test the plain FORTRAN 77
  // form would be reported too.
  if (langlvl_77std() && rhs(3)) log_at_tokens(msg::K7308_USE_OF_IN_A_DIMENSION, rhs(3), rhs(3));
  set_result(node);
}

// The same work as for the first array, with the name at $3 and the parentheses at $4 and $6. The
// span has to be set here as well, or later shapes would lack the one the first shape gets.
void dimension_more_action() {  // 911
  NodeId shape = rhs_node(5);
  set_span_tokens(shape, AF_explicit_assumed_or_deferred_shape_spec_ast_span, rhs(4), rhs(6));
  list_append(rhs_list(1), new_name_and_shape(AST_ARRAY, rhs_node(3), shape));
}

// Fortran 95 allows only arrays to be allocatable, so the items are AST_ARRAY. Pointers and
// targets may be scalars, so theirs are AST_OBJECT.
void allocatable_stmt_action() {  // 357
  attribute_stmt(AST_ARRAY, AST_ALLOCATABLE_STMT, AF_allocatable_stmt_ast_array_or_object_list,
                 "ALLOCATABLE");
}
void pointer_attr_stmt_action() {  // 358
  attribute_stmt(AST_OBJECT, AST_POINTER_STMT, AF_pointer_stmt_ast_array_or_object_list, "POINTER");
}
void target_stmt_action() {  // 359
  attribute_stmt(AST_OBJECT, AST_TARGET_STMT, AF_target_stmt_ast_array_or_object_list, "TARGET");
}

// Makes the same node kind as a DIMENSION shape, but this production has the parentheses at $1 and
// $3. The span is complete at once, and attribute_stmt and more_objects store the node as it is.
void deferred_shape_paren_action() {  // 798
  NodeId node = new_ast_record(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC);
  set_field(node, FLD_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list, rhs_list(2));
  set_field(node, FLD_explicit_assumed_or_deferred_shape_spec_ast_span, new_span(rhs(1), rhs(3)));
  set_result(node);
}

// Each kind here must equal the one the matching statement action passes for its first item;
// otherwise one list would hold both ARRAY and OBJECT nodes.
void allocatable_more_action() { more_objects(AST_ARRAY); }  // 913
void pointer_more_action() { more_objects(AST_OBJECT); }     // 915
void target_more_action() { more_objects(AST_OBJECT); }      // 917

// ---------------------------------------------------------------------------
// NAMELIST, EQUIVALENCE.

namespace {
NodeId new_namelist_group(NodeId name, ListId names) {
  NodeId node = new_ast_record(AST_NAMELIST_GROUP);
  set_field(node, FLD_namelist_group_ast_name, name);
  set_field(node, FLD_namelist_group_ast_name_list, names);
  return node;
}
}  // namespace

void namelist_stmt_action() {  // 409
  // In NAMELIST /g1/ a, b /g2/ c the first group has its name at $4 and its names at $6. Group g2
  // comes in the list $7, and g1 goes in front of it.
  NodeId group = new_namelist_group(rhs_node(4), rhs_list(6));
  NodeId node = list_stmt(AST_NAMELIST_STMT, AF_namelist_stmt_ast_namelist_group_list,
                          list_prepend(rhs_list(7), group), rhs(8));
  check_77std_statement(node, "NAMELIST");
  set_result(node);
}

// Name and names are at $4 and $6 here too, although $1 is now the list being extended. A group
// name that occurs twice gives two group nodes; nothing is merged at this point.
void namelist_more_action() {  // 922
  list_append(rhs_list(1), new_namelist_group(rhs_node(4), rhs_list(6)));
}

// The sets already form one list in $3, so there is no first element to prepend. EQUIVALENCE is
// part of FORTRAN 77 and needs no language level check.
void equivalence_stmt_action() {  // 411
  set_result(list_stmt(AST_EQUIVALENCE_STMT, AF_equivalence_stmt_ast_equivalence_set_list,
                       rhs_list(3), rhs(4)));
}

void equivalence_set_action() {  // 412
  NodeId node = new_ast_record(AST_EQUIVALENCE_SET);
  // A set needs at least two objects, so the production takes the first one separately. In (a, b,
  // c) the object a is $2 and the list $4 holds b and c.
  set_field(node, FLD_equivalence_set_ast_equivalence_object_list,
            list_prepend(rhs_list(4), rhs_node(2)));
  set_field(node, FLD_equivalence_set_ast_span, new_span(rhs(1), rhs(5)));
  set_result(node);
}

// ---------------------------------------------------------------------------
// DATA, PARAMETER.

void data_stmt_action() {  // 360
  // DATA a /1/, b /2/ brings the set for a in $3 and the set for b in the list $4.
  set_result(list_stmt(AST_DATA_STMT, AF_data_stmt_ast_data_stmt_set_list,
                       list_prepend(rhs_list(4), rhs_node(3)), rhs(5)));
}

void data_stmt_set_action() {  // 361
  NodeId node = new_ast_record(AST_DATA_STMT_SET);
  set_field(node, FLD_data_stmt_set_ast_data_stmt_object_list, rhs_list(1));
  set_field(node, FLD_data_stmt_set_ast_data_stmt_value_list, rhs_list(3));
  // The span runs from the opening to the closing slash. For a, b /1, 2/ it covers /1, 2/ and
  // leaves out the objects in front.
  set_field(node, FLD_data_stmt_set_ast_span, new_span(rhs(2), rhs(4)));
  set_result(node);
}

// The node is only checked, and no new one is made. Substring bounds in a DATA statement have to
// be constant.
void data_stmt_variable_action() { check_constant_substring(rhs_node(1)); }  // 362

// For (a(i), i = 1, 10, 2) the objects are $2, the variable i is $4, the bounds 1 and 10 are $6
// and $8, and the step is $9. The step follows the end bound directly, so its comma is not a
// position of this production. No default step is filled in.
void data_implied_do_action() {  // 375
  NodeId node = new_ast_record(AST_IMPLIED_DO);
  set_field(node, FLD_implied_do_ast_object_or_value_list, rhs_list(2));
  set_field(node, FLD_implied_do_ast_name, rhs_node(4));
  set_field(node, FLD_implied_do_ast_start_expr, rhs_node(6));
  set_field(node, FLD_implied_do_ast_end_expr, rhs_node(8));
  set_field(node, FLD_implied_do_ast_step_expr, rhs_node(9));
  set_field(node, FLD_implied_do_ast_span, new_span(rhs(1), rhs(10)));
  set_result(node);
}

// In 3*0.0 the repeat count 3 is $1 and the constant 0.0 is $2. The count is stored and not
// expanded, so a value list can have fewer entries than there are objects to initialize.
void data_stmt_value_action() {  // 364
  NodeId node = new_ast_record(AST_DATA_STMT_VALUE);
  set_field(node, FLD_data_stmt_value_ast_repeat, rhs_node(1));
  set_field(node, FLD_data_stmt_value_ast_constant, rhs_node(2));
  set_result(node);
}

void data_boz_constant_action() {  // 371
  if (langlvl_77std()) log_about(msg::K7159_BINARY_OCTAL_OR_HEXADECIMAL, rhs_node(1));
}

void parameter_stmt_action() {  // 378
  // The list is $4 because the opening parenthesis is $3. Neither parenthesis is kept apart from
  // the statement's span, which ends at $6.
  set_result(list_stmt(AST_PARAMETER_STMT, AF_parameter_stmt_ast_named_constant_def_list,
                       rhs_list(4), rhs(6)));
}

void named_constant_def_action() {  // 379
  NodeId node = new_ast_record(AST_NAMED_CONSTANT_DEF);
  set_field(node, FLD_named_constant_def_ast_name, rhs_node(1));
  set_field(node, FLD_named_constant_def_ast_expr, rhs_node(3));
  set_result(node);
}

// ---------------------------------------------------------------------------
// IMPLICIT.

namespace {

// Covers the selector only, not the type keyword. Where a selector is reduced on its own, its
// action makes this call, so implicit_with_selector must not make it again or the user would see
// the message twice.
void selector_77std(TokenId from, TokenId to) {
  if (langlvl_77std()) log_at_tokens(msg::K7306_KIND_OR_LENGTH_SELECTOR_IS, from, to);
}

// I1: INTEGER, REAL, COMPLEX, LOGICAL (letters).
void implicit_type(int32_t kind) {
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_letter_spec_list, rhs_list(3));
  // The span is the type keyword alone. REAL (a-h) spans just REAL, whereas REAL (8) (a-h) spans
  // REAL (8), because implicit_type_kind ends it at the closing parenthesis.
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_span, new_span(rhs(1), rhs(1)));
  // Works on the list the node already holds and returns nothing. Each action that takes a letter
  // list must do this once.
  convert_letter_specs(rhs_list(3));
  set_result(node);
}

// I5: INTEGER (kind) (letters) and the like.
void implicit_type_kind(int32_t kind) {
  // In REAL (8) (a-h) the kind 8 is $3, its closing parenthesis $4 and the letters $6. The form
  // with KIND= is reduced in two steps instead and goes through implicit_with_selector.
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_expr, rhs_node(3));
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_letter_spec_list, rhs_list(6));
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_span, new_span(rhs(1), rhs(4)));
  selector_77std(rhs(2), rhs(4));
  convert_letter_specs(rhs_list(6));
  set_result(node);
}

// I9, I10: the selector's node, whose span cell holds the closing token
// until now.
void implicit_with_selector(int32_t kind, int list_cell, int span_cell) {
  NodeId node = rhs_node(2);
  // The kind selector is built as an AST_IMPLICIT_INTEGER before its type is known, so REAL (KIND
  // = 8) is turned into an AST_IMPLICIT_REAL here. Zero leaves the kind alone.
  if (kind) set_kind(node, kind);
  set_field(node, list_cell, rhs_list(4));
  // The cell is read as a token before the new span is written to it. After this line it holds a
  // span, and reading it with token_at would be wrong.
  set_field(node, span_cell, new_span(rhs(1), token_at(node, span_cell)));
  convert_letter_specs(rhs_list(4));
  set_result(node);
}

// I6, I7, I8: a new IMPLICIT_CHARACTER.
NodeId implicit_character(NodeId kind_expr, NodeId length, ListId letters, TokenId first,
                          TokenId last) {
  // The callers convert the letters and report the selector; neither is done here. NO_NODE stands
  // for a kind or length that was not written.
  NodeId node = new_ast_record(AST_IMPLICIT_CHARACTER);
  set_field(node, FLD_implicit_character_spec_ast_expr, kind_expr);
  set_field(node, FLD_implicit_character_spec_ast_length_selector, length);
  set_field(node, FLD_implicit_character_spec_ast_letter_spec_list, letters);
  set_field(node, FLD_implicit_character_spec_ast_span, new_span(first, last));
  return node;
}

// Wraps the token in a node so that the length cell can hold either an expression or a star.
NodeId new_star(TokenId token) {
  NodeId node = new_ast_record(AST_STAR);
  set_field(node, FLD_star_ast_token, token);
  return node;
}

// K2: a character selector; the closing token waits in the span cell.
void implicit_char_selector(NodeId kind_expr, NodeId length, TokenId close) {
  // The letters are not known yet, so their cell stays unset until implicit_with_selector fills
  // it. The production must begin with the opening parenthesis, because $1 starts the message.
  NodeId node = new_ast_record(AST_IMPLICIT_CHARACTER);
  set_field(node, FLD_implicit_character_spec_ast_expr, kind_expr);
  set_field(node, FLD_implicit_character_spec_ast_length_selector, length);
  set_field(node, AF_implicit_character_spec_ast_span, close);  // the closing token, until the span
  selector_77std(rhs(1), close);
  set_result(node);
}

}  // namespace

void implicit_stmt_action() {  // 380
  set_result(
      list_stmt(AST_IMPLICIT_STMT, AF_implicit_stmt_ast_implicit_spec_list, rhs_list(3), rhs(4)));
}

// Shares the list cell of IMPLICIT and gets an empty list, so a walk over the implicit
// specifications simply finds none. The node kind carries the meaning.
void implicit_none_stmt_action() {  // 381
  NodeId node = list_stmt(AST_IMPLICIT_NONE_STMT, AF_implicit_stmt_ast_implicit_spec_list,
                          new_list_head(), rhs(4));
  check_77std_statement(node, "IMPLICIT NONE");
  set_result(node);
}

void implicit_integer_action() { implicit_type(AST_IMPLICIT_INTEGER); }  // 382
void implicit_real_action() { implicit_type(AST_IMPLICIT_REAL); }        // 383
void implicit_complex_action() { implicit_type(AST_IMPLICIT_COMPLEX); }  // 385
void implicit_logical_action() { implicit_type(AST_IMPLICIT_LOGICAL); }  // 387

// DOUBLE PRECISION takes no kind, so it has its own cells without an expression and no selector
// form. $1 stands for the whole keyword, so the span is that one token.
void implicit_doubleprecision_action() {  // 384
  NodeId node = new_ast_record(AST_IMPLICIT_DOUBLEPRECISION);
  set_field(node, FLD_implicit_doubleprecision_spec_ast_letter_spec_list, rhs_list(3));
  set_field(node, FLD_implicit_doubleprecision_spec_ast_span, new_span(rhs(1), rhs(1)));
  convert_letter_specs(rhs_list(3));
  set_result(node);
}

void implicit_character_action() {  // 386
  NodeId node = implicit_character(NO_NODE, NO_NODE, rhs_list(3), rhs(1), rhs(1));
  convert_letter_specs(rhs_list(3));
  set_result(node);
}

// In TYPE (t) (a-c) the name t is $3 and the letters are $6. Span and message both reach to $4, so
// they include the type name.
void implicit_derived_type_action() {  // 388
  NodeId node = new_ast_record(AST_IMPLICIT_DERIVED_TYPE);
  set_field(node, FLD_implicit_derived_type_spec_ast_name, rhs_node(3));
  set_field(node, FLD_implicit_derived_type_spec_ast_letter_spec_list, rhs_list(6));
  set_field(node, FLD_implicit_derived_type_spec_ast_span, new_span(rhs(1), rhs(4)));
  if (langlvl_77std()) log_at_tokens(msg::K7320_DERIVED_TYPES_ARE_NOT, rhs(1), rhs(4));
  convert_letter_specs(rhs_list(6));
  set_result(node);
}

void implicit_integer_kind_action() { implicit_type_kind(AST_IMPLICIT_INTEGER); }  // 389
void implicit_real_kind_action() { implicit_type_kind(AST_IMPLICIT_REAL); }        // 390
void implicit_complex_kind_action() { implicit_type_kind(AST_IMPLICIT_COMPLEX); }  // 391
void implicit_logical_kind_action() { implicit_type_kind(AST_IMPLICIT_LOGICAL); }  // 395

void implicit_character_star_action() {  // 392
  NodeId node = implicit_character(NO_NODE, new_star(rhs(3)), rhs_list(6), rhs(1), rhs(4));
  selector_77std(rhs(2), rhs(4));
  convert_letter_specs(rhs_list(6));
  set_result(node);
}

void implicit_character_star_kind_action() {  // 393
  // In CHARACTER (*, 1) (a-c) the star is $3, the kind 1 is $5 and the letters are $8.
  NodeId node = implicit_character(rhs_node(5), new_star(rhs(3)), rhs_list(8), rhs(1), rhs(6));
  selector_77std(rhs(2), rhs(6));
  convert_letter_specs(rhs_list(8));
  set_result(node);
}

void implicit_character_selector_action() {  // 394
  // The selector comes as a plain list whose order gives the meaning: length first, then kind.
  // CHARACTER (10, 1) (a-c) gives length 10 and kind 1. The list must have at least one entry,
  // since the first is read without a test.
  ListId selector = rhs_list(3);
  uint32_t n = list_length(selector);
  LinkId first = list_first_link(selector);
  NodeId length = link_element(first);
  LinkId second = link_next(first);
  NodeId kind_expr = second ? link_element(second) : NO_NODE;
  // More than two entries guarantee that the second link has a successor. With (10, 1, 2, 3) one
  // message covers 2 through 3, and the node is still built from 10 and 1.
  if (n > 2) {
    NodeId third = link_element(link_next(second));
    NodeId last = link_element(list_last_link(selector));
    log_at_tokens(msg::MISPLACED_EXPRESSIONS, left_span(third), right_span(last));
  }
  NodeId node = implicit_character(kind_expr, length, rhs_list(6), rhs(1), rhs(4));
  selector_77std(rhs(2), rhs(4));
  convert_letter_specs(rhs_list(6));
  set_result(node);
}

void implicit_integer_selector_action() {  // 396
  implicit_with_selector(AST_IMPLICIT_INTEGER, AF_implicit_intrinsic_type_spec_ast_letter_spec_list,
                         AF_implicit_intrinsic_type_spec_ast_span);
}
void implicit_real_selector_action() {  // 397
  implicit_with_selector(AST_IMPLICIT_REAL, AF_implicit_intrinsic_type_spec_ast_letter_spec_list,
                         AF_implicit_intrinsic_type_spec_ast_span);
}
void implicit_complex_selector_action() {  // 398
  implicit_with_selector(AST_IMPLICIT_COMPLEX, AF_implicit_intrinsic_type_spec_ast_letter_spec_list,
                         AF_implicit_intrinsic_type_spec_ast_span);
}
void implicit_logical_selector_action() {  // 400
  implicit_with_selector(AST_IMPLICIT_LOGICAL, AF_implicit_intrinsic_type_spec_ast_letter_spec_list,
                         AF_implicit_intrinsic_type_spec_ast_span);
}
// The selector node is already an AST_IMPLICIT_CHARACTER, so 0 keeps its kind. The two cells are
// those of the character node, not of the other intrinsic types.
void implicit_character_length_action() {  // 399
  implicit_with_selector(0, AF_implicit_character_spec_ast_letter_spec_list,
                         AF_implicit_character_spec_ast_span);
}

void implicit_kind_selector_action() {  // 401
  // The type keyword is not part of this production, so the kind is provisional; the integer,
  // real, complex and logical selector actions set the final one.
  NodeId node = new_ast_record(AST_IMPLICIT_INTEGER);
  set_field(node, FLD_implicit_intrinsic_type_spec_ast_expr, rhs_node(4));
  set_field(node, AF_implicit_intrinsic_type_spec_ast_span,
            rhs(5));  // the closing token, until the span
  selector_77std(rhs(1), rhs(5));
  set_result(node);
}

// The helper takes the kind before the length, whatever the source order. In (LEN = 10, KIND = 1)
// that makes $8 the first argument and $4 the second.
void implicit_len_kind_selector_action() { implicit_char_selector(rhs_node(8), rhs_node(4), rhs(9)); }  // 403
void implicit_len_then_kind_selector_action() {  // 404
  implicit_char_selector(rhs_node(6), rhs_node(2), rhs(7));
}
// The length at $5 follows the kind directly, so the comma before it is not a position of this
// production.
void implicit_kind_len_selector_action() { implicit_char_selector(rhs_node(4), rhs_node(5), rhs(6)); }  // 405
void implicit_len_selector_action() {
  implicit_char_selector(NO_NODE, rhs_node(4), rhs(5));
}  // 406

// CHARACTER*10 has no closing parenthesis of its own, so the last token of the length takes that
// place. This form is in FORTRAN 77, hence no call to selector_77std.
void implicit_star_length_action() {  // 407
  NodeId node = new_ast_record(AST_IMPLICIT_CHARACTER);
  set_field(node, FLD_implicit_character_spec_ast_length_selector, rhs_node(2));
  set_field(node, AF_implicit_character_spec_ast_span, right_token(rhs_node(2)));  // as above
  set_result(node);
}

// ---------------------------------------------------------------------------
// COMMON.

void common_stmt_action() {
  // In COMMON /x/ a, b /y/ c block x is $3 with its objects in $4, and y comes in the list $5.
  NodeId first = new_common_block(rhs_node(3), rhs_list(4));
  set_result(list_stmt(AST_COMMON_STMT, AF_common_stmt_ast_common_block_list,
                       list_prepend(rhs_list(5), first), rhs(6)));
}

void common_object_action() {
  NodeId node = new_ast_record(AST_COMMON_BLOCK_OBJECT);
  set_field(node, FLD_common_block_object_ast_name, rhs_node(1));
  set_field(node, FLD_common_block_object_ast_explicit_shape_spec, rhs_node(2));
  set_result(node);
}

void common_shape_action() {
  NodeId node = new_ast_record(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC);
  set_field(node, FLD_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list, rhs_list(2));
  set_field(node, FLD_explicit_assumed_or_deferred_shape_spec_ast_span, new_span(rhs(1), rhs(3)));
  set_result(node);
}

// Each occurrence adds a block node, even when the same block has appeared earlier in the
// statement.
void blank_common_block_action() {
  list_append(rhs_list(1), new_common_block(NO_NODE, rhs_list(4)));
}

void named_common_block_action() {
  list_append(rhs_list(1), new_common_block(rhs_node(4), rhs_list(6)));
}
