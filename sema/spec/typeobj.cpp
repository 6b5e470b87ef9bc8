// Declarations of derived-type objects, TYPE(name) outside a definition,
// in both passes; pass 2 of the INTEGER POINTER statement with its pointee
// checks.
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"
#include "support/options.h"

using namespace spc_ast;

namespace {

bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

// A token of 0 or less has no place in lex_tokens, so the message goes out with NO_POS; a null
// insert becomes an empty text.
void report_at_token(int message, int32_t token, const char* insert) {
  SRC_POS p = token > 0 ? lex_tokens[token].pos : NO_POS;
  log_message(message, p, p, insert ? insert : "");
}

}  // namespace

void spc_type_stmt_pass1(int32_t stmt) {
  int32_t type_name = cell(stmt, AF_type_stmt_ast_name);
  EntityId t = lookup_entity(spc_name_id(type_name));
  // A name that spc_usable_entity refuses gets no second message from the kind test below.
  bool error = !spc_usable_entity(t, type_name);
  if (!error && (!t || entity_kind(t) != DERIVED_TYPE_KIND)) {
    spc_report(msg::K4006_THE_TYPE_MUST_BE_EITHER, type_name);
    error = true;
  }
  int32_t attrs = cell(stmt, AF_type_stmt_ast_attr_spec_list);
  for_each_element_word(cell(stmt, AF_type_stmt_ast_entity_decl_list), [&](int32_t decl) {
    if (int32_t length = cell(decl, AF_entity_decl_ast_length_selector))
      spc_report(msg::K4010_LENGTH_SPECIFIER_IS_NOT, length);
    int32_t name_node = cell(decl, AF_entity_decl_ast_name);
    int32_t name = spc_name_id(name_node);
    EntityId found = lookup_entity_in_current_scope(name);
    EntityId v;
    if (!found) {
      // found is the entity under the name and v the variable that gets the type. They differ only
      // for a dummy, whose variable hangs from dummy_arg.
      found = v = insert_entity(name, VARIABLE_KIND, VARIABLE_BYTES);
    } else if (entity_kind(found) == DUMMY_VARIABLE_KIND && sym_ent(found, dummy_f::dummy_arg) &&
               entity_kind(sym_ent(found, dummy_f::dummy_arg)) == VARIABLE_KIND &&
               (sym_bits(sym_ent(found, dummy_f::dummy_arg), var_f::variable_attrs) & IMPLICIT_OBJECT)) {
      v = sym_ent(found, dummy_f::dummy_arg);
    } else if (entity_kind(found) == VARIABLE_KIND && (sym_bits(found, var_f::variable_attrs) & IMPLICIT_OBJECT)) {
      v = found;
    } else {
      spc_report(msg::NAME_ALREADY_DECLARED, name_node);
      // The cleared symref makes pass 2 skip this entity.
      set_symref(name_node, 0);
      return;
    }
    clear_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
    clear_entity_attrs(v, NOT_DEFINED_YET);
    // A bad type name does not end the statement: each entity is still declared, with
    // ERROR_TYPE_CODE, by which later checks such as unusable_name recognize it.
    if (error) {
      sym_word(v, var_f::type_kind) = ERROR_TYPE_CODE;
    } else {
      set_sym_ent(v, var_f::type, t);
      sym_word(v, var_f::type_kind) = DERIVED_TYPE_CODE;
      // This size is provisional; pass 2 copies it again from the type, whose size word may have
      // been filled in the meantime.
      sym_word(v, var_f::size) = sym_word(t, dtype_f::size);
    }
    // The name's own entity is stored, not a dummy's inner variable; pass 2 makes that step again.
    set_symref(name_node, found.v);
    if (!error && (sym_bits(t, dtype_f::type_attrs) & VOLATILE_DTYPE))
      add_sym_bits(v, var_f::variable_attrs, VOLATILE_OBJECT);
    // The object's own bounds are entered before the statement's attributes, as in the intrinsic
    // type statements.
    if (int32_t spec = cell(decl, AF_entity_decl_ast_array_spec)) give_dimension(v, spec, name_token(name_node));
    if (list_count(attrs)) spc_attr_specs(decl, attrs);
  });
}

