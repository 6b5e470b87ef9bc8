// Shared semantic services: defined operators and assignment as procedure
// references, derived-type equivalence, generic specific lists, HPF align
// dummies, module default accessibility, the kind checks and the shared AST
// constant 1.
#include <initializer_list>
#include <utility>
#include <vector>

#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/spans.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/stmt/helpers.h"
#include "sema/expr/designator.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

// Record sizes for insert_entity and insert_entity_nocheck; each must cover the fields written
// through list_f and var_f.
constexpr int32_t LIST_BYTES = 28;
constexpr int32_t VARIABLE_BYTES = 104;
// Type words hold the kind in the low byte and the type above it. The TKR field set in ast_int_one
// is packed the other way round, type lowest and kind from bit 8, so the two must not be
// interchanged.
constexpr int32_t TK_INTEGER4 = 0x104;

// The procedure reference that stands for a defined operator or assignment:
// a NAME node with the operator's token and the operands as arguments.
EntityId defined_call(NodeId operator_node, NodeId first, NodeId second, int generic_kind) {
  TokenId token = get_field(operator_node, FLD_operator_ast_token);
  EntityId g = lookup_entity(token_record(token).name);
  // A name that is unknown or bound to another kind of generic means there is no defined
  // operation, and nothing is resolved or built.
  if (!g || entity_kind(g) != generic_kind) return NO_ENTITY;
  // Appending to NO_LIST creates the list, so its result has to be kept. A unary operator passes
  // no second operand and gets a list of one.
  ListId args = list_append(NO_LIST, first);
  if (second) list_append(args, second);
  NodeId name = new_ast_record(AST_NAME);
  set_field(name, FLD_name_ast_token, token);
  // The outcome comes back through the temporary NAME node: its symref field is read afterwards as
  // the chosen specific, 0 if there is none.
  resolve_procedure_ref(name, args, g);
  return EntityId(get_field(name, FLD_name_ast_symref));
}

// The pairs of derived types whose comparison is under way: a pair met
// again inside its own comparison counts as equal, so that sequence types
// that refer to each other through components end.  Empty between calls.
std::vector<std::pair<EntityId, EntityId>> types_under_comparison;

bool under_comparison(EntityId a, EntityId b) {
  // A pair matches in either order, since equivalence is symmetric.
  for (const auto& p : types_under_comparison)
    if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
  return false;
}

bool equiv_component_dims(EntityId x1, EntityId x2) {
  EntityId d1 = sym_ent(x1, var_f::dimension_list), d2 = sym_ent(x2, var_f::dimension_list);
  constexpr uint32_t both = LOWER_IS_CONSTANT | UPPER_IS_CONSTANT;
  for (; d1 && d2; d1 = sym_ent(d1, dim_f::next), d2 = sym_ent(d2, dim_f::next)) {
    // Bounds that are not constant make the types differ, even when both sides are declared alike.
    if ((sym_bits(d1, dim_f::attrs) & both) != both || (sym_bits(d2, dim_f::attrs) & both) != both) return false;
    // Bounds are compared, not extents: (1:3) and (0:2) both have three elements but are unequal.
    if (sym_word(d1, dim_f::constant_lower_bound) != sym_word(d2, dim_f::constant_lower_bound) ||
        sym_word(d1, dim_f::constant_upper_bound) != sym_word(d2, dim_f::constant_upper_bound))
      return false;
  }
  // Both lists must end together, so a difference in rank fails; two scalars have no dimensions
  // and pass.
  return !d1 && !d2;
}

bool equiv_components(EntityId t1, EntityId t2) {
  EntityId c1 = sym_ent(t1, dtype_f::component_list), c2 = sym_ent(t2, dtype_f::component_list);
  // Walks both lists in step, so component order matters. Leftover components of t2 are not looked
  // for here; is_equiv_type has already compared the component counts.
  for (; c1; c1 = sym_ent(c1, list_f::next), c2 = c2 ? sym_ent(c2, list_f::next) : NO_ENTITY) {
    if (!c2) return false;
    EntityId x1 = sym_ent(c1, list_f::symbol_reference), x2 = sym_ent(c2, list_f::symbol_reference);
    if (!x1 || !x2 || entity_kind(x1) != VARIABLE_KIND || entity_kind(x2) != VARIABLE_KIND) return false;
    if (entity_name(x1) != entity_name(x2)) return false;
    if (sym_word(x1, var_f::variable_attrs) != sym_word(x2, var_f::variable_attrs)) return false;
    int32_t tk = sym_word(x1, var_f::type_kind);
    if (tk != sym_word(x2, var_f::type_kind)) return false;
    if (tk == DERIVED_TYPE_CODE) {
      EntityId y1 = sym_ent(x1, var_f::type), y2 = sym_ent(x2, var_f::type);
      // A component of the enclosing type itself is settled here without recursion: it must refer
      // to t1 on one side and to t2 on the other.
      if (y1 == t1) {
        if (y2 != t2) return false;
      } else if (y2 == t2) {
        if (y1 != t1) return false;
      } else if (!y1 || !y2 || entity_kind(y1) != DERIVED_TYPE_KIND || entity_kind(y2) != DERIVED_TYPE_KIND ||
                 !is_equiv_type(y1, y2)) {
        return false;
      }
    }
    if (!equiv_component_dims(x1, x2)) return false;
  }
  return true;
}

