// Names, structure components, substrings and subscripted references.
#include "sema/expr/designator.h"

#include <cstdint>
#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/funcref.h"
#include "sema/expr/nameref.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semstmt.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

using namespace semexp;

namespace {

// Packs type, kind and rank into cell 1: the type in the low byte, the kind in the next byte and
// the rank in the upper half. Type 1, kind 4 and rank 2 give 0x00020401. The work is done unsigned
// so that no shift runs into a sign bit.
void set_tkr(NodeId n, int32_t tk, int r) {
  uint32_t low = static_cast<uint32_t>(type_of(tk)) | static_cast<uint32_t>(kind_of(tk)) << 8;
  node_cell(n, 1) = static_cast<int32_t>(low | static_cast<uint32_t>(r) << 16);
}

bool standard_level() { return (file_options.langlvl.value & 3) != 0; }
int32_t default_int_tk() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }

// A variable's type code with a default kind resolved.
int32_t entity_type_kind(EntityId v) {
  int32_t tk = sym_word(v, var_f::type_kind);
  int t = type_of(tk);
  // DEFAULT_KIND is resolved only for the types from INTEGER to LOGICAL; other types, and codes
  // with an explicit kind, pass through unchanged.
  if (kind_of(tk) == DEFAULT_KIND && t >= TYPE_INTEGER && t <= TYPE_LOGICAL) tk = Check4Def(tk);
  return tk;
}

// Marks a node that a handler checked in place of the analyzer as failed.
void mark_error(NodeId n) {
  if (ast_kind_class(kind(n)) != AC_EXPR) return;
  // The rank in the upper half survives, while type and kind give way to TYPE_ERROR.
  // SemExpSubstring tests a parent for that type and then fails without a second message.
  node_cell(n, 1) = static_cast<int32_t>((tkr(n) & 0xffff0000u) | TYPE_ERROR);
}

void record_xref(NodeId node, int32_t context) {
  // Callers get here only after the entity and type of the reference are settled, so a rejected
  // name leaves no cross-reference entry.
  if (file_options.xref.value == 1 || file_options.attr.value == 1)
    xref_reference(node.word(), SemExpXrefUsage(context), 0);
}

std::string name_text_of(int32_t name) { return name_id_text(name); }

// 5372 for a name made ambiguous by two modules, 5082 for a variable or a
// function result that was given no type; true when either was reported.
bool reported_untyped_or_ambiguous(NodeId name_node, EntityId e) {
  if (entity_kind(e) == ERROR_KIND) {
    diag_at(msg::K5372_NAME_MUST_NOT_BE_REFERENCED, name_node,
            {name_text_of(entity_name(e)), name_text_of(sym_word(e, 6)), name_text_of(sym_word(e, 7))});
    return true;
  }
  EntityId v = e;
  // A function's type is kept on its result variable, so the test moves there. A function without
  // a result entity is not reported, and the message takes the result's name only when the entity
  // itself has none.
  if (entity_kind(e) == FUNCTION_KIND) v = sym_ent(e, proc_f::result);
  if (v && entity_kind(v) == VARIABLE_KIND && type_of(sym_word(v, var_f::type_kind)) == TYPE_ERROR) {
    diag_at(msg::K5082_NAME_WAS_NOT_GIVEN_A, name_node,
            {name_text_of(entity_name(e) ? entity_name(e) : entity_name(v))});
    return true;
  }
  return false;
}

NodeId first_item(NodeId ref) {
  LinkId first = list_first_link(get_field(ref, FLD_subscripted_ref_ast_section_subscript_list));
  return first ? link_element(first) : NO_NODE;
}

// The shared INTEGER(4) constant 1 for a missing substring start.
void fill_start(NodeId triplet) {
  if (get_field(triplet, FLD_subscript_triplet_ast_lbound_expr)) return;
  // From here on C(:3) looks like C(1:3) to the later checks. The node is one shared constant, so
  // code that changes a bound in place must not take it as belonging to this triplet alone.
  int32_t one = ast_int_one();
  // If there is no positive node number the start stays empty, and SemExpCheckSubstringRange falls
  // back on its own default of 1.
  if (one > 0) set_field(triplet, FLD_subscript_triplet_ast_lbound_expr.cell, one);
}

