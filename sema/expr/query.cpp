// Shape, length, extent and byte-size queries.
#include "sema/expr/query.h"

#include <cstring>

#include "diag/msglog.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/nodes.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema/symtab.h"
#include "sema/values.h"

using namespace semexp;

namespace {

// Answers questions about a typed expression node: its rank and extents, its element count, its
// CHARACTER length and its byte size. SemExpGetShape is the centre: it switches on the node kind,
// recurses into operands and fills an expr_shape, which SemExpGetExtent multiplies out to a count.
// Array constructors and implied DOs lead back from there to SemExpGetExtent for their items, so
// nested constructors resolve by mutual recursion. SemExpGetLen and SemExpGetByteSize walk the
// tree in the same way and call each other for some nodes. A quantity that cannot be fixed travels
// upwards as -1, so callers have to test for a negative result before doing arithmetic with it.
constexpr int64_t INT4_MAX = 2147483647;

// Narrows a 64-bit count to the 32-bit results used here. Negative input, including an incoming
// -1, and values above 2147483647 both come back as -1, so an overflow reads as unknown and not as
// a wrapped number.
int32_t clamp_count(int64_t n) { return n < 0 ? -1 : n > INT4_MAX ? -1 : static_cast<int32_t>(n); }

bool both_bounds_constant(EntityId dim) {
  uint32_t a = sym_bits(dim, dim_f::attrs);
  return (a & LOWER_IS_CONSTANT) && (a & UPPER_IS_CONSTANT);
}

// The stored extent is used only if both bounds are flagged constant; otherwise the dimension
// counts as unknown, whatever the field holds.
int32_t dim_extent(EntityId dim) { return both_bounds_constant(dim) ? sym_word(dim, dim_f::extent) : -1; }

// The extents of a VARIABLE's DIMENSION entities, at most its rank of them.
void variable_extents(EntityId v, expr_shape* s, int rank) {
  EntityId dim = sym_ent(v, var_f::dimension_list);
  // The walk ends at the rank, at the capacity of expr_shape or at the end of the dimension list,
  // whichever comes first. Extents past that point are left untouched, so a caller that needs them
  // defined has to fill them beforehand.
  for (int k = 0; k < rank && k < EXPR_SHAPE_EXTENTS && dim; ++k) {
    s->extent[k] = dim_extent(dim);
    dim = sym_ent(dim, dim_f::next);
  }
}

// The result VARIABLE of a function entity (FUNCTION, ENTRY, STMT_FUNCTION).
EntityId function_result(EntityId f) {
  if (!f) return NO_ENTITY;
  switch (entity_kind(f)) {
    case FUNCTION_KIND:
    case ENTRY_KIND: return sym_ent(f, proc_f::result);
    case STMT_FUNCTION_KIND: return sym_ent(f, sfunc_f::result);
    // A VARIABLE stands for its own result, so callers can pass on whatever symbol the reference
    // carries.
    case VARIABLE_KIND: return f;
    default: return NO_ENTITY;
  }
}

// The extent of a triplet against its DIMENSION entity, in 64 bits; a zero
// stride gives -1.
int32_t triplet_extent(NodeId triplet, EntityId dim) {
  // Without a DIMENSION entity the defaults stay unknown: attrs is 0 below, so the triplet has to
  // give both bounds itself to get an extent.
  int64_t lower = dim ? sym_word(dim, dim_f::constant_lower_bound) : 1;
  int64_t upper = dim ? sym_word(dim, dim_f::constant_upper_bound) : 0;
  int64_t stride = 1;
  int32_t extent = dim ? sym_word(dim, dim_f::extent) : -1;
  NodeId lb = get_field(triplet, FLD_subscript_triplet_ast_lbound_expr);
  NodeId ub = get_field(triplet, FLD_subscript_triplet_ast_ubound_expr);
  NodeId st = get_field(triplet, FLD_subscript_triplet_ast_stride_expr);
  uint32_t attrs = dim ? sym_bits(dim, dim_f::attrs) : 0;
  bool lower_known = (attrs & LOWER_IS_CONSTANT) || lb;
  bool upper_known = (attrs & UPPER_IS_CONSTANT) || ub;
  // A bare ":" skips this block and keeps the declared extent. As soon as one part is written the
  // extent is recomputed, with the declared bounds standing in for omitted ones.
  if (lb || ub || st) {
    bool constant = true;
    int32_t status = 0;
    if (lb) { lower = SemExpGetIntValue(lb, &status, 0); constant = constant && status != 0; }
    if (ub) { upper = SemExpGetIntValue(ub, &status, 0); constant = constant && status != 0; }
    if (st) { stride = SemExpGetIntValue(st, &status, 0); constant = constant && status != 0; }
    if (!constant || stride == 0) {
      extent = -1;
    } else {
      // The Fortran section count: 2:10:3 gives (10 + 3 - 2) / 3 = 3 elements (2, 5, 8), and
      // 10:1:-4 gives (1 - 4 - 10) / -4 = 3 (10, 6, 2). An empty section such as 5:1 gives -3,
      // which becomes 0 and not the -1 that clamp_count would make of it.
      int64_t n = (upper + stride - lower) / stride;
      extent = clamp_count(n < 0 ? 0 : n);
    }
  }
  // A bound that is neither written nor constant in the declaration makes the extent unknown, even
  // if the arithmetic above produced a number from the stored field.
  return lower_known && upper_known ? extent : -1;
}

// Integer values of T's size, sign-extended.
int64_t read_signed(ValueId v, int size) {
  // The bytes are copied with memcpy because the value table gives raw storage with no promise of
  // alignment for the type. Sizes other than 1 and 2 read four bytes, so callers keep to kinds up
  // to 4.
  const uint8_t* p = value_bytes(v);
  switch (size) {
    case 1: return static_cast<int8_t>(p[0]);
    case 2: { int16_t h; memcpy(&h, p, 2); return h; }
    default: { int32_t w; memcpy(&w, p, 4); return w; }
  }
}

// Adds up the element counts of a constructor's items; a scalar item counts 1 and an empty list
// gives 0. One item of unknown size makes the whole sum unknown, and *unknown is set but not
// cleared here, so the caller initialises it.
int32_t sum_item_counts(ListId items, bool* unknown) {
  int64_t total = 0;
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    int32_t n = SemExpGetExtent(link_element(l), 0);
    if (n < 0) { *unknown = true; return -1; }
    total += n;
  }
  return clamp_count(total);
}

