// Array specifications: the dimension chain of a variable with its bounds,
// extents, multipliers, shape class and total size, computed in pass 2.
#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/restrict.h"
#include "sema/expr/semmsg.h"
#include "sema/semstmt.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/spec/spec.h"

using namespace declutil;

namespace {

// Turns a parsed array specification into a chain of dimension entities hanging off the variable
// and works out the size of the whole array. apply_array_spec walks the shapes, has
// eval_array_bound classify both bounds of each, settles the shape class and stores an extent and
// a multiplier per dimension. The variable's size field holds the element size on entry and the
// total on exit, so a specification can be applied just once. recompute_multipliers rebuilds
// multipliers and total from the stored extents for a given element size. A multiplier, extent or
// total of 0 means unknown or empty and carries through to the end of the chain.
constexpr int MAX_DIMENSIONS = 20;

// The node that places a message about one dimension: its SHAPE_SPEC when
// that has a bound to take a position from, else the array specification.
int32_t shape_node(int32_t shape, int32_t spec) {
  if (cell(shape, AF_shape_spec_ast_lower_expr) || cell(shape, AF_shape_spec_ast_upper_expr)) return shape;
  return spec;
}

void set_constant_one(ARRAY_BOUND* b) {
  b->value = 1;
  b->is_constant = 1;
  b->is_valid = 1;
  b->expr = ast_int_one();
}

}  // namespace

// The product is formed in 64 bits, where two 32-bit factors cannot overflow, and then compared
// with the 32-bit range: 65536 times 32768 is 2147483648, one more than INT32_MAX, and gives 1.
int mul_overflows(int32_t a, int32_t b) {
  if (a == 0) return 0;
  int64_t p = static_cast<int64_t>(a) * static_cast<int64_t>(b);
  return p > INT32_MAX || p < INT32_MIN ? 1 : 0;
}

int extent_overflows(int32_t upper, int32_t lower) {
  if (!(lower < 0 && upper > 0)) return 0;
  // Widening comes before the subtraction, because the 32-bit difference could itself overflow:
  // bounds -2000000000 and 2000000000 give 4000000001.
  int64_t e = static_cast<int64_t>(upper) - static_cast<int64_t>(lower) + 1;
  return e > INT32_MAX ? 1 : 0;
}

void eval_array_bound(int is_component, int pointee_mode, int32_t bound, int is_lower, ARRAY_BOUND* out) {
  if (!bound) {
    // An omitted lower bound means 1 in Fortran. An omitted upper bound has no default, so it is
    // neither constant nor usable. No expression is stored here in either case.
    if (is_lower) {
      out->value = 1;
      out->is_constant = 1;
      out->is_valid = 1;
    } else {
      out->is_constant = 0;
      out->is_valid = 0;
    }
    return;
  }
  // The star of an assumed-size array has no value to evaluate.
  if (node_kind(bound) == AST_STAR) {
    out->is_constant = 0;
    out->is_valid = 0;
    return;
  }
  NodeId n = NodeId::from_word(bound);
  if ((cell(bound, 1) & 0xffff) == 0 &&
      !SemExpCheckContext(n, is_lower ? 45 : 46, make_type_kind(TYPE_INTEGER, default_integer_kind))) {
    out->is_constant = 0;
    out->is_valid = 0;
    return;
  }
  int32_t status = 0;
  // Status 1 is a constant that fits, 0 an expression with no constant value, and anything else a
  // constant out of range.
  int32_t value = SemExpGetIntValue(n, &status, 1);
  if (status == 1) {
    out->value = value;
    out->is_constant = 1;
    out->is_valid = 1;
    return;
  }
  out->is_constant = 0;
  if (status != 0) {
    // A constant outside the INTEGER(4) range (reported): no usable bound.
    out->is_valid = 0;
    out->value = 1;
    out->expr = bound;
    out->out_of_range = 1;
    return;
  }
  // A bound that is not constant stays usable when it is a scalar integer restricted expression,
  // such as N in A(N) with N a dummy argument. The expression is kept even when the bound is
  // refused.
  out->is_valid = SemExpIsScalarIntRestricted(n, pointee_mode) ? 1 : 0;
  if (!out->is_valid) out->value = 1;
  else if (is_component) SemExpIsConstant(n);
  out->expr = bound;
}

