// Integer pointers and pointees: the INTEGER POINTER statement of pass 1,
// the implicit type of a pointee and the two predicates that the rest of
// the specification semantics keys its rules on.
#include "diag/msgnames.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semspec.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/module/modfile.h"
#include "sema/stmt/helpers.h"
#include "sema/spec/spec.h"
#include "support/interr.h"

using namespace declutil;

namespace {

// Type word, size and IMPLICITLY_SIZED are set together, because the other routines read type_kind
// alone to decide whether a variable is typed. The result is INTEGER of kind 4 with a size of 4
// bytes.
void type_as_pointer(EntityId x) {
  sym_word(x, var_f::type_kind) = make_type_kind(TYPE_INTEGER, 4);
  sym_word(x, var_f::size) = 4;
  add_sym_bits(x, var_f::variable_attrs, IMPLICITLY_SIZED);
}

}  // namespace

// The answer rests on the list of pointees, not on an attribute, so it turns to 1 only when
// spc_pointer_def links the first accepted pair. The kind is tested before the word is read, since
// var_f words have their meaning only in a variable; a null entity gives 0.
int is_integer_pointer(EntityId e) {
  return e && entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::based_list) != 0 ? 1 : 0;
}

// The back link to the pointer makes a variable a pointee. A pair that was refused never sets it,
// so its second name still answers 0 here.
int is_pointee(EntityId e) {
  return e && entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::int_pointer) != 0 ? 1 : 0;
}

void spc_integer_pointer_stmt(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_integer_pointer_stmt_ast_pointer_def_list), [](int32_t def) {
    spc_pointer_def(cell(def, AF_pointer_def_ast_pointer_name), cell(def, AF_pointer_def_ast_array_or_object), def);
  });
}

// The new variable has no type of its own yet and is marked as implicit in both object and size. A
// null result is passed on, and the caller must then undo the type it gave the pointer.
EntityId create_pointee_variable(int32_t name) {
  EntityId v = insert_entity(name, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
  if (v) add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT | IMPLICITLY_SIZED);
  return v;
}

