// Function references, statement-function references, structure
// constructors and the statement-function body check.
#include "sema/expr/funcref.h"

#include <string>

#include "diag/msglog.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/semmsg.h"
#include "sema/intrin/intrinsic.h"
#include "sema/symtab.h"

using namespace semexp;

namespace {

// Rewrites a name with a parenthesised list in place as a function reference, a statement-function
// reference or a structure constructor. The node's kind is set early, the list is checked item by
// item, and type, rank and symbol then go into cells 1 and 2 of the node, where enclosing
// expressions read them. The statement-function and constructor paths fill those cells only when
// every check has passed. Statement-function bodies are checked separately, by a recursion that
// looks for array language and leaves the nodes unchanged.
void set_tkr(NodeId n, int32_t tk, int r) {
  // Cell 1 holds the type in its low byte and the kind in the next, the reverse of a type code:
  // TK_INTEGER4 (0x104) with rank 2 is stored as 0x00020401.
  uint32_t low = static_cast<uint32_t>(type_of(tk)) | static_cast<uint32_t>(kind_of(tk)) << 8;
  node_cell(n, 1) = static_cast<int32_t>(low | static_cast<uint32_t>(r) << 16);
}

int32_t entity_type_kind(EntityId v) {
  int32_t tk = sym_word(v, var_f::type_kind);
  int t = type_of(tk);
  // Only the types from TYPE_INTEGER to TYPE_LOGICAL have a default kind resolved here; any other
  // code is returned as stored.
  if (kind_of(tk) == DEFAULT_KIND && t >= TYPE_INTEGER && t <= TYPE_LOGICAL) tk = Check4Def(tk);
  return tk;
}

ListId list_of(NodeId ref) { return get_field(ref, FLD_subscripted_ref_ast_section_subscript_list); }

// The entity a statement-function dummy stands for: the cells of arg_list
// name statement entities (or dummies naming them).
EntityId stmt_dummy_variable(EntityId cell) {
  EntityId d = sym_ent(cell, list_f::symbol_reference);
  if (d && entity_kind(d) == DUMMY_VARIABLE_KIND) d = sym_ent(d, dummy_f::dummy_arg);
  return d;
}


}  // namespace

