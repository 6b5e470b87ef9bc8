// Stand-ins: see pending_s13.h.  Each is a stand-in until the issue named
// there lands; they do the least that the DATA and HPF code needs of them.
#include "sema/spec/pending_s13.h"

#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/query.h"
#include "sema/expr/restrict.h"
#include "sema/expr/semmsg.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace {

// Node 0 is the absent node and reads as 0 here, so chains such as cell(cell(n, 3), 1) need no
// null test of their own.
int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
void set_cell(int32_t node, int k, int32_t v) {
  if (node > 0) ast_cell(static_cast<uint32_t>(node + k)) = v;
}
int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }
NodeId N(int32_t n) { return NodeId::from_word(n); }

// True only when the expression folds to a constant. *v is written either way, so callers have to
// look at the result before they use it.
bool int_value(int32_t node, int32_t* v) {
  int32_t status = 0;
  *v = SemExpGetIntValue(N(node), &status, 0);
  return status != 0;
}

}  // namespace

// stand-in until the semantic utilities land (issue 26); vector subscripts
// are not evaluated (the reference counts as not constant).
int32_t SemUtlEvalSubscripts(int32_t node, section_walk* w) {
  // Fills the walk in two layers: first the whole array from its declared bounds, then the
  // subscripts written in the reference. Answers 0 when a subscript is not a scalar constant; the
  // walk is then only partly filled and must not be used.
  EntityId v(cell(node, 2));
  int32_t rank = v && entity_kind(v) == VARIABLE_KIND ? sym_half(v, var_f::rank) : 0;
  if (rank > SECTION_WALK_DIMS) rank = SECTION_WALK_DIMS;
  // The node's type word holds the type code in its low byte, the kind in the next byte and the
  // rank in the upper half.
  uint32_t t = static_cast<uint32_t>(cell(node, 1));
  int32_t e = static_cast<int32_t>((t >> 8) & 0xff);
  int type = static_cast<int>(t & 0xff);
  // From here e becomes the element size in bytes: a COMPLEX of kind 4 takes 8, a CHARACTER its
  // kind times its length, and a derived type the multiplier of its first dimension.
  if (type == TYPE_COMPLEX) e *= 2;
  if (type == TYPE_CHARACTER && v) e *= sym_word(v, var_f::constant_length);
  EntityId d = v && entity_kind(v) == VARIABLE_KIND ? sym_ent(v, var_f::dimension_list) : NO_ENTITY;
  if (type == TYPE_DERIVED && d) e = sym_word(d, dim_f::multiplier);
  w->rank = rank;
  w->reference = node;
  w->current[1] = 0;
  for (int i = 1; i <= rank && d; ++i, d = sym_ent(d, dim_f::next)) {
    w->upper[i] = sym_word(d, dim_f::constant_upper_bound);
    w->lower[i] = sym_word(d, dim_f::constant_lower_bound);
    // DIMENSION multipliers count bytes, those of the walk count elements. For an INTEGER(4) array
    // of shape (3,5), 4 and 12 become 1 and 3.
    w->multiplier[i] = e > 0 ? sym_word(d, dim_f::multiplier) / e : 0;
    w->start[i] = w->lower[i];
    w->end[i] = w->upper[i];
    w->stride[i] = 1;
    w->vector[i] = 0;
  }
  // The type and entity were read from the substring node itself; from here the walk follows its
  // parent string.
  if (node_kind(node) == AST_SUBSTRING) {
    node = cell(node, 3);
    w->reference = node;
  }
  // A bare name keeps the declared bounds, and current[1] stays 0 as the running offset that
  // SemUtlNextSectionElement counts up.
  if (node_kind(node) != AST_SUBSCRIPTED_REF) return 1;
  int i = 0, count = 0;
  for_each_element_word(cell(node, 4), [&](int32_t) { ++count; });
  bool ok = true;
  for_each_element_word(cell(node, 4), [&](int32_t s) {
    if (!ok || ++i > rank) return;
    // A part left out of the triplet keeps its default from the loop above: declared lower bound,
    // declared upper bound, stride 1.
    if (node_kind(s) == AST_SUBSCRIPT_TRIPLET) {
      int32_t x;
      if (cell(s, 1)) {
        if (!int_value(cell(s, 1), &x)) ok = false;
        w->start[i] = x;
      }
      if (cell(s, 2)) {
        if (!int_value(cell(s, 2), &x)) ok = false;
        w->end[i] = x;
      }
      if (cell(s, 3)) {
        if (!int_value(cell(s, 3), &x)) ok = false;
        w->stride[i] = x;
      }
    } else {
      int32_t x;
      // A nonzero upper half of the type word means the subscript has a rank, so it is a vector
      // subscript and the reference is refused.
      if (((static_cast<uint32_t>(cell(s, 1)) >> 16) != 0) || !int_value(s, &x)) {
        ok = false;
        return;
      }
      // An index outside its dimension is replaced by the lower bound, which keeps later offsets
      // inside the array. A lone subscript on an array of higher rank is exempt, because it is an
      // element number that is range-checked further down.
      if (!(count == 1 && rank > 1) && (x < w->lower[i] || x > w->upper[i])) x = w->lower[i];
      w->start[i] = w->end[i] = x;
      w->stride[i] = 1;
    }
    w->vector[i] = 0;
    w->current[i] = w->start[i];
  });
  if (!ok) return 0;
  // One subscript on a multi-dimensional array numbers the elements from 1 in storage order and is
  // split into one index per dimension, last dimension first. With shape (3,5), lower bounds 1 and
  // o = 8, dimension 2 gets q = 7/3 = 2, index 3, and leaves o = 2; dimension 1 then gets index 2.
  if (count == 1 && rank > 1) {
    int32_t o = w->current[1];
    int32_t size = (w->upper[rank] - w->lower[rank] + 1) * w->multiplier[rank];
    if (o < 1 || o > size) {
      SemMsgSubscriptBeyondSize(SemAstListNth(node, 1), node, o);
      o = 1;
    }
    for (int k = rank; k >= 1; --k) {
      int32_t m = w->multiplier[k] > 0 ? w->multiplier[k] : 1;
      int32_t q = (o - 1) / m;
      w->current[k] = q + w->lower[k];
      if (q > 0) o -= q * m;
    }
  } else {
    // Dimensions beyond the last subscript are pinned to their lower bound, with end equal to
    // start so that stepping never moves them.
    for (int k = i + 1; k <= rank; ++k) {
      w->end[k] = w->start[k];
      w->stride[k] = 1;
      w->current[k] = w->start[k];
    }
  }
  return 1;
}

