// EQUIVALENCE: the objects' entities at the end of pass 1, the sets at the
// end of pass 2, and the storage association of a scope after the unit's
// analysis: placing the objects, merging and normalising the sets, and
// laying out the common blocks with the sets that reach into them.
#include <algorithm>
#include <cstdio>

#include "diag/msgnames.h"
#include "diag/xref.h"
#include "sema/fold/wordforms.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"
#include "support/trace.h"

using namespace spc_ast;

// The word layout of EQUIVALENCE_KIND as the module files carry it.
static_assert(equiv_f::hil_dict == 5 && equiv_f::size == 6 && equiv_f::item_list == 7 &&
              equiv_f::related_common == 8 && equiv_f::minimum_offset == 9 && equiv_f::equiv_attributes == 10 &&
              equiv_f::count == 11);
// The count is word 11 and the last one, so twelve words of 4 bytes, 48 in all, hold the whole
// entity.
static_assert(EQUIVALENCE_BYTES == 12 * 4, "words 0 to 11");
static_assert(var_f::related_equiv == 13 && var_f::equiv_offset == 16 && var_f::int_pointer == 18 &&
              var_f::function == 20 && var_f::constant_length == 8);

namespace {

bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

// The name node of an object: the object for a NAME, its name for a
// subscripted reference, and for a substring its parent when that is a
// NAME, else the parent's name.
int32_t object_name_node(int32_t object) {
  switch (node_kind(object)) {
    case AST_NAME: return object;
    case AST_SUBSCRIPTED_REF: return cell(object, AF_subscripted_ref_ast_name);
    case AST_SUBSTRING: {
      int32_t parent = cell(object, AF_substring_ast_parent_string);
      return node_kind(parent) == AST_NAME ? parent : cell(parent, AF_subscripted_ref_ast_name);
    }
    // Callers filter with is_object_kind first, so this 0 does not reach them for the three object
    // kinds.
    default: return 0;
  }
}

bool is_object_kind(int32_t object) {
  int k = node_kind(object);
  return k == AST_NAME || k == AST_SUBSCRIPTED_REF || k == AST_SUBSTRING;
}

// Clears the entity of a rejected object, on the object and on its name.
void drop_object(int32_t object) {
  set_symref(object, 0);
  set_symref(object_name_node(object), 0);
}

uint32_t vattrs(EntityId v) { return sym_bits(v, var_f::variable_attrs); }
uint32_t eattrs(EntityId s) { return sym_bits(s, equiv_f::equiv_attributes); }

const char* text_of(int32_t name_node) { return name_node_text(name_node); }

bool is_derived(int32_t tk) { return tk >= 0x700 && tk <= 0x7ff; }

// Numeric and logical types count in any kind here, whereas character counts only in the form
// built with 1. The narrower default-kind tests follow below.
bool is_plain(int32_t tk) {
  int t = type_of(tk);
  return t == TYPE_INTEGER || t == TYPE_REAL || t == TYPE_COMPLEX || t == TYPE_LOGICAL || t == TYPE_BYTE ||
         tk == make_type_kind(TYPE_CHARACTER, 1);
}
bool is_basic_sequence(EntityId v) {
  EntityId t = sym_ent(v, var_f::type);
  return is_derived(sym_word(v, var_f::type_kind)) && t && (sym_bits(t, dtype_f::type_attrs) & BASIC_SEQUENCE);
}
// Reals may have the default kind or twice it, so with a default of 4 both 4 and 8 pass, while
// complex must have the default kind itself. A derived type passes when it is marked as a numeric
// sequence.
bool is_default_numeric(EntityId v) {
  int32_t tk = sym_word(v, var_f::type_kind);
  int t = type_of(tk), k = kind_of(tk);
  if (t == TYPE_INTEGER) return k == default_integer_kind;
  if (t == TYPE_REAL) return k == default_real_kind || k == 2 * default_real_kind;
  if (t == TYPE_COMPLEX) return k == default_real_kind;
  if (t == TYPE_LOGICAL) return k == default_logical_kind;
  EntityId dt = sym_ent(v, var_f::type);
  return is_derived(tk) && dt && (sym_bits(dt, dtype_f::type_attrs) & NUMERIC_SEQUENCE);
}
bool is_default_character(EntityId v) {
  int32_t tk = sym_word(v, var_f::type_kind);
  if (tk == make_type_kind(TYPE_CHARACTER, 1)) return true;
  EntityId dt = sym_ent(v, var_f::type);
  return is_derived(tk) && dt && (sym_bits(dt, dtype_f::type_attrs) & CHARACTER_SEQUENCE);
}

// Puts a set's list cell into the scope's list: the first heads it for
// good, every later one goes right after it.
void enlist_set(EntityId set) {
  EntityId scope = current_scope();
  EntityId c = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
  set_sym_ent(c, list_f::symbol_reference, set);
  EntityId head = sym_ent(scope, unit_f::equiv_head);
  if (!head) {
    set_sym_ent(scope, unit_f::equiv_head, c);
    return;
  }
  // Enlisting A, B and C in turn gives the order A, C, B. The scope's head word is written for the
  // first set only.
  set_sym_ent(c, list_f::next, sym_ent(head, list_f::next));
  set_sym_ent(head, list_f::next, c);
}

// The minimum only ever goes down. It may become negative, and normalize_equiv_sets later
// subtracts it to bring the lowest member to 0.
void lower_minimum(EntityId set, int32_t offset) {
  if (offset < sym_word(set, equiv_f::minimum_offset)) sym_word(set, equiv_f::minimum_offset) = offset;
}

}  // namespace

