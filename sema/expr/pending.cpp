// Stand-in bodies of the routines declared in pending.h.  Each goes when
// the part that owns it lands.
#include "sema/expr/pending.h"

#include <cmath>
#include <cstring>
#include <array>
#include <string>
#include <utility>

#include "diag/msglog.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/analyze.h"
#include "sema/expr/designator.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/funcref.h"
#include "sema/expr/semtext.h"
#include "sema/intrin/intrinsic.h"
#include "sema/expr/typeless.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"


// ---- stand-in until the intrinsic result handlers land --------------------
int32_t fold_intrinsic_ref(NodeId, ValueId*, int32_t) { return 0; }
// These answer 0 without writing through the pointer, so a caller must test the result before it
// reads the output.
int32_t intrinsic_result_shape(NodeId, expr_shape*) { return 0; }
int32_t intrinsic_result_length(NodeId, int32_t*) { return 0; }
int32_t intrinsic_result_byte_size(NodeId, int32_t*) { return 0; }

// ---- stand-in until the SemUtl routines land -------------------------------
int32_t SemUtlIsAttrForSym(EntityId e, uint32_t mask, int32_t mode) {
  if (!e) return 0;
  // Mode 1 reads the dummy argument attributes and other modes read the variable attributes. The
  // entity kind is tested first because the two live in different fields.
  if (mode == 1) {
    int k = entity_kind(e);
    if (k < 10 || k > 13) return 0;
    // Every bit of the mask must be set: mask 6 against attributes 2 answers 0.
    return (sym_bits(e, dummy_f::dummy_arg_attrs) & mask) == mask;
  }
  if (entity_kind(e) != VARIABLE_KIND) return 0;
  return (sym_bits(e, var_f::variable_attrs) & mask) == mask;
}

// The answer concerns the last part named: for a%b(2) it is the attributes of b, not those of a. A
// null link on the way down ends the loop and answers 0.
int32_t SemUtlIsAttrForExpAi(NodeId node, uint32_t mask, int32_t mode) {
  // The designated entity: follow substrings, subscripts and components to
  // the part that names it.
  while (node) {
    switch (ast_cell(node.index())) {
      case AST_SUBSTRING: node = NodeId::from_word(ast_cell(node.index() + AF_substring_ast_parent_string)); continue;
      case AST_SUBSCRIPTED_REF: node = NodeId::from_word(ast_cell(node.index() + AF_subscripted_ref_ast_name)); continue;
      case AST_DATA_REF: node = NodeId::from_word(ast_cell(node.index() + AF_data_ref_ast_part_ref)); continue;
      default: return SemUtlIsAttrForSym(EntityId(ast_cell(node.index() + 2)), mask, mode);
    }
  }
  return 0;
}



// ---- stand-in until the CCF expression check lands -------------------------
int32_t ccf_check_expr(NodeId, int32_t) { return 1; }

// ---- stand-ins until issue 27 lands ------------------------------------------
int32_t resolve_procedure_ref(NodeId name, ListId args, EntityId entity) {
  // A failing argument clears ok but does not stop the loop, so the remaining arguments are still
  // analysed.
  int32_t ok = 1;
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId arg = link_element(l);
    // For an argument such as x=y, the value behind the keyword is what gets analysed.
    if (ast_cell(arg.index()) == AST_KEYWORD) arg = get_field(arg, FLD_keyword_arg_spec_ast_actual_arg);
    if (ast_cell(arg.index()) == AST_NAME) {
      // A procedure name passed on names its procedure.
      EntityId e = lookup_entity(name_index_of(arg).word());
      // Variables, dummies and names without an entity fall through to the ordinary analysis;
      // another kind of entity is just recorded in the name's cell 2.
      if (e && entity_kind(e) != VARIABLE_KIND && entity_kind(e) != DUMMY_VARIABLE_KIND) {
        set_field(arg, 2, e.v);
        continue;
      }
    }
    if (!SemExpAnalyze(arg, 9)) ok = 0;
  }
  if (entity && entity_kind(entity) == GENERIC_INTRINSIC_KIND) {
    int32_t index = sym_word(entity, generic_f::specific_index);
    // The name is redirected to the specific only if the generic has a nonzero index that is not
    // itself a generic id; otherwise its entity stays unchanged.
    if (index != 0 && !is_generic_intrinsic_id(index)) set_field(name, 2, GenSym2SpecSym(entity, name).v);
  }
  return ok;
}