// stand-in until the semantic utilities land (issue 26).
int32_t SemUtlNextSectionElement(section_walk* w, int32_t* out) {
  *out = 0;
  if (node_kind(w->reference) == AST_NAME) {
    // A scalar name has the single offset 0, which *out already holds.
    if ((static_cast<uint32_t>(cell(w->reference, 1)) >> 16) == 0) return 1;
    *out = w->current[1];
    // The result tells whether the offset just handed out lies inside the array: with an extent of
    // 3, offsets 0, 1 and 2 answer 1 and offset 3 answers 0.
    w->current[1] += 1;
    return w->current[1] <= SemExpGetExtent(N(w->reference), 0) ? 1 : 0;
  }
  for (int i = 1; i <= w->rank; ++i) {
    if (w->current[i] < w->lower[i]) w->current[i] = w->lower[i];
    if (w->current[i] > w->upper[i]) w->current[i] = w->upper[i];
    *out += (w->current[i] - w->lower[i]) * w->multiplier[i];
  }
  // Steps like an odometer, the first dimension fastest: one that passes its end returns to its
  // start and carries into the next. For a(1:3:2, 2:3) of shape (3,5) the offsets are 3, 5, 6, 8.
  // After the last element the walk is back at the start and the answer is still 1, so the caller
  // has to count the elements.
  for (int i = 1; i <= w->rank; ++i) {
    w->current[i] += w->stride[i];
    if ((w->stride[i] > 0 && w->current[i] > w->end[i]) || (w->stride[i] <= 0 && w->current[i] < w->end[i])) {
      w->current[i] = w->start[i];
      continue;
    }
    break;
  }
  return 1;
}

