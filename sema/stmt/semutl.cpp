// Services on designators: constant element and byte offsets of array
// elements, sections and structure components, attribute tests on the
// entity a designator names, the base object of a component reference and
// the source text of a designator.
#include <cstdint>
#include <cstdio>
#include <string>

#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/designator.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/procref.h"
#include "sema/stmt/semutl.h"
#include "sema/symtab.h"
#include "support/interr.h"

using semexp::symref;

namespace {

// The type word that vector subscripts are evaluated to, so that SemUtlNextSectionElement can read
// their values back as 32-bit words.
constexpr int32_t TK_INTEGER4 = 0x104;
// Nesting deeper than any source can write: a chain this long is damaged.
constexpr int CHAIN_GUARD = 100000;

// Reads raw cell 3 of a node as a child node; build_str_from_ai uses it to descend through four
// node kinds with one line of code.
NodeId cell3(NodeId n) { return NodeId::from_word(field(n, 3)); }

// The VARIABLE entity a NAME, SUBSCRIPTED_REF or SUBSTRING designates, or 0.
EntityId designated_variable(NodeId node) {
  // The entity on the node itself is tried first. Only when that gives no variable does the loop
  // step down to the array name or the parent string, and any other node kind ends the search with
  // 0.
  for (int guard = 0; node && guard < CHAIN_GUARD; ++guard) {
    EntityId e = semexp::kind(node) == AST_NAME || semexp::kind(node) == AST_SUBSCRIPTED_REF ||
                         semexp::kind(node) == AST_SUBSTRING
                     ? symref(node)
                     : NO_ENTITY;
    // A dummy argument has an entity of its own; the variable it stands for holds the rank, offset
    // and dimension list the callers read.
    if (e && entity_kind(e) == DUMMY_VARIABLE_KIND) e = sym_ent(e, dummy_f::dummy_arg);
    if (e && entity_kind(e) == VARIABLE_KIND) return e;
    switch (semexp::kind(node)) {
      case AST_SUBSCRIPTED_REF: node = get_field(node, FLD_subscripted_ref_ast_name); break;
      case AST_SUBSTRING: node = get_field(node, FLD_substring_ast_parent_string); break;
      default: return NO_ENTITY;
    }
  }
  return NO_ENTITY;
}

// The lower bound is tested first, so a value below lo gives lo even when hi is smaller than lo.
int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The byte size of one element of the array a reference designates.
int32_t element_bytes(NodeId node, EntityId v) {
  // The kind counts bytes of one part, so COMPLEX doubles it (kind 8 gives 16 bytes), and
  // CHARACTER multiplies it by the declared length (kind 1, length 10 gives 10). A derived type
  // takes the multiplier of the first dimension, which is the byte distance between neighbouring
  // elements, and 0 when the variable has no dimensions.
  int32_t kind = semexp::kind_byte(node);
  switch (semexp::type(node)) {
    case TYPE_COMPLEX: return 2 * kind;
    case TYPE_CHARACTER: return kind * sym_word(v, var_f::constant_length);
    case TYPE_DERIVED: {
      EntityId d = sym_ent(v, var_f::dimension_list);
      return d ? sym_word(d, dim_f::multiplier) : 0;
    }
    default: return kind;
  }
}

// The variable's own attribute words, by mode.
int32_t has_attr(EntityId e, uint32_t mask, int32_t dummy) { return SemUtlIsAttrForSym(e, mask, dummy); }

// Attributes that a component reference asks of its base object and of its
// last component.
constexpr uint32_t BASE_ATTRS = TARGET_OBJECT | IS_CONSTANT | IS_DUMMY | ALLOCATABLE_ARRAY | ASSUMED_SIZE_ARRAY |
                                ASSUMED_SHAPE_ARRAY | IN_COMMON | SAVE_OBJECT | VOLATILE_OBJECT | AUTOMATIC_CLASS |
                                STATIC_CLASS | AUTOMATIC_OBJECT | RESULT_OBJECT | IMPLICIT_OBJECT |
                                EXPLICIT_SHAPE_ARRAY | DEFERRED_SHAPE_ARRAY | INITIALIZED | PARTIALLY_INITIALIZED |
                                IN_NAMELIST | IMPLICITLY_SIZED;
// The only bits a dummy-mode query on a component reference may carry; they belong to the base
// object, never to a component.
constexpr uint32_t DUMMY_ATTRS = IN | OUT | INOUT | OPTIONAL_ARG;
constexpr uint32_t COMPONENT_ATTRS =
    POINTER_OBJECT | ASSUMED_SIZE_STRING | IS_STMT_ENTITY | IS_PROMOTED | IS_PADDED | IS_COMPONENT;
// Properties of a whole variable that an element or section of it does not share; a mode 0 query
// on a subscripted reference answers 0 as soon as the mask holds one of them.
constexpr uint32_t ARRAY_ATTRS = ALLOCATABLE_ARRAY | ASSUMED_SIZE_ARRAY | ASSUMED_SHAPE_ARRAY | EXPLICIT_SHAPE_ARRAY |
                                 DEFERRED_SHAPE_ARRAY | ACTIVE_DO_VARIABLE;

// Sends the query to whichever side of the reference can answer it: storage and declaration
// attributes to the base object, the others to the last component. A mask must lie wholly within
// one group. One that mixes them, such as TARGET_OBJECT with IS_PADDED, or a zero mask in mode 0,
// ends in the fatal error.
int32_t data_ref_attr(NodeId node, uint32_t mask, int32_t dummy) {
  NodeId reference = get_field(node, FLD_data_ref_ast_reference);
  NodeId part = get_field(node, FLD_data_ref_ast_part_ref);
  if (dummy) {
    if ((mask & ~DUMMY_ATTRS) == 0) return SemUtlIsAttrForExpAi(reference, mask, dummy);
  } else {
    if (mask == ACTIVE_DO_VARIABLE) return 0;
    if (mask && (mask & ~BASE_ATTRS) == 0) return SemUtlIsAttrForExpAi(reference, mask, dummy);
    if (mask && (mask & ~COMPONENT_ATTRS) == 0) return SemUtlIsAttrForExpAi(part, mask, dummy);
  }
  fatal_error("Bad attr passed to SemUtlIsAttrForExpAi()");
}

bool names_a_unit_scope(int kind) {
  return kind == DEFAULT_SCOPE_KIND || kind == PROGRAM_KIND || kind == MODULE_KIND || kind == BLOCKDATA_KIND ||
         kind == SUBROUTINE_KIND || kind == FUNCTION_KIND || kind == DERIVED_TYPE_KIND;
}

// The "scope:" prefix of a designator whose entity is x, or "".
std::string scope_prefix(EntityId x, EntityId sym) {
  // Climbs from the owner of x to the nearest enclosing unit or derived type, passing over inner
  // scopes of other kinds, and then decides whether that name is worth printing.
  if (!x) return "";
  EntityId u = entity_owner(x);
  for (int guard = 0; u && !names_a_unit_scope(entity_kind(u)) && guard < CHAIN_GUARD; ++guard) u = entity_owner(u);
  if (!u) return "";
  // A unit directly under the default scope is not nested, so its names get no prefix unless one
  // of the two other conditions holds.
  bool nested = entity_kind(u) != DEFAULT_SCOPE_KIND && entity_owner(u) &&
                entity_kind(entity_owner(u)) != DEFAULT_SCOPE_KIND;
  bool loaded = u.v < 0;
  bool result = false;
  // A variable tied to a function gets the prefix too, unless that function is a statement
  // function.
  if (sym && entity_kind(sym) == VARIABLE_KIND) {
    EntityId f = sym_ent(sym, var_f::function);
    result = f && entity_kind(f) != STMT_FUNCTION_KIND;
  }
  if (!nested && !loaded && !result) return "";
  return std::string(entity_name_text(u)) + ":";
}

}  // namespace