// ---- pass 1 and pass 2 --------------------------------------------------------

void spc_equivalence_pass1(int32_t list) { for_each_element_word(list, enter_equivalence_objects); }

// Gives each object of the statement an entity, on the object node and on its name node alike, for
// create_equiv_set to pick up in pass 2.
void enter_equivalence_objects(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_equivalence_stmt_ast_equivalence_set_list), [](int32_t set) {
    for_each_element_word(cell(set, AF_equivalence_set_ast_equivalence_object_list), [](int32_t object) {
      if (!is_object_kind(object)) return;
      int32_t name_node = object_name_node(object);
      // Clearing first means that an early return leaves the object without an entity, and pass 2
      // then skips it.
      set_symref(object, 0);
      int32_t name = spc_name_id(name_node);
      EntityId e = lookup_entity_in_current_scope(name);
      // A subscript or substring needs a name that is already known, whereas a bare undeclared
      // name becomes an implicit variable.
      if (!e && node_kind(object) != AST_NAME) {
        spc_report(msg::EQUIVALENCE_OBJECT_IS_UNDEFINED, name_node, text_of(name_node));
        return;
      }
      if (!e) {
        e = insert_entity(name, VARIABLE_KIND, VARIABLE_BYTES);
        add_entity_attrs(e, NOT_DEFINED_YET);
        add_sym_bits(e, var_f::variable_attrs, IMPLICIT_OBJECT);
      }
      set_symref(object, e.v);
      set_symref(name_node, e.v);
    });
  });
}

void spc_equivalence_pass2(int32_t list) { for_each_element_word(list, create_equiv_set); }