// A bound or subscript part as a constant.  1 with the value, 0 when not
// constant, -1 after an error.  The literal goes into the part's symbol word.
int constant_part(NodeId part, int64_t* value) {
  // Everything but INTEGER(8) is evaluated as INTEGER(4), which leaves two literal layouts to read
  // below.
  int32_t tk = type_kind(part) == TK_INTEGER8 ? TK_INTEGER8 : TK_INTEGER4;
  EntityId lit = SemExpGetLiteral(part, tk, 0);
  if (lit == error_symbol()) return -1;
  if (!lit) return 0;
  set_field(part, 2, lit.v);
  ValueId at(sym_word(lit, lit_f::value_index));
  if (sym_word(lit, lit_f::type_kind) == TK_INTEGER8) {
    // The more significant word comes first. Both words go through uint32_t because a
    // sign-extended low word would swamp the high one: words 0 and -1 must give 4294967295, not
    // -1.
    uint64_t hi = static_cast<uint32_t>(value_word(at, 0)), lo = static_cast<uint32_t>(value_word(at, 4));
    *value = static_cast<int64_t>(hi << 32 | lo);
  } else {
    *value = literal_int_value(lit);
  }
  return 1;
}

// The declared bounds of one dimension; each side may be known without the other. An unknown side
// rejects nothing: with lower bound 1 known and the upper unknown, outside(0) is true and
// outside(5000) is false.
struct Bounds {
  bool lower_known = false, upper_known = false;
  int64_t lower = 0, upper = 0;
  bool outside(int64_t v) const { return (lower_known && v < lower) || (upper_known && v > upper); }
};

Bounds dimension_bounds(EntityId dim) {
  Bounds b;
  // Without a dimension entity both sides stay unknown, so no subscript is reported against it.
  if (!dim) return b;
  uint32_t a = sym_bits(dim, dim_f::attrs);
  b.lower_known = (a & LOWER_IS_CONSTANT) != 0;
  b.upper_known = (a & UPPER_IS_CONSTANT) != 0;
  // Both words are copied whatever the flags say, so lower and upper mean something only together
  // with lower_known and upper_known.
  b.lower = sym_word(dim, dim_f::constant_lower_bound);
  b.upper = sym_word(dim, dim_f::constant_upper_bound);
  return b;
}

void report_out_of_bounds(NodeId sub, NodeId ref, int64_t v, const Bounds& b) {
  SemMsgSubscriptOutOfBounds(sub.word(), ref.word(), static_cast<int32_t>(v), static_cast<int32_t>(b.lower),
                             static_cast<int32_t>(b.upper));
}

// The checks of one triplet: 0 to go on, -1 to stop the walk with nothing
// to report, or 1 with the reported part in *at (the reference itself for
// a fault already reported).
int check_const_triplet(NodeId ref, NodeId triplet, const Bounds& b, NodeId* at, int64_t* value) {
  NodeId parts[3] = {get_field(triplet, FLD_subscript_triplet_ast_lbound_expr),
                     get_field(triplet, FLD_subscript_triplet_ast_ubound_expr),
                     get_field(triplet, FLD_subscript_triplet_ast_stride_expr)};
  // Missing parts take the dimension's own bounds and a stride of 1. For a dimension 1:10, V(2:)
  // is checked as 2:10:1.
  int64_t v[3] = {b.lower, b.upper, 1};
  bool known[3] = {b.lower_known, b.upper_known, true};
  for (int i = 0; i < 3; ++i) {
    if (!parts[i]) continue;
    int c = constant_part(parts[i], &v[i]);
    if (c < 0) {
      *at = ref;
      // Handing back the reference itself tells SemExpArrayRef that the fault has its message
      // already, so it rejects the reference and adds none.
      return 1;
    }
    // A part that is not constant ends the whole walk: SemExpCheckConstSubscripts returns at once,
    // and the subscripts after this one are not checked either.
    if (c == 0) return -1;
    known[i] = true;
  }
  if (!known[0] || !known[1]) return -1;
  int64_t start = v[0], end = v[1], stride = v[2];
  // A zero stride has been reported as such; it is never divided by.
  if (stride == 0) return -1;
  // A section such as 5:1 or 1:5:-1 selects no element, so its bounds are not compared with the
  // dimension. At most SemMsgUpperBelowLower is issued, and the walk goes on to the next
  // subscript.
  bool empty = (stride > 0 && end < start) || (stride < 0 && end > start);
  if (empty) {
    if (!file_options.zerosize.value) SemMsgUpperBelowLower(triplet.word());
    return 0;
  }
  // The start is tested before the end, and only one of them is reported. When the start was left
  // out there is no node for it, so the triplet stands in as the place of the message.
  if (b.outside(start)) {
    *at = parts[0] ? parts[0] : triplet;
    *value = start;
    return 1;
  }
  if (stride == 1) {
    if (b.outside(end)) {
      *at = parts[1] ? parts[1] : triplet;
      *value = end;
      return 1;
    }
    return 0;
  }
  // With another stride the end need not be selected, so the last selected element is tested
  // instead. For 1:10:4 the count is (10 - 1 + 4) / 4 = 3 and the last element 1 + 4 * 2 = 9, so
  // the section fits a dimension 1:9 although 10 lies beyond it.
  if (b.lower_known && b.upper_known) {
    // In 128 bits: INTEGER(8) bounds near the ends of their range do not
    // overflow.
    __int128 wide = static_cast<__int128>(start) +
                    static_cast<__int128>(stride) * ((static_cast<__int128>(end) - start + stride) / stride - 1);
    int64_t last = wide > INT64_MAX ? INT64_MAX : wide < INT64_MIN ? INT64_MIN : static_cast<int64_t>(wide);
    if (b.outside(last)) {
      // This message names the final value rather than a written bound, so it is issued here, and
      // the reference is returned to keep the caller from reporting again.
      SemMsgFinalValueOutOfBounds(triplet.word(), ref.word(), static_cast<int32_t>(last),
                                  static_cast<int32_t>(b.lower), static_cast<int32_t>(b.upper));
      *at = ref;
      return 1;
    }
  }
  return 0;
}