// Fills the walk in two passes. Each dimension first gets its declared bounds as a full section of
// stride 1, then the subscripts written in the source replace those defaults. When the variable is
// unsuitable or the rank too large, w is left as it was; a later failure leaves it partly filled,
// so its contents count only after a non-zero result.
int32_t SemUtlEvalSubscripts(NodeId node, section_walk* w) {
  EntityId v = designated_variable(node);
  int32_t rank = v ? sym_half(v, var_f::rank) : 0;
  // A NAME without a variable entity is still accepted, as a reference of rank 0.
  if (!v && semexp::kind(node) != AST_NAME) return 0;
  if (rank > SEMUTL_MAX_RANK) return 0;
  int32_t e = v ? element_bytes(node, v) : 0;
  *w = section_walk{};
  w->rank = rank;
  w->reference = node;
  w->current[1] = 0;
  EntityId d = v ? sym_ent(v, var_f::dimension_list) : NO_ENTITY;
  for (int32_t i = 1; i <= rank; ++i) {
    if (d) {
      w->upper[i] = sym_word(d, dim_f::constant_upper_bound);
      w->lower[i] = sym_word(d, dim_f::constant_lower_bound);
      // The symbol table keeps multipliers in bytes and the walk needs elements. For a 4-byte
      // array a(3,5) the multipliers 4 and 12 become 1 and 3. An element size of 0 gives 0 rather
      // than a division by zero.
      w->multiplier[i] = e > 0 ? sym_word(d, dim_f::multiplier) / e : 0;
      d = sym_ent(d, dim_f::next);
    }
    w->start[i] = w->lower[i];
    w->end[i] = w->upper[i];
    w->stride[i] = 1;
    w->vector[i] = 0;
  }
  if (semexp::kind(node) == AST_SUBSTRING) node = get_field(node, FLD_substring_ast_parent_string);
  // A whole array or a scalar has no subscripts to apply, so the defaults stand.
  if (semexp::kind(node) != AST_SUBSCRIPTED_REF) return 1;
  int32_t result = 1;
  ListId subscripts = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
  int32_t count = static_cast<int32_t>(list_length(subscripts));
  int32_t i = 0;
  NodeId first{};
  // Stops at the declared rank, so surplus subscripts are never stored beyond the dimensions in
  // use.
  for (LinkId l = list_first_link(subscripts); l && i < rank; l = link_next(l)) {
    ++i;
    NodeId s = link_element(l);
    if (i == 1) first = s;
    int32_t status = 0;
    if (semexp::kind(s) == AST_SUBSCRIPT_TRIPLET) {
      NodeId parts[3] = {get_field(s, FLD_subscript_triplet_ast_lbound_expr),
                         get_field(s, FLD_subscript_triplet_ast_ubound_expr),
                         get_field(s, FLD_subscript_triplet_ast_stride_expr)};
      int32_t* slots[3] = {&w->start[i], &w->end[i], &w->stride[i]};
      for (int k = 0; k < 3; ++k) {
        // An omitted part of a triplet keeps its default: the declared lower bound, the declared
        // upper bound or stride 1.
        if (!parts[k]) continue;
        *slots[k] = SemExpGetIntValue(parts[k], &status, 0);
        if (status == 0) return 0;
      }
      w->vector[i] = 0;
    } else if (semexp::rank(s) == 1) {
      ValueId at;
      int32_t evaluated = SemExpEvaluate(s, TK_INTEGER4, 0, &at);
      // Value index 1 ends the evaluation at once. A zero return from the evaluator only turns the
      // final result to 0, and the remaining dimensions are still filled in.
      if (at.v == 1) return 0;
      if (!evaluated) result = 0;
      w->vector[i] = at.v;
      // For a vector subscript, start, end and current count positions within the vector, not
      // subscripts of the array; the subscript itself is fetched from the value table at each
      // step.
      w->start[i] = 1;
      w->end[i] = SemExpGetExtent(s, 0);
      w->stride[i] = 1;
    } else {
      w->start[i] = SemExpGetIntValue(s, &status, 0);
      if (status == 0) return 0;
      // A scalar subscript outside its bounds is replaced by the lower bound. A single subscript
      // on an array of higher rank is exempt, because it is a linear position that may rightly
      // exceed the first dimension; it gets its own range check below.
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
      // A linear element position into an array of higher rank.
      int64_t o = w->current[1];
      // The number of elements in the array: the extent of the last dimension times its
      // multiplier, so 5 * 3 = 15 for a(3,5).
      int64_t elements = (int64_t{w->upper[rank]} - w->lower[rank] + 1) * w->multiplier[rank];
      if (o < 1 || o > elements) {
        SemMsgSubscriptBeyondSize(first.word(), node.word(), static_cast<int32_t>(o));
        // After the message the first element stands in for the bad position, so the split below
        // stays within the bounds.
        o = 1;
      }
      // Splits the position from the last dimension down. For a(3,5) and position 8, dimension 2
      // takes (8 - 1) / 3 = 2 steps and becomes 3, which leaves position 2; dimension 1 then takes
      // 1 step and becomes 2. Element (2,3) has offset 1 + 2 * 3 = 7, that is 8 - 1.
      for (int32_t k = rank; k >= 1; --k) {
        int64_t t = w->multiplier[k] != 0 ? (o - 1) / w->multiplier[k] : 0;
        w->current[k] = static_cast<int32_t>(t + w->lower[k]);
        if (t > 0) o -= t * w->multiplier[k];
      }
    } else {
      // Dimensions without a subscript are held at their start, the lower bound, so that the walk
      // does not move along them.
      for (int32_t k = i + 1; k <= rank; ++k) {
        w->end[k] = w->start[k];
        w->stride[k] = 1;
        w->current[k] = w->start[k];
      }
    }
  }
  return result;
}

