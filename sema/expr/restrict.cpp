// Restricted and constant expressions, and the CHARACTER length selector.
#include "sema/expr/restrict.h"

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/intrin/intfold.h"
#include "sema/expr/semmsg.h"
#include "support/options.h"

using namespace semexp;

namespace {

// Decides whether an expression may appear in a specification expression (mode 0) or an
// initialization expression (mode 1), and uses that to set the length of CHARACTER entities.
// is_restricted_expr recurses over the tree, with restricted_list for item lists and
// restricted_name for the symbols at the leaves, and stops at the first part that fails. Many
// refusals log their message on the spot, so these tests are not silent queries.
// check_char_length_selector comes on top: it tries to evaluate the length first and asks for
// restrictedness only if there is no constant value.
int32_t restricted_list(ListId list, int32_t mode, int32_t allow_local) {
  for (LinkId l = list_first_link(list); l; l = link_next(l))
    if (!is_restricted_expr(link_element(l), mode, allow_local, 0)) return 0;
  return 1;
}

// Judges a plain name by a series of exits whose order matters. Named constants and statement
// entities pass in both modes, and anything else fails in mode 1. For mode 0, dummies and COMMON
// members have to be settled before the scope test at the end, which would otherwise refuse them
// as variables of the current scope.
int32_t restricted_name(NodeId node, int32_t mode, int32_t allow_local) {
  EntityId e = symref(node);
  EntityId lit = SemExpGetLiteral(node, type_kind(node), -1);
  if (lit && lit != error_symbol()) return 1;
  if (SemUtlIsAttrForSym(e, IS_STMT_ENTITY, 0)) return 1;
  if (mode == 1) {
    SemMsgNotInInitExpr(node.word());
    return 0;
  }
  if (SemUtlIsAttrForSym(e, IS_DUMMY, 0)) {
    // A dummy that is INTENT(OUT) or OPTIONAL may have no value on entry, so it cannot size
    // anything.
    if (SemUtlIsAttrForSym(e, OUT, 1) || SemUtlIsAttrForSym(e, OPTIONAL_ARG, 1)) {
      SemMsgSpecExprDummy(node.word());
      return 0;
    }
    return 1;
  }
  if (SemUtlIsAttrForSym(e, IN_COMMON, 0)) return 1;
  // A variable of the current scoping unit is refused unless allow_local is set; one from an
  // enclosing level passes.
  if (e.v > 0 && entity_level(e) == current_level() && !allow_local) {
    SemMsgNotInSpecExpr(node.word());
    return 0;
  }
  return 1;
}

}  // namespace