// The elements of a constant vector subscript outside the bounds.
bool check_const_vector(NodeId ref, NodeId sub, const Bounds& b) {
  EntityId lit = SemExpGetLiteral(sub, TK_INTEGER4, 0);
  // False stands only for a failed evaluation and makes the caller reject the reference. A vector
  // that is not constant counts as checked.
  if (lit == error_symbol()) return false;
  if (!lit) return true;
  ValueId at(sym_word(lit, lit_f::value_index));
  int32_t n = sym_word(lit, lit_f::size) / 4;
  for (int32_t i = 0; i < n; ++i) {
    int32_t v = value_word(at, 4 * i);
    // Each element outside the bounds gets its own message and the loop goes on; the reference is
    // still accepted afterwards.
    if (b.outside(v)) report_out_of_bounds(sub, ref, v, b);
  }
  return true;
}

}  // namespace

int SemExpXrefUsage(int32_t context) {
  switch (context) {
    case 0:
    case 16:
    case 113: case 114: case 115: case 116: case 117: case 118: return 0;
    case 67: case 70: case 71: return 2;
    case 68: case 69: return 4;
    // A context not listed above counts as usage 3, so a new context needs a case only when it has
    // to be recorded differently.
    default: return 3;
  }
}

// ---- names -------------------------------------------------------------------

int32_t SemExpCheckArrayRef(NodeId node, EntityId e, int32_t context) {
  if (!e || entity_kind(e) != VARIABLE_KIND) {
    // The entity goes into the node before the message call, which is handed the node alone.
    set_field(node, 2, e.v);
    SemMsgNameNotAllowedByKind(node.word());
    return 0;
  }
  // In these contexts a whole array may stand without subscripts. SemExpArrayRef passes 11 and
  // SemExpSubstringOfScalar 12 for the name in front of the parentheses, so an assumed-size array
  // can be subscripted without the whole-array message.
  bool argument_or_part = context == 9 || context == 11 || context == 12;
  int r = sym_half(e, var_f::rank);
  int32_t ok = 1;
  if (!argument_or_part && r != 0 && (sym_bits(e, var_f::variable_attrs) & ASSUMED_SIZE_ARRAY)) {
    set_field(node, 2, e.v);
    SemMsgAssumedSizeWhole(node.word());
    ok = 0;
  }
  set_field(node, 2, e.v);
  // Type and rank are set even when the assumed-size test has failed, so the node is typed on both
  // ways out.
  set_tkr(node, entity_type_kind(e), r);
  if (!argument_or_part && r != 0 && langlvl_77std()) SemMsgStdArrayRef(node.word());
  return ok;
}