// The number of elements an implied DO produces, -1 when it is not fixed.
int32_t count_implied_do(NodeId ido) {
  NodeId var = get_field(ido, FLD_implied_do_ast_name);
  NodeId start = get_field(ido, FLD_implied_do_ast_start_expr);
  NodeId end = get_field(ido, FLD_implied_do_ast_end_expr);
  NodeId step = get_field(ido, FLD_implied_do_ast_step_expr);
  ListId items = get_field(ido, FLD_implied_do_ast_object_or_value_list);
  // The bounds and step are evaluated in the type of the DO variable, so that the arithmetic below
  // works on one representation.
  int32_t t = type_kind(var);
  // A CHARACTER, LOGICAL, COMPLEX or derived-type bound is an error reported
  // where the implied DO is checked; its bytes are no count.
  for (NodeId b : {start, end, step}) {
    if (b.is_null()) continue;
    int bt = type(b);
    if (bt == TYPE_CHARACTER || bt == TYPE_LOGICAL || bt == TYPE_COMPLEX || bt == TYPE_DERIVED ||
        bt == TYPE_ERROR)
      return -1;
  }
  // Evaluated bounds, the default step and the DO variable's cell all live on the value table,
  // which is used as a stack. Each exit after this point resets the top to this mark; a new return
  // has to do so too, or the entries stay behind.
  int32_t mark = value_table.value_table_top;
  ValueId sv, ev, tv;
  if (!SemExpEvaluate(start, t, 0, &sv) || !SemExpEvaluate(end, t, 0, &ev)) {
    value_table.value_table_top = mark;
    return -1;
  }
  bool have_step = !step.is_null();
  if (have_step && !SemExpEvaluate(step, t, 0, &tv)) {
    value_table.value_table_top = mark;
    return -1;
  }
  int64_t total = 0;
  bool unknown = false;
  int ty = type_of(t), kd = kind_of(t);
  if ((ty == TYPE_INTEGER && kd <= 4) || t == TK_BYTE1) {
    int64_t s = read_signed(sv, kd), e = read_signed(ev, kd), st = have_step ? read_signed(tv, kd) : 1;
    // The trip count in 64 bits; a zero step gives no trips.
    int64_t trips = st == 0 ? 0 : (e - s + st) / st;
    if (trips > INT4_MAX) {
      SemMsgImpliedDoTooManyIterations(ido.word());
      trips = 0;
    }
    // Items that are all scalars give the same count on every trip.
    bool scalars = true;
    // The count per trip is the length of the item list if each item has rank 0. This allows a
    // plain multiplication and avoids stepping through what may be millions of trips: 4 trips over
    // 2 scalars give 8.
    int64_t per_trip = 0;
    for (LinkId l = list_first_link(items); l && scalars; l = link_next(l), ++per_trip)
      scalars = rank(link_element(l)) == 0;
    if (trips > 0 && scalars) {
      total = trips * per_trip;
      if (total > INT4_MAX) unknown = true;
    } else if (trips > 0) {
      // Some item is an array, and its size can depend on the DO variable, so each trip is counted
      // by itself. While the variable is bound to this cell, item queries see its current value:
      // (a(1:i), i = 1, 3) gives 1 + 2 + 3 = 6. The binding has to be removed before the cell is
      // released by resetting the table top.
      ValueId c = get_value_table_space(4);
      SemExpBindDoVar(var, c);
      int64_t v = s;
      // Stepping is done in 64 bits, so the addition after the last trip cannot overflow even when
      // the end value is near the 32-bit limit.
      for (int64_t i = 0; i < trips && !unknown; ++i, v += st) {
        set_value_word(c, 0, static_cast<int32_t>(v));
        int32_t n = sum_item_counts(items, &unknown);
        if (!unknown) total += n;
        if (total > INT4_MAX) unknown = true;
      }
      SemExpUnbindDoVar(var);
    }
  } else if ((ty == TYPE_INTEGER && kd == 8) || (ty == TYPE_REAL && (kd == 4 || kd == 8 || kd == 16))) {
    // INTEGER(8) and REAL variables leave the trip count to helpers that work in the variable's
    // own type, as their range or rounding does not fit the 64-bit formula above.
    int size = kd;
    ValueId c = get_value_table_space(size);
    ValueId one_step = tv;
    if (!have_step) {
      // No step: 1 in T.
      one_step = get_value_table_space(size);
      int32_t one = 1, n1 = 1;
      SemExpConvertValue(TK_INTEGER4, t, &one, value_bytes(one_step), &n1);
    }
    int32_t trips = 0;
    const uint8_t* sp = value_bytes(sv);
    const uint8_t* ep = value_bytes(ev);
    const uint8_t* tp = value_bytes(one_step);
    if (ty == TYPE_INTEGER) {
      f_lus_i8(reinterpret_cast<const int32_t*>(sp), reinterpret_cast<const int32_t*>(ep),
               reinterpret_cast<const int32_t*>(tp), &trips);
    } else if (kd == 4) {
      float a, b, d;
      memcpy(&a, sp, 4); memcpy(&b, ep, 4); memcpy(&d, tp, 4);
      trip_count_r4(&a, &b, &d, &trips);
    } else if (kd == 8) {
      double a, b, d;
      memcpy(&a, sp, 8); memcpy(&b, ep, 8); memcpy(&d, tp, 8);
      trip_count_r8(&a, &b, &d, &trips);
    } else {
      f_lus_r16(sp, ep, tp, &trips);
    }
    // -1 from the helpers marks a count that is too large. It is reported and then treated as no
    // trips, as in the branch for small integers.
    if (trips == -1) {
      SemMsgImpliedDoTooManyIterations(ido.word());
      trips = 0;
    }
    bool scalars = true;
    int64_t per_trip = 0;
    for (LinkId l = list_first_link(items); l && scalars; l = link_next(l), ++per_trip)
      scalars = rank(link_element(l)) == 0;
    if (trips > 0 && scalars) {
      total = int64_t{trips} * per_trip;
      if (total > INT4_MAX) unknown = true;
    } else if (trips > 0) {
      memcpy(value_bytes(c), value_bytes(sv), static_cast<size_t>(size));
      SemExpBindDoVar(var, c);
      // The number of trips is settled before the loop and the variable is not compared with the
      // end value, so rounding in a REAL variable cannot add or drop a trip.
      for (int32_t i = 0; i < trips && !unknown; ++i) {
        int32_t n = sum_item_counts(items, &unknown);
        if (!unknown) total += n;
        if (total > INT4_MAX) unknown = true;
        // Adds the step to the bound cell in place, in the variable's own type, so the next trip's
        // items see the new value.
        SemExpFoldOperation(AST_PLUS_OP, ty, kd, c, one_step, c, 1, 0, 0);
      }
      SemExpUnbindDoVar(var);
    }
  }
  value_table.value_table_top = mark;
  return unknown ? -1 : static_cast<int32_t>(total);
}

}  // namespace