// Makes one entity for each set in the statement and checks its objects, but places nothing yet.
// An accepted object only receives a list cell, and associate_equiv_stmt links that cell into a
// set once offsets can be computed. A rejected object loses its entity and so drops out of the
// later steps.
void create_equiv_set(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_equivalence_stmt_ast_equivalence_set_list), [](int32_t set_node) {
    EntityId s = insert_entity(0, EQUIVALENCE_KIND, EQUIVALENCE_BYTES);
    set_cell(set_node, AF_equivalence_set_ast_symref, s.v);
    enlist_set(s);
    for_each_element_word(cell(set_node, AF_equivalence_set_ast_equivalence_object_list), [s](int32_t object) {
      if (!is_object_kind(object)) return;
      EntityId e(symref(object));
      if (!e) return;
      int32_t name_node = object_name_node(object);
      if (xref_on()) xref_reference(object, 3, e.v);
      // The implicit type is needed now, since the checks below look at the type to judge derived
      // types and substrings.
      if (entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::type_kind) == 0) {
        apply_implicit_type(e);
        clear_entity_attrs(e, NOT_DEFINED_YET);
      }
      if (check_equiv_object(e, name_node)) {
        drop_object(object);
        return;
      }
      // check_equiv_object reports only the kinds it knows, so anything else that is not a
      // variable stops here, before its words are read as variable words.
      if (entity_kind(e) != VARIABLE_KIND) {
        spc_report(msg::K4102_COMMON_BLOCK_OBJECTS_MUST_BE, name_node, text_of(name_node));
        drop_object(object);
        return;
      }
      // One volatile object makes the whole set volatile. As this is known before any placement,
      // associate_equiv_stmt can mark each member as it adds it.
      if (vattrs(e) & VOLATILE_OBJECT) add_sym_bits(s, equiv_f::equiv_attributes, VOLATILE_EQUIV);
      int error = 0;
      check_equiv_reference(e, object, &error, name_node);
      // The analysis may have turned a substring written as a subscript
      // into a SUBSTRING node in place; the entity stays on the object.
      if (error) {
        drop_object(object);
        return;
      }
      set_symref(object, e.v);
      // An object named in several sets gets a new cell each time and the latest one stays. One is
      // enough, because its first placement uses the cell and later mentions merge sets instead.
      EntityId c = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
      set_sym_ent(c, list_f::symbol_reference, e);
      // Until the placement the offset word holds the prepared cell.
      set_sym_ent(e, var_f::equiv_offset, c);
    });
  });
}

// Returns 1 after reporting an object that may not be equivalenced, else 0. The tests form one
// chain, so an object gets at most one message and the earlier test wins: a dummy that is also a
// pointer is reported as a dummy.
int check_equiv_object(EntityId e, int32_t name_node) {
  int k = entity_kind(e);
  int message = 0;
  // Other kinds read as having no attributes, so the attribute tests in the chain cannot match
  // them by chance.
  uint32_t a = k == VARIABLE_KIND ? vattrs(e) : 0;
  EntityId fn = k == VARIABLE_KIND ? sym_ent(e, var_f::function) : NO_ENTITY;
  // A variable with a function link is a function result. The message depends on whether it
  // belongs to an ENTRY, is marked as a result object, or is neither.
  if (k == VARIABLE_KIND && fn) {
    if (entity_kind(fn) == ENTRY_KIND) message = 4076;
    else if (a & RESULT_OBJECT) message = 4078;
    else message = 4075;
  } else if (k == DUMMY_VARIABLE_KIND || (a & IS_DUMMY)) {
    message = 4069;
  } else if (k == FUNCTION_KIND) {
    message = 4075;
  } else if (k == ENTRY_KIND) {
    message = 4076;
  } else if (is_pointee(e)) {
    message = 4450;
  } else if (a & POINTER_OBJECT) {
    message = 4070;
  } else if (a & ALLOCATABLE_ARRAY) {
    message = 4071;
  } else if (a & IS_CONSTANT) {
    message = 4077;
  } else if (a & AUTOMATIC_OBJECT) {
    message = 4074;
  } else if (e.v < 0) {
    message = 4084;
  } else if (k == VARIABLE_KIND && sym_half(e, var_f::rank) > 0 && !(a & EXPLICIT_SHAPE_ARRAY)) {
    // An array needs explicit bounds, as its element offsets and total size have to be known for
    // the layout.
    message = 4081;
  } else if (k == VARIABLE_KIND && is_derived(sym_word(e, var_f::type_kind))) {
    // A derived type must be a sequence type without pointers. A missing type entity gives
    // attributes of 0 and is reported as lacking SEQUENCE.
    EntityId t = sym_ent(e, var_f::type);
    uint32_t ta = t ? sym_bits(t, dtype_f::type_attrs) : 0;
    if (!(ta & SEQUENCE_DTYPE)) message = 4072;
    else if (ta & CONTAINS_POINTER) message = 4073;
  }
  if (message == 0) return 0;
  spc_report(message, name_node, text_of(name_node));
  return 1;
}