void link_first(EntityId generic, EntityId cell) {
  EntityId first = sym_ent(generic, generic_f::specific_list);
  set_sym_ent(cell, list_f::next, first);
  set_sym_ent(generic, generic_f::specific_list, cell);
  // The first cell of an empty list is also its tail; without this, link_last would take the list
  // for empty and overwrite its head.
  if (!first) set_sym_ent(generic, generic_f::specific_list_tail, cell);
}

void link_last(EntityId generic, EntityId cell) {
  EntityId last = sym_ent(generic, generic_f::specific_list_tail);
  if (last) set_sym_ent(last, list_f::next, cell);
  else set_sym_ent(generic, generic_f::specific_list, cell);
  set_sym_ent(generic, generic_f::specific_list_tail, cell);
}

void bind_align_dummy(NodeId name, int32_t position) {
  // Inserted without a duplicate check, so the new entity hides whatever the name meant before,
  // until unbind_align_dummies pops it.
  EntityId v = insert_entity_nocheck(name_index_of(name).word(), VARIABLE_KIND, VARIABLE_BYTES);
  sym_word(v, var_f::type) = 0;
  sym_word(v, var_f::type_kind) = TK_INTEGER4;
  set_sym_half(v, var_f::rank, 0);
  sym_word(v, var_f::size) = element_size(TK_INTEGER4);
  sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(IS_STMT_ENTITY);
  // The position in the source list is kept in hil_dict.
  sym_word(v, var_f::hil_dict) = position;
}

void log_at_first_token(int message, NodeId node) {
  TokenId t = left_token(node);
  log_at_tokens(message, t, t);
}

// The kind to use: the value when accepted, else 5001 and the default.
int32_t checked_kind(NodeId kind_expr, int32_t value, std::initializer_list<int32_t> accepted, int32_t fallback) {
  // The 0 and -1 that eval_kind_expr returns on failure are in none of the accepted sets, so they
  // too end in message 5001 and the default.
  for (int32_t a : accepted)
    if (value == a) return value;
  log_at_first_token(msg::K5001_KIND_VALUE_DOES_NOT_SPECIFY, kind_expr);
  return fallback;
}

}  // namespace

EntityId defined_operator_call(NodeId operator_node, NodeId left, NodeId right) {
  return defined_call(operator_node, left, right, GENERIC_OP_KIND);
}

EntityId defined_assignment_call(NodeId operator_node, NodeId variable, NodeId expr) {
  return defined_call(operator_node, variable, expr, GENERIC_ASSIGNMENT_KIND);
}

int32_t is_equiv_type(EntityId t1, EntityId t2) {
  // Callers must make sure that both entities are derived types, as equiv_components does before
  // it recurses.
  if (!t1 || entity_kind(t1) != DERIVED_TYPE_KIND) fatal_error("is_equiv_type: t1 not derived type");
  if (!t2 || entity_kind(t2) != DERIVED_TYPE_KIND) fatal_error("is_equiv_type: t2 not derived type");
  if (t1 == t2) return 1;
  if (entity_name(t1) != entity_name(t2)) return 0;
  if (sym_half(t1, dtype_f::num_components) != sym_half(t2, dtype_f::num_components)) return 0;
  uint32_t a1 = sym_bits(t1, dtype_f::type_attrs), a2 = sym_bits(t2, dtype_f::type_attrs);
  if (!(a1 & SEQUENCE_DTYPE) || !(a2 & SEQUENCE_DTYPE) || ((a1 | a2) & PRIVATE_DTYPE)) return 0;
  if ((entity_attrs(t1) | entity_attrs(t2)) & PRIVATE_ENTITY) return 0;
  // Ends mutual recursion. If A has a component of type B and B one of type A, comparing A with A'
  // leads to B with B' and back to A with A', which is answered 1 here.
  if (under_comparison(t1, t2)) return 1;
  // Push and pop must stay paired around the comparison: a pair left behind would make later
  // comparisons of these types succeed unchecked.
  types_under_comparison.emplace_back(t1, t2);
  bool same = equiv_components(t1, t2);
  types_under_comparison.pop_back();
  return same ? 1 : 0;
}

