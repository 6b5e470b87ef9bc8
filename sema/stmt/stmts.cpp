// The checkers of ALLOCATE, DEALLOCATE, NULLIFY, the IF construct (the
// logical IF statement too), WHERE, CALL, RETURN, STOP and PAUSE.  The IF
// construct and STOP also serve the conditional-compilation pre-pass, where
// they are executed.
#include <cstdio>

#include "diag/msgnames.h"
#include "lexer/lexer.h"
#include "sema/ccf/ccf.h"
#include "lexer/lexer.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/query.h"
#include "sema/expr/semtext.h"
#include "sema/stmt/helpers.h"
#include "sema/expr/designator.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/procref.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/phase.h"

namespace {

// Tests bit 0 of the language level option alone.
bool level_90pure() { return (file_options.langlvl.value & 1) != 0; }
// Accepts bit 0 or bit 1: a level of 2 passes here but not in level_90pure, while 1 passes both.
bool standard_level() { return (file_options.langlvl.value & 3) != 0; }
int32_t default_integer() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }
int32_t default_logical() { return make_type_kind(TYPE_LOGICAL, default_logical_kind); }

// Two NAME nodes that spell the same name.
bool same_name(NodeId a, NodeId b) {
  // Both nodes must be plain names, so a component or subscripted reference never matches, even
  // when it contains the same name.
  return kind_of(a) == AST_NAME && kind_of(b) == AST_NAME && name_index_of(a) == name_index_of(b);
}

// Checks one condition and its block, then recurses to the next ELSE IF, which keeps the messages
// in source order. The ELSE part is handed down the chain and walked once, by the call that finds
// no further ELSE IF.
void check_if_branches(NodeId condition, NodeId block, LinkId next_else_if, NodeId else_stmt) {
  SemExpCheckContext(condition, 58, default_logical());
  walk_block(block);
  if (next_else_if) {
    NodeId e = link_element(next_else_if);
    check_if_branches(get_field(e, FLD_else_if_stmt_ast_expr), get_field(e, FLD_else_if_stmt_ast_block),
                      link_next(next_else_if), else_stmt);
  } else if (else_stmt) {
    walk_block(get_field(else_stmt, FLD_else_stmt_ast_block));
  }
}

// The label entity of an IF construct's END IF statement, or 0.
EntityId end_if_label(NodeId stmt) {
  NodeId end = get_field(stmt, FLD_if_construct_ast_end_stmt);
  // Without an END IF statement or a label on it the result is 0, and the caller leaves the label
  // bits alone.
  if (!end) return NO_ENTITY;
  NodeId label = get_field(end, FLD_end_stmt_ast_label);
  return label ? EntityId(get_field(label, FLD_label_ast_symref)) : NO_ENTITY;
}

}  // namespace

void stmt_allocate(NodeId stmt) {
  NodeId stat = get_field(stmt, FLD_allocate_stmt_ast_variable);
  // Remembers whether the STAT variable passed its own check; a rejected one is not compared with
  // the allocated objects below.
  bool stat_ok = stat && SemExpCheckContext(stat, 25, default_integer());
  ListId allocations = get_field(stmt, FLD_allocate_stmt_ast_allocation_list);
  for (LinkId l = list_first_link(allocations); l; l = link_next(l)) {
    NodeId allocation = link_element(l);
    if (!allocation) continue;
    NodeId object = get_field(allocation, FLD_allocation_ast_allocate_object);
    // An object that fails its check is skipped together with its shapes, as its rank would mean
    // nothing.
    if (!SemExpCheckContext(object, 64, 0)) continue;
    NodeId spec = get_field(allocation, FLD_allocation_ast_array_spec);
    // A missing shape specification counts as no shapes, so an array object without one is
    // reported for the mismatch with its rank.
    ListId shapes = spec ? get_field(spec, FLD_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list) : NO_LIST;
    if (static_cast<int32_t>(list_length(shapes)) != semexp::rank(object))
      log_about(msg::K5152_NUMBER_OF_SHAPES_MUST_MATCH, object);
    for (LinkId m = list_first_link(shapes); m; m = link_next(m)) {
      NodeId shape = link_element(m);
      // Other kinds of shape node are not expected in an ALLOCATE at this point, so one is an
      // internal error and not a message to the user.
      if (kind_of(shape) != AST_SHAPE_SPEC) fatal_error("stmt_allocate: bad news");
      NodeId lower = get_field(shape, FLD_shape_spec_ast_lower_expr);
      // An omitted lower bound is written into the tree as the constant 1, so a(5) then has the
      // form a(1:5). This changes the statement for every later reader of the node.
      if (lower) SemExpCheckContext(lower, 50, default_integer());
      else set_field(shape, FLD_shape_spec_ast_lower_expr, NodeId::from_word(ast_int_one()));
      SemExpCheckContext(get_field(shape, FLD_shape_spec_ast_upper_expr), 51, default_integer());
    }
    if (stat_ok && same_name(object, stat)) log_about(msg::K5153_STAT_VARIABLE_MUST_NOT_BE, object);
  }
}