// The outcome is in *error; the return value is 0 on every path. A bare name refers to the start
// of the object and needs no checking.
int check_equiv_reference(EntityId e, int32_t object, int* error, int32_t name_node) {
  *error = 0;
  if (node_kind(object) == AST_NAME) return 0;
  bool character = type_of(sym_word(e, var_f::type_kind)) == TYPE_CHARACTER;
  // A scalar can be followed by parentheses only as a character substring. For a character scalar
  // C, C(2:3) has one triplet and passes, while C(2) and C(1,2) are refused, as is any such form
  // on a scalar of another type.
  if (sym_half(e, var_f::rank) == 0) {
    bool refused = !character;
    if (character && node_kind(object) == AST_SUBSCRIPTED_REF) {
      int32_t subscripts = cell(object, AF_subscripted_ref_ast_section_subscript_list);
      int32_t first = subscripts > 0 && cell(subscripts, LIST_FIRST) ? cell(cell(subscripts, LIST_FIRST), LINK_ELEMENT) : 0;
      refused = list_count(subscripts) >= 2 || (list_count(subscripts) == 1 && node_kind(first) != AST_SUBSCRIPT_TRIPLET);
    }
    if (refused) {
      spc_report(msg::K4086_EQUIVALENCE_OBJECT_IS_DEFINED, name_node, text_of(name_node));
      *error = 1;
      return 0;
    }
  }
  if (!SemExpCheckContext(object, 17, 0)) {
    *error = 1;
    return 0;
  }
  // The node kind is tested only after the context check, since the analysis can turn a
  // subscripted reference into a substring in place.
  if (node_kind(object) == AST_SUBSTRING) {
    int32_t start = cell(cell(object, AF_substring_ast_substring_pair), AF_subscript_triplet_ast_lbound_expr);
    if (start) {
      // The literal's entity is stored in word 2 of the start expression, where
      // equiv_object_offset reads it back. A missing start is left alone and later counts as 1.
      EntityId lit = SemExpGetLiteral(start, make_type_kind(TYPE_INTEGER, 4), 0);
      if (lit) set_cell(start, 2, lit.v);
      else {
        spc_report(msg::K4079_EACH_SUBSCRIPT_OR_SUBSTRING, start);
        *error = 1;
      }
    }
  }
  return 0;
}

// ---- storage association ------------------------------------------------------

void spc_storage_association(int32_t list, EntityId equiv_head, EntityId common_head) {
  // The steps depend on this order. Sets can be normalised only when no further merge can lower
  // their minimum, and the common blocks need the final sizes and the offsets counted from 0.
  if (file_options.autodbl.value != 0) proc_equiv_autodbl(list);
  for_each_element_word(list, associate_equiv_stmt);
  normalize_equiv_sets(equiv_head);
  layout_scope_commons(common_head);
}

// Gives the distance in bytes from the start of e to the part the object names. An element index
// of 2 with 4-byte elements gives 8. For characters of length 5, index 2 and a substring start of
// 3 give 10 + 2 = 12.
int32_t equiv_object_offset(EntityId e, int32_t object, int* error, int32_t) {
  *error = 0;
  if (node_kind(object) == AST_NAME) return 0;
  int32_t index = 0;
  if (!SemUtlElementOffset(NodeId::from_word(object), &index)) {
    spc_report(msg::K4079_EACH_SUBSCRIPT_OR_SUBSTRING, object);
    *error = 1;
    return 0;
  }
  bool character = type_of(sym_word(e, var_f::type_kind)) == TYPE_CHARACTER;
  int32_t length = sym_word(e, var_f::constant_length);
  int32_t offset = index * (character ? length : element_size(e));
  if (node_kind(object) == AST_SUBSTRING) {
    int32_t start = cell(cell(object, AF_substring_ast_substring_pair), AF_subscript_triplet_ast_lbound_expr);
    EntityId lit(start ? cell(start, 2) : 0);
    int32_t s = lit ? literal_int_value(lit) : 1;
    // A start equal to the length still names the last character. A larger one is reported, and
    // the offset comes back without the substring part, so callers must look at *error.
    if (length >= s) {
      offset += s - 1;
    } else {
      spc_report(msg::K4087_SUBSCRIPT_REFERENCE_IS_OUT_OF, start);
      *error = 1;
    }
  }
  if (is_debug_keyword("semspcce", cmd_options.fe_debug_list.value)) {
    printf("Offset:%d\n", offset);
    fflush(stdout);
  }
  return offset;
}