void apply_array_spec(EntityId v, int32_t spec, TokenId token) {
  // A variable that already has its chain must not pass through here again: its size field now
  // holds the total, which would be taken for the element size.
  if (sym_ent(v, var_f::dimension_list)) return;
  int32_t tk = sym_word(v, var_f::type_kind);
  // Without a type, or with a derived type whose size is still 0, the element size is not known
  // yet and the multipliers computed below cannot be relied on.
  if (tk == 0 || (tk == DERIVED_TYPE_CODE && sym_word(v, var_f::size) == 0))
    set_aux_attrs(v, aux_attrs(v) | MULTIPLIER_UNKNOWN);
  // Pass 1 stored the length of the shape list as the rank. The loop counts again, so that the
  // rank matches the dimensions really entered.
  set_sym_half(v, var_f::rank, 0);
  int pointee_mode = file_options.ddim.value && is_pointee(v) ? 1 : 0;
  uint32_t a = vattrs(v);
  uint32_t k = 0;
  if (node_kind(spec) == AST_ASSUMED_SIZE_SPEC) {
    if (!(a & (IS_DUMMY | RESULT_OBJECT)))
      report_at_name(msg::K4504_MUST_NOT_BE_AN_ASSUMED, token, name_text_of(token));
    k = ASSUMED_SIZE_ARRAY;
  }
  bool component = a & IS_COMPONENT;
  bool pointer = a & POINTER_OBJECT;
  EntityId first, last;
  int32_t last_shape = 0;
  int32_t rank = 0;
  int32_t shapes = cell(spec, AF_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list);
  for (int32_t link = shapes > 0 ? cell(shapes, LIST_FIRST) : 0; link != 0; link = cell(link, LINK_NEXT)) {
    int32_t s = cell(link, LINK_ELEMENT);
    int32_t lower = cell(s, AF_shape_spec_ast_lower_expr);
    int32_t upper = cell(s, AF_shape_spec_ast_upper_expr);
    ARRAY_BOUND lo, up;
    eval_array_bound(component, pointee_mode, lower, 1, &lo);
    eval_array_bound(component, pointee_mode, upper, 0, &up);
    if (lo.out_of_range || up.out_of_range) {
      // An extent that no array can have: the dimension is empty and the
      // bounds are not translated.
      spc_report(msg::K4481_INVALID_ARRAY_EXTENT_TREATED, s);
      lo = ARRAY_BOUND{1, 1, 1, 0, 0};
      up = ARRAY_BOUND{0, 1, 1, 0, 0};
    }
    // A lone colon: a dummy argument without POINTER takes its shape from the actual argument,
    // while anything else is deferred. The default lower bound of 1 is withdrawn, since a deferred
    // bound is not constant. For an assumed shape it normally comes back further down.
    if (!upper && !lower) {
      k = ((a & IS_DUMMY) && !pointer) ? ASSUMED_SHAPE_ARRAY : DEFERRED_SHAPE_ARRAY;
      lo.is_constant = 0;
      lo.value = 0;
    } else if (!upper) {
      // A lower bound alone, as in A(2:), is assumed shape.
      k = ASSUMED_SHAPE_ARRAY;
    } else if (k == 0) {
      // Set just while no class is chosen, so that the bounds before the star do not turn an
      // assumed-size array into an explicit one.
      k = EXPLICIT_SHAPE_ARRAY;
    }
    if ((a & (POINTER_OBJECT | ALLOCATABLE_ARRAY)) && k != DEFERRED_SHAPE_ARRAY) {
      // The bounds of a pointer or allocatable array come from its
      // allocation: none is constant or usable here.
      lo = ARRAY_BOUND{};
      up = ARRAY_BOUND{};
    } else if (component && !pointer && k == DEFERRED_SHAPE_ARRAY) {
      // This shape is refused after the loop. Until then the upper bound gets a harmless constant
      // 1 in place of a missing one.
      set_constant_one(&up);
    } else if ((a & RESULT_OBJECT) && !pointer && k != EXPLICIT_SHAPE_ARRAY) {
      set_constant_one(&up);
    } else if (k != DEFERRED_SHAPE_ARRAY && !lower) {
      // eval_array_bound gave an omitted lower bound its value but no expression. This adds the
      // literal 1, so the dimension entity carries both.
      set_constant_one(&lo);
    }
    EntityId d = insert_entity(0, DIMENSION_KIND, bytes_of(DIMENSION_KIND));
    sym_word(d, dim_f::attrs) = 0;
    sym_word(d, dim_f::expr_lower_bound) = lo.expr;
    sym_word(d, dim_f::expr_upper_bound) = up.expr;
    if (lo.is_constant) {
      sym_word(d, dim_f::constant_lower_bound) = lo.value;
      add_sym_bits(d, dim_f::attrs, LOWER_IS_CONSTANT);
    }
    if (up.is_constant) {
      sym_word(d, dim_f::constant_upper_bound) = up.value;
      add_sym_bits(d, dim_f::attrs, UPPER_IS_CONSTANT);
    }
    int32_t multiplier;
    if (!last) {
      // The first dimension steps by one element. Each later one steps by the previous multiplier
      // times the previous extent: with an element size of 4, A(2:5,3) has extents 4 and 3,
      // multipliers 4 and 16, and a total of 48.
      multiplier = sym_word(v, var_f::size);
    } else {
      int32_t pm = sym_word(last, dim_f::multiplier), pe = sym_word(last, dim_f::extent);
      if (pm == 0 || pe == 0) {
        multiplier = 0;
      } else if (mul_overflows(pm, pe)) {
        spc_report(msg::K4480_ARRAY_SIZE_EXCEEDS_2147483647, shape_node(s, spec));
        // The 0 makes all later multipliers and the total 0 as well, so an oversized array is
        // reported once and not again for each dimension that follows.
        multiplier = 0;
      } else {
        multiplier = pm * pe;
      }
    }
    sym_word(d, dim_f::multiplier) = multiplier;
    int32_t extent = 0;
    if (!lo.is_constant || !up.is_constant) {
      // Explicit bounds that are usable but not constant make a local array automatic: its size is
      // known when the procedure is entered. Dummy arguments, components and pointers are left
      // out.
      if ((k & EXPLICIT_SHAPE_ARRAY) && !(a & (IS_DUMMY | IS_COMPONENT | POINTER_OBJECT)) && lo.is_valid &&
          up.is_valid) {
        add_sym_bits(v, var_f::variable_attrs, AUTOMATIC_OBJECT);
        if (!pointee_mode) spc_langlvl_check(4, s, 1);
      }
    } else if (up.value < lo.value) {
      if (!file_options.zerosize.value) SemMsgUpperBelowLower(s);
      else spc_langlvl_check(1, s, 1);
    } else if (extent_overflows(up.value, lo.value)) {
      spc_report(msg::K4481_INVALID_ARRAY_EXTENT_TREATED, s);
    } else {
      extent = up.value - lo.value + 1;
    }
    sym_word(d, dim_f::extent) = extent;
    // The head of the chain belongs to the variable, and every further dimension hangs off the one
    // before it.
    if (!last) set_sym_ent(v, var_f::dimension_list, d);
    else set_sym_ent(last, dim_f::next, d);
    last = d;
    if (!first) first = d;
    last_shape = s;
    ++rank;
    set_sym_half(v, var_f::rank, rank);
    // Dimensions past the limit are dropped. The check looks at the next link, so exactly 20
    // dimensions pass without this message.
    if (rank == MAX_DIMENSIONS && cell(link, LINK_NEXT) != 0) {
      spc_langlvl_check(31, spec, 1);
      break;
    }
  }
  if (rank > 7) spc_langlvl_check(19, spec, 1);
  if (last) set_sym_ent(last, dim_f::next, NO_ENTITY);
  if (k == ASSUMED_SHAPE_ARRAY) spc_langlvl_check(2, spec, 1);
  else if (k == DEFERRED_SHAPE_ARRAY) spc_langlvl_check(3, spec, 1);
  int32_t size = 0;
  if (last) {
    int32_t m = sym_word(last, dim_f::multiplier), e = sym_word(last, dim_f::extent);
    if (m != 0 && e != 0) {
      if (mul_overflows(m, e)) spc_report(msg::K4480_ARRAY_SIZE_EXCEEDS_2147483647, shape_node(last_shape, spec));
      else size = m * e;
    }
  }
  // From here on the field holds the total, no longer the element size.
  sym_word(v, var_f::size) = size;
  a = vattrs(v);
  // These repairs follow the report and bring the class back in line with the attributes, so that
  // later code never sees, for example, a pointer with explicit shape. The bounds of such a
  // pointer were already emptied in the loop.
  if ((a & (POINTER_OBJECT | ALLOCATABLE_ARRAY)) && k != DEFERRED_SHAPE_ARRAY) {
    spc_report(msg::K4044_MUST_BE_DEFERRED_SHAPE_ARRAY, spec);
    k = DEFERRED_SHAPE_ARRAY;
  } else if ((a & IS_COMPONENT) && !(a & POINTER_OBJECT) && k == DEFERRED_SHAPE_ARRAY) {
    spc_report(msg::K4008_THE_ARRAY_BOUNDS_MUST_BE, spec);
    // The component keeps no bounds at all: nothing can lay it out.
    refuse_unit();
    k = EXPLICIT_SHAPE_ARRAY;
  } else if ((a & RESULT_OBJECT) && !(a & POINTER_OBJECT) && k != EXPLICIT_SHAPE_ARRAY) {
    spc_report(msg::K4045_AN_ARRAY_SPECIFICATION_FOR_A, spec);
    k = EXPLICIT_SHAPE_ARRAY;
  }
  if ((k & DEFERRED_SHAPE_ARRAY) && !(a & (POINTER_OBJECT | ALLOCATABLE_ARRAY))) {
    report_at_name(msg::K5406, token, "Deferred shape array must have POINTER or ALLOCATABLE attribute.");
    // After the message the array is treated as ALLOCATABLE, since a deferred shape needs one of
    // the two attributes to make sense.
    add_sym_bits(v, var_f::variable_attrs, ALLOCATABLE_ARRAY);
  }
  add_sym_bits(v, var_f::variable_attrs, k);
}