void add_generic_specific(EntityId generic, EntityId specific) {
  EntityId cell = insert_entity(0, LIST_KIND, LIST_BYTES);
  set_sym_ent(cell, list_f::symbol_reference, specific);
  set_sym_ent(cell, list_f::next, NO_ENTITY);
  switch (entity_kind(generic)) {
    case GENERIC_PROCEDURE_KIND:
    case GENERIC_INTRINSIC_KIND:
      // Intrinsic functions go to the end because resolve_generic_ref expects user specifics first
      // and stops at the first intrinsic one when it already has a match. Later user specifics are
      // put in front of earlier ones.
      if (entity_kind(specific) == FUNCTION_KIND &&
          (sym_bits(specific, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE))
        link_last(generic, cell);
      else
        link_first(generic, cell);
      break;
    case GENERIC_OP_KIND:
    case GENERIC_ASSIGNMENT_KIND: link_first(generic, cell); break;
    default: break;
  }
}

void number_align_dummies(ListId align_source_list) {
  int32_t position = 1;
  // The position also advances over elements that are not names, so in a list of name, other
  // element, name the two names get 1 and 3.
  for (LinkId l = list_first_link(align_source_list); l; l = link_next(l), ++position) {
    NodeId source = link_element(l);
    if (kind_of(source) == AST_NAME) bind_align_dummy(source, position);
  }
}

void unbind_align_dummies(ListId align_source_list) {
  // Needs the same list that number_align_dummies was given: one binding is popped per NAME, so a
  // name listed twice is bound twice and popped twice.
  for (LinkId l = list_first_link(align_source_list); l; l = link_next(l)) {
    NodeId source = link_element(l);
    if (kind_of(source) == AST_NAME) pop_name_binding(name_index_of(source).word());
  }
}

void set_default_accessibility(EntityId entity, EntityId scope) {
  if (!entity || !scope || entity_kind(scope) != MODULE_KIND) return;
  add_entity_attrs(entity, (sym_bits(scope, unit_f::flags) & DEFAULT_PUBLIC) ? PUBLIC_ENTITY : PRIVATE_ENTITY);
}

int32_t eval_kind_expr(NodeId kind_expr) {
  // A failed context check gives -1 and leaves the value unevaluated. A status of 0 after
  // evaluation means the expression is not constant, which is reported and gives 0.
  if (!SemExpCheckContext(kind_expr, 41, make_type_kind(TYPE_INTEGER, default_integer_kind))) return -1;
  int32_t status = 0;
  int32_t value = SemExpGetIntValue(kind_expr, &status, 1);
  if (status == 0) {
    log_at_first_token(msg::K5087_KIND_EXPRESSION_CANNOT_BE, kind_expr);
    return 0;
  }
  return value;
}

int32_t check_int_kind(NodeId kind_expr) {
  if (!kind_expr) return default_integer_kind;
  return checked_kind(kind_expr, eval_kind_expr(kind_expr), {1, 2, 4}, default_integer_kind);
}

int32_t check_real_kind(NodeId kind_expr) {
  if (!kind_expr) return default_real_kind;
  return checked_kind(kind_expr, eval_kind_expr(kind_expr), {4, 8}, default_real_kind);
}

int32_t check_char_kind(NodeId kind_expr) {
  if (!kind_expr) return 1;
  return checked_kind(kind_expr, eval_kind_expr(kind_expr), {1, 5}, 1);
}

int32_t check_complex_kind(NodeId kind_expr, int32_t stmt_kind, int32_t byte_size) {
  if (!kind_expr) return default_real_kind;
  int32_t value = eval_kind_expr(kind_expr);
  // A byte size covers both the real and the imaginary part, so 16 becomes kind 8 and 8 becomes
  // kind 4, while a plain kind of 8 stays 8. A failed value of -1 or 0 halves to 0 and is still
  // rejected.
  if (byte_size || stmt_kind == AST_COMPLEX_STAR_STMT || stmt_kind == AST_IMPLICIT_COMPLEX_STAR) value /= 2;
  return checked_kind(kind_expr, value, {4, 8}, default_real_kind);
}

int32_t ast_int_one() {
  NodeId one(ast_int_one_node);
  if (!one) return 0;
  // A zero symref marks the node as not yet completed. Later calls skip this block and return the
  // same node, so a change made through one use shows in all of them.
  if (get_field(one, FLD_literal_ast_symref) == 0) {
    set_field(one, FLD_literal_ast_TKR, TYPE_INTEGER | 4 << 8);  // INTEGER, kind 4, rank 0
    ValueId v = get_value_table_space(4);
    set_value_word(v, 0, 1);
    EntityId lit = create_literal(0, TK_INTEGER4, v, 4);
    set_field(one, FLD_literal_ast_symref, lit.v);
  }
  return one.word();
}