// stand-in until the semantic utilities land (issue 26): structure
// components are not walked.
int32_t SemUtlRefInit(int32_t, ref_walk*, int32_t* element_size) {
  *element_size = 0;
  return 0;
}
int32_t SemUtlRefOffset(ref_walk*, int32_t* out) {
  *out = 0;
  return 1;
}

// stand-in until the align dummies land (issue 26).
void number_align_dummies(int32_t list) {
  int32_t position = 0;
  for_each_element_word(list, [&](int32_t source) {
    // Entries that are not names are counted too, so the number is the position in the list: in
    // (i, *, j), i gets 1 and j gets 3.
    ++position;
    if (node_kind(source) != AST_NAME) return;
    EntityId v = insert_entity_nocheck(spc_name_id(source), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = make_type_kind(TYPE_INTEGER, 4);
    sym_word(v, var_f::size) = element_size(make_type_kind(TYPE_INTEGER, 4));
    add_sym_bits(v, var_f::variable_attrs, IS_STMT_ENTITY);
    sym_word(v, var_f::hil_dict) = position;
  });
}
void unbind_align_dummies(int32_t list) {
  for_each_element_word(list, [](int32_t source) {
    // Pops one binding for each name that number_align_dummies inserted, so both need the same
    // list, and names inside the directive must be resolved between the two calls.
    if (node_kind(source) == AST_NAME) pop_name_binding(spc_name_id(source));
  });
}

// stand-in until the name references land (issue 22).
int32_t SemExpCheckArrayRef(int32_t node, EntityId e, int32_t context) {
  if (!e || entity_kind(e) != VARIABLE_KIND) {
    // The entity is stored even on failure, since the message routine is handed nothing but the
    // node.
    set_cell(node, 2, e.v);
    SemMsgNameNotAllowedByKind(node);
    return 0;
  }
  int32_t rank = sym_half(e, var_f::rank);
  bool ok = true;
  // Outside these three contexts a whole assumed-size array is refused. No message is given here,
  // and the node still receives its entity and type.
  bool whole_context = context == 9 || context == 11 || context == 12;
  if (!whole_context && rank != 0 && (sym_bits(e, var_f::variable_attrs) & ASSUMED_SIZE_ARRAY)) ok = false;
  set_cell(node, 2, e.v);
  int32_t tk = sym_word(e, var_f::type_kind);
  // A type_kind has the type code above the kind; the node word wants them the other way round,
  // with the rank in the upper half.
  set_cell(node, 1, static_cast<int32_t>((static_cast<uint32_t>(tk >> 8) & 0xff) | (static_cast<uint32_t>(tk & 0xff) << 8) |
                                         (static_cast<uint32_t>(rank) << 16)));
  return ok ? 1 : 0;
}

// stand-in until the array specifications land (issue 25).
void eval_array_bound(int32_t, int32_t pointee_mode, int32_t bound, int32_t is_lower, int32_t* value,
                      int32_t* is_constant, int32_t* is_valid, int32_t* expr) {
  *is_constant = *is_valid = 0;
  // A missing lower bound is the constant 1. A missing upper bound leaves both flags 0 and *value
  // untouched, as a star does.
  if (!bound) {
    if (is_lower) *value = 1, *is_constant = *is_valid = 1;
    return;
  }
  if (node_kind(bound) == AST_STAR) return;
  // A zero low half means the expression has no type yet, so it is analyzed at most once. If that
  // analysis fails, both flags stay 0.
  if ((cell(bound, 1) & 0xffff) == 0 &&
      !SemExpCheckContext(N(bound), is_lower ? 45 : 46, make_type_kind(TYPE_INTEGER, default_integer_kind)))
    return;
  int32_t status = 0;
  *value = SemExpGetIntValue(N(bound), &status, 1);
  if (status != 0) {
    *is_constant = *is_valid = 1;
    return;
  }
  *is_valid = SemExpIsScalarIntRestricted(N(bound), pointee_mode) ? 1 : 0;
  // An unusable expression gets the value 1 but is still handed back in *expr. That output is
  // written on the non-constant path only, so the caller must preset it.
  if (!*is_valid) *value = 1;
  *expr = bound;
}