int32_t SemExpFunctionRef(NodeId node, int32_t) {
  NodeId name = get_field(node, FLD_subscripted_ref_ast_name);
  ListId args = list_of(node);
  if (!resolve_procedure_ref(name, args, symref(name))) {
    set_tkr(name, ERROR_TYPE_CODE, 0);
    return 0;
  }
  // The symbol is read from the name again after resolution, so the symbol that the name holds by
  // now is the one that counts.
  EntityId f = symref(name);
  int k = f ? entity_kind(f) : -1;
  EntityId result = (k == FUNCTION_KIND || k == ENTRY_KIND) ? sym_ent(f, proc_f::result) : NO_ENTITY;
  if (!result) {
    SemMsgNotFunctionRef(node.word());
    return 1;
  }
  set_kind(node, AST_FUNCTION_REF);
  if (k == FUNCTION_KIND && (sym_bits(f, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE)) {
    // An intrinsic's type is worked out for this reference and written straight into the name's
    // type word, while other functions take the type and rank of their result variable. A nonzero
    // equiv_head then replaces the name's symbol.
    Intrinsic_Result(&node_cell(name, 1), sym_word(f, proc_f::intrin_id), node);
    if (int32_t slot = sym_word(f, proc_f::equiv_head)) set_field(name, 2, slot);
  } else {
    set_tkr(name, entity_type_kind(result), sym_half(result, var_f::rank));
  }
  // Copied last, so that the node also receives a symbol that the intrinsic branch has just
  // replaced.
  node_cell(node, 1) = node_cell(name, 1);
  node_cell(node, 2) = node_cell(name, 2);
  return 1;
}

int32_t SemExpStmtFunctionRef(NodeId node, EntityId sf) {
  NodeId name = get_field(node, FLD_subscripted_ref_ast_name);
  ListId args = list_of(node);
  set_kind(node, AST_FUNCTION_REF);
  set_field(name, 2, sf.v);
  int32_t want = sym_half(sf, sfunc_f::num_args);
  int32_t given = args ? static_cast<int32_t>(list_length(args)) : 0;
  int32_t ok = 1;
  // A wrong count does not end the check: the arguments that have a dummy are still analysed, so
  // their own errors are reported in the same pass.
  if (want != given) {
    SemMsgStmtFuncArgCount(node.word(), given, want);
    ok = 0;
  }
  EntityId cell = sym_ent(sf, sfunc_f::arg_list);
  // Arguments and dummies advance together and the loop ends with the shorter list: with three
  // arguments and two dummies, the third argument is not analysed. The step also runs on continue,
  // so a failed argument does not shift the pairing.
  for (LinkId l = list_first_link(args); l && cell; l = link_next(l), cell = sym_ent(cell, list_f::next)) {
    NodeId arg = link_element(l);
    EntityId dummy = stmt_dummy_variable(cell);
    if (!SemExpAnalyze(arg, 8)) {
      ok = 0;
      continue;
    }
    // A dummy that is not a variable gives ERROR_TYPE_CODE, which the argument check accepts for
    // every type, leaving only the rank to be tested.
    int32_t expected = dummy && entity_kind(dummy) == VARIABLE_KIND ? entity_type_kind(dummy) : ERROR_TYPE_CODE;
    if (!SemExpCheckStmtFnArg(arg, expected, dummy, 8)) ok = 0;
  }
  if (!ok) return 0;
  EntityId result = sym_ent(sf, sfunc_f::result);
  set_field(node, 2, sf.v);
  set_tkr(node, result && entity_kind(result) == VARIABLE_KIND ? entity_type_kind(result) : ERROR_TYPE_CODE, 0);
  return 1;
}

int32_t SemExpCheckStmtFnArg(NodeId expr, int32_t expected, EntityId dummy, int32_t) {
  EntityId dummy_type = dummy && entity_kind(dummy) == VARIABLE_KIND ? sym_ent(dummy, var_f::type) : NO_ENTITY;
  if (expected == TK_DERIVED) {
    EntityId t = SemExpDerivedType(expr);
    // Derived types are compared by equivalence, not by identity of the entities. Rank is tested
    // only once the type fits, so one argument gets one message here.
    if (!t || entity_kind(t) != DERIVED_TYPE_KIND || !is_equiv_type(t, dummy_type)) {
      SemMsgTypeMustBe(expr.word(), expected, dummy_type);
      return 0;
    }
    if (rank(expr) != 0) {
      SemMsgNotScalarObject(expr.word());
      return 0;
    }
    return 1;
  }
  int want = type_of(expected);
  // The conversion check is reached only when the base types differ; a difference in kind alone is
  // acceptable.
  bool acceptable = expected == ERROR_TYPE_CODE || type(expr) == want || check_conversion(expected, -1, expr, 2);
  // An array argument is rejected whatever its type. The message depends on whether the type would
  // have fitted, so that type and shape are mostly reported together.
  if (rank(expr) != 0) {
    if (acceptable) SemMsgNotScalarObject(expr.word());
    else if (want == TYPE_INTEGER) SemMsgNotScalarInteger(expr.word());
    else if (expected == TK_CHARACTER1) SemMsgNotScalarCharacter(expr.word());
    else if (want == TYPE_LOGICAL) SemMsgNotScalarLogical(expr.word());
    else {
      SemMsgTypeMustBe(expr.word(), expected, dummy_type);
      SemMsgNotScalarObject(expr.word());
    }
    return 0;
  }
  if (!acceptable) {
    SemMsgTypeMustBe(expr.word(), expected, dummy_type);
    return 0;
  }
  // A kind mismatch is reported but still passes: an INTEGER(8) argument for an INTEGER(4) dummy
  // gets the message with 8 and 4, and the result is 1.
  if (expected != ERROR_TYPE_CODE && type(expr) == want && kind_byte(expr) != kind_of(expected))
    SemMsgStmtFuncArgKind(expr.word(), kind_byte(expr), kind_of(expected));
  return 1;
}

int32_t SemExpStructureConstructor(NodeId node, EntityId dtype) {
  NodeId name = get_field(node, FLD_subscripted_ref_ast_name);
  ListId values = list_of(node);
  set_kind(node, AST_STRUCTURE_CONSTRUCTOR);
  set_field(name, 2, dtype.v);
  set_tkr(name, TK_DERIVED, 0);
  int32_t want = sym_half(dtype, dtype_f::num_components);
  int32_t given = values ? static_cast<int32_t>(list_length(values)) : 0;
  int32_t ok = 1;
  if (want != given) {
    SemMsgConstructorValueCount(node.word());
    ok = 0;
  }
  EntityId cell = sym_ent(dtype, dtype_f::component_list);
  // Every value is analysed; those with a component are checked against it.
  for (LinkId l = list_first_link(values); l; l = link_next(l)) {
    NodeId value = link_element(l);
    EntityId component = cell ? sym_ent(cell, list_f::symbol_reference) : NO_ENTITY;
    // Advanced before the analysis, so that a value which fails and takes the continue does not
    // leave the next value paired with the wrong component. Surplus values find a null cell and
    // are analysed without a component check.
    if (cell) cell = sym_ent(cell, list_f::next);
    if (!SemExpAnalyze(value, 3)) {
      ok = 0;
      continue;
    }
    if (component && !SemExpCheckValueForEntity(value, component, -1, 3)) ok = 0;
  }
  if (!ok) return 0;
  set_field(node, 2, dtype.v);
  set_tkr(node, TK_DERIVED, 0);
  return 1;
}

int32_t SemExpCheckStmtFuncBody(NodeId node, int32_t expected, int32_t context) {
  // An absent part passes, such as the omitted lower bound in S(:3).
  if (!node) return 1;
  int k = kind(node);
  // Relies on the literal kinds being numbered without a gap from AST_INT_LITERAL to
  // AST_COMPLEX_LITERAL.
  if (k >= AST_INT_LITERAL && k <= AST_COMPLEX_LITERAL) return 1;
  switch (k) {
    case AST_NAME:
      if (rank(node) == 0) return 1;
      SemMsgStmtFuncArrayLanguage(node.word());
      return 0;
    case AST_STRUCTURE_CONSTRUCTOR: {
      int32_t ok = 1;
      for (LinkId l = list_first_link(get_field(node, FLD_structure_constructor_ast_expr_list)); l; l = link_next(l)) {
        NodeId value = link_element(l);
        if (!SemExpCheckStmtFuncBody(value, expected, context)) {
          SemMsgStmtFuncArrayLanguage(value.word());
          ok = 0;
        }
      }
      return ok;
    }
    case AST_ARRAY_CONSTRUCTOR:
    case AST_IMPLIED_DO: SemMsgStmtFuncArrayLanguage(node.word()); return 0;
    case AST_SUBSTRING: {
      NodeId range = get_field(node, FLD_substring_ast_substring_pair);
      int32_t ok = SemExpCheckStmtFuncBody(get_field(node, FLD_substring_ast_parent_string), expected, context);
      // A triplet here is a character range, not an array section, so it is allowed and only its
      // bounds are checked.
      if (kind(range) == AST_SUBSCRIPT_TRIPLET) {
        // The recursive call stands left of the && so that it runs, and reports, even when an
        // earlier part has failed.
        ok = SemExpCheckStmtFuncBody(get_field(range, FLD_subscript_triplet_ast_lbound_expr), expected, context) && ok;
        ok = SemExpCheckStmtFuncBody(get_field(range, FLD_subscript_triplet_ast_ubound_expr), expected, context) && ok;
      }
      return ok;
    }
    case AST_DATA_REF: {
      int32_t a = SemExpCheckStmtFuncBody(get_field(node, FLD_data_ref_ast_reference), expected, context);
      int32_t b = SemExpCheckStmtFuncBody(get_field(node, FLD_data_ref_ast_part_ref), expected, context);
      return a && b;
    }
    case AST_SUBSCRIPTED_REF: {
      int32_t ok = 1;
      for (LinkId l = list_first_link(list_of(node)); l; l = link_next(l)) {
        NodeId sub = link_element(l);
        // Among subscripts a triplet selects an array section, so it ends the check at once; later
        // subscripts are not visited.
        if (kind(sub) == AST_SUBSCRIPT_TRIPLET) {
          SemMsgStmtFuncArrayLanguage(sub.word());
          return 0;
        }
        ok = SemExpCheckStmtFuncBody(sub, expected, context) && ok;
      }
      return ok;
    }
    case AST_FUNCTION_REF: return check_stmt_func_call_args(node, expected, context);
    case AST_PARENTHESIZED_EXPR:
      return SemExpCheckStmtFuncBody(get_field(node, FLD_parenthesized_expr_ast_expr), expected, context);
    case AST_BINARY_OP: {
      // Both operands are checked before the results are combined, the right one first, so its
      // messages come first.
      int32_t r = SemExpCheckStmtFuncBody(get_field(node, FLD_operation_ast_right_expr), expected, context);
      int32_t l = SemExpCheckStmtFuncBody(get_field(node, FLD_operation_ast_left_expr), expected, context);
      return r && l;
    }
    case AST_UNARY_OP: return SemExpCheckStmtFuncBody(get_field(node, FLD_operation_ast_left_expr), expected, context);
    // A node kind without a case above is rejected with no report from here.
    default: return 0;
  }
}