// Raises a variable's storage traits to its set, where check_equiv_compatibility compares them
// with the next object. SAVE and initial values count as static, since they too need storage that
// lasts.
void propagate_equiv_attributes(EntityId e, EntityId set) {
  uint32_t a = vattrs(e);
  if (a & AUTOMATIC_CLASS) add_sym_bits(set, equiv_f::equiv_attributes, CONTAINS_AUTOMATIC);
  if (a & VOLATILE_OBJECT) add_sym_bits(set, equiv_f::equiv_attributes, VOLATILE_EQUIV);
  if (a & (STATIC_CLASS | SAVE_OBJECT | INITIALIZED | PARTIALLY_INITIALIZED))
    add_sym_bits(set, equiv_f::equiv_attributes, CONTAINS_STATIC);
}

// Returns nonzero when x may not join the set. If the storage classes agree, the call also records
// x's traits in the set, so it is not a pure test, and a later rejection in the same call does not
// take them back.
int check_equiv_compatibility(EntityId x, EntityId set, int32_t, int32_t name_node) {
  int rejected = 0;
  uint32_t a = vattrs(x);
  if (((a & STATIC_CLASS) && (eattrs(set) & CONTAINS_AUTOMATIC)) ||
      ((a & AUTOMATIC_CLASS) && (eattrs(set) & CONTAINS_STATIC))) {
    spc_report(msg::K4088_OBJECT_MUST_NOT_HAVE_STATIC, name_node);
    rejected = 1;
  } else {
    propagate_equiv_attributes(x, set);
  }
  EntityId xc = sym_ent(x, var_f::related_common), sc = sym_ent(set, equiv_f::related_common);
  // A set can lie in one common block only. It is no conflict when either side has none yet.
  if (xc && sc && xc != sc) {
    spc_report(msg::K4089_EQUIVALENCE_OBJECT_HAS_ALREADY, name_node, text_of(name_node));
    rejected = 1;
  }
  // The first list item is the one placed or merged last, not the first written, because members
  // are added at the front. An empty set has no type to compare with.
  EntityId first = sym_ent(set, equiv_f::item_list);
  if (!first) return rejected;
  EntityId f = sym_ent(first, list_f::symbol_reference);
  int32_t ftk = sym_word(f, var_f::type_kind), xtk = sym_word(x, var_f::type_kind);
  // When the listed member is neither plain nor a basic sequence type, both must have the same
  // type entity. Otherwise x must itself be plain or a basic sequence type.
  if (!is_plain(ftk) && !is_basic_sequence(f)) {
    if (sym_ent(f, var_f::type) != sym_ent(x, var_f::type)) {
      spc_report(msg::K4083_IF_THE_EQUIVALENCE_OBJECT_IS, name_node);
      rejected = 1;
    }
    return rejected;
  }
  if (!is_plain(xtk) && !is_basic_sequence(x)) {
    spc_report(msg::K4082_IF_THE_EQUIVALENCE_OBJECT_IS, name_node);
    return 1;
  }
  // Under these language levels, mixing default numeric, default character and other types is
  // reported, but the result stays as it was and the object can still join.
  if (file_options.langlvl.value & 0x3) {
    bool ok;
    if (is_default_numeric(f)) ok = is_default_numeric(x);
    else if (is_default_character(f)) ok = is_default_character(x);
    else ok = ftk == xtk;
    if (!ok) spc_langlvl_check(30, name_node, 1);
  }
  return rejected;
}