// Handles one pair: settles the pointer, then the pointee, and links the two only when both have
// passed their checks. Each early return therefore leaves based_list and int_pointer as they were.
void spc_pointer_def(int32_t p_node, int32_t item, int32_t) {
  int32_t e_node = cell(item, AF_array_or_object_ast_name);
  // Both names are cleared first and filled in by the last two steps, so a refused pair leaves no
  // symbol reference in the tree.
  set_cell(p_node, AF_name_ast_symref, 0);
  set_cell(e_node, AF_name_ast_symref, 0);
  bool pointer_typed_here = false, pointee_made_here = false;
  TokenId p_token = name_token(p_node);
  int32_t p_name = token_name(p_token);
  EntityId x = lookup_entity_in_current_scope(p_name);
  if (!x) {
    x = insert_entity(p_name, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
    if (!x) return;
    type_as_pointer(x);
    pointer_typed_here = true;
    xref(p_node, 1, x);
  } else {
    if (is_module_entity(x)) {
      spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, p_node, entity_name_text(module_of_entity(x)));
      return;
    }
    if (!is_attr_consistent(p_name, SPEC_ATTR_INTEGER_POINTER, p_node)) return;
    // A function name stands for its result variable and a dummy entity for its argument variable.
    // Either link may be null, which is why x is tested again before its kind is read.
    if (entity_kind(x) == FUNCTION_KIND) x = sym_ent(x, proc_f::result);
    else if (entity_kind(x) == DUMMY_VARIABLE_KIND) x = sym_ent(x, dummy_f::dummy_arg);
    if (!x || !check_entity_usable(x, p_node) || entity_kind(x) != VARIABLE_KIND) {
      report_at_name(msg::K4473_INTEGER_POINTER_ALREADY, p_token, name_text_of(p_token));
      return;
    }
    if (sym_ent(x, var_f::function)) {
      report_at_name(msg::K4456_INTEGER_POINTER_WAS_ALREADY, p_token, name_text_of(p_token));
      return;
    }
    // Three cases remain for an existing variable. A type without pointees is refused, as after
    // INTEGER P. Neither type nor pointees means a first use, and the type is given here. Pointees
    // already present mean a further pair, as the second in POINTER (P,A), (P,B), and P is
    // accepted again.
    bool typed = sym_word(x, var_f::type_kind) != 0;
    bool pointer = sym_word(x, var_f::based_list) != 0;
    if (typed && !pointer) {
      report_at_name(msg::K4471_WAS_SPECIFIED_IN_A_TYPE, p_token, name_text_of(p_token));
      return;
    }
    if (!typed && !pointer) {
      type_as_pointer(x);
      pointer_typed_here = true;
    } else if (vattrs(x) & IS_DUMMY) {
      type_as_pointer(x);
    }
  }
  give_attr(p_name, SPEC_ATTR_INTEGER_POINTER);
  add_entity_attrs(x, MUST_BE_VARIABLE);

  // A refused pointee leaves no links; the pointer loses the type this pair
  // gave it.
  auto refuse = [&](EntityId pointee) {
    // Clearing the type matters for a later pair: with the type left in place and no pointee
    // linked, the same pointer would be refused as already typed.
    if (pointer_typed_here) sym_word(x, var_f::type_kind) = 0;
    if (pointee_made_here && pointee) sym_word(pointee, var_f::type_kind) = 0;
  };
  TokenId e_token = name_token(e_node);
  int32_t e_name = token_name(e_token);
  EntityId pe = lookup_entity_in_current_scope(e_name);
  if (!pe) {
    pe = create_pointee_variable(e_name);
    if (!pe) {
      refuse(NO_ENTITY);
      return;
    }
    pointee_made_here = true;
  } else if (is_module_entity(pe)) {
    spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, e_node, entity_name_text(module_of_entity(pe)));
    refuse(NO_ENTITY);
    return;
  } else if (!check_entity_usable(pe, e_node)) {
    report_at_name(msg::K4553_NAME_ALREADY_DECLARED_AND, e_token);
    refuse(NO_ENTITY);
    return;
  }
  xref(e_node, 1, pe);
  // From here on the pointee exists, so it is handed to refuse, which clears its type only if this
  // pair created it.
  if (!is_attr_consistent(e_name, SPEC_ATTR_BASED, e_node) || !check_pointee_entity(pe, e_token)) {
    refuse(pe);
    return;
  }
  int32_t spec = cell(item, AF_array_or_object_ast_array_spec);
  if (spec) give_dimension(pe, spec, e_token);
  give_attr(e_name, SPEC_ATTR_BASED);
  add_entity_attrs(pe, MUST_BE_VARIABLE);
  // The pointee gets one link back to its pointer, while the pointer collects its pointees in a
  // list. New cells go in at the head, so (P,A), (P,B) leaves the order B, A. These links are what
  // the two predicates test.
  set_sym_ent(pe, var_f::int_pointer, x);
  EntityId c = new_list_cell(pe);
  set_sym_ent(c, list_f::next, sym_ent(x, var_f::based_list));
  set_sym_ent(x, var_f::based_list, c);
  set_cell(p_node, AF_name_ast_symref, x.v);
  set_cell(e_node, AF_name_ast_symref, pe.v);
}