// Computes the offset first and moves on afterwards, so the first call after SemUtlEvalSubscripts
// gives the first element.
int32_t SemUtlNextSectionElement(section_walk* w, int32_t* offset) {
  *offset = 0;
  NodeId ref = w->reference;
  if (semexp::kind(ref) == AST_NAME) {
    if (semexp::rank(ref) == 0) return 1;
    *offset = w->current[1];
    // The counter starts at 0 and is raised before the test. With 3 elements the calls give 0, 1
    // and 2 with result 1; the fourth returns 0, and its offset 3 is no element.
    w->current[1] += 1;
    return w->current[1] <= SemExpGetExtent(ref, 0) ? 1 : 0;
  }
  int64_t out = 0;
  for (int32_t i = 1; i <= w->rank; ++i) {
    int32_t s;
    if (w->vector[i]) {
      // Here current is a position in the vector, and the word found there is the subscript.
      // Clamping keeps the offset inside the declared array whatever the value is.
      s = clamp(SemExpValueWord(ValueId(w->vector[i]), w->current[i]), w->lower[i], w->upper[i]);
    } else {
      w->current[i] = clamp(w->current[i], w->lower[i], w->upper[i]);
      s = w->current[i];
    }
    // Offsets are zero-based: each dimension adds its distance from the lower bound times its
    // stride in elements.
    out += (int64_t{s} - w->lower[i]) * w->multiplier[i];
  }
  *offset = static_cast<int32_t>(out);
  // Advances like an odometer with the first dimension fastest, as Fortran stores arrays. With
  // start 1, end 3 and stride 2, current goes 1, 3, then 5 is past the end: it returns to 1 and
  // the next dimension advances. After the last element all dimensions are back at their start and
  // the result is still 1, so the caller must count the elements of a section itself.
  for (int32_t i = 1; i <= w->rank; ++i) {
    w->current[i] += w->stride[i];
    bool past = w->stride[i] > 0 ? w->current[i] > w->end[i] : w->current[i] < w->end[i];
    if (!past) break;
    w->current[i] = w->start[i];
  }
  return 1;
}

