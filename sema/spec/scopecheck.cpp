// What runs once a scoping unit's declarations are all known: the module
// default accessibility, the module entity checks, the end-of-scope
// declaration checks with implicit SAVE and the completion of array
// layouts and constant array values, names used in specification
// expressions and never declared, and the names of statement-function
// bodies.
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

using namespace spc_ast;

// The build stops if one of these field positions moves, so a change in the symbol layout cannot
// go unnoticed here.
static_assert(var_f::int_pointer == 18 && var_f::constant_value == 19 && var_f::aux_word == 23 &&
              var_f::spec_expr_refs == 25 && unit_f::flags == 15);

namespace {

bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

uint32_t vattrs(EntityId v) { return sym_bits(v, var_f::variable_attrs); }

// A SAVE that covers the whole scope comes either from the compiler option or from the GLOBAL_SAVE
// flag that spc_setup_scope puts on the scope. With a zero scope the option alone decides.
bool global_save(EntityId scope) { return file_options.save.value != 0 || (scope && (entity_attrs(scope) & GLOBAL_SAVE)); }

// The order of the steps matters. Conflicting attributes are cleared before the implicit SAVE is
// worked out, and the size is forced to zero after the layout has been computed, so that the
// layout cannot overwrite it.
void check_variable_at_end(EntityId v, EntityId scope) {
  const char* name = entity_name_text(v);
  if (sym_word(v, var_f::int_pointer) && sym_word(v, var_f::type_kind) == 0x501 &&
      sym_word(v, var_f::constant_length) == 0)
    log_message(msg::K4455_POINTEE_MUST_NOT_HAVE_ZERO, NO_POS, NO_POS, name);
  // A conflicting attribute is reported and then cleared, so the variable goes on as a plain
  // automatic object. One with both SAVE and STATIC gets two messages and keeps neither bit.
  if (vattrs(v) & AUTOMATIC_OBJECT) {
    struct {
      uint32_t bit;
      const char* text;
    } conflicts[] = {{AUTOMATIC_CLASS, "AUTOMATIC"}, {SAVE_OBJECT, "SAVE"}, {STATIC_CLASS, "STATIC"}};
    for (auto& c : conflicts)
      if (vattrs(v) & c.bit) {
        log_message(msg::K4420_THE_ATTRIBUTE_MUST_NOT_BE, NO_POS, NO_POS, c.text, name);
        clear_sym_bits(v, var_f::variable_attrs, c.bit);
      }
    if (vattrs(v) & IN_NAMELIST) {
      log_message(msg::K4421_AUTOMATIC_OBJECT_MUST_NOT_BE, NO_POS, NO_POS, name);
      clear_sym_bits(v, var_f::variable_attrs, IN_NAMELIST);
    }
  }
  // A result of assumed length takes the length its caller declares, which
  // a pointer or an array result cannot: such a function is not translated.
  if ((vattrs(v) & RESULT_OBJECT) && (vattrs(v) & ASSUMED_SIZE_STRING) &&
      ((vattrs(v) & POINTER_OBJECT) || sym_half(v, var_f::rank) > 0)) {
    log_message(msg::K5016_THE_ASTERISK_CHARACTER_LENGTH, NO_POS, NO_POS);
    refuse_unit();
  }
  // Assumed shape wins when both bits are set. Clearing the other one here also stops the last
  // step of this function from zeroing the size on its account.
  if ((vattrs(v) & DEFERRED_SHAPE_ARRAY) && (vattrs(v) & ASSUMED_SHAPE_ARRAY))
    clear_sym_bits(v, var_f::variable_attrs, DEFERRED_SHAPE_ARRAY);
  // The blanket SAVE passes over variables that cannot take it: results, dummies, automatic ones
  // and pointees. Members of a common block are left out too, because check_scope_declarations
  // marks the block itself.
  if (global_save(scope) && !sym_word(v, var_f::related_common) && v.v >= 0 && !is_pointee(v) &&
      !(vattrs(v) & (RESULT_OBJECT | IS_DUMMY | AUTOMATIC_OBJECT | AUTOMATIC_CLASS)))
    add_sym_bits(v, var_f::variable_attrs, SAVE_OBJECT);
  // In Fortran an initial value in a declaration implies SAVE, so this holds without any SAVE
  // statement or option.
  if (vattrs(v) & (INITIALIZED | PARTIALLY_INITIALIZED)) add_sym_bits(v, var_f::variable_attrs, SAVE_OBJECT);
  EntityId lit = sym_ent(v, var_f::constant_value);
  // A literal whose size differs from that of the array stands for a value to be repeated over the
  // elements. One that already fills the array is kept as it is.
  if ((vattrs(v) & INITIALIZED) && sym_half(v, var_f::rank) > 0 && lit &&
      sym_word(lit, lit_f::size) != sym_word(v, var_f::size))
    replicate_constant_value(v);
  // Until this runs, the size word holds the size of one element. The flag must be cleared
  // afterwards, since a second run would multiply the total again: 10 elements of 4 bytes would go
  // from 40 to 400.
  if (aux_attrs(v) & MULTIPLIER_UNKNOWN) {
    compute_array_layout(v);
    set_aux_attrs(v, aux_attrs(v) & ~MULTIPLIER_UNKNOWN);
  }
  // The extents of these arrays are not known from the declaration, so no static size may remain.
  if (vattrs(v) & (DEFERRED_SHAPE_ARRAY | ALLOCATABLE_ARRAY)) sym_word(v, var_f::size) = 0;
}

}  // namespace