void spc_type_stmt_pass2(int32_t stmt) {
  int32_t type_name = cell(stmt, AF_type_stmt_ast_name);
  // The lookup serves the cross-reference only; the type of each object is read below from the
  // object itself.
  EntityId t = lookup_entity(spc_name_id(type_name));
  if (t && xref_on()) xref_reference(type_name, 3, t.v);
  int32_t attrs = cell(stmt, AF_type_stmt_ast_attr_spec_list);
  for_each_element_word(cell(stmt, AF_type_stmt_ast_entity_decl_list), [&](int32_t decl) {
    int32_t name_node = cell(decl, AF_entity_decl_ast_name);
    EntityId v(symref(name_node));
    if (!v) return;
    if (entity_kind(v) == DUMMY_VARIABLE_KIND) v = sym_ent(v, dummy_f::dummy_arg);
    if (!v || entity_kind(v) != VARIABLE_KIND) return;
    bool error = sym_word(v, var_f::type_kind) == ERROR_TYPE_CODE;
    EntityId vt = sym_ent(v, var_f::type);
    if (!error && vt) sym_word(v, var_f::size) = sym_word(vt, dtype_f::size);
    if (xref_on()) xref_reference(name_node, 1, v.v);
    // Bounds, then attributes, then the initial value: the attribute pass applies DIMENSION only
    // where the entity has no bounds, and it gives a PARAMETER its value.
    if (int32_t spec = cell(decl, AF_entity_decl_ast_array_spec)) apply_array_spec(v, spec, name_token(name_node));
    if (list_count(attrs)) spc_attr_specs_pass2(decl, attrs);
    int32_t init = cell(decl, AF_entity_decl_ast_expr);
    // An object that became a named constant took this expression as its value in
    // spc_attr_specs_pass2, so it must not be initialized a second time.
    if (init && !(sym_bits(v, var_f::variable_attrs) & IS_CONSTANT)) {
      check_initialization(v, init, name_token(name_node));
      if (xref_on()) xref_reference(name_node, 4, v.v);
    } else if (list_count(cell(decl, AF_entity_decl_ast_data_stmt_value_list))) {
      entity_decl_data_stmt(decl);
    }
    // In a module, a public object of a private type is reported and then made private, so that
    // the attributes agree from here on.
    if (!error && vt && (entity_attrs(vt) & PRIVATE_ENTITY) && (entity_attrs(v) & PUBLIC_ENTITY) &&
        entity_kind(current_scope()) == MODULE_KIND) {
      spc_report(msg::K4050_VARIABLE_MUST_NOT_HAVE_THE, decl, entity_name_text(v));
      clear_entity_attrs(v, PUBLIC_ENTITY);
      add_entity_attrs(v, PRIVATE_ENTITY);
    }
    if (!error && vt && file_options.autodbl.value != 0 && (sym_bits(vt, dtype_f::type_attrs) & PROMOTED_DTYPE))
      add_sym_bits(v, var_f::variable_attrs, IS_PROMOTED);
  });
}

void spc_integer_pointer_pass2(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_integer_pointer_stmt_ast_pointer_def_list), [](int32_t def) {
    spc_pointer_def_pass2(cell(def, AF_pointer_def_ast_pointer_name), cell(def, AF_pointer_def_ast_array_or_object));
  });
}

void spc_pointer_def_pass2(int32_t pointer_name, int32_t pointee) {
  EntityId p(symref(pointer_name));
  int32_t pointee_name = cell(pointee, AF_array_or_object_ast_name);
  EntityId v(symref(pointee_name));
  if (!p || !v) return;
  // A type_kind of 0 means that no type was given. The implicit type has to be in place before the
  // bounds are applied and the pointee's type is checked.
  if (entity_kind(v) == VARIABLE_KIND && sym_word(v, var_f::type_kind) == 0) apply_pointee_implicit_type(v);
  int32_t token = name_token(pointee_name);
  if (int32_t spec = cell(pointee, AF_array_or_object_ast_array_spec)) apply_array_spec(v, spec, token);
  // A refused pointee clears the symref of the pointer's name, not its own.
  if (!check_pointee_type(v, token)) set_symref(pointer_name, 0);
}

// Returns 1 for an acceptable pointee. Only derived types are restricted: they need SEQUENCE and
// must have no pointer component. The first rule broken is reported and ends the check, so there
// is one message at most.
int check_pointee_type(EntityId v, int32_t token) {
  if (entity_kind(v) != VARIABLE_KIND) return 1;
  EntityId t = sym_ent(v, var_f::type);
  if (!t || entity_kind(t) != DERIVED_TYPE_KIND) return 1;
  const char* text = token > 0 ? lex_text + lex_tokens[token].text : "";
  if (!(sym_bits(t, dtype_f::type_attrs) & SEQUENCE_DTYPE)) {
    report_at_token(msg::K4447_POINTEE_WAS_ALREADY_DECLARED, token, text);
    return 0;
  }
  if (has_pointer_component(t)) {
    report_at_token(msg::K4448_POINTEE_WAS_ALREADY_DECLARED, token, text);
    return 0;
  }
  return 1;
}
