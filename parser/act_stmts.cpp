// Production actions of assignment, pointer assignment, ALLOCATE,
// DEALLOCATE and NULLIFY.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace {

// The first token of a variable.  A substring's own extent is its range,
// so a substring starts where the string it takes the range of starts.
TokenId variable_first_token(NodeId variable) {
  while (kind_of(variable) == AST_SUBSTRING)
    variable = get_field(variable, FLD_substring_ast_parent_string);
  return left_token(variable);
}

// An assignment has no keyword: $2 is the variable's node, not a token, so the statement's first
// token has to be derived from it. The operator at $3 gets a node of its own.
NodeId new_assignment(int32_t kind, int32_t op_kind) {
  NodeId variable = rhs_node(2);
  NodeId node = new_statement_node(kind, rhs_node(1), variable_first_token(variable), rhs(5));
  set_field(node, FLD_assignment_stmt_ast_variable, variable);
  set_field(node, FLD_assignment_stmt_ast_op, new_operator_node(op_kind, rhs(3)));
  set_field(node, FLD_assignment_stmt_ast_expr, rhs_node(4));
  return node;
}

// One subscript of an allocate object as a shape specification; 0 when it
// cannot be one.
NodeId shape_spec_of(NodeId subscript) {
  NodeId spec = new_ast_record(AST_SHAPE_SPEC);
  switch (kind_of(subscript)) {
    case AST_KEYWORD:
      log_about(msg::K3173_OBJECT_CONTAINS_INVALID, subscript);
      break;
    case AST_SUBSCRIPT_TRIPLET: {
      auto lower = get_field(subscript, FLD_subscript_triplet_ast_lbound_expr);
      auto upper = get_field(subscript, FLD_subscript_triplet_ast_ubound_expr);
      // Both bounds are required and a stride is not allowed: 2:10 is accepted, while 2:, :10 and
      // 2:10:2 are reported.
      if (lower && upper && !get_field(subscript, FLD_subscript_triplet_ast_stride_expr)) {
        set_field(spec, FLD_shape_spec_ast_lower_expr, lower);
        set_field(spec, FLD_shape_spec_ast_upper_expr, upper);
      } else {
        log_about(msg::INVALID_ALLOCATE_SHAPE_SPEC, subscript);
      }
      break;
    }
    default:
      // A single expression is the upper bound. For a(10) the lower bound stays unset, which in
      // Fortran means 1.
      set_field(spec, FLD_shape_spec_ast_upper_expr, subscript);
      break;
  }
  // The upper bound is set on the two good paths only, so it doubles as the success flag.
  return get_field(spec, FLD_shape_spec_ast_upper_expr) ? spec : NO_NODE;
}

}  // namespace

void assignment_stmt_action() { set_result(new_assignment(AST_ASSIGNMENT_STMT, AST_ASSIGNMENT)); }

void pointer_assignment_stmt_action() {
  check_structure_component(rhs_node(2));
  NodeId node = new_assignment(AST_POINTER_ASSIGNMENT_STMT, AST_POINTER_ASSIGNMENT);
  // Reported after the node is built, because the message is placed by the whole statement.
  if (langlvl_77std()) log_about(msg::K7309_POINTER_ASSIGNMENT_IS_NOT, node);
  set_result(node);
}

// The subscripts of an allocate object are its array specification.
void allocation_action() {
  NodeId object = rhs_node(1);
  // After the message the work goes on with the parent string, so a(5)(1:2) still yields an
  // allocation of a with shape 5.
  if (kind_of(object) == AST_SUBSTRING) {
    log_about(msg::K3172_SUBSTRING_SPECIFICATION_MUST, object);
    object = get_field(object, FLD_substring_ast_parent_string);
  }
  // For x%p(10) the subscripts hang on the part reference inside the data reference. That part is
  // replaced by its bare name, leaving x%p as the object. For a(10) the object itself becomes the
  // name a.
  bool component = kind_of(object) == AST_DATA_REF;
  NodeId ref = component ? get_field(object, FLD_data_ref_ast_part_ref) : object;
  // Stays empty when the object has no subscripts, as for a scalar pointer.
  NodeId array_spec{};
  if (kind_of(ref) == AST_SUBSCRIPTED_REF) {
    auto name = get_field(ref, FLD_subscripted_ref_ast_name);
    if (component)
      set_field(object, FLD_data_ref_ast_part_ref, name);
    else
      object = name;
    array_spec = new_ast_record(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC);
    ListId shapes = new_list_head();
    set_field(array_spec, FLD_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list, shapes);
    set_field(array_spec, FLD_explicit_assumed_or_deferred_shape_spec_ast_span,
              get_field(ref, FLD_subscripted_ref_ast_span));
    auto subscripts = get_field(ref, FLD_subscripted_ref_ast_section_subscript_list);
    // Subscripts that cannot be a shape are dropped after their message, so a(n, 1:5:2) keeps one
    // shape. The rank seen later can be lower than what was written.
    for (LinkId link = list_first_link(subscripts); link; link = link_next(link)) {
      NodeId spec = shape_spec_of(link_element(link));
      if (spec) list_append(shapes, spec);
    }
  }
  NodeId node = new_ast_record(AST_ALLOCATION);
  set_field(node, FLD_allocation_ast_allocate_object, object);
  set_field(node, FLD_allocation_ast_array_spec, array_spec);
  set_result(node);
}

// Only checks the object; its node is not replaced.
void pointer_object_action() { check_structure_component(rhs_node(1)); }

void allocate_stmt_action() {
  NodeId node = new_statement_node(AST_ALLOCATE_STMT, rhs_node(1), rhs(2), rhs(7));
  set_field(node, FLD_allocate_stmt_ast_allocation_list, rhs_list(4));
  // $5 is the STAT= variable, stored as it comes.
  set_field(node, FLD_allocate_stmt_ast_variable, rhs_node(5));
  check_77std_statement(node, "ALLOCATE");
  set_result(node);
}

void deallocate_stmt_action() {
  NodeId node = new_statement_node(AST_DEALLOCATE_STMT, rhs_node(1), rhs(2), rhs(7));
  set_field(node, FLD_deallocate_stmt_ast_allocate_object_list, rhs_list(4));
  set_field(node, FLD_deallocate_stmt_ast_variable, rhs_node(5));
  check_77std_statement(node, "DEALLOCATE");
  set_result(node);
}

void nullify_stmt_action() {
  // NULLIFY has no status variable, so the statement ends at $6, not at $7 as in ALLOCATE and
  // DEALLOCATE.
  NodeId node = new_statement_node(AST_NULLIFY_STMT, rhs_node(1), rhs(2), rhs(6));
  set_field(node, FLD_nullify_stmt_ast_pointer_object_list, rhs_list(4));
  check_77std_statement(node, "NULLIFY");
  set_result(node);
}