// Two jobs share one walk over the scope. Giving the default accessibility happens in modules
// only, while the offsets and sizes of common blocks are worked out in whatever scope is current.
void spc_module_accessibility() {
  EntityId scope = current_scope();
  if (!scope) return;
  bool module = entity_kind(scope) == MODULE_KIND;
  bool default_public = module && (sym_bits(scope, unit_f::flags) & DEFAULT_PUBLIC);
  for (EntityId e = sym_ent(scope, scope_f::scope_head); e; e = entity_next_in_scope(e)) {
    int k = entity_kind(e);
    if (module) {
      switch (k) {
        case SUBROUTINE_KIND:
        case FUNCTION_KIND:
        case DERIVED_TYPE_KIND:
        case ENTRY_KIND:
        case VARIABLE_KIND:
        case GENERIC_OP_KIND:
        case GENERIC_ASSIGNMENT_KIND:
        case GENERIC_PROCEDURE_KIND:
        case GENERIC_INTRINSIC_KIND:
        case NAMELIST_KIND:
        case USE_KIND:
          // An accessibility that is already set, either way, takes precedence over the module
          // default.
          if (entity_attrs(e) & (PUBLIC_ENTITY | PRIVATE_ENTITY)) break;
          if (default_public) {
            add_entity_attrs(e, PUBLIC_ENTITY);
          } else {
            add_entity_attrs(e, PRIVATE_ENTITY);
            if (e.v < 0) add_entity_attrs(e, ORIGINALLY_PUBLIC);
          }
          break;
        default: break;
      }
    }
    if (k == COMMON_KIND) {
      // Member cells still name their NAME nodes until the storage layout.
      int32_t running = 0;
      // Members are laid end to end without padding: sizes 4, 8 and 4 give offsets 0, 4 and 12 and
      // a block size of 16. An empty block gets size 0.
      for (EntityId c = sym_ent(e, common_f::object_list); c; c = sym_ent(c, list_f::next)) {
        EntityId v(symref(sym_word(c, list_f::symbol_reference)));
        if (!v) continue;
        sym_word(v, var_f::offset) = running;
        running += sym_word(v, var_f::size);
      }
      sym_word(e, common_f::size) = running;
    }
  }
}

// The test for public variables relies on accessibility bits being in place, and
// spc_module_accessibility supplies them for names without an explicit one. It must therefore run
// before this check.
void check_module_entities(int32_t unit) {
  EntityId module(cell(unit, AF_unit_ast_symref));
  if (!module) return;
  int32_t stmt = cell(unit, AF_unit_ast_unit_stmt);
  for (EntityId e = sym_ent(module, scope_f::scope_head); e; e = entity_next_in_scope(e)) {
    int k = entity_kind(e);
    int message = 0;
    // A public variable of a private derived type would hand users of the module a type they
    // cannot name.
    if (k == VARIABLE_KIND && (entity_attrs(e) & PUBLIC_ENTITY)) {
      EntityId t = sym_ent(e, var_f::type);
      if (t && entity_kind(t) == DERIVED_TYPE_KIND && (entity_attrs(t) & PRIVATE_ENTITY)) message = 4050;
    } else if (k == EXTERNAL_KIND) {
      message = 4106;
    }
    if (!message) continue;
    set_semantic_stmt_position(stmt);
    spc_report(message, stmt, entity_name_text(e));
    // After the message the entity is made private, so it is not offered outside the module.
    clear_entity_attrs(e, PUBLIC_ENTITY);
    add_entity_attrs(e, PRIVATE_ENTITY);
  }
}