int32_t SemExpName(NodeId node, int32_t context) {
  // A name whose creator bound it already keeps its entity.
  EntityId e = symref(node);
  // The contexts 44 to 46 resolve the name through reference_or_predict_name, the others through
  // reference_name. When no entity comes back the function returns 0 without a message of its own.
  if (!e) e = context >= 44 && context <= 46 ? reference_or_predict_name(node) : reference_name(node);
  if (!e) return 0;
  // A dummy whose value is used is a variable: a later V(I) cannot make
  // it a dummy function (an actual argument V, context 9, decides
  // nothing).
  if (context != 9 && entity_kind(e) == VARIABLE_KIND && (sym_bits(e, var_f::variable_attrs) & IS_DUMMY) &&
      !sym_ent(e, var_f::function))
    add_entity_attrs(e, MUST_BE_VARIABLE);
  if (reported_untyped_or_ambiguous(node, e)) {
    set_field(node, 2, e.v);
    return 0;
  }
  if (!SemExpCheckArrayRef(node, e, context)) return 0;
  record_xref(node, context);
  return 1;
}

// ---- components ------------------------------------------------------------------

int32_t SemExpComponentRef(NodeId node, int32_t context) {
  NodeId parent = get_field(node, FLD_data_ref_ast_reference);
  NodeId part = get_field(node, FLD_data_ref_ast_part_ref);
  set_field(node, FLD_data_ref_ast_dummy.cell, 0);
  // The parent is analysed first because its derived type decides which component names exist. For
  // A%B%C the parent is the DATA_REF A%B, so the work goes from left to right.
  if (!SemExpAnalyze(parent, context)) return 0;
  // The kind is read after the analysis, since a subscripted parent can become a FUNCTION_REF
  // there.
  if (kind(parent) == AST_FUNCTION_REF) {
    // A function's value is no variable: it has no components to select.
    SemMsgNotVariable(parent.word());
    mark_error(node);
    return 0;
  }
  EntityId dtype = SemExpDerivedType(parent);
  // A parent that is not of derived type is treated as having no type at all, so the lookup below
  // is skipped and the part is reported as not being a component.
  if (dtype && entity_kind(dtype) != DERIVED_TYPE_KIND) dtype = NO_ENTITY;
  if (dtype && dtype.v < 0 && (sym_bits(dtype, dtype_f::type_attrs) & PRIVATE_DTYPE)) {
    SemMsgPrivateComponent(node.word());
    return 0;
  }
  int32_t ok;
  EntityId component;
  switch (kind(part)) {
    case AST_NAME: {
      component = dtype ? lookup_component(dtype, name_index_of(part).word()) : NO_ENTITY;
      if (!component) {
        SemMsgNotComponent(part.word());
        ok = 0;
      } else {
        ok = SemExpCheckArrayRef(part, component, context);
      }
      break;
    }
    case AST_SUBSCRIPTED_REF: {
      NodeId name = get_field(part, FLD_subscripted_ref_ast_name);
      component = dtype ? lookup_component(dtype, name_index_of(name).word()) : NO_ENTITY;
      if (!component) {
        SemMsgNotComponent(name.word());
        ok = 0;
      } else if (entity_kind(component) != VARIABLE_KIND) {
        set_field(name, 2, component.v);
        SemMsgNameNotAllowedByKind(name.word());
        ok = 0;
      } else {
        set_field(name, 2, component.v);
        // The component is known to be a variable here, so the classification ends in an array
        // reference or, for a CHARACTER or BYTE scalar, in a substring. In the second case the
        // part comes back as a SUBSTRING node, which is handled further down.
        ok = SemExpClassifyRef(part, component, context);
      }
      break;
    }
    default: return 0;
  }
  if (!ok) {
    mark_error(part);
    return 0;
  }
  // A pointer component may not follow an array part: each element of A(:) would have its own
  // target, and A(:)%P would not be one regular section.
  if (rank(parent) != 0 && (sym_bits(component, var_f::variable_attrs) & POINTER_OBJECT)) {
    SemMsgPointerAfterArrayPart(node.word());
    return 0;
  }
  // Only one of the two ranks may differ from zero, so the larger is the rank of the whole: A(:)%X
  // gives 1 from the parent and R%X(:) gives 1 from the part. The case of both being arrays is
  // rejected below.
  int r = rank(part) > rank(parent) ? rank(part) : rank(parent);
  set_field(node, 2, cell(part, 2));
  set_tkr(node, type_kind(part), r);
  NodeId rank_part = part;
  if (kind(part) == AST_SUBSTRING) {
    // The substring applies to the whole component reference: this node
    // becomes the SUBSTRING and the former SUBSTRING the DATA_REF under it.
    NodeId component_name = get_field(part, FLD_substring_ast_parent_string);
    // These values are saved before either node is rewritten, because the calls below overwrite
    // cells of both. For R%C(2:3) the tree changes from R%(C(2:3)) to (R%C)(2:3). The outer node
    // keeps its identity, so whatever refers to it now finds the SUBSTRING.
    int32_t data_symbol = cell(node, 2);
    int32_t substring_symbol = cell(part, 2);
    NodeId range = get_field(part, FLD_substring_ast_substring_pair);
    int32_t span = cell(part, 5);
    set_kind(node, AST_SUBSTRING);
    set_tkr(node, TK_CHARACTER1, r);
    set_field(node, 2, substring_symbol);
    set_field(node, FLD_substring_ast_parent_string.cell, part);
    set_field(node, FLD_substring_ast_substring_pair.cell, range);
    set_field(node, 5, span);
    set_kind(part, AST_DATA_REF);
    set_tkr(part, TK_CHARACTER1, r);
    set_field(part, 2, data_symbol);
    set_field(part, FLD_data_ref_ast_reference.cell, parent);
    set_field(part, FLD_data_ref_ast_part_ref.cell, component_name);
    set_field(part, FLD_data_ref_ast_dummy.cell, 0);
    // The part now stands for the whole component reference and carries the parent's rank. Testing
    // it would reject A(:)%C(2:3) as having two array parts, so the test below uses the rank of
    // the component name.
    rank_part = component_name;
  }
  if (rank(parent) != 0 && rank(rank_part) != 0) {
    SemMsgSeveralArrayParts(node.word());
    return 0;
  }
  record_xref(node, context);
  return 1;
}

