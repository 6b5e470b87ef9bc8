// Production actions of assignment, pointer assignment, ALLOCATE,
// DEALLOCATE and NULLIFY.
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace {

// The first token of a variable.  A substring's own extent is its range,
// so a substring starts where the string it takes the range of starts.
int32_t variable_first_token(uint32_t variable) {
  while (kind_of(variable) == AST_SUBSTRING)
    variable = node_at(variable, AF_substring_ast_parent_string);
  return left_token(variable);
}

uint32_t new_assignment(int32_t kind, int32_t op_kind) {
  uint32_t variable = rhs_node(2);
  uint32_t node = new_statement_node(kind, rhs_node(1), variable_first_token(variable), rhs(5));
  ast_cell(node + AF_assignment_stmt_ast_variable) = static_cast<int32_t>(variable);
  ast_cell(node + AF_assignment_stmt_ast_op) = static_cast<int32_t>(new_operator_node(op_kind, rhs(3)));
  ast_cell(node + AF_assignment_stmt_ast_expr) = rhs(4);
  return node;
}

// One subscript of an allocate object as a shape specification; 0 when it
// cannot be one.
uint32_t shape_spec_of(uint32_t subscript) {
  uint32_t spec = new_ast_record(AST_SHAPE_SPEC);
  switch (kind_of(subscript)) {
    case AST_KEYWORD:
      log_about(3173, subscript);  // "Object contains invalid allocate-shape-spec."
      break;
    case AST_SUBSCRIPT_TRIPLET: {
      uint32_t lower = node_at(subscript, AF_subscript_triplet_ast_lbound_expr);
      uint32_t upper = node_at(subscript, AF_subscript_triplet_ast_ubound_expr);
      if (lower != 0 && upper != 0 && field(subscript, AF_subscript_triplet_ast_stride_expr) == 0) {
        ast_cell(spec + AF_shape_spec_ast_lower_expr) = static_cast<int32_t>(lower);
        ast_cell(spec + AF_shape_spec_ast_upper_expr) = static_cast<int32_t>(upper);
      } else {
        log_about(3174, subscript);  // "Invalid allocate-shape-spec."
      }
      break;
    }
    default:
      ast_cell(spec + AF_shape_spec_ast_upper_expr) = static_cast<int32_t>(subscript);
      break;
  }
  return field(spec, AF_shape_spec_ast_upper_expr) != 0 ? spec : 0;
}

}  // namespace

void assignment_stmt_action() { set_result(new_assignment(AST_ASSIGNMENT_STMT, AST_ASSIGNMENT)); }

void pointer_assignment_stmt_action() {
  check_structure_component(rhs_node(2));
  uint32_t node = new_assignment(AST_POINTER_ASSIGNMENT_STMT, AST_POINTER_ASSIGNMENT);
  if (langlvl_77std()) log_about(7309, node);  // "Pointer assignment is not permitted ..."
  set_result(node);
}

// The subscripts of an allocate object are its array specification.
void allocation_action() {
  uint32_t object = rhs_node(1);
  if (kind_of(object) == AST_SUBSTRING) {
    log_about(3172, object);  // "Substring specification must not be used in allocation."
    object = node_at(object, AF_substring_ast_parent_string);
  }
  bool component = kind_of(object) == AST_DATA_REF;
  uint32_t ref = component ? node_at(object, AF_data_ref_ast_part_ref) : object;
  uint32_t array_spec = 0;
  if (kind_of(ref) == AST_SUBSCRIPTED_REF) {
    int32_t name = field(ref, AF_subscripted_ref_ast_name);
    if (component)
      ast_cell(object + AF_data_ref_ast_part_ref) = name;
    else
      object = static_cast<uint32_t>(name);
    array_spec = new_ast_record(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC);
    uint32_t shapes = new_list_head();
    ast_cell(array_spec + AF_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list) =
        static_cast<int32_t>(shapes);
    ast_cell(array_spec + AF_explicit_assumed_or_deferred_shape_spec_ast_span) =
        field(ref, AF_subscripted_ref_ast_span);
    uint32_t subscripts = node_at(ref, AF_subscripted_ref_ast_section_subscript_list);
    for (uint32_t link = list_first_link(subscripts); link != 0; link = link_next(link)) {
      uint32_t spec = shape_spec_of(link_element(link));
      if (spec != 0) list_append(shapes, static_cast<int32_t>(spec));
    }
  }
  uint32_t node = new_ast_record(AST_ALLOCATION);
  ast_cell(node + AF_allocation_ast_allocate_object) = static_cast<int32_t>(object);
  ast_cell(node + AF_allocation_ast_array_spec) = static_cast<int32_t>(array_spec);
  set_result(node);
}

void pointer_object_action() { check_structure_component(rhs_node(1)); }

void allocate_stmt_action() {
  uint32_t node = new_statement_node(AST_ALLOCATE_STMT, rhs_node(1), rhs(2), rhs(7));
  ast_cell(node + AF_allocate_stmt_ast_allocation_list) = rhs(4);
  ast_cell(node + AF_allocate_stmt_ast_variable) = rhs(5);
  check_77std_statement(node, "ALLOCATE");
  set_result(node);
}

void deallocate_stmt_action() {
  uint32_t node = new_statement_node(AST_DEALLOCATE_STMT, rhs_node(1), rhs(2), rhs(7));
  ast_cell(node + AF_deallocate_stmt_ast_allocate_object_list) = rhs(4);
  ast_cell(node + AF_deallocate_stmt_ast_variable) = rhs(5);
  check_77std_statement(node, "DEALLOCATE");
  set_result(node);
}

void nullify_stmt_action() {
  uint32_t node = new_statement_node(AST_NULLIFY_STMT, rhs_node(1), rhs(2), rhs(6));
  ast_cell(node + AF_nullify_stmt_ast_pointer_object_list) = rhs(4);
  check_77std_statement(node, "NULLIFY");
  set_result(node);
}