// Despite its name this answers 1 only for a reference to an intrinsic function; user functions,
// statement functions and nodes without a symbol give 0. Callers use it to choose between the
// intrinsic result rules and the declared result variable.
int32_t SemExpIsFunctionRef(NodeId node) {
  EntityId f = symref(node);
  return f && entity_kind(f) == FUNCTION_KIND && (sym_bits(f, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE) ? 1 : 0;
}

// An entity that is not a VARIABLE leaves *s as it was, so the caller has to start with a
// meaningful shape.
void SemExpEntityShape(EntityId e, expr_shape* s) {
  if (!e || entity_kind(e) != VARIABLE_KIND) return;
  s->rank = sym_half(e, var_f::rank);
  variable_extents(e, s, s->rank);
}

// The number of elements of a VARIABLE or LITERAL, -1 for a negative extent or a product beyond 32
// bits. No entity, or another kind of entity, counts as one element.
int32_t SemExpEntityElementCount(EntityId e) {
  if (!e) return 1;
  if (entity_kind(e) == VARIABLE_KIND) {
    int64_t n = 1;
    EntityId dim = sym_ent(e, var_f::dimension_list);
    for (int k = 0; k < sym_half(e, var_f::rank) && dim; ++k) {
      int32_t x = sym_word(dim, dim_f::extent);
      if (x < 0) return -1;
      n *= x;
      // Testing after each factor keeps n within 32 bits, so the next product of two such values
      // fits in 64 bits.
      if (n > INT4_MAX) return -1;
      dim = sym_ent(dim, dim_f::next);
    }
    return static_cast<int32_t>(n);
  }
  if (entity_kind(e) == LITERAL_KIND) {
    int32_t tk = sym_word(e, lit_f::type_kind);
    int32_t element = 0;
    if (tk == TK_DERIVED) {
      EntityId t = sym_ent(e, lit_f::type);
      element = t ? sym_word(t, dtype_f::size) : 0;
    } else if (type_of(tk) == TYPE_COMPLEX) {
      element = 2 * kind_of(tk);
    } else {
      element = kind_of(tk);
    }
    // A literal records its total bytes, not its element count: 16 bytes of COMPLEX with kind 4
    // have elements of 2 * 4 = 8 bytes, hence 2 elements. An element size of 0 gives 0 and avoids
    // the division.
    return element > 0 ? sym_word(e, lit_f::size) / element : 0;
  }
  return 1;
}

// Finds the part of a structure reference that supplies the extents. The rightmost part with
// nonzero rank wins; if the last part is scalar, as in a(1:3)%x, the search moves left through
// nested references, here to a(1:3).
NodeId SemExpDataRefShapePart(NodeId data_ref) {
  NodeId part = get_field(data_ref, FLD_data_ref_ast_part_ref);
  if (part && rank(part) != 0) return part;
  NodeId ref = get_field(data_ref, FLD_data_ref_ast_reference);
  if (kind(ref) == AST_DATA_REF) return SemExpDataRefShapePart(ref);
  return ref;
}

int32_t SemExpGetShape(NodeId node, expr_shape* s) {
  if (node.is_null()) fatal_error("Internal Compiler Error: SemExpGetShape - ast is null");
  int r = rank(node);
  // For a scalar the rank is all that gets written, so callers have to look at the rank before
  // reading an extent.
  s->rank = r;
  if (r == 0) return 1;
  if (r > EXPR_SHAPE_EXTENTS) r = EXPR_SHAPE_EXTENTS;
  // A node with a known literal value is answered from that literal, before its syntax is
  // examined.
  if (EntityId lit = value_literal(node)) {
    s->extent[0] = SemExpEntityElementCount(lit);
    return 1;
  }
  switch (kind(node)) {
    case AST_NAME: {
      EntityId e = symref(node);
      if (e && entity_kind(e) == VARIABLE_KIND) variable_extents(e, s, r);
      break;
    }
    case AST_ARRAY_CONSTRUCTOR: {
      bool unknown = false;
      s->extent[0] = sum_item_counts(get_field(node, FLD_array_constructor_ast_object_or_value_list), &unknown);
      break;
    }
    case AST_IMPLIED_DO: s->extent[0] = count_implied_do(node); break;
    case AST_SUBSTRING:
      SemExpGetShape(get_field(node, FLD_substring_ast_parent_string), s);
      // The recursive call wrote the operand's rank into s, so this node's own rank is put back.
      // The cases below do the same.
      s->rank = r;
      break;
    case AST_PARENTHESIZED_EXPR:
      SemExpGetShape(get_field(node, FLD_parenthesized_expr_ast_expr), s);
      s->rank = r;
      break;
    case AST_UNARY_OP:
      SemExpGetShape(get_field(node, FLD_operation_ast_left_expr), s);
      s->rank = r;
      break;
    case AST_DATA_REF:
      SemExpGetShape(SemExpDataRefShapePart(node), s);
      s->rank = r;
      break;
    case AST_SUBSCRIPTED_REF: {
      EntityId array = symref(node);
      EntityId dim = array && entity_kind(array) == VARIABLE_KIND ? sym_ent(array, var_f::dimension_list) : NO_ENTITY;
      int d = 0;
      ListId subs = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
      for (LinkId l = list_first_link(subs); l; l = link_next(l)) {
        NodeId sub = link_element(l);
        // -2 marks a scalar subscript, which removes its dimension from the result. An unknown
        // extent of -1 is still stored, so that later extents keep their position: a(3, 1:5, v)
        // yields 5 and then the size of v.
        int32_t extent = -2;
        if (kind(sub) == AST_SUBSCRIPT_TRIPLET)
          extent = triplet_extent(sub, dim);
        else if (rank(sub) == 1)
          extent = SemExpGetExtent(sub, 0);
        if (extent != -2 && d < EXPR_SHAPE_EXTENTS) s->extent[d++] = extent;
        // The declared dimension advances for scalar subscripts too, otherwise the next triplet
        // would be measured against the wrong bounds.
        if (dim) dim = sym_ent(dim, dim_f::next);
      }
      break;
    }
    case AST_FUNCTION_REF: {
      if (SemExpIsFunctionRef(node)) {
        if (!intrinsic_result_shape(node, s)) {
          s->rank = r;
          for (int k = 0; k < r; ++k) s->extent[k] = -1;
        }
        break;
      }
      EntityId result = function_result(symref(node));
      // Set to unknown first, because there may be no result variable, or its dimension list may
      // be shorter than the rank.
      for (int k = 0; k < r; ++k) s->extent[k] = -1;
      if (result && entity_kind(result) == VARIABLE_KIND) variable_extents(result, s, r);
      break;
    }
    case AST_BINARY_OP: {
      expr_shape a, b;
      SemExpGetShape(get_field(node, FLD_operation_ast_left_expr), &a);
      SemExpGetShape(get_field(node, FLD_operation_ast_right_expr), &b);
      // A scalar operand is spread over the other one, so the shape comes from the left operand
      // unless that is scalar. An unknown extent on the left is not filled in from the right.
      const expr_shape& from = a.rank != 0 ? a : b;
      for (int k = 0; k < r; ++k) s->extent[k] = from.extent[k];
      break;
    }
    default: fatal_error("Internal Compiler Error: SemExpGetShape - bad ast");
  }
  return 1;
}

// Multiplies the extents as they stand, -1 included, so the result is a size only for a shape that
// passes SemExpShapeKnown.
int64_t SemExpShapeSize(const expr_shape& s) {
  int64_t n = 1;
  for (int k = 0; k < s.rank && k < EXPR_SHAPE_EXTENTS; ++k) {
    n *= s.extent[k];
    if (n > INT64_MAX / 4 || n < INT64_MIN / 4) return n;  // far out of any range
  }
  return n;
}

int32_t SemExpShapeKnown(const expr_shape& s) {
  for (int k = 0; k < s.rank && k < EXPR_SHAPE_EXTENTS; ++k)
    if (s.extent[k] < 0) return 0;
  return 1;
}

// A scalar conforms to everything, and an unknown extent matches any other. A result of 1
// therefore means that no mismatch can be shown, not that the shapes are equal: (3, -1) and (3, 7)
// conform, (3, 4) and (3, 7) do not.
int32_t SemExpShapesConform(const expr_shape& a, const expr_shape& b) {
  if (a.rank == 0 || b.rank == 0) return 1;
  if (a.rank != b.rank) return 0;
  for (int k = 0; k < a.rank && k < EXPR_SHAPE_EXTENTS; ++k)
    if (a.extent[k] >= 0 && b.extent[k] >= 0 && a.extent[k] != b.extent[k]) return 0;
  return 1;
}

int32_t SemExpShapesConformAst(NodeId a, NodeId b) {
  expr_shape x, y;
  SemExpGetShape(a, &x);
  SemExpGetShape(b, &y);
  return SemExpShapesConform(x, y);
}

int32_t SemExpGetExtent(NodeId node, int32_t i) {
  expr_shape s;
  SemExpGetShape(node, &s);
  if (s.rank == 0) return 1;
  if (i >= 1) return i <= s.rank && i <= EXPR_SHAPE_EXTENTS ? s.extent[i - 1] : -1;
  int64_t n = 1;
  for (int k = 0; k < s.rank && k < EXPR_SHAPE_EXTENTS; ++k) {
    if (s.extent[k] < 0) return -1;
    n *= s.extent[k];
    if (n > INT4_MAX) return -1;
  }
  return static_cast<int32_t>(n);
}

// Raises *length to the longest known CHARACTER length among the items, descending into nested
// implied DOs with the same accumulator. The caller starts it at -2, which survives if no item has
// a known length; items of unknown length are passed over.
void SemExpMaxElementLength(NodeId node, int32_t* length) {
  ListId items = kind(node) == AST_IMPLIED_DO ? get_field(node, FLD_implied_do_ast_object_or_value_list)
                                              : get_field(node, FLD_array_constructor_ast_object_or_value_list);
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) == AST_IMPLIED_DO) {
      SemExpMaxElementLength(e, length);
      continue;
    }
    if (type(e) != TYPE_CHARACTER) continue;
    int32_t n = SemExpGetLen(e);
    if (n == -1) continue;
    if (*length == -2 || n > *length) *length = n;
  }
}