// ---- substrings ------------------------------------------------------------------

int32_t SemExpSubstring(NodeId node, int32_t context) {
  NodeId parent = get_field(node, FLD_substring_ast_parent_string);
  NodeId range = get_field(node, FLD_substring_ast_substring_pair);
  if (kind(range) != AST_SUBSCRIPT_TRIPLET) return 0;
  fill_start(range);
  // The result is held back until the parent's type has been tested, so a bad bound and a bad
  // parent can both be reported in one pass.
  int32_t ok = SemExpCheckTriplet(range);
  if (type(parent) == TYPE_ERROR) return 0;
  if (type(parent) == TYPE_CHARACTER || type(parent) == TYPE_BYTE) {
    // The substring takes over the parent's entity, which the range check reads to find the
    // declared length, and the parent's rank, so a substring of an array of strings is itself an
    // array.
    set_field(node, 2, cell(parent, 2));
    set_tkr(node, TK_CHARACTER1, rank(parent));
  } else {
    SemMsgSubstringParentType(node.word());
    return 0;
  }
  if (!ok) return 0;
  record_xref(node, context);
  return SemExpCheckSubstringRange(node, context);
}

int32_t SemExpCheckSubstringRange(NodeId node, int32_t) {
  NodeId parent = get_field(node, FLD_substring_ast_parent_string);
  NodeId range = get_field(node, FLD_substring_ast_substring_pair);
  int64_t length = -1;
  bool known = false;
  EntityId p = symref(node);
  if (type(parent) == TYPE_BYTE) {
    length = 1;
    known = true;
  } else if (p && entity_kind(p) == VARIABLE_KIND) {
    length = sym_word(p, var_f::constant_length);
    // A constant_length of -1 means that the length is not a constant. It is not used for an
    // assumed-size string either, and the comparisons with the length are then skipped.
    known = length != -1 && !(sym_bits(p, var_f::variable_attrs) & ASSUMED_SIZE_STRING);
  } else if (parent) {
    length = SemExpGetLen(parent);
    known = length >= 0;
  }
  int64_t start = 1, end = length;
  NodeId s = range ? get_field(range, FLD_subscript_triplet_ast_lbound_expr) : NO_NODE;
  NodeId e = range ? get_field(range, FLD_subscript_triplet_ast_ubound_expr) : NO_NODE;
  if (s) {
    int c = constant_part(s, &start);
    if (c < 0) return 0;
    // One bound that is not constant ends the check, and the reference is accepted as it stands.
    if (c == 0) return 1;
  }
  if (e) {
    int c = constant_part(e, &end);
    if (c < 0) return 0;
    if (c == 0) return 1;
  } else if (!known) {
    // Without an end the checks that need it cannot be made.
    end = start;
  }
  int32_t ok = 1;
  // With this option an empty substring is legal, so C(5:4) passes whatever its bounds are, and
  // the limits count only when end >= start. The three messages for the 77 standard do not affect
  // the result.
  if (file_options.zerosize.value) {
    if (langlvl_77std()) {
      if (start < 1) diag_at(msg::K6057_SUBSTRING_START_BOUND_LESS, node);
      if (end < 1) diag_at(msg::K6058_SUBSTRING_END_BOUND_LESS_THAN, node);
      if (end < start) diag_at(msg::K6059_SUBSTRING_START_BOUND_GREATER, node);
    }
    if (end >= start) {
      if (start < 1 || (known && start > length)) {
        diag_at(msg::SUBSTRING_START_BOUND_IS_INVALID, node);
        ok = 0;
      }
      if (end < 1 || (known && end > length)) {
        diag_at(msg::SUBSTRING_END_BOUND_IS_INVALID, node);
        ok = 0;
      }
    }
    return ok;
  }
  // The tests are independent and may all speak for one reference. For a string of length 5,
  // C(7:6) gets 6054 because 6 < 7, 6055 because 7 > 5, and 6056 because 6 > 5.
  if (start < 1) { diag_at(msg::K6052_SUBSTRING_START_BOUND_MUST_BE, node); ok = 0; }
  if (end < 1) { diag_at(msg::K6053_SUBSTRING_END_BOUND_MUST_BE, node); ok = 0; }
  if (end < start) { diag_at(msg::K6054_SUBSTRING_START_BOUND_MUST_BE, node); ok = 0; }
  if (known && start > length) { diag_at(msg::K6055_SUBSTRING_START_BOUND_MUST_BE, node); ok = 0; }
  if (known && end > length) { diag_at(msg::K6056_SUBSTRING_END_BOUND_MUST_BE, node); ok = 0; }
  return ok;
}

