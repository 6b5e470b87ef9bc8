// The argument checks of the intrinsics whose rules go beyond the types,
// kinds and presence of their actuals: ranks, conformance, attributes of the
// actual, and values known at compile time.  Each handler runs all its
// checks, logs every failure at the actual concerned (or at the reference
// where its rule says so) and answers 0 when any failed.
#include <cstdio>
#include <cstdlib>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/query.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "sema/spec/storage.h"
#include "sema/stmt/procref.h"
#include "sema/stmt/semutl.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"
#include "support/options.h"

using namespace intfold;

namespace {

// Decides whether the arguments of an intrinsic reference obey its rules of rank, shape, attribute
// and constant value. A handler gets the argument nodes in map, ordered as the intrinsic declares
// them, with 0 for one left out, so optional slots are tested before use. Most handlers collect
// failures in a local Checks through require and return its ok; the helpers in the unnamed
// namespace hold the rules that several intrinsics share. Tests that would index a shape or read a
// rank already found wrong run only while ok still holds, so their order matters. Apart from
// diagnostics, the handlers keep no state, though RESHAPE borrows space in the value table.
NodeId node_of(int32_t node) { return NodeId::from_word(node); }
bool scalar(int32_t a) { return node_rank(a) == 0; }
bool conformable(int32_t a, int32_t b) { return SemExpShapesConformAst(node_of(a), node_of(b)) != 0; }
// Type and kind are compared as one value, so INTEGER(4) and INTEGER(8) do not match.
bool same_type_kind(int32_t a, int32_t b) { return node_type_kind(a) == node_type_kind(b); }

// The value of a constant argument.
bool constant_value(int32_t a, int32_t* value) {
  // The status, not the value, tells whether the argument is constant. The value is stored in both
  // cases, so callers must test the answer before they use it.
  int32_t status = 0;
  *value = SemExpGetIntValue(node_of(a), &status, 0);
  return status != 0;
}

// Each check: on failure the message at the node, and the answer 0.
struct Checks {
  // Starts at 1 and require only ever lowers it, so a later success cannot hide an earlier
  // failure.
  int32_t ok = 1;
  // Returns normally after a failure so that the caller goes on to its next check. The condition
  // is worked out before the call, so a test that is valid only after an earlier one passed needs
  // its own guard at the caller.
  void require(bool condition, int msgno, int32_t node) {
    if (condition) return;
    diag_at(msgno, node_of(node));
    ok = 0;
  }
};

// DIM when present: scalar (5521) and not an optional dummy (5524).
void check_dim(Checks& c, int32_t dim) {
  // An omitted DIM is 0 and passes; there is no node to test or to report at.
  if (!dim) return;
  c.require(scalar(dim), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, dim);
  c.require(!variable_has(dim, IS_OPTIONAL_ARG), msg::K5524_ACTUAL_ARGUMENT_MUST_NOT_BE, dim);
}

// A constant DIM of LBOUND, UBOUND or SIZE names one of ARRAY's
// dimensions (5534): 1 to its rank.
void check_dim_in_rank(Checks& c, const int32_t* map) {
  // Needs both arguments and a clean record so far: after a failed rank check on ARRAY or DIM the
  // range would mean nothing and would only add a second message.
  if (!c.ok || !map[0] || !map[1]) return;
  int32_t status = 0;
  int32_t d = SemExpGetIntValue(node_of(map[1]), &status, 0);
  // A DIM not known at compile time passes. For an ARRAY of rank 2, constants 1 and 2 are
  // accepted, 0 and 3 are reported at DIM.
  if (status != 0) c.require(d >= 1 && d <= node_rank(map[0]), msg::DIMENSION_IS_OUT_OF_RANGE, map[1]);
}

// ALL, ANY, COUNT, LBOUND.
int32_t check_mask_dim(const int32_t* map) {
  Checks c;
  // The first argument must be an array; for LBOUND this is ARRAY, for the others MASK.
  c.require(!scalar(map[0]), msg::K5525_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  check_dim(c, map[1]);
  return c.ok;
}

// MAXVAL, MINVAL, PRODUCT, SUM.
int32_t check_reduction(const int32_t* map) {
  Checks c;
  c.require(!scalar(map[0]), msg::K5525_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  check_dim(c, map[1]);
  // MASK is in the third slot here, after DIM, and must match the shape of ARRAY. The message goes
  // to MASK, since ARRAY sets the shape.
  if (map[2]) c.require(conformable(map[2], map[0]), msg::K5511_ACTUAL_ARGUMENT_MUST_BE, map[2]);
  return c.ok;
}

// MAXLOC, MINLOC.
int32_t check_location(const int32_t* map) {
  Checks c;
  c.require(!scalar(map[0]), msg::K5525_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  // MASK is in the second slot here, because these two have no DIM in their map; check_reduction
  // cannot be used in its place.
  if (map[1]) c.require(conformable(map[1], map[0]), msg::K5511_ACTUAL_ARGUMENT_MUST_BE, map[1]);
  return c.ok;
}

// SELECTED_INT_KIND, TRIM.
int32_t check_scalar_first(const int32_t* map) {
  Checks c;
  c.require(scalar(map[0]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[0]);
  return c.ok;
}

// CSHIFT and the first part of EOSHIFT.
void check_shift(Checks& c, const int32_t* map) {
  c.require(!scalar(map[0]), msg::K5525_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  // SHIFT must have a strictly lower rank than ARRAY: an ARRAY of rank 2 takes a scalar or a SHIFT
  // of rank 1. With a scalar ARRAY this fails too, so both messages appear.
  if (map[1]) c.require(node_rank(map[1]) < node_rank(map[0]), msg::K5526_ACTUAL_ARGUMENTS_RANK_MUST_BE, map[1]);
}

}  // namespace

int32_t check_args_all(NodeId, const int32_t* map) { return check_mask_dim(map); }
int32_t check_args_any(NodeId, const int32_t* map) { return check_mask_dim(map); }
int32_t check_args_count(NodeId, const int32_t* map) { return check_mask_dim(map); }
int32_t check_args_lbound(NodeId, const int32_t* map) {
  Checks c;
  // The shared result is carried into c so that check_dim_in_rank skips the range test after a
  // failure and the answer keeps that failure.
  c.ok = check_mask_dim(map);
  check_dim_in_rank(c, map);
  return c.ok;
}

int32_t check_args_allocated(NodeId, const int32_t* map) {
  Checks c;
  c.require(variable_has(map[0], ALLOCATABLE_ARRAY), msg::K5515_ACTUAL_ARGUMENT_MUST_BE_AN, map[0]);
  return c.ok;
}

int32_t check_args_associated(NodeId, const int32_t* map) {
  Checks c;
  // A reference to a function that returns a pointer is accepted beside a pointer variable, so the
  // test cannot rest on variable attributes alone.
  c.require(variable_has(map[0], POINTER_OBJECT) || SemUtlIsPointerFunctionRef(node_of(map[0])),
            msg::K5514_ACTUAL_ARGUMENT_MUST_BE_A, map[0]);
  if (map[1])
    c.require(variable_has(map[1], POINTER_OBJECT | TARGET_OBJECT), msg::K5513_ACTUAL_ARGUMENT_MUST_BE_A, map[1]);
  return c.ok;
}

int32_t check_args_cmplx(NodeId, const int32_t* map) {
  Checks c;
  // A COMPLEX first argument already supplies both parts, so a second one is refused, and the
  // message is placed at the second.
  if (node_type(map[0]) == TYPE_COMPLEX && map[1]) c.require(false, msg::K5543_IF_THE_FIRST_ACTUAL_ARGUMENT, map[1]);
  return c.ok;
}

int32_t check_args_cshift(NodeId, const int32_t* map) {
  Checks c;
  check_shift(c, map);
  if (map[2]) c.require(scalar(map[2]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[2]);
  return c.ok;
}

int32_t check_args_cvmg(NodeId node, const int32_t* map) {
  // The first two arguments must agree in shape, type and kind; the third may be absent, scalar or
  // of the same shape. The tests are joined because one message about the whole reference covers
  // them all.
  bool ok = conformable(map[0], map[1]) && same_type_kind(map[1], map[0]) &&
            (!map[2] || scalar(map[2]) || conformable(map[1], map[2]));
  if (ok) return 1;
  log_about(msg::K5541_ACTUAL_ARGUMENTS_TO_FUNCTION, node);
  return 0;
}

int32_t check_args_date_and_time(NodeId, const int32_t* map) {
  Checks c;
  // The first three arguments must be scalar when given; only the fourth is an array, of rank 1.
  for (int i = 0; i < 3; ++i)
    if (map[i]) c.require(scalar(map[i]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[i]);
  if (map[3]) c.require(node_rank(map[3]) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, map[3]);
  return c.ok;
}

int32_t check_args_dot_product(NodeId, const int32_t* map) {
  Checks c;
  c.require(node_rank(map[0]) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, map[0]);
  c.require(node_rank(map[1]) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, map[1]);
  return c.ok;
}

int32_t check_args_eoshift(NodeId, const int32_t* map) {
  Checks c;
  check_shift(c, map);
  if (int32_t boundary = map[2]) {
    // BOUNDARY follows the same rank rule as SHIFT: one value for the whole ARRAY, or an array of
    // lower rank.
    c.require(node_rank(boundary) < node_rank(map[0]), msg::K5526_ACTUAL_ARGUMENTS_RANK_MUST_BE, boundary);
    bool same = same_type_kind(boundary, map[0]);
    // With intlog on, INTEGER and LOGICAL may stand for each other, but only with equal kind
    // bytes: a LOGICAL(4) BOUNDARY fits an INTEGER(4) ARRAY, a LOGICAL(1) one does not.
    if (!same && file_options.intlog.value) {
      int tb = node_type(boundary), ta = node_type(map[0]);
      same = node_kind_byte(boundary) == node_kind_byte(map[0]) &&
             ((tb == TYPE_INTEGER && ta == TYPE_LOGICAL) || (tb == TYPE_LOGICAL && ta == TYPE_INTEGER));
    }
    c.require(same, msg::K5550_ACTUAL_ARGUMENT_MUST_BE_OF, boundary);
  }
  return c.ok;
}

int32_t check_args_ishftc(NodeId, const int32_t* map) {
  Checks c;
  // The limit starts as the width in bits of the first argument, 8 per byte of its kind: 32 for
  // INTEGER(4). The text holds the same number for the messages and must be kept in step with it.
  int32_t limit = 8 * node_kind_byte(map[0]);
  char text[16];
  snprintf(text, sizeof text, "%d", limit);
  int32_t v;
  if (map[2] && constant_value(map[2], &v)) {
    // SIZE must lie in 1 to the full width. A bad SIZE leaves the limit at the width, so SHIFT is
    // still checked against a usable bound.
    if (v <= 0) {
      diag_at(msg::K5553_THE_VALUE_OF_SIZE_MUST, node_of(map[2]), {text});
      c.ok = 0;
    } else if (v > limit) {
      diag_at(msg::K5554_THE_VALUE_OF_SIZE_MUST, node_of(map[2]), {text});
      c.ok = 0;
    } else {
      // A valid constant SIZE narrows the limit for SHIFT. With INTEGER(4) and SIZE 8, a SHIFT of
      // -8 passes and 9 is reported; without SIZE, 9 would pass. This is why SIZE is examined
      // before SHIFT.
      limit = v;
      snprintf(text, sizeof text, "%d", limit);
    }
  }
  if (map[1] && constant_value(map[1], &v) && (v > limit || v < -limit)) {
    diag_at(msg::K5552_THE_ABSOLUTE_VALUE_OF_SHIFT, node_of(map[1]), {text});
    c.ok = 0;
  }
  return c.ok;
}

int32_t check_args_kind(NodeId, const int32_t* map) {
  Checks c;
  // A kind byte of 0 is refused except for CHARACTER, which is accepted whatever its kind byte.
  c.require(!(node_kind_byte(map[0]) == 0 && node_type(map[0]) != TYPE_CHARACTER),
            msg::K5446_ACTUAL_ARGUMENTS_DO_NOT_MATCH, map[0]);
  return c.ok;
}

int32_t check_args_loc(NodeId, const int32_t* map) {
  int32_t x = map[0];
  NodeId n = node_of(x);
  // The form of the argument selects the rules. Unlike the handlers built on Checks, this one
  // stops at the first failure, so at most one of its messages is logged.
  switch (kind_of(n)) {
    case AST_SUBSTRING: return 1;
    case AST_SUBSCRIPTED_REF:
      // The attribute is looked up on the array name below the subscripts, so an element or
      // section of a pointer array is refused.
      if (variable_has(get_field(n, FLD_subscripted_ref_ast_name).word(), POINTER_OBJECT)) {
        diag_at(msg::K5600_ACTUAL_ARGUMENT_TO_INTRINSIC, node_of(x));
        return 0;
      }
      return 1;
    case AST_DATA_REF: {
      NodeId part = n;
      // Walks from the outer component reference down to the innermost name or subscripted
      // reference. Each step moves to the inner reference before testing it, so the base variable
      // is tested as well.
      while (kind_of(part) == AST_DATA_REF) {
        part = get_field(part, FLD_data_ref_ast_reference);
        int k = kind_of(part);
        if (k != AST_DATA_REF && k != AST_SUBSCRIPTED_REF && k != AST_NAME) fatal_error("check_args_loc");
        EntityId e = node_entity(part.word());
        EntityId type = e && entity_kind(e) == VARIABLE_KIND ? sym_ent(e, var_f::type) : NO_ENTITY;
        // A part with no type entity passes; one that has it must be a SEQUENCE type, or the whole
        // argument is refused.
        if (type && !(sym_bits(type, dtype_f::type_attrs) & SEQUENCE_DTYPE)) {
          diag_at(msg::K5601_ACTUAL_ARGUMENT_TO_INTRINSIC, node_of(x));
          return 0;
        }
      }
      return 1;
    }
    case AST_NAME: {
      if (variable_has(x, POINTER_OBJECT)) {
        diag_at(msg::K5602_ACTUAL_ARGUMENT_TO_INTRINSIC, node_of(x));
        return 0;
      }
      EntityId v = variable_of(x);
      EntityId type = v ? sym_ent(v, var_f::type) : NO_ENTITY;
      if (type) {
        // SEQUENCE is tested before the pointer components, so a type that breaks both rules gets
        // only the first message. Variables with no type entity skip both tests.
        if (!(sym_bits(type, dtype_f::type_attrs) & SEQUENCE_DTYPE)) {
          diag_at(msg::K5604_ACTUAL_ARGUMENT_TO_INTRINSIC, node_of(x));
          return 0;
        }
        if (has_pointer_component(type)) {
          diag_at(msg::K5605_ACTUAL_ARGUMENT_TO_INTRINSIC, node_of(x));
          return 0;
        }
      }
      return 1;
    }
    default:
      diag_at(msg::K5606_WRONG_TYPE_IS_GIVEN_TO, node_of(x));
      // The reference keeps no argument the translation could take the address of.
      refuse_unit();
      return 0;
  }
}

int32_t check_args_matmul(NodeId, const int32_t* map) {
  int32_t a = map[0], b = map[1];
  Checks c;
  int ra = node_rank(a), rb = node_rank(b);
  c.require(ra == 1 || ra == 2, msg::K5517_ACTUAL_ARGUMENT_MUST_BE_OF, a);
  c.require(rb == 1 || rb == 2, msg::K5517_ACTUAL_ARGUMENT_MUST_BE_OF, b);
  // Must return here: the extent comparison below indexes by rank, and a rank of 0 would read
  // extent[-1].
  if (!c.ok) return 0;
  expr_shape sa, sb;
  SemExpGetShape(node_of(a), &sa);
  SemExpGetShape(node_of(b), &sb);
  // Compares the last extent of the first matrix with the first extent of the second: (2,3) by
  // (3,4) compares 3 with 3 and passes. Shapes not known at compile time are let through.
  if (SemExpShapeKnown(sa) && SemExpShapeKnown(sb))
    c.require(sa.extent[ra - 1] == sb.extent[0], msg::K5541_ACTUAL_ARGUMENTS_TO_FUNCTION, b);
  // At least one operand must have rank 2. Two vectors fail here, and the c.ok test on the next
  // line then keeps the same mistake from being reported twice.
  if (c.ok && ra == 1) c.require(rb == 2, msg::K5528_SINCE_MATRIX_A_IS_OF, b);
  if (c.ok && rb == 1) c.require(ra == 2, msg::K5529_SINCE_MATRIX_B_IS_OF, b);
  return c.ok;
}

int32_t check_args_maxloc(NodeId, const int32_t* map) { return check_location(map); }
int32_t check_args_minloc(NodeId, const int32_t* map) { return check_location(map); }
int32_t check_args_maxval(NodeId, const int32_t* map) { return check_reduction(map); }
int32_t check_args_minval(NodeId, const int32_t* map) { return check_reduction(map); }
int32_t check_args_product(NodeId, const int32_t* map) { return check_reduction(map); }
int32_t check_args_sum(NodeId, const int32_t* map) { return check_reduction(map); }

int32_t check_args_merge(NodeId, const int32_t* map) {
  // Shape and type are judged together and give one message, placed at the second argument, with
  // the first as the reference.
  if (conformable(map[0], map[1]) && same_type_kind(map[0], map[1])) return 1;
  diag_at(msg::K5549_MUST_BE_A_CONFORMABLE_ARRAY, node_of(map[1]), {"FSOURCE", "TSOURCE"});
  return 0;
}

int32_t check_args_mvbits(NodeId, const int32_t* map) {
  // TO is the fourth argument and must have the type and kind of FROM, the first.
  if (same_type_kind(map[3], map[0])) return 1;
  diag_at(msg::K5546_ACTUAL_ARGUMENT_MUST_HAVE_THE, node_of(map[3]), {"TO", "FROM"});
  return 0;
}

int32_t check_args_pack(NodeId, const int32_t* map) {
  Checks c;
  c.require(!scalar(map[0]), msg::K5525_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  c.require(conformable(map[1], map[0]), msg::K5511_ACTUAL_ARGUMENT_MUST_BE, map[1]);
  if (map[2]) c.require(node_rank(map[2]) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, map[2]);
  return c.ok;
}

int32_t check_args_present(NodeId, const int32_t* map) {
  EntityId e = node_entity(map[0]);
  bool ok = variable_has(map[0], IS_OPTIONAL_ARG);
  // A dummy procedure keeps its optional attribute in the procedure attributes, not the variable
  // ones, so it needs this second look. Names of other kinds stay refused.
  if (!ok && e && (entity_kind(e) == EXTERNAL_KIND || entity_kind(e) == FUNCTION_KIND || entity_kind(e) == SUBROUTINE_KIND))
    ok = (sym_bits(e, proc_f::procedure_attrs) & IS_OPTIONAL_PROCEDURE) != 0;
  Checks c;
  c.require(ok, msg::K5545_ARGUMENT_TO_THE_PRESENT, map[0]);
  return c.ok;
}

int32_t check_args_random_seed(NodeId, const int32_t* map) {
  Checks c;
  // At most one argument may be present; an optional dummy argument of
  // the caller given as an actual is present only at run time, so it
  // does not count here.
  bool seen = false;
  for (int i = 0; i < 3; ++i) {
    if (!map[i] || variable_has(map[i], IS_OPTIONAL_ARG)) continue;
    // The first counted argument is accepted and each later one is reported: with all three given,
    // the second and third get the message.
    if (seen) c.require(false, msg::TOO_MANY_ACTUAL_ARGUMENTS, map[i]);
    seen = true;
  }
  // The rank rules apply to optional dummies too, although the loop above did not count them.
  if (map[0]) c.require(scalar(map[0]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[0]);
  if (map[1]) c.require(node_rank(map[1]) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, map[1]);
  if (map[2]) c.require(node_rank(map[2]) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, map[2]);
  return c.ok;
}

int32_t check_args_repeat(NodeId, const int32_t* map) {
  Checks c;
  c.require(scalar(map[0]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[0]);
  c.require(scalar(map[1]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[1]);
  int32_t v;
  // Zero copies are allowed; only a constant negative count is reported. A count known only at run
  // time passes.
  if (map[1] && constant_value(map[1], &v)) c.require(v >= 0, msg::K5555_THE_VALUE_OF_ARGUMENT_NCOPIES, map[1]);
  return c.ok;
}

int32_t check_args_reshape(NodeId, const int32_t* map) {
  int32_t source = map[0], shape = map[1], pad = map[2], order = map[3];
  Checks c;
  c.require(!scalar(source), msg::K5516_ACTUAL_ARGUMENT_MUST_BE_ARRAY, source);
  c.require(node_rank(shape) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, shape);
  if (pad) {
    // This call has to come before the comparison below, which reads the type kind of PAD again.
    if (node_type_kind(pad) == 0x900 && node_type_kind(source) != 0x900)
      check_arg_type_extension(node_of(pad), node_type_kind(source));
    if (!same_type_kind(pad, source))
      c.require(false, msg::K5520_ACTUAL_ARGUMENT_MUST_BE_OF, pad);
    else if (node_type(source) == TYPE_CHARACTER)
      c.require(SemExpGetLen(node_of(pad)) == SemExpGetLen(node_of(source)), msg::K5544_THE_PAD_MUST_BE_THE, pad);
    c.require(!scalar(pad), msg::K5516_ACTUAL_ARGUMENT_MUST_BE_ARRAY, pad);
  }
  if (order) {
    // A scalar ORDER is caught first, so that an extent is asked for only when there is one to
    // compare.
    if (scalar(order))
      c.require(false, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, order);
    else
      c.require(SemExpGetExtent(node_of(order), 0) == SemExpGetExtent(node_of(shape), 0),
                msg::K5548_ORDER_MUST_HAVE_THE_SAME, order);
  }
  // The rest takes SHAPE to be of rank 1 and uses its extent as the rank of the result, so it
  // cannot go on after a failure.
  if (!c.ok) return 0;
  int32_t n_src = SemExpGetExtent(node_of(source), 0), n = SemExpGetExtent(node_of(shape), 0);
  // A SHAPE of no elements (SHAPE of a scalar, an empty constructor) would
  // make the result a scalar, which RESHAPE never yields: its size must be
  // positive, whatever is known of SOURCE.
  if (n == 0) {
    diag_at(msg::K5532_ACTUAL_ARGUMENT_MUST_BE, node_of(shape));
    return 0;
  }
  // A negative extent means the size is not known at compile time, and the remaining checks need
  // both numbers.
  if (n_src < 0 || n < 0) return c.ok;
  if (n > EXPR_SHAPE_EXTENTS) {
    diag_at(msg::K5542_RANK_OF_SHAPE_MUST_BE, node_of(shape));
    c.ok = 0;
    // The failure is recorded; the cut keeps the loop over the SHAPE elements within the supported
    // rank.
    n = EXPR_SHAPE_EXTENTS;
  }
  // Applies only when one of the two low bits of langlvl is set; the rank then counts as a
  // failure, not just a remark.
  if ((file_options.langlvl.value & 3) != 0 && n > 7) {
    diag_at(msg::K7271_SHAPE_RANKS_GREATER_THAN_7, node_of(shape));
    c.ok = 0;
  }
  // The result size from a constant SHAPE; the evaluation's space is given
  // back.
  int32_t top = value_table.value_table_top;
  ValueId v;
  if (SemExpEvaluate(node_of(shape), TK_INT4, -1, &v)) {
    // Unsigned arithmetic keeps an overflowing product from being undefined behaviour. A zero
    // element in SHAPE makes the size 0, which any SOURCE satisfies.
    uint32_t product = n == 0 ? 0 : 1;
    for (int32_t i = 0; i < n; ++i) product *= static_cast<uint32_t>(read_i4(v.v, i));
    int32_t size = static_cast<int32_t>(product);
    // SOURCE may have more elements than the result but fewer only with PAD: 6 elements for SHAPE
    // (2,4) lack 2 of 8 and are reported when PAD is absent.
    if (n_src < size && !pad) {
      char have[16], want[16];
      snprintf(have, sizeof have, "%d", n_src);
      snprintf(want, sizeof want, "%d", size);
      diag_at(msg::K5535_WITH_NO_PAD_SOURCE_ELEMENTS, node_of(source), {have, want});
      c.ok = 0;
    }
  }
  // Runs whether or not SHAPE was constant. It must follow the loop, which still reads the
  // evaluated elements from the space released here.
  set_value_table_top(top);
  return c.ok;
}

int32_t check_args_selected_int_kind(NodeId, const int32_t* map) { return check_scalar_first(map); }
int32_t check_args_trim(NodeId, const int32_t* map) { return check_scalar_first(map); }

int32_t check_args_selected_real_kind(NodeId node, const int32_t* map) {
  Checks c;
  // Each argument may be left out, but not both. With neither there is no argument to point at, so
  // the message is about the reference itself.
  if (!map[0] && !map[1]) {
    log_about(msg::K5527_FUNCTION_MUST_HAVE_AT_LEAST, node);
    c.ok = 0;
  }
  if (map[0]) c.require(scalar(map[0]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[0]);
  if (map[1]) c.require(scalar(map[1]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[1]);
  return c.ok;
}

// A whole assumed-size array has no last upper bound; a section of it
// (B(2:3), B(1:N)) has an extent in every dimension.
static bool whole_assumed_size(int32_t node) {
  return variable_has(node, ASSUMED_SIZE_ARRAY) && kind_of(node_of(node)) == AST_NAME;
}

int32_t check_args_shape(NodeId, const int32_t* map) {
  Checks c;
  c.require(!whole_assumed_size(map[0]), msg::K5523_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  return c.ok;
}

int32_t check_args_size(NodeId, const int32_t* map) {
  Checks c;
  c.require(!scalar(map[0]), msg::K5525_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  // Without DIM the total size needs every extent, which a whole assumed-size array cannot give.
  if (!map[1])
    c.require(!whole_assumed_size(map[0]), msg::K5530_SINCE_ACTUAL_ARGUMENT_IS_AN, map[0]);
  else
    c.require(scalar(map[1]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[1]);
  check_dim_in_rank(c, map);
  return c.ok;
}

int32_t check_args_spread(NodeId, const int32_t* map) {
  Checks c;
  if (map[1]) c.require(scalar(map[1]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[1]);
  if (map[2]) c.require(scalar(map[2]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[2]);
  // A constant DIM names one of the result's dimensions: 1 to the rank of
  // SOURCE plus 1.
  if (c.ok && map[0] && map[1]) {
    int32_t status = 0;
    int32_t d = SemExpGetIntValue(node_of(map[1]), &status, 0);
    // For a SOURCE of rank 2 the result has rank 3, so DIM 3 is accepted and 4 is reported.
    if (status != 0) c.require(d >= 1 && d <= node_rank(map[0]) + 1, msg::DIMENSION_IS_OUT_OF_RANGE, map[1]);
  }
  return c.ok;
}

int32_t check_args_system_clock(NodeId, const int32_t* map) {
  Checks c;
  for (int i = 0; i < 3; ++i)
    if (map[i]) c.require(scalar(map[i]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[i]);
  return c.ok;
}

int32_t check_args_transfer(NodeId, const int32_t* map) {
  Checks c;
  // Only SIZE is checked. It must be scalar and not an optional dummy, since its presence decides
  // the form of the result.
  if (map[2]) {
    c.require(scalar(map[2]), msg::ACTUAL_ARGUMENT_MUST_BE_SCALAR, map[2]);
    c.require(!variable_has(map[2], IS_OPTIONAL_ARG), msg::K5524_ACTUAL_ARGUMENT_MUST_NOT_BE, map[2]);
  }
  return c.ok;
}

int32_t check_args_transpose(NodeId, const int32_t* map) {
  Checks c;
  c.require(node_rank(map[0]) == 2, msg::K5519_ACTUAL_ARGUMENT_MUST_BE_OF, map[0]);
  return c.ok;
}

int32_t check_args_ubound(NodeId, const int32_t* map) {
  Checks c;
  c.require(!scalar(map[0]), msg::K5525_ACTUAL_ARGUMENT_MUST_NOT_BE, map[0]);
  // Without DIM the result holds the upper bound of each dimension, including the last one that a
  // whole assumed-size array lacks.
  if (!map[1])
    c.require(!whole_assumed_size(map[0]), msg::K5530_SINCE_ACTUAL_ARGUMENT_IS_AN, map[0]);
  else
    check_dim(c, map[1]);
  check_dim_in_rank(c, map);
  return c.ok;
}

int32_t check_args_unpack(NodeId, const int32_t* map) {
  Checks c;
  c.require(node_rank(map[0]) == 1, msg::K5518_ACTUAL_ARGUMENT_MUST_BE_OF, map[0]);
  c.require(!scalar(map[1]), msg::K5516_ACTUAL_ARGUMENT_MUST_BE_ARRAY, map[1]);
  // FIELD is compared with VECTOR for type and kind but with MASK for shape, because the result
  // takes its elements from the first and its shape from the second.
  c.require(same_type_kind(map[2], map[0]), msg::K5522_ACTUAL_ARGUMENT_MUST_HAVE_THE, map[2]);
  c.require(conformable(map[2], map[1]), msg::K5512_ACTUAL_ARGUMENT_MUST_BE, map[2]);
  return c.ok;
}