void check_scope_declarations() {
  EntityId scope = current_scope();
  if (!scope) return;
  for (EntityId e = sym_ent(scope, scope_f::scope_head); e; e = entity_next_in_scope(e)) {
    switch (entity_kind(e)) {
      case VARIABLE_KIND: check_variable_at_end(e, scope); break;
      case COMMON_KIND:
        if (global_save(scope)) add_sym_bits(e, common_f::common_attrs, SAVED_COMMON);
        break;
      case DERIVED_TYPE_KIND:
        // A pointer component may name its own type or one defined further down, so the size of
        // that type is fetched at the end of the scope, when the definitions are complete. Array
        // pointers are left alone.
        if (!(sym_bits(e, dtype_f::type_attrs) & CONTAINS_POINTER)) break;
        for (EntityId c = sym_ent(e, dtype_f::component_list); c; c = sym_ent(c, list_f::next)) {
          EntityId v = sym_ent(c, list_f::symbol_reference);
          EntityId t = v ? sym_ent(v, var_f::type) : NO_ENTITY;
          if (t && (vattrs(v) & POINTER_OBJECT) && !(vattrs(v) & DEFERRED_SHAPE_ARRAY))
            sym_word(v, var_f::size) = sym_word(t, dtype_f::size);
        }
        break;
      default: break;
    }
  }
}

// Fills the array with copies of its present literal: a 4-byte value for a 40-byte array is copied
// ten times. The caller must make sure that a literal exists and that the size of the variable is
// the total, not that of one element.
void replicate_constant_value(EntityId v) {
  EntityId l = sym_ent(v, var_f::constant_value);
  int32_t size = sym_word(v, var_f::size), piece = sym_word(l, lit_f::size);
  // A zero piece would divide by zero here and never advance the loop below. A size that is no
  // multiple, such as 40 bytes from a 3-byte piece, leaves the old literal in place.
  if (piece <= 0 || size % piece != 0) return;
  ValueId to = get_value_table_space(size);
  // The table may move as it grows: read the source after reserving.
  ValueId from(sym_word(l, lit_f::value_index));
  for (int32_t at = 0; at < size; at += piece) memcpy(value_bytes(ValueId(to.v + at)), value_bytes(from), piece);
  // A new literal is made and the old one is not written to, so other references to the old one
  // still see its value and size.
  EntityId n = create_literal(0, sym_word(v, var_f::type_kind), to, size);
  set_sym_ent(n, lit_f::type, sym_ent(v, var_f::type));
  set_sym_ent(v, var_f::constant_value, n);
}