int32_t SemUtlElementOffset(NodeId node, int32_t* offset) {
  section_walk w;
  *offset = 0;
  if (!SemUtlEvalSubscripts(node, &w)) return 0;
  // The step that follows the offset is lost with the local walk, which is harmless since only one
  // element is wanted.
  SemUtlNextSectionElement(&w, offset);
  return 1;
}

void SemUtlCheckSubscripts(NodeId node, section_walk* w) {
  if (semexp::kind(node) == AST_SUBSTRING) node = get_field(node, FLD_substring_ast_parent_string);
  int32_t value = 0, lower = 0, upper = 0;
  // A non-zero result leaves nothing more to do here; the three output values are not used.
  if (SemExpCheckConstSubscripts(node, 0, &value, &lower, &upper)) return;
  for (int32_t i = 1; i <= w->rank && i <= SEMUTL_MAX_RANK; ++i) {
    // The current position in a vector subscript is no subscript value.
    if (w->vector[i]) continue;
    int32_t c = w->current[i];
    if (c >= w->lower[i] && c <= w->upper[i]) continue;
    SemMsgSubscriptOutOfBounds(SemAstListNth(node.word(), i), node.word(), c, w->lower[i], w->upper[i]);
    // The position is moved to the nearer bound after the message, and the search ends, so one
    // call reports at most one subscript.
    w->current[i] = c < w->lower[i] ? w->lower[i] : w->upper[i];
    return;
  }
}