// Returns 1 only for a variable that is not tied to a function. Another kind of entity returns 0
// after at least one message, unless the fatal error comes first.
int check_pointee_entity(EntityId e, TokenId token) {
  const char* text = name_text_of(token);
  int k = entity_kind(e);
  if (k == VARIABLE_KIND) {
    if (sym_ent(e, var_f::function)) {
      report_at_name(msg::K4442_POINTEE_WAS_ALREADY_DECLARED, token, text);
      return 0;
    }
    return 1;
  }
  bool reported = false;
  if (k == NAMELIST_KIND) {
    report_at_name(msg::K4446_POINTEE_WAS_ALREADY_DECLARED, token, text);
    reported = true;
  }
  if (k == FUNCTION_KIND) {
    report_at_name(msg::K4445_POINTEE_WAS_ALREADY_DECLARED, token, text);
    reported = true;
  }
  // A generic intrinsic is first mapped to a specific one; if there is none, the attributes come
  // from the generic entity itself. Subroutines and functions are their own specific entity.
  if (k == GENERIC_INTRINSIC_KIND || k == SUBROUTINE_KIND || k == FUNCTION_KIND) {
    EntityId p = k == GENERIC_INTRINSIC_KIND ? GenSym2SpecSym(e, NodeId()) : e;
    uint32_t attrs = p ? sym_bits(p, proc_f::procedure_attrs) : sym_bits(e, generic_f::procedure_attrs);
    if (attrs & ON_INTRINSIC_STMT) fatal_error("EXT_INTPTR_C1_7");
  }
  if (is_dummy_kind(k)) {
    report_at_name(msg::K4444_POINTEE_WAS_ALREADY_DECLARED, token, text);
    reported = true;
  }
  if (k == GENERIC_PROCEDURE_KIND || k == GENERIC_INTRINSIC_KIND || k == GENERIC_ASSIGNMENT_KIND ||
      k == GENERIC_OP_KIND) {
    report_at_name(msg::K4443_POINTEE_WAS_ALREADY_DECLARED, token, text);
    reported = true;
  }
  // The general message is for kinds that no test above has named, such as a subroutine, so that
  // no refusal goes without a message.
  if (!reported) report_at_name(msg::K4477_POINTEE_ALREADY_DECLARED_AS_AN, token, text);
  return 0;
}

void apply_pointee_implicit_type(EntityId v) {
  EntityId t = implicit_type_of(entity_name_text(v));
  // No implicit type for the name leaves the variable untouched and untyped.
  if (!t) return;
  if (entity_kind(t) == INTRINSIC_TYPE_KIND) {
    sym_word(v, var_f::type_kind) = sym_word(t, itype_f::type_kind);
    // Promotion works on the entity, so the type word is stored before the call and read back
    // after it.
    if (file_options.autodbl.value && autodbl_setting_of(sym_word(v, var_f::type_kind)) == 1) promote_entry(v);
    int32_t tk = sym_word(v, var_f::type_kind);
    int type = type_of(tk);
    // Kind 4 is replaced by the default kind in force: with default_integer_kind 8, INTEGER(4)
    // becomes INTEGER(8). COMPLEX follows the real default. A type that promotion has moved off
    // kind 4 is left alone, as are the other types.
    if (kind_of(tk) == 4) {
      if (type == TYPE_INTEGER) tk = make_type_kind(type, default_integer_kind);
      else if (type == TYPE_REAL || type == TYPE_COMPLEX) tk = make_type_kind(type, default_real_kind);
    }
    sym_word(v, var_f::type_kind) = tk;
    sym_word(v, var_f::type) = 0;
    sym_word(v, var_f::size) = element_size(tk);
    if (type == TYPE_CHARACTER) {
      int32_t length = sym_word(t, itype_f::constant_length);
      sym_word(v, var_f::constant_length) = length;
      sym_word(v, var_f::expr_length) = sym_word(t, itype_f::expr_length);
      if (length == -2) add_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
      // A length of 10 with an element size of 1 gives 10 bytes. Zero, negative and overflowing
      // lengths give size 0, so a reader must look at the length words to tell these apart.
      sym_word(v, var_f::size) = length > 0 && !mul_overflows(length, element_size(tk)) ? length * element_size(tk) : 0;
    }
  } else {
    sym_word(v, var_f::type_kind) = DERIVED_TYPE_CODE;
    // The size is copied from the derived type as it stands now; a later change to the type does
    // not reach the variable.
    sym_word(v, var_f::size) = sym_word(t, dtype_f::size);
    set_sym_ent(v, var_f::type, t);
  }
}