// On entry the size word holds the size of one element, on exit that of the whole array. The
// multiplier of a dimension is the distance in bytes between neighbours along it: 4-byte elements
// with extents 10 and 5 give multipliers 4 and 40 and a size of 200.
void compute_array_layout(EntityId v) {
  int32_t running = sym_word(v, var_f::size);
  for (EntityId d = sym_ent(v, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
    // Without two constant bounds the total is unknown and becomes 0. Multipliers of earlier
    // dimensions stay set, while this one and the later ones are not written.
    if ((sym_bits(d, dim_f::attrs) & (LOWER_IS_CONSTANT | UPPER_IS_CONSTANT)) != (LOWER_IS_CONSTANT | UPPER_IS_CONSTANT)) {
      running = 0;
      break;
    }
    sym_word(d, dim_f::multiplier) = running;
    // A size that does not fit in 32 bits becomes 0, as the sizes of the
    // array specifications do.
    if (mul_overflows(running, sym_word(d, dim_f::extent))) {
      running = 0;
      break;
    }
    running *= sym_word(d, dim_f::extent);
  }
  sym_word(v, var_f::size) = running;
}

void check_spec_expr_names() {
  EntityId scope = current_scope();
  if (!scope) return;
  for (EntityId e = sym_ent(scope, scope_f::scope_head); e;) {
    // The successor is read first, because the entity may be removed from the scope below.
    EntityId next = entity_next_in_scope(e);
    if (entity_kind(e) == VARIABLE_KIND && (aux_attrs(e) & INSERTED_BY_PREDICTION)) {
      const char* name = entity_name_text(e);
      // Each recorded use gets its own message. In these cells the reference word holds the place
      // of the use, not an entity.
      for (EntityId c = sym_ent(e, var_f::spec_expr_refs); c; c = sym_ent(c, list_f::next))
        spc_report(msg::K6531_MUST_NOT_BE_USED_IN, sym_word(c, list_f::symbol_reference), name);
      // The entity is removed only if its name still leads to it, so another entity now holding
      // that name is not lost.
      if (lookup_entity_in_current_scope(entity_name(e)) == e) trash_entity_in_current_scope(entity_name(e), e);
    }
    e = next;
  }
}

namespace {
// The names of a statement-function body, in the places where a name can
// be a variable of the scope: on_name(node) for each.
template <class F>
void walk_body_names(int32_t node, F& on_name) {
  switch (node_kind(node)) {
    case AST_NAME: on_name(node); return;
    case AST_SUBSCRIPTED_REF: {
      EntityId a = lookup_entity(spc_name_id(cell(node, AF_subscripted_ref_ast_name)));
      if (a && entity_kind(a) == VARIABLE_KIND && sym_half(a, var_f::rank) > 0)
        for_each_element_word(cell(node, AF_subscripted_ref_ast_section_subscript_list), [&](int32_t n) { walk_body_names(n, on_name); });
      return;
    }
    case AST_PARENTHESIZED_EXPR: walk_body_names(cell(node, AF_parenthesized_expr_ast_expr), on_name); return;
    case AST_UNARY_OP: walk_body_names(cell(node, AF_operation_ast_left_expr), on_name); return;
    case AST_BINARY_OP:
      walk_body_names(cell(node, AF_operation_ast_left_expr), on_name);
      walk_body_names(cell(node, AF_operation_ast_right_expr), on_name);
      return;
    case AST_SUBSTRING:
      walk_body_names(cell(node, AF_substring_ast_parent_string), on_name);
      walk_body_names(cell(node, AF_substring_ast_substring_pair), on_name);
      return;
    case AST_DATA_REF:
      walk_body_names(cell(node, AF_data_ref_ast_reference), on_name);
      walk_body_names(cell(node, AF_data_ref_ast_part_ref), on_name);
      return;
    case AST_COMPLEX_LITERAL:
      walk_body_names(cell(node, AF_complex_literal_ast_real_part), on_name);
      walk_body_names(cell(node, AF_complex_literal_ast_imag_part), on_name);
      return;
    case AST_SUBSCRIPT_TRIPLET:
      walk_body_names(cell(node, AF_subscript_triplet_ast_lbound_expr), on_name);
      walk_body_names(cell(node, AF_subscript_triplet_ast_ubound_expr), on_name);
      walk_body_names(cell(node, AF_subscript_triplet_ast_stride_expr), on_name);
      return;
    case AST_ARRAY_CONSTRUCTOR:
      for_each_element_word(cell(node, AF_array_constructor_ast_object_or_value_list), [&](int32_t n) { walk_body_names(n, on_name); });
      return;
    case AST_IMPLIED_DO:
      walk_body_names(cell(node, AF_implied_do_ast_name), on_name);
      for_each_element_word(cell(node, AF_implied_do_ast_object_or_value_list), [&](int32_t n) { walk_body_names(n, on_name); });
      walk_body_names(cell(node, AF_implied_do_ast_start_expr), on_name);
      walk_body_names(cell(node, AF_implied_do_ast_end_expr), on_name);
      walk_body_names(cell(node, AF_implied_do_ast_step_expr), on_name);
      return;
    case AST_KEYWORD: walk_body_names(cell(node, AF_keyword_arg_spec_ast_actual_arg), on_name); return;
    case AST_VAL_ARG:
    case AST_REF_ARG: walk_body_names(cell(node, AF_qualified_arg_spec_ast_expr), on_name); return;
    default: return;
  }
}
}  // namespace

// First of two passes over a body: names that a lookup does not find become variables without a
// type. In X * X the first X creates the variable and the second finds it, so the cross reference
// is also written once.
void stmt_func_body_names(int32_t node) {
  auto create = [](int32_t node) {
    int32_t name = spc_name_id(node);
    if (lookup_entity(name)) return;
    EntityId v = create_variable(name, name);
    if (!v) return;
    add_entity_attrs(v, IMPLICITLY_TYPED);
    // The IMPLICIT statements are applied after the statement functions
    // are first seen: the variable stays untyped until then
    // (type_stmt_func_body_names).
    sym_word(v, var_f::type_kind) = 0;
    sym_word(v, var_f::size) = 0;
    add_entity_attrs(v, NOT_DEFINED_YET);
    if (xref_on()) {
      xref_reference(node, 1, v.v);
      xref_reference(node, 3, v.v);
    }
    return;
  };
  walk_body_names(node, create);
}

// Second pass, to be run once the IMPLICIT statements have been applied. A type kind of 0 marks a
// variable still waiting for its type, so variables that already have one are left alone.
void type_stmt_func_body_names(int32_t node) {
  auto type = [](int32_t node) {
    EntityId v = lookup_entity(spc_name_id(node));
    if (!v || entity_kind(v) != VARIABLE_KIND || sym_word(v, var_f::type_kind) != 0) return;
    apply_implicit_type(v);
    clear_entity_attrs(v, NOT_DEFINED_YET);
  };
  walk_body_names(node, type);
}