// Prepares a reference for repeated SemUtlRefOffset calls. The tree is walked from level 2, as
// even the simplest reference has a component and a parent. The element size is handed out only on
// success.
int32_t SemUtlRefInit(NodeId node, ref_walk* r, int32_t* element_size) {
  *r = ref_walk{};
  r->reference = node;
  NodeId part = get_field(node, FLD_data_ref_ast_part_ref);
  r->element_size = semexp::type(part) == TYPE_CHARACTER ? SemExpGetLen(part) : SemExpGetByteSize(part);
  r->depth = 2;
  NodeId section{};
  if (!SemUtlRefWalk(node, &section, r, 2)) return 0;
  // An array-valued reference needs one part that carries the rank, and the subscripts of that
  // part must be constant.
  if (semexp::rank(node) != 0 && (!section || !SemUtlEvalSubscripts(section, &r->section))) return 0;
  *element_size = r->element_size;
  return 1;
}

// Recurses to the base object first and fills in the levels on the way back. For a%b%c the outer
// call stores c at level 1, the inner one b at level 2 and a at level 3, and depth becomes 3.
int32_t SemUtlRefWalk(NodeId node, NodeId* section_node, ref_walk* r, int32_t level) {
  // The level indexes the offset array, so deeper references are refused before anything is
  // written past its end.
  if (level > SEMUTL_MAX_RANK) return 0;
  NodeId reference = get_field(node, FLD_data_ref_ast_reference);
  int32_t result;
  if (semexp::kind(reference) == AST_DATA_REF) {
    r->depth = level + 1;
    result = SemUtlRefWalk(reference, section_node, r, level + 1);
    if (!result) return 0;
  } else {
    EntityId s = designated_variable(reference);
    int32_t base_offset = s ? sym_word(s, var_f::offset) : 0;
    // An array-valued part stores only its own offset here; the element position varies and is
    // added by SemUtlRefOffset at section_level. A scalar part is settled now: element offset 7 of
    // 4-byte elements at base offset 16 gives 4 * 7 + 16 = 44.
    if (semexp::rank(reference) != 0) {
      *section_node = reference;
      r->section_level = level;
      r->offset[level] = base_offset;
      r->section_element_size = SemExpGetByteSize(reference);
    } else {
      int32_t k = 0;
      if (!SemUtlElementOffset(reference, &k)) return 0;
      r->offset[level] = static_cast<int32_t>(int64_t{SemExpGetByteSize(reference)} * k + base_offset);
    }
    result = 1;
  }
  NodeId part = get_field(node, FLD_data_ref_ast_part_ref);
  EntityId c = designated_variable(part);
  int32_t component_offset = c ? sym_word(c, var_f::offset) : 0;
  if (semexp::rank(part) != 0) {
    *section_node = part;
    r->section_level = level - 1;
    r->offset[level - 1] = component_offset;
    r->section_element_size = SemExpGetByteSize(part);
  } else {
    int32_t k = 0;
    if (!SemUtlElementOffset(part, &k)) return 0;
    // The element offset k counts whole elements, so a character component is scaled by its
    // declared length.
    int32_t size = semexp::type(part) == TYPE_CHARACTER && c ? sym_word(c, var_f::constant_length)
                                                             : SemExpGetByteSize(part);
    r->offset[level - 1] = static_cast<int32_t>(int64_t{size} * k + component_offset);
  }
  return result;
}