// ---- subscripted references ------------------------------------------------------

int32_t SemExpCheckTriplet(NodeId triplet) {
  int32_t tk = default_int_tk();
  // All three parts are checked before the results are combined, so a fault in the first does not
  // hide one in the others.
  int32_t a = SemExpCheckContext(get_field(triplet, FLD_subscript_triplet_ast_lbound_expr), 35, tk);
  int32_t b = SemExpCheckContext(get_field(triplet, FLD_subscript_triplet_ast_ubound_expr), 36, tk);
  int32_t c = SemExpCheckContext(get_field(triplet, FLD_subscript_triplet_ast_stride_expr), 34, tk);
  if (!(a && b && c)) return 0;
  // A REAL array bound passes the context as a converted value: a bound is
  // a scalar all the same.
  for (NodeId bound : {get_field(triplet, FLD_subscript_triplet_ast_lbound_expr),
                       get_field(triplet, FLD_subscript_triplet_ast_ubound_expr),
                       get_field(triplet, FLD_subscript_triplet_ast_stride_expr)}) {
    if (bound && rank(bound) != 0) {
      SemMsgNotScalarObject(bound.word());
      return 0;
    }
  }
  return 1;
}

int32_t SemExpSubscriptedRef(NodeId node, int32_t context) {
  NodeId name = get_field(node, FLD_subscripted_ref_ast_name);
  if (kind(name) != AST_NAME) return 0;
  EntityId e = symref(name);
  if (!e) {
    // A triplet as first item rules out a function call, so the name is resolved as a plain name.
    // Otherwise F(1) may be a call or an array element, and reference_function decides with the
    // whole node at hand.
    e = kind(first_item(node)) == AST_SUBSCRIPT_TRIPLET ? reference_name(name)
                                                         : reference_function(name_index_of(name).word(), node);
  }
  if (!e) return 0;
  if (reported_untyped_or_ambiguous(name, e)) {
    set_field(name, 2, e.v);
    return 0;
  }
  if (!SemExpClassifyRef(node, e, context)) return 0;
  if (kind(node) != AST_FUNCTION_REF) record_xref(node, context);
  return 1;
}

