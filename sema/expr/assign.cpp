// Assignment, pointer assignment and value compatibility.
#include "sema/expr/assign.h"

#include <cstring>
#include <string>

#include <strings.h>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/operators.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema/intrin/intrinsic.h"
#include "sema/intrin/inttable.h"
#include "support/phase.h"

using namespace semexp;

namespace {

bool has_attr(NodeId n, uint32_t mask) { return SemUtlIsAttrForExpAi(n, mask, 0) != 0; }

// Reports a mismatch itself, so callers just pass the answer on. They have already found the ranks
// equal.
bool shapes_conform(NodeId var, NodeId expr) {
  expr_shape a, b;
  SemExpGetShape(var, &a);
  SemExpGetShape(expr, &b);
  if (SemExpShapesConform(a, b)) return true;
  SemMsgShapeMustBe(expr.word(), b, a);
  return false;
}

// Looks for a user-defined assignment that accepts the operands. A match is recorded in field 2 of
// the operator node; without an operator node it still counts but is not recorded.
bool try_defined_assignment(NodeId stmt, NodeId var, NodeId expr) {
  NodeId op = get_field(stmt, FLD_assignment_stmt_ast_op);
  EntityId s = defined_assignment_call(op, var, expr);
  if (!s) return false;
  if (op) set_field(op, 2, s.v);
  return true;
}

// The point at which a defined assignment is looked up depends on the types. Where an intrinsic
// assignment exists for them, it is tried just for unequal ranks; otherwise it is tried first,
// before any conversion.
int32_t intrinsic_assignment(NodeId stmt, NodeId var, NodeId expr) {
  int vt = type(var), et = type(expr);
  int vr = rank(var), er = rank(expr);
  // An operand of the error type is let through as compatible, so it brings no further type
  // message.
  if (SemExpIsIntrinsicOperation(AST_ASSIGNMENT, vt, et) || vt == TYPE_ERROR || et == TYPE_ERROR) {
    // A scalar fits a variable of any rank, so there is no shape to compare.
    if (er == 0) return 1;
    if (er == vr) return shapes_conform(var, expr);
    // With a rank 1 variable and a rank 2 expression, a defined assignment is the one way to
    // succeed; otherwise the message gets 1 and 2, the variable's rank first.
    if (try_defined_assignment(stmt, var, expr)) return 1;
    SemMsgRankMustBe(expr.word(), vr, er);
    return 0;
  }
  if (try_defined_assignment(stmt, var, expr)) return 1;
  if (!check_conversion(type_kind(var), SemExpGetByteSize(expr), expr, 1)) {
    SemMsgTypeMustBe(expr.word(), make_type_kind(vt, 0), NO_ENTITY);
    return 0;
  }
  if (er == 0) return 1;
  // No defined assignment is tried here, since the lookup above has already failed.
  if (er != vr) {
    SemMsgRankMustBe(expr.word(), vr, er);
    return 0;
  }
  return shapes_conform(var, expr);
}

// Used when either side is derived. The defined assignment comes first, so it takes precedence
// over plain copying between equivalent types.
int32_t derived_assignment(NodeId stmt, NodeId var, NodeId expr) {
  if (try_defined_assignment(stmt, var, expr)) return 1;
  if (!SemExpIsAssignable(expr, var, type_kind(var), NO_ENTITY)) {
    SemMsgTypeMustBe(expr.word(), TK_DERIVED, SemExpDerivedType(var));
    return 0;
  }
  if (rank(expr) == 0) return 1;
  if (rank(expr) == rank(var)) return shapes_conform(var, expr);
  SemMsgRankMustBe(expr.word(), rank(var), rank(expr));
  return 0;
}

}  // namespace