// Moves every member of x's present set t into s, shifted by one delta so that the part of x named
// by the object falls on *point. With a point of 4, x at 8 and an object offset of 0, delta is -4:
// x moves to 4, and a member at 0 moves to -4 and lowers the minimum.
void merge_equiv_sets(EntityId s, EntityId x, int32_t object, int32_t* point, int32_t name_node) {
  int error = 0;
  int32_t off = equiv_object_offset(x, object, &error, name_node);
  EntityId t = sym_ent(x, var_f::related_equiv);
  int32_t x_old = sym_word(x, var_f::equiv_offset);
  // An empty s takes its point from x's place in t, which makes delta 0 and keeps the old offsets.
  if (sym_word(s, equiv_f::count) == 0) *point = x_old + off;
  int32_t delta = *point - off - x_old;
  bool volatile_set = eattrs(s) & VOLATILE_EQUIV;
  EntityId last;
  for (EntityId c = sym_ent(t, equiv_f::item_list); c; c = sym_ent(c, list_f::next)) {
    EntityId y = sym_ent(c, list_f::symbol_reference);
    sym_word(y, var_f::equiv_offset) += delta;
    set_sym_ent(y, var_f::related_equiv, s);
    if (volatile_set) add_sym_bits(y, var_f::variable_attrs, VOLATILE_OBJECT);
    sym_word(s, equiv_f::count) += 1;
    lower_minimum(s, sym_word(y, var_f::equiv_offset));
    last = c;
  }
  // After the loop, last is the tail of t's list, so the whole chain can be put in front of s's
  // list without new cells.
  if (last) {
    set_sym_ent(last, list_f::next, sym_ent(s, equiv_f::item_list));
    set_sym_ent(s, equiv_f::item_list, sym_ent(t, equiv_f::item_list));
  }
  // The emptied set stays in the scope's list. Its count of 0 tells normalize_equiv_sets to
  // compute nothing for it.
  sym_word(t, equiv_f::count) = 0;
  sym_word(t, equiv_f::item_list) = 0;
  // The caller has already refused two different blocks, so this cannot replace one block with
  // another.
  if (sym_word(t, equiv_f::related_common)) {
    set_sym_ent(s, equiv_f::related_common, sym_ent(t, equiv_f::related_common));
  }
  // The loop above covers a volatile s. Here t brought the trait, so the old members of s need it
  // too; the spliced list reaches both groups.
  if ((eattrs(t) & VOLATILE_EQUIV) && !volatile_set) {
    add_sym_bits(s, equiv_f::equiv_attributes, VOLATILE_EQUIV);
    for (EntityId c = sym_ent(s, equiv_f::item_list); c; c = sym_ent(c, list_f::next))
      add_sym_bits(sym_ent(c, list_f::symbol_reference), var_f::variable_attrs, VOLATILE_OBJECT);
  }
}