// Adds up the fixed offsets of the levels and, at the level that carries the rank, the current
// section element in bytes. Each call also advances the section, so calling twice gives two
// different elements.
int32_t SemUtlRefOffset(ref_walk* r, int32_t* offset) {
  int64_t out = 0;
  for (int32_t level = r->depth < SEMUTL_MAX_RANK ? r->depth : SEMUTL_MAX_RANK; level >= 1; --level) {
    out += r->offset[level];
    if (level == r->section_level) {
      int32_t k = 0;
      SemUtlNextSectionElement(&r->section, &k);
      out += int64_t{k} * r->section_element_size;
    }
  }
  *offset = static_cast<int32_t>(out);
  return 1;
}

// Strips component references until something else is left. A substring is passed through only
// when its parent is a component reference; a substring of a plain variable, or a subscripted
// base, is returned whole.
NodeId SemUtlGetBaseAi(NodeId node) {
  for (int guard = 0; guard < CHAIN_GUARD; ++guard) {
    if (semexp::kind(node) == AST_DATA_REF) {
      node = get_field(node, FLD_data_ref_ast_reference);
    } else if (semexp::kind(node) == AST_SUBSTRING &&
               semexp::kind(get_field(node, FLD_substring_ast_parent_string)) == AST_DATA_REF) {
      node = get_field(get_field(node, FLD_substring_ast_parent_string), FLD_data_ref_ast_reference);
    } else {
      return node;
    }
  }
  return node;
}

int32_t SemUtlIsAttrForSym(EntityId e, uint32_t mask, int32_t dummy) {
  if (!e || entity_kind(e) != VARIABLE_KIND || mask == 0) return 0;
  // The variable must have all the bits of the mask, not just one of them.
  if (dummy == 0) return (sym_bits(e, var_f::variable_attrs) & mask) == mask ? 1 : 0;
  // Dummy mode takes exactly one of the four attributes; a combination gives 0.
  if (mask != IN && mask != OUT && mask != INOUT && mask != OPTIONAL_ARG) return 0;
  if (!(sym_bits(e, var_f::variable_attrs) & IS_DUMMY)) return 0;
  // The intent is recorded on the dummy argument's entity, not on the variable, so that entity is
  // looked up again by name.
  EntityId d = lookup_entity(entity_name(e));
  if (!d || entity_kind(d) != DUMMY_VARIABLE_KIND) return 0;
  return (sym_bits(d, dummy_f::dummy_arg_attrs) & mask) != 0 ? 1 : 0;
}