void stmt_deallocate(NodeId stmt) {
  NodeId stat = get_field(stmt, FLD_deallocate_stmt_ast_variable);
  if (stat) SemExpCheckContext(stat, 26, default_integer());
  ListId objects = get_field(stmt, FLD_deallocate_stmt_ast_allocate_object_list);
  for (LinkId l = list_first_link(objects); l; l = link_next(l)) {
    NodeId object = link_element(l);
    // The names are compared only when the object passed its check. The message points at the STAT
    // variable, whereas ALLOCATE points at the object.
    if (object && SemExpCheckContext(object, 65, 0) && stat && same_name(object, stat))
      log_about(msg::K5154_STAT_VARIABLE_MUST_NOT_BE, stat);
  }
}

void stmt_nullify(NodeId stmt) {
  ListId objects = get_field(stmt, FLD_nullify_stmt_ast_pointer_object_list);
  // Empty list entries are skipped; each remaining object is checked independently, so one failure
  // does not hide the next.
  for (LinkId l = list_first_link(objects); l; l = link_next(l))
    if (NodeId object = link_element(l)) SemExpCheckContext(object, 66, 0);
}

void stmt_if_construct(NodeId stmt) {
  EntityId label = end_if_label(stmt);
  // The END_IF_LABEL mark is off while the branches of this construct are walked and set again
  // afterwards. Label checks made inside the construct therefore see its label without the mark,
  // and those made later see it with the mark, so both steps must stay around the walk.
  if (label) clear_sym_bits(label, label_f::label_attrs, END_IF_LABEL);
  // In the pre-pass the construct is handled by ccf_if_construct before its conditions and blocks
  // are checked.
  if (ccf_pass_state == 1) ccf_if_construct(stmt);
  check_if_branches(get_field(stmt, FLD_if_construct_ast_expr), get_field(stmt, FLD_if_construct_ast_block),
                    list_first_link(get_field(stmt, FLD_if_construct_ast_else_if_stmt_list)),
                    get_field(stmt, FLD_if_construct_ast_else_stmt));
  if (label) add_sym_bits(label, label_f::label_attrs, END_IF_LABEL);
}