namespace {

// END - START when END is START, START + K or START - K for a constant K
// and START a name (of a variable, whose value needs not be known).
bool bound_difference(NodeId end, NodeId start, int64_t* d) {
  if (kind(start) != AST_NAME || !symref(start)) return false;
  if (kind(end) == AST_NAME) {
    *d = 0;
    return symref(end) == symref(start);
  }
  if (kind(end) != AST_BINARY_OP) return false;
  int32_t op = kind(get_field(end, FLD_operation_ast_op));
  if (op != AST_PLUS_OP && op != AST_MINUS_OP) return false;
  NodeId l = get_field(end, FLD_operation_ast_left_expr), r = get_field(end, FLD_operation_ast_right_expr);
  // The name has to be the left operand, so K + START is not recognised and falls back to ordinary
  // evaluation.
  if (l.is_null() || r.is_null() || kind(l) != AST_NAME || symref(l) != symref(start)) return false;
  int32_t status = 1;
  int64_t k = SemExpGetIntValue(r, &status, 0);
  if (status == 0) return false;
  *d = op == AST_PLUS_OP ? k : -k;
  return true;
}

}  // namespace

int32_t SemExpGetLen(NodeId node) {
  if (node.is_null()) fatal_error("Internal Compiler Error: SemExpGetLen - ast is null");
  int32_t tk = type_kind(node);
  // Types other than CHARACTER, typeless and BYTE have no length and give 0, which is distinct
  // from the -1 for unknown.
  if (tk != TK_CHARACTER1 && tk != make_type_kind(TYPE_TYPELESS, 0) && tk != TK_BYTE1) return 0;
  if (EntityId lit = value_literal(node)) {
    int32_t count = SemExpGetExtent(node, 0);
    // A literal without elements has length 0.
    return count > 0 ? sym_word(lit, lit_f::size) / count : 0;
  }
  switch (kind(node)) {
    case AST_NAME: {
      EntityId e = symref(node);
      if (!e || entity_kind(e) != VARIABLE_KIND) return e ? -1 : 0;
      if (sym_word(e, var_f::type_kind) == TK_BYTE1) return 1;
      int32_t len = sym_word(e, var_f::constant_length);
      // A stored 0 can be a true zero length or belong to an assumed-length (*) variable, whose
      // length is not known here; the attribute tells them apart.
      if (len == 0 && SemUtlIsAttrForExpAi(node, ASSUMED_SIZE_STRING, 0)) return -1;
      return len;
    }
    case AST_CHAR_LITERAL: {
      TokenId t = get_field(node, FLD_literal_ast_token);
      // The token text includes its two delimiters, so 'abc' has 5 characters and length 3.
      int32_t n = lexeme_length(token_record(t).text) - 2;
      return n < 0 ? 0 : n;
    }
    case AST_BINARY_LITERAL:
    case AST_OCTAL_LITERAL:
    case AST_HEX_LITERAL:
    case AST_HOLLERITH_LITERAL: return SemExpGetByteSize(node);
    case AST_ARRAY_CONSTRUCTOR: {
      int32_t len = -2;
      SemExpMaxElementLength(node, &len);
      return len;
    }
    case AST_IMPLIED_DO: {
      LinkId first = list_first_link(get_field(node, FLD_implied_do_ast_object_or_value_list));
      // The first item stands for all of them here, unlike an array constructor, which takes the
      // longest.
      return first ? SemExpGetLen(link_element(first)) : 0;
    }
    case AST_SUBSTRING: {
      NodeId pair = get_field(node, FLD_substring_ast_substring_pair);
      NodeId start = pair ? get_field(pair, FLD_subscript_triplet_ast_lbound_expr) : NO_NODE;
      NodeId end = pair ? get_field(pair, FLD_subscript_triplet_ast_ubound_expr) : NO_NODE;
      EntityId parent = symref(node);
      int32_t parent_len = 0;
      if (parent) {
        if (entity_kind(parent) == LITERAL_KIND)
          parent_len = sym_word(parent, lit_f::size);
        else if (entity_kind(parent) == VARIABLE_KIND)
          parent_len = sym_word(parent, var_f::constant_length);
      } else {
        parent_len = SemExpGetLen(get_field(node, FLD_substring_ast_parent_string));
      }
      if (!start && !end) return parent_len;
      int32_t status = 1;
      int64_t s = 1, e = parent_len;
      if (start && end) {
        // Bounds by a variable (a DO variable, say) that differ by a
        // constant give a length known before they are: (i:i), (i:i+2).
        int64_t d = 0;
        // This comes before the bounds are evaluated, since evaluating a variable bound would end
        // in -1. (i:i+2) has d = 2 and length 3; (i:i-1) has d = -1 and length 0.
        if (bound_difference(end, start, &d)) return d < 0 ? 0 : clamp_count(d + 1);
      }
      if (start) {
        s = SemExpGetIntValue(start, &status, 0);
        if (status == 0) return -1;
      }
      if (end) {
        e = SemExpGetIntValue(end, &status, 0);
        if (status == 0) return -1;
      } else if (parent_len < 0) {
        return -1;
      }
      // c(3:7) gives 7 - 3 + 1 = 5; an end before the start is a valid empty substring of length
      // 0.
      return e < s ? 0 : clamp_count(e - s + 1);
    }
    case AST_DATA_REF: return SemExpGetLen(get_field(node, FLD_data_ref_ast_part_ref));
    case AST_SUBSCRIPTED_REF: return SemExpGetLen(get_field(node, FLD_subscripted_ref_ast_name));
    case AST_PARENTHESIZED_EXPR: return SemExpGetLen(get_field(node, FLD_parenthesized_expr_ast_expr));
    case AST_FUNCTION_REF: {
      if (SemExpIsFunctionRef(node)) {
        int32_t len = -1;
        return intrinsic_result_length(node, &len) ? len : -1;
      }
      if (SemUtlIsAttrForExpAi(node, ASSUMED_SIZE_STRING, 0)) return -1;
      EntityId result = function_result(symref(node));
      return result && entity_kind(result) == VARIABLE_KIND ? sym_word(result, var_f::constant_length) : -1;
    }
    case AST_BINARY_OP: {
      // A symbol on the operator node means a user-defined operator, whose result length does not
      // follow from its operands. Without one the lengths add up, as for 3 // 4 giving 7.
      if (symref(node)) return -1;
      int32_t a = SemExpGetLen(get_field(node, FLD_operation_ast_left_expr));
      int32_t b = SemExpGetLen(get_field(node, FLD_operation_ast_right_expr));
      return a >= 0 && b >= 0 ? clamp_count(int64_t{a} + b) : -1;
    }
    case AST_UNARY_OP: {
      if (symref(node)) return -1;
      int32_t a = SemExpGetLen(get_field(node, FLD_operation_ast_left_expr));
      return a >= 0 ? a : -1;
    }
    default: fatal_error("Internal Compiler Error: SemExpGetLen - bad ast");
  }
}