int32_t check_stmt_func_call_args(NodeId ref, int32_t a, int32_t b) {
  int32_t ok = 1;
  for (LinkId l = list_first_link(get_field(ref, FLD_function_ref_ast_actual_arg_spec_list)); l; l = link_next(l)) {
    NodeId arg = link_element(l);
    if (ast_cell(arg.index()) == AST_KEYWORD) arg = get_field(arg, FLD_keyword_arg_spec_ast_actual_arg);
    // Names are skipped, and a failure in one argument does not keep the later ones from being
    // checked.
    if (ast_cell(arg.index()) != AST_NAME && !SemExpCheckStmtFuncBody(arg, a, b)) ok = 0;
  }
  return ok;
}

void Intrinsic_Result(int32_t* attrs, int32_t id, NodeId node) {
  const intrinsic_specific& s = intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id));
  int32_t tk = s.result;
  // The special result codes are tested before type_of and kind_of are applied, because they are
  // markers and not type and kind pairs.
  if (tk == INTR_CHAR1_LEN1 || tk == INTR_CHAR2_LEN1) {
    *attrs = TYPE_CHARACTER | (tk == INTR_CHAR1_LEN1 ? 1 : 2) << 8;
    return;
  }
  // The mask keeps the argument's type and kind and drops its rank. A null node or an empty
  // argument list gives 0.
  if (tk >= INTR_ARG_TYPE_BASE) {
    // Typed by the first actual argument.
    LinkId first = node ? list_first_link(get_field(node, FLD_function_ref_ast_actual_arg_spec_list)) : LinkId{};
    *attrs = first ? (ast_cell(link_element(first).index() + 1) & 0xffff) : 0;
    return;
  }
  tk = Check4Def(tk);
  *attrs = type_of(tk) | kind_of(tk) << 8;
}