int32_t SemExpClassifyRef(NodeId node, EntityId e, int32_t context) {
  NodeId name = get_field(node, FLD_subscripted_ref_ast_name);
  // The entity is bound to the name before the branch because later steps read it from there;
  // SemExpCheckConstSubscripts finds the dimensions through it.
  set_field(name, 2, e.v);
  // In context 13 procedures, statement functions, array references and BYTE substrings are
  // refused. Structure constructors and substrings of CHARACTER scalars still go on.
  bool data_value = context == 13;
  switch (entity_kind(e)) {
    case FUNCTION_KIND:
    case ENTRY_KIND:
    case GENERIC_PROCEDURE_KIND:
    case GENERIC_INTRINSIC_KIND:
      if (data_value) {
        SemMsgDataValueProcRef(node.word());
        return 0;
      }
      return SemExpFunctionRef(node, context);
    case DERIVED_TYPE_KIND: return SemExpStructureConstructor(node, e);
    case STMT_FUNCTION_KIND:
      if (data_value) {
        SemMsgDataValueStmtFuncRef(node.word());
        return 0;
      }
      return SemExpStmtFunctionRef(node, e);
    case VARIABLE_KIND: {
      int t = type_of(sym_word(e, var_f::type_kind));
      // Parentheses after a CHARACTER or BYTE scalar can only select a substring. With a rank
      // above zero the same syntax selects array elements.
      if (sym_half(e, var_f::rank) == 0 && (t == TYPE_CHARACTER || t == TYPE_BYTE)) {
        if (data_value && t == TYPE_BYTE) {
          SemMsgDataValueSubstring(node.word());
          return 0;
        }
        return SemExpSubstringOfScalar(node, e, context);
      }
      if (data_value) {
        SemMsgDataValueArrayRef(node.word());
        return 0;
      }
      return SemExpArrayRef(node, e, context);
    }
    default: SemMsgNameNotAllowedByKind(name.word()); return 0;
  }
}

int32_t SemExpSubstringOfScalar(NodeId node, EntityId e, int32_t context) {
  NodeId name = get_field(node, FLD_subscripted_ref_ast_name);
  ListId list = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
  int32_t ok = SemExpCheckArrayRef(name, e, 12);
  NodeId range = first_item(node);
  uint32_t count = list ? list_length(list) : 0;
  // The node is turned into a SUBSTRING in place; list and range were fetched earlier because the
  // cells now take on the other layout. Forms such as C(3) or C(1:2,3:4) are rejected after the
  // change.
  set_kind(node, AST_SUBSTRING);
  set_field(node, FLD_substring_ast_substring_pair.cell, range);
  if (kind(range) != AST_SUBSCRIPT_TRIPLET || count != 1) {
    SemMsgSubstringStride(node.word());
    return 0;
  }
  fill_start(range);
  if (!SemExpCheckTriplet(range)) ok = 0;
  if (get_field(range, FLD_subscript_triplet_ast_stride_expr)) {
    SemMsgSubstringStride(node.word());
    ok = 0;
  }
  if (!ok) return 0;
  // The entity must be stored before the range check, which takes the declared length from this
  // node's entity.
  set_field(node, 2, e.v);
  set_tkr(node, TK_CHARACTER1, 0);
  return SemExpCheckSubstringRange(node, context);
}

