// Variables, function results and statement entities.
#include "diag/msglog.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace {
// The record sizes handed to the inserts below. The var_f and proc_f words written here have to
// fit inside them, up to proc_f::last, the highest word init_function clears.
constexpr int32_t VARIABLE_BYTES = 104;
constexpr int32_t PROCEDURE_BYTES = 112;
}  // namespace

// Enters the variable under binding_name, then stores record_name as its name, so lookup name and
// shown name may differ. A refused insert gives NO_ENTITY before anything is written.
EntityId create_variable(int32_t record_name, int32_t binding_name) {
  EntityId v = insert_entity(binding_name, VARIABLE_KIND, VARIABLE_BYTES);
  if (!v) return NO_ENTITY;
  sym_word(v, hdr_f::name) = record_name;
  apply_implicit_type(v);
  // Under a scope-wide SAVE the variable is saved from the start; AUTOMATIC_CLASS is taken off so
  // that it does not carry both classes.
  if (symtab.current_scope && (entity_attrs(symtab.current_scope) & GLOBAL_SAVE)) {
    add_sym_bits(v, var_f::variable_attrs, SAVE_OBJECT);
    clear_sym_bits(v, var_f::variable_attrs, AUTOMATIC_CLASS);
  }
  return v;
}

// Turns f into a function whose result is v and links the two both ways. An EXTERNAL_KIND record
// is accepted and changes kind; any other kind but FUNCTION_KIND is fatal. Returns v, not f.
EntityId init_function(EntityId f, EntityId v) {
  int kind = entity_kind(f);
  if (kind != FUNCTION_KIND && kind != EXTERNAL_KIND) fatal_error("init_function: wrong kind of node");
  set_entity_kind(f, FUNCTION_KIND);
  if (entity_name(f) == 0) sym_word(f, hdr_f::name) = entity_name(v);
  // Must run before the links below are set. Words 0 to 4 keep their contents. Attributes of f
  // belong after this call, or they are wiped here.
  for (int k = 5; k <= proc_f::last; ++k) sym_word(f, k) = 0;
  set_sym_ent(f, proc_f::result, v);
  set_sym_ent(v, var_f::function, f);
  add_sym_bits(v, var_f::variable_attrs, RESULT_OBJECT);
  return v;
}

EntityId create_function_entity(int32_t name, EntityId v) {
  EntityId f = insert_entity(name, FUNCTION_KIND, PROCEDURE_BYTES);
  if (!f) return NO_ENTITY;
  init_function(f, v);
  return f;
}

// The name is bound to the result variable; the function goes in under name 0 and takes its name
// from v in init_function. The caller gets the variable.
EntityId create_implicit_function(int32_t name) {
  EntityId v = create_variable(name, name);
  if (!v) return NO_ENTITY;
  EntityId f = insert_entity(0, FUNCTION_KIND, PROCEDURE_BYTES);
  init_function(f, v);
  sym_word(f, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE);
  return v;
}

// Gives v, or a new variable when v is 0, the type of s. Without a usable source the type comes
// from the implicit rules for the name. Rank and dimensions are not copied.
EntityId create_typed_variable(EntityId v, EntityId s, int32_t name) {
  if (!v) v = insert_entity_nocheck(name, VARIABLE_KIND, VARIABLE_BYTES);
  EntityId src;
  if (s) {
    switch (entity_kind(s)) {
      case ENTRY_KIND: src = sym_ent(s, proc_f::result); break;
      case DUMMY_VARIABLE_KIND: src = sym_ent(s, dummy_f::dummy_arg); break;
      case DUMMY_FUNCTION_KIND:
        src = sym_ent(s, dummy_f::dummy_arg);
        if (src && entity_kind(src) == FUNCTION_KIND) src = sym_ent(src, proc_f::result);
        break;
      case FUNCTION_KIND: src = sym_ent(s, proc_f::result); break;
      case VARIABLE_KIND: src = s; break;
      default: break;
    }
    // A dummy argument or result that is not a variable has no type words to copy, so the implicit
    // branch takes over.
    if (src && entity_kind(src) != VARIABLE_KIND) src = NO_ENTITY;
  }
  if (src) {
    sym_word(v, var_f::size) = sym_word(src, var_f::size);
    sym_word(v, var_f::type) = sym_word(src, var_f::type);
    sym_word(v, var_f::type_kind) = sym_word(src, var_f::type_kind);
    sym_word(v, var_f::constant_length) = sym_word(src, var_f::constant_length);
    add_sym_bits(v, var_f::variable_attrs, sym_bits(src, var_f::variable_attrs) & (IS_PROMOTED | IS_PADDED));
  } else {
    EntityId t = implicit_type_of(name_id_text(name));
    if (t && entity_kind(t) == INTRINSIC_TYPE_KIND) {
      // The default kinds, as apply_implicit_type gives them.
      int32_t tk = sym_word(t, itype_f::type_kind);
      // With default_integer_kind 8, an implicit INTEGER(4) becomes INTEGER(8); the size is
      // computed afterwards from the adjusted kind.
      if (kind_of(tk) == 4 && type_of(tk) == TYPE_INTEGER) tk = make_type_kind(TYPE_INTEGER, default_integer_kind);
      if (kind_of(tk) == 4 && (type_of(tk) == TYPE_REAL || type_of(tk) == TYPE_COMPLEX))
        tk = make_type_kind(type_of(tk), default_real_kind);
      sym_word(v, var_f::type_kind) = tk;
      sym_word(v, var_f::size) = element_size(tk);
      sym_word(v, var_f::type) = 0;
    } else if (t) {
      sym_word(v, var_f::type_kind) = DERIVED_TYPE_CODE;
      sym_word(v, var_f::size) = sym_word(t, dtype_f::size);
      set_sym_ent(v, var_f::type, t);
    }
    // Set even when no implicit type was found. is_data_object relies on this bit to tell implicit
    // from explicit typing.
    add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
  }
  return v;
}