// Finds the type entity behind an expression by descending to the element, argument or symbol that
// determines it. The answer can be null or an entity that is not a derived type, as the default
// case returns the symbol itself; SemExpIsAssignable therefore checks its kind before comparing.
EntityId SemExpDerivedType(NodeId node) {
  switch (kind(node)) {
    case AST_ARRAY_CONSTRUCTOR: {
      // The first element stands for the whole list. It may itself be an implied DO or a nested
      // constructor, which the recursion handles; an empty list gives no type.
      LinkId first = list_first_link(get_field(node, FLD_array_constructor_ast_object_or_value_list));
      return first ? SemExpDerivedType(link_element(first)) : NO_ENTITY;
    }
    case AST_IMPLIED_DO: {
      LinkId first = list_first_link(get_field(node, FLD_implied_do_ast_object_or_value_list));
      return first ? SemExpDerivedType(link_element(first)) : NO_ENTITY;
    }
    case AST_PARENTHESIZED_EXPR: return SemExpDerivedType(get_field(node, FLD_parenthesized_expr_ast_expr));
    default: break;
  }
  EntityId e = symref(node);
  if (!e) return NO_ENTITY;
  switch (entity_kind(e)) {
    case FUNCTION_KIND:
      if (type(node) == TYPE_DERIVED && (sym_bits(e, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE)) {
        // The argument that gives an intrinsic its type: the first one,
        // except for TRANSFER, whose result has the type of MOLD.
        ListId args = get_field(node, FLD_function_ref_ast_actual_arg_spec_list);
        const intrinsic_row& row = intrinsic_row_entry(intrinsic_row_of(sym_word(e, proc_f::intrin_id)));
        if (std::strcmp(intrinsic_name(row.name), "TRANSFER") != 0) {
          LinkId first = list_first_link(args);
          return first ? SemExpDerivedType(link_element(first)) : NO_ENTITY;
        }
        // The position counts keyword arguments too. In TRANSFER(x, y), x at position 0 is skipped
        // and y at position 1 is MOLD. In TRANSFER(x, SIZE=3, MOLD=y), SIZE does not match and the
        // keyword MOLD gives y.
        int position = 0;
        for (LinkId l = list_first_link(args); l; l = link_next(l), ++position) {
          NodeId a = link_element(l);
          if (kind(a) != AST_KEYWORD) {
            if (position == 1) return SemExpDerivedType(a);
            continue;
          }
          NodeId keyword = get_field(a, FLD_keyword_arg_spec_ast_name);
          if (keyword && strcasecmp(token_text(get_field(keyword, FLD_name_ast_token)), "mold") == 0)
            return SemExpDerivedType(get_field(a, FLD_keyword_arg_spec_ast_actual_arg));
        }
        return NO_ENTITY;
      }
      // Other functions keep their type in the result variable, in the same word as entries.
      // Statement functions have another layout and need their own case.
      [[fallthrough]];
    case ENTRY_KIND: {
      EntityId v = sym_ent(e, proc_f::result);
      return v && entity_kind(v) == VARIABLE_KIND ? sym_ent(v, var_f::type) : NO_ENTITY;
    }
    case STMT_FUNCTION_KIND: {
      EntityId v = sym_ent(e, sfunc_f::result);
      return v && entity_kind(v) == VARIABLE_KIND ? sym_ent(v, var_f::type) : NO_ENTITY;
    }
    case VARIABLE_KIND: return sym_ent(e, var_f::type);
    case DERIVED_TYPE_KIND: return e;
    default: return e;
  }
}

// Finds a subscript that is itself an array, judged by the rank its analysis stored. When the
// answer is 0, *subscript is left untouched, so read it after a nonzero answer.
int32_t SemExpFindVectorSubscript(NodeId node, NodeId* subscript) {
  // Looks through a substring, so that a(v)(1:2) is examined as a(v).
  if (kind(node) == AST_SUBSTRING) node = get_field(node, FLD_substring_ast_parent_string);
  if (kind(node) != AST_SUBSCRIPTED_REF) return 0;
  bool found = false;
  ListId subs = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
  for (LinkId l = list_first_link(subs); l; l = link_next(l)) {
    NodeId s = link_element(l);
    // A triplet such as 1:3 selects a regular section and does not count. The loop runs on after a
    // match, so for a(v, 1:3, w) the caller gets w.
    if (kind(s) != AST_SUBSCRIPT_TRIPLET && rank(s) != 0) {
      *subscript = s;
      found = true;
    }
  }
  return found;
}

// Leaves the type mismatch message to the caller. For a derived target the wanted type comes from
// the target node when there is one, else from the variable entity; callers give one of the two.
int32_t SemExpIsAssignable(NodeId value, NodeId target, int32_t target_tk, EntityId target_entity) {
  if (type_of(target_tk) != TYPE_DERIVED) {
    if (!SemExpIsIntrinsicOperation(AST_ASSIGNMENT, type_of(target_tk), type(value))) return 0;
    // The result of this check is not used: the value stays assignable whatever it finds.
    check_default_kind_fit(target_tk, value);
    return 1;
  }
  EntityId want;
  if (target) {
    want = SemExpDerivedType(target);
  } else if (target_entity && entity_kind(target_entity) == VARIABLE_KIND) {
    want = sym_ent(target_entity, var_f::type);
    if (!want) return 0;
  } else {
    return 0;
  }
  EntityId have = SemExpDerivedType(value);
  // Both sides must be real derived type entities before they are compared, because
  // SemExpDerivedType can return something else.
  if (!have || entity_kind(have) != DERIVED_TYPE_KIND || !want || entity_kind(want) != DERIVED_TYPE_KIND) return 0;
  return is_equiv_type(have, want) ? 1 : 0;
}

int32_t SemExpAssignment(NodeId stmt) {
  // In the pre-pass the statement goes to the CCF evaluator instead, and its result is dropped:
  // the answer is 1 even if the assignment was not performed.
  if (ccf_pass_state == 1) {
    ccf_assignment(stmt);
    return 1;
  }
  NodeId var = get_field(stmt, FLD_assignment_stmt_ast_variable);
  NodeId expr = get_field(stmt, FLD_assignment_stmt_ast_expr);
  // Both sides are analysed before either result is tested, so each can report its own errors. The
  // type, rank and shape checks below rely on both having succeeded.
  int32_t e = SemExpAnalyze(expr, 5);
  int32_t v = SemExpCheckContext(var, 67, 0);
  if (!e || !v) return 0;
  if (type(var) == TYPE_DERIVED || type(expr) == TYPE_DERIVED) return derived_assignment(stmt, var, expr);
  return intrinsic_assignment(stmt, var, expr);
}

// The checks run from attributes through type, kind, rank and length to the form of the target,
// and stop at the first stage that fails. Later stages rely on the earlier ones, for instance on
// equal types.
int32_t SemExpPointerAssignment(NodeId stmt) {
  NodeId ptr = get_field(stmt, FLD_assignment_stmt_ast_variable);
  NodeId target = get_field(stmt, FLD_assignment_stmt_ast_expr);
  int32_t p = SemExpCheckContext(ptr, 67, 0);
  int32_t t = SemExpAnalyze(target, 5);
  if (!p || !t) return 0;
  if (!has_attr(ptr, POINTER_OBJECT)) {
    diag_at(msg::MUST_HAVE_POINTER_ATTRIBUTE, ptr);
    return 0;
  }
  // Having the attribute is not enough: a subscripted left side such as p(1) => t is refused here.
  if (kind(ptr) == AST_SUBSCRIPTED_REF) {
    diag_at(msg::K6542_THE_POINTER_ON_THE_LEFT, ptr);
    return 0;
  }
  // A function reference is excused from the attribute test here; its result variable is tested at
  // the end instead.
  bool function = kind(target) == AST_FUNCTION_REF;
  if (!function && !has_attr(target, POINTER_OBJECT) && !has_attr(target, TARGET_OBJECT)) {
    diag_at(msg::K6122_MUST_HAVE_TARGET_OR_POINTER, target);
    return 0;
  }
  // Two derived types share one type code, so their type entities must be compared as well.
  bool type_differs = type(ptr) != type(target) ||
                      (type(ptr) == TYPE_DERIVED && !is_equiv_type(SemExpDerivedType(ptr), SemExpDerivedType(target)));
  bool kind_differs = kind_byte(ptr) != kind_byte(target);
  bool rank_differs = rank(ptr) != rank(target);
  // When type and kind both differ, one message covers them. The order of these tests matters: the
  // branches below may assume that just one of the two differs.
  if (type_differs && kind_differs) {
    diag_at(msg::K6478_TYPE_AND_TYPE_KIND_MUST, target,
            {SemMsgTypeKindText(type_kind(target)), SemMsgTypeKindText(type_kind(ptr))});
    return 0;
  }
  if (type_differs) {
    SemMsgTypeMustBe(target.word(), type_kind(ptr), SemExpDerivedType(ptr));
    return 0;
  }
  if (kind_differs) {
    // The target's kind first.
    diag_at(msg::KIND_MUST_BE_INSTEAD_OF, target, {std::to_string(kind_byte(target)), std::to_string(kind_byte(ptr))});
    // A kind mismatch does not hide a rank mismatch, whereas a type mismatch returns without
    // mentioning the rank.
    if (rank_differs) SemMsgRankMustBe(target.word(), rank(ptr), rank(target));
    return 0;
  }
  if (rank_differs) {
    SemMsgRankMustBe(target.word(), rank(ptr), rank(target));
    return 0;
  }
  int32_t pl = SemExpGetLen(ptr), tl = SemExpGetLen(target);
  // Lengths are compared when both are at least 1; a smaller value on either side skips the check.
  // Pointer length 5 and target length 8 give a message with 8, then 5.
  if (pl >= 1 && tl >= 1 && pl != tl) {
    diag_at(msg::LENGTH_MUST_BE_INSTEAD_OF, target, {std::to_string(tl), std::to_string(pl)});
    return 0;
  }
  NodeId vector;
  if (SemExpFindVectorSubscript(target, &vector)) {
    diag_at(msg::K6123_THE_TARGET_OF_A_POINTER, vector);
    return 0;
  }
  if (function) {
    // The reference is accepted if the function or entry has a result variable with the POINTER
    // attribute; a missing symbol or result is refused like a result without it.
    EntityId f = symref(target);
    EntityId v = f && (entity_kind(f) == FUNCTION_KIND || entity_kind(f) == ENTRY_KIND) ? sym_ent(f, proc_f::result)
                                                                                        : NO_ENTITY;
    if (!v || entity_kind(v) != VARIABLE_KIND || !(sym_bits(v, var_f::variable_attrs) & POINTER_OBJECT)) {
      diag_at(msg::K6124_THE_TARGET_OF_A_POINTER, target);
      return 0;
    }
  }
  return 1;
}

// Applies the assignment rules to a target known just by its entity, with no node for it. The
// length is used for the conversion check alone.
int32_t SemExpCheckValueForEntity(NodeId value, EntityId e, int32_t length, int32_t context) {
  if (!e || entity_kind(e) != VARIABLE_KIND) {
    SemMsgNameNotAllowedByKind(value.word());
    return 0;
  }
  int32_t tk = sym_word(e, var_f::type_kind);
  // Conversion is tried when plain assignment is not possible. Context 4 selects mode 3 of that
  // check, other contexts the mode 1 that assignment statements use.
  if (!SemExpIsAssignable(value, NO_NODE, tk, e) && !check_conversion(tk, length, value, context == 4 ? 3 : 1)) {
    SemMsgTypeMustBe(value.word(), tk, sym_ent(e, var_f::type));
    return 0;
  }
  int er = rank(value), vr = sym_half(e, var_f::rank);
  // A scalar value may fill an array of any rank. An array value must match exactly: rank 1 for a
  // rank 2 entity gives a message with 2, then 1.
  if (er != 0 && er != vr) {
    SemMsgRankMustBe(value.word(), vr, er);
    return 0;
  }
  if (er != 0) {
    expr_shape a, b;
    // The target's shape comes from its entity, the value's from its node; they are compared once
    // the ranks are known to agree.
    SemExpEntityShape(e, &a);
    SemExpGetShape(value, &b);
    if (!SemExpShapesConform(a, b)) {
      SemMsgShapeMustBe(value.word(), b, a);
      return 0;
    }
  }
  return 1;
}