int32_t SemExpArrayRef(NodeId node, EntityId e, int32_t context) {
  NodeId name = get_field(node, FLD_subscripted_ref_ast_name);
  ListId list = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
  int declared = sym_half(e, var_f::rank);
  int count = list ? static_cast<int>(list_length(list)) : 0;
  if (declared == 0) {
    SemMsgScalarSubscripted(node.word());
    return 0;
  }
  bool equivalence = context == 17;
  if (count != declared) {
    // EQUIVALENCE accepts fewer subscripts than dimensions, with a message only at a standard
    // language level. An empty list or too many subscripts are errors there too.
    if (equivalence && count >= 1 && count < declared) {
      if (standard_level()) SemMsgStdFewEquivSubscripts(node.word());
    } else {
      SemMsgSubscriptCount(node.word(), count, declared);
      return 0;
    }
  }
  int32_t ok = SemExpCheckArrayRef(name, e, 11);
  if (ok) set_field(node, 2, cell(name, 2));
  bool assumed_size = (sym_bits(e, var_f::variable_attrs) & ASSUMED_SIZE_ARRAY) != 0;
  int scalars = 0;
  int position = 0;
  // A fault clears ok but does not end the loop, so one pass reports the problems of all
  // subscripts.
  for (LinkId l = list_first_link(list); l; l = link_next(l)) {
    NodeId item = link_element(l);
    ++position;
    if (kind(item) == AST_SUBSCRIPT_TRIPLET) {
      if (langlvl_77std()) SemMsgStdArrayRef(item.word());
      if (!SemExpCheckTriplet(item)) ok = 0;
      // The last dimension of an assumed-size array has no declared end to fall back on: V(2:5) is
      // accepted there and V(2:) is not.
      if (assumed_size && position == declared && !get_field(item, FLD_subscript_triplet_ast_ubound_expr)) {
        SemMsgAssumedSizeNoUpper(node.word());
        ok = 0;
      }
      continue;
    }
    // A keyword item carries words that look analysed, so the analysis of
    // the subscript would pass it over: it is no subscript.
    if (kind(item) == AST_KEYWORD) {
      SemMsgKeywordAsSubscript(node.word());
      ok = 0;
      continue;
    }
    if (!SemExpCheckContext(item, 55, default_int_tk())) {
      ok = 0;
      continue;
    }
    if (rank(item) == 0) {
      ++scalars;
    } else if (rank(item) != 1) {
      SemMsgBadSubscript(item.word());
      ok = 0;
    }
  }
  if (!ok) return 0;
  // Each scalar subscript removes one dimension, while triplets and vector subscripts keep theirs.
  // M(2,:,IV) has three subscripts and one scalar, so its rank is 2.
  set_tkr(node, entity_type_kind(e), count - scalars);
  // A lone subscript for an array of several dimensions is not compared with the bounds of the
  // first dimension.
  if (equivalence && count == 1 && declared > 1) return 1;
  int32_t value = 0, lower = 0, upper = 0;
  NodeId at = SemExpCheckConstSubscripts(node, context, &value, &lower, &upper);
  if (at == node) return 0;
  // An out-of-bounds constant is reported, but the reference still counts as analysed; only a
  // fault that comes back as the node itself makes it fail.
  if (at) SemMsgSubscriptOutOfBounds(at.word(), node.word(), value, lower, upper);
  return 1;
}

NodeId SemExpCheckConstSubscripts(NodeId node, int32_t, int32_t* value, int32_t* lower, int32_t* upper) {
  EntityId e = symref(get_field(node, FLD_subscripted_ref_ast_name));
  if (!e || entity_kind(e) != VARIABLE_KIND) return NO_NODE;
  EntityId dim = sym_ent(e, var_f::dimension_list);
  ListId list = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
  // Subscripts and dimensions advance in step. Should the dimension list end first, the remaining
  // subscripts meet unknown bounds and are not reported.
  for (LinkId l = list_first_link(list); l; l = link_next(l), dim = dim ? sym_ent(dim, dim_f::next) : dim) {
    NodeId sub = link_element(l);
    Bounds b = dimension_bounds(dim);
    if (kind(sub) == AST_SUBSCRIPT_TRIPLET) {
      NodeId at;
      int64_t v = 0;
      int c = check_const_triplet(node, sub, b, &at, &v);
      if (c < 0) return NO_NODE;
      if (c > 0) {
        *value = static_cast<int32_t>(v);
        *lower = static_cast<int32_t>(b.lower);
        *upper = static_cast<int32_t>(b.upper);
        return at;
      }
      continue;
    }
    if (rank(sub) == 0) {
      int64_t v = 0;
      int c = constant_part(sub, &v);
      if (c < 0) return node;
      if (c > 0 && b.outside(v)) {
        // The caller reports the subscript found out of bounds.
        *value = static_cast<int32_t>(v);
        *lower = static_cast<int32_t>(b.lower);
        *upper = static_cast<int32_t>(b.upper);
        return sub;
      }
      continue;
    }
    if (rank(sub) == 1 && !check_const_vector(node, sub, b)) return node;
  }
  return NO_NODE;
}