// The lookup must come before v becomes the innermost entity, otherwise v would be typed from
// itself. The former innermost entity is saved as shadowed first for the same reason.
void redeclare_host_variable(EntityId v) {
  int32_t name = entity_name(v);
  create_typed_variable(v, lookup_entity(name), name);
  set_sym_ent(v, hdr_f::shadowed, innermost_entity(name));
  set_innermost_entity(name, v);
}

EntityId create_statement_entity(int32_t name) {
  EntityId e = lookup_entity(name);
  if (e) {
    EntityId r = e;
    if (entity_kind(e) == DUMMY_VARIABLE_KIND) r = sym_ent(e, dummy_f::dummy_arg);
    else if (entity_kind(e) == FUNCTION_KIND) r = sym_ent(e, proc_f::result);
    // An existing name is acceptable only if it leads to a scalar variable that is not already a
    // statement entity. An unknown name skips this test and is typed implicitly.
    if (!r || entity_kind(r) != VARIABLE_KIND || sym_half(r, var_f::rank) != 0 ||
        (sym_bits(r, var_f::variable_attrs) & IS_STMT_ENTITY))
      return NO_ENTITY;
  }
  EntityId v = create_typed_variable(NO_ENTITY, e, name);
  add_sym_bits(v, var_f::variable_attrs, IS_STMT_ENTITY);
  return v;
}

namespace {
constexpr uint32_t DATA_OBJECT_BITS = SAVE_OBJECT | POINTER_OBJECT | TARGET_OBJECT | ALLOCATABLE_ARRAY |
                                      VOLATILE_OBJECT | AUTOMATIC_CLASS | STATIC_CLASS | IS_CONSTANT;
}  // namespace

// The broadest of the three tests: an explicit type alone is enough, since the IMPLICIT_OBJECT bit
// is then missing.
bool is_data_object(EntityId v) {
  uint32_t a = sym_bits(v, var_f::variable_attrs);
  return (a & DATA_OBJECT_BITS) || sym_half(v, var_f::rank) != 0 || (a & RESULT_OBJECT) ||
         !(a & IMPLICIT_OBJECT) || sym_word(v, var_f::related_common) != 0 || (a & PARTIALLY_INITIALIZED) ||
         (a & IS_STMT_ENTITY);
}

// Narrower: SAVE, POINTER, a rank or being a function result does not count here, while
// MUST_BE_VARIABLE does.
bool is_known_variable(EntityId v) {
  uint32_t a = sym_bits(v, var_f::variable_attrs);
  constexpr uint32_t bits = TARGET_OBJECT | ALLOCATABLE_ARRAY | VOLATILE_OBJECT | AUTOMATIC_CLASS | STATIC_CLASS |
                            IS_CONSTANT | PARTIALLY_INITIALIZED | INITIALIZED | IS_STMT_ENTITY;
  return (entity_attrs(v) & MUST_BE_VARIABLE) || (a & bits) || sym_word(v, var_f::related_common) != 0;
}

// Unlike is_data_object, ignores a mere explicit type and the result of an intrinsic, but accepts
// INITIALIZED.
bool is_declared_object(EntityId v) {
  uint32_t a = sym_bits(v, var_f::variable_attrs);
  constexpr uint32_t bits = DATA_OBJECT_BITS | INITIALIZED | PARTIALLY_INITIALIZED | IS_STMT_ENTITY;
  return (a & bits) || sym_half(v, var_f::rank) != 0 || ((a & RESULT_OBJECT) && !(a & INTRINSIC_VARIABLE)) ||
         sym_word(v, var_f::related_common) != 0;
}