int32_t SemUtlIsAttrForExpAi(NodeId node, uint32_t mask, int32_t dummy) {
  int kind = semexp::kind(node);
  // A pointer anywhere along the reference counts, be it the base or a component. This must
  // precede the switch, since data_ref_attr would ask the last component alone.
  if (kind == AST_DATA_REF && mask == POINTER_OBJECT && dummy == 0)
    return SemUtlIsAttrForExpAi(get_field(node, FLD_data_ref_ast_reference), mask, dummy) ||
                   SemUtlIsAttrForExpAi(get_field(node, FLD_data_ref_ast_part_ref), mask, dummy)
               ? 1
               : 0;
  switch (kind) {
    case AST_NAME: return has_attr(symref(node), mask, dummy);
    case AST_SUBSCRIPTED_REF:
      if (dummy == 0 && (mask & ARRAY_ATTRS)) return 0;
      return has_attr(designated_variable(node), mask, dummy);
    case AST_SUBSTRING: {
      NodeId parent = get_field(node, FLD_substring_ast_parent_string);
      if (semexp::kind(parent) == AST_DATA_REF) return data_ref_attr(parent, mask, dummy);
      // A literal has no entity to ask: it counts as constant and initialized and has no other
      // attribute.
      if (semexp::kind(parent) == AST_CHAR_LITERAL)
        return dummy == 0 && (mask & ~(IS_CONSTANT | INITIALIZED)) == 0 ? 1 : 0;
      if (dummy == 0 && (mask & (ASSUMED_SIZE_STRING | ACTIVE_DO_VARIABLE))) return 0;
      return has_attr(designated_variable(node), mask, dummy);
    }
    case AST_DATA_REF: return data_ref_attr(node, mask, dummy);
    default: return 0;
  }
}

// An ENTRY may be referenced as a function too, so both kinds are followed to their result
// variable.
bool SemUtlIsPointerFunctionRef(NodeId node) {
  if (semexp::kind(node) != AST_FUNCTION_REF || SemExpIsFunctionRef(node)) return false;
  EntityId f = symref(node);
  EntityId result = f && (entity_kind(f) == FUNCTION_KIND || entity_kind(f) == ENTRY_KIND) ? sym_ent(f, proc_f::result)
                                                                                          : NO_ENTITY;
  return result && entity_kind(result) == VARIABLE_KIND &&
         (sym_bits(result, var_f::variable_attrs) & POINTER_OBJECT) != 0;
}

int32_t build_str_from_ai(std::string& text, NodeId node, EntityId* sym, EntityId* parent, int32_t depth) {
  int kind = semexp::kind(node);
  bool has_symref = ast_kind_class(kind) == AC_EXPR;
  // Only the first node that yields an entity fills sym; the recursive calls find it set and leave
  // it alone.
  if (!*sym && has_symref) *sym = symref(node);
  if (depth == 0) {
    EntityId x = kind == AST_DATA_REF ? symref(get_field(node, FLD_data_ref_ast_reference)) : *sym;
    // The prefix is written at the outermost level only. For a component reference it comes from
    // the scope of the object on the left, not from that of the component.
    text += scope_prefix(x, *sym);
  }
  switch (kind) {
    case AST_NAME: {
      text += token_text(get_field(node, FLD_name_ast_token));
      if (*sym && entity_kind(*sym) == VARIABLE_KIND && (sym_bits(*sym, var_f::variable_attrs) & IS_STMT_ENTITY))
        text += "-" + std::to_string(sym->v);
      return 0;
    }
    case AST_SUBSTRING:
    case AST_SUBSCRIPTED_REF:
    case AST_FUNCTION_REF:
    // Only the node in cell 3 is printed, without parentheses or arguments, so an element of an
    // array reads like the array itself.
    case AST_STRUCTURE_CONSTRUCTOR: return build_str_from_ai(text, cell3(node), sym, parent, depth + 1);
    case AST_DATA_REF: {
      NodeId reference = get_field(node, FLD_data_ref_ast_reference);
      if (!*parent) *parent = symref(reference);
      // A failure in the left part is passed up at once, so that nothing is appended to the
      // emptied text.
      if (int32_t r = build_str_from_ai(text, reference, sym, parent, depth + 1)) return r;
      NodeId part = get_field(node, FLD_data_ref_ast_part_ref);
      if (!part) return 0;
      text += "%";
      return build_str_from_ai(text, part, sym, parent, depth + 1);
    }
    default:
      fputs("Unknown AST node in build_str_from_ai", stdout);
      text.clear();
      return 1;
  }
}