// Places the objects of each set. An object may already be in this set, which only needs a
// consistency check, or in another set, which is merged in, or in none, in which case its prepared
// cell is linked here.
void associate_equiv_stmt(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_equivalence_stmt_ast_equivalence_set_list), [](int32_t set_node) {
    EntityId s(cell(set_node, AF_equivalence_set_ast_symref));
    if (!s) return;
    // The point is the offset within the set where all its objects coincide. The first object
    // placed fixes it, and the others are positioned from it.
    int32_t point = 0;
    for_each_element_word(cell(set_node, AF_equivalence_set_ast_equivalence_object_list), [&](int32_t object) {
      if (!is_object_kind(object)) return;
      EntityId x(symref(object));
      if (!x || entity_kind(x) != VARIABLE_KIND) return;
      int32_t name_node = object_name_node(object);
      if (check_equiv_compatibility(x, s, object, name_node)) return;
      EntityId t = sym_ent(x, var_f::related_equiv);
      if (t == s) {
        int error = 0;
        int32_t off = equiv_object_offset(x, object, &error, name_node);
        // For a 4-byte array A, naming A(1) and then A(2) in one set puts A at 0 with a point of
        // 0, but A(2) would need A at -4, so it is reported.
        if (sym_word(x, var_f::equiv_offset) != point - off)
          spc_report(msg::K4085_THE_EQUIVALENCE_OBJECT_IS, name_node, text_of(name_node));
        return;
      }
      if (sym_word(x, var_f::related_common)) set_sym_ent(s, equiv_f::related_common, sym_ent(x, var_f::related_common));
      if (t) {
        EntityId tc = sym_ent(t, equiv_f::related_common), sc = sym_ent(s, equiv_f::related_common);
        if (tc && sc && tc != sc) {
          spc_report(msg::K4089_EQUIVALENCE_OBJECT_HAS_ALREADY, name_node, text_of(name_node));
          return;
        }
        merge_equiv_sets(s, x, object, &point, name_node);
        return;
      }
      int error = 0;
      int32_t off = equiv_object_offset(x, object, &error, name_node);
      if (error) return;
      propagate_equiv_attributes(x, s);
      // With 4-byte elements, the set (A(3), B) has its point at 8, with A at 0 and B at 8.
      // Written as (B, A(3)), the point is 0, B is at 0 and A at -8, which makes the minimum -8.
      if (sym_word(s, equiv_f::count) == 0) point = off;
      // The cell has to be read before the offset is written, as both use the same word. An object
      // whose word does not hold a list cell for itself is left out.
      EntityId c = sym_ent(x, var_f::equiv_offset);
      if (c.v <= 0 || entity_kind(c) != LIST_KIND || sym_ent(c, list_f::symbol_reference) != x) return;
      sym_word(x, var_f::equiv_offset) = point - off;
      // From here on x counts as placed, so its next mention takes the path for the same set or
      // for a merge.
      set_sym_ent(x, var_f::related_equiv, s);
      set_sym_ent(c, list_f::next, sym_ent(s, equiv_f::item_list));
      set_sym_ent(s, equiv_f::item_list, c);
      sym_word(s, equiv_f::count) += 1;
      lower_minimum(s, sym_word(x, var_f::equiv_offset));
      if (eattrs(s) & VOLATILE_EQUIV) add_sym_bits(x, var_f::variable_attrs, VOLATILE_OBJECT);
    });
  });
}

// Shifts each set so that its lowest member starts at 0, and sets its size to the furthest end of
// any member. With a minimum of -8, a 40-byte A at -8 moves to 0 and a 4-byte B at 0 moves to 8;
// the ends are 40 and 12, so the size is 40.
void normalize_equiv_sets(EntityId head) {
  for (EntityId l = head; l; l = sym_ent(l, list_f::next)) {
    EntityId s = sym_ent(l, list_f::symbol_reference);
    if (!s) continue;
    if (sym_word(s, equiv_f::count) != 0) {
      int32_t minimum = sym_word(s, equiv_f::minimum_offset);
      uint32_t size = 0;
      for (EntityId c = sym_ent(s, equiv_f::item_list); c; c = sym_ent(c, list_f::next)) {
        EntityId m = sym_ent(c, list_f::symbol_reference);
        sym_word(m, var_f::equiv_offset) -= minimum;
        uint32_t end = static_cast<uint32_t>(sym_word(m, var_f::equiv_offset)) + static_cast<uint32_t>(storage_size(m));
        size = std::max(size, end);
      }
      sym_word(s, equiv_f::size) = static_cast<int32_t>(size);
    }
    // With the minimum back at 0, another run would leave the offsets as they are.
    sym_word(s, equiv_f::minimum_offset) = 0;
  }
}

// Tells whether placing m at running contradicts a member of the same set already laid out in the
// block. Their distance must be equal in both: if e is at 0 in each, and m would be at 4 in the
// block but is at 8 in the set, that is a conflict.
int common_equiv_conflict(EntityId m, EntityId block, int32_t running) {
  EntityId set = sym_ent(m, var_f::related_equiv);
  for (EntityId c = sym_ent(block, common_f::object_list); c; c = sym_ent(c, list_f::next)) {
    EntityId e = sym_ent(c, list_f::symbol_reference);
    // The walk must end at m, because the cells after it still hold name nodes instead of
    // entities.
    if (e == m) break;
    if (!e || sym_ent(e, var_f::related_equiv) != set) continue;
    if (running - sym_word(e, var_f::offset) != sym_word(m, var_f::equiv_offset) - sym_word(e, var_f::equiv_offset))
      return 1;
  }
  return 0;
}