// Extents are kept, and multipliers and total are rewritten from the given element size: with
// element 8 and extents 10 and 5, the multipliers become 8 and 80 and the total 400. A variable
// without a chain ends with size 0.
void recompute_multipliers(EntityId v, int32_t element, TokenId token) {
  EntityId previous;
  bool reported = false;
  for (EntityId d = sym_ent(v, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
    int32_t m;
    if (!previous) {
      m = element;
    } else {
      int32_t pm = sym_word(previous, dim_f::multiplier), pe = sym_word(previous, dim_f::extent);
      if (pm == 0 || pe == 0) {
        m = 0;
      } else if (mul_overflows(pm, pe)) {
        if (!reported) report_at_name(msg::K4480_ARRAY_SIZE_EXCEEDS_2147483647, token);
        reported = true;
        m = 0;
      } else {
        m = pm * pe;
      }
    }
    sym_word(d, dim_f::multiplier) = m;
    previous = d;
  }
  int32_t size = 0;
  if (previous) {
    int32_t m = sym_word(previous, dim_f::multiplier), e = sym_word(previous, dim_f::extent);
    if (m != 0 && e != 0) {
      if (mul_overflows(m, e)) {
        if (!reported) report_at_name(msg::K4480_ARRAY_SIZE_EXCEEDS_2147483647, token);
      } else {
        size = m * e;
      }
    }
  }
  sym_word(v, var_f::size) = size;
}