void stmt_where(NodeId stmt) {
  NodeId mask = get_field(stmt, FLD_where_construct_ast_expr);
  // Set only when the mask is a valid array. Otherwise the rank and shape comparisons are dropped,
  // but the assignments are still analysed.
  bool mask_array = false;
  expr_shape mask_shape;
  if (SemExpCheckContext(mask, 59, default_logical())) {
    if (semexp::rank(mask) == 0) {
      log_about(msg::K5155_WHERE_MASK_MUST_BE_A, mask);
    } else {
      SemExpGetShape(mask, &mask_shape);
      mask_array = true;
    }
  }
  // The assignments after ELSEWHERE are held to the same mask, so both lists go through one loop.
  for (ListId list : {get_field(stmt, FLD_where_construct_ast_assignment_stmt_list),
                      get_field(stmt, FLD_where_construct_ast_else_assignment_stmt_list)}) {
    for (LinkId l = list_first_link(list); l; l = link_next(l)) {
      NodeId a = link_element(l);
      if (!a) continue;
      // Must come before the variable is inspected, because its type, rank and shape are read
      // right after this analysis.
      SemExpAssignment(a);
      NodeId variable = get_field(a, FLD_assignment_stmt_ast_variable);
      // A variable whose analysis failed has no rank or shape to compare.
      if (mask_array && semexp::type(variable) != TYPE_ERROR) {
        // A scalar variable is reported for its rank alone; its shape is not compared as well.
        if (semexp::rank(variable) == 0) {
          log_about(msg::K5158_THE_VARIABLE_BEING_ASSIGNED_IN, variable);
        } else {
          expr_shape shape;
          SemExpGetShape(variable, &shape);
          if (!SemExpShapesConform(shape, mask_shape)) {
            // The message takes the two shapes as text, so the source span is worked out here and
            // passed to log_message along with them.
            SRC_POS from = NO_POS, to = NO_POS;
            node_span(variable, &from, &to);
            log_message(msg::K5157_SHAPE_OF_THE_VARIABLE_BEING, from, to, SemMsgShapeText(shape).c_str(),
                        SemMsgShapeText(mask_shape).c_str());
          }
        }
      }
      NodeId op = get_field(a, FLD_assignment_stmt_ast_op);
      // A symref on the operator means that the assignment was bound to an entity instead of being
      // the intrinsic one. It is reported whether or not the mask was valid.
      if (op && get_field(op, FLD_operator_ast_symref) != 0) log_about(msg::K5159_MASKED_ARRAY_ASSIGNMENT_MUST, op);
    }
  }
}

// Finds the entity from the spelling of the name, checks that it can be called, resolves the
// arguments against it and finally checks what the resolution chose.
void stmt_call(NodeId stmt) {
  NodeId name = get_field(stmt, FLD_call_stmt_ast_name);
  EntityId p = reference_subroutine(name_index_of(name).word(), stmt);
  if (p && !check_entity_usable(p, name)) return;
  // A missing entity becomes kind -1, which matches none of the accepted kinds and so gets the
  // same message as a name of the wrong kind.
  int kind = p ? entity_kind(p) : -1;
  if (kind != SUBROUTINE_KIND && kind != GENERIC_PROCEDURE_KIND && kind != GENERIC_INTRINSIC_KIND &&
      kind != ENTRY_KIND) {
    log_about(msg::K5410_CALL_STATEMENT_MUST_SPECIFY, name);
    return;
  }
  resolve_procedure_ref(name, get_field(stmt, FLD_call_stmt_ast_actual_arg_spec_list), p);
  // The name's symref is read again after the resolution, since a generic name may have been
  // replaced by a specific procedure; p still holds the entity found first. With no choice made,
  // the check ends here.
  EntityId chosen(get_field(name, FLD_name_ast_symref));
  if (!chosen) return;
  int ck = entity_kind(chosen);
  // An ENTRY counts as a subroutine only when it has no result, because entries of functions have
  // the same kind.
  bool subroutine = ck == SUBROUTINE_KIND || (ck == ENTRY_KIND && sym_word(chosen, proc_f::result) == 0);
  if (!subroutine) log_about(msg::K5410_CALL_STATEMENT_MUST_SPECIFY, name);
}