// Returns 1 if the node is acceptable for the mode. in_component is set for the part after a "%",
// where a name is a component and not a variable to be checked. A null node passes, which lets
// callers hand over optional parts such as an omitted step or bound without testing them.
int32_t is_restricted_expr(NodeId node, int32_t mode, int32_t allow_local, int32_t in_component) {
  if (node.is_null()) return 1;
  if (value_literal(node)) return 1;
  switch (kind(node)) {
    case AST_NAME: return in_component ? 1 : restricted_name(node, mode, allow_local);
    case AST_INT_LITERAL:
    case AST_NEG_INT_LITERAL:
    case AST_REAL_LITERAL:
    case AST_NEG_REAL_LITERAL:
    case AST_CHAR_LITERAL:
    case AST_TRUE_LOGICAL_LITERAL:
    case AST_FALSE_LOGICAL_LITERAL:
    case AST_BINARY_LITERAL:
    case AST_OCTAL_LITERAL:
    case AST_HEX_LITERAL:
    case AST_HOLLERITH_LITERAL:
    case AST_COMPLEX_LITERAL: return 1;
    case AST_STRUCTURE_CONSTRUCTOR:
      return restricted_list(get_field(node, FLD_structure_constructor_ast_expr_list), mode, allow_local);
    case AST_ARRAY_CONSTRUCTOR:
      return restricted_list(get_field(node, FLD_array_constructor_ast_object_or_value_list), mode, allow_local);
    case AST_IMPLIED_DO:
      return is_restricted_expr(get_field(node, FLD_implied_do_ast_start_expr), mode, allow_local, 0) &&
             is_restricted_expr(get_field(node, FLD_implied_do_ast_end_expr), mode, allow_local, 0) &&
             is_restricted_expr(get_field(node, FLD_implied_do_ast_step_expr), mode, allow_local, 0) &&
             restricted_list(get_field(node, FLD_implied_do_ast_object_or_value_list), mode, allow_local);
    case AST_SUBSTRING: {
      NodeId pair = get_field(node, FLD_substring_ast_substring_pair);
      return is_restricted_expr(get_field(node, FLD_substring_ast_parent_string), mode, allow_local, 0) &&
             (!pair || (is_restricted_expr(get_field(pair, FLD_subscript_triplet_ast_lbound_expr), mode, allow_local, 0) &&
                        is_restricted_expr(get_field(pair, FLD_subscript_triplet_ast_ubound_expr), mode, allow_local, 0)));
    }
    case AST_DATA_REF:
      return is_restricted_expr(get_field(node, FLD_data_ref_ast_reference), mode, allow_local, 0) &&
             is_restricted_expr(get_field(node, FLD_data_ref_ast_part_ref), mode, allow_local, 1);
    case AST_SUBSCRIPTED_REF: {
      // in_component is passed on to the name only. The subscripts below are ordinary expressions
      // even inside a component reference, so in x%c(n) the name c is exempt but n is checked.
      if (!is_restricted_expr(get_field(node, FLD_subscripted_ref_ast_name), mode, allow_local, in_component)) return 0;
      ListId subs = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
      for (LinkId l = list_first_link(subs); l; l = link_next(l)) {
        NodeId s = link_element(l);
        if (kind(s) == AST_SUBSCRIPT_TRIPLET) {
          if (!is_restricted_expr(get_field(s, FLD_subscript_triplet_ast_lbound_expr), mode, allow_local, 0) ||
              !is_restricted_expr(get_field(s, FLD_subscript_triplet_ast_ubound_expr), mode, allow_local, 0) ||
              !is_restricted_expr(get_field(s, FLD_subscript_triplet_ast_stride_expr), mode, allow_local, 0))
            return 0;
        } else if (!is_restricted_expr(s, mode, allow_local, 0)) {
          return 0;
        }
      }
      return 1;
    }
    case AST_FUNCTION_REF: {
      EntityId f = symref(node);
      if (!f) return 1;
      if (entity_kind(f) == FUNCTION_KIND) {
        // Intrinsic functions have their own rules, which depend on the mode; other functions are
        // refused in both modes.
        if (sym_bits(f, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE) return is_restricted_intrinsic_ref(node, mode);
        NodeId name = get_field(node, FLD_function_ref_ast_name);
        if (mode == 1) SemMsgNotInInitExpr(name ? name.word() : node.word());
        else SemMsgNotInSpecExpr(name ? name.word() : node.word());
        return 0;
      }
      if (entity_kind(f) == STMT_FUNCTION_KIND) {
        if (mode == 1) SemMsgInitExprStmtFunc(node.word());
        else SemMsgSpecExprStmtFunc(node.word());
        return 0;
      }
      return 1;
    }
    case AST_PARENTHESIZED_EXPR:
      return is_restricted_expr(get_field(node, FLD_parenthesized_expr_ast_expr), mode, allow_local, 0);
    case AST_BINARY_OP: {
      // A symbol on the node means a user-defined operator, that is, a call to a user function, so
      // it is refused before the operands are looked at.
      if (symref(node)) {
        if (mode == 1) SemMsgDefinedOpInInitExpr(node.word());
        else SemMsgDefinedOpInSpecExpr(node.word());
        return 0;
      }
      NodeId right = get_field(node, FLD_operation_ast_right_expr);
      // The exponent has to be INTEGER or BYTE in both modes: 2**3 goes on to the operand checks,
      // 2**0.5 is refused here.
      if (kind(get_field(node, FLD_operation_ast_op)) == AST_POWER_OP && type(right) != TYPE_INTEGER &&
          type(right) != TYPE_BYTE) {
        if (mode == 1) SemMsgInitExprExponent(node.word());
        else SemMsgSpecExprExponent(node.word());
        return 0;
      }
      return is_restricted_expr(right, mode, allow_local, 0) &&
             is_restricted_expr(get_field(node, FLD_operation_ast_left_expr), mode, allow_local, 0);
    }
    case AST_UNARY_OP:
      if (symref(node)) {
        if (mode == 1) SemMsgDefinedOpInInitExpr(node.word());
        else SemMsgDefinedOpInSpecExpr(node.word());
        return 0;
      }
      return is_restricted_expr(get_field(node, FLD_operation_ast_left_expr), mode, allow_local, 0);
    // Node kinds not listed are refused without a message, so a new kind of expression node has to
    // be added above to be accepted.
    default: return 0;
  }
}

// Type and rank are tested first, so an expression of the wrong type or rank gives 0 without any
// message from the restriction check.
int32_t SemExpIsScalarIntRestricted(NodeId node, int32_t allow_local) {
  int t = type(node);
  return (t == TYPE_INTEGER || t == TYPE_BYTE) && rank(node) == 0 && is_restricted_expr(node, 0, allow_local, 0);
}

// Runs the check in mode 1, so a negative answer may also log an error; it is not suited to trying
// out an expression quietly.
int32_t SemExpIsConstant(NodeId node) { return is_restricted_expr(node, 1, 0, 0); }

// Sets the length of v from its selector. A constant length is stored with no expression, while a
// length computed at run time is stored as -1 together with its expression; set_length writes both
// fields so that they stay in step. After an error the length becomes 1, which gives later queries
// a usable value.
void check_char_length_selector(NodeId selector, EntityId v) {
  while (kind(selector) == AST_PARENTHESIZED_EXPR) selector = get_field(selector, FLD_parenthesized_expr_ast_expr);
  bool component = sym_bits(v, var_f::variable_attrs) & IS_COMPONENT;
  auto set_length = [v](int32_t constant, NodeId expr) {
    sym_word(v, var_f::constant_length) = constant;
    sym_word(v, var_f::expr_length) = expr.word();
  };
  if (kind(selector) == AST_STAR) {
    if (component) {
      spc_langlvl_check(32, selector, 0, NO_POS, NO_POS);
      set_length(1, NO_NODE);
    } else if (check_assumed_length_variable(v, selector)) {
      // An assumed length is recorded as an attribute and the length fields are left alone;
      // SemExpGetLen consults the attribute to answer -1.
      add_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
    }
    return;
  }
  if (!SemExpCheckContext(selector, 44, make_type_kind(TYPE_INTEGER, default_integer_kind))) {
    set_length(1, NO_NODE);
    return;
  }
  int32_t status = 0;
  int32_t n = SemExpGetIntValue(selector, &status, 0);
  if (status != 0) {
    if (n >= 1) {
      set_length(n, NO_NODE);
    } else if (file_options.zerosize.value) {
      // With the zero-size option, 0 and negative constants alike become length 0, subject to a
      // language-level check; without it they are reported and become 1.
      set_length(0, NO_NODE);
      spc_langlvl_check(7, selector, 0, NO_POS, NO_POS);
    } else {
      set_length(1, NO_NODE);
      log_about(msg::K4013_CHARACTER_LENGTH_SPECIFIED_IS, selector);
    }
    return;
  }
  if (!SemExpIsScalarIntRestricted(selector, 0)) {
    set_length(1, NO_NODE);
  } else if (component) {
    set_length(1, NO_NODE);
    // A component's length has to be constant, and evaluation has already failed here. The call is
    // made for the message it can log, so its result is dropped.
    SemExpIsConstant(selector);
  } else {
    set_length(-1, selector);
  }
}