int32_t SemExpGetByteSize(NodeId node) {
  int t = type(node), k = kind_byte(node);
  // COMPLEX holds two parts of its kind, so kind 8 takes 16 bytes; for the other numeric types and
  // LOGICAL the kind itself is the size.
  if (t == TYPE_COMPLEX) return 2 * k;
  if (t == TYPE_TYPELESS) return typeless_expr_size(node);
  if (t != TYPE_DERIVED && t != TYPE_CHARACTER) return k;
  if (kind(node) == AST_FUNCTION_REF) {
    if (SemExpIsFunctionRef(node)) {
      int32_t size = -1;
      return intrinsic_result_byte_size(node, &size) ? size : -1;
    }
    EntityId result = function_result(symref(node));
    if (!result || entity_kind(result) != VARIABLE_KIND) return -1;
    return t == TYPE_DERIVED ? sym_word(result, var_f::size) : sym_word(result, var_f::constant_length);
  }
  if (t == TYPE_DERIVED) {
    EntityId dt = expr_derived_type(node.word());
    if (dt) return sym_word(dt, dtype_f::size);
    // A constructor of structures names no type itself: its elements
    // have the size of its first item's.
    if (kind(node) == AST_ARRAY_CONSTRUCTOR || kind(node) == AST_IMPLIED_DO) {
      LinkId first = list_first_link(kind(node) == AST_IMPLIED_DO
                                         ? get_field(node, FLD_implied_do_ast_object_or_value_list)
                                         : get_field(node, FLD_array_constructor_ast_object_or_value_list));
      return first ? SemExpGetByteSize(link_element(first)) : -1;
    }
    return -1;
  }
  // CHARACTER: the entity that carries the type.
  EntityId e = symref(node);
  if (e && entity_kind(e) == LITERAL_KIND) return sym_word(e, lit_f::size);
  // A substring's symbol is that of its parent, whose length is not the substring's, so substrings
  // go on to SemExpGetLen.
  if (e && entity_kind(e) == VARIABLE_KIND && kind(node) != AST_SUBSTRING) return sym_word(e, var_f::constant_length);
  return SemExpGetLen(node);
}