// ---- stand-ins until issue 26 lands ------------------------------------------
// The constant-designator walks, enough for the evaluator's elements,
// sections and components of named constants.
namespace {
int32_t node_tkr(NodeId n) { return ast_cell(n.index() + 1); }
// The cast to unsigned keeps the shift from spreading a set top bit into the rank.
int32_t node_rank(NodeId n) { return static_cast<int32_t>(static_cast<uint32_t>(node_tkr(n)) >> 16); }
EntityId node_symbol(NodeId n) { return EntityId(ast_cell(n.index() + 2)); }
int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

// Sets up a walk in two passes: the declared bounds of each dimension first, then the subscripts
// laid over them. Multipliers are held in elements, not bytes. A result of 0 means that the entity
// is not a variable, the rank is above 20, or a subscript could not be evaluated.
int32_t SemUtlEvalSubscripts(NodeId node, section_walk* w) {
  EntityId v = node_symbol(node);
  if (!v || entity_kind(v) != VARIABLE_KIND) return 0;
  int32_t rank = sym_half(v, var_f::rank);
  // The walk's arrays have 21 entries and are indexed from 1, so 20 is the highest usable
  // dimension.
  if (rank > 20) return 0;
  int t = node_tkr(node) & 0xff, k = (node_tkr(node) >> 8) & 0xff;
  EntityId dim = sym_ent(v, var_f::dimension_list);
  // e is the element size in bytes. A COMPLEX element has two parts of k bytes, and a derived type
  // takes its size from the multiplier of the first dimension.
  int64_t e = k;
  if (t == TYPE_COMPLEX) e = 2 * k;
  else if (t == TYPE_CHARACTER) e = int64_t{k} * sym_word(v, var_f::constant_length);
  else if (t == TYPE_DERIVED) e = dim ? sym_word(dim, dim_f::multiplier) : 0;
  *w = section_walk{};
  w->rank = rank;
  w->reference = node.word();
  for (int i = 1; i <= rank && dim; ++i, dim = sym_ent(dim, dim_f::next)) {
    w->upper[i] = sym_word(dim, dim_f::constant_upper_bound);
    w->lower[i] = sym_word(dim, dim_f::constant_lower_bound);
    // Byte multipliers become element multipliers. For an INTEGER(4) array a(10,20) they are 4 and
    // 40, which give 1 and 10.
    w->multiplier[i] = e > 0 ? static_cast<int32_t>(sym_word(dim, dim_f::multiplier) / e) : 0;
    // Starting from the full declared range lets an omitted bound or stride in a triplet keep the
    // right default.
    w->start[i] = w->lower[i];
    w->end[i] = w->upper[i];
    w->stride[i] = 1;
  }
  if (ast_cell(node.index()) == AST_SUBSTRING) node = get_field(node, FLD_substring_ast_parent_string);
  // A reference without subscripts covers the whole array, so the declared ranges are already the
  // answer.
  if (ast_cell(node.index()) != AST_SUBSCRIPTED_REF) return 1;
  ListId list = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
  uint32_t count = list_length(list);
  int i = 0;
  for (LinkId l = list_first_link(list); l && i < 20; l = link_next(l)) {
    NodeId sub = link_element(l);
    ++i;
    int32_t status = 0;
    if (ast_cell(sub.index()) == AST_SUBSCRIPT_TRIPLET) {
      NodeId parts[3] = {get_field(sub, FLD_subscript_triplet_ast_lbound_expr),
                         get_field(sub, FLD_subscript_triplet_ast_ubound_expr),
                         get_field(sub, FLD_subscript_triplet_ast_stride_expr)};
      int32_t* into[3] = {&w->start[i], &w->end[i], &w->stride[i]};
      for (int p = 0; p < 3; ++p) {
        if (!parts[p]) continue;
        *into[p] = SemExpGetIntValue(parts[p], &status, 0);
        if (status == 0) return 0;
      }
      w->vector[i] = 0;
    } else if (node_rank(sub) == 1) {
      // For a vector subscript, start, end and current count positions within the vector, from 1
      // to its extent. The subscript itself is looked up through vector[i] at each step.
      ValueId at;
      if (!SemExpEvaluate(sub, 0x104, 0, &at) || at.v == 1) return 0;
      w->vector[i] = at.v;
      w->start[i] = 1;
      w->end[i] = SemExpGetExtent(sub, 0);
      w->stride[i] = 1;
    } else {
      w->start[i] = SemExpGetIntValue(sub, &status, 0);
      if (status == 0) return 0;
      // An out-of-range subscript falls back to the lower bound. A single subscript on an array of
      // higher rank is exempt because it is a linear position: 8 is valid for a(3,4) although the
      // first dimension ends at 3.
      if (!(count == 1 && rank > 1) && (w->start[i] < w->lower[i] || w->start[i] > w->upper[i]))
        w->start[i] = w->lower[i];
      w->end[i] = w->start[i];
      w->stride[i] = 1;
      w->vector[i] = 0;
    }
    w->current[i] = w->start[i];
  }
  if (i < rank) {
    if (i == 1) {
      // One subscript for several dimensions is split into one index per dimension, from the last
      // down. For a(3,4) with multipliers 1 and 3, position 8 gives 7 / 3 = 2, hence index 3 and a
      // remaining position of 2, hence index 2: element a(2,3).
      int64_t o = w->current[1];
      int64_t size = (int64_t{w->upper[rank]} - w->lower[rank] + 1) * w->multiplier[rank];
      // A position outside the array is reported and then treated as the first element, so the
      // split below stays within the bounds.
      if (o < 1 || o > size) {
        SemMsgSubscriptBeyondSize(SemAstListNth(node.word(), 1), node.word(), static_cast<int32_t>(o));
        o = 1;
      }
      for (int d = rank; d >= 1; --d) {
        int64_t m = w->multiplier[d] > 0 ? w->multiplier[d] : 1;
        int64_t t = (o - 1) / m;
        w->current[d] = static_cast<int32_t>(t + w->lower[d]);
        if (t > 0) o -= t * m;
      }
    } else {
      // Dimensions without a subscript are pinned to their lower bound, so the walk does not move
      // along them.
      for (int d = i + 1; d <= rank; ++d) {
        w->end[d] = w->start[d];
        w->stride[d] = 1;
        w->current[d] = w->start[d];
      }
    }
  }
  return 1;
}

// Gives the zero-based element offset of the current position, then moves the walk on. Each call
// therefore changes the state, and the first call after SemUtlEvalSubscripts describes the first
// element.
int32_t SemUtlNextSectionElement(section_walk* w, int32_t* out) {
  *out = 0;
  NodeId ref = NodeId::from_word(w->reference);
  if (ast_cell(ref.index()) == AST_NAME) {
    // A scalar name has the single offset 0 and nothing to advance.
    if (node_rank(ref) == 0) return 1;
    *out = w->current[1];
    if (w->current[1] == INT32_MAX) return 0;
    w->current[1] += 1;
    return w->current[1] <= SemExpGetExtent(ref, 0);
  }
  // Each index contributes its distance from the lower bound times the multiplier. In a(3,4),
  // element (2,3) gives 1 * 1 + 2 * 3 = 7.
  int64_t offset = 0;
  for (int i = 1; i <= w->rank; ++i) {
    int64_t s;
    if (w->vector[i]) {
      // The value taken from the vector is clamped to the declared bounds, while current[i]
      // remains a position in the vector.
      s = clamp(SemExpValueWord(ValueId(w->vector[i]), w->current[i]), w->lower[i], w->upper[i]);
    } else {
      w->current[i] = static_cast<int32_t>(clamp(w->current[i], w->lower[i], w->upper[i]));
      s = w->current[i];
    }
    offset += (s - w->lower[i]) * w->multiplier[i];
  }
  *out = static_cast<int32_t>(offset);
  // Advances like an odometer, first dimension fastest, as Fortran orders array elements. A
  // dimension that passes its end returns to its start and carries into the next. After the last
  // element the walk wraps to the beginning and still answers 1, so the caller must count the
  // elements.
  for (int i = 1; i <= w->rank; ++i) {
    int64_t next = int64_t{w->current[i]} + w->stride[i];
    // With a negative stride the end is passed from above, so the comparison is reversed.
    bool past = w->stride[i] > 0 ? next > w->end[i] : next < w->end[i];
    if (!past) {
      w->current[i] = static_cast<int32_t>(next);
      break;
    }
    w->current[i] = w->start[i];
  }
  return 1;
}

void SemUtlCheckSubscripts(NodeId node, section_walk* w) {
  int32_t value = 0, lower = 0, upper = 0;
  if (SemExpCheckConstSubscripts(node, 0, &value, &lower, &upper)) return;
  for (int i = 1; i <= w->rank; ++i) {
    // Only the first dimension out of bounds is reported. The message is issued before the index
    // is moved to the nearer bound, so it shows the offending value.
    if (w->current[i] >= w->lower[i] && w->current[i] <= w->upper[i]) continue;
    SemMsgSubscriptOutOfBounds(SemAstListNth(node.word(), i), node.word(), w->current[i], w->lower[i], w->upper[i]);
    w->current[i] = w->current[i] < w->lower[i] ? w->lower[i] : w->upper[i];
    return;
  }
}

namespace {
// Takes the first step of a fresh walk, which for a scalar designator is its only element.
int32_t element_offset(NodeId node, int32_t* out) {
  section_walk w;
  *out = 0;
  if (!SemUtlEvalSubscripts(node, &w)) return 0;
  return SemUtlNextSectionElement(&w, out);
}

// Recurses towards the base and fills offset[] from the outermost object at the highest level down
// to the last component at level 1. For a%b%c, starting at level 2, a lands in offset[3], b in
// offset[2] and c in offset[1].
int32_t ref_walk_level(NodeId node, NodeId* section, ref_walk* r, int level) {
  // The limit keeps level, and the depth set from it, within the 21 entries of offset[].
  if (level >= 20) return 0;
  NodeId reference = get_field(node, FLD_data_ref_ast_reference);
  int32_t result;
  if (ast_cell(reference.index()) == AST_DATA_REF) {
    r->depth = level + 1;
    result = ref_walk_level(reference, section, r, level + 1);
  } else {
    EntityId s = node_symbol(reference);
    int32_t offset = s && entity_kind(s) == VARIABLE_KIND ? sym_word(s, var_f::offset) : 0;
    // An array-valued part stores only its own offset here; its subscripts are left to the section
    // walk. Fortran permits only one part of nonzero rank in a reference, so one section slot is
    // enough.
    if (node_rank(reference) != 0) {
      *section = reference;
      r->section_level = level;
      r->offset[level] = offset;
      r->section_element_size = SemExpGetByteSize(reference);
    } else {
      int32_t k = 0;
      if (!element_offset(reference, &k)) return 0;
      // A scalar part is resolved at once: size 8, element offset 2 and component offset 16 give
      // 32. The product is formed in 64 bits.
      r->offset[level] = static_cast<int32_t>(int64_t{SemExpGetByteSize(reference)} * k + offset);
    }
    result = 1;
  }
  NodeId part = get_field(node, FLD_data_ref_ast_part_ref);
  EntityId c = node_symbol(part);
  int32_t offset = c && entity_kind(c) == VARIABLE_KIND ? sym_word(c, var_f::offset) : 0;
  if (node_rank(part) != 0) {
    *section = part;
    r->section_level = level - 1;
    r->offset[level - 1] = offset;
    r->section_element_size = SemExpGetByteSize(part);
  } else {
    int32_t k = 0;
    if (!element_offset(part, &k)) return 0;
    int32_t size = (node_tkr(part) & 0xff) == TYPE_CHARACTER && c ? sym_word(c, var_f::constant_length)
                                                                  : SemExpGetByteSize(part);
    r->offset[level - 1] = static_cast<int32_t>(int64_t{size} * k + offset);
  }
  return result;
}
}  // namespace

int32_t SemUtlRefInit(NodeId node, ref_walk* r, int32_t* element_size) {
  *r = ref_walk{};
  r->reference = node.word();
  NodeId part = get_field(node, FLD_data_ref_ast_part_ref);
  // The element size of a CHARACTER part is its length, and that of other types is the byte size.
  r->element_size = (node_tkr(part) & 0xff) == TYPE_CHARACTER ? SemExpGetLen(part) : SemExpGetByteSize(part);
  // Level 1 belongs to the last component and level 2 to what precedes it; the recursion raises
  // the depth when the reference is nested further.
  r->depth = 2;
  NodeId section;
  if (!ref_walk_level(node, &section, r, 2)) return 0;
  // The section node is known only after the level walk, so its subscripts are evaluated last, and
  // only when the reference as a whole is an array.
  if (node_rank(node) != 0 && (!section || !SemUtlEvalSubscripts(section, &r->section))) return 0;
  *element_size = r->element_size;
  return 1;
}

// Adds the fixed offsets of all levels and, at the section's level, the next section element. Each
// call on an array reference thus gives the following element. Level offsets 100 and 8 with
// section element 3 of size 24 give 100 + 8 + 72 = 180.
int32_t SemUtlRefOffset(ref_walk* r, int32_t* out) {
  int64_t offset = 0;
  for (int level = r->depth; level >= 1; --level) {
    offset += r->offset[level];
    if (level == r->section_level && r->section_level != 0) {
      int32_t k = 0;
      SemUtlNextSectionElement(&r->section, &k);
      offset += int64_t{k} * r->section_element_size;
    }
  }
  *out = static_cast<int32_t>(offset);
  return 1;
}

// ---- stand-in until defined operators and assignment land ------------------
EntityId defined_operator_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
// Like the operator lookup before it, this finds nothing. With that lookup answering NO_ENTITY,
// SemExpUnaryOp and SemExpBinaryOp go on to their next branch and do not reach
// take_function_result.
EntityId defined_assignment_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
// Identity of the entities decides, so two separately declared types with the same components are
// different here.
int32_t is_equiv_type(EntityId a, EntityId b) { return a == b; }

int32_t ccf_assignment(NodeId) { return 1; }

int32_t is_restricted_intrinsic_ref(NodeId, int32_t) { return 1; }

// The INTEGER and REAL answers follow the default kind settings, whereas the CHARACTER kind is
// fixed at 1.
int32_t check_int_kind(NodeId) { return default_integer_kind; }
int32_t check_real_kind(NodeId) { return default_real_kind; }
int32_t check_char_kind(NodeId) { return 1; }