void stmt_return(NodeId stmt) {
  NodeId expr = get_field(stmt, FLD_return_stmt_ast_expr);
  // The kind of the current scoping unit decides what is allowed. In a main program one RETURN
  // with an expression can give three messages at a standard level: 5199, 5596 and 5450.
  switch (entity_kind(current_scope())) {
    case PROGRAM_KIND:
      // A main program has no caller to return to: the statement is
      // reported at every level (it still ends the program).
      log_about(msg::K5199_A_RETURN_STATEMENT_MUST_NOT, stmt);
      if (standard_level()) log_about(msg::K5596_RETURN_STATEMENT_IN_A_MAIN, stmt);
      if (expr) log_about(msg::K5450_RETURN_STATEMENT_IN_A_MAIN, expr);
      break;
    case SUBROUTINE_KIND:
      // Only a subroutine may have an expression here, the alternate return, which must suit a
      // default integer context.
      if (!expr) break;
      if (level_90pure()) log_about(msg::K7022_ALTERNATE_RETURN_EXPRESSION_IS, expr);
      SemExpCheckContext(expr, 37, default_integer());
      break;
    case FUNCTION_KIND:
      // The same message number as in a main program: a function has no alternate returns either.
      if (expr) log_about(msg::K5450_RETURN_STATEMENT_IN_A_MAIN, expr);
      break;
    default: break;
  }
}

void stmt_stop(NodeId stmt) {
  // A stop code is handled entirely by check_stop_code, in the pre-pass as well as in the normal
  // pass.
  if (NodeId code = get_field(stmt, FLD_stop_stmt_ast_literal)) {
    check_stop_code(code);
    return;
  }
  // A CCF STOP without a code stops the pre-pass too.
  if (ccf_pass_state != 1) return;
  // The pre-pass does not execute statements on lines it ignores, so such a STOP neither prints
  // nor sets the flag.
  if (ccf_line_ignored(static_cast<int32_t>(pos_line(token_record(left_token(stmt)).pos.start)))) return;
  printf("%s", "STOP \n");
  ccf_stop_flag = 1;
}

void stmt_pause(NodeId stmt) {
  if (level_90pure()) log_about(msg::THE_PAUSE_STATEMENT_IS_OBSOLESCENT, stmt);
  if (NodeId code = get_field(stmt, FLD_pause_stmt_ast_literal)) check_stop_code(code);
}

// In the normal pass this is a context check only. In the pre-pass the code is also executed: the
// text goes to standard output in pieces, and ccf_rc takes the result.
void check_stop_code(NodeId code) {
  if (ccf_pass_state != 1) {
    SemExpCheckContext(code, 56, default_integer());
    return;
  }
  int32_t line = static_cast<int32_t>(pos_line(token_record(left_token(code)).pos.start));
  bool ignored = ccf_line_ignored(line) != 0;
  // The flag is set before the code is checked, so the pre-pass is stopped even when the code
  // turns out to be invalid.
  if (!ignored) {
    printf("%s", "STOP ");
    ccf_stop_flag = 1;
  }
  // Runs for ignored lines too: their codes are still checked, but the return that follows keeps
  // them from printing or setting a result.
  SemExpCheckContext(code, 114, default_integer());
  if (ignored) return;
  EntityId lit = SemExpGetLiteral(code, semexp::type_kind(code), -1);
  // Without a usable literal ccf_rc keeps its value, and the output is just the word STOP and the
  // line end.
  if (lit && lit != error_symbol()) {
    if (semexp::type(code) == TYPE_INTEGER) {
      ccf_rc = literal_int_value(lit);
      printf("%d", ccf_rc);
    } else {
      // A character code has no number to pass on, so the result is 0 and the text is printed
      // instead.
      ccf_rc = 0;
      int32_t length = SemExpGetLen(code);
      // The length is kept between 0 and the size stored for the literal: a length of 12 with a
      // size of 5 prints at most 5 bytes. The precision given to printf then bounds the read, so
      // no terminator is needed.
      if (length < 0) length = 0;
      if (length > sym_word(lit, lit_f::size)) length = sym_word(lit, lit_f::size);
      printf("%.*s", static_cast<int>(length),
             reinterpret_cast<const char*>(value_bytes(ValueId(sym_word(lit, lit_f::value_index)))));
    }
  }
  printf("%s", "\n");
}