// Gives each member of each block its offset, pulling in the equivalence sets that members belong
// to. On entry the cells hold name nodes; each is replaced by its entity, or by 0 when the member
// is refused, so the lists can be laid out only once.
void layout_scope_commons(EntityId head) {
  for (EntityId l = head; l; l = sym_ent(l, list_f::next)) {
    EntityId block = sym_ent(l, list_f::symbol_reference);
    if (!block) continue;
    sym_word(block, common_f::size) = 0;
    int32_t running = 0;
    for (EntityId c = sym_ent(block, common_f::object_list); c; c = sym_ent(c, list_f::next)) {
      int32_t name_node = sym_word(c, list_f::symbol_reference);
      EntityId m(name_node > 0 ? symref(name_node) : 0);
      set_sym_ent(c, list_f::symbol_reference, m);
      if (!m) continue;
      if (sym_bits(block, common_f::common_attrs) & VOLATILE_COMMON) {
        add_sym_bits(m, var_f::variable_attrs, VOLATILE_OBJECT);
      } else if (vattrs(m) & VOLATILE_OBJECT) {
        // The first volatile member makes the block volatile. Members before it are marked here,
        // and those after it take the branch above.
        add_sym_bits(block, common_f::common_attrs, VOLATILE_COMMON);
        for (EntityId p = sym_ent(block, common_f::object_list); p != c; p = sym_ent(p, list_f::next))
          if (EntityId before = sym_ent(p, list_f::symbol_reference))
            add_sym_bits(before, var_f::variable_attrs, VOLATILE_OBJECT);
      }
      int32_t size = storage_size(m);
      if (EntityId q = sym_ent(m, var_f::related_equiv)) {
        int32_t m_offset = sym_word(m, var_f::equiv_offset);
        // The set's start would fall before the block's. With m at 8 in its set and a running
        // position of 4, the set would begin at -4. The refused member takes no space, since
        // running is not advanced.
        if (static_cast<uint32_t>(running) < static_cast<uint32_t>(m_offset)) {
          spc_report(msg::K4100_THROUGH_EQUIVALENCE_EXTENDS, name_node, text_of(name_node));
          sym_word(c, list_f::symbol_reference) = 0;
          continue;
        }
        if (common_equiv_conflict(m, block, running)) {
          spc_report(msg::K4099_THROUGH_EQUIVALENCE_THE_MEMORY, name_node, text_of(name_node));
          sym_word(c, list_f::symbol_reference) = 0;
          continue;
        }
        set_sym_ent(q, equiv_f::related_common, block);
        // Every member of the set joins the block, including those no COMMON statement names. With
        // running at 12 and m at 8 in the set, a member at 0 lands at 4.
        for (EntityId v = sym_ent(q, equiv_f::item_list); v; v = sym_ent(v, list_f::next)) {
          EntityId member = sym_ent(v, list_f::symbol_reference);
          set_sym_ent(member, var_f::related_common, block);
          sym_word(member, var_f::offset) = running + sym_word(member, var_f::equiv_offset) - m_offset;
        }
        // The set takes the storage from R - M's place in it to its end.
        sym_word(block, common_f::size) =
            std::max(sym_word(block, common_f::size), running - m_offset + sym_word(q, equiv_f::size));
      } else {
        sym_word(m, var_f::offset) = running;
        sym_word(block, common_f::size) = std::max(sym_word(block, common_f::size), running + size);
      }
      // The position moves on by m's own size, not the set's, so the next member directly follows
      // m and may overlap other members of the set. The block's size is therefore kept apart as a
      // maximum.
      running += size;
    }
  }
}
